// Filling a multi-column property grid against a bare tree view: (a) 5,000 rows, each a label
// and three real-number items, inserted with redrawing off, then the grid grabbed once; (b) a
// QTreeView over a QStandardItemModel of the same 5,000 x 4 texts, filled and grabbed once.
// Each is the median of 7 runs, run alternately. Counters: grid_ms, bare_ms and their ratio
// (goal: at most 3).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include <cfloat>
#include <chrono>
#include <clocale>

namespace {

constexpr int kRows = 5000;
constexpr int kRuns = 7;
using Clock = std::chrono::steady_clock;

double FillGrid() {
    QWidget parent;
    parent.resize(640, 480);
    const auto start = Clock::now();
    auto* grid = new CPropertyGridMultiColCtrl({0, 0, 620, 460}, &parent,
                                               {{0.31, "Name"}, {0.23, "X"}, {0.23, "Y"}, {0.23, "Z"}}, 0);
    grid->SetRedraw(false);
    for (int r = 0; r < kRows; ++r) {
        auto* row = new PropertyGridRow(r, QString::number(r), 0, 1);
        row->AddCell(new CStaticProperty(grid, "label", QStringLiteral("Point %1").arg(r), 0, 1));
        for (int c = 0; c < 3; ++c)
            row->AddCell(new CEditDblProperty(grid, "value", r * 0.25 + c, -DBL_MAX, DBL_MAX, nullptr));
        grid->InsertItem(row, r);
    }
    grid->SetRedraw(true);
    const QPixmap picture = grid->grab();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(picture.cacheKey());
    return benchtime::Seconds(start, end) * 1000;
}

double FillBareView() {
    QWidget parent;
    parent.resize(640, 480);
    const auto start = Clock::now();
    auto* model = new QStandardItemModel(kRows, 4, &parent);
    model->setHorizontalHeaderLabels({"Name", "X", "Y", "Z"});
    for (int r = 0; r < kRows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Point %1").arg(r)));
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c + 1, new QStandardItem(QString::number(r * 0.25 + c)));
    }
    auto* view = new QTreeView(&parent);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setModel(model);
    view->setGeometry(0, 0, 620, 460);
    const QPixmap picture = view->grab();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(picture.cacheKey());
    return benchtime::Seconds(start, end) * 1000;
}

void BM_FillAndGrabGrid(benchmark::State& state) {
    // One of each first: fonts, styles and caches.
    FillGrid();
    FillBareView();
    for (auto _ : state) {
        std::vector<double> grid, bare;
        for (int i = 0; i < kRuns; ++i) {
            grid.push_back(FillGrid());
            bare.push_back(FillBareView());
        }
        const double gridMs = benchtime::Median(grid);
        const double bareMs = benchtime::Median(bare);
        state.SetIterationTime(gridMs / 1000);
        state.counters["grid_ms"] = gridMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = gridMs / bareMs;
    }
}
BENCHMARK(BM_FillAndGrabGrid)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
