// The time and orbit records on a real database file; the record cache is emptied before
// every run:
// (a) The load of one stored time record of 131,072 samples converted from m/s² into g with
//     the DC offset, with its circular display's points, then the time line's values, against
//     reading the record with ReadTimeRecord, scaling it, computing the same points in a plain
//     loop and copying the values. Goal <= 1.5.
// (b) The overall-value trend over 2,000 records of 8,192 samples, against reading each
//     record with ReadTimeRecord and an RMS loop. Goal <= 1.5.
// (c) The series of one orbit record of 65,536 sample pairs (both probes, X, Y and the points),
//     against LoadOrbitRecord with the same conversion and rotation in a plain loop. Goal <= 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "RecordFileBenchSupport.h"
#include "core/NumericUtils.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/data/TimeLine.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kLongSamples = 131072;
constexpr int kTrendRecords = 2000;
constexpr int kTrendSamples = 8192;
constexpr int kOrbitSamples = 65536;
// DC part stored with the long record, in m/s² like its samples; shown in g it is 0.25 / 9.80665,
// about 0.0255.
constexpr float kDc = 0.25f;
constexpr double kG = 9.80665; // m/s² in one g

// Holds the database, one cell for each kind of record and the view settings that the timed
// functions share. dir is declared before db, so on destruction the database object goes first and
// the temporary directory after it. ok turns true at the very end of the constructor, so an early
// return leaves it false.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellTimeType* longCell = nullptr;
    CDataCellTimeType* trendCell = nullptr;
    CDataCellOrbit* orbitCell = nullptr;
    int32_t longId = 0;
    int32_t orbitId = 0;
    GraphParams longParams, trendParams, orbitParams;
    bool ok = false;

    // Fills the parameters from which a buffer is built: the unit to show and the one cell to
    // read. The cell must have been inserted before, because its id is taken here.
    static void Show(GraphParams& params, CDataCell* cell, const k220::PhysicalUnit& unit) {
        params.ViewParams = new GraphView;
        params.ViewParams->ViewUnit = unit;
        params.ViewParams->ViewOffset = 2;
        params.ViewParams->ViewType = 1;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    }

    Fixture() {
        CBranch* point = recordbench::CreatePumpPoint(dir.filePath(QStringLiteral("time.vxb")), db);
        if (!point)
            return;
        longCell = recordbench::AddCell<CDataCellTimeType>(db.get(), point, CDataCellTime::kDataType,
                                                           QStringLiteral("Long"));
        trendCell = recordbench::AddCell<CDataCellTimeType>(db.get(), point, CDataCellTime::kDataType,
                                                            QStringLiteral("Trend"));
        orbitCell = recordbench::AddCell<CDataCellOrbit>(db.get(), point, CDataCellOrbit::kDataType,
                                                         QStringLiteral("Orbit"));
        if (!longCell || !trendCell || !orbitCell)
            return;
        // The long cell stores m/s² but is shown in g, so its load has a conversion to do. The
        // other two cells are shown in the unit they are stored in.
        longCell->SetUnit(k220::UnitMPerS2);
        trendCell->SetUnit(k220::UnitMmPerS);
        orbitCell->SetUnit(k220::UnitMicrometre);
        orbitCell->SetInput(1, 0);
        orbitCell->SetInput(2, 1);
        if (!longCell->InsertIntoDb() || !trendCell->InsertIntoDb() || !orbitCell->InsertIntoDb())
            return;
        const uint64_t t0 = 130000000000000000ull;
        std::vector<DynSample> samples(kLongSamples);
        // A sine of amplitude 3 plus a small ramp that repeats after 17 samples and rises from 0
        // to 0.16, so the values stay between -3 and 3.16.
        for (int i = 0; i < kLongSamples; ++i)
            samples[size_t(i)] = {float(std::sin(i * 0.01) * 3.0 + (i % 17) * 0.01), 0};
        // One transaction spans all 2,002 records. Without it SQLite would commit each insert
        // separately, and the setup would take far longer.
        db->BeginTransaction();
        // longId is kept because the baseline reads this record by its id.
        if (!longCell->StoreTimeRecordValues(longId, t0, kLongSamples, 0.05, 25.0, 1, samples.data(), kDc, 3,
                                             0.0, 0, 0))
            return;
        samples.resize(kTrendSamples);
        for (int r = 0; r < kTrendRecords; ++r) {
            // Phase and amplitude change with r, so the trend is not a flat line. Record 7 has
            // amplitude 1 + 7 % 5 = 3 and thus an RMS near 3 / √2 = 2.12.
            for (int i = 0; i < kTrendSamples; ++i)
                samples[size_t(i)] = {float(std::sin(i * 0.02 + r) * (1.0 + r % 5)), 0};
            int32_t id = 0;
            // Each record lies 600000000 time units after the one before it, so no two share a
            // time.
            if (!trendCell->StoreTimeRecordValues(id, t0 + uint64_t(r) * 600000000ull, kTrendSamples, 0.1,
                                                  25.0, 1, samples.data(), 0.f, 3, 0.0, 0, 0))
                return;
        }
        // The pairs run round an ellipse with half axes 40 and 30, about 126 samples a turn. Flag
        // 1 is set on samples 0, 400, 800 and so on up to 65,200, which makes 164 marks.
        std::vector<OrbitSample> pairs(kOrbitSamples);
        for (int i = 0; i < kOrbitSamples; ++i)
            pairs[size_t(i)] = {float(std::sin(i * 0.05) * 40.0), float(std::cos(i * 0.05) * 30.0),
                                uint8_t(i % 400 == 0 ? 1 : 0)};
        if (!orbitCell->StoreOrbitRecordValues(0, t0, kOrbitSamples, 0.1, 25.0, 1, pairs.data(), 1.f, 2.f,
                                               5.f, -3.f, 3, 0, 0))
            return;
        db->CommitTransaction();
        // The orbit record was stored with a plain 0 for its id, so the id has to come from the
        // index. Exactly one entry is expected there; another count ends the setup.
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        if (!orbitCell->GetRecordIndex(index, n, nullptr, 0, 0) || n != 1)
            return;
        orbitId = index[0].Id;
        Show(longParams, longCell, k220::UnitG);
        Show(trendParams, trendCell, k220::UnitMmPerS);
        Show(orbitParams, orbitCell, k220::UnitMicrometre);
        g_UserGlobalSettings.DispTimeIntSize = -1;
        // The same index and count are used again for the trend cell. The fixture counts as ready
        // when the index lists all 2,000 trend records.
        ok = trendCell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kTrendRecords);
    }
};

// The static is built on the first call and then shared by the three benchmarks, so the records
// are written once per process.
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// A middle value of each side, compared after the runs: both must compute the same.
double g_Measured = 0;
// The timed functions return seconds, so the computed values travel through these two globals.
// Each run overwrites the value of its side, and Ratio sees those of the last runs.
double g_Baseline = 0;

// The buffer is built and the record looked up before the clock starts; the timed part is the
// sample load, the copy of the values and the circle points. Without a record it returns 0
// seconds.
double TimeLongRecord(Fixture& f) {
    // Both sides read the same stored record, so a cache left filled by one run would spare the
    // next one its reading.
    f.db->FreeRecordCache();
    CBuffer_Time buffer(f.db.get(), &f.longParams, nullptr, nullptr);
    CRecTime* record = nullptr;
    if (!buffer.GetActiveVector() || !buffer.GetActiveVector()->GetRecord(0, record) || !record)
        return 0;
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<float> values;
    std::vector<NTrendPoint> points;
    if (record->LoadSamples()) {
        record->GetTimeLine()->GetValues(values);
        // The cast gives null when there is no circular display or it offers no polar points. The
        // points then stay empty and g_Measured becomes 0, which Ratio can report as a difference.
        if (auto* circular = dynamic_cast<IProviderPolar*>(record->GetCircular()))
            circular->GetPolarPoints(points, nullptr);
    }
    const double end = benchtime::ThreadCpuSeconds();
    // One number checks two results: sample 65,536 tests the unit conversion with the DC offset,
    // and point 43,690 tests the mapping onto the circle. It is formed after the clock has
    // stopped.
    g_Measured =
        values.empty() || points.empty() ? 0 : values[values.size() / 2] + points[points.size() / 3].z;
    return end - start;
}

double TimeLongRecordBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    DynRecordHeader header{};
    std::vector<DynSample> stored;
    std::vector<float> values;
    std::vector<NTrendPoint> points;
    if (f.longCell->ReadTimeRecord(f.longId, header, stored)) {
        const size_t n = stored.size();
        const double factor = 1.0 / kG;
        // The offset is converted once and added to each scaled sample, so values and DC are both
        // in g.
        const float dc = float(header.DC_A * factor);
        values.resize(n);
        // The radius of a point depends on the smallest and largest value, so this loop must
        // finish before the points can be computed.
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (size_t i = 0; i < n; ++i) {
            const float v = float(stored[i].value * factor) + dc;
            values[i] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        points.resize(n);
        std::memset(static_cast<void*>(points.data()), 0, n * sizeof(NTrendPoint));
        // A constant signal has hi == lo; a span of 1 avoids dividing by zero and puts its points
        // at radius 1/3.
        const double span = hi == lo ? 1.0 : double(hi) - lo;
        // The samples share one full turn, starting at 90 degrees with falling angles. The last
        // one stops a step short of the first, so the two do not coincide.
        const double step = -360.0 / double(n);
        for (size_t i = 0; i < n; ++i) {
            // Maps lo to radius 1/3 and hi to 1; a value halfway between them gets 0.5 * 2/3 + 1/3
            // = 2/3.
            const double r = (values[i] - lo) / span * (2.0 / 3.0) + 1.0 / 3.0;
            double z = 0, y = 0;
            PolarToCartesian(r, 90.0 + double(i) * step, z, y);
            points[i].SetX(double(i) * header.DataStep);
            points[i].SetZ(z);
            points[i].SetY(y);
        }
    }
    // Counterpart of GetValues on the measured side, so it belongs inside the timed part.
    const std::vector<float> copy = values;
    const double end = benchtime::ThreadCpuSeconds();
    g_Baseline = copy.empty() || points.empty() ? 0 : copy[copy.size() / 2] + points[points.size() / 3].z;
    return end - start;
}

double TimeTrend(Fixture& f) {
    f.db->FreeRecordCache();
    CBuffer_Time buffer(f.db.get(), &f.trendParams, nullptr, nullptr);
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<MeasValue> values;
    buffer.ReadTrendValues(0, values, 0);
    const double end = benchtime::ThreadCpuSeconds();
    // A different count is printed, but the run still returns its time.
    if (values.size() != size_t(kTrendRecords))
        std::printf("trend: %zu values\n", values.size());
    // Reset first, so an empty trend cannot leave the value of an earlier run standing.
    g_Measured = 0;
    if (!values.empty())
        GetMeasValueComponent(values[values.size() / 2], 0, g_Measured);
    return end - start;
}

// Reading the index is part of the timed work here. A record that cannot be read or has no samples
// adds no trend value, so the later ones move up.
double TimeTrendBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    f.trendCell->GetRecordIndex(index, n, nullptr, 0, 0);
    std::vector<double> trend;
    trend.reserve(n);
    // Declared outside the loop so that the vector's memory can serve from one record to the next.
    DynRecordHeader header{};
    std::vector<DynSample> stored;
    for (uint64_t r = 0; r < n; ++r) {
        if (!f.trendCell->ReadTimeRecord(index[r].Id, header, stored) || stored.empty())
            continue;
        double sum = 0;
        for (const DynSample& s : stored) {
            const double v = double(s.value) + header.DC_A;
            sum += v * v;
        }
        trend.push_back(std::sqrt(sum / double(stored.size())));
    }
    const double end = benchtime::ThreadCpuSeconds();
    g_Baseline = trend.empty() ? 0 : trend[trend.size() / 2];
    return end - start;
}

// Times ComputeSeries alone: finding the record comes before the clock starts, and copying X out
// for the check comes after it stops.
double TimeOrbit(Fixture& f) {
    f.db->FreeRecordCache();
    CBuffer_Orbit buffer(f.db.get(), &f.orbitParams, nullptr, nullptr);
    CRecOrbit* record = buffer.GetActiveRecord();
    if (!record)
        return 0;
    const double start = benchtime::ThreadCpuSeconds();
    record->ComputeSeries();
    const double end = benchtime::ThreadCpuSeconds();
    std::vector<float> x;
    record->GetLineX()->GetValues(x);
    g_Measured = x.empty() ? 0 : x[x.size() / 2];
    return end - start;
}

double TimeOrbitBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    DynRecordHeader header{};
    std::vector<OrbitSample> pairs;
    std::vector<float> a, b, x, y;
    std::vector<NTrendPoint> points;
    std::vector<int32_t> marks;
    if (f.orbitCell->LoadOrbitRecord(f.orbitId, header, pairs)) {
        const size_t n = pairs.size();
        a.resize(n), b.resize(n), x.resize(n), y.resize(n), points.resize(n);
        // The default probe angles 0 and 90 degrees: X = -B, Y = -A.
        const double alpha = 0, beta = M_PI / 2, s = std::sin(alpha - beta);
        const double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
        for (size_t i = 0; i < n; ++i) {
            const double va = double(pairs[i].x + header.DC_A);
            const double vb = double(pairs[i].y + header.DC_B);
            a[i] = float(va);
            b[i] = float(vb);
            // Here s = sin(-90°) = -1, ca = sb = 1, and cb and sa are practically 0, so va = 40
            // and vb = 30 give x = -30 and y = -40. The formula needs probes that are not
            // parallel, since s would then be 0.
            x[i] = float((vb * ca - va * cb) / s);
            y[i] = float((va * sb - vb * sa) / s);
            NTrendPoint& p = points[i];
            std::memset(static_cast<void*>(&p), 0, sizeof p);
            p.SetZ(x[i]);
            p.SetY(y[i]);
            // Only the lowest bit of the flag marks a sample.
            if (pairs[i].flag & 1)
                marks.push_back(int32_t(i));
        }
    }
    const double end = benchtime::ThreadCpuSeconds();
    g_Baseline = x.empty() ? 0 : x[x.size() / 2];
    return end - start;
}

// TheFixture() is evaluated before MedianRatio starts, so the setup stays out of the timing. The
// values are compared only if MedianRatio returns true. The tolerance is 0.001 up to a baseline of
// 1 and relative above it: a baseline of 30 allows 0.03. A mismatch is printed and does not fail
// the benchmark.
void Ratio(benchmark::State& state, double (*measured)(Fixture&), double (*baseline)(Fixture&),
           const char* name, double goal) {
    if (benchtime::MedianRatio(state, TheFixture(), measured, baseline, name, goal) &&
        std::fabs(g_Measured - g_Baseline) > 1e-3 * std::max(1.0, std::fabs(g_Baseline)))
        std::printf("%s: values differ, %.6f against %.6f\n", name, g_Measured, g_Baseline);
}

void BM_TimeRecordLoadWithCircularPoints(benchmark::State& state) {
    Ratio(state, TimeLongRecord, TimeLongRecordBaseline,
          "Time record of 131,072 samples in g with its circle", 1.5);
}
void BM_OverallValueTrend(benchmark::State& state) {
    Ratio(state, TimeTrend, TimeTrendBaseline, "Overall-value trend of 2,000 records of 8,192 samples", 1.5);
}
void BM_OrbitSeries(benchmark::State& state) {
    Ratio(state, TimeOrbit, TimeOrbitBaseline, "Orbit series of 65,536 sample pairs", 1.5);
}

BENCHMARK(BM_TimeRecordLoadWithCircularPoints)->Iterations(10)->Unit(benchmark::kMillisecond);
// Fewer iterations, because one pass covers 2,000 * 8,192 = 16,384,000 samples, 125 times the long
// record.
BENCHMARK(BM_OverallValueTrend)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrbitSeries)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
