/*
 * Gives graph windows their common behaviour: life cycle, frame geometry, input, captions, menus
 * and the links to their surroundings. Qt events are turned into message-style handlers such as
 * OnSize and OnKeyDown, and many other bodies are neutral defaults that do nothing or answer 0 or
 * false. The page is found through the parent widget and the database window through the page, so
 * either can be null at any call. Drawing is asked for with RequestUpdate and a level and involves
 * a worker, so painters and parameters are replaced or deleted only after that worker has been
 * waited for or ended.
 */
#include "graphs/base/GraphWnd.h"

#include "controls/DragDrop.h"
#include "controls/EditInput.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/OneParamComboDlg.h"
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrPageItems.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/base/GraphTabPage.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

using namespace platform::ui;

namespace {

// The database's online lock: a collector holds it while it runs on the database.
bool IsOnlineCollectionRunning(I_Db* db) {
    QString holder;
    // A lock that can't be read and a lock with an empty holder both count as no collection
    // running.
    return db->ReadOnlineLock(holder) && !holder.isEmpty();
}

} // namespace

BEGIN_MESSAGE_MAP(IGraphWnd, platform::ui::Wnd<QWidget>)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(IGraphWnd::WM_FILL_CURSOR_BAR, OnFillCursorBarMsg)
ON_MESSAGE(IGraphWnd::WM_CLEAR_CURSOR_BAR, OnClearCursorBarMsg)
ON_MESSAGE(IGraphWnd::WM_REFRESH_CAPTION, OnRefreshCaptionMsg)
ON_MESSAGE(IGraphWnd::WM_PAINTER_REQUEST, OnPainterRequest)
ON_MESSAGE(IGraphWnd::WM_LEGEND_ITEM_CLICKED, OnLegendItemClicked)
ON_MESSAGE(IGraphWnd::WM_IMAGES_REPLACED, OnImagesReplaced)
END_MESSAGE_MAP()

IGraphWnd::IGraphWnd(GraphParams* graphParams, I_Db* database) : params(graphParams), db(database) {
    // The window owns the parameters it is given and deletes them itself. Their caption is copied,
    // because EditCaption and SaveGraphParams work from userCaption.
    if (params)
        userCaption = params->altcaption;
    workerEvent = std::make_unique<GraphWorkerEvent>();
    StartWorker();
}

IGraphWnd::~IGraphWnd() {
    // A window object deleted without its window ever being created or destroyed still ends
    // its worker before anything it reads goes.
    EndWorker();
    // After a full OnDestroy params is already null and this does nothing. It frees the parameters
    // when the window was never created or when OnDestroy returned early.
    delete params;
    params = nullptr;
}

// ======== Creation and destruction ========

int IGraphWnd::OnCreate() {
    setMinimumSize(kMinTrackWidth, kMinTrackHeight);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // DeleteDataBuffer at the end of OnDestroy is the counterpart of this call.
    CreateDataBuffer();
    SaveRelativeRect();
    return 0;
}

void IGraphWnd::OnDestroy() {
    // Page and host are looked up before anything is taken apart, and the host is reachable only
    // through the page.
    IGraphTabPage* page = GetParentTab();
    IGraphHost* host = GetOwnerTab();
    if (g_UserGlobalSettings.DisplayDataList && host)
        host->DetachRecordList(this);
    // If the worker has not ended, nothing it may still read is freed: the painters, the
    // parameters and the data buffer stay, and the window also keeps its place in the page's list.
    if (!EndWorker())
        return;
    // Saving has to come before params is deleted below. It is left out while a collector holds
    // the database's online lock; without a database there is no lock to ask for.
    if (saveParamsOnClose && (!db || !IsOnlineCollectionRunning(db)))
        SaveGraphParams();
    if (page) {
        // The window leaves the list first, so that its severity no longer counts when the page
        // works out its colour.
        page->RemoveWindow(this);
        page->UpdateTabColor();
    }
    DestroyPainters();
    // Cleared because it may point to one of the painters just destroyed.
    activePainter = nullptr;
    delete params;
    params = nullptr;
    DeleteDataBuffer();
}

void IGraphWnd::PostNcDestroy() {
    // The deletion waits for the event loop, so a handler of this object that is still on the call
    // stack can finish first.
    deleteLater();
}

void IGraphWnd::StartGraph() {
    // The order matters: the view mode is validated before painters are created from it, and
    // updates are enabled only once the painters exist. The first run then uses level 2, as
    // RebuildPainters does.
    ValidateViewMode();
    CreatePainters();
    updatesEnabled = true;
    RequestUpdate(2);
}

// ======== Geometry ========

int IGraphWnd::GetBorderWidth() const {
    return GetSystemMetrics(SM_CXFRAME);
}

QFont IGraphWnd::GetCaptionFont() const {
    return font();
}

int IGraphWnd::GetCaptionBandHeight() const {
    // The line height of the caption font plus 4 pixels: a font height of 16 gives a band of 20.
    return QFontMetrics(GetCaptionFont()).height() + 2 * 2;
}

QPoint IGraphWnd::GetClientOrigin() const {
    const int b = GetBorderWidth();
    return {b, b + GetCaptionBandHeight()};
}

IGraphWnd::RECT IGraphWnd::GetClientRect() const {
    const QPoint origin = GetClientOrigin();
    const int b = GetBorderWidth();
    // The border counts on both sides, the caption band only at the top. With a border of 4 and a
    // band of 20, a widget of 200 x 150 has its client origin at (4, 24) and a client of 192 x
    // 122. A widget smaller than its frame gives 0, not a negative size.
    return {0, 0, std::max(0, width() - origin.x() - b), std::max(0, height() - origin.y() - b)};
}

// ======== Qt events under their message names ========

void IGraphWnd::paintEvent(QPaintEvent*) {
    {
        // The inner block ends this painter before OnNcPaint runs. Qt allows only one active
        // painter on a widget at a time, so a painter opened there would fail if this one were
        // still alive.
        QPainter painter(this);
        OnEraseBkgnd(painter);
    }
    OnNcPaint();
}

void IGraphWnd::OnEraseBkgnd(QPainter& painter) {
    const RECT client = GetClientRect();
    painter.fillRect(ClientToWidget(QRect(0, 0, client.Width(), client.Height())),
                     ColorFromRef(g_GraphStyleSet.clrBackground));
}

void IGraphWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const RECT client = GetClientRect();
    // OnSize gets the client size, not the widget's, and 2 instead of 0 while the window is
    // maximized in its page. maximizedInPage must therefore be right before the geometry changes.
    OnSize(maximizedInPage ? 2 : 0, client.Width(), client.Height());
}

bool IGraphWnd::event(QEvent* event) {
    // Tab and Shift+Tab walk the page's windows, not Qt's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void IGraphWnd::keyPressEvent(QKeyEvent* event) {
    const uint32_t key = VirtualKeyFromEvent(*event);
    // A key without a virtual key code goes on to QWidget, which leaves the event unaccepted so
    // that the parent can have it.
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The flags of WM_KEYDOWN: the scan code and, for a repeat, the key's previous state.
    const uint32_t flags = (event->nativeScanCode() & 0xFF) | (event->isAutoRepeat() ? 0x4000u : 0u);
    // Scan code 0x1C held down gives the flags 0x401C. The repeat count is raised to at least 1.
    OnKeyDown(key, uint32_t(std::max(1, event->count())), flags);
}

void IGraphWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    OnSetFocus();
}

void IGraphWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    OnKillFocus();
}

// ======== Keys and focus ========

intptr_t IGraphWnd::OnKeyDownMsg(uintptr_t wParam, intptr_t lParam) {
    // Unpacks the layout of WM_KEYDOWN: the repeat count in the low 16 bits, the flags above them.
    // An lParam of 0x401C0001 gives repeat 1 and flags 0x401C, the same form keyPressEvent builds,
    // so both routes meet in OnKeyDown.
    OnKeyDown(uint32_t(wParam), uint32_t(lParam & 0xffff), uint32_t(uintptr_t(lParam) >> 16));
    return 0;
}

void IGraphWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    // Key messages can also arrive through the message map, without Qt's focus handling, so the
    // focus is checked here for both routes.
    if (!HasFocus())
        return;
    if (key == VK_TAB) {
        if (IsShiftKeyDown()) {
            if (IGraphTabPage* page = GetParentTab())
                page->FocusPreviousWindow(this);
        } else {
            FocusNextWindow();
        }
    } else if (key == VK_SPACE) {
        FocusDatabaseTree();
    } else {
        OnPainterKeyDown(key, repeat, flags, nullptr);
    }
}

bool IGraphWnd::HasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    // Focus in a direct child counts as the window's own. Focus deeper down does not, since only
    // one parent step is compared.
    return focus && (focus == this || focus->parentWidget() == this);
}

void IGraphWnd::OnSetFocus() {
    RedrawFrame();
    // OnChildFocus redraws the frame as well. update() only schedules a paint, so the two requests
    // become one.
    OnChildFocus();
}

void IGraphWnd::OnChildFocus() {
    RedrawFrame();
    IGraphHost* host = GetOwnerTab();
    if (!host)
        return;
    if (g_UserGlobalSettings.AutoSwitchRibbTab)
        host->ShowGraphRibbonCategory();
    host->RefreshGraphRibbonLists();
}

void IGraphWnd::OnKillFocus() {
    RedrawFrame();
}

void IGraphWnd::RedrawFrame() {
    update();
}

void IGraphWnd::FocusNextWindow() {
    if (IGraphTabPage* page = GetParentTab())
        page->FocusNextWindow(this);
}

void IGraphWnd::FocusDatabaseTree() {
    if (IGraphHost* host = GetOwnerTab())
        host->FocusDatabaseTree();
}

// ======== The page and the database window ========

IGraphTabPage* IGraphWnd::GetParentTab() const {
    // Null without a parent and also when the parent is not a page. The lookup is made afresh each
    // time, so a window moved to another parent finds its new page at once.
    return dynamic_cast<IGraphTabPage*>(parentWidget());
}

IGraphHost* IGraphWnd::GetOwnerTab() const {
    IGraphTabPage* page = GetParentTab();
    return page ? page->GetOwnerWindow() : nullptr;
}

CDBTree* IGraphWnd::GetDatabaseTree() const {
    IGraphHost* host = GetOwnerTab();
    return host ? host->GetTree() : nullptr;
}

CLBDataList* IGraphWnd::GetRecordList() const {
    IGraphHost* host = GetOwnerTab();
    return host ? host->GetDataList() : nullptr;
}

void IGraphWnd::GetOtherWindows(std::vector<IGraphWnd*>& windows) const {
    // Cleared first, so that a window without a page answers with an empty list and not with the
    // caller's old entries.
    windows.clear();
    if (IGraphTabPage* page = GetParentTab())
        page->GetGraphWindows(windows);
    std::erase(windows, this);
}

bool IGraphWnd::RefreshRecordList() {
    IGraphHost* host = GetOwnerTab();
    if (!host || !host->GetDataList())
        return false;
    host->RefreshDataList();
    return true;
}

void IGraphWnd::RefreshOwnerViews() {
    RefreshRecordList();
    IGraphHost* host = GetOwnerTab();
    if (!host)
        return;
    host->UpdateTabSeverityIcons();
    host->RefreshTreeStates();
    host->InvalidateTree(true);
}

void IGraphWnd::NotifyOwnerTab() {
    if (!GetActiveDataCell() || !g_UserGlobalSettings.DisplayDataList)
        return;
    IGraphHost* host = GetOwnerTab();
    if (!host)
        return;
    // The list is attached to this window before a record is selected, so that the selection at
    // the cursor's time falls on this window's records.
    host->AttachRecordList(this);
    double x = 0;
    if (GetCursorValue(&x))
        host->SelectRecordAtTime(x);
}

void IGraphWnd::NotifyCursorChanged() {
    // Time alignment does not depend on the data list, so it comes before that check. Unlike
    // NotifyOwnerTab, this method does not attach the list; it only moves the selection.
    if (g_UserGlobalSettings.AlignTime)
        AlignTime();
    if (!g_UserGlobalSettings.DisplayDataList)
        return;
    IGraphHost* host = GetOwnerTab();
    double x = 0;
    if (host && GetCursorValue(&x))
        host->SelectRecordAtTime(x);
}

// ======== Painter notifications ========

void IGraphWnd::OnPainterContextMenu(uint32_t, POINT, IGraph*, IMovable*) {}

void IGraphWnd::OnPainterLButtonDown(uint32_t, POINT) {
    NotifyOwnerTab();
}

void IGraphWnd::OnPainterLButtonUp(uint32_t, POINT, IGraph*) {}

void IGraphWnd::OnPainterDoubleClick(uint32_t, POINT, IGraph*, IMovable*) {}

void IGraphWnd::OnPainterKeyDown(uint32_t, uint32_t, uint32_t, IGraph*) {}

void IGraphWnd::OnPainterMouseMove(uint32_t flags, POINT point) {
    // A move event can repeat the same position. Only a real change of position restarts the
    // countdown, so a resting mouse does not hold off the automatic refresh.
    if (!(point == lastMousePos)) {
        if (IGraphHost* host = GetOwnerTab())
            host->RestartAutoRefreshCountdown();
    }
    lastMousePos = point;
    // Dragging the window takes the left Shift key together with the middle mouse button.
    if (!IsLeftShiftKeyDown() || !(flags & MK_MBUTTON) || !parentWidget())
        return;
    // The window's centre goes to the mouse, its size kept.
    const QPoint mouse = parentWidget()->mapFromGlobal(QCursor::pos());
    // With the mouse at (300, 200) in the parent, a window of 200 x 100 moves its corner to (200,
    // 150).
    move(mouse - QPoint(width() / 2, height() / 2));
    update();
}

int IGraphWnd::OnPainterMouseWheel(uint32_t, int, POINT, IGraph*) {
    return 0;
}

void IGraphWnd::OnPainterCursorReleased(ICCursor*) {}

bool IGraphWnd::IsPainterSelected(IGraph*) {
    return false;
}

void IGraphWnd::SelectPainter(IGraph*) {}

int IGraphWnd::CollectLineMovables(std::vector<IMovable*>&) {
    return 0;
}

QString IGraphWnd::GetPainterCaption(IGraph*) {
    return {};
}

void IGraphWnd::RebuildPainters() {
    // The worker may be drawing the painters that go.
    WaitForPendingUpdate();
    BeforeRecreatePainters();
    CreatePainters();
    RequestUpdate(2);
}

void IGraphWnd::RefreshBandInOtherWindows(const QString&) {}

// ======== Cursor bar ========

int IGraphWnd::UpdateCursorBar() {
    return cursorBar && cursorBar->Exists() ? cursorBar->UpdateItems() : 0;
}

intptr_t IGraphWnd::OnClearCursorBarMsg(uintptr_t, intptr_t) {
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    return 0;
}

intptr_t IGraphWnd::OnFillCursorBarMsg(uintptr_t, intptr_t) {
    // A run asked for below the overlays (a view switch, a reload) makes new providers and posts
    // its own fill once they exist; a fill an earlier run posted would fill the cleared bar from
    // the old providers, and the run's own fill would then find it full.
    const int level = pendingLevel.load();
    // The level was read once, so both comparisons see the same value even if another thread
    // changes it meanwhile. Levels 0 and 1 and those above 4 let the fill through.
    if (level >= 2 && level <= 4)
        return 0;
    FillCursorBarInRows();
    return 0;
}

void IGraphWnd::RebuildCursorBar() {
    cursorBarRebuild = 1;
    FillCursorBarInRows();
}

void IGraphWnd::FillCursorBarInRows() {
    // A missing bar counts as height 0, so a bar that FillCursorBar creates is noticed as a change
    // of height below.
    const int before = cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    FillCursorBar();
    if (!cursorBar || !cursorBar->Exists())
        return;
    // Fitting the width can change the number of rows, so it has to come before the heights are
    // compared.
    cursorBar->FitToParentWidth();
    // A bar that took another row moves the painters below it, as a size change does.
    if (cursorBar->GetHeight() != before) {
        const RECT client = GetClientRect();
        OnSize(maximizedInPage ? 2 : 0, client.Width(), client.Height());
    }
}

// ======== Caption ========

intptr_t IGraphWnd::OnRefreshCaptionMsg(uintptr_t, intptr_t) {
    RefreshCaption();
    return 0;
}

void IGraphWnd::RefreshCaption() {
    GetCaptionTexts(&titleText, &subtitleText);
    RedrawFrame();
}

// Leaves both strings alone, so RefreshCaption keeps the texts it had.
void IGraphWnd::GetCaptionTexts(QString*, QString*) {}

bool IGraphWnd::EditCaption() {
    // The prompt starts with the user's own caption or, if there is none, with the title now
    // shown.
    QString text = userCaption.isEmpty() ? titleText : userCaption;
    if (!PromptForText(this, g_strCommon.WindowCaption, text, kMaxCaptionLength))
        return false;
    userCaption = text;
    if (params)
        params->altcaption = text;
    // Posted, not called, so the caption is rebuilt from the message loop after this command has
    // returned.
    PostMessage(WM_REFRESH_CAPTION);
    return true;
}

void IGraphWnd::OnNcLButtonDblClk() {
    const bool wasNormal = !maximizedInPage;
    if (wasNormal) {
        // The geometry is kept before the window grows, since the next double click restores it.
        // The flag is also set before setGeometry, because resizeEvent reads it to tell OnSize
        // which state applies.
        normalGeometry = geometry();
        maximizedInPage = true;
        if (parentWidget())
            setGeometry(parentWidget()->rect());
    } else {
        maximizedInPage = false;
        setGeometry(normalGeometry);
        // The maximized window may have covered the others. Raising them all puts the stacking
        // back into the order of the page's list.
        if (IGraphTabPage* page = GetParentTab())
            page->BringAllWindowsToTop();
    }
    SaveRelativeRect();
}

// ======== Commands and menus ========

bool IGraphWnd::OnCommand(int id, int code) {
    IGraphTabPage* page = GetParentTab();
    switch (uint32_t(id)) {
    case ID_MOVE_TO_BACK:
    case ID_MOVE_TO_FRONT:
    case ID_MOVE_BACKWARD:
    case ID_MOVE_FORWARD: {
        // The numbers are those of IGraphTabPage::MoveInZOrder. The command counts as handled even
        // without a page, so it does not go on to the base class.
        const int mode = id == int(ID_MOVE_TO_FRONT)   ? 0
                         : id == int(ID_MOVE_TO_BACK)  ? 1
                         : id == int(ID_MOVE_BACKWARD) ? 2
                                                       : 3;
        if (page)
            page->MoveInZOrder(this, mode);
        return true;
    }
    case ID_GRID_NONE:
        // The grid numbers 1 none, 2 horizontal, 3 vertical and 4 complete are the ones
        // AddGridLinesMenu compares with for its tick, so both places must change together.
        SetGridLines(1);
        return true;
    case ID_GRID_HORIZONTAL:
        SetGridLines(2);
        return true;
    case ID_GRID_VERTICAL:
        SetGridLines(3);
        return true;
    case ID_GRID_COMPLETE:
        SetGridLines(4);
        return true;
    case ID_COPY_TO_CLIPBOARD:
        OnCopyToClipboard();
        return true;
    case ID_SAVE_AS_IMAGE:
        SaveImageAs();
        return true;
    case ID_PRINT:
        PrintGraph();
        return true;
    case ID_CLOSE:
        // Waits for the pending update before the close is asked for. WM_CLOSE is posted, so the
        // window is not destroyed while this command is still running on it.
        WaitForPendingUpdate();
        PostMessage(WM_CLOSE);
        return true;
    case ID_SET_CAPTION:
        EditCaption();
        return true;
    default:
        return Wnd<QWidget>::OnCommand(id, code);
    }
}

void IGraphWnd::AddGridLinesMenu(CSimpleMenu* menu, int current) {
    if (!menu)
        return;
    menu->AppendItem(g_strGridType.Comlete, ID_GRID_COMPLETE, 1, 1, current == 4);
    menu->AppendItem(g_strGridType.Horizontal, ID_GRID_HORIZONTAL, 1, 1, current == 2);
    menu->AppendItem(g_strGridType.Vertical, ID_GRID_VERTICAL, 1, 1, current == 3);
    menu->AppendItem(g_strGridType.None, ID_GRID_NONE, 1, 1, current == 1);
}

bool IGraphWnd::AddLegendPositionMenu(CSimpleMenu* menu) {
    if (!menu)
        return false;
    const int p = GetLegendPosition();
    menu->AppendItem(g_strCommon.RightTop, ID_LEGEND_RIGHT_TOP, 1, 1, p == 4);
    menu->AppendItem(g_strCommon.RightMiddle, ID_LEGEND_RIGHT_MIDDLE, 1, 1, p == 5);
    menu->AppendItem(g_strCommon.CenterTop, ID_LEGEND_CENTER_TOP, 1, 1, p == 3);
    menu->AppendItem(g_strCommon.LeftTop, ID_LEGEND_LEFT_TOP, 1, 1, p == 2);
    // This entry appears only for a position outside 1 to 5, and then it is ticked. The other
    // entries cover 1 to 5 once each, so exactly one entry carries the tick.
    if (p < 1 || p > 5)
        menu->AppendItem(g_strCommon.Other, ID_LEGEND_OTHER, 1, 1, 1);
    menu->AppendItem(g_strCommon.Off, ID_LEGEND_OFF, 1, 1, p == 1);
    return true;
}

void IGraphWnd::AddZOrderMenu(CSimpleMenu* menu) {
    if (!menu)
        return;
    menu->AppendItem(g_strPageItems.MoveToBack, ID_MOVE_TO_BACK);
    menu->AppendItem(g_strPageItems.MoveToFront, ID_MOVE_TO_FRONT);
    menu->AppendItem(g_strPageItems.MoveBackward, ID_MOVE_BACKWARD);
    menu->AppendItem(g_strPageItems.MoveForward, ID_MOVE_FORWARD);
}

void IGraphWnd::AddViewTypeMenu(CSimpleMenu* menu, int current) {
    if (!menu)
        return;
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    for (const GraphViewTypeItem& item : items)
        menu->AppendItem(item.text, item.command, 1, 1, item.view == current);
}

void IGraphWnd::AddCursorModeMenu(CSimpleMenu* menu, int current) {
    if (!menu)
        return;
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    // The mode indexes kCursorModeCommands without a range check, so GetCursorModes may list only
    // modes the table holds.
    for (const GraphCursorMode& m : modes)
        menu->AppendItem(m.text, kCursorModeCommands[m.mode], 1, 1, m.mode == current);
}

void IGraphWnd::PostCursorModeCommand(WndBase* window, int type) {
    if (!window || type < 0 || type > 10)
        return;
    // Type 10 is a second name of Delta RMS.
    const uint32_t id = kCursorModeCommands[type == 10 ? 4 : type];
    // Reaches the window as WM_COMMAND, so the mode takes the route of a menu command and is set
    // after the caller has returned.
    window->PostMessage(WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
}

bool IGraphWnd::SupportsCursorMode(int mode) {
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    return std::any_of(modes.begin(), modes.end(),
                       [mode](const GraphCursorMode& m) { return m.mode == mode; });
}

// ======== Parameters ========

int IGraphWnd::SaveGraphParams() {
    // Without the right to edit, nothing is touched, not even the caption in params, and the
    // answer is 0.
    if (!graph_rights::CanEditData())
        return 0;
    if (params)
        params->altcaption = userCaption;
    return WriteGraphParams();
}

void IGraphWnd::ResetViewParams() {
    if (!params || !params->ViewParams)
        return;
    // The defaults are copied into the existing object and ViewParams is not replaced, so pointers
    // to it stay valid.
    const GraphView defaults;
    defaults.CopyTo(params->ViewParams);
}

std::unique_ptr<ProtocolItem> IGraphWnd::CreateProtocolItem() {
    std::unique_ptr<ProtocolItem> item = NewProtocolItemWithRect(kProtocolTypeGraph);
    // Without parameters the item is still returned, only without this text.
    if (params)
        item->text = params->ToText();
    return item;
}

bool IGraphWnd::PaintTo(Dc*, const RECT&, const RECT&, QString&, int) {
    return false;
}

int IGraphWnd::ShowMessageBox(const QString& text, const QString& caption, uint32_t style) {
    return platform::ui::ShowMessageBox(this, text, caption, style);
}

int IGraphWnd::GetRowCount() {
    return g_UserGlobalSettings.StackedGraphCnt;
}

// ======== The neutral bodies ========

void IGraphWnd::OnSize(int, int, int) {}

bool IGraphWnd::UsesDataCell(CDataCell*) const {
    return false;
}

bool IGraphWnd::GetMaxSeverity(int* out) {
    // The output is set to -1 even though the answer is false, so a caller that reads only the
    // value does not see an old one.
    if (out)
        *out = -1;
    return false;
}

int IGraphWnd::OnCursorBarEdited(double) {
    return 0;
}

int IGraphWnd::ReloadData(int, int) {
    return 0;
}

int IGraphWnd::CheckForNewData(int) {
    return 0;
}

intptr_t IGraphWnd::OnPainterRequest(uintptr_t, intptr_t) {
    return 0;
}

intptr_t IGraphWnd::OnLegendItemClicked(uintptr_t, intptr_t) {
    return 0;
}

// A painter resized while no run was drawing (a hidden page gets its resize events only when it
// shows) keeps its "Loading" picture until something draws it: a window that has drawn before
// draws again. A run since then has drawn the new images and cleared the flag; a window that
// has not drawn yet draws them at its first run.
intptr_t IGraphWnd::OnImagesReplaced(uintptr_t, intptr_t) {
    // With the flag set, level 0 pending and three runs made, a level 4 run is asked for; with no
    // run made yet, nothing happens. A level above 1 means that a run to draw the images is
    // already waiting.
    if (imagesReplaced.load() && pendingLevel.load() <= 1 && updateRun.load() > 0 && !destroying)
        TryRequestUpdate(4);
    return 0;
}

int IGraphWnd::AlignTime() {
    return 0;
}

// The output stays unset when the answer is false, so callers must test the answer before using
// the value, as NotifyOwnerTab and NotifyCursorChanged do.
bool IGraphWnd::GetCursorValue(double*) const {
    return false;
}

bool IGraphWnd::GetCursorRecordInfo(int*, double*, double*) {
    return false;
}

int IGraphWnd::AdoptCursor(ICCursor*, IGraphWnd*) {
    return 0;
}

int IGraphWnd::SetDynamicCursorPosition(double, IGraphWnd*) {
    return 0;
}

bool IGraphWnd::ApplyRecordSelection(const std::vector<int>&) {
    return false;
}

bool IGraphWnd::IsRecordSelected(int*, int*) {
    return false;
}

bool IGraphWnd::GetSeriesLabel(int, QString*) {
    return false;
}

void IGraphWnd::OnCursorRecordKey(uint32_t) {}

int IGraphWnd::PainterShowsActiveSeries(IGraph*) {
    return 0;
}

int IGraphWnd::ActivatePainterSeries(IGraph*) {
    return 0;
}

int IGraphWnd::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    // The list is emptied even though there is nothing to add, so a vector the caller reuses does
    // not keep old entries. SupportsCursorMode relies on this list and so answers false for each
    // mode here.
    modes.clear();
    return 0;
}

int IGraphWnd::GetLayerTexts(std::vector<StrIntPair>& texts) {
    texts.clear();
    return 0;
}

int IGraphWnd::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    return 0;
}

int IGraphWnd::GetTrendValues(std::vector<double>& values) {
    values.clear();
    return 0;
}

void IGraphWnd::SetGridLines(int) {}

void IGraphWnd::SetShowMarks(bool) {}

k220::PhysicalUnit IGraphWnd::GetDisplayUnit() const {
    return {};
}

void IGraphWnd::SetCursorMode(int) {}

void IGraphWnd::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
}

void IGraphWnd::SetDisplayMode(int) {}

void IGraphWnd::GetDynamicMenuEntries(std::vector<GraphMenuEntry>& entries) {
    entries.clear();
    // The entries come from the same items as the view type menu, but those with command 0 are
    // left out. Each entry carries the view as its value, which SelectDynamicMenuEntry hands to
    // SetGraphType.
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    for (const GraphViewTypeItem& item : items)
        if (item.command != 0)
            entries.push_back({item.command, item.view});
}

void IGraphWnd::SelectDynamicMenuEntry(const GraphMenuEntry& entry) {
    SetGraphType(int(entry.value));
}

// Leaves the caller's vector as it is, unlike the list getters above that clear theirs;
// CollectLineMovables does the same. A caller can therefore gather from several windows into one
// vector.
int IGraphWnd::GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>&) {
    return 0;
}

void IGraphWnd::PlaySignal(int, double) {}

int IGraphWnd::GetGraphKind() const {
    // Maps the window kind to the graph kind. A kind without a case of its own counts as
    // kOtherGraph, so a new window kind needs a case here to be told apart.
    switch (GetGraphWndKind()) {
    case kGraphWndSpectrum:
        return kSpectrumGraph;
    case kGraphWndTime:
        return kTimeGraph;
    case kGraphWndStatic:
        return kStaticGraph;
    case kGraphWndStatic2:
        return kStaticTrendGraph;
    case kGraphWndRecord:
        return kRecordGraph;
    default:
        return kOtherGraph;
    }
}

void IGraphWnd::RefreshPainters(bool) {}
