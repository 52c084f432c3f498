#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <vector>

// The stored text forms of typed ini values. They never depend on the user's regional
// settings: "." as the decimal point, no grouping, a fixed date layout. Readers take
// the value text up to its first NUL character.

// The number that starts the text ("2.5abc" reads 2.5); false, out untouched, when no
// number starts it or it is out of the range of a double.
bool ParseIniDouble(QString text, double& out);
// The integer that starts the text; 0 when there is none or it is outside 32 bits.
int ParseIniInt(QString text);
// The integers of the comma-separated pieces (empty pieces skipped), up to the first
// piece that is no integer.
std::vector<int> ParseIniIntList(QString text);
// The first "yyyy/m/d h:m:s" (or "yyyy//m//d h:m:s") found anywhere in the text; the
// fields are not range-checked, milliseconds become 0, the day of week is kept. False,
// out untouched, when there is none.
bool ParseIniDateTime(QString text, SYSTEMTIME& out);

// "%f": six decimals.
QString FormatIniDouble(double value);
// "1, 2, 3"; empty for no values.
QString FormatIniIntList(const std::vector<int>& values);
// "2024/03/05 07:08:09"; empty for a year up to 1601 (a SYSTEMTIME never set).
QString FormatIniDateTime(const SYSTEMTIME& time);
