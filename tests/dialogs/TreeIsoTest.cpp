// The ISO 20816 tab of the tree-item dialog: group and foundation of the edited machines,
// what OK writes into them, the switch of their velocity cells to ISO limits and the zone
// table the advisor reads.
#include "tests/dialogs/TreeIsoTestSupport.h"

#include "core/texts/StrLimits.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"

#include <QTextBlock>
#include <QTextEdit>

using namespace isotest;

namespace {

// These tests check how the ISO settings page turns stored group and foundation codes into list
// selections, and what goes back to the branches. The usual path is to store codes with SetIso,
// open the dialog through Run, and work on the page in Run's callback, which copies what it sees
// into locals. The expectations mostly follow once Run has returned, with Reopen before the codes
// are read wherever saving itself is under test. The zone table is also called directly, without a
// dialog, before the page's own selections are fed through it.
class TreeIsoTest : public IsoPagesFixture {};

// Selecting the tab first brings the page to the front for pictures and clicks. The page can also
// be used without this step, as the plain branch test does with GetIsoPage alone.
CTreeISOSettingsDlg* IsoPage(CTreeDlg& dlg) {
    ShowTab(dlg, QStringLiteral("ISO 20816"));
    return dlg.GetIsoPage();
}

// The groups differ (3 and 5) while both foundations are 4, so the group list shows a mixed state
// and the foundation list a real one. OK on that mixed state must not level the groups: 3 and 5
// have to come back.
TEST_F(TreeIsoTest, MachinesOfTwoGroupsShowVariousAndKeepTheirGroups) {
    SetIso("Fan", 3, 4);
    SetIso("Pump", 5, 4);
    QStringList groups, foundations;
    QString group, foundation;
    // Both flags start as true, so the later EXPECT_FALSE checks cannot pass unless the callback
    // ran and overwrote them.
    bool foundationShown = true, boxShown = true;
    QStringList tabs;
    const int result = Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CTreeISOSettingsDlg* page = IsoPage(dlg);
        tabs = TabTitles(dlg);
        groups = Entries(page->GetGroupList());
        foundations = Entries(page->GetFoundationList());
        group = page->GetGroupList()->currentText();
        foundation = page->GetFoundationList()->currentText();
        // In Qt isHidden tells whether the control itself was hidden, while isVisible would also
        // be false because of a hidden parent.
        foundationShown = !page->GetFoundationList()->isHidden();
        boxShown = !page->GetApplyBox()->isHidden();
        SavePicture(&dlg, QStringLiteral("tree-iso-various"));
        isotest::PressOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(tabs.contains(QStringLiteral("ISO 20816")));
    EXPECT_EQ(groups, QStringList({"< None >", "Various", "Group 1", "Group 2", "Group 3", "Group 4"}));
    EXPECT_EQ(foundations, QStringList({"Rigid", "Flexible"}));
    EXPECT_EQ(group, QStringLiteral("Various"));
    EXPECT_EQ(foundation, QStringLiteral("Flexible"));
    // "Various" is no group: its foundation controls are hidden.
    EXPECT_FALSE(foundationShown);
    EXPECT_FALSE(boxShown);
    Reopen();
    EXPECT_EQ(Group("Fan"), 3);
    EXPECT_EQ(Group("Pump"), 5);
    EXPECT_EQ(Foundation("Fan"), 4);
    EXPECT_EQ(Foundation("Pump"), 4);
}

// Hiding the foundation does not discard it. The test moves it from 3 to Flexible, then chooses no
// group, and OK stores group 2 together with foundation 4.
TEST_F(TreeIsoTest, NoneHidesTheFoundationYetOkWritesTheHiddenFoundation) {
    SetIso("Fan", 4, 3);
    bool shownBefore = false, foundationHidden = false, labelHidden = false, boxHidden = false;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeISOSettingsDlg* page = IsoPage(dlg);
        shownBefore = !page->GetFoundationList()->isHidden();
        SavePicture(&dlg, QStringLiteral("tree-iso"), true);
        // The foundation is picked before the group, while its list is still shown, so the stored
        // 4 can only come from a choice made before the list was hidden. A failing ASSERT leaves
        // just this callback, not the whole test.
        ASSERT_TRUE(Pick(page->GetFoundationList(), QStringLiteral("Flexible")));
        ASSERT_TRUE(Pick(page->GetGroupList(), QStringLiteral("< None >")));
        foundationHidden = page->GetFoundationList()->isHidden();
        labelHidden = page->GetDlgItem(CTreeISOSettingsDlg::IDC_FOUNDATION_LABEL)->isHidden();
        boxHidden = page->GetApplyBox()->isHidden();
        isotest::PressOk(dlg);
    });
    EXPECT_TRUE(shownBefore);
    EXPECT_TRUE(foundationHidden);
    EXPECT_TRUE(labelHidden);
    EXPECT_TRUE(boxHidden);
    Reopen();
    EXPECT_EQ(Group("Fan"), 2);
    EXPECT_EQ(Foundation("Fan"), 4);
}

// A branch without stored ISO codes starts at 2 for both group and foundation, and the page then
// reports 0 as selected foundation, which is neither Rigid (3) nor Flexible (4).
TEST_F(TreeIsoTest, APlainBranchStartsWithoutGroupAndApplyWritesTheChosenOne) {
    int32_t startGroup = 0, startFoundation = 0, selectedFoundation = -1;
    QString helpFirst;
    int helpBlocks = 0;
    bool changed = false;
    int applied = 0;
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
        CTreeISOSettingsDlg* page = dlg.GetIsoPage();
        ASSERT_NE(page, nullptr);
        startGroup = page->GetStartGroup();
        startFoundation = page->GetStartFoundation();
        selectedFoundation = page->GetSelectedFoundation();
        helpFirst = page->GetHelpText()->document()->firstBlock().text();
        helpBlocks = page->GetHelpText()->document()->blockCount();
        ASSERT_TRUE(Pick(page->GetGroupList(), QStringLiteral("Group 3")));
        // Apply is called directly, so its return value and the changed flag can be seen apart
        // from the OK button. The Cancel that follows does not take back what Apply has set.
        applied = page->Apply(changed);
        PressCancel(dlg);
    });
    EXPECT_EQ(startGroup, 2);
    EXPECT_EQ(startFoundation, 2);
    EXPECT_EQ(selectedFoundation, 0);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(changed);
    // There is no Reopen before this, so it proves that Apply set the code on the branch, not that
    // the code was saved.
    EXPECT_EQ(Group("Hall"), 5);
    // One line more than breaks: two after the caption, one after each group's caption and
    // two after each description but the last.
    EXPECT_EQ(helpFirst, g_strLimits.IsoSelGrpFnd);
    // That makes 2 + 4 + 6 = 12 breaks and so 13 blocks.
    EXPECT_EQ(helpBlocks, 1 + 2 + 4 * 1 + 3 * 2);
}

TEST_F(TreeIsoTest, TheIsoBoxGivesOnlyVelocityCellsOfTenToThousandHertzTheDefaultPack) {
    SetIso("Fan", 3, 3);
    struct Case {
        const char* name;
        k220::PhysicalUnit unit;
        float low, high;
        bool switched;
    };
    // The second and third case each miss one condition of the first: the unit in one, the
    // frequency range in the other. A failure therefore points to the condition that is not
    // respected.
    const Case cases[] = {
        {"Velocity", k220::UnitMmPerS, 10, 1000, true},
        {"Acceleration", k220::UnitG, 10, 1000, false},
        {"Narrow", k220::UnitMmPerS, 2, 100, false},
    };
    std::vector<CDataCell*> cells;
    for (const Case& c : cases) {
        CDataCell* cell = CreateNewDataCell(CDataCellWideband::kDataType, m_Db.get(), B("P1"));
        cell->SetName(QString::fromLatin1(c.name));
        cell->SetUnit(c.unit);
        cell->SetFreqMin(c.low);
        cell->SetFreqMax(c.high);
        cell->SetDetectType(1);
        B("P1")->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db->AddCell(cell));
        cells.push_back(cell);
    }
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeISOSettingsDlg* page = IsoPage(dlg);
        modaltest::ClickIndicator(page->GetApplyBox());
        // Confirms that the click really ticked the box. Otherwise the two cells that expect no
        // pack would pass without testing anything.
        ASSERT_TRUE(page->GetApplyBox()->isChecked());
        isotest::PressOk(dlg);
    });
    // Cells were added in the order of the cases, so one index serves both. The same cell objects
    // are read as before the dialog, without Reopen.
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::vector<LimitsPackPtr> packs;
        cells[i]->GetLimitPacks(packs, true);
        if (cases[i].switched) {
            // The size has to be an ASSERT because the next lines index the first pack.
            ASSERT_EQ(packs.size(), 1u);
            EXPECT_EQ(packs[0]->name, QStringLiteral("Default"));
            EXPECT_EQ(packs[0]->type, 2);
        } else {
            EXPECT_TRUE(packs.empty());
        }
    }
    // A switched cell asks the dialog to evaluate the machine's cells again.
    EXPECT_EQ(m_Host.Count(QStringLiteral("UpdateTabSeverityIcons")), 1);
}

TEST_F(TreeIsoTest, ZoneLimitsFollowTheChosenGroupAndFoundation) {
    struct Case {
        int32_t group, foundation;
        bool found;
        double warning, alarm;
    };
    // Groups 3 and 5 share their limits, as do 4 and 6, and foundation 4 allows more than 3. So
    // 4/4 gives 2.3 and 7.1, just as 3/3 does. The last row pairs valid codes with a group or
    // foundation of 1 or 2, which has no limits.
    const Case cases[] = {
        {3, 3, true, 2.3, 7.1}, {3, 4, true, 3.5, 11}, {4, 3, true, 1.4, 4.5}, {4, 4, true, 2.3, 7.1},
        {5, 3, true, 2.3, 7.1}, {5, 4, true, 3.5, 11}, {6, 3, true, 1.4, 4.5}, {6, 4, true, 2.3, 7.1},
        {2, 3, false, 0, 0},    {1, 3, false, 0, 0},   {4, 2, false, 0, 0},    {4, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.foundation);
        // The -1 is a marker: when no limits are found, the warning must still hold it afterwards.
        double warning = -1, alarm = -1;
        EXPECT_EQ(CTreeDlg::IsoZoneLimits(c.group, c.foundation, warning, alarm), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(warning, c.warning);
            EXPECT_DOUBLE_EQ(alarm, c.alarm);
        } else {
            EXPECT_EQ(warning, -1);
        }
    }
    // Through the page: its selections are the codes.
    SetIso("Fan", 4, 4);
    bool found = false, foundNone = true;
    double warning = 0, alarm = 0;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        // Asked before any tab is selected, so the stored codes 4/4 must already be the page's
        // selection.
        found = dlg.GetIsoZoneLimits(warning, alarm);
        ASSERT_TRUE(Pick(IsoPage(dlg)->GetGroupList(), QStringLiteral("< None >")));
        // Separate variables keep the second query from touching the limits checked after the
        // dialog.
        double w = 0, a = 0;
        foundNone = dlg.GetIsoZoneLimits(w, a);
        PressCancel(dlg);
    });
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(warning, 2.3);
    EXPECT_DOUBLE_EQ(alarm, 7.1);
    EXPECT_FALSE(foundNone);
}

} // namespace
