// The tree's TXT import of a 3-column file of 1,000,000 rows into a three-axis point: three
// time records and three spectra in a SQLite file. Against a plain reading of the same file
// with QFile::readLine and std::from_chars into three vectors, the same scaling and the same
// stores (StoreTimeRecordValues, ComputeAmplitudeSpectrum, StoreDynRecordValues), in the same
// iterations and alternating order. Counter: the median of the per-iteration ratios (goal: at
// most 2).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/tree/TxtImport.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "database/DbRecords.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// At 10,000 Hz the million rows make a record of 100 seconds.
constexpr int kRows = 1000000;
constexpr double kHz = 10000;

// The database is declared after the directory and so is destroyed first, which closes the file
// before the directory holding it is removed.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    QString file;
    double k[3] = {}, q[3] = {};

    // Builds the database, the point and the text file in that order, and returns false at the
    // first step that fails.
    bool Make() {
        db.reset(
            DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), dir.filePath(QStringLiteral("txt.vxb"))));
        int code = 0;
        if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr) || !db->GetTreeRoot())
            return false;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        point = new CBranch(db.get(), root, BRANCH_POINT_3D);
        point->SetName(QStringLiteral("P"));
        // The point is stored in the database before it is hung into the tree, and its sensors are
        // read only after both.
        if (!db->StoreBranch(point))
            return false;
        root->InsertChildSorted(point);
        std::vector<ChannelSensorRec> block(6);
        if (!point->GetChannelSensors(block.data(), false))
            return false;
        for (int c = 0; c < 3; ++c) {
            // Channels 4, 5 and 6 are the three axes, in the order of the file's columns, so k[c]
            // and q[c] scale column c.
            const ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), uint32_t(4 + c));
            k[c] = slot->Sensor.K;
            // DBL_MAX means that no offset is set. Added as it stands, it would swamp each sample
            // in the baseline's k * v + q.
            q[c] = slot->Sensor.Q == DBL_MAX ? 0.0 : slot->Sensor.Q;
        }
        file = dir.filePath(QStringLiteral("data.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = "Cas X Y Z\n";
        for (int i = 0; i < kRows; ++i) {
            // Row 1 reads "0.0010 -0.0020 0.00050". The periods 997, 331 and 53 are primes, so the
            // three columns together repeat only after 17,490,371 rows, more than the file has.
            text += QByteArray::number(0.001 * (i % 997), 'f', 4) + ' ' +
                    QByteArray::number(-0.002 * (i % 331), 'f', 4) + ' ' +
                    QByteArray::number(0.0005 * (i % 53), 'f', 5) + '\n';
        }
        // A short or failed write gives another count than the text's size and so returns false.
        // The file is closed as out leaves scope, before either side reads it.
        return out.write(text) == text.size();
    }
    // Searches the direct children of the point, skipping those that are not data cells. Gives
    // nullptr when the name is absent, as it is before the first import has made the cells.
    CDataCell* Cell(const QString& name) const {
        for (uint64_t i = 0; i < point->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(point->GetChild(i));
            if (cell && cell->GetName() == name)
                return cell;
        }
        return nullptr;
    }
};

double Measured(Fixture& f) {
    TxtImportJob job;
    job.item = f.point;
    job.files = {f.file};
    job.samplingHz = kHz;
    // The job is put together before the clock starts, so the time covers the import call alone.
    const auto t0 = Clock::now();
    ImportTxtFiles(nullptr, job);
    return benchtime::Seconds(t0, Clock::now());
}

// The plain reading and the same stores.
double Baseline(Fixture& f) {
    const auto t0 = Clock::now();
    QFile in(f.file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    std::vector<double> columns[3];
    for (auto& column : columns)
        column.reserve(kRows);
    // Skips the header line, which has no numbers.
    in.readLine();
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        const char* p = line.constData();
        const char* end = p + line.size();
        for (int c = 0; c < 3; ++c) {
            // std::from_chars does not skip leading white space, so the separators have to be
            // passed by hand. It stops behind the number, and result.ptr is where the next column
            // goes on.
            while (p < end && *p == ' ')
                ++p;
            double v = 0;
            const auto result = std::from_chars(p, end, v);
            p = result.ptr;
            columns[c].push_back(f.k[c] * v + f.q[c]);
        }
    }
    // These names, and the same with " - Spec" behind them, must match the cells that the import
    // made; otherwise the lookup fails and the function returns 0.
    const char* names[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        auto* time = dynamic_cast<CDataCellTimeType*>(f.Cell(QString::fromLatin1(names[c])));
        auto* spec = dynamic_cast<CDataCellDynamic*>(
            f.Cell(QString::fromLatin1(names[c]) + QStringLiteral(" - Spec")));
        if (!time || !spec)
            return 0;
        std::vector<DynSample> samples(columns[c].size());
        std::vector<float> plain(columns[c].size());
        for (size_t i = 0; i < samples.size(); ++i) {
            plain[i] = DoubleToFloatSafe(columns[c][i]);
            samples[i] = {plain[i], 0};
        }
        // One stamp for both stores, so that an axis's time record and its spectrum carry the same
        // time.
        const uint64_t stamp = GetLocalFileTime();
        int32_t id = 0;
        // 1000.0 / kHz is 0.1, the step between two samples in milliseconds.
        time->StoreTimeRecordValues(id, stamp, int32_t(samples.size()), 1000.0 / kHz, DBL_MAX, 1,
                                    samples.data(), 0.f, 0, 0.0, 0, 0);
        float* lines = nullptr;
        int count = 0;
        double spacing = 0;
        if (!ComputeAmplitudeSpectrum(plain.data(), int(plain.size()), kHz, true, 1, lines, count, spacing))
            return 0;
        // The spectrum comes back in a buffer that the caller must release with std::free, so its
        // lines are copied into items before that.
        std::vector<DynSample> items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            items[size_t(i)] = {lines[i], 0};
        std::free(lines);
        int32_t specId = 0;
        spec->StoreDynRecordValues(specId, stamp, count, spacing, DBL_MAX, 2, 1, items.data(), 1.f, 0, 0);
    }
    return benchtime::Seconds(t0, Clock::now());
}

void BM_TxtImport(benchmark::State& state) {
    Fixture f;
    if (!f.Make()) {
        state.SkipWithError("the database could not be made");
        return;
    }
    // The first import makes the cells that both sides then store into.
    Measured(f);
    std::vector<double> ratios;
    bool baselineFirst = false;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        // The sides swap places each time, two of the four iterations either way, so that neither
        // gains steadily from a file cache the other has warmed.
        if (baselineFirst) {
            plain = Baseline(f);
            ours = Measured(f);
        } else {
            ours = Measured(f);
            plain = Baseline(f);
        }
        // Baseline returns 0 when it fails; stopping here also keeps the division below from a
        // zero divisor.
        if (plain <= 0) {
            state.SkipWithError("the baseline failed");
            return;
        }
        baselineFirst = !baselineFirst;
        ratios.push_back(ours / plain);
        // Only the import's time is reported to the library; the baseline shows up in the ratio
        // alone.
        state.SetIterationTime(ours);
    }
    const double ratio = benchtime::Median(ratios);
    state.counters["ratio_to_plain_reading"] = ratio;
    state.counters["goal"] = 2;
    std::printf("TxtImport: ratio %.3f (goal <= 2.0)\n", ratio);
}
BENCHMARK(BM_TxtImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
