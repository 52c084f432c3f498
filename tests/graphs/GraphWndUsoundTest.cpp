// The ultrasound window on a test page over real ultrasound cells: its two graphs, unit
// scales, legend, context menu, x-axis kind, grid, cursor bar and keys, and its image output,
// run through its update worker until idle.
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/trend/BufferUsound.h"
#include "graphs/windows/GraphWnd_Usound.h"
#include "model/cells/CellXml.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QTest>

using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// One record for AddUltrasound. seconds goes through At, which the tests also use for the axis
// ends and cursor positions they expect, so a record stored with 600 is found again at At(600).
struct UsRecord {
    double seconds;
    double level;
    double shock;
};

// A copy of one menu action by value, so a test can examine the menu after the popup has closed
// and its actions may be gone. sub stays empty for an action without a submenu.
struct GraphWndUsoundMenuEntry {
    QString text;
    uint32_t id = 0;
    bool checked = false;
    std::vector<GraphWndUsoundMenuEntry> sub;
};

// Copies the menu depth first, in display order. A separator becomes "-", so the whole menu,
// groups included, can be compared with a plain list of strings.
std::vector<GraphWndUsoundMenuEntry> GraphWndUsoundReadMenu(QMenu* menu) {
    std::vector<GraphWndUsoundMenuEntry> entries;
    for (QAction* a : menu->actions()) {
        GraphWndUsoundMenuEntry e;
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.id = CmdRouter::GetActionCommand(a);
        e.checked = a->isChecked();
        if (a->menu())
            e.sub = GraphWndUsoundReadMenu(a->menu());
        entries.push_back(e);
    }
    return entries;
}

// Takes the top level only; the texts of submenus are left out of the comparison.
QStringList GraphWndUsoundTexts(const std::vector<GraphWndUsoundMenuEntry>& entries) {
    QStringList texts;
    for (const GraphWndUsoundMenuEntry& e : entries)
        texts << e.text;
    return texts;
}

// Searches the top level only and returns the first match, or nullptr. The pointer points into
// entries, so the caller has to keep that vector alive while using it; the tests hold the menu in
// a local for this.
const GraphWndUsoundMenuEntry* GraphWndUsoundFind(const std::vector<GraphWndUsoundMenuEntry>& entries, const QString& text) {
    for (const GraphWndUsoundMenuEntry& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

// Cells are added first and addressed by id, because MakeWindow closes and reopens the database
// before it builds the window. After that, a test works through Command, ContextMenu or the
// window's handlers, and Idle lets the worker catch up before anything is checked.
class GraphWndUsoundTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // Copied before the lines below overwrite the global settings; TearDown puts this copy
        // back, so no test passes its settings on to the next.
        m_Settings = g_UserGlobalSettings;
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.Grid = 4;
        // The place used when a view stores a LegendPos of 0; the legend test counts on getting 4
        // back.
        g_UserGlobalSettings.LegendAlign = 4;
        // Stacked output. The image output test switches this to 2 while its window is open.
        g_UserGlobalSettings.StackedGraphColumnCnt = 0;
        g_UserGlobalSettings.LegendHideCoefH = 0.9f;
        g_UserGlobalSettings.LegendHideCoefV = 0.9f;
        m_Page = std::make_unique<TestTabPage>(&m_Host);
        m_Page->resize(900, 700);
        m_Page->show();
    }
    // The order matters: the window goes first, then the deletions still pending, then the page it
    // was created on, and the base fixture last, because the window works on the fixture's
    // database. A test that has destroyed its own window sets m_Window to nullptr, so it is not
    // destroyed twice.
    void TearDown() override {
        if (m_Window)
            m_Window->DestroyWindow();
        // Carries out pending deleteLater calls now. They would otherwise wait for an event loop
        // and could run after the page or the database is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
        m_Page.reset();
        g_UserGlobalSettings = m_Settings;
        GraphDbTest::TearDown();
    }
    // An ultrasound cell under the point with its records; its id.
    int32_t AddUltrasound(const QString& name, const std::vector<UsRecord>& records,
                          CBranch* parent = nullptr) {
        // The default cannot stand in the signature, because a default argument may not use a
        // non-static member.
        parent = parent ? parent : m_Point;
        CDataCell* made = CreateNewDataCell(CDataCellUltrasound::kDataType, m_Db.get(), parent);
        made->SetName(name);
        parent->InsertChildSorted(made);
        EXPECT_TRUE(m_Db->AddCell(made));
        auto* cell = dynamic_cast<CDataCellUltrasound*>(made);
        EXPECT_NE(cell, nullptr);
        // The same two samples for every record; the tests tell records apart by time, level and
        // shock only.
        const float samples[2] = {0.5f, 0.25f};
        // An empty list leaves a cell without records, which the context menu test uses to get a
        // window without data.
        for (const UsRecord& r : records)
            EXPECT_TRUE(cell->StoreUltrasoundRecordValues(0, MsToFileTime(At(r.seconds)), 0, r.level, r.shock,
                                                          2, samples, 1.0, 3, 0, 0));
        return cell->GetId();
    }
    // Four records from 0 to 1800 in steps of 600. offset is added to the level and a tenth of it
    // to the shock factor, so cells stay distinguishable: with offset 6 the last record has level
    // 47 + 6 = 53 and shock 4.5 + 0.6 = 5.1.
    int32_t AddStandard(const QString& name, double offset = 0, CBranch* parent = nullptr) {
        return AddUltrasound(name,
                             {{0, 40 + offset, 2.5 + offset / 10},
                              {600, 44 + offset, 3.5 + offset / 10},
                              {1200, 42 + offset, 3.0 + offset / 10},
                              {1800, 47 + offset, 4.5 + offset / 10}},
                             parent);
    }
    // The window over the reopened file, started and idle.
    void MakeWindow(const std::vector<int32_t>& cells, const std::function<void(GraphView*)>& prepare = {}) {
        // The id is kept because m_Point belongs to the tree that is about to be closed; after
        // Open the branch is looked up again. Cell pointers taken before this call must not be
        // used afterwards either.
        const int32_t point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 1;
        // An id that is not found in the reopened file is passed over without a failure, so a test
        // should check the series count if it relies on every cell being there.
        for (int32_t id : cells)
            if (CDataCell* c = m_Db->FindCell(id))
                params->AddCell(id, c->GetName(), c->GetDataType());
        params->ActiveCell = cells.empty() ? 0 : cells.front();
        // Runs after the cells are entered and before the window exists, so values such as Grid
        // are already in place when the graph starts.
        if (prepare)
            prepare(params->ViewParams);
        m_Window = new GraphWnd_Usound(params, m_Db.get());
        // The rectangle gives edges, not a size: 710 - 10 = 700 wide and 560 - 10 = 550 high,
        // which fits into the 900 by 700 page.
        m_Window->Create(m_Page.get(), RECT{10, 10, 710, 560}, WS_CHILD | WS_VISIBLE, 1000);
        // A test that destroys the window itself also clears this list, so the page keeps no
        // pointer to a deleted window.
        m_Page->windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
    }
    // Alternates between GUI events and the worker. An event may give the worker work, and that
    // work may post events back; a single pass would handle one direction only, so the pair is
    // repeated three times.
    void Idle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    // Sends the command as a menu choice would, then waits, so the caller sees the state after any
    // reload the command started.
    void Command(uint32_t id) {
        m_Window->SendMessage(WM_COMMAND, id, 0);
        Idle();
    }
    // Opens the context menu on the upper painter and returns its copied entries. The result is
    // empty both when the popup has no entries and when none appears.
    std::vector<GraphWndUsoundMenuEntry> ContextMenu(IMovable* item = nullptr) {
        std::vector<GraphWndUsoundMenuEntry> menu;
        bool shown = false;
        // Registered before the menu is opened, because the callback has to read and close the
        // popup while it is showing.
        controlstest::WhenPopupMenu([&](QMenu* popup) {
            shown = true;
            menu = GraphWndUsoundReadMenu(popup);
            popup->close();
        });
        // A window without data may have no painters, so the painter is passed as nullptr then.
        m_Window->OnPainterContextMenu(0, {20, 20},
                                       m_Window->painters.empty() ? nullptr : m_Window->painters[0], item);
        QCoreApplication::processEvents();
        // Without an item a popup is required; with an item it may stay away, and the caller
        // judges by the empty result.
        EXPECT_TRUE(shown || item);
        return menu;
    }
    // 0 is the upper graph, 1 the lower. The index is not checked, and a reload may make the
    // painters again, so fetch the painter anew instead of keeping the pointer.
    CGraphNStatic* Painter(int i) { return m_Window->painters[size_t(i)]; }
    std::vector<IMovable*> Movables(int painter) {
        std::vector<IMovable*> list;
        Painter(painter)->GetMovables(list);
        return list;
    }
    static bool HasLegend(const std::vector<IMovable*>& list) {
        return std::any_of(list.begin(), list.end(),
                           [](IMovable* m) { return m && m->GetType() == kMovableLegend; });
    }
    QImage Grab() {
        QImage image(m_Window->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        m_Window->render(&image);
        return image;
    }

    cUserGlobalSettings m_Settings;
    RecordingHost m_Host;
    std::unique_ptr<TestTabPage> m_Page;
    // Set by MakeWindow and reset to nullptr after the window is destroyed; TearDown destroys
    // whatever is still set.
    GraphWnd_Usound* m_Window = nullptr;
};

TEST_F(GraphWndUsoundTest, TwoGraphsOfTheLevelAndTheShockFactor) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b});
    // ASSERT, because the lines below index both painters and would read past the end otherwise.
    ASSERT_EQ(m_Window->painters.size(), 2u);
    EXPECT_EQ(Painter(0)->GetPainterCode(), GraphWnd_Usound::kLevelPainter);
    EXPECT_EQ(Painter(1)->GetPainterCode(), GraphWnd_Usound::kShockPainter);
    // The upper graph over the lower, each half of the client area.
    EXPECT_LT(Painter(0)->geometry().bottom(), Painter(1)->geometry().top() + 1);
    EXPECT_EQ(Painter(0)->width(), Painter(1)->width());
    // One pixel of tolerance, because an odd height cannot be halved evenly.
    EXPECT_NEAR(Painter(0)->height(), Painter(1)->height(), 1);
    ASSERT_EQ(m_Window->levelSeries.size(), 2u);
    ASSERT_EQ(m_Window->shockSeries.size(), 2u);
    EXPECT_EQ(Painter(0)->GetProviderCount(), 2);
    EXPECT_EQ(Painter(1)->GetProviderCount(), 2);
    EXPECT_EQ(Painter(0)->GetProviderAt(0), m_Window->levelSeries[0]);
    EXPECT_EQ(Painter(1)->GetProviderAt(1), m_Window->shockSeries[1]);
    // Compares addresses: the graph has to use the window's own scale object, not a copy with
    // equal values that would miss later changes.
    EXPECT_EQ(Painter(0)->GetXScalePtr(), &m_Window->timeScale);
    EXPECT_EQ(Painter(1)->GetUnitScales(), &m_Window->unitScales);
    // The time axis spans both cells' records; one value scale per unit, from 0 with the margin.
    EXPECT_EQ(m_Window->timeScale.from, At(0));
    EXPECT_EQ(m_Window->timeScale.to, At(1800));
    EXPECT_FALSE(m_Window->timeScale.IsAutoFit());
    k220::PhysicalUnit levelUnit, shockUnit;
    m_Window->levelSeries[0]->GetUnit(levelUnit);
    m_Window->shockSeries[0]->GetUnit(shockUnit);
    CScale level, shock;
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(levelUnit, level));
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(shockUnit, shock));
    EXPECT_EQ(level.from, 0);
    // The highest level of both cells: 47 from US A, 47 + 6 = 53 from US B. Scaling to the first
    // cell alone would fail here.
    EXPECT_GE(level.to, 53);
    EXPECT_EQ(shock.from, 0);
    // Likewise 4.5 + 6 / 10 = 5.1 is the highest shock factor, from US B.
    EXPECT_GE(shock.to, 5.1);
    EXPECT_FALSE(level.IsAutoFit());
}

TEST_F(GraphWndUsoundTest, OneCellHasNoLegendAndCopiesWithItsCaption) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    MakeWindow({a});
    EXPECT_FALSE(HasLegend(Movables(0)));
    EXPECT_EQ(m_Window->legend, nullptr);
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    EXPECT_EQ(GraphWndUsoundFind(menu, g_strCommon.LegendPos), nullptr);
    EXPECT_NE(GraphWndUsoundFind(menu, g_strCommon.Grid), nullptr);
    // One cell: the copy has the caption lines above the graphs.
    QApplication::clipboard()->clear();
    EXPECT_EQ(m_Window->OnCopyToClipboard(), 1);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The caption lines add height to the copy, so it must be taller than the client area.
    EXPECT_GT(copied.height(), m_Window->GetClientRect().Height());
}

TEST_F(GraphWndUsoundTest, TwoCellsShowTheLegendInTheUpperGraphOnly) {
    CBranch* second = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P2"));
    const int32_t a = AddStandard(QStringLiteral("Bearing"));
    // The same name under a second point, so the cell name alone cannot tell the two entries
    // apart.
    const int32_t b = AddStandard(QStringLiteral("Bearing"), 6, second);
    // Grid 1 draws no grid lines; lines crossing the corner would count as ink in the check below.
    MakeWindow({a, b}, [](GraphView* v) { v->Grid = 1; });
    EXPECT_TRUE(HasLegend(Movables(0)));
    EXPECT_FALSE(HasLegend(Movables(1)));
    ASSERT_NE(m_Window->legend, nullptr);
    EXPECT_EQ(m_Window->legend->GetEntryCount(), 2);
    // Drawn at the right top of the upper plot only (the program's place 4): the entries' ink
    // there, none in the lower graph's corner.
    for (int i = 0; i < 2; ++i) {
        const QImage image = painter_test::DisplayImage(*Painter(i));
        const QRect plot = Painter(i)->GetArea().GetGraphRect();
        // The right quarter and top third of the plot, kept 2 pixels off the frame. For a plot 600
        // by 200 this is 148 wide and 66 high, starting 150 pixels left of the right edge.
        const QRect corner(plot.right() - plot.width() / 4, plot.top() + 2, plot.width() / 4 - 2,
                           plot.height() / 3);
        // Ink is expected for i = 0 and none for i = 1, so one line covers both graphs.
        EXPECT_EQ(!painter_test::InkBox(image, corner).isEmpty(), i == 0) << i;
    }
    // The legend names the path parts that differ.
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    const GraphWndUsoundMenuEntry* position = GraphWndUsoundFind(menu, g_strCommon.LegendPos);
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->sub.empty());
    // A legend place is stored in the view and the legend placed anew.
    Command(GraphWnd_Usound::ID_LEGEND_LEFT_TOP);
    EXPECT_EQ(m_Window->params->ViewParams->LegendPos, 2);
    EXPECT_EQ(m_Window->GetLegendPosition(), 2);
    Command(GraphWnd_Usound::ID_LEGEND_OFF);
    EXPECT_EQ(m_Window->GetLegendPosition(), 1);
    // 0 means that the view has no place of its own; the answer is then the 4 from LegendAlign in
    // SetUp.
    m_Window->params->ViewParams->LegendPos = 0;
    EXPECT_EQ(m_Window->GetLegendPosition(), 4);
}

TEST_F(GraphWndUsoundTest, OrderAxisReloadsAndTheZoomPageFollows) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    MakeWindow({a});
    // Opens the zoom dialog, collects the page titles and cancels it. The callback is registered
    // before the command is sent, because the command does not return until the dialog is closed.
    auto zoomTitles = [&] {
        std::vector<QString> titles;
        modaltest::WhenModal([&](QWidget* modal) {
            // The pages are found by numbered object names, zoomPage0 onwards; the first missing
            // number ends the loop.
            for (int i = 0;; ++i) {
                auto* page = dynamic_cast<IZoomScale*>(
                    modal->findChild<QWidget*>(QStringLiteral("zoomPage%1").arg(i)));
                if (!page)
                    break;
                titles.push_back(page->GetTitle());
            }
            // Called by name because modal is only known as a QWidget here. Rejecting closes the
            // dialog without applying any scale.
            QMetaObject::invokeMethod(modal, "reject");
        });
        Command(GraphWnd_Usound::ID_ZOOM);
        return titles;
    };
    EXPECT_EQ(zoomTitles(),
              (std::vector<QString>{g_strCommon.Level, g_strCommon.ShockFactor, g_strCommon.TrendTimeInt}));
    const std::vector<INTrendProvider*> before = m_Window->levelSeries;
    Command(GraphWnd_Usound::ID_AXIS_ORDER);
    // The kind has to arrive in two places: the buffer, which supplies the x values, and the view,
    // which is what gets stored.
    EXPECT_EQ(m_Window->buffer->GetXAxisUnitKind(), 3);
    EXPECT_EQ(m_Window->params->ViewParams->AxeXUnit, 3);
    // Reloaded: the time axis fits the record numbers now.
    ASSERT_EQ(m_Window->levelSeries.size(), 1u);
    // The cell has four records, so an axis of record numbers ends far below 100, while a time
    // axis does not.
    EXPECT_LT(m_Window->timeScale.to, 100);
    EXPECT_EQ(zoomTitles(),
              (std::vector<QString>{g_strCommon.Level, g_strCommon.ShockFactor, g_strUnits.Order}));
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    const GraphWndUsoundMenuEntry* axis = GraphWndUsoundFind(menu, g_strCommon.AxisXType);
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->sub.size(), 2u);
    EXPECT_FALSE(axis->sub[0].checked);
    EXPECT_TRUE(axis->sub[1].checked);
}

TEST_F(GraphWndUsoundTest, StoredGridOfZeroReadsAsComplete) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    // Puts the 0 into the view before the window starts, as if it had been read from the file.
    MakeWindow({a}, [](GraphView* v) { v->Grid = 0; });
    EXPECT_EQ(m_Window->GetGrid(), 4);
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    const GraphWndUsoundMenuEntry* grid = GraphWndUsoundFind(menu, g_strCommon.Grid);
    ASSERT_NE(grid, nullptr);
    const auto checked =
        std::find_if(grid->sub.begin(), grid->sub.end(), [](const GraphWndUsoundMenuEntry& e) { return e.checked; });
    // Checked before the iterator is dereferenced on the next line.
    ASSERT_NE(checked, grid->sub.end());
    EXPECT_EQ(checked->id, IGraphWnd::ID_GRID_COMPLETE);
    // The setter replaces 0 as well: 4 is stored, not 0. The 2 set further down is kept as it is.
    m_Window->SetGridLines(0);
    Idle();
    EXPECT_EQ(m_Window->params->ViewParams->Grid, 4);
    m_Window->SetGridLines(2);
    Idle();
    EXPECT_EQ(m_Window->GetGrid(), 2);
}

TEST_F(GraphWndUsoundTest, ContextMenuWithAndWithoutData) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t empty = AddUltrasound(QStringLiteral("US empty"), {});
    // Only the cell without records is shown, which leaves just the two entries that do not need
    // data.
    MakeWindow({empty});
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(GraphWndUsoundTexts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
    // The first window has to be gone before the second MakeWindow, which closes the database
    // under it and overwrites m_Window.
    m_Window->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Page->windows.clear();

    MakeWindow({a});
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    // The full menu in order, with "-" for each separator. There is no legend entry because the
    // window shows one cell.
    EXPECT_EQ(GraphWndUsoundTexts(menu), (QStringList{g_strCommon.GraphType, g_strCommon.Cursor, "-", g_strCommon.AxisXType,
                                        g_strCommon.AutoScale, g_strCommon.Zoom, "-", g_strCommon.Limits, "-",
                                        g_strCommon.Grid, "-", g_strCommon.ExportPrint, "-",
                                        g_strPageItems.Position, g_strCommon.Close}));
    const GraphWndUsoundMenuEntry* types = GraphWndUsoundFind(menu, g_strCommon.GraphType);
    ASSERT_EQ(types->sub.size(), 1u);
    EXPECT_EQ(types->sub[0].text, g_strGraphViewType.LevelShock);
    EXPECT_TRUE(types->sub[0].checked);
    // The limit lines are stored when they differ.
    Command(GraphWnd_Usound::ID_LIMITS_LINES);
    EXPECT_EQ(m_Window->GetLimitView(), 3);
    Command(GraphWnd_Usound::ID_LIMITS_OFF);
    EXPECT_EQ(m_Window->GetLimitView(), 2);
    // With an item under the mouse the popup is empty.
    CMovableLegend item(nullptr);
    EXPECT_TRUE(ContextMenu(&item).empty());
}

TEST_F(GraphWndUsoundTest, CursorBarItemsOfBothGroups) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b});
    Command(GraphWnd_Usound::ID_CURSOR_SINGLE);
    ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    // The cursor was outside the time axis: it went to the upper end of the level series.
    EXPECT_EQ(m_Window->cursor.GetPosition(), At(1800));
    auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
    ASSERT_NE(bar, nullptr);
    // Date and time, two level values, two shock values.
    const std::vector<ICurbarItem*>& items = bar->GetItems();
    ASSERT_EQ(items.size(), 5u);
    // An item of another type yields "?", which is neither empty nor an expected label, so the
    // check fails with a readable value instead of a null access.
    auto label = [&](size_t i) {
        auto* item = dynamic_cast<CCurbarEditItemOD*>(items[i]);
        return item ? item->label : QStringLiteral("?");
    };
    auto unit = [&](size_t i) {
        auto* item = dynamic_cast<CCurbarEditItemOD*>(items[i]);
        return item ? item->unitText : QStringLiteral("?");
    };
    EXPECT_EQ(label(0), g_strCommon.DateTime);
    EXPECT_EQ(label(1), g_strCommon.Level + QStringLiteral(":"));
    EXPECT_TRUE(label(2).isEmpty());
    EXPECT_EQ(label(3), g_strCommon.ShockFactor + QStringLiteral(":"));
    EXPECT_TRUE(label(4).isEmpty());
    // The unit on the last item of each group only.
    EXPECT_TRUE(unit(1).isEmpty());
    EXPECT_FALSE(unit(2).isEmpty());
    // The painters sit below the bar.
    EXPECT_GE(Painter(0)->geometry().top(), m_Window->ClientToWidget(QRect(0, bar->GetHeight(), 1, 1)).top());
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-ultrasound-window.png"));
    Command(GraphWnd_Usound::ID_CURSOR_NONE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    // Switching the cursor off also removes the bar, not just its contents.
    EXPECT_EQ(m_Window->cursorBar, nullptr);
}

TEST_F(GraphWndUsoundTest, LeftAndRightStepOnlyWithExactlyTwoCells) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    const int32_t c = AddStandard(QStringLiteral("US C"), 12);
    struct Case {
        std::vector<int32_t> cells;
        bool steps;
    };
    // One cell below and one above the only count that steps, so both limits are covered.
    const Case cases[] = {{{a, b}, true}, {{a}, false}, {{a, b, c}, false}};
    for (const Case& k : cases) {
        // Adds the number of cells to a failure message, since the loop body is the same for the
        // three cases.
        SCOPED_TRACE(k.cells.size());
        MakeWindow(k.cells);
        Command(GraphWnd_Usound::ID_CURSOR_SINGLE);
        ASSERT_EQ(m_Window->cursor.GetPosition(), At(1800));
        m_Window->OnPainterKeyDown(VK_LEFT, 1, 0, Painter(0));
        Idle();
        // With two cells Left goes from the record at 1800 to the one before it at 1200; with one
        // or three the cursor stays put.
        EXPECT_EQ(m_Window->cursor.GetPosition(), k.steps ? At(1200) : At(1800));
        m_Window->OnPainterKeyDown(VK_RIGHT, 1, 0, Painter(0));
        Idle();
        // The same value fits all cases: with two cells Right steps from 1200 back to 1800,
        // otherwise the cursor never left 1800.
        EXPECT_EQ(m_Window->cursor.GetPosition(), At(1800));
        m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared so that TearDown does not destroy the window again after the last pass.
        m_Window = nullptr;
        m_Page->windows.clear();
    }
}

TEST_F(GraphWndUsoundTest, ImageOutputPutsTheGraphsSideBySideWithTwoColumns) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b}, [](GraphView* v) { v->Grid = 1; });
    for (int columns : {0, 2}) {
        // Changed while the window is open, so the output has to take the column count at the time
        // of painting.
        g_UserGlobalSettings.StackedGraphColumnCnt = columns;
        const int w = m_Window->width();
        const int h = m_Window->height();
        QImage image(w, h, QImage::Format_RGB32);
        // Black, so that any area PaintTo leaves unpainted shows up as ink in the region that
        // should be empty.
        image.fill(Qt::black);
        bool painted = false;
        {
            // The inner block ends the painter before the image is saved and examined.
            QPainter p(&image);
            Dc dc(p);
            QString caption;
            painted = m_Window->PaintTo(&dc, RECT{0, 0, w, h}, RECT{0, 0, w, h}, caption, 0);
            EXPECT_EQ(caption.isEmpty(), false);
        }
        Idle();
        EXPECT_TRUE(painted);
        graphwnd_test::SaveArtefact(image,
                                    QStringLiteral("graphs-ultrasound-window-output-%1.png").arg(columns));
        // Without grid lines the plots are free of dark pixels. Side by side the right tile has
        // its own y-axis texts at its left edge; stacked, the upper graph's x-axis line and texts
        // run across the middle.
        const QRect rightAxis(w / 2 + 4, h / 8, 90, h / 4);
        // For a window 700 by 550 this covers y from 235 to 265, just above the middle at 275,
        // where the upper of two stacked graphs has its x-axis.
        const QRect middle(170, h / 2 - 40, 140, 30);
        EXPECT_EQ(!painter_test::InkBox(image, rightAxis).isEmpty(), columns == 2) << columns;
        EXPECT_EQ(!painter_test::InkBox(image, middle).isEmpty(), columns == 0) << columns;
    }
    // The screen keeps them stacked.
    EXPECT_EQ(Painter(0)->x(), Painter(1)->x());
    EXPECT_LT(Painter(0)->y(), Painter(1)->y());
}

TEST_F(GraphWndUsoundTest, CaptionAndStoredViewWithOneCell) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    MakeWindow({a});
    QString title, subtitle;
    m_Window->GetCaptionTexts(&title, &subtitle);
    // Only the end is compared, because the title may put other parts of the path before the cell
    // name.
    EXPECT_TRUE(title.endsWith(QStringLiteral("US A"))) << title.toStdString();
    // Set directly in the view, so that WriteGraphParams is what brings the value into the file.
    m_Window->params->ViewParams->Grid = 2;
    EXPECT_EQ(m_Window->WriteGraphParams(), 1);
    m_Window->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Window = nullptr;
    m_Page->windows.clear();
    // Read back from the reopened file.
    m_Db->StopCloudWorker();
    m_Db->CloseDatabase();
    Open();
    CDataCell* cell = m_Db->FindCell(a);
    // Stops the test if the cell or its stored view is missing, because the next line reads
    // through both.
    ASSERT_TRUE(cell && cell->GetGraphView());
    EXPECT_EQ(cell->GetGraphView()->Grid, 2);
}

TEST_F(GraphWndUsoundTest, ShiftUpAndDownStepTheActiveCellWithinTheList) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b});
    auto activeCell = [&] {
        return m_Window->GetActiveDataCell() ? m_Window->GetActiveDataCell()->GetId() : 0;
    };
    ASSERT_EQ(activeCell(), a);
    // OnPainterKeyDown takes no modifier argument, so Shift is pressed as a real key event and
    // held during the whole loop.
    QTest::keyPress(m_Window, Qt::Key_Shift);
    struct Step {
        uint32_t key;
        int32_t active;
    };
    // Down to the last cell, which stays active on a further Down; Up back to the first, which
    // stays active too.
    const Step steps[] = {{VK_DOWN, b}, {VK_DOWN, b}, {VK_UP, a}, {VK_UP, a}};
    for (const Step& s : steps) {
        m_Window->OnPainterKeyDown(s.key, 1, 0, Painter(0));
        Idle();
        EXPECT_EQ(activeCell(), s.active);
        // The series stand in the order of the cells given to MakeWindow: a is at 0, b at 1.
        const size_t index = s.active == a ? 0 : 1;
        EXPECT_TRUE(m_Window->levelSeries[index]->IsActiveSeries());
        EXPECT_EQ(m_Window->GetActivePainter(), Painter(0));
    }
    // Released before the next key, which has to arrive without Shift.
    QTest::keyRelease(m_Window, Qt::Key_Shift);
    // Without Shift the keys do nothing to the cells.
    m_Window->OnPainterKeyDown(VK_DOWN, 1, 0, Painter(0));
    Idle();
    EXPECT_EQ(activeCell(), a);
}

TEST_F(GraphWndUsoundTest, CursorValueFromAnotherWindowSwitchesTheCursorOn) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    MakeWindow({a});
    double value = 0;
    // Off: the upper end of the time axis.
    ASSERT_TRUE(m_Window->GetCursorValue(&value));
    // With the cursor off the call still succeeds and gives the last record's time.
    EXPECT_EQ(value, At(1800));
    m_Window->SetCursorValue(At(600));
    Idle();
    // Setting a value is enough: the cursor goes to single mode and the bar is created without a
    // menu command.
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    ASSERT_NE(m_Window->cursorBar, nullptr);
    ASSERT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_EQ(value, At(600));
    m_Window->SetCursorValue(At(1200));
    Idle();
    EXPECT_EQ(m_Window->cursor.GetPosition(), At(1200));
    int record = 0;
    double speed = 0, time = 0;
    EXPECT_TRUE(m_Window->GetCursorRecordInfo(&record, &speed, &time));
}

} // namespace

namespace {

// The right-clicked legend is held by its painter and place: a reload that makes the painters
// again leaves nothing held, and the new upper painter's legend is found at its place.
TEST_F(GraphWndUsoundTest, TheRightClickedItemIsNotKeptAcrossAReloadThatMakesThePaintersAgain) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b});
    ASSERT_TRUE(HasLegend(Movables(0)));
    IMovable* legend = m_Window->legend.get();
    // The right click makes the window remember the legend in menuItem, which is the state the
    // reload below has to drop.
    EXPECT_TRUE(ContextMenu(legend).empty());
    EXPECT_EQ(m_Window->menuItem.Get(), legend);
    // A QPointer turns null when its object is deleted. This proves that the reload really
    // replaced the painters; with the old ones still there, the checks after it would say nothing.
    const QPointer<CGraphNStatic> before = Painter(0);
    m_Window->ReloadData(1, 1);
    Idle();
    ASSERT_TRUE(before.isNull());
    ASSERT_EQ(m_Window->painters.size(), 2u);
    EXPECT_EQ(m_Window->menuItem.Painter(), nullptr);
    EXPECT_EQ(m_Window->menuItem.Get(), nullptr);
    // Clicked again on the new painter: its legend, and without an item the whole menu.
    ASSERT_TRUE(HasLegend(Movables(0)));
    // The legend is fetched from the window again, because the pointer taken before the reload may
    // no longer be the current one.
    EXPECT_TRUE(ContextMenu(m_Window->legend.get()).empty());
    EXPECT_EQ(m_Window->menuItem.Get(), m_Window->legend.get());
    const std::vector<GraphWndUsoundMenuEntry> menu = ContextMenu();
    EXPECT_NE(GraphWndUsoundFind(menu, g_strCommon.LegendPos), nullptr);
    // Opening the menu without an item also clears the one remembered from the click before.
    EXPECT_EQ(m_Window->menuItem.Get(), nullptr);
}

// The reload on the worker builds the level and shock lists anew while the GUI thread reads
// them and fills the cursor bar: every read under the window's lock sees both lists whole.
TEST_F(GraphWndUsoundTest, ReloadsOnTheWorkerLeaveTheListsTheGuiReadsWhole) {
    const int32_t a = AddStandard(QStringLiteral("US A"));
    const int32_t b = AddStandard(QStringLiteral("US B"), 6);
    MakeWindow({a, b});
    // The cursor is switched on so that reloads and reads also involve the cursor position and its
    // bar.
    Command(GraphWnd_Usound::ID_CURSOR_SINGLE);
    // The lambda is the reader's side and is handed over together with seriesLock, the lock that
    // guards both lists.
    reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
        // A list caught while being rebuilt would hold fewer than two series, so the sizes show
        // whether the read saw it whole.
        ASSERT_EQ(m_Window->levelSeries.size(), 2u);
        ASSERT_EQ(m_Window->shockSeries.size(), 2u);
        for (INTrendProvider* series : m_Window->levelSeries)
            ASSERT_TRUE(series && series->GetGenerator());
        std::vector<double> values;
        m_Window->GetTrendValues(values);
    });
    // Once the reloads are over, the list must still hold one series per cell, with none lost or
    // doubled.
    EXPECT_EQ(m_Window->levelSeries.size(), 2u);
}

} // namespace
