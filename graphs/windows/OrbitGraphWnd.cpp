/*
 * Shows one record of a buffer at a time and turns commands, keys and resizes into changes of that
 * buffer, the scales, the cursor and the painters. A change of view, record, order or unit first
 * finishes the pending update, then alters the shared state, marks scales for fitting and requests
 * a new update. The worker and the GUI thread share the provider pointers, which are cleared under
 * providerLock before their records go. Painters hold providers and addresses of window members,
 * so they are destroyed before the buffer. What differs between the two instantiated windows comes
 * in through virtual hooks and the small overloads below.
 */
#include "graphs/windows/OrbitGraphWnd.h"

#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "graphs/base/Movable.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferFOrbit.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <memory>
#include <mutex>

using namespace platform::ui;

namespace {

// Painters are children that clip their own children (WS_CLIPCHILDREN).
constexpr uint32_t kPaneStyle = WS_CHILD | WS_VISIBLE | 0x02000000u;

// The two buffers name their record order setters apart.
void SetOrderDirection(CBuffer_Orbit* buffer, int direction) {
    buffer->SetRecordOrderDirection(direction);
}
void SetOrderDirection(CBuffer_FOrbit* buffer, int direction) {
    buffer->SetRecordOrder(direction);
}
void SetOrderKey(CBuffer_Orbit* buffer, int key) {
    buffer->SetRecordOrderKind(key);
}
void SetOrderKey(CBuffer_FOrbit* buffer, int key) {
    buffer->SetSortKey(key);
}

} // namespace

// ======== Construction ========

template <class Buffer, class OrbitProvider>
OrbitGraphWnd<Buffer, OrbitProvider>::OrbitGraphWnd(GraphParams* graphParams, I_Db* database)
    : IGraphWnd(graphParams, database) {
    // The cursor starts at 0 before it has an owner; OnCreate supplies the owner once the window
    // is being created.
    cursor.SetPosition(0, false);
    InitScales({&timeScale, &orbitXScale, &orbitYScale});
    // This makes only the bar object. Its window comes later, from Create in ApplyViewType, which
    // is why other methods test Exists() as well as the pointer.
    cursorBar = std::make_unique<CCursorbar>();
}

// When this body runs, the derived window's members are already destroyed and virtual calls no
// longer reach its overrides. Painters and buffer are therefore not freed here; CloseWindowData
// does that from the derived destructor.
template <class Buffer, class OrbitProvider> OrbitGraphWnd<Buffer, OrbitProvider>::~OrbitGraphWnd() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    this->EndWorker();
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::CloseWindowData() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    // The painters go before the buffer because they still hold the provider given to them in
    // BindOrbitPainter.
    DestroyPainters();
    DeleteDataBuffer();
    cursor.SetOwner(nullptr);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::InitScales(std::initializer_list<CScale*> scales) {
    for (CScale* scale : scales) {
        // The range -1 to 1 is a valid placeholder; the auto-fit flag set next lets the first fit
        // replace it with the data's range.
        scale->SetRange(-1.0, 1.0);
        scale->SetAutoFit(1);
    }
}

template <class Buffer, class OrbitProvider> int OrbitGraphWnd<Buffer, OrbitProvider>::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    // The owner is set whatever the base returned, and CloseWindowData takes it back.
    cursor.SetOwner(this);
    return result;
}

template <class Buffer, class OrbitProvider>
CCursorbar* OrbitGraphWnd<Buffer, OrbitProvider>::GetCursorbar() {
    // The result is not null, but it may be a bar without a window; ApplyViewType calls Create on
    // it in that case.
    if (!cursorBar)
        cursorBar = std::make_unique<CCursorbar>();
    return static_cast<CCursorbar*>(cursorBar.get());
}

// ======== Buffer and simple answers ========

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::ClearProviders() {
    orbitProvider = nullptr;
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::DeleteDataBuffer() {
    {
        // The providers are forgotten before the buffer is deleted, so a reader that takes the
        // lock afterwards finds null. The lock does not span the delete itself: the worker must no
        // longer be using the buffer by then, which CloseWindowData ensures by ending it first.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        ClearProviders();
    }
    delete buffer;
    // With the pointer null a second call does nothing, and the methods that test buffer return
    // early.
    buffer = nullptr;
}

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::UsesDataCell(CDataCell* cell) const {
    return OrbitWindowOps::UsesDataCell(buffer, cell);
}

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::GetMaxSeverity(int* out) {
    return OrbitWindowOps::GetWorstSeverity(buffer, out);
}

template <class Buffer, class OrbitProvider>
CDataCell* OrbitGraphWnd<Buffer, OrbitProvider>::GetActiveDataCell() const {
    return OrbitWindowOps::GetActiveDataCell(buffer);
}

template <class Buffer, class OrbitProvider> bool OrbitGraphWnd<Buffer, OrbitProvider>::HasData() const {
    return buffer && buffer->HasRecords();
}

template <class Buffer, class OrbitProvider>
GraphView* OrbitGraphWnd<Buffer, OrbitProvider>::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::GetCurrentRecords(std::vector<int>& records) {
    return OrbitWindowOps::GetRecordIds(buffer, records);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::GetCaptionTexts(QString* title, QString* subtitle) {
    OrbitWindowOps::GetTitleTexts(buffer, title, subtitle);
}

template <class Buffer, class OrbitProvider>
k220::PhysicalUnit OrbitGraphWnd<Buffer, OrbitProvider>::GetDisplayUnit() const {
    return OrbitWindowOps::GetDisplayUnit(buffer);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::SetGridLines(int mode) {
    OrbitWindowOps::SetGridType(GetViewParams(), mode);
    TryRequestUpdate(2);
}

template <class Buffer, class OrbitProvider> int OrbitGraphWnd<Buffer, OrbitProvider>::WriteGraphParams() {
    return OrbitWindowOps::SaveViewToCell(buffer, params);
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::CheckForNewData(int reload) {
    // The helper decides whether the callback runs. The fit argument of 1 makes ReloadData call
    // ResetAllScales directly, without the fixed-scale test in ResetScalesForRecord.
    return OrbitWindowOps::RefreshIfNewData(buffer, [this, reload] { ReloadData(reload, 1); });
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    // The numbers are the modes OnCommand passes to SetCursorMode: 0 for none, 1 for the single
    // cursor.
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    return 1;
}

template <class Buffer, class OrbitProvider> bool OrbitGraphWnd<Buffer, OrbitProvider>::HasCursor() const {
    // Mode 1 counts as a cursor, while 0 and 11 do not.
    return cursor.GetMode() >= 1 && cursor.GetMode() <= 10;
}

// ======== Views ========

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::SetDisplayMode(int view) {
    // Choosing the view already shown is ignored, which spares a rebuild of the painters. Code
    // that needs the rebuild calls ApplyViewType itself.
    if (buffer && view != GetView())
        ApplyViewType(view);
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::ResetAllScales() {
    // Only the flags change here; the old ranges stay until an update fits them, as
    // FitTimeScaleToOrbit does for the time axis.
    for (CScale* scale : {&timeScale, &orbitXScale, &orbitYScale})
        scale->SetAutoFit(1);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::ResetScalesForRecord() {
    // With a fixed scale type the ranges survive a change of record, so records can be compared on
    // the same axes.
    if (!OrbitWindowOps::IsFixedScaleType(GetViewParams()))
        ResetAllScales();
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::ApplyViewType(int view) {
    if (!buffer)
        return 0;
    // The buffer and the painters are about to change, so an update still working on them has to
    // finish first.
    FinishPendingUpdate();
    buffer->SetViewType(view);
    // The hook runs after the buffer took the view and before NeedsCursorBar is asked, so a window
    // can adjust its state for both.
    OnViewTypeSet();
    EmptyCursorBar();
    // The bar is matched to the new view: made if needed and absent, removed if present and not
    // needed, otherwise left alone. A failure returns 0 before the painters are made, with the
    // view type already set in the buffer.
    if (NeedsCursorBar()) {
        if (!(cursorBar && cursorBar->Exists()) && !GetCursorbar()->Create(this, nullptr))
            return 0;
    } else if (cursorBar && cursorBar->Exists() && !cursorBar->Destroy()) {
        return 0;
    }
    // The bar has to be settled by now, since GetPainterArea takes its height off the space for
    // the painters.
    CreatePainters();
    RefreshPainters(true);
    ResetScalesForRecord();
    if (!noFocus)
        FocusFirstPainter();
    TryRequestUpdate(2);
    return 1;
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::ReloadData(int reload, int fit) {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    // Painters hold provider pointers that a reload makes stale, so they go before the records are
    // read again.
    DestroyPainters();
    // With reload 0 the records and providers stay, and only the painters and the bar's items are
    // made anew.
    if (reload) {
        {
            // The lock covers just the clearing of the pointers and is released before the reload,
            // so readers do not wait for the records.
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            ClearProviders();
        }
        buffer->ReloadRecords();
    }
    EmptyCursorBar();
    CreatePainters();
    if (fit)
        ResetAllScales();
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

// ======== Painters ========

template <class Buffer, class OrbitProvider>
IGraphWnd::RECT OrbitGraphWnd<Buffer, OrbitProvider>::GetPainterArea() const {
    RECT rect = GetClientRect();
    // The bar takes its strip from the top: a client area from 0 to 400 with a bar 24 high leaves
    // 24 to 400.
    if (cursorBar && cursorBar->Exists())
        rect.top += cursorBar->GetHeight();
    return rect;
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::CreatePainterAt(IGraph* painter, const RECT& rect) {
    // The painter is created with an empty rectangle and then moved, so the mapping from client to
    // widget coordinates stays in MovePainterTo alone. The painter must not be null here, although
    // MovePainterTo accepts null.
    painter->Create(this, RECT{}, kPaneStyle, 0);
    MovePainterTo(painter, rect);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::MovePainterTo(IGraph* painter, const RECT& rect) {
    if (painter)
        painter->setGeometry(ClientToWidget(QRect(rect.left, rect.top, rect.Width(), rect.Height())));
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::DestroyPainters() {
    // The command painter may be the one about to be deleted, so it is forgotten first. Only the
    // orbit painter is destroyed here; a window with further painters must destroy those in its
    // override.
    commandPainter = nullptr;
    DestroyPainter(orbitPainter);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The bar is fitted before PlacePainters because the painters' area depends on its height.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::RefreshPainters(bool now) {
    for (IGraph* painter : GetAllPainters()) {
        // The list may hold null for painters that the current view does not use.
        if (!painter)
            continue;
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::DrawPainterOverlays() {
    for (IGraph* painter : GetAllPainters())
        if (painter)
            painter->RedrawOverlays();
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::FitTimeScaleToOrbit() {
    // The flag works once. After ResetAllScales sets it to 1, the first call reads the provider's
    // time range and clears it; a second call changes nothing, so a range zoomed by the user is
    // kept until the next reset. The provider must be set while the flag is on.
    if (timeScale.IsAutoFit()) {
        orbitProvider->GetTimeRange(timeScale);
        timeScale.SetAutoFit(0);
    }
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::BindOrbitPainter(GraphView* view) {
    // The painter receives addresses of this window's members and the current provider. It must be
    // destroyed while those members exist, and bound again after the provider is replaced, because
    // ClearProviders resets only the window's own pointer.
    orbitPainter->SetNoData(false);
    orbitPainter->SetAbortFlag(&abortRequested);
    orbitPainter->SetProvider(orbitProvider);
    orbitPainter->SetScales(&orbitXScale, &orbitYScale, &timeScale);
    orbitPainter->SetGraphView(view);
    orbitPainter->SetCursor(static_cast<ICursorPolar*>(&cursor));
}

// ======== Scales and unit ========

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::AddOrbitZoomPage(CZoomDlg& dialog, CScale& proposalX,
                                                            CScale& proposalY, unsigned* mode) {
    // The proposals are fitted to the aspect before the page is built. The two callbacks then keep
    // the axes in step: a new Y range recomputes X, and a new X range recomputes Y. They capture
    // the painter pointer itself, so the painter has to live as long as the page can call them.
    orbitPainter->FitAspect(&proposalX, &proposalY);
    CGraphPolar* painter = orbitPainter;
    dialog.AddXYScalePage(
        g_strCommon.XYShort, orbitProvider->GetUnitText(), &orbitXScale, &orbitYScale, &proposalX, &proposalY,
        [painter](const CScale& y, CScale* x) { painter->SetSpanFromHeight(y, x); },
        [painter](const CScale& x, CScale* y) { painter->SetSpanFromWidth(x, y); }, mode, 0);
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::ChangeDisplayUnit() {
    GraphView* view = GetViewParams();
    CDataCell* cell = GetActiveDataCell();
    if (buffer && view && cell) {
        CChangeUnitDlg dialog(cell->GetUnit(), view->ViewUnit, false, false, nullptr, 0);
        if (dialog.DoModal() == IDOK) {
            // The pending update is finished only after OK, so cancelling leaves everything as it
            // was. It must be finished before the unit is written into the view parameters.
            FinishPendingUpdate();
            dialog.GetUnit(view->ViewUnit);
            // The old ranges are in the former unit, so they are fitted again, and the bar is
            // emptied because its values were written in that unit.
            ResetValueScales();
            EmptyCursorBar();
            TryRequestUpdate(2);
            OnDisplayUnitChanged();
        }
    }
    // Focus returns to the window in each case, including a cancelled dialog or missing data.
    setFocus();
}

// ======== Cursor and its bar ========

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::EmptyCursorBar() {
    // An empty bar is also the signal to fill it: BeginCursorBarFill hands out the bar only when
    // it has no items.
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
}

template <class Buffer, class OrbitProvider>
CCursorbar* OrbitGraphWnd<Buffer, OrbitProvider>::BeginCursorBarFill() {
    if (!cursorBar || !cursorBar->Exists())
        return nullptr;
    // The request is used up by one fill. After StepRecordByKey sets it to 1, the next call clears
    // it, empties the bar and returns it; a later call finds items and returns null. Without a bar
    // window the method has already returned, and the request stays pending.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    return cursorBar->HasItems() ? nullptr : GetCursorbar();
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::EndCursorBarFill(bool built) {
    // The bar is used without a test, so built may be true only when BeginCursorBarFill returned a
    // bar.
    if (built)
        cursorBar->FitToParentWidth();
    return built ? 1 : 0;
}

template <class Buffer, class OrbitProvider> int OrbitGraphWnd<Buffer, OrbitProvider>::UpdateCursorBar() {
    return OrbitWindowOps::UpdateCursorBarItems(this);
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::OnCursorBarEdited(double) {
    FinishPendingUpdate();
    // The edited value itself is not used; the cursor's position is shared with other windows only
    // while the cursor lock setting is on.
    if (buffer && HasCursor() && g_UserGlobalSettings.LockCursor)
        AlignCursor();
    return 1;
}

template <class Buffer, class OrbitProvider>
int OrbitGraphWnd<Buffer, OrbitProvider>::FollowCursorPosition(double x) {
    // A cursor that is already on just moves. In mode 0 the position is stored first and mode 1
    // applied after it, so the cursor appears at x. PlacePainters is passed along because
    // switching the cursor on can add a bar and shrink the painters' area.
    if (cursor.GetMode() != 0) {
        cursor.SetPosition(x, true);
        TryRequestUpdate(5);
        return 1;
    }
    cursor.SetPosition(x, false);
    // A window without the single cursor keeps the new position but returns 0 and stays in mode 0.
    if (!SupportsCursorMode(1))
        return 0;
    return NTrendWindowOps::ApplyCursorMode(this, cursor, 1, [this] { PlacePainters(); }) ? 1 : 0;
}

// ======== Records ========

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::SetCursorValue(double time) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SelectRecordNearestTime(time);
    PostRefresh();
    EmptyCursorBar();
    ResetScalesForRecord();
    // In a view that draws no record the selection still changes, but no update is requested.
    if (IsDrawnView(GetView()))
        TryRequestUpdate(2);
}

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::GetCursorValue(double* out) const {
    return OrbitWindowOps::GetCursorValue(buffer, out);
}

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::GetCursorRecordInfo(int* recordId, double* speed, double* time) {
    return OrbitWindowOps::GetActiveRecordInfo(buffer, recordId, speed, time);
}

template <class Buffer, class OrbitProvider> int OrbitGraphWnd<Buffer, OrbitProvider>::AlignTime() {
    double time = 0.0;
    // The time stays 0.0 when there is no value, so the flag is passed with it to tell this from a
    // real time of 0.
    const bool has = GetCursorValue(&time);
    return OrbitWindowOps::PassRecordTime(this, has, time);
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::AlignCursor() {
    OrbitWindowOps::ShareCursor(this, cursor);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::SetSortDirection(int direction) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    ResetValueScales();
    // The type of buffer picks the overload at compile time, so the same body serves both buffers.
    SetOrderDirection(buffer, direction);
    TryRequestUpdate(2);
    NotifyOwnerTab();
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::SetSortKey(int key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    ResetValueScales();
    SetOrderKey(buffer, key);
    TryRequestUpdate(2);
    PostRefresh();
    NotifyOwnerTab();
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::StepRecord(int step) {
    // The buffer is not tested here; callers must check it and finish the pending update first, as
    // StepRecordByKey does.
    buffer->StepActiveRecord(step);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::StepRecordByKey(uint32_t key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    // Up goes to the previous record and any other key to the next; OnPainterKeyDown passes only
    // up and down.
    StepRecord(key == VK_UP ? -1 : 1);
    NotifyCursorChanged();
    PostRefresh();
    // The bar is flagged rather than emptied, so the old values stay visible until the next fill
    // replaces them.
    cursorBarRebuild = 1;
    ResetScalesForRecord();
    TryRequestUpdate(2);
}

// ======== Commands and keys ========

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::OnCommand(int id, int code) {
    const auto command = uint32_t(id);
    GraphView* view = GetViewParams();
    // A match does not end the method: the command still goes through OnWindowCommand and the
    // switch, and reaches the base class at the end.
    for (const OrbitViewCommand& entry : GetViewCommands())
        if (command == entry.command)
            SetDisplayMode(entry.view);
    if (!OnWindowCommand(command)) {
        switch (command) {
        case ID_CURSOR_NONE:
            SetCursorMode(0);
            break;
        case ID_CURSOR_SINGLE:
            SetCursorMode(1);
            break;
        case ID_DISPLAY_UNIT:
            ChangeDisplayUnit();
            break;
        case ID_ORDER_ASCENDING:
        case ID_ORDER_DESCENDING:
            // The direction is 1 for ascending and 2 for descending.
            SetSortDirection(command == ID_ORDER_ASCENDING ? 1 : 2);
            break;
        case ID_SORT_TIME:
            // The sort keys do not follow the order of the command numbers: time is 1, order is 2
            // and speed is 3.
            SetSortKey(1);
            break;
        case ID_SORT_SPEED:
            SetSortKey(3);
            break;
        case ID_SORT_ORDER:
            SetSortKey(2);
            break;
        case ID_AUTO_SCALE:
            AutoScale();
            break;
        case ID_DATA_SELECTION:
            SelectData();
            break;
        case ID_ZOOM:
            ShowZoomDialog();
            break;
        case ID_SCALE_AUTO:
            // Only the type is stored, with no refit or update here. ResetScalesForRecord consults
            // it at the next change of record or view.
            if (view)
                view->ScaleType = 1;
            break;
        case ID_SCALE_FIXED:
            if (view)
                view->ScaleType = 2;
            break;
        default:
            break;
        }
    }
    // The painter of a right click counts for one command only, so it is forgotten whether or not
    // the command was handled.
    commandPainter = nullptr;
    return IGraphWnd::OnCommand(id, code);
}

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t,
                                                            IGraph* painter) {
    // Handlers called from here can rely on commandPainter: it is the painter that got the key or,
    // failing that, the active one. It is cleared again at the end.
    commandPainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        StepCursorByKey(key);
        break;
    case VK_UP:
    case VK_DOWN:
        StepRecordByKey(key);
        break;
    // Key codes for letters are the capital letters, so this matches with or without Shift.
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    commandPainter = nullptr;
}

// ======== Context menu ========

template <class Buffer, class OrbitProvider>
void OrbitGraphWnd<Buffer, OrbitProvider>::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter,
                                                                IMovable* movable) {
    menuPoint = point;
    // An update can rebuild the overlays, so the clicked one is recorded only once the worker is
    // idle.
    WaitUntilIdle();
    menuOverlay.Set(painter, movable);
    // It stays set after this method, since the chosen command arrives in OnCommand, which uses
    // and then clears it.
    commandPainter = painter;
    ShowContextMenu();
}

template <class Buffer, class OrbitProvider> void OrbitGraphWnd<Buffer, OrbitProvider>::ShowContextMenu() {
    CPopupMenu menu(this);
    CSubMenu position(this);
    if (OrbitWindowOps::ShowNoRecordsMenu(this, menu, position))
        return;
    // A click on a label replaces the whole window menu with the label's own.
    if (IMovable* hit = MenuOverlay(); hit && hit->GetType() == kMovableLabel) {
        ShowLabelMenu(menu);
        return;
    }
    // The hooks may ask for any number of sub-menus. Each is allocated on its own, so the
    // references handed out stay valid when the vector grows, and all of them live until the menu
    // has been shown.
    std::vector<std::unique_ptr<CSubMenu>> kept;
    const SubMenuMaker subMenu = [this, &kept]() -> CSimpleMenu& {
        kept.push_back(std::make_unique<CSubMenu>(this));
        return *kept.back();
    };
    const GraphView* view = GetViewParams();
    CSubMenu types(this);
    AddViewTypeMenu(&types, GetView());
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.YAxisUnit, ID_DISPLAY_UNIT);
    // Items appear in the order they are appended, so the position of this call and of
    // AppendDisplayMenuItems fixes where the window's own items stand.
    AppendViewMenuItems(menu, subMenu);
    CSubMenu order(this), sort(this);
    OrbitWindowOps::AppendRecordOrderItems(menu, order, sort, view);
    menu.AppendSeparator();
    CSubMenu scale(this);
    OrbitWindowOps::AppendScaleItems(menu, scale, view);
    AppendDisplayMenuItems(menu, subMenu);
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, OrbitWindowOps::GetGridType(view));
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    CSubMenu output(this);
    OrbitWindowOps::AppendOutputItems(this, menu, output, position);
    // The sub-menus are locals of this method, so the menu has to be shown before it returns.
    menu.TrackAtCursor();
}

// ======== Printout ========

template <class Buffer, class OrbitProvider>
bool OrbitGraphWnd<Buffer, OrbitProvider>::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption,
                                                   int flags) {
    if (!buffer)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    // Title "A" and subtitle "B" give "A", four spaces, "B"; an empty subtitle gives the title
    // alone, without trailing spaces.
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    return OrbitWindowOps::PaintWindowTo(
        this, dc, target, flags, [this](Dc* memory, const RECT& area) { RenderPainters(memory, area); });
}

// The member bodies are visible only in this source file, so each buffer type needs an
// instantiation here and its extern line in the header. A further type also needs its own
// SetOrderDirection and SetOrderKey overloads.
template class OrbitGraphWnd<CBuffer_Orbit, CProviderCellOrbit>;
template class OrbitGraphWnd<CBuffer_FOrbit, CProviderFOrbit>;
