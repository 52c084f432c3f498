/*
 * Converts 8-bit texts between code pages with UTF-16 as the middle step, and copies formatted
 * results into fixed buffers. ConvertCodePage chains the two one-way conversions, so the second
 * runs only if the first succeeded. Both StoreFormatted overloads share one bounds check.
 */
#include "core/k220/TextHelpers.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace k220 {

bool MultiByteToWideText(const char* text, uint32_t codePage, QString& wide) {
    return CodePageToWideInto(text, codePage, wide);
}

bool WideToMultiByteText(const QString& wide, uint32_t codePage, std::string& text) {
    QByteArray bytes;
    if (!WideToCodePageInto(reinterpret_cast<const char16_t*>(wide.utf16()), codePage, bytes))
        return false;
    text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool ConvertCodePage(const char* text, uint32_t fromCodePage, std::string& result, uint32_t toCodePage) {
    if (!text)
        return false;
    // Equal numbers skip the UTF-16 round trip, so bytes that are invalid in the code page
    // survive.
    if (fromCodePage == toCodePage) {
        result = text;
        return true;
    }
    QString wide;
    return MultiByteToWideText(text, fromCodePage, wide) && WideToMultiByteText(wide, toCodePage, result);
}

namespace detail {

namespace {

template <typename Char> int32_t Store(Char* buffer, uint32_t capacity, const Char* text, size_t length) {
    // The test for 2 comes first because capacity - 2 would wrap below it. With capacity 8, six
    // characters fit, the NUL lands at index 6 and index 7 stays untouched; seven give -1.
    if (capacity < 2 || length > capacity - 2) {
        if (capacity > 0)
            buffer[0] = 0;
        return -1;
    }
    std::copy(text, text + length, buffer);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

} // namespace

int32_t StoreFormatted(char* buffer, uint32_t capacity, const std::string& text) {
    return Store(buffer, capacity, text.data(), text.size());
}

int32_t StoreFormatted(char16_t* buffer, uint32_t capacity, const QString& text) {
    return Store(buffer, capacity, reinterpret_cast<const char16_t*>(text.utf16()),
                 static_cast<size_t>(text.size()));
}

} // namespace detail

bool TextEquals8(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

} // namespace k220
