/*
 * Pins how an hours, minutes and seconds value turns into text and back, how a chosen text can
 * stand for zero, and how the integer parsers treat odd input. The parse cases start from known
 * field values, so a failed parse shows as fields that kept them. The texts and the formats share
 * the form numbers 0 to 3, and each formatted text is fed back into Parse. The tests run under the
 * process locales instantiated at the end, as none of the results may depend on the decimal
 * separator.
 */
#include "core/HmsValue.h"

#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The maxima for minutes and seconds stay at the type's own defaults, which the cases below take
// to be 59.
HmsValue Hms(int h, int m, int s, int maxHours = 23) {
    HmsValue v;
    v.hours = h;
    v.minutes = m;
    v.seconds = s;
    v.maxHours = maxHours;
    return v;
}

// English with the "C" process locale, German with the comma-decimal one.
using HmsValueTest = ProcessLocaleTest;

} // namespace

TEST_P(HmsValueTest, ClockTextsBothWays) {
    struct Case {
        int form;
        const char16_t* text;
        bool ok;
        int hours, minutes, seconds; // after parsing into 5:06:07 with maxima 23, 59, 59
    };
    // Form 1 wants three fields, form 2 hours and minutes, form 3 hours alone; form 0 takes what
    // is there and ignores a fourth. A field the text does not name keeps its old value, so
    // "01:30" in form 2 leaves the 7 seconds.
    const std::vector<Case> cases = {
        {1, u"01:30:00", true, 1, 30, 0},
        {1, u"24:00:00", false, 5, 6, 7},
        {1, u"01:30", false, 5, 6, 7},
        {1, u"01:30:00:00", false, 5, 6, 7},
        {1, u"01:60:00", false, 1, 6, 7}, // the hours read before the minutes failed stay
        {1, u"-1:30:00", false, 5, 6, 7},
        {1, u"1x:30:00", true, 1, 30, 0},  // trailing characters of a field are ignored
        {1, u"01::30:00", true, 1, 30, 0}, // empty pieces do not count
        {2, u"01:30", true, 1, 30, 7},
        {2, u"01:30:00", false, 5, 6, 7},
        {3, u"7", true, 7, 6, 7},
        {3, u"7:00", false, 5, 6, 7},
        {0, u"7", true, 7, 6, 7},
        {0, u"1:30", true, 1, 30, 7},
        {0, u"1:30:15:99", true, 1, 30, 15},
        {0, u"", false, 5, 6, 7},
        {0, u":::", false, 5, 6, 7},
        {0, u"x", false, 5, 6, 7},
        {0, u"23:59:59", true, 23, 59, 59},
        {0, u"2147483648", false, 5, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " form " + std::to_string(c.form));
        HmsValue v = Hms(5, 6, 7);
        EXPECT_EQ(v.Parse(QString::fromUtf16(c.text), c.form), c.ok);
        EXPECT_EQ(v.hours, c.hours);
        EXPECT_EQ(v.minutes, c.minutes);
        EXPECT_EQ(v.seconds, c.seconds);
    }

    struct FormatCase {
        HmsValue value;
        const char16_t* forms[4]; // forms 0 to 3
    };
    // Form 0 drops zero fields from the end only: 1:30:00 becomes "1:30", but 1:00:05 keeps its
    // middle zero. Forms 1 to 3 pad the hours to two digits and cut smaller fields off without
    // rounding.
    const FormatCase formats[] = {
        {Hms(1, 30, 0), {u"1:30", u"01:30:00", u"01:30", u"01"}},
        {Hms(1, 30, 15), {u"1:30:15", u"01:30:15", u"01:30", u"01"}},
        {Hms(1, 0, 5), {u"1:00:05", u"01:00:05", u"01:00", u"01"}},
        {Hms(1, 0, 0), {u"1", u"01:00:00", u"01:00", u"01"}},
        {Hms(0, 0, 0), {u"0", u"00:00:00", u"00:00", u"00"}},
        {Hms(100, 5, 0), {u"100:05", u"100:05:00", u"100:05", u"100"}},
    };
    for (const FormatCase& f : formats)
        for (int form = 0; form < 4; ++form) {
            const QString text = f.value.Format(form);
            EXPECT_EQ(text, QString::fromUtf16(f.forms[form])) << "form " << form;
            // The hour limit is lifted so that 100 hours parse back. Only the hours are compared,
            // because forms 2 and 3 lose the smaller fields.
            HmsValue back = Hms(0, 0, 0, INT_MAX);
            EXPECT_TRUE(back.Parse(text, form)) << text.toStdString();
            EXPECT_EQ(back.hours, f.value.hours) << text.toStdString();
        }
    HmsValue spaced = Hms(2, 5, 9);
    spaced.separator = u" h "_s;
    EXPECT_EQ(spaced.Format(1), u"02 h 05 h 09");
}

TEST_P(HmsValueTest, ZeroTextStandsForZero) {
    HmsValue v = Hms(0, 0, 0);
    v.SetZeroText(u"off"_s);
    EXPECT_TRUE(v.useZeroText);
    EXPECT_EQ(v.Format(1), u"off");
    EXPECT_EQ(v.Format(0), u"off");
    // One second is enough to bring the digits back, although the zero text is still set.
    v.seconds = 1;
    EXPECT_EQ(v.Format(1), u"00:00:01");
    v = Hms(1, 2, 3);
    v.SetZeroText(u"off"_s);
    EXPECT_TRUE(v.Parse(u"off"_s, 1));
    EXPECT_EQ(v.TotalSeconds(), 0);
    EXPECT_FALSE(v.Parse(u"Off"_s, 1));
    // A negative maximum: the zero text is still accepted, the value stays.
    v = Hms(1, 2, 3);
    v.SetZeroText(u"off"_s);
    v.maxMinutes = -1;
    EXPECT_TRUE(v.Parse(u"off"_s, 1));
    EXPECT_EQ(v.TotalSeconds(), 3723);
}

TEST_P(HmsValueTest, TotalsHoursAndIntegers) {
    EXPECT_EQ(Hms(1, 30, 15).TotalSeconds(), 5415);
    // The total needs 64 bits, so the cast has to come before the multiplication.
    EXPECT_EQ(Hms(INT_MAX, 59, 59).TotalSeconds(), int64_t(INT_MAX) * 3600 + 3599);
    EXPECT_EQ(HoursText(INT_MAX, u"no limit"_s), u"no limit");
    EXPECT_EQ(HoursText(12, u"no limit"_s), u"12");
    EXPECT_EQ(HoursText(-3, u"no limit"_s), u"-3");

    struct IntCase {
        const char16_t* text;
        bool ok;
        int32_t value;
    };
    const IntCase ints[] = {
        {u"12", true, 12},
        {u" +7x", true, 7}, // trailing characters ignored
        {u"20%", true, 20},
        {u"1.5", true, 1},
        {u"1,5", true, 1},
        {u" -0", true, 0},
        {u"2147483647", true, INT_MAX},
        {u"-2147483648", true, INT_MIN},
        {u"2147483648", false, 99},
        {u"-2147483649", false, 99},
        {u"x7", false, 99},
        {u"", false, 99},
        {u"-", false, 99},
        {u"+ 7", false, 99},
        {u"\u0663", false, 99}, // digits other than ASCII are none
        {u"99999999999999999999", false, 99},
    };
    // A failed conversion must leave the 99 in place. The limits are exactly those of int32_t.
    for (const IntCase& c : ints) {
        int32_t value = 99;
        EXPECT_EQ(TextToIntChecked(QString::fromUtf16(c.text), value), c.ok)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.value) << QString::fromUtf16(c.text).toStdString();
    }
    int32_t value = 99;
    EXPECT_TRUE(ParseHmsField(u"59"_s, value, 59));
    EXPECT_EQ(value, 59);
    EXPECT_TRUE(ParseHmsField(u"0"_s, value, 0));
    EXPECT_EQ(value, 0);
    // The argument resets value to 99 inside the call, so the last check covers all three
    // failures: above the limit, negative and no number.
    EXPECT_FALSE(ParseHmsField(u"60"_s, value = 99, 59));
    EXPECT_FALSE(ParseHmsField(u"-1"_s, value, 59));
    EXPECT_FALSE(ParseHmsField(u"x"_s, value, 59));
    EXPECT_EQ(value, 99);
}

INSTANTIATE_PROCESS_LOCALES(HmsValueTest);
