// The tree filter over a tree window of 21,010 and of 84,010 items (10 folders, 1,000 or 4,000
// machines x 4 points x 4 cells), every row shown: Filter with a tree-item text that matches one point of
// each machine, as the filter window runs it (display flags set, marks cleared, the search with its progress
// window, the rows synchronised). Against a plain walk over the same items that folds each name, tests it
// with contains and sets the display flag to the same result, followed by the same row synchronisation, in
// the same iterations. Counter: the ratio of the medians (goal: at most 3, and the ratio of the larger tree
// within 1.5 x that of the smaller). A second counter times the two walks alone. Both start from a settled
// window: the layout an untimed step leaves pending runs before the clock starts.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeFilter.h"
#include "controls/GraphStyleSet.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 10, kPoints = 4, kCells = 4;
constexpr int32_t kCellTypes[kCells] = {1, 7, 9, 16};
const QString kText = QStringLiteral("point 3");

// The database folders, removed at exit although the fixtures holding their windows are not.
QTemporaryDir& NewFolder() {
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    return *folders.back();
}

struct Fixture {
    const int machines;
    QTemporaryDir& dir = NewFolder();
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::unique_ptr<CDBTree> tree;
    std::unique_ptr<TreeFilter> filter;
    int items = 0;
    int shownRows = 0;
    bool ok = false;

    explicit Fixture(int machineCount) : machines(machineCount) { ok = Make(); }
    ~Fixture() {
        filter.reset();
        if (tree)
            tree->ReleaseRows();
        tree.reset();
    }
    bool Make() {
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("tree.vxb")));
        if (!db)
            return false;
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        db->BeginTransaction();
        for (int f = 0; f < kFolders; ++f) {
            CBranch* folder = Add(root, BRANCH_GENERAL, QStringLiteral("Area %1").arg(f));
            for (int m = 0; m < machines / kFolders; ++m) {
                CBranch* machine = Add(folder, BRANCH_MACHINE, QStringLiteral("Machine %1").arg(m));
                for (int p = 0; p < kPoints; ++p) {
                    CBranch* point = Add(machine, BRANCH_POINT_1D, QStringLiteral("Point %1").arg(p));
                    for (int c = 0; c < kCells; ++c) {
                        CDataCell* cell = CreateNewDataCell(kCellTypes[c], db.get(), point);
                        cell->SetName(QStringLiteral("Cell %1").arg(c));
                        point->InsertChildSorted(cell);
                        db->AddCell(cell);
                        ++items;
                    }
                }
            }
        }
        db->CommitTransaction();
        g_FixedGdiSet.Init();
        tree = std::make_unique<CDBTree>(root, nullptr);
        tree->resize(500, 1000);
        tree->show();
        QCoreApplication::processEvents();
        tree->ReloadRows();
        tree->ExpandItemFully(root);
        Settle();
        shownRows = tree->GetRowCount();
        filter = std::make_unique<TreeFilter>(tree.get());
        filter->m_SearchRoot.Set(tree.get(), root);
        filter->m_strTreeItemText = kText;
        filter->m_nItemScope = TreeFilter::kScopeTreeItems;
        if (shownRows != items + 1)
            std::printf("rows %d for %d items\n", shownRows, items);
        return shownRows == items + 1;
    }
    CBranch* Add(CBranch* parent, int32_t type, const QString& name) {
        ++items;
        return benchdb::AddBranch(db.get(), parent, type, name);
    }
    // Every item shown again, untimed.
    void ShowAll() {
        filter->SetShownRecursive(root, 1);
        tree->SyncFilterRows(root);
        Settle();
    }
    // The layout and paint the window has pending, run untimed: the filter's progress window runs
    // the event loop and the plain walk does not, so they would otherwise land in the filter's time.
    static void Settle() { QCoreApplication::processEvents(); }
    // The rows the result leaves: per machine one point with its cells, plus folders and machines.
    bool ResultShown() const { return tree->GetRowCount() == 1 + kFolders + machines * (2 + kCells); }
};

// The filter's own sequence; the row synchronisation is timed unless withSync is off.
double FilterTimed(Fixture& f, bool withSync) {
    const auto t0 = Clock::now();
    f.filter->ShowAllAndClearMarks(f.root);
    const bool found = f.filter->RunSearch(f.root, false);
    const auto walked = Clock::now();
    f.tree->SyncFilterRows(f.root);
    const auto t1 = withSync ? Clock::now() : walked;
    if (!found || !f.ResultShown())
        std::printf("the filter did not leave the expected rows\n");
    f.ShowAll();
    return benchtime::Seconds(t0, t1);
}

// Shown: the name holds the text, the item lies in a matched branch, or something below is shown.
bool PlainWalk(I_TreeItem* item, const QString& text, bool inMatch) {
    const bool match = inMatch || TreeFilter::FoldCase(item->GetName()).contains(text);
    bool below = false;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        below = PlainWalk(item->GetChild(i), text, match) || below;
    const bool shown = match || below;
    item->SetAuxIntC(shown ? 1 : 0);
    return shown;
}

double BaselineTimed(Fixture& f, bool withSync) {
    const auto t0 = Clock::now();
    const QString text = TreeFilter::FoldCase(kText);
    for (uint64_t i = 0; i < f.root->GetChildCount(); ++i)
        PlainWalk(f.root->GetChild(i), text, false);
    const auto walked = Clock::now();
    f.tree->SyncFilterRows(f.root);
    const auto t1 = withSync ? Clock::now() : walked;
    if (!f.ResultShown())
        std::printf("the plain walk did not leave the expected rows\n");
    f.ShowAll();
    return benchtime::Seconds(t0, t1);
}

double Filter(Fixture& f) {
    return FilterTimed(f, true);
}
double Baseline(Fixture& f) {
    return BaselineTimed(f, true);
}
double FilterWalk(Fixture& f) {
    return FilterTimed(f, false);
}
double BaselineWalk(Fixture& f) {
    return BaselineTimed(f, false);
}

// Kept to the end of the process: the windows must not outlive the application object.
Fixture& SharedFixture(int machines) {
    static std::map<int, Fixture*> fixtures;
    Fixture*& f = fixtures[machines];
    if (!f)
        f = new Fixture(machines);
    return *f;
}

std::string Name(const char* what, const Fixture& f) {
    return std::string(what) + " (" + std::to_string(f.items) + " items)";
}

void BM_TreeFilter(benchmark::State& state) {
    Fixture& f = SharedFixture(int(state.range(0)));
    if (benchtime::MedianRatio(state, f, &Filter, &Baseline, Name("TreeFilterBench", f).c_str(), 3.0))
        state.counters["items"] = f.items;
}
BENCHMARK(BM_TreeFilter)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The walks alone, without the row synchronisation both share: what the search itself costs.
void BM_TreeFilterWalk(benchmark::State& state) {
    Fixture& f = SharedFixture(int(state.range(0)));
    benchtime::MedianRatio(state, f, &FilterWalk, &BaselineWalk, Name("TreeFilterBench walk only", f).c_str(),
                           3.0);
}
BENCHMARK(BM_TreeFilterWalk)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
