#pragma once

#include "core/FormatString.h"

#include <QString>

#include <cstdint>
#include <string>

// 8-bit texts of the analyser files travel with their Windows code page; code page 0 stands for
// the ANSI code page. A conversion that fails is retried with the ANSI code page.
namespace k220 {

inline constexpr uint32_t CodePageAnsi = 0;
inline constexpr uint32_t CodePageUtf8 = 65001;

// NUL-terminated 8-bit text to UTF-16; false leaves `wide` unchanged.
bool MultiByteToWideText(const char* text, uint32_t codePage, QString& wide);
// UTF-16 text (up to a NUL) to 8-bit; false leaves `text` unchanged.
bool WideToMultiByteText(const QString& wide, uint32_t codePage, std::string& text);
// Between two code pages through UTF-16; equal code pages copy the text unchanged.
bool ConvertCodePage(const char* text, uint32_t fromCodePage, std::string& result, uint32_t toCodePage);

namespace detail {
int32_t StoreFormatted(char* buffer, uint32_t capacity, const std::string& text);
int32_t StoreFormatted(char16_t* buffer, uint32_t capacity, const QString& text);
} // namespace detail

// printf-style formatting into a fixed buffer of `capacity` elements, of which the last is never
// written: at most capacity - 2 characters and the NUL. Returns the characters written, or -1
// with an empty text in the buffer when the result does not fit.
template <typename... Args>
int32_t FormatText8(char* buffer, uint32_t capacity, std::string_view format, const Args&... args) {
    return detail::StoreFormatted(buffer, capacity, FormatStdString(format, args...));
}
template <typename... Args>
int32_t FormatTextW(char16_t* buffer, uint32_t capacity, const formatstring_detail::FormatPattern& format,
                    const Args&... args) {
    return detail::StoreFormatted(buffer, capacity, FormatString(format, args...));
}

// Byte-wise equality of two NUL-terminated 8-bit texts.
bool TextEquals8(const char* a, const char* b);

} // namespace k220
