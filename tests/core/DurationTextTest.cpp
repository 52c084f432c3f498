#include "core/DurationText.h"

#include "core/LocaleTestSupport.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kDay = 86400000.0;
constexpr double kHour = 3600000.0;
constexpr double kMinute = 60000.0;

DurationParts Parts(int y, int mo, int d, int h, int mi, int s) {
    return DurationParts{y, mo, d, h, mi, s};
}

std::string Show(const DurationParts& p) {
    return std::to_string(p.years) + "Y " + std::to_string(p.months) + "M " + std::to_string(p.days) + "D " +
           std::to_string(p.hours) + "h " + std::to_string(p.minutes) + "m " + std::to_string(p.seconds) +
           "s";
}

// English with the "C" process locale, German with the comma-decimal one.
using DurationTextTest = ProcessLocaleTest;

} // namespace

TEST_P(DurationTextTest, DurationTextsBothWays) {
    struct Case {
        const char16_t* text;
        DurationParts parts;
        const char16_t* written; // DurationToText of the parts read
        bool valid;
        const char16_t* writtenGerman = nullptr;
    };
    const std::vector<Case> cases = {
        {u"1h30m", Parts(0, 0, 0, 1, 30, 0), u"1h30m", true},
        {u"90", Parts(0, 0, 0, 0, 0, 90), u"90s", false},
        {u"10D", Parts(0, 0, 10, 0, 0, 0), u"10D", true},
        {u"45D", Parts(0, 0, 45, 0, 0, 0), u"45D", true},
        {u"1Y6M", Parts(1, 6, 0, 0, 0, 0), u"1Y6M", true},
        {u"1Y2M3D4h5m6s", Parts(1, 2, 3, 4, 5, 6), u"1Y2M3D4h5m6s", true},
        {u"32000000Y9999999s", Parts(32000000, 0, 0, 0, 0, 9999999), u"32,000,000Y9,999,999s", true,
         u"32.000.000Y9.999.999s"},
        {u"1000D", Parts(0, 0, 1000, 0, 0, 0), u"1,000D", true, u"1.000D"},
        // Letters out of order: hours read from "5m1"; the minutes have no number.
        {u"5m1h", Parts(0, 0, 0, 5, 0, 0), u"5h", false},
        {u"5m1h3s", Parts(0, 0, 0, 5, 0, 3), u"5h3s", false},
        {u"D5", Parts(0, 0, 0, 0, 0, 0), u"", false},
        {u"", Parts(0, 0, 0, 0, 0, 0), u"", true},
        {u"0D", Parts(0, 0, 0, 0, 0, 0), u"", false},
        {u"01D", Parts(0, 0, 1, 0, 0, 0), u"1D", false},
        {u"1,000D", Parts(0, 0, 1, 0, 0, 0), u"1D", false},
        {u"10000000s", Parts(0, 0, 0, 0, 0, 10000000), u"10,000,000s", false, u"10.000.000s"},
        {u"-5D2h", Parts(0, 0, -5, 2, 0, 0), u"2h", false},
        {u" 7h", Parts(0, 0, 0, 7, 0, 0), u"7h", false},
        {u"-90", Parts(0, 0, 0, 0, 0, 0), u"", false},
        {u"1d", Parts(0, 0, 0, 0, 0, 1), u"1s", false}, // no unit letter: a number of seconds
        // Numbers beyond 32 bits are held at the limit; digits other than ASCII are none.
        {u"99999999999D", Parts(0, 0, INT32_MAX, 0, 0, 0), u"2,147,483,647D", false, u"2.147.483.647D"},
        {u"\u0663D\uff15h", Parts(0, 0, 0, 0, 0, 0), u"", false},
        // The checking expression matches the whole text only.
        {u"10D ", Parts(0, 0, 10, 0, 0, 0), u"10D", false},
        {u"10Dx", Parts(0, 0, 10, 0, 0, 0), u"10D", false},
        {u"10D\n", Parts(0, 0, 10, 0, 0, 0), u"10D", false},
        {u"x10D", Parts(0, 0, 0, 0, 0, 0), u"", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        DurationParts parts;
        ParseDurationText(text, parts);
        EXPECT_EQ(Show(parts), Show(c.parts));
        EXPECT_EQ(DurationToText(parts, false),
                  QString::fromUtf16(IsGerman() && c.writtenGerman ? c.writtenGerman : c.written));
        EXPECT_EQ(IsValidDurationText(text), c.valid);
    }
    EXPECT_EQ(DurationToText(DurationParts(), true), u"0D");
    EXPECT_EQ(DurationToText(Parts(0, -1, 0, 0, 0, 0), true), u"0D");
    EXPECT_EQ(DurationToText(Parts(0, 0, 0, 0, 0, 1), true), u"1s");
}

TEST_P(DurationTextTest, DurationsInMilliseconds) {
    struct Case {
        double ms;
        DurationParts parts;
    };
    const Case cases[] = {
        {400 * kDay, Parts(1, 1, 5, 0, 0, 0)},
        {45 * kDay, Parts(0, 1, 15, 0, 0, 0)},
        {0, Parts(0, 0, 0, 0, 0, 0)},
        {365 * kDay + 29 * kDay + 23 * kHour + 59 * kMinute + 59999.9, Parts(1, 0, 29, 23, 59, 59)},
        {-(kMinute + 30000), Parts(0, 0, 0, 0, -1, -30)},
        {1e300, Parts(291730086, 3, 1, 11, 33, 20)}, // held inside 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(DurationPartsFromMs(c.ms)), Show(c.parts)) << c.ms;
    EXPECT_EQ(DurationPartsToMs(Parts(1, 2, 3, 4, 5, 6)),
              (365 + 60 + 3) * kDay + 4 * kHour + 5 * kMinute + 6000);
    EXPECT_EQ(DurationPartsToMs(Parts(32000000, 0, 0, 0, 0, 0)),
              32000000.0 * 365 * kDay); // no 32-bit overflow
    EXPECT_EQ(Show(DurationPartsFromMs(DurationPartsToMs(Parts(0, 0, 400, 0, 0, 0)))),
              Show(Parts(1, 1, 5, 0, 0, 0)));
}

TEST_P(DurationTextTest, ReductionRulesBothWays) {
    struct Case {
        const char16_t* text;
        bool enabled;
        double change, olderThan, minDistance;
        const char16_t* written;
    };
    // Fields the text does not name keep the values the rule had: enabled, 0.5, 2 days, 1 hour.
    const std::vector<Case> cases = {
        {u"enbl:1;chng:35;oldr:1M;minDst:30m", true, 0.35, 30 * kDay, 30 * kMinute,
         u"enbl:1; chng:35; oldr:1M; minDst:30m"},
        {u"  enbl : 1 ;  chng : 35 ; oldr : 1M ;minDst:  30m ; ", true, 0.35, 30 * kDay, 30 * kMinute,
         u"enbl:1; chng:35; oldr:1M; minDst:30m"},
        {u"enbl:0; chng:0; oldr:10D; minDst:3h", false, 0, 10 * kDay, 3 * kHour,
         u"enbl:0; chng:0; oldr:10D; minDst:3h"},
        {u"oldr:45D", true, 0.5, 45 * kDay, kHour, u"enbl:1; chng:50; oldr:1M15D; minDst:1h"},
        {u"oldr:400D; minDst:90", true, 0.5, 400 * kDay, 90000,
         u"enbl:1; chng:50; oldr:1Y1M5D; minDst:1m30s"},
        {u"chng:1\u00a0000", true, 10.0, 2 * kDay, kHour, u"enbl:1; chng:1000; oldr:2D; minDst:1h"},
        {u"enbl:\u00a00", false, 0.5, 2 * kDay, kHour, u"enbl:0; chng:50; oldr:2D; minDst:1h"},
        // A duration of 0 is written as an empty value and read back as 0.
        {u"oldr:; minDst:", true, 0.5, 0, 0, u"enbl:1; chng:50; oldr:; minDst:"},
        // Keys are case-sensitive; unknown keys, fields without ":" and unreadable numbers.
        {u"Enbl:0; CHNG:10; foo:1; oldr; chng:x", true, 0, 2 * kDay, kHour,
         u"enbl:1; chng:0; oldr:2D; minDst:1h"},
        {u"", true, 0.5, 2 * kDay, kHour, u"enbl:1; chng:50; oldr:2D; minDst:1h"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        ReductionRule rule{true, 0.5, 2 * kDay, kHour};
        ParseReductionRule(text, rule);
        EXPECT_EQ(rule.enabled, c.enabled);
        EXPECT_DOUBLE_EQ(rule.change, c.change);
        EXPECT_EQ(rule.olderThan, c.olderThan);
        EXPECT_EQ(rule.minDistance, c.minDistance);
        EXPECT_EQ(ReductionRuleToText(rule), QString::fromUtf16(c.written));
    }
    // The change is truncated, not rounded, when written.
    // Truncation works on the whole percentage the stored fraction stands for: every
    // "chng" value reads back unchanged, and a fraction between two is still cut.
    EXPECT_EQ(ReductionRuleToText(ReductionRule{false, 0.29, 0, 0}), u"enbl:0; chng:29; oldr:; minDst:");
    EXPECT_EQ(ReductionRuleToText(ReductionRule{false, 0.2999, 0, 0}), u"enbl:0; chng:29; oldr:; minDst:");
    for (int n = 0; n <= 10000; ++n) {
        ReductionRule rule;
        ParseReductionRule(QStringLiteral("enbl:0; chng:%1; oldr:; minDst:").arg(n), rule);
        ASSERT_EQ(ReductionRuleToText(rule), QStringLiteral("enbl:0; chng:%1; oldr:; minDst:").arg(n));
    }
}

TEST_P(DurationTextTest, RuleSetsAndTheDefaults) {
    const QString defaults = u"enbl:0; chng:20; oldr:10D; minDst:10m|enbl:0; chng:50; oldr:20D; minDst:1h|"
                             u"enbl:0; chng:0; oldr:10D; minDst:3h|enbl:0; chng:0; oldr:20D; minDst:5h"_s;
    ReductionRuleSet set(u"enbl:1|enbl:1|enbl:1|enbl:1"_s);
    SetDefaultReductionRules(set);
    const double values[4][3] = {{0.2, 10 * kDay, 10 * kMinute},
                                 {0.5, 20 * kDay, kHour},
                                 {0, 10 * kDay, 3 * kHour},
                                 {0, 20 * kDay, 5 * kHour}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(set.rules[i].enabled) << i;
        EXPECT_DOUBLE_EQ(set.rules[i].change, values[i][0]) << i;
        EXPECT_EQ(set.rules[i].olderThan, values[i][1]) << i;
        EXPECT_EQ(set.rules[i].minDistance, values[i][2]) << i;
    }
    EXPECT_EQ(ReductionRuleSetToText(set), defaults);
    EXPECT_EQ(ReductionRuleSetToText(ReductionRuleSet()), defaults);
    EXPECT_EQ(ReductionRuleSetToText(ReductionRuleSet(defaults)), defaults);

    // Fewer than four rules: all defaults; a fifth is ignored.
    EXPECT_EQ(ReductionRuleSetToText(ReductionRuleSet(u"enbl:1|enbl:1|enbl:1"_s)), defaults);
    const ReductionRuleSet five(u"enbl:1; oldr:45D | chng:35 || minDst:0 |enbl:1"_s);
    EXPECT_EQ(ReductionRuleSetToText(five), u"enbl:1; chng:20; oldr:1M15D; minDst:10m|"
                                            u"enbl:0; chng:35; oldr:20D; minDst:1h|"
                                            u"enbl:0; chng:0; oldr:10D; minDst:3h|"
                                            u"enbl:0; chng:0; oldr:20D; minDst:"_s);
}

TEST_P(DurationTextTest, PercentTexts) {
    const QString dec = GetLocaleDecimalSeparator();
    struct Case {
        QString text;
        bool parsed;
        double value;
        bool valid;
    };
    const std::vector<Case> cases = {
        {u"20%"_s, true, 0.2, true},
        {u"0%"_s, true, 0, true},
        {u"9999%"_s, true, 99.99, true},
        {u"10000"_s, true, 100, true},
        {u"10000%"_s, true, 100, false},
        {u"20"_s, true, 0.2, false},
        {u"20%%"_s, true, 0.2, false},
        {u"12"_s + dec + u"5%"_s, true, 0.125, false},
        {u"%"_s, true, 0, false},
        {u"20%x"_s, false, 0, false},
        {u"20% "_s, false, 0, false},
        {u"abc%"_s, false, 0, false},
        {u"x20%"_s, false, 0, false},
        {u"10000x"_s, false, 0, false},
        {u"\u0662\u0660%"_s, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        double value = -7;
        EXPECT_EQ(ParsePercentText(c.text, value), c.parsed);
        EXPECT_DOUBLE_EQ(value, c.parsed ? c.value : -7);
        EXPECT_EQ(IsValidPercentText(c.text), c.valid);
    }
    const std::pair<double, const char16_t*> written[] = {
        {0.2, u"20%"}, {0.29, u"29%"},   {0.2999, u"29%"},      {0, u"0%"},
        {1, u"100%"},  {-0.055, u"-5%"}, {1e12, u"2147483647%"}};
    for (const auto& [value, text] : written)
        EXPECT_EQ(PercentToText(value), QString::fromUtf16(text)) << value;
}

INSTANTIATE_PROCESS_LOCALES(DurationTextTest);
