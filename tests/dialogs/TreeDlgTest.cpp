// The tree-item dialog driven through its controls on a real plant file: names, kinds, the
// page layout and start page, the refusals, the new branch's sensors and what Cancel leaves.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "controls/FloatingEditors.h"
#include "controls/ImagePreview.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropLB.h"
#include "controls/PropertyGridCtrl.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"
#include "dialogs/tree/TreeSpeedDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// Box 1014 is the machine box, 1015 the point box and 1016 the running box, as the tests below
// read them.
QCheckBox* TreeDlgCheck(CTreeDlg& dlg, int id) {
    return modaltest::Item<QCheckBox>(&dlg, id);
}
// Ids 1042, 1043 and 1044 are the one-, two- and three-dimensional choices, so 1042 + d gives the
// box for d + 1 axes.
QRadioButton* Radio(CTreeDlg& dlg, int id) {
    return modaltest::Item<QRadioButton>(&dlg, id);
}
// With several items of different names the field reads "---", and leaving that text in place
// keeps each item's own name.
QLineEdit* NameEdit(CTreeDlg& dlg) {
    return modaltest::Item<QLineEdit>(&dlg, 1013);
}

// Read from the tab bar in its own order, so comparing two lists checks the order of the pages as
// well as their presence.
QStringList TreeDlgTabTitles(CTreeDlg& dlg) {
    QStringList titles;
    QTabBar* bar = dlg.GetTabCtrl()->GetTabBar();
    for (int i = 0; i < bar->count(); ++i)
        titles << bar->tabText(i);
    return titles;
}

void TreeDlgClick(QWidget* button) {
    modaltest::ClickIndicator(button);
}

// The click is delivered before mouseClick returns, so a test can read what OK did on the next
// line. A box that OK opens modally must therefore have its answer arranged before this call.
void TreeDlgPressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
}
void TreeDlgPressCancel(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDCANCEL), Qt::LeftButton);
}

// OK pressed while a message box is expected: the box is answered and recorded.
BoxSeen OkWithBox(CTreeDlg& dlg) {
    BoxSeen seen;
    // Set up before the click, because a modal box holds the click until someone answers it. When
    // OK brings no box, seen.shown stays false, which the tests use to tell an accepted OK from a
    // refused one.
    modaltest::AnswerNextBox(seen, &dlg);
    TreeDlgPressOk(dlg);
    return seen;
}

} // namespace

namespace {

// Types the text into the value cell of the speed page's row and presses Enter, as the user
// does; returns once the cell's editor has closed.
void TypeSpeedRow(CTreeDlg& dlg, const QString& label, const QString& text) {
    // The row is looked up and edited on the speed page, so that page is brought to the front
    // first.
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Speed"));
    CPropLB* list = dlg.GetSpeedPage()->GetList();
    // A widget gets the keyboard focus only while its window is active, so the cell editor is
    // opened after the dialog has become active.
    dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const int row = list->FindRow(label);
    // An ASSERT leaves only this function, not the test that called it; the test then goes on with
    // the speed unchanged and meets its own checks.
    ASSERT_GE(row, 0) << label.toStdString();
    list->BeginEditCell(row, 1);
    // Column 1 of the row is the value cell, and its property is the first entry of the row's
    // editors.
    CProp* prop = list->Rows()[size_t(row)]->editors[0];
    QWidget* editor = nullptr;
    // The value cell may be a combo or a plain edit field. Each has its own call to set the text,
    // and a property of neither kind leaves editor null and ends the function at the check below.
    if (auto* combo = dynamic_cast<CPropCombo*>(prop)) {
        ASSERT_NE(combo->Editor(), nullptr);
        combo->Editor()->setEditText(text);
        editor = combo->Editor();
    } else if (auto* edit = dynamic_cast<CPropEdit*>(prop)) {
        ASSERT_NE(edit->Editor(), nullptr);
        edit->Editor()->setText(text);
        editor = edit->Editor();
    }
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor can close some time after the key press, so this polls for up to three seconds
    // until the property has no editor. Pressing OK earlier could meet a cell that is still being
    // edited.
    EXPECT_TRUE(QTest::qWaitFor(
        [prop] {
            if (auto* combo = dynamic_cast<CPropCombo*>(prop))
                return combo->Editor() == nullptr;
            // The static cast holds because a property that is neither a combo nor an edit has
            // already left the function at the null check on editor.
            return static_cast<CPropEdit*>(prop)->Editor() == nullptr;
        },
        3000));
}

} // namespace

class TreeDlgTest : public TreeDlgFixture {};

TEST_F(TreeDlgTest, SeveralItemsShareATypedNameAndKeepTheirOwnOnTheDefault) {
    struct Case {
        QString typed; // null: left on "---"
        QStringList expected;
    };
    // The first case types nothing, so P1 and Q1 must keep their two different names; the second
    // types one name, which both items must then carry.
    const Case cases[] = {{QString(), {"P1", "Q1"}}, {QStringLiteral("Bearing"), {"Bearing", "Bearing"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString shown;
        EXPECT_EQ(Run({B("P1"), B("Q1")}, 0,
                      [&](CTreeDlg& dlg) {
                          shown = NameEdit(dlg)->text();
                          // The test is for null, not for empty: an empty but non-null string
                          // would count as typed and clear the field.
                          if (!c.typed.isNull())
                              NameEdit(dlg)->setText(c.typed);
                          TreeDlgPressOk(dlg);
                      }),
                  IDOK);
        EXPECT_EQ(shown, QStringLiteral("---"));
        // The names are compared after Reopen, with the items looked up again, so the check does
        // not rest on the objects the dialog edited.
        Reopen();
        EXPECT_EQ(QStringList({B("P1")->GetName(), B("Q1")->GetName()}), c.expected);
        // Back to the plant's names for the next case.
        B("P1")->SetName(QStringLiteral("P1"));
        B("Q1")->SetName(QStringLiteral("Q1"));
        ASSERT_TRUE(m_Db->StoreBranch(B("P1")) && m_Db->StoreBranch(B("Q1")));
    }
}

TEST_F(TreeDlgTest, ItemsOfDifferentKindsShowIndeterminateBoxesAndKeepTheirTypes) {
    // No valid minimum speed anywhere: the speed page shows "< None >" and its save writes the
    // default into every item, which shows that the pages are saved for mixed kinds too.
    for (const char* name : {"Fan", "P2", "Hall"}) {
        // The zero is stored as well as set, so the dialog and the later Reopen both start from an
        // item without a valid minimum speed.
        ASSERT_TRUE(B(name)->SetMinSpeedHz(0));
        ASSERT_TRUE(m_Db->StoreBranch(B(name)));
    }
    int32_t kind = 0;
    Qt::CheckState machine{}, point{};
    // Entry d belongs to radio 1042 + d. Only entry 1 is expected to be set, because P2 is the one
    // point in the selection and it has two axes.
    bool dims[3] = {};
    EXPECT_EQ(Run({B("Fan"), B("P2"), B("Hall")}, 0,
                  [&](CTreeDlg& dlg) {
                      kind = dlg.GetKind();
                      machine = TreeDlgCheck(dlg, 1014)->checkState();
                      point = TreeDlgCheck(dlg, 1015)->checkState();
                      for (int d = 0; d < 3; ++d)
                          dims[d] = Radio(dlg, 1042 + d)->isChecked();
                      TreeDlgPressOk(dlg);
                  }),
              IDOK);
    EXPECT_EQ(kind, CTreeDlg::KIND_VARIOUS);
    EXPECT_EQ(machine, Qt::PartiallyChecked);
    EXPECT_EQ(point, Qt::PartiallyChecked);
    EXPECT_FALSE(dims[0]);
    EXPECT_TRUE(dims[1]);
    EXPECT_FALSE(dims[2]);
    Reopen();
    EXPECT_EQ(B("Fan")->GetType(), BRANCH_MACHINE);
    EXPECT_EQ(B("P2")->GetType(), BRANCH_POINT_2D);
    EXPECT_EQ(B("Hall")->GetType(), BRANCH_GENERAL);
    // Each item must now hold 0.5, the default of the speed page, in place of the 0 stored at the
    // start; a kind that the save skipped would still show 0.
    for (const char* name : {"Fan", "P2", "Hall"})
        EXPECT_EQ(B(name)->GetMinSpeedHz(), 0.5) << name;
}

TEST_F(TreeDlgTest, UncheckingMachineMakesAPlainBranchWithThePlainBranchPicture) {
    // The machine gets a picture of its own first, so that unchecking the box has something to
    // take away.
    B("Fan")->SetIconId(m_ImageIds[1]);
    ASSERT_TRUE(m_Db->StoreBranch(B("Fan")));
    // The check state and both picture flags start at the opposite of what is expected, so a
    // callback that never ran cannot pass for a good result.
    struct Seen {
        Qt::CheckState running{};
        bool pictureBefore = false, pictureAfter = true;
        int32_t kind = 0;
        int32_t image = 0;
    } seen;
    EXPECT_EQ(Run({B("Fan")}, 0,
                  [&](CTreeDlg& dlg) {
                      seen.running = TreeDlgCheck(dlg, 1016)->checkState();
                      seen.pictureBefore = dlg.GetImageButton()->HasImage();
                      // Kind, image id and button are read right after this click and before OK,
                      // so the change has to show in the open dialog and not only in the stored
                      // item.
                      TreeDlgClick(TreeDlgCheck(dlg, 1014));
                      seen.kind = dlg.GetKind();
                      seen.image = dlg.GetImageId();
                      seen.pictureAfter = dlg.GetImageButton()->HasImage();
                      SavePicture(&dlg, QStringLiteral("tree-dialog-machine-unchecked"));
                      TreeDlgPressOk(dlg);
                  }),
              IDOK);
    EXPECT_EQ(seen.running, Qt::Checked);
    EXPECT_TRUE(seen.pictureBefore);
    EXPECT_EQ(seen.kind, BRANCH_GENERAL);
    // An image id of 0 stands for no picture, which is why the button must be empty as well.
    EXPECT_EQ(seen.image, 0);
    EXPECT_FALSE(seen.pictureAfter);
    Reopen();
    EXPECT_EQ(B("Fan")->GetType(), BRANCH_GENERAL);
    EXPECT_EQ(B("Fan")->GetIconId(), 0);
}

TEST_F(TreeDlgTest, ATwoAxisPointShowsOnlyItsSensorTabAndTheTwoDimensionalSettings) {
    QStringList before, after;
    bool page3Shown = false;
    EXPECT_EQ(Run({B("P2")}, 0,
                  [&](CTreeDlg& dlg) {
                      before = TreeDlgTabTitles(dlg);
                      // Going from two to three axes swaps the "2D" tab for "3D" and drops "2D
                      // Settings", while the other pages keep their order. The titles are read
                      // before the dialog closes.
                      TreeDlgClick(Radio(dlg, 1044));
                      after = TreeDlgTabTitles(dlg);
                      // The page may be null, so it is tested before it is passed on. HasPage then
                      // tells a page that merely exists from one that is in the tab control.
                      page3Shown = dlg.GetSensorPage(3) && dlg.GetTabCtrl()->HasPage(dlg.GetSensorPage(3));
                      TreeDlgPressCancel(dlg);
                  }),
              IDCANCEL);
    // A point of a machine also has the advisor.
    EXPECT_EQ(before, QStringList({"2D", "Speed", "Bearings", "Labels", "Bands", "2D Settings", "Other",
                                   "Advisor", "Item Image", "Gears"}));
    EXPECT_EQ(after, QStringList({"3D", "Speed", "Bearings", "Labels", "Bands", "Other", "Advisor",
                                  "Item Image", "Gears"}));
    EXPECT_TRUE(page3Shown);
}

TEST_F(TreeDlgTest, BlankNamesAreRefusedAndOnlySpacesAreTrimmed) {
    struct Case {
        QString typed;
        bool refused;
        QString stored;
    };
    // Tabs count as blank for the refusal but are not trimmed. "\t\t" is refused, while " \tHall\t
    // " loses only its two outer spaces and is stored as "\tHall\t".
    const Case cases[] = {
        {QStringLiteral("   "), true, QStringLiteral("Hall")},
        {QStringLiteral("\t\t"), true, QStringLiteral("Hall")},
        {QStringLiteral("  Hall 2  "), false, QStringLiteral("Hall 2")},
        {QStringLiteral(" \tHall\t "), false, QStringLiteral("\tHall\t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        BoxSeen box;
        bool focused = false;
        QString selected;
        const int result = Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
            NameEdit(dlg)->setText(c.typed);
            box = OkWithBox(dlg);
            // An accepted name has already closed the dialog with OK. After a refusal it is still
            // open and has to be cancelled here for Run to return.
            if (box.shown) {
                // hasFocus is true only in an active window, while focusWidget still names the
                // field when the dialog is not the active one; either will do.
                focused = NameEdit(dlg)->hasFocus() || dlg.focusWidget() == NameEdit(dlg);
                selected = NameEdit(dlg)->selectedText();
                TreeDlgPressCancel(dlg);
            }
        });
        EXPECT_EQ(box.shown, c.refused);
        if (c.refused) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(box.text, QStringLiteral("Enter the name of the tree item!"));
            EXPECT_EQ(box.caption, QStringLiteral("Error"));
            EXPECT_EQ(box.icon, QMessageBox::NoIcon);
            EXPECT_TRUE(focused);
            // The whole text is selected, blanks included, so the user's next key replaces it.
            EXPECT_EQ(selected, c.typed);
        }
        Reopen();
        EXPECT_EQ(B("Hall")->GetName(), c.stored);
        // The plant's name is put back and stored, because the refused cases expect "Hall" to be
        // what the file holds.
        B("Hall")->SetName(QStringLiteral("Hall"));
        ASSERT_TRUE(m_Db->StoreBranch(B("Hall")));
    }
}

TEST_F(TreeDlgTest, ANewBranchKeepsTheFirstTabAndItsSensorsAreWrittenUnderItsNewId) {
    // The branch knows its parent but is not yet among the parent's children and has no stored id.
    // OK has to store it first, since the sensor rows refer to it by TreeId.
    auto* point = new CBranch(m_Db.get(), B("Fan"), BRANCH_POINT_1D);
    point->SetName(QStringLiteral("New"));
    // The sensor at index 11 is the one whose sensitivity the test expects to read as 120.
    const int32_t sensor = m_SensorIds[11];
    std::vector<int> currentTabs;
    double shownSensitivity = 0;
    EXPECT_EQ(Run({point}, 0,
                  [&](CTreeDlg& dlg) {
                      currentTabs.push_back(dlg.GetTabCtrl()->GetTabBar()->currentIndex());
                      // Leaves the first tab, so the index 0 expected after the next click shows
                      // that changing the dimension brought the dialog back to it. Without this
                      // step the tab would simply not have moved.
                      dlg.GetTabCtrl()->SelectPage(1);
                      TreeDlgClick(Radio(dlg, 1043));
                      currentTabs.push_back(dlg.GetTabCtrl()->GetTabBar()->currentIndex());
                      TreeDlgClick(Radio(dlg, 1042));
                      currentTabs.push_back(dlg.GetTabCtrl()->GetTabBar()->currentIndex());
                      // The library sensor chosen in the sensor list, as the grid's combo does.
                      TreeSensorsG3Dlg* page = dlg.GetSensorPage(1);
                      ASSERT_NE(page, nullptr);
                      auto* list = dynamic_cast<CComboTextDataProperty*>(
                          page->GetGrid()->FindItemByName("SLIST_COMBO_1"));
                      ASSERT_NE(list, nullptr);
                      // Turned into size_t, a negative index becomes a huge number, so the one
                      // comparison covers both a sensor that was not found and an index past the
                      // end.
                      ASSERT_LT(size_t(list->SelectValue(sensor)), list->m_options.size());
                      page->OnItemChanged(list);
                      EXPECT_TRUE(page->GetSensitivityValue(1, shownSensitivity));
                      TreeDlgPressOk(dlg);
                  }),
              IDOK);
    EXPECT_EQ(currentTabs, std::vector<int>({0, 0, 0}));
    EXPECT_DOUBLE_EQ(shownSensitivity, 120.0);
    // A positive id exists only once OK has stored the branch, and the queries below depend on it.
    const int32_t id = point->GetId();
    ASSERT_GT(id, 0);
    B("Fan")->InsertChildSorted(point);
    Reopen();
    // TreePos counts from 1 while the array read back below counts from 0, so the row at position
    // 1 is read[0].
    EXPECT_EQ(
        SqliteTool(m_Path,
                   QStringLiteral("SELECT SensorId FROM Tbl_Tree_Sensors WHERE TreeId = %1 AND TreePos = 1;")
                       .arg(id)),
        QString::number(sensor));
    auto* stored = dynamic_cast<CBranch*>(m_Db->GetTreeRoot()->FindItem(id, TREE_ITEM_BRANCH));
    ASSERT_NE(stored, nullptr);
    ChannelSensorRec read[kChannelSensorCount];
    ASSERT_TRUE(stored->GetChannelSensors(read, true));
    EXPECT_EQ(read[0].SensorId, sensor);
    // The stored sensitivity is compared with the one the page showed before OK, which ties what
    // the user saw to what was written.
    EXPECT_DOUBLE_EQ(read[0].Sensor.K, shownSensitivity);
}

TEST_F(TreeDlgTest, ABumpTestPointLocksItsKind) {
    // Set on the object only and not stored: the dialog takes the flag from the branch it is
    // given.
    B("P1")->GetParams()->BTPoint = 1;
    QString title;
    std::vector<bool> enabled;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        title = dlg.windowTitle();
        for (int id : {1014, 1015})
            enabled.push_back(TreeDlgCheck(dlg, id)->isEnabled());
        for (int id : {1042, 1043, 1044})
            enabled.push_back(Radio(dlg, id)->isEnabled());
        TreeDlgPressCancel(dlg);
    });
    EXPECT_EQ(title, QStringLiteral("Tree Item Properties - Bump Test"));
    // Five entries: the machine and point boxes, then the three dimension radios.
    EXPECT_EQ(enabled, std::vector<bool>(5, false));
}

TEST_F(TreeDlgTest, TheStartPageFollowsTheSelectorAndTheLastTitle) {
    struct Case {
        const char* item;
        int32_t selector;
        QString lastTitle;
        QString current;
    };
    // Selector 1 puts a point on its sensor page whatever the last title was, so P3 opens on "3D"
    // and not on "Other"; Hall is no point and follows the last title. With selector 0 the last
    // title decides, and one that matches no page falls back to "1D".
    const Case cases[] = {
        {"P3", 1, QStringLiteral("Other"), QStringLiteral("3D")},
        {"Hall", 1, QStringLiteral("Other"), QStringLiteral("Other")},
        {"Hall", 0, QStringLiteral("Bands of nothing"), QStringLiteral("1D")},
        {"P3", 0, QStringLiteral("Speed"), QStringLiteral("Speed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The last title is shared by all dialogs and changes when one closes, so each case sets
        // its own.
        CTreeDlg::SetLastPageTitle(c.lastTitle);
        QString current;
        Run({B(c.item)}, c.selector, [&](CTreeDlg& dlg) {
            current = dlg.GetTabCtrl()->GetCurrentPageTitle();
            TreeDlgPressCancel(dlg);
        });
        EXPECT_EQ(current, c.current);
    }
    // Closing on "Speed" opens the next dialog there.
    CTreeDlg::SetLastPageTitle(QString());
    // The title was cleared just before, because the last case above also closed on "Speed" and
    // its leftover would make the next check pass by itself. Closing with Cancel records the page
    // too.
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Speed"));
        TreeDlgPressCancel(dlg);
    });
    EXPECT_EQ(CTreeDlg::GetLastPageTitle(), QStringLiteral("Speed"));
    QString next;
    Run({B("Q1")}, 0, [&](CTreeDlg& dlg) {
        next = dlg.GetTabCtrl()->GetCurrentPageTitle();
        TreeDlgPressCancel(dlg);
    });
    EXPECT_EQ(next, QStringLiteral("Speed"));
}

// A machine lists the sensor pages first, for the points below it; it still opens on its own
// first page, also right after a point's dialog was closed on its sensor page.
TEST_F(TreeDlgTest, AMachineOpensOnItsOwnFirstPageNotOnAPointsSensorPage) {
    Run({B("P1")}, 1, [&](CTreeDlg& dlg) { TreeDlgPressCancel(dlg); });
    ASSERT_EQ(CTreeDlg::GetLastPageTitle(), QStringLiteral("1D"));
    struct Case {
        const char* what;
        QString lastTitle;
        QString current;
    };
    // A sensor title such as "1D" or "3D", or no title at all, leads a machine to "Speed",
    // although "1D" is its first tab. Another page of the machine, such as "Properties", is kept.
    const Case cases[] = {
        {"after a point's sensor page", QStringLiteral("1D"), QStringLiteral("Speed")},
        {"at the first start", QString(), QStringLiteral("Speed")},
        {"after another 3-D point", QStringLiteral("3D"), QStringLiteral("Speed")},
        {"after a machine page", QStringLiteral("Properties"), QStringLiteral("Properties")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case the title is already the one that P1's dialog left, so it is not set
        // again; that case runs on what a real closing recorded.
        if (c.lastTitle != CTreeDlg::GetLastPageTitle())
            CTreeDlg::SetLastPageTitle(c.lastTitle);
        QString current;
        QStringList titles;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            current = dlg.GetTabCtrl()->GetCurrentPageTitle();
            titles = TreeDlgTabTitles(dlg);
            if (c.lastTitle == QStringLiteral("1D"))
                SavePicture(&dlg, QStringLiteral("tree-dialog-machine-start-page"));
            TreeDlgPressCancel(dlg);
        });
        // The sensor tab does come first, so opening on "Speed" is a choice of the dialog and not
        // the result of a missing tab. value(0) gives an empty string for an empty list instead of
        // reading past its end.
        EXPECT_EQ(titles.value(0), QStringLiteral("1D"));
        EXPECT_EQ(current, c.current);
    }
}

TEST_F(TreeDlgTest, AMachineAboveOrNestedItemsRefuseTheMachineBox) {
    struct Case {
        std::vector<const char*> items;
        QString path;
    };
    // Deep lies below the machine Fan, so the message names Fan's path. The other three items lie
    // inside one another, no machine above them is to blame, and the path stays empty.
    const Case cases[] = {
        {{"Deep"}, GetTreeItemPath(B("Fan"), true)},
        {{"Site", "Hall", "Side"}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.front());
        std::vector<CBranch*> items;
        for (const char* name : c.items)
            items.push_back(B(name));
        BoxSeen box;
        int32_t kindBefore = 0, kindAfter = 0;
        Qt::CheckState after{};
        Run(items, 0, [&](CTreeDlg& dlg) {
            kindBefore = dlg.GetKind();
            modaltest::AnswerNextBox(box, &dlg);
            // The box may be disabled for the refusal: the handler is what a click runs.
            dlg.OnMachineClicked();
            kindAfter = dlg.GetKind();
            after = TreeDlgCheck(dlg, 1014)->checkState();
            TreeDlgPressCancel(dlg);
        });
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, FormatString(g_strTreeDlg.MsgErrMachine, c.path));
        EXPECT_EQ(box.caption, QStringLiteral("Info"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(kindAfter, kindBefore);
        EXPECT_EQ(after, Qt::Unchecked);
    }
    // With an empty path for Fan both cases would expect the same text, and the first would no
    // longer show that the machine is named.
    EXPECT_FALSE(GetTreeItemPath(B("Fan"), true).isEmpty());
}

TEST_F(TreeDlgTest, ADimensionWhereNoPointIsAllowedChangesNothingShown) {
    bool boxShown = false;
    int32_t kind = 0, image = 0;
    std::vector<bool> checked;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        BoxSeen box;
        modaltest::AnswerNextBox(box, &dlg);
        const int32_t imageBefore = dlg.GetImageId();
        dlg.OnDimension3Clicked();
        // Gives a box that opens only after the handler has returned the time to appear, so that
        // its absence means something.
        QTest::qWait(50);
        boxShown = box.shown;
        kind = dlg.GetKind();
        // Kept as a difference, so 0 means that the picture did not change, whichever id the
        // machine has.
        image = dlg.GetImageId() - imageBefore;
        for (int id : {1042, 1043, 1044})
            checked.push_back(Radio(dlg, id)->isChecked());
        TreeDlgPressCancel(dlg);
    });
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(kind, BRANCH_MACHINE);
    EXPECT_EQ(image, 0);
    // A machine shows the first radio as chosen, and the refused third one must not stay checked.
    EXPECT_EQ(checked, std::vector<bool>({true, false, false}));
}

TEST_F(TreeDlgTest, AnOnlineLockStopsOkWithAWarningAndWritesNothing) {
    // The lock is set before the dialog opens, and a changed name is then typed so that OK has
    // something to write.
    MakeOnline(QStringLiteral("collector on host 1"));
    BoxSeen box;
    bool stillOpen = false;
    EXPECT_EQ(Run({B("Hall")}, 0,
                  [&](CTreeDlg& dlg) {
                      NameEdit(dlg)->setText(QStringLiteral("Renamed"));
                      box = OkWithBox(dlg);
                      stillOpen = dlg.isVisible();
                      TreeDlgPressCancel(dlg);
                  }),
              IDCANCEL);
    EXPECT_EQ(box.text, g_strCommon.msgNoModifyTreeRunKx);
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(stillOpen);
    Reopen();
    EXPECT_EQ(B("Hall")->GetName(), QStringLiteral("Hall"));
    // The name is also read straight from the file with SQL, so the check does not depend on how
    // the model loads it.
    EXPECT_EQ(SqliteTool(m_Path,
                         QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1;").arg(m_BranchIds["Hall"])),
              QStringLiteral("Hall"));
}

TEST_F(TreeDlgTest, DefaultImagesAreTheLowestOfTheirSubtype) {
    struct Case {
        int32_t kind;
        int32_t expected;
    };
    // Kinds 2 to 5 take the images at index 1 to 4, one lower than the kind. Kinds 1 and 6 have no
    // default picture and give 0.
    const Case cases[] = {
        {2, m_ImageIds[1]}, {3, m_ImageIds[2]}, {4, m_ImageIds[3]}, {5, m_ImageIds[4]}, {1, 0}, {6, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultTreeImageId(m_Db.get(), c.kind), c.expected) << c.kind;
    // Two images share the first subtype; the lookup for kind 2 must have returned the one with
    // the lower id.
    EXPECT_LT(m_ImageIds[1], m_SecondSubType1Image);
    // The value -1 means that a picture was wanted but could not be found, here for lack of a
    // database, while 0 means that the kind takes none.
    EXPECT_EQ(GetDefaultTreeImageId(nullptr, 2), -1);
    ASSERT_TRUE(m_Db->DeleteImagesOfType(1));
    for (int32_t kind = 2; kind <= 5; ++kind)
        EXPECT_EQ(GetDefaultTreeImageId(m_Db.get(), kind), -1) << kind;
    // With all the images gone, kind 1 still gives 0, since it never needed one.
    EXPECT_EQ(GetDefaultTreeImageId(m_Db.get(), 1), 0);
}

TEST_F(TreeDlgTest, CheckingMachineOnAPlainBranchTakesTheDefaultMachinePicture) {
    int32_t image = 0;
    bool picture = false;
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
        TreeDlgClick(TreeDlgCheck(dlg, 1014));
        image = dlg.GetImageId();
        picture = dlg.GetImageButton()->HasImage();
        TreeDlgPressOk(dlg);
    });
    // The same id that the default lookup returns for kind 2, already shown before OK and stored
    // with the item afterwards.
    EXPECT_EQ(image, m_ImageIds[1]);
    EXPECT_TRUE(picture);
    Reopen();
    EXPECT_EQ(B("Hall")->GetType(), BRANCH_MACHINE);
    EXPECT_EQ(B("Hall")->GetIconId(), m_ImageIds[1]);
}

TEST_F(TreeDlgTest, CancelWritesNothing) {
    ChannelSensorRec before[kChannelSensorCount];
    ASSERT_TRUE(B("P1")->GetChannelSensors(before, true));
    EXPECT_EQ(Run({B("P1")}, 0,
                  [&](CTreeDlg& dlg) {
                      NameEdit(dlg)->setText(QStringLiteral("Changed"));
                      // Name, dimension and point box are all changed, so a write slipping through
                      // on Cancel would show in the name, the type or the sensors compared below.
                      TreeDlgClick(Radio(dlg, 1044));
                      TreeDlgClick(TreeDlgCheck(dlg, 1015));
                      TreeDlgPressCancel(dlg);
                  }),
              IDCANCEL);
    // Cancel makes no call to the host at all, not even the repaint that every OK brings.
    EXPECT_TRUE(m_Host.calls.empty());
    Reopen();
    EXPECT_EQ(B("P1")->GetName(), QStringLiteral("P1"));
    EXPECT_EQ(B("P1")->GetType(), BRANCH_POINT_1D);
    ChannelSensorRec after[kChannelSensorCount];
    ASSERT_TRUE(B("P1")->GetChannelSensors(after, true));
    for (int i = 0; i < kChannelSensorCount; ++i)
        EXPECT_EQ(after[i].SensorId, before[i].SensorId) << i;
}

TEST_F(TreeDlgTest, EveryOkRepaintsTheDatabaseWindowOnce) {
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) { TreeDlgPressOk(dlg); });
    EXPECT_EQ(m_Host.Count(QStringLiteral("RepaintPanes")), 1);
    // The branch was not changed, so nothing is evaluated again and the severity icons need no
    // update; the repaint comes all the same.
    EXPECT_EQ(m_Host.Count(QStringLiteral("UpdateTabSeverityIcons")), 0);
}

// IsoZoneLimits is static and needs neither a dialog nor a plant file, so this test runs without
// the fixture.
TEST(TreeDlgIsoZones, ZoneLimitsByMachineGroupAndFoundation) {
    struct Case {
        int32_t group, foundation;
        bool found;
        double warning, alarm;
    };
    // The limits depend on the pair, not on the group alone: group 3 has 2.3 and 7.1 on foundation
    // 3, but 3.5 and 11 on foundation 4. The last three pairs have a group or a foundation outside
    // the table.
    const Case cases[] = {{3, 3, true, 2.3, 7.1}, {3, 4, true, 3.5, 11}, {4, 3, true, 1.4, 4.5},
                          {4, 4, true, 2.3, 7.1}, {5, 4, true, 3.5, 11}, {6, 3, true, 1.4, 4.5},
                          {2, 3, false, 0, 0},    {7, 4, false, 0, 0},   {4, 5, false, 0, 0}};
    for (const Case& c : cases) {
        // Both start at -1, a value no zone has. For a pair that is not found they must still be
        // -1 afterwards, so a caller's own values survive the refusal.
        double warning = -1, alarm = -1;
        EXPECT_EQ(CTreeDlg::IsoZoneLimits(c.group, c.foundation, warning, alarm), c.found)
            << c.group << " " << c.foundation;
        EXPECT_DOUBLE_EQ(warning, c.found ? c.warning : -1);
        EXPECT_DOUBLE_EQ(alarm, c.found ? c.alarm : -1);
    }
}

namespace {

// A static cell under the item with a speed-dependent pack (kind 3), a threshold pack over
// 2 and 4 (levels: the first three stored ones) and two values of 1.5 and 3 whose stored
// severities are both the last level.
struct StaticCellPlan {
    // Ids in the order the database lists its severity levels; the tests use the first two as the
    // expected results.
    std::vector<int32_t> levels;
    int32_t cellId = 0;
};

// Builds the cell in the order the model needs: it joins the parent and the database, gets its
// limit packs, is inserted into the file and only then receives values. The id is read at the end,
// when the cell is stored.
StaticCellPlan AddSpeedLimitedCell(I_Db* db, CBranch* parent) {
    StaticCellPlan plan;
    for (const SeverityRec& level : db->GetSeverityLevels())
        plan.levels.push_back(level.Id);
    // Three levels are the least that work: the packs use the first three, and the last one must
    // differ from the first two for a new evaluation to be visible.
    EXPECT_GE(plan.levels.size(), 3u);
    CDataCell* cell = CreateNewDataCell(CDataCellWideband::kDataType, db, parent);
    cell->SetName(QStringLiteral("Overall"));
    parent->InsertChildSorted(cell);
    EXPECT_TRUE(db->AddCell(cell));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Both packs get the same limits and levels; the level factor pack is the one that makes the
    // cell depend on the speed.
    for (int32_t type : {int32_t(LIMIT_PACK_LEVEL_FACTOR), int32_t(LIMIT_PACK_THRESHOLD)}) {
        auto pack = std::make_unique<LimitsPack>();
        pack->type = type;
        pack->unit = cell->GetUnit();
        pack->detectTp = 1;
        for (double t : {2.0, 4.0})
            pack->limits.Add(new SDS_DOUBLE(t));
        // Two limits split the scale into three ranges, hence three levels: below 2, from 2 to 4
        // and above 4.
        for (size_t i = 0; i < 3; ++i)
            pack->alarmId.Add(new SDS_INT(plan.levels[i]));
        packs.push_back(std::move(pack));
    }
    cell->AdoptLimitPacks(packs);
    EXPECT_TRUE(cell->InsertIntoDb());
    std::vector<MeasValue> values;
    int hour = 1;
    for (double v : {1.5, 3.0}) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        // The two values lie 400 days plus one hour and 400 days plus two hours after the zero of
        // the time scale, so their times differ and rise.
        m.time = MsToFileTime(3600000.0 * 24 * 400 + 3600000.0 * hour++);
        SetMeasValueMain(m, v);
        m.speed = 25;
        // Not what the limits give: 1.5 lies below 2 and belongs to the first level, 3 lies
        // between 2 and 4 and belongs to the second. The tests see a new evaluation by this
        // difference.
        SetMeasValueSeverity(m, plan.levels.back());
        values.push_back(m);
    }
    EXPECT_TRUE(cell->AppendStaticValues(values));
    plan.cellId = cell->GetId();
    return plan;
}

// Returns the severities as stored with the values, in the order the database reads them, without
// evaluating anything.
std::vector<int32_t> StoredSeverities(I_Db* db, int32_t cellId) {
    std::vector<MeasValue> values;
    EXPECT_TRUE(db->ReadAllStatValues(db->FindCell(cellId), values));
    std::vector<int32_t> severities;
    for (const MeasValue& v : values)
        severities.push_back(v.severity);
    return severities;
}

} // namespace

TEST_F(TreeDlgTest, TheStaticWorkerEvaluatesTheStoredValuesAgainUnderEvaluating) {
    const StaticCellPlan plan = AddSpeedLimitedCell(m_Db.get(), B("P1"));
    QStringList titles;
    // Replaces the progress window by a direct call: the worker runs here, in the caller's thread,
    // and is done when the runner returns. The lambda holds a reference to titles, so it has to be
    // taken out again before titles goes out of scope.
    SetProgressRunner([&titles](CProgress&, ProgressJob& job) {
        titles << job.title;
        job.worker(&job);
    });
    std::vector<CBranch*> items{B("Fan")};
    // The worker receives a pointer to this list, so it must live until Run has returned.
    std::vector<CBranch*> edited = items;
    // The dialog is never opened; the worker needs only the object, and it finds the cell under P1
    // from the machine Fan.
    CTreeDlg dialog(&m_Host, items, 0);
    EXPECT_TRUE(
        dialog.Run(&CTreeDlg::ReevaluateStaticCells, &dialog, g_strCommon.Evaluation, &edited, false));
    SetProgressRunner(nullptr);
    EXPECT_EQ(titles, QStringList({"Evaluating"}));
    Reopen();
    EXPECT_EQ(StoredSeverities(m_Db.get(), plan.cellId),
              std::vector<int32_t>({plan.levels[0], plan.levels[1]}));
}

TEST_F(TreeDlgTest, ANewSpeedWhoseAlarmStateTheFileRefusesLeavesTheStoredStateAndNamesTheCell) {
    const StaticCellPlan plan = AddSpeedLimitedCell(m_Db.get(), B("P1"));
    // Path and state are taken before any speed changes, as the values that the box and the
    // refused case are compared with.
    const QString cellPath = GetTreeItemPath(m_Db->FindCell(plan.cellId), true);
    const QString before = StoredCellState(m_Path, plan.cellId);
    // The new speed gives the cell its last value's new state.
    const LastValueStates lastValue;
    SetProgressRunner([](CProgress&, ProgressJob& job) { job.worker(&job); });
    const struct {
        const char* name;
        bool refused;
        // Different in each case, because OK with an unchanged speed evaluates nothing, and a
        // second 30 might count as unchanged.
        QString speed;
    } cases[] = {{"refused", true, QStringLiteral("30")}, {"stored", false, QStringLiteral("40")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            // The tool prints nothing when the statement succeeds, so output here would mean that
            // the refusal is not in place.
            ASSERT_TRUE(treetest::SqliteTool(m_Path, testdb::RefuseCellStatesSql()).isEmpty());
        }
        modaltest::BoxSeen box;
        QPointer<QTimer> poll;
        int runs = 0;
        const int result = Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            TypeSpeedRow(dlg, dlg.GetSpeedPage()->SpeedLabel(), c.speed);
            poll = modaltest::AnswerNextBox(box, &dlg, QMessageBox::NoButton, [](QWidget* shown) {
                SavePicture(shown, QStringLiteral("tree-dialog-refused-state-box"));
            });
            TreeDlgPressOk(dlg);
            runs = dlg.GetReevaluationRuns();
        });
        // In the stored case no box appears and the watcher would go on polling with this round's
        // box. If it has already gone, the pointer is null and deleting it does nothing.
        delete poll.data();
        // A refused state does not keep the dialog open: OK closes it in both cases, and the
        // evaluation has run once in each.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(runs, 1);
        // Read before Reopen, so it is the state the running program shows; the checks below hold
        // it against the state in the file.
        const int32_t shown = m_Db->FindCell(plan.cellId)->GetSeverityId();
        treetest::ExpectStatesNotStoredBox(box, c.refused, cellPath);
        Reopen();
        const QString stored = StoredCellState(m_Path, plan.cellId);
        EXPECT_EQ(QString::number(shown), stored) << "the cell shows what its file holds";
        EXPECT_EQ(m_Db->FindCell(plan.cellId)->GetSeverityId(), shown);
        if (c.refused) {
            EXPECT_EQ(stored, before);
            // Lifted before the next round, which has to be able to store the state.
            treetest::SqliteTool(m_Path, testdb::AllowCellStatesSql());
        } else {
            // The last value, 3, lies between the limits 2 and 4, so the cell takes the second
            // level.
            EXPECT_EQ(stored, QString::number(plan.levels[1]));
        }
    }
    SetProgressRunner(nullptr);
}

TEST_F(TreeDlgTest, ThePictureButtonOpensTheIconDialogOnTheHostsTreeWindow) {
    QString caption;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        // The watcher has to exist before the button is clicked: that click does not return until
        // the icon dialog has been closed, which the watcher does with its Cancel button.
        modaltest::WhenModal(
            [&](QWidget* modal) {
                caption = modal->windowTitle();
                QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
            },
            &dlg);
        QTest::mouseClick(dlg.GetImageButton(), Qt::LeftButton);
        TreeDlgPressCancel(dlg);
    });
    EXPECT_EQ(caption, QStringLiteral("Fan - Icon Setting"));
}

TEST_F(TreeDlgTest, TheDialogWithItsSensorSpeedOtherAndTwoDimensionalPages) {
    QStringList tabs;
    int32_t kind = 0;
    Run({B("P2")}, 0, [&](CTreeDlg& dlg) {
        tabs = TreeDlgTabTitles(dlg);
        kind = dlg.GetKind();
        dlg.GetTabCtrl()->SelectPage(0);
        // Lets the page that was just selected lay itself out and paint before the picture is
        // taken.
        QTest::qWait(20);
        const QImage picture = SavePicture(&dlg, QStringLiteral("tree-dialog"), true);
        // The sensor page's grid fills the tab's page area: not the dialog's plain background.
        QWidget* grid = dlg.GetSensorPage(2)->GetGrid();
        // The picture covers the whole dialog, so the middle of the grid is converted to the
        // dialog's coordinates. The pixel at (2, 2) stands for the plain background near the
        // corner.
        const QPoint inGrid = grid->mapTo(&dlg, QPoint(grid->width() / 2, grid->height() / 2));
        EXPECT_TRUE(grid->isVisible());
        EXPECT_NE(picture.pixelColor(inGrid), picture.pixelColor(2, 2));
        TreeDlgPressCancel(dlg);
    });
    EXPECT_EQ(kind, BRANCH_POINT_2D);
    EXPECT_EQ(tabs, QStringList({"2D", "Speed", "Bearings", "Labels", "Bands", "2D Settings", "Other",
                                 "Advisor", "Item Image", "Gears"}));
}

TEST_F(TreeDlgTest, ANewMachineSpeedEvaluatesTheSpeedLimitedCellsAgainAndAnUnchangedOneNothing) {
    const StaticCellPlan plan = AddSpeedLimitedCell(m_Db.get(), B("P1"));
    QStringList titles;
    SetProgressRunner([&titles](CProgress&, ProgressJob& job) {
        titles << job.title;
        job.worker(&job);
    });
    // The null string leaves the speed alone and must start no evaluation; the 30 must start
    // exactly one.
    for (const QString& speed : {QString(), QStringLiteral("30")}) {
        SCOPED_TRACE(speed.toStdString());
        // Cleared in each round, so the calls compared below come from one OK only.
        m_Host.calls.clear();
        // Starts at -1, which matches neither expected count, so a callback that never ran is
        // noticed.
        int runs = -1;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            if (!speed.isNull()) {
                TypeSpeedRow(dlg, dlg.GetSpeedPage()->SpeedLabel(), speed);
            }
            TreeDlgPressOk(dlg);
            runs = dlg.GetReevaluationRuns();
        });
        EXPECT_EQ(runs, speed.isNull() ? 0 : 1);
        // The order counts: the severity icons are updated before the panes are repainted. Without
        // an evaluation only the repaint remains.
        const std::vector<QString> expected =
            speed.isNull() ? std::vector<QString>{"RepaintPanes"}
                           : std::vector<QString>{"UpdateTabSeverityIcons", "RepaintPanes"};
        EXPECT_EQ(m_Host.calls, expected);
    }
    SetProgressRunner(nullptr);
    // One title over both rounds shows that the unchanged speed did not even start a progress job.
    EXPECT_EQ(titles, QStringList({"Evaluating"}));
    Reopen();
    EXPECT_DOUBLE_EQ(B("Fan")->GetSpeedHz(), 30);
    // Both values were stored with the last level. The evaluation has put 1.5 on the first level
    // and 3 on the second, and Reopen shows that this reached the file.
    EXPECT_EQ(StoredSeverities(m_Db.get(), plan.cellId),
              std::vector<int32_t>({plan.levels[0], plan.levels[1]}));
}
