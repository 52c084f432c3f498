// The Bands tab of the tree-item dialog on a real plant file: own bands of a machine and
// those it inherits from its site, driven through the grid, its buttons and keys; what OK
// writes read back after reopening.
#include "tests/dialogs/TreeBandsTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "core/texts/StrBands.h"
#include "dialogs/tree/TreeBands.h"
#include "model/tree/TreePaths.h"

using namespace treetest;
using modaltest::BoxSeen;

namespace {

// Each value is an index into a row's m_cells and also the column handed to ClickCell, so the
// order here has to match the order in which the grid builds its cells.
enum TreeBandsCol { ColUse, ColName, ColMin, ColMax, ColDetect, ColUnit, ColInherited };

class TreeBandsTest : public TreePagesFixture {
protected:
    // Goes through Show, which leaves the tab alone when it is already current, so a test may call
    // this again without the page being asked whether it can be left.
    TreeBands* Page(CTreeDlg& dlg) {
        Show(dlg, QStringLiteral("Bands"));
        return dlg.GetBandsPage();
    }
    static QString Text(TreeBands* page, int row, TreeBandsCol column) {
        const PropertyGridRow* record = page->GetGrid()->GetRowItem(row);
        if (!record || size_t(column) >= record->m_cells.size())
            return QStringLiteral("<none>");
        IPropertyItem* item = record->m_cells[size_t(column)];
        if (auto* text = dynamic_cast<CEditTextProperty*>(item))
            return text->GetText();
        if (auto* fixed = dynamic_cast<CStaticProperty*>(item))
            return fixed->m_text;
        if (auto* choice = dynamic_cast<CComboTextDataProperty*>(item))
            return choice->GetValueText();
        // QString::number drops trailing zeros, so a minimum of 100.0 reads "100".
        if (auto* number = dynamic_cast<CEditDblProperty*>(item))
            return QString::number(number->GetValue());
        if (auto* box = dynamic_cast<CCheckBoxProperty*>(item))
            return box->m_checked ? QStringLiteral("x") : QStringLiteral("-");
        return QStringLiteral("?");
    }
    // Keeps the grid's own row order, so comparing the list checks the sorting as well as the
    // content.
    static QStringList Names(TreeBands* page) {
        QStringList names;
        for (int i = 0; i < page->GetGrid()->GetItemCount(); ++i)
            names << Text(page, i, ColName);
        return names;
    }
    // Exact and case-sensitive; gives -1 when no row carries the name.
    static int RowOf(TreeBands* page, const char* name) {
        return int(Names(page).indexOf(QString::fromUtf8(name)));
    }
    // Clicks the row where no editor opens.
    static void ClickRow(TreeBands* page, int row, Qt::KeyboardModifiers modifiers = {}) {
        // With ControlModifier the row joins the rows already selected; without it the click
        // starts a new selection.
        gridtest::ClickCell(page->GetGrid(), row, ColInherited, modifiers);
        gridtest::Settle();
    }
    // Gives the names in stored order, which can differ from the grid's order. Called after Reopen
    // it shows what reached the plant file, not what the dialog left in memory.
    QStringList StoredOwnNames(const char* branch) {
        std::vector<std::unique_ptr<BandXml>> bands;
        B(branch)->GetBands(bands, true);
        QStringList names;
        for (const auto& band : bands)
            names << band->name;
        return names;
    }
};

TEST_F(TreeBandsTest, OwnAndInheritedRowsAreSortedByCodeUnitsAndShowTheirOwner) {
    GiveBands("Site", {{"gamma", 1, 2}});
    // The fourth value is the ignore flag: Beta is an own band that is switched off, so its box is
    // expected to be unticked. "B" (0x42) sorts before "a" (0x61), which puts Beta in row 0 and
    // alpha in row 1.
    GiveBands("Fan", {{"alpha", 10, 20}, {"Beta", 30, 40, 1}});
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        ASSERT_NE(page, nullptr);
        // Capitals first; an own band that is switched off is listed, unticked.
        EXPECT_EQ(Names(page), QStringList({"Beta", "alpha", "gamma"}));
        EXPECT_EQ(Text(page, 0, ColUse), "-");
        EXPECT_EQ(Text(page, 1, ColUse), "x");
        EXPECT_EQ(Text(page, 1, ColInherited), "");
        // The last column is empty for an own band and holds the owner's path for an inherited
        // one; this is how a user tells the two apart.
        EXPECT_EQ(Text(page, 2, ColInherited), GetTreeItemPath(B("Site"), true));
        EXPECT_EQ(Text(page, 1, ColDetect), "RMS");
        EXPECT_EQ(Text(page, 1, ColUnit), "Hz");
        // Own rows are enabled and inherited ones are not, yet the box of an inherited row still
        // reacts to a click, as TheIgnoredListFollowsTheBoxesOfInheritedBands shows.
        EXPECT_EQ(page->GetGrid()->GetRowItem(1)->m_enabled, 1);
        EXPECT_EQ(page->GetGrid()->GetRowItem(2)->m_enabled, 0);
        EXPECT_FALSE(modaltest::Item<QPushButton>(page, TreeBands::IDC_DELETE)->isEnabled());
        SavePicture(&dlg, QStringLiteral("tree-bands"), true);
        PressCancel(dlg);
    });
}

TEST_F(TreeBandsTest, AnOwnBandWithABadRangeKeepsThePageAndStopsOk) {
    // The grid's cells hold values in 0 to 9000000, so a stored negative range shows as 0 to 0.
    const struct {
        // One message covers the whole page, with a line per bad band in grid order. In the third
        // case Hi comes before Neg although it is stored after it, and Ok with 1 to 2 adds no
        // line. Neg reads "equal", not "higher", because -5 and -10 have both become 0 by then.
        std::vector<BandSpec> bands;
        QString lines;
    } cases[] = {
        {{{"Eq", 100, 100}}, "Eq - minimum is equal to the maximum\n"},
        {{{"Hi", 200, 100}}, "Hi - minimum is higher than maximum\n"},
        {{{"Neg", -5, -10}, {"Hi", 200, 100}, {"Ok", 1, 2}},
         "Hi - minimum is higher than maximum\nNeg - minimum is equal to the maximum\n"},
    };
    for (const auto& c : cases) {
        GiveBands("Fan", c.bands);
        BoxSeen onLeave, onOk;
        const int result = Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            TreeBands* page = Page(dlg);
            // The answer is set up before the call that opens the box, because a modal box holds
            // up the caller until it is answered.
            modaltest::AnswerNextBox(onLeave, &dlg);
            EXPECT_FALSE(dlg.GetTabCtrl()->CanLeaveCurrentPage());
            gridtest::Settle();
            // Leaving the tab and pressing OK are checked separately: both have to show the same
            // text, and OK has to keep the dialog open on this page.
            modaltest::AnswerNextBox(onOk, &dlg);
            PressOk(dlg);
            gridtest::Settle();
            EXPECT_TRUE(dlg.isVisible()) << c.lines.toStdString();
            EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPage(), page);
            PressCancel(dlg);
        });
        // IDCANCEL proves that it was the later Cancel that closed the dialog, not the OK before
        // it.
        EXPECT_EQ(result, platform::ui::IDCANCEL);
        EXPECT_EQ(onLeave.text, c.lines);
        EXPECT_EQ(onLeave.caption, "Warning");
        EXPECT_EQ(onLeave.icon, QMessageBox::Warning);
        EXPECT_EQ(onOk.text, c.lines);
    }
    // Inherited bands are not checked.
    GiveBands("Site", {{"Bad", 5, 5}});
    // Clears the bad own bands left by the last case; they would stop the page from being left and
    // hide what is checked here.
    GiveBands("Fan", {});
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        Page(dlg);
        EXPECT_TRUE(dlg.GetTabCtrl()->CanLeaveCurrentPage());
        PressCancel(dlg);
    });
}

TEST_F(TreeBandsTest, AddProposesTheNextNumberAndPlacesTheBandByItsLowerCaseName) {
    // The proposal is the highest number in use plus one: 7 gives "Band 8", where counting the two
    // bands would give "Band 3".
    GiveBands("Fan", {{"Band 1"}, {"Band 7"}});
    QString offered;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        AnswerText(&offered, "Band 8", nullptr, &dlg);
        page->OnAdd();
        PressCancel(dlg);
    });
    EXPECT_EQ(offered, "Band 8");

    GiveBands("Fan", {{"Beta"}, {"gamma"}});
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        AnswerText(nullptr, "alpha", nullptr, &dlg);
        QTest::mouseClick(modaltest::Item<QPushButton>(page, TreeBands::IDC_ADD), Qt::LeftButton);
        gridtest::Settle();
        // An added band is placed by lower-case comparison, so alpha goes before Beta. When the
        // page is filled, code units decide and Beta would come first.
        EXPECT_EQ(Names(page), QStringList({"alpha", "Beta", "gamma"}));
        // The new row is selected, which is what enables the Delete button checked below.
        EXPECT_EQ(page->GetGrid()->GetSelectedRowsInView(), std::vector<int>{0});
        // A new band starts with the range 100 to 200. These numbers come from the page; the
        // defaults of BandSpec play no part in this row.
        EXPECT_EQ(Text(page, 0, ColMin), "100");
        EXPECT_EQ(Text(page, 0, ColMax), "200");
        EXPECT_TRUE(modaltest::Item<QPushButton>(page, TreeBands::IDC_DELETE)->isEnabled());
        // Cancel of the add dialog adds nothing.
        AnswerText(nullptr, nullptr, nullptr, &dlg);
        page->OnAdd();
        EXPECT_EQ(page->GetGrid()->GetItemCount(), 3);
        PressOk(dlg);
    });
    Reopen();
    EXPECT_EQ(StoredOwnNames("Fan"), QStringList({"alpha", "Beta", "gamma"}));
    // A change confirmed with OK makes the host refresh its severity icons once;
    // OkWithoutChangesOrAfterSortingReportsNoChange expects 0.
    EXPECT_EQ(m_Host.Count(QStringLiteral("UpdateTabSeverityIcons")), 1);
}

TEST_F(TreeBandsTest, DeleteAndInsertTakeOnlySelectedOwnRows) {
    GiveBands("Site", {{"Inherited"}});
    GiveBands("Fan", {{"Own A"}, {"Own B"}});
    const struct {
        const char* what;
        std::vector<const char*> select;
        // Delete and Insert both remove the selected own rows.
        Qt::Key key;
        QStringList left;
    } cases[] = {
        {"own and inherited, Delete", {"Inherited", "Own A"}, Qt::Key_Delete, {"Inherited", "Own B"}},
        {"own, Insert", {"Own B"}, Qt::Key_Insert, {"Inherited", "Own A"}},
        {"inherited only", {"Inherited"}, Qt::Key_Delete, {"Inherited", "Own A", "Own B"}},
    };
    for (const auto& c : cases) {
        // Each case ends with Cancel, so the next one starts again from the same three stored
        // bands.
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            TreeBands* page = Page(dlg);
            Qt::KeyboardModifiers modifiers = {};
            for (const char* name : c.select) {
                ClickRow(page, RowOf(page, name), modifiers);
                // The first click starts the selection and later ones extend it with Ctrl; without
                // this the mixed case would end up with one selected row.
                modifiers = Qt::ControlModifier;
            }
            QTest::keyClick(page->GetGrid(), c.key);
            gridtest::Settle();
            // The dialog is still the active modal widget, so neither a question nor a warning was
            // opened, not even for the inherited row that stays.
            EXPECT_EQ(QApplication::activeModalWidget(), &dlg) << c.what;
            EXPECT_EQ(Names(page), c.left) << c.what;
            // The selection is dropped even when nothing was removed, as in the inherited-only
            // case.
            EXPECT_TRUE(page->GetGrid()->GetSelectedRowsInView().empty()) << c.what;
            PressCancel(dlg);
        });
    }
}

TEST_F(TreeBandsTest, ABandThatAPackBelowUsesCanNeitherBeSwitchedOffNorDeleted) {
    const QStringList guids = GiveBands("Fan", {{"Used"}, {"Free"}});
    // The guids come back in the order of the specs, so guids[0] is Used, although the grid lists
    // Free first and shows Used in row 1.
    CDataCell* cell = CellWithPack("P1", QStringLiteral("Spec"), guids[0]);
    const QString cellPath = GetTreeItemPath(cell, true);
    BoxSeen onUncheck, onDelete;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        ASSERT_EQ(Names(page), QStringList({"Free", "Used"}));
        modaltest::AnswerNextBox(onUncheck, &dlg);
        gridtest::ClickCell(page->GetGrid(), 1, ColUse);
        gridtest::Settle();
        // The refused click leaves the box ticked.
        EXPECT_EQ(Text(page, 1, ColUse), "x");
        // Free and Used are selected together to show that the refusal works per band: Free is
        // deleted, while Used stays and is named in the warning.
        ClickRow(page, 0);
        ClickRow(page, 1, Qt::ControlModifier);
        modaltest::AnswerNextBox(onDelete, &dlg);
        QTest::mouseClick(modaltest::Item<QPushButton>(page, TreeBands::IDC_DELETE), Qt::LeftButton);
        gridtest::Settle();
        EXPECT_EQ(Names(page), QStringList({"Used"}));
        PressOk(dlg);
    });
    EXPECT_EQ(onUncheck.text,
              "Can not uncheck this band because it is used in following Limits Packs:\n" + cellPath);
    EXPECT_EQ(onUncheck.caption, "Warning");
    EXPECT_EQ(onUncheck.icon, QMessageBox::Warning);
    EXPECT_EQ(onDelete.text, g_strBands.Msg_CantDelBndIsUsed + "Used -> " + cellPath);
    EXPECT_EQ(onDelete.icon, QMessageBox::Warning);
    Reopen();
    EXPECT_EQ(StoredOwnNames("Fan"), QStringList({"Used"}));
}

TEST_F(TreeBandsTest, TheIgnoredListFollowsTheBoxesOfInheritedBands) {
    const QStringList inherited = GiveBands("Site", {{"Up"}, {"Down"}});
    GiveBands("Fan", {{"Own"}});
    const struct {
        // The steps build on each other: the first stores Down as ignored, and the second opens
        // that stored state and clicks the same box again.
        const char* step;
        // The list holds the band's guid followed by a semicolon; inherited[1] is Down, which the
        // grid shows in row 0. With nothing ignored the string is empty.
        QString ignored;
    } steps[] = {{"off", inherited[1] + ";"}, {"on again", QString()}};
    for (const auto& step : steps) {
        // Starts at -1 so that a callback that never ran cannot pass for zero re-evaluations.
        int runs = -1;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            TreeBands* page = Page(dlg);
            ASSERT_EQ(Names(page), QStringList({"Down", "Own", "Up"}));
            gridtest::ClickCell(page->GetGrid(), 0, ColUse);
            gridtest::Settle();
            PressOk(dlg);
            runs = dlg.GetReevaluationRuns();
        });
        EXPECT_EQ(runs, 0) << step.step;
        Reopen();
        EXPECT_EQ(B("Fan")->GetIgnoredInheritedBands(), step.ignored) << step.step;
        EXPECT_EQ(StoredOwnNames("Fan"), QStringList({"Own"})) << step.step;
    }
}

TEST_F(TreeBandsTest, OkWithoutChangesOrAfterSortingReportsNoChange) {
    // Stored out of name order: the grid sorts them, and that is no change.
    GiveBands("Fan", {{"zeta", 1, 2}, {"Alpha", 3, 4}});
    // "stale" matches no band in the grid, so it disappears when the list is rebuilt from the rows
    // on OK.
    B("Fan")->SetIgnoredInheritedBands(QStringLiteral("stale;"));
    ASSERT_TRUE(m_Db->StoreBranch(B("Fan")));
    // Both flags start as true, so the false expected of each has to come from Apply.
    bool changed = true;
    bool applied = true;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        EXPECT_EQ(Names(page), QStringList({"Alpha", "zeta"}));
        applied = page->Apply(changed);
        PressOk(dlg);
        EXPECT_EQ(dlg.GetReevaluationRuns(), 0);
    });
    EXPECT_FALSE(applied);
    EXPECT_FALSE(changed);
    EXPECT_EQ(m_Host.Count(QStringLiteral("UpdateTabSeverityIcons")), 0);
    Reopen();
    // The ignored list is written again, from the grid.
    EXPECT_EQ(B("Fan")->GetIgnoredInheritedBands(), "");
    // The stored order is still zeta, Alpha: sorting in the grid does not rewrite the bands.
    EXPECT_EQ(StoredOwnNames("Fan"), QStringList({"zeta", "Alpha"}));
}

TEST_F(TreeBandsTest, ADoubleClickRenamesTheFirstSelectedOwnRowOnly) {
    GiveBands("Site", {{"Base"}});
    GiveBands("Fan", {{"Mine"}, {"Other"}});
    QString offered, caption;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        TreeBands* page = Page(dlg);
        ASSERT_EQ(Names(page), QStringList({"Base", "Mine", "Other"}));
        // An inherited row: nothing opens.
        QTest::mouseDClick(page->GetGrid()->viewport(), Qt::LeftButton, {},
                           gridtest::CentreOf(gridtest::Cell(page->GetGrid(), 0, ColInherited)));
        gridtest::Settle();
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        // Own rows: the first selected one is renamed; Cancel keeps its name.
        ClickRow(page, 1);
        ClickRow(page, 2, Qt::ControlModifier);
        AnswerText(&offered, nullptr, &caption, &dlg);
        // Row 2 is passed but Mine in row 1 is offered: the selection decides which band is
        // renamed, not the row that was double-clicked.
        page->OnDoubleClickRow(2);
        EXPECT_EQ(offered, "Mine");
        EXPECT_EQ(caption, "Change Name");
        EXPECT_EQ(Names(page), QStringList({"Base", "Mine", "Other"}));
        AnswerText(nullptr, "Renamed", nullptr, &dlg);
        page->OnDoubleClickRow(2);
        // Renaming does not sort again. "Renamed" stays in row 1 ahead of "Other", and the stored
        // order below agrees.
        EXPECT_EQ(Names(page), QStringList({"Base", "Renamed", "Other"}));
        PressOk(dlg);
    });
    Reopen();
    EXPECT_EQ(StoredOwnNames("Fan"), QStringList({"Renamed", "Other"}));
}

} // namespace
