// The collector's cloud upload queue: 100,000 values of 100 cells with a send interval of 0,
// queued in calls of 10 values as the units' saves hand them over. Against building the same
// reading objects and pushing them onto a plain std::deque under a std::mutex, in the same run.
// The queue keeps the values and its sending thread writes their readings, so the call pays for
// the interval check and one block per element. "ratio_to_deque_mutex" is the real queue: its
// thread runs meanwhile and drops what it takes (no service). "held_thread_ratio" holds the
// thread on its first element, as during a transfer, so that only the queueing is timed.
#include "BenchTiming.h"
#include "core/ProgramKind.h"
#include "database/I_Db.h"
#include "database/cloud/CloudUpload.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValueJson.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Seconds;

constexpr int CellCount = 100;
constexpr int ValuesPerCall = 10;
constexpr int Rounds = 100; // 100 rounds x 100 cells x 10 values

class QueueDb : public I_Db {
public:
    using I_Db::I_Db;
    bool IsEnabled() override { return true; }
    std::atomic<bool> hold{false};

protected:
    bool IsCloudCellLoaded(int32_t) override {
        while (hold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }
};

struct Plain {
    Json::Value readings;
    int32_t cellId = 0;
};

void BM_QueueCellValuesForCloud(benchmark::State& state) {
    SetRunningInCollector(true);
    SetCloudUploadSettings({[] { return 1000000; }, nullptr});
    std::vector<std::vector<MeasValue>> calls(size_t(Rounds) * CellCount);
    uint64_t time = 133000000000000000ull;
    for (std::vector<MeasValue>& values : calls)
        for (int k = 0; k < ValuesPerCall; ++k) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            m.time = (time += 10000000ull);
            SetMeasValueMain(m, double(k) * 0.5);
            values.push_back(m);
        }
    double ours = 0, plain = 0, heldOurs = 0, heldPlain = 0;
    int run = 0;
    for (auto _ : state) {
        // Every other run holds the thread while the values are queued.
        const bool held = run++ % 2 == 1;
        auto db = std::make_unique<QueueDb>(QStringLiteral("Bench"), nullptr);
        db->hold.store(held);
        CBranch root(db.get(), nullptr, BRANCH_MACHINE);
        std::vector<CDataCell*> cells;
        for (int i = 0; i < CellCount; ++i) {
            CDataCell* cell = CreateNewDataCell(1, db.get(), &root);
            cell->SetId(i + 1);
            cell->SetCloudExport(2);
            cell->GetParams()->Regulator->saveIntervalSec = 0;
            root.InsertChildSorted(cell);
            cells.push_back(cell);
        }
        std::mutex lock;
        std::deque<Plain> queue;

        const auto t0 = Clock::now();
        for (size_t c = 0; c < calls.size(); ++c)
            db->QueueCellValuesForCloud(cells[c % CellCount], calls[c]);
        const auto t1 = Clock::now();
        // The baseline does not share the processor with a thread still at work.
        while (!held && db->GetCloudQueueLength() != 0)
            std::this_thread::yield();
        const auto t2 = Clock::now();
        for (size_t c = 0; c < calls.size(); ++c) {
            Json::Value readings(Json::arrayValue);
            for (const MeasValue& v : calls[c]) {
                Json::Value reading;
                MakeValueReadingJson(reading, v);
                readings.append(std::move(reading));
            }
            std::lock_guard guard(lock);
            queue.push_back(Plain{std::move(readings), cells[c % CellCount]->GetId()});
        }
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(queue.size());
        db->hold.store(false);
        (held ? heldOurs : ours) += Seconds(t0, t1);
        (held ? heldPlain : plain) += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_deque_mutex"] = ours / plain;
    state.counters["held_thread_ratio"] = heldOurs / heldPlain;
    SetCloudUploadSettings({});
    SetRunningInCollector(false);
}
BENCHMARK(BM_QueueCellValuesForCloud)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
