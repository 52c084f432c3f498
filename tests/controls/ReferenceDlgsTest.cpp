// The reference dialogs driven through their boxes: the labels with and without units, the
// values shown with the user's precision and decimal separator, the refused negative
// tolerances (the dialog staying open, the values kept) and the numbers read back.
#include "controls/ReferenceDlgs.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

using namespace platform::ui;
using namespace controlstest;

namespace {

// These numbers must agree with the ids that the dialogs give their boxes: a box is found by its
// id, written in decimal, as its object name.
constexpr int IDC_HOR_LABEL = 1869;
constexpr int IDC_VER_LABEL = 1870;
constexpr int IDC_HOR_EDIT = 1871;
constexpr int IDC_VER_EDIT = 1872;
constexpr int IDC_DONT_ASK = 1675;
constexpr int IDC_VALUE_EDIT = 1464;
constexpr int IDC_UNIT_LABEL = 1383;

QString ReferenceDlgsTextOf(QWidget* modal, int id) {
    return GetWindowTextOf(modal->findChild<QWidget*>(QString::number(id)));
}

class ReferenceDlgTest : public ::testing::Test {
protected:
    // The English settings are a member and so in force before SetUp runs and until the fixture
    // goes. The precision of 3 gives the expected texts their three significant digits.
    void SetUp() override { g_UserGlobalSettings.ValPrec = 3; }
    ScopedRegionalSettings m_english{EnglishSettings()};
};

TEST_F(ReferenceDlgTest, SpecShowsUnitsAndTakesZeroTolerances) {
    ReferenceSpecDlg dialog;
    dialog.SetValues(5, k220::UnitHz, 110, k220::UnitPercent, 1);
    QString hor, ver, horText, verText, caption;
    bool checked = false;
    // The function runs while the dialog is open. It copies the texts out before it types over
    // them, and the checks follow once the dialog has closed.
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "reference-spectrum");
        caption = modal->windowTitle();
        hor = ReferenceDlgsTextOf(modal, IDC_HOR_LABEL);
        ver = ReferenceDlgsTextOf(modal, IDC_VER_LABEL);
        horText = ReferenceDlgsTextOf(modal, IDC_HOR_EDIT);
        verText = ReferenceDlgsTextOf(modal, IDC_VER_EDIT);
        checked = Item<QCheckBox>(modal, IDC_DONT_ASK)->isChecked();
        // Zero is the smallest tolerance that is taken; the next test shows -1 being refused.
        TypeInto(modal, IDC_HOR_EDIT, QStringLiteral("0"));
        TypeInto(modal, IDC_VER_EDIT, QStringLiteral("0"));
        // The box started ticked from the last argument of SetValues, so this click clears it and
        // GetValues gives 0.
        modaltest::ClickIndicator(Item<QCheckBox>(modal, IDC_DONT_ASK));
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, QStringLiteral("Set Reference"));
    EXPECT_EQ(hor, QStringLiteral("Horizontal [Hz]"));
    EXPECT_EQ(ver, QStringLiteral("Vertical [%]"));
    EXPECT_EQ(horText, QStringLiteral("5"));
    EXPECT_EQ(verText, QStringLiteral("110"));
    EXPECT_TRUE(checked);
    // The start values differ from the expected zeros, so a GetValues that left them alone would
    // fail the checks.
    double h = -5, v = -5;
    int dontAsk = -1;
    dialog.GetValues(h, v, dontAsk);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(dontAsk, 0);
}

TEST_F(ReferenceDlgTest, SpecWithoutUnitsHasNoBracketsAndRefusesNegatives) {
    // Only one box gets a negative number in each round while the other stays valid, so each check
    // has to refuse by itself. A new dialog per round keeps the rounds apart.
    for (int edit : {IDC_HOR_EDIT, IDC_VER_EDIT}) {
        SCOPED_TRACE(edit);
        ReferenceSpecDlg dialog;
        dialog.SetValues(2.5, k220::PhysicalUnit{}, 150, k220::PhysicalUnit{}, 0);
        QString hor, ver;
        BoxSeen box;
        bool stayed = false;
        QString kept;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            hor = ReferenceDlgsTextOf(modal, IDC_HOR_LABEL);
            ver = ReferenceDlgsTextOf(modal, IDC_VER_LABEL);
            TypeInto(modal, edit, QStringLiteral("-1"));
            // OK raises the warning, which is answered here. The dialog must stay open with the
            // refused text still in its box, so that the user can correct it.
            box = ClickAnswering(modal, IDOK);
            stayed = modal->isVisible();
            kept = ReferenceDlgsTextOf(modal, edit);
            // The refused OK did not end the dialog, so it is cancelled to let RunDriven return.
            // GetValues then still gives the numbers from SetValues.
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(hor, QStringLiteral("Horizontal"));
        EXPECT_EQ(ver, QStringLiteral("Vertical"));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(kept, QStringLiteral("-1"));
        EXPECT_EQ(box.text, QStringLiteral("Invalid value"));
        EXPECT_EQ(box.caption, QStringLiteral("Warning"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        double h = 0, v = 0;
        int dontAsk = -1;
        dialog.GetValues(h, v, dontAsk);
        EXPECT_EQ(h, 2.5);
        EXPECT_EQ(v, 150);
        EXPECT_EQ(dontAsk, 0);
    }
}

TEST_F(ReferenceDlgTest, StatShowsTheValueWithThePrecisionAndTheUsersSeparator) {
    struct Case {
        const char* name;
        RegionalSettings region;
        const char* shown;
        const char* typed;
        double read;
    };
    // 12.3456 is shown with three significant digits and the region's separator. The typed German
    // text uses a point for groups and a comma for decimals, so "1.234,5" is 1234.5. The negative
    // -4.5 is accepted, since a reference value, unlike a tolerance, may be below zero.
    const Case cases[] = {
        {"point", EnglishSettings(), "12.3", "-4.5", -4.5},
        {"comma", GermanSettings(), "12,3", "1.234,5", 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's English settings for this round only.
        ScopedRegionalSettings region(c.region);
        ReferenceStatDlg dialog;
        dialog.SetValue(12.3456, k220::UnitHz);
        QString shown, unit, caption, box;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            // Both rounds would save under the same name, so only the one with the decimal point
            // does.
            if (c.region.decimalSeparator == QStringLiteral("."))
                SaveArtefact(modal, "reference-value");
            caption = modal->windowTitle();
            shown = ReferenceDlgsTextOf(modal, IDC_VALUE_EDIT);
            unit = ReferenceDlgsTextOf(modal, IDC_UNIT_LABEL);
            box = ReferenceDlgsTextOf(modal, IDC_DONT_ASK);
            TypeInto(modal, IDC_VALUE_EDIT, QString::fromUtf8(c.typed));
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(caption, QStringLiteral("Set Reference"));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(unit, QStringLiteral("[Hz]"));
        EXPECT_EQ(box, QStringLiteral("Don't show again"));
        // An exact comparison works because -4.5 and 1234.5 have exact binary forms.
        EXPECT_EQ(dialog.GetValue(), c.read);
    }
}

TEST_F(ReferenceDlgTest, StatWithoutAUnitShowsThePlaceholderAndReadsTextAsZero) {
    ReferenceStatDlg dialog;
    QString unit, shown;
    // SetValue was never called, so the box shows the dialog's own start value, -1, and the unit
    // label its placeholder.
    RunDriven(dialog, [&](QWidget* modal) {
        unit = ReferenceDlgsTextOf(modal, IDC_UNIT_LABEL);
        shown = ReferenceDlgsTextOf(modal, IDC_VALUE_EDIT);
        TypeInto(modal, IDC_VALUE_EDIT, QStringLiteral("abc"));
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(unit, QStringLiteral("No text"));
    EXPECT_EQ(shown, QStringLiteral("-1"));
    // Text that is no number closes the dialog without a warning and counts as 0, not as the
    // earlier -1.
    EXPECT_EQ(dialog.GetValue(), 0);
}

} // namespace
