/*
 * Shows the amplitude, phase and coherence of the active record in up to three panes that share
 * one frequency scale and one cursor. Slot i of the painters and slot i of the lines belong to the
 * same pane. An update fetches the lines from the buffer, rebuilds their labels, hands them to the
 * painters with the scales, and then draws. Handlers that switch the view, the record or the
 * cursor mode wait for the pending update first. They request level 2 when the data changes, 4
 * when the layout does and 5 when just the cursor moves.
 */
#include "graphs/windows/GraphWnd_FResp.h"

#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/OffscreenBitmap.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferFResp.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "platform/WinTime.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// Panes are children that clip their own children (WS_CLIPCHILDREN).
constexpr uint32_t kPaneStyle = WS_CHILD | WS_VISIBLE | 0x02000000u;
// The cursor bar's item parameter of every item of this window.
constexpr int kBarItemParameter = 9;

} // namespace

// The scales start in auto-fit, so the first AssignPainterData takes their ranges from the data.
// The cursor bar object is made here, but its window appears only once a cursor mode other than 0
// is set.
GraphWnd_FResp::GraphWnd_FResp(GraphParams* graphParams, I_Db* database) : IGraphWnd(graphParams, database) {
    cursor.SetMode(0);
    for (CScale* scale : {&freqScale, &amplScale, &phaseScale, &cohScale})
        scale->SetAutoFit(1);
    cursorBar = std::make_unique<CCursorbar>();
}

GraphWnd_FResp::~GraphWnd_FResp() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    // The painters hold line providers and view parameters taken from the buffer, so they are
    // destroyed before it.
    DestroyPainters();
    DeleteDataBuffer();
    cursor.SetOwner(nullptr);
}

int GraphWnd_FResp::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    // The cursor gets its owner only after the base has created the window; the destructor takes
    // the owner away again.
    cursor.SetOwner(this);
    return result;
}

CCursorbar* GraphWnd_FResp::GetCursorbar() const {
    return static_cast<CCursorbar*>(cursorBar.get());
}

// ======== Buffer ========

void* GraphWnd_FResp::CreateDataBuffer() {
    // A second call returns the existing buffer. The buffer receives the address of the window's
    // abort flag, so the window must outlive it.
    if (!buffer)
        buffer = new CBuffer_FResp(db, params, &abortRequested, this);
    return buffer;
}

void GraphWnd_FResp::DeleteDataBuffer() {
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_FResp::UsesDataCell(CDataCell* cell) const {
    if (!buffer || !cell)
        return false;
    // Cells are compared by address, so another object loaded for the same cell doesn't count as
    // used.
    for (CRecFRespVector* vector : buffer->GetVectors())
        if (vector->GetCell() == cell)
            return true;
    return false;
}

// Finds the highest severity over the cells of the buffer's vectors. The output stays -1 when
// there is a buffer but no vector has a cell, and the result is still true; false means there was
// no buffer or no output pointer.
bool GraphWnd_FResp::GetMaxSeverity(int* out) {
    if (out)
        *out = -1;
    if (!buffer || !out)
        return false;
    for (CRecFRespVector* vector : buffer->GetVectors())
        if (vector->GetCell())
            *out = std::max(*out, int(vector->GetCell()->GetSeverityId()));
    return true;
}

CDataCell* GraphWnd_FResp::GetActiveDataCell() const {
    if (!buffer || !buffer->GetActiveVector())
        return nullptr;
    return buffer->GetActiveVector()->GetCell();
}

bool GraphWnd_FResp::HasData() const {
    return buffer && buffer->HasRecords();
}

// Until the buffer exists the view comes from the window's parameters, and afterwards from the
// buffer. Callers must expect null, since both sources may be absent.
GraphView* GraphWnd_FResp::GetViewParams() {
    return buffer ? buffer->GetGraphView() : (params ? params->ViewParams : nullptr);
}

int GraphWnd_FResp::GetView() const {
    return buffer ? buffer->GetViewType() : 1;
}

int GraphWnd_FResp::GetGrid() const {
    const GraphView* view = buffer ? buffer->GetGraphView() : nullptr;
    // A stored grid outside 1 to 4 counts as 4: both 0 and 7 give 4, while 2 stays 2.
    return view && view->Grid >= 1 && view->Grid <= 4 ? view->Grid : 4;
}

// Scale type 2 keeps the user's ranges when the record or the view changes. With other types the
// callers turn auto-fit on again for all four scales.
bool GraphWnd_FResp::KeepsScales() const {
    const GraphView* view = buffer ? buffer->GetGraphView() : nullptr;
    return view && view->ScaleType == 2;
}

void GraphWnd_FResp::AutoFitAllScales() {
    for (CScale* scale : {&freqScale, &amplScale, &phaseScale, &cohScale})
        scale->SetAutoFit(1);
}

bool GraphWnd_FResp::ShouldShareCursor() const {
    return g_UserGlobalSettings.LockCursor != 0;
}

k220::PhysicalUnit GraphWnd_FResp::FrequencyUnitOfCode(int code) {
    switch (code) {
    case 1:
        return k220::UnitHz;
    case 2:
        return k220::UnitRpm;
    case 3:
        return k220::UnitCps;
    case 4:
        return k220::UnitCpm;
    default:
        return k220::UnitNone;
    }
}

k220::PhysicalUnit GraphWnd_FResp::GetFrequencyUnit() const {
    // Without a buffer the code is 0, which falls to the default case and gives UnitNone.
    return FrequencyUnitOfCode(buffer ? buffer->GetXAxisUnit() : 0);
}

// ======== Layout ========

std::vector<GraphWnd_FResp::RECT> GraphWnd_FResp::PaneTiles(int view) const {
    RECT client = GetClientRect();
    if (cursorBar && cursorBar->Exists())
        client.top += cursorBar->GetHeight();
    std::vector<RECT> tiles;
    SplitRectIntoGrid(1, PaneCount(view), client, tiles);
    return tiles;
}

void GraphWnd_FResp::CreatePainters() {
    DestroyPainters();
    if (!buffer)
        return;
    const std::vector<RECT> tiles = PaneTiles(GetView());
    for (size_t i = 0; i < tiles.size() && i < 3; ++i) {
        // The painter's kind is the pane index plus one: 1 for amplitude, 2 for phase, 3 for
        // coherence. It is created with an empty rectangle and gets its real place from the tile,
        // converted to widget coordinates.
        auto* painter = new CGraphSpec(this, int(i) + 1);
        painter->Create(this, RECT{}, kPaneStyle, 0);
        const RECT& t = tiles[i];
        painter->setGeometry(ClientToWidget(QRect(t.left, t.top, t.Width(), t.Height())));
        painters[i] = painter;
    }
}

// Moves the existing painters without making new ones. It relies on the painters having been
// created for the current view, because tile i always goes to painter i.
void GraphWnd_FResp::PlacePainters() {
    const std::vector<RECT> tiles = PaneTiles(GetView());
    for (size_t i = 0; i < tiles.size() && i < 3; ++i)
        if (painters[i]) {
            const RECT& t = tiles[i];
            painters[i]->setGeometry(ClientToWidget(QRect(t.left, t.top, t.Width(), t.Height())));
        }
}

void GraphWnd_FResp::DestroyPainters() {
    for (CGraphSpec*& painter : painters) {
        if (!painter)
            continue;
        // The active painter is a plain pointer into this array and would dangle after the delete.
        if (activePainter == painter)
            activePainter = nullptr;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }
}

void GraphWnd_FResp::OnSize(int, int, int) {
    if (!buffer)
        return;
    // The update must be over before the panes move, since it draws into them. The bar takes the
    // new width before PlacePainters reads its height.
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    RequestUpdate(4);
}

// Brings the bar in line with a cursor mode: mode 0 destroys it, another mode creates it or
// empties the existing one. It doesn't set the mode or fill the bar. On false the callers stop
// before they change the mode.
bool GraphWnd_FResp::PrepareCursorBar(int mode) {
    if (!cursorBar)
        return false;
    if (mode != 0) {
        if (cursorBar->Exists())
            cursorBar->RemoveAllItems();
        else if (!GetCursorbar()->Create(this, nullptr))
            return false;
        return true;
    }
    if (cursorBar->Exists())
        return cursorBar->Destroy() != 0;
    return true;
}

// Changes the view and makes new painters for it, since the number of panes differs between views.
// The new panes have no lines until the requested update has run LoadGraphData and
// AssignPainterData.
int GraphWnd_FResp::SwitchGraphType(int view) {
    if (!buffer)
        return 0;
    WaitForPendingUpdate();
    buffer->SetViewType(view);
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!PrepareCursorBar(cursor.GetMode()))
        return 0;
    CreatePainters();
    RefreshPainters(true);
    // Auto-fit takes effect only in the next AssignPainterData, so it must be turned on before the
    // update is requested.
    if (!KeepsScales())
        AutoFitAllScales();
    // The pane that had the focus was destroyed with the old view, so the first new one takes it
    // and the arrow keys keep working.
    for (CGraphSpec* painter : painters)
        if (painter) {
            painter->setFocus();
            break;
        }
    RequestUpdate(2);
    return 1;
}

void GraphWnd_FResp::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    items.push_back({g_strGraphViewType.FrespAmplPhaseCoh, 1, ID_VIEW_AMPL_PHASE_COH, 29});
    items.push_back({g_strGraphViewType.AmplitudePhase, 2, ID_VIEW_AMPL_PHASE, 29});
    items.push_back({g_strGraphViewType.Amplitude, 3, ID_VIEW_AMPL, 29});
}

void GraphWnd_FResp::SetDisplayMode(int mode) {
    // Choosing the current view again does nothing, which spares the painters and the scales.
    if (buffer && mode != GetView())
        SwitchGraphType(mode);
}

int GraphWnd_FResp::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    return 1;
}

void GraphWnd_FResp::SetGridLines(int mode) {
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    RequestUpdate(2);
}

// Fits only the scales the view shows: views 1 and 2 include the phase, and only view 1 the
// coherence. In view 3 the ranges of the hidden phase and coherence therefore survive.
void GraphWnd_FResp::AutoScale() {
    freqScale.SetAutoFit(1);
    const int view = GetView();
    amplScale.SetAutoFit(1);
    if (view <= 2)
        phaseScale.SetAutoFit(1);
    if (view == 1)
        cohScale.SetAutoFit(1);
    RequestUpdate(3);
}

void GraphWnd_FResp::SetShowMarks(bool show) {
    if (!buffer)
        return;
    buffer->SetDisplayUserLabel(show ? 1 : 0);
    RequestUpdate(2);
}

bool GraphWnd_FResp::CanUseRecordCommands() const {
    return buffer != nullptr;
}

bool GraphWnd_FResp::GetShowMarks() const {
    return buffer && buffer->GetDisplayUserLabel() != 0;
}

bool GraphWnd_FResp::HasCursor() const {
    return cursor.GetMode() == 1;
}

void GraphWnd_FResp::AddCursorMarks() {
    AddLabelsAtCursor();
}

// ======== Update levels ========

int GraphWnd_FResp::LoadGraphData() {
    // All three slots are cleared, not just those of the view, so that a view with fewer panes
    // keeps no line of an earlier one.
    for (IProviderSpecLine*& line : lines)
        line = nullptr;
    if (!buffer || !buffer->HasRecords())
        return 1;
    const int n = PaneCount(GetView());
    for (int i = 0; i < n; ++i) {
        std::vector<IProviderSpecLine*> list;
        const bool ok = i == 0   ? buffer->GetActiveAmplitude(list)
                        : i == 1 ? buffer->GetActivePhase(list)
                                 : buffer->GetActiveCoherence(list);
        if (!ok)
            return 0;
        // A pane draws exactly one line. With none or several the slot stays null, and
        // AssignPainterData then fails if the buffer does have records.
        lines[i] = list.size() == 1 ? list.front() : nullptr;
    }
    return 1;
}

int GraphWnd_FResp::PrepareGraphData() {
    const int n = PaneCount(GetView());
    // All lines are checked before the first label is rebuilt. A missing line isn't an error here,
    // because AssignPainterData decides what it means.
    for (int i = 0; i < n; ++i)
        if (!lines[i])
            return 1;
    for (int i = 0; i < n; ++i)
        if (!lines[i]->RebuildLabels(0))
            return 0;
    return 1;
}

// Connects each pane with its line, scales, view parameters and cursor. It returns 0 when a
// painter is missing, when a line is missing although there are records, or when an abort was
// requested meanwhile.
int GraphWnd_FResp::AssignPainterData() {
    if (!buffer)
        return 0;
    const int n = PaneCount(GetView());
    for (int i = 0; i < n; ++i) {
        CGraphSpec* painter = painters[i];
        IProviderSpecLine* line = lines[i];
        if (!painter)
            return 0;
        if (!line) {
            const bool noRecords = !buffer->HasRecords();
            // An empty buffer is a valid state: the painter shows that there is no data and the
            // update goes on to drawing.
            painter->SetNoData(noRecords);
            return noRecords ? 1 : 0;
        }
        painter->SetNoData(false);
        painter->SetAbortFlag(&abortRequested);
        // The first pane's line sets the shared frequency range and clears the flag, so the later
        // panes reuse that range instead of replacing it with their own.
        if (freqScale.IsAutoFit()) {
            line->GetXRange(freqScale);
            freqScale.SetAutoFit(0);
        }
        CScale& y = GetYScale(i);
        if (y.IsAutoFit()) {
            line->GetYRange(y);
            if (i == 0)
                y.SetRangeWithMargin(0.0, DBL_MAX);
            y.SetAutoFit(0);
        }
        {
            // The painter's provider lock is held just for the exchange of the line, so a reader
            // that takes the same lock never meets a half-made change.
            std::lock_guard<QRecursiveMutex> guard(painter->GetProviderLock());
            painter->SetLineProvider(line);
        }
        painter->SetPainterScales(&freqScale, &y);
        painter->SetGraphView(buffer->GetGraphView());
        painter->SetCursor(&cursor);
    }
    return abortRequested.load() ? 0 : 1;
}

int GraphWnd_FResp::DrawPainters() {
    const int view = GetView();
    if (view < 1 || view > 3)
        return 0;
    for (int i = 0; i < PaneCount(view); ++i)
        if (!painters[i] || !painters[i]->DrawContent())
            return 0;
    return 1;
}

void GraphWnd_FResp::DrawPainterOverlays() {
    for (CGraphSpec* painter : painters)
        if (painter)
            painter->RedrawOverlays();
}

void GraphWnd_FResp::RefreshPainters(bool now) {
    for (CGraphSpec* painter : painters) {
        if (!painter)
            continue;
        // With now set, Qt paints the widget before the call returns; otherwise the painter is
        // only marked for a later paint.
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

// Appends the line's labels to the list without clearing it. A provider of another type, or a line
// without labels, adds nothing and still counts as success.
int GraphWnd_FResp::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    auto* line = dynamic_cast<IProviderSpecLine*>(provider);
    if (!line)
        return 1;
    if (std::vector<CMovableLabel*>* labels = line->GetLabelList())
        for (CMovableLabel* label : *labels)
            list.push_back(label);
    return 1;
}

// Prefers the pane whose line reports the active record, and otherwise takes the first pane. It
// returns null as long as no line is loaded.
IGraph* GraphWnd_FResp::GetActivePainter() {
    for (int i = 0; i < 3; ++i)
        if (painters[i] && lines[i] && lines[i]->IsActiveRecord())
            return painters[i];
    if (lines[0])
        return painters[0];
    return nullptr;
}

// ======== Cursor ========

void GraphWnd_FResp::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    WaitForPendingUpdate();
    const int old = cursor.GetMode();
    // Choosing the mode that is already on turns the cursor off: with mode 1 set, a request for 1
    // gives 0.
    const int next = mode == old ? 0 : mode;
    if (!PrepareCursorBar(next))
        return;
    cursor.SetMode(next);
    int level = 4;
    // Between two modes other than 0 the bar stays, so level 5 is enough. When the cursor goes on
    // or off, the bar appears or vanishes and the panes must be placed again, which needs level 4.
    if (old != 0 && next != 0)
        level = 5;
    else
        PlacePainters();
    FillCursorBar();
    RequestUpdate(level);
    if (ShouldShareCursor())
        AlignCursor();
}

void GraphWnd_FResp::AlignCursor() {
    const int mode = cursor.GetMode();
    // Mode 0 has no position to share, so turning the cursor off here leaves the other windows of
    // the tab alone.
    if (mode < 1 || mode > 10)
        return;
    if (IGraphTabPage* page = GetParentTab())
        page->SyncCursorToOthers(this, &cursor);
}

int GraphWnd_FResp::OnCursorBarEdited(double) {
    WaitForPendingUpdate();
    if (buffer && cursor.GetMode() != 0 && ShouldShareCursor())
        AlignCursor();
    return 0;
}

// Gives the cursor's position and spacing in the unit the caller wants. Both outputs are written
// only after both conversions have succeeded, so on 0 they keep their old values.
int GraphWnd_FResp::GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) {
    const int mode = cursor.GetMode();
    if (mode < 1 || mode > 10 || !position || !spacing)
        return 0;
    const k220::PhysicalUnit own = GetFrequencyUnit();
    if (k220::IsUnitUndefined(own))
        return 0;
    double x = cursor.GetPosition();
    double s = cursor.GetSpacing();
    if (!ConvertUnitValue(x, own, unit) || !ConvertUnitValue(s, own, unit))
        return 0;
    *position = x;
    *spacing = s;
    return 1;
}

// Takes over the cursor of another window, converted to this window's frequency unit. It refuses
// when this window has no usable unit or the source can't convert its values.
int GraphWnd_FResp::AdoptCursor(ICCursor* source, IGraphWnd* sourceWindow) {
    if (!buffer || !source || k220::IsUnitUndefined(GetFrequencyUnit()))
        return 0;
    auto* dyn = dynamic_cast<IGWndDyn*>(sourceWindow);
    double x = 0.0;
    double s = 0.0;
    if (!dyn || !dyn->GetCursorInUnit(&x, &s, GetFrequencyUnit()))
        return 0;
    const int sourceMode = source->GetMode();
    // With equal modes the bar and the layout stay as they are, so moving the cursor and
    // requesting level 5 is enough.
    if (sourceMode == cursor.GetMode()) {
        cursor.SetSidebandSpacing(s, true);
        cursor.SetPosition(x, true);
        RequestUpdate(5);
        return 1;
    }
    cursor.SetSidebandSpacing(s, false);
    cursor.SetPosition(x, false);
    // Without records the position and spacing are kept, but the mode and the bar don't change.
    if (!buffer->HasRecords())
        return 1;
    WaitForPendingUpdate();
    const int old = cursor.GetMode();
    if (!PrepareCursorBar(sourceMode))
        return 1;
    cursor.SetMode(sourceMode);
    int level = 5;
    if (!(old != 0 && sourceMode != 0)) {
        PlacePainters();
        level = 4;
    }
    FillCursorBar();
    RequestUpdate(level);
    return 1;
}

int GraphWnd_FResp::FillCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    // Either flag asks for new items. Both are cleared together, so one request leads to one
    // rebuild.
    if (cursorBarRebuild || rebuildMark) {
        cursorBarRebuild = 0;
        rebuildMark = 0;
        cursorBar->RemoveAllItems();
    }
    // Existing items are kept, so a caller that needs new ones must empty the bar or set a rebuild
    // flag first.
    if (cursorBar->HasItems() || cursor.GetMode() == 0)
        return 0;
    if (cursor.GetMode() != 1)
        return 1;
    const int n = PaneCount(GetView());
    // Every pane needs its line before the first item is added, otherwise the bar would be left
    // half filled and then count as filled.
    for (int i = 0; i < n; ++i)
        if (!lines[i])
            return 0;
    CCursorbar* bar = GetCursorbar();
    const QString xLabel = g_strCommon.FreqShort + QStringLiteral(":");
    const QString xValue = FormatValueText(cursor.GetPosition(), g_UserGlobalSettings.FreqPrec);
    const QString xUnit = lines[0]->GetXUnitText();
    bar->AddValXItem(&cursor, kBarItemParameter, &xValue, &xLabel, &xUnit, 0);
    const QString yLabel = g_strCommon.Value + QStringLiteral(" :");
    for (int i = 0; i < n; ++i) {
        const QString value =
            FormatValueText(lines[i]->GetValueAt(cursor.GetPosition()), g_UserGlobalSettings.ValPrec);
        const QString unit = i == 0 ? QString() : lines[i]->GetYAxisText();
        // Only the first value item carries the label; the following ones show their line's axis
        // text as the unit instead.
        bar->AddValYItem(&cursor, lines[i], kBarItemParameter, &value, i == 0 ? &yLabel : nullptr,
                         i == 0 ? nullptr : &unit, 0, 0, nullptr);
    }
    cursorBar->FitToParentWidth();
    return 1;
}

// ======== Records ========

void GraphWnd_FResp::SetCursorValue(double time) {
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The time needn't match a record exactly, as the nearest one is selected. The bar is emptied
    // afterwards because FillCursorBar leaves existing items alone, and they would show the old
    // record's values.
    buffer->SelectRecordNearestTime(time);
    PostRefresh();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!KeepsScales())
        AutoFitAllScales();
    RequestUpdate(2);
}

bool GraphWnd_FResp::GetCursorValue(double* out) const {
    CRecFResp* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!record) {
        if (out)
            *out = 0.0;
        return false;
    }
    if (out)
        *out = record->GetTime();
    return true;
}

// Each output pointer may be null and is then skipped. Without an active record nothing is
// written.
bool GraphWnd_FResp::GetCursorRecordInfo(int* record, double* speed, double* time) {
    CRecFResp* active = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!active)
        return false;
    if (record)
        *record = active->GetHeader().Id;
    if (speed)
        *speed = active->GetSpeed();
    if (time)
        *time = active->GetTime();
    return true;
}

// Sends the active record's time to the other windows of the tab. It returns 0 when there is no
// active record or no tab.
int GraphWnd_FResp::AlignTime() {
    double time = 0.0;
    if (!GetCursorValue(&time))
        return 0;
    if (IGraphTabPage* page = GetParentTab())
        return page->SetCursorValueInOthers(this, time);
    return 0;
}

int GraphWnd_FResp::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    if (!buffer)
        return 0;
    // The buffer's lock is held while the vector is looked up and its entries are copied, so both
    // belong to the same state of the record list.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    CRecFRespVector* vector = buffer->GetActiveVector();
    if (!vector)
        return 0;
    for (const RecordIndexEntry& entry : vector->CopyEntries())
        records.push_back(entry.Header.Id);
    return int(records.size());
}

// Makes the painters anew, and with reload 1 the records too. The painters go first because they
// hold lines that belong to the old records. The fit parameter set to 1 also turns auto-fit on for
// all scales.
int GraphWnd_FResp::ReloadData(int reload, int fit) {
    WaitForPendingUpdate();
    DestroyPainters();
    if (reload == 1 && buffer)
        buffer->ReloadRecords();
    rebuildMark = 0;
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (fit == 1)
        AutoFitAllScales();
    // The first pane takes the focus only if this window has it, so a reload in the background
    // doesn't draw the keyboard away from another window.
    if (HasFocus())
        for (CGraphSpec* painter : painters)
            if (painter) {
                painter->setFocus();
                break;
            }
    RequestUpdate(2);
    return 1;
}

int GraphWnd_FResp::CheckForNewData(int flag) {
    if (!buffer)
        return 0;
    for (CRecFRespVector* vector : buffer->GetVectors()) {
        CDataCellDynamic* cell = vector->GetCell();
        int changed = 0;
        // A cell that is missing or needed no refresh is passed over. For the others the
        // modification time is compared with the one the vector kept, and only a difference leads
        // to a reload.
        if (!cell || !cell->RefreshIfModifiedInDb(changed, 1))
            continue;
        const SYSTEMTIME modified = cell->GetModified();
        if (CompareSystemTimes(modified, vector->GetCellModified()) != 0) {
            // A reload makes the vectors anew, which take the cell's new time.
            ReloadData(flag, 1);
            // The loop must end here, because the reload may have replaced the vectors it was
            // running over.
            return 1;
        }
    }
    return 0;
}

void GraphWnd_FResp::SelectData() {
    if (!buffer)
        return;
    WaitCursor wait;
    WaitForPendingUpdate();
    CRecFRespVector* vector = buffer->GetActiveVector();
    // The conditions run in this order: the list is rebuilt only after the dialog has confirmed a
    // selection. The reload then gets 0, since the records have just been rebuilt.
    if (vector && vector->SelectWithDialog() && buffer->RebuildRecordList()) {
        ReloadData(0, 1);
        // The record list is refreshed only once the update started by ReloadData has finished.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        RequestUpdate(4);
    }
    setFocus();
}

int GraphWnd_FResp::WriteGraphParams() {
    // The view is stored only when the buffer has exactly one vector, because with several there
    // is no single cell it belongs to.
    if (!buffer || buffer->GetVectorCount() != 1)
        return 0;
    CDataCellDynamic* cell = buffer->GetVectors().front()->GetCell();
    GraphView* view = buffer->GetGraphView();
    if (!cell || !view)
        return 0;
    GraphView* stored = cell->GetGraphView();
    if (!stored)
        return 0;
    view->CopyTo(stored);
    return cell->SaveGraphView() ? 1 : 0;
}

void GraphWnd_FResp::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

// ======== Keys ========

void GraphWnd_FResp::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // The painter that sent the key counts as active just while the key is handled; the pointer is
    // cleared again at the end.
    activePainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int mode = cursor.GetMode();
        if (mode < 1 || mode > 10 || !buffer || !activePainter)
            break;
        IProviderSpecLine* first = lines[0] ? lines[0] : lines[1] ? lines[1] : lines[2];
        if (!first)
            break;
        double step = 1.0;
        first->GetXSpacing(step);
        if (IsCtrlKeyDown())
            step /= 10.0;
        if (step == 0.0)
            break;
        // The position is first rounded to a whole number of steps. With a step of 2.5 and the
        // cursor at 6.0, 2.4 rounds to 2, so the cursor counts as being at 5.0 and Right moves it
        // to 7.5. With Ctrl the step is 0.25 and Right leads to 6.25.
        double x = double(int(RoundHalfAway(cursor.GetPosition() / step))) * step;
        x += key == VK_RIGHT ? step : -step;
        // At the edge of the visible frequency range the cursor stays where it is.
        if (freqScale.Contains(x))
            cursor.SetPosition(x, true);
        RequestUpdate(5);
        if (ShouldShareCursor())
            AlignCursor();
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        if (!buffer)
            break;
        WaitForPendingUpdate();
        {
            // The lock covers only the search and the change of record, and is released before
            // other windows are notified.
            std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
            if (buffer->HasRecordList()) {
                std::vector<CRecFResp*>& list = buffer->GetDisplayList();
                CRecFResp* active = buffer->GetActiveRecord();
                auto it = std::find(list.begin(), list.end(), active);
                if (it != list.end()) {
                    const ptrdiff_t at = it - list.begin();
                    // Up goes to the next entry of the display list and Down to the previous one.
                    // At either end, or when the active record isn't in the list, the record
                    // stays.
                    const ptrdiff_t to = key == VK_UP ? at + 1 : at - 1;
                    if (to >= 0 && to < ptrdiff_t(list.size()) && buffer->GetActiveVector())
                        buffer->GetActiveVector()->SetActiveRecord(list[size_t(to)]);
                }
            } else {
                buffer->StepActiveRecord(key == VK_UP ? 1 : -1);
            }
        }
        NotifyCursorChanged();
        PostRefresh();
        // The bar isn't emptied here; the flag makes the next FillCursorBar replace the old
        // record's values.
        cursorBarRebuild = 1;
        if (!KeepsScales())
            AutoFitAllScales();
        RequestUpdate(2);
        break;
    }
    case 0x43:
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = nullptr;
}

// ======== Output ========

int GraphWnd_FResp::OnCopyToClipboard() {
    return CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                          g_GraphStyleSet.clrBackground)
               ? 1
               : 0;
}

bool GraphWnd_FResp::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    const int w = width();
    const int h = height();
    COffscreenBitmap bitmap;
    if (!bitmap.Create(dc, w, h))
        return false;
    Dc* memory = bitmap.GetDC();
    memory->FillRect(RECT{0, 0, w, h}, QBrush(ColorFromRef(g_GraphStyleSet.clrBackground)));
    RECT rest{0, 0, w, h};
    const RECT client = GetClientRect();
    if (cursorBar && cursorBar->Exists() && client.Height() > 0) {
        // The bar keeps its share of the height: a bar of 50 in a client area of 400 gives a band
        // of 100 in a bitmap 800 high. The panes divide the rest.
        const int band = int(double(h) * (double(cursorBar->GetHeight()) / double(client.Height())));
        cursorBar->PaintBackground(memory, RECT{0, 0, w, band}, flags);
        rest.top = band;
    }
    const int n = PaneCount(GetView());
    std::vector<RECT> tiles;
    SplitRectIntoGrid(1, n, rest, tiles);
    bool all = true;
    for (int i = 0; i < n; ++i)
        all = all && painters[i];
    // The panes are drawn only if the view has all its painters; otherwise the picture holds just
    // the background and the bar.
    if (all)
        for (int i = 0; i < n && i < int(tiles.size()); ++i)
            painters[i]->RenderToDC(memory, &tiles[size_t(i)]);
    // Everything was drawn at the window's own size and is scaled to the target in this one step.
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), bitmap.GetBitmap(), 0, 0, w, h);
    RequestUpdate(4);
    return false;
}
