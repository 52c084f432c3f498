/*
 * Draws either an orbit combined from selectable orders or curves of amplitude and phase over the
 * order for two channels, A and B. An update passes through three steps: LoadGraphData fetches the
 * providers from the buffer, AssignPainterData fits the scales and binds providers to painters,
 * and DrawPainters draws. The view number decides in each step which providers and painters take
 * part, so the switches have to agree. The provider pointers are shared between the update steps
 * and the window's commands and are guarded by providerLock. In view 1 the cursor bar holds check
 * boxes for the orders, and a change there makes the orbit stale.
 */
#include "graphs/windows/GraphWnd_FOrbit.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <mutex>
#include <new>

using namespace platform::ui;

namespace {

constexpr int kValueDigits = 9;

} // namespace

// ======== Construction ========

GraphWnd_FOrbit::GraphWnd_FOrbit(GraphParams* graphParams, I_Db* database)
    : OrbitGraphWnd(graphParams, database) {
    // ResetAllScales names the same three scales; a further scale of this class has to be added in
    // both places.
    InitScales({&amplitudeScale, &phaseScale, &orderScale});
}

GraphWnd_FOrbit::~GraphWnd_FOrbit() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    EndWorker();
    // The buffer was given the address of the abort flag and of this window, so the data is closed
    // only when the worker has ended and while both still exist.
    CloseWindowData();
}

// ======== Buffer and simple answers ========

void* GraphWnd_FOrbit::CreateDataBuffer() {
    // The buffer is made once and a later call returns the same one. Without parameters or
    // database, or when the allocation fails, the result is null, which is why the other methods
    // test the buffer.
    if (!buffer && params && db)
        buffer = new (std::nothrow) CBuffer_FOrbit(db, params, &abortRequested, this);
    return buffer;
}

// Only forgets the pointers and deletes none of the four. LoadGraphData calls it under
// providerLock before it fetches new ones.
void GraphWnd_FOrbit::ClearProviders() {
    OrbitGraphWnd::ClearProviders();
    amplitudeA = amplitudeB = nullptr;
    phaseA = phaseB = nullptr;
}

void GraphWnd_FOrbit::AddGridLinesMenu(CSimpleMenu* menu, int current) {
    if (!menu)
        return;
    // Of the grid values only 4 and 1 are offered here; with another current value, such as 2,
    // neither entry is checked.
    menu->AppendItem(g_strCommon.On, ID_GRID_COMPLETE, 1, 1, current == 4);
    menu->AppendItem(g_strCommon.Off, ID_GRID_NONE, 1, 1, current == 1);
}

int GraphWnd_FOrbit::IsInteractiveView() {
    return GetView() == 1 ? 1 : 0;
}

bool GraphWnd_FOrbit::FitFilteredOrbitScales(IProviderPolar* provider, CScale& x, CScale& y) {
    return OrbitWindowOps::FitFilteredOrbitScales(provider, x, y);
}

// ======== Views ========

int GraphWnd_FOrbit::GetView() const {
    // Without a buffer the answer is view 1, so a result of 1 does not prove that a buffer exists.
    return buffer ? buffer->GetViewType() : 1;
}

// Offers views 1 and 3. View 2, the two amplitudes without phases, is not in this list, but the
// layout and update methods handle it.
void GraphWnd_FOrbit::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    items.push_back({g_strGraphViewType.FilteredOrbit, 1, ID_VIEW_FILTERED_ORBIT, 29});
    items.push_back({g_strGraphViewType.AmplitudePhase, 3, ID_VIEW_AMPLITUDE_PHASE, 29});
}

int GraphWnd_FOrbit::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    modes.push_back({0, g_strCursors.None});
    // The orbit has no cursor line, so view 1 offers None alone.
    if (GetView() != 1)
        modes.push_back({1, g_strCursors.Simple});
    return 1;
}

void GraphWnd_FOrbit::ResetAllScales() {
    OrbitGraphWnd::ResetAllScales();
    // Only raises the flags; the new ranges are computed by AssignPainterData in the next update.
    for (CScale* scale : {&amplitudeScale, &phaseScale, &orderScale})
        scale->SetAutoFit(1);
}

void GraphWnd_FOrbit::StartGraph() {
    // The view is made again as a view change would, without moving the focus.
    noFocus = true;
    // The mode is checked first because GetView() is read right after it, and updates are enabled
    // before the view is applied.
    ValidateViewMode();
    updatesEnabled = true;
    ApplyViewType(GetView());
    noFocus = false;
}

// The orbit view sets detection type 2 in the buffer; the other views leave the type as it is. The
// buffer must exist here, since GetView() answers 1 without one too.
void GraphWnd_FOrbit::OnViewTypeSet() {
    if (GetView() == 1)
        buffer->SetDetectionType(2);
}

bool GraphWnd_FOrbit::NeedsCursorBar() const {
    // View 1 needs the bar even with the cursor off, because the order boxes stand on it.
    return HasCursor() || GetView() == 1;
}

void GraphWnd_FOrbit::FocusFirstPainter() {
    // The first painter is the orbit in view 1 and amplitude A in views 2 and 3; it can be null
    // before the painters are made.
    const std::vector<IGraph*> painters = ViewPainters();
    if (!painters.empty() && painters.front())
        painters.front()->setFocus();
}

// ======== Painters ========

std::vector<IGraphWnd::RECT> GraphWnd_FOrbit::GetPainterRects(const RECT& area) const {
    std::vector<RECT> rects;
    switch (GetView()) {
    case 1:
        rects.push_back(area);
        break;
    case 2:
        SplitRectIntoAreas(2, area, rects, 1);
        break;
    case 3:
        SplitRectIntoAreas(4, area, rects, 1);
        break;
    default:
        break;
    }
    return rects;
}

// The index is the link to GetPainterRects: in view 3 rectangle 0 belongs to amplitude A, 1 to
// phase A, 2 to amplitude B and 3 to phase B. Changing the order here without changing
// CreatePainters would move painters to the wrong place. Entries can be null.
std::vector<IGraph*> GraphWnd_FOrbit::ViewPainters() const {
    switch (GetView()) {
    case 1:
        return {orbitPainter};
    case 2:
        return {amplitudePainterA, amplitudePainterB};
    case 3:
        return {amplitudePainterA, phasePainterA, amplitudePainterB, phasePainterB};
    default:
        return {};
    }
}

void GraphWnd_FOrbit::CreatePainters() {
    DestroyPainters();
    if (!buffer)
        return;
    const std::vector<RECT> rects = GetPainterRects(GetPainterArea());
    switch (GetView()) {
    case 1:
        // If the layout does not give the expected number of rectangles, no painter is made, and
        // AssignPainterData then returns 0 for the view.
        if (rects.size() == 1) {
            orbitPainter = new CGraphPolar(this, kOrbitPainter);
            CreatePainterAt(orbitPainter, rects[0]);
        }
        break;
    case 2:
        if (rects.size() == 2) {
            amplitudePainterA = new CGraphOrdA(this, kAmplitudePainter);
            CreatePainterAt(amplitudePainterA, rects[0]);
            amplitudePainterB = new CGraphOrdA(this, kAmplitudePainter);
            CreatePainterAt(amplitudePainterB, rects[1]);
        }
        break;
    case 3:
        if (rects.size() == 4) {
            amplitudePainterA = new CGraphOrdA(this, kAmplitudePainter);
            CreatePainterAt(amplitudePainterA, rects[0]);
            phasePainterA = new CGraphOrdA(this, kPhasePainter);
            CreatePainterAt(phasePainterA, rects[1]);
            amplitudePainterB = new CGraphOrdA(this, kAmplitudePainter);
            CreatePainterAt(amplitudePainterB, rects[2]);
            phasePainterB = new CGraphOrdA(this, kPhasePainter);
            CreatePainterAt(phasePainterB, rects[3]);
        }
        break;
    default:
        break;
    }
}

// Moves the existing painters to the current area without making them again; SetCursorMode hands
// it on for the case that the cursor bar changes the space left.
void GraphWnd_FOrbit::PlacePainters() {
    const std::vector<RECT> rects = GetPainterRects(GetPainterArea());
    const std::vector<IGraph*> painters = ViewPainters();
    for (size_t i = 0; i < rects.size() && i < painters.size(); ++i)
        MovePainterTo(painters[i], rects[i]);
}

void GraphWnd_FOrbit::DestroyPainters() {
    OrbitGraphWnd::DestroyPainters();
    DestroyPainter(amplitudePainterA);
    DestroyPainter(amplitudePainterB);
    DestroyPainter(phasePainterA);
    DestroyPainter(phasePainterB);
}

std::vector<IGraph*> GraphWnd_FOrbit::GetAllPainters() const {
    // All five are listed whatever the view is, so callers have to expect null entries.
    return {orbitPainter, amplitudePainterA, amplitudePainterB, phasePainterA, phasePainterB};
}

IGraph* GraphWnd_FOrbit::GetActivePainter() {
    // The worker replaces orbitProvider under this lock. Views 2 and 3 load no orbit and so have
    // no active painter.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    return orbitProvider ? orbitPainter : nullptr;
}

// ======== Update levels ========

int GraphWnd_FOrbit::LoadGraphData() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    ClearProviders();
    // No records counts as success: the update goes on with empty providers, and AssignPainterData
    // marks the painters as having no data.
    if (!buffer || !buffer->HasRecords())
        return 1;
    using OrbitWindowOps::TheOnly;
    std::vector<CProviderFOrbit*> orbits;
    std::vector<CProviderFOOrdAmpl*> ampA, ampB;
    std::vector<CProviderFOOrdPhase*> phA, phB;
    switch (GetView()) {
    case 1:
        buffer->GetOrbitProviders(orbits);
        orbitProvider = TheOnly(orbits);
        // With records but no orbit the step fails. Views 2 and 3 return 1 even when a provider is
        // missing and leave that case to AssignPainterData.
        return orbitProvider ? 1 : 0;
    case 3:
        buffer->GetPhaseAProviders(phA);
        buffer->GetPhaseBProviders(phB);
        phaseA = TheOnly(phA);
        phaseB = TheOnly(phB);
        // View 3 needs the amplitudes as well, so it goes on into the code of view 2.
        [[fallthrough]];
    case 2:
        buffer->GetAmplitudeAProviders(ampA);
        buffer->GetAmplitudeBProviders(ampB);
        amplitudeA = TheOnly(ampA);
        amplitudeB = TheOnly(ampB);
        return 1;
    default:
        return 1;
    }
}

int GraphWnd_FOrbit::AssignPainterData() {
    if (!buffer || abortRequested.load())
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    GraphView* view = GetViewParams();
    const bool noData = !buffer->HasRecords();
    // Handles absent providers. Without records the painters show no data and the result 1 lets
    // the update go on to drawing; with records the mark is cleared and 0 ends the step, as the
    // providers should have been there.
    const auto missing = [&](std::initializer_list<IGraph*> painters) {
        for (IGraph* painter : painters)
            if (painter)
                painter->SetNoData(noData);
        return noData ? 1 : 0;
    };
    // All curves share the order scale, and A and B share the y scale they are bound with, so the
    // two channels can be compared directly.
    const auto bind = [&](CGraphOrdA* painter, IProviderOrdALine* line, CScale* y) {
        painter->SetNoData(false);
        painter->SetAbortFlag(&abortRequested);
        painter->SetLine(line);
        painter->SetPainterScales(&orderScale, y);
        painter->SetGraphView(GetViewParams());
        painter->SetCursor(static_cast<CCursorDynamic*>(&cursor));
    };
    // Both ranges are taken from amplitude A and apply to B as well. A flag is cleared only after
    // a range was obtained, so a failed fit is tried again in the next update.
    const auto fitOrderAndAmplitude = [&] {
        if (orderScale.IsAutoFit() && amplitudeA->GetXRange(orderScale))
            orderScale.SetAutoFit(0);
        if (amplitudeScale.IsAutoFit() && amplitudeA->GetYRange(amplitudeScale)) {
            // Amplitudes start at 0; only the top follows the data.
            amplitudeScale.SetRangeWithMargin(0.0, DBL_MAX);
            amplitudeScale.SetAutoFit(0);
        }
    };
    switch (GetView()) {
    case 1:
        if (!orbitPainter)
            return 0;
        if (!orbitProvider)
            return missing({orbitPainter});
        // A record that could not be drawn (no valid speed, a damaged blob) shows as no data.
        if (std::vector<NTrendPoint> points; !orbitProvider->GetPolarPoints(points, nullptr)) {
            orbitPainter->SetProvider(nullptr);
            orbitPainter->SetNoData(true);
            return 1;
        }
        // The axes are fitted as a pair: if only y is set to fit, x gets a new range too.
        if (orbitXScale.IsAutoFit() || orbitYScale.IsAutoFit()) {
            FitFilteredOrbitScales(orbitProvider, orbitXScale, orbitYScale);
            orbitXScale.SetAutoFit(0);
            orbitYScale.SetAutoFit(0);
        }
        FitTimeScaleToOrbit();
        BindOrbitPainter(view);
        // An abort raised during the computation above still fails the step, so an outdated orbit
        // is not drawn.
        return abortRequested.load() ? 0 : 1;
    case 2:
        if (!amplitudePainterA || !amplitudePainterB)
            return 0;
        if (!amplitudeA || !amplitudeB)
            return missing({amplitudePainterA, amplitudePainterB});
        fitOrderAndAmplitude();
        bind(amplitudePainterA, amplitudeA, &amplitudeScale);
        bind(amplitudePainterB, amplitudeB, &amplitudeScale);
        return 1;
    case 3:
        if (!amplitudePainterA || !amplitudePainterB || !phasePainterA || !phasePainterB)
            return 0;
        if (!amplitudeA || !amplitudeB || !phaseA || !phaseB)
            return missing({amplitudePainterA, amplitudePainterB, phasePainterA, phasePainterB});
        fitOrderAndAmplitude();
        // The range follows the phase type and not the data: type 2 shows a quarter turn back as
        // -90, the other types as 270. The flag keeps a range set later from being overwritten.
        if (phaseScale.IsAutoFit()) {
            if (buffer->GetPhaseType() == 2)
                phaseScale.SetRange(-180.0, 180.0);
            else
                phaseScale.SetRange(0.0, 360.0);
            phaseScale.SetAutoFit(0);
        }
        bind(amplitudePainterA, amplitudeA, &amplitudeScale);
        bind(amplitudePainterB, amplitudeB, &amplitudeScale);
        bind(phasePainterA, phaseA, &phaseScale);
        bind(phasePainterB, phaseB, &phaseScale);
        return 1;
    default:
        return 1;
    }
}

// Both amplitudes are drawn before the phases, unlike the layout order. The first painter that
// fails ends the step with 0, and the rest are not drawn.
int GraphWnd_FOrbit::DrawPainters() {
    std::vector<IGraph*> order;
    switch (GetView()) {
    case 1:
        order = {orbitPainter};
        break;
    case 2:
        order = {amplitudePainterA, amplitudePainterB};
        break;
    case 3:
        order = {amplitudePainterA, amplitudePainterB, phasePainterA, phasePainterB};
        break;
    default:
        break;
    }
    for (IGraph* painter : order)
        if (painter && !painter->DrawContent())
            return 0;
    return 1;
}

// ======== Scales and unit ========

void GraphWnd_FOrbit::AutoScale() {
    const int view = GetView();
    if (view < 1 || view > 3)
        return;
    ResetAllScales();
    TryRequestUpdate(3);
}

void GraphWnd_FOrbit::ShowZoomDialog() {
    GraphView* view = GetViewParams();
    // A unique_lock is used because the lock has to be released by hand before the dialog runs;
    // held during the dialog, it would block the worker for as long as the dialog is open.
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    if (GetView() != 1 || !orbitPainter || !orbitProvider) {
        guard.unlock();
        setFocus();
        return;
    }
    // A scale type other than 2 is shown on the page as 1.
    unsigned mode = view && view->ScaleType == 2 ? 2 : 1;
    CZoomDlg dialog(this);
    // The proposals are fitted to the data in scales of their own, so opening the dialog does not
    // alter the axes shown.
    CScale proposalX(0, 1), proposalY(0, 1);
    FitFilteredOrbitScales(orbitProvider, proposalX, proposalY);
    AddOrbitZoomPage(dialog, proposalX, proposalY, &mode);
    guard.unlock();
    if (dialog.DoModal() == IDOK) {
        // The scale mode chosen on the page is kept, as the orbit window keeps it.
        if (view && (mode == 1 || mode == 2))
            view->ScaleType = int32_t(mode);
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Cursor and its bar ========

void GraphWnd_FOrbit::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    // Written as a negation so that a position that is not a number also counts as unset.
    if (GetView() == 3 && !(cursor.GetPosition() > 0)) {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // Without an active amplitude record there is no order to stand on, and the method returns
        // before the mode changes.
        IProviderOrdALine* line = amplitudeA && amplitudeA->IsActiveRecord() ? amplitudeA : nullptr;
        if (!line)
            return;
        // The position is an order: seeded a tenth into the order axis, then moved onto an order.
        double x = orderScale.GetFrom() + 0.1 * orderScale.GetSpan();
        // On an axis from 0 to 10 the start is 0 + 0.1 * 10 = 1, and the cursor then goes to the
        // nearest order of the line. If none is found, it stays at 1.
        double nearest = x;
        if (line->FindNearestValue(x, &nearest, nullptr, nullptr))
            x = nearest;
        cursor.SetPosition(x, false);
    }
    // Choosing the active mode again switches the cursor off: mode 1 while 1 is set gives 0.
    const int next = mode == cursor.GetMode() ? 0 : mode;
    if (GetView() == 1) {
        // The order boxes keep the bar of view 1.
        cursor.SetMode(next);
        TryRequestUpdate(5);
    } else {
        NTrendWindowOps::ApplyCursorMode(this, cursor, next, [this] { PlacePainters(); });
    }
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

int GraphWnd_FOrbit::SetDynamicCursorPosition(double x, IGraphWnd* source) {
    // Follows only windows of this same type, as the position is an order here and may be
    // something else elsewhere. A null source is accepted.
    if (source && !dynamic_cast<GraphWnd_FOrbit*>(source))
        return 0;
    return FollowCursorPosition(x);
}

void GraphWnd_FOrbit::OnCursorChanged(ICCursor* changed) {
    // A null argument stands for a change of the order boxes; a real cursor needs no new orbit.
    if (changed)
        return;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (orbitProvider) {
        orbitProvider->SetOrderSelection(orderList);
        // The orbit is computed again from the new selection.
        orbitProvider->MarkStale();
    }
}

int GraphWnd_FOrbit::FillCursorBar() {
    CCursorbar* bar = BeginCursorBarFill();
    if (!bar)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    bool built = false;
    const int view = GetView();
    if (view == 1) {
        if (!orbitProvider)
            return 0;
        // The boxes point into the list: it is refilled only while the bar is empty.
        orbitProvider->GetOrderSelection(orderList);
        // The loop runs by reference because each box keeps the address of the entry's Selected
        // field and writes into the list itself. Resizing the list while boxes exist would leave
        // them with dangling pointers.
        for (FOrbitOrderItem& entry : orderList) {
            if (!entry.Offered)
                continue;
            const QString label =
                QStringLiteral(" ") + FormatValueText(entry.Order, 10) + QStringLiteral("x");
            // The call stands left of the || on purpose: the other way round, the first box added
            // would keep all further ones from being added.
            built = bar->AddCheckBoxItem(&entry.Selected, &label) || built;
        }
    } else if (view == 3 && cursor.GetMode() == 1 && amplitudeA && amplitudeB && phaseA && phaseB) {
        const QString freqLabel = g_strCommon.FreqShort + QStringLiteral(":");
        const QString position = FormatValueText(cursor.GetPosition(), g_UserGlobalSettings.FreqPrec);
        const QString orderUnit = amplitudeA->GetXUnitText() + QStringLiteral(" ");
        bar->AddValXItem(&cursor, kValueDigits, &position, &freqLabel, &orderUnit, 0);
        // Reads the line's value at the cursor. The phase follows its amplitude and gets no label,
        // so the label of A or B covers both.
        const auto addY = [&](IProviderOrdALine* line, const QString* label) {
            const QString value =
                FormatValueText(line->GetMarkerValue(&cursor), g_UserGlobalSettings.ValPrec);
            const QString unit = line->GetYAxisText() + QStringLiteral(" ");
            bar->AddValYItem(&cursor, line, kValueDigits, &value, label, &unit, 1, 0, nullptr);
        };
        const QString labelA = g_strCommon.Value + QStringLiteral(" A :");
        const QString labelB = g_strCommon.Value + QStringLiteral(" B :");
        addY(amplitudeA, &labelA);
        addY(phaseA, nullptr);
        addY(amplitudeB, &labelB);
        addY(phaseB, nullptr);
        built = true;
    }
    // Passes on whether at least one item was added.
    return EndCursorBarFill(built);
}

// ======== Copy and printout ========

int GraphWnd_FOrbit::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    return NTrendWindowOps::CopyImage(this, GetView() == 1);
}

void GraphWnd_FOrbit::RenderPainters(Dc* memory, const RECT& area) {
    // The layout is computed for the given area instead of the window, so the picture can have
    // another size than the screen. Painters that were not made leave their rectangle untouched.
    const std::vector<RECT> rects = GetPainterRects(area);
    const std::vector<IGraph*> painters = ViewPainters();
    for (size_t i = 0; i < rects.size() && i < painters.size(); ++i)
        if (painters[i])
            painters[i]->RenderToDC(memory, &rects[i]);
}
