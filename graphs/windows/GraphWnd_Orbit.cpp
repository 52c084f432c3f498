#include "graphs/windows/GraphWnd_Orbit.h"

#include "core/ValueText.h"
#include "core/texts/StrCursors.h"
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

// Painters are children that clip their own children (WS_CLIPCHILDREN).
constexpr uint32_t kPaneStyle = WS_CHILD | WS_VISIBLE | 0x02000000u;

// A provider is taken only when the buffer lists exactly one.
template <class P> P* TheOnly(const std::vector<P*>& list) {
    return list.size() == 1 ? list.front() : nullptr;
}

// Computes the provider's data and, while user labels are shown, reads its labels.
template <class P> int Prepare(P* provider) {
    if (!provider)
        return 1;
    if (!provider->EnsureData())
        return 0;
    provider->RebuildLabels();
    return 1;
}

} // namespace

// ======== Construction ========

GraphWnd_Orbit::GraphWnd_Orbit(GraphParams* graphParams, I_Db* database) : IGraphWnd(graphParams, database) {
    cursor.SetPosition(0, false);
    for (CScale* scale : {&timeScale, &amplitudeScaleA, &amplitudeScaleB, &orbitXScale, &orbitYScale}) {
        scale->SetRange(-1.0, 1.0);
        scale->SetAutoFit(1);
    }
    cursorBar = std::make_unique<CCursorbar>();
}

GraphWnd_Orbit::~GraphWnd_Orbit() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    DestroyPainters();
    DeleteDataBuffer();
    cursor.SetOwner(nullptr);
}

int GraphWnd_Orbit::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

CCursorbar* GraphWnd_Orbit::GetCursorbar() {
    if (!cursorBar)
        cursorBar = std::make_unique<CCursorbar>();
    return static_cast<CCursorbar*>(cursorBar.get());
}

// ======== Buffer and simple answers ========

void* GraphWnd_Orbit::CreateDataBuffer() {
    if (!buffer && params && db)
        buffer = new (std::nothrow) CBuffer_Orbit(db, params, &abortRequested, &cursor, this);
    return buffer;
}

void GraphWnd_Orbit::DeleteDataBuffer() {
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        orbitProvider = nullptr;
        timeLineA = timeLineB = nullptr;
    }
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Orbit::UsesDataCell(CDataCell* cell) const {
    return OrbitWindowOps::UsesDataCell(buffer, cell);
}

bool GraphWnd_Orbit::GetMaxSeverity(int* out) {
    return OrbitWindowOps::GetWorstSeverity(buffer, out);
}

CDataCell* GraphWnd_Orbit::GetActiveDataCell() const {
    return OrbitWindowOps::GetActiveDataCell(buffer);
}

bool GraphWnd_Orbit::HasData() const {
    return buffer && buffer->HasRecords();
}

GraphView* GraphWnd_Orbit::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

int GraphWnd_Orbit::GetCurrentRecords(std::vector<int>& records) {
    return OrbitWindowOps::GetRecordIds(buffer, records);
}

void GraphWnd_Orbit::GetCaptionTexts(QString* title, QString* subtitle) {
    OrbitWindowOps::GetTitleTexts(buffer, title, subtitle);
}

k220::PhysicalUnit GraphWnd_Orbit::GetDisplayUnit() const {
    return OrbitWindowOps::GetDisplayUnit(buffer);
}

void GraphWnd_Orbit::SetGridLines(int mode) {
    OrbitWindowOps::SetGridType(GetViewParams(), mode);
    TryRequestUpdate(2);
}

int GraphWnd_Orbit::WriteGraphParams() {
    return OrbitWindowOps::SaveViewToCell(buffer, params);
}

int GraphWnd_Orbit::CheckForNewData(int reload) {
    return OrbitWindowOps::RefreshIfNewData(buffer, [this, reload] { ReloadData(reload, 1); });
}

int GraphWnd_Orbit::IsInteractiveView() {
    return GetView() == 4 ? 1 : 0;
}

int GraphWnd_Orbit::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    return 1;
}

bool GraphWnd_Orbit::HasCursor() const {
    return cursor.GetMode() >= 1 && cursor.GetMode() <= 10;
}

int GraphWnd_Orbit::UpdateCursorBar() {
    const int changed = OrbitWindowOps::UpdateCursorBarItems(this);
    if (QThread::currentThread() != thread() || !cursorBar || !cursorBar->Exists())
        return changed;
    // The orbit point at the cursor, read as the cursor draws it (the items look up a point by
    // key, which the orbit does not give without copying all its points once more).
    const std::vector<ICurbarItem*>& items = GetCursorbar()->GetItems();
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
        if (value->valueText != text) {
            value->valueText = text;
            value->update();
        }
    }
    return 1;
}

int GraphWnd_Orbit::OnCursorBarEdited(double) {
    FinishPendingUpdate();
    if (buffer && HasCursor() && g_UserGlobalSettings.LockCursor)
        AlignCursor();
    return 1;
}

// ======== Views ========

int GraphWnd_Orbit::GetView() const {
    return buffer ? buffer->GetViewType() : 4;
}

void GraphWnd_Orbit::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    items.push_back({g_strGraphViewType.SignalA, 1, ID_VIEW_TIME_A, 29});
    items.push_back({g_strGraphViewType.SignalB, 2, ID_VIEW_TIME_B, 29});
    items.push_back({g_strGraphViewType.Orbit, 4, ID_VIEW_ORBIT, 29});
    items.push_back({g_strGraphViewType.OrbitAB, 5, ID_VIEW_ORBIT_AB, 29});
}

void GraphWnd_Orbit::SetDisplayMode(int view) {
    if (buffer && view != GetView())
        ApplyViewType(view);
}

void GraphWnd_Orbit::ResetAllScales() {
    for (CScale* scale : {&timeScale, &amplitudeScaleA, &amplitudeScaleB, &orbitXScale, &orbitYScale})
        scale->SetAutoFit(1);
}

void GraphWnd_Orbit::ResetScalesForRecord() {
    if (!OrbitWindowOps::IsFixedScaleType(GetViewParams()))
        ResetAllScales();
}

int GraphWnd_Orbit::ApplyViewType(int view) {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    buffer->SetViewType(view);
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (HasCursor()) {
        if (!(cursorBar && cursorBar->Exists()) && !GetCursorbar()->Create(this, nullptr))
            return 0;
    } else if (cursorBar && cursorBar->Exists() && !cursorBar->Destroy()) {
        return 0;
    }
    CreatePainters();
    RefreshPainters(true);
    ResetScalesForRecord();
    FocusFirstPainter();
    TryRequestUpdate(2);
    return 1;
}

void GraphWnd_Orbit::FocusFirstPainter() {
    IGraph* first = orbitPainter   ? static_cast<IGraph*>(orbitPainter)
                    : timePainterA ? static_cast<IGraph*>(timePainterA)
                                   : static_cast<IGraph*>(timePainterB);
    if (first)
        first->setFocus();
}

int GraphWnd_Orbit::ReloadData(int reload, int fit) {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    DestroyPainters();
    if (reload) {
        {
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            orbitProvider = nullptr;
            timeLineA = timeLineB = nullptr;
        }
        buffer->ReloadRecords();
    }
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (fit)
        ResetAllScales();
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

// ======== Painters and their places ========

IGraphWnd::RECT GraphWnd_Orbit::GetPainterArea() const {
    RECT rect = GetClientRect();
    if (cursorBar && cursorBar->Exists())
        rect.top += cursorBar->GetHeight();
    return rect;
}

void GraphWnd_Orbit::SplitOrbitAB(const RECT& area, RECT& timeA, RECT& timeB, RECT& orbit) {
    const int middleX = area.left + (area.right - area.left) / 2;
    const int middleY = area.top + (area.bottom - area.top) / 2;
    timeA = RECT{area.left, area.top, middleX, middleY};
    timeB = RECT{area.left, middleY, middleX, area.bottom};
    orbit = RECT{middleX, area.top, area.right, area.bottom};
}

void GraphWnd_Orbit::CreatePainters() {
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    const auto place = [this](IGraph* painter, const RECT& r) {
        painter->Create(this, RECT{}, kPaneStyle, 0);
        painter->setGeometry(ClientToWidget(QRect(r.left, r.top, r.Width(), r.Height())));
    };
    RECT a, b, o;
    switch (GetView()) {
    case 1:
        timePainterA = new CGraphOrbitTime(this, kTimePainterA);
        place(timePainterA, area);
        break;
    case 2:
        timePainterB = new CGraphOrbitTime(this, kTimePainterB);
        place(timePainterB, area);
        break;
    case 4:
        orbitPainter = new CGraphPolar(this, kOrbitPainter);
        place(orbitPainter, area);
        break;
    case 5:
        SplitOrbitAB(area, a, b, o);
        timePainterA = new CGraphOrbitTime(this, kTimePainterA);
        place(timePainterA, a);
        timePainterB = new CGraphOrbitTime(this, kTimePainterB);
        place(timePainterB, b);
        orbitPainter = new CGraphPolar(this, kOrbitPainter);
        place(orbitPainter, o);
        break;
    default:
        break;
    }
}

void GraphWnd_Orbit::PlacePainters() {
    const RECT area = GetPainterArea();
    const auto move = [this](IGraph* painter, const RECT& r) {
        if (painter)
            painter->setGeometry(ClientToWidget(QRect(r.left, r.top, r.Width(), r.Height())));
    };
    if (GetView() == 5) {
        RECT a, b, o;
        SplitOrbitAB(area, a, b, o);
        move(timePainterA, a);
        move(timePainterB, b);
        move(orbitPainter, o);
        return;
    }
    move(timePainterA, area);
    move(timePainterB, area);
    move(orbitPainter, area);
}

void GraphWnd_Orbit::DestroyPainters() {
    commandPainter = nullptr;
    const auto destroy = [this](auto*& painter) {
        if (!painter)
            return;
        if (activePainter == painter)
            activePainter = nullptr;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    };
    destroy(orbitPainter);
    destroy(timePainterA);
    destroy(timePainterB);
}

void GraphWnd_Orbit::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Orbit::RefreshPainters(bool now) {
    for (IGraph* painter : {static_cast<IGraph*>(orbitPainter), static_cast<IGraph*>(timePainterA),
                            static_cast<IGraph*>(timePainterB)}) {
        if (!painter)
            continue;
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

IGraph* GraphWnd_Orbit::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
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
    for (CMovableLabel* label : *orbitProvider->GetLabelList())
        list.push_back(label);
    return 1;
}

// ======== Update levels ========

int GraphWnd_Orbit::LoadGraphData() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    orbitProvider = nullptr;
    timeLineA = timeLineB = nullptr;
    if (!buffer || !buffer->HasRecords())
        return 1;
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
        if (!timeLineA || !timeLineB || !orbitProvider)
            return 1;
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
        for (IGraph* painter : {static_cast<IGraph*>(timePainterA), static_cast<IGraph*>(timePainterB),
                                static_cast<IGraph*>(orbitPainter)})
            if (painter && !painter->DrawContent())
                return 0;
        return 1;
    default:
        return 0;
    }
}

void GraphWnd_Orbit::DrawPainterOverlays() {
    for (IGraph* painter : {static_cast<IGraph*>(orbitPainter), static_cast<IGraph*>(timePainterA),
                            static_cast<IGraph*>(timePainterB)})
        if (painter)
            painter->RedrawOverlays();
}

// ======== Records ========

void GraphWnd_Orbit::SetCursorValue(double time) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SelectRecordNearestTime(time);
    PostRefresh();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    ResetScalesForRecord();
    const int view = GetView();
    if (view == 1 || view == 2 || view == 4 || view == 5)
        TryRequestUpdate(2);
}

bool GraphWnd_Orbit::GetCursorValue(double* out) const {
    return OrbitWindowOps::GetCursorValue(buffer, out);
}

bool GraphWnd_Orbit::GetCursorRecordInfo(int* recordId, double* speed, double* time) {
    return OrbitWindowOps::GetActiveRecordInfo(buffer, recordId, speed, time);
}

int GraphWnd_Orbit::AlignTime() {
    double time = 0.0;
    const bool has = GetCursorValue(&time);
    return OrbitWindowOps::PassRecordTime(this, has, time);
}

void GraphWnd_Orbit::AlignCursor() {
    OrbitWindowOps::ShareCursor(this, cursor);
}
