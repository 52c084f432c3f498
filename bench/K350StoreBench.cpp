// Storing a read-back K350 route: (a) CK350Route::StoreToTree of a route of 200 measurements,
// 100 overall-value measurements of 50 values and 100 spectrum measurements of 50 spectra of
// 800 lines, into a SQLite file; (b) the same records stored with AppendStaticValues and
// StoreDynRecordFromPhase into cells of the same layout in one transaction. The route's fixed
// pauses between measurements are skipped (they wait, they do not work); its alarm evaluation
// is kept. Each store starts on an emptied write-ahead log. Median of the runs, alternately;
// goal: at most 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"

#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Pause.h"
#include "instruments/k350/K350Route.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <set>

namespace {

constexpr int kPoints = 100;
constexpr int kValues = 50;
constexpr int kLines = 800;

void NoPause(uint32_t) {}

struct Fixture {
    bool ok = false;
    QTemporaryDir dir;
    CDbList list{nullptr};
    I_Db* db = nullptr;
    DB_SQLite* file = nullptr;
    CK350Instrument k350;
    std::unique_ptr<CK350Route> route;
    std::vector<CDataCell*> baselineStatic, baselineSpectra;
    std::vector<LineRecord> lines = std::vector<LineRecord>(kLines, LineRecord{0.5f, 0.0f, 0});
    double base = 1.0e12;

    Fixture() {
        benchdb::EnsureCoreApp();
        std::unique_ptr<DB_SQLite> made = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("k350.vxb")));
        if (!made)
            return;
        db = file = made.get();
        list.AddOpened(made.release());
        SetProgramDbList(&list);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        route = std::make_unique<CK350Route>(&k350, false, QStringLiteral("Bench"));
        for (int side = 0; side < 2; ++side) {
            CBranch* machine = benchdb::AddBranch(db, root, BRANCH_MACHINE, QStringLiteral("M%1").arg(side));
            for (int p = 0; p < kPoints; ++p) {
                CBranch* point = benchdb::AddBranch(db, machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(p));
                CDataCell* vel = CreateNewDataCell(1, db, point);
                vel->SetName(QStringLiteral("Vel"));
                vel->SetUnit(k220::UnitMmPerS);
                vel->SetFreqMin(10);
                vel->SetFreqMax(1000);
                vel->SetDetectType(1);
                point->InsertChildSorted(vel);
                db->AddCell(vel);
                CDataCell* spec = CreateNewDataCell(7, db, point);
                spec->SetName(QStringLiteral("Spec"));
                spec->SetUnit(k220::UnitG);
                spec->SetLines(kLines);
                point->InsertChildSorted(spec);
                db->AddCell(spec);
                if (side == 0) {
                    I_TreeItem* item = nullptr;
                    if (!route->AddCell(vel, item, nullptr) || !route->AddCell(spec, item, nullptr))
                        return;
                } else {
                    baselineStatic.push_back(vel);
                    baselineSpectra.push_back(spec);
                }
            }
        }
        ok = true;
    }

    // The log is checkpointed when it outgrows its limit, by the commit that crosses it: with
    // the two stores in turn that was always the route's, for the baseline's pages as well.
    // Untimed, before each store, so that each pays for its own pages only.
    void EmptyLog() { file->Checkpoint(); }

    // New values for every measurement of the route, later than the last ones.
    void Refill() {
        base += 1.0e6;
        for (const auto& point : route->machines[0]->points)
            for (const auto& meas : point->active) {
                meas->values.clear();
                for (int v = 0; v < kValues; ++v) {
                    if (meas->IsStaticType()) {
                        auto* value = new CK350StaticValue;
                        value->value = 1.0 + v;
                        const uint64_t t = MsToFileTime(base + v * 1000.0);
                        value->time.dwLowDateTime = uint32_t(t);
                        value->time.dwHighDateTime = uint32_t(t >> 32);
                        meas->values.emplace_back(value);
                    } else {
                        auto* value = new CK350SpecValue;
                        value->lines = lines;
                        value->df = 20.0f;
                        const uint64_t t = MsToFileTime(base + v * 1000.0);
                        value->time.dwLowDateTime = uint32_t(t);
                        value->time.dwHighDateTime = uint32_t(t >> 32);
                        meas->values.emplace_back(value);
                    }
                }
            }
    }
};

double Route(Fixture& f) {
    f.Refill();
    std::set<I_Db*> written;
    f.EmptyLog();
    const auto start = std::chrono::steady_clock::now();
    f.route->StoreToTree(nullptr, 0, 100, written, nullptr);
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

double Plain(Fixture& f) {
    f.base += 1.0e6;
    f.EmptyLog();
    const auto start = std::chrono::steady_clock::now();
    {
        CDbTransaction transaction(f.db);
        for (CDataCell* cell : f.baselineStatic) {
            std::vector<MeasValue> values;
            for (int v = 0; v < kValues; ++v) {
                MeasValue rec;
                InitMeasValue(rec);
                SetMeasValueType(rec, 1);
                SetMeasValueMain(rec, 1.0 + v);
                SetMeasValueUnitCode(rec, 1);
                SetRecordTime(rec, MsToFileTime(f.base + v * 1000.0));
                SetMeasValueSpeed(rec, DBL_MAX);
                values.push_back(rec);
            }
            cell->AppendStaticValues(values);
        }
        for (CDataCell* cell : f.baselineSpectra)
            for (int v = 0; v < kValues; ++v) {
                int32_t id = -1;
                cell->AsDynamic()->StoreDynRecordFromPhase(id, MsToFileTime(f.base + v * 1000.0), kLines, 20.0,
                                                           DBL_MAX, 2, f.lines.data(), 0.0f, 1, 0);
            }
    }
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

void BM_K350RouteStoreAgainstPlainStores(benchmark::State& state) {
    SetK350PauseFunction(NoPause);
    Fixture f;
    benchtime::MedianRatio(state, f, Route, Plain, "K350 route store", 1.5);
    SetProgramDbList(nullptr);
    SetK350PauseFunction(nullptr);
}

} // namespace

BENCHMARK(BM_K350RouteStoreAgainstPlainStores)->Iterations(3)->Unit(benchmark::kMillisecond);
