/*
 * Shows one octave-spectrum record as a band chart in a single painter. LoadGraphData takes the
 * provider from the buffer, AssignPainterData fits the scales and hands provider, scales and
 * cursor to the painter, and DrawPainters draws. Commands and keys change the buffer, the cursor
 * or the autoFit flags and then call RequestUpdate: with 2 after a change of record or data, 3 for
 * a refit alone, 4 or 5 for the cursor. The provider belongs to the buffer's data, so it is
 * dropped when the buffer is deleted and looked up again at every load.
 */
#include "graphs/windows/GraphWnd_OctSpec.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/NiceNumbers.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/painters/GraphOctSpec.h"
#include "graphs/windows/SpectrumSetWndImpl.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <mutex>

using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The width of the cursor bar's read-outs, in "0" characters.
constexpr int kItemWidth = 9;

} // namespace

// The header declares this instantiation extern, so the template's code for this buffer type is
// generated here, from SpectrumSetWndImpl.h. Without this line, users of the header would fail to
// link.
template class SpectrumSetWnd<CBuffer_OctSpec>;

// Starts with the cursor off and parked at position 1. Both scales are marked for fitting, so the
// first AssignPainterData that has a provider takes its ranges from the data.
GraphWnd_OctSpec::GraphWnd_OctSpec(GraphParams* params, I_Db* db) : SpectrumSetWnd(params, db) {
    cursor.SetMode(0);
    cursor.SetPosition(1.0, true);
    xScale.autoFit = 1;
    yScale.autoFit = 1;
}

GraphWnd_OctSpec::~GraphWnd_OctSpec() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painter goes before the buffer because AssignPainterData gave it a pointer to the
    // buffer's provider.
    DestroyPainters();
    DeleteDataBuffer();
}

// ======== Buffer ========

void* GraphWnd_OctSpec::CreateDataBuffer() {
    // The buffer gets the address of abortRequested, not its value, so a later change of the flag
    // is visible to it. A second call returns the existing buffer.
    if (!buffer)
        buffer = new CBuffer_OctSpec(db, params, &abortRequested, this);
    return buffer;
}

void GraphWnd_OctSpec::DeleteDataBuffer() {
    delete buffer;
    buffer = nullptr;
    // The provider came from the buffer just deleted. GetActivePainter, AssignPainterData and
    // FillCursorBar test it for null before they use it.
    provider = nullptr;
}

int GraphWnd_OctSpec::GetRecordPageSize() {
    return GetStackedGraphWidth();
}

// ======== Painter ========

void GraphWnd_OctSpec::CreatePainters() {
    // An earlier painter is destroyed first, so the method can be called repeatedly without
    // leaving a second child window behind.
    DestroyPainters();
    if (!buffer)
        return;
    painter = new CGraphOctSpec(this, 1);
    painter->SetAbortFlag(&abortRequested);
    painter->Create(this, platform::ui::RECT::FromQRect(GetPainterRect()), kPaneStyle, 0);
}

void GraphWnd_OctSpec::DestroyPainters() {
    if (!painter)
        return;
    // OnPainterContextMenu may have stored this painter as the active one, so the pointer is
    // cleared before the painter is deleted.
    activePainter = nullptr;
    painter->DestroyWindow();
    delete painter;
    painter = nullptr;
}

void GraphWnd_OctSpec::PlacePainter() {
    if (painter)
        painter->setGeometry(GetPainterRect());
}

// The painter counts as active only while its provider shows the active record; before a load, or
// without records, the answer is null.
IGraph* GraphWnd_OctSpec::GetActivePainter() {
    if (painter && provider && provider->IsActiveRecord())
        return painter;
    return nullptr;
}

void GraphWnd_OctSpec::RefreshPainters(bool now) {
    if (!painter)
        return;
    // repaint() paints before it returns, whereas the other branch only marks the painter for a
    // later paint.
    if (now)
        painter->repaint();
    else
        painter->InvalidateLocked();
}

// ======== Update levels ========

int GraphWnd_OctSpec::LoadGraphData() {
    // Cleared first, so that each early return leaves null instead of a provider from the previous
    // load.
    provider = nullptr;
    if (!buffer)
        return 0;
    // Having no records is a success with a null provider: AssignPainterData then switches the
    // painter to its no-data state.
    if (!buffer->HasRecords())
        return 1;
    std::vector<IDataProvider*> providers;
    // The window draws exactly one provider; none, or two and more, makes the load fail.
    if (!buffer->GetProviders(providers) || providers.size() != 1)
        return 0;
    provider = dynamic_cast<CProviderOctSpec*>(static_cast<IProviderOctSpec*>(providers.front()));
    return provider ? 1 : 0;
}

int GraphWnd_OctSpec::AssignPainterData() {
    if (!buffer || buffer->GetViewKind() != 1)
        return 1;
    if (abortRequested || !painter)
        return 0;
    if (!provider) {
        // A missing provider is in order only when the buffer is empty. With records present it
        // means that the load gave nothing to draw, and the result is 0.
        const bool empty = !buffer->HasRecords();
        painter->SetNoData(empty);
        return empty ? 1 : 0;
    }
    painter->SetNoData(false);
    painter->SetAbortFlag(&abortRequested);
    // autoFit works once: the range is taken from the data and the flag cleared, so later updates
    // keep the scale until something sets the flag again.
    if (xScale.autoFit) {
        provider->GetXRange(xScale);
        xScale.autoFit = 0;
    }
    if (yScale.autoFit) {
        provider->GetYRange(yScale);
        if (buffer->GetYAxisType() == 3) {
            // On the decibel axis the top is the data's maximum plus 1 % of the range, then passed
            // through CeilToStandardNiceStep. Data from 40 to 90 gives v = 90 + 0.01 * 50 = 90.5.
            // The lower end is the top minus the configured decibel range, not the data's minimum.
            const double v = yScale.to + 0.01 * (yScale.to - yScale.from);
            double top = v;
            CeilToStandardNiceStep(v, top);
            yScale.SetRange(top - GetAxisYDecibelRange(GetViewParams()), top);
        } else {
            // The lower limit passed is 0 for data that starts at 0 or above, for example at 2.
            // Data starting at -3 gets -DBL_MAX, so its negative part is not cut at zero.
            yScale.SetRangeWithMargin(yScale.from >= 0 ? 0.0 : -DBL_MAX, DBL_MAX);
        }
        yScale.autoFit = 0;
    }
    painter->SetProvider(static_cast<IProviderOctSpec*>(provider));
    // The painter gets pointers to the window's own scales and cursor, so both must outlive it,
    // and the window and the painter work on the same objects.
    painter->SetPainterScales(&xScale, &yScale);
    painter->SetGraphView(GetViewParams());
    painter->SetCursor(&cursor);
    // An abort raised while the data was being assigned still turns the result into 0.
    return abortRequested ? 0 : 1;
}

int GraphWnd_OctSpec::DrawPainters() {
    if (!buffer || !painter)
        return 0;
    return painter->DrawContent() ? 1 : 0;
}

void GraphWnd_OctSpec::DrawPainterOverlays() {
    if (painter)
        painter->RedrawOverlays();
}

// ======== Rebuilding ========

int GraphWnd_OctSpec::ReloadData(int reload, int fit) {
    // A pending update works with the painter and the records, so it has to finish before either
    // is replaced.
    WaitForPendingUpdate();
    DestroyPainters();
    // Only the value 1 reads the records again; other values rebuild the painter over the records
    // already held.
    if (buffer && reload == 1)
        buffer->ReloadRecords();
    // The items are removed right here, so a rebuild still outstanding is cancelled; otherwise
    // FillCursorBar would empty the bar once more.
    cursorBarRebuild = 0;
    if (cursorBar)
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (fit == 1) {
        xScale.autoFit = 1;
        yScale.autoFit = 1;
    }
    RequestUpdate(2);
    return 1;
}

// ======== Records and times ========

void GraphWnd_OctSpec::SetCursorValue(double time) {
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The value is a time and selects a record; the band cursor stays at its position.
    buffer->SelectRecordNearestTime(time);
    PostRefresh();
    // FillCursorBar leaves a bar that has items alone, so the old record's read-outs must go
    // before the new ones can be added.
    if (cursorBar)
        cursorBar->RemoveAllItems();
    if (!KeepsScales()) {
        xScale.autoFit = 1;
        yScale.autoFit = 1;
    }
    RequestUpdate(2);
}

// ======== Cursor ========

int GraphWnd_OctSpec::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

// The edited value is not read here; the call only passes the cursor on to other windows when the
// cursor is on and locking is set.
int GraphWnd_OctSpec::OnCursorBarEdited(double) {
    WaitForPendingUpdate();
    if (buffer && cursor.GetMode() != 0 && g_UserGlobalSettings.LockCursor)
        ShareCursor();
    return 1;
}

int GraphWnd_OctSpec::ApplyCursorMode(int mode) {
    if (!buffer || !buffer->HasRecords())
        return 0;
    WaitForPendingUpdate();
    const int old = cursor.GetMode();
    cursor.SetMode(mode);
    if (!PrepareCursorBar(mode))
        return 0;
    int level = 5;
    // Going from one active mode to another leaves the bar in place, and level 5 is enough.
    // Otherwise, as from 0 to 1 or from 1 to 0, the space below the bar can change, so the painter
    // is placed again and level 4 is requested.
    if (!(old != 0 && mode != 0)) {
        PlacePainter();
        level = 4;
    }
    FillCursorBar();
    RequestUpdate(level);
    return 1;
}

void GraphWnd_OctSpec::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    // Choosing the mode that is already set turns the cursor off: mode 1 while in mode 1 applies
    // 0.
    ApplyCursorMode(mode == cursor.GetMode() ? 0 : mode);
    if (g_UserGlobalSettings.LockCursor)
        ShareCursor();
}

// Adds the band and value read-outs for mode 1 and returns 1 once they are in. It returns 0 when
// the bar is missing or already filled, the cursor is off or no provider is loaded.
int GraphWnd_OctSpec::FillCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    // Handlers that make the read-outs outdated only set this flag; the items are dropped here, at
    // the next fill.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    if (cursorBar->HasItems() || cursor.GetMode() == 0)
        return 0;
    if (cursor.GetMode() != 1)
        return 1;
    if (!provider)
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    const QString band = provider->GetXTextAtCursor(&cursor);
    const QString bandLabel = g_strCommon.FreqShort + QStringLiteral(":");
    const QString bandUnit = provider->GetXUnitText();
    const QString value = FormatValueText(provider->GetValueAtCursor(&cursor), g_UserGlobalSettings.ValPrec);
    const QString valueLabel = g_strCommon.Value + QStringLiteral(":");
    const QString valueUnit = provider->GetUnitText();
    bar->AddOctCursItem(&cursor, provider, kItemWidth, &band, &bandLabel, &bandUnit, 0, 0);
    bar->AddValYItem(&cursor, provider, kItemWidth, &value, &valueLabel, &valueUnit, 0, 0, nullptr);
    return 1;
}

// ======== View ========

void GraphWnd_OctSpec::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29}};
}

void GraphWnd_OctSpec::SetDisplayMode(int view) {
    if (view == 1 || !buffer)
        return;
    buffer->SetViewType(view);
    PrepareCursorBar(cursor.GetMode());
    CreatePainters();
    RefreshPainters(true);
    if (!KeepsScales()) {
        xScale.autoFit = 1;
        yScale.autoFit = 1;
    }
    // CreatePainters destroyed the previous painter and its focus with it, so the new one is given
    // the focus to keep receiving keys.
    if (painter)
        painter->setFocus();
    RequestUpdate(2);
}

void GraphWnd_OctSpec::AutoScale() {
    xScale.autoFit = 1;
    yScale.autoFit = 1;
    // Level 3 instead of 2: the records stay the same, and only the flags read by
    // AssignPainterData have changed.
    RequestUpdate(3);
}

void GraphWnd_OctSpec::SetShowMarks(bool) {
    // The window has no user labels: nothing is stored.
    if (!buffer)
        return;
    WaitForPendingUpdate();
    RequestUpdate(2);
}

void GraphWnd_OctSpec::ChangeDisplayUnit() {
    if (buffer && params)
        setFocus();
}

void GraphWnd_OctSpec::SetYAxisType(int type) {
    // Setting the same type again returns early, so a scale the user has adjusted is not fitted
    // anew.
    if (!buffer || buffer->GetYAxisType() == type)
        return;
    buffer->SetYAxisType(type);
    yScale.autoFit = 1;
    cursorBarRebuild = 1;
    RequestUpdate(2);
}

// ======== Commands and menu ========

bool GraphWnd_OctSpec::OnCommand(int id, int code) {
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_DETECT_RMS:
    case ID_DETECT_ZERO_PEAK:
    case ID_DETECT_PEAK_PEAK:
        if (buffer) {
            // The detection number follows from the command's offset: 33600 gives 1, 33601 gives 2
            // and 33602 gives 3. The three IDs must therefore stay consecutive and in this order.
            buffer->SetDetection(id - int(ID_DETECT_RMS) + 1);
            yScale.autoFit = 1;
            if (cursorBar && cursorBar->Exists()) {
                cursorBar->RemoveAllItems();
                FillCursorBar();
            }
            RequestUpdate(2);
        }
        break;
    case ID_ORDER_ASCENDING:
    case ID_ORDER_DESCENDING:
        if (buffer) {
            buffer->SetOrderType(id == int(ID_ORDER_ASCENDING) ? 1 : 2);
            FitYScaleUnlessKept();
            RequestUpdate(2);
            NotifyOwnerTab();
        }
        break;
    case ID_SORT_TIME:
    case ID_SORT_SPEED:
    case ID_SORT_ORDER:
        if (buffer) {
            // Time is 1, order 2 and speed 3, which is not the order of the menu entries.
            // OnPainterContextMenu compares with the same numbers for its check marks.
            buffer->SetSortKey(id == int(ID_SORT_TIME) ? 1 : id == int(ID_SORT_SPEED) ? 3 : 2);
            FitYScaleUnlessKept();
            RequestUpdate(2);
            PostRefresh();
        }
        break;
    case ID_AUTO_SCALE:
        AutoScale();
        break;
    case ID_DATA_SELECT:
        SelectData();
        break;
    case ID_AXIS_LINEAR:
        SetYAxisType(1);
        break;
    case ID_AXIS_LOGARITHMIC:
        SetYAxisType(2);
        break;
    case ID_AXIS_DECIBEL:
        SetYAxisType(3);
        break;
    default:
        break;
    }
    // The base sees each command, also those handled above. Copying, saving and printing have no
    // case in the switch and depend on this call.
    IGraphWnd::OnCommand(id, code);
    return true;
}

void GraphWnd_OctSpec::OnPainterContextMenu(uint32_t, POINT, IGraph* source, IMovable*) {
    if (source)
        activePainter = source;
    const int mode = cursor.GetMode();
    // Without view parameters or a buffer the values are 0, which matches no entry, so those
    // submenus show no check mark.
    const int axis = GetViewParams() ? GetViewParams()->SpecAxeTypeY : 0;
    const int detection = buffer ? buffer->GetDisplayDetection() : 0;
    const int order = buffer ? buffer->GetOrderType() : 0;
    const int sort = buffer ? buffer->GetSortKey() : 0;

    CPopupMenu menu(this);
    CSubMenu cursors(this);
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    for (const GraphCursorMode& m : modes)
        cursors.AppendItem(m.text, kCursorModeCommands[m.mode], 1, 1, m.mode == mode);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);

    CSubMenu axes(this);
    axes.AppendItem(g_strCommon.Linear, ID_AXIS_LINEAR, 1, 1, axis == 1);
    axes.AppendItem(g_strCommon.Logarithmic, ID_AXIS_LOGARITHMIC, 1, 1, axis == 2);
    axes.AppendItem(g_strCommon.Decibel, ID_AXIS_DECIBEL, 1, 1, axis == 3);
    menu.AppendItem(g_strCommon.AxisYType, 0, 1, 0, 0, &axes);

    CSubMenu detections(this);
    detections.AppendItem(g_strCommon.RMS, ID_DETECT_RMS, 1, 1, detection == 1);
    detections.AppendItem(g_strCommon.ZeroPeak, ID_DETECT_ZERO_PEAK, 1, 1, detection == 2);
    detections.AppendItem(g_strCommon.PeakPeak, ID_DETECT_PEAK_PEAK, 1, 1, detection == 3);
    menu.AppendItem(g_strCommon.YAxisDetect, 0, 1, 0, 0, &detections);

    CSubMenu orders(this);
    orders.AppendItem(g_strCommon.Asc, ID_ORDER_ASCENDING, 1, 1, order == 1);
    orders.AppendItem(g_strCommon.Desc, ID_ORDER_DESCENDING, 1, 1, order == 2);
    menu.AppendItem(g_strCommon.OrderType, 0, 1, 0, 0, &orders);

    CSubMenu sorts(this);
    sorts.AppendItem(g_strUnits.Time, ID_SORT_TIME, 1, 1, sort == 1);
    sorts.AppendItem(g_strUnits.Speed, ID_SORT_SPEED, 1, 1, sort == 3);
    sorts.AppendItem(g_strUnits.Order, ID_SORT_ORDER, 1, 1, sort == 2);
    menu.AppendItem(g_strCommon.SortBy, 0, 1, 0, 0, &sorts);

    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendSeparator();

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    // The menu was given the addresses of the submenus, so they are declared at function level and
    // still exist while it is open.
    menu.TrackAtCursor();
}

// ======== Keys ========

bool GraphWnd_OctSpec::StepByKey(uint32_t key) {
    using namespace platform::ui;
    const int page = GetRecordPageSize();
    // With Shift the keys step through lines, otherwise through records. The caller has already
    // tested the buffer. With fewer than two lines nothing happens, and false spares the caller a
    // refit.
    if (IsShiftKeyDown()) {
        if (buffer->GetVectorCount() < 2)
            return false;
        const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        buffer->StepActiveLine(step);
        NotifyOwnerTab();
        PostRefresh();
        return true;
    }
    WaitForPendingUpdate();
    if (key == VK_UP || key == VK_DOWN) {
        if (buffer->HasRecordList()) {
            StepInLoadedList(key == VK_UP ? -1 : 1);
        } else {
            buffer->StepActiveRecord(key == VK_UP ? -1 : 1);
        }
    } else {
        buffer->StepRecordPage(key == VK_PRIOR ? -page : page);
    }
    NotifyCursorChanged();
    PostRefresh();
    return true;
}

void GraphWnd_OctSpec::StepInLoadedList(int step) {
    // Held from the search to the activation, so that the list cannot change under the iterator
    // while other holders of the lock wait.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    const std::vector<CRecOctSpec*>& list = buffer->GetDisplayList();
    const auto it = std::find(list.begin(), list.end(), buffer->GetActiveRecord());
    if (it == list.end())
        return;
    // Signed arithmetic keeps a step before the start recognisable: index 0 with step -1 gives -1,
    // not a huge unsigned number.
    const int64_t position = int64_t(it - list.begin()) + step;
    // Nothing at the ends.
    if (position < 0 || position >= int64_t(list.size()))
        return;
    CRecOctSpec* record = list[size_t(position)];
    if (record->GetVector())
        record->GetVector()->SetActiveRecord(record);
}

void GraphWnd_OctSpec::MoveCursorByKey(uint32_t key) {
    const double position = cursor.GetPosition();
    if (key == platform::ui::VK_LEFT) {
        // The cursor moves by one band and stays inside the scale. With a scale from 0 to 11 it
        // goes left from 2 to 1 and stops there, and goes right from 9 to 10 and stops there.
        if (position > xScale.from + 1)
            cursor.SetPosition(position - 1, true);
    } else if (position < xScale.to - 1) {
        cursor.SetPosition(position + 1, true);
    }
    RequestUpdate(5);
    if (g_UserGlobalSettings.LockCursor)
        ShareCursor();
}

void GraphWnd_OctSpec::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph*) {
    using namespace platform::ui;
    switch (key) {
    case VK_TAB:
        FocusNextTabWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        if (buffer && StepByKey(key)) {
            FitYScaleUnlessKept();
            // Another record or line has other values at the same cursor position, so the
            // read-outs are made anew at the next fill.
            cursorBarRebuild = 1;
            RequestUpdate(2);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (buffer && cursor.GetMode() == 1)
            MoveCursorByKey(key);
        break;
    // The virtual-key code of the letter C; with Ctrl it copies, without Ctrl it does nothing.
    case 0x43:
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
}

// ======== Printing ========

void GraphWnd_OctSpec::RenderPainters(Dc* dc, const RECT& area) {
    if (painter)
        painter->RenderToDC(dc, &area);
}
