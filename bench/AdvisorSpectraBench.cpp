// The advisor's reading of stored spectra (record, unit conversion to mm/s, lines up to
// 1600 Hz) against the plain record load with a bare conversion loop over the same records.
#include "BenchDatabase.h"
#include "BenchRatio.h"

#include "advisor/run/AdvisorRun.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "model/cells/DataCellTypes.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 1000;
// With the data step of 0.5 the last line lies at 3199 * 0.5 = 1599.5, so the 1600 Hz limit cuts
// nothing off and both sides handle all 3200 lines.
constexpr int kLines = 3200;

// Builds one cell with kRecords stored spectra in a temporary database. ok turns true only at the
// very end, so any early return leaves it false.
struct Fixture {
    Fixture() {
        benchdb::EnsureCoreApp();
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("bench.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Fan"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        CDataCell* made = CreateNewDataCell(CDataCellSpec::kDataType, db.get(), point);
        cell = dynamic_cast<CDataCellSpec*>(made);
        cell->SetName(QStringLiteral("Vel"));
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        // The same unit that ReadAll asks for.
        cell->SetUnit(k220::UnitMmPerS);
        cell->InsertIntoDb();
        std::vector<DynSample> samples(kLines);
        // The values repeat every 97 lines, from 0 to 0.96.
        for (int i = 0; i < kLines; ++i)
            samples[size_t(i)] = {0.01f * float(i % 97), 0};
        for (int r = 0; r < kRecords; ++r) {
            DynRecordHeader h{};
            // Consecutive records lie 60000 ms, one minute, apart.
            h.Time = MsToFileTime(1.7e12 + r * 60000.0);
            h.ItemCount = kLines;
            h.DataStep = 0.5;
            h.Speed = 25.0;
            int32_t id = 0;
            if (!cell->StoreDynRecord(id, h, samples.data()))
                return;
            ids.push_back(id);
        }
        ok = true;
    }
    // Declared before db, because members are destroyed in reverse order: the database goes first,
    // then the folder that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpec* cell = nullptr;
    std::vector<int32_t> ids;
    bool ok = false;
};

// Times one pass over the stored ids through ReadCellSpectrum. The buffer is shared by all calls,
// so its memory can be reused from record to record.
double ReadAll(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> buffer;
    double sum = 0;
    for (int32_t id : f.ids) {
        AdvisorCellEntry e;
        e.cell = f.cell;
        // lastId names the record to read, so a fresh entry is made for each id.
        e.lastId = id;
        SignalAnalysis::MeasurementInput input;
        if (ReadCellSpectrum(e, input, buffer, k220::UnitMmPerS, 0))
            sum += buffer.back();
    }
    // Summing one value per record and handing the sum over here keeps the compiler from dropping
    // the reads as unused.
    benchmark::DoNotOptimize(sum);
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

// The baseline: loads the same ids and copies the values into a double buffer in a bare loop, with
// the same kind of sum as ReadAll.
double PlainLoad(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> buffer;
    double sum = 0;
    for (int32_t id : f.ids) {
        DynRecordHeader h;
        std::vector<DynSample> s;
        if (!f.cell->LoadDynRecord(id, h, s))
            continue;
        buffer.clear();
        for (size_t j = 0; j < s.size() && double(j) * h.DataStep <= 1600.0; ++j)
            buffer.push_back(double(s[j].value));
        sum += buffer.back();
    }
    benchmark::DoNotOptimize(sum);
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

void BM_AdvisorSpectra(benchmark::State& state) {
    // Static, so the database is filled once even if the benchmark function is called again.
    static Fixture f;
    benchtime::MedianRatio(state, f, &ReadAll, &PlainLoad, "ReadCellSpectrum vs LoadDynRecord", 1.5);
}
BENCHMARK(BM_AdvisorSpectra)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
