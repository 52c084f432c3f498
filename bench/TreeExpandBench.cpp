// Expanding a three-level tree of 21,020 items (20 x 50 x 20) fully in the tree control with
// 18-pixel rows and grabbing the window once, against a bare list view over a string list
// model of the same 21,020 texts in the same order, grabbed once, in the same iterations.
// Counters: tree_ms, list_ms and their ratio (goal: at most 3).
#include "BenchTiming.h"
#include "controls/MyTree.h"
#include "model/tree/TreeItem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Seconds;

// Owns its children and points back to its parent without owning it. Every child is a separate
// heap object, so pointers from Add and the parent links stay valid while m_children grows.
class Item : public I_TreeItem {
public:
    Item(QString name, int32_t sortId, Item* parent)
        : m_name(std::move(name)), m_sort(sortId), m_parent(parent) {}
    QString GetName() const override { return m_name; }
    I_TreeItem* GetParent() const override { return m_parent; }
    uint64_t GetChildCount() const override { return m_children.size(); }
    // An index past the end yields null instead of reading outside the vector.
    I_TreeItem* GetChild(uint64_t i) const override {
        return i < m_children.size() ? m_children[i].get() : nullptr;
    }
    bool HasChildren() const override { return !m_children.empty(); }
    int32_t GetSortId() const override { return m_sort; }
    // Storage for users of the interface; Item itself does not act on these numbers. The forest is
    // static, so values set in one iteration are still there in the next.
    int32_t GetAuxIntA() const override { return m_a; }
    void SetAuxIntA(int32_t v) override { m_a = v; }
    int32_t GetAuxIntB() const override { return m_b; }
    void SetAuxIntB(int32_t v) override { m_b = v; }

    Item* Add(const QString& name, int32_t sortId) {
        m_children.push_back(std::make_unique<Item>(name, sortId, this));
        return m_children.back().get();
    }

private:
    QString m_name;
    int32_t m_sort;
    Item* m_parent;
    std::vector<std::unique_ptr<Item>> m_children;
    int32_t m_a = 0, m_b = 0;
};

// Draws one line of text per row at a fixed height, which keeps the work per row close to that of
// the bare list.
class TextTree : public CMyTree {
protected:
    int GetRowHeight(I_TreeItem*) override { return 18; }
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override {
        platform::ui::RECT text = rect;
        dc.DrawText(item->GetName(), text, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
    }
};

// Holds 20 + 20 * 50 + 20 * 50 * 20 = 21,020 items. The texts are collected depth first, a parent
// before its children, which is the row order of the fully expanded tree.
struct Forest {
    std::vector<std::unique_ptr<Item>> roots;
    QStringList texts; // in row order
    Forest() {
        for (int m = 0; m < 20; ++m) {
            roots.push_back(std::make_unique<Item>(QStringLiteral("Machine %1").arg(m), m, nullptr));
            texts << roots.back()->GetName();
            for (int p = 0; p < 50; ++p) {
                Item* point = roots.back()->Add(QStringLiteral("Point %1").arg(p), p);
                texts << point->GetName();
                for (int c = 0; c < 20; ++c)
                    texts << point->Add(QStringLiteral("Cell %1").arg(c), c)->GetName();
            }
        }
    }
};

void BM_ExpandItemFully(benchmark::State& state) {
    static Forest forest;
    double tree = 0, list = 0;
    for (auto _ : state) {
        // New widgets in every iteration make the tree start without rows and the list without a
        // model.
        TextTree treeView;
        treeView.resize(400, 600);
        treeView.show();
        QListView listView;
        listView.resize(400, 600);
        listView.show();
        QStringListModel model;
        // Handles the events left by show and resize now, so that they do not fall into the first
        // timed part.
        QCoreApplication::processEvents();

        const auto t0 = Clock::now();
        for (auto& root : forest.roots) {
            treeView.AddItem(root.get());
            treeView.ExpandItemFully(root.get());
        }
        // Grabbing brings pending layout and painting into the tree's time; without it work put
        // off until the first paint would be missed.
        const QPixmap treePicture = treeView.grab();
        const auto t1 = Clock::now();
        // The texts are set before the view is attached, so the view sees one complete model.
        // Filling the model belongs to the list's time.
        model.setStringList(forest.texts);
        listView.setModel(&model);
        const QPixmap listPicture = listView.grab();
        const auto t2 = Clock::now();

        // Checked after t2, outside both times. The scroll limit of 20,000 below leaves room for
        // the visible rows, as a bar that counts rows ends a little under 21,020.
        if (treeView.GetRowCount() != 21020 || model.rowCount() != 21020)
            state.SkipWithError("wrong row count");
        // Both laid out all their rows for the picture.
        if (treeView.verticalScrollBar()->maximum() < 20000 ||
            listView.verticalScrollBar()->maximum() < 20000)
            state.SkipWithError("not laid out");
        benchmark::DoNotOptimize(treePicture.cacheKey());
        benchmark::DoNotOptimize(listPicture.cacheKey());
        tree += Seconds(t0, t1);
        list += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = double(state.iterations());
    // Mean per iteration: a sum of 0.5 s over ten iterations gives 50 ms. The ratio needs no
    // division by n, since it would cancel.
    state.counters["tree_ms"] = tree * 1000 / n;
    state.counters["list_ms"] = list * 1000 / n;
    state.counters["ratio"] = tree / list;
}
BENCHMARK(BM_ExpandItemFully)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin. Widgets can
    // then be shown and grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
