// New data cells by type: the typed commands through the properties dialog, the storing step
// with its copies for the other inputs, routes and selection, its failures, and the text cell.
#include "NewCellsTestSupport.h"
#include "TreeTestSupport.h"

#include "app/dbwindow/DbNewCells.h"
#include "app/ribbon/AddCellEntries.h"
#include "controls/FloatingEditors.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropLB.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/DataCellRoute.h"
#include "tests/controls/PropertyGridTestSupport.h"

namespace {

using namespace newcells;

// The window that records the cells handed to the routes, in the batch's order.
class DbNewCellsRecordingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // The batch is noted before the base does the real work, so tests can check both the order of
    // the cells and the change to the routes.
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) override {
        routed.push_back(cells);
        CDBChild::AddCellsToMatchingRoutes(cells);
    }
    std::vector<std::vector<CDataCell*>> routed;
};

// A spectrum cell that counts its destruction.
int g_destroyed = 0;
class CountedSpec : public CDataCellSpec {
public:
    using CDataCellSpec::CDataCellSpec;
    ~CountedSpec() override { ++g_destroyed; }
};

using treetest::ScopedSetting;

class DbNewCellsTest : public NewCellsFixture<DbNewCellsRecordingChild> {
protected:
    // The dialog's pages are registered before the fixture sets up, so that a cell dialog opened
    // later has the route page which SetTransferToRoute asks for.
    void SetUp() override {
        RegisterCellDlgPages();
        NewCellsFixture::SetUp();
    }
    // A vector of CBranch pointers doesn't convert to a vector of base pointers, but building from
    // the iterator pair converts each element.
    std::vector<I_DB_TreeItem*> Items(const std::vector<CBranch*>& branches) {
        return {branches.begin(), branches.end()};
    }
    bool Shown(const I_TreeItem* item) const { return tree->RowOfItem(item) >= 0; }
    // The route page's "Transfer to Route" row set to the text.
    static void SetTransferToRoute(CDataCellDlg* dlg, const QString& text) {
        // A failed ASSERT returns from this helper alone, not from the test that called it, and it
        // needs a function returning void. The caller's own checks on the route then show that the
        // row wasn't set.
        auto* page = dynamic_cast<CDataCellRoute*>(dlg->GetPage(CellPageKind::Route));
        ASSERT_NE(page, nullptr);
        // The page is brought to the front before its list is clicked, because the editor is
        // opened by a click on the visible row.
        dlg->GetTabs()->SelectPageByWindow(page);
        gridtest::Settle();
        CPropLB* list = page->GetPropList();
        const int row = list->FindRow(QStringLiteral("Transfer to Route"));
        ASSERT_GE(row, 0);
        gridtest::ClickCell(list, row, 1);
        gridtest::Settle();
        auto* combo = gridtest::OpenEditor<CFloatingCombo>(list);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // Setting the index from code doesn't emit activated, which Qt keeps for a choice by the
        // user. It is emitted by hand so that the list takes the new value.
        emit combo->activated(index);
        gridtest::Settle();
    }
};

TEST_F(DbNewCellsTest, SpectrumOnFiveTwoAxisPointsIsOneBatchAndTwiceGivesTwoCells) {
    DialogDriver driver;
    Select(Items(twoAxis));
    Command(32888);
    ASSERT_EQ(driver.dialogs.size(), 1u);
    // Five selected points give one dialog holding five cells, not five dialogs in turn.
    EXPECT_EQ(driver.dialogs[0].cells, 5u);
    for (CBranch* point : twoAxis) {
        const std::vector<CDataCell*> cells = CellsOf(point);
        ASSERT_EQ(cells.size(), 1u) << point->GetName().toStdString();
        EXPECT_EQ(cells[0]->GetName(), QStringLiteral("SPECTRUM"));
        EXPECT_EQ(cells[0]->GetDataType(), 7);
        EXPECT_TRUE(Shown(cells[0]));
    }
    // A second run on a point that already has a SPECTRUM adds another cell of the same name:
    // names under one point need not be unique, and no message box comes up.
    Select({twoAxis[0]});
    Command(32888);
    EXPECT_EQ(driver.dialogs.size(), 2u);
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join('|').toStdString();

    std::unique_ptr<CellTestDb> again = Reopen();
    ASSERT_TRUE(again);
    EXPECT_EQ(NamesOf(CellsOf(Find(*again, {"Site", "M1", "A1"}))), (QStringList{"SPECTRUM", "SPECTRUM"}));
    EXPECT_EQ(NamesOf(CellsOf(Find(*again, {"Site", "M1", "A5"}))), (QStringList{"SPECTRUM"}));
    again->CloseDatabase();
}

TEST_F(DbNewCellsTest, CopyToAllInputsGivesTheInputsOfThreeAndTwoAxisPointsInTheBatchOrder) {
    // With SelItems at 1 the new cells become the tree's selection, which is checked further down.
    ScopedSetting select(g_UserGlobalSettings.SelItems, 1);
    DialogDriver driver;
    driver.copyToAllInputs = true;
    Select({t1, t2});
    Command(32888);
    ASSERT_EQ(driver.dialogs.size(), 1u);
    EXPECT_TRUE(driver.dialogs[0].copyBoxShown);
    ASSERT_EQ(child->routed.size(), 1u);
    const std::vector<CDataCell*>& batch = child->routed[0];
    // Two points with three inputs each make six cells, handed to the routes in one call.
    ASSERT_EQ(batch.size(), 6u);
    // The cells made by the command come first, in the order of the points, then the copies point
    // by point: Y and Z of t1, then Y and Z of t2. X, Y and Z take the positions 4, 5 and 6.
    const struct {
        const CBranch* point;
        const char* name;
        int32_t position;
    } expected[] = {{t1, "SPECTRUM X", 4}, {t2, "SPECTRUM X", 4}, {t1, "SPECTRUM Y", 5},
                    {t1, "SPECTRUM Z", 6}, {t2, "SPECTRUM Y", 5}, {t2, "SPECTRUM Z", 6}};
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch[i]->GetParent(), expected[i].point);
        EXPECT_EQ(batch[i]->GetName(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(batch[i]->GetChannelPosition(0), expected[i].position);
        EXPECT_TRUE(batch[i]->IsStored());
        EXPECT_TRUE(Shown(batch[i]));
    }
    // Both lists are sorted because only the set of selected items matters here, not their order.
    std::vector<I_DB_TreeItem*> selected = Selected();
    std::vector<I_DB_TreeItem*> want(batch.begin(), batch.end());
    std::sort(selected.begin(), selected.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(selected, want);
    // In the picture the six new rows are painted selected, the point rows are not.
    QCoreApplication::processEvents();
    treetest::SaveArtefact(tree, QStringLiteral("new-cells-other-inputs"));
    const QImage picture = tree->viewport()->grab().toImage();
    // Takes one pixel four in from the row's right edge at half height, to read the background and
    // not the label. The point t1 serves as the reference, so no colour has to be written into the
    // test.
    const auto background = [&](const I_TreeItem* item) {
        const platform::ui::RECT r = tree->GetItemRect(tree->RowOfItem(item));
        return picture.pixelColor(r.right - 4, (r.top + r.bottom) / 2);
    };
    for (CDataCell* cell : batch)
        EXPECT_NE(background(cell), background(t1)) << cell->GetName().toStdString();
    EXPECT_EQ(background(t2), background(t1));

    // A two-axis point: one copy, inputs A and B.
    Select({twoAxis[0]});
    Command(32886);
    ASSERT_EQ(child->routed.size(), 2u);
    ASSERT_EQ(child->routed[1].size(), 2u);
    EXPECT_EQ(NamesOf(child->routed[1]), (QStringList{"OVERALL A", "OVERALL B"}));
    EXPECT_EQ(child->routed[1][0]->GetChannelPosition(0), 2);
    EXPECT_EQ(child->routed[1][1]->GetChannelPosition(0), 3);

    // A one-axis point: no box, no copies.
    Select({q1});
    Command(32888);
    ASSERT_EQ(driver.dialogs.size(), 3u);
    EXPECT_FALSE(driver.dialogs[2].copyBoxShown);
    EXPECT_EQ(NamesOf(CellsOf(q1)), (QStringList{"SPECTRUM"}));

    std::unique_ptr<CellTestDb> again = Reopen();
    ASSERT_TRUE(again);
    const std::vector<CDataCell*> stored = CellsOf(Find(*again, {"Site", "M1", "T1"}));
    // The names are sorted because the order in which the reopened file returns the cells isn't
    // what is checked.
    QStringList names = NamesOf(stored);
    names.sort();
    EXPECT_EQ(names, (QStringList{"SPECTRUM X", "SPECTRUM Y", "SPECTRUM Z"}));
    // The position follows from the last letter: X gives 4 + 0 = 4, Y gives 5 and Z gives 6. This
    // ties each stored name to its own input, whatever the order of the cells.
    for (const CDataCell* cell : stored)
        EXPECT_EQ(cell->GetChannelPosition(0), 4 + int(cell->GetName().back().unicode() - 'X'));
    again->CloseDatabase();
}

TEST_F(DbNewCellsTest, ARouteMemberJoinsTheRouteThatVisitsItsPointAndNoOtherRouteChanges) {
    DialogDriver driver;
    // The hook changes the route row while the dialog is open, so the cell carries the choice when
    // it is stored.
    driver.onDialog = [](CDataCellDlg* dlg) { SetTransferToRoute(dlg, QStringLiteral("Yes")); };
    Select({p1});
    Command(32886);
    ASSERT_EQ(driver.dialogs.size(), 1u);
    const std::vector<CDataCell*> cells = CellsOf(p1);
    ASSERT_EQ(cells.size(), 2u);
    // The point p1 already held ov, so the new cell is the other one of the two, in whichever
    // order they come.
    CDataCell* added = cells[0] == ov ? cells[1] : cells[0];
    EXPECT_EQ(added->GetToRoute(), 1);
    EXPECT_TRUE(r1->ContainsItem(added));
    // The route is stored once for the whole command.
    EXPECT_EQ(db->routeSaves[r1->GetDbId()], 1);

    // Under a machine that no route visits: no route is stored.
    db->routeSaves.clear();
    Select({q1});
    Command(32886);
    EXPECT_EQ(driver.dialogs.size(), 2u);
    EXPECT_EQ(CellsOf(q1).size(), 1u);
    EXPECT_TRUE(db->routeSaves.empty());
    EXPECT_EQ(r1->GetItems().size(), 2u);

    // The ids are copied out before Reopen, which takes down the tree and its cells; the pointers
    // can't be read after it.
    const int32_t routeId = r1->GetDbId();
    const std::vector<int32_t> want{ov->GetId(), added->GetId()};
    (void)Reopen();
    EXPECT_EQ(StoredRouteCells(path, routeId), want);
}

TEST_F(DbNewCellsTest, AViewOnlyDatabaseOrACancelledDialogStoresNothing) {
    DialogDriver driver;
    Select({p1, q1});
    db->viewOnly = true;
    std::vector<std::unique_ptr<CDataCell>> batch;
    batch.emplace_back(new CountedSpec(db.get(), p1));
    // The counter is cleared just before the call, so it counts only what the call destroys. The
    // batch is moved in and owned by the callee, which has to free a refused cell exactly once.
    g_destroyed = 0;
    EXPECT_FALSE(child->EditAndStoreNewCells(std::move(batch)));
    EXPECT_EQ(g_destroyed, 1);
    Command(32888);
    EXPECT_TRUE(driver.dialogs.empty());
    db->viewOnly = false;

    // The dialog now opens but is cancelled: p1 keeps its one earlier cell and q1 stays empty.
    driver.ok = false;
    Command(32888);
    EXPECT_EQ(driver.dialogs.size(), 1u);
    EXPECT_EQ(CellsOf(p1).size(), 1u);
    EXPECT_TRUE(CellsOf(q1).empty());
    // An empty batch: no dialog, true.
    EXPECT_TRUE(child->EditAndStoreNewCells({}));
    EXPECT_EQ(driver.dialogs.size(), 1u);
    (void)Reopen();
    // The one row is the cell p1 had from the start; none of the attempts above reached the file.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell;")), QStringLiteral("1"));
}

TEST_F(DbNewCellsTest, ACellTheDatabaseRefusesIsDroppedOnceAndTheOthersAreShown) {
    DialogDriver driver;
    // The refused point is the middle one of three, so the cell after it proves that storing goes
    // on past a failure.
    db->refusedParent = twoAxis[1];
    std::vector<std::unique_ptr<CDataCell>> batch;
    for (int i = 0; i < 3; ++i) {
        batch.emplace_back(new CountedSpec(db.get(), twoAxis[size_t(i)]));
        // These cells are built by hand and not by a command, so they need their default name set
        // here; the query below counts them by it.
        batch.back()->SetDefaultName();
    }
    g_destroyed = 0;
    // One refused cell is enough for false, though the other two are stored and shown. Callers
    // can't read false as nothing stored.
    EXPECT_FALSE(child->EditAndStoreNewCells(std::move(batch)));
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(CellsOf(twoAxis[0]).size(), 1u);
    EXPECT_TRUE(CellsOf(twoAxis[1]).empty());
    EXPECT_EQ(CellsOf(twoAxis[2]).size(), 1u);
    EXPECT_TRUE(Shown(CellsOf(twoAxis[2])[0]));
    (void)Reopen();
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'SPECTRUM';")),
              QStringLiteral("2"));
    // The rest go with the tree.
    EXPECT_EQ(g_destroyed, 3);
}

TEST_F(DbNewCellsTest, TextCellsAreStoredWithoutDialogExceptOnAViewOnlyDatabase) {
    DialogDriver driver;
    // A point and a machine are selected together, as a text cell can hang under either.
    Select({p1, m2});
    db->viewOnly = true;
    Command(34149);
    EXPECT_EQ(CellsOf(m2).size(), 0u);
    db->viewOnly = false;
    // From the tree's context menu, which passes the command to the window.
    tree->OnCommand(34149, 0);
    // Waiting events run before the tree is read, so that work the command left in the queue is
    // done.
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.dialogs.empty());
    ASSERT_EQ(CellsOf(m2).size(), 1u);
    EXPECT_EQ(CellsOf(m2)[0]->GetName(), QStringLiteral("TXT"));
    EXPECT_TRUE(Shown(CellsOf(m2)[0]));
    EXPECT_EQ(CellsOf(p1).size(), 2u);
    (void)Reopen();
    // The two rows are the cells under m2 and p1; the attempt on the view-only database added
    // none.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE DataType = 25;")),
              QStringLiteral("2"));
}

TEST_F(DbNewCellsTest, WithoutTheRightNothingIsMadeAndTheDenialShows) {
    // With accounts on and nobody logged in, the right to make cells is missing.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(nullptr);
    DialogDriver driver;
    Select({p1});
    Command(32888);
    Command(34149);
    // The accounts object is global, so it is switched off again before the checks and later tests
    // don't run without rights.
    g_UserAccounts.SetAccountsOn(false);
    EXPECT_TRUE(driver.dialogs.empty());
    // Each of the two commands shows the denial once, and neither gets as far as a dialog.
    EXPECT_EQ(driver.boxes, (QStringList{g_strCommon.msgNoPremision, g_strCommon.msgNoPremision}));
    EXPECT_EQ(CellsOf(p1).size(), 1u);
}

TEST_F(DbNewCellsTest, EveryCommandOfTheTableMakesItsTypeAndTheMainListFollowsItsRules) {
    // Pairs of command id and cell type, where 0 means that the id has no type in the table. 34149
    // is one of these although it makes text cells, because it takes its own way without the
    // dialog.
    const std::pair<uint32_t, int32_t> rows[] = {{34053, 23}, {32886, 1},  {32902, 2},  {34613, 50},
                                                 {34550, 47}, {33966, 20}, {34429, 35}, {34437, 39},
                                                 {34526, 28}, {34527, 46}, {34149, 0},  {32808, 0}};
    for (const auto& [id, type] : rows)
        EXPECT_EQ(CellTypeOfCreateCommand(id), type) << id;

    const auto texts = [](bool online) {
        std::vector<AddCellEntry> list;
        FillAddCellTypeList(list, online);
        QStringList out;
        for (const AddCellEntry& e : list)
            out << e.text;
        return out;
    };
    ScopedSetting special(g_UserGlobalSettings.SpecialFnAllowed, 0);
    const QStringList offline = texts(false);
    EXPECT_FALSE(offline.contains(g_strDataType.BinaryInput));
    EXPECT_EQ(offline.back(), g_strDataType.File);
    const QStringList online = texts(true);
    const qsizetype binary = online.indexOf(g_strDataType.BinaryInput);
    // indexOf gives -1 for an entry that isn't there, and the check of its neighbour reads the
    // index before it, so the position must be above 0.
    ASSERT_GT(binary, 0);
    EXPECT_EQ(online[binary - 1], g_strDataType.IRImage);
    EXPECT_EQ(online[binary + 1], g_strDataType.Image);
    // With special functions allowed, the text type is added behind File, which moves from last
    // place to last but one.
    g_UserGlobalSettings.SpecialFnAllowed = 1;
    const QStringList special2 = texts(false);
    EXPECT_EQ(special2.back(), g_strDataType.Txt);
    EXPECT_EQ(special2[special2.size() - 2], g_strDataType.File);
}

} // namespace
