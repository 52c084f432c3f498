// One Nimbet fetch of 50 sensors whose responses come after 100 ms each, against a single
// request to the same gateway in the same iterations: the requests overlap, so the fetch lasts
// about one response (goal: at most 1.5 times the single request).
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "database/OnlineStruct.h"
#include "online/wireless/NimbetUnit.h"
#include "online/wireless/TestGateway.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

void BM_NimbetFetch50(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    wirelesstest::TestGateway gateway;
    NimbetSensorTable sensors;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = "s" + std::to_string(i);
        NimbetSensorConfig s;
        s.Uuid = uuid;
        sensors[Crc32OfText(uuid)] = s;
        gateway.SetSensorReply(
            uuid, "measurement/latest",
            wirelesstest::GatewayReply{200, "{\"time\": \"2024-03-01T10:00:00Z\"}", 100, false, {}});
    }
    OnlineStruct d;
    d.Type = OnlineUnitType::Nimbet;
    d.NetId = gateway.BaseUrlText();
    Nimbet_Unit unit(d.ToText(), nullptr);

    std::vector<double> ratios;
    size_t answered = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        const SensorResponses responses = unit.FetchForSensors("measurement/latest", sensors);
        const auto b = Clock::now();
        const HttpResponse one = unit.Get("/device/s0/measurement/latest");
        benchmark::DoNotOptimize(one.Status);
        const auto c = Clock::now();
        answered = 0;
        for (const auto& [uuid, r] : responses)
            answered += r.Status == 200 ? 1 : 0;
        ratios.push_back(Seconds(a, b) / Seconds(b, c));
        state.SetIterationTime(Seconds(a, b));
    }
    state.counters["ratio_to_single_request"] = Median(ratios);
    state.counters["answered"] = double(answered);
}

BENCHMARK(BM_NimbetFetch50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
