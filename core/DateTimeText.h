#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <cstdint>

// Dates and times as users see them, in the user's regional date and time formats. The
// formats are turned once into patterns of upper-case token letters (date: Y M D; time:
// H M S, Q for milliseconds, I for the hour 1 to 12 and T for AM/PM where the format has them),
// repeated to select the width; every other character is copied. The patterns are kept until
// the regional settings provider is replaced. Without AM/PM hours are written 0 to 23.
// Besides, a few fixed-format texts and reading "y-m-d h:m:s[.ms]" back.

// The kept patterns, derived from the regional settings on first use.
QString GetDatePattern();
QString GetTimePattern(bool withMilliseconds);
// Puts one value into every run of the token letter, at the width the run selects: "%03d"
// for three (0 as "0"), "%02d" for two, "%d" for one ("DD, MM D" has the day twice).
void ReplaceTimeToken(const QString& token, QString& pattern, uint16_t value);

// The date, one blank and the time of day.
QString FormatSystemTimeByPattern(const SYSTEMTIME& st, bool withMilliseconds);
QString FormatSystemTime(const SYSTEMTIME& st, bool withMilliseconds);
QString FormatSystemDate(const SYSTEMTIME& st);
// Without seconds, the seconds and the separator in front of them are left out.
QString FormatSystemTimeOfDay(const SYSTEMTIME& st, bool withSeconds, bool withMilliseconds);

// The same of program time.
QString FormatMsTime(double ms, bool withMilliseconds);
QString FormatMsDate(double ms);
QString FormatMsTimeOfDay(double ms, bool withMilliseconds);
// "20240305_070809", for file names and log lines.
QString FormatMsTimeStamp(double ms);

// The same of a FILETIME tick value.
QString FormatFileTimeMs(uint64_t ticks);
QString FormatFileTime(uint64_t ticks);
QString FormatFileTimeDate(uint64_t ticks);
// A UTC FILETIME as local time by a strftime format ("%Y_%m_%d_%H_%M_%S"), in the "C"
// locale; empty for an empty format, an invalid FILETIME or a result of 128 characters or more.
QString FormatFileTimeUtcStrftime(const QString& format, const FILETIME& ft);
// A program time (local, no zone) by a strftime format as it is, with no zone conversion;
// empty as above.
QString FormatFileTimeStrftime(const QString& format, uint64_t ticks);

// "hh:mm:ss", or "hh:mm" when the seconds are 0; the hours are not limited to 24.
QString FormatSecondsHMS(uint32_t seconds);

// Reads "year-month-day hour:minute:second[.milliseconds]" (no range checks: month 13 is
// taken; a number beyond 16 bits is read as 65535); false, st unchanged, for a text of
// another shape.
bool ParseDateTimeText(const QString& text, SYSTEMTIME& st);
// As ParseDateTimeText, then as program time (0 for impossible values, still true).
bool ParseDateTimeToMs(const QString& text, double& ms);
