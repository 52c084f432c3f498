// The named selections of a tree window and their dialog, on the fixture plant: what the
// list keeps in memory, what reaches Tbl_TreeSel (read back through a second connection and
// with the sqlite3 tool), and the dialog driven through its buttons.
#include "app/tree/TreeSelectionList.h"
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/tree/TreeSelDlg.h"
#include "controls/ListSelection.h"
#include "database/DbRecords.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <memory>
#include <set>

namespace {

using modaltest::AnswerNextBox;
using modaltest::BoxSeen;
using modaltest::Item;
using treetest::CountRows;
using treetest::TreePlant;

// What the sqlite3 tool prints for the query on the file.
QString SqliteText(const QString& file, const QString& sql) {
    // The arguments go to the tool as a list without a shell, so the query needs no quoting. The
    // sqlite3 program must be on the path; it gets up to 10 seconds, and trimmed drops the newline
    // at the end of its output.
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Asks from another process, so it sees what has been committed to the file and nothing that is
// still in the list's memory. 0 means the row is gone.
int RowsWithId(const QString& file, int32_t id) {
    return SqliteText(file, QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeSel WHERE ID = %1;").arg(id))
        .toInt();
}

// Control ids of the dialog, used to look up its list and buttons. They have to match the ids the
// dialog assigns.
constexpr int IDC_LIST = 1821;
constexpr int IDC_USE = 1823;
constexpr int TREE_SELECTION_LIST_IDC_DELETE = 1261;
constexpr int IDC_RENAME = 1262;
constexpr int IDC_CLOSE = 1529;
constexpr int IDC_UP = 1221;

// The picture among the artefacts and the screens.
void SaveScreen(QWidget* widget, const QString& name) {
    treetest::SaveArtefact(widget, name);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens"));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens/%1.png").arg(name));
}

// Plain copy of one stored row, taken so that the TreeSelection objects can be deleted right after
// reading. refs is the number of items, not the items themselves.
struct StoredSel {
    int32_t id;
    int32_t order;
    QString name;
    size_t refs;
};

// Fixture for the list without its dialog. Tests store rows first and call MakeList afterwards,
// because the list takes its rows from the database when it is made.
class TreeSelectionListTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    void TearDown() override {
        // The list was created on the tree, so it goes before the base tears the window down.
        list.reset();
        treetest::TreeWindowTest<CDBChild>::TearDown();
    }

    // A stored selection made directly in the table.
    int32_t Store(const QString& name, std::vector<TreeItemRef> refs, int32_t order) {
        // Goes past the list straight to the database. The save fills in the id of the new row,
        // which is returned so that a test can later check whether that very row still exists.
        TreeSelection sel;
        sel.Name = name;
        sel.Items = std::move(refs);
        sel.Order = order;
        EXPECT_TRUE(plant.db->SaveTreeSelection(&sel));
        return sel.Id;
    }
    // A reference is the item's id plus a flag that is true for a branch and false for any other
    // kind.
    static TreeItemRef Ref(const I_DB_TreeItem* item) {
        return TreeItemRef{item->GetId(), item->GetItemKind() == TREE_ITEM_BRANCH};
    }
    void MakeList() {
        // Create returns a bare pointer, and the fixture's unique_ptr takes it over and deletes an
        // earlier list.
        list.reset(TreeSelectionList::Create(tree));
        ASSERT_NE(list, nullptr);
    }
    // The rows as a second connection to the file reads them, in list order.
    std::vector<StoredSel> StoredRows() {
        std::unique_ptr<DB_SQLite> other = TreePlant::Open(plant.path);
        std::vector<StoredSel> out;
        if (!other)
            return out;
        std::vector<TreeSelection*> read;
        // The read fills the vector with objects that belong to the caller, hence the delete in
        // the loop below.
        EXPECT_TRUE(other->ReadTreeSelectionsSorted(&read));
        for (TreeSelection* sel : read) {
            out.push_back({sel->Id, sel->Order, sel->Name, sel->Items.size()});
            delete sel;
        }
        return out;
    }
    // As a set, the selection compares equal whatever the order of the items. The local copy is
    // needed so that begin and end come from the same container.
    std::set<const I_DB_TreeItem*> SelectedSet() const {
        const auto items = Selected();
        return {items.begin(), items.end()};
    }

    std::unique_ptr<TreeSelectionList> list;
};

TEST_F(TreeSelectionListTest, CreateWithoutTreeGivesNoList) {
    EXPECT_EQ(TreeSelectionList::Create(nullptr), nullptr);
}

TEST_F(TreeSelectionListTest, SavingUnderAnExistingNameReplacesTheRowAtTheEnd) {
    const int32_t oldId = Store(QStringLiteral("Pumps"), {Ref(plant.pump)}, 1);
    // Rows are stored with orders 1 and 2, so the highest order in the list is 2 and the next free
    // one is 3.
    Store(QStringLiteral("Fans"), {Ref(plant.fan)}, 2);
    MakeList();
    ASSERT_EQ(list->GetSelectionCount(), 2);
    EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("Pumps"));
    EXPECT_EQ(list->GetMaxListOrder(), 2);

    tree->SelectItems({plant.overall, plant.p2V});
    // The old Pumps leaves the list and the new one goes to the end: Fans moves up to index 0,
    // Pumps stands at index 1 with order 3, and the count stays 2.
    ASSERT_TRUE(list->AddFromTree(QStringLiteral("Pumps"), list->GetMaxListOrder() + 1));
    ASSERT_EQ(list->GetSelectionCount(), 2);
    EXPECT_EQ(list->GetSelectionName(1), QStringLiteral("Pumps"));
    EXPECT_EQ(list->GetSelection(1)->Id, 0); // not stored yet
    ASSERT_TRUE(list->SaveAllSelections());

    const std::vector<StoredSel> rows = StoredRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Fans"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Pumps"));
    // Replacing means a new row with a new id, not an update of the old row, which is checked to
    // be gone at the end.
    EXPECT_NE(rows[1].id, oldId);
    EXPECT_GT(rows[1].id, 0);
    EXPECT_EQ(rows[1].order, 3);
    EXPECT_EQ(rows[1].refs, 2u);
    // Saving hands the new row's id back to the object in memory, which had 0 until then.
    EXPECT_EQ(list->GetSelection(1)->Id, rows[1].id);
    EXPECT_EQ(RowsWithId(plant.path, oldId), 0);
}

TEST_F(TreeSelectionListTest, TwoOfOneNameAreReplacedByOne) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("B"), {Ref(plant.fan)}, 2);
    MakeList();
    list->GetSelection(1)->Name = QStringLiteral("A"); // a rename in the dialog
    // With two selections of one name the search gives the first.
    EXPECT_EQ(list->FindSelectionByName(QStringLiteral("A")), 0);
    tree->SelectItems({plant.press});
    // Both selections named A are dropped and one is added, 2 - 2 + 1 = 1. Its order is 2 + 1 = 3,
    // since the highest order is read before they go.
    ASSERT_TRUE(list->AddFromTree(QStringLiteral("A"), list->GetMaxListOrder() + 1));
    ASSERT_EQ(list->GetSelectionCount(), 1);
    ASSERT_TRUE(list->SaveAllSelections());
    const std::vector<StoredSel> rows = StoredRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(rows[0].order, 3);
}

TEST_F(TreeSelectionListTest, AddFromTreeNeedsASelection) {
    MakeList();
    tree->SelectItems({});
    tree->ClearSelection();
    // With nothing selected in the tree the call fails and leaves the list as it was, so no empty
    // selection can arise this way.
    EXPECT_FALSE(list->AddFromTree(QStringLiteral("X"), 1));
    EXPECT_EQ(list->GetSelectionCount(), 0);
}

TEST_F(TreeSelectionListTest, ASelectionWithNoItemLeftIsRemovedWhenUsed) {
    // No item of the plant has these ids, as the count of 0 below confirms.
    const int32_t goneId = Store(QStringLiteral("Gone"), {{99991, true}, {99992, false}}, 1);
    Store(QStringLiteral("Kept"), {Ref(plant.fan)}, 2);
    MakeList();
    EXPECT_EQ(list->CountExistingItems(0), 0);
    tree->SelectItems({plant.press});

    BoxSeen seen;
    // The answer has to be waiting before UseSelection, which does not return while its message
    // box is open.
    AnswerNextBox(seen, nullptr);
    // False here means that nothing was applied. The call has also removed the entry, so the
    // indexes behind it move down by one and Kept is now at 0.
    EXPECT_FALSE(list->UseSelection(0, tree));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text,
              QStringLiteral("The items of the selection no longer exist. The selection was deleted."));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    ASSERT_EQ(list->GetSelectionCount(), 1);
    EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("Kept"));
    // The tree keeps its selection, and the row stays until the list is written.
    EXPECT_EQ(SelectedSet(), (std::set<const I_DB_TreeItem*>{plant.press}));
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TreeSel")), 2);
    // Removing an entry changes the list in memory. The table follows with this call, from 2 rows
    // to 1.
    ASSERT_TRUE(list->SaveAllSelections());
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TreeSel")), 1);
    EXPECT_EQ(RowsWithId(plant.path, goneId), 0);
}

TEST_F(TreeSelectionListTest, OnlyTheExistingItemsAreSelected) {
    // Collapsed rows first: applying opens the branches above a cell.
    tree->CollapseItem(plant.north, false);
    // With the root closed as well, the cell has no row in the tree. The check below makes sure of
    // that, or the last one would prove nothing.
    tree->CollapseItem(plant.root, false);
    ASSERT_LT(tree->RowOfItem(plant.env), 0);
    // One of the three references points to no item, so two are counted and selected. Unlike a
    // selection with nothing left, this one stays in the list.
    Store(QStringLiteral("Some"), {{99991, true}, Ref(plant.env), Ref(plant.pump)}, 1);
    MakeList();
    EXPECT_EQ(list->CountExistingItems(0), 2);
    EXPECT_TRUE(list->UseSelection(0, tree));
    EXPECT_EQ(list->GetSelectionCount(), 1);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(SelectedSet(), (std::set<const I_DB_TreeItem*>{plant.env, plant.pump}));
    // A row number of 0 or more means that the cell is shown again.
    EXPECT_GE(tree->RowOfItem(plant.env), 0);
}

// An order of -1 stands for none, while 0 is a valid order. So c keeps the first place, and the
// other two are numbered after it by name: a gets 1 and b gets 2, although b was stored first.
TEST_F(TreeSelectionListTest, RowsWithoutAnOrderAreNumberedByNameAndWrittenBack) {
    Store(QStringLiteral("b"), {Ref(plant.fan)}, -1);
    Store(QStringLiteral("a"), {Ref(plant.pump)}, -1);
    Store(QStringLiteral("c"), {Ref(plant.press)}, 0);
    MakeList();
    ASSERT_EQ(list->GetSelectionCount(), 3);
    EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("c"));
    EXPECT_EQ(list->GetSelectionName(1), QStringLiteral("a"));
    EXPECT_EQ(list->GetSelectionName(2), QStringLiteral("b"));
    EXPECT_EQ(list->GetSelection(1)->Order, 1);
    EXPECT_EQ(list->GetSelection(2)->Order, 2);
    // Written back at the read: the stored text now holds the orders.
    EXPECT_EQ(SqliteText(plant.path, QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeSel WHERE XmlData "
                                                    "LIKE '%<_sort>-1</_sort>%';")),
              QStringLiteral("0"));
}

TEST_F(TreeSelectionListTest, SwapAndRemoveKeepTheirBounds) {
    // Orders with a gap, 4 and 7, so that the swap shows whether the numbers move with the
    // entries.
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 4);
    Store(QStringLiteral("B"), {Ref(plant.fan)}, 7);
    MakeList();
    EXPECT_FALSE(list->SwapSelections(0, 2));
    EXPECT_FALSE(list->SwapSelections(-1, 0));
    // Swapping an entry with itself counts as success, while an index outside 0 to 1 is refused.
    EXPECT_TRUE(list->SwapSelections(1, 1));
    EXPECT_TRUE(list->SwapSelections(0, 1));
    EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("B"));
    // The orders stay with the positions and the entries change places: B now has 4 and A has 7,
    // so sorting by order gives the new sequence.
    EXPECT_EQ(list->GetSelection(0)->Order, 4);
    EXPECT_EQ(list->GetSelection(1)->Order, 7);
    EXPECT_FALSE(list->RemoveSelection(2));
    EXPECT_EQ(list->GetSelectionName(5), QString());
    // -1 marks an index out of range, which keeps it apart from 0, a selection whose items are all
    // gone.
    EXPECT_EQ(list->CountExistingItems(5), -1);
    EXPECT_FALSE(list->ApplySelection(5));
    QStringList names;
    list->GetSelectionNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

// --- The dialog ---

class TreeSelDlgTest : public TreeSelectionListTest {
protected:
    // Runs the dialog; the steps run on it once it shows.
    void Run(const std::function<void(TreeSelDlg&)>& steps) {
        // The dialog works on the fixture's own list, so a test can look at the entries during the
        // run and after the dialog is gone. MakeList must have been called before.
        TreeSelDlg dlg(list.get(), tree);
        modaltest::RunModalSteps(dlg, steps);
    }
    static QTreeView* List(TreeSelDlg& dlg) { return Item<QTreeView>(&dlg, IDC_LIST); }
    static void Click(TreeSelDlg& dlg, int id) {
        QTest::mouseClick(Item<QPushButton>(&dlg, id), Qt::LeftButton);
    }
    static void SelectRows(TreeSelDlg& dlg, std::initializer_list<int> rows) {
        QTreeView* view = List(dlg);
        // The Select flag adds to what is selected, so the old selection is cleared first and the
        // given rows then pile up.
        view->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(TreeSelDlgTest, AnEmptyListLeavesTheRowButtonsOffAndCloseWritesNothing) {
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Manage Tree Selection"));
        EXPECT_EQ(List(dlg)->model()->rowCount(), 0);
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_USE)->isEnabled());
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_RENAME)->isEnabled());
        EXPECT_FALSE(Item<QPushButton>(&dlg, TREE_SELECTION_LIST_IDC_DELETE)->isEnabled());
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_CLOSE)->isEnabled());
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_UP)->isVisible());
        Click(dlg, IDC_CLOSE);
        EXPECT_FALSE(dlg.isVisible());
        // The dialog counts as unmodified, and in that state Close leaves the table alone.
        EXPECT_EQ(dlg.listModified, 0);
    });
}

TEST_F(TreeSelDlgTest, ListShowsNamesAndCountsAndUseAppliesTheLowestSelectedRow) {
    // Two references, which the Count column shows as "2".
    Store(QStringLiteral("Pumps"), {Ref(plant.pump), Ref(plant.p1H)}, 1);
    Store(QStringLiteral("Fans"), {Ref(plant.fan)}, 2);
    Store(QStringLiteral("Press"), {Ref(plant.press)}, 3);
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        QTreeView* view = List(dlg);
        ASSERT_EQ(view->model()->rowCount(), 3);
        EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("Pumps"));
        EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("2"));
        EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Count"));
        // The rows stand in the list's own order, which Up and Down change, so a click on the
        // header must not sort them.
        EXPECT_FALSE(view->header()->sectionsClickable());
        // Row 0 is selected at the start: Up is off, Down on.
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_UP)->isEnabled());
        SaveScreen(&dlg, QStringLiteral("tree-selections"));
        // The unselected rows are striped: rows 1 and 2 differ in the empty part of their name cell.
        const QImage rows = view->viewport()->grab().toImage();
        // Takes the colour 4 pixels from the right edge of the name cell, behind the short names,
        // so that the background is compared and not a letter.
        auto colourAt = [&](int row) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            return rows.pixelColor(r.right() - 4, r.center().y());
        };
        // Row 0 is left out because it is selected and so drawn in the highlight colour.
        EXPECT_NE(colourAt(1), colourAt(2));

        // Given as 2 then 1, to show that the lowest row counts and not the one selected first.
        SelectRows(dlg, {2, 1});
        // Use works on one row, so its button is off for two. Delete, further down, takes several.
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_USE)->isEnabled());
        dlg.OnBnClickedUse(); // the handler itself takes the first of several
        EXPECT_EQ(SelectedSet(), (std::set<const I_DB_TreeItem*>{plant.fan}));
        EXPECT_TRUE(dlg.isVisible());

        BoxSeen seen;
        AnswerNextBox(seen, &dlg, QMessageBox::Yes);
        // One question covers both selected rows, 3 - 2 = 1 row left.
        Click(dlg, TREE_SELECTION_LIST_IDC_DELETE);
        EXPECT_EQ(seen.text, QStringLiteral("Do you really want to delete it?"));
        EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
        ASSERT_EQ(view->model()->rowCount(), 1);
        EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("Pumps"));
        EXPECT_EQ(dlg.listModified, 1);
        // The list is marked as modified, so this Close writes it and the two rows leave the
        // table.
        Click(dlg, IDC_CLOSE);
    });
    const std::vector<StoredSel> rows = StoredRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Pumps"));
}

TEST_F(TreeSelDlgTest, UpOnTheTopRowChangesNothingYetCloseWrites) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("B"), {Ref(plant.fan)}, 2);
    MakeList();
    tree->SelectItems({plant.press});
    // Gives the list an entry that the table lacks, which shows at the end whether Close has
    // written.
    ASSERT_TRUE(list->AddFromTree(QStringLiteral("New"), 3)); // in memory only
    Run([&](TreeSelDlg& dlg) {
        // Calls the handler directly, since the button is off while the top row is selected and a
        // click would do nothing.
        dlg.OnBnClickedUp();
        EXPECT_EQ(list->GetSelectionName(0), QStringLiteral("A"));
        // The mark is set although nothing has moved.
        EXPECT_EQ(dlg.listModified, 1);
        Click(dlg, IDC_CLOSE);
    });
    // Close writes the whole list, not just the moved row, so New is stored as well: 2 + 1 = 3.
    EXPECT_EQ(StoredRows().size(), 3u);
}

TEST_F(TreeSelDlgTest, DownMovesTheRowAndItsOrder) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("B"), {Ref(plant.fan)}, 2);
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        // 1057 is the button that moves the selected row down. Row 0 is selected when the dialog
        // opens, so A is the one that moves.
        Click(dlg, 1057);
        EXPECT_EQ(list->GetSelectionName(1), QStringLiteral("A"));
        // The selection follows the moved row. That puts it on the last one, where Down goes off
        // and Up comes on.
        EXPECT_EQ(GetFirstSelectedRow(List(dlg)), 1);
        EXPECT_FALSE(Item<QPushButton>(&dlg, 1057)->isEnabled());
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_UP)->isEnabled());
        Click(dlg, IDC_CLOSE);
    });
    const std::vector<StoredSel> rows = StoredRows();
    ASSERT_EQ(rows.size(), 2u);
    // Read back sorted by order, so the changed sequence has reached the table.
    EXPECT_EQ(rows[0].name, QStringLiteral("B"));
    EXPECT_EQ(rows[1].name, QStringLiteral("A"));
}

TEST_F(TreeSelDlgTest, RenamingToAnotherNameLeavesTwoOfIt) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("B"), {Ref(plant.fan)}, 2);
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        SelectRows(dlg, {1});
        // Waiting before the click on Rename, which blocks until the name prompt is closed.
        modaltest::WhenModal(
            [](QWidget* modal) {
                auto* edit = modal->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                // The prompt starts with the present name.
                EXPECT_EQ(edit->text(), QStringLiteral("B"));
                edit->setText(QStringLiteral("A"));
                modaltest::PressOk(modal);
            },
            &dlg);
        Click(dlg, IDC_RENAME);
        // A rename to a name already in use is taken as it is, unlike AddFromTree, which replaces
        // entries of the same name.
        EXPECT_EQ(list->GetSelectionName(1), QStringLiteral("A"));
        EXPECT_EQ(dlg.listModified, 1);
        Click(dlg, IDC_CLOSE);
    });
    const std::vector<StoredSel> rows = StoredRows();
    // Both rows are stored: the table accepts two selections of one name and nothing is merged on
    // writing.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(rows[1].name, QStringLiteral("A"));
}

TEST_F(TreeSelDlgTest, UsingAGoneSelectionRemovesItsRowButCloseKeepsTheStoredRow) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("Gone"), {{99991, false}}, 2);
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        SelectRows(dlg, {1});
        BoxSeen seen;
        AnswerNextBox(seen, &dlg);
        // Nothing of this selection is left in the tree, so using it shows the message and takes
        // the entry out of the list.
        Click(dlg, IDC_USE);
        EXPECT_EQ(seen.caption, QStringLiteral("Info"));
        ASSERT_EQ(List(dlg)->model()->rowCount(), 1);
        // The row at the same index, else the last, is selected.
        EXPECT_EQ(GetFirstSelectedRow(List(dlg)), 0);
        // This removal does not count as a change, so Close does not write.
        EXPECT_EQ(dlg.listModified, 0);
        Click(dlg, IDC_CLOSE);
    });
    // List and table differ afterwards: one entry in memory, two rows in the file.
    EXPECT_EQ(list->GetSelectionCount(), 1);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TreeSel")), 2);
}

TEST_F(TreeSelDlgTest, ADoubleClickAppliesTheRowAndBelowTheRowsNothing) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    Store(QStringLiteral("B"), {Ref(plant.fan), Ref(plant.w1)}, 2);
    MakeList();
    tree->SelectItems({plant.press});
    Run([&](TreeSelDlg& dlg) {
        QTreeView* view = List(dlg);
        // The last row's rectangle moved down by 60 pixels, which lies in the empty area below the
        // rows.
        const QRect below = view->visualRect(view->model()->index(1, 0)).translated(0, 60);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below.center());
        // No row was hit, so the tree keeps the selection it had before the dialog.
        EXPECT_EQ(SelectedSet(), (std::set<const I_DB_TreeItem*>{plant.press}));
        const QPoint onB = view->visualRect(view->model()->index(1, 0)).center();
        // The single click comes first because Qt treats a double click on an item that was not
        // pressed before as a plain press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onB);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onB);
        EXPECT_EQ(SelectedSet(), (std::set<const I_DB_TreeItem*>{plant.fan, plant.w1}));
        // Applying a selection also makes it the list's current one.
        EXPECT_EQ(list->GetCurrentIndex(), 1);
        EXPECT_TRUE(dlg.isVisible());
    });
}

TEST_F(TreeSelDlgTest, EscapeWritesNothing) {
    Store(QStringLiteral("A"), {Ref(plant.pump)}, 1);
    MakeList();
    Run([&](TreeSelDlg& dlg) {
        BoxSeen seen;
        AnswerNextBox(seen, &dlg, QMessageBox::Yes);
        // Confirmed with Yes, so the entry is really gone from the list before Escape is pressed.
        Click(dlg, TREE_SELECTION_LIST_IDC_DELETE);
        modaltest::Key(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    // Escape does not bring the entry back into memory, but the table still has its row. A list
    // made anew from the database would show it again.
    EXPECT_EQ(list->GetSelectionCount(), 0);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TreeSel")), 1);
}

} // namespace
