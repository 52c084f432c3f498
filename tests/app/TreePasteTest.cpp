// Paste, cut and paste and the copy / move dialog on the fixture plant, driven through the tree
// and the dialog's controls; the moves checked in the files after reopening.
#include "ModalDriver.h"
#include "TreeCopyTestSupport.h"
#include "app/tree/CopyMoveDtCellDlg.h"
#include "app/tree/DBTree.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using copytest::At;
using copytest::Child;
using copytest::ChildNames;
using copytest::CopyFixture;
using modaltest::Item;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using treetest::CountRows;

// What the dialog showed when it came up.
struct DialogSeen {
    bool shown = false;
    QString caption;
    QString name;
    bool nameEnabled = false;
    bool copyEnabled = false, moveEnabled = false, copyChecked = false;
    bool readingsEnabled = false, readingsChecked = false;
    bool propertiesVisible = false;
};

class TreePasteTest : public CopyFixture {
protected:
    void SetUp() override {
        CopyFixture::SetUp();
        ExpandAll();
    }
    void Select(CDBTree* in, std::initializer_list<I_DB_TreeItem*> items) {
        in->ClearSelection();
        for (I_DB_TreeItem* item : items) {
            const int row = in->RowOfItem(item);
            ASSERT_GE(row, 0) << item->GetName().toStdString();
            in->SetRowSelected(row, true);
        }
    }
    void Mark(std::initializer_list<I_DB_TreeItem*> items, bool cut) {
        Select(tree, items);
        if (cut)
            tree->CutSelection();
        else
            tree->CopySelection();
    }
    // Pastes with the dialog answered: `drive` runs on the dialog, then OK (or Cancel).
    DialogSeen PasteWithDialog(CDBTree* in, const std::function<void(QWidget*)>& drive = {}, bool ok = true) {
        DialogSeen seen;
        modaltest::WhenModal([&seen, drive, ok](QWidget* dialog) {
            seen.shown = true;
            seen.caption = dialog->windowTitle();
            auto* name = Item<QLineEdit>(dialog, CCopyMoveDtCellDlg::IDC_NAME);
            auto* copy = Item<QRadioButton>(dialog, CCopyMoveDtCellDlg::IDC_COPY);
            auto* move = Item<QRadioButton>(dialog, CCopyMoveDtCellDlg::IDC_MOVE);
            auto* readings = Item<QCheckBox>(dialog, CCopyMoveDtCellDlg::IDC_WITH_READINGS);
            auto* properties = Item<QCheckBox>(dialog, CCopyMoveDtCellDlg::IDC_OPEN_PROPERTIES);
            if (!name || !copy || !move || !readings || !properties) {
                dialog->close();
                return;
            }
            seen.name = name->text();
            seen.nameEnabled = name->isEnabled();
            seen.copyEnabled = copy->isEnabled();
            seen.moveEnabled = move->isEnabled();
            seen.copyChecked = copy->isChecked();
            seen.readingsEnabled = readings->isEnabled();
            seen.readingsChecked = readings->isChecked();
            seen.propertiesVisible = properties->isVisible();
            if (drive)
                drive(dialog);
            if (!dialog->isVisible())
                return;
            Item<QPushButton>(dialog, ok ? IDOK : IDCANCEL)->click();
        });
        in->Paste();
        QCoreApplication::processEvents();
        return seen;
    }
    static std::vector<I_DB_TreeItem*> ChildrenNamed(I_TreeItem* item, const QString& name) {
        std::vector<I_DB_TreeItem*> out;
        for (uint64_t i = 0; item && i < item->GetChildCount(); ++i) {
            if (I_DB_TreeItem* c = item->GetDbChild(i); c && c->GetName() == name)
                out.push_back(c);
        }
        return out;
    }
};

TEST_F(TreePasteTest, PasteUnderTwoBranchesCopiesUnderEachAndKeepsTheClipboard) {
    Mark({plant.spec2V}, false);
    Select(tree, {plant.p1H, plant.w1});
    const DialogSeen seen = PasteWithDialog(tree);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Paste Tree Item(s)"));
    EXPECT_FALSE(seen.copyEnabled);
    EXPECT_FALSE(seen.moveEnabled);
    EXPECT_TRUE(seen.copyChecked);
    EXPECT_EQ(seen.name, QStringLiteral("Spectrum"));
    EXPECT_EQ(ChildrenNamed(plant.p1H, QStringLiteral("Spectrum")).size(), 2u);
    EXPECT_EQ(ChildrenNamed(plant.w1, QStringLiteral("Spectrum")).size(), 1u);
    EXPECT_EQ(ChildNames(plant.w1), (QStringList{"Env", "spectrum", "Spectrum"}));
    // The marks stay: a second paste copies again.
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kCopy);
    ASSERT_EQ(g_TreeClipboard.items, std::vector<I_DB_TreeItem*>{plant.spec2V});
    Select(tree, {plant.p1H, plant.w1});
    EXPECT_TRUE(PasteWithDialog(tree).shown);
    EXPECT_EQ(ChildrenNamed(plant.p1H, QStringLiteral("Spectrum")).size(), 3u);
    EXPECT_TRUE(tree->RowIndexMatches());
    const int32_t w1Id = plant.w1->GetId();

    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_DB_TreeItem* w1 = again->GetTreeRoot()->FindItem(w1Id, TREE_ITEM_BRANCH);
    EXPECT_EQ(ChildNames(w1), (QStringList{"Env", "spectrum", "Spectrum", "Spectrum"}));
    EXPECT_EQ(
        ChildrenNamed(At(again->GetTreeRoot(), {"North", "Pump", "1H"}), QStringLiteral("Spectrum")).size(),
        3u);
    again->CloseDatabase();
}

TEST_F(TreePasteTest, OneCellOffersItsNameAndEnterKeepsTheTypedOne) {
    treetest::ScopedSetting select(g_UserGlobalSettings.SelItems, 1);
    Mark({plant.overall}, false);
    Select(tree, {plant.w1});
    std::vector<int> probes;
    // The ticked box opens the copy's properties after the paste (past the progress window):
    // closed unchanged.
    bool propertiesShown = false;
    QTimer properties;
    QObject::connect(&properties, &QTimer::timeout, [&properties, &propertiesShown] {
        auto* dialog = dynamic_cast<CDataCellDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        properties.stop();
        propertiesShown = true;
        Item<QPushButton>(dialog, IDCANCEL)->click();
    });
    properties.start(10);
    const DialogSeen seen = PasteWithDialog(tree, [&probes](QWidget* dialog) {
        auto* name = Item<QLineEdit>(dialog, CCopyMoveDtCellDlg::IDC_NAME);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Velocity"));
        treetest::SaveArtefact(dialog, QStringLiteral("copy-move-dialog"));
        // In the picture the disabled Copy button's text is lighter than the enabled box's.
        const QImage picture = dialog->grab().toImage();
        const auto darkest = [&picture, dialog](int id) {
            const QRect r = dialog->findChild<QWidget*>(QString::number(id))->geometry();
            int low = 255 * 3;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left() + 18; x <= r.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    low = std::min(low, c.red() + c.green() + c.blue());
                }
            return low;
        };
        probes = {darkest(CCopyMoveDtCellDlg::IDC_COPY), darkest(CCopyMoveDtCellDlg::IDC_WITH_READINGS)};
        Item<QCheckBox>(dialog, CCopyMoveDtCellDlg::IDC_OPEN_PROPERTIES)->setChecked(true);
        name->setFocus();
        // Enter with the focus still in the box ends the dialog.
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_LT(probes[1], 200);
    EXPECT_GT(probes[0], probes[1] + 100);
    EXPECT_EQ(seen.caption, QStringLiteral("Paste Tree Item(s)"));
    EXPECT_EQ(seen.name, QStringLiteral("Overall"));
    EXPECT_TRUE(seen.nameEnabled);
    EXPECT_TRUE(seen.readingsEnabled);
    EXPECT_TRUE(seen.readingsChecked);
    EXPECT_TRUE(seen.propertiesVisible);
    I_DB_TreeItem* copy = Child(plant.w1, QStringLiteral("Velocity"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Child(plant.w1, QStringLiteral("Overall")), nullptr);
    // With the box ticked the properties choice reached the job, for the copy.
    EXPECT_EQ(tree->m_PropertiesOfNewItems, std::vector<I_DB_TreeItem*>{copy});
    EXPECT_TRUE(propertiesShown);
    // With readings: the values came along; the copy is selected and joins the routes once.
    EXPECT_TRUE(copy->TestFlagRecursive());
    EXPECT_EQ(child->added[static_cast<CDataCell*>(copy)], 1);
    EXPECT_TRUE(tree->IsItemSelected(copy));
}

TEST_F(TreePasteTest, BranchWithoutReadingsOffersNoReadingsAndCancelCopiesNothing) {
    Mark({plant.p2V}, false);
    Select(tree, {plant.fan});
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    const DialogSeen seen = PasteWithDialog(tree, {}, false);
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.readingsEnabled);
    EXPECT_FALSE(seen.readingsChecked);
    EXPECT_EQ(ChildNames(plant.fan), (QStringList{"W1", "W3"}));
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}

TEST(CopyMoveDialogTest, MoveKeepsTheReadingsAndCopyFollowsTheBox) {
    struct Case {
        int action;
        bool available;
        bool withReadings; // after OK
        bool nameEnabled;
    };
    for (const Case& c : {Case{2, false, true, false}, Case{2, true, true, false}, Case{1, true, true, true},
                          Case{1, false, false, true}}) {
        CCopyMoveDtCellDlg dialog;
        dialog.m_Action = c.action;
        dialog.m_bReadingsAvailable = c.available;
        dialog.m_Name = QStringLiteral("Pump");
        bool enabled = false, copyEnabled = false;
        QString caption;
        modaltest::WhenModal([&](QWidget* w) {
            caption = w->windowTitle();
            enabled = Item<QLineEdit>(w, CCopyMoveDtCellDlg::IDC_NAME)->isEnabled();
            copyEnabled = Item<QRadioButton>(w, CCopyMoveDtCellDlg::IDC_COPY)->isEnabled();
            Item<QPushButton>(w, IDOK)->click();
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, QStringLiteral("Copy / Move Tree Item(s)"));
        EXPECT_TRUE(copyEnabled);
        EXPECT_EQ(enabled, c.nameEnabled) << c.action;
        EXPECT_EQ(dialog.m_bWithReadings, c.withReadings) << c.action << c.available;
        EXPECT_EQ(dialog.m_Action, c.action);
    }
}

TEST_F(TreePasteTest, CutPointPastedOnAnotherMachineGoesLastAndChangesRoutesOnce) {
    const int32_t highest = plant.fan->GetMaxChildSortId();
    std::vector<CDataCell*> cells;
    plant.p1H->CollectCells(cells);
    ASSERT_EQ(cells.size(), 4u);
    Mark({plant.p1H}, true);
    Select(tree, {plant.fan});
    tree->Paste();
    EXPECT_EQ(plant.p1H->GetParent(), plant.fan);
    EXPECT_EQ(plant.p1H->GetSortId(), highest + 1000);
    EXPECT_EQ(ChildNames(plant.fan), (QStringList{"W1", "W3", "1H"}));
    EXPECT_EQ(ChildNames(plant.pump), (QStringList{"2V", "Hit"}));
    for (CDataCell* cell : cells) {
        EXPECT_EQ(child->removed[cell], 1) << cell->GetName().toStdString();
        EXPECT_EQ(child->added[cell], 1) << cell->GetName().toStdString();
    }
    EXPECT_TRUE(tree->IsItemSelected(plant.p1H));
    EXPECT_TRUE(tree->RowIndexMatches());
    // The marks are gone: a second paste does nothing.
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_TRUE(g_TreeClipboard.items.empty());
    Select(tree, {plant.pump});
    tree->Paste();
    EXPECT_EQ(plant.p1H->GetParent(), plant.fan);

    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_DB_TreeItem* moved = At(again->GetTreeRoot(), {"North", "Fan", "1H"});
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetSortId(), highest + 1000);
    EXPECT_EQ(ChildNames(moved), (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
    EXPECT_EQ(At(again->GetTreeRoot(), {"North", "Pump", "1H"}), nullptr);
    again->CloseDatabase();
}

TEST_F(TreePasteTest, CutPastedOnItsOwnParentBecomesTheFirstChild) {
    const int32_t sort1H = plant.p1H->GetSortId(), sort2V = plant.p2V->GetSortId();
    Mark({plant.hit}, true);
    Select(tree, {plant.pump});
    tree->Paste();
    EXPECT_EQ(ChildNames(plant.pump), (QStringList{"Hit", "1H", "2V"}));
    EXPECT_EQ(tree->RowOfItem(plant.hit), tree->RowOfItem(plant.pump) + 1);
    EXPECT_TRUE(tree->RowIndexMatches());

    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    I_DB_TreeItem* pump = At(again->GetTreeRoot(), {"North", "Pump"});
    EXPECT_EQ(ChildNames(pump), (QStringList{"Hit", "1H", "2V"}));
    EXPECT_EQ(Child(pump, QStringLiteral("Hit"))->GetSortId(), 0);
    EXPECT_EQ(Child(pump, QStringLiteral("1H"))->GetSortId(), sort1H + 1);
    EXPECT_EQ(Child(pump, QStringLiteral("2V"))->GetSortId(), sort2V + 1);
    again->CloseDatabase();
}

TEST_F(TreePasteTest, CutPastedOnASiblingGoesDirectlyAfterIt) {
    const int32_t southSort = plant.south->GetSortId();
    Mark({plant.north}, true);
    Select(tree, {plant.south});
    tree->Paste();
    EXPECT_EQ(ChildNames(plant.root), (QStringList{"South", "North"}));
    EXPECT_EQ(plant.north->GetSortId(), southSort + 1);
    EXPECT_TRUE(tree->RowIndexMatches());
    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(again->GetTreeRoot()), (QStringList{"South", "North"}));
    again->CloseDatabase();
}

TEST_F(TreePasteTest, BranchCutWithOneOfItsCellsMovesOnce) {
    // A plain branch inside a point, with a cell: both may stand under another point.
    CBranch* group = plant.AddBranch(plant.p2V, BRANCH_GENERAL, QStringLiteral("Group"));
    CDataCell* temp = plant.AddCell(group, 1, QStringLiteral("Temp"));
    tree->ReloadRows();
    ExpandAll();
    Mark({group, temp}, true);
    Select(tree, {plant.w1});
    tree->Paste();
    EXPECT_EQ(ChildNames(plant.w1), (QStringList{"Env", "spectrum", "Group"}));
    EXPECT_EQ(temp->GetParent(), group);
    EXPECT_EQ(ChildNames(group), QStringList{QStringLiteral("Temp")});
    EXPECT_EQ(child->removed[temp], 1);
    EXPECT_EQ(child->added[temp], 1);
    EXPECT_TRUE(tree->RowIndexMatches());
    std::unique_ptr<DB_SQLite> again = ReopenPlant();
    ASSERT_TRUE(again);
    EXPECT_NE(At(again->GetTreeRoot(), {"North", "Fan", "W1", "Group", "Temp"}), nullptr);
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"North", "Pump", "2V"})),
              (QStringList{"Orbit", "Spectrum"}));
    again->CloseDatabase();
}

TEST_F(TreePasteTest, CutInOneWindowPastedInAnotherMovesBetweenTheFiles) {
    CBranch* site = AddTargetSite(QStringLiteral("Site"));
    OpenTargetWindow();
    Mark({plant.p1H}, true);
    Select(targetTree, {site});
    target->commits = 0;
    targetTree->Paste();
    EXPECT_GE(target->commits, 1);
    EXPECT_FALSE(target->IsInTransaction());
    EXPECT_FALSE(plant.db->IsInTransaction());
    EXPECT_EQ(ChildNames(plant.pump), (QStringList{"2V", "Hit"}));
    EXPECT_EQ(ChildNames(site), QStringList{QStringLiteral("1H")});
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_TRUE(tree->RowIndexMatches());
    EXPECT_TRUE(targetTree->RowIndexMatches());

    std::unique_ptr<DB_SQLite> source = ReopenPlant();
    ASSERT_TRUE(source);
    EXPECT_EQ(At(source->GetTreeRoot(), {"North", "Pump", "1H"}), nullptr);
    source->CloseDatabase();
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    I_DB_TreeItem* moved = At(again->GetTreeRoot(), {"Site", "1H"});
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(ChildNames(moved), (QStringList{"Overall", "Spectrum", "Wave", "Record"}));
    EXPECT_TRUE(Child(moved, QStringLiteral("Overall"))->TestFlagRecursive());
    again->CloseDatabase();
}

} // namespace

namespace {

TEST_F(TreePasteTest, MoveIntoAnotherDatabaseClearsMarksOfItemsThatGo) {
    CBranch* site = AddTargetSite(QStringLiteral("Site"));
    OpenTargetWindow();
    // Marks of items that stay are kept.
    Mark({plant.fan}, false);
    EXPECT_EQ(targetTree->MoveItems(site, {plant.hit}, tree), 1);
    EXPECT_EQ(g_TreeClipboard.items, std::vector<I_DB_TreeItem*>{plant.fan});
    // A mark below a moved item goes with it, before the item is freed.
    Mark({plant.overall}, false);
    EXPECT_EQ(targetTree->MoveItems(site, {plant.p1H}, tree), 1);
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kNone);
    EXPECT_TRUE(g_TreeClipboard.items.empty());
    EXPECT_EQ(ChildNames(site), (QStringList{"Hit", "1H"}));
    // A paste afterwards does nothing: no dialog, no copy.
    Select(tree, {plant.w1});
    bool shown = false;
    QPointer<QTimer> poll = modaltest::WhenModal([&shown](QWidget* w) {
        shown = true;
        w->close();
    });
    tree->Paste();
    QTest::qWait(30);
    delete poll;
    EXPECT_FALSE(shown);
    EXPECT_EQ(ChildNames(plant.w1), (QStringList{"Env", "spectrum"}));
}

} // namespace

namespace {

TEST_F(TreePasteTest, CopyMarkedInOneWindowPastedInAnotherCopiesWithReadings) {
    CBranch* site = AddTargetSite(QStringLiteral("Site"));
    OpenTargetWindow();
    Mark({plant.w1}, false);
    Select(targetTree, {site});
    const DialogSeen seen = PasteWithDialog(targetTree);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.readingsChecked);
    // The source stays, the marks stay, the copy is shown in the target window.
    EXPECT_EQ(ChildNames(plant.fan), (QStringList{"W1", "W3"}));
    EXPECT_EQ(g_TreeClipboard.mode, TreeClipboard::kCopy);
    EXPECT_TRUE(tree->updatesEnabled());
    EXPECT_TRUE(targetTree->updatesEnabled());
    I_DB_TreeItem* copy = Child(site, QStringLiteral("W1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(targetTree->IsItemSelected(copy) || !g_UserGlobalSettings.SelItems);
    std::unique_ptr<DB_SQLite> again = ReopenTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(At(again->GetTreeRoot(), {"Site", "W1"})), (QStringList{"Env", "spectrum"}));
    EXPECT_TRUE(At(again->GetTreeRoot(), {"Site", "W1", "Env"})->TestFlagRecursive());
    again->CloseDatabase();
}

} // namespace
