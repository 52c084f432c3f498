// The Speed tab of the tree-item dialog driven through its list cells and tacho buttons on a
// real plant file; what OK writes is read back after reopening.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/FloatingEditors.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropLB.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrTreeSpeedDlg.h"
#include "dialogs/tree/TreeSpeedDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cfloat>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDOK;

namespace {

// Rows of the page's list from the top, numbered as BeginEditCell and Rows() take them. The tests
// use these numbers for typing and for reading a row's enabled flag, so their order must match the
// list.
enum Row { ROW_SPEED = 0, ROW_RATIO = 1, ROW_MIN = 2, ROW_INTERVAL = 3, ROW_LOCATION = 4 };

// Brings the Speed tab to the front before handing out the page, so that a cell can be edited in
// it and its picture shows it. It can be called again in the same dialog.
CTreeSpeedDlg* SpeedPage(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Speed"));
    return dlg.GetSpeedPage();
}

// Types the text into the cell's floating editor (or picks it in a list) and presses Enter;
// returns once the page has been told.
void TypeCell(CTreeSpeedDlg* page, int row, int column, const QString& text) {
    CPropLB* list = page->GetList();
    // Qt gives keyboard focus only to widgets of the active window, so the dialog is made active
    // and waited for before a cell is opened.
    QWidget* window = list->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    list->BeginEditCell(row, column);
    // The column counts from 1 for the first cell with an editor, while the editors vector counts
    // from 0: column 2 of the interval row is editors[1]. Column 0 must not be passed, as the cast
    // would turn -1 into a huge index.
    CProp* prop = list->Rows()[size_t(row)]->editors[size_t(column - 1)];
    QWidget* editor = nullptr;
    if (auto* edit = dynamic_cast<CPropEdit*>(prop)) {
        // A failed ASSERT leaves only this helper; the calling test goes on, with the cell
        // unchanged.
        ASSERT_NE(edit->Editor(), nullptr);
        edit->Editor()->setText(text);
        editor = edit->Editor();
    } else if (auto* combo = dynamic_cast<CPropCombo*>(prop)) {
        ASSERT_NE(combo->Editor(), nullptr);
        CFloatingCombo* box = combo->Editor();
        // An editable combo takes any text, including values the page should refuse. A plain list
        // can only take an entry it has: findText gives -1 for unknown text, which clears the
        // selection instead of choosing one.
        if (box->isEditable())
            box->setEditText(text);
        else {
            box->hidePopup();
            box->setCurrentIndex(box->findText(text));
        }
        editor = box;
    }
    // Still null when the cell's item is neither an edit nor a combo. Past this check the item is
    // one of the two, which the static_cast below relies on.
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    // Asks the item for its editor on every poll instead of keeping the widget's pointer, because
    // the widget may already be gone once the edit has ended.
    const auto closed = [prop] {
        if (auto* edit = dynamic_cast<CPropEdit*>(prop))
            return edit->Editor() == nullptr;
        return static_cast<CPropCombo*>(prop)->Editor() == nullptr;
    };
    // The edit counts as ended when the item has no editor any more. Waiting for that lets callers
    // read the page's texts straight after this helper; after 3000 ms it is reported as a failure.
    EXPECT_TRUE(QTest::qWaitFor(closed, 3000));
}

// Typed text that the page refuses: the warning and the text it returns to.
struct Refusal {
    // Filled in while TypeCell runs, by the watch that AnswerNextBox sets up beforehand.
    BoxSeen box;
    QString shownAfter;
};

// Goes through the real button, so the dialog's whole OK path runs and what it stores can be
// checked after Reopen.
void TreeSpeedPressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
}

} // namespace

class TreeSpeedTest : public TreeDlgFixture {
protected:
    void TearDown() override {
        // The unit is a global that outlives the test. Left at rpm, it would change the texts
        // other tests expect, such as "50 [Hz]" for an inherited speed.
        g_UserGlobalSettings.Speed = k220::UnitHz;
        TreeDlgFixture::TearDown();
    }
    // A two-stage gearbox (ratios 3 and 0.5) on the branch, with its own factor.
    void AddGearbox(CBranch* machine, std::initializer_list<double> ratios, double factor) {
        // The order of the ratios is the order of the stages: {3.0, 0.5} makes stage 1 with 3 and
        // stage 2 with 0.5.
        for (double r : ratios) {
            auto* stage = new XmlGearboxStage;
            stage->UserRatio = r;
            machine->GetParams()->Gearbox->Stages.Add(stage);
        }
        machine->SetSpeedFactor(factor);
        ASSERT_TRUE(m_Db->StoreBranch(machine));
    }
};

TEST_F(TreeSpeedTest, OneMachineShowsItsSpeedInRpmRefusesNonPositiveSpeedsAndStoresDetected) {
    // Set before the dialog opens, since the page's label and speed text are expected in this
    // unit. Fan's 25 Hz then reads 25 * 60 = 1500.
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    const QString label = QStringLiteral("Default Output Speed [%1]").arg(UnitToText(k220::UnitRpm));
    QString shown;
    QStringList choices;
    std::vector<Refusal> refusals;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        shown = page->GetSpeedText();
        choices = page->GetSpeedChoices();
        SavePicture(&dlg, QStringLiteral("tree-speed-page"));
        for (const char* typed : {"0", "-5"}) {
            Refusal r;
            // The watch must be set before the typing: the warning is modal and comes up inside
            // TypeCell, which could not return until it is answered.
            modaltest::AnswerNextBox(r.box, &dlg);
            TypeCell(page, ROW_SPEED, 1, QString::fromLatin1(typed));
            r.shownAfter = page->GetSpeedText();
            refusals.push_back(r);
        }
        TypeCell(page, ROW_SPEED, 1, g_strTreeSpeedDlg.Detected);
        TreeSpeedPressOk(dlg);
    });
    EXPECT_EQ(shown, FormatValueText(1500, 10));
    EXPECT_EQ(choices, (QStringList{"< None >", "< Detected >", "< Manually Entered >"}));
    ASSERT_EQ(refusals.size(), 2u);
    for (size_t i = 0; i < refusals.size(); ++i) {
        EXPECT_TRUE(refusals[i].box.shown);
        EXPECT_EQ(refusals[i].box.caption, QStringLiteral("Warning"));
        EXPECT_EQ(refusals[i].box.icon, QMessageBox::Warning);
        // The warning quotes the text as typed and the row's label with its unit, so the label
        // built above has to follow the unit set for this test.
        EXPECT_EQ(refusals[i].box.text, QStringLiteral("Not a valid value '%1' in property '%2'.")
                                            .arg(i == 0 ? QStringLiteral("0") : QStringLiteral("-5"), label));
        EXPECT_EQ(refusals[i].shownAfter, FormatValueText(1500, 10));
    }
    Reopen();
    // A detected speed is stored as -DBL_MAX in place of a frequency, so code reading GetSpeedHz
    // must test for it before calculating.
    EXPECT_EQ(B("Fan")->GetSpeedHz(), -DBL_MAX);
}

TEST_F(TreeSpeedTest, TwoMachinesOfDifferentSpeedsShowTheMarkerAndKeepTheirSpeeds) {
    B("Pump")->SetSpeedHz(30);
    ASSERT_TRUE(m_Db->StoreBranch(B("Pump")));
    QString shown;
    Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        shown = SpeedPage(dlg)->GetSpeedText();
        TreeSpeedPressOk(dlg);
    });
    // The marker stands for differing speeds and is no value. OK on an untouched marker must write
    // nothing, or both machines would end with one speed.
    EXPECT_EQ(shown, QStringLiteral("---"));
    Reopen();
    EXPECT_EQ(B("Fan")->GetSpeedHz(), 25);
    EXPECT_EQ(B("Pump")->GetSpeedHz(), 30);
}

TEST_F(TreeSpeedTest, APointWithoutItsOwnSpeedShowsTheInheritedSpeedTimesItsRatio) {
    CBranch* p1 = B("P1");
    // P1 has a factor of its own but no speed, so the page takes Fan's 25 Hz and shows 25 * 2 =
    // 50.
    p1->SetSpeedFactor(2);
    p1->SetLocation(3, 0);
    ASSERT_TRUE(m_Db->StoreBranch(p1));
    QString inherited;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        inherited = SpeedPage(dlg)->GetInheritedText();
        dlg.reject();
    });
    EXPECT_EQ(inherited, QStringLiteral("50 [Hz] Inherited From: ") + GetTreeItemPath(B("Fan"), false));
}

TEST_F(TreeSpeedTest, RatioMinimumSpeedAndIntervalTakeOnlyTheirRanges) {
    struct Case {
        int row, column;
        const char* typed;
        bool refused;
        QString shownAfter;
    };
    // The cases run in one dialog and build on each other, so their order matters. A refused text
    // falls back to the last accepted one: 0.01 returns to 0.5, but 10001 returns to 0.02,
    // accepted just before. With the interval's maximum at 10, a minimum of 10 is refused and 4 is
    // taken; 700 passes only once the maximum is "< None >" again.
    const Case cases[] = {
        {ROW_RATIO, 1, "0", true, "1"},
        {ROW_RATIO, 1, "1000001", true, "1"},
        {ROW_RATIO, 1, "1000000", false, FormatValueText(1000000, 10)},
        {ROW_MIN, 1, "0.01", true, "0.5"},
        {ROW_MIN, 1, "0.02", false, "0.02"},
        {ROW_MIN, 1, "10001", true, "0.02"},
        {ROW_MIN, 1, "10000", false, FormatValueText(10000, 10)},
        {ROW_INTERVAL, 2, "10", false, "10"},
        {ROW_INTERVAL, 1, "10", true, "< None >"},
        {ROW_INTERVAL, 1, "4", false, "4"},
        {ROW_INTERVAL, 2, "< None >", false, "< None >"},
        {ROW_INTERVAL, 1, "700", false, "700"},
        {ROW_INTERVAL, 1, "-1", true, "700"},
    };
    std::vector<Refusal> seen;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        for (const Case& c : cases) {
            Refusal r;
            modaltest::AnswerNextBox(r.box, &dlg);
            TypeCell(page, c.row, c.column, QString::fromLatin1(c.typed));
            if (c.row == ROW_RATIO)
                r.shownAfter = page->GetGearRatioText();
            else if (c.row == ROW_MIN)
                r.shownAfter = page->GetMinSpeedText();
            else
                r.shownAfter = c.column == 1 ? page->GetIntervalMinText() : page->GetIntervalMaxText();
            // The watch was given this pass's own record, so it has to end before the record goes
            // out of scope and the next pass sets a new one.
            if (!r.box.shown) // no box came: stop its watch
                QTest::qWait(20);
            seen.push_back(r);
        }
        // The speed row's "< None >" also reaches the minimum speed, which "< None >" resets.
        TypeCell(page, ROW_MIN, 1, QStringLiteral("< None >"));
        TreeSpeedPressOk(dlg);
    });
    // Stops here on a missing result, because the loop below pairs results and cases by index.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].typed);
        EXPECT_EQ(seen[i].box.shown, cases[i].refused);
        EXPECT_EQ(seen[i].shownAfter, cases[i].shownAfter);
    }
    Reopen();
    double low = 0, high = 0;
    ASSERT_TRUE(B("Fan")->GetMeasSpeedRange(low, high));
    // The last accepted interval is 700 with no maximum, which reads back as DBL_MAX. The minimum
    // speed is 0.5 again although 10000 was accepted earlier, since "< None >" came after it.
    EXPECT_EQ(low, 700);
    EXPECT_EQ(high, DBL_MAX);
    EXPECT_EQ(B("Fan")->GetMinSpeedHz(), 0.5);
    EXPECT_EQ(B("Fan")->GetSpeedFactor(), 1000000);
}

TEST_F(TreeSpeedTest, GearboxStagesOfferTheirLocationsAndSetTheRatio) {
    AddGearbox(B("Fan"), {3.0, 0.5}, 2.0);
    QStringList choices;
    QString ratioText;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        choices = page->GetLocationChoices();
        TypeCell(page, ROW_LOCATION, 1, QStringLiteral("Stage 2 Input"));
        ratioText = page->GetGearRatioText();
        TreeSpeedPressOk(dlg);
    });
    EXPECT_EQ(choices,
              (QStringList{"Stage 1 Input", "Stage 1 Output", "Stage 2 Input", "Stage 2 Output", "General"}));
    // The ratio shown stays 1 although the stored factor changes: the text does not include what
    // the chosen stage contributes.
    EXPECT_EQ(ratioText, QStringLiteral("1"));
    Reopen();
    EXPECT_EQ(B("P1")->GetLocation(), 4);
    // Stages are stored from 0, so "Stage 2 Input" is stage 1. Its factor is the ratio of the
    // stage before it over the machine's own factor, 3.0 / 2.0 = 1.5; stage 2's 0.5 lies behind
    // the input and does not count.
    EXPECT_EQ(B("P1")->GetLocationStage(), 1);
    EXPECT_DOUBLE_EQ(B("P1")->GetSpeedFactor(), 3.0 / 2.0);
}

TEST_F(TreeSpeedTest, PointsBelowDifferentStageCountsShowVariousAndKeepTheirLocations) {
    // Two stages against one means the points have no common list of locations. The row is
    // therefore disabled, and OK must leave each point's location alone.
    AddGearbox(B("Fan"), {3.0, 0.5}, 1.0);
    AddGearbox(B("Pump"), {2.0}, 1.0);
    ASSERT_TRUE(B("P1")->SetLocation(5, 1));
    ASSERT_TRUE(m_Db->StoreBranch(B("P1")));
    ASSERT_TRUE(B("Q1")->SetLocation(4, 0));
    ASSERT_TRUE(m_Db->StoreBranch(B("Q1")));
    QString text;
    bool rowEnabled = true;
    Run({B("P1"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        text = page->GetLocationText();
        rowEnabled = page->GetList()->Rows()[ROW_LOCATION]->enabled != 0;
        TreeSpeedPressOk(dlg);
    });
    EXPECT_EQ(text, QStringLiteral("Various"));
    EXPECT_FALSE(rowEnabled);
    Reopen();
    EXPECT_EQ(B("P1")->GetLocation(), 5);
    EXPECT_EQ(B("P1")->GetLocationStage(), 1);
    EXPECT_EQ(B("Q1")->GetLocation(), 4);
}

TEST_F(TreeSpeedTest, UntickingMeasPointShowsNoLocationAndWritesGeneral) {
    AddGearbox(B("Fan"), {3.0}, 1.0);
    ASSERT_TRUE(B("P1")->SetLocation(5, 0));
    ASSERT_TRUE(m_Db->StoreBranch(B("P1")));
    QString text;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        // Clicked before the Speed tab is brought up, so the page has to follow the box's present
        // state and not the type stored for the point.
        modaltest::ClickIndicator(modaltest::Item<QCheckBox>(&dlg, 1015));
        text = SpeedPage(dlg)->GetLocationText();
        TreeSpeedPressOk(dlg);
    });
    EXPECT_EQ(text, QStringLiteral("--"));
    Reopen();
    EXPECT_EQ(B("P1")->GetLocationStage(), 0);
    ASSERT_NE(B("P1")->GetParams(), nullptr);
    EXPECT_EQ(B("P1")->GetParams()->Location, 3);
}

TEST_F(TreeSpeedTest, TachoButtonsFollowWhereTheMachineHoldsItsTacho) {
    // Q1 holds its machine's tacho on the input; P3 on the output.
    B("Q1")->GetParams()->TachoHere = 2;
    ASSERT_TRUE(m_Db->StoreBranch(B("Q1")));
    B("P3")->GetParams()->TachoHere = 1;
    ASSERT_TRUE(m_Db->StoreBranch(B("P3")));
    struct Seen {
        bool enabled[3] = {};
        bool indeterminate[3] = {};
        bool notUsedChecked = false;
        QString defined;
        bool definedShown = false;
    };
    // Copies the state into plain values, because the buttons belong to the dialog and the checks
    // run after it has closed.
    const auto look = [](CTreeSpeedDlg* page) {
        Seen s;
        const int ids[] = {CTreeSpeedDlg::IDC_TACHO_INPUT, CTreeSpeedDlg::IDC_TACHO_OUTPUT,
                           CTreeSpeedDlg::IDC_TACHO_NOTUSED};
        for (int i = 0; i < 3; ++i) {
            s.enabled[i] = page->GetTachoButton(ids[i])->isEnabled();
            s.indeterminate[i] = page->GetTachoButton(ids[i])->IsIndeterminate();
        }
        s.notUsedChecked = page->GetTachoButton(CTreeSpeedDlg::IDC_TACHO_NOTUSED)->isChecked();
        s.defined = page->GetTachoDefinedLabel()->text();
        // isHidden tells whether the label itself was hidden. isVisible would also be false
        // whenever a parent is not on screen.
        s.definedShown = !page->GetTachoDefinedLabel()->isHidden();
        return s;
    };
    // Two points of one machine: nothing can be set, and OK leaves the tacho.
    Seen sameMachine;
    Run({B("P1"), B("P2")}, 0, [&](CTreeDlg& dlg) {
        sameMachine = look(SpeedPage(dlg));
        TreeSpeedPressOk(dlg);
    });
    for (bool on : sameMachine.enabled)
        EXPECT_FALSE(on);
    // One point whose machine has its tacho on another point.
    Seen otherHolder;
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        otherHolder = look(SpeedPage(dlg));
        SavePicture(&dlg, QStringLiteral("tree-speed-tacho-defined"));
        dlg.reject();
    });
    for (bool on : otherHolder.enabled)
        EXPECT_FALSE(on);
    EXPECT_TRUE(otherHolder.definedShown);
    EXPECT_EQ(otherHolder.defined,
              QStringLiteral("[Tacho is defined in \\") + GetTreeItemPath(B("P3"), true) + "]");
    // The holders of two machines, output and input: all three indeterminate, OK leaves both.
    Seen mixed;
    Run({B("P3"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        mixed = look(page);
        SavePicture(&dlg, QStringLiteral("tree-speed-tacho-various"));
        TreeSpeedPressOk(dlg);
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(mixed.enabled[i]);
        EXPECT_TRUE(mixed.indeterminate[i]);
    }
    // A new machine, its box ticked: enabled on "Not Used".
    Seen fresh;
    // The machine is given Hall as parent but is not stored. The test keeps ownership, so the
    // dialog is rejected and the branch deleted only after Run has returned.
    auto* newMachine = new CBranch(m_Db.get(), B("Hall"), BRANCH_MACHINE);
    newMachine->SetName(QStringLiteral("New"));
    Run({newMachine}, 0, [&](CTreeDlg& dlg) {
        fresh = look(SpeedPage(dlg));
        dlg.reject();
    });
    delete newMachine;
    for (bool on : fresh.enabled)
        EXPECT_TRUE(on);
    EXPECT_TRUE(fresh.notUsedChecked);
    Reopen();
    // Checks the earlier runs together: neither OK on P1 and P2 nor OK on the untouched various
    // state may have moved a tacho.
    EXPECT_EQ(B("P3")->GetParams()->TachoHere, 1);
    EXPECT_EQ(B("Q1")->GetParams()->TachoHere, 2);
    EXPECT_EQ(B("P1")->GetParams()->TachoHere, 0);

    // A click on "Not Used" ends the various state on all three and is written to both.
    int32_t state = 0;
    bool anyIndeterminate = true;
    Run({B("P3"), B("Q1")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        modaltest::ClickIndicator(page->GetTachoButton(CTreeSpeedDlg::IDC_TACHO_NOTUSED));
        state = page->GetTachoState();
        anyIndeterminate = look(page).indeterminate[0] || look(page).indeterminate[1];
        TreeSpeedPressOk(dlg);
    });
    // The page's state and the stored value are numbered differently: "Not Used" is 4 here but 0
    // in TachoHere.
    EXPECT_EQ(state, 4);
    EXPECT_FALSE(anyIndeterminate);
    Reopen();
    EXPECT_EQ(B("P3")->GetParams()->TachoHere, 0);
    EXPECT_EQ(B("Q1")->GetParams()->TachoHere, 0);
}

TEST_F(TreeSpeedTest, TickingMachineOnPlainBranchesMakesTheIntervalEditableAndWritten) {
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    Add(root, BRANCH_GENERAL, "Yard");
    bool enabledBefore = true, enabledAfter = false;
    Run({B("Hall"), B("Yard")}, 0, [&](CTreeDlg& dlg) {
        CTreeSpeedDlg* page = SpeedPage(dlg);
        enabledBefore = page->GetList()->Rows()[ROW_INTERVAL]->enabled != 0;
        // The tick takes effect within the open dialog. Until then the interval row is disabled,
        // so typing the 5 has to come after it.
        modaltest::ClickIndicator(modaltest::Item<QCheckBox>(&dlg, 1014));
        enabledAfter = page->GetList()->Rows()[ROW_INTERVAL]->enabled != 0;
        TypeCell(page, ROW_INTERVAL, 1, QStringLiteral("5"));
        TreeSpeedPressOk(dlg);
    });
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    Reopen();
    for (const char* name : {"Hall", "Yard"}) {
        double low = 0, high = 0;
        ASSERT_TRUE(B(name)->GetMeasSpeedRange(low, high));
        EXPECT_EQ(low, 5) << name;
        EXPECT_EQ(B(name)->GetType(), BRANCH_MACHINE) << name;
    }
}

TEST_F(TreeSpeedTest, OkAsksForReevaluationOnlyForSpeedLimitsBelowAndAChangedSpeedRatioOrTacho) {
    struct Case {
        int32_t packKind;
        int row; // -1: nothing typed
        const char* typed;
        bool flag;
    };
    // Both conditions are needed. A level-factor pack with speed 30 or ratio 2 sets the flag; the
    // same pack with nothing typed, or with only the minimum speed changed, does not, and neither
    // does a threshold pack with speed 30.
    const Case cases[] = {
        {LIMIT_PACK_LEVEL_FACTOR, ROW_SPEED, "30", true}, {LIMIT_PACK_LEVEL_FACTOR, ROW_RATIO, "2", true},
        {LIMIT_PACK_LEVEL_FACTOR, -1, "", false},         {LIMIT_PACK_THRESHOLD, ROW_SPEED, "30", false},
        {LIMIT_PACK_LEVEL_FACTOR, ROW_MIN, "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the reopened plant. A level-factor pack still in memory from an
        // earlier case would set the flag in the threshold case too.
        Reopen();
        // The cell with the limits hangs on P1 while the dialog is opened on Fan, so the page has
        // to look for limits below the edited branch.
        CDataCell* cell = CreateNewDataCell(CDataCellWideband::kDataType, m_Db.get(), B("P1"));
        cell->SetName(QStringLiteral("Overall"));
        B("P1")->InsertChildSorted(cell);
        ASSERT_TRUE(m_Db->AddCell(cell));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::make_unique<LimitsPack>());
        packs.back()->type = c.packKind;
        cell->AdoptLimitPacks(packs);
        bool flag = false;
        Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
            CTreeSpeedDlg* page = SpeedPage(dlg);
            if (c.row >= 0)
                TypeCell(page, c.row, 1, QString::fromLatin1(c.typed));
            // Called directly to read the flag it sets; rejecting afterwards closes the dialog
            // without running its own OK.
            page->OnDialogOk(flag);
            dlg.reject();
        });
        EXPECT_EQ(flag, c.flag);
    }
}
