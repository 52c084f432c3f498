// The trend painters against a bare painter, into 1200 x 600 on the offscreen platform:
// (1) CGraphNStatic with one series of 1,000,000 points (a gap every 10,000 and a range point
// every 50,000) over its whole time range, the painter's DrawContent and RedrawOverlays against
// QPainter::drawPolyline of the same points through the painter's own transforms on an image
// of the same size; (2) CGraphStatic with one IProviderTrend of the same points, the same way.
// Medians of the runs, in turn; ratio = painter / bare (goal: at most 2 each).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"

#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/ProgramTime.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphStatic.h"
#include "model/cells/CellXml.h"
#include "platform/LogFont.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

// A value a minute from 2024 on, in program time.
double StartTime() {
    // The zeroed fields leave the time of day at midnight. wMonth and wDay count from 1, so both
    // have to be set for a valid date.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 1;
    st.wDay = 1;
    return SystemTimeToMs(st);
}
// Set during static initialization, before main runs. The trend and the fixtures that read it are
// built later, inside the benchmarks.
const double kStart = StartTime();

// 1,000,000 points a minute apart span about 694 days, with 100 gaps and 20 range points among
// them.
constexpr int kPoints = 1000000;
constexpr int kGapEvery = 10000;
constexpr int kRangeEvery = 50000;
constexpr double kStepMs = 60000.0;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// An overall-value trend held in memory: a slow rise with a daily swing, lent under its lock
// as the cells' series are.
class MemoryTrend : public INTrendProvider {
public:
    // Fills the series once; nothing changes m_Points afterwards, which is what lets LendPoints
    // and Points hand out the storage itself.
    MemoryTrend() : m_Points(size_t(kPoints)) {
        for (int i = 0; i < kPoints; ++i) {
            NTrendPoint& p = m_Points[size_t(i)];
            p = NTrendPoint{};
            // x and z hold the same time. The fixtures place the bare polyline by z, so the two
            // have to agree for both sides to draw over the same times.
            p.x = p.z = kStart + i * kStepMs;
            p.speed = p.surfaceSpeed = DBL_MAX;
            p.severity = -1;
            // The rise adds 2 over the whole series, the sine has a period of 1,440 points (one
            // day) and an amplitude of 1, and the ripple adds 0.2. Values run from about 0.8 to
            // 5.2, so the last peaks pass just over the 0 to 5 scale of the fixtures.
            p.SetY(2 + 0.000002 * i + std::sin(i * 2 * M_PI / 1440.0) + 0.2 * std::sin(i * 0.37));
            // DBL_MAX as the value marks a gap. The first is at index 9,999 and the last at
            // 999,999, the final point of the series.
            if (i % kGapEvery == kGapEvery - 1)
                p.SetY(DBL_MAX);
            // Range points sit at 25,000, 75,000 and so on. Those indices leave 5,000 when divided
            // by kGapEvery, so a range point never falls on a gap and p.y is a real value here.
            // The pair covers half a step in time, 30,000 ms, and so ends before the next point.
            if (i % kRangeEvery == kRangeEvery / 2) {
                p.SetPair(true);
                p.SetXPair(p.x, p.x + kStepMs / 2);
                p.SetZPair(p.z, p.z + kStepMs / 2);
                p.SetYPair(p.y - 0.5, p.y + 0.5);
            }
        }
    }
    // A borrowing caller gets true with its vector left untouched and is expected to read through
    // LendPoints; other callers get a full copy made under the lock.
    bool GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale*) override {
        if (!borrow) {
            std::lock_guard lock(m_Lock);
            points = m_Points;
        }
        return true;
    }
    int GetPointCount() override { return kPoints; }
    // The mutex is recursive so that a thread already holding it can still call GetPointData,
    // which locks it again.
    std::recursive_mutex* GetPointLock() override { return &m_Lock; }
    // Takes no lock itself. The pointer stays good for as long as this object lives.
    const NTrendPoint* LendPoints(int& count) override {
        count = int(m_Points.size());
        return m_Points.data();
    }
    bool Validate() override { return true; }
    int GetXAxisKind() override { return 1; }
    // Writes the unit to the caller's variable and returns the same value. It has to be the unit
    // that the fixture gives a scale to.
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override { return unit = k220::UnitMmPerS; }
    const std::vector<NTrendPoint>& Points() const { return m_Points; }

private:
    std::vector<NTrendPoint> m_Points;
    std::recursive_mutex m_Lock;
};

// The graph style with its axis font and a light grid, as the program sets them up.
void PinStyle() {
    LOGFONTW font{};
    // A negative lfHeight asks for the character height, without the internal leading, where a
    // positive one would mean the cell height.
    font.lfHeight = -12;
    font.lfWeight = 400;
    platform::SetLogFontFaceName(font, QStringLiteral("Liberation Sans"));
    g_GraphStyleSet.SetAxis(0, font);
    // The three colour bytes are equal, so this grey is the same in RGB and BGR order.
    g_GraphStyleSet.SetGrid(0xBEBEBE);
}

// Owns all that the painter is given by address: the trend, the scales, the units and the view.
// They must stay in place while the painter lives, so a fixture must not be copied or moved.
struct NStaticFixture {
    NStaticFixture() {
        PinStyle();
        painter = painterbench::CreateOnHost<CGraphNStatic>(host, &owner, IGraphWnd::kGraphWndStatic2, 0,
                                                            kWidth, kHeight);
        view.Grid = 4;
        units.SetScaleForUnit(k220::UnitMmPerS, CScale(0, 5), false);
        painter->AddProvider(&trend);
        painter->SetScales(&x, &units, nullptr);
        painter->SetGraphView(&view);
        // A first draw outside the timed runs. It comes before the transforms are fetched, so that
        // they belong to the scales and size set above; a failure leaves ok false and points
        // empty.
        ok = painter->DrawContent() == 1 && painter->GetErrorKind() == 0;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ok = ok && painter->GetTransforms(&tx, &ty) == 1;
        if (!ok)
            return;
        // Transforming and rounding to pixels is done once here, so that the timed baseline does
        // nothing but draw.
        points.reserve(trend.Points().size());
        for (const NTrendPoint& p : trend.Points())
            points.emplace_back(int(std::lround(tx->Transform(p.z))), int(std::lround(ty->Transform(p.y))));
    }
    // Runs before the members are destroyed, so the painter goes while its host, trend and scales
    // still exist.
    ~NStaticFixture() { painterbench::Destroy(painter, owner); }

    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphNStatic* painter = nullptr;
    MemoryTrend trend;
    // Ends on the last point, 999,999 steps after the first, not 1,000,000.
    CScale x{kStart, kStart + (kPoints - 1) * kStepMs};
    CNUnitScales units;
    GraphView view;
    std::vector<QPoint> points;
    bool ok = false;
};

double NStaticPainter(NStaticFixture& f) {
    return painterbench::TimeDraw(f.painter);
}

double NStaticBare(NStaticFixture& f) {
    return painterbench::TimeOnWhiteImage(
        kWidth, kHeight, [&](QPainter& p) { p.drawPolyline(f.points.data(), int(f.points.size())); });
}

void BM_NStaticAgainstBarePolyline(benchmark::State& state) {
    NStaticFixture f;
    benchtime::MedianRatio(state, f, &NStaticPainter, &NStaticBare, "TrendPainterBench CGraphNStatic", 2.0);
}
BENCHMARK(BM_NStaticAgainstBarePolyline)->Iterations(15)->Unit(benchmark::kMillisecond);

// The older static trend's series over the same points.
class MemoryProviderTrend : public IProviderTrend {
public:
    // Keeps a reference, not a copy, so the vector passed in must outlive this object.
    explicit MemoryProviderTrend(const std::vector<NTrendPoint>& points) : m_Points(points) {}
    // Copies the whole series into the caller's vector on each call, in contrast to the lending of
    // MemoryTrend.
    int GetPoints(std::vector<NTrendPoint>& points) override {
        points = m_Points;
        return 1;
    }
    k220::PhysicalUnit GetUnit() override { return k220::UnitMmPerS; }
    bool IsCurrent() override { return true; }

private:
    const std::vector<NTrendPoint>& m_Points;
};

struct StaticFixture {
    // series refers to the points inside trend, so trend must be declared before it: members are
    // built in order of declaration.
    StaticFixture() : series(trend.Points()) {
        PinStyle();
        painter = painterbench::CreateOnHost<CGraphStatic>(host, &owner, IGraphWnd::kGraphWndStatic, 0,
                                                           kWidth, kHeight);
        view.Grid = 4;
        view.SpecAxeTypeY = 1;
        // The painter gets the addresses of both vectors, so they are filled first. Provider 0 and
        // scale 0 belong together, and 0 is also the active provider.
        providers.push_back(&series);
        yScales.push_back(&y);
        painter->SetProviders(&providers);
        painter->SetScales(&x, &yScales);
        painter->SetActiveProvider(0);
        painter->SetGraphView(&view);
        ok = painter->DrawContent() == 1 && painter->GetErrorKind() == 0;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ok = ok && painter->GetTransforms(&tx, &ty) == 1 && tx && ty;
        if (!ok)
            return;
        points.reserve(trend.Points().size());
        for (const NTrendPoint& p : trend.Points())
            points.emplace_back(int(std::lround(tx->Transform(p.z))), int(std::lround(ty->Transform(p.y))));
    }
    ~StaticFixture() { painterbench::Destroy(painter, owner); }

    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphStatic* painter = nullptr;
    MemoryTrend trend;
    MemoryProviderTrend series;
    std::vector<IProviderTrend*> providers;
    CScale x{kStart, kStart + (kPoints - 1) * kStepMs};
    CScale y{0, 5};
    std::vector<CScale*> yScales;
    GraphView view;
    std::vector<QPoint> points;
    bool ok = false;
};

double StaticPainter(StaticFixture& f) {
    return painterbench::TimeDraw(f.painter);
}

double StaticBare(StaticFixture& f) {
    return painterbench::TimeOnWhiteImage(
        kWidth, kHeight, [&](QPainter& p) { p.drawPolyline(f.points.data(), int(f.points.size())); });
}

void BM_StaticAgainstBarePolyline(benchmark::State& state) {
    StaticFixture f;
    benchtime::MedianRatio(state, f, &StaticPainter, &StaticBare, "TrendPainterBench CGraphStatic", 2.0);
}
BENCHMARK(BM_StaticAgainstBarePolyline)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
