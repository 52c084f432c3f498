// A CTC "NOT_DYN_READING" of 3 x 25,600 samples, parsed and delivered by the unit to three
// spectrum and three wideband cells (one of each per axis), against jsoncpp parsing the same
// message and six KISS FFTs of 25,600 samples in the same iterations. Reports the median ratio
// (goal: at most 1.5).
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/JsonUtils.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/wireless/CtcCells.h"
#include "online/wireless/CtcUnit.h"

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

// At 25,600 samples per second the reading lasts one second, which gives a line spacing of 1 Hz.
// The message text repeats the sample count, the rate and the serial number as literals, so they
// have to change together.
constexpr uint32_t kSamples = 25600;
constexpr int kRate = 25600;
constexpr uint32_t kSerial = 40871;

std::string ReadingMessage() {
    std::string text =
        "{\"Type\": \"NOT_DYN_READING\", \"From\": \"SERV\", \"To\": \"UI\", \"Data\": {\"Reading\": "
        "{\"Serial\": 40871, \"ReadPeriod\": 1, \"Samples\": 25600, \"Fs\": 25600, "
        "\"Time\": \"2024-3-7 14:5\"";
    const char* axes[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        text += std::string(", \"") + axes[a] + "\": [";
        for (uint32_t i = 0; i < kSamples; ++i) {
            if (i)
                text += ',';
            char number[32];
            // Each axis holds a 200 Hz sine with amplitude 1, 2 or 3. One period is 128 samples,
            // so at i = 32 the sine is at its peak and the Y axis gets the value 2.
            std::snprintf(number, sizeof number, "%.6g",
                          (a + 1) * std::sin(2 * 3.14159265358979 * 200.0 * i / kRate));
            text += number;
        }
        text += ']';
    }
    // The three braces close the reading, the data object and the message.
    return text + "}}}";
}

void BM_CtcReadingDelivery(benchmark::State& state) {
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

    OnlineStruct d;
    d.Type = OnlineUnitType::Ctc;
    // The unit is configured through the text form of the structure, so the type has to be set
    // before ToText is called.
    CCTC_Unit unit(d.ToText(), db.get());
    for (int axis = 1; axis <= 3; ++axis) {
        // 25600 Hz and 1 Hz lines: each spectrum transforms all 25,600 samples.
        auto* spec = new CDataCellSpec(db.get(), point);
        spec->SetName(QStringLiteral("S%1").arg(axis));
        spec->SetUnit(k220::UnitG);
        spec->SetBandRange(10000);
        spec->SetLines(10000);
        point->InsertChildSorted(spec);
        db->AddCell(spec);
        auto* wideband = new CDataCellWideband(db.get(), point);
        wideband->SetName(QStringLiteral("W%1").arg(axis));
        wideband->SetUnit(k220::UnitMmPerS);
        // The band from 10 to 1000 Hz contains the 200 Hz tone, so the wideband cells have a
        // signal to measure.
        wideband->SetFreqMin(10);
        wideband->SetFreqMax(1000);
        wideband->SetDetectType(1);
        point->InsertChildSorted(wideband);
        db->AddCell(wideband);
        // The serial number is the one in the message, and the axis numbers 1 to 3 give each of
        // the three axes one spectrum and one wideband cell.
        unit.AppendCell(new CCTC_DC_Spec(&unit, kSerial, axis, spec));
        unit.AppendCell(new CCTC_DC_Wb(&unit, kSerial, axis, wideband));
    }
    const std::string text = ReadingMessage();
    // The plan is allocated once for the forward direction and reused by all transforms, so its
    // set-up cost stays out of the baseline.
    kiss_fft_cfg config = kiss_fft_alloc(int(kSamples), 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> in(kSamples), out(kSamples);

    // The first reading is queued by every cell.
    bool delivered = true;
    {
        // This untimed delivery proves that the message reaches all six cells, each with exactly
        // one queued entry. It also takes first-use costs out of the measured iterations.
        Json::Value message;
        delivered = JsonParseUtf8(text, &message);
        unit.DispatchMessage(message);
        for (ODQ_Cell* cell : unit.Cells) {
            delivered = delivered && cell->GetQueueLength() == 1;
            cell->ReleaseAll();
        }
    }
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto a = Clock::now();
        Json::Value message;
        // The parse stands on the left of the && so that it still runs after an earlier failure;
        // the other way round it would be skipped and the time would be meaningless.
        delivered = JsonParseUtf8(text, &message) && delivered;
        unit.DispatchMessage(message);
        const auto b = Clock::now();
        // The baseline parses the text again into its own value, so it pays the full parsing cost
        // just as the unit's side does.
        Json::Value plain;
        JsonParseUtf8(text, &plain);
        const Json::Value& reading = plain["Data"]["Reading"];
        for (const char* axis : {"X", "Y", "Z"}) {
            const Json::Value& values = reading[axis];
            for (uint32_t i = 0; i < kSamples; ++i)
                in[i] = kiss_fft_cpx{values[Json::ArrayIndex(i)].asFloat(), 0};
            // Two transforms for each of three axes make six, one for every cell the unit serves.
            // The conversion of the samples to float is done once per axis and counts towards the
            // baseline.
            for (int k = 0; k < 2; ++k) {
                kiss_fft(config, in.data(), out.data());
                benchmark::DoNotOptimize(out.data());
            }
        }
        const auto c = Clock::now();
        ratios.push_back(Seconds(a, b) / Seconds(b, c));
        state.SetIterationTime(Seconds(a, b));
        // The cells are emptied after the last clock reading, so entries do not pile up over the
        // iterations and the release is not timed.
        for (ODQ_Cell* cell : unit.Cells)
            cell->ReleaseAll();
    }
    kiss_fft_free(config);
    // The flag joins the queue check of the first delivery with the parse result of each
    // iteration; queue lengths are not checked again inside the loop.
    if (!delivered)
        state.SkipWithError("the reading did not reach every cell");
    state.counters["ratio_to_parse_and_ffts"] = Median(ratios);
}

BENCHMARK(BM_CtcReadingDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
