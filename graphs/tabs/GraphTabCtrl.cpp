/*
 * Keeps a pane's pages in step with the labels of a tab bar at the bottom. The vector `tabs` holds
 * the pages in label order and the set `pages` holds those the destructor deletes, so InsertPage
 * and ClosePage change both together with the bar. Pages are made by several creators that all end
 * in InsertPage, and switching goes through ActivatePageIndex, which hides the old page and shows
 * the new one. Mouse presses on the bar are caught by an event filter and become a switch, a new
 * page, a close or a context menu, whose choice comes back in OnCommand.
 */
#include "graphs/tabs/GraphTabCtrl.h"

#include "controls/DragDrop.h"
#include "controls/EditInput.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrTab.h"
#include "database/DbTransaction.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/PageFactories.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellQueries.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

using namespace platform::ui;

namespace {

// Without a pane or host both toggles keep their initial false, so the fast view counts as off.
bool FastViewOn(CGraphPane* pane) {
    bool fastView = false;
    bool autoSummary = false;
    if (pane && pane->GetHost())
        pane->GetHost()->GetViewToggles(fastView, autoSummary);
    return fastView;
}

// The bar as drop target: a drag over the "+" tab's label is offered to the "+" page, which
// hands the cells to a new page; the other labels take nothing.
class PlusLabelDropTarget : public IDragTarget {
public:
    explicit PlusLabelDropTarget(CGraphTabCtrl& control) : control(control) {}

    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) override {
        keys = keyState;
        CTab* plus = PlusAt(point);
        return plus && format == QStringLiteral("TreeLB") ? plus->OnDragOver(format, data, keyState, point)
                                                          : DROPEFFECT_NONE;
    }
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) override {
        CTab* plus = PlusAt(point);
        if (!plus || effect == DROPEFFECT_NONE)
            return false;
        // The new page is empty: its windows start at its top-left.
        return plus->OnDrop(format, data, keys, POINT{0, 0});
    }

private:
    // The point is in the bar's coordinates. Beside the labels tabAt gives -1, which GetPageAt
    // turns into null, so nothing is dropped there.
    CTab* PlusAt(POINT point) const {
        CTab* page = control.GetPageAt(control.GetTabBar()->tabAt(QPoint(point.x, point.y)));
        return page && page == control.GetPlusTab() ? page : nullptr;
    }

    CGraphTabCtrl& control;
    // The keys of the last move over the bar; the drop hands on the effect only.
    uint32_t keys = 0;
};

} // namespace

CGraphTabCtrl::CGraphTabCtrl(CGraphPane* pane) : pane(pane) {
    tabBar = new QTabBar(this);
    tabBar->setShape(QTabBar::RoundedSouth);
    // Labels must not be dragged about: the bar would reorder them while `tabs` kept the old
    // order, and an index would then mean two different pages.
    tabBar->setMovable(false);
    tabBar->setTabsClosable(false);
    tabBar->setExpanding(false);
    tabBar->setFocusPolicy(Qt::NoFocus);
    tabBar->installEventFilter(this);
    plusLabelTarget = std::make_unique<PlusLabelDropTarget>(*this);
    plusLabelTarget->RegisterDropTarget(tabBar);
    plusLabelTarget->AddDropFormat(QStringLiteral("TreeLB"));
}

CGraphTabCtrl::~CGraphTabCtrl() {
    // The drop target refers to this control and is registered on the bar, so it goes while both
    // still exist.
    plusLabelTarget.reset();
    tabBar->removeEventFilter(this);
    // The containers and page pointers are emptied before the first page is deleted, so a call
    // that comes back from a dying page finds no page here.
    const std::set<CTab*> owned = std::move(pages);
    pages.clear();
    tabs.clear();
    activeTab = previewTab = plusTab = notesTab = currentTab = nullptr;
    for (CTab* page : owned)
        delete page;
}

int CGraphTabCtrl::OnCreate() {
    // The "+" page comes first so that later pages can be placed before it. With fast view and
    // notes both on, the order becomes preview, notes, "+".
    plusTab = new CTab(QStringLiteral("+"), pane, CTab::kFormatGraph);
    InsertPage(plusTab, GetTabCount());
    if (FastViewOn(pane) && !HasPage(previewTab)) {
        previewTab = new CTab(g_strTab.FastView, pane, CTab::kFormatGraph);
        InsertPage(previewTab, 0);
        ActivatePage(previewTab);
    }
    if (g_UserGlobalSettings.NotesTab)
        ShowNotesPage();
    // Whatever was activated on the way, the control starts on its leftmost page: the preview if
    // there is one, else the notes, else "+".
    ActivatePageIndex(0);
    return 0;
}

int CGraphTabCtrl::GetTabCount() const {
    return int(tabs.size());
}

QRect CGraphTabCtrl::GetPageArea() const {
    const int barHeight = tabBar->sizeHint().height();
    // A control lower than its bar gives a page height of 0, not a negative one.
    return QRect(0, 0, width(), std::max(0, height() - barHeight));
}

void CGraphTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePages();
}

void CGraphTabCtrl::PlacePages() {
    // The bar's height follows its labels and icons.
    const int barHeight = tabBar->sizeHint().height();
    tabBar->setGeometry(0, std::max(0, height() - barHeight), width(), barHeight);
    const QRect area = GetPageArea();
    for (CTab* page : tabs)
        if (page->geometry() != area)
            page->setGeometry(area);
}

// ======== Pages ========

QString CGraphTabCtrl::PageLabel(CTab* page, bool renamed) const {
    // Only template pages carry a mark: the template sign at first, " (*)" once they have been
    // renamed.
    if (!page->IsTemplatePage())
        return page->GetTitle();
    return renamed ? page->GetTitle() + QStringLiteral(" (*)")
                   : page->GetTitle() + ' ' + g_strTab.TemplateTabSign;
}

void CGraphTabCtrl::InsertPage(CTab* page, int position) {
    if (!page)
        return;
    if (page->parentWidget() != this)
        page->setParent(this);
    // Positions out of range are moved to the nearest end, so callers may pass one beyond the last
    // page.
    position = std::clamp(position, 0, GetTabCount());
    // The page takes the same position in `tabs` and in the bar, because every lookup by index
    // relies on the two matching.
    tabs.insert(tabs.begin() + position, page);
    {
        const QSignalBlocker block(tabBar);
        tabBar->insertTab(position, PageLabel(page, false));
        if (activeTab)
            tabBar->setCurrentIndex(GetPageIndex(activeTab));
    }
    // From here on the control owns the page and deletes it in ClosePage or in the destructor.
    pages.insert(page);
    // A new page stays hidden until it is activated, otherwise it could lie over the active one.
    if (page != activeTab)
        page->hide();
    page->UpdateTabColor();
    PlacePages();
}

CTab* CGraphTabCtrl::CreatePageFromTemplate(const QString& title, int position, ProtocolTab* pageTemplate) {
    // Such a template is built from the layout named by its file path; a failure is shown to the
    // user and gives null.
    if (pageTemplate && pageTemplate->ProtocolType == 3)
        return CreateLayoutPage(pageTemplate->FilePath, position, true);
    CTab* page = new CTab(title, pane, pageTemplate);
    InsertPage(page, position);
    return page;
}

CTab* CGraphTabCtrl::CreateLayoutPage(const QString& layoutName, int position, bool reportFailure) {
    QString error;
    CTab* page = MakeLayoutPage(layoutName, pane, error);
    if (!page) {
        if (reportFailure && !error.isEmpty())
            ShowMessageBox(this, error, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // A negative position means just before "+", or the end when there is no "+" page.
    if (position < 0) {
        const int plus = GetPlusTabIndex();
        position = plus >= 0 ? plus : GetTabCount();
    }
    InsertPage(page, position);
    // The layout is loaded after the insertion, when the page already has its parent and its area.
    page->LoadLayout(layoutName);
    return page;
}

CTab* CGraphTabCtrl::CreateHtmlPage(const QString& title) {
    CTab* page = MakeHtmlPage(title, pane);
    if (!page)
        return nullptr;
    const int plus = GetPlusTabIndex();
    InsertPage(page, plus >= 0 ? plus : GetTabCount());
    return page;
}

CTab* CGraphTabCtrl::CreateScratchPage(const QString& title, int position) {
    CTab* page = new CTab(title, pane, CTab::kFormatGraph);
    // The flag is what the scratch page methods below select by; the page is inserted but not
    // activated.
    page->SetScratchPage(true);
    InsertPage(page, position);
    return page;
}

// Counts up from 1 to the first free title: with the titles for 1 and 3 taken it returns the one
// for 2. The pattern must contain "%d", since without it each round would try the same name and a
// taken one would never end the loop.
QString CGraphTabCtrl::GetDefaultPageName(int pageFormat) const {
    const QString& pattern = pageFormat == CTab::kFormatGraph ? g_strTab.DefNamePlot : g_strTab.TabFmt;
    for (int n = 1;; ++n) {
        QString name = pattern;
        name.replace(QStringLiteral("%d"), QString::number(n));
        if (!PageTitleExists(name))
            return name;
    }
}

CTab* CGraphTabCtrl::CreateNewPage(bool askName, int pageFormat) {
    // A format of 0 stands for a graph page.
    const int format = pageFormat ? pageFormat : CTab::kFormatGraph;
    const QString defaultName = GetDefaultPageName(format);
    QString name = defaultName;
    if (askName) {
        const QString& prompt = format < CTab::kFormatA4 ? g_strTab.EditTabName : g_strTab.EditReportTabName;
        if (!PromptForText(this, prompt, name, kMaxPageNameLength))
            return nullptr;
        // Each taken name brings a message and a new prompt that starts from the default name
        // again; cancelling any prompt leaves the pages as they were.
        while (PageTitleExists(name)) {
            ShowMessageBox(this, g_strTab.TabExists, g_strCommon.Error, MB_OK | MB_ICONERROR);
            name = defaultName;
            if (!PromptForText(this, prompt, name, kMaxPageNameLength))
                return nullptr;
        }
    }
    CTab* page = new CTab(name, pane, format);
    // The last place belongs to "+": with three labels the page goes in at 2 and pushes "+" to 3.
    InsertPage(page, GetTabCount() - 1);
    ActivatePage(page);
    return page;
}

CTab* CGraphTabCtrl::CreateNewPageForTree() {
    return CreateNewPage(true, g_UserGlobalSettings.ReportPageFormat);
}

void CGraphTabCtrl::OpenStoredPages(Protocol* protocol) {
    if (!pane || !pane->GetHost() || !protocol || protocol->Tabs.GetCount() == 0)
        return;
    // First come the open pages whose title equals that of a stored one. The user is asked for
    // each match; on a no the open page stays and the stored one is still opened beside it.
    for (int i = 0; i < GetTabCount();) {
        CTab* page = tabs[size_t(i)];
        bool closed = false;
        if (page != previewTab && page != plusTab && !page->IsSpecialPage()) {
            for (int k = 0; k < protocol->Tabs.GetCount(); ++k) {
                ProtocolTab* stored = protocol->Tabs[k];
                if (!stored || stored->Name != page->GetTitle())
                    continue;
                QString text = g_strTab.PageOpenedAlreadyFmt;
                text.replace(QStringLiteral("%s"), page->GetTitle());
                if (ShowMessageBox(this, text, g_strCommon.Warning,
                                   MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES) {
                    ClosePage(page);
                    closed = true;
                    // ClosePage has set `page` to null, so its title must not be compared with
                    // further stored tabs.
                    break;
                }
            }
        }
        // After a close the next page has moved to index i, so i advances only when the page
        // stayed.
        if (!closed)
            ++i;
    }
    // With the fast view on, index 0 is left to the preview page and the stored pages start at 1.
    const int start = FastViewOn(pane) ? 1 : 0;
    CTab* last = nullptr;
    for (int i = 0; i < protocol->Tabs.GetCount(); ++i) {
        ProtocolTab* stored = protocol->Tabs[i];
        if (CTab* page = CreatePageFromTemplate(stored->Name, start + i, stored))
            last = page;
    }
    // Only the last page that could be made is activated, once, instead of switching on every
    // insertion.
    if (last) {
        ActivatePage(last);
        last->setFocus(Qt::OtherFocusReason);
    }
}

// The caller's pointer is set to null through the reference. The page leaves `tabs`, the bar and
// `pages` before it is destroyed, so lookups made meanwhile no longer find it. A null or unknown
// page is ignored.
void CGraphTabCtrl::ClosePage(CTab*& page) {
    const int index = GetPageIndex(page);
    if (!page || index < 0)
        return;
    const bool wasActive = page == activeTab;
    // Noted now because `page` is already null when the notes pointer is cleared at the end.
    const bool wasNotes = page == notesTab;
    CTab* previouslyActive = wasActive ? nullptr : activeTab;
    tabs.erase(tabs.begin() + index);
    {
        const QSignalBlocker block(tabBar);
        tabBar->removeTab(index);
    }
    pages.erase(page);
    PlacePages();
    // A fixed page closed by any path leaves no pointer behind.
    if (page == previewTab)
        previewTab = nullptr;
    if (page == plusTab)
        plusTab = nullptr;
    if (page == currentTab)
        currentTab = nullptr;
    // Cleared before the deletion, since ActivatePageIndex hides the page that `activeTab` points
    // to.
    if (wasActive)
        activeTab = nullptr;
    CTab* doomed = page;
    page = nullptr;
    doomed->DestroyWindow();
    delete doomed;
    if (wasActive) {
        // The right neighbour has moved to the closed page's index and is next, but "+" gives way
        // to the page on its left. Closing B in A, B, "+" leaves "+" at 1, so A at 0 is shown; if
        // only "+" is left, it is shown itself.
        int next = std::min(index, GetTabCount() - 1);
        if (next >= 0 && next == GetPlusTabIndex())
            --next;
        ActivatePageIndex(std::max(next, 0));
    } else if (previouslyActive) {
        // The active page stays, but its index may have moved, so it is activated again to select
        // the right label.
        ActivatePage(previouslyActive);
    }
    if (wasNotes)
        notesTab = nullptr;
}

void CGraphTabCtrl::CloseNonFixedPages(bool askHost) {
    // A question's event loop may close pages of its own: the index stays within the bar.
    for (int i = GetTabCount() - 1; i >= 0; i = std::min(i, GetTabCount()) - 1) {
        CTab* page = tabs[size_t(i)];
        if (page == plusTab || page == previewTab || page == notesTab || page == currentTab)
            continue;
        // One refusal ends the whole run: pages further left stay open, and those already closed
        // stay closed.
        if (askHost && !HostLetsPageGo(page))
            return;
        ClosePage(page);
    }
}

void CGraphTabCtrl::ActivatePageIndex(int index) {
    if (index < 0 || index >= GetTabCount())
        return;
    CTab* page = tabs[size_t(index)];
    // The page is already active, so only its label, geometry and stacking are renewed; the host
    // is not told again.
    if (page == activeTab) {
        const QSignalBlocker block(tabBar);
        tabBar->setCurrentIndex(index);
        ShowPage(page);
        return;
    }
    if (activeTab)
        activeTab->hide();
    {
        const QSignalBlocker block(tabBar);
        tabBar->setCurrentIndex(index);
    }
    // Set before the page is shown and the host called, so both already find the new page as the
    // active one.
    activeTab = page;
    ShowPage(page);
    if (page == previewTab && pane && pane->GetHost()) {
        pane->GetHost()->UpdateGraphsForSelection(1);
        pane->GetHost()->UpdateRecordListForActiveGraph();
    }
}

void CGraphTabCtrl::ActivatePage(CTab* page) {
    const int index = GetPageIndex(page);
    // A page that is not in the bar falls back to the first one.
    ActivatePageIndex(index >= 0 ? index : 0);
}

bool CGraphTabCtrl::HasPage(CTab* page) const {
    return page && GetPageIndex(page) >= 0;
}

int CGraphTabCtrl::GetPageIndex(CTab* page) const {
    const size_t n = std::min(pages.size(), tabs.size());
    for (size_t i = 0; i < n; ++i)
        if (tabs[i] == page)
            return int(i);
    return -1;
}

int CGraphTabCtrl::GetActivePageIndex() const {
    return activeTab ? GetPageIndex(activeTab) : -1;
}

CTab* CGraphTabCtrl::GetPageAt(int index) const {
    return index >= 0 && index < GetTabCount() ? tabs[size_t(index)] : nullptr;
}

CTab* CGraphTabCtrl::FindPageByTitle(const QString& title) const {
    // An empty title finds nothing here, whereas PageTitleExists compares it like any other.
    if (title.isEmpty())
        return nullptr;
    for (CTab* page : tabs)
        if (page->GetTitle() == title)
            return page;
    return nullptr;
}

bool CGraphTabCtrl::PageTitleExists(const QString& title) const {
    return std::any_of(tabs.begin(), tabs.end(), [&](CTab* page) { return page->GetTitle() == title; });
}

// The match is on the beginning of the title: "Plot" counts both "Plot 1" and "Plotter".
int CGraphTabCtrl::CountPagesTitled(const QString& prefix) const {
    return int(std::count_if(tabs.begin(), tabs.end(),
                             [&](CTab* page) { return page->GetTitle().startsWith(prefix); }));
}

void CGraphTabCtrl::SetPageTitle(CTab* page, const QString& title) {
    if (!page)
        return;
    // The title is set even if the page has no label. Duplicates are not checked here;
    // RenameActivePage does that before it calls.
    page->title = title;
    const int index = GetPageIndex(page);
    if (index >= 0)
        tabBar->setTabText(index, PageLabel(page, true));
    // The new label can change the bar's height, and with it the pages' area.
    PlacePages();
}

void CGraphTabCtrl::RenameActivePage() {
    CTab* page = activeTab;
    if (!page || !page->IsUserPage())
        return;
    const QString& prompt = page->IsReportPage() ? g_strTab.EditReportTabName : g_strTab.EditTabName;
    QString name = page->GetTitle();
    while (PromptForText(this, prompt, name, kMaxPageNameLength)) {
        // This must come before the test for taken titles, because the page's own title is among
        // them and would be reported as a duplicate.
        if (name == page->GetTitle())
            return;
        // A blank name brings the prompt back without a message, a taken one with a message and
        // the old title filled in.
        if (IsBlankText(name))
            continue;
        if (PageTitleExists(name)) {
            ShowMessageBox(this, g_strTab.TabExists, g_strCommon.Error, MB_OK | MB_ICONERROR);
            name = page->GetTitle();
            continue;
        }
        SetPageTitle(page, name);
        return;
    }
}

void CGraphTabCtrl::ShowPreviewPage() {
    if (HasPage(previewTab))
        return;
    previewTab = new CTab(g_strTab.FastView, pane, CTab::kFormatGraph);
    InsertPage(previewTab, 0);
    ActivatePage(previewTab);
}

void CGraphTabCtrl::ShowCurrentPage() {
    if (HasPage(currentTab))
        return;
    currentTab = new CTab(g_strTab.OnlineTab, pane, CTab::kFormatGraph);
    // This page also goes to the very front, so it stands before a preview page that is already
    // open.
    InsertPage(currentTab, 0);
    ActivatePage(currentTab);
}

void CGraphTabCtrl::ShowNotesPage() {
    if (!HasPage(notesTab)) {
        delete notesTab;
        notesTab = MakeNotesPage(pane);
        if (!notesTab)
            return;
        InsertPage(notesTab, GetTabCount() - 1);
    }
    ActivatePage(notesTab);
    // The notes are reloaded on every call, also when the page was already open.
    notesTab->ReloadNotes();
}

void CGraphTabCtrl::ClosePreviewPage() {
    // A local copy is passed on purpose: ClosePage clears `previewTab` while it still works with
    // its argument, and with the member itself as argument the page would be lost before it is
    // destroyed. A null pointer is ignored there.
    CTab* page = previewTab;
    ClosePage(page);
    previewTab = nullptr;
}

void CGraphTabCtrl::CloseNotesPage() {
    if (!HasPage(notesTab))
        return;
    CTab* page = notesTab;
    ClosePage(page);
    notesTab = nullptr;
}

void CGraphTabCtrl::CloseCurrentPage() {
    CTab* page = currentTab;
    ClosePage(page);
    currentTab = nullptr;
}

void CGraphTabCtrl::ActivateNextPage() {
    // Without an active page the index is -1, so the first page is next. There is no wrapping
    // round, and "+" is not entered.
    const int next = GetActivePageIndex() + 1;
    if (next < GetTabCount() && next != GetPlusTabIndex()) {
        ActivatePageIndex(next);
        FocusActiveGraph();
    }
}

void CGraphTabCtrl::ActivatePreviousPage() {
    const int previous = GetActivePageIndex() - 1;
    if (previous >= 0) {
        ActivatePageIndex(previous);
        FocusActiveGraph();
    }
}

void CGraphTabCtrl::FocusActiveGraph() {
    if (!activeTab)
        return;
    std::vector<IGraphWnd*> graphs;
    activeTab->CollectGraphs(graphs);
    if (graphs.empty())
        return;
    // A graph of the page that already has the focus keeps it; otherwise the first one collected
    // gets it.
    if (std::any_of(graphs.begin(), graphs.end(), [](IGraphWnd* graph) { return graph->HasFocus(); }))
        return;
    graphs.front()->setFocus(Qt::OtherFocusReason);
}

void CGraphTabCtrl::SetPageColor(int index, COLORREF color) {
    if (index < 0 || index >= GetTabCount())
        return;
    // A value with anything in its top byte means no colour and removes the icon: 0xFF000000
    // clears it, 0x000000FF draws a disc.
    if (color == COLORREF(-1) || (color & 0xFF000000u)) {
        tabBar->setTabIcon(index, QIcon());
        PlacePages();
        return;
    }
    const QSize size = tabBar->iconSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColorFromColorRef(color));
        // The disc keeps one pixel free on each side for its outline: an icon of 16 by 16 gets one
        // of 14 by 14. The painter's block ends before the image is converted, as the painter must
        // be finished with it by then.
        painter.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
    }
    tabBar->setTabIcon(index, QIcon(QPixmap::fromImage(image)));
    PlacePages();
}

void CGraphTabCtrl::SetTabAlarmColor(CTab* page, COLORREF color) {
    if (page)
        page->SetTabColor(color);
}

void CGraphTabCtrl::ClearScratchPages() {
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        CTab* page = tabs[size_t(i)];
        if (!page->IsScratchPage())
            continue;
        // Each page is emptied in a transaction of its own, which ends with the loop's round; the
        // page itself stays open.
        CDbTransaction transaction(pane ? pane->GetDatabase() : nullptr);
        page->RemoveAllWindows();
    }
}

void CGraphTabCtrl::CloseScratchPages() {
    // Running from the right keeps the remaining indexes valid, since a close only moves the pages
    // after it.
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        CTab* page = tabs[size_t(i)];
        if (page->IsScratchPage())
            ClosePage(page);
    }
}

void CGraphTabCtrl::CloseEmptyScratchPages() {
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        CTab* page = tabs[size_t(i)];
        if (page->IsScratchPage() && page->GetWindows().empty())
            ClosePage(page);
    }
}

void CGraphTabCtrl::ActivateFirstScratchPage() {
    for (CTab* page : tabs)
        if (page->IsScratchPage()) {
            ActivatePage(page);
            return;
        }
}

int CGraphTabCtrl::GetPlusTabIndex() const {
    return plusTab ? GetPageIndex(plusTab) : -1;
}

void CGraphTabCtrl::ShowPage(CTab* page) {
    if (!page)
        return;
    QRect area = GetPageArea();
    // Before the control has a size its page area is empty, so the pane's area is used instead.
    if (area.isEmpty() && pane)
        area = pane->rect();
    page->setGeometry(area);
    page->show();
    page->raise();
    // The bar is raised after the page because the pane's area can reach over it.
    tabBar->raise();
    // The tiles are arranged last, when the page has its final geometry.
    if (page == previewTab)
        page->ArrangeTile();
}

void CGraphTabCtrl::UpdateAllTabPages() {
    const size_t n = std::min(pages.size(), tabs.size());
    for (size_t i = 0; i < n; ++i)
        tabs[i]->UpdateTabColor();
}

// ======== The bar's mouse and the context menu ========

bool CGraphTabCtrl::eventFilter(QObject* watched, QEvent* event) {
    // Each press on the bar is consumed, so QTabBar does not select a label by itself and the
    // selection follows ActivatePageIndex. Otherwise a click on "+" would select it even if the
    // name prompt was then cancelled.
    if (watched != tabBar || event->type() != QEvent::MouseButtonPress)
        return Wnd<QWidget>::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int index = tabBar->tabAt(mouse->position().toPoint());
    switch (mouse->button()) {
    case Qt::LeftButton:
        OnTabLeftClick(index);
        return true;
    case Qt::MiddleButton:
        OnTabMiddleClick(index);
        return true;
    case Qt::RightButton:
        OnTabRightClick(index);
        return true;
    default:
        return true;
    }
}

void CGraphTabCtrl::OnTabLeftClick(int index) {
    CTab* page = GetPageAt(index);
    if (!page)
        return;
    // "+" works as a button here: it asks for a name and makes a page, and on cancel the active
    // page remains.
    if (page == plusTab) {
        CreateNewPage(true, CTab::kFormatGraph);
        return;
    }
    ActivatePageIndex(index);
    FocusActiveGraph();
}

void CGraphTabCtrl::OnTabMiddleClick(int index) {
    CTab* page = GetPageAt(index);
    if (!page || page == plusTab || page == previewTab || page == currentTab || page->IsSpecialPage())
        return;
    if (HostLetsPageGo(page))
        ClosePage(page);
    // A close moves the indexes, so the one remembered for the menu no longer holds.
    menuTabIndex = -1;
}

bool CGraphTabCtrl::HostLetsPageGo(CTab* page) {
    IGraphHost* host = pane ? pane->GetHost() : nullptr;
    // Without a host there is nobody to object, and the page may go.
    return !host || host->KeepOrDropPage(page);
}

bool CGraphTabCtrl::FillTabMenu(CSimpleMenu& menu, int index) {
    CTab* page = GetPageAt(index);
    // False means no menu is shown at all for these pages or for a click beside the labels.
    if (!page || page == plusTab || page == currentTab || page->IsSpecialPage())
        return false;
    const bool user = page->IsUserPage();
    if (user)
        menu.AppendItem(g_strMenu.Page_Rename, ID_TAB_RENAME);
    menu.AppendItem(g_strTab.PrintProtocol, ID_TAB_PRINT);
    menu.AppendItem(g_strTab.ClearTab, ID_TAB_CLEAR);
    if (user) {
        menu.AppendItem(g_strTab.Properties, ID_TAB_PROPERTIES);
        menu.AppendItem(g_strTab.CloseAll, ID_TAB_CLOSE_ALL);
    }
    if (page->IsHtmlPage())
        menu.AppendItem(g_strTab.CloseAllReports, ID_TAB_CLOSE_ALL_REPORTS);
    if (page != previewTab)
        menu.AppendItem(g_strTab.Close, ID_TAB_CLOSE);
    return true;
}

void CGraphTabCtrl::OnTabRightClick(int index) {
    // Remembered before the menu opens, because OnCommand receives only the command's id and not
    // the label that was clicked.
    menuTabIndex = index;
    CSubMenu menu(this);
    if (FillTabMenu(menu, index))
        menu.TrackAtCursor();
}

bool CGraphTabCtrl::OnCommand(int id, int code) {
    switch (id) {
    case ID_TAB_CLOSE: {
        CTab* page = GetPageAt(menuTabIndex);
        // A fixed page is not closed here; the command goes on to the base class.
        if (!page || page == plusTab || page == previewTab || page == notesTab)
            break;
        if (HostLetsPageGo(page))
            ClosePage(page);
        menuTabIndex = -1;
        return true;
    }
    case ID_TAB_CLOSE_ALL:
        CloseNonFixedPages(true);
        menuTabIndex = -1;
        return true;
    case ID_TAB_CLEAR:
        if (CTab* page = GetPageAt(menuTabIndex))
            page->RemoveAllWindows();
        return true;
    case ID_TAB_PRINT:
        PrintActivePage();
        return true;
    case ID_TAB_RENAME:
        RenameActivePage();
        return true;
    case ID_TAB_PROPERTIES:
        if (CTab* page = GetPageAt(menuTabIndex); page && page->IsUserPage()) {
            const QString text = QStringLiteral("%1 - %2").arg(g_strGlobalSettings.ReportFormat,
                                                               GetReportFormatText(page->GetPageFormat()));
            ShowMessageBox(page, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        }
        return true;
    case ID_TAB_CLOSE_ALL_REPORTS:
        // Html pages are closed from the right without asking the host, then the preview page
        // comes forward if it is open.
        for (int i = GetTabCount() - 1; i >= 0; --i) {
            CTab* page = tabs[size_t(i)];
            if (page->IsHtmlPage())
                ClosePage(page);
        }
        if (HasPage(previewTab)) {
            ActivatePage(previewTab);
            FocusActiveGraph();
        }
        return true;
    default:
        break;
    }
    return Wnd<QWidget>::OnCommand(id, code);
}
