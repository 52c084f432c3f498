// Formatting the version text against a plain QString::number baseline.
#include "core/ProgramVersion.h"

#include <benchmark/benchmark.h>

static void BM_Baseline_Number(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(3010000));
}
BENCHMARK(BM_Baseline_Number);

static void BM_ProgramVersionText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GetProgramVersionText());
}
BENCHMARK(BM_ProgramVersionText);
