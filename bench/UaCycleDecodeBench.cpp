// The decoding step of one collection cycle of an OPC UA unit: 10,000 single-value readers and
// 100 time-waveform readers of 32,767 samples, one task per queue cell on the parallel loop, as
// the collection loop runs them, against the same decodes in one plain loop on one thread, in
// the same iterations. Reports the median ratio.
#include "BenchTiming.h"
#include "UaBenchSupport.h"
#include "core/ParallelFor.h"
#include "model/cells/DataCellTypes.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/opcua/OpcUaWaveReaders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// 10,000 readers at 100 to a folder make 100 folders.
constexpr int kStatic = 10000;
constexpr int kPerFolder = 100;
constexpr int kTime = 100;
// The largest count that fits the signed 16-bit count field of a sample block.
constexpr int kSamples = 32767;

void BM_CycleDecodeParallelVsOneThread(benchmark::State& state) {
    uabench::Setup setup;
    if (!setup.Make()) {
        state.SkipWithError("no database");
        return;
    }
    COPCUA_Unit* unit = setup.unit.get();
    std::vector<ODQ_Cell*> cells;
    for (int f = 0; f < kStatic / kPerFolder; ++f) {
        const QString name = QStringLiteral("S%1").arg(f);
        COPCUA_Node_Folder* folder = setup.AddFolder(setup.root, name);
        for (int i = 0; i < kPerFolder; ++i) {
            const QString var = QStringLiteral("V%1").arg(i);
            // Each variable has its own value: V7 in folder S3 holds 307.
            setup.AddVariable(folder, var, ua::Variant::FromDouble(f * 100.0 + i));
            // The OPC line is the path to the variable, such as root\S3\V7, and has to repeat the
            // folder and variable names exactly for the reader to bind.
            CDataCell* cell = setup.AddCell<CDataCellManual>(
                name + var, {{1, QStringLiteral("root\\%1\\%2").arg(name, var)}});
            cells.push_back(MakeStaticOpcUaReader(unit, cell));
        }
    }
    COPCUA_Node_Folder* waves = setup.AddFolder(setup.root, QStringLiteral("W"));
    // One flag variable serves all the waveform cells, each of which names it in its line of type
    // 13; the line of type 1 leads to the cell's own block.
    setup.AddVariable(waves, QStringLiteral("OK"), ua::Variant::FromBool(true));
    for (int i = 0; i < kTime; ++i) {
        const QString var = QStringLiteral("T%1").arg(i);
        // The index is the seed, so each block holds a different wave.
        setup.AddVariable(waves, var, uabench::ByteStringValue(uabench::SampleBlock(kSamples, 100, i)));
        CDataCell* cell =
            setup.AddCell<CDataCellTime>(var, {{13, QStringLiteral("root\\W\\OK")}, {1, "root\\W\\" + var}});
        cells.push_back(MakeWaveOpcUaReader(unit, cell)->QueueCell());
    }
    unit->ReplaceCells(cells);
    std::vector<COPCUA_DC*> readers;
    for (ODQ_Cell* cell : cells) {
        auto* reader = dynamic_cast<COPCUA_DC*>(cell);
        QString error;
        // Binding is done once, ahead of the timing, so the loops below measure decoding alone. A
        // reader without its values would have nothing to decode.
        if (!reader->Bind(error) || !reader->HasAllValues()) {
            state.SkipWithError("not bound");
            return;
        }
        readers.push_back(reader);
    }

    std::vector<double> parallel, serial;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Each index stands for a different reader, so no two tasks set the result of the same
        // one. The call has to return only when all tasks are done, or the serial pass would run
        // into them.
        ParallelFor(qsizetype(readers.size()), [&](qsizetype i) {
            COPCUA_DC* r = readers[size_t(i)];
            r->SetLastCollectOk(r->DecodeLatest());
        });
        const auto t1 = std::chrono::steady_clock::now();
        for (COPCUA_DC* r : readers)
            r->SetLastCollectOk(r->DecodeLatest());
        const auto t2 = std::chrono::steady_clock::now();
        // Checked after the last clock reading, so that it counts for neither side.
        for (COPCUA_DC* r : readers)
            if (!r->GetLastCollectOk())
                state.SkipWithError("not decoded");
        parallel.push_back(benchtime::Seconds(t0, t1));
        serial.push_back(benchtime::Seconds(t1, t2));
    }
    // Below 1 the parallel loop is the faster one. How far below it can get depends on the thread
    // count reported with it.
    state.counters["ratio_to_one_thread"] = benchtime::Median(parallel) / benchtime::Median(serial);
    state.counters["parallel_ms"] = benchtime::Median(parallel) * 1e3;
    state.counters["one_thread_ms"] = benchtime::Median(serial) * 1e3;
    state.counters["hardware_threads"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_CycleDecodeParallelVsOneThread)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
