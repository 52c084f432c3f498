// The multi-cell trend window while its worker draws: painters resized on the GUI thread as a
// page shows them (their pending resize comes after the window's own, which has just asked for
// a drawing), and the window deleted with its parent, without DestroyWindow, in the middle of a
// run. The worker must never draw through images or members that are gone, and the window's
// data goes with it.
#include "tests/graphs/GraphWndStatic2Support.h"

#include "core/MemoryLimiter.h"

#include <memory>

using namespace statwnd2_test;

namespace {

using GraphWndWorkerImagesTest = Static2WndTest;

// Enough values that a drawing of the stacked view takes a while.
std::vector<double> LongSeries(double base) {
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i)
        values.push_back(base + (i % 17) * 0.1);
    return values;
}

bool IsBackground(QRgb pixel) {
    return pixel == platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
}

// The window over the cells made as the factory makes it (no test class of its own around it),
// a child of the parent, started; null when it could not be created.
template <class Window>
IGraphWnd* StartChildWindow(QWidget* parent, I_Db* db, const std::vector<int32_t>& cells, int viewType) {
    auto* params = new GraphParams;
    for (int32_t id : cells)
        if (CDataCell* cell = db->FindCell(id))
            params->AddCell(id, cell->GetName(), cell->GetDataType());
    params->ActiveCell = cells.front();
    params->ViewParams->ViewType = viewType;
    auto* window = new Window(params, db);
    if (!window->Create(parent, platform::ui::RECT{0, 0, 690, 440},
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
        return nullptr;
    window->StartGraph();
    return window;
}

TEST_F(GraphWndWorkerImagesTest, PaintersResizedWhileTheWorkerDrawsEndUpDrawnAtTheirNewSize) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(Velocity(QStringLiteral("V%1").arg(i), LongSeries(1.0 + i)));
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_EQ(m_Window->painters.size(), 4u);

    int resizedWhileDrawing = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The page goes away and comes back at another size, as a tab switch after a layout
        // change does: the window's resize asks for a drawing, then each painter's own resize
        // makes its new images while that drawing runs.
        m_Page.hide();
        m_Window->resize(700 - (round % 5) * 20, 450 - (round % 3) * 15);
        m_Page.show();
        QCoreApplication::processEvents();
        // And the painters resized again while a drawing is under way.
        m_Window->TryRequestUpdate(4);
        for (int step = 0; step < 8 && m_Window->pendingLevel.load() > 1; ++step) {
            for (CGraphNStatic* painter : m_Window->painters)
                painter->resize(painter->width() + (step % 2 ? 3 : -3), painter->height());
            ++resizedWhileDrawing;
        }
        QCoreApplication::processEvents();
    }
    Idle();
    EXPECT_GT(resizedWhileDrawing, 0);

    for (size_t i = 0; i < m_Window->painters.size(); ++i) {
        SCOPED_TRACE(i);
        CGraphNStatic* painter = Painter(i);
        const QImage shown = painter->GetDisplayImage().GetBitmap();
        // The images shown are those of the painter's size, and the last drawing went into them:
        // the plot's frame and axes are there, not the "Loading" picture of a new image.
        ASSERT_EQ(shown.size(), painter->size());
        const QRect plot = painter->GetArea().GetGraphRect();
        ASSERT_FALSE(plot.isEmpty());
        EXPECT_LE(plot.right(), painter->width());
        EXPECT_GE(plot.right(), painter->width() - 80);
        int axisInk = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = std::max(0, plot.left() - 2); x <= plot.left() + 1; ++x)
                axisInk += IsBackground(shown.pixel(x, y)) ? 0 : 1;
        EXPECT_GT(axisInk, plot.height() / 2);
    }
    controlstest::SaveArtefact(m_Window, QStringLiteral("graphs-worker-images-resized"));
}

TEST_F(GraphWndWorkerImagesTest, AWindowDeletedWithItsParentEndsItsWorkerFirst) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(Velocity(QStringLiteral("V%1").arg(i), LongSeries(2.0 + i)));
    Reopen();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto parent = std::make_unique<QWidget>();
        parent->resize(700, 450);
        parent->show();
        IGraphWnd* window =
            StartChildWindow<GraphWnd_Static2>(parent.get(), m_Db.get(), cells, round % 2 ? 3 : 1);
        ASSERT_NE(window, nullptr);
        // Loading, assigning or drawing when the parent goes with its child.
        if (round % 3 == 1)
            window->WaitUntilIdle();
        if (round % 3 == 2)
            window->TryRequestUpdate(4);
        parent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reached without a freed member read by a worker (the address sanitizer build reports one).
    SUCCEED();
}

// The trend window, as a page's rebuild deletes it with the page: its buffer, its providers and
// their loaded points go with the window, not only when DestroyWindow ran. (The other windows'
// data is not counted; the address sanitizer's leak check sees theirs.)
TEST_F(GraphWndWorkerImagesTest, AWindowDeletedWithItsParentFreesItsLoadedData) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(Velocity(QStringLiteral("V%1").arg(i), LongSeries(3.0 + i)));
    Reopen();
    for (int view : {1, 3}) {
        SCOPED_TRACE(view);
        const int64_t before = GetTotalLoadedBytes();
        auto parent = std::make_unique<QWidget>();
        parent->resize(700, 450);
        parent->show();
        IGraphWnd* window = StartChildWindow<GraphWnd_Static>(parent.get(), m_Db.get(), cells, view);
        ASSERT_NE(window, nullptr);
        window->WaitUntilIdle();
        QCoreApplication::processEvents();
        window->WaitUntilIdle();
        ASSERT_GT(GetTotalLoadedBytes(), before) << "the window drew without loading its points";
        parent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(GetTotalLoadedBytes(), before);
    }
}

} // namespace
