// The database tree over a plant of 20,200 and of 200,200 items (200 or 2,000 machines x 10
// points x 9 cells, with
// severities, a branch picture on every machine and the cell-type icons): the rows loaded from
// the root, the root expanded fully, then every row painted once, page by page in a
// 1,000-pixel-high window rendered into a QImage. Against a bare QTreeView over a
// QStandardItemModel of the same names and icons, expandAll(), and the same page-by-page
// rendering, in the same iterations and alternating order. Counter: the median of the
// per-iteration ratios (goal: at most 3, and the ratio of the larger plant within 1.5 x that of
// the smaller).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/tree/DBTree.h"
#include "controls/GraphStyleSet.h"
#include "database/DbRecords.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 10;
constexpr int32_t kCellTypes[] = {1, 2, 4, 6, 7, 8, 9, 12, 19};
constexpr int kWidth = 500, kHeight = 1000;

struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    int items = 0;

    bool Make(int machines) {
        db.reset(
            DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), dir.filePath(QStringLiteral("tree.vxb"))));
        int code = 0;
        if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr) || !db->GetTreeRoot())
            return false;
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        std::vector<int32_t> levels;
        for (const SeverityRec& level : db->GetSeverityLevels())
            levels.push_back(level.Id);
        if (levels.empty())
            return false;
        // One machine picture, as the image dialog stores it.
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(QColor(60, 130, 190));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        tImage image;
        image.Name = QStringLiteral("machine.png");
        image.Bytes = bytes;
        image.ByteSize = int32_t(bytes.size());
        if (!db->SaveImage(&image))
            return false;

        db->BeginTransaction();
        for (int m = 0; m < machines; ++m) {
            CBranch* machine = Add(root, BRANCH_MACHINE, QStringLiteral("Machine %1").arg(m));
            machine->SetIconId(image.Id);
            for (int p = 0; p < kPoints; ++p) {
                CBranch* point = Add(machine, BRANCH_POINT_1D, QStringLiteral("Point %1").arg(p));
                int c = 0;
                for (int32_t type : kCellTypes) {
                    CDataCell* cell = CreateNewDataCell(type, db.get(), point);
                    cell->SetName(QStringLiteral("Cell %1").arg(c));
                    point->InsertChildSorted(cell);
                    db->AddCell(cell);
                    cell->SetSeverityId(levels[size_t(m + p + c++) % levels.size()]);
                    ++items;
                }
            }
        }
        db->CommitTransaction();
        return true;
    }
    CBranch* Add(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->SetName(name);
        db->StoreBranch(branch);
        parent->InsertChildSorted(branch);
        ++items;
        return branch;
    }
};

// Every page of the view rendered once, from the top, a page step at a time.
int RenderPages(QAbstractItemView& view, QImage& image) {
    QScrollBar* bar = view.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        image.fill(Qt::white);
        view.viewport()->render(&image);
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

// The same names and icons as the tree's rows.
void FillModel(QStandardItem* parent, I_TreeItem* item, CDBTree& tree) {
    auto* row = new QStandardItem(item->GetName());
    if (const QImage* icon = tree.GetItemIcon(item))
        row->setIcon(QIcon(QPixmap::fromImage(*icon)));
    parent->appendRow(row);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        FillModel(row, item->GetChild(i), tree);
}

void BM_DbTreePages(benchmark::State& state) {
    // One plant of each size, kept to the end of the process.
    static std::map<int64_t, std::unique_ptr<Plant>> plants;
    std::unique_ptr<Plant>& made = plants[state.range(0)];
    if (!made) {
        made = std::make_unique<Plant>();
        if (!made->Make(int(state.range(0))))
            made->root = nullptr;
    }
    Plant& plant = *made;
    if (!plant.root) {
        state.SkipWithError("no database");
        return;
    }
    g_FixedGdiSet.Init();
    g_UserGlobalSettings.DisplayTreeIcons = 1;
    g_UserGlobalSettings.DisplayTreeExtInfo = 1;

    CDBTree tree(plant.root, nullptr);
    tree.resize(kWidth, kHeight);
    tree.show();
    QStandardItemModel model;
    FillModel(model.invisibleRootItem(), plant.root, tree);
    QTreeView bare;
    bare.resize(kWidth, kHeight);
    bare.setHeaderHidden(true);
    bare.show();
    QCoreApplication::processEvents();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);

    std::vector<double> ratios;
    bool bareFirst = false;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        int ourPages = 0, plainPages = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runBare = (side == 0) == bareFirst;
            const auto t0 = Clock::now();
            if (runBare) {
                bare.setModel(&model);
                bare.expandAll();
                plainPages = RenderPages(bare, image);
            } else {
                tree.ReloadRows();
                tree.ExpandItemFully(plant.root);
                ourPages = RenderPages(tree, image);
            }
            const auto t1 = Clock::now();
            (runBare ? plain : ours) = benchtime::Seconds(t0, t1);
            benchmark::DoNotOptimize(image.constBits());
        }
        if (tree.GetRowCount() != plant.items + 1 || ourPages < 10 || plainPages < 10)
            state.SkipWithError("not every row shown");
        bare.setModel(nullptr);
        bareFirst = !bareFirst;
        ratios.push_back(ours / plain);
        state.SetIterationTime(ours);
    }
    tree.ReleaseRows();
    state.counters["rows"] = plant.items + 1;
    state.counters["ratio_to_bare_tree_view"] = benchtime::Median(ratios);
}
BENCHMARK(BM_DbTreePages)->Arg(200)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbTreePages)->Arg(2000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
