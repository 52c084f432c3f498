// Decoding a Nimbet spectrum cell from the body of a cached reading of 32,768 samples, parse
// included, against jsoncpp parsing the same body and KISS FFT of the same 32,768 samples in the
// same iterations. Reports the median ratio (goal: at most 1.5).
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/JsonUtils.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/wireless/NimbetCells.h"
#include "online/wireless/NimbetUnit.h"

#include <benchmark/benchmark.h>

#include <kiss_fft.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// Times a spectrum cell decoding one JSON reading, with the parse and transform it cannot avoid as
// the yardstick. The body, the cell and the FFT plan are made once before the loop; each iteration
// then runs both sides on the same text and stores their ratio. The body spells out the sample
// count, rate and calibration as literals, so a change to these constants must be made there too.
constexpr int kSamples = 32768;
constexpr int kRate = 25600;

std::string CachedBody() {
    std::string body = "{\"time\": \"2024-03-01T10:00:00Z\", \"rate\": 25600, \"trace\": 32768, "
                       "\"calibration\": 1e-4, \"value\": [";
    for (int i = 0; i < kSamples; ++i) {
        if (i)
            body += ',';
        // Stores a 200 Hz sine of amplitude 1 as integers in steps of 1e-4. One period is 128
        // samples, so sample 32 is the crest and is written as 10000.
        body += std::to_string(std::lround(std::sin(2 * 3.14159265358979 * 200.0 * i / kRate) / 1e-4));
    }
    return body + "]}";
}

void BM_NimbetSpectrumDecode(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.vxb"));
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(path);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* point = benchdb::AddBranch(db.get(), root, BRANCH_POINT_3D, QStringLiteral("P"));
    auto* cell = new CDataCellSpec(db.get(), point);
    cell->SetName(QStringLiteral("S"));
    cell->SetUnit(k220::UnitG);
    cell->SetBandRange(10000); // 25600 Hz and 32768 samples
    // The lines must fit the reading: 10000 Hz over 12800 lines is 0.78125 Hz a line, the same as
    // 25600 Hz over 32768 samples.
    cell->SetLines(12800);
    point->InsertChildSorted(cell);
    db->AddCell(cell);

    OnlineStruct d;
    d.Type = OnlineUnitType::Nimbet;
    Nimbet_Unit unit(d.ToText(), db.get());
    CNimbet_Cell_Spec spec(&unit, 1, cell);
    const std::string body = CachedBody();
    kiss_fft_cfg config = kiss_fft_alloc(kSamples, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> in(kSamples), out(kSamples);

    std::vector<double> ratios;
    bool decoded = true;
    for (auto _ : state) {
        const auto a = Clock::now();
        Json::Value reading;
        // Decoding is skipped if the parse fails, and the old flag comes last so that one failure
        // sticks without stopping later decodes.
        decoded = JsonParseUtf8(body, &reading) && spec.Decode(reading) && decoded;
        const auto b = Clock::now();
        Json::Value plain;
        JsonParseUtf8(body, &plain);
        const Json::Value& values = plain["value"];
        // Multiplying by the calibration turns the integers back into the sine, as real input with
        // no imaginary part.
        for (int i = 0; i < kSamples; ++i)
            in[size_t(i)] = kiss_fft_cpx{float(values[Json::ArrayIndex(i)].asInt() * 1e-4), 0};
        kiss_fft(config, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        const auto c = Clock::now();
        ratios.push_back(Seconds(a, b) / Seconds(b, c));
        // Only the decode is reported as the benchmark's time; the yardstick shows up solely in
        // the ratio.
        state.SetIterationTime(Seconds(a, b));
    }
    kiss_fft_free(config);
    if (!decoded)
        state.SkipWithError("the reading did not decode");
    state.counters["ratio_to_parse_and_fft"] = Median(ratios);
}

BENCHMARK(BM_NimbetSpectrumDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
