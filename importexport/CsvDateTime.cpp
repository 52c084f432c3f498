/*
 * Reads the date and time text of a CSV line by splitting it at the space, the dashes, the colons
 * and the point, and hands over a timestamp only when every step has succeeded.
 */
#include "importexport/CsvDateTime.h"

#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"

#include <vector>

namespace {

// The digits after the point as milliseconds: a decimal fraction of the second.
int32_t FractionToMs(QString digits) {
    digits = digits.trimmed();
    if (digits.size() > 3)
        digits.truncate(3);
    // Zeros are added on the right because the digits are a fraction: "5" becomes "500", not 5 ms.
    while (digits.size() < 3)
        digits.append(u'0');
    return TextToInt(digits);
}

} // namespace

bool ParseCsvDateTime(const QString& text, SQL_TIMESTAMP_STRUCT& ts) {
    std::vector<QString> parts;
    if (!SplitFields(text, parts, QStringLiteral(" ")) || parts.size() != 2)
        return false;
    std::vector<QString> date;
    std::vector<QString> time;
    if (!SplitFields(parts[0], date, QStringLiteral("-")) || date.size() != 3)
        return false;
    if (!SplitFields(parts[1], time, QStringLiteral(":")) || time.size() != 3)
        return false;
    std::vector<QString> seconds;
    if (!SplitFields(time[2], seconds, QStringLiteral(".")) || seconds.empty() || seconds.size() > 2)
        return false;

    SQL_TIMESTAMP_STRUCT out{};
    out.year = SQLSMALLINT(TextToInt(date[0]));
    out.month = SQLUSMALLINT(TextToInt(date[1]));
    out.day = SQLUSMALLINT(TextToInt(date[2]));
    out.hour = SQLUSMALLINT(TextToInt(time[0]));
    out.minute = SQLUSMALLINT(TextToInt(time[1]));
    out.second = SQLUSMALLINT(TextToInt(seconds[0]));
    // The fraction field counts nanoseconds, so ".25" gives 250 ms and then 250000000.
    out.fraction = seconds.size() == 2 ? SQLUINTEGER(FractionToMs(seconds[1])) * 1000000u : 0;
    if (SqlTimestampToFileTime(out) == 0)
        return false;
    // Assigned last, so ts keeps its old value on every failure.
    ts = out;
    return true;
}
