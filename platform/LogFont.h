#pragma once

#include <QString>

#include <cstdint>

// The Windows font description as the settings store it: five 32-bit fields, eight bytes
// and a face name of at most 31 UTF-16 units with its terminator.
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONTW) == 92);

namespace platform {

// The face name up to its terminator.
QString GetLogFontFaceName(const LOGFONTW& font);
// Stores the first 31 UTF-16 units of the name (one fewer when the 31st would be the first
// half of a surrogate pair) and the terminator; the rest of the field is zeroed.
void SetLogFontFaceName(LOGFONTW& font, const QString& name);

} // namespace platform
