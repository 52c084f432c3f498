// The Other tab of the tree-item dialog: its eight rows on a real plant file, driven through
// its grid items as their editors hand typed and chosen texts over; stored values read back
// after reopening.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "dialogs/tree/TreeOther.h"
#include "model/tree/TreeXml.h"

#include <QCheckBox>
#include <QPushButton>

#include <cfloat>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDOK;

namespace {

// These tests check what the Other page shows for stored branch values and what OK writes back.
// Store prepares the branches, OtherPage selects the tab, and TreeOtherItem finds a grid item by
// name. Calling SetValueText on that item stands in for typing or choosing in an editor. Shown
// texts are copied out before the dialog closes, and stored values are read after Reopen. The inch
// test changes a global unit setting, which the fixture's TearDown puts back for the tests that
// follow.
CTreeOther* OtherPage(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Other"));
    return dlg.GetOtherPage();
}

// Gives null when the page has no such row, which the route path test uses to prove that the row
// is gone.
IPropertyItem* TreeOtherItem(CTreeOther* page, const QString& name) {
    return page->GetGrid()->FindItemByName(name);
}

// What a cell shows: the text of its chosen option or its text.
QString TreeOtherShown(IPropertyItem* item) {
    // A missing item and an item of an unexpected kind give two different marker texts, so a
    // failed list comparison shows which of the two happened.
    if (!item)
        return QStringLiteral("#missing");
    // The item kinds offer their text through different getters, so each is tried in turn and the
    // first match wins. A kind derived from another one listed here would have to be tried before
    // it.
    if (auto* c = dynamic_cast<CComboTextProperty*>(item))
        return c->GetText();
    if (auto* c = dynamic_cast<CComboTextDataProperty*>(item))
        return c->GetValueText();
    if (auto* c = dynamic_cast<CComboIntTextProperty*>(item))
        return c->GetValueText();
    if (auto* c = dynamic_cast<CComboDblTextProperty*>(item))
        return c->GetValueText();
    if (auto* c = dynamic_cast<CEditTextProperty*>(item))
        return c->GetText();
    return QStringLiteral("#kind");
}

// A real click on the button, so the dialog closes through its own OK handling.
void TreeOtherPressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
}

} // namespace

class TreeOtherTest : public TreeDlgFixture {
protected:
    // The setting is global and outlives a test. Without the reset, later tests would run with
    // inches and the millimetre label would no longer match.
    void TearDown() override {
        g_UserGlobalSettings.UnitsSystem = 0;
        TreeDlgFixture::TearDown();
    }
    // Sets values on the branch and stores it, so the dialog starts from saved data. A failing
    // ASSERT here ends the helper only, and the calling test goes on.
    void Store(const char* name, const std::function<void(CBranch*)>& set) {
        set(B(name));
        ASSERT_TRUE(m_Db->StoreBranch(B(name)));
    }
};

TEST_F(TreeOtherTest, APlainItemShowsAllEightRowsAndAMachineLosesTheRoutePathRow) {
    // The order has to match the expected texts below, since both lists are compared by position.
    const QString names[] = {CTreeOther::ShortNameName(),     CTreeOther::UseInRoutePathName(),
                             CTreeOther::RouteModeName(),     CTreeOther::UserIdName(),
                             CTreeOther::OnlineDelayName(),   CTreeOther::RollerName(),
                             CTreeOther::LineFrequencyName(), CTreeOther::PolesName()};
    const QStringList expected{
        "< None >", "Yes", "Single", "< None >", "< None >", "< None >", "From Global Settings", "Detect"};
    QStringList shown;
    QStringList labels;
    Run({B("Hall")}, 0, [&](CTreeDlg& dlg) {
        CTreeOther* page = OtherPage(dlg);
        for (const QString& name : names)
            shown << TreeOtherShown(TreeOtherItem(page, name));
        // The labels are taken from the grid's rows in order, so they check the number and
        // sequence of rows, which the lookup by name cannot.
        for (const PropertyGridRow* row : page->GetGrid()->Rows())
            labels << dynamic_cast<CStaticProperty*>(row->m_cells.front())->m_text;
        SavePicture(&dlg, QStringLiteral("tree-other-page"));
        TreeOtherPressOk(dlg);
    });
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(labels, (QStringList{"Route Alt. Name", "Use In Route Path", "Route Meas. Mode", "User Id",
                                   "Online Delay [s]", "Roller Diameter [mm]", "Line Frequency [Hz]",
                                   "Number of Poles"}));

    // Stores 0, unlike the "Yes" shown above, so an unwanted write of that default would be
    // noticed. With the machine Fan also being edited the row is absent, and OK must leave Hall's
    // 0 alone.
    Store("Hall", [](CBranch* b) { b->SetUseInRoutePath(0); });
    bool rowThere = true;
    Run({B("Hall"), B("Fan")}, 0, [&](CTreeDlg& dlg) {
        rowThere = TreeOtherItem(OtherPage(dlg), CTreeOther::UseInRoutePathName()) != nullptr;
        TreeOtherPressOk(dlg);
    });
    EXPECT_FALSE(rowThere);
    Reopen();
    // Starts at -1, so a getter that fills in nothing cannot be mistaken for a stored 0.
    int32_t use = -1;
    ASSERT_TRUE(B("Hall")->GetUseInRoutePath(use));
    EXPECT_EQ(use, 0);
}

TEST_F(TreeOtherTest, DifferentShortNamesShowVariousAndAreSetOnlyByADefiniteText) {
    struct Case {
        const char* typed; // null: untouched
        QString p1, q1;
    };
    // Untouched, both names stay. "East" goes to both branches. "< None >" is not taken as a name
    // but clears both to an empty text.
    const Case cases[] = {{nullptr, "North", "South"}, {"East", "East", "East"}, {"< None >", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        // Stored anew for each case, because the case before may have given both branches the same
        // name.
        Store("P1", [](CBranch* b) { b->SetShortName(QStringLiteral("North")); });
        Store("Q1", [](CBranch* b) { b->SetShortName(QStringLiteral("South")); });
        QString shown;
        Run({B("P1"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
            IPropertyItem* item = TreeOtherItem(OtherPage(dlg), CTreeOther::ShortNameName());
            shown = TreeOtherShown(item);
            if (c.typed)
                item->SetValueText(QString::fromLatin1(c.typed));
            TreeOtherPressOk(dlg);
        });
        // The short name marks differing values with "< Various >", while the route mode uses
        // "Various" without brackets.
        EXPECT_EQ(shown, QStringLiteral("< Various >"));
        Reopen();
        QString p1, q1;
        B("P1")->GetShortName(p1);
        B("Q1")->GetShortName(q1);
        EXPECT_EQ(p1, c.p1);
        EXPECT_EQ(q1, c.q1);
    }
}

// Modes 0 and 2 differ, so the cell holds 1024 as its value for "Various". That number must not
// reach either branch when OK is pressed.
TEST_F(TreeOtherTest, DifferentRouteModesShowVariousAndOkKeepsBoth) {
    Store("P1", [](CBranch* b) { b->SetContinualSaving(0); });
    Store("Q1", [](CBranch* b) { b->SetContinualSaving(2); });
    QString shown;
    int32_t value = 0;
    Run({B("P1"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
        // The cast gives access to GetValue, the number behind the text. The ASSERT guards the
        // calls below against a missing row or another kind of item.
        auto* mode = dynamic_cast<CComboTextDataProperty*>(TreeOtherItem(OtherPage(dlg), CTreeOther::RouteModeName()));
        ASSERT_NE(mode, nullptr);
        shown = TreeOtherShown(mode);
        value = mode->GetValue();
        TreeOtherPressOk(dlg);
    });
    EXPECT_EQ(shown, QStringLiteral("Various"));
    EXPECT_EQ(value, 1024);
    Reopen();
    int32_t p1 = -1, q1 = -1;
    B("P1")->GetContinualSaving(p1);
    B("Q1")->GetContinualSaving(q1);
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(q1, 2);
}

TEST_F(TreeOtherTest, OddPolesAreRefusedAndTheMotorRowsAreWrittenOnlyForMachines) {
    BoxSeen box;
    QString afterOdd;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        IPropertyItem* poles = TreeOtherItem(OtherPage(dlg), CTreeOther::PolesName());
        // The answer has to be arranged first: the next call opens the box and does not return
        // until it has been closed.
        modaltest::AnswerNextBox(box, &dlg);
        poles->SetValueText(QStringLiteral("3"));
        EXPECT_TRUE(box.shown); // the box is modal: answered before the choice returns
        // The refused 3 leaves the cell at its former "Detect". The even 4 entered next is
        // accepted and is the value stored after OK.
        afterOdd = TreeOtherShown(poles);
        poles->SetValueText(QStringLiteral("4"));
        TreeOtherItem(OtherPage(dlg), CTreeOther::LineFrequencyName())->SetValueText(QStringLiteral("60"));
        TreeOtherPressOk(dlg);
    });
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Number of poles must be an even number!"));
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(afterOdd, QStringLiteral("Detect"));
    Reopen();
    EXPECT_EQ(B("Fan")->GetElMPoles(), 4);
    EXPECT_EQ(B("Fan")->GetElMFlHz(), 60);

    // Unticked, the machine becomes a plain branch: the motor rows go grey and stay unwritten.
    bool enabled[2] = {true, true};
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        // The click comes before the items are looked up, so the rows are examined in the state
        // they have for a plain branch.
        modaltest::ClickIndicator(modaltest::Item<QCheckBox>(&dlg, 1014));
        CTreeOther* page = OtherPage(dlg);
        IPropertyItem* line = TreeOtherItem(page, CTreeOther::LineFrequencyName());
        IPropertyItem* poles = TreeOtherItem(page, CTreeOther::PolesName());
        enabled[0] = line->IsEnabled() != 0;
        enabled[1] = poles->IsEnabled() != 0;
        // SetValueText changes an item directly, even a disabled one. The cells therefore hold 50
        // and 8 when OK is pressed, and the stored 60 and 4 survive only because OK leaves these
        // rows out.
        line->SetValueText(QStringLiteral("50"));
        poles->SetValueText(QStringLiteral("8"));
        TreeOtherPressOk(dlg);
    });
    EXPECT_FALSE(enabled[0]);
    EXPECT_FALSE(enabled[1]);
    Reopen();
    EXPECT_EQ(B("Fan")->GetElMPoles(), 4);
    EXPECT_EQ(B("Fan")->GetElMFlHz(), 60);
}

// The stored unit stays millimetres whatever the display. 25.4 is shown as 25.4 / 25.4 = 1.0 inch,
// and OK turns that back into 25.4.
TEST_F(TreeOtherTest, RollerDiameterInInchesIsStoredInMillimetres) {
    g_UserGlobalSettings.UnitsSystem = 1;
    Store("P1", [](CBranch* b) { b->SetRollerDiameter(25.4); });
    QString label;
    double shown = 0;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        CTreeOther* page = OtherPage(dlg);
        // The row is found by its key, because the label text is what changes with the unit
        // system.
        for (const PropertyGridRow* row : page->GetGrid()->Rows())
            if (row->m_key == QStringLiteral("#ROLLERDIAM"))
                label = dynamic_cast<CStaticProperty*>(row->m_cells.front())->m_text;
        shown = dynamic_cast<CComboDblTextProperty*>(TreeOtherItem(page, CTreeOther::RollerName()))->m_value;
        TreeOtherPressOk(dlg);
    });
    EXPECT_EQ(label, QStringLiteral("Roller Diameter [in]"));
    EXPECT_DOUBLE_EQ(shown, 1.0);
    Reopen();
    double mm = 0;
    ASSERT_TRUE(B("P1")->GetRollerDiameter(mm));
    // Compared with a small tolerance, since the value may have been divided and multiplied again
    // on its way.
    EXPECT_NEAR(mm, 25.4, 1e-9);
}

TEST_F(TreeOtherTest, AStoredLineFrequencyOutsideTheOptionsBecomesOne) {
    struct Case {
        double stored;
        size_t options;
    };
    // 50 is already among the four options, so nothing is added. 55 is not, so it becomes a fifth
    // option at the end of the list.
    for (const Case c : {Case{55, 5}, Case{50, 4}}) {
        Store("Fan", [&](CBranch* b) { b->SetElMFlHz(c.stored); });
        std::vector<DblOption> options;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            // Copies the options, so they can still be checked once the dialog has closed.
            options =
                dynamic_cast<CComboDblTextProperty*>(TreeOtherItem(OtherPage(dlg), CTreeOther::LineFrequencyName()))
                    ->m_options;
            // Closed without OK, as only the offered options matter here and nothing needs to be
            // written.
            dlg.reject();
        });
        // The count must be an ASSERT because the lines below read the last option.
        ASSERT_EQ(options.size(), c.options) << c.stored;
        if (c.options == 5) {
            EXPECT_EQ(options.back().value, 55);
            EXPECT_EQ(options.back().text, QStringLiteral("55"));
        }
    }
}
