// The three interval dialogs driven modally: open and given bounds, the defaults of open
// bounds, the refusals (the dialog staying open), the last-N choice against the clock, and
// the settings handed back for the next run.
#include "controls/DateIntervalDlgs.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "TimeTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <cfloat>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::ProgramMs;
using controlstest::TypeInto;

namespace {

// The controls carry these numbers as their object names, which is how a test finds them in the
// running dialog.
constexpr int IDC_LAST = 1265;
constexpr int IDC_FROM_TO = 1266;
constexpr int IDC_COUNT = 1757;
constexpr int IDC_UNIT = 1758;
constexpr int IDC_FREQ_MIN = 2086;
constexpr int IDC_FREQ_MAX = 2088;

// StartOfDayMs changes its argument in place, so the clock value is copied into a variable first.
double TodayStart() {
    double ms = GetLocalTimeMs();
    StartOfDayMs(ms);
    return ms;
}

// What the two pickers of a bound show, as program time.
double DateIntervalDlgsShown(QWidget* modal, int dateId, int timeId) {
    const QDate d = Item<QDateEdit>(modal, dateId)->date();
    const QTime t = Item<QTimeEdit>(modal, timeId)->time();
    return ProgramMs(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// True when both pickers are enabled; a single disabled one is enough for false.
bool PickersEnabled(QWidget* modal, int dateId, int timeId) {
    return Item<QDateEdit>(modal, dateId)->isEnabled() && Item<QTimeEdit>(modal, timeId)->isEnabled();
}

class IntervalDlgsTest : public ::testing::Test {
protected:
    // In force for the whole life of the fixture, so that expected texts such as "1,500" do not
    // depend on the settings of the machine.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

} // namespace

TEST_F(IntervalDlgsTest, DateIntervalOpenBoundsShowTodayInDisabledPickersAndComeBackOpen) {
    // -DBL_MAX and DBL_MAX stand for an interval open at that end, both on the way in and on the
    // way out.
    DateIntervalDlg dialog(-DBL_MAX, DBL_MAX, "Interval");
    double fromShown = 0, expectedFrom = 0;
    bool fromEnabled = true, enabledAfterTick = false;
    QString fromText, okText;
    // Registered before DoModal, which blocks until the dialog closes. The handler collects what
    // it sees in the locals, and the checks follow once the dialog has gone.
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "DateIntervalDlg");
        // Taken while the dialog is up, to keep it as close as possible to the moment the pickers
        // were filled: around midnight an earlier value could be the day before.
        expectedFrom = TodayStart();
        fromShown = DateIntervalDlgsShown(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        fromEnabled = PickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        fromText = Item<QCheckBox>(modal, IDC_FROM_CHECK)->text();
        okText = Item<QPushButton>(modal, 1459)->text();
        ClickIndicator(Item<QCheckBox>(modal, IDC_FROM_CHECK));
        enabledAfterTick = PickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        // Unticks the box again. With the tick left in place, OK would hand back the time in the
        // pickers and not an open bound.
        ClickIndicator(Item<QCheckBox>(modal, IDC_FROM_CHECK));
        ClickButton(modal, 1459);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(fromShown, expectedFrom);
    EXPECT_FALSE(fromEnabled);
    EXPECT_TRUE(enabledAfterTick);
    EXPECT_EQ(fromText, "From:");
    EXPECT_EQ(okText, "OK");
    EXPECT_EQ(dialog.GetFrom(), -DBL_MAX);
    EXPECT_EQ(dialog.GetTo(), DBL_MAX);
}

TEST_F(IntervalDlgsTest, DateIntervalKeepsGivenBoundsAndRefusesAStartNotBeforeTheEnd) {
    // A leap day and odd milliseconds: the exact comparison afterwards holds only if the pickers
    // keep the full date and the time down to the millisecond.
    const double from = ProgramMs(2024, 2, 29, 13, 45, 10, 250);
    const double to = ProgramMs(2024, 3, 1, 8, 0, 0, 5);
    DateIntervalDlg given(from, to, "Interval");
    WhenModal([&](QWidget* modal) { Key(modal, Qt::Key_Return); });
    EXPECT_EQ(given.DoModal(), IDOK);
    EXPECT_EQ(given.GetFrom(), from);
    EXPECT_EQ(given.GetTo(), to);

    // Equal bounds are refused as well: the start has to be strictly earlier than the end.
    DateIntervalDlg equal(from, from, "Interval");
    BoxSeen box;
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        // Must be set up before the click, because the warning runs its own loop inside
        // ClickButton.
        AnswerNextBox(box, modal);
        ClickButton(modal, 1459);
        stayed = modal->isVisible();
        ClickButton(modal, 1460);
    });
    EXPECT_EQ(equal.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(box.text, "Date from, must be lower than date to.");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(equal.GetFrom(), from);
    EXPECT_EQ(equal.GetTo(), from);
}

TEST_F(IntervalDlgsTest, DateInterval2LastPeriodsEndNow) {
    struct Case {
        const char* name;
        const char* count;
        int unit;
        bool open;        // the interval stays open at both ends
        double length;    // end - start, for a bounded start
        int32_t keptUnit; // in the settings
    };
    // Three weeks are 3 * 7 * 86,400,000 = 1,814,400,000 ms. A length of DBL_MAX marks a start
    // that stays open, as a number of values has no duration. An empty count leaves the interval
    // open at both ends.
    const Case cases[] = {
        {"3 weeks", "3", PeriodWeek, false, 1814400000.0, PeriodWeek},
        {"3 values", "3", PeriodValues, false, DBL_MAX, PeriodValues},
        {"empty count", "", PeriodWeek, true, 0, PeriodWeek},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 is a count that none of the cases expects, so the result must come from what was
        // typed into the field.
        DateInterval2Dlg dialog("Select", 1, 0, 0, -DBL_MAX, DBL_MAX, c.unit, 7);
        double before = 0, after = 0;
        WhenModal([&](QWidget* modal) {
            TypeInto(modal, IDC_COUNT, QString::fromUtf8(c.count));
            // The end is read from the clock while OK is handled. Its exact value is unknown, so
            // it is held between the readings just before and just after the click.
            before = GetLocalTimeMs();
            ClickButton(modal, IDOK);
            after = GetLocalTimeMs();
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        double start = 0, end = 0;
        dialog.GetInterval(start, end);
        IntervalChoice choice;
        dialog.GetSettingsRecord(choice);
        if (c.open) {
            EXPECT_EQ(start, -DBL_MAX);
            EXPECT_EQ(end, DBL_MAX);
        } else {
            EXPECT_GE(end, before);
            EXPECT_LE(end, after);
            // Can be compared exactly, because the start is derived from the very end that the
            // dialog returned.
            EXPECT_EQ(start, c.length == DBL_MAX ? -DBL_MAX : end - c.length);
        }
        EXPECT_EQ(choice.mode, 1);
        EXPECT_EQ(choice.unit, c.keptUnit);
        EXPECT_EQ(choice.count, QByteArray(c.count).toInt());
        EXPECT_EQ(choice.startGiven, 0);
        // The settings keep the open bounds and not the computed interval, so "last 3 weeks" can
        // be worked out anew from the clock on the next run.
        EXPECT_EQ(choice.startTime, -DBL_MAX);
        EXPECT_EQ(choice.endTime, DBL_MAX);
    }
}

TEST_F(IntervalDlgsTest, DateInterval2ModeZeroEnablesEverythingAndChecksNoRadio) {
    DateInterval2Dlg dialog("Select", 0, 0, 0, -DBL_MAX, DBL_MAX, 9, 1500);
    // The flags start out opposite to what is expected, so the test fails if the handler never
    // runs.
    bool anyChecked = true, allEnabled = false;
    QString count, unit, lastText, intervalText;
    QStringList units;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "DateInterval2Dlg");
        anyChecked = Item<QRadioButton>(modal, IDC_LAST)->isChecked() ||
                     Item<QRadioButton>(modal, IDC_FROM_TO)->isChecked();
        allEnabled = true;
        for (int id : {IDC_COUNT, IDC_UNIT, IDC_FROM_CHECK, IDC_TO_CHECK, IDC_FROM_DATE, IDC_FROM_TIME,
                       IDC_TO_DATE, IDC_TO_TIME})
            allEnabled = allEnabled && modal->findChild<QWidget*>(QString::number(id))->isEnabled();
        count = Item<QLineEdit>(modal, IDC_COUNT)->text();
        auto* combo = Item<QComboBox>(modal, IDC_UNIT);
        unit = combo->currentText();
        for (int i = 0; i < combo->count(); ++i)
            units << combo->itemText(i) + "=" + combo->itemData(i).toString();
        lastText = Item<QRadioButton>(modal, IDC_LAST)->text();
        intervalText = Item<QRadioButton>(modal, IDC_FROM_TO)->text();
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(anyChecked);
    EXPECT_TRUE(allEnabled);
    // Shown with a thousands separator, yet read back as 1500 below.
    EXPECT_EQ(count, "1,500");
    EXPECT_EQ(unit, "") << "unit 9 is none of the list";
    EXPECT_EQ(units, (QStringList{"Day=1", "Week=2", "Month=3", "Year=4", "Value=5"}));
    EXPECT_EQ(lastText, "Last");
    EXPECT_EQ(intervalText, "From/To");
    double start = 0, end = 0;
    dialog.GetInterval(start, end);
    // With neither radio button chosen the interval stays open at both ends, whatever the count
    // field holds.
    EXPECT_EQ(start, -DBL_MAX);
    EXPECT_EQ(end, DBL_MAX);
    int32_t mode = -1, startGiven = -1, endGiven = -1, unitCode = -1, countValue = -1;
    double startTime = 0, endTime = 0;
    dialog.GetSettings(mode, startGiven, endGiven, startTime, endTime, unitCode, countValue);
    IntervalChoice record;
    dialog.GetSettingsRecord(record);
    EXPECT_EQ(mode, 0);
    // The unit 9 given at the start is not preserved: with no entry selected, 0 is handed back.
    EXPECT_EQ(unitCode, 0);
    EXPECT_EQ(countValue, 1500);
    // The separate output arguments and the record are two ways to the same settings and must
    // agree field by field.
    EXPECT_EQ(record.mode, mode);
    EXPECT_EQ(record.startGiven, startGiven);
    EXPECT_EQ(record.endGiven, endGiven);
    EXPECT_EQ(record.startTime, startTime);
    EXPECT_EQ(record.endTime, endTime);
    EXPECT_EQ(record.unit, unitCode);
    EXPECT_EQ(record.count, countValue);
}

TEST_F(IntervalDlgsTest, DateInterval2IntervalModeReadsTheTickedBoundsOnly) {
    const double start = ProgramMs(2023, 5, 1, 6, 30, 0, 0);
    // Mode 2 with the start ticked and the end not: the count is disabled, the pickers of the
    // start are enabled, and the end comes back as DBL_MAX.
    DateInterval2Dlg dialog("Select", 2, 1, 0, start, DBL_MAX, 1, 3);
    bool countEnabled = true, endPickers = true, startPickers = false;
    WhenModal([&](QWidget* modal) {
        countEnabled = Item<QLineEdit>(modal, IDC_COUNT)->isEnabled();
        startPickers = PickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        endPickers = PickersEnabled(modal, IDC_TO_DATE, IDC_TO_TIME);
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(countEnabled);
    EXPECT_TRUE(startPickers);
    EXPECT_FALSE(endPickers);
    IntervalChoice choice;
    dialog.GetSettingsRecord(choice);
    EXPECT_EQ(choice.mode, 2);
    EXPECT_EQ(choice.startGiven, 1);
    EXPECT_EQ(choice.startTime, start);
    EXPECT_EQ(choice.endGiven, 0);
    EXPECT_EQ(choice.endTime, DBL_MAX);
    double from = 0, to = 0;
    dialog.GetInterval(from, to);
    EXPECT_EQ(from, start);
    EXPECT_EQ(to, DBL_MAX);
}

TEST_F(IntervalDlgsTest, DateFreqIntRefusesAMaximumBelowTheMinimumAndTakesEqualOnes) {
    // The precision is global, so it is put back right after the dialog closes and before the
    // checks, to keep it from reaching other tests.
    const int32_t oldPrecision = g_UserGlobalSettings.ValPrec;
    g_UserGlobalSettings.ValPrec = 3;
    DateFreqIntDlg dialog("Range", -DBL_MAX, DBL_MAX, 12.345, 2500.0, "Hz");
    QString minShown, maxShown, unitShown;
    BoxSeen box;
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "DateFreqIntDlg");
        minShown = Item<QLineEdit>(modal, IDC_FREQ_MIN)->text();
        maxShown = Item<QLineEdit>(modal, IDC_FREQ_MAX)->text();
        unitShown = modal->findChild<QLabel*>("2087")->text();
        TypeInto(modal, IDC_FREQ_MIN, "100");
        TypeInto(modal, IDC_FREQ_MAX, "10");
        AnswerNextBox(box, modal);
        ClickButton(modal, IDOK);
        stayed = modal->isVisible();
        // Equal limits are accepted: after 100 and 10 were refused, 100 and 100 let the same
        // dialog close with OK.
        TypeInto(modal, IDC_FREQ_MAX, "100");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    g_UserGlobalSettings.ValPrec = oldPrecision;
    // With precision 3 the value is shown to three significant digits: 12.345 becomes "12.3".
    EXPECT_EQ(minShown, "12.3");
    EXPECT_EQ(maxShown, "2,500");
    EXPECT_EQ(unitShown, "Hz");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(box.text, "Freq. min must be less than freq. max!");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    double from = 0, to = 0, fmin = 0, fmax = 0;
    dialog.GetRanges(from, to, fmin, fmax);
    EXPECT_EQ(from, -DBL_MAX);
    EXPECT_EQ(to, DBL_MAX);
    EXPECT_EQ(fmin, 100.0);
    EXPECT_EQ(fmax, 100.0);
}

TEST_F(IntervalDlgsTest, DateFreqIntRefusesAnEndBeforeTheStart) {
    const double from = ProgramMs(2024, 1, 2);
    // The end lies a day before the start while the frequencies 1 and 2 are in order, so the
    // refusal can come only from the dates.
    DateFreqIntDlg dialog("Range", from, ProgramMs(2024, 1, 1), 1, 2, "Hz");
    BoxSeen box;
    WhenModal([&](QWidget* modal) {
        AnswerNextBox(box, modal);
        ClickButton(modal, IDOK);
        // The refused dialog is still open and has to be closed here, or DoModal would not return.
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(box.text, "Date/Time. min must be less than date/time. max!");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    // The bounds of the refused attempt are already kept.
    double start = 0, end = 0, fmin = 0, fmax = 0;
    dialog.GetRanges(start, end, fmin, fmax);
    EXPECT_EQ(start, from);
}
