#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CDataCell;
class IGraphWnd;
class QWidget;
class SimpleBrowser;
namespace k220 {
struct PhysicalUnit;
}

// Helpers that other windows use on graph windows and on the HTML report view.

// Every window of the list recreates its painters and updates from loading, in order; with two
// or more windows there is one pause of 100 ms after the first. Null entries are skipped.
void RefreshGraphWindows(const std::vector<IGraphWnd*>& windows);
// Every window of the list starts (StartGraph), in order, with the same single pause after
// the first of two or more. Null entries are skipped.
void StartGraphWindows(const std::vector<IGraphWnd*>& windows);

// The pause of RefreshGraphWindows and StartGraphWindows; tests replace it to measure without waiting. Null
// puts the real sleep back.
using GraphRefreshSleepFn = void (*)(int milliseconds);
void SetGraphRefreshSleep(GraphRefreshSleepFn sleep);

// The "LegendPos" code of a legend-position command: Center Top 3, Right Top 4, Right Middle 5,
// Off 1, Left Top 2.
int LegendPositionOfCommand(uint32_t id);

// "Graph Count in Stacked": the run-time count asked for with the count in force proposed; a
// count of 1 to 20 becomes the run-time count (true). Cancel or anything else changes nothing.
// maxLength limits the typed text (-1: no limit).
bool AskRunTimeStackedCount(QWidget* parent, int maxLength);

// The results of LoadHtmlIntoDocument, with the COM values the callers test.
namespace htmldoc {
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
} // namespace htmldoc

// Loads the text as the browser's page; S_OK. E_NOINTERFACE, and the page unchanged, for a
// null browser, one without a page (before Create) and a text the engine cannot take (over
// 2 MB once percent-encoded as UTF-8: ASCII text up to about 2 MB, text of other letters
// about a third of that).
htmldoc::HRESULT LoadHtmlIntoDocument(SimpleBrowser* browser, const QString& text);
