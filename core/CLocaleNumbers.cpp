#include "core/CLocaleNumbers.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

namespace {

// The text as the C string a runtime conversion sees: up to the first NUL, every
// character outside ASCII as a byte that no number can contain.
std::string ToCString(QStringView text) {
    std::string s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() == 0)
            break;
        s.push_back(c.unicode() < 0x80 ? char(c.unicode()) : '\x01');
    }
    return s;
}

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Sign and base-10 magnitude (saturated at 2^64 - 1) of the integer that starts s.
struct IntRead {
    bool negative = false;
    uint64_t magnitude = 0;
    bool overflow = false;
    qsizetype used = 0;
};

IntRead ReadInt(const std::string& s) {
    IntRead r;
    size_t i = 0;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        r.negative = s[i++] == '-';
    const size_t digits = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const unsigned d = unsigned(s[i] - '0');
        if (r.magnitude > (UINT64_MAX - d) / 10)
            r.overflow = true;
        else
            r.magnitude = r.magnitude * 10 + d;
    }
    r.used = i > digits ? qsizetype(i) : 0;
    return r;
}

} // namespace

CNumberRead CLocaleStrtod(QStringView text) {
    const std::string s = ToCString(text);
    char* end = nullptr;
    errno = 0;
    CNumberRead r;
    r.value = strtod_l(s.c_str(), &end, CLocale());
    r.rangeError = errno == ERANGE;
    r.used = end - s.c_str();
    return r;
}

double CLocaleAtof(QStringView text) {
    return CLocaleStrtod(text).value;
}

int32_t CLocaleStrtol32(QStringView text, qsizetype* used, bool* rangeError) {
    const IntRead r = ReadInt(ToCString(text));
    if (used)
        *used = r.used;
    const uint64_t limit = r.negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    const bool out = r.overflow || r.magnitude > limit;
    if (rangeError)
        *rangeError = out;
    if (out)
        return r.negative ? INT32_MIN : INT32_MAX;
    return r.negative ? int32_t(-int64_t(r.magnitude)) : int32_t(r.magnitude);
}

uint32_t CLocaleStrtoul32(QStringView text, qsizetype* used) {
    const IntRead r = ReadInt(ToCString(text));
    if (used)
        *used = r.used;
    if (r.overflow || r.magnitude > UINT32_MAX)
        return UINT32_MAX;
    const uint32_t m = uint32_t(r.magnitude);
    return r.negative ? 0u - m : m;
}

int64_t CLocaleAtoi64(QStringView text) {
    const IntRead r = ReadInt(ToCString(text));
    const uint64_t limit = r.negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    const uint64_t magnitude = r.overflow || r.magnitude > limit ? limit : r.magnitude;
    return r.negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}
