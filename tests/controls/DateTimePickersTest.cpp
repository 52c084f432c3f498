// Pickers read as program time, and shown in the user's date and time formats.
#include "controls/DlgItemUtils.h"

#include "TimeTestSupport.h"
#include "controls/AxisLabelFormat.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLocale>
#include <QTimeEdit>

#include <cfloat>

TEST(DateTimePickersTest, PickersGiveTheirProgramTimeOrZeroWhenTheyShowNoValue) {
    QDateEdit date;
    QTimeEdit time;
    const double moment = controlstest::ProgramMs(2024, 2, 29, 13, 45, 10, 250);
    SetDateTimePickers(&date, &time, moment);
    EXPECT_EQ(GetDateTimePickersMs(&date, &time), moment);
    // Year 30828 and beyond cannot be shown: no value, which converts to nothing.
    SetDateTimePickers(&date, &time, DBL_MAX);
    EXPECT_EQ(GetDateTimePickersMs(&date, &time), 0.0);
    EXPECT_EQ(GetDateTimePickersMs(nullptr, nullptr), 0.0);
}

TEST(DateTimePickersTest, PickersShowTheUsersFormats) {
    struct Case {
        RegionalSettings settings;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {EnglishSettings(), "2/29/2024", "1:45:10 PM"},
        {GermanSettings(), "29.02.2024", "13:45:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ScopedRegionalSettings settings(c.settings);
        QDateEdit date;
        QTimeEdit time;
        SetDateTimePickerFormats(&date, &time);
        SetDateTimePickers(&date, &time, controlstest::ProgramMs(2024, 2, 29, 13, 45, 10, 250));
        EXPECT_EQ(date.text(), c.date);
        EXPECT_EQ(time.text(), c.time);
        EXPECT_EQ(time.time().msec(), 250) << "kept though not shown";
    }
}

// Under each locale's own settings a date picker and a time axis's date label read the date
// as the record lists do: ISO 8601 without a locale form of its own, four-digit years else.
TEST(DateTimePickersTest, PickerAndAxisDatesReadableUnderEveryLocale) {
    struct Case {
        const char* locale;
        const char* picker;
        const char* axis;
    };
    const Case cases[] = {
        {"C", "2026-12-31", "2026-12-31"},     {"C.UTF-8", "2026-12-31", "2026-12-31"},
        {"en_US", "12/31/2026", "12/31/2026"}, {"en_GB", "31/12/2026", "31/12/2026"},
        {"de_DE", "31.12.2026", "31.12.2026"}, {"cs_CZ", "31.12.2026", "31.12.2026"},
    };
    const double moment = controlstest::ProgramMs(2026, 12, 31, 9, 51, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedRegionalSettings settings(LocaleRegionalSettings(QLocale(QString::fromLatin1(c.locale))));
        QDateEdit date;
        QTimeEdit time;
        SetDateTimePickerFormats(&date, &time);
        SetDateTimePickers(&date, &time, moment);
        EXPECT_EQ(date.text(), c.picker);
        // A fixed date axis: its ticks show the full date.
        TimeAxisLabelFormat format;
        QString caption, label;
        format.Choose(-1, 86400000, &caption, 1);
        format.Format(moment, &label);
        EXPECT_EQ(label, c.axis);
    }
}
