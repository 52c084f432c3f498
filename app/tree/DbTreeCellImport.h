#pragma once

#include <sqltypes.h>

#include <QString>

// A time stamp of the centre-line CSV file, "year-month-day hour:minute:second" with an
// optional ".fraction" in nanoseconds, read as calendar time. False, out untouched, when a
// part is missing or extra, or a field is no integer.
bool ParseTimeStampText(const QString& text, SQL_TIMESTAMP_STRUCT& out);
