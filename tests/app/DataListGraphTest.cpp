// The record list with graph windows and a database window that answers the page questions as
// the test sets them: the rows the graph shows, following and dropping a graph window, the unit
// of a trend window, the cursor and the selected records kept in step, and the list's keys,
// mouse, context menu and drag.
#include "DataListTestSupport.h"

#include "app/DbChild.h"
#include "controls/ControlsTestSupport.h"
#include "controls/DbGraphWnd.h"
#include "controls/DragFormats.h"
#include "core/PhysicalUnitUtils.h"
#include "core/gui/ClipboardUtils.h"
#include "settings/UserGlobalSettings.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <unistd.h>

using namespace datalisttest;

namespace {

// A graph window whose answers the test sets and whose calls it records.
class DataListGraphTestGraph : public IDbGraphWnd {
public:
    // UsesDataCell and GetActiveDataCell both answer from this one pointer, so setting it changes
    // the window's active cell and the cell it claims to use in one step. Only usesCell can
    // separate the two answers.
    CDataCell* cell = nullptr;
    bool usesCell = true;
    // Left empty, GetCursorValue returns false and does not touch the caller's variable.
    std::optional<double> cursor;
    // An empty optional means that the window gives no answer, which is not the same as a given
    // but empty list. The getter clears the caller's vector in both cases, so only its return
    // value tells the two apart. shownTimes works the same way.
    std::optional<std::vector<int>> shownIds;
    std::optional<std::vector<double>> shownTimes;
    bool multi = false;
    int maxSelected = 0;
    // GetSelectedRecordRange returns true whatever is stored here, so the two numbers alone
    // decide: {0, 0} is the empty range and {2, 5} is a selected one.
    std::pair<int, int> range{0, 0};
    k220::PhysicalUnit unit{};
    // Calls are appended and stay until a test clears them. Comparing the whole vector therefore
    // also checks how many calls came, while back() looks at the latest one only.
    std::vector<double> cursorMoves;
    std::vector<std::vector<double>> selectedTimes;

    bool UsesDataCell(CDataCell* c) const override { return usesCell && c == cell; }
    CDataCell* GetActiveDataCell() const override { return cell; }
    bool GetCursorValue(double* value) const override {
        if (cursor)
            *value = *cursor;
        return cursor.has_value();
    }
    void SetCursorValue(double value) override { cursorMoves.push_back(value); }
    bool GetShownRecordIds(std::vector<int>& ids) const override {
        ids = shownIds.value_or(std::vector<int>{});
        return shownIds.has_value();
    }
    bool GetShownTimes(std::vector<double>& times) const override {
        times = shownTimes.value_or(std::vector<double>{});
        return shownTimes.has_value();
    }
    bool IsMultiRecordSelection() const override { return multi; }
    int GetMaxSelectedRecords() const override { return maxSelected; }
    void SetSelectedRecordTimes(const std::vector<double>& times) override { selectedTimes.push_back(times); }
    bool GetSelectedRecordRange(int& first, int& last) const override {
        first = range.first;
        last = range.second;
        return true;
    }
    k220::PhysicalUnit GetDisplayUnit() const override { return unit; }
};

// The database window as the graph pane would answer it: the windows of the active page.
class PageOwner : public CDBChild {
public:
    std::vector<IDbGraphWnd*> page;
    std::vector<CDataCell*> reloaded;
    int treeRepaints = 0;

    // Compares addresses only, so taking a window out of page is all a test needs to do to put it
    // off the active page.
    bool IsGraphWindowOnActivePage(IDbGraphWnd* graph) const override {
        return std::find(page.begin(), page.end(), graph) != page.end();
    }
    void GetActivePageGraphWindows(std::vector<IDbGraphWnd*>& windows) const override { windows = page; }
    void ReloadGraphsOfCell(CDataCell* cell) override { reloaded.push_back(cell); }
    // Counts forced repaints only. An unforced call leaves no trace, so an expected 1 means
    // exactly one call with force set.
    void InvalidateTree(bool force) override { treeRepaints += force ? 1 : 0; }
};

// What reaches the record commands.
class CommandList : public CLBDataList {
public:
    using CLBDataList::CLBDataList;
    std::vector<int> commands;
    int copies = 0;
    // The base version is not called: the id is noted and the command itself does not run, so the
    // tests need no dialogs and the stored records stay as they were.
    void OnCommand(int id) override { commands.push_back(id); }
    void CopySelectedTime() override { ++copies; }
};

class DataListGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDragFormats();
        // The global settings outlive the test, so the old values are taken before the next lines
        // overwrite them, and TearDown puts them back.
        m_Saved = {g_UserGlobalSettings.Velocity, g_UserGlobalSettings.Speed};
        m_SavedAlign = g_UserGlobalSettings.AlignTime;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.AlignTime = 0;
        ShowList(m_List, m_Parent, 500, 300);
        // The list keeps a graph window only while the owner finds it on the active page, so
        // m_Graph has to be entered here before a test hands it over.
        m_Owner.page = {&m_Graph};
    }
    void TearDown() override {
        // The observer of the drag test captures that test's local variables by reference. They
        // are gone once its body ends, so the observer must be removed before another drag can
        // start.
        SetDragStartObserver(nullptr);
        g_UserGlobalSettings.Velocity = m_Saved[0];
        g_UserGlobalSettings.Speed = m_Saved[1];
        g_UserGlobalSettings.AlignTime = m_SavedAlign;
    }
    // A static cell with values at 10, 20, ... seconds.
    CDataCellStatic* StaticCell(int count, const QString& name = QStringLiteral("static")) {
        auto* cell = m_Plant.AddCell<CDataCellWideband>(name);
        cell->SetUnit(k220::UnitMmPerS);
        // Value i lies at 10 * (i + 1) seconds and holds 1.0 + i: a count of 3 gives 1.0 at 10 s,
        // 2.0 at 20 s and 3.0 at 30 s. In loading order row r is therefore the one at 10 * (r + 1)
        // seconds, which the tests use to turn rows into times.
        std::vector<MeasValue> values;
        for (int i = 0; i < count; ++i)
            values.push_back(Value(At(10.0 * (i + 1)), 1.0 + i));
        m_Plant.Store(cell, values);
        return cell;
    }
    // The flags come in the present row order, so after a header click the positions follow the
    // sorting and not the time.
    std::vector<int> InGraph() const {
        std::vector<int> out;
        for (const DataListRow& row : m_List.GetRows())
            out.push_back(row.inGraph);
        return out;
    }
    // The rows come in row order, not in the order of the clicks: clicks on 3, 1 and 0 are
    // expected as {0, 1, 3}.
    std::vector<int> Selected() const {
        std::vector<int> rows;
        GetSelectedRows(&m_List, rows);
        return rows;
    }
    // visualRect gives viewport coordinates, so mouse events at this point must go to the
    // viewport, not to the list. The row has to be scrolled into view for the point to hit it.
    QPoint RowPoint(int row) const { return m_List.visualRect(m_List.model()->index(row, 1)).center(); }
    void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(m_List.viewport(), Qt::LeftButton, modifiers, RowPoint(row));
    }

    std::array<k220::PhysicalUnit, 2> m_Saved;
    int32_t m_SavedAlign = 0;
    PlantDb m_Plant;
    PageOwner m_Owner;
    DataListGraphTestGraph m_Graph;
    QWidget m_Parent;
    // Declared last and so destroyed first, while the owner, the graph window, the cells and the
    // parent widget are still alive. It also needs m_Owner to exist before it is built.
    CommandList m_List{&m_Owner};
};

} // namespace

TEST_F(DataListGraphTest, RowsTheGraphDoesNotShowAreGrey) {
    CDataCellStatic* cell = StaticCell(4);
    m_Graph.cell = cell;
    // The times are given out of order on purpose. The rows at 20 s and 30 s, which are 1 and 2,
    // are marked because their times occur in the answer, not because of their position in it.
    m_Graph.shownTimes = std::vector<double>{At(30), At(20)};
    m_List.SetGraphWindow(&m_Graph, false);
    EXPECT_EQ(m_List.GetGraphWindow(), &m_Graph);
    EXPECT_EQ(InGraph(), (std::vector<int>{0, 1, 1, 0}));

    // As many times as values: all shown; none given: all shown.
    m_Graph.shownTimes = std::vector<double>{At(1), At(2), At(3), At(4)};
    // None of the times 1 to 4 s belongs to a row, yet all rows count as shown: four times for
    // four rows is enough, and the times are not compared.
    m_List.Refresh();
    EXPECT_EQ(InGraph(), (std::vector<int>{1, 1, 1, 1}));
    m_Graph.shownTimes.reset();
    m_List.Refresh();
    EXPECT_EQ(InGraph(), (std::vector<int>{1, 1, 1, 1}));

    // Records by their ids.
    auto* spectrum = m_Plant.AddCell<CDataCellSpec>("spectrum");
    const int32_t first = m_Plant.StoreSpectrum(spectrum, 5, 20.0, 0, 0);
    const int32_t second = m_Plant.StoreSpectrum(spectrum, 6, 20.0, 0, 0);
    m_Plant.StoreSpectrum(spectrum, 7, 20.0, 0, 0);
    m_Graph.cell = spectrum;
    m_Graph.shownIds = std::vector<int>{second};
    m_List.SetGraphWindow(&m_Graph, true);
    EXPECT_EQ(InGraph(), (std::vector<int>{0, 1, 0}));
    // Row 0 holds the first stored record, so the one flag set above in row 1 belongs to the
    // second id.
    EXPECT_EQ(m_List.GetRows()[0].id, first);
}

TEST_F(DataListGraphTest, FollowsAGraphWindowOnlyWhileItUsesTheCellOnTheActivePage) {
    CDataCellStatic* a = StaticCell(2, QStringLiteral("a"));
    CDataCellStatic* b = StaticCell(3, QStringLiteral("b"));
    m_Graph.cell = a;
    m_List.SetGraphWindow(&m_Graph, false);
    EXPECT_EQ(m_List.GetCell(), a);
    EXPECT_EQ(m_List.GetGraphWindow(), &m_Graph);

    // The window's active cell changed: the same window hands over its new cell.
    m_Graph.cell = b;
    // The window pointer is the same as before, so the list has to compare the cell as well to
    // notice the change. The three rows show that the values of b were read, since a has only two.
    m_List.SetGraphWindow(&m_Graph, false);
    EXPECT_EQ(m_List.GetCell(), b);
    EXPECT_EQ(m_List.GetRows().size(), 3u);

    // Put off the active page: dropped at the next fill, the list keeps the cell.
    m_Owner.page.clear();
    // Clearing the page tells the list nothing by itself. Refresh asks the owner again, gets false
    // for the window and lets go of it.
    m_List.Refresh();
    EXPECT_EQ(m_List.GetGraphWindow(), nullptr);
    EXPECT_EQ(m_List.GetCell(), b);

    // A window that does not use the cell.
    m_Owner.page = {&m_Graph};
    // The window still names b as its active cell, but UsesDataCell now denies it, and that is
    // enough for the list not to follow the window.
    m_Graph.usesCell = false;
    m_List.SetGraphWindow(&m_Graph, true);
    EXPECT_EQ(m_List.GetGraphWindow(), nullptr);
    // Accepting the window once more matters for the next step: only then does passing null take
    // the list from a followed window to none.
    m_Graph.usesCell = true;

    // No window: the list is emptied.
    m_List.SetGraphWindow(&m_Graph, false);
    m_List.SetGraphWindow(nullptr, false);
    EXPECT_EQ(m_List.GetCell(), nullptr);
    EXPECT_TRUE(m_List.GetColumns().empty());
    EXPECT_FALSE(m_List.Refresh()) << "neither a window nor a cell";
}

TEST_F(DataListGraphTest, ATrendWindowsUnitGoesToTheValueColumn) {
    CDataCellStatic* cell = StaticCell(2);
    m_Graph.cell = cell;
    m_Graph.unit = k220::UnitIps;
    m_List.SetGraphWindow(&m_Graph, false);
    EXPECT_EQ(Headers(m_List).value(2), "Value [" + UnitToText(k220::UnitIps) + " (RMS)]");
    // The rows hold the converted number, so the header and the value change together. Row 0 is
    // stored as 1.0 in mm/s and reads as 1.0 times the factor between the two units.
    EXPECT_NEAR(m_List.GetRows()[0].value1, 1.0 * GetUnitScaleFactor(k220::UnitMmPerS, k220::UnitIps), 1e-12);

    // With no unit from the window the list falls back to the cell's display unit, which SetUp
    // fixes at mm/s. Nothing is scaled then, so the value can be compared exactly with 1.0.
    m_Graph.unit = k220::UnitNone;
    m_List.SetGraphWindow(&m_Graph, true);
    EXPECT_EQ(Headers(m_List).value(2), "Value [mm/s (RMS)]") << "the cell's display unit";
    EXPECT_EQ(m_List.GetRows()[0].value1, 1.0);
}

TEST_F(DataListGraphTest, RefreshSelectsTheRowAtTheCursorAndClicksMoveTheCursor) {
    CDataCellStatic* cell = StaticCell(5);
    m_Graph.cell = cell;
    m_Graph.cursor = At(20);
    // The fill does not look at the cursor: it selects the last row, 4, although the cursor is at
    // 20 s. Only the Refresh that follows takes the cursor's row, 1.
    m_List.SetGraphWindow(&m_Graph, false);
    EXPECT_EQ(Selected(), std::vector<int>{4}) << "the last row after a fill";
    ASSERT_TRUE(m_List.Refresh());
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(m_List.currentIndex().row(), 1);

    // After a header click the look-up scans and still finds the row.
    m_List.OnColumnClick(1);
    // Cleared before SelectTime, so that the single entry expected after the first click also
    // shows that SelectTime by itself moves no cursor.
    m_Graph.cursorMoves.clear();
    m_List.SelectTime(At(40));
    EXPECT_EQ(Selected(), std::vector<int>{1}) << "the descending order puts 40 s second";

    // A click moves the graph's cursor; with "AlignTime" every window of the page moves.
    DataListGraphTestGraph other;
    m_Owner.page = {&m_Graph, &other};
    // The rows are in descending order since the header click: 50, 40, 30, 20, 10 s. Row 3 is
    // therefore 20 s, and row 0, clicked below, is 50 s.
    Click(3);
    EXPECT_EQ(m_Graph.cursorMoves, std::vector<double>{At(20)});
    EXPECT_TRUE(other.cursorMoves.empty());
    // The second window has no cell at all and still gets the cursor: with this setting being on
    // the active page is enough.
    g_UserGlobalSettings.AlignTime = 1;
    Click(0);
    EXPECT_EQ(m_Graph.cursorMoves.back(), At(50));
    EXPECT_EQ(other.cursorMoves, std::vector<double>{At(50)});

    // Left and Right move like Up and Down and move the cursor.
    g_UserGlobalSettings.AlignTime = 0;
    QTest::keyClick(&m_List, Qt::Key_Right);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(m_Graph.cursorMoves.back(), At(40));
    // Right goes from row 1 to row 2 and Left goes back, so ending on row 1 checks both keys.
    QTest::keyClick(&m_List, Qt::Key_Right);
    QTest::keyClick(&m_List, Qt::Key_Left);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    QTest::keyClick(&m_List, Qt::Key_End);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(m_Graph.cursorMoves.back(), At(10));
    QTest::keyClick(&m_List, Qt::Key_Home);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(m_Graph.cursorMoves.back(), At(50));
    // Selecting all rows works although this window takes no multi-record selection: that answer
    // does not limit what the list itself may select.
    QTest::keyClick(&m_List, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));

    // The services the record commands use.
    m_List.ReloadCellGraphs();
    m_List.InvalidateTree();
    EXPECT_EQ(m_Owner.reloaded, std::vector<CDataCell*>{cell});
    EXPECT_EQ(m_Owner.treeRepaints, 1);
}

TEST_F(DataListGraphTest, ASpectrumWindowGetsTheSelectedRecordsUpToItsMaximum) {
    CDataCellStatic* cell = StaticCell(5);
    m_Graph.cell = cell;
    m_Graph.multi = true;
    m_Graph.maxSelected = 3;
    m_List.SetGraphWindow(&m_Graph, false);
    Click(3);
    EXPECT_TRUE(m_Graph.selectedTimes.empty()) << "one row and an empty range: the cursor moves";
    EXPECT_EQ(m_Graph.cursorMoves, std::vector<double>{At(40)});
    // Each Ctrl+click that changes the selection sends the whole set again: first 20 and 40 s,
    // then 10, 20 and 40 s. That makes two calls, each in row order whatever the order of the
    // clicks.
    Click(1, Qt::ControlModifier);
    Click(0, Qt::ControlModifier);
    ASSERT_EQ(m_Graph.selectedTimes.size(), 2u);
    EXPECT_EQ(m_Graph.selectedTimes.back(), (std::vector<double>{At(10), At(20), At(40)}));
    std::vector<double> times;
    m_List.GetSelectedTimes(times);
    EXPECT_EQ(times, (std::vector<double>{At(10), At(20), At(40)}));
    // The spectrum window's overlay view takes their record ids.
    std::vector<int> ids;
    for (int row : Selected())
        ids.push_back(m_List.GetRows()[size_t(row)].id);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(m_List.GetSelectedRecordIds(), ids);

    // At the maximum a further Ctrl+click changes nothing.
    Click(4, Qt::ControlModifier);
    // Three rows are the maximum set above, so row 4 is not added. The unchanged number of calls
    // shows that the window is not told again either.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(m_Graph.selectedTimes.size(), 2u);

    // One row with a selected range in the window shows that one record.
    m_Graph.range = {2, 5};
    Click(2);
    EXPECT_EQ(m_Graph.selectedTimes.back(), std::vector<double>{At(30)});
}

TEST_F(DataListGraphTest, KeysAndTheDoubleClickReachTheRecordCommands) {
    CDataCellStatic* cell = StaticCell(3);
    m_List.SetCell(cell, false);
    m_List.setFocus();
    QTest::keyClick(&m_List, Qt::Key_Return);
    QTest::keyClick(&m_List, Qt::Key_Insert);
    QTest::keyClick(&m_List, Qt::Key_Delete);
    QTest::keyClick(&m_List, Qt::Key_C, Qt::ControlModifier);
    QTest::mouseDClick(m_List.viewport(), Qt::LeftButton, {}, RowPoint(1));
    // Five inputs give four commands: Return and the double click both send 33758, Insert sends
    // 33757 and Delete 33759. Ctrl+C does not pass through OnCommand but calls CopySelectedTime,
    // which is counted on its own.
    EXPECT_EQ(m_List.commands, (std::vector<int>{33758, 33757, 33759, 33758}));
    EXPECT_EQ(m_List.copies, 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(DataListGraphTest, TheContextMenuOffersTheItemsOfEachCellKind) {
    auto* centre = m_Plant.AddCell<CDataCellCL>("centre");
    MeasValue cl = Value(At(1), 0);
    SetMeasValueType(cl, 3);
    m_Plant.Store(centre, {cl});
    auto* phase = m_Plant.AddCell<CDataCellPhaseShift>("phase");
    m_Plant.Store(phase, {Value(At(1), 1)});
    auto* spectrum = m_Plant.AddCell<CDataCellSpec>("spectrum");
    m_Plant.StoreSpectrum(spectrum, 1, 20.0, 0, 0);
    auto* fresp = m_Plant.AddCell<CDataCellFResp>("fresp");
    auto* record = m_Plant.AddCell<CDataCellRecord>("record");
    m_Plant.StoreRecording(record, 1, 0);
    auto* image = m_Plant.AddCell<CDataCellImg>("image");
    m_Plant.StoreImage(image, 1, QStringLiteral("front"));
    auto* thermal = m_Plant.AddCell<CDataCellIRImg>("thermal");
    m_Plant.StoreThermal(thermal, 1, QStringLiteral("warm"));
    auto* file = m_Plant.AddCell<CDataCellFile>("file");
    m_Plant.StoreFile(file, 1, QStringLiteral("notes.txt"));
    CDataCellStatic* plain = StaticCell(2);

    const QStringList all{"Add", "Edit", "Delete"};
    struct Case {
        CDataCell* cell;
        QStringList items;
    };
    const Case cases[] = {
        {plain, all},          {centre, {"Delete"}},
        {phase, {"Delete"}},   {spectrum, {"Edit", "Delete"}},
        {record, {"Delete"}},  {image, {"Edit", "Delete"}},
        {thermal, {"Delete"}}, {file, {"Delete"}},
        {fresp, {}}, // no rows: nothing to edit or delete
    };
    const auto menuOf = [this](int row) {
        QStringList items;
        bool shown = false;
        // The poll has to run before the press, because the menu comes up as a result of it. The
        // callback closes the menu without a choice, so no command is recorded in the loop and the
        // last expectation can name exactly one.
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            shown = true;
            for (QAction* action : menu->actions())
                items << action->text();
            menu->close();
        });
        // Without a row the press goes three pixels above the viewport's bottom edge, which lies
        // below the few rows these cells have.
        const QPoint at = row >= 0 ? RowPoint(row) : QPoint(5, m_List.viewport()->height() - 3);
        QTest::mousePress(m_List.viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(m_List.viewport(), Qt::RightButton, {}, at);
        // If no menu came up, the poll would still be waiting and would catch the menu of the next
        // case, with references to variables that are gone. The QPointer is null if the timer has
        // already been deleted, and deleting null does nothing.
        delete poll.data();
        return std::make_pair(shown, items);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell->GetName().toStdString());
        m_List.SetCell(c.cell, false);
        const auto [shown, items] = menuOf(m_List.GetRows().empty() ? -1 : 0);
        EXPECT_EQ(shown, !c.items.isEmpty());
        EXPECT_EQ(items, c.items);
        // The static cell is the telling case. It has two rows and a fill selects the last one, so
        // row 0 can only come from the right press; with a single row it is selected anyway.
        if (!m_List.GetRows().empty()) {
            EXPECT_EQ(Selected(), std::vector<int>{0}) << "the right press selected the row under it";
        }
    }
    // Without a selection a static cell offers Add alone; the chosen item reaches the list.
    m_List.SetCell(plain, false);
    m_List.clearSelection();
    controlstest::WhenPopupMenu([](QMenu* menu) {
        // Down moves to the first entry and Return triggers it. With nothing selected that entry
        // is Add, which sends the same id as the Insert key.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint below(5, m_List.viewport()->height() - 3);
    QTest::mousePress(m_List.viewport(), Qt::RightButton, {}, below);
    // The command may arrive after the press has returned, so the test waits for it. Reading the
    // vector at once could find it still empty.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_List.commands.empty(); }));
    EXPECT_EQ(m_List.commands, std::vector<int>{33757});
}

TEST_F(DataListGraphTest, ADragOfOneRowCarriesTheListTheCellAndTheTime) {
    CDataCellStatic* cell = StaticCell(3);
    m_List.SetCell(cell, false);
    std::vector<QByteArray> payloads;
    std::vector<Qt::DropActions> actions;
    std::unique_ptr<QMimeData> last;
    SetDragStartObserver([&](QDrag& drag, Qt::DropActions allowed) {
        QByteArray payload;
        EXPECT_TRUE(GetDragPayload(drag.mimeData(), "DATALIST", payload));
        payloads.push_back(payload);
        actions.push_back(allowed);
        // The drag owns its data and takes it along when it is deleted, so every format is copied
        // here for the check with changed bytes further down.
        last = std::make_unique<QMimeData>();
        for (const QString& type : drag.mimeData()->formats())
            last->setData(type, drag.mimeData()->data(type));
    });
    const QPoint press = RowPoint(1);
    QTest::mousePress(m_List.viewport(), Qt::LeftButton, {}, press);
    // Two moves follow one press. If the second one started a drag too, the observer would store a
    // second payload.
    QTest::mouseMove(m_List.viewport(), press + QPoint(0, 1));
    QTest::mouseMove(m_List.viewport(), press + QPoint(0, 2));
    QTest::mouseRelease(m_List.viewport(), Qt::LeftButton, {}, press + QPoint(0, 2));
    ASSERT_EQ(payloads.size(), 1u) << "one drag for one press";
    EXPECT_EQ(actions[0], Qt::LinkAction);
    DataListPayload decoded;
    ASSERT_TRUE(DecodeDataList(payloads[0], decoded));
    // The payload names the list by its window handle, the cell by its id and the row by its time:
    // row 1 is the value at 20 s. The next check turns the handle back into this very list.
    EXPECT_EQ(decoded, (DataListPayload{uint64_t(m_List.GetSafeHwnd().value()), cell->GetId(), At(20)}));
    EXPECT_EQ(platform::ui::FromHandle(platform::ui::HWnd(uintptr_t(decoded.dataList))), &m_List);

    // The same bytes offered by another process are refused.
    const QString type = GetPrivateClipboardMimeType(GetPrivateClipboardFormat("DATALIST"));
    QByteArray bytes = last->data(type);
    // Only the first eight bytes are replaced, by a process id that is not this one's, lowest byte
    // first: 0x1234 would be written as 0x34, 0x12 and six zeros. The rest stays as it was, so the
    // refusal depends on the process id alone.
    const uint64_t otherPid = uint64_t(getpid()) + 1;
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(uint8_t(otherPid >> (8 * i)));
    QMimeData foreign;
    foreign.setData(type, bytes);
    QByteArray refused;
    EXPECT_FALSE(GetDragPayload(&foreign, "DATALIST", refused));

    // Two rows selected: no drag.
    Click(0);
    // The Shift press extends the selection from row 0 to row 1 and the button stays down. The
    // move that follows would start a drag with one row selected; the count stays at the one drag
    // from before.
    QTest::mousePress(m_List.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(1));
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));
    QTest::mouseMove(m_List.viewport(), RowPoint(1) + QPoint(0, 1));
    QTest::mouseRelease(m_List.viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(1) + QPoint(0, 1));
    EXPECT_EQ(payloads.size(), 1u);
}
