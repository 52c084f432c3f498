// The K350 content list over the analyser project of a collector: the rows' colours, and its
// rows written into a real database whose file is read again afterwards.
#include "instruments/gui/K350ContentList.h"

#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "database/sqlite/SqliteDb.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Route.h"
#include "instruments/k350/K350Tree.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments_gui/ZemoRouteTreeSupport.h"

#include "support/FileLockHolder.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <functional>

using routetest::FindByName;

namespace {

// FILETIME keeps its 64-bit count in two halves. The cast to uint32_t takes the low 32 bits and
// the shift brings down the high ones: 0x100000005 becomes low 5 and high 1.
FILETIME At(double ms) {
    const uint64_t t = MsToFileTime(ms);
    FILETIME f;
    f.dwLowDateTime = uint32_t(t);
    f.dwHighDateTime = uint32_t(t >> 32);
    return f;
}

// Takes the place of the tree window and notes what a store tells it. The list shown is what
// remains after removals, while the ids stay, so items that were taken back can still be looked up
// afterwards.
struct RecordingTree : ITreeWindowSink {
    QStringList shown;
    // The ids of the branches and of the cells shown, in the order they came.
    std::vector<int32_t> branchIds, cellIds;
    QStringList removed;
    int expanded = 0;
    int repaints = 0;
    // Name and id are copied at once, because a store that fails may destroy the item later.
    void AddItemAndRedraw(I_DB_TreeItem* item) override {
        shown << item->GetName();
        (item->GetItemKind() == TREE_ITEM_DATA_CELL ? cellIds : branchIds).push_back(item->GetId());
    }
    // Takes out one entry per call, so two items of the same name are counted apart.
    void RemoveItemRows(I_DB_TreeItem* item) override {
        removed << item->GetName();
        shown.removeOne(item->GetName());
    }
    void ExpandItem(I_DB_TreeItem*) override { ++expanded; }
    void Repaint() override { ++repaints; }
};

// The items at any depth below the item.
uint64_t CountBelow(const I_TreeItem* item) {
    uint64_t count = 0;
    // A null item gives 0. An item with two children, one of which has three of its own, gives 2 +
    // 3 = 5.
    for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
        count += 1 + CountBelow(item->GetChild(i));
    return count;
}

// Sets up a collector's analyser project with one point, shown expanded in a list, and a database
// in a temporary folder to store into. The point has one measurement with a value and one without.
// A second list, for a route's machine, is filled by the tests that need it.
class K350ContentListTest : public ::testing::Test {
protected:
    // The lists draw with these global colours and styles, so they are loaded once, before the
    // first test makes a list.
    static void SetUpTestSuite() {
        g_FixedGdiSet.Init();
        g_GraphStyleSet.Load();
    }
    void SetUp() override {
        ASSERT_TRUE(plant.IsOpen());
        point = Point(QStringLiteral("Bearing 1"));
        withValues = Activate(*point, "CK350StatMeas_Vel_RMS", 3.5);
        empty = Activate(*point, "CK350StatMeas_Acc_RMS", -1);
        ASSERT_TRUE(withValues && empty);
        ASSERT_TRUE(list.Create(nullptr, platform::ui::RECT{}, 0, 0));
        // The row is added first and then expanded; the point and its two active measurements make
        // three rows.
        list.AddTopRow(point);
        list.ExpandItem(point, false, false);
        list.resize(300, 200);
        list.show();
    }
    // Adds the point to the project and not to the list; a test that wants its row calls AddTopRow
    // as well. The pointer stays good when the vector grows, since the vector holds unique_ptrs.
    CK350MeasPoint* Point(const QString& name) {
        analyser.points.push_back(std::make_unique<CK350MeasPoint>(name, &analyser, INSTRUMENT_K350));
        return analyser.points.back().get();
    }
    // The point's measurement of the class, active, with a value unless value < 0.
    static CK350Meas* Activate(CK350MeasPoint& p, const char* className, double value) {
        // The measurement type is matched by address against the one found by class name. If the
        // point's pool has none, the result is null, which callers check where they depend on it.
        for (const auto& m : p.pool)
            if (&m->Type() == FindK350MeasType(className)) {
                CK350Meas* meas = m.get();
                p.ActivateMeas(meas);
                // Zero counts as a value; -1 in the calls means active but empty. Each value gets
                // the same time, so two points measured here cannot be told apart by time.
                if (value >= 0) {
                    auto* v = new CK350StaticValue;
                    v->value = value;
                    v->time = At(5000.0);
                    meas->values.emplace_back(v);
                }
                return meas;
            }
        return nullptr;
    }
    // A route's machine "Fan" with the point "NDE", its velocity measured 2.0 and, when asked,
    // its acceleration 4.0: the one row of a list of its own.
    void ListFan(bool acceleration) {
        fan.name = QStringLiteral("Fan");
        fan.points.push_back(std::make_unique<CK350MeasPoint>(QStringLiteral("NDE"), &fan, INSTRUMENT_K350));
        Activate(*fan.points.back(), "CK350StatMeas_Vel_RMS", 2.0);
        if (acceleration)
            Activate(*fan.points.back(), "CK350StatMeas_Acc_RMS", 4.0);
        // An ASSERT leaves just this method. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // where they must not go on with a list that was not created. It adds a point to fan at
        // each call, so it is meant to be called once in a test.
        ASSERT_TRUE(fanList.Create(nullptr, platform::ui::RECT{}, 0, 0));
        fanList.AddTopRow(&fan);
    }

    // The order of the members matters: the folder is made before the database in it and removed
    // after it, and the instrument outlives the project, the machine and the lists that hold
    // addresses of one another.
    testsupport::TempFolder folder;
    routetest::RoutePlant plant{folder.path()};
    k350test::ScriptedInstrumentUi ui;
    CK350Instrument k350;
    CK350Analyser analyser{&k350};
    // Borrowed: the analyser owns the point, and the point's pool owns both measurements.
    CK350MeasPoint* point = nullptr;
    CK350Meas* withValues = nullptr;
    CK350Meas* empty = nullptr;
    CK350ContentList list{&analyser};
    CK350Machine fan{&k350};
    CK350ContentList fanList{&analyser};
};

} // namespace

// The colours are read back from a picture of the list, so the test covers what is really painted
// and not just a colour the list would report.
TEST_F(K350ContentListTest, AMeasurementWithoutValuesIsGreyUnlessSelected) {
    ASSERT_EQ(list.GetRowCount(), 3);
    // Takes the darkest pixel in the first 200 columns of the row as the text colour: smoothed
    // edges of letters on a light ground are lighter than their core.
    const auto glyphs = [&](const I_TreeItem* item) {
        const QImage picture = list.viewport()->grab().toImage();
        const platform::ui::RECT r = list.GetItemRect(list.RowOfItem(item));
        QColor darkest = Qt::white;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < std::min(r.right, r.left + 200); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.lightness() < darkest.lightness())
                    darkest = c;
        return darkest;
    };
    // Allows 10 steps in each channel for smoothing, so a grey of 128 matches anything from 118 to
    // 138.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10 &&
               std::abs(a.blue() - b.blue()) <= 10;
    };
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    list.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/k350-content-list.png"));
    EXPECT_TRUE(near(glyphs(empty), g_FixedGdiSet.clrGray128)) << glyphs(empty).name().toStdString();
    const QColor measured = platform::ui::ColorFromRef(g_GraphStyleSet.clrTreeDtCell);
    EXPECT_TRUE(near(glyphs(withValues), measured)) << glyphs(withValues).name().toStdString();
    // Guards the two checks above: if the colours lay this close together, neither check could
    // tell the rows apart.
    EXPECT_FALSE(near(measured, g_FixedGdiSet.clrGray128));
    // Selected, it is drawn in the selected rows' colour.
    list.SelectOnlyItem(empty);
    // Lets the repaint that follows the selection happen before the next picture is taken.
    QCoreApplication::processEvents();
    EXPECT_FALSE(near(glyphs(empty), g_FixedGdiSet.clrGray128));
}

// A point dropped on a database point fills the cell that matches by type and unit and makes no
// new one. A second store of the same value must not add it again.
TEST_F(K350ContentListTest, APointDroppedOnAMatchingPointWritesItsCellsOnce) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    CDataCell* velocity = plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    ASSERT_TRUE(velocity);
    list.SelectOnlyItem(point);
    RecordingTree tree;
    // The result is false although the value does reach the file, so it is no sign of a failed
    // store; the tests look at the boxes and the file instead.
    EXPECT_FALSE(list.StoreItemsToTree(&tree, dbPoint, 1));
    EXPECT_FALSE(list.StoreItemsToTree(&tree, dbPoint, 1));
    auto again = plant.OpenAgain();
    ASSERT_TRUE(again);
    std::vector<MeasValue> values;
    // The cell is looked up by id, since the reopened database has objects of its own.
    again->ReadAllStatValues(again->FindCell(velocity->GetId()), values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 3.5, 1e-9);
    // No new cell for the measured velocity; the empty acceleration makes none either.
    EXPECT_EQ(again->FindTreeItem(dbPoint->GetId())->GetChildCount(), 1u);
    // One for each store, the second one included, though it added nothing.
    EXPECT_EQ(tree.expanded, 2);
}

// Neither the machine nor its point exists below the target, so the store has to make the whole
// branch.
TEST_F(K350ContentListTest, AMachineDroppedOnADatabaseMachineMakesNewBranchesAndCells) {
    ASSERT_NO_FATAL_FAILURE(ListFan(true));
    fanList.SelectOnlyItem(&fan);
    CBranch* target = plant.AddMachine(QStringLiteral("Target"));
    RecordingTree tree;
    fanList.StoreItemsToTree(&tree, target, 1);
    // A parent is shown before its children, because a tree needs the parent's row to hang them
    // on.
    EXPECT_EQ(tree.shown, QStringList({"Fan", "NDE", "Vel_RMS", "Acc_RMS"}))
        << tree.shown.join(',').toStdString();
    // The share is told before a row is stored: with one row that is 0 of 1, and 100% is never
    // told.
    EXPECT_EQ(ui.InfoTexts().filter(QStringLiteral("%")), QStringList({"0.0%"}));

    auto again = plant.OpenAgain();
    ASSERT_TRUE(again);
    // Read from the reopened file. The name hides the fixture's fan from here on.
    auto* fan =
        dynamic_cast<CBranch*>(FindByName(again->FindTreeItem(target->GetId()), QStringLiteral("Fan")));
    ASSERT_TRUE(fan);
    EXPECT_EQ(fan->GetType(), BRANCH_MACHINE);
    auto* nde = dynamic_cast<CBranch*>(FindByName(fan, QStringLiteral("NDE")));
    ASSERT_TRUE(nde);
    EXPECT_EQ(nde->GetType(), BRANCH_POINT_1D);
    ASSERT_EQ(nde->GetChildCount(), 2u);
    // New cells are spaced 1000 apart. Just the distance is checked, so the first may start
    // anywhere.
    const int32_t first = nde->GetChild(0)->GetSortId();
    EXPECT_EQ(nde->GetChild(1)->GetSortId(), first + 1000);
    for (uint64_t i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<CDataCell*>(nde->GetChild(i))->GetRouteEntry(), 2);
}

// Each row's share is told as it begins: 0 of 2 gives 0.0% and 1 of 2 gives 50.0%.
TEST_F(K350ContentListTest, TwoRowsShowTheirShareOfTheProgress) {
    CK350MeasPoint* second = Point(QStringLiteral("Bearing 2"));
    Activate(*second, "CK350StatMeas_Vel_RMS", 1.0);
    // Point() put it into the project alone; the list needs its own row for it to be selected.
    list.AddTopRow(second);
    ASSERT_TRUE(list.SelectItemRows({point, second}));
    CBranch* target = plant.AddMachine(QStringLiteral("Target"));
    // Passes no tree: the store must do without a window to tell.
    list.StoreItemsToTree(nullptr, target, 1);
    EXPECT_EQ(ui.InfoTexts().filter(QStringLiteral("%")), QStringList({"0.0%", "50.0%"}))
        << ui.InfoTexts().join(u'|').toStdString();
}

// A cell is offered for one measurement when its type fits, which is asked through CanStoreToCell
// before anything is stored.
TEST_F(K350ContentListTest, OneMeasurementFitsOnlyACellOfItsType) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    CDataCell* velocity = plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    // It has the same unit as the velocity cell, so the refusal below can come from the type
    // alone.
    CDataCell* spectrum = plant.AddCell(dbPoint, 7, QStringLiteral("Spectrum"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    list.SelectOnlyItem(withValues);
    EXPECT_TRUE(list.CanStoreToCell(nullptr, velocity));
    EXPECT_FALSE(list.CanStoreToCell(nullptr, spectrum));
    // Database items dropped on an analyser's list do nothing.
    EXPECT_EQ(list.CanDrop(QStringLiteral("TreeLB"), QByteArray(), 0, {}), 0u);
    // The empty payload shows the refusal without any items in it; the next test repeats it with a
    // real one.
    EXPECT_FALSE(list.Drop(QStringLiteral("TreeLB"), QByteArray(), 1, {}));
}

// The same dragged bytes are offered to both kinds of list, so a difference in the answer comes
// from the project behind the list and not from the payload.
TEST_F(K350ContentListTest, DatabaseItemsJoinARouteButNotTheAnalysersList) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"), [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    // The machine dragged from a tree inside a database window.
    zemoroutetree::DatabaseHost host(&plant.Db());
    zemoroutetree::DragSourceTree source(&host);
    TreeLBPayload payload;
    // The payload names its source by window handle and its item by id, so the source tree and its
    // host have to stay alive until the last drop.
    payload.sourceTree = platform::ui::HandleOf(&source).value();
    payload.items.push_back({0, machine->GetId()});
    const QByteArray data = EncodeTreeLB(payload);

    // Kept to show that a refused drop changes neither the rows nor, two lines later, the
    // project's points.
    const int rows = list.GetRowCount();
    EXPECT_EQ(list.CanDrop(QStringLiteral("TreeLB"), data, 0, {}), 0u);
    EXPECT_FALSE(list.Drop(QStringLiteral("TreeLB"), data, DROPEFFECT_COPY, {}));
    EXPECT_EQ(list.GetRowCount(), rows);
    EXPECT_EQ(analyser.points.size(), 1u);

    // A route's list takes the same payload: the refusal is the analyser project's.
    CK350Route route(&k350, false, QStringLiteral("Weekly"));
    CK350ContentList routeList(&route);
    ASSERT_TRUE(routeList.Create(nullptr, platform::ui::RECT{}, 0, 0));
    // The answer is the drop effect the list accepts; 0 above meant none.
    EXPECT_EQ(routeList.CanDrop(QStringLiteral("TreeLB"), data, 0, {}), uint32_t(DROPEFFECT_COPY));
    EXPECT_TRUE(routeList.Drop(QStringLiteral("TreeLB"), data, DROPEFFECT_COPY, {}));
    EXPECT_GT(routeList.GetRowCount(), 0);
}

// While another program holds the file's write lock, each way of storing rows tells that the
// database did not keep them, with the route store's text, and links nothing the file lacks;
// once the lock is gone the same machine is stored.
TEST_F(K350ContentListTest, AStoreTheDatabaseRefusesIsToldAndLinksNothing) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    CDataCell* velocity = plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    CBranch* target = plant.AddMachine(QStringLiteral("Target"));
    // Fatal if either is missing, since the cases below store into both.
    ASSERT_TRUE(velocity && target);
    // Velocity alone, so the store that succeeds at the end makes three items: machine, point and
    // one cell.
    ASSERT_NO_FATAL_FAILURE(ListFan(false));
    fanList.SelectOnlyItem(&fan);
    RecordingTree tree;
    const QString refused = QStringLiteral("cannot save - '%1'").arg(plant.Db().GetName());

    // The cases share one sink, and two of them select their row inside the call because they use
    // the same list. The machine stays selected in its own list throughout, also for the last
    // store.
    const struct {
        const char* name;
        std::function<void()> store;
    } cases[] = {
        {"a machine on a machine", [&] { fanList.StoreItemsToTree(&tree, target, 1); }},
        {"a point on its matching point",
         [&] {
             list.SelectOnlyItem(point);
             list.StoreItemsToTree(&tree, dbPoint, 1);
         }},
        {"a measurement on its cell",
         [&] {
             list.SelectOnlyItem(withValues);
             list.StoreSelectedToCell(&tree, velocity);
         }},
    };
    {
        // The lock lasts until the end of this block. The checks on the file and the last store
        // have to come after it.
        testsupport::SqliteWriteHolder holder(plant.Path());
        ASSERT_TRUE(holder.held());
        // Each store meets the lock once, as a user's store does without a bound: a second wait
        // would take another second.
        const int waitMs = CSqliteDb::GetBusyWaitMs();
        // The wait is set for the class and not for one database, so the old value is kept and put
        // back after the cases.
        CSqliteDb::SetBusyWaitMs(1000);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const size_t boxes = ui.Boxes().size();
            QElapsedTimer elapsed;
            elapsed.start();
            c.store();
            // One wait takes 1000 ms and two take 2000. The limit of 1900 lets one pass with 900
            // ms to spare for other work and catches a second.
            EXPECT_LT(elapsed.elapsed(), 1900);
            const auto shown = ui.Boxes();
            ASSERT_EQ(shown.size(), boxes + 1);
            EXPECT_EQ(shown.back().text, refused);
            EXPECT_EQ(shown.back().caption, g_strCommon.Error);
            EXPECT_EQ(shown.back().style, instrui::kOk | instrui::kIconError);
            // A refused store must end its transaction, or it would stand in the way of the next
            // one on this connection.
            EXPECT_FALSE(plant.Db().IsInTransaction());
        }
        CSqliteDb::SetBusyWaitMs(waitMs);
    }
    // Covers the three refusals together. The single child left under the point is the velocity
    // cell made at the start.
    EXPECT_TRUE(tree.shown.isEmpty()) << tree.shown.join(',').toStdString();
    EXPECT_EQ(target->GetChildCount(), 0u);
    EXPECT_EQ(dbPoint->GetChildCount(), 1u);
    {
        auto again = plant.OpenAgain();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->FindTreeItem(target->GetId())->GetChildCount(), 0u);
        std::vector<MeasValue> values;
        again->ReadAllStatValues(again->FindCell(velocity->GetId()), values);
        EXPECT_TRUE(values.empty());
    }

    // A store that works shows no box, so the count must stand still.
    const size_t boxes = ui.Boxes().size();
    fanList.StoreItemsToTree(&tree, target, 1);
    EXPECT_EQ(ui.Boxes().size(), boxes);
    EXPECT_EQ(tree.shown, QStringList({"Fan", "NDE", "Vel_RMS"})) << tree.shown.join(',').toStdString();
    auto again = plant.OpenAgain();
    ASSERT_TRUE(again);
    EXPECT_TRUE(FindByName(again->FindTreeItem(target->GetId()), QStringLiteral("Vel_RMS")));
}

// A store whose commit finds no room on the disk takes every branch and cell it linked out of
// the tree again, children first, and leaves what the tree held before as it was; once there is
// room the same store keeps everything once.
TEST_F(K350ContentListTest, AStoreWhoseCommitFailsTakesItsNewItemsOutOfTheTree) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    CDataCell* velocity = plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    CBranch* fanTarget = plant.AddMachine(QStringLiteral("Target"));
    CBranch* motor = plant.AddMachine(QStringLiteral("Motor"));
    ASSERT_TRUE(velocity && fanTarget && motor);
    ASSERT_NO_FATAL_FAILURE(ListFan(true));

    // Each case has a target of its own. In the second, the empty acceleration makes no cell. In
    // the third, the lone measurement gets a new cell beside Velocity instead of filling it, so
    // the count below that point goes from 1 to 2.
    const struct {
        const char* name;
        CK350ContentList* from;
        I_TreeItem* row;
        CBranch* target;
        QStringList shown;
    } cases[] = {
        {"a machine on a machine", &fanList, &fan, fanTarget, {"Fan", "NDE", "Vel_RMS", "Acc_RMS"}},
        {"a point on a machine", &list, point, motor, {"Bearing 1", "Vel_RMS"}},
        {"a measurement on a point", &list, withValues, dbPoint, {"Vel_RMS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->SelectOnlyItem(c.row);
        // Pointers are kept and not names: the children from before must be the same objects in
        // the same order.
        std::vector<I_TreeItem*> before;
        for (uint64_t i = 0; i < c.target->GetChildCount(); ++i)
            before.push_back(c.target->GetChild(i));
        const uint64_t belowBefore = CountBelow(c.target);
        RecordingTree tree;
        const size_t boxes = ui.Boxes().size();
        {
            // No file may grow while this lives, which makes the commit fail. It ends with the
            // block, before the file is opened again and the store repeated.
            testsupport::ScopedFileSizeLimit full(0);
            c.from->StoreItemsToTree(&tree, c.target, 1);
        }
        ASSERT_EQ(ui.Boxes().size(), boxes + 1);
        EXPECT_EQ(ui.Boxes().back().caption, g_strCommon.Error);
        EXPECT_FALSE(plant.Db().IsInTransaction());
        // For the machine the removals run Acc_RMS, Vel_RMS, NDE, Fan, so no item goes while one
        // of its children is still linked.
        QStringList reversed = c.shown;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(tree.removed, reversed) << tree.removed.join(',').toStdString();
        EXPECT_TRUE(tree.shown.isEmpty()) << tree.shown.join(',').toStdString();
        EXPECT_GT(tree.repaints, 0);
        std::vector<I_TreeItem*> after;
        for (uint64_t i = 0; i < c.target->GetChildCount(); ++i)
            after.push_back(c.target->GetChild(i));
        EXPECT_EQ(after, before);
        EXPECT_EQ(CountBelow(c.target), belowBefore);
        // The sink saw these ids while the items were linked. Finding one now would mean that the
        // database still holds an entry for an item taken back.
        for (int32_t id : tree.branchIds)
            EXPECT_EQ(plant.Db().FindTreeItem(id), nullptr) << id;
        for (int32_t id : tree.cellIds)
            EXPECT_EQ(plant.Db().FindCell(id), nullptr) << id;
        {
            // Closed again at the end of its block, before the next store writes to the file.
            auto again = plant.OpenAgain();
            ASSERT_TRUE(again);
            EXPECT_EQ(CountBelow(again->FindTreeItem(c.target->GetId())), belowBefore);
        }

        // A new sink, so its names and ids come from the second store alone.
        RecordingTree stored;
        c.from->StoreItemsToTree(&stored, c.target, 1);
        EXPECT_EQ(ui.Boxes().size(), boxes + 1);
        EXPECT_EQ(stored.shown, c.shown) << stored.shown.join(',').toStdString();
        // For the machine 0 + 4 items, for the point 0 + 2, for the measurement 1 + 1. A leftover
        // of the failed store would make the sum larger.
        EXPECT_EQ(CountBelow(c.target), belowBefore + uint64_t(c.shown.size()));
        auto again = plant.OpenAgain();
        ASSERT_TRUE(again);
        I_DB_TreeItem* kept = again->FindTreeItem(c.target->GetId());
        EXPECT_EQ(CountBelow(kept), belowBefore + uint64_t(c.shown.size()));
        // One value each, so the failed store left none behind that the second could have doubled.
        for (int32_t id : stored.cellIds) {
            std::vector<MeasValue> values;
            again->ReadAllStatValues(again->FindCell(id), values);
            EXPECT_EQ(values.size(), 1u) << id;
        }
    }
}

// Points stored onto a point whose commit finds no room leave the cells that were there showing
// what their rows and file hold: no values, the severity from before, even when two of the
// points fill one cell, or the second fills the cell the first made.
TEST_F(K350ContentListTest, AStoreWhoseCommitFailsLeavesTheCellsItFilledAsTheFileHoldsThem) {
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump"));
    CBranch* dbPoint = plant.AddPoint(machine, QStringLiteral("DE"));
    CDataCell* velocity = plant.AddCell(dbPoint, 1, QStringLiteral("Velocity"),
                                        [](CDataCell* c) { c->SetUnit(k220::UnitMmPerS); });
    // Has no cells, so here the first point has to make one and the second finds it already there.
    CBranch* emptyPoint = plant.AddPoint(machine, QStringLiteral("NDE"));
    ASSERT_TRUE(velocity && emptyPoint);
    CK350MeasPoint* second = Point(QStringLiteral("Bearing 2"));
    // The value 4.5 carries the same time as the first point's 3.5, because Activate gives both
    // the same one.
    ASSERT_TRUE(Activate(*second, "CK350StatMeas_Vel_RMS", 4.5));
    list.AddTopRow(second);
    // Taken before any store, as filling the cell may change the severity in memory even when the
    // file refuses the value.
    const int32_t severity = velocity->GetSeverityId();
    for (CBranch* target : {dbPoint, emptyPoint}) {
        SCOPED_TRACE(target->GetName().toStdString());
        const uint64_t children = target->GetChildCount();
        RecordingTree tree;
        const size_t boxes = ui.Boxes().size();
        {
            testsupport::ScopedFileSizeLimit full(0);
            // Nothing was selected in this test; with 0 as the last argument the store takes both
            // points.
            list.StoreItemsToTree(&tree, target, 0);
        }
        ASSERT_EQ(ui.Boxes().size(), boxes + 1);
        // One child for the first target, none for the second, whose new cell has to be gone.
        EXPECT_EQ(target->GetChildCount(), children);
        // Checked after the second target too, where the velocity cell was not the one being
        // filled.
        EXPECT_EQ(velocity->GetSeverityId(), severity);
        std::vector<MeasValue> values;
        // Asks the database the failed store used and not a reopened one, since values left in its
        // memory would show here.
        plant.Db().ReadAllStatValues(velocity, values);
        EXPECT_TRUE(values.empty()) << values.size();
    }

    // Once there is room the store keeps its value; the second point's, taken at the same time,
    // is passed over as stored already.
    RecordingTree tree;
    list.StoreItemsToTree(&tree, dbPoint, 0);
    std::vector<MeasValue> values;
    plant.Db().ReadAllStatValues(velocity, values);
    EXPECT_EQ(values.size(), 1u);
}
