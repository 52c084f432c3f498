#pragma once

// printf-style formatting with the meaning the program's patterns were written for (the
// Windows C runtime's), but type-safe: the arguments are collected with their types and one
// formatter walks the pattern, so a pattern that does not fit its arguments (a translated
// text with "%s" where "%d" was meant) can never read a wrong argument or crash.
//
// Conversions: %d %i %u %o %x %X with the length modifiers hh h l (32-bit, as on Windows)
// ll I32 I64 I j z t; %e %E %f %F %g %G %a %A; %c %C %s %S; %p; %%. Flags "- + space # 0",
// width and precision, "*" taking either from the next argument.
//  - %s takes a text (QString) in FormatString and an 8-bit text in FormatStdString; %hs is
//    always an 8-bit text, %ls and %ws always a text, %S the other width. Any text argument
//    is accepted for any of them: an 8-bit text printed into a QString widens byte by byte
//    (as the C runtime's "C" locale does), a text printed into an 8-bit result narrows each
//    character below 256 to its byte and any other to "?". A text ends at its first NUL, as
//    a C string would; a null pointer prints "(null)".
//  - %c takes a char16_t or QChar, a char (its byte value) or any integer (truncated to the
//    character width, as the C runtime does). A NUL written by %c ends the result.
//  - Integers print at the width the conversion's length modifier names: an argument of
//    another width or signedness is converted as C converts integers (so %u of -1 is
//    4294967295 and %d of a 64-bit value prints its low 32 bits, as on Windows). bool and
//    enums count as integers, float as double.
//  - Floating point prints as the current Universal C Runtime does: exact decimal digits,
//    two-digit exponents ("1e+03"), "inf", "-inf", "nan", "-nan(ind)" for the default NaN
//    of an invalid operation, "nan(snan)"; %a with 13 hex digits by default; the decimal
//    point is always ".", whatever the process locale.
//  - %p prints the address (of any pointer, a char pointer too) as 16 upper-case hex digits.
//  - Texts: QString, QStringView, std::u16string, char16_t pointers; 8-bit texts: std::string,
//    std::string_view, QByteArray, char and char8_t pointers.
//
// A field prints kFormatFieldMarker instead when its argument (or a "*" argument) is
// missing or of a kind the conversion cannot take (a text for %d, an integer for %f, a
// double for %d or %c, a number for %s or %p), for %n (refused), for a length modifier the
// conversion has no meaning for (%Ld, %hf) and for an unknown conversion.
// A missing or mismatched argument still uses up its place, so the fields after it keep
// their arguments; arguments left over at the end are ignored. An unknown conversion uses
// none. Argument types that no conversion can take (the platform's 4-byte wide characters and
// texts, classes) do not compile.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// What a field prints when its argument cannot be formatted by it.
inline constexpr char kFormatFieldMarker[] = "(?)";

namespace formatstring_detail {

// One argument, as the formatter sees it.
struct FormatArg {
    enum class Kind : uint8_t { None, Int, UInt, Char8, Char16, Double, Text8, Text16, Pointer };
    Kind kind = Kind::None;
    // A text given by a plain pointer: NUL-terminated (size is -1), and %p may print its address.
    bool fromPointer = false;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const void* ptr;
        struct {
            const void* data;
            qsizetype size;
        } text;
    };
    FormatArg() : u(0) {}
};

template <typename T> inline constexpr bool kAlwaysFalse = false;
// The integer types that print as numbers; any other integral type but bool is a character type.
template <typename T>
inline constexpr bool kIsNumberInteger =
    std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
    std::is_same_v<T, unsigned short> || std::is_same_v<T, int> || std::is_same_v<T, unsigned> ||
    std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
    std::is_same_v<T, unsigned long long>;
// The platform's own wide character (4 bytes here), never used for our texts.
template <typename T>
inline constexpr bool kIsForeignWideChar =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
    !kIsNumberInteger<T>;

template <typename T> FormatArg ToFormatArg(const T& value) {
    using D = std::remove_cv_t<T>;
    FormatArg a;
    if constexpr (std::is_array_v<D>) {
        return ToFormatArg(static_cast<const std::remove_extent_t<D>*>(value));
    } else if constexpr (std::is_same_v<D, QString> || std::is_same_v<D, QStringView>) {
        a.kind = FormatArg::Kind::Text16;
        a.text = {reinterpret_cast<const char16_t*>(value.utf16()), value.size()};
    } else if constexpr (std::is_same_v<D, std::u16string> || std::is_same_v<D, std::u16string_view>) {
        a.kind = FormatArg::Kind::Text16;
        a.text = {value.data(), static_cast<qsizetype>(value.size())};
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                         std::is_same_v<D, QByteArray>) {
        a.kind = FormatArg::Kind::Text8;
        a.text = {value.data(), static_cast<qsizetype>(value.size())};
    } else if constexpr (std::is_same_v<D, QChar>) {
        a.kind = FormatArg::Kind::Char16;
        a.u = value.unicode();
    } else if constexpr (std::is_same_v<D, char>) {
        a.kind = FormatArg::Kind::Char8;
        a.i = static_cast<signed char>(value);
    } else if constexpr (std::is_same_v<D, char16_t>) {
        a.kind = FormatArg::Kind::Char16;
        a.u = value;
    } else if constexpr (kIsForeignWideChar<D> || std::is_same_v<D, char32_t> || std::is_same_v<D, char8_t>) {
        static_assert(kAlwaysFalse<D>, "FormatString: pass char16_t, QChar or char");
    } else if constexpr (std::is_same_v<D, bool>) {
        a.kind = FormatArg::Kind::Int;
        a.i = value ? 1 : 0;
    } else if constexpr (std::is_enum_v<D>) {
        return ToFormatArg(static_cast<std::underlying_type_t<D>>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = FormatArg::Kind::Int;
        a.i = value;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = FormatArg::Kind::UInt;
        a.u = value;
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_null_pointer_v<D>) {
        a.kind = FormatArg::Kind::Pointer;
        a.ptr = nullptr;
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_same_v<P, char> || std::is_same_v<P, char8_t>) {
            a.kind = FormatArg::Kind::Text8;
            a.fromPointer = true;
            a.text = {value, -1};
        } else if constexpr (std::is_same_v<P, char16_t>) {
            a.kind = FormatArg::Kind::Text16;
            a.fromPointer = true;
            a.text = {value, -1};
        } else if constexpr (kIsForeignWideChar<P>) {
            static_assert(kAlwaysFalse<D>, "FormatString: wide texts are char16_t or QString");
        } else {
            a.kind = FormatArg::Kind::Pointer;
            a.ptr = reinterpret_cast<const void*>(value);
        }
    } else {
        static_assert(kAlwaysFalse<D>, "FormatString: argument type not supported");
    }
    return a;
}

// The pattern of FormatString, taken without a copy from a QString, a QStringView, a
// char16_t literal or an 8-bit literal (UTF-8; ASCII needs no conversion).
class FormatPattern {
public:
    FormatPattern(const QString& s)
        : m_wide(reinterpret_cast<const char16_t*>(s.utf16())), m_size(s.size()) {}
    FormatPattern(QStringView s) : m_wide(reinterpret_cast<const char16_t*>(s.utf16())), m_size(s.size()) {}
    FormatPattern(const char16_t* s) : m_wide(s), m_size(-1) {}
    FormatPattern(const char* s);

    const char16_t* m_wide = nullptr;
    const char* m_narrow = nullptr;
    qsizetype m_size = 0; // -1: NUL-terminated
    QString m_decoded;    // holds a non-ASCII 8-bit pattern converted from UTF-8
};

QString FormatWide(const FormatPattern& pattern, const FormatArg* args, int count);
std::string FormatNarrow(std::string_view pattern, const FormatArg* args, int count);

} // namespace formatstring_detail

// Formats the arguments by the printf pattern into a text (see the top of this file).
template <typename... Args>
QString FormatString(const formatstring_detail::FormatPattern& format, const Args&... args) {
    const formatstring_detail::FormatArg list[] = {formatstring_detail::ToFormatArg(args)...,
                                                   formatstring_detail::FormatArg()};
    return formatstring_detail::FormatWide(format, list, static_cast<int>(sizeof...(Args)));
}

// Formats into an 8-bit text: %s takes an 8-bit text here.
template <typename... Args> std::string FormatStdString(std::string_view format, const Args&... args) {
    const formatstring_detail::FormatArg list[] = {formatstring_detail::ToFormatArg(args)...,
                                                   formatstring_detail::FormatArg()};
    return formatstring_detail::FormatNarrow(format, list, static_cast<int>(sizeof...(Args)));
}

// The standard-wide-string form of FormatString; wide strings are QString here.
template <typename... Args> QString FormatWString(const QString& format, const Args&... args) {
    return FormatString(format, args...);
}
