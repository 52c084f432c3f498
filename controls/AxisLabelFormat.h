#pragma once

#include <QString>

#include <cstdint>

// The tick texts of graph axes. The axis tick calculation chooses a calendar-aware step for a
// time axis with TimeTickIterator and walks its ticks, TimeAxisLabelFormat chooses from the
// visible span and the step which parts of a date and time each tick shows (and the caption
// that says so), and NumberAxisLabelFormat writes the ticks of value axes. Times are program
// time (ms since 2000-01-01 local time); separators come from the user's regional settings.

// Whether value axes group the digits of their tick numbers in thousands: 1 from start-up,
// one value for the whole program.
extern int ThousandsGroupingFlag;

// Calendar-aware ticks of a time axis: steps of milliseconds up to days are plain multiples,
// months and years follow the calendar.
struct TimeTickIterator {
    enum UnitKind : int32_t { Years = 0, Months = 1, Days = 2, Hours = 3, Minutes = 4, Seconds = 5, Ms = 6 };

    double currentTick = 0;
    // In ms; for months and years the nominal length (31 and 366 days a unit) used for spacing.
    double step = 1;
    int32_t unitKind = Ms;
    int32_t unitCount = 1; // years or months a step (kinds 0 and 1 only)

    // Time 0, step 1 ms, milliseconds, count 1.
    void Reset();
    // Takes the first step of the table greater than minStep (n years beyond it) and writes it
    // back to minStep; the current tick becomes the first tick, which lies at or before the
    // start (two steps before it for plain steps, at the start of a month or year for the
    // calendar ones).
    void Start(double rangeStart, double& minStep);
    // Advances to the next tick and answers its time.
    double Next();
};

// Which parts of a date and time the tick texts of a time axis show.
class TimeAxisLabelFormat {
public:
    // Date parts of the part orders.
    enum DatePart : int32_t { Year = 0, Month = 1, Day = 2 };

    TimeAxisLabelFormat() = default;

    // Reads the locale's date order and separators, chooses the label kind from the span (a
    // negative span: the fixed kind decides) and the step, and writes the axis caption, the
    // pattern that tells the user what the ticks mean ("DD.MM hh:mm").
    void Choose(double span, double step, QString* caption, int fixedKind);
    // The tick text of the time by the chosen kind.
    void Format(double time, QString* text) const;
    int GetKind() const { return labelKind; }

    int32_t labelKind = 0;
    QString dateSeparator;
    QString timeSeparator;
    QString fullDateCaption;  // "DD.MM.YYYY", "MM/DD/YYYY" or "YYYY-MM-DD"
    QString shortDateCaption; // "DD.MM" or "MM/DD"
    int32_t dateOrder[3] = {0, 0, 0};
    int32_t shortDateOrder[2] = {0, 0};
};

// The printf pattern of a full date for the part order: "%04d%s%02d%s%02d" for year, month,
// day, "%02d%s%02d%s%04d" for every other order.
QString FormatDatePattern(int first, int second, int third);

// Numeric tick texts: fixed decimals, optional grouping in thousands, the locale's signs and an
// optional power-of-ten exponent.
class NumberAxisLabelFormat {
public:
    // Decimals clamped into 0 .. 9; reads the locale's decimal and thousands separators and
    // its negative sign.
    void Setup(int newDecimals, int newExponent, int newGrouping);
    // With an exponent the caller passes the mantissa (the value divided by ten to it).
    void Format(double value, QString* text) const;
    // The digits of the integer part of |value|, grouped when asked; an integer part beyond
    // 64 bits is written in full without grouping.
    void FormatIntegerPart(double value, QString* text) const;

    int32_t decimals = 0;
    int32_t exponent = 0;
    QString decimalSeparator;
    QString thousandsSeparator;
    QString negativeSign;
    int32_t grouping = 0;
};
