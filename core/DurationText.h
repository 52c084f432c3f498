#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The text forms in which users type, and the settings and databases store, durations
// ("1h30m"), data-reduction rules ("enbl:0; chng:20; oldr:10D; minDst:10m"), sets of four
// rules joined by "|", and percentages ("20%"). The checking functions match the whole text.

// A duration in calendar parts; in milliseconds a year counts 365 days and a month 30.
struct DurationParts {
    int32_t years = 0;
    int32_t months = 0;
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;

    friend bool operator==(const DurationParts&, const DurationParts&) = default;
};

// Reads "<n>Y<n>M<n>D<n>h<n>m<n>s" (any of them; "90" alone is 90 seconds) into parts the
// caller has zeroed. Each letter's number is the text between the previous letter found and
// the letter's first occurrence; text it cannot read leaves parts at 0.
void ParseDurationText(const QString& text, DurationParts& parts);
// The parts above 0 in the user's digit grouping with their letters; with zeroAsDays a
// duration without such parts is "0D" instead of empty.
QString DurationToText(const DurationParts& parts, bool zeroAsDays);
// Each unit at most once and in the order Y M D h m s, each number 1 to 9999999 without
// leading zeros or 32000000; the empty text passes.
bool IsValidDurationText(const QString& text);
double DurationPartsToMs(const DurationParts& parts);
// Largest units first, each truncated toward zero: months below 13, days below 30 ...
DurationParts DurationPartsFromMs(double ms);
// A span of milliseconds as "<d>d<h>h<m>m<s>s<ms>ms", the parts above 0 only, each count in
// the user's digit grouping; 0 gives "-", a negative span or one below 1 ms an empty text.
QString FormatDurationMs(double ms);
// Seconds as "hh:mm:ss", or "hh:mm" when the seconds part is 0; the hours go past 24.
QString FormatDurationHms(int32_t seconds);

struct ReductionRule {
    bool enabled = false;
    double change = 0;      // a fraction: the text's percentage / 100
    double olderThan = 0;   // milliseconds
    double minDistance = 0; // milliseconds
};

// The four rules of a database or of the program settings, in their fixed order.
struct ReductionRuleSet {
    // The set of a text of four "|"-separated rules; the defaults when it has fewer.
    explicit ReductionRuleSet(const QString& text = QString());

    std::array<ReductionRule, 4> rules;
};

// Sets the fields the text names ("enbl", "chng", "oldr", "minDst"); others keep their values.
void ParseReductionRule(const QString& text, ReductionRule& rule);
// "enbl:0; chng:20; oldr:10D; minDst:10m"; a duration of 0 gives an empty value.
QString ReductionRuleToText(const ReductionRule& rule);
QString ReductionRuleSetToText(const ReductionRuleSet& set);
void SetDefaultReductionRules(ReductionRuleSet& set);

// "20%" is 0.2; false, value unchanged, when the number cannot be read.
bool ParsePercentText(const QString& text, double& value);
// The percentage truncated toward zero: 0.2 is "20%".
QString PercentToText(double value);
// "10000" alone, or one to four digits and "%".
bool IsValidPercentText(const QString& text);
