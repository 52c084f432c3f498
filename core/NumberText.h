#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Numbers as users see and type them: significant digits, the user's decimal and
// thousands separators (from the regional settings), and reading typed texts back.
// Stored texts use FormatDecimalsTrimmed, which never depends on the user's settings.

// The user's separators, read once from the regional settings.
QString GetLocaleDecimalSeparator();
QString GetLocaleThousandSeparator();

// Reading typed text: blanks and thousands separators are removed and the first
// decimal separator becomes "."; the Parse forms then accept only "+-.0123456789Ee"
// ("." not for integers) and return false, with out = 0, on anything else.
bool ParseDoubleText(QString text, double& out);
bool ParseFloatText(QString text, float& out);
double TextToDouble(QString text);
float TextToFloat(QString text);
bool ParseIntText(QString text, int32_t& out);
bool ParseUIntText(QString text, uint32_t& out);
int32_t TextToInt(QString text);
uint32_t TextToUInt(QString text);
// The plain conversion with "." and no separator handling; always true.
bool PlainTextToDouble(QString text, double& out);
bool PlainTextToFloat(QString text, float& out);
// Appends the value of every field (split at any of the separator characters, empty
// fields read as 0); false for an empty text and at the first field that fails.
bool ParseDoubleList(QString text, QString separators, std::vector<double>& values);
// The integers of every maximal run of decimal digits, in order; any other character
// separates. A run too large for an int32_t gives INT32_MAX.
std::vector<int32_t> ParseIntegers(const QString& text);

// About `digits` significant digits with "." and no grouping: fixed form from 1e-3 up to
// below 1e7, exponent form (a multiple of three) above and, with smallExponent, below;
// trim removes trailing zeros of the fraction.
QString FormatNumberSignificant(double x, int digits, bool trim, bool smallExponent);
// The decimals FormatNumberSignificant(x, digits, true, smallExponent) shows, without making
// the text; -1 for the exponent form and for no number.
int SignificantDecimalsShown(double x, int digits, bool smallExponent);
// The same with the user's decimal separator, thousands grouping, and "0" written as
// "0" + separator + "0".
QString FormatNumberLocale(double x, int digits, bool trim, bool smallExponent);
// FormatNumberLocale with the user's separators and the zero rule switchable.
QString FormatNumberLocaleOpt(double x, int digits, bool trim, bool smallExponent, bool useLocale,
                              bool zeroRule);
// Exactly `decimals` decimals with the user's separators.
QString FormatFixedLocale(double x, int decimals);
QString FormatIntGrouped(int32_t value);
QString FormatUIntGrouped(uint32_t value);
// "%.<decimals>f", a decimal comma as ".", trailing zeros of the fraction removed; a point
// left last is dropped, or followed by "0" with keepZero ("0.10" gives "0.1", "2.00" "2").
QString FormatDecimalTrimmed(double value, int decimals, bool keepZero);
// At most `decimals` decimals (at least 1), trailing zeros removed, "." and no grouping:
// the number texts of the settings files.
QString FormatDecimalsTrimmed(double x, int decimals);
QString FormatFloatDecimalsTrimmed(float x, int decimals);
// "%d".
QString IntToText(int value);
