// The spectrum reduction over 1,000 stored spectra of 3,201 lines (reduce lines on, no result
// cell) against the plain loading of the same records with LoadDynRecord, both in each
// iteration. Counter: the ratio of their medians (goal at most 1.5).
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "app/DbChild.h"
#include "app/dbwindow/DbSpectrumReduction.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1000;
constexpr int kLines = 3201;

// A database of 1,000 spectra one hour apart, with the window object that the reduction takes. The
// window is declared after the database and so is destroyed before it.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    std::unique_ptr<CDBChild> wnd;
    bool ok = false;

    // The work sits in Make so that a failing step can simply return false, which becomes ok.
    Fixture() { ok = Make(); }
    bool Make() {
        // This object serves only to call CreateAndOpenDatabase; db owns the database that comes
        // back.
        DB_SQLite prototype(QString(), nullptr);
        db.reset(prototype.CreateAndOpenDatabase(dir.filePath(QStringLiteral("red.vxb")),
                                                 QStringLiteral("bench")));
        if (!db || !db->GetTreeRoot())
            return false;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* point = benchdb::AddBranch(db.get(), root, BRANCH_POINT_1D, QStringLiteral("P1"));
        cell = CreateNewDataCell(7, db.get(), point);
        cell->SetName(QStringLiteral("spectra"));
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        SYSTEMTIME st{};
        st.wYear = 2020;
        st.wMonth = 1;
        st.wDay = 1;
        // Record r is stamped start + r hours, so the last one lies 999 hours, about 41.6 days,
        // after the first.
        const double start = SystemTimeToMs(st);
        std::vector<DynSample> lines(kLines);
        // One vector serves all records. The noise loop overwrites each line with 0.01 to 0.06, so
        // no peak survives from the record before.
        for (int r = 0; r < kRecords; ++r) {
            // A noise floor with running peaks whose heights drift, so that some records are kept.
            for (int j = 0; j < kLines; ++j)
                lines[size_t(j)] = DynSample{0.01f + 0.005f * float((j * 7 + r * 13) % 11), 0};
            for (int k = 1; k <= 8; ++k)
                lines[size_t(25 * k)].value = 1.0f + 0.3f * float(std::sin(0.05 * r * k));
            // This peak moves in steps instead: 0.5, 0.7, 0.9, each held for 50 records. For r =
            // 120, 120 / 50 = 2 gives 0.9.
            lines[size_t(2000)].value = 0.5f + 0.2f * float((r / 50) % 3);
            int32_t id = 0;
            if (!cell->AsDynamic()->StoreDynRecordValues(id, MsToFileTime(start + r * 3600000.0), kLines, 2.0,
                                                         25.0, 2, 1, lines.data(), 1.f, 0, 0))
                return false;
        }
        wnd = std::make_unique<CDBChild>(db.get());
        return true;
    }
};

double Reduce(Fixture& f) {
    // A new map for each run, made before the clock starts, so no results carry over from the
    // previous one.
    ReductionResultMap results;
    const auto t0 = Clock::now();
    const int r = ReduceSpectrumRecords(f.wnd.get(), f.cell, 0.5f, 0.05f, 0.2f, false, false, {0, 100},
                                        results, false, true);
    benchmark::DoNotOptimize(r);
    return benchtime::Seconds(t0, Clock::now());
}

double LoadAll(Fixture& f) {
    const auto t0 = Clock::now();
    // Reading the index is part of the timed baseline, as the ids are needed to load the records.
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    f.cell->AsDynamic()->GetRecordIndex(index, n, nullptr, 0, 0);
    // Header and vector live outside the loop, so the baseline does not construct new ones for
    // each record.
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    for (uint64_t i = 0; i < n; ++i) {
        f.cell->AsDynamic()->LoadDynRecord(index[i].Id, hdr, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    return benchtime::Seconds(t0, Clock::now());
}

void BM_ReduceSpectrumRecords(benchmark::State& state) {
    // Filled on first entry, before MedianRatio is called, so building the database is not part of
    // either timed function.
    static Fixture fixture;
    benchtime::MedianRatio(state, fixture, &Reduce, &LoadAll, "ReduceSpectrumRecords / LoadDynRecord", 1.5);
}
BENCHMARK(BM_ReduceSpectrumRecords)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
