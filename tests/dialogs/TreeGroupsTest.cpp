// The Point Groups tab of the tree-item dialog on a real plant file: the list of a machine's
// groups with the points of the selected one, deleting, renaming and reordering, driven
// through the page's buttons and the prompts; what OK and Cancel leave read back after
// reopening.
#include "tests/dialogs/TreeBandsTestSupport.h"

#include "core/texts/StrCommon.h"
#include "dialogs/tree/TreeGroupsDlg.h"

#include <QLabel>
#include <QListWidget>

using namespace treetest;
using modaltest::BoxSeen;

namespace {

// Works the page as a user would, through list clicks, buttons and prompts, and reads the results
// back from the same widgets.
class TreeGroupsTest : public TreePagesFixture {
protected:
    CTreeGroupsDlg* Page(CTreeDlg& dlg) {
        Show(dlg, QStringLiteral("Point Groups"));
        return dlg.GetGroupsPage();
    }
    // Gives the texts from top to bottom, so comparing them checks the order as well as the names.
    static QStringList Rows(CTreeGroupsDlg* page) {
        QStringList rows;
        for (int i = 0; i < page->GetList()->count(); ++i)
            rows << page->GetList()->item(i)->text();
        return rows;
    }
    // Returns -1 when nothing is selected, which is the expected state once the last group is
    // deleted.
    static int Selected(CTreeGroupsDlg* page) {
        const auto items = page->GetList()->selectedItems();
        return items.isEmpty() ? -1 : page->GetList()->row(items.front());
    }
    static QPushButton* Button(CTreeGroupsDlg* page, int id) {
        return modaltest::Item<QPushButton>(page, id);
    }
    // Prompts and questions open inside the click, so their answers must be set up before this is
    // called.
    static void Click(CTreeGroupsDlg* page, int id) {
        QTest::mouseClick(Button(page, id), Qt::LeftButton);
        gridtest::Settle();
    }
    static void ClickRow(CTreeGroupsDlg* page, int row) {
        QListWidget* list = page->GetList();
        // The click goes to the viewport because visualItemRect is given in its coordinates, not
        // in those of the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        gridtest::Settle();
    }
};

TEST_F(TreeGroupsTest, AMachineWithoutGroupsShowsNothingAndDisablesUpAndDown) {
    Run({B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CTreeGroupsDlg* page = Page(dlg);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPage(), page);
        // An empty list has no row to move, so the points text is blank and both arrows are off.
        EXPECT_EQ(page->GetList()->count(), 0);
        EXPECT_EQ(page->GetPointsText()->text(), "");
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_UP)->isEnabled());
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_DOWN)->isEnabled());
        PressCancel(dlg);
    });
    // A plain branch has no groups tab.
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
        EXPECT_FALSE(dlg.GetTabCtrl()->HasPage(dlg.GetGroupsPage()));
        PressCancel(dlg);
    });
}

TEST_F(TreeGroupsTest, ThePointsOfTheSelectedGroupShowByNameOrRelativePath) {
    GiveGroups("Fan", {{"Front", {"P1", "Deep", "P2"}}, {"Rear", {"P3"}}});
    // A point id that the tree does not hold is left out.
    {
        // GetGroupsCopy hands out a copy, so the added point takes effect only once it is put back
        // with SetGroups.
        std::unique_ptr<GroupsXml> groups = B("Fan")->GetGroupsCopy();
        groups->GroupVect.GetAt(0)->MPoints.Add(new SDS_INT(99999));
        B("Fan")->SetGroups(*groups);
    }
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeGroupsDlg* page = Page(dlg);
        EXPECT_EQ(Rows(page), QStringList({"Front", "Rear"}));
        EXPECT_EQ(Selected(page), 0);
        // P1 and P2 lie directly under Fan and show by name; Deep lies under Side and shows the
        // path from the machine. Each point ends its line, and the unknown id 99999 leaves no
        // blank line behind.
        EXPECT_EQ(page->GetPointsText()->text(), "P1\nSide\\Deep\nP2\n");
        // With two groups the first row can only go down; after the click on row 1 it is the other
        // way round.
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_UP)->isEnabled());
        EXPECT_TRUE(Button(page, CTreeGroupsDlg::IDC_DOWN)->isEnabled());
        SavePicture(&dlg, QStringLiteral("tree-groups"), true);
        ClickRow(page, 1);
        EXPECT_EQ(page->GetPointsText()->text(), "P3\n");
        EXPECT_TRUE(Button(page, CTreeGroupsDlg::IDC_UP)->isEnabled());
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_DOWN)->isEnabled());
        PressCancel(dlg);
    });
}

TEST_F(TreeGroupsTest, DeletingSelectsTheRowNowInPlaceOrTheNewLast) {
    const struct {
        std::vector<const char*> groups;
        int row;
        QStringList left;
        int selected;
    } cases[] = {
        {{"Only"}, 0, {}, -1},
        {{"A", "B", "C"}, 2, {"A", "B"}, 1},
        {{"A", "B", "C"}, 0, {"B", "C"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<const char*, std::vector<const char*>>> spec;
        for (const char* name : c.groups)
            spec.push_back({name, {"P1"}});
        // Gives Fan the groups of this case, so that no case depends on what the one before it
        // left.
        GiveGroups("Fan", spec);
        BoxSeen seen;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CTreeGroupsDlg* page = Page(dlg);
            ClickRow(page, c.row);
            modaltest::AnswerNextBox(seen, &dlg, QMessageBox::Yes);
            Click(page, CTreeGroupsDlg::IDC_DELETE);
            EXPECT_EQ(Rows(page), c.left);
            EXPECT_EQ(Selected(page), c.selected);
            // With no group left, the points of the deleted one must not stay on show.
            if (c.selected < 0) {
                EXPECT_EQ(page->GetPointsText()->text(), "");
            }
            PressOk(dlg);
        });
        // The question must name the group that was clicked. In the second case row 2 of A, B, C
        // is C.
        EXPECT_EQ(seen.text,
                  QStringLiteral("Do you really want to delete group '%1'?").arg(c.groups[size_t(c.row)]));
        EXPECT_EQ(seen.caption, "Confirm");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        Reopen();
        EXPECT_EQ(GroupNames("Fan"), c.left);
    }
}

// Uses one dialog run for both halves: first a refused deletion, then two accepted ones that
// Cancel has to undo.
TEST_F(TreeGroupsTest, NoKeepsTheGroupAndCancelAfterDeletionsLeavesTheStoredGroups) {
    GiveGroups("Fan", {{"A", {"P1"}}, {"B", {"P2"}}});
    const int result = Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeGroupsDlg* page = Page(dlg);
        BoxSeen no;
        modaltest::AnswerNextBox(no, &dlg, QMessageBox::No);
        Click(page, CTreeGroupsDlg::IDC_DELETE);
        EXPECT_TRUE(no.shown);
        EXPECT_EQ(Rows(page), QStringList({"A", "B"}));
        // No row is clicked in between: the first row is selected on opening, A is deleted from
        // it, B takes its place and is deleted next.
        for (int i = 0; i < 2; ++i) {
            BoxSeen yes;
            modaltest::AnswerNextBox(yes, &dlg, QMessageBox::Yes);
            Click(page, CTreeGroupsDlg::IDC_DELETE);
        }
        EXPECT_EQ(Rows(page), QStringList());
        // Escape inside the page cancels the whole dialog.
        QTest::keyClick(page->GetList(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, platform::ui::IDCANCEL);
    // Checked before reopening too: the page must not have changed the groups of the branch in
    // memory, only its own working state.
    EXPECT_EQ(GroupNames("Fan"), QStringList({"A", "B"}));
    Reopen();
    EXPECT_EQ(GroupNames("Fan"), QStringList({"A", "B"}));
}

TEST_F(TreeGroupsTest, UpAndDownReorderTheGroupsThatOkStores) {
    GiveGroups("Fan", {{"A", {"P1"}}, {"B", {"P2"}}, {"C", {"P3"}}});
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeGroupsDlg* page = Page(dlg);
        ClickRow(page, 2);
        Click(page, CTreeGroupsDlg::IDC_UP);
        EXPECT_EQ(Rows(page), QStringList({"A", "C", "B"}));
        // The selection travels with the moved group, so a second click on Up moves C again and
        // brings it from row 1 to row 0.
        EXPECT_EQ(Selected(page), 1);
        EXPECT_EQ(page->GetPointsText()->text(), "P3\n");
        Click(page, CTreeGroupsDlg::IDC_UP);
        EXPECT_EQ(Rows(page), QStringList({"C", "A", "B"}));
        // C has reached the top, so the arrow that brought it there must switch off; the same is
        // checked for Down with A at the bottom.
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_UP)->isEnabled());
        ClickRow(page, 1);
        Click(page, CTreeGroupsDlg::IDC_DOWN);
        EXPECT_EQ(Rows(page), QStringList({"C", "B", "A"}));
        EXPECT_EQ(Selected(page), 2);
        EXPECT_FALSE(Button(page, CTreeGroupsDlg::IDC_DOWN)->isEnabled());
        PressOk(dlg);
    });
    Reopen();
    EXPECT_EQ(GroupNames("Fan"), QStringList({"C", "B", "A"}));
    // The members went with their groups.
    std::unique_ptr<GroupsXml> groups = B("Fan")->GetGroupsCopy();
    // C was given P3 alone and is now first, so the first member of the first group must be P3's
    // id. Names that moved without their points would fail here.
    EXPECT_EQ(groups->GroupVect.GetAt(0)->MPoints.GetAt(0)->iVal, m_BranchIds.at("P3"));
}

TEST_F(TreeGroupsTest, RenameRefusesAnotherGroupsNameAndAnEmptyOneAndAsksAgain) {
    GiveGroups("Fan", {{"A", {"P1"}}, {"B", {"P2"}}});
    // Collects the text each prompt opens with, in order, to show what the page offers for
    // editing.
    QStringList offered;
    QString caption;
    BoxSeen invalid;
    // Starts as true so that the check after the run fails if the step that reads the button is
    // never reached.
    bool okWhileEmpty = true;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeGroupsDlg* page = Page(dlg);
        // Its own name: no message and no change.
        {
            modaltest::ModalSteps steps({[&](QWidget* modal) {
                caption = modal->windowTitle();
                auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
                offered << edit->text();
                modaltest::PressOk(modal);
            }});
            Click(page, CTreeGroupsDlg::IDC_RENAME);
            EXPECT_EQ(steps.done, 1u);
            // After the one prompt the tree dialog is the active modal window again, so no message
            // followed the unchanged name.
            EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        }
        // Another group's name: refused, and asked again with the entered text; an empty name
        // cannot be given (OK is disabled); then a new name is taken.
        const auto answer = [&](const char* text) {
            // The text is captured by value because the returned handler is used after this call
            // has ended; the list of offered texts is shared by reference.
            return [&, text](QWidget* modal) {
                auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
                offered << edit->text();
                edit->setText(QString::fromUtf8(text));
                modaltest::PressOk(modal);
            };
        };
        const auto seeBox = [](BoxSeen& seen) {
            return [&seen](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                seen.shown = true;
                seen.text = box->text();
                seen.caption = box->windowTitle();
                seen.icon = box->icon();
                // The box has to be closed from within the step, otherwise the page would stay in
                // it and never ask again.
                box->buttons().front()->click();
            };
        };
        const auto emptyThenNew = [&](QWidget* modal) {
            auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
            offered << edit->text();
            edit->clear();
            // A letter is typed and taken back so that the field becomes empty through key input,
            // not only through clear().
            QTest::keyClicks(edit, QStringLiteral("x"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            okWhileEmpty = modaltest::Item<QPushButton>(modal, platform::ui::IDOK)->isEnabled();
            // The shared step records the field once more, now empty, before it enters the new
            // name. This accounts for the last entry in the list of offered texts.
            answer("Renamed")(modal);
        };
        {
            // Three windows in a fixed order: the prompt answered with B, the refusal, and the
            // prompt that follows it. The count below shows that none was left out.
            modaltest::ModalSteps steps({answer("B"), seeBox(invalid), emptyThenNew});
            Click(page, CTreeGroupsDlg::IDC_RENAME);
            EXPECT_EQ(steps.done, 3u);
        }
        EXPECT_EQ(Rows(page), QStringList({"Renamed", "B"}));
        EXPECT_EQ(Selected(page), 0);
        PressOk(dlg);
    });
    EXPECT_EQ(caption, "Point Groups");
    // The first A is from the unchanged rename and the second from the next attempt. B is the
    // refused text offered again, and the blank is the field after it was emptied.
    EXPECT_EQ(offered, QStringList({"A", "A", "B", ""}));
    EXPECT_FALSE(okWhileEmpty);
    EXPECT_EQ(invalid.text, "Invalid value");
    EXPECT_EQ(invalid.caption, g_strCommon.Title);
    EXPECT_EQ(invalid.icon, QMessageBox::Critical);
    Reopen();
    // Only the name changes: the group keeps its place before B in the file as well.
    EXPECT_EQ(GroupNames("Fan"), QStringList({"Renamed", "B"}));
}

} // namespace
