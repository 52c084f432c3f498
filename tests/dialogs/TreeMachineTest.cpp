// The Properties tab of machines in the tree-item dialog: nameplate data shown merged over
// the edited machines, written back only where one value was given, and the foundation that
// follows the ISO settings page both ways.
#include "tests/dialogs/TreeIsoTestSupport.h"

#include "core/ValueText.h"
#include "model/tree/MachParam.h"

#include <json/value.h>

using namespace isotest;

namespace {

// These tests follow machine data from the branch parameters into the property grid and back.
// SetMachine and SetIso store a starting state, Run opens the dialog on one or more branches, and
// the callback reads or changes grid cells before pressing OK. After Reopen the results are read
// either through JMachParam or as raw JSON, the latter where a missing key must be told from a
// default. Nameplate values live in the machine JSON, but the foundation is the branch's ISO code,
// which is why one row is shared with the ISO page.
class TreeMachineTest : public IsoPagesFixture {
protected:
    // The wrapper is built on the branch's own parameters, so what the callback sets is in place
    // when Edit stores the branch right after it.
    void SetMachine(const char* name, const std::function<void(JMachParam&)>& edit) {
        Edit(name, [&](CBranch* b) {
            JMachParam machine(*b->GetParams());
            edit(machine);
        });
    }
    // Returns a reference into the branch found at the time of the call, so take it after Reopen
    // to read the loaded data.
    const Json::Value& Stored(const char* name) { return Params(name).MachParam; }
};

CPropertyGridMultiColCtrl* MachineGrid(CTreeDlg& dlg) {
    ShowTab(dlg, QStringLiteral("Properties"));
    return dlg.GetMachinePage()->GetGrid();
}

// The order matters: the expected lists of shown texts are compared position by position, with the
// foundation as the fifth entry.
const char* const kRows[] = {"manufacturer", "description", "model",     "serialNumber", "isoFoundation",
                             "ratedPower",   "ratedSpeed",  "frequency", "hasVFD"};

// Each number offers just its own value as an option, with no "Various" and no "Undefined" beside
// it.
TEST_F(TreeMachineTest, OneMachineWithEveryParameterShowsEachAndOffersItsNumbersAlone) {
    SetMachine("Fan", [](JMachParam& m) {
        m.SetManufacturer(QStringLiteral("Nordwerk"));
        m.SetDescription(QStringLiteral("Supply fan"));
        m.SetModel(QStringLiteral("NF-40"));
        m.SetSerialNumber(QStringLiteral("0042"));
        m.SetRatedPower(75);
        m.SetRatedSpeed(1480);
        m.SetSupplyFrequency(50);
        m.SetVfd(true);
    });
    SetIso("Fan", 3, 4);
    QStringList shown, powerOptions, speedOptions, labels;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = MachineGrid(dlg);
        for (const char* row : kRows)
            shown << Shown(grid, row);
        powerOptions = OptionTexts(grid, "ratedPower");
        speedOptions = OptionTexts(grid, "ratedSpeed");
        // The labels are separate cells with names of their own. Their units follow the global
        // settings that the fixture's SetUp fixes to kilowatt, RPM and hertz.
        for (const char* label : {"rp1", "rs1", "freq1"})
            labels << dynamic_cast<CStaticProperty*>(grid->FindItemByName(label))->m_text;
        SavePicture(&dlg, QStringLiteral("tree-machine"), true);
        PressOk(dlg);
    });
    EXPECT_EQ(shown, QStringList({"Nordwerk", "Supply fan", "NF-40", "0042", "Flexible", "75", "1,480", "50",
                                  "Yes"}));
    EXPECT_EQ(powerOptions, QStringList({"75"}));
    EXPECT_EQ(speedOptions, QStringList({"1,480"}));
    EXPECT_EQ(labels, QStringList({"Power [kW]", "Speed [RPM]", "Frequency [Hz]"}));
    Reopen();
    EXPECT_EQ(JMachParam(Params("Fan")).GetManufacturer(), QStringLiteral("Nordwerk"));
    // The grid shows the speed with a thousands separator, as 1,480, yet the stored number must
    // still be 1480.
    EXPECT_DOUBLE_EQ(JMachParam(Params("Fan")).GetRatedSpeed(), 1480);
    EXPECT_EQ(Foundation("Fan"), 4);
}

// Texts and the drive have a definite default, so OK stores four empty strings and false. An
// undefined number has no value to store, and its key must stay absent rather than become zero.
TEST_F(TreeMachineTest, AMachineWithoutDataShowsDefaultsAndOkWritesOnlyTextsAndTheDrive) {
    SetIso("Pump", 3, 3);
    QStringList shown;
    Run({B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = MachineGrid(dlg);
        for (const char* row : kRows)
            shown << Shown(grid, row);
        PressOk(dlg);
    });
    EXPECT_EQ(shown, QStringList({"", "", "", "", "Rigid", "Undefined", "Undefined", "Undefined", "No"}));
    Reopen();
    const Json::Value& stored = Stored("Pump");
    for (const char* key : {"man", "desc", "model", "sn"}) {
        // Reading a missing key from a const Json::Value gives null, which converts to an empty
        // string. Without this check the comparison below would pass even if nothing had been
        // written.
        ASSERT_TRUE(stored.isMember(key)) << key;
        EXPECT_EQ(stored[key].asString(), "");
    }
    ASSERT_TRUE(stored.isMember("vfd"));
    EXPECT_FALSE(stored["vfd"].asBool());
    for (const char* key : {"rp", "rs", "freq"})
        EXPECT_FALSE(stored.isMember(key)) << key;
    EXPECT_EQ(Foundation("Pump"), 3);
}

// Zero is a stored value and differs from "Undefined": it is shown as a number, although the
// option list stays empty, and OK must not drop it.
TEST_F(TreeMachineTest, ARatedPowerOfZeroIsShownWithoutOptionAndKept) {
    SetMachine("Fan", [](JMachParam& m) { m.SetRatedPower(0); });
    QString shown;
    QStringList options;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = MachineGrid(dlg);
        shown = Shown(grid, "ratedPower");
        options = OptionTexts(grid, "ratedPower");
        PressOk(dlg);
    });
    EXPECT_EQ(shown, FormatValueText(0, 3));
    EXPECT_TRUE(options.isEmpty());
    Reopen();
    // Null also converts to 0, so the key has to be proven present before its value says anything.
    ASSERT_TRUE(Stored("Fan").isMember("rp"));
    EXPECT_EQ(Stored("Fan")["rp"].asDouble(), 0);
}

TEST_F(TreeMachineTest, DifferentRatedPowersShowVariousAndAChoiceIsWrittenToAll) {
    const char* names[] = {"Fan", "Pump", "Hall"};
    const double powers[] = {5, 5, 7};
    // The pass with a choice comes first and leaves 7 in all three branches. Each pass therefore
    // stores 5, 5 and 7 again before it opens the dialog.
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        Reopen();
        for (int i = 0; i < 3; ++i)
            SetMachine(names[i], [&](JMachParam& m) { m.SetRatedPower(powers[i]); });
        QString shown;
        QStringList options;
        Run({B("Fan"), B("Pump"), B("Hall")}, 0, [&](CTreeDlg& dlg) {
            // The grid is read without selecting its tab, so the values must be merged as soon as
            // the dialog is up. The two fives give one option, and "Various" comes last.
            CPropertyGridMultiColCtrl* grid = dlg.GetMachinePage()->GetGrid();
            shown = Shown(grid, "ratedPower");
            options = OptionTexts(grid, "ratedPower");
            if (choose) {
                // Machine data is saved only while its tab is shown: the Machine box on.
                if (!TabTitles(dlg).contains(QStringLiteral("Properties")))
                    dlg.OnMachineClicked();
                ASSERT_TRUE(sensortest::Choose(MachineGrid(dlg), "ratedPower", "7"));
            }
            PressOk(dlg);
        });
        EXPECT_EQ(shown, QStringLiteral("Various"));
        EXPECT_EQ(options, QStringList({"5", "7", "Various"}));
        Reopen();
        // After the choice all three hold 7. Without it OK leaves 5, 5 and 7, so "Various" is not
        // written as a value.
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(JMachParam(Params(names[i])).GetRatedPower(), choose ? 7 : powers[i])
                << names[i];
    }
}

// Starts from foundations 3 and 4, so the grid shows "Various". The grid choice sets 3 on the ISO
// page, the page's choice then sets 4 in the grid, and the last choice is the one stored for both
// machines.
TEST_F(TreeMachineTest, TheFoundationFollowsTheIsoPageBothWays) {
    SetIso("Fan", 3, 3);
    SetIso("Pump", 3, 4);
    QString shown, afterIso;
    QStringList choices;
    int32_t isoAfterPick = 0;
    Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = MachineGrid(dlg);
        shown = Shown(grid, "isoFoundation");
        choices = OptionTexts(grid, "isoFoundation");
        ASSERT_TRUE(sensortest::Choose(grid, "isoFoundation", "Rigid"));
        // Read before the tab changes, which shows that the choice itself carries the value over,
        // not the switch of tabs.
        isoAfterPick = dlg.GetIsoPage()->GetSelectedFoundation();
        ShowTab(dlg, QStringLiteral("ISO 20816"));
        ASSERT_TRUE(Pick(dlg.GetIsoPage()->GetFoundationList(), QStringLiteral("Flexible")));
        // Likewise read while the ISO tab is still in front.
        afterIso = Shown(dlg.GetMachinePage()->GetGrid(), "isoFoundation");
        PressOk(dlg);
    });
    EXPECT_EQ(shown, QStringLiteral("Various"));
    EXPECT_EQ(choices, QStringList({"Rigid", "Flexible", "Various"}));
    EXPECT_EQ(isoAfterPick, 3);
    EXPECT_EQ(afterIso, QStringLiteral("Flexible"));
    Reopen();
    EXPECT_EQ(Foundation("Fan"), 4);
    EXPECT_EQ(Foundation("Pump"), 4);
}

// 9 is neither Rigid (3) nor Flexible (4), so the cell has no text for it. OK must leave the 9 as
// it is instead of replacing it with one of the two codes.
TEST_F(TreeMachineTest, AFoundationOutsideTheCodesShowsQuestionMarksAndIsNeverWritten) {
    SetIso("Fan", 2, 9);
    QString shown;
    Run({B("Fan")}, 0, [&](CTreeDlg& dlg) {
        shown = Shown(MachineGrid(dlg), "isoFoundation");
        PressOk(dlg);
    });
    EXPECT_EQ(shown, QStringLiteral("??"));
    Reopen();
    EXPECT_EQ(Foundation("Fan"), 9);
}

TEST_F(TreeMachineTest, ValueTextPairsAndFoundationTextsOfSeveralMachines) {
    const DblOption pair = MakeValueTextPair(2.5, QStringLiteral("2.5"));
    EXPECT_EQ(pair.value, 2.5);
    EXPECT_EQ(pair.text, QStringLiteral("2.5"));
    // Texts that differ show "Various"; replacing it writes the new text to all, and an
    // untouched "Various" keeps each machine's own.
    SetMachine("Fan", [](JMachParam& m) {
        m.SetManufacturer(QStringLiteral("A"));
        m.SetModel(QStringLiteral("M1"));
    });
    SetMachine("Pump", [](JMachParam& m) {
        m.SetManufacturer(QStringLiteral("B"));
        m.SetModel(QStringLiteral("M2"));
    });
    QString manufacturer;
    Run({B("Fan"), B("Pump")}, 0, [&](CTreeDlg& dlg) {
        CPropertyGridMultiColCtrl* grid = MachineGrid(dlg);
        manufacturer = Shown(grid, "manufacturer");
        // An empty text typed over "Various" counts as a definite value and clears the
        // manufacturer of both machines. The model is left alone, so M1 and M2 must survive the
        // same OK.
        ASSERT_TRUE(TypeText(grid, "manufacturer", ""));
        PressOk(dlg);
    });
    EXPECT_EQ(manufacturer, QStringLiteral("Various"));
    Reopen();
    // A null QString equals an empty one, so this holds whether the stored text is empty or
    // absent.
    EXPECT_EQ(JMachParam(Params("Fan")).GetManufacturer(), QString());
    EXPECT_EQ(JMachParam(Params("Pump")).GetManufacturer(), QString());
    EXPECT_EQ(JMachParam(Params("Fan")).GetModel(), QStringLiteral("M1"));
    EXPECT_EQ(JMachParam(Params("Pump")).GetModel(), QStringLiteral("M2"));
}

} // namespace
