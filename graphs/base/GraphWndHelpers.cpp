/*
 * Runs operations over lists of graph windows and serves small requests around them: loading an
 * HTML text, asking for the stacked graph count and translating a legend command. Refreshing and
 * starting share one loop, which calls the given method on each non-null window in order and
 * pauses through a replaceable sleep function. The page loader and the count prompt check their
 * input first, so a refused text or number leaves the page or the setting unchanged.
 */
#include "graphs/base/GraphWndHelpers.h"

#include "controls/EditInput.h"
#include "controls/web/SimpleBrowser.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrGlobalSettings.h"
#include "graphs/base/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kRefreshPauseMs = 100;
// The engine loads a page text as a data address of its percent-encoded UTF-8 and refuses
// addresses longer than this, reporting only a failed load later.
constexpr qsizetype kMaxAddressChars = 2 * 1024 * 1024;

bool FitsIntoAddress(const QString& text) {
    static const QByteArray prefix = QByteArrayLiteral("data:text/html;charset=UTF-8,");
    // Percent-encoding turns an escaped byte into three characters, so a letter of two UTF-8 bytes
    // costs six; the prefix counts towards the limit too.
    return prefix.size() + text.toUtf8().toPercentEncoding().size() <= kMaxAddressChars;
}

void RealSleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::atomic<GraphRefreshSleepFn> g_refreshSleep{&RealSleep};

} // namespace

void SetGraphRefreshSleep(GraphRefreshSleepFn sleep) {
    g_refreshSleep = sleep ? sleep : &RealSleep;
}

namespace {

// The first window gets a head start before the others compete for the machine.
void ForEachWithHeadStart(const std::vector<IGraphWnd*>& windows, void (IGraphWnd::*operation)()) {
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i])
            (windows[i]->*operation)();
        // The pause depends on the position in the list, so it comes after the first entry even
        // when that entry is null.
        if (i == 0 && windows.size() >= 2)
            g_refreshSleep.load()(kRefreshPauseMs);
    }
}

} // namespace

void RefreshGraphWindows(const std::vector<IGraphWnd*>& windows) {
    ForEachWithHeadStart(windows, &IGraphWnd::RebuildPainters);
}

void StartGraphWindows(const std::vector<IGraphWnd*>& windows) {
    ForEachWithHeadStart(windows, &IGraphWnd::StartGraph);
}

htmldoc::HRESULT LoadHtmlIntoDocument(SimpleBrowser* browser, const QString& text) {
    if (!browser || !browser->GetViewWidget())
        return htmldoc::E_NOINTERFACE;
    if (!FitsIntoAddress(text))
        return htmldoc::E_NOINTERFACE;
    browser->SetHtml(text);
    return htmldoc::S_OK;
}

bool AskRunTimeStackedCount(QWidget* parent, int maxLength) {
    // The prompt names 1 to 10, but every count up to 20 is taken.
    constexpr int kMaxStackedCount = 20;
    const int current = g_UserGlobalSettings.StackedGraphCntOverride > 0
                            ? g_UserGlobalSettings.StackedGraphCntOverride
                            : g_UserGlobalSettings.StackedGraphCnt;
    QString text = FormatString(QStringLiteral("%d"), current);
    const QString title = FormatString(QStringLiteral("%s ? (1-10)"), g_strGlobalSettings.StackedMaxGrphCnt);
    if (!PromptForText(parent, title, text, maxLength))
        return false;
    int32_t count = 0;
    // Decided before the setting is written: 20 is taken, while 0, 21 or a text that does not
    // parse returns false.
    if (!ParseIntText(text, count) || count < 1 || count > kMaxStackedCount)
        return false;
    g_UserGlobalSettings.StackedGraphCntOverride = count;
    return true;
}

int LegendPositionOfCommand(uint32_t id) {
    switch (id) {
    case IGraphWnd::ID_LEGEND_CENTER_TOP:
        return 3;
    case IGraphWnd::ID_LEGEND_RIGHT_TOP:
        return 4;
    case IGraphWnd::ID_LEGEND_RIGHT_MIDDLE:
        return 5;
    case IGraphWnd::ID_LEGEND_OFF:
        return 1;
    // Unknown ids end here too, so a caller cannot tell them from Left Top.
    default:
        return 2;
    }
}
