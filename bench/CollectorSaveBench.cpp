// One transfer of the collector's worker: four units each saving 25,000 static values into a real
// .vxb through the data layer, run by SaveUnitsData (tasks, status and locks around the saves),
// against the same four SaveData calls inside one transaction of the benchmark's own, on the same
// file in the same iterations, each going first in turn. Reports the median ratio; the goal is
// at most 1.1.
#include "BenchCollectingUnit.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "collector/Collector.h"
#include "collector/UnitCollection.h"
#include "core/ProgramKind.h"
#include "database/IOnlineUnit.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

constexpr int kUnits = 4;
constexpr int kValues = 25000;

double At(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

// A unit that is connected and collecting, and whose save stores the next 25,000 values of its
// one static cell.
class SavingUnit : public benchdb::CollectingUnit {
public:
    SavingUnit(int n, CDataCellStatic* cell)
        : CollectingUnit(QStringLiteral("Unit %1").arg(n),
                         QStringLiteral("5d0c0a11-0000-4000-8000-00000000000%1").arg(n)),
          m_Cell(cell) {}
    bool SaveData(const std::atomic<int>* stop, AlarmNotifier*) override {
        if (stop && stop->load())
            return false;
        std::vector<MeasValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& m = values[size_t(i)];
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, At(m_Next + i));
            SetMeasValueMain(m, m_Next + i);
        }
        m_Next += kValues;
        return m_Cell->GetDb()->AppendStatValues(m_Cell, values);
    }

private:
    CDataCellStatic* m_Cell;
    double m_Next = 0;
};

void BM_SaveUnitsDataVsPlainSaves(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    SetRunningInCollector(true);
    g_UserGlobalSettings.Load();
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("bench.vxb")));
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("M"));
    CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P"));
    std::vector<std::unique_ptr<SavingUnit>> owned;
    std::vector<IOnlineUnit*> units;
    for (int n = 0; n < kUnits; ++n) {
        CDataCell* cell = CreateNewDataCell(1, db.get(), point);
        cell->SetName(QStringLiteral("S%1").arg(n));
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        owned.push_back(std::make_unique<SavingUnit>(n, dynamic_cast<CDataCellStatic*>(cell)));
        units.push_back(owned.back().get());
    }
    CollectorDb.store(db.get());
    g_CollectorMode = QStringLiteral("continue");
    // The first transfer starts the collection threads; the measured ones only save.
    SaveUnitsData(units, nullptr);

    const auto plainSaves = [&] {
        db->BeginTransaction();
        for (IOnlineUnit* unit : units)
            unit->SaveData(&StopRequest, nullptr);
        db->CommitTransaction();
    };
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        // Which of the two goes first alternates, so that the file's growth weighs on both alike.
        double ours = 0, plain = 0;
        for (int k = 0; k < 2; ++k) {
            const auto a = Clock::now();
            if ((k + round) % 2 == 0)
                SaveUnitsData(units, nullptr);
            else
                plainSaves();
            ((k + round) % 2 == 0 ? ours : plain) = Seconds(a, Clock::now());
        }
        ++round;
        ratios.push_back(ours / plain);
    }
    state.counters["ratio"] = Median(ratios);
    for (IOnlineUnit* unit : units)
        unit->StopCollectionThread();
    CollectorDb.store(nullptr);
    db->CloseDatabase();
}
BENCHMARK(BM_SaveUnitsDataVsPlainSaves)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
