// BuildMeasDefinition over the 10,000 cells of a loaded database (10 machines of 100 points of
// 10 cells of mixed types), as for a large route or a unit script rebuilt after a reconnection,
// for the T516. The baseline in the same iterations does the reads the mapping cannot avoid
// (each cell's parameter block and its point's channel sensors) and copies a prepared
// definition. The median of the per-iteration ratios is the counter.
#include "BenchTiming.h"
#include "core/ProgramVersion.h"
#include "database/DbTransaction.h"
#include "database/sqlite/DB_SQLite.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// Types a one-sensor point can measure on the T516.
const int32_t kTypes[] = {1, 2, 4, 6, 7, 8, 9, 10, 13, 14, 15, 23, 26, 27, 29,
                          30, 33, 35, 36, 37, 38, 39, 40, 41, 43, 44, 45, 47, 48, 49};

// Members are destroyed in reverse order, so the database goes before the directory that holds its
// file. The cell pointers come from the database's cell map and are usable only while db lives.
struct BenchPlant {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CDataCell*> cells;

    BenchPlant() {
        const QString path = dir.filePath(QStringLiteral("bench.vxb"));
        {
            // The inner block ends the writer's life before the file is opened again below. The
            // transaction is declared after the writer, so it is destroyed first, while its
            // database still exists.
            DB_SQLite writer(QStringLiteral("Bench"), nullptr);
            writer.Create(path);
            writer.CreateOrUpgradeSchema(nullptr, 0, 100);
            writer.WriteVersion(25, GetProgramVersionNumber());
            writer.ConvertToSharedTables(nullptr);
            CDbTransaction transaction(&writer);
            auto* root = new CBranch(&writer, nullptr, BRANCH_GENERAL);
            writer.StoreBranch(root);
            int n = 0;
            for (int m = 0; m < 10; ++m) {
                auto* machine = new CBranch(&writer, root, BRANCH_MACHINE);
                // A branch is stored before anything below it, so a parent is in the file when its
                // children are written.
                writer.StoreBranch(machine);
                root->InsertChildSorted(machine);
                for (int p = 0; p < 100; ++p) {
                    auto* point = new CBranch(&writer, machine, BRANCH_POINT_1D);
                    writer.StoreBranch(point);
                    machine->InsertChildSorted(point);
                    ChannelSensorRec block[kChannelSensorCount];
                    // The whole block is read, one channel is changed and the block is written
                    // back, so the other sensors keep their values. Channels run from 0 to 63 and
                    // wrap: point 64 gets 0 again and point 99 gets 35.
                    point->GetChannelSensors(block, false);
                    block[0].Channel = p % 64;
                    point->SetChannelSensors(block, false);
                    for (int c = 0; c < 10; ++c, ++n) {
                        // n runs on across points, so the 30 types are dealt out in turn: points
                        // 0, 1 and 2 take entries 0-9, 10-19 and 20-29, and point 3 starts over.
                        // Of 10,000 cells, the first ten types get 334 each and the others 333.
                        CDataCell* cell = CreateNewDataCell(kTypes[n % std::size(kTypes)], &writer, point);
                        point->InsertChildSorted(cell);
                        writer.AddCell(cell);
                    }
                }
            }
        }
        db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->SetDatabaseFile(path);
        int code = 1;
        db->Connect(&code, nullptr);
        db->CheckAndLoad(&code, nullptr);
        // The benchmark compares the number of cells collected here with the expected one, which
        // is how a load that failed shows up.
        for (const auto& [id, cell] : db->GetCellMap())
            cells.push_back(cell);
    }
};

BenchPlant& Plant() {
    static BenchPlant plant;
    return plant;
}

// Each cell gets its own settings and message list, so nothing carries over from the cell before.
// Constructing them counts in the time.
double Ours(const std::vector<CDataCell*>& cells, const k220::MeasSetupSection2& prepared) {
    const auto t0 = Clock::now();
    int accepted = 0;
    for (CDataCell* cell : cells) {
        k220::MeasSetupSection2 settings;
        settings.params = prepared.params;
        settings.settings.s12 = 0;
        TransferMessageList messages;
        accepted += BuildMeasDefinition(cell, settings, kInstrT516, messages) ? 1 : 0;
        benchmark::DoNotOptimize(settings.params.bytes);
    }
    // The count is handed over so that the results of the calls remain in use and the compiler
    // cannot drop them.
    benchmark::DoNotOptimize(accepted);
    return Seconds(t0, Clock::now());
}

// The section is constructed per cell here too, so that this cost appears on both sides of the
// ratio.
double Baseline(const std::vector<CDataCell*>& cells, const k220::MeasDefinition& definition) {
    const auto t0 = Clock::now();
    for (CDataCell* cell : cells) {
        k220::MeasSetupSection2 settings;
        MeasParamBlock block{};
        cell->GetMeasParamBlock(block);
        ChannelSensorRec sensors[kChannelSensorCount];
        // A cell whose parent is not a branch skips the sensor read.
        if (auto* point = dynamic_cast<CBranch*>(cell->GetParent()))
            point->GetChannelSensors(sensors, false);
        std::memcpy(settings.params.bytes, definition.bytes, k220::MeasDefinitionSize);
        benchmark::DoNotOptimize(block.data());
        benchmark::DoNotOptimize(sensors);
        benchmark::DoNotOptimize(settings.params.bytes);
    }
    return Seconds(t0, Clock::now());
}

void BM_BuildMeasDefinition(benchmark::State& state) {
    BenchPlant& plant = Plant();
    // 10 machines of 100 points with 10 cells each; any other number means the ratio would
    // describe a different load.
    if (plant.cells.size() != 10000) {
        state.SkipWithError("the database did not load");
        return;
    }
    k220::MeasSetupSection2 prepared;
    k220::InitMeasSetupSection2(prepared);
    prepared.recordSize = 984;
    // The channel sensors are loaded once, as after the first build of a unit script.
    Ours(plant.cells, prepared);
    std::vector<double> ratios;
    bool baselineFirst = false;
    for (auto _ : state) {
        double ours = 0;
        double base = 0;
        for (int side = 0; side < 2; ++side) {
            // With baselineFirst false, side 0 runs Ours and side 1 the baseline; with true it is
            // the other way round. Either way each runs once per iteration, and the flag flips
            // afterwards so that neither always profits from what the other left in the caches.
            if ((side == 0) == baselineFirst)
                base = Baseline(plant.cells, k220::DefaultSpectrumDefinition());
            else
                ours = Ours(plant.cells, prepared);
        }
        baselineFirst = !baselineFirst;
        // The two times of one iteration were taken back to back, so a slow spell of the machine
        // tends to affect both and largely cancels in their ratio.
        ratios.push_back(ours / base);
        state.SetIterationTime(ours);
    }
    state.counters["ratio_to_baseline"] = Median(ratios);
}
// The minimum time is counted in the manual time, that is in Ours alone, so the run itself lasts
// longer than two seconds.
BENCHMARK(BM_BuildMeasDefinition)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
