// The tree's item services and the rest of its selection services, on the fixture plant in a
// tree window of its own: pasting into named points checked in the file after reopening, the
// selection tests of the commands, the visibility pass, the workers' progress, and the
// choice of a selected cell for a graph slot.
#include "ModalDriver.h"
#include "TreeCommandSupport.h"
#include "TreeTestSupport.h"
#include "app/tree/BandIdMap.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "database/Progress.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "settings/UserGlobalSettings.h"

#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cfloat>
#include <thread>

namespace {

using treetest::CountRows;
using treetest::ScopedSetting;
using treetest::TreePlant;

using treecmdtest::RecordingWindow;
using treecmdtest::ScopedRecordingRunner;

// Runs one statement on the file with the sqlite3 tool.
bool RunSql(const QString& file, const QString& sql) {
    // File and statement are passed as separate arguments, so no shell quoting is needed. The
    // result is true only if the tool ended within 10 seconds with exit code 0; a tool that can't
    // be started also gives false.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

// Each test gets its own plant and tree. The plant is declared before the tree because the tree's
// constructor needs the root, and this also means that the tree is destroyed first, while its
// items still exist.
class DbTreeItemsTest : public ::testing::Test {
protected:
    DbTreeItemsTest() : tree(plant.root, nullptr) {
        g_UserAccounts = CUserAccounts();
        EXPECT_TRUE(g_UserAccounts.Load(plant.folder.path()));
        // The accounts are loaded from the plant's folder and then switched off, so the commands
        // under test run without a signed-in user.
        g_UserAccounts.SetAccountsOn(false);
        tree.resize(400, 700);
        tree.show();
        tree.ReloadRows();
    }
    // This runs before the members are destroyed. The clipboard was given pointers to the tree and
    // its items, so it is emptied while they are still valid.
    void TearDown() override {
        g_TreeClipboard.Clear();
        g_UserAccounts = CUserAccounts();
    }

    void ExpandAll() {
        tree.ExpandItemFully(plant.root);
        QCoreApplication::processEvents();
    }
    // Everything is expanded first, because selecting works by row index and an item below a
    // collapsed parent has none. The earlier selection is dropped, so the listed items are the
    // whole selection afterwards.
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        ExpandAll();
        tree.ClearSelection();
        for (I_DB_TreeItem* item : items)
            tree.SetRowSelected(tree.RowOfItem(item), true);
    }
    // Only the direct children are listed, in the order of the tree, so tests can check both the
    // number and the place of new items.
    std::vector<I_DB_TreeItem*> Children(I_TreeItem* item) const {
        std::vector<I_DB_TreeItem*> out;
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            out.push_back(item->GetChild(i)->AsDbItem());
        return out;
    }

    TreePlant plant;
    CDBTree tree;
};

TEST_F(DbTreeItemsTest, AttachedItemUnderACollapsedParentGetsItsRow) {
    // A negative index means that the point has no row yet. ExpandAncestors gives it one but
    // leaves the point itself collapsed, which is the state this test starts from.
    ASSERT_LT(tree.RowOfItem(plant.p2V), 0);
    tree.ExpandAncestors(plant.p2V);
    ASSERT_GE(tree.RowOfItem(plant.p2V), 0);
    ASSERT_EQ(plant.p2V->GetAuxIntB(), 0);
    // The new cell is made with its parent but has no row until AttachNewItem runs. That call must
    // open the parent, put the cell behind its last child and place its row directly below the
    // second spectrum.
    CDataCell* cell = CreateNewDataCell(1, plant.db.get(), plant.p2V);
    cell->SetName(QStringLiteral("New"));
    tree.AttachNewItem(cell);
    EXPECT_NE(plant.p2V->GetAuxIntB(), 0);
    EXPECT_EQ(Children(plant.p2V).back(), cell);
    EXPECT_EQ(tree.RowOfItem(cell), tree.RowOfItem(plant.spec2V) + 1);
    EXPECT_TRUE(tree.RowIndexMatches());
    // The new row is drawn between the spectrum and the next point: its name in the grey of a
    // cell without data (no darker than the grey, antialiased), right of its connector.
    QCoreApplication::processEvents();
    const QImage picture = tree.viewport()->grab().toImage();
    treetest::SaveArtefact(&tree, QStringLiteral("tree-attached-item"));
    // Pixels with equal channels from 128 to 199 are counted, right of fromX and within the
    // picture. A white background at 255 falls outside this range, so the count comes from the
    // text.
    const auto greyPixels = [&picture](const platform::ui::RECT& r, int fromX) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = fromX; x < std::min<int>(r.right, picture.width()); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.red() == c.green() && c.green() == c.blue())
                    n += c.red() >= 128 && c.red() < 200;
        return n;
    };
    const int row = tree.RowOfItem(cell);
    const int textLeft = 20 * cell->GetAuxIntA() + 4;
    EXPECT_GT(greyPixels(tree.GetItemRect(row), textLeft), 20);
    EXPECT_EQ(tree.GetRowItem(row + 1), plant.hit);
    // Linked once, also when shown again.
    tree.AddItemAndRedraw(cell);
    EXPECT_EQ(Children(plant.p2V).size(), 3u);
    EXPECT_TRUE(tree.RowIndexMatches());
}

// Points named "2H" below the press: one under a plain branch, one right below the machine,
// one below a point (never reached), and one of another letter case.
struct PastePoints {
    // The points are added to the plant only. A tree that already shows rows must reload or expand
    // before they can be found in it.
    explicit PastePoints(TreePlant& plant) {
        CBranch* deck = plant.AddBranch(plant.press, BRANCH_GENERAL, QStringLiteral("Deck"));
        deep = plant.AddBranch(deck, BRANCH_POINT_1D, QStringLiteral("2H"));
        direct = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("2H"));
        belowPoint = plant.AddBranch(plant.pP1, BRANCH_POINT_1D, QStringLiteral("2H"));
        otherCase = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("2h"));
    }
    CBranch *deep, *direct, *belowPoint, *otherCase;
};

// The count is read from the file and not from the loaded items, so it tells what was really
// stored.
int CellsUnder(const QString& file, const CBranch* point) {
    return CountRows(file, QStringLiteral("Tbl_Cell WHERE Parent = %1").arg(point->GetId()));
}

TEST_F(DbTreeItemsTest, PasteToPointsFillsEveryPointOfTheNameBelowTheSelection) {
    PastePoints points(plant);
    tree.ReloadRows();
    // The clipboard order matters below: the overall value is marked first and the spectrum
    // second, and the pasted cells are expected in the same order.
    g_TreeClipboard.Mark(TreeClipboard::kCopy, &tree, {plant.overall, plant.spec1H});
    Select({plant.press});
    const int rowsBefore = tree.GetRowCount();
    tree.PasteToPoints(QStringLiteral("2H"));
    // Two points receive two cells each, yet the row count stays the same: the four new cells are
    // linked to their points without getting rows at once.
    EXPECT_EQ(tree.GetRowCount(), rowsBefore);
    for (CBranch* point : {points.deep, points.direct}) {
        ASSERT_EQ(point->GetChildCount(), 2u);
        EXPECT_EQ(Children(point)[0]->GetName(), QStringLiteral("Overall"));
        EXPECT_EQ(dynamic_cast<CDataCell*>(Children(point)[1])->GetDataType(), 7);
    }
    EXPECT_EQ(points.belowPoint->GetChildCount(), 0u);
    EXPECT_EQ(points.otherCase->GetChildCount(), 0u);

    const QString file = plant.path;
    // The ids are copied now because the points belong to the database that is closed below.
    const int32_t deepId = points.deep->GetId(), belowId = points.belowPoint->GetId();
    // The tree gives up its rows before the database is destroyed, so it holds no rows for items
    // that no longer exist.
    tree.ReleaseRows();
    plant.db.reset();
    auto reopened = TreePlant::Open(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(CountRows(file, QStringLiteral("Tbl_Cell WHERE Parent = %1").arg(deepId)), 2);
    EXPECT_EQ(CountRows(file, QStringLiteral("Tbl_Cell WHERE Parent = %1").arg(belowId)), 0);
    // Three cells have this name: the copied one and one clone at each of the two matching points.
    EXPECT_EQ(CountRows(file, QStringLiteral("Tbl_Cell WHERE Name = 'Overall'")), 3);
    auto* deep = dynamic_cast<CBranch*>(reopened->FindTreeItem(deepId));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetChildCount(), 2u);
}

TEST_F(DbTreeItemsTest, PasteToPointsNeedsOneSelectedRow) {
    PastePoints points(plant);
    g_TreeClipboard.Mark(TreeClipboard::kCopy, &tree, {plant.overall});
    Select({plant.press, plant.south});
    modaltest::BoxSeen seen;
    // The answer is prepared before the paste, because the box is modal and the call returns only
    // after it has been closed.
    modaltest::AnswerNextBox(seen, nullptr);
    tree.PasteToPoints(QStringLiteral("2H"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Select 1 tree item"));
    EXPECT_EQ(points.direct->GetChildCount(), 0u);
    // An empty clipboard asks nothing and pastes nothing.
    g_TreeClipboard.Clear();
    Select({plant.press});
    tree.PasteToPoints(QStringLiteral("2H"));
    EXPECT_EQ(points.direct->GetChildCount(), 0u);
}

// The trigger refuses both clones at one point, while the other point takes both. The two results
// together show that a failed insert leaves no item in the tree and doesn't stop the remaining
// pastes.
TEST_F(DbTreeItemsTest, CloneTheFileRefusesIsNotLinkedAndTheOthersGoOn) {
    PastePoints points(plant);
    // The file refuses every new cell of the deep point.
    ASSERT_TRUE(
        RunSql(plant.path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell "
                                          "WHEN NEW.Parent = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                               .arg(points.deep->GetId())));
    g_TreeClipboard.Mark(TreeClipboard::kCopy, &tree, {plant.overall, plant.spec1H});
    Select({plant.press});
    // This is counted after the trigger is in place and before the paste. Of the four attempted
    // clones two are stored, so the table must grow by exactly 2.
    const int cellsBefore = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    // Whatever the database shows about the failure is answered while the paste runs.
    QStringList shown;
    // The timer fires every 10 ms, also inside the event loop of a modal box, so it can close any
    // number of boxes one after another. A single prepared answer would leave a second box open
    // and the test hanging.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->buttons().front()->click();
        }
    });
    answer.start(10);
    tree.PasteToPoints(QStringLiteral("2H"));
    answer.stop();
    EXPECT_EQ(points.deep->GetChildCount(), 0u);
    EXPECT_EQ(CellsUnder(plant.path, points.deep), 0);
    EXPECT_EQ(points.direct->GetChildCount(), 2u);
    EXPECT_EQ(CellsUnder(plant.path, points.direct), 2);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cellsBefore + 2);
    // The database layer reported each refusal once; the paste itself says nothing more.
    EXPECT_LE(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(DbTreeItemsTest, SelectionTestsOfTheCommands) {
    EXPECT_FALSE(tree.HasSelection());
    // With no selection and an empty clipboard there is nothing to paste and no target.
    EXPECT_FALSE(tree.CanPaste());
    // The fan cannot go below its own point; the other two take it.
    g_TreeClipboard.Mark(TreeClipboard::kCut, &tree, {plant.fan});
    Select({plant.south});
    EXPECT_TRUE(tree.HasSelection());
    EXPECT_TRUE(tree.CanPaste());
    // One unsuitable target is enough to refuse the paste: the fan's own point is in this
    // selection, although the first target alone was accepted.
    Select({plant.south, plant.w1, plant.press});
    EXPECT_FALSE(tree.CanPaste());
    g_TreeClipboard.Clear();
    EXPECT_FALSE(tree.CanPaste());

    // The machines of the selection, each at its first place.
    Select({plant.north, plant.south, plant.press, plant.overall});
    std::vector<CBranch*> machines;
    tree.CollectSelectedMachines(&machines);
    EXPECT_EQ(machines, (std::vector<CBranch*>{plant.pump, plant.fan, plant.press}));
    // A null output list is allowed; the call only has to return.
    tree.CollectSelectedMachines(nullptr);
}

TEST_F(DbTreeItemsTest, StaticCellsOfOneUnitAndPropertyCopySources) {
    // Without a unit argument the cell keeps the one that AddCell gave it. The name is built from
    // the type, so several cells here share a name.
    auto cell = [this](int32_t type, const k220::PhysicalUnit* unit = nullptr) {
        CDataCell* c = plant.AddCell(plant.pP1, type, QStringLiteral("t%1").arg(type));
        if (unit)
            c->SetUnit(*unit);
        return c;
    };
    CDataCell* mm = cell(1, &k220::UnitMmPerS);
    CDataCell* mm2 = cell(4, &k220::UnitMmPerS);
    CDataCell* m = cell(1, &k220::UnitMPerS);
    CDataCell* undefined = cell(4, &k220::UnitNone);
    // The cases fix the rules for odd entries. An undefined unit and a null entry are passed over,
    // while a spectrum or a point in the list makes the answer false, and so does an empty list.
    // Undefined units don't hide a real difference: with mm/s and m/s beside them the answer is
    // still false.
    struct UnitCase {
        std::vector<I_DB_TreeItem*> items;
        bool oneUnit;
    } unitCases[] = {
        {{mm, mm2}, true},
        {{mm, m}, false},
        {{mm, mm2, plant.spec1H}, false},
        {{undefined, mm, mm2}, true},
        {{undefined, mm, m}, false},
        {{mm, plant.p1H}, false},
        {{mm, nullptr}, true},
        {{}, false},
    };
    for (const UnitCase& k : unitCases)
        EXPECT_EQ(AreStaticCellsOfOneUnit(k.items), k.oneUnit) << k.items.size();

    // Each type is tested together with a point in the list, which shows that a selected branch
    // doesn't count against the single cell. Two cells, or no cell, give no source.
    struct SourceCase {
        int32_t type;
        bool source;
    } sources[] = {{1, true},  {2, true},   {3, true},   {4, true},   {5, true},   {6, true},   {11, true},
                   {24, true}, {33, true},  {34, true},  {48, true},  {7, true},   {8, true},   {50, true},
                   {9, false}, {14, false}, {17, false}, {18, false}, {20, false}, {28, false}, {16, false}};
    for (const SourceCase& k : sources) {
        CDataCell* c = cell(k.type);
        EXPECT_EQ(IsSinglePropertyCopySource({plant.p1H, c}), k.source) << k.type;
    }
    EXPECT_FALSE(IsSinglePropertyCopySource({}));
    EXPECT_FALSE(IsSinglePropertyCopySource({plant.pump}));
    EXPECT_FALSE(IsSinglePropertyCopySource({mm, mm2}));
}

TEST_F(DbTreeItemsTest, VisibilityPassAddsAndRemovesRows) {
    ExpandAll();
    const int all = tree.GetRowCount();
    // The return value tells whether rows changed. Right after expanding everything there is
    // nothing to do, so the pass reports false, and it does so again when it is repeated at a
    // later step.
    EXPECT_FALSE(tree.ApplyItemVisibility(plant.root));
    plant.w1->SetAuxIntC(0);
    EXPECT_TRUE(tree.ApplyItemVisibility(plant.root));
    EXPECT_LT(tree.RowOfItem(plant.w1), 0);
    EXPECT_LT(tree.RowOfItem(plant.env), 0);
    // Hiding the point takes away its own row and the two below it, although only the point's flag
    // was changed.
    EXPECT_EQ(tree.GetRowCount(), all - 3);
    EXPECT_FALSE(tree.ApplyItemVisibility(plant.root));
    plant.w1->SetAuxIntC(1);
    EXPECT_TRUE(tree.ApplyItemVisibility(plant.root));
    EXPECT_GE(tree.RowOfItem(plant.w1), 0);
    // Adding rows back moves the ones below them, so the index from items to rows is checked at
    // the end.
    EXPECT_TRUE(tree.RowIndexMatches());
}

TEST_F(DbTreeItemsTest, WorkersReportTheirProgress) {
    ExpandAll();
    RecordingWindow window;
    ScopedRecordingRunner runner(window);
    const std::vector<CDataCell*> five = {plant.txt, plant.pic, plant.pic2, plant.specP1, plant.photo};
    // The paths are read before the delete, while the cells still exist. Afterwards the cell
    // pointers are only compared with each other and not followed.
    std::vector<QString> paths;
    for (CDataCell* cell : five)
        paths.push_back(GetTreeItemPath(cell, true));
    tree.ClearSelection();
    for (CDataCell* cell : five)
        tree.SetRowSelected(tree.RowOfItem(cell), true);
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Yes);
    tree.DeleteSelection();
    ASSERT_TRUE(seen.shown);
    // Row order puts the photo of the fan first: the last listed is the press's spectrum.
    ASSERT_EQ(window.texts.size(), 5u);
    const char* percents[] = {"0.0%", "20.0%", "40.0%", "60.0%", "80.0%"};
    std::vector<CDataCell*> rowOrder = {plant.photo, plant.txt, plant.pic, plant.pic2, plant.specP1};
    // The selection is deleted from the bottom row up, so message i belongs to rowOrder[4 - i].
    // The first is the press's spectrum with 0.0%, the last the photo with 80.0%; the percentage
    // counts the cells already done, i * 100 / 5.
    for (size_t i = 0; i < 5; ++i) {
        const QString path =
            paths[size_t(std::find(five.begin(), five.end(), rowOrder[4 - i]) - five.begin())];
        EXPECT_EQ(window.texts[i], QStringLiteral("%1 - %2").arg(QLatin1String(percents[i]), path));
    }

    // The values left by the delete are dropped, so the first one recorded next must be the 0 of
    // the loading job.
    window.values.clear();
    CDBTree::LoadDataIndexJob job{&tree, {plant.overall, plant.env, plant.spec1H, plant.wave}};
    ASSERT_TRUE(tree.Run(&CDBTree::LoadDataIndexWorker, &job, QStringLiteral("Loading"), nullptr, false));
    ASSERT_GE(window.values.size(), 4u);
    EXPECT_EQ(window.values.front(), 0.0);
    std::vector<double> steps;
    // A worker may report more values in between. Only the starts of the four cells are kept, at
    // 0, 25, 50 and 75, and a value reported twice in a row counts once.
    for (double v : window.values) {
        if (v == 0 || v == 25 || v == 50 || v == 75)
            if (steps.empty() || steps.back() != v)
                steps.push_back(v);
    }
    EXPECT_EQ(steps, (std::vector<double>{0, 25, 50, 75}));
}

TEST_F(DbTreeItemsTest, DatabaseOfTheRootAndBandIds) {
    EXPECT_EQ(tree.GetDatabase(), plant.db.get());
    // A tree without a root has no database to reach, so the answer is null and not a failure.
    CDBTree empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetDatabase(), nullptr);
    // The first entry for a key wins: after "a" is added with "1" and then with "3", the lookup
    // still gives "1". Keys are case-sensitive, and an unknown key gives an empty string.
    BandIdMap map;
    EXPECT_EQ(map.Lookup(QStringLiteral("a")), QString());
    map.Add(QStringLiteral("a"), QStringLiteral("1"));
    map.Add(QStringLiteral("b"), QStringLiteral("2"));
    map.Add(QStringLiteral("a"), QStringLiteral("3"));
    EXPECT_EQ(map.Lookup(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(map.Lookup(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(map.Lookup(QStringLiteral("A")), QString());
}

// --- The rest of the selection services ---

TEST_F(DbTreeItemsTest, LikeCellsOfOtherPointsSkipHiddenItems) {
    // The like cells form a chain through the points in tree order: spec1H, spec2V, specW1,
    // specP1. The search steps along it in both directions and gives null at either end instead of
    // starting over.
    EXPECT_EQ(tree.FindNextLikeCell(plant.spec1H), plant.spec2V);
    EXPECT_EQ(tree.FindNextLikeCell(plant.spec2V), plant.specW1);
    EXPECT_EQ(tree.FindPreviousLikeCell(plant.specP1), plant.specW1);
    // Only the point is hidden here, and its spectrum keeps its own flag. The spectrum is skipped
    // all the same, so the search also respects hidden parents; the next step hides the cell
    // alone.
    plant.w1->SetAuxIntC(0);
    EXPECT_EQ(tree.FindNextLikeCell(plant.spec2V), plant.specP1);
    EXPECT_EQ(tree.FindPreviousLikeCell(plant.specP1), plant.spec2V);
    plant.w1->SetAuxIntC(1);
    plant.specW1->SetAuxIntC(0);
    EXPECT_EQ(tree.FindNextLikeCell(plant.spec2V), plant.specP1);
    plant.specW1->SetAuxIntC(1);
    EXPECT_EQ(tree.FindNextLikeCell(plant.specP1), nullptr);
    EXPECT_EQ(tree.FindPreviousLikeCell(plant.spec1H), nullptr);
}

TEST_F(DbTreeItemsTest, ReloadShowsRootAndChildrenCollapsedAndRecomputesSeverities) {
    ExpandAll();
    ASSERT_NE(plant.pump->GetAuxIntB(), 0);
    // The pump's spectrum drops from the top level: the root keeps it until recomputed.
    const int32_t top = plant.spec1H->GetSeverityId();
    ASSERT_EQ(plant.root->GetSeverityId(), top);
    // Changing a cell doesn't update its parents by itself here; the reload below has to recompute
    // them.
    plant.spec1H->SetSeverityId(plant.Level(1));
    tree.ReloadRows();
    EXPECT_EQ(tree.GetRowCount(), 3);
    EXPECT_EQ(tree.GetRowItem(0), plant.root);
    EXPECT_EQ(tree.GetRowItem(1), plant.north);
    EXPECT_EQ(tree.GetRowItem(2), plant.south);
    // Everything below is marked collapsed, so one expansion shows one level.
    EXPECT_EQ(plant.pump->GetAuxIntB(), 0);
    EXPECT_EQ(plant.p1H->GetAuxIntB(), 0);
    // Only the pump and the fan gain rows, so the count goes from 3 to 5. If the reload had left
    // them marked as expanded, deeper rows could appear as well.
    tree.ExpandItem(plant.north, false, false);
    EXPECT_EQ(tree.GetRowCount(), 5);
    // A parent takes the worst severity below it. The pump is down to level 1 while the fan is at
    // level 2, so the root shows level 2.
    EXPECT_EQ(plant.root->GetSeverityId(), plant.Level(2));
    EXPECT_EQ(plant.pump->GetSeverityId(), plant.Level(1));
    EXPECT_EQ(plant.fan->GetSeverityId(), plant.Level(2));
}

TEST_F(DbTreeItemsTest, PreviewCellsFollowTheFilterAndTheCurrentValueRule) {
    // With this setting a selected point stands for its cells, so the point's four cells come
    // first and the separately selected cell follows.
    ScopedSetting type(g_UserGlobalSettings.PreviewType, 3);
    Select({plant.p1H, plant.env});
    std::vector<CDataCell*> cells;
    tree.CollectPreviewCells(cells);
    EXPECT_EQ(cells,
              (std::vector<CDataCell*>{plant.overall, plant.spec1H, plant.wave, plant.record, plant.env}));
    plant.spec1H->SetAuxIntC(0);
    // The same list is passed in again without being emptied, so the expected result also shows
    // that each call replaces the old contents.
    tree.CollectPreviewCells(cells);
    EXPECT_EQ(cells, (std::vector<CDataCell*>{plant.overall, plant.wave, plant.record, plant.env}));
    plant.spec1H->SetAuxIntC(1);
    {
        // Now only cells that are selected themselves count, and the selected point adds nothing.
        ScopedSetting cellsOnly(g_UserGlobalSettings.PreviewType, 2);
        tree.CollectPreviewCells(cells);
        EXPECT_EQ(cells, (std::vector<CDataCell*>{plant.env}));
    }

    // Current values: single values of points with an online instrument switched on.
    plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
    ASSERT_TRUE(plant.p1H->SetEnabledInOnline(1));
    ASSERT_TRUE(plant.w1->SetEnabledInOnline(1));
    std::vector<CDataCell*> list = {plant.spec1H, plant.env, plant.overall, plant.wave};
    // The filter works like std::remove_if: it moves the accepted cells to the front and returns
    // the new end, and the caller erases the rest. The spectrum and the waveform go because they
    // are not single values.
    auto end = tree.FilterCurrentValueCells(list);
    list.erase(end, list.end());
    EXPECT_EQ(list, (std::vector<CDataCell*>{plant.overall}));
    // A cell that is switched off is dropped even though its point is online. The returned end
    // then equals the beginning, which means that nothing is left.
    plant.overall->SetEnableInOnline(0);
    list = {plant.overall};
    EXPECT_EQ(tree.FilterCurrentValueCells(list), list.begin());
}

// --- Cells for graph slots ---

// A graph of two slots, the first naming a spectrum "Spectrum", with the acquisition
// parameters of the cell.
void FillParams(GraphParams& params, const CDataCell* cell,
                const QString& name = QStringLiteral("Spectrum")) {
    // The two records make this a graph of several slots. The filter and envelope limits are not
    // filled in, so a test that depends on them must set them itself.
    params.AddDataCellRecord(0, name, 7);
    params.AddDataCellRecord(0, QStringLiteral("other"), 9);
    params.dataType = cell->GetDataType();
    params.dataLen = cell->GetDuration();
    params.lines = cell->GetLines();
    params.range = cell->GetBandRange();
    params.unit = cell->GetUnit();
}

TEST_F(DbTreeItemsTest, GraphSlotTakesTheSameCellBeforeACompatibleOne) {
    GraphParams params;
    FillParams(params, plant.specW1);
    CDataCell* sentinel = plant.wave;
    // The output starts with an unrelated cell to show when it is written. With an empty selection
    // it stays as it was, but once a selection has been searched without a match it is set to
    // null.
    CDataCell* out = sentinel;
    tree.ClearSelection();
    EXPECT_FALSE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, sentinel);

    // The fan's spectrum is compatible and comes first; the press's has the slot's name.
    Select({plant.w1, plant.pP1});
    ASSERT_TRUE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, plant.specP1);
    // Alone it is taken by its parameters, also selected as a cell after its point.
    Select({plant.w1});
    ASSERT_TRUE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, plant.specW1);
    Select({plant.w1, plant.specW1});
    ASSERT_TRUE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, plant.specW1);
    // One line more than the cell has is enough to make it incompatible, and the cell is not the
    // same one by name either.
    params.lines = plant.specW1->GetLines() + 1;
    EXPECT_FALSE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, nullptr);
    // A machine gives no candidates.
    Select({plant.press});
    out = sentinel;
    EXPECT_FALSE(tree.FindCellForGraphSlot(params, 0, out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(DbTreeItemsTest, SingleSlotComparesDataTypeNameAndQuantity) {
    GraphParams params;
    // The record has type 9 while the graph has type 7. With a single slot the graph's type
    // decides, so the type 7 spectrum is accepted by name and quantity. Slot 1 doesn't exist and a
    // null cell matches nothing, so both give false.
    params.AddDataCellRecord(0, QStringLiteral("Spectrum"), 9);
    params.dataType = 7;
    params.unit = plant.spec1H->GetUnit();
    EXPECT_TRUE(params.IsSameCell(0, plant.spec1H));
    EXPECT_FALSE(params.IsSameCell(1, plant.spec1H));
    EXPECT_FALSE(params.IsSameCell(0, nullptr));
    // Another data type is refused at once, even for the compatibility test.
    params.dataType = 9;
    EXPECT_FALSE(params.IsSameCell(0, plant.spec1H));
    EXPECT_FALSE(params.IsCompatibleCell(0, plant.spec1H));
    // The slot's own name and type still count.
    EXPECT_FALSE(params.IsSameCell(0, plant.wave));
    // This cell has both the name and type 9, so it matches where the spectrum (wrong type) and
    // the waveform (wrong name) did not.
    CDataCell* named = plant.AddCell(plant.p2V, 9, QStringLiteral("Spectrum"));
    EXPECT_TRUE(params.IsSameCell(0, named));
}

TEST_F(DbTreeItemsTest, CompatibleCellsByDataType) {
    // Each case: a cell of the type, the graph given its parameters, then one changed.
    struct Case {
        int32_t type;
        const char* change;
        std::function<void(GraphParams&, const CDataCell*)> apply;
    };
    const auto otherQuantity = [](GraphParams& p, const CDataCell*) { p.unit = k220::UnitCelsius; };
    const auto lenChanged = [](GraphParams& p, const CDataCell* c) { p.dataLen = c->GetDuration() + 1; };
    // A cell may have no lower limit. Then 1.0 is set, which gives the graph a limit that the cell
    // lacks; otherwise the cell's limit is raised by 1.
    const auto hipass = [](GraphParams& p, const CDataCell* c) {
        p.hipass = c->HasFreqMin() ? c->GetFreqMin() + 1.0 : 1.0;
    };
    const auto lopass = [](GraphParams& p, const CDataCell* c) {
        p.lopass = c->HasFreqMax() ? c->GetFreqMax() + 1.0 : 1.0;
    };
    const auto lines = [](GraphParams& p, const CDataCell* c) { p.lines = c->GetLines() + 1; };
    const Case cases[] = {
        {1, "duration", lenChanged},
        {1, "quantity", otherQuantity},
        {1, "env min", [](GraphParams& p, const CDataCell* c) { p.EnvFmin = c->GetEnvFreqMin() + 1.0; }},
        {1, "env max", [](GraphParams& p, const CDataCell* c) { p.EnvFmax = c->GetEnvFreqMax() + 1.0; }},
        {1, "detect", [](GraphParams& p, const CDataCell* c) { p.detect = c->GetDetectType() + 1; }},
        {1, "hipass", hipass},
        {2, "lopass", lopass},
        {6, "unit", [](GraphParams& p, const CDataCell*) { p.unit = k220::UnitCpm; }},
        {11, "unit", [](GraphParams& p, const CDataCell*) { p.unit = k220::UnitCelsius; }},
        {7, "lines", lines},
        {7, "quantity", otherQuantity},
        {7, "hipass", hipass},
        {50, "lopass", lopass},
        {8, "range", [](GraphParams& p, const CDataCell* c) { p.range = c->GetBandRange() + 1.0; }},
        {8, "lines", lines},
        {9, "duration", lenChanged},
        {10, "lopass", lopass},
        {12, "quantity", otherQuantity},
        {13, "quantity", otherQuantity},
        {14, "quantity", otherQuantity},
        {15, "quantity", otherQuantity},
    };
    for (const Case& k : cases) {
        CDataCell* cell = plant.AddCell(plant.pP1, k.type, QStringLiteral("c%1").arg(k.type));
        GraphParams params;
        // The slot gets a name that no cell here has. The cell is therefore not the same one, and
        // only its parameters can make it compatible.
        FillParams(params, cell, QStringLiteral("none"));
        // For these two types the graph's filter limits must agree with the cell's before anything
        // is changed. A limit that the cell doesn't have is given as DBL_MAX.
        if (k.type == 1 || k.type == 2) {
            params.hipass = cell->HasFreqMin() ? cell->GetFreqMin() : DBL_MAX;
            params.lopass = cell->HasFreqMax() ? cell->GetFreqMax() : DBL_MAX;
        }
        // The unchanged parameters must pass first; only then does the later refusal show that the
        // one changed value caused it.
        EXPECT_TRUE(params.IsCompatibleCell(0, cell)) << k.type << " " << k.change;
        EXPECT_FALSE(params.IsSameCell(0, cell)) << k.type;
        k.apply(params, cell);
        EXPECT_FALSE(params.IsCompatibleCell(0, cell)) << k.type << " " << k.change;
    }
    // Other kinds are never compatible.
    for (int32_t type : {3, 16, 19, 25}) {
        CDataCell* cell = plant.AddCell(plant.pP1, type, QStringLiteral("o%1").arg(type));
        GraphParams params;
        // The graph is filled from the cell itself, so the refusal comes from the type and not
        // from a differing parameter.
        FillParams(params, cell, QStringLiteral("none"));
        EXPECT_FALSE(params.IsCompatibleCell(0, cell)) << type;
    }
}

// --- The bump-test point's texts ---

TEST_F(DbTreeItemsTest, BumpTestPointTextsUnderRpm) {
    ScopedSetting info(g_UserGlobalSettings.DisplayTreeExtInfo, 1);
    ScopedSetting speed(g_UserGlobalSettings.DisplayTreeExtInfo_Speed, 1);
    // The speed unit is saved by hand and put back at the end of the test. The checks in between
    // don't leave the function, so the last line is reached.
    const k220::PhysicalUnit savedUnit = g_UserGlobalSettings.Speed;
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    const QString rpm = UnitToText(k220::UnitRpm);
    QString text;
    // No speed is known yet, so a dash stands in place of both values while the unit is still
    // shown.
    tree.BuildBranchInfoText(plant.hit, text);
    EXPECT_EQ(text, QStringLiteral(" [1D(Ch:1), B, BT, In: - %1 x:1 Out: - %1]").arg(rpm));
    // The machine's 25 Hz, then the point's own 12.5 Hz, in the user's number format.
    const QString fast = FormatValueText(1500, g_UserGlobalSettings.ValPrec);
    const QString slow = FormatValueText(750, g_UserGlobalSettings.ValPrec);
    // The point has no speed of its own and takes the machine's: 25 Hz * 60 = 1500 rpm. With the
    // ratio x:1 the input and output speeds are equal.
    plant.pump->SetSpeedHz(25);
    tree.BuildBranchInfoText(plant.hit, text);
    EXPECT_EQ(text, QStringLiteral(" [1D(Ch:1), B, BT, In: %2 %1 x:1 Out: %2 %1]").arg(rpm, fast));
    // The point's own speed now replaces the machine's: 12.5 Hz * 60 = 750 rpm. The text also
    // gains an "S", which was absent while the speed came from the machine.
    plant.hit->SetSpeedHz(12.5);
    tree.BuildBranchInfoText(plant.hit, text);
    EXPECT_EQ(text, QStringLiteral(" [1D(Ch:1), B, S, BT, In: %2 %1 x:1 Out: %2 %1]").arg(rpm, slow));
    g_UserGlobalSettings.Speed = savedUnit;
}

} // namespace
