/*
 * Shows two signals and the orbit they form, in one of four views: 1 for signal A, 2 for signal B,
 * 4 for the orbit and 5 for all three. The view number decides in parallel which painters
 * CreatePainters makes, which providers LoadGraphData fetches, what PrepareGraphData computes and
 * what DrawPainters draws, so a new view needs a case in each. Provider pointers are replaced and
 * read under providerLock, since updates need not run on the window's thread.
 */
#include "graphs/windows/GraphWnd_Orbit.h"

#include "core/ValueText.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QThread>

#include <algorithm>
#include <mutex>
#include <new>

using namespace platform::ui;

namespace {

// Computes the provider's data and, while user labels are shown, reads its labels.
template <class P> int Prepare(P* provider) {
    // A missing provider counts as success because there is nothing to compute; only failing data
    // gives 0. The labels follow the data and do not affect the result.
    if (!provider)
        return 1;
    if (!provider->EnsureData())
        return 0;
    provider->RebuildLabels();
    return 1;
}

} // namespace

// ======== Construction ========

GraphWnd_Orbit::GraphWnd_Orbit(GraphParams* graphParams, I_Db* database)
    : OrbitGraphWnd(graphParams, database) {
    // Only the two amplitude scales are named here; the orbit and time scales are not members this
    // class sets up itself.
    InitScales({&amplitudeScaleA, &amplitudeScaleB});
}

GraphWnd_Orbit::~GraphWnd_Orbit() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    EndWorker();
    CloseWindowData();
}

// ======== Buffer and simple answers ========

void* GraphWnd_Orbit::CreateDataBuffer() {
    // Without parameters or a database, or when the memory for the object cannot be had, the
    // buffer stays null. GetView and the loading methods allow for that.
    if (!buffer && params && db)
        buffer = new (std::nothrow) CBuffer_Orbit(db, params, &abortRequested, &cursor, this);
    return buffer;
}

void GraphWnd_Orbit::ClearProviders() {
    OrbitGraphWnd::ClearProviders();
    // Only the pointers are dropped; the lines themselves are not deleted here.
    timeLineA = timeLineB = nullptr;
}

// Only the pure orbit view answers 1; view 5 answers 0 although it contains the orbit as well.
int GraphWnd_Orbit::IsInteractiveView() {
    return GetView() == 4 ? 1 : 0;
}

int GraphWnd_Orbit::UpdateCursorBar() {
    const int changed = OrbitGraphWnd::UpdateCursorBar();
    // The bar and its items are widgets, which Qt allows to be touched only on their own thread. A
    // call from another thread ends with the base's result.
    if (QThread::currentThread() != thread() || !cursorBar || !cursorBar->Exists())
        return changed;
    // The orbit point at the cursor, read as the cursor draws it (the items look up a point by
    // key, which the orbit does not give without copying all its points once more).
    const std::vector<ICurbarItem*>& items = GetCursorbar()->GetItems();
    // The stored item pointers are looked up by address in the bar's present list before they are
    // used, so an item that has since been removed is never dereferenced.
    const auto shown = [&items](ICurbarItem* item) {
        return item && std::find(items.begin(), items.end(), item) != items.end();
    };
    std::pair<double, double> point{0, 0};
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (!shown(orbitItemX) || !shown(orbitItemY) || !orbitProvider ||
        !orbitProvider->GetPointAtTime(cursor.GetPosition(), point))
        return changed;
    const QString x = FormatValueText(point.first, g_UserGlobalSettings.ValPrec);
    const QString y = FormatValueText(point.second, g_UserGlobalSettings.ValPrec);
    for (auto [item, text] : {std::pair{orbitItemX, x}, std::pair{orbitItemY, y}}) {
        auto* value = static_cast<CCurbarEditItemOD*>(item);
        // An item is repainted only when its text differs, so cursor moves that leave the rounded
        // value unchanged cost no painting.
        if (value->valueText != text) {
            value->valueText = text;
            value->update();
        }
    }
    return 1;
}

// ======== Views ========

int GraphWnd_Orbit::GetView() const {
    // Without a buffer the orbit view is assumed.
    return buffer ? buffer->GetViewType() : 4;
}

bool GraphWnd_Orbit::IsDrawnView(int view) const {
    // Number 3 is not among the drawn views, and GetViewTypeItems does not offer it either.
    return view == 1 || view == 2 || view == 4 || view == 5;
}

void GraphWnd_Orbit::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    items.push_back({g_strGraphViewType.SignalA, 1, ID_VIEW_TIME_A, 29});
    items.push_back({g_strGraphViewType.SignalB, 2, ID_VIEW_TIME_B, 29});
    items.push_back({g_strGraphViewType.Orbit, 4, ID_VIEW_ORBIT, 29});
    items.push_back({g_strGraphViewType.OrbitAB, 5, ID_VIEW_ORBIT_AB, 29});
}

void GraphWnd_Orbit::ResetAllScales() {
    OrbitGraphWnd::ResetAllScales();
    for (CScale* scale : {&amplitudeScaleA, &amplitudeScaleB})
        scale->SetAutoFit(1);
}

// Unlike ResetAllScales this does not go through the base: just these four value scales are fitted
// again.
void GraphWnd_Orbit::ResetValueScales() {
    for (CScale* scale : {&amplitudeScaleA, &amplitudeScaleB, &orbitXScale, &orbitYScale})
        scale->SetAutoFit(1);
}

void GraphWnd_Orbit::FocusFirstPainter() {
    // The orbit comes first, so in view 5 it gets the focus; the signal painters follow when there
    // is no orbit painter.
    IGraph* first = orbitPainter   ? static_cast<IGraph*>(orbitPainter)
                    : timePainterA ? static_cast<IGraph*>(timePainterA)
                                   : static_cast<IGraph*>(timePainterB);
    if (first)
        first->setFocus();
}

// ======== Painters and their places ========

void GraphWnd_Orbit::SplitOrbitAB(const RECT& area, RECT& timeA, RECT& timeB, RECT& orbit) {
    // Halves are rounded down and counted from the area's own corner. An area from (0, 0) to (801,
    // 601) gives middleX 400 and middleY 300: A is 400 by 300, B below it 400 by 301, and the
    // orbit on the right 401 by 601. The parts meet without gap or overlap.
    const int middleX = area.left + (area.right - area.left) / 2;
    const int middleY = area.top + (area.bottom - area.top) / 2;
    timeA = RECT{area.left, area.top, middleX, middleY};
    timeB = RECT{area.left, middleY, middleX, area.bottom};
    orbit = RECT{middleX, area.top, area.right, area.bottom};
}

void GraphWnd_Orbit::CreatePainters() {
    // The painters of the previous view go first, so only those of the present view exist
    // afterwards.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    RECT a, b, o;
    switch (GetView()) {
    case 1:
        timePainterA = new CGraphOrbitTime(this, kTimePainterA);
        CreatePainterAt(timePainterA, area);
        break;
    case 2:
        timePainterB = new CGraphOrbitTime(this, kTimePainterB);
        CreatePainterAt(timePainterB, area);
        break;
    case 4:
        orbitPainter = new CGraphPolar(this, kOrbitPainter);
        CreatePainterAt(orbitPainter, area);
        break;
    case 5:
        SplitOrbitAB(area, a, b, o);
        timePainterA = new CGraphOrbitTime(this, kTimePainterA);
        CreatePainterAt(timePainterA, a);
        timePainterB = new CGraphOrbitTime(this, kTimePainterB);
        CreatePainterAt(timePainterB, b);
        orbitPainter = new CGraphPolar(this, kOrbitPainter);
        CreatePainterAt(orbitPainter, o);
        break;
    default:
        break;
    }
}

void GraphWnd_Orbit::PlacePainters() {
    const RECT area = GetPainterArea();
    if (GetView() == 5) {
        RECT a, b, o;
        SplitOrbitAB(area, a, b, o);
        MovePainterTo(timePainterA, a);
        MovePainterTo(timePainterB, b);
        MovePainterTo(orbitPainter, o);
        return;
    }
    // Outside view 5 CreatePainters makes a single painter, so all three can be given the whole
    // area without overlapping.
    MovePainterTo(timePainterA, area);
    MovePainterTo(timePainterB, area);
    MovePainterTo(orbitPainter, area);
}

void GraphWnd_Orbit::DestroyPainters() {
    OrbitGraphWnd::DestroyPainters();
    DestroyPainter(timePainterA);
    DestroyPainter(timePainterB);
}

std::vector<IGraph*> GraphWnd_Orbit::GetAllPainters() const {
    // Entries can be null, because the view decides which painters exist.
    return {orbitPainter, timePainterA, timePainterB};
}

IGraph* GraphWnd_Orbit::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // The first match wins, in the order A, B, orbit, so a signal line takes precedence over the
    // orbit when both hold the active record.
    if (timeLineA && timeLineA->IsActiveRecord())
        return timePainterA;
    if (timeLineB && timeLineB->IsActiveRecord())
        return timePainterB;
    if (orbitProvider && orbitProvider->IsActiveRecord())
        return orbitPainter;
    return nullptr;
}

COrbitTimeLine* GraphWnd_Orbit::GetPainterLine(IGraph* painter) const {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // The null test matters: in a view without this painter the member is null too, and a null
    // argument would otherwise match it.
    if (painter && painter == timePainterA)
        return timeLineA;
    if (painter && painter == timePainterB)
        return timeLineB;
    return nullptr;
}

bool GraphWnd_Orbit::IsOrbitPainter(IGraph* painter) const {
    return painter && painter == orbitPainter;
}

// ======== The painters' labels ========

int GraphWnd_Orbit::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (!buffer || !provider)
        return 0;
    // Both sides are compared as IDataProvider pointers, as the base part may lie at another
    // address than the whole object. The provider was tested above, so a line that is null cannot
    // match.
    COrbitTimeLine* line = provider == static_cast<IDataProvider*>(timeLineA)   ? timeLineA
                           : provider == static_cast<IDataProvider*>(timeLineB) ? timeLineB
                                                                                : nullptr;
    if (!line)
        return 0;
    for (CMovableLabel* label : *line->GetLabelList())
        list.push_back(label);
    return 1;
}

int GraphWnd_Orbit::GetSeriesMovables(IDataProvider* series, std::vector<IMovable*>& list) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (!buffer || !orbitProvider || series != static_cast<IDataProvider*>(orbitProvider))
        return 0;
    // Labels are appended to what the list already holds and stay with the provider. Having no
    // labels still returns 1.
    for (CMovableLabel* label : *orbitProvider->GetLabelList())
        list.push_back(label);
    return 1;
}

// ======== Update levels ========

int GraphWnd_Orbit::LoadGraphData() {
    // Held for the whole load, so others that take the lock see either the old set of providers or
    // the new one, not a mixture.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    ClearProviders();
    // No records is a success with all providers cleared; Prepare accepts the null pointers later.
    if (!buffer || !buffer->HasRecords())
        return 1;
    using OrbitWindowOps::TheOnly;
    std::vector<CProviderCellOrbit*> orbits;
    std::vector<COrbitTimeLine*> linesA, linesB;
    switch (GetView()) {
    case 1:
        buffer->GetShownLineA(linesA);
        timeLineA = TheOnly(linesA);
        return timeLineA ? 1 : 0;
    case 2:
        buffer->GetShownLineB(linesB);
        timeLineB = TheOnly(linesB);
        return timeLineB ? 1 : 0;
    case 4:
        buffer->GetShownOrbitProviders(orbits);
        orbitProvider = TheOnly(orbits);
        return orbitProvider ? 1 : 0;
    case 5: {
        // The single & is deliberate in effect: unlike && it runs all three calls even after one
        // has failed. The result reports only these calls; PrepareGraphData checks whether each
        // provider was found.
        const bool read = buffer->GetShownOrbitProviders(orbits) & buffer->GetShownLineA(linesA) &
                          buffer->GetShownLineB(linesB);
        orbitProvider = TheOnly(orbits);
        timeLineA = TheOnly(linesA);
        timeLineB = TheOnly(linesB);
        return read ? 1 : 0;
    }
    default:
        return 1;
    }
}

int GraphWnd_Orbit::PrepareGraphData() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    switch (GetView()) {
    case 1:
        return Prepare(timeLineA);
    case 2:
        return Prepare(timeLineB);
    case 4:
        return Prepare(orbitProvider);
    case 5:
        // If one of the three is missing, none is computed and the step still counts as done.
        if (!timeLineA || !timeLineB || !orbitProvider)
            return 1;
        // The evaluation stops at the first failure, so the orbit is prepared only after both
        // signals have succeeded.
        return Prepare(timeLineA) && Prepare(timeLineB) && Prepare(orbitProvider) ? 1 : 0;
    default:
        return 1;
    }
}

int GraphWnd_Orbit::DrawPainters() {
    switch (GetView()) {
    case 1:
        return timePainterA ? timePainterA->DrawContent() : 0;
    case 2:
        return timePainterB ? timePainterB->DrawContent() : 0;
    case 4:
        return orbitPainter ? orbitPainter->DrawContent() : 0;
    case 5:
        // Here an absent painter is skipped, while in the single views it gives 0. The first
        // painter that fails ends the drawing, and those after it are not drawn.
        for (IGraph* painter : {static_cast<IGraph*>(timePainterA), static_cast<IGraph*>(timePainterB),
                                static_cast<IGraph*>(orbitPainter)})
            if (painter && !painter->DrawContent())
                return 0;
        return 1;
    default:
        return 0;
    }
}
