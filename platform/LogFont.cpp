/*
 * Converts the face name between QString and the fixed field of 32 UTF-16 units.
 */
#include "platform/LogFont.h"

#include <algorithm>
#include <iterator>

namespace platform {

QString GetLogFontFaceName(const LOGFONTW& font) {
    // A field without a terminator yields all 32 units.
    const char16_t* end = std::find(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    return QString::fromUtf16(font.lfFaceName, end - font.lfFaceName);
}

void SetLogFontFaceName(LOGFONTW& font, const QString& name) {
    // 64 bytes / 2 - 1 = 31 units, which leaves room for the terminator.
    constexpr qsizetype kMaxUnits = sizeof(LOGFONTW::lfFaceName) / sizeof(char16_t) - 1;
    qsizetype n = std::min(name.size(), kMaxUnits);
    if (n > 0 && n < name.size() && name[n - 1].isHighSurrogate())
        --n;
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy_n(name.utf16(), n, font.lfFaceName);
}

} // namespace platform
