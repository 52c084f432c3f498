// Filling a graph page with the windows of 24 cells, against making the same windows and
// placing them on a plain widget by hand; then one resize of the page with its windows,
// against resizing the plain widget and moving the windows by hand. The windows are the
// graph tests' windows without painters, created and started.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"

#include "../tests/graphs/GraphWndTestSupport.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabCellsLayout.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"

#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::RECT;

constexpr int kCells = 24;
constexpr int kWidth = 1000;
constexpr int kHeight = 900;

// The scene passes one such object to the pane twice, as the widget it is built on and as its
// host, so both roles live in a single type.
class BenchHost : public QWidget, public graphwnd_test::RecordingHost {};

class BenchWnd : public graphwnd_test::TestGraphWnd {
public:
    // Both sides of the comparison build this class, so a window costs the same on each and the
    // ratio reflects what is done around it.
    BenchWnd(GraphParams* params, I_Db* db) : TestGraphWnd(params, db) { painterCount = 0; }
};

// The directory is declared before the database, so on destruction the database object goes first
// and its file is removed afterwards. The cell pointers are borrowed from the tree and must not be
// used once the database is gone.
struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CDataCell*> cells;
    bool Make() {
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("fill.vxb")));
        if (!db)
            return false;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("M"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P"));
        for (int i = 0; i < kCells; ++i) {
            CDataCell* cell = CreateNewDataCell(7, db.get(), point);
            cell->SetName(QStringLiteral("S%1").arg(i));
            point->InsertChildSorted(cell);
            if (!db->AddCell(cell))
                return false;
            cells.push_back(cell);
        }
        return true;
    }
};

// Installed through SetGraphRefreshSleep in place of the refresh pause, so that no waiting enters
// the measured times.
void NoPause(int) {}

// No event loop runs between iterations, so deletions that the windows post are delivered here by
// hand; otherwise they would pile up and burden later measurements. The pointers in the list must
// not be used after this call.
void DestroyAll(const std::vector<IGraphWnd*>& windows) {
    for (IGraphWnd* w : windows)
        w->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same windows by hand: parameters of the cell with its view, made, created over the
// preview's rectangles on the plain widget and started.
std::vector<IGraphWnd*> FillByHand(QWidget* surface, I_Db* db, const std::vector<CDataCell*>& cells) {
    int range = 0;
    // The loop below indexes this list by cell, so it needs at least one rectangle per cell. The
    // range is only an output that the call requires; nothing here reads it.
    const std::vector<RECT> rects =
        tab_cells::PreviewRects(surface->width(), surface->height(), int(cells.size()), &range);
    std::vector<IGraphWnd*> windows;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Nothing here deletes the parameters: the raw pointer goes to the window, just as the
        // factory registered in the scene releases its unique_ptr into the same constructor.
        auto* params = new GraphParams;
        params->AddCell(cells[i]->GetId(), cells[i]->GetName(), cells[i]->GetDataType());
        params->dataType = cells[i]->GetDataType();
        // The same window: the cell's own view goes with it.
        cells[i]->GetGraphView()->CopyTo(params->ViewParams);
        auto* w = new BenchWnd(params, db);
        w->Create(surface, rects[i], 0x56C40000, 0);
        windows.push_back(w);
    }
    // Starting is a second pass, after all windows exist, to match the page's side, where
    // StartGraphWindows follows ShowCells.
    for (IGraphWnd* w : windows)
        w->StartGraph();
    return windows;
}

// Members are destroyed in reverse order: the plain widget, the pane, the host it was built on,
// and last the plant, so the database outlives the widgets that refer to it. The page pointer is
// borrowed from the pane.
struct Scene {
    Plant plant;
    BenchHost host;
    std::unique_ptr<CGraphPane> pane;
    CTab* page = nullptr;
    QWidget plain;
    bool Make() {
        if (!plant.Make())
            return false;
        // Makes the page's factory yield the same class that FillByHand constructs directly. It
        // has to be registered before the first ShowCells.
        RegisterGraphWindowClass(GraphWndClass::GraphWnd_Spec,
                                 [](std::unique_ptr<GraphParams> params, I_Db* db) -> IGraphWnd* {
                                     return new BenchWnd(params.release(), db);
                                 });
        SetGraphRefreshSleep(&NoPause);
        host.resize(kWidth, kHeight + 40);
        pane = std::make_unique<CGraphPane>(&host, plant.db.get(), &host);
        pane->setGeometry(host.rect());
        host.show();
        page = pane->GetTabCtrl()->CreateNewPage(false, CTab::kFormatGraph);
        plain.resize(page->size());
        plain.show();
        QCoreApplication::processEvents();
        return page != nullptr;
    }
};

// The static initialiser runs Make once, however many benchmarks ask for the scene. A failure is
// remembered too, so each caller learns of it through ok and skips.
Scene& GetScene(bool& ok) {
    Scene& scene = OffscreenFixture<Scene>();
    static const bool made = scene.Make();
    ok = made;
    return scene;
}

void BM_PageFill(benchmark::State& state) {
    bool ok = false;
    Scene& s = GetScene(ok);
    if (!ok) {
        state.SkipWithError("no scene");
        return;
    }
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        for (int side = 0; side < 2; ++side) {
            // The order of the two sides alternates: with plainFirst false, side 0 is the page and
            // side 1 the plain widget; with it true, the reverse. Neither side then always profits
            // from caches the other has warmed.
            const bool runPlain = (side == 0) == plainFirst;
            std::vector<IGraphWnd*> windows;
            const auto t0 = Clock::now();
            if (runPlain) {
                windows = FillByHand(&s.plain, s.plant.db.get(), s.plant.cells);
            } else {
                s.page->ShowCells(s.plant.cells, &windows);
                StartGraphWindows(windows);
            }
            const auto t1 = Clock::now();
            (runPlain ? plain : ours) = benchtime::Seconds(t0, t1);
            if (windows.size() != size_t(kCells))
                state.SkipWithError("not every window made");
            // Clearing up lies outside the timed span, and both branches flush deferred deletions,
            // so the next side starts without leftovers.
            if (runPlain)
                DestroyAll(windows);
            else
                s.page->RemoveAllWindows(),
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        plainFirst = !plainFirst;
        // One ratio per iteration, so that both times come from the same moment of machine load: 6
        // ms against 4 ms gives 1.5. The median taken later keeps a single disturbed iteration
        // from deciding the result.
        ratios.push_back(ours / plain);
        state.SetIterationTime(ours);
    }
    state.counters["ratio_to_plain_widget"] = benchtime::Median(ratios);
}
BENCHMARK(BM_PageFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_PageResize(benchmark::State& state) {
    bool ok = false;
    Scene& s = GetScene(ok);
    if (!ok) {
        state.SkipWithError("no scene");
        return;
    }
    // Both sets of windows are made once, before the loop, so only moving and resizing them is
    // measured.
    std::vector<IGraphWnd*> onPage;
    s.page->ShowCells(s.plant.cells, &onPage);
    StartGraphWindows(onPage);
    const std::vector<IGraphWnd*> onPlain = FillByHand(&s.plain, s.plant.db.get(), s.plant.cells);
    const QSize big = s.page->size();
    const QSize small(big.width() - 200, big.height() - 150);
    // The by-hand side keeps each window's place as fractions, as a page does.
    std::vector<QRectF> fractions;
    for (IGraphWnd* w : onPlain) {
        const QRect g = w->geometry();
        fractions.emplace_back(double(g.left()) / big.width(), double(g.top()) / big.height(),
                               double(g.width()) / big.width(), double(g.height()) / big.height());
    }
    std::vector<double> ratios;
    bool toSmall = true;
    for (auto _ : state) {
        // Alternating the sizes makes every iteration a real change, since Qt does nothing when a
        // widget is resized to the size it already has.
        const QSize size = toSmall ? small : big;
        const auto t0 = Clock::now();
        s.page->resize(size);
        const auto t1 = Clock::now();
        s.plain.resize(size);
        for (size_t i = 0; i < onPlain.size(); ++i) {
            // Places are computed from the original fractions, not from the current geometry, so
            // truncation to whole pixels does not accumulate. On a widget 1000 wide, a left edge
            // of 250 is kept as 0.25 and lands at 200 when the width becomes 800.
            const QRectF& f = fractions[i];
            onPlain[i]->setGeometry(int(f.left() * size.width()), int(f.top() * size.height()),
                                    int(f.width() * size.width()), int(f.height() * size.height()));
        }
        const auto t2 = Clock::now();
        if (onPage.front()->geometry().width() == 0)
            state.SkipWithError("the page's windows were not placed");
        toSmall = !toSmall;
        ratios.push_back(benchtime::Seconds(t0, t1) / benchtime::Seconds(t1, t2));
        state.SetIterationTime(benchtime::Seconds(t0, t1));
    }
    state.counters["ratio_to_plain_widget"] = benchtime::Median(ratios);
    // The page is emptied first, because the flush inside DestroyAll covers deferred deletions of
    // all objects, the page's windows included.
    s.page->RemoveAllWindows();
    DestroyAll(onPlain);
}
BENCHMARK(BM_PageResize)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
