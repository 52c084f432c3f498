// Decoding a Read response of 10,000 Double results, against a plain loop that reads the same
// (mask, type, double) triples from the same bytes into a vector, in the same run.
#include "bench/BenchTiming.h"
#include "online/opcua/ua/UaBinary.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kCount = 10000;

QByteArray Results() {
    ua::Encoder e;
    e.Int32(kCount);
    for (int i = 0; i < kCount; ++i) {
        e.Byte(0x01);
        e.Byte(uint8_t(ua::Type::Double));
        e.Double(i * 0.5);
    }
    e.Int32(0); // no diagnostics
    return e.Bytes();
}

void BM_ReadResultsVsPlainLoop(benchmark::State& state) {
    const QByteArray bytes = Results();
    std::vector<double> ours, plain;
    // Both sides keep their result buffers between cycles, as a unit keeps its read results.
    std::vector<ua::DataValue> results;
    std::vector<std::pair<uint8_t, double>> values;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            ua::Decoder d(bytes);
            d.ReadDataValueArray(results);
            d.DiagnosticInfoArray();
            if (!d.Ok())
                state.SkipWithError("not decoded");
            benchmark::DoNotOptimize(results.data());
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            values.clear();
            const char* p = bytes.constData();
            int32_t n;
            std::memcpy(&n, p, 4);
            p += 4;
            values.reserve(size_t(n));
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t mask = uint8_t(p[0]);
                const uint8_t type = uint8_t(p[1]);
                double v;
                std::memcpy(&v, p + 2, 8);
                p += 10;
                values.emplace_back(uint8_t(mask | type), v);
            }
            benchmark::DoNotOptimize(values.data());
        }
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        plain.push_back(benchtime::Seconds(t1, t2));
    }
    state.counters["ratio_to_plain_loop"] = benchtime::Median(ours) / benchtime::Median(plain);
}
BENCHMARK(BM_ReadResultsVsPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
