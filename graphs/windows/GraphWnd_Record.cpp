/*
 * Shows the active recording of a buffer as tiled graphs, one per channel, and handles stepping,
 * scaling, playing and output. The buffer supplies the series, CreatePainters builds a painter for
 * each, AssignPainterData fits the scales and binds series to painters, and DrawPainters draws
 * them. Actions that change the selection first finish a pending update, then change the buffer,
 * mark the scales for fitting and request a new update. The series lists only borrow from the
 * buffer, so they are emptied before it is rebuilt or deleted. Buffer and painters share the
 * window's abort flag.
 */
#include "graphs/windows/GraphWnd_Record.h"

#include "analyser/project/ProjectRecorder.h"
#include "controls/EditInput.h"
#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/gui/KeyState.h"
#include "core/gui/SoundMgr.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferRecord.h"
#include "graphs/painters/GraphRecord.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tools/RecordAnalysis.h"
#include "tools/RecorderSamples.h"

#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using platform::ui::Dc;
using namespace platform::ui;

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
constexpr uint32_t kMbOk = 0;

// A null series, or one of another provider type, yields the value-initialised unit, because the
// cast gives null and GetUnit is skipped.
PhysicalUnit UnitOf(IProviderRec* series) {
    PhysicalUnit unit{};
    if (auto* base = dynamic_cast<CRecordProviderBase*>(series))
        base->GetUnit(unit);
    return unit;
}

CRecordProviderBase* Base(IProviderRec* series) {
    return dynamic_cast<CRecordProviderBase*>(series);
}

// A positive override wins over the normal setting: override 3 with setting 8 gives 3, while
// override 0 gives 8.
int GraphCount() {
    return g_UserGlobalSettings.StackedGraphCntOverride > 0 ? g_UserGlobalSettings.StackedGraphCntOverride
                                                            : g_UserGlobalSettings.StackedGraphCnt;
}

// Painter j of a list gets series j of its kind; a missing series marks the painter empty.
template <class Painter>
int AssignList(const std::vector<Painter*>& painters, const std::vector<IProviderRec*>& series, CScale* time,
               CNUnitScales& scales, std::atomic<int>* abort, GraphView* view, bool noRecords) {
    for (size_t j = 0; j < painters.size(); ++j) {
        // The flag is tested before each painter, so an abort takes effect between two painters.
        // The 0 also keeps AssignPainterData from going on to the next list.
        if (abort && abort->load())
            return 0;
        Painter* painter = painters[j];
        IProviderRec* one = j < series.size() ? series[j] : nullptr;
        if (painter && one) {
            painter->SetAbortFlag(abort);
            painter->SetProvider(one);
            // The scale is looked up by the unit of the series, so it must have been fitted
            // beforehand; AssignPainterData does that before it calls this.
            painter->SetPainterScales(time, scales.FindScale(UnitOf(one)));
            painter->SetGraphView(view);
        } else if (painter && noRecords) {
            painter->SetNoData(true);
        }
    }
    return 1;
}

} // namespace

GraphWnd_Record::GraphWnd_Record(GraphParams* graphParams, I_Db* database)
    : IGraphWnd(graphParams, database) {
    if (!graphParams || !database)
        return;
    // The range 0 to 1 only holds until the first AssignPainterData, which sees the autofit flag
    // and replaces it with the extent of the series.
    timeScale.SetRange(0, 1);
    timeScale.SetAutoFit(1);
    speedScales.SetAutoFitAll(1);
    dcScales.SetAutoFitAll(1);
    acScales.SetAutoFitAll(1);
    clickPoint = POINT{0, 0};
    activePainter = nullptr;
}

GraphWnd_Record::~GraphWnd_Record() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters go before the buffer, because they have been given series that belong to it.
    DestroyPainters();
    DeleteDataBuffer();
    speedScales.RemoveAll();
    dcScales.RemoveAll();
    acScales.RemoveAll();
    speedSeries.clear();
    dcSeries.clear();
    acSeries.clear();
    speedPainters.clear();
    dcPainters.clear();
    acPainters.clear();
}

void GraphWnd_Record::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

int GraphWnd_Record::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    ValidateViewMode();
    return result;
}

// ======== Buffer and simple answers ========

void* GraphWnd_Record::CreateDataBuffer() {
    // The buffer is created once, and later calls return the same object. It keeps the address of
    // the window's abort flag, so it must not outlive the window.
    if (!buffer)
        buffer = new CBuffer_Record(params, db, &abortRequested);
    return buffer;
}

void GraphWnd_Record::DeleteDataBuffer() {
    // The lists hold pointers into the buffer, so they are emptied before the delete and never
    // point to freed series.
    speedSeries.clear();
    dcSeries.clear();
    acSeries.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Record::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ShowsCell(cell);
}

bool GraphWnd_Record::GetMaxSeverity(int*) {
    return false;
}

CDataCell* GraphWnd_Record::GetActiveDataCell() const {
    return buffer ? buffer->GetActiveCell() : nullptr;
}

// Only a speed painter can be the answer. A recording shown with DC or AC graphs alone gives null,
// as does a window without a buffer.
IGraph* GraphWnd_Record::GetActivePainter() {
    return buffer && !speedPainters.empty() ? speedPainters.front() : nullptr;
}

bool GraphWnd_Record::HasData() const {
    return buffer && buffer->HasCellData();
}

int GraphWnd_Record::CheckForNewData(int) {
    return 1;
}

// The modes list is left as it came in; the result only tells whether there is a buffer.
int GraphWnd_Record::GetCursorModes(std::vector<GraphCursorMode>&) {
    return buffer ? 1 : 0;
}

int GraphWnd_Record::PrepareGraphData() {
    return buffer ? 1 : 0;
}

int GraphWnd_Record::ValidateViewMode() {
    return buffer ? 1 : 0;
}

int GraphWnd_Record::UpdateCursorBar() {
    if (cursorBar && cursorBar->Exists())
        cursorBar->UpdateItems();
    return 1;
}

void GraphWnd_Record::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    // Without a buffer the texts are still written, as empty strings, so a caller does not keep an
    // older caption.
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

bool GraphWnd_Record::GetCursorValue(double* out) const {
    if (!buffer || !out)
        return false;
    return buffer->GetActiveRecordingTime(*out);
}

bool GraphWnd_Record::GetCursorRecordInfo(int* record, double* speed, double* time) {
    if (!buffer)
        return false;
    if (record)
        *record = buffer->GetActiveRecordingId();
    if (speed)
        *speed = DBL_MAX;
    double start = 0;
    buffer->GetActiveRecordingTime(start);
    if (time)
        *time = start;
    return true;
}

// This only raises the flags. The ranges change in the next AssignPainterData, so callers follow
// it with an update request.
void GraphWnd_Record::AutoFitAllScales() {
    speedScales.SetAutoFitAll(1);
    dcScales.SetAutoFitAll(1);
    acScales.SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
}

void GraphWnd_Record::AutoScale() {
    AutoFitAllScales();
    TryRequestUpdate(3);
}

// The value is a recording time and selects the nearest recording; it does not move a cursor
// inside the graphs. The pending update is finished first, so the selection does not change
// underneath it.
void GraphWnd_Record::SetCursorValue(double x) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SelectRecordingNearestTime(x);
    RefreshCaption();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (buffer->HasViewParams()) {
        AutoFitAllScales();
        TryRequestUpdate(2);
    }
}

// The order is fixed: the painters go first, then the borrowed series, then the buffer rebuilds,
// and only then are new painters made from the new series. With resetView 0 the scales keep their
// ranges and flags.
int GraphWnd_Record::ReloadData(int reloadBuffer, int resetView) {
    FinishPendingUpdate();
    DestroyPainters();
    if (buffer && reloadBuffer) {
        speedSeries.clear();
        dcSeries.clear();
        acSeries.clear();
        buffer->Rebuild();
    }
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (resetView)
        AutoFitAllScales();
    // The painters were replaced, so a window that has the focus passes it to the first new one;
    // otherwise the focus stays where it is.
    if (HasFocus())
        if (IGraph* first = AllPainters().empty() ? nullptr : AllPainters().front())
            first->setFocus();
    return TryRequestUpdate(2);
}

// ======== Painters ========

std::vector<IGraph*> GraphWnd_Record::AllPainters() const {
    std::vector<IGraph*> all;
    all.insert(all.end(), speedPainters.begin(), speedPainters.end());
    all.insert(all.end(), dcPainters.begin(), dcPainters.end());
    all.insert(all.end(), acPainters.begin(), acPainters.end());
    return all;
}

GraphWnd_Record::RECT GraphWnd_Record::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // The top is capped at the bottom so that a tall cursor bar cannot give a negative height:
    // with a client height of 30 and a bar of 40, top becomes 30 and the area is empty.
    area.top = std::min(area.top, area.bottom);
    return area;
}

void GraphWnd_Record::DestroyPainters() {
    painter_list::DestroyAll(speedPainters, activePainter);
    painter_list::DestroyAll(dcPainters, activePainter);
    painter_list::DestroyAll(acPainters, activePainter);
}

void GraphWnd_Record::CreatePainters() {
    DestroyPainters();
    const RECT area = GetPainterArea();
    // The series are loaded before the graph count is tested, so the lists are filled even when no
    // painter is created.
    LoadGraphData();
    std::vector<IProviderRec*> series;
    // The series are joined in the order speed, DC, AC, the same as in AllPainters. Tile i thus
    // belongs to the same graph here and in PlacePainters; changing one order alone would make
    // graphs swap places on a resize.
    series.insert(series.end(), speedSeries.begin(), speedSeries.end());
    series.insert(series.end(), dcSeries.begin(), dcSeries.end());
    series.insert(series.end(), acSeries.begin(), acSeries.end());
    if (GraphCount() <= 0)
        return;
    std::vector<RECT> tiles;
    const int n = int(series.size());
    const auto place = [&](IGraph* painter, const RECT& tile) {
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(ClientToWidget(tile.ToQRect())), kPaneStyle, 0);
    };
    if (n == 0) {
        // Without series one empty painter fills the whole area and is kept in the AC list.
        // AssignPainterData recognises it by the counts, 0 series against 1 painter.
        auto* empty = new CGraphRecordRange(this, 0);
        place(empty, area);
        acPainters.push_back(empty);
        return;
    }
    SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, n, area, tiles);
    // Each series needs a tile of its own, so a split that gives another number creates no painter
    // at all.
    if (int(tiles.size()) != n)
        return;
    for (int i = 0; i < n; ++i) {
        const CRecordProviderBase* base = Base(series[size_t(i)]);
        // The channel kind of the provider decides the painter class and the list. AC gets the
        // range painter, speed and DC the value painter; another kind leaves its tile empty.
        switch (base ? base->GetChannelKind() : 0) {
        case kRecChannelSpeed: {
            auto* painter = new CGraphRecordVal(this, 0);
            place(painter, tiles[size_t(i)]);
            speedPainters.push_back(painter);
            break;
        }
        case kRecChannelAC: {
            auto* painter = new CGraphRecordRange(this, 0);
            place(painter, tiles[size_t(i)]);
            acPainters.push_back(painter);
            break;
        }
        case kRecChannelDC: {
            auto* painter = new CGraphRecordVal(this, 0);
            place(painter, tiles[size_t(i)]);
            dcPainters.push_back(painter);
            break;
        }
        default:
            break;
        }
    }
}

void GraphWnd_Record::PlacePainters() {
    const std::vector<IGraph*> all = AllPainters();
    std::vector<RECT> tiles;
    SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, int(all.size()), GetPainterArea(), tiles);
    // If the split does not give one tile per painter, the painters keep their old places.
    if (tiles.size() != all.size())
        return;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i])
            all[i]->setGeometry(ClientToWidget(tiles[i].ToQRect()));
}

void GraphWnd_Record::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    FinishPendingUpdate();
    // The bar is fitted to the new width before the painters are placed, because PlacePainters
    // starts its tiles below the bar's current height.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Record::RefreshPainters(bool now) {
    painter_list::RefreshAll(speedPainters, now);
    painter_list::RefreshAll(dcPainters, now);
    painter_list::RefreshAll(acPainters, now);
}

// ======== Update levels ========

int GraphWnd_Record::LoadGraphData() {
    // The lists are always emptied first, so without cell data they end up empty rather than
    // holding the series of an earlier selection.
    speedSeries.clear();
    dcSeries.clear();
    acSeries.clear();
    if (buffer && buffer->HasCellData()) {
        buffer->GetActiveSpeedProviders(speedSeries);
        buffer->GetActiveDCProviders(dcSeries);
        buffer->GetActiveACProviders(acSeries);
    }
    return 1;
}

void GraphWnd_Record::FitScalesPerUnit(const std::vector<IProviderRec*>& series, CNUnitScales& scales,
                                       bool rangeMode) {
    std::vector<PhysicalUnit> units;
    for (IProviderRec* one : series) {
        // The distinct units are collected first, so that series of one unit share one scale and
        // their graphs can be compared directly.
        const PhysicalUnit unit = UnitOf(one);
        if (std::none_of(units.begin(), units.end(),
                         [&](const PhysicalUnit& u) { return k220::UnitsEqual(u, unit); }))
            units.push_back(unit);
    }
    for (const PhysicalUnit& unit : units) {
        // The range starts inverted, so the first series replaces both ends. Ranges of -3 to 5 and
        // -1 to 8 unite to -3 to 8. If no series supplies a range, it stays inverted and the unit
        // is skipped below.
        CScale fitted(DBL_MAX, -DBL_MAX);
        for (IProviderRec* one : series) {
            CRecordProviderBase* base = Base(one);
            CScale range;
            if (!base || !k220::UnitsEqual(UnitOf(one), unit) || !base->GetYRange(range))
                continue;
            fitted.from = std::min(fitted.from, range.from);
            fitted.to = std::max(fitted.to, range.to);
        }
        if (fitted.from > fitted.to)
            continue;
        // A constant signal has no extent to draw over, so it gets a span of 0.5 instead of a
        // margin that would be derived from zero.
        if (fitted.from == fitted.to)
            fitted.SetSpanKeepCenter(0.5);
        else if (rangeMode)
            fitted.CenterOnWithMargin(0, 0.1);
        else
            fitted.SetRangeWithMargin(0, DBL_MAX);
        scales.SetScaleForUnit(unit, fitted, false);
    }
}

int GraphWnd_Record::AssignPainterData() {
    // The test comes before the scales are touched, so an update that is already aborted leaves
    // them and their autofit flags as they were.
    if (!buffer || abortRequested.load())
        return 0;
    const size_t seriesCount = speedSeries.size() + dcSeries.size() + acSeries.size();
    const size_t painterCount = speedPainters.size() + dcPainters.size() + acPainters.size();
    GraphView* view = params ? params->ViewParams : nullptr;
    // Unequal counts are the normal case of an empty window: the single painter in the AC list is
    // bound to a null provider and the level succeeds. Without an AC painter to use, the answer is
    // 0.
    if (seriesCount != painterCount) {
        CGraphRecordRange* empty = acPainters.empty() ? nullptr : acPainters.front();
        if (!empty)
            return 0;
        empty->SetAbortFlag(&abortRequested);
        empty->SetProvider(nullptr);
        empty->SetPainterScales(&timeScale, nullptr);
        empty->SetGraphView(view);
        return 1;
    }
    const auto fit = [](const std::vector<IProviderRec*>& series, CNUnitScales& scales, bool rangeMode) {
        // Fitting happens only when a scale asks for it or when none exists yet. The flags are
        // cleared afterwards, so later updates keep the ranges until AutoFitAllScales raises the
        // flags again.
        if (scales.HasAutoFitValue(1) || scales.GetAt(0) == nullptr) {
            FitScalesPerUnit(series, scales, rangeMode);
            scales.SetAutoFitAll(0);
        }
    };
    fit(speedSeries, speedScales, false);
    fit(dcSeries, dcScales, false);
    fit(acSeries, acScales, true);
    if (timeScale.autoFit) {
        // All graphs share one time axis, so it spans the union of the series: 0 to 2 and 0 to 5
        // give 0 to 5. An empty or inverted result keeps the previous range, but the flag is
        // cleared in either case.
        CScale united(DBL_MAX, -DBL_MAX);
        for (const auto* list : {&speedSeries, &dcSeries, &acSeries})
            for (IProviderRec* one : *list) {
                CScale range;
                if (CRecordProviderBase* base = Base(one); base && base->GetXRange(range)) {
                    united.from = std::min(united.from, range.from);
                    united.to = std::max(united.to, range.to);
                }
            }
        if (united.from < united.to)
            timeScale.SetRange(united.from, united.to);
        timeScale.SetAutoFit(0);
    }
    const bool noRecords = !buffer->HasCellData();
    // The lists are served in turn, and the first one that reports an abort stops the others,
    // which makes the result 0.
    return AssignList(speedPainters, speedSeries, &timeScale, speedScales, &abortRequested, view,
                      noRecords) &&
                   AssignList(dcPainters, dcSeries, &timeScale, dcScales, &abortRequested, view, noRecords) &&
                   AssignList(acPainters, acSeries, &timeScale, acScales, &abortRequested, view, noRecords)
               ? 1
               : 0;
}

int GraphWnd_Record::DrawPainters() {
    if (!buffer || !buffer->HasViewParams())
        return 0;
    const int speed = painter_list::DrawAll(speedPainters);
    const int dc = painter_list::DrawAll(dcPainters);
    const int ac = painter_list::DrawAll(acPainters);
    // DrawAll answers 0 for an empty list; only a failing painter fails the level.
    const auto ok = [](int result, size_t count) { return count == 0 || result == 1; };
    return ok(speed, speedPainters.size()) && ok(dc, dcPainters.size()) && ok(ac, acPainters.size()) &&
                   !AllPainters().empty()
               ? 1
               : 0;
}

void GraphWnd_Record::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(speedPainters);
    painter_list::RedrawAllOverlays(dcPainters);
    painter_list::RedrawAllOverlays(acPainters);
}

// ======== Menu, commands and keys ========

void GraphWnd_Record::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable*) {
    // No command of the menu works on a clicked overlay: none is kept.
    clickPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

// The entries are added without looking at the buffer. OnCommand does the tests when Analyze is
// chosen, so the command does nothing without a recording cell.
void GraphWnd_Record::ShowContextMenu() {
    CPopupMenu menu(this);
    menu.AppendItem(g_strCommon.Analyze, ID_ANALYZE);
    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.TrackAtCursor();
}

bool GraphWnd_Record::OnCommand(int id, int code) {
    if (uint32_t(id) == ID_ANALYZE && buffer) {
        CDataCell* cell = buffer->GetActiveCell();
        const int32_t record = buffer->GetActiveRecordingId();
        // A recording is handed over only from a recording cell and with an id above 0. The
        // command then still reaches the base class.
        if (dynamic_cast<CDataCellRecord*>(cell) && record > 0)
            AnalyseRecordInVirtualUnit(cell, record);
    }
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Record::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // The painter is remembered only while the key is handled and is reset to null at the end.
    // Without one, the first speed painter stands in.
    activePainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_UP:
    case VK_DOWN:
        if (!buffer)
            break;
        // With Shift the arrows step through groups, without it through recordings. A single group
        // leaves nothing to step to, so the key ends before the pending update is finished.
        if (IsShiftKeyDown()) {
            if (!buffer->HasSeveralGroups())
                break;
            FinishPendingUpdate();
            if (key == VK_UP)
                buffer->PrevGroup();
            else
                buffer->NextGroup();
            // A change of group is reported to the owner tab, whereas a change of recording below
            // is reported as a cursor change.
            NotifyOwnerTab();
            RefreshCaption();
            if (buffer->HasViewParams()) {
                AutoFitAllScales();
                // The rebuild mark is set before the update is requested, so that update already
                // finds it.
                cursorBarRebuild = 1;
            }
            TryRequestUpdate(2);
            break;
        }
        FinishPendingUpdate();
        if (key == VK_UP)
            buffer->PrevRecording();
        else
            buffer->NextRecording();
        NotifyCursorChanged();
        RefreshCaption();
        // Without view parameters a step changes only the selection and the caption; no update is
        // requested. The group step above requests one in both cases.
        if (buffer->HasViewParams()) {
            cursorBarRebuild = 1;
            AutoFitAllScales();
            TryRequestUpdate(2);
        }
        break;
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = nullptr;
}

// ======== Playing a recording ========

int GraphWnd_Record::ChooseACChannel(const std::vector<int>& channels) {
    QStringList choices;
    // The user sees channel numbers from 1, while the list counts from 0: channels 0 and 2 are
    // offered as "1" and "3".
    for (int c : channels)
        choices << FormatString(u"%d", c + 1);
    // The question repeats until the answer names an offered channel or the user cancels. With
    // channels 0 and 2, the answer "3" returns 2, but "2" means channel 1, which is not in the
    // list, and asks again.
    for (;;) {
        QString answer = choices.front();
        if (!PromptForChoice(this, g_strCommon.PlayRecord_SelectACChannel, choices, answer))
            return -1;
        int32_t number = 0;
        if (ParseIntText(answer, number) &&
            std::find(channels.begin(), channels.end(), number - 1) != channels.end())
            return number - 1;
    }
}

int32_t GraphWnd_Record::ReadChannelSamples(k220::ProjectRecorder& recorder, const QString& dataPath,
                                            uint32_t place, uint32_t count, std::vector<float>& samples) {
    samples.clear();
    const uint64_t blockSize = k220::DataBlockSize(recorder.header.channelSetup);
    // The size is kept from going below 0 before it becomes unsigned. A missing file counts as
    // length 0, so the size test below then refuses every block.
    const uint64_t dataLength = uint64_t(std::max<qint64>(0, QFileInfo(dataPath).size()));
    // A block longer than the data file can never be complete: nothing is read for it, and no
    // damaged size is allocated.
    if (blockSize <= kRecorderBlockHeaderSize || blockSize > dataLength)
        return recorder.OpenData();
    std::vector<double> values;
    // The block size is known to exceed the header here, so the subtraction cannot wrap around and
    // leaves the bytes of the samples alone.
    const int32_t code =
        ReadRecorderChannel(recorder, dataLength, place, count, blockSize - kRecorderBlockHeaderSize, values);
    // Whatever was read is passed on as float, even when the code reports an error, so the caller
    // must look at both.
    samples.assign(values.begin(), values.end());
    return code;
}

bool GraphWnd_Record::IsSoundPlaying() const {
    return GetSoundMgr().IsPlaying();
}

void GraphWnd_Record::PlaySignal(int loop, double speedFactor) {
    CDataCell* cell = buffer ? buffer->GetActiveCell() : nullptr;
    const int32_t record = buffer ? buffer->GetActiveRecordingId() : -1;
    // The value -1 stands for a missing buffer, so this test also covers that case, as the null
    // cell does.
    if (!dynamic_cast<CDataCellRecord*>(cell) || record < 0)
        return;
    const QString temp = GetTempFolder();
    // A fresh data folder has no temporary folder yet.
    if (!PathExists(temp))
        CreateFolderPath(temp);
    QString name;
    if (!WriteRecordFolder(cell, record, temp, name))
        return;
    // The copy serves this play alone (the sound plays from memory): removed on every way out,
    // once the recorder below has closed it.
    const auto removeCopy =
        qScopeGuard([copy = temp + QLatin1Char('/') + name] { DeletePathSilently(copy); });
    // The recorder is declared after the guard because locals are destroyed in reverse order. If
    // the two were swapped, the folder would be deleted while the recorder might still hold it
    // open.
    k220::ProjectRecorder recorder;
    if (const int32_t code = recorder.Open(temp, name); code != 0) {
        ShowMessageBox(FormatString(u"Err opening record %s %s - code %d", temp, name, code),
                       g_strCommon.Error, kMbOk);
        return;
    }
    const k220::RecordChannelSetup& setup = recorder.header.channelSetup;
    std::vector<int> channels;
    for (uint32_t i = 0; i < uint32_t(k220::RecordGroupChannels); ++i)
        if (k220::IsDynamicChannelEnabled(setup, i))
            channels.push_back(int(i));
    if (channels.empty()) {
        ShowMessageBox(g_strCommon.PlayRecord_NoACChnnelsWereMeasured, g_strCommon.Error, kMbOk);
        return;
    }
    // A single enabled channel is played without a question; ChooseACChannel expects at least two.
    // A negative answer means Cancel and ends the play.
    const int chosen = channels.size() == 1 ? channels.front() : ChooseACChannel(channels);
    if (chosen < 0)
        return;
    // The data holds only the enabled channels, so the channel index must become a place among
    // them: with channels 0, 2 and 5, the choice 5 gives place 2.
    const uint32_t k =
        uint32_t(std::count_if(channels.begin(), channels.end(), [&](int c) { return c < chosen; }));
    std::vector<float> sound;
    // A read error is shown but does not end the play; the samples that did arrive still go to the
    // sound manager.
    if (const int32_t code =
            ReadChannelSamples(recorder, temp + QLatin1Char('/') + name + QStringLiteral("/data"), k,
                               uint32_t(channels.size()), sound);
        code != 0)
        ShowMessageBox(FormatString(u"Err reading record - code %d", code), g_strCommon.Error, kMbOk);
    // The speed is changed through the playback rate alone: 48000 samples per second with factor 2
    // play at 96000, in half the time and at a higher pitch. The setup refers to the recorder's
    // header, so it is read before Close.
    const int rate = int(double(setup.acquisition.sampleRate) * speedFactor);
    recorder.Close();
    GetSoundMgr().Play(sound.data(), int(sound.size()), rate, loop != 0);
}

// ======== Output ========

int GraphWnd_Record::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    // With view parameters the copy includes the legend and uses the window's axis font and
    // colours; otherwise the general copy is used.
    if (buffer->HasViewParams())
        CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                       g_GraphStyleSet.clrBackground);
    else
        CopyToClipboard(0);
    return 1;
}

bool GraphWnd_Record::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = title + QStringLiteral("    ") + subtitle;
    // Sizes are at least 1, so the image is valid and the division by the client height below
    // cannot be by zero, even for a window not yet laid out.
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    const int clientHeight = std::max(1, GetClientRect().Height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // image is stretched onto the target.
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            // The bar height is converted from client to widget height: 30 of 600 becomes 31 when
            // the widget is 620 high. The cap keeps the graphs' area from turning negative.
            top = std::min(int(double(cursorBar->GetHeight()) * height / clientHeight), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        const std::vector<IGraph*> all = AllPainters();
        std::vector<RECT> areas;
        // The graphs are drawn only when the split gives one area for each painter; otherwise the
        // picture shows just the background and the bar.
        if (buffer->HasViewParams() && !all.empty() &&
            SplitRectIntoAreas(int(all.size()), RECT{0, top, width, height}, areas, 1) &&
            areas.size() == all.size())
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i])
                    all[i]->RenderToDC(&memory, &areas[i]);
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    // The painters have just been rendered into areas of another size, so an update is requested
    // to bring the window's own graphs back in line.
    TryRequestUpdate(4);
    return true;
}
