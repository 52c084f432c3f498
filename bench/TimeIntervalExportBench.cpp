// The time-interval export dialog on the 100,000-cell growth plant with nothing selected: its
// proposal of the span of every reading, against the plain whole-table MIN and MAX statements
// of the same tables in the same iterations (goal: a ratio of at most 2), and the time until
// the dialog shows. The plant is the file PlantGrowthBench keeps beside the programs; when it
// is missing that program makes it.
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/dbtools/TimeIntervalExportDlg.h"
#include "app/tree/DBTree.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

constexpr double kGoal = 2.0;
constexpr int kMakePlantMs = 20 * 60 * 1000;

QString PlantPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plants/plant-100000.vxb");
}

// The growth benchmark makes its plants on first use; one short case of it is enough.
bool EnsurePlant() {
    if (QFile::exists(PlantPath()))
        return true;
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_PlantGrowthBench"),
                {QStringLiteral("--benchmark_filter=BM_ReadTrend/10000")});
    if (!maker.waitForFinished(kMakePlantMs)) {
        maker.kill();
        maker.waitForFinished(5000);
        return false;
    }
    return maker.exitCode() == 0 && QFile::exists(PlantPath());
}

struct Fixture {
    Fixture() {
        g_FixedGdiSet.Init();
        if (!EnsurePlant())
            return;
        db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
        int code = 1;
        if (!db->SetDatabaseFile(PlantPath()) || !db->OpenAndCheck(&code, nullptr, nullptr) ||
            !db->GetTreeRoot())
            return;
        tree = std::make_unique<CDBTree>(db->GetTreeRoot(), nullptr);
        ok = true;
    }
    ~Fixture() {
        tree.reset();
        if (db)
            db->CloseDatabase();
    }
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<CDBTree> tree;
    bool ok = false;
};

// The same tables' whole-table bounds, one plain statement a table.
double PlainSpan(DB_SQLite& db, double& start, double& end) {
    struct Table {
        const t_TblDef& table;
        const char* first;
        const char* last;
    } const tables[] = {{Tbl_Cell_Stats, "TimeFrom", "TimeTo"},
                        {Tbl_Cell_Dyns, "Time", "Time"},
                        {Tbl_Records, "Time", "Time"},
                        {Tbl_Cell_Bin, "DateTime", "DateTime"}};
    const auto t0 = Clock::now();
    start = DBL_MAX;
    end = -DBL_MAX;
    for (const Table& t : tables) {
        double first = 0, last = 0;
        if (db.QueryRow(FormatString("SELECT MIN(%s), MAX(%s) FROM %s;", t.first, t.last, t.table.name),
                        {{&first, sizeof first, COLTYPE_DOUBLE}, {&last, sizeof last, COLTYPE_DOUBLE}}) &&
            last > 0) {
            start = std::min(start, first);
            end = std::max(end, last);
        }
    }
    return Seconds(t0, Clock::now());
}

double Proposal(CDBTree& tree, double& start, double& end) {
    const auto t0 = Clock::now();
    CTimeIntervalExportDlg::ProposeInterval(&tree, true, start, end);
    return Seconds(t0, Clock::now());
}

// From the command to the dialog on the screen.
double ShownDialog(CDBTree& tree) {
    const auto t0 = Clock::now();
    CTimeIntervalExportDlg dialog(&tree);
    dialog.Create();
    dialog.show();
    QCoreApplication::processEvents();
    const double s = Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(dialog.GetIntervalStart());
    return s;
}

void BM_ProposalNothingSelected(benchmark::State& state) {
    Fixture& f = OffscreenFixture<Fixture>();
    if (!f.ok) {
        state.SkipWithError("the growth plant could not be opened");
        return;
    }
    std::vector<double> ours, plain, shown;
    double start = 0, end = 0, plainStart = 0, plainEnd = 0;
    int i = 0;
    for (auto _ : state) {
        // Each side first in turn: neither gains the other's cached pages.
        if (i++ % 2) {
            ours.push_back(Proposal(*f.tree, start, end));
            plain.push_back(PlainSpan(*f.db, plainStart, plainEnd));
        } else {
            plain.push_back(PlainSpan(*f.db, plainStart, plainEnd));
            ours.push_back(Proposal(*f.tree, start, end));
        }
        shown.push_back(ShownDialog(*f.tree));
    }
    // The proposal covers the plain span to the second.
    if (!(start <= plainStart && plainStart - start <= 1000 && end >= plainEnd && end - plainEnd < 1000)) {
        state.SkipWithError("the proposal is not the span of the readings");
        return;
    }
    const double ratio = Median(ours) / Median(plain);
    state.counters["ratio_to_plain_span"] = ratio;
    state.counters["goal"] = kGoal;
    state.counters["shown_dialog_ms"] = Median(shown) * 1000;
    std::printf("time interval export proposal, nothing selected, 100,000 cells: ratio %.3f (goal <= %.1f), "
                "%.1f ms against %.1f ms; dialog shown in %.1f ms: goal %s\n",
                ratio, kGoal, Median(ours) * 1000, Median(plain) * 1000, Median(shown) * 1000,
                ratio <= kGoal ? "met" : "missed");
}

BENCHMARK(BM_ProposalNothingSelected)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
