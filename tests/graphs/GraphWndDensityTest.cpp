// The density window on a test page over real density cells: its views and their painters, the
// bars probed at the pixels of their percents, its cursor and cursor bar, the trend that follows
// the cursor, its keys, menu, commands, labels and the export of its trend into a new cell,
// each checked in the file after reopening.
#include "app/ModalDriver.h"
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/density/GraphDensity.h"
#include "graphs/density/GraphDensityWaterfall.h"
#include "graphs/density/GraphNDensityStatic.h"
#include "graphs/density/GraphWnd_Density.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/DensityTestSupport.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <cmath>

using graphwnd_test::EventLog;
using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// Runs the density window on a test page against a database file, with the worker that loads and
// draws. Records are written through the fixture, the file is reopened, and the window is built
// over the cells found again, so checks on stored data read what the file holds. Commands, keys
// and cursor moves go in through the window's own handlers; the fixture then waits until the
// worker is idle before a test reads pixels, scales or providers. Dialog and menu handlers are set
// up before the call that opens them. A window has to be closed before its file is reopened or its
// settings are restored.
constexpr COLORREF kGraphWndDensitySignal = painter_test::kSignal;

// One entry of a built menu.
struct GraphWndDensityMenuEntry {
    // Separators are stored as "-", so one list of texts can pin both the order of the entries and
    // the grouping between them.
    QString text;
    uint32_t id = 0;
    bool enabled = true;
    bool checked = false;
    std::vector<GraphWndDensityMenuEntry> sub;
};

// Copies the menu into plain values while it is still shown, because the QMenu and its actions may
// be gone once it closes. Submenus are read by recursion, so an entry's sub vector stays empty for
// a plain command.
std::vector<GraphWndDensityMenuEntry> GraphWndDensityReadMenu(QMenu* menu) {
    std::vector<GraphWndDensityMenuEntry> entries;
    for (QAction* a : menu->actions()) {
        GraphWndDensityMenuEntry e;
        // A separator has no useful text of its own; the dash keeps its place in the list, so the
        // positions in the copy match those in the menu.
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.id = CmdRouter::GetActionCommand(a);
        e.enabled = a->isEnabled();
        e.checked = a->isChecked();
        if (a->menu())
            e.sub = GraphWndDensityReadMenu(a->menu());
        entries.push_back(e);
    }
    return entries;
}

// Gives just this level's texts. The entries of a submenu do not appear, so an expected list holds
// a submenu's title alone.
QStringList GraphWndDensityTexts(const std::vector<GraphWndDensityMenuEntry>& entries) {
    QStringList t;
    for (const GraphWndDensityMenuEntry& e : entries)
        t << e.text;
    return t;
}

// The page's database window, recording the new tree items too.
class TreeHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    // Adds to the same log the page writes to, so a test can compare the position of this call
    // with that of other host calls, such as the tree being redrawn after the item was attached.
    void AttachNewTreeItem(I_DB_TreeItem* item) override {
        attached.push_back(item);
        log->Add("AttachNewTreeItem");
    }
    // The items are kept as plain pointers for counting; the host does not own them here.
    std::vector<I_DB_TreeItem*> attached;
};

// The window with the update levels its runs went through: a run from level 2 loads, one from
// level 4 draws without laying out, one from level 5 only redraws the overlays.
class RecordedDensityWnd : public GraphWnd_Density {
public:
    using GraphWnd_Density::GraphWnd_Density;
    // Each of the four overrides counts before it calls the base, so a step that fails or is
    // aborted is still recorded as having been entered.
    int LoadGraphData() override {
        ++loads;
        return GraphWnd_Density::LoadGraphData();
    }
    int AssignPainterData() override {
        ++layouts;
        return GraphWnd_Density::AssignPainterData();
    }
    int DrawPainters() override {
        ++draws;
        return GraphWnd_Density::DrawPainters();
    }
    void DrawPainterOverlays() override {
        ++overlays;
        GraphWnd_Density::DrawPainterOverlays();
    }
    // The first level of the runs since the last call: 2, 3, 4, 5 or 0 for none.
    int FirstLevelRun() {
        // The earliest step that ran names the level. A run from level 3, for example, counts a
        // layout, a draw and an overlay but no load, and gives 3. Several runs since the last call
        // are merged into the lowest level among them.
        const int level = loads ? 2 : layouts ? 3 : draws ? 4 : overlays ? 5 : 0;
        // Reading and clearing are separate steps, so call this while the window is idle; a count
        // added between the two would be lost. Tests also call it just to clear what the start-up
        // runs left behind.
        loads = layouts = draws = overlays = 0;
        return level;
    }
    // Atomic because the update steps run on the window's worker while the test thread reads and
    // clears the counts.
    std::atomic<int> loads{0};
    std::atomic<int> layouts{0};
    std::atomic<int> draws{0};
    std::atomic<int> overlays{0};
};

// Classes 0, 5 and 10 (1 .. 1.149, 2 .. 2.297, 4 .. 4.595) with 5, 10 and 5 of 20 values.
k220::DensityHistogram ThreeClasses(uint32_t scale = 1) {
    // The shares are 5 / 20 = 25 %, 10 / 20 = 50 % and 5 / 20 = 25 %. Scaling multiplies the
    // counts and their total alike, so the percents stay the same. The classes between them hold
    // nothing, which makes the neighbour of class 5 class 10.
    return graphtest::Histogram({{0, 5 * scale}, {5, 10 * scale}, {10, 5 * scale}});
}

// Holds one density cell, the ids of its records and at most one window. The window works on cells
// owned by the open database, so Close comes before Reopen wherever a test needs both.
class DensityWndTest : public graphtest::DensityTest {
protected:
    // Saves the global settings before changing them, then fixes each colour, axis kind and option
    // the tests depend on, so a result does not hang on what earlier tests or the user's own
    // settings left behind.
    void SetUp() override {
        DensityTest::SetUp();
        m_Settings = g_UserGlobalSettings;
        // The fixed colours as the program has them from its start, whatever ran before.
        m_FixedGdi = g_FixedGdiSet;
        g_FixedGdiSet.Init();
        // Signal, grid, background and cursor get the test colours, so a probe for one of them
        // does not count pixels of another.
        g_GraphStyleSet.SetSignal(1, kGraphWndDensitySignal);
        g_GraphStyleSet.SetGrid(painter_test::kGrid);
        g_GraphStyleSet.SetBackground(painter_test::kBackground);
        g_GraphStyleSet.SetCursor(painter_test::kCursor);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.Grid = 4;
        // Type 4 for x and 2 for y are the logarithmic kinds; a view that brings no kinds of its
        // own starts with these, which is why the scales in the tests begin above zero.
        g_UserGlobalSettings.DensityAxeTypeX = 4;
        g_UserGlobalSettings.DensityAxeTypeY = 2;
        g_UserGlobalSettings.WfAlwDispZDesc = 0;
        // Well above the 12 records of the largest test here, so the limit does not thin out a
        // waterfall.
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 100;
        m_Page.resize(900, 700);
        m_Page.show();
        m_Cell = AddDensity(QStringLiteral("Pump density"));
        ASSERT_NE(m_Cell, nullptr);
    }
    // The window goes first, as it still uses the settings and the database; then the globals come
    // back, and the base closes the file last.
    void TearDown() override {
        Close();
        g_UserGlobalSettings = m_Settings;
        g_FixedGdiSet = m_FixedGdi;
        DensityTest::TearDown();
    }
    // May be called with no window open, and again after a test has already closed its own, so
    // TearDown can call it without asking.
    void Close() {
        if (m_Window)
            m_Window->DestroyWindow();
        // Deletion of the window may be posted rather than done at once. Sending the deferred
        // deletes here finishes it now, before the caller reopens the file whose cells the window
        // points to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.windows.clear();
        m_Window = nullptr;
    }
    // n records a second apart from At(0), all of the same three classes.
    void WriteRecords(int n, const k220::DensityHistogram& h = ThreeClasses()) {
        // One transaction around the loop stores the records together. The ids are appended in
        // time order, so after a first call m_Ids[i] is the record at At(i), which the cursor and
        // key tests rely on.
        m_Db->BeginTransaction();
        for (int i = 0; i < n; ++i)
            m_Ids.push_back(Write(m_Cell, At(i), h));
        m_Db->CommitTransaction();
    }
    // The window made as the factory makes it over the reopened file, started and idle.
    void MakeWindow(const std::function<void(GraphView*)>& prepare = {}, std::vector<int32_t> cells = {}) {
        // The id has to be taken before Reopen, since the cell object belongs to the database that
        // is about to be closed; the same id then finds the new object.
        const int32_t id = m_Cell->GetId();
        Reopen();
        m_Cell = dynamic_cast<CDataCellDensity*>(m_Db->FindCell(id));
        // A failed ASSERT leaves this helper but not the test that called it, so m_Window stays
        // null in that case.
        ASSERT_NE(m_Cell, nullptr);
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 1;
        params->ViewParams->ScaleType = 0;
        params->ViewParams->OrderType = 1;
        params->ViewParams->WaterfallAxeZ = 1;
        params->ViewParams->WaterfallAngle = 60;
        params->ViewParams->WaterfallOverlap = 70;
        if (cells.empty())
            cells.push_back(id);
        for (int32_t c : cells)
            if (CDataCell* cell = m_Db->FindCell(c))
                params->AddCell(c, cell->GetName(), cell->GetDataType());
        params->ActiveCell = id;
        // Last chance to change the view: the window is constructed with these parameters in the
        // next step.
        if (prepare)
            prepare(params->ViewParams);
        m_Window = new RecordedDensityWnd(params, m_Db.get());
        m_Window->Create(&m_Page, RECT{10, 10, 810, 560}, WS_CHILD | WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        // The page must know the window before it starts, so its entry is added first. Starting
        // requests the first update, and Idle waits for that to finish.
        m_Window->StartGraph();
        Idle();
    }
    void Idle() {
        // One round may not be enough: events handled after a run can request another run, whose
        // result posts events again. Three rounds let such a chain settle, without waiting for
        // ever if something keeps asking for updates.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    void Command(uint32_t id) {
        // Goes the way of a menu command and returns after its handler. A command that opens a
        // dialog therefore blocks here until the dialog closes, so its modal handler must be set
        // up beforehand.
        m_Window->SendMessage(WM_COMMAND, id, 0);
        Idle();
    }
    void Key(uint32_t key, IGraph* painter = nullptr) {
        // Calls the painter's key handler directly, so no focus is needed; the painter passed
        // tells the window which picture the key belongs to.
        m_Window->OnPainterKeyDown(key, 1, 0, painter);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    CCursorbar* Bar() { return dynamic_cast<CCursorbar*>(m_Window->cursorBar.get()); }
    // The value -1 stands for no active record, so comparing it with a stored id fails cleanly
    // instead of reading through null.
    int32_t ActiveId() {
        CRecDensity* r = m_Window->buffer->GetActiveRecord();
        return r ? r->GetId() : -1;
    }
    // The result stays empty if no menu comes up, which is how a test checks that something offers
    // none.
    std::vector<GraphWndDensityMenuEntry> ContextMenu(IGraph* painter, IMovable* movable = nullptr) {
        std::vector<GraphWndDensityMenuEntry> menu;
        // Set up before the call below, because the menu is handled while it is shown. The handler
        // copies the entries, then closes the menu so that the window's handler can go on without
        // a choice.
        controlstest::WhenPopupMenu([&menu](QMenu* shown) {
            menu = GraphWndDensityReadMenu(shown);
            shown->close();
        });
        m_Window->OnPainterContextMenu(0, {40, 40}, painter, movable);
        QCoreApplication::processEvents();
        return menu;
    }
    // Null when the bar is off, the index is past its end or the item is of another type, so a
    // test can assert on the pointer before it reads texts.
    CCurbarEditItemOD* BarItem(size_t i) {
        CCursorbar* bar = Bar();
        if (!bar || i >= bar->GetItems().size())
            return nullptr;
        return dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[i]);
    }

    CDataCellDensity* m_Cell = nullptr;
    std::vector<int32_t> m_Ids;
    cUserGlobalSettings m_Settings;
    CFixedGdiSet m_FixedGdi;
    // Declared before the host and the page: members are built in the order of declaration, and
    // both take this log in their initialisers.
    std::shared_ptr<EventLog> m_Log = std::make_shared<EventLog>();
    TreeHost m_Host{m_Log};
    TestTabPage m_Page{&m_Host, m_Log};
    // A plain pointer, valid from MakeWindow to Close. Pointers taken from the window's buffer,
    // providers and painters go with it.
    RecordedDensityWnd* m_Window = nullptr;
};

// Each percent and class edge is turned into a pixel with the painter's own transforms, so the
// probes follow the picture's size and the axis kind instead of fixed coordinates.
TEST_F(DensityWndTest, ViewOneDrawsABarPerClassUpToItsPercent) {
    WriteRecords(1);
    // A stored waterfall falls back to the amplitude view with a single record.
    MakeWindow([](GraphView* v) { v->ViewType = 3; });
    EXPECT_EQ(m_Window->GetGraphWndKind(), IGraphWnd::kGraphWndDensity);
    EXPECT_EQ(View()->ViewType, 1);
    std::vector<GraphViewTypeItem> types;
    m_Window->GetViewTypeItems(types);
    // With a single record there is nothing to follow over time or to stack in depth, so the trend
    // and waterfall views are not offered.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].text, g_strGraphViewType.Amplitude);
    EXPECT_EQ(types[0].command, 33734u);
    ASSERT_NE(m_Window->densityPainter, nullptr);
    ASSERT_NE(m_Window->activeProvider, nullptr);
    // x from the record's range made tidy on the logarithmic axis, y 0 to 100.
    EXPECT_DOUBLE_EQ(m_Window->xScale.from, 1.0);
    // The last class ends at about 4.595, and the tidy value above that is 5.
    EXPECT_DOUBLE_EQ(m_Window->xScale.to, 5.0);
    // The lower end is 0.1 instead of zero, since a logarithmic percent axis has no place for
    // zero.
    EXPECT_DOUBLE_EQ(m_Window->yScale.from, 0.1);
    EXPECT_DOUBLE_EQ(m_Window->yScale.to, 100.0);

    const QImage image = painter_test::DisplayImage(*m_Window->densityPainter);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    m_Window->densityPainter->GetTransforms(&tx, &ty);
    ASSERT_TRUE(tx && ty);
    const QColor signal = painter_test::ToQColor(kGraphWndDensitySignal);
    const QColor background = painter_test::ToQColor(painter_test::kBackground);
    struct Bar {
        int k;
        double percent;
    } bars[] = {{0, 25}, {5, 50}, {10, 25}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.k);
        const double lower = graphtest::Edge(b.k);
        const double upper = graphtest::Edge(b.k + 1);
        const int left = painter_test::PixelOf(tx, lower);
        const int right = painter_test::PixelOf(tx, upper);
        // The middle column runs clear of the bar's two sides, so signal pixels in it come from
        // the top edge.
        const int mid = (left + right) / 2;
        const int top = painter_test::PixelOf(ty, b.percent);
        // The outline's top at the percent, the inside in the background, nothing above.
        EXPECT_GT(painter_test::CountInColumn(image, mid, top - 1, top + 1, signal), 0);
        EXPECT_TRUE(painter_test::IsColorAt(image, mid, top + 8, background, 30));
        // Starts three pixels above the computed top, which leaves room for the outline's own
        // width and rounding but still catches a bar drawn too high.
        EXPECT_EQ(painter_test::CountInColumn(image, mid, top - 12, top - 3, signal), 0);
        // Its sides at the class edges.
        const int y = top + 10;
        EXPECT_GT(painter_test::CountInRow(image, y, left - 1, left + 1, signal), 0);
        EXPECT_GT(painter_test::CountInRow(image, y, right - 1, right + 1, signal), 0);
    }
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-density-view1.png"));

    // The view goes to the cell with one cell shown, and is read back after reopening.
    View()->Grid = 2;
    // Grid was changed in the window's view alone, so finding 2 after the file is reopened shows
    // that this call stored it. A result of 1 means the view was saved; a window over two cells
    // gets 0.
    EXPECT_EQ(m_Window->SaveViewToCell(), 1);
    const int32_t id = m_Cell->GetId();
    Close();
    Reopen();
    auto* cell = dynamic_cast<CDataCellDensity*>(m_Db->FindCell(id));
    ASSERT_TRUE(cell && cell->GetGraphView());
    EXPECT_EQ(cell->GetGraphView()->Grid, 2);
}

// An empty cell still gets a painter, but no active provider. The window must cope with that null
// when it draws and when it builds the menu.
TEST_F(DensityWndTest, WithoutRecordsThePainterSaysNoDataAndTheMenuHoldsCloseAndPosition) {
    MakeWindow();
    ASSERT_NE(m_Window->densityPainter, nullptr);
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(m_Window->activeProvider, nullptr);
    const QImage image = painter_test::DisplayImage(*m_Window->densityPainter);
    // The "No Data" text in the axis colour somewhere in the middle band.
    const QRect middle(0, image.height() / 3, image.width(), image.height() / 3);
    // The axis colour with a tolerance of 60 also accepts the blended edges of thin text.
    EXPECT_TRUE(painter_test::AnyColorIn(image, middle, painter_test::ToQColor(painter_test::kAxis), 60));
    const std::vector<GraphWndDensityMenuEntry> menu = ContextMenu(m_Window->densityPainter);
    EXPECT_EQ(GraphWndDensityTexts(menu), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
    EXPECT_EQ(menu[0].id, 33581u);
}

// A logarithm exists for positive values alone, so a request for type 4 has to become type 1 as
// soon as the data reaches zero or below. The view's own setting is changed, which the ticked menu
// entry then shows.
TEST_F(DensityWndTest, ClassesAtOrBelowZeroMakeTheLogarithmicXAxisLinear) {
    WriteRecords(2, graphtest::Histogram({{0, 4}, {3, 4}}, 2));
    MakeWindow([](GraphView* v) { v->SpecAxeTypeX = 4; });
    EXPECT_EQ(View()->SpecAxeTypeX, 1);
    // Linear: the ends go to the nice values outside the range.
    EXPECT_LE(m_Window->xScale.from, 0.0);
    EXPECT_GE(m_Window->xScale.to, graphtest::Edge(4));
    // "Logarithmic" stays offered but greyed.
    const std::vector<GraphWndDensityMenuEntry> menu = ContextMenu(m_Window->densityPainter);
    const int axis = int(GraphWndDensityTexts(menu).indexOf(g_strCommon.AxisXType));
    // The lookup gives -1 for a missing entry, so it is asserted before the value is used as an
    // index.
    ASSERT_GE(axis, 0);
    const std::vector<GraphWndDensityMenuEntry>& sub = menu[size_t(axis)].sub;
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].id, 33849u);
    EXPECT_TRUE(sub[0].checked);
    EXPECT_EQ(sub[1].id, 33850u);
    EXPECT_FALSE(sub[1].enabled);
    // Without the key left of 1 held there is no y-axis type; while it is held there is.
    EXPECT_FALSE(GraphWndDensityTexts(menu).contains(g_strCommon.AxisYType));
    (void)IsOem3KeyDown(); // the key tracker follows from now on
    QTest::keyPress(m_Window, Qt::Key_QuoteLeft);
    // Checked before the menu is built, so a failure of the key tracking is not mistaken for a
    // missing menu entry.
    ASSERT_TRUE(IsOem3KeyDown());
    // The entry depends on the key at the moment the menu is built, so the menu has to be read
    // between the press and the release.
    const std::vector<GraphWndDensityMenuEntry> held = ContextMenu(m_Window->densityPainter);
    QTest::keyRelease(m_Window, Qt::Key_QuoteLeft);
    const int yAxis = int(GraphWndDensityTexts(held).indexOf(g_strCommon.AxisYType));
    ASSERT_EQ(yAxis, int(GraphWndDensityTexts(held).indexOf(g_strCommon.AxisXType)) + 1);
    ASSERT_EQ(held[size_t(yAxis)].sub.size(), 2u);
    EXPECT_EQ(held[size_t(yAxis)].sub[0].id, 33854u);
    EXPECT_EQ(held[size_t(yAxis)].sub[1].id, 33857u);
}

// The full text list is pinned first; the indexes used after it (0 views, 1 cursors, 3 sorting, 6
// y scaling, 8 order, 9 zoom) count along that list with its separators included.
TEST_F(DensityWndTest, TheMenuOffersTheViewsAndCursorsByRecordsAndView) {
    WriteRecords(3);
    MakeWindow();
    std::vector<GraphWndDensityMenuEntry> menu = ContextMenu(m_Window->densityPainter);
    EXPECT_EQ(GraphWndDensityTexts(menu), (QStringList{g_strCommon.GraphType, g_strCommon.Cursor, "-", g_strCommon.SortBy,
                                        "-", g_strCommon.AutoScale, g_strCommon.ScaleY, g_strCommon.AxisXType,
                                        g_strCommon.OrderType, g_strCommon.Zoom, "-", g_strCommon.Grid, "-",
                                        g_strCommon.ExportPrint, g_strCommon.DataSelect, "-",
                                        g_strPageItems.Position, g_strCommon.Close}));
    auto ids = [](const std::vector<GraphWndDensityMenuEntry>& sub) {
        std::vector<uint32_t> out;
        for (const GraphWndDensityMenuEntry& e : sub)
            out.push_back(e.id);
        return out;
    };
    // Three records are enough for all three views: 33734 is the bars, 33740 the bars with their
    // trend and 33742 the waterfall.
    EXPECT_EQ(ids(menu[0].sub), (std::vector<uint32_t>{33734, 33740, 33742}));
    EXPECT_TRUE(menu[0].sub[0].checked);
    // In this order the cursor is off, single or delta. Off is ticked because a new window starts
    // without a cursor.
    EXPECT_EQ(ids(menu[1].sub), (std::vector<uint32_t>{33555, 33556, 33574}));
    EXPECT_TRUE(menu[1].sub[0].checked);
    EXPECT_EQ(ids(menu[3].sub), (std::vector<uint32_t>{33617, 33618, 33619}));
    EXPECT_TRUE(menu[3].sub[0].checked);
    EXPECT_EQ(ids(menu[6].sub), (std::vector<uint32_t>{33707, 33708}));
    EXPECT_EQ(ids(menu[8].sub), (std::vector<uint32_t>{33610, 33611}));
    EXPECT_TRUE(menu[8].sub[0].checked);
    EXPECT_EQ(menu[9].id, 33691u);
    // The waterfall has no delta cursor.
    Command(33742);
    ASSERT_NE(m_Window->waterfallPainter, nullptr);
    menu = ContextMenu(m_Window->waterfallPainter);
    EXPECT_EQ(ids(menu[1].sub), (std::vector<uint32_t>{33555, 33556}));
    EXPECT_TRUE(menu[0].sub[2].checked);

    // A user label offers edit and delete, a generated one "Save as User", anything else nothing.
    CMovableLabel user;
    user.m_LabelType = CMovableLabel::kUserLabel;
    EXPECT_EQ(GraphWndDensityTexts(ContextMenu(m_Window->waterfallPainter, &user)),
              (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    CMovableLabel placed;
    placed.m_LabelType = CMovableLabel::kPlacedLabel;
    menu = ContextMenu(m_Window->waterfallPainter, &placed);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].id, 33655u);
    // The window's cursor can be moved too, but it is not a label, so a right click on it brings
    // up no entries.
    EXPECT_TRUE(ContextMenu(m_Window->waterfallPainter, &m_Window->cursor).empty());
}

// The cases share one window and run in order, each starting from what the one before it left.
// Most settings are taken away from their value and back again, so a command that did nothing
// would show.
TEST_F(DensityWndTest, TheCommandsChangeTheViewSettings) {
    WriteRecords(3);
    MakeWindow();
    // The functions read through the window each time instead of keeping a value, since a command
    // may replace what they look at.
    struct Case {
        uint32_t id;
        std::function<int()> read;
        int expected;
    } cases[] = {
        {33611, [this] { return View()->OrderType; }, 2},
        {33610, [this] { return View()->OrderType; }, 1},
        {33618, [this] { return View()->WaterfallAxeZ; }, 3},
        {33619, [this] { return View()->WaterfallAxeZ; }, 2},
        {33617, [this] { return View()->WaterfallAxeZ; }, 1},
        {33708, [this] { return View()->ScaleType; }, 2},
        {33707, [this] { return View()->ScaleType; }, 1},
        {33849, [this] { return View()->SpecAxeTypeX; }, 1},
        {33850, [this] { return View()->SpecAxeTypeX; }, 4},
        {33854, [this] { return View()->SpecAxeTypeY; }, 1},
        {33857, [this] { return View()->SpecAxeTypeY; }, 2},
        {33544, [this] { return View()->Grid; }, 1},
        {33551, [this] { return View()->Grid; }, 4},
        {33641, [this] { return View()->DisplayUserLabel; }, 1},
        {33641, [this] { return View()->DisplayUserLabel; }, 0},
        {33740, [this] { return View()->ViewType; }, 2},
        {33742, [this] { return View()->ViewType; }, 3},
        {33734, [this] { return View()->ViewType; }, 1},
        {33556, [this] { return m_Window->cursor.GetMode(); }, 1},
        {33574, [this] { return m_Window->cursor.GetMode(); }, 10},
        {33555, [this] { return m_Window->cursor.GetMode(); }, 0},
    };
    // The two 33641 cases toggle one flag, 0 to 1 and back to 0, so they need a known start. The
    // views end on the bars before the cursor cases begin, because the waterfall has no delta
    // cursor.
    View()->DisplayUserLabel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.id);
        EXPECT_EQ(c.read(), c.expected);
    }
    // The painters follow the view.
    EXPECT_NE(m_Window->densityPainter, nullptr);
    // After view 2, view 3 and view 1 in turn, the painters of the views left behind must be gone
    // and their pointers null.
    EXPECT_EQ(m_Window->trendPainter, nullptr);
    EXPECT_EQ(m_Window->waterfallPainter, nullptr);
    // The auto scale of the painter under the mouse fits its scales again.
    m_Window->xScale.SetRange(2, 3);
    // The command acts on this painter. It is set by hand because no mouse moves over the window
    // in the test.
    m_Window->activePainter = m_Window->densityPainter;
    m_Window->SendMessage(WM_COMMAND, 33621, 0);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->xScale.from, 1.0);
    EXPECT_DOUBLE_EQ(m_Window->xScale.to, 5.0);
}

// Walks one window through view 2, a print and view 3, so it also covers the change of painters
// and providers between views.
TEST_F(DensityWndTest, ViewsTwoAndThreeShowTheTrendAndTheWaterfall) {
    WriteRecords(6);
    MakeWindow();
    Command(33740);
    ASSERT_NE(m_Window->densityPainter, nullptr);
    ASSERT_NE(m_Window->trendPainter, nullptr);
    // The two painters share the area in halves.
    const QRect upper = m_Window->densityPainter->geometry();
    const QRect lower = m_Window->trendPainter->geometry();
    EXPECT_EQ(upper.bottom() + 1, lower.top());
    EXPECT_NEAR(upper.height(), lower.height(), 1);
    // One trend for the one cell shown, whatever the number of records; the waterfall further down
    // has one provider for each of the six records.
    ASSERT_EQ(m_Window->trendProviders.size(), 1u);
    // The trend cursor stands at the active record's time.
    EXPECT_EQ(m_Window->trendCursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->trendCursor.GetPosition(), m_Window->activeProvider->GetRecordTime());
    // A new trend painter shows the median of all values under its default title.
    EXPECT_EQ(m_Window->trendPainter->GetTitle(), g_strCommon.TOT + QStringLiteral(" ") + g_strCommon.Median);
    QString prefix;
    m_Window->trendPainter->GetTitlePrefix(&prefix);
    EXPECT_EQ(prefix, QStringLiteral("TOT Median"));
    {
        // Another record: the trend cursor's line moves to its time in the trend picture.
        m_Window->SetCursorValue(At(3));
        Idle();
        EXPECT_DOUBLE_EQ(m_Window->trendCursor.GetPosition(), At(3));
        const QImage trend = painter_test::DisplayImage(*m_Window->trendPainter);
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        m_Window->trendPainter->GetTransforms(&tx, &ty);
        ASSERT_TRUE(tx);
        const int x = painter_test::PixelOf(tx, At(3));
        const QColor cursor = painter_test::ToQColor(painter_test::kCursor);
        // Looks at the middle half of the height and asks for cursor colour in more than half of
        // those pixels, so a curve or a text crossing the line does not fail the test.
        EXPECT_GT(painter_test::CountInColumn(trend, x, trend.height() / 4, trend.height() * 3 / 4, cursor),
                  trend.height() / 4);
        // The same stretch 30 pixels to the left must hold none of it. Without this a picture full
        // of cursor colour would pass.
        EXPECT_EQ(
            painter_test::CountInColumn(trend, x - 30, trend.height() / 4, trend.height() * 3 / 4, cursor),
            0);
    }
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-density-view2.png"));
    // Printing splits the picture in halves too, and answers false.
    QImage print(800, 600, QImage::Format_RGB32);
    print.fill(Qt::white);
    {
        // The painter lives in its own block because it must have finished with the image before
        // the image is saved and probed.
        QPainter p(&print);
        Dc dc(p);
        QString caption;
        EXPECT_FALSE(m_Window->PaintTo(&dc, RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}, caption, 0));
        EXPECT_TRUE(caption.contains(QStringLiteral("Pump density")));
    }
    graphwnd_test::SaveArtefact(print, QStringLiteral("graphs-density-print.png"));
    // The 1-pixel outlines come out blended from the stretch.
    EXPECT_TRUE(painter_test::AnyColorIn(print, QRect(0, 0, 800, 300), painter_test::ToQColor(kGraphWndDensitySignal), 110));

    Command(33742);
    ASSERT_NE(m_Window->waterfallPainter, nullptr);
    EXPECT_EQ(m_Window->densityPainter, nullptr);
    EXPECT_EQ(m_Window->trendPainter, nullptr);
    ASSERT_EQ(m_Window->waterfallProviders.size(), 6u);
    double first = 0;
    double last = 0;
    m_Window->waterfallProviders.front()->GetZValue(first);
    m_Window->waterfallProviders.back()->GetZValue(last);
    // The depth axis reaches exactly from the first provider's value to the last one's, with no
    // rounding to tidy values as on the other axes.
    EXPECT_DOUBLE_EQ(m_Window->depthScale.from, first);
    EXPECT_DOUBLE_EQ(m_Window->depthScale.to, last);
    const QImage waterfall = painter_test::DisplayImage(*m_Window->waterfallPainter);
    const RecordLayoutList& layout = m_Window->waterfallPainter->GetRecordLayout();
    ASSERT_EQ(layout.Count(), 6);
    // Each record's middle class reaches 50 % inside its own rectangle: the front one's top
    // in the signal outline.
    const ITransform* fx = layout.Entries().front().transformX.get();
    const ITransform* fy = layout.Entries().front().transformY.get();
    ASSERT_TRUE(fx && fy);
    // The record's own transforms are used, since each record of a waterfall is drawn in a
    // rectangle of its own. The middle of class 5 is 0.5 * (2 + 2.297), about 2.149.
    const int mid = painter_test::PixelOf(fx, 0.5 * (graphtest::Edge(5) + graphtest::Edge(6)));
    const int top = painter_test::PixelOf(fy, 50);
    EXPECT_GT(painter_test::CountInColumn(waterfall, mid, top - 1, top + 1, painter_test::ToQColor(kGraphWndDensitySignal)),
              0);
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-density-view3.png"));
    std::vector<GraphCursorMode> modes;
    m_Window->GetCursorModes(modes);
    // Off and single. A cursor with two edges is left out here, as in the waterfall's menu.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].text, g_strCursors.Simple);
}

// A record outside the depth range is not drawn, yet it keeps its entry in the layout, so the
// others do not move up into its place.
TEST_F(DensityWndTest, WaterfallRecordsOutsideTheDepthScaleKeepTheirPlace) {
    WriteRecords(4);
    MakeWindow([](GraphView* v) { v->ViewType = 3; });
    ASSERT_NE(m_Window->waterfallPainter, nullptr);
    const std::vector<RECT> before = [&] {
        std::vector<RECT> r;
        for (const auto& e : m_Window->waterfallPainter->GetRecordLayout().Entries())
            r.push_back(e.rect);
        return r;
    }();
    // The depth scale narrowed to the first two records' times.
    m_Window->WaitForPendingUpdate();
    const double t0 = m_Window->depthScale.from;
    // In milliseconds, with records at t0, t0 + 1000, t0 + 2000 and t0 + 3000: the first two lie
    // inside the range up to t0 + 1500, the last two outside.
    m_Window->depthScale.SetRange(t0 - 500, t0 + 1500);
    // Level 4 draws without laying out, so the narrowed scale is used as it stands. A run from a
    // lower level could fit it to the data again.
    m_Window->RequestUpdate(4);
    Idle();
    const RecordLayoutList& layout = m_Window->waterfallPainter->GetRecordLayout();
    ASSERT_EQ(layout.Count(), 4);
    // The last record lies outside: nothing of its bars in its rectangle above the records in front.
    const QImage image = painter_test::BaseImage(*m_Window->waterfallPainter);
    const auto& back = layout.Entries().back();
    const int mid =
        painter_test::PixelOf(back.transformX.get(), 0.5 * (graphtest::Edge(5) + graphtest::Edge(6)));
    const int top = painter_test::PixelOf(back.transformY.get(), 50);
    EXPECT_EQ(painter_test::CountInColumn(image, mid, top - 1, top + 1, painter_test::ToQColor(kGraphWndDensitySignal)), 0);
    EXPECT_EQ(before.size(), 4u);
}

// The bar takes its height from the top of the painters and gives it back when it goes, so the
// same starting position serves for all three states.
TEST_F(DensityWndTest, CursorModesBringAndTakeTheBarAndTheTrendTitle) {
    WriteRecords(4);
    MakeWindow([](GraphView* v) { v->ViewType = 2; });
    ASSERT_NE(m_Window->densityPainter, nullptr);
    const int topBefore = m_Window->densityPainter->geometry().top();
    Command(33556);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_EQ(m_Window->densityPainter->geometry().top(), topBefore + Bar()->GetHeight());
    // An unplaced cursor starts a tenth into the span, on a class centre.
    double lower = 0;
    double upper = 0;
    // The position is checked against the bounds the provider gives for it, so the test holds
    // whichever class the start falls into.
    ASSERT_TRUE(m_Window->activeProvider->GetClassBounds(m_Window->cursor.GetPosition(), lower, upper));
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 0.5 * (lower + upper), 1e-9);
    // The title names the class at the cursor.
    auto fv = [](double v) { return FormatValueText(v, 3); };
    EXPECT_EQ(m_Window->trendPainter->GetTitle(),
              g_strBands.Band + QStringLiteral(":") + fv(lower) + QStringLiteral(" - ") + fv(upper));
    // Single: range, value and count.
    ASSERT_EQ(Bar()->GetItems().size(), 3u);
    EXPECT_EQ(BarItem(0)->label, g_strCommon.Ampl + QStringLiteral(":"));
    EXPECT_EQ(BarItem(1)->label, g_strCommon.Value + QStringLiteral(":"));
    EXPECT_EQ(BarItem(1)->unitText, QStringLiteral("%"));
    EXPECT_EQ(BarItem(2)->label, g_strCommon.Count + QStringLiteral(":"));

    // To delta: the bar stays, the width is a tenth of the span; in view 2 from level 2.
    const int barHeight = Bar()->GetHeight();
    // Clears the counts of the runs so far, so that the level read after the command belongs to
    // that command.
    m_Window->FirstLevelRun();
    Command(33574);
    // In view 2 the trend shows the values of the chosen band, so another cursor mode needs other
    // data and the run starts with loading.
    EXPECT_EQ(m_Window->FirstLevelRun(), 2);
    EXPECT_EQ(m_Window->cursor.GetMode(), 10);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(m_Window->densityPainter->geometry().top(), topBefore + barHeight);
    // With the x scale at 1 .. 5 this gives 0.1 * 4 = 0.4.
    EXPECT_NEAR(m_Window->cursor.GetSpacing(), 0.1 * (m_Window->xScale.to - m_Window->xScale.from), 1e-9);
    ASSERT_EQ(Bar()->GetItems().size(), 5u);
    EXPECT_EQ(BarItem(1)->label, g_strCommon.DeltaShort);
    EXPECT_EQ(BarItem(4)->label, g_strCommon.Median + QStringLiteral(":"));
    EXPECT_TRUE(m_Window->trendPainter->GetTitle().startsWith(g_strBands.Band + QStringLiteral(" ") +
                                                              g_strCommon.Median + QStringLiteral(":")));

    // The same mode again switches off: no bar, painters back up, the default title.
    Command(33574);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_EQ(m_Window->densityPainter->geometry().top(), topBefore);
    EXPECT_EQ(m_Window->trendPainter->GetTitle(), QStringLiteral("TOT Median"));
}

// From off to single the bar appears and the painters change size, so they are drawn again (4).
// From single to delta the bar stays and the picture below is unchanged, so overlays are enough
// (5). Switching off removes the bar and needs 4 again.
TEST_F(DensityWndTest, TheLevelsOfCursorChangesOutsideTheTrendView) {
    WriteRecords(2);
    MakeWindow();
    m_Window->FirstLevelRun();
    ASSERT_TRUE(m_Window->ApplyCursorMode(1));
    Idle();
    EXPECT_EQ(m_Window->FirstLevelRun(), 4);
    ASSERT_TRUE(m_Window->ApplyCursorMode(10));
    Idle();
    EXPECT_EQ(m_Window->FirstLevelRun(), 5);
    ASSERT_TRUE(m_Window->ApplyCursorMode(0));
    Idle();
    EXPECT_EQ(m_Window->FirstLevelRun(), 4);
}

TEST_F(DensityWndTest, TheBandShareIsAPercentAndDashesWithoutValues) {
    // The share of a band holding 5 of the 20 values reads 25, as the item itself computes it.
    WriteRecords(1);
    MakeWindow();
    Command(33574);
    // The next lines change the cursor and the bar directly, so no update may be running that
    // would place or fill them too.
    m_Window->WaitForPendingUpdate();
    // The band inside the first class.
    m_Window->cursor.SetPosition(1.02, false);
    m_Window->cursor.SetSidebandSpacing(0.05, false);
    // Asks for the items to be made anew, so the texts come from the position and width just set
    // and not from those the command left.
    m_Window->cursorBarRebuild = 1;
    m_Window->FillCursorBar();
    ASSERT_EQ(Bar()->GetItems().size(), 5u);
    CCurbarEditItemOD* share = BarItem(3);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->unitText, QStringLiteral("%"));
    EXPECT_EQ(share->valueText, QStringLiteral("25"));
    // The item's own refresh gives the same text.
    Bar()->UpdateItems();
    // The share is written in two places, once when the bar is filled and once when the items
    // refresh themselves. Both must agree, or the number would jump at the next cursor move.
    EXPECT_EQ(share->valueText, QStringLiteral("25"));
    EXPECT_EQ(BarItem(2)->valueText, QStringLiteral("5"));
    // No values: no share, and no division by zero.
    EXPECT_EQ(GraphWnd_Density::PercentOfTotalText(0, 0, 3), QStringLiteral("---"));
    EXPECT_EQ(GraphWnd_Density::PercentOfTotalText(5, 20, 3), QStringLiteral("25"));
}

TEST_F(DensityWndTest, KeysStepRecordsAndClasses) {
    WriteRecords(12);
    MakeWindow();
    // The walk starts at index 0 and goes 0 to 8, 7, 8, then 6 once the step has been set to 2.
    ASSERT_EQ(ActiveId(), m_Ids.front());
    // Page Down: "StackedGraphCnt" (8) records on without a row count.
    Key(VK_NEXT, m_Window->densityPainter);
    EXPECT_EQ(ActiveId(), m_Ids[8]);
    Key(VK_UP, m_Window->densityPainter);
    EXPECT_EQ(ActiveId(), m_Ids[7]);
    Key(VK_DOWN, m_Window->densityPainter);
    EXPECT_EQ(ActiveId(), m_Ids[8]);
    // A value above zero replaces the usual page size, here with 2 records; -1 below switches the
    // replacement off again. TearDown would restore it as well if the test ended early.
    g_UserGlobalSettings.StackedGraphCntOverride = 2;
    Key(VK_PRIOR, m_Window->densityPainter);
    EXPECT_EQ(ActiveId(), m_Ids[6]);
    g_UserGlobalSettings.StackedGraphCntOverride = -1;

    // Left and right go to the neighbouring class centres in single mode.
    Command(33556);
    m_Window->WaitForPendingUpdate();
    const double c5 = 0.5 * (graphtest::Edge(5) + graphtest::Edge(6));
    const double c10 = 0.5 * (graphtest::Edge(10) + graphtest::Edge(11));
    m_Window->cursor.SetPosition(c5, false);
    Key(VK_RIGHT, m_Window->densityPainter);
    // From about 2.149 straight to about 4.297: the empty classes 6 to 9 are passed over, as they
    // are not in the record.
    EXPECT_NEAR(m_Window->cursor.GetPosition(), c10, 1e-9);
    Key(VK_LEFT, m_Window->densityPainter);
    EXPECT_NEAR(m_Window->cursor.GetPosition(), c5, 1e-9);

    // In the waterfall Page Down goes one record back.
    Command(33742);
    const int32_t at = ActiveId();
    // The active id is looked up after the change of view instead of being assumed. The steps
    // above moved away from the first record, so there is one before it to step to.
    const auto it = std::find(m_Ids.begin(), m_Ids.end(), at);
    ASSERT_NE(it, m_Ids.end());
    Key(VK_NEXT, m_Window->waterfallPainter);
    EXPECT_EQ(ActiveId(), *(it - 1));
    // In the waterfall Up undoes the Page Down, whereas in the bar view Up steps to the earlier
    // record.
    Key(VK_UP, m_Window->waterfallPainter);
    EXPECT_EQ(ActiveId(), at);
}

// Covers the three ways in: a time that chooses a record, a plain x position from another density
// window, and a whole cursor with mode and width.
TEST_F(DensityWndTest, CursorsFromOtherWindows) {
    WriteRecords(3);
    MakeWindow();
    // The record nearest in time; the first of two at the same distance.
    m_Window->SetCursorValue(At(1.4));
    Idle();
    EXPECT_EQ(ActiveId(), m_Ids[1]);
    m_Window->SetCursorValue(At(1.5));
    Idle();
    EXPECT_EQ(ActiveId(), m_Ids[1]);
    double time = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(1));

    // Only another density window may place the cursor; with the cursor off it comes on.
    EXPECT_EQ(m_Window->SetCursorFromWindow(2.0, m_Window), 1);
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), 2.0);

    // A cursor of another mode brings its mode; one of a mode not offered is refused.
    CCursorDynamic source;
    source.SetMode(10);
    source.SetPosition(3.0, false);
    source.SetSidebandSpacing(0.5, false);
    EXPECT_EQ(m_Window->TakeCursorFrom(&source, nullptr), 1);
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 10);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetSpacing(), 0.5);
    source.SetMode(4);
    // The result 0 reports the refusal: mode 4 is not among the modes this view offers.
    EXPECT_EQ(m_Window->TakeCursorFrom(&source, nullptr), 0);
}

// Labels belong to a record and are stored with it, so the second window, built over the reopened
// file, must find the same two.
TEST_F(DensityWndTest, LabelsAreAddedEditedAndDeletedAndReadBack) {
    WriteRecords(1);
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 0; });
    Command(33556);
    m_Window->WaitForPendingUpdate();
    const double c5 = 0.5 * (graphtest::Edge(5) + graphtest::Edge(6));
    m_Window->cursor.SetPosition(c5, false);
    m_Window->activePainter = m_Window->densityPainter;
    // "Add to Cursor" shows hidden labels first.
    m_Window->SendMessage(WM_COMMAND, 33639, 0);
    Idle();
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    auto userLabels = [this] {
        std::vector<CMovableLabel*> out;
        // The list can be null for a record without labels. The pointers returned are valid until
        // the labels are read again, so each check asks for them anew.
        if (auto* list = m_Window->activeProvider->GetLabels())
            for (CMovableLabel* l : *list)
                if (l->m_LabelType == CMovableLabel::kUserLabel)
                    out.push_back(l);
        return out;
    };
    std::vector<CMovableLabel*> labels = userLabels();
    ASSERT_EQ(labels.size(), 1u);
    const QString expected = FormatValueText(c5, 3) + QStringLiteral(" ") +
                             m_Window->activeProvider->GetXUnitText() + QStringLiteral("; \r\n") +
                             FormatValueText(50, 3) + QStringLiteral(" %");
    EXPECT_EQ(labels[0]->m_Text, expected);

    // "Add Label" proposes the text at the point clicked.
    const QPoint at = painter_test::PixelOf(*m_Window->densityPainter, c5, 50);
    // The dialog proposes the values under this point, so it is set to the pixel of the class
    // centre at 50 %, just where the bar's top lies.
    m_Window->contextPoint = {at.x(), at.y()};
    QString proposed;
    modaltest::WhenModal([&](QWidget* modal) {
        // The handler is called for whichever modal window comes up. Without the expected edit
        // field it leaves the window untouched, and the checks on the proposed text then fail.
        auto* edit = modal->findChild<CEnterSendEdit*>();
        if (!edit)
            return;
        proposed = edit->toPlainText();
        edit->setPlainText(QStringLiteral("Mine"));
        controlstest::ClickButton(modal, 1459);
    });
    m_Window->activePainter = m_Window->densityPainter;
    m_Window->SendMessage(WM_COMMAND, 33560, 0);
    Idle();
    EXPECT_TRUE(proposed.endsWith(FormatValueText(50, 3) + QStringLiteral(" %")));
    ASSERT_EQ(userLabels().size(), 2u);

    // Both are read back with the record.
    Close();
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    // The label store does not keep the line break as it was given (left to that store).
    auto oneLine = [](QString t) { return t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
    // Texts are compared instead of pointers or order, since the labels are new objects after the
    // file is read again.
    QStringList texts;
    for (CMovableLabel* l : userLabels())
        texts << oneLine(l->m_Text);
    EXPECT_TRUE(texts.contains(oneLine(expected))) << texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Mine")));

    // Deleting all of them after the question leaves none, also after reopening.
    modaltest::WhenModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    m_Window->activePainter = m_Window->densityPainter;
    // This command removes all user labels of the record, and asks first. Closing and reopening
    // below shows that they are gone from the file and not just from the window.
    m_Window->SendMessage(WM_COMMAND, 33657, 0);
    Idle();
    EXPECT_TRUE(userLabels().empty());
    Close();
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    EXPECT_TRUE(userLabels().empty());
}

TEST_F(DensityWndTest, TheTrendGoesIntoANewOverallValueCell) {
    WriteRecords(3);
    MakeWindow([](GraphView* v) { v->ViewType = 2; });
    ASSERT_EQ(m_Window->trendProviders.size(), 1u);
    const size_t before = m_Point->GetChildCount();
    // Cancel makes nothing.
    modaltest::WhenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_FALSE(m_Window->ExportTrendToCell());
    EXPECT_EQ(m_Point->GetChildCount(), before);

    QString proposed;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
        proposed = edit->text();
        controlstest::ClickButton(modal, IDOK);
    });
    // Cleared so that the positions compared below belong to this export and not to the window's
    // start.
    m_Log->Clear();
    ASSERT_TRUE(m_Window->ExportTrendToCell());
    EXPECT_EQ(proposed, QStringLiteral("density_trend_") + FormatIntGrouped(m_Cell->GetId()));
    ASSERT_EQ(m_Host.attached.size(), 1u);
    EXPECT_GE(m_Log->IndexOf("AddCellsToMatchingRoutes"), 0);
    // The new item has to hang in the tree before the tree is redrawn, or the redraw would not
    // show it.
    EXPECT_GT(m_Log->IndexOf("InvalidateTree"), m_Log->IndexOf("AttachNewTreeItem"));
    std::vector<double> medians;
    {
        std::vector<NTrendPoint> points;
        // The medians are taken from the trend on screen while the window still exists, and serve
        // after the reopening as the values the new cell must hold.
        ASSERT_TRUE(m_Window->trendProviders.front()->GetPointData(points, false, nullptr));
        for (const NTrendPoint& p : points)
            medians.push_back(p.y);
    }
    ASSERT_EQ(medians.size(), 3u);
    Close();
    Reopen();
    CDataCellWideband* made = nullptr;
    for (size_t i = 0; i < m_Point->GetChildCount(); ++i)
        if (auto* c = dynamic_cast<CDataCellWideband*>(m_Point->GetChild(i)))
            made = c;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), proposed);
    EXPECT_EQ(made->GetToRoute(), 2);
    std::vector<MeasValue> values;
    ASSERT_TRUE(made->GetStaticValues(values, 0));
    ASSERT_EQ(values.size(), 3u);
    for (size_t k = 0; k < values.size(); ++k) {
        EXPECT_EQ(values[k].valueType, 1);
        EXPECT_NEAR(values[k].value1, medians[k], 1e-6);
        // Each median is stored at its own record's time, k seconds after the first. One
        // millisecond of slack covers the conversion between file time and milliseconds.
        EXPECT_NEAR(FileTimeToMs(values[k].time), At(double(k)), 1.0);
    }
}

// A file that refuses the values: the export says it failed, and its cell stays in the tree,
// empty.
TEST_F(DensityWndTest, ATrendCellWhoseValuesAreRefusedIsToldAsFailed) {
    WriteRecords(3);
    MakeWindow([](GraphView* v) { v->ViewType = 2; });
    // The proposed name is worked out while m_Cell is still valid; after the file is reopened the
    // pointer must not be used.
    const std::string name =
        (QStringLiteral("density_trend_") + FormatIntGrouped(m_Cell->GetId())).toStdString();
    ASSERT_TRUE(RefuseStoredValues());
    modaltest::WhenModal([](QWidget* modal) { controlstest::ClickButton(modal, IDOK); });
    m_Log->Clear();
    EXPECT_FALSE(m_Window->ExportTrendToCell());
    // The cell is made and attached before its values are written, so a refusal of the values
    // comes too late to stop it from appearing in the tree.
    ASSERT_EQ(m_Host.attached.size(), 1u);
    EXPECT_GE(m_Log->IndexOf("InvalidateTree"), 0);
    Close();
    // Lifted between closing the window and reopening the file, so the look at what was stored
    // works on a database in its usual state.
    AllowStoredValues();
    Reopen();
    EXPECT_EQ(EmptyCellsUnder<CDataCellWideband>(m_Point), std::vector<std::string>{name});
}

// Both the export and the saving of the view need one clear target cell; with two cells shown each
// gives a zero result and stores nothing.
TEST_F(DensityWndTest, TheTrendExportWithTwoCellsDoesNothing) {
    WriteRecords(2);
    CDataCellDensity* second = AddDensity(QStringLiteral("Second"));
    Write(second, At(0), ThreeClasses());
    Write(second, At(1), ThreeClasses());
    const int32_t secondId = second->GetId();
    MakeWindow([](GraphView* v) { v->ViewType = 2; }, {m_Cell->GetId(), secondId});
    ASSERT_EQ(m_Window->buffer->GetVectorCount(), 2u);
    const size_t before = m_Point->GetChildCount();
    // No modal handler is set up here, so the refusal has to come before the name dialog; an open
    // dialog would wait for an answer.
    EXPECT_FALSE(m_Window->ExportTrendToCell());
    EXPECT_EQ(m_Point->GetChildCount(), before);
    EXPECT_EQ(m_Window->SaveViewToCell(), 0);
}

TEST_F(DensityWndTest, TheZoomDialogOnlyInViewOneStoresTheScaleType) {
    WriteRecords(2);
    MakeWindow();
    int pages = 0;
    modaltest::WhenModal([&](QWidget* modal) {
        pages = int(modal->findChildren<QLineEdit*>().size());
        controlstest::ClickButton(modal, 1459);
    });
    m_Window->ShowZoomDialog();
    Idle();
    EXPECT_GT(pages, 0);
    EXPECT_TRUE(View()->ScaleType == 1 || View()->ScaleType == 2);
    Command(33740);
    bool shown = false;
    // The handler waits for a window that is not expected. Should one open after all, it is
    // dismissed so that the test fails instead of hanging. The QPointer turns null if the timer
    // has already deleted itself.
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        shown = true;
        QMetaObject::invokeMethod(modal, "reject");
    });
    m_Window->ShowZoomDialog();
    QCoreApplication::processEvents();
    // Stops the wait that was never answered, which could otherwise catch a dialog of a later
    // test. Deleting null is harmless.
    delete poll.data();
    EXPECT_FALSE(shown);
}

TEST_F(DensityWndTest, TheFactoryMakesTheWindowForDensityCells) {
    WriteRecords(1);
    const int32_t id = m_Cell->GetId();
    Reopen();
    m_Cell = nullptr;
    // The creators have to be registered before the factory can be asked for a window.
    RegisterGraphWindowClasses();
    auto params = std::make_unique<GraphParams>();
    CDataCell* cell = m_Db->FindCell(id);
    ASSERT_NE(cell, nullptr);
    params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    params->ActiveCell = cell->GetId();
    EXPECT_EQ(GraphWndClassOfType(cell->GetDataType()), GraphWndClass::GraphWnd_Density);
    EXPECT_TRUE(HasGraphWindowCreator(GraphWndClass::GraphWnd_Density));
    IGraphWnd* made = MakeGraphWindow(GraphWndClass::GraphWnd_Density, params, m_Db.get());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<GraphWnd_Density*>(made), nullptr);
    // Deleted by hand: this window was not created on the page, so neither the page nor Close
    // takes care of it.
    delete made;
}

TEST_F(DensityWndTest, ReleasingTheCursorsInTheTrendView) {
    WriteRecords(4);
    // With this option on, choosing a record also moves the list in the database window. SetUp
    // turns it off, so the check of selectedTime needs it here.
    g_UserGlobalSettings.DisplayDataList = 1;
    MakeWindow([](GraphView* v) { v->ViewType = 2; });
    Command(33556);
    // The graph cursor let go on the middle class: the trend shows that class's percent.
    m_Window->WaitForPendingUpdate();
    const double c5 = 0.5 * (graphtest::Edge(5) + graphtest::Edge(6));
    // The position is set without a notice, so the trend cannot change until the release is
    // reported in the next line, which is the step under test.
    m_Window->cursor.SetPosition(c5, false);
    m_Window->OnPainterCursorReleased(&m_Window->cursor);
    Idle();
    ASSERT_EQ(m_Window->trendProviders.size(), 1u);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(m_Window->trendProviders.front()->GetPointData(points, false, nullptr));
    // One point for each record. Class 5 holds 10 of 20 values in all of them, so every point
    // reads 50.
    ASSERT_EQ(points.size(), 4u);
    for (const NTrendPoint& p : points)
        EXPECT_DOUBLE_EQ(p.y, 50.0);
    EXPECT_EQ(m_Window->trendPainter->GetTitle(),
              g_strBands.Band + QStringLiteral(":") + FormatValueText(graphtest::Edge(5), 3) +
                  QStringLiteral(" - ") + FormatValueText(graphtest::Edge(6), 3));
    // The trend cursor let go at a record's time: that record becomes the active one and the
    // database window's list follows.
    m_Window->trendCursor.SetPosition(At(2), false);
    // The same handler serves both cursors and is told by the pointer which one was let go: the
    // graph cursor chooses the class for the trend, the trend cursor chooses the record.
    m_Window->OnPainterCursorReleased(&m_Window->trendCursor);
    Idle();
    EXPECT_EQ(ActiveId(), m_Ids[2]);
    EXPECT_DOUBLE_EQ(m_Host.selectedTime, At(2));
}

TEST_F(DensityWndTest, ShiftWithTheArrowsWalksTheCells) {
    WriteRecords(2);
    CDataCellDensity* second = AddDensity(QStringLiteral("Second"));
    Write(second, At(0), ThreeClasses());
    const int32_t secondId = second->GetId();
    const int32_t firstId = m_Cell->GetId();
    MakeWindow({}, {firstId, secondId});
    ASSERT_EQ(m_Window->GetActiveDataCell()->GetId(), firstId);
    // The steps run on from each other: Down to the second cell, Up back to the first, Page Down
    // to the second again. The first entry names the pair type for the braced ones after it.
    for (auto [key, cell] :
         {std::pair{Qt::Key_Down, secondId}, {Qt::Key_Up, firstId}, {Qt::Key_PageDown, secondId}}) {
        // Shift is pressed as a key of its own besides being passed as a modifier, so the window
        // sees it held whichever way it asks.
        QTest::keyPress(m_Window, Qt::Key_Shift);
        QTest::keyClick(m_Window, key, Qt::ShiftModifier);
        QTest::keyRelease(m_Window, Qt::Key_Shift);
        Idle();
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), cell);
    }
}

TEST_F(DensityWndTest, RecordsOfAVectorNotLoadedAreSeenByTheCellsFlag) {
    WriteRecords(2);
    const int32_t id = m_Cell->GetId();
    Reopen();
    m_Cell = nullptr;
    CBuffer_Density& b = MakeDensity({id}, id);
    ASSERT_EQ(b.GetVectorCount(), 1u);
    EXPECT_FALSE(b.GetVectors().front()->IsLoaded());
    EXPECT_TRUE(b.HasRecords());
    // Asked again after HasRecords, to show that the answer came without loading the records,
    // which could be costly for a large cell.
    EXPECT_FALSE(b.GetVectors().front()->IsLoaded());
    // An empty cell has none, loaded or not.
    CDataCellDensity* empty = AddDensity(QStringLiteral("Empty"));
    CBuffer_Density& e = MakeDensity({empty->GetId()}, empty->GetId());
    EXPECT_FALSE(e.HasRecords());
}

TEST_F(DensityWndTest, SaveAsUserMakesAGeneratedLabelAUserLabel) {
    WriteRecords(1);
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 0; });
    CMovableLabel generated;
    generated.m_LabelType = CMovableLabel::kPlacedLabel;
    generated.m_Identity = QStringLiteral("Peak");
    generated.m_Text = QStringLiteral("50 %");
    generated.m_LinkX = 2.1;
    generated.m_LinkY = 50;
    // Takes the place of a right click on the label. The label is a local object that is in no
    // record's list, so the user label found below must be a new one.
    m_Window->contextMovable.Set(m_Window->densityPainter, &generated);
    m_Window->activePainter = m_Window->densityPainter;
    m_Window->SendMessage(WM_COMMAND, 33655, 0);
    Idle();
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    std::vector<CMovableLabel*> users;
    for (CMovableLabel* l : *m_Window->activeProvider->GetLabels())
        if (l->m_LabelType == CMovableLabel::kUserLabel)
            users.push_back(l);
    ASSERT_EQ(users.size(), 1u);
    // The new text is the identity and the label's text joined by a comma, so it still says what
    // it marks once it is a plain user label.
    EXPECT_EQ(users[0]->m_Text, QStringLiteral("Peak, 50 %"));
    EXPECT_DOUBLE_EQ(users[0]->m_LinkX, 2.1);
    EXPECT_DOUBLE_EQ(users[0]->m_LinkY, 50);
    // Centred on the y scale.
    EXPECT_DOUBLE_EQ(users[0]->m_TextY, 0.5 * (m_Window->yScale.from + m_Window->yScale.to));
    // The window must not keep a reference to the local label, which ends with this test.
    m_Window->contextMovable.Reset();
}

TEST_F(DensityWndTest, AFailingRangeKeepsTheAutoFitForTheNextUpdate) {
    WriteRecords(2);
    MakeWindow();
    // AssignPainterData is called directly from here on, so the worker must not be in the same
    // step.
    m_Window->WaitForPendingUpdate();
    m_Window->xScale.autoFit = 1;
    m_Window->abortRequested = 1;
    // The abort makes the range fail. The flag may be cleared only after the fit has succeeded, or
    // the next update would keep the old scale.
    EXPECT_EQ(m_Window->AssignPainterData(), 0);
    EXPECT_EQ(m_Window->xScale.autoFit, 1);
    m_Window->abortRequested = 0;
    EXPECT_EQ(m_Window->AssignPainterData(), 1);
    EXPECT_EQ(m_Window->xScale.autoFit, 0);
}

TEST_F(DensityWndTest, TheCopyCarriesThePictureUnderItsTitleBand) {
    WriteRecords(2);
    for (int view : {1, 3}) {
        SCOPED_TRACE(view);
        MakeWindow([view](GraphView* v) { v->ViewType = view; });
        // Emptied first, so that an image left by the round before cannot pass for a fresh copy.
        QApplication::clipboard()->clear();
        EXPECT_EQ(m_Window->CopyGraphToClipboard(), 1);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->hasImage());
        // The title band stands above the client picture in every view.
        const QImage copied = qvariant_cast<QImage>(data->imageData());
        EXPECT_GT(copied.height(), m_Window->GetClientRect().Height());
        // What the copy has beyond the window's client area is the title band. The axis colour is
        // searched for in that strip alone, so the axes in the picture below do not count.
        const int band = copied.height() - m_Window->GetClientRect().Height();
        EXPECT_TRUE(painter_test::AnyColorIn(copied, QRect(0, 0, copied.width(), band),
                                             painter_test::ToQColor(painter_test::kAxis), 80));
        Close();
    }
}

TEST_F(DensityWndTest, AUserLabelIsEditedAndDeletedAndThatIsReadBack) {
    WriteRecords(1);
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    auto userLabels = [this] {
        std::vector<CMovableLabel*> out;
        if (auto* list = m_Window->activeProvider->GetLabels())
            for (CMovableLabel* l : *list)
                if (l->m_LabelType == CMovableLabel::kUserLabel)
                    out.push_back(l);
        return out;
    };
    // The label is stored through the provider without a dialog; the numbers give its text
    // position and the point it links to, here the same one.
    m_Window->activeProvider->AddLabel(QStringLiteral("First"), 2.1, 50, 1, 2.1, 50);
    ASSERT_EQ(userLabels().size(), 1u);
    // Edit: the dialog's text replaces the label's.
    m_Window->contextMovable.Set(m_Window->densityPainter, userLabels().front());
    m_Window->activePainter = m_Window->densityPainter;
    modaltest::WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<CEnterSendEdit*>();
        if (!edit)
            return;
        edit->setPlainText(QStringLiteral("Edited"));
        controlstest::ClickButton(modal, 1459);
    });
    m_Window->SendMessage(WM_COMMAND, 33566, 0);
    Idle();
    Close();
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    ASSERT_EQ(userLabels().size(), 1u);
    EXPECT_EQ(userLabels().front()->m_Text, QStringLiteral("Edited"));

    // Delete, asked first: Cancel keeps it, OK removes it.
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        // Set again in each round from a fresh list, since the pointer used before may no longer
        // be good.
        m_Window->contextMovable.Set(m_Window->densityPainter, userLabels().front());
        m_Window->activePainter = m_Window->densityPainter;
        QString question;
        modaltest::WhenModal([&question, answer](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                box->button(answer)->click();
            }
        });
        m_Window->SendMessage(WM_COMMAND, 33564, 0);
        Idle();
        EXPECT_EQ(question, g_strCommon.msgReallyDelete);
        EXPECT_EQ(userLabels().size(), answer == QMessageBox::Ok ? 0u : 1u);
    }
    // The label is gone, so the window must have let go of its reference to it.
    EXPECT_FALSE(m_Window->contextMovable.IsSet());
    Close();
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    EXPECT_TRUE(userLabels().empty());
}

TEST_F(DensityWndTest, PrintingWithTheCursorBarScalesItsStrip) {
    WriteRecords(1);
    MakeWindow();
    Command(33556);
    ASSERT_NE(Bar(), nullptr);
    // Twice the window's height: the strip doubles with it.
    const int width = m_Window->width();
    const int height = m_Window->height();
    QImage print(width, 2 * height, QImage::Format_RGB32);
    // Black at the start, so the grey row looked for below can come from the printing alone.
    print.fill(Qt::black);
    {
        QPainter p(&print);
        Dc dc(p);
        QString caption;
        m_Window->PaintTo(&dc, RECT{0, 0, width, 2 * height}, RECT{0, 0, width, 2 * height}, caption, 0);
    }
    graphwnd_test::SaveArtefact(print, QStringLiteral("graphs-density-print-bar.png"));
    // The bar's share of the client height is scaled to the print in the same order of
    // whole-number steps, with the doubling last. If the client is as high as the window, this is
    // twice the bar's height.
    const int strip = 2 * (Bar()->GetHeight() * height / m_Window->GetClientRect().Height());
    // The bar's raised frame (its grey lower edge) closes the strip at its scaled height; the
    // graph begins below it.
    const QColor edge = g_FixedGdiSet.clrGray160;
    auto fullRow = [&](int y) {
        // More than half the width must match, which a text or a short line in that grey does not
        // reach.
        return painter_test::CountInRow(print, y, 0, width - 1, edge, 30) > width / 2;
    };
    bool frame = false;
    // Searches a few rows up from the computed height to allow for rounding. The rows below must
    // not hold the edge, or the strip was made too high, and the row at half height must not
    // either, or the strip is simply filled with grey.
    for (int y = strip - 4; y <= strip; ++y)
        frame = frame || fullRow(y);
    EXPECT_TRUE(frame);
    for (int y = strip + 2; y < strip + 12; ++y)
        EXPECT_FALSE(fullRow(y)) << y;
    EXPECT_FALSE(fullRow(strip / 2));
}

TEST_F(DensityWndTest, ACellChangedInTheFileReloadsOnce) {
    WriteRecords(1);
    MakeWindow();
    // Nothing has changed in the file since the window loaded it, so there is nothing to reload.
    EXPECT_EQ(m_Window->ReloadIfCellsChanged(1), 0);
    Write(m_Cell, At(5), ThreeClasses());
    SYSTEMTIME later = m_Cell->GetModified();
    // A whole year later, so the new time differs from the one the window noted, however soon
    // after it this runs.
    later.wYear = WORD(later.wYear + 1);
    ASSERT_TRUE(m_Db->WriteCellModified(m_Cell, later));
    EXPECT_EQ(m_Window->ReloadIfCellsChanged(1), 1);
    Idle();
    EXPECT_TRUE(m_Window->buffer->HasSeveralRecords());
    // The change is taken once, also when the vectors were kept.
    EXPECT_EQ(m_Window->ReloadIfCellsChanged(0), 0);
    later.wYear = WORD(later.wYear + 1);
    ASSERT_TRUE(m_Db->WriteCellModified(m_Cell, later));
    EXPECT_EQ(m_Window->ReloadIfCellsChanged(0), 1);
    Idle();
    EXPECT_EQ(m_Window->ReloadIfCellsChanged(0), 0);
}

} // namespace

namespace {

// The labels read again by a reload while the label dialog or the Delete question is open free
// the one that was right-clicked: the command works on the label now at its place.
TEST_F(DensityWndTest, LabelCommandsTakeTheLabelAtTheClickedPlaceAfterAReload) {
    WriteRecords(1);
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    ASSERT_NE(m_Window->activeProvider, nullptr);
    ASSERT_TRUE(m_Window->activeProvider->AddLabel(QStringLiteral("one"), 1.1, 30, 1, 1.1, 30));
    ASSERT_TRUE(m_Window->activeProvider->AddLabel(QStringLiteral("two"), 4.1, 30, 1, 4.1, 30));
    Idle();
    const auto labels = [this] {
        std::vector<CMovableLabel*> out;
        // The worker may replace the labels during a reload, so the list is walked under the
        // window's lock. The pointers returned are used while no run is going on.
        std::lock_guard<QRecursiveMutex> guard(m_Window->providerLock);
        if (auto* list = m_Window->activeProvider->GetLabels())
            for (CMovableLabel* l : *list)
                if (l->m_LabelType == CMovableLabel::kUserLabel)
                    out.push_back(l);
        return out;
    };
    const auto texts = [&] {
        std::vector<QString> out;
        for (const CMovableLabel* l : labels())
            out.push_back(l->m_Text);
        return out;
    };
    // The level-2 run reads the labels of the active record again.
    const auto reload = [this] {
        m_Window->RequestUpdate(2);
        // Waits for the worker without handling events, as this is also called from inside an open
        // dialog.
        m_Window->WaitUntilIdle();
    };
    ASSERT_EQ(texts(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));

    // Right-clicked, then reloaded before the command: the menu and the dialog see the label
    // now at the place, and the dialog's text goes into it.
    CMovableLabel* clicked = labels().front();
    EXPECT_EQ(GraphWndDensityTexts(ContextMenu(m_Window->densityPainter, clicked)),
              (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    reload();
    ASSERT_EQ(labels().size(), 2u);
    QString shown;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* edit = modal->findChild<CEnterSendEdit*>();
        if (!edit)
            return;
        shown = edit->toPlainText();
        // The reload runs while the dialog is open, after its text was read and before it is
        // accepted, so the new text has to reach the label object made by the reload.
        reload();
        edit->setPlainText(QStringLiteral("edited"));
        controlstest::ClickButton(modal, 1459);
    });
    Command(GraphWnd_Density::ID_EDIT_LABEL);
    EXPECT_EQ(shown, QStringLiteral("one"));
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("edited"), QStringLiteral("two")}));

    // Delete: the question lets a reload run; the label at the place goes.
    ContextMenu(m_Window->densityPainter, labels().back());
    QString question;
    modaltest::WhenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            // By the time OK is pressed the label clicked on has been replaced; the second label
            // must go and the edited one must stay.
            reload();
            box->button(QMessageBox::Ok)->click();
        }
    });
    Command(GraphWnd_Density::ID_DELETE_LABEL);
    EXPECT_EQ(question, g_strCommon.msgReallyDelete);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("edited")});

    // A click whose place is gone after the reload (the labels hidden) does nothing.
    ContextMenu(m_Window->densityPainter, labels().front());
    // With the marks hidden no label is found at the remembered place, so neither editing nor
    // saving as a user label has anything to work on.
    m_Window->SetShowMarks(false);
    m_Window->WaitUntilIdle();
    bool opened = false;
    QPointer<QTimer> poll = modaltest::WhenModal([&opened](QWidget* modal) {
        opened = true;
        QMetaObject::invokeMethod(modal, "reject");
    });
    Command(GraphWnd_Density::ID_EDIT_LABEL);
    Command(GraphWnd_Density::ID_SAVE_AS_USER);
    EXPECT_FALSE(opened);
    delete poll.data();
    m_Window->SetShowMarks(true);
    Idle();
    // One label with its old text: nothing was edited, and saving as a user label added no second
    // one.
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("edited")});

    // All of it as stored, read after reopening.
    Close();
    MakeWindow([](GraphView* v) { v->DisplayUserLabel = 1; });
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("edited")});
}

// The reload on the worker collects the providers anew while the GUI thread reads them: under
// the window's lock the trend view has its active record and its trend, the waterfall its
// records, never a list being emptied or filled.
TEST_F(DensityWndTest, ReloadsOnTheWorkerLeaveTheProvidersTheGuiReadsWhole) {
    WriteRecords(4);
    for (const int view : {2, 3}) {
        SCOPED_TRACE(view);
        MakeWindow([view](GraphView* v) { v->ViewType = view; });
        // The checks run while the worker reloads, under the lock passed here. An ASSERT inside
        // leaves just this function, so the loop and the reloads go on.
        reloadrace_test::ReloadWhileReading(m_Window, m_Window->providerLock, [&] {
            if (view == 2) {
                ASSERT_NE(m_Window->activeProvider, nullptr);
                ASSERT_EQ(m_Window->trendProviders.size(), 1u);
            } else {
                // All four records or the check fails: a list caught between being emptied and
                // filled would show a smaller number.
                ASSERT_EQ(m_Window->waterfallProviders.size(), 4u);
            }
            // Goes through the window's own lookup while the lock is held, as the GUI thread does,
            // so a painter or provider that is being replaced would show up here.
            m_Window->GetActivePainter();
        });
        Close();
    }
}

} // namespace
