// The analyser route tree window made and filled for a walked route of 50 machines, 500 points
// and 5,000 measurements on a drive that is a folder: the project's content window created
// (the tree read from the folder, the root expanded, its subtrees added), shown and grabbed
// once; against a bare QListView over a QStringListModel of the same 5,551 texts, made, shown
// and grabbed once, in the same iterations. Each run reads a fresh project object from the
// drive (not timed). In the thread's CPU time, the wall time beside it; median of the runs;
// goal: at most 3.
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "BenchTiming.h"

#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"
#include "tests/instruments/support/WalkedRoute.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListView>
#include <QStringListModel>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMachines = 50;
constexpr int kPoints = 10;
constexpr int kMeasurements = 10;
constexpr int kRows = 1 + kMachines; // the root and its machines, collapsed
constexpr int kTexts = 1 + kMachines * (1 + kPoints * (1 + kMeasurements));
const QSize kWindowSize(640, 800);

// The thread's CPU seconds of the steps, their wall seconds into the list: on a shared machine
// the CPU time is what the work costs.
template <class Steps> double CpuTime(std::vector<double>& wall, Steps&& steps) {
    const auto w0 = std::chrono::steady_clock::now();
    const double t0 = benchtime::ThreadCpuSeconds();
    steps();
    const double cpu = benchtime::ThreadCpuSeconds() - t0;
    wall.push_back(benchtime::Seconds(w0, std::chrono::steady_clock::now()));
    return cpu;
}

void CollectTexts(const I_TreeItem* item, QStringList& texts) {
    texts << item->GetName();
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        CollectTexts(item->GetChild(i), texts);
}

struct Fixture {
    bool ok = false;
    bool broken = false; // a run that did not show what it should
    walkedtest::WalkedRoute walk;
    QStringList texts;
    std::vector<double> windowWall, bareWall;

    Fixture() {
        g_FixedGdiSet.Init();
        g_GraphStyleSet.Load();
        RegisterDragFormats();
        RegisterProjectContentWindows();
        I_Db& db = walk.Plant().Db();
        std::vector<CDataCell*> cells;
        db.BeginTransaction();
        for (int m = 0; m < kMachines; ++m) {
            CBranch* machine = walk.Machine(QStringLiteral("Machine %1").arg(m, 2, 10, QChar(u'0')));
            for (int p = 0; p < kPoints; ++p) {
                CBranch* point = walk.Point(machine, QStringLiteral("Point %1").arg(p));
                for (int c = 0; c < kMeasurements; ++c) {
                    // Overall values and spectra alternate, as on a walked route.
                    const bool spectrum = c % 2 == 1;
                    cells.push_back(walk.Cell(point, spectrum ? 7 : 1,
                                              QStringLiteral("%1 %2").arg(spectrum ? "Spectrum" : "Velocity").arg(c),
                                              k220::UnitMmPerS));
                }
            }
        }
        db.CommitTransaction();
        if (!walk.WriteRoute(QStringLiteral("Bench"), cells) || !walk.WriteInfo())
            return;
        walkedtest::WalkedEntry entry;
        entry.value = 2.5;
        entry.amplitudes = std::vector<double>(400, 0.25);
        entry.phases = std::vector<double>(400, 0.0);
        for (CDataCell* cell : cells)
            if (!walk.Measure(cell, {entry}))
                return;
        std::unique_ptr<CZemo4InstrumentRoute> project = walk.ReadProject();
        if (!project || !project->ReadTree() || !project->GetRootItem())
            return;
        CollectTexts(project->GetRootItem(), texts);
        ok = texts.size() == kTexts;
    }
};

double Window(Fixture& f) {
    std::unique_ptr<CZemo4InstrumentRoute> project = f.walk.ReadProject();
    CZemo4ProRouteTreeWnd* window = nullptr;
    QPixmap picture;
    const double seconds = CpuTime(f.windowWall, [&] {
        if (!project->CreateContentWindow(nullptr))
            return;
        window = dynamic_cast<CZemo4ProRouteTreeWnd*>(project->GetContentWindow());
        if (!window)
            return;
        window->resize(kWindowSize);
        window->show();
        picture = window->grab();
    });
    benchmark::DoNotOptimize(picture.cacheKey());
    // The root expanded with its machines below it, every item of the drive read.
    if (!window || window->GetRowCount() != kRows || !project->GetRootItem()->GetAuxIntB())
        f.broken = true;
    project.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

double Bare(Fixture& f) {
    QPixmap picture;
    int rows = 0;
    const double seconds = CpuTime(f.bareWall, [&] {
        QStringListModel model(f.texts);
        QListView view;
        view.setModel(&model);
        view.resize(kWindowSize);
        view.show();
        picture = view.grab();
        rows = model.rowCount();
    });
    benchmark::DoNotOptimize(picture.cacheKey());
    if (rows != kTexts)
        f.broken = true;
    return seconds;
}

void BM_Zemo4RouteTreeWndAgainstBareList(benchmark::State& state) {
    Fixture f;
    if (benchtime::MedianRatio(state, f, &Window, &Bare, "Zemo4RouteTreeWndBench route tree window", 3.0) &&
        f.broken)
        state.SkipWithError("a run did not fill its window");
    else
        std::printf("Zemo4RouteTreeWndBench wall time: ratio %.3f, %.3f ms against %.3f ms\n",
                    benchtime::Median(f.windowWall) / benchtime::Median(f.bareWall),
                    benchtime::Median(f.windowWall) * 1000, benchtime::Median(f.bareWall) * 1000);
}
BENCHMARK(BM_Zemo4RouteTreeWndAgainstBareList)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
