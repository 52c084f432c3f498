// The user's pages at a close: a page whose boxes and graphs differ from what it held when it
// was opened from a stored page set or last saved is asked about, Save, Discard or Cancel.
#include "app/DbChild.h"

#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTab.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/TabWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/MessageBox.h"

#include <QChildEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A page's places are kept as percentages of its area; a page laid out again for another size
// lands within this much of them.
constexpr double kSamePlacePercent = 0.5;

// The stored text loses its line breaks, which mean nothing in it.
QString WithoutLineBreaks(QString text) {
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

bool SameItem(const ProtocolItem& a, const ProtocolItem& b) {
    return a.Type == b.Type && a.Flags == b.Flags && WithoutLineBreaks(a.text) == WithoutLineBreaks(b.text) &&
           std::fabs(a.x - b.x) <= kSamePlacePercent && std::fabs(a.y - b.y) <= kSamePlacePercent &&
           std::fabs(a.w - b.w) <= kSamePlacePercent && std::fabs(a.h - b.h) <= kSamePlacePercent;
}

std::vector<std::shared_ptr<ProtocolItem>> DescribeItems(CTab* page) {
    std::vector<std::shared_ptr<ProtocolItem>> items;
    for (ITabWnd* window : page->GetWindows())
        if (std::unique_ptr<ProtocolItem> item = window->CreateProtocolItem())
            items.push_back(std::move(item));
    return items;
}

// Tells the tab control's new children to the callback.
class ChildWatch : public QObject {
public:
    ChildWatch(QObject* watched, std::function<void(QObject*)> onChild)
        : QObject(watched), m_onChild(std::move(onChild)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            m_onChild(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QObject*)> m_onChild;
};

} // namespace

struct CDBChild::PageSnapshot {
    QPointer<QObject> page;
    QString title;
    int pages = 0;
    std::vector<std::shared_ptr<ProtocolItem>> items;
};

void CDBChild::WatchOpenedPages() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    // A page is still being made when it joins the control: what it shows is taken once the
    // events run again, before any input reaches it.
    new ChildWatch(tabs, [this](QObject* child) {
        QTimer::singleShot(0, this, [this, added = QPointer<QObject>(child)] {
            if (auto* page = dynamic_cast<CTab*>(added.data()); page && page->GetPageTemplate())
                TakePageSnapshot(page);
        });
    });
}

void CDBChild::TakePageSnapshot(CTab* page) {
    if (!page)
        return;
    auto snapshot = std::make_shared<PageSnapshot>();
    snapshot->page = page;
    snapshot->title = page->GetTitle();
    snapshot->pages = page->GetPageCount();
    snapshot->items = DescribeItems(page);
    std::erase_if(m_pageSnapshots,
                  [page](const std::shared_ptr<PageSnapshot>& s) { return !s->page || s->page == page; });
    m_pageSnapshots.push_back(std::move(snapshot));
}

bool CDBChild::HasUnsavedChanges(CTab* page) const {
    if (!page || !page->IsUserPage() || page->IsScratchPage() || page->IsLayoutPage())
        return false;
    if (std::find(m_keptPages.begin(), m_keptPages.end(), page) != m_keptPages.end())
        return true;
    const PageSnapshot* snapshot = nullptr;
    for (const auto& s : m_pageSnapshots)
        if (s->page == page)
            snapshot = s.get();
    // A stored page not yet taken has not met the user yet; a new one is the user's work
    // once it holds anything.
    if (!snapshot)
        return !page->GetPageTemplate() && !page->GetWindows().empty();
    if (snapshot->title != page->GetTitle() || snapshot->pages != page->GetPageCount())
        return true;
    const std::vector<std::shared_ptr<ProtocolItem>> items = DescribeItems(page);
    if (items.size() != snapshot->items.size())
        return true;
    // In any z-order: a click raises a box.
    std::vector<bool> used(items.size(), false);
    for (const auto& item : items) {
        bool found = false;
        for (size_t k = 0; k < snapshot->items.size() && !found; ++k)
            if (!used[k] && SameItem(*item, *snapshot->items[k]))
                used[k] = found = true;
        if (!found)
            return true;
    }
    return false;
}

bool CDBChild::KeepOrDropPage(CTab* page) {
    return AskToKeepPage(page, false);
}

bool CDBChild::AskToKeepPage(CTab* page, bool forNextStart) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !HasUnsavedChanges(page))
        return true;
    // The user sees the page asked about, and the save takes the active page.
    tabs->ActivatePage(page);
    const int answer = platform::ui::ShowMessageBox(
        this, FormatString(g_strTab.SavePageChangesFmt, page->GetTitle()), g_strCommon.Warning,
        platform::ui::MB_YESNOCANCEL | platform::ui::MB_ICONQUESTION);
    if (answer == platform::ui::IDNO)
        return true;
    if (answer != platform::ui::IDYES)
        return false;
    // Saved at the window's close, the page comes back at the next start; a page closed on its
    // own is stored as the Save command stores it.
    switch (SavePageSet(33392, forNextStart)) {
    case PageSaveResult::kStored:
        return true;
    case PageSaveResult::kFailed:
        platform::ui::ShowMessageBox(this, g_strCommon.MsgActionFailed, g_strCommon.Warning,
                                     platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
        return false;
    default:
        return false;
    }
}

bool CDBChild::KeepOrDropUserPages() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return true;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (!AskToKeepPage(tabs->GetPageAt(i), true))
            return false;
    return true;
}
