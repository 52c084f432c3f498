// The route result dialog with 100,000 result lines, from construction to the first grab of
// the shown dialog, against a bare QTableView over a plain model of the same texts made
// beforehand, shown and grabbed alike. Each is the median of 7 runs, run alternately.
// Counters: dialog_ms, bare_ms and their ratio (goal: at most 1.5).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "controls/RouteResultDlg.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreePaths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <memory>
#include <vector>

namespace {

// Compares a modal dialog with a hand-built table showing the same rows. Lines builds the tree and
// the result lines once, and the benchmark turns them into ready texts for the bare view before
// any timing. ShowDialog and ShowBareView each construct their window, let a zero timer grab it
// once events are processed, and return milliseconds. The benchmark calls each once as a warm-up,
// then alternates them and takes the medians.
constexpr int kLines = 100000;
constexpr int kRuns = 7;
using Clock = std::chrono::steady_clock;

// A small tree: root - machines - points; the lines name the points.
class BenchItem : public I_TreeItem {
public:
    // The parent is a plain pointer that is not owned; it must live as long as this item. Links
    // lead upwards only: even an item with children in this tree reports none, so it can be
    // climbed to build a path but not walked down.
    BenchItem(QString name, BenchItem* parent) : m_name(std::move(name)), m_parent(parent) {}
    QString GetName() const override { return m_name; }
    I_TreeItem* GetParent() const override { return m_parent; }
    uint64_t GetChildCount() const override { return 0; }
    I_TreeItem* GetChild(uint64_t) const override { return nullptr; }
    bool HasChildren() const override { return false; }
    int32_t GetSortId() const override { return 0; }
    int32_t GetAuxIntA() const override { return 0; }
    void SetAuxIntA(int32_t) override {}
    int32_t GetAuxIntB() const override { return 0; }
    void SetAuxIntB(int32_t) override {}
    int32_t GetAuxIntC() const override { return 0; }
    void SetAuxIntC(int32_t) override {}

private:
    QString m_name;
    BenchItem* m_parent;
};

struct Lines {
    // Held by unique_ptr so that the items keep their addresses while the vector grows; parents
    // and result lines point at them. There are 1 + 50 + 50 * 20 = 1051 items.
    std::vector<std::unique_ptr<BenchItem>> items;
    std::vector<RouteResultItem> lines;
    Lines() {
        items.push_back(std::make_unique<BenchItem>("Plant", nullptr));
        BenchItem* root = items.back().get();
        std::vector<BenchItem*> points;
        for (int m = 0; m < 50; ++m) {
            items.push_back(std::make_unique<BenchItem>(QStringLiteral("Machine %1").arg(m), root));
            BenchItem* machine = items.back().get();
            for (int p = 0; p < 20; ++p) {
                items.push_back(std::make_unique<BenchItem>(QStringLiteral("Point %1").arg(p), machine));
                points.push_back(items.back().get());
            }
        }
        for (int i = 0; i < kLines; ++i)
            lines.push_back(
                {i % 3, QStringLiteral("Reading %1 sent").arg(i), points[size_t(i) % points.size()]});
    }
};

double ShowDialog(const Lines& data) {
    const auto start = Clock::now();
    CRouteResultDlg dialog(nullptr, data.lines, 0);
    qint64 key = 0;
    // Queued before DoModal, which does not return until the dialog ends. The callback grabs the
    // dialog and then ends it; the locals it captures by reference are still alive then.
    QTimer::singleShot(0, [&] {
        key = dialog.grab().cacheKey();
        dialog.EndDialog(platform::ui::IDOK);
    });
    dialog.DoModal();
    // Read before the dialog is destroyed, so its teardown is not timed.
    const auto end = Clock::now();
    benchmark::DoNotOptimize(key);
    return benchtime::Seconds(start, end) * 1000;
}

double ShowBareView(const std::vector<QStringList>& texts) {
    const auto start = Clock::now();
    // Filling the model is part of the measured time; only the texts are ready beforehand.
    // Declared before the view, it also outlives it.
    QStandardItemModel model(int(texts.size()), 3);
    model.setHorizontalHeaderLabels({"Status", "Item", "Description"});
    // The model takes ownership of each item: 300,000 of them for 100,000 rows.
    for (int r = 0; r < int(texts.size()); ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(texts[size_t(r)][c]));
    QTableView view;
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.resize(962, 305);
    view.show();
    qint64 key = 0;
    QEventLoop loop;
    // The timer cannot fire before loop.exec() processes events, so quit() always reaches a
    // running loop.
    QTimer::singleShot(0, [&] {
        key = view.grab().cacheKey();
        loop.quit();
    });
    loop.exec();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(key);
    return benchtime::Seconds(start, end) * 1000;
}

void BM_ShowRouteResult(benchmark::State& state) {
    const Lines data;
    std::vector<QStringList> texts;
    const QString status[3] = {"OK", "Warning", "Error"};
    // The status indexes the three names directly, so it must stay within 0 to 2, as i % 3
    // ensures.
    for (const RouteResultItem& line : data.lines)
        texts.push_back({status[line.status], GetTreeItemPath(line.item, false), line.description});
    ShowDialog(data);
    ShowBareView(texts);
    for (auto _ : state) {
        // Alternating the two spreads any drift in the machine's speed over both medians.
        std::vector<double> dialog, bare;
        for (int i = 0; i < kRuns; ++i) {
            dialog.push_back(ShowDialog(data));
            bare.push_back(ShowBareView(texts));
        }
        const double dialogMs = benchtime::Median(dialog);
        const double bareMs = benchtime::Median(bare);
        // Manual time is given in seconds, while the medians are in milliseconds.
        state.SetIterationTime(dialogMs / 1000);
        state.counters["dialog_ms"] = dialogMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = dialogMs / bareMs;
    }
}
// One iteration is enough, since it already contains the seven runs of each side.
BENCHMARK(BM_ShowRouteResult)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
