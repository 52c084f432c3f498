#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class IGraphWnd;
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

// The program's fixed amplitude range ("FixScaleY...") of values of the cell shown in the unit:
// acceleration or voltage for envelope cells, displacement, velocity or acceleration for the
// others; false for any other quantity. Whether fixed ranges are on is the caller's test.
bool GetFixedAmplitudeRange(const CDataCell* cell, const k220::PhysicalUnit& unit, double& top);

// The pause of RefreshGraphWindows and StartGraphWindows; tests replace it to measure without waiting. Null
// puts the real sleep back.
using GraphRefreshSleepFn = void (*)(int milliseconds);
void SetGraphRefreshSleep(GraphRefreshSleepFn sleep);

// The results of LoadHtmlIntoDocument, with the COM values the callers test.
namespace htmldoc {
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
} // namespace htmldoc

// Loads the text as the browser's page; S_OK. E_NOINTERFACE, and the page unchanged, for a
// null browser, one without a page (before Create) and a text the engine cannot take (over
// 2 MB once percent-encoded as UTF-8: ASCII text up to about 2 MB, text of other letters
// about a third of that).
htmldoc::HRESULT LoadHtmlIntoDocument(SimpleBrowser* browser, const QString& text);
