/*
 * Creates a page's window over the tab control's page area, keeps the list of windows on it and
 * works out the tab's colour dot from them. The two constructors that take a pane set the format
 * and copy the description before they create the window, because OnCreate lays out the page and
 * builds its stored windows from those fields. Whether the page is the plus, preview or current
 * values page is not stored here but asked of the control each time.
 */
#include "graphs/tabs/Tab.h"

#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"

#include <QScrollBar>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kPageStyle = 0x52010000; // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP

// Member by member: the text form would drop the line breaks of the boxes' texts.
std::unique_ptr<ProtocolTab> CopyOf(const ProtocolTab& stored) {
    auto copy = std::make_unique<ProtocolTab>();
    copy->Name = stored.Name;
    copy->TabType = stored.TabType;
    copy->ProtocolType = stored.ProtocolType;
    copy->PagesNo = stored.PagesNo;
    copy->FilePath = stored.FilePath;
    // The stored list's own lock is held for the whole walk, so code that takes it cannot remove
    // an item between the count and the read.
    QMutexLocker lock(&stored.Items.GetLock());
    for (int i = 0; i < stored.Items.GetCount(); ++i) {
        const ProtocolItem* item = stored.Items[i];
        auto itemCopy = std::make_unique<ProtocolItem>();
        itemCopy->x = item->x;
        itemCopy->y = item->y;
        itemCopy->w = item->w;
        itemCopy->h = item->h;
        itemCopy->Type = item->Type;
        itemCopy->Flags = item->Flags;
        itemCopy->text = item->text;
        copy->Items.Add(itemCopy.release());
    }
    return copy;
}

} // namespace

CTab::CTab(const QString& title) : title(title) {
    vBar = new QScrollBar(Qt::Vertical, this);
    hBar = new QScrollBar(Qt::Horizontal, this);
    vBar->hide();
    hBar->hide();
}

CTab::CTab(const QString& title, CGraphPane* pane, ProtocolTab* pageTemplate) : CTab(title) {
    this->pane = pane;
    if (pageTemplate) {
        this->pageTemplate = CopyOf(*pageTemplate);
        pageFormat = pageTemplate->TabType;
        // A stored count of 0 or less becomes 1, so the page has at least one paper page.
        pageCount = std::max(1, int(pageTemplate->PagesNo));
        // Known before the tab is labelled.
        isTemplatePage = pageTemplate->ProtocolType == 2;
    }
    CreatePageWindow();
}

CTab::CTab(const QString& title, CGraphPane* pane, int pageFormat) : CTab(title) {
    this->pane = pane;
    this->pageFormat = pageFormat;
    CreatePageWindow();
}

CTab::~CTab() {
    // The windows belong to their widgets; a page going away takes its children with it. Their
    // workers end first: QWidget deletes the children, running each window's derived
    // destructor while its worker may still call into it.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* graph = dynamic_cast<IGraphWnd*>(child))
            graph->EndWorker();
    // The list holds plain pointers, so clearing it deletes nothing; the QWidget destructor
    // deletes the children afterwards.
    windows.clear();
    RevokeDropTarget();
}

void CTab::CreatePageWindow() {
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    QWidget* parent = control ? static_cast<QWidget*>(control) : static_cast<QWidget*>(pane);
    QRect area;
    if (control)
        area = control->GetPageArea();
    // Without a control, or while its page area is empty, the page covers the whole pane.
    if (area.isEmpty() && pane)
        area = pane->rect();
    // QRect's right() and bottom() name the last pixel inside, RECT's the one after it: an area
    // 100 wide at 0 has right() 99 and gives 100 here.
    Create(parent, RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, kPageStyle, 0);
}

int CTab::OnCreate() {
    UpdateLayout();
    ResetScroll();
    // The formats are added only together with a new registration, so a second creation does not
    // add them twice.
    if (!IsDropTargetRegistered() && RegisterDropTarget(this)) {
        AddDropFormat(QStringLiteral("TreeLB"));
        AddDropFormat(QStringLiteral("DATALIST"));
    }
    BuildFromTemplate();
    return 0;
}

void CTab::RemoveAllWindows() {
    // Each window leaves the list as it is destroyed; the copy keeps the walk safe.
    const std::vector<ITabWnd*> list = windows;
    // Emptied before the first window is destroyed, so code that runs during the destruction finds
    // none of the others through the list.
    windows.clear();
    for (ITabWnd* w : list)
        if (auto* wnd = dynamic_cast<platform::ui::WndBase*>(w))
            wnd->DestroyWindow();
    UpdateTabColor();
}

void CTab::SetTitle(const QString& text) {
    // Without a tab control as parent there is no label to keep in step, so the field is set
    // directly.
    if (CGraphTabCtrl* control = GetParentWindow())
        control->SetPageTitle(this, text);
    else
        title = text;
}

void CTab::SetTabColor(COLORREF color) {
    if (CGraphTabCtrl* control = GetParentWindow())
        control->SetPageColor(control->GetPageIndex(this), color);
}

CGraphTabCtrl* CTab::GetParentWindow() const {
    return dynamic_cast<CGraphTabCtrl*>(parentWidget());
}

I_Db* CTab::GetDatabase() const {
    return pane ? pane->GetDatabase() : nullptr;
}

IGraphHost* CTab::GetOwnerWindow() {
    return pane ? pane->GetHost() : nullptr;
}

bool CTab::IsAutoCreatedTab() const {
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    return control && control->GetPreviewTab() == this;
}

bool CTab::IsPlusTab() const {
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    return control && control->GetPlusTab() == this;
}

bool CTab::IsUserPage() {
    if (IsHtmlPage() || IsSpecialPage())
        return false;
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    if (!control)
        return true;
    return this != control->GetPlusTab() && this != control->GetPreviewTab() &&
           this != control->GetCurrentTab();
}

// Takes the highest level the graph windows report and asks the database for its colour: levels 2,
// 5 and 3 give the colour of 5. A report page, no level, no database or a failed lookup gives
// kNoColor. The result is also stored in colorValue and marked valid, even when it is kNoColor.
void CTab::GetCommonSeverityColor(COLORREF& out) {
    out = kNoColor;
    if (IsReportPage()) {
        colorValue = kNoColor;
        colorValid = true;
        return;
    }
    // Starts below 0 so that a severity of level 0 still counts.
    int highest = -1;
    for (ITabWnd* w : windows) {
        if (!w->IsGraphWindow())
            continue;
        int level = -1;
        if (static_cast<IGraphWnd*>(w)->GetHighestSeverity(&level) && level > highest)
            highest = level;
    }
    I_Db* db = GetDatabase();
    int32_t color = 0;
    if (highest >= 0 && db && db->GetSeverityColor(highest, color))
        out = COLORREF(color);
    colorValue = out;
    colorValid = true;
}

void CTab::UpdateTabColor() {
    COLORREF color = kNoColor;
    GetCommonSeverityColor(color);
    SetTabColor(color);
}

void CTab::FocusNextWindow(IGraphWnd* from) {
    // The cast picks the ITabWnd overload; the pointer passed as it is would call this method
    // again without end.
    FocusNextWindow(static_cast<ITabWnd*>(from));
}

void CTab::FocusPreviousWindow(IGraphWnd* from) {
    FocusPreviousWindow(static_cast<ITabWnd*>(from));
}

void CTab::MoveInZOrder(IGraphWnd* window, int mode) {
    MoveWindowInZOrder(static_cast<ITabWnd*>(window), mode);
}

void CTab::MoveWindowInZOrder(QWidget* window, int mode) {
    for (ITabWnd* w : windows)
        if (w->GetTabWidget() == window) {
            MoveWindowInZOrder(w, mode);
            // Leaves at once, since the move may reorder the list this loop is walking.
            return;
        }
}

void CTab::AppendWindow(ITabWnd* window) {
    // Null and windows already listed are ignored, so a listed window keeps its place in the
    // z-order.
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}
