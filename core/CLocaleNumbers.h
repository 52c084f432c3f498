#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <locale.h>

// The C runtime's text-to-number conversions (atof, wcstod, strtol) always in the "C"
// locale, so that stored and typed texts use "." as the decimal point whatever locale
// the process runs under (FormatString does the same for the other direction). Texts end
// at their first NUL character, as C strings do.

// The "C" locale, for the C runtime's *_l functions (strtod_l, strftime_l).
locale_t CLocale();

// What a strtod-like read found: the value, the characters it used (0 when no number
// starts the text) and whether the value was out of range (overflow or underflow).
struct CNumberRead {
    double value = 0;
    qsizetype used = 0;
    bool rangeError = false;
};

// strtod / wcstod: leading white space, sign, digits, ".", exponent, "inf", "nan", hex.
CNumberRead CLocaleStrtod(QStringView text);
// atof: the value of the number that starts the text, 0 when there is none.
double CLocaleAtof(QStringView text);

// strtol / strtoul in base 10 with the 32-bit limits of the Windows runtime: the signed
// form saturates at the int32 limits, the unsigned one at UINT32_MAX, and a "-" in front
// of an unsigned number negates it modulo 2^32. `used` gets the characters taken.
int32_t CLocaleStrtol32(QStringView text, qsizetype* used = nullptr, bool* rangeError = nullptr);
uint32_t CLocaleStrtoul32(QStringView text, qsizetype* used = nullptr);
// _wtoi64: the base-10 integer that starts the text, saturated at the int64 limits;
// 0 when there is none.
int64_t CLocaleAtoi64(QStringView text);
