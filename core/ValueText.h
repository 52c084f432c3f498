#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The display text of measured and computed values: FormatNumberLocale with trailing
// zeros trimmed and the exponent form for small values when the program's "SmallValues"
// setting asks for it. The settings storage installs the provider of that setting; it is
// asked at every call, and without a provider small values show in fixed form.

using SmallValuesProvider = std::function<bool()>;
// Replaces the provider; an empty one removes it.
void SetSmallValuesProvider(SmallValuesProvider provider);
// The provider's answer, false without one.
bool IsSmallValuesFormat();

// NaN and infinities give what "%g" prints for them.
QString FormatValueText(double value, int digits);
QString FormatFloatValueText(float value, int digits);

// A byte count in MB (10^6), or GB or TB from 1000 of the smaller unit on: FormatValueText of
// the value with 2 digits, a blank and the unit; 0 is "0 MB".
QString FormatByteSizeText(uint64_t bytes);
