// The two moment dialogs driven modally: a moment with milliseconds comes back unchanged,
// and the tolerance dialog's count, unit and refusals.
#include "controls/DateTimeDlgs.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "TimeTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <cfloat>
#include <cmath>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

// These have to match the ids the dialog gives its count box and unit list, because Item looks the
// widgets up by id.
constexpr int IDC_TOL_COUNT = 2129;
constexpr int IDC_TOL_UNIT = 2130;

// The 250 ms have no place in the texts the dialogs show, so a moment rebuilt from the visible
// fields would come back as 13:45:10.000 and fail the comparisons.
double LeapDayMoment() {
    return controlstest::ProgramMs(2024, 2, 29, 13, 45, 10, 250);
}

class DateTimeDlgsTest : public ::testing::Test {
protected:
    // Held for the length of each test, so that expected texts such as 2/29/2024 and 2,500 do not
    // depend on the settings of the machine running them.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

} // namespace

TEST_F(DateTimeDlgsTest, OneParamDateTimeGivesBackTheMomentUnchanged) {
    const double moment = LeapDayMoment();
    OneParamDateTime dialog(moment, "Moment");
    QString caption, dateText, timeText;
    // This only arranges the call: the lambda runs inside DoModal below, once the dialog is up.
    // The captured locals therefore have to outlive DoModal and hold nothing useful before it
    // returns.
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "OneParamDateTime");
        caption = modal->windowTitle();
        dateText = Item<QDateEdit>(modal, 1570)->text();
        timeText = Item<QTimeEdit>(modal, 1569)->text();
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // An exact comparison of doubles on purpose: confirming without an edit may not even round the
    // moment.
    EXPECT_EQ(dialog.m_Time, moment);
    EXPECT_EQ(caption, "Moment");
    EXPECT_EQ(dateText, "2/29/2024") << "the user's short date";
    EXPECT_EQ(timeText, "1:45:10 PM") << "the user's time with seconds";
}

TEST_F(DateTimeDlgsTest, TheToleranceIsShownWholeAndComesBackWithItsUnit) {
    // The tolerance and unit go into the constructor, shown and unitShown are read while the
    // dialog is up, and the result fields and ms are compared after OK.
    struct Case {
        const char* name;
        double tolerance;
        int32_t unit;
        const char* typed; // null: confirmed as opened
        const char* shown;
        const char* unitShown;
        double resultTolerance;
        int32_t resultUnit;
        double ms;
    };
    // An untouched 2.9 days opens as 2 and also comes back as 2, giving 2 * 86400000 = 172800000
    // ms. A count of 0, or a unit that comes back as 0 because the list does not offer it, gives
    // DBL_MAX instead of a product.
    const Case cases[] = {
        {"2.9 days", 2.9, PeriodDay, nullptr, "2", "days", 2, PeriodDay, 2 * 86400000.0},
        {"30 minutes", 30, PeriodMinute, nullptr, "30", "minutes", 30, PeriodMinute, 1800000},
        {"grouped seconds", 2500, PeriodSecond, nullptr, "2,500", "seconds", 2500, PeriodSecond, 2500000},
        {"tolerance 0", 5, PeriodHour, "0", "5", "hours", 0, PeriodHour, DBL_MAX},
        {"month is not in the list", 4, PeriodMonth, nullptr, "4", "", 4, 0, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double moment = LeapDayMoment();
        DateTimeTolerDlg dialog(moment, c.tolerance, c.unit);
        QString shown, unitShown, caption;
        bool focused = false;
        WhenModal([&](QWidget* modal) {
            if (c.unit == PeriodMinute)
                controlstest::SaveArtefact(modal, "DateTimeTolerDlg");
            caption = modal->windowTitle();
            auto* edit = Item<QLineEdit>(modal, IDC_TOL_COUNT);
            shown = edit->text();
            // Has to be read before the field is cleared, which drops the selection. Focus
            // together with a fully selected text means that typing replaces the opened count.
            focused = modal->focusWidget() == edit && edit->selectedText() == shown;
            unitShown = Item<QComboBox>(modal, IDC_TOL_UNIT)->currentText();
            if (c.typed) {
                edit->clear();
                QTest::keyClicks(edit, c.typed);
            }
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, "Set GAP Ref.");
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_TRUE(focused);
        EXPECT_EQ(unitShown, QString::fromUtf8(c.unitShown));
        EXPECT_EQ(dialog.m_Time, moment);
        EXPECT_EQ(dialog.m_Tolerance, c.resultTolerance);
        EXPECT_EQ(dialog.m_Unit, c.resultUnit);
        EXPECT_EQ(dialog.GetToleranceMs(), c.ms);
    }
}

// 1e999 is too large for a double, while 3000000000 is finite but above 2147483647, the largest
// signed 32-bit value, so parsing and range are both covered.
TEST_F(DateTimeDlgsTest, ANegativeOrEmptyToleranceIsRefusedAndTheDialogStays) {
    // Not finite, or beyond the whole numbers the field shows, is refused like a negative one.
    for (const char* typed : {"-5", "", "1e999", "nan", "inf", "3000000000"}) {
        SCOPED_TRACE(typed);
        DateTimeTolerDlg dialog(LeapDayMoment(), 1, PeriodDay);
        BoxSeen box;
        bool stayed = false;
        QString kept;
        WhenModal([&](QWidget* modal) {
            auto* edit = Item<QLineEdit>(modal, IDC_TOL_COUNT);
            edit->clear();
            QTest::keyClicks(edit, typed);
            // Has to be arranged before the click: OK raises a modal message box, and the click
            // does not return until that box is answered.
            AnswerNextBox(box, modal);
            ClickButton(modal, IDOK);
            stayed = modal->isVisible();
            kept = edit->text();
            // The refusal leaves the dialog running, so Escape is what ends DoModal, with
            // IDCANCEL.
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(kept, QString::fromUtf8(typed));
        EXPECT_EQ(box.text, "The tolerance value must be a positive number.");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        // Opened with 1, the dialog ends with 0: neither the refused entry nor the initial count
        // is left in the member.
        EXPECT_EQ(dialog.m_Tolerance, 0);
    }
}

// A stored tolerance that is not finite or does not fit the field opens with the field empty;
// a typed count then comes back as usual.
TEST_F(DateTimeDlgsTest, AToleranceThatDoesNotFitOpensEmpty) {
    // Three values that are not finite, then three finite ones outside the signed 32-bit range.
    // 4294967296 is 2^32, whose low 32 bits are all zero, so cutting it to 32 bits would show 0
    // instead of an empty field.
    for (const double initial : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 4294967296.0, -3e9}) {
        SCOPED_TRACE(initial);
        DateTimeTolerDlg dialog(LeapDayMoment(), initial, PeriodHour);
        QString shown;
        WhenModal([&](QWidget* modal) {
            // NaN compares unequal even to itself, so it has to be recognised with isnan.
            if (std::isnan(initial))
                controlstest::SaveArtefact(modal, "DateTimeTolerDlgNotFinite");
            auto* edit = Item<QLineEdit>(modal, IDC_TOL_COUNT);
            shown = edit->text();
            QTest::keyClicks(edit, "12");
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, QString());
        EXPECT_EQ(dialog.m_Tolerance, 12);
        EXPECT_EQ(dialog.m_Unit, PeriodHour);
    }
}
