// Pickers read as program time, and shown in the user's date and time formats.
#include "controls/DlgItemUtils.h"

#include "TimeTestSupport.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QDateEdit>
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
