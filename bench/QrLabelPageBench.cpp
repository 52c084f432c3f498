// The machines' QR label page for 1,000 machines against a plain baseline in the same run: the
// same 1,000 payloads encoded with qrcodegen and their path texts built by a bare loop.
#include "BenchRatio.h"
#include "app/dbwindow/QrLabels.h"

#include <qrcodegen.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared by both sides, so that they encode the same kind of payload; in decimal it is 2654435769,
// which already fills the ten digits of the baseline's format.
constexpr uint32_t kNameHash = 0x9E3779B9u;

struct Fixture {
    Fixture() {
        for (int i = 0; i < 1000; ++i)
            machines.push_back({1000 + 7 * i, QStringLiteral("Machine %1 <line & bay>").arg(i)});
    }
    bool ok = true;
    std::vector<QrLabelMachine> machines;
    // Both runs add the length of their text here, and the benchmark hands the sum to
    // DoNotOptimize, so that neither side's work can be dropped as unused.
    size_t sink = 0;
};

double PageRun(Fixture& f) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string page = BuildQrLabelPage(kNameHash, f.machines, QrLabelSizes::FromChoice(4, 30));
    f.sink += page.size();
    return benchtime::Seconds(t0, std::chrono::steady_clock::now());
}

double BaselineRun(Fixture& f) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string paths;
    for (const QrLabelMachine& machine : f.machines) {
        // Two digits and two ten-digit numbers make 22 characters and a terminator, within the 32
        // bytes: id 1007 gives 0126544357690000001007.
        char payload[32];
        std::snprintf(payload, sizeof payload, "01%010u%010u", kNameHash, unsigned(machine.id));
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(payload, qrcodegen::QrCode::Ecc::QUARTILE);
        for (int y = 0; y < code.getSize(); ++y)
            for (int x = 0; x < code.getSize(); ++x)
                if (code.getModule(x, y)) {
                    // Each dark module becomes a closed unit square at its column and row: x 3, y
                    // 0 appends "M3,0h1v1h-1z ".
                    paths += 'M';
                    paths += std::to_string(x);
                    paths += ',';
                    paths += std::to_string(y);
                    paths += "h1v1h-1z ";
                }
    }
    f.sink += paths.size();
    return benchtime::Seconds(t0, std::chrono::steady_clock::now());
}

void BM_QrLabelPage1000(benchmark::State& state) {
    // Static, so that the machines are built once, outside the spans the two runs time.
    static Fixture f;
    benchtime::MedianRatio(state, f, &PageRun, &BaselineRun, "QR label page of 1000 machines", 1.5);
    benchmark::DoNotOptimize(f.sink);
}
BENCHMARK(BM_QrLabelPage1000)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();
