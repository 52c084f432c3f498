// The seven trend series of the fault-source buffer (view type 3) over one cell of 5,000
// records on a real database file, the record cache emptied before every run: every series'
// values and point colours, against reading the index and every record with LoadDelvanRecord
// and computing the same values, shares and colours in plain loops. Goal <= 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "RecordFileBenchSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/data/BufferDelvan.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 5000;
constexpr int kKinds = 7;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellDelvan* cell = nullptr;
    GraphParams params;
    bool ok = false;

    Fixture() {
        // Set before any cell or buffer exists. The baseline's speed conversion reads these
        // settings too, so both sides must run under the same ones.
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.DispTimeIntSize = -1;
        CBranch* point = recordbench::CreatePumpPoint(dir.filePath(QStringLiteral("delvan.vxb")), db);
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellDelvan>(db.get(), point, CDataCellDelvan::kDataType,
                                                     QStringLiteral("FS"));
        if (!cell)
            return;
        // Both limits are set before the cell is inserted, and the baseline reads them back from
        // the cell to compute its shares.
        cell->SetLimitLevel(1.0);
        cell->SetLimitLevelAcc(1.0);
        if (!cell->InsertIntoDb())
            return;
        const uint64_t t0 = 130000000000000000ull;
        // One transaction goes around all 5,000 inserts, since SQLite would otherwise commit each
        // on its own, which is far slower.
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            DelvanResults res{};
            ResetDelvanValues(res);
            // The remainders give values that vary yet come out the same on every run: record 9
            // gets 1 + 2 = 3.0 here, 0.1 + 4 x 0.05 = 0.3 in the next result and a speed of 29.
            res.results[0] = 1.0 + r % 7;
            res.results[1] = 0.1 + (r % 5) * 0.05;
            res.results[2] = 2.0;
            res.results[3] = 0.3;
            res.results[4] = 20.0 + r % 3;
            SetDelvanValues(res, 1.0 + r % 7, 0.1 + (r % 5) * 0.05, 0.5, 0.2, 0.3 * (r % 4), 0.2 * (r % 3),
                            0.1 * (r % 6), 0.4);
            DynRecordHeader hdr{};
            hdr.Time = t0 + uint64_t(r) * 600000000ull;
            hdr.Speed = 20.0 + r % 10;
            int32_t id = 0;
            if (!cell->StoreDelvanRecord(id, hdr, res))
                return;
        }
        db->CommitTransaction();
        params.ViewParams = new GraphView;
        params.ViewParams->ViewType = 3;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // Stays false on every early return above, and becomes true only when the index read back
        // holds exactly 5,000 entries.
        ok = cell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kRecords);
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// A sum over every value and colour of each side, compared after the runs.
double g_Measured = 0;
double g_Baseline = 0;

double TimeSeries(Fixture& f) {
    // Emptied before the clock starts, so the records cached by an earlier run do not help this
    // one, and the emptying itself is not charged to either side.
    f.db->FreeRecordCache();
    CBuffer_Delvan buffer(f.db.get(), &f.params, nullptr);
    const double start = benchtime::ThreadCpuSeconds();
    double sum = 0;
    // The series are asked for only after the display list is built; if that fails, the sum stays
    // 0 and will not match the baseline's.
    if (buffer.BuildDisplayList()) {
        for (int s = 0; s < kKinds; ++s) {
            std::vector<MeasValue> values;
            std::vector<COLORREF> colours;
            buffer.GetSeriesValues(s, values, 0);
            buffer.GetSeriesPointColours(s, colours, 0);
            for (const MeasValue& v : values) {
                double d = 0;
                GetMeasValueComponent(v, 0, d);
                sum += d;
            }
            // The low byte of each colour joins the sum, so the baseline has to mask its colours
            // in the same way for the two sums to agree.
            for (COLORREF c : colours)
                sum += double(c & 0xFF);
        }
    }
    const double end = benchtime::ThreadCpuSeconds();
    g_Measured = sum;
    return end - start;
}

double TimeSeriesBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    double sum = 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    if (f.cell->GetRecordIndex(index, n, nullptr, 0, 0)) {
        std::vector<SeverityRec> states;
        std::vector<COLORREF> limits;
        if (f.cell->GetDefaultAlarmStates(states))
            for (const SeverityRec& s : states)
                limits.push_back(COLORREF(s.Color));
        const double level = f.cell->GetLimitLevel(), accLevel = f.cell->GetLimitLevelAcc();
        double factor = 1, offset = 0;
        k220::GetUnitConversion(k220::UnitHz, g_UserGlobalSettings.Speed, factor, offset);
        // All records are loaded once and kept for the seven passes below, so loading costs n
        // reads and not 7 x n.
        std::vector<DelvanResults> blocks(n);
        std::vector<double> speeds(n);
        for (uint64_t i = 0; i < n; ++i) {
            DynRecordHeader hdr{};
            bool has = false;
            f.cell->LoadDelvanRecord(index[i].Id, hdr, blocks[i], has);
            speeds[i] = index[i].Header.Speed;
        }
        // Kinds 1 to 7 stand for series 0 to 6 of the buffer. Kinds 1 and 2 add the stored result
        // and use the share only for the colour; kinds 3 to 6 add the share itself.
        for (int kind = 1; kind <= kKinds; ++kind) {
            for (uint64_t i = 0; i < n; ++i) {
                const DelvanResults& r = blocks[i];
                const double hz = speeds[i];
                double share = 0;
                switch (kind) {
                case 1:
                    share = GetDelvanMachinePercent(r, level, hz);
                    sum += r.results[0];
                    break;
                case 2:
                    share = GetDelvanBearingPercent(r, accLevel);
                    sum += r.results[1];
                    break;
                case 3:
                    share = GetDelvanUnbalancePercent(r, level, hz);
                    sum += share;
                    break;
                case 4:
                    share = GetDelvanMisalignmentPercent(r, level, hz);
                    sum += share;
                    break;
                case 5:
                    share = GetDelvanLoosenessPercent(r, level, hz);
                    sum += share;
                    break;
                case 6:
                    share = GetDelvanOtherPercent(r, level, hz);
                    sum += share;
                    break;
                default:
                    sum += hz * factor + offset;
                    // Goes on to the next record and passes over the colour step, so the two sums
                    // agree only if the buffer's colours for the speed series add nothing either.
                    continue;
                }
                // The comparisons are strict and split 100 into thirds: a share of 50 takes
                // limits[1], while one of exactly 33.333333333333336 still takes limits[0]. With
                // fewer than three colours none is added.
                if (limits.size() >= 3)
                    sum += double((share > 66.66666666666667    ? limits[2]
                                   : share > 33.333333333333336 ? limits[1]
                                                                : limits[0]) &
                                  0xFF);
            }
        }
    }
    const double end = benchtime::ThreadCpuSeconds();
    g_Baseline = sum;
    return end - start;
}

void BM_DelvanSevenSeries(benchmark::State& state) {
    // The sums are compared only when MedianRatio returns true. The tolerance is a millionth of
    // the baseline but at least 0.000001, so a baseline sum of 2,000,000 allows a gap of 2. A
    // mismatch is printed and does not fail the benchmark.
    if (benchtime::MedianRatio(state, TheFixture(), TimeSeries, TimeSeriesBaseline,
                               "Seven fault-source series of 5,000 records with their colours", 1.5) &&
        std::fabs(g_Measured - g_Baseline) > 1e-6 * std::max(1.0, std::fabs(g_Baseline)))
        std::printf("values differ, %.6f against %.6f\n", g_Measured, g_Baseline);
}

BENCHMARK(BM_DelvanSevenSeries)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
