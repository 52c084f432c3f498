// The N-trend buffer of an amplitude-phase cell on a real database file with 100,000 stored
// values with speeds: building the buffer, collecting its amplitude, phase, speed, amplitude
// over speed and phase over speed series and asking each for its points (the read, the
// conversion into the display unit and the builds of the five series), against reading the
// same values through the cell's static-data reader and filling the same five point arrays
// in plain loops. Goal <= 2.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "controls/TrendPoint.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kValues = 100000;

// ok becomes true only at the end of the constructor; each early return leaves it false, and the
// benchmark then skips.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellStatic* cell = nullptr;
    GraphParams params;
    bool ok = false;

    Fixture() {
        benchdb::EnsureCoreApp();
        // This has to come before the file is made, so that the schema work there calls the empty
        // function instead of a pause.
        SetSchemaPauseFunction([](int) {});
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.DispTimeIntType = 0;
        s.DispTimeIntSize = -1;
        // The baseline's fixed factors rest on these settings: 1000 from m/s to mm/s and 60 from
        // revolutions per second to rpm. Change a unit here and the factors there must follow.
        s.Velocity = k220::UnitMmPerS;
        s.Speed = k220::UnitRpm;
        s.PhaseType = 1;
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("ntrend.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        cell = dynamic_cast<CDataCellStatic*>(CreateNewDataCell(CDataCellAPS::kDataType, db.get(), point));
        if (!cell)
            return;
        cell->SetName(QStringLiteral("1x"));
        // The stored unit differs from the display unit on purpose of the measurement: the buffer
        // has to convert each amplitude, 0.002 m/s becoming 2 mm/s.
        cell->SetUnit(k220::UnitMPerS);
        point->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return;
        std::vector<MeasValue> values(kValues);
        const double start = 1.7e12;
        for (int i = 0; i < kValues; ++i) {
            MeasValue& m = values[size_t(i)];
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            // Values lie one minute apart in ascending order, so the 100,000 span about 69 days.
            SetRecordTimeMs(m, start + i * 60000.0);
            SetMeasValueMain(m, 0.002 + 0.001 * std::sin(i * 0.01));
            // The phase stays from -180 up to but not including 180: i = 1 gives -173, and i = 52
            // gives 364, wrapped to 4, so -176.
            SetMeasValueSecond(m, std::fmod(i * 7.0, 360.0) - 180.0);
            // Speeds run from 24.00 to 24.99 and repeat every 100 values, so each occurs 1,000
            // times and the series over speed are neither sorted nor free of duplicates.
            m.speed = 24.0 + (i % 100) * 0.01;
        }
        if (!cell->StoreStaticValues(values, nullptr, 0, 100))
            return;
        params.ViewParams = new GraphView;
        params.ViewParams->LimitViewType = 2; // no limit overlay: the series alone are timed
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        // Reading back through the baseline's own reader makes sure that both sides start from the
        // full number of values.
        std::vector<MeasValue> check;
        ok = cell->GetReportValues(check) && check.size() == size_t(kValues);
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// The clock starts before the buffer is constructed and stops before it is destroyed, so building
// counts and releasing does not.
double TimeBuffer(Fixture& f, size_t& points) {
    const double start = benchtime::ThreadCpuSeconds();
    CBufferNTrendCells buffer(f.db.get(), &f.params, nullptr, 1);
    std::vector<INTrendProvider*> series;
    buffer.CollectAmplitudeProviders(series, -1);
    buffer.CollectPhaseProviders(series);
    buffer.CollectSpeedProviders(series);
    std::vector<INTrendProvider*> bySpeed;
    buffer.CollectSpeedAmplitudeProviders(bySpeed);
    series.insert(series.end(), bySpeed.begin(), bySpeed.end());
    // The vector is used again without being cleared here, and its whole content is appended
    // below. Were the amplitude series still in it, the total would be 600,000 points instead of
    // 500,000 and the benchmark's comparison would catch it.
    buffer.CollectSpeedPhaseProviders(bySpeed);
    series.insert(series.end(), bySpeed.begin(), bySpeed.end());
    points = 0;
    std::vector<NTrendPoint> copy;
    for (INTrendProvider* p : series) {
        // One vector receives the points of every series in turn, so its storage can be reused;
        // the size has to be added up before the next call replaces the content.
        p->GetPointData(copy, false, nullptr);
        points += copy.size();
    }
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(copy.data());
    return end - start;
}

// As in the buffer's timing, the arrays are allocated inside the timed part and freed after it.
double TimeBaseline(Fixture& f, size_t& points) {
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<MeasValue> values;
    f.cell->GetReportValues(values);
    const size_t n = values.size();
    std::vector<NTrendPoint> amplitude(n), phase(n), speed(n), amplitudeBySpeed(n), phaseBySpeed(n);
    for (size_t i = 0; i < n; ++i) {
        const MeasValue& m = values[i];
        // One point is filled with the common fields and then altered step by step, so the order
        // of the assignments below matters.
        NTrendPoint p{};
        p.x = p.z = GetRecordTimeMs(m);
        p.xSecond = p.zSecond = p.x;
        p.speed = m.speed * 60.0;
        p.surfaceSpeed = DBL_MAX;
        p.severity = m.severity;
        p.y = m.value1 * 1000.0;
        amplitude[i] = p;
        p.y = m.value2;
        phase[i] = p;
        p.y = p.speed;
        speed[i] = p;
        // From here z carries the speed instead of the time. This must follow the first three
        // copies, which keep the time in z; x, xSecond and zSecond stay times in all five.
        p.z = p.speed;
        p.y = m.value1 * 1000.0;
        amplitudeBySpeed[i] = p;
        p.y = m.value2;
        phaseBySpeed[i] = p;
    }
    points = 5 * n;
    const double end = benchtime::ThreadCpuSeconds();
    // Handing over each array keeps the compiler from removing the loop that fills it.
    benchmark::DoNotOptimize(amplitude.data());
    benchmark::DoNotOptimize(phase.data());
    benchmark::DoNotOptimize(speed.data());
    benchmark::DoNotOptimize(amplitudeBySpeed.data());
    benchmark::DoNotOptimize(phaseBySpeed.data());
    return end - start;
}

void BM_NTrendCells(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("the database could not be made");
        return;
    }
    std::vector<double> a, b;
    size_t measuredPoints = 0, baselinePoints = 0;
    for (auto _ : state) {
        a.push_back(TimeBuffer(f, measuredPoints));
        b.push_back(TimeBaseline(f, baselinePoints));
    }
    // The counts are those of the last iteration. If they differ, the two sides did not do the
    // same work and no ratio is reported.
    if (measuredPoints != baselinePoints) {
        state.SkipWithError("the buffer's series do not hold every value");
        std::printf("N-trend buffer: %zu points against %zu\n", measuredPoints, baselinePoints);
        return;
    }
    // This divides the two medians and does not take the median of per-iteration ratios, so a
    // single disturbed iteration on either side has little effect.
    const double ratio = benchtime::Median(a) / benchtime::Median(b);
    state.counters["ratio"] = ratio;
    state.counters["goal"] = 2.0;
    std::printf("N-trend buffer of 100,000 values: ratio %.3f (goal <= 2.0), %.3f ms against %.3f ms\n",
                ratio, benchtime::Median(a) * 1000, benchtime::Median(b) * 1000);
}

// The fixed, odd number of iterations leaves a true middle value for each median.
BENCHMARK(BM_NTrendCells)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
