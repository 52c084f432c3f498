// The spectrum buffer on a real database file with one spectrum cell (mm/s RMS) of 5,000
// records of 1,601 lines; the record cache is emptied before every run:
// (a) The waterfall (display mode 4) thinned to 512 records and the values of every shown
//     amplitude line converted into in/s 0-P, against reading the same records with
//     LoadDynRecord and scaling them in a plain loop. Goal <= 1.5.
// (b) The trend at the cursor (cursor mode 1) over all 5,000 records, read ahead ten records at
//     a time, against reading each record with LoadDynRecord and taking the line at the
//     cursor. Goal <= 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "RecordFileBenchSupport.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 5000;
constexpr int kLines = 1601;
constexpr double kStepHz = 0.625;
constexpr double kCursorHz = 250.0; // line 400

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpecType* cell = nullptr;
    GraphParams params;
    bool ok = false;

    Fixture() {
        CBranch* point = recordbench::CreatePumpPoint(dir.filePath(QStringLiteral("spectra.vxb")), db);
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellSpecType>(db.get(), point, CDataCellSpec::kDataType,
                                                       QStringLiteral("Spec"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        std::vector<DynSample> lines(kLines);
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            for (int i = 0; i < kLines; ++i)
                lines[size_t(i)] = {float(std::fabs(std::sin(i * 0.01 + r)) * 5.0 + (i % 13) * 0.1), 0};
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(r) * 600000000ull;
            if (!cell->StoreDynRecordValues(id, time, kLines, kStepHz, 25.0, 1, 0, lines.data(), 0.f, 3, 0))
                return;
        }
        db->CommitTransaction();
        params.ViewParams = new GraphView;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        g_UserGlobalSettings.KeepViewType = 0;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        ok = cell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kRecords);
    }
    // The view of one run: the display mode, the unit and the detection shown.
    void SetView(int mode, const k220::PhysicalUnit& unit, int detection) {
        GraphView& view = *params.ViewParams;
        view.ViewType = mode;
        view.ViewUnit = unit;
        view.ViewDetectTp = detection;
        view.BandViewType = 1;
        view.WaterfallAxeZ = 1;
        view.OrderType = 1;
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// The ids the waterfall shows, for the baseline to read.
std::vector<int32_t>& ShownIds() {
    static std::vector<int32_t> ids;
    return ids;
}

// A middle line of every shown record, summed by each side: both must read the same values.
double g_WaterfallSum = 0;
double g_BaselineSum = 0;

double TimeWaterfall(Fixture& f) {
    f.SetView(4, k220::UnitIps, 2);
    f.db->FreeRecordCache();
    CBuffer_Spec buffer(f.db.get(), &f.params, nullptr, nullptr, nullptr, 1);
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<CProviderSpecAmplitude*> lines;
    buffer.ListShownAmplitudeProviders(lines);
    double sum = 0;
    std::vector<float> values;
    for (CProviderSpecAmplitude* line : lines) {
        line->GetValues(values);
        sum += values.empty() ? 0.0 : values[values.size() / 2];
    }
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(sum);
    g_WaterfallSum = sum;
    if (ShownIds().empty()) {
        for (CRecSpec* record : buffer.GetDisplayList())
            ShownIds().push_back(record->GetId());
        std::printf("waterfall: %zu of %d records shown\n", ShownIds().size(), kRecords);
    }
    return end - start;
}

double TimeWaterfallBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    // mm/s RMS to in/s 0-P.
    const float factor = float(std::sqrt(2.0) / 25.4);
    double sum = 0;
    DynRecordHeader header{};
    std::vector<DynSample> items;
    std::vector<float> values;
    for (int32_t id : ShownIds()) {
        if (!f.cell->LoadDynRecord(id, header, items))
            continue;
        values.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            values[i] = items[i].value * factor;
        sum += values.empty() ? 0.0 : values[values.size() / 2];
    }
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(sum);
    g_BaselineSum = sum;
    return end - start;
}

double TimeTrend(Fixture& f) {
    f.SetView(3, k220::UnitMmPerS, 1);
    f.db->FreeRecordCache();
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(kCursorHz, false);
    CBuffer_Spec buffer(f.db.get(), &f.params, nullptr, &cursor, nullptr, 1);
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<MeasValue> points;
    buffer.ReadTrendValues(0, points, 0);
    const double end = benchtime::ThreadCpuSeconds();
    if (points.size() != size_t(kRecords))
        std::printf("trend: %zu points\n", points.size());
    benchmark::DoNotOptimize(points.data());
    return end - start;
}

double TimeTrendBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    f.cell->GetRecordIndex(index, n, nullptr, 0, 0);
    std::vector<double> trend;
    trend.reserve(n);
    DynRecordHeader header{};
    std::vector<DynSample> items;
    const size_t line = size_t(kCursorHz / kStepHz);
    for (uint64_t r = 0; r < n; ++r) {
        if (f.cell->LoadDynRecord(index[r].Id, header, items) && line < items.size())
            trend.push_back(items[line].value);
    }
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(trend.data());
    return end - start;
}

void Ratio(benchmark::State& state, double (*measured)(Fixture&), double (*baseline)(Fixture&),
           const char* name, double goal) {
    if (benchtime::MedianRatio(state, TheFixture(), measured, baseline, name, goal) &&
        measured == TimeWaterfall &&
        std::fabs(g_WaterfallSum - g_BaselineSum) > 1e-4 * std::fabs(g_BaselineSum))
        std::printf("waterfall values differ: %.6f against %.6f\n", g_WaterfallSum, g_BaselineSum);
}

void BM_WaterfallThinnedValues(benchmark::State& state) {
    Ratio(state, TimeWaterfall, TimeWaterfallBaseline, "Waterfall of 5,000 thinned to 512, in/s 0-P", 1.5);
}
void BM_CursorTrendWithReadAhead(benchmark::State& state) {
    Ratio(state, TimeTrend, TimeTrendBaseline, "Cursor trend over 5,000 records", 1.5);
}

BENCHMARK(BM_WaterfallThinnedValues)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorTrendWithReadAhead)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
