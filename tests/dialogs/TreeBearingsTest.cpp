// The Bearings tab of the tree-item dialog on a real plant file: merged rows of several items,
// fixed rings and positions through the context menu, the library chooser, removal at once
// and what OK stores, read back after reopening.
#include "tests/dialogs/TreeBearingsTestSupport.h"

#include "dialogs/tree/TreeBearings.h"
#include "dialogs/tree/TreeSpeedDlg.h"

#include <QDir>
#include <QPushButton>
#include <QStyle>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDOK;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TreeBearingsTest : public TreeBearingsFixture {};

// Selects the tab without asking whether it is already current, so call it once per opened dialog.
// The check is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
CTreeBearings* BearingsPage(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Bearings"));
    EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPage(), dlg.GetBearingsPage());
    return dlg.GetBearingsPage();
}

// Chooses the library rows of the names in the chooser once it shows, then OK; the box that
// may follow is answered into `box`, and a chooser still open is cancelled.
void ChooseInLibrary(QWidget* after, const QStringList& names, BoxSeen* box = nullptr) {
    // Call this before the click that opens the chooser, as it only sets up the handler and
    // returns. The names are captured by copy because the handler runs later, when the caller's
    // temporary list is gone; `box` is a bare pointer and has to outlive the dialog.
    modaltest::WhenModal(
        [names, box](QWidget* modal) {
            auto* chooser = dynamic_cast<BearingImportDlg*>(modal);
            ASSERT_NE(chooser, nullptr);
            QTreeWidget* list = chooser->GetList();
            // Starts from an empty selection so that just the named rows are taken.
            ClearListSelection(list);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (names.contains(list->topLevelItem(row)->text(0)))
                    SelectListItem(list, row);
            // Set up before OK is pressed, since the box would open during that press.
            if (box)
                modaltest::AnswerNextBox(*box, chooser);
            modaltest::PressOk(chooser);
            // A refused OK leaves the chooser open; rejecting it ends its modal loop, so the click
            // that opened it can return.
            if (chooser->isVisible())
                chooser->reject();
        },
        after);
}

} // namespace

TEST_F(TreeBearingsTest, OneRowForABearingAllItemsCarryAndTheOtherColourAndNoMenuForTheRest) {
    StoreBearings("Fan", {Geometry("6205", 9, 7.94, 38.5, 0), Geometry("6310", 8, 17.46, 80, 0)});
    // 6205 is on both items and becomes one merged row; 6310 is on Fan alone, so its onAllItems is
    // false.
    StoreBearings("Pump", {Geometry("6205", 9, 7.94, 38.5, 0)});
    QStringList names;
    std::vector<bool> onAll;
    // -1 is a count CountPixels should not give, so a measurement that was never taken cannot
    // match the expected 0.
    int commonWithOther = -1, otherWithOther = -1, commonWithNormal = -1, otherWithNormal = -1;
    MenuSeen common, other;
    Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        CListColourSetCtrl* list = page->GetList();
        names = Column(list, 0);
        for (const BearingRow& row : page->GetRows())
            onAll.push_back(row.onAllItems);
        // The highlight of a selected row would distort the pixel counts, so the selection is
        // cleared and the list gets a moment to repaint before the picture is taken.
        ClearListSelection(list);
        QTest::qWait(20);
        const QImage picture = SavePicture(list->viewport(), QStringLiteral("tree-bearings-colours"));
        const QRect first = list->visualItemRect(list->topLevelItem(0));
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        commonWithOther = CountPixels(picture, first, IsReddish);
        otherWithOther = CountPixels(picture, second, IsReddish);
        commonWithNormal = CountPixels(picture, first, IsDarkNeutral);
        otherWithNormal = CountPixels(picture, second, IsDarkNeutral);
        SelectListRow(list, 0);
        SavePicture(&dlg, QStringLiteral("tree-bearings"), true);
        // With an empty path the menu is recorded and no entry is chosen.
        common = RunContextMenu(list, 0, {});
        SelectListRow(list, 1);
        other = RunContextMenu(list, 1, {});
        dlg.reject();
    });
    EXPECT_EQ(names, (QStringList{"6205", "6310"}));
    EXPECT_EQ(onAll, (std::vector<bool>{true, false}));
    // The two rows mirror each other: the common row has dark text and no red, the other has red
    // text and nothing dark. The threshold of 3 only asks that some text was drawn.
    EXPECT_EQ(commonWithOther, 0);
    EXPECT_GT(commonWithNormal, 3);
    // The grid lines are grey, not dark.
    EXPECT_EQ(otherWithNormal, 0);
    EXPECT_GT(otherWithOther, 3);
    EXPECT_TRUE(common.shown);
    // Ratio 1: no position.
    EXPECT_EQ(common.items, (QStringList{"Delete Bearings", "Select fixed ring", "Select fixed ring > Inner",
                                         "Select fixed ring > Outer [x]"}));
    // A bearing that not every selected item carries offers no context menu at all.
    EXPECT_FALSE(other.shown);
}

TEST_F(TreeBearingsTest, FixedRingChangesOnlyTheCageOrderAndOnlyTheChangedRow) {
    // A-coeff is given by its orders and has no geometry. B-geo starts with the outer ring fixed
    // and C-geo with the inner one, so each can be switched to the other.
    StoreBearings("Fan", {ByOrders("A-coeff", 0.45, 2, 3, 4), Geometry("B-geo", 9, 10, 50, 0, 1),
                          Geometry("C-geo", 9, 10, 50, 0, 0)});
    QStringList coeffRow, coeffAfter, before0, before1, after0, after1, after2;
    QString innerFtf, outerFtf;
    std::vector<int> selected;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        CListColourSetCtrl* list = page->GetList();
        coeffRow = RowTexts(list, 0);
        // Without geometry there is nothing to recompute from: the ring text in column 9 changes,
        // while FTF in column 5 keeps its value.
        RunContextMenu(list, 0, {"Select fixed ring", "Inner"});
        coeffAfter = RowTexts(list, 0);
        SelectListRow(list, 1);
        RunContextMenu(list, 1, {"Select fixed ring", "Inner"});
        // Column 5 is FTF. With ball 10, pitch 50 and angle 0, a fixed inner ring gives 0.5 * (1 +
        // 10/50) = 0.6 and a fixed outer ring 0.5 * (1 - 10/50) = 0.4.
        innerFtf = Cell(list, 1, 5);
        RunContextMenu(list, 1, {"Select fixed ring", "Outer"});
        outerFtf = Cell(list, 1, 5);
        // Taken after the first two rows are done, so any later difference in them could only come
        // from the change to the third row.
        before0 = RowTexts(list, 0);
        before1 = RowTexts(list, 1);
        const QStringList third = RowTexts(list, 2);
        SelectListRow(list, 2);
        RunContextMenu(list, 2, {"Select fixed ring", "Outer"});
        after0 = RowTexts(list, 0);
        after1 = RowTexts(list, 1);
        after2 = RowTexts(list, 2);
        // The changed row has to stay selected, so that further menu commands act on the same
        // bearing.
        GetSelectedItems(list, selected);
        // Only FTF (4 digits) and the ring changed in the third row.
        QStringList expected = third;
        expected[5] = QStringLiteral("0.4");
        expected[9] = QStringLiteral("Outer");
        EXPECT_EQ(after2, expected);
        dlg.reject();
    });
    // Columns 1 to 4 hold the geometry, which a bearing given by orders does not have.
    EXPECT_EQ(coeffRow.mid(1, 4), (QStringList{"< None >", "< None >", "< None >", "< None >"}));
    EXPECT_EQ(coeffAfter[5], coeffRow[5]);
    EXPECT_EQ(coeffAfter[9], QStringLiteral("Inner"));
    EXPECT_EQ(innerFtf, QStringLiteral("0.6"));
    EXPECT_EQ(outerFtf, QStringLiteral("0.4"));
    EXPECT_EQ(after0, before0);
    EXPECT_EQ(after1, before1);
    EXPECT_EQ(selected, (std::vector<int>{2}));
    EXPECT_EQ(after2[10], QStringLiteral("--"));
}

TEST_F(TreeBearingsTest, AddedBearingsCountDownFromZeroAndEachItemStoresItsOwnRows) {
    std::vector<int32_t> ids;
    Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        // The chooser's answer has to be in place before Add is clicked, because the click does
        // not return until the chooser is closed.
        ChooseInLibrary(&dlg, {"L-6205", "L-6310"});
        Click(page, CTreeBearings::IDC_ADD);
        // Read before OK, while the rows still have their provisional ids: the first added bearing
        // gets 0, the next -1.
        for (const BearingRec& b : page->GetRowBearings())
            ids.push_back(b.Id);
        PressOk(dlg);
    });
    EXPECT_EQ(ids, (std::vector<int32_t>{0, -1}));
    const QString fan = QString::number(m_BranchIds["Fan"]);
    const QString pump = QString::number(m_BranchIds["Pump"]);
    // The table is queried between Close and Open, so the result is what was written to the file
    // and not what the tree objects hold.
    Close();
    // Two added bearings on two items give four records, each item with its own pair, and Fixed is
    // 1, the outer ring. For L-6205 the cage order checked next is 0.5 * (1 - 7.94 / 38.5), which
    // rounds to 0.3969.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT TreeId || ':' || Name || ':' || Fixed FROM Tbl_Tree_Bearings ORDER BY "
                           "TreeId, Name;")),
        QStringLiteral("%1:L-6205:1\n%1:L-6310:1\n%2:L-6205:1\n%2:L-6310:1").arg(fan, pump));
    // Outer ring fixed: the cage order of the outer ring.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT round(FTF, 4) FROM Tbl_Tree_Bearings WHERE Name = 'L-6205' LIMIT 1;")),
        QString::number(0.5 * (1 - 7.94 / 38.5), 'f', 4).remove(QRegularExpression("0+$")));
    Open();
}

TEST_F(TreeBearingsTest, ANameAlreadyListedIsRefusedAndTheChooserStaysOpen) {
    // Same name as a library entry; the refusal goes by this name.
    StoreBearings("Fan", {Geometry("L-6205", 9, 7.94, 38.5, 0)});
    BoxSeen refused;
    bool stayedOpen = false;
    size_t rows = 0;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        modaltest::WhenModal(
            [&](QWidget* modal) {
                auto* chooser = dynamic_cast<BearingImportDlg*>(modal);
                ASSERT_NE(chooser, nullptr);
                // The refusal names L-6205, so this selection has to include it.
                SelectListRow(chooser->GetList(), -1);
                // The box belongs to the chooser, not to the tree dialog, so the chooser is passed
                // as the window it follows.
                modaltest::AnswerNextBox(refused, chooser);
                modaltest::PressOk(chooser);
                // Has to be read before the reject below, which closes the chooser in any case.
                stayedOpen = chooser->isVisible();
                chooser->reject();
            },
            &dlg);
        Click(page, CTreeBearings::IDC_ADD);
        rows = page->GetRowBearings().size();
        dlg.reject();
    });
    EXPECT_TRUE(refused.shown);
    EXPECT_EQ(refused.text, QStringLiteral("Following bearings already exist in list: \n\nL-6205"));
    EXPECT_TRUE(stayedOpen);
    // The list still holds just the stored bearing; the refused OK added nothing.
    EXPECT_EQ(rows, 1u);
}

TEST_F(TreeBearingsTest, AddWithoutAReaderOrWithoutTheFileSaysTheLibraryIsEmpty) {
    struct Case {
        const char* what;
        bool reader;
        bool file;
        bool fail;
    };
    // Three different causes end in the same message. With no reader the file is parsed as text,
    // and the fixture's file gives no bearing in that form.
    const Case cases[] = {
        {"no reader", false, true, false}, {"no file", true, false, false}, {"unreadable", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBearingLibraryReader(c.reader ? &m_Reader : nullptr);
        m_Reader.fail = c.fail;
        if (!c.file)
            QFile::remove(GetUserBearingLibraryPath());
        BoxSeen box;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CTreeBearings* page = BearingsPage(dlg);
            // The box takes the chooser's place: Add reports the empty library and returns, so no
            // chooser has to be closed here.
            modaltest::AnswerNextBox(box, &dlg);
            Click(page, CTreeBearings::IDC_ADD);
            dlg.reject();
        });
        EXPECT_EQ(box.text,
                  QStringLiteral(
                      "Bearings library is empty. Go to main menu Tools/Bearings and add some bearings."));
        EXPECT_EQ(box.caption, QStringLiteral("Info"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
}

// Without a registered reader the file is read in its text form, after the database's library.
TEST_F(TreeBearingsTest, AddOffersTheDatabaseLibraryThenTheUserFileInItsTextForm) {
    SetBearingLibraryReader(nullptr);
    // ByOrders takes FTF first and BPFI last, the same order as the last four fields of the
    // U-Coeff line below.
    BearingRec own = ByOrders("DB-Coeff", 0.39, 2.0, 3.0, 5.0);
    ASSERT_TRUE(m_Db->SaveBearing(own));
    {
        // The inner scope closes the file, which flushes it, before the dialog reads it.
        QFile file(GetUserBearingLibraryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Nine fields give the orders, with the four geometry fields left empty; five fields give
        // geometry. The comment line, the blank line, a line without fields, one with too few and
        // one with "x" for a number are skipped, and the valid lines around them still load.
        file.write("# user bearings\nU-6205;9;7.94;38.5;0\n\nU-Coeff;;;;;0.42;3.12;7.15;9.85\n"
                   "no numbers\nhalf;9;7.94\nbad;9;x;38.5;0\n");
    }
    std::vector<BearingRec> offered;
    QStringList names;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        modaltest::WhenModal(
            [&](QWidget* modal) {
                auto* chooser = dynamic_cast<BearingImportDlg*>(modal);
                ASSERT_NE(chooser, nullptr);
                // Copied while the chooser is open, because the chooser is gone by the time the
                // checks run.
                offered = chooser->GetLibrary();
                names = Column(chooser->GetList(), 0);
                chooser->reject();
            },
            &dlg);
        Click(page, CTreeBearings::IDC_ADD);
        dlg.reject();
    });
    EXPECT_EQ(names, (QStringList{"DB-Coeff", "U-6205", "U-Coeff"}));
    // Stops the test here on a wrong count, since the lines below index up to offered[2].
    ASSERT_EQ(offered.size(), 3u);
    const BearingRec geometry = Geometry("U-6205", 9, 7.94, 38.5, 0);
    // Ver is 0 for a bearing given by geometry and 1 for one given by its orders. U-6205 has no
    // orders in the file, so the BPFO and FTF compared here were computed from its geometry.
    EXPECT_EQ(offered[1].Ver, 0);
    EXPECT_DOUBLE_EQ(offered[1].BPFO, geometry.BPFO);
    EXPECT_DOUBLE_EQ(offered[1].FTF, geometry.FTF);
    EXPECT_EQ(offered[2].Ver, 1);
    EXPECT_EQ(offered[2].BPFI, 9.85);
}

TEST_F(TreeBearingsTest, ARemovalIsStoredAtOnceEvenWhenTheDialogIsCancelled) {
    StoreBearings("Fan", {Geometry("6205", 9, 7.94, 38.5, 0), Geometry("6310", 8, 17.46, 80, 0)});
    BoxSeen question;
    QStringList left;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        SelectListRow(page->GetList(), 0);
        // Removal asks first; the answer has to be waiting before the Delete key is sent.
        modaltest::AnswerNextBox(question, &dlg, QMessageBox::Yes);
        QTest::keyClick(page->GetList(), Qt::Key_Delete);
        left = Column(page->GetList(), 0);
        // The dialog is cancelled on purpose: the database query below has to find 6310 alone all
        // the same.
        dlg.reject();
    });
    EXPECT_EQ(question.text, QStringLiteral("Remove bearings?"));
    EXPECT_EQ(question.caption, QStringLiteral("Bearings"));
    EXPECT_EQ(left, QStringList{"6310"});
    Close();
    EXPECT_EQ(Sql(QStringLiteral("SELECT Name FROM Tbl_Tree_Bearings;")), QStringLiteral("6310"));
    Open();
}

TEST_F(TreeBearingsTest, APositionOnlyWithAGearRatioAndInputSetsTheInputBit) {
    StoreBearings("Side", {Geometry("6205", 9, 7.94, 38.5, 0)});
    struct Case {
        double factor;
        QString shown;
        bool menu;
    };
    // With factor 1 the position reads "--" and the menu has no Position entry. With factor 2 it
    // starts as Output and can be switched to Input.
    for (const Case& c : {Case{1.0, "--", false}, Case{2.0, "Output", true}}) {
        SCOPED_TRACE(c.factor);
        // The factor is stored with the branch before the dialog opens, as the page decides from
        // it whether a position applies.
        B("Side")->SetSpeedFactor(c.factor);
        ASSERT_TRUE(m_Db->StoreBranch(B("Side")));
        QString shown, after;
        MenuSeen menu;
        Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
            CTreeBearings* page = BearingsPage(dlg);
            shown = Cell(page->GetList(), 0, 10);
            menu =
                RunContextMenu(page->GetList(), 0, c.menu ? QStringList{"Position", "Input"} : QStringList{});
            after = Cell(page->GetList(), 0, 10);
            PressOk(dlg);
        });
        EXPECT_EQ(shown, c.shown);
        // The menu is recorded before the choice takes effect, so the tick is still on Output
        // although Input is picked in the same call.
        EXPECT_EQ(menu.items.contains(QStringLiteral("Position > Output [x]")), c.menu);
        EXPECT_EQ(after, c.menu ? QStringLiteral("Input") : QStringLiteral("--"));
        Reopen();
        std::vector<BearingRec> stored;
        ASSERT_TRUE(B("Side")->GetBearings(stored));
        ASSERT_EQ(stored.size(), 1u);
        // The value 2 in Ver marks the input side and is separate from the low bit that marks a
        // bearing given by orders. Without a gear ratio it stays clear after OK.
        EXPECT_EQ((stored[0].Ver & 2) != 0, c.menu);
    }
}

// A long name and the "< None >" of a bearing given by its coefficients are shown whole: a
// column whose texts need more than its share of the list is widened.
TEST_F(TreeBearingsTest, LongNamesAndNoneAreShownWhole) {
    // One row tests a name far wider than the column's normal share, and its four missing geometry
    // values test "< None >".
    StoreBearings("Fan", {ByOrders("Motor bearing 62-series, drive end, given by its orders", 0.45, 2, 3, 4),
                          Geometry("B-geo", 9, 10, 50, 0, 1)});
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeBearings* page = BearingsPage(dlg);
        CListColourSetCtrl* list = page->GetList();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QFontMetrics metrics(list->font());
        // The room a cell's text has: its column less the item's own margins.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        // Covers the name and the four geometry columns, where the long texts can occur.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 5; ++column) {
                const QString text = Cell(list, row, column);
                // Measured with the list's own font, so the check holds whatever font the machine
                // running the test uses.
                EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance(text) + margins)
                    << row << " " << text.toStdString();
            }
        EXPECT_EQ(Cell(list, 0, 1), QStringLiteral("< None >"));
        // Saving a picture does not create missing folders, so the folder is made first.
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        dlg.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/tree-bearings-long-name.png"));
        dlg.reject();
    });
}
