/*
 * Runs the density window: it owns the record buffer, creates the painters for the current view
 * and feeds them providers and scales. View 1 shows one record, view 2 adds the trend, view 3 is
 * the waterfall. LoadGraphData collects the providers from the buffer, AssignPainterData fits the
 * scales and passes both to the painters, and DrawPainters draws. To have an axis fitted again, a
 * method sets its autoFit flag and requests an update; the next assignment computes the range and
 * clears the flag. The providers belong to the buffer's records, so painters must go before the
 * buffer does.
 */
#include "graphs/density/GraphWnd_Density.h"

#include "core/NiceNumbers.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/density/BufferDensity.h"
#include "graphs/density/GraphDensity.h"
#include "graphs/density/GraphDensityWaterfall.h"
#include "graphs/density/GraphNDensityStatic.h"
#include "graphs/density/ProviderDensity.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/SpectrumSetWndImpl.h"
#include "model/cells/GraphParams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;

// The value of the 1-2-5 sequence at or below (above) x > 0.
double Step125(double x, bool up) {
    // The value is split into a power of ten and a factor m: 37 gives decade 10 and m 3.7, hence
    // 20 downwards and 50 upwards. The small eps lets a value that lies on a step apart from
    // rounding, such as 0.2, stay there instead of moving to the next step.
    const double decade = std::pow(10.0, std::floor(std::log10(x)));
    static const double steps[] = {1, 2, 5, 10};
    const double m = x / decade;
    constexpr double eps = 1e-9;
    if (up) {
        for (double s : steps)
            if (m <= s * (1 + eps))
                return s * decade;
        return 10 * decade;
    }
    for (int i = 3; i >= 0; --i)
        if (m >= steps[i] * (1 - eps))
            return steps[i] * decade;
    return decade;
}

} // namespace

// Zero, negative, infinite and NaN values come back unchanged, as they have no decade to step
// from.
double LogAxisLowerBound(double x) {
    return x > 0 && std::isfinite(x) ? Step125(x, false) : x;
}

double LogAxisUpperBound(double x) {
    return x > 0 && std::isfinite(x) ? Step125(x, true) : x;
}

// The explicit instantiation compiles the template's members for this buffer type here, so other
// sources can link to them without including the Impl header.
template class SpectrumSetWnd<CBuffer_Density>;

GraphWnd_Density::GraphWnd_Density(GraphParams* params, I_Db* db) : SpectrumSetWnd(params, db) {
    takesNewCellTime = true;
    if (!params || !db)
        return;
    // These ranges start as 0 to 1 with autoFit set, so the first assignment of data replaces
    // them. Without params or db they are left alone.
    for (CScale* s : {&depthScale, &xScale, &yScale}) {
        s->SetRange(0, 1);
        s->autoFit = 1;
    }
    trendXScale.autoFit = 1;
    cursor.SetMode(0);
    cursor.SetPosition(-1.0, true);
}

GraphWnd_Density::~GraphWnd_Density() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters hold pointers to providers owned by the buffer's records, so they are destroyed
    // first.
    DestroyPainters();
    DeleteDataBuffer();
    unitScales.RemoveAll();
    trendYScales.clear();
    trendProviders.clear();
    waterfallProviders.clear();
}

int GraphWnd_Density::OnCreate() {
    const int result = SpectrumSetWnd::OnCreate();
    trendCursor.SetOwner(this);
    return result;
}

// ======== Buffer ========

void* GraphWnd_Density::CreateDataBuffer() {
    // A second call returns the existing buffer. A new one is given the addresses of the window's
    // abort flag and cursor, so it must be deleted before those members go.
    if (buffer)
        return buffer;
    buffer = new CBuffer_Density(db, params, &abortRequested, &cursor, this);
    xScale.autoFit = 1;
    // A logarithmic axis cannot show classes at or below 0.
    if (buffer->ActiveHasNonPositiveClasses() && buffer->GetAxisTypeX() == 4)
        buffer->SetAxisTypeX(1);
    return buffer;
}

void GraphWnd_Density::DeleteDataBuffer() {
    // The buffer and the provider pointers go under one lock, so a reader holding it cannot meet a
    // provider whose record is already deleted. The pointers are not owned here and are only
    // dropped.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    delete buffer;
    buffer = nullptr;
    activeProvider = nullptr;
    trendProviders.clear();
    waterfallProviders.clear();
}

int GraphWnd_Density::GetView() {
    return buffer ? buffer->GetViewType() : 1;
}

int GraphWnd_Density::GetWaterfallAxeZ() {
    return buffer ? buffer->GetWaterfallAxeZ() : 0;
}

// Setting the same kind again does nothing, which keeps a zoomed range. A new kind refits x
// because TidyXScale rounds the range differently for kind 4 than for the others.
void GraphWnd_Density::SetAxisTypeX(int type) {
    if (!buffer || buffer->GetAxisTypeX() == type)
        return;
    buffer->SetAxisTypeX(type);
    xScale.autoFit = 1;
    cursorBarRebuild = 1;
    RequestUpdate(2);
}

void GraphWnd_Density::SetAxisTypeY(int type) {
    if (!buffer || buffer->GetAxisTypeY() == type)
        return;
    buffer->SetAxisTypeY(type);
    yScale.autoFit = 1;
    cursorBarRebuild = 1;
    RequestUpdate(2);
}

// Requests no update itself, so the new fit appears with the next one. As in CreateDataBuffer,
// kind 4 gives way to 1 when the active record has classes at or below 0.
void GraphWnd_Density::ResetXScale() {
    xScale.autoFit = 1;
    if (buffer && buffer->ActiveHasNonPositiveClasses() && buffer->GetAxisTypeX() == 4)
        buffer->SetAxisTypeX(1);
}

// ======== Painters ========

void GraphWnd_Density::CreatePainters() {
    // Old painters go first, even when there is no buffer and no new ones follow. View 2 puts the
    // record in the first half and the trend in the second, an order that PlacePainters and
    // RenderPainters repeat.
    DestroyPainters();
    const RECT area = RECT::FromQRect(GetPaintersRect());
    if (!buffer)
        return;
    switch (GetView()) {
    case 2: {
        std::vector<RECT> halves;
        SplitRectIntoAreas(2, area, halves, 1);
        if (halves.size() != 2)
            return;
        densityPainter = new CGraphDensity(this, 1);
        densityPainter->Create(this, halves[0], kPaneStyle, 0);
        trendPainter = new CGraphNDensityStatic(this, 2);
        trendPainter->Create(this, halves[1], kPaneStyle, 0);
        break;
    }
    case 3:
        waterfallPainter = new CGraphDensityWaterfall(this, 3);
        waterfallPainter->Create(this, area, kPaneStyle, 0);
        break;
    default:
        densityPainter = new CGraphDensity(this, 1);
        densityPainter->Create(this, area, kPaneStyle, 0);
        break;
    }
}

// activePainter may point at one of the three, so it is cleared before they are deleted. The
// lambda takes each pointer by reference and nulls it, so a repeated call finds nothing to do.
void GraphWnd_Density::DestroyPainters() {
    activePainter = nullptr;
    auto destroy = [](auto*& painter) {
        if (!painter)
            return;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    };
    destroy(densityPainter);
    destroy(trendPainter);
    destroy(waterfallPainter);
}

void GraphWnd_Density::PlacePainters() {
    const QRect area = GetPaintersRect();
    switch (GetView()) {
    case 2: {
        std::vector<RECT> halves;
        SplitRectIntoAreas(2, RECT::FromQRect(area), halves, 1);
        if (halves.size() != 2)
            return;
        if (densityPainter)
            densityPainter->setGeometry(halves[0].ToQRect());
        if (trendPainter)
            trendPainter->setGeometry(halves[1].ToQRect());
        break;
    }
    case 3:
        if (waterfallPainter)
            waterfallPainter->setGeometry(area);
        break;
    default:
        if (densityPainter)
            densityPainter->setGeometry(area);
        break;
    }
}

// A painter counts as active only when it shows the active record; in view 3 one such record among
// the providers is enough. The trend painter is never returned.
IGraph* GraphWnd_Density::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetView();
    if (view == 1 || view == 2)
        return densityPainter && activeProvider && activeProvider->IsActiveRecord() ? densityPainter
                                                                                    : nullptr;
    if (view == 3 && waterfallPainter)
        for (CProviderDensityAmplitude* p : waterfallProviders)
            if (p && p->IsActiveRecord())
                return waterfallPainter;
    return nullptr;
}

// Unlike GetActivePainter, views 1 and 2 return the provider without asking whether it is the
// active record. The lock covers only the search; it is recursive, so a caller that goes on using
// the pointer can hold it around the call.
CProviderDensityAmplitude* GraphWnd_Density::GetActiveProvider() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetView();
    if (view == 1 || view == 2)
        return activeProvider;
    if (view == 3)
        for (CProviderDensityAmplitude* p : waterfallProviders)
            if (p && p->IsActiveRecord())
                return p;
    return nullptr;
}

CProviderDensityAmplitude* GraphWnd_Density::FindProviderOfPainter(IGraph* painter) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (!painter)
        return nullptr;
    if (painter == densityPainter)
        return activeProvider;
    if (painter == waterfallPainter)
        for (CProviderDensityAmplitude* p : waterfallProviders)
            if (p && p->IsActiveRecord())
                return p;
    return nullptr;
}

// In views 1 and 2 only the active provider is accepted. Its labels are appended to whatever the
// list already holds, and a provider without a label list still gives true.
bool GraphWnd_Density::GetProviderLabels(IDataProvider* provider, std::vector<IMovable*>& labels) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetView();
    if (view == 1 || view == 2) {
        if (!provider || provider != static_cast<IDataProvider*>(activeProvider))
            return false;
        if (std::vector<CMovableLabel*>* list = activeProvider->GetLabels())
            for (CMovableLabel* label : *list)
                labels.push_back(label);
        return true;
    }
    if (view == 3) {
        for (INTrendProvider* trend : trendProviders)
            if (provider && provider == static_cast<IDataProvider*>(trend))
                return true;
    }
    return false;
}

int GraphWnd_Density::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    return GetProviderLabels(provider, list) ? 1 : 0;
}

void GraphWnd_Density::RefreshPainters(bool now) {
    for (IGraph* painter : {static_cast<IGraph*>(densityPainter), static_cast<IGraph*>(trendPainter),
                            static_cast<IGraph*>(waterfallPainter)}) {
        if (!painter)
            continue;
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

// ======== Update levels ========

int GraphWnd_Density::LoadGraphData() {
    if (!buffer)
        return 0;
    // The GUI thread reads the providers while this runs on the worker: they are collected
    // aside and swapped in whole.
    CProviderDensityAmplitude* active = nullptr;
    std::vector<INTrendProvider*> trends;
    std::vector<CProviderDensityAmplitude*> shown;
    const int loaded = CollectProviders(active, trends, shown);
    // The lock is taken only now, so readers are not held up while records load. The exchange
    // happens whatever the result, so a failed load also replaces the former providers.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    activeProvider = active;
    trendProviders.swap(trends);
    waterfallProviders.swap(shown);
    return loaded;
}

int GraphWnd_Density::CollectProviders(CProviderDensityAmplitude*& active, std::vector<INTrendProvider*>& trends,
                                       std::vector<CProviderDensityAmplitude*>& shown) {
    // An empty buffer is a success with no providers; AssignPainterData then marks the painters as
    // having no data.
    if (!buffer->HasRecords())
        return 1;
    switch (GetView()) {
    case 1:
        // A missing active provider is not reported here; AssignPainterData finds it null and
        // returns 0.
        buffer->GetActiveProvider(active);
        return 1;
    case 2:
        if (!buffer->GetActiveProvider(active))
            return 0;
        return buffer->GetTrendProviders(trends) ? 1 : 0;
    case 3:
        if (!buffer->GetDisplayedProviders(shown))
            return 0;
        return shown.empty() ? 0 : 1;
    default:
        return 1;
    }
}

int GraphWnd_Density::PrepareGraphData() {
    const int view = GetView();
    if ((view == 1 || view == 2) && activeProvider)
        activeProvider->ReloadLabels();
    return 1;
}

// Widens the x range to round limits: with kind 4, a range of 3 to 700 becomes 2 to 1000. For
// other kinds a limit that does not come out finite keeps its old value. The range is set only if
// it is still ascending.
void GraphWnd_Density::TidyXScale() {
    if (!buffer)
        return;
    double low = xScale.from;
    double high = xScale.to;
    if (buffer->GetAxisTypeX() == 4) {
        low = LogAxisLowerBound(low);
        high = LogAxisUpperBound(high);
    } else {
        double out = low;
        NiceValueBelow(low, out);
        low = std::isfinite(out) ? out : low;
        out = high;
        NiceValueAbove(high, out);
        high = std::isfinite(out) ? out : high;
    }
    if (low < high)
        xScale.SetRange(low, high);
}

// Unites the x ranges of all trend series. One provider without a range, or an abort, fails the
// whole fit and leaves the scale untouched; the caller then keeps autoFit set for another try.
bool GraphWnd_Density::FitTrendXScale(CScale& scale) {
    if (trendProviders.empty())
        return false;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (INTrendProvider* provider : trendProviders) {
        CScale range;
        if (abortRequested || !provider || !provider->GetXRange(range))
            return false;
        low = std::min(low, range.from);
        high = std::max(high, range.to);
    }
    if (!(low < high)) {
        // A trend at a single x value gets one unit on either side: 5 becomes 4 to 6.
        if (low == high && low != DBL_MAX) {
            scale.SetRange(low - 1, high + 1);
            return true;
        }
        scale.SetRange(0, 1);
        return false;
    }
    scale.SetRange(low, high);
    return true;
}

// The margin is added as soon as one series is not a phase series; phase series alone keep their
// exact range. An empty list ends with 0 to 1 and false.
bool GraphWnd_Density::UniteTrendYRanges(CScale& scale) {
    double low = DBL_MAX;
    double high = -DBL_MAX;
    bool allPhase = !trendProviders.empty();
    for (INTrendProvider* provider : trendProviders) {
        CScale range;
        if (!provider || !provider->GetYRange(range))
            return false;
        low = std::min(low, range.from);
        high = std::max(high, range.to);
        if (!dynamic_cast<CNTrendProvider_Phase*>(provider))
            allPhase = false;
    }
    if (low > high) {
        scale.SetRange(0, 1);
        return false;
    }
    scale.SetRange(low, high);
    if (!allPhase)
        scale.SetRangeWithMargin(0, DBL_MAX);
    return true;
}

bool GraphWnd_Density::UpdateTrendScales() {
    k220::PhysicalUnit unit{};
    if (buffer && GetView() == 2)
        buffer->GetTrendUnit(unit, nullptr);
    // Emptied first, so no scale of an earlier unit remains, not even when the ranges cannot be
    // united. The y range is computed at every call, regardless of autoFit.
    unitScales.RemoveAll();
    CScale range;
    if (!UniteTrendYRanges(range))
        return false;
    range.autoFit = 0;
    unitScales.SetScaleForUnit(unit, range, false);
    unitScales.SetAutoFitForUnit(unit, 0);
    return true;
}

int GraphWnd_Density::AssignPainterData() {
    if (!buffer)
        return 0;
    // This decides what a missing provider means: with no records in the buffer the painters are
    // marked as having no data and the result is 1; with records present the result is 0.
    const bool empty = !buffer->HasRecords();
    const int view = GetView();
    // Both callers have checked densityPainter and activeProvider, which are used here unchecked.
    // The x range covers the records of the first vector, so it still fits when another of them
    // becomes current; y comes from the active record alone. Only a freshly fitted x range is
    // rounded; one set otherwise keeps its limits.
    auto fitDensityScales = [this]() -> bool {
        if (xScale.autoFit) {
            if (!buffer->GetValueRange(xScale))
                return false;
            xScale.autoFit = 0;
            TidyXScale();
        }
        if (yScale.autoFit) {
            activeProvider->GetYRange(yScale);
            yScale.autoFit = 0;
        }
        densityPainter->SetNoData(false);
        densityPainter->SetProvider(activeProvider);
        densityPainter->SetPainterScales(&xScale, &yScale);
        densityPainter->SetGraphView(GetViewParams());
        densityPainter->SetCursor(&cursor);
        return true;
    };
    if (view == 1) {
        if (!densityPainter)
            return 0;
        if (!activeProvider) {
            densityPainter->SetProvider(nullptr);
            densityPainter->SetNoData(empty);
            return empty ? 1 : 0;
        }
        densityPainter->SetAbortFlag(&abortRequested);
        return fitDensityScales() ? 1 : 0;
    }
    if (view == 2) {
        if (!densityPainter || !trendPainter)
            return 0;
        if (!activeProvider || trendProviders.empty()) {
            densityPainter->SetProvider(activeProvider);
            densityPainter->SetNoData(empty);
            trendPainter->ClearProviders();
            trendPainter->SetNoData(empty);
            return empty ? 1 : 0;
        }
        densityPainter->SetAbortFlag(&abortRequested);
        trendPainter->SetAbortFlag(&abortRequested);
        if (!fitDensityScales())
            return 0;
        if (trendXScale.autoFit) {
            if (!FitTrendXScale(trendXScale))
                return 0;
            trendXScale.autoFit = 0;
        }
        if (!UpdateTrendScales())
            return 0;
        trendPainter->SetNoData(false);
        // Emptied before adding, or each update would add the same series again.
        trendPainter->ClearProviders();
        for (INTrendProvider* provider : trendProviders)
            trendPainter->AddProvider(provider);
        trendPainter->SetScales(&trendXScale, &unitScales, nullptr);
        trendPainter->SetGraphView(GetViewParams());
        trendPainter->SetCursor(&trendCursor);
        // The trend cursor follows the active record: the first active series is searched for the
        // record's time and the cursor moves to that point's x. If no point is found, the cursor
        // keeps its position.
        if (activeProvider->IsActiveRecord()) {
            trendCursor.SetMode(1);
            for (INTrendProvider* provider : trendProviders) {
                if (!provider || !provider->IsActiveSeries())
                    continue;
                NTrendPoint point{};
                int index = -1;
                if (provider->FindPointByTime(activeProvider->GetRecordTime(), point, index))
                    trendCursor.SetPosition(point.x, false);
                break;
            }
        }
        return 1;
    }
    if (view == 3) {
        if (!waterfallPainter)
            return 0;
        if (waterfallProviders.empty()) {
            waterfallPainter->SetProviders({});
            waterfallPainter->SetNoData(empty);
            return empty ? 1 : 0;
        }
        waterfallPainter->SetAbortFlag(&abortRequested);
        // A provider without a range is skipped here, unlike in the trend fits: ranges of 1 to 50
        // and 4 to 200 give 1 to 200 even if a third record has none. A failure leaves autoFit
        // set, so the next assignment tries again.
        auto unite = [this](CScale& scale, bool x) -> bool {
            double low = DBL_MAX;
            double high = -DBL_MAX;
            for (CProviderDensityAmplitude* provider : waterfallProviders) {
                if (abortRequested)
                    return false;
                CScale range;
                if (!provider || !(x ? provider->FitXRange(range) : provider->FitYRange(range)))
                    continue;
                low = std::min(low, range.from);
                high = std::max(high, range.to);
            }
            if (!(low < high))
                return false;
            scale.SetRange(low, high);
            scale.autoFit = 0;
            return true;
        };
        if (xScale.autoFit && !unite(xScale, true))
            return 0;
        if (yScale.autoFit && !unite(yScale, false))
            return 0;
        if (depthScale.autoFit) {
            double first = 0;
            double last = 0;
            waterfallProviders.front()->GetZValue(first);
            waterfallProviders.back()->GetZValue(last);
            // From the front record to the back one, reversed for a descending order: the
            // painter puts the scale's from at the plot's corner, where its axes stand.
            depthScale.SetRange(first, last);
            depthScale.autoFit = 0;
        }
        waterfallPainter->SetNoData(false);
        waterfallPainter->SetProviders(waterfallProviders);
        waterfallPainter->SetScales(&xScale, &yScale, &depthScale);
        waterfallPainter->SetGraphView(GetViewParams());
        waterfallPainter->SetCursor(&cursor);
        return 1;
    }
    return empty ? 1 : 0;
}

int GraphWnd_Density::DrawPainters() {
    // Stops at the first painter that fails, so the ones after it are not drawn.
    for (IGraph* painter : {static_cast<IGraph*>(densityPainter), static_cast<IGraph*>(trendPainter),
                            static_cast<IGraph*>(waterfallPainter)})
        if (painter && !painter->DrawContent())
            return 0;
    return 1;
}

void GraphWnd_Density::DrawPainterOverlays() {
    for (IGraph* painter : {static_cast<IGraph*>(densityPainter), static_cast<IGraph*>(trendPainter),
                            static_cast<IGraph*>(waterfallPainter)})
        if (painter)
            painter->RedrawOverlays();
}

void GraphWnd_Density::DrawExtras() {
    if (waterfallPainter)
        waterfallPainter->RedrawFinalPass();
}

// ======== Views ========

int GraphWnd_Density::ValidateViewMode() {
    // The waterfall needs several records and falls back to view 1 without them; a stored view 2
    // is left as it is.
    if (buffer && buffer->GetViewType() == 3 && !buffer->HasSeveralRecords())
        buffer->SetViewType(1);
    return buffer ? 1 : 0;
}

void GraphWnd_Density::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    if (!buffer)
        return;
    items.push_back({g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29});
    if (buffer->HasSeveralRecords()) {
        items.push_back({g_strGraphViewType.AmplitudeTrend, 2, ID_VIEW_AMPLITUDE_TREND, 29});
        items.push_back({g_strGraphViewType.Waterfall, 3, ID_VIEW_WATERFALL, 29});
    }
}

void GraphWnd_Density::SetDisplayMode(int view) {
    if (!buffer || view == GetView())
        return;
    FitYScaleUnlessKept();
    ChangeViewType(view);
}

bool GraphWnd_Density::ChangeViewType(int view) {
    // A pending update must end before the painters it uses are replaced. The new type is stored
    // next, because CreatePainters picks the painters from GetView.
    FinishPendingUpdate();
    buffer->SetViewType(view);
    if (!PrepareCursorBar(cursor.GetMode()))
        return false;
    CreatePainters();
    RefreshPainters(true);
    const int current = GetView();
    FitYScaleUnlessKept();
    // View 1 leaves the trend and depth scales unfitted, so entering a view that uses them asks
    // for a new fit.
    if (current == 2) {
        trendXScale.autoFit = 1;
        for (CScale& s : trendYScales)
            s.autoFit = 1;
        unitScales.SetAutoFitAll(1);
    } else if (current == 3) {
        depthScale.autoFit = 1;
    }
    if (densityPainter)
        densityPainter->setFocus();
    else if (waterfallPainter)
        waterfallPainter->setFocus();
    RequestUpdate(2);
    return true;
}

int GraphWnd_Density::ReloadData(int reload, int fit) {
    WaitForPendingUpdate();
    // The painters go before the records are released, because they hold the records' providers.
    // The reload flag rebuilds the record vectors, while fit only decides whether the axes are
    // fitted again.
    DestroyPainters();
    if (reload && buffer) {
        buffer->Clear();
        buffer->CreateRecordVectors();
    }
    cursorBarRebuild = 0;
    if (cursorBar)
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (fit) {
        for (CScale* s : {&xScale, &yScale, &trendXScale, &depthScale})
            s->autoFit = 1;
    }
    if (HasFocus()) {
        if (densityPainter)
            densityPainter->setFocus();
        else if (waterfallPainter)
            waterfallPainter->setFocus();
    }
    RequestUpdate(2);
    return 1;
}

void GraphWnd_Density::AutoScale() {
    if (GraphView* view = GetViewParams())
        view->ScaleType = 1;
    // The trend's y scale is not in the list, since UpdateTrendScales unites it anew at each
    // assignment.
    for (CScale* s : {&xScale, &yScale, &trendXScale, &depthScale})
        s->autoFit = 1;
    RequestUpdate(3);
}

void GraphWnd_Density::SetShowMarks(bool show) {
    if (buffer)
        buffer->SetDisplayUserLabel(show ? 1 : 0);
    RequestUpdate(2);
}

bool GraphWnd_Density::GetShowMarks() const {
    return buffer && buffer->GetDisplayUserLabel() != 0;
}

// ======== Records and texts ========

bool GraphWnd_Density::GetSeriesLabel(int, QString*) {
    return false;
}

QString GraphWnd_Density::GetPainterCaption(IGraph*) {
    return QString();
}

// ======== Output ========

void GraphWnd_Density::RenderPainters(Dc* dc, const RECT& area) {
    // Uses the painters that already exist and creates none. View 2 splits the given area, not the
    // window's, and draws nothing unless both halves and both painters are there.
    const int view = GetView();
    if (view == 2) {
        std::vector<RECT> halves;
        SplitRectIntoAreas(2, area, halves, 0);
        if (halves.size() == 2 && densityPainter && trendPainter) {
            densityPainter->RenderToDC(dc, &halves[0]);
            trendPainter->RenderToDC(dc, &halves[1]);
        }
    } else if (view == 3) {
        if (waterfallPainter)
            waterfallPainter->RenderToDC(dc, &area);
    } else if (densityPainter) {
        densityPainter->RenderToDC(dc, &area);
    }
}
