// The saving regulator of a queue cell over 1,000,000 one-point readings of which 1 in 100 is
// kept (a step of 2 every 100 readings against an absolute threshold of 1), against a plain loop
// over the same readings doing the same minimum, distance and threshold tests on doubles, in the
// same iterations. Each reading goes into the cell's current value as a unit decodes it: the
// cell's value template is copied into the blob and the reading's time and value written into
// it. Reports the median ratio.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "online/units/OdqCell.h"
#include "online/units/OdqUnit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

constexpr int kReadings = 1000000;

class BenchUnit : public ODQ_Unit {
public:
    explicit BenchUnit(I_Db* db) : ODQ_Unit(QString(), db, 17) {}
    ~BenchUnit() override { StopThreads(); }
};

double ReadingValue(int i) {
    return 10.0 + 2.0 * (i / 100) + 0.1 * std::sin(i * 0.7);
}

double Norm(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// What the regulator tests for one point, on doubles: the minimum gate, the time order, then
// the change from the last kept reading against the absolute and relative thresholds, and the
// save interval.
size_t PlainLoop(const std::vector<double>& values, double minimum, double absThreshold, double relThreshold,
                 int64_t saveInterval, std::vector<double>& kept) {
    kept.clear();
    double stored = 0;
    int64_t storedTime = 0;
    bool started = false;
    int64_t time = 133000000000000000;
    for (double v : values) {
        const int64_t t = time;
        time += 10000000;
        const bool above = Norm(v, 0.0) >= minimum;
        if (!started || t < storedTime) {
            started = true;
            stored = v;
            storedTime = t;
            kept.push_back(v);
            continue;
        }
        if (!above)
            continue;
        const double d = Norm(v - stored, 0.0);
        if ((!(d < absThreshold) && !(d / Norm(stored, 0.0) < relThreshold)) ||
            t - storedTime >= saveInterval) {
            stored = v;
            storedTime = t;
            kept.push_back(v);
        }
    }
    return kept.size();
}

void BM_EvaluateCurrent(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.vxb"));
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(path);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, 2, QStringLiteral("M"));
    auto* cell = new CDataCellWideband(db.get(), machine);
    cell->SetName(QStringLiteral("C"));
    machine->InsertChildSorted(cell);
    db->AddCell(cell);
    XmlRegulator* r = cell->GetParams()->Regulator;
    r->saveIntervalSec = 1000000000;
    SetRegulatorAbs(*r, 1.0);
    SetRegulatorRel(*r, 0.0);
    SetRegulatorMin(*r, 0.5);

    std::vector<double> values(kReadings);
    for (int i = 0; i < kReadings; ++i)
        values[size_t(i)] = ReadingValue(i);
    MeasValue mv{};
    InitMeasValue(mv);
    SetMeasValueType(mv, 1);

    BenchUnit unit(db.get());
    std::vector<double> ratios;
    std::vector<double> kept;
    size_t keptOurs = 0;
    size_t keptPlain = 0;
    for (auto _ : state) {
        ODQ_Cell_Static queue(&unit, cell);
        queue.LoadThresholds();
        const auto a = Clock::now();
        uint64_t time = 133000000000000000ull;
        for (double v : values) {
            QueuedValue& current = queue.GetCurrentValue();
            current.time = time;
            current.points.assign(1, QueuedPoint{v, 0.0});
            const auto* bytes = reinterpret_cast<const uint8_t*>(&mv);
            current.blob.assign(bytes, bytes + sizeof mv);
            std::memcpy(current.blob.data() + offsetof(MeasValue, time), &time, sizeof time);
            std::memcpy(current.blob.data() + offsetof(MeasValue, value1), &v, sizeof v);
            queue.EvaluateCurrent();
            time += 10000000;
        }
        const auto b = Clock::now();
        keptOurs = size_t(queue.GetQueueLength());
        const auto c = Clock::now();
        keptPlain = PlainLoop(values, 0.5, 1.0, 0.0, 1000000000LL * 10000000, kept);
        benchmark::DoNotOptimize(kept.data());
        const auto d = Clock::now();
        ratios.push_back(Seconds(a, b) / Seconds(c, d));
        state.SetIterationTime(Seconds(a, b));
    }
    state.counters["ratio_to_plain_loop"] = Median(ratios);
    state.counters["kept_ours"] = double(keptOurs);
    state.counters["kept_plain"] = double(keptPlain);
}

BENCHMARK(BM_EvaluateCurrent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
