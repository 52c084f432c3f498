// The order-analysis trends on a real database file; the record cache is emptied before every
// run:
// (a) The trend at the cursor's order (cursor mode 1) over one order-analysis cell of 5,000
//     records of 40 orders, read ahead 50 records at a time, against reading each record with
//     LoadDynRecordBlob and taking the point at the cursor's order. Goal <= 1.5.
// (b) The amplitude load of an older static trend of 100,000 stored values in m/s shown in
//     mm/s, against the cell's static-data reader with the same conversion, point filling and
//     sort in plain loops. Goal <= 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "RecordFileBenchSupport.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 5000;
constexpr int kOrders = 40;
// The last order of each record: the fixture stores (k + 1) * 0.5, so k = 39 gives exactly 20.0. A
// search from the front therefore passes all 40 points before it finds the match.
constexpr double kCursorOrder = 20.0;

// The amplitude line when the order-line unit has not installed its own: the block the
// record loads, searched for the exact order.
class BlockLine : public IProviderOrdALine, public IFreeAbleMemory {
public:
    // Keeps a plain pointer and never deletes the record, so the record must outlive this line.
    explicit BlockLine(CRecOrdA* record) : m_pRecord(record) {}
    bool LoadData() override { return m_pRecord->LoadData(); }
    // Looks for a point whose order equals x exactly, without interpolation; 20.25 would find
    // nothing. No data and no match both give 0, which is also what the baseline counts for a
    // record without the order.
    double GetValueAt(double x) override {
        void* block = nullptr;
        uint64_t size = 0;
        if (!IFreeAbleMemory::GetData(block, size))
            return 0;
        double value = 0;
        const auto* points = static_cast<const OrdALinePoint*>(block);
        for (size_t i = 0; i < size / sizeof(OrdALinePoint); ++i) {
            if (double(points[i].Order) == x) {
                // Leaves the loop instead of returning, so that the block is still freed below;
                // GetData hands it over and this method has to release it.
                value = points[i].Value;
                break;
            }
        }
        std::free(block);
        return value;
    }
    CRecOrdA* m_pRecord;
};

// Joins the two interfaces without adding behaviour; it stands in for the polar data in Factories.
class BlockOnly : public IDataProvider, public IFreeAbleMemory {};

OrdAProviderFactories Factories() {
    OrdAProviderFactories f = OrdAProviderFactoriesDefault();
    // A missing amplitude factory is taken as the sign that no defaults are installed, and all
    // three are then replaced together. If it is present, the defaults go back unchanged.
    if (!f.NewAmplitude) {
        f.NewAmplitude = [](CRecOrdA* r) { return new BlockLine(r); };
        f.NewPhase = [](CRecOrdA* r) { return new BlockLine(r); };
        f.NewPolarData = [](CRecOrdA*) { return new BlockOnly; };
    }
    return f;
}

// The cell with the order records and the view parameters for part (a). ok is set by the last
// statement of the constructor, so any early return leaves it false.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellOrderType* cell = nullptr;
    GraphParams params;
    bool ok = false;

    Fixture() {
        CBranch* point = recordbench::CreatePumpPoint(dir.filePath(QStringLiteral("orders.vxb")), db);
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellOrderType>(db.get(), point, CDataCellOrder::kDataType,
                                                        QStringLiteral("Run-up"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        std::vector<OrderLineSample> orders(kOrders);
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            // Amplitudes lie between 0 and 4 and change with the record number, so a trend that
            // mixes up orders or drops records is likely to give a different sum.
            for (int k = 0; k < kOrders; ++k)
                orders[size_t(k)] = {float(std::fabs(std::sin(k * 0.3 + r)) * 4.0),
                                     float((k * 37 + r) % 360),
                                     0.f,
                                     0.f,
                                     float(k + 1) * 0.5f,
                                     0};
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(r) * 600000000ull;
            if (!cell->StoreOrderRecordValues(id, time, kOrders, 10.0 + r * 0.01, 1, orders.data(), 3, 0, 0,
                                              0))
                return;
        }
        db->CommitTransaction();
        params.ViewParams = new GraphView;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        GraphView& view = *params.ViewParams;
        view.ViewType = 3;
        view.ViewUnit = k220::UnitMmPerS;
        view.ViewDetectTp = 1;
        view.WaterfallAxeZ = 1;
        view.OrderType = 1;
        view.PhaseType = 1;
        g_UserGlobalSettings.DispTimeIntSize = -1;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // Both sides are expected to read kRecords values, so the index must list every stored
        // record before the fixture counts as ready.
        ok = cell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kRecords);
    }
};

// Built at the first call and then kept until the program ends, so that repeated runs do not store
// the 5,000 records again.
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// Both sides sum the trend: they must read the same values.
double g_TrendSum = 0;
// Each timed function overwrites its sum, so after the measurement the two hold the results of the
// last run of either side.
double g_BaselineSum = 0;

// Cursor, buffer and factories are set up before the clock starts; the time covers collecting the
// records and reading their trend. The cursor is declared before the buffer because the buffer is
// given its address, and so it is destroyed after it.
double TimeTrend(Fixture& f) {
    f.db->FreeRecordCache();
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(kCursorOrder, false);
    CBuffer_OrdA buffer(f.db.get(), &f.params, nullptr, &cursor);
    // Has to come before CollectShownRecords, so that the factories are in place when the records
    // are made and asked for their lines.
    buffer.SetProviderFactories(Factories());
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<MeasValue> points;
    buffer.CollectShownRecords();
    buffer.ReadTrendValues(0, points, 0);
    const double end = benchtime::ThreadCpuSeconds();
    double sum = 0;
    // Summed after the clock has stopped, as the sum serves only the comparison of the two sides.
    for (const MeasValue& v : points) {
        double value = 0;
        GetMeasValueComponent(v, 0, value);
        sum += value;
    }
    if (points.size() != size_t(kRecords))
        std::printf("trend: %zu points\n", points.size());
    g_TrendSum = sum;
    return end - start;
}

// Reads the index and then one blob per record, all within the measured time. A record that fails
// to load is left out, which shows up as a smaller sum.
double TimeTrendBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    f.cell->GetRecordIndex(index, n, nullptr, 0, 0);
    std::vector<double> trend;
    trend.reserve(n);
    DynRecordHeader header{};
    std::vector<uint8_t> blob;
    for (uint64_t r = 0; r < n; ++r) {
        if (!f.cell->LoadDynRecordBlob(index[r].Id, header, blob))
            continue;
        OrderLineSample p{};
        double value = 0;
        // The condition adds to i instead of subtracting from blob.size(), which would wrap for a
        // blob shorter than one sample. An incomplete sample at the end is ignored.
        for (size_t i = 0; i + sizeof p <= blob.size(); i += sizeof p) {
            // Copied out because a byte buffer gives no promise that a sample at offset i is
            // aligned for OrderLineSample.
            std::memcpy(&p, blob.data() + i, sizeof p);
            if (double(p.order) == kCursorOrder) {
                value = p.amplitude;
                break;
            }
        }
        trend.push_back(value);
    }
    const double end = benchtime::ThreadCpuSeconds();
    double sum = 0;
    for (double v : trend)
        sum += v;
    g_BaselineSum = sum;
    return end - start;
}

void BM_OrderTrendWithReadAhead(benchmark::State& state) {
    // MedianRatio stands first because it runs both sides and so fills the sums; the comparison is
    // made only if it returns true. The tolerance is relative: a sum near 12,700 allows a
    // difference of about 1.27. A larger one is printed and does not fail the benchmark.
    if (benchtime::MedianRatio(state, TheFixture(), TimeTrend, TimeTrendBaseline,
                               "Order trend at the cursor over 5,000 records", 1.5) &&
        std::fabs(g_TrendSum - g_BaselineSum) > 1e-4 * std::fabs(g_BaselineSum))
        std::printf("trend values differ: %.6f against %.6f\n", g_TrendSum, g_BaselineSum);
}

BENCHMARK(BM_OrderTrendWithReadAhead)->Iterations(5)->Unit(benchmark::kMillisecond);

// --- (b) the older static trend ---------------------------------------------------------

constexpr int kStaticValues = 100000;

// The cell with 100,000 stored values for part (b). The cell is kept as the general CDataCell, so
// both the storing code and the baseline reach its special interfaces by dynamic_cast.
struct StaticFixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    GraphParams params;
    bool ok = false;

    StaticFixture() {
        benchdb::EnsureCoreApp();
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("statics.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        cell = CreateNewDataCell(CDataCellWideband::kDataType, db.get(), point);
        cell->SetName(QStringLiteral("Velocity"));
        point->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return;
        cell->SetUnit(k220::UnitMPerS);
        if (!cell->InsertIntoDb())
            return;
        std::vector<MeasValue> values(kStaticValues);
        // Values are one minute apart and lie between 0.001 and 0.005 m/s, which the view shows as
        // 1 to 5 mm/s. They are stored in rising time order.
        for (int i = 0; i < kStaticValues; ++i) {
            MeasValue& m = values[size_t(i)];
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, 7.5e11 + 60000.0 * i);
            SetMeasValueMain(m, 0.001 + 0.004 * std::fabs(std::sin(i * 0.01)));
        }
        auto* stat = dynamic_cast<CDataCellStatic*>(cell);
        // The cast gives null if the created cell is not a static one; the fixture then stays not
        // ok, as it does when storing fails.
        if (!stat || !stat->StoreStaticValues(values, nullptr, 0, DBL_MAX))
            return;
        params.ViewParams = new GraphView;
        params.ViewParams->ViewUnit = k220::UnitMmPerS;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        ok = true;
    }
};

StaticFixture& TheStaticFixture() {
    static StaticFixture f;
    return f;
}

double g_LoadSum = 0;
double g_PlainSum = 0;

// Finding the trend and its provider happens before the clock starts, so LoadData alone is timed.
// Fetching the points and adding them up come after it. Without a trend the result is 0 and
// g_LoadSum keeps its former value.
double TimeStaticLoad(StaticFixture& f) {
    f.db->FreeRecordCache();
    CBufferTrendCells buffer(f.db.get(), &f.params);
    CAPTrend* trend = nullptr;
    if (!buffer.GetTrend(0, trend))
        return 0;
    IProviderTrend* series = trend->GetAmplitudeProvider();
    const double start = benchtime::ThreadCpuSeconds();
    series->LoadData();
    const double end = benchtime::ThreadCpuSeconds();
    std::vector<NTrendPoint> points;
    series->GetPoints(points);
    double sum = 0;
    for (const NTrendPoint& p : points)
        sum += p.y;
    if (points.size() != size_t(kStaticValues))
        std::printf("static trend: %zu points\n", points.size());
    g_LoadSum = sum;
    return end - start;
}

// Does the same work as the load in plain steps: read, convert, fill the points, sort. All four
// are inside the measured time, the sum is not.
double TimeStaticPlain(StaticFixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    std::vector<MeasValue> values;
    dynamic_cast<IReportStaticDataIf*>(f.cell)->GetReportValues(values);
    // Starts as the identity, y = v * 1 + 0. For m/s to mm/s the factor is 1000, so a stored 0.003
    // becomes 3.
    double factor = 1, offset = 0;
    k220::GetUnitConversion(k220::UnitMPerS, k220::UnitMmPerS, factor, offset);
    std::vector<NTrendPoint> points(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        NTrendPoint& p = points[i];
        p = NTrendPoint{};
        p.z = FileTimeToMs(values[i].time);
        double v = 0;
        GetMeasValueComponent(values[i], 0, v);
        p.SetY(v * factor + offset);
        p.severity = values[i].severity;
    }
    // Orders the points by time. The values were stored in rising order, so this usually costs the
    // pass over sorted input; points with equal times would have no fixed order among themselves.
    std::sort(points.begin(), points.end(),
              [](const NTrendPoint& a, const NTrendPoint& b) { return a.z < b.z; });
    const double end = benchtime::ThreadCpuSeconds();
    double sum = 0;
    for (const NTrendPoint& p : points)
        sum += p.y;
    g_PlainSum = sum;
    return end - start;
}

void BM_OlderStaticTrendLoad(benchmark::State& state) {
    // The sums are compared in mm/s and only after both sides have run. They come to about
    // 355,000, so the relative limit of 1e-6 lets them differ by about 0.35 before the message is
    // printed.
    if (benchtime::MedianRatio(state, TheStaticFixture(), TimeStaticLoad, TimeStaticPlain,
                               "Older static trend load of 100,000 values, m/s to mm/s", 1.5) &&
        std::fabs(g_LoadSum - g_PlainSum) > 1e-6 * std::fabs(g_PlainSum))
        std::printf("static trend values differ: %.6f against %.6f\n", g_LoadSum, g_PlainSum);
}

BENCHMARK(BM_OlderStaticTrendLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
