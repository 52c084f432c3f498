/*
 * Turns a printf-like pattern and an array of typed arguments into wide or narrow text. Formatter
 * walks the pattern once, copies literal text to its Sink and parses what follows a '%' into a
 * Spec; convert then takes the next argument and the printing method checks its kind, so a missing
 * or unsuitable argument puts a marker into the text. Numbers are composed in a local buffer and
 * handed to pad, which adds prefix and padding. Argument position and output belong to the
 * Formatter and only move forward, so one Formatter makes one result: run, then take.
 */
#include "core/FormatString.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace formatstring_detail {

namespace {

using Kind = FormatArg::Kind;

// Collects the output in a stack buffer and moves to the heap only for long results, so a
// typical log line costs one allocation: the result itself.
template <typename Ch, typename Str> class Sink {
public:
    // The first character that finds the local buffer full moves everything to the heap. From then
    // on all output goes to m_big, even if it would fit the buffer, which keeps the order.
    void put(Ch c) {
        if (!m_spilled && m_size < kLocal) {
            m_local[m_size++] = c;
        } else {
            reserve(1);
            m_big.push_back(StrChar(c));
        }
    }
    template <typename In> void put(const In* s, qsizetype n) {
        if (n <= 0)
            return;
        if (!m_spilled && m_size + n <= kLocal) {
            for (qsizetype k = 0; k < n; ++k)
                m_local[m_size + k] = widen(s[k]);
            m_size += n;
            return;
        }
        // Must come before the append: it first moves the characters held so far into m_big.
        reserve(n);
        if constexpr (sizeof(In) == sizeof(Ch)) {
            m_big.append(reinterpret_cast<const StrChar*>(s), n);
        } else {
            for (qsizetype k = 0; k < n; ++k)
                m_big.push_back(StrChar(widen(s[k])));
        }
    }
    // Callers pass width minus length unchecked: width 3 for a text of 5 gives n = -2, and nothing
    // is written.
    void fill(Ch c, qsizetype n) {
        if (n <= 0)
            return;
        if (!m_spilled && m_size + n <= kLocal) {
            std::fill(m_local + m_size, m_local + m_size + n, c);
            m_size += n;
            return;
        }
        reserve(n);
        m_big.resize(m_big.size() + n, StrChar(c));
    }

    // Moves the heap text out, so it is to be called once, at the end.
    Str take() {
        if (m_spilled)
            return std::move(m_big);
        return Str(reinterpret_cast<const StrChar*>(m_local), m_size);
    }

private:
    using StrChar = std::conditional_t<sizeof(Ch) == 2, QChar, char>;

    // A byte widens to the character of the same value (never sign-extended).
    template <typename In> static Ch widen(In c) {
        return static_cast<Ch>(static_cast<std::make_unsigned_t<In>>(c));
    }
    static constexpr qsizetype kLocal = 384;

    // Acts only once, since m_big grows by itself afterwards. With 380 characters held and 100
    // more to come it reserves max(768, 960) = 960.
    void reserve(qsizetype more) {
        if (m_spilled)
            return;
        m_big.reserve(std::max<qsizetype>(2 * kLocal, 2 * (m_size + more)));
        m_big.append(reinterpret_cast<const StrChar*>(m_local), m_size);
        m_spilled = true;
    }

    Ch m_local[kLocal];
    qsizetype m_size = 0;
    bool m_spilled = false;
    Str m_big;
};

enum Flag : unsigned {
    kLeft = 1,
    kSign = 2,
    kSpace = 4,
    kAlt = 8,
    kZero = 16,
};

// The length modifiers, as far as they change what a conversion takes.
enum class Length { None, hh, h, l, ll, L, I, I32, I64, j, z, t, w };

// Integer width in bytes that a length modifier names; 0 where it names none.
int IntegerSize(Length len) {
    // These are the sizes of 64-bit Windows: l is 4 bytes like a plain int, while I, j, z and t
    // are 8. "%ld" of a 64-bit value therefore prints its low 32 bits. L and w fall to the
    // default, which integer() answers with a marker.
    switch (len) {
    case Length::None:
    case Length::l:
    case Length::I32:
        return 4;
    case Length::hh:
        return 1;
    case Length::h:
        return 2;
    case Length::ll:
    case Length::I:
    case Length::I64:
    case Length::j:
    case Length::z:
    case Length::t:
        return 8;
    default:
        return 0;
    }
}

// The integer bits of an argument, sign-extended from a signed source; false for non-integers.
bool IntegerBits(const FormatArg& a, uint64_t& bits) {
    switch (a.kind) {
    case Kind::Int:
    case Kind::Char8:
        bits = static_cast<uint64_t>(a.i);
        return true;
    case Kind::UInt:
    case Kind::Char16:
        bits = a.u;
        return true;
    default:
        return false;
    }
}

// The value converted to the conversion's width, as C converts integers.
uint64_t Truncate(uint64_t bits, int size, bool isSigned, bool& negative) {
    negative = false;
    if (size < 8) {
        // Shifting up and back drops the higher bits, and the signed shift copies the sign down.
        // For size 1 the shift is 56: 0x1FF becomes 0xFF, which is -1 when signed and 255 when
        // unsigned.
        const unsigned shift = 64 - 8 * static_cast<unsigned>(size);
        if (isSigned)
            bits = static_cast<uint64_t>(static_cast<int64_t>(bits << shift) >> shift);
        else
            bits = (bits << shift) >> shift;
    }
    if (isSigned && static_cast<int64_t>(bits) < 0) {
        negative = true;
        // Negating the unsigned value gives the right magnitude even for the smallest 64-bit
        // integer, whose signed negation would overflow.
        bits = 0 - bits;
    }
    return bits;
}

// One parsed field. Precision -1 means that none was given, which is not the same as 0: for the
// value 0, "%d" prints "0" but "%.0d" prints nothing.
struct Spec {
    unsigned flags = 0;
    int width = 0;
    int precision = -1;
    Length length = Length::None;
    char16_t conv = 0;
};

// Walks a pattern (of either character type) and writes the result as characters of Ch.
template <typename Ch, typename Str> class Formatter {
public:
    // Only the pointer is kept, so the arguments must live until run has returned.
    Formatter(const FormatArg* args, int count) : m_args(args), m_count(count) {}

    template <typename PCh> void run(const PCh* p, const PCh* end) {
        while (p != end && *p != 0) {
            const PCh* lit = p;
            while (p != end && *p != 0 && *p != '%')
                ++p;
            m_out.put(lit, p - lit);
            if (p == end || *p == 0)
                break;
            ++p; // '%'
            // Only a second '%' directly after the first is a literal one. In "%5%" it reaches
            // field() as an unknown conversion and gives a marker.
            if (p != end && *p == '%') {
                m_out.put(Ch('%'));
                ++p;
                continue;
            }
            if (!field(p, end))
                return; // a NUL was written: the result ends there
        }
    }

    Str take() { return m_out.take(); }

private:
    // Returns null once the arguments are used up; starArg and the printing methods turn that into
    // a marker.
    const FormatArg* next() { return m_next < m_count ? &m_args[m_next++] : (++m_next, nullptr); }

    void marker() { m_out.put(kFormatFieldMarker, qsizetype(sizeof(kFormatFieldMarker) - 1)); }

    // An int taken from a "*": false when the argument is missing or no integer.
    bool starArg(int& value) {
        const FormatArg* a = next();
        uint64_t bits = 0;
        if (!a || !IntegerBits(*a, bits))
            return false;
        // The low 32 bits are read as signed, so 4294967295 becomes -1, which as a width means
        // left-aligned in 1 column.
        value = static_cast<int32_t>(static_cast<uint32_t>(bits));
        return true;
    }

    // Digits of a width or precision; false when the number does not fit an int.
    template <typename PCh> static bool parseNumber(const PCh*& p, const PCh* end, int& value) {
        // Clamping at INT_MAX keeps v from overflowing however many digits follow, and the loop
        // still consumes them all so that parsing goes on behind the number. No digits give 0 and
        // true, which is why "%.f" has precision 0.
        int64_t v = 0;
        bool fits = true;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            v = v * 10 + (*p - '0');
            if (v > INT_MAX) {
                fits = false;
                v = INT_MAX;
            }
        }
        value = static_cast<int>(v);
        return fits;
    }

    // Parses and prints one field after its '%'; false when the output must end here.
    template <typename PCh> bool field(const PCh*& p, const PCh* end) {
        // The parts are read in the fixed order flags, width, precision, length, conversion. A bad
        // width or precision only clears ok and parsing continues, so the rest of the field is not
        // printed as literal text.
        Spec s;
        bool ok = true;
        for (; p != end; ++p) {
            const PCh c = *p;
            if (c == '-')
                s.flags |= kLeft;
            else if (c == '+')
                s.flags |= kSign;
            else if (c == ' ')
                s.flags |= kSpace;
            else if (c == '#')
                s.flags |= kAlt;
            else if (c == '0')
                s.flags |= kZero;
            else
                break;
        }
        if (p != end && *p == '*') {
            ++p;
            if (!starArg(s.width)) {
                ok = false;
            } else if (s.width < 0) {
                // A negative width from "*" acts as the '-' flag: -8 is the same as "%-8". INT_MIN
                // has no positive counterpart in an int, hence the clamp.
                s.flags |= kLeft;
                s.width = s.width == INT_MIN ? INT_MAX : -s.width;
            }
        } else if (!parseNumber(p, end, s.width)) {
            ok = false;
        }
        if (p != end && *p == '.') {
            ++p;
            s.precision = 0;
            if (p != end && *p == '*') {
                ++p;
                // A negative precision from "*" counts as none given, so the conversion's default
                // applies.
                if (!starArg(s.precision))
                    ok = false;
                else if (s.precision < 0)
                    s.precision = -1;
            } else if (!parseNumber(p, end, s.precision)) {
                ok = false;
            }
        }
        parseLength(p, end, s.length);
        if (p == end || *p == 0) {
            // The pattern ended inside the field. p is left at the end or the NUL, where the loop
            // in run stops.
            marker();
            return true;
        }
        s.conv = static_cast<char16_t>(*p++);
        if (!ok) {
            // The field still uses up its argument, so the fields after it keep theirs.
            if (takesArgument(s.conv))
                next();
            marker();
            return true;
        }
        return convert(s);
    }

    static bool takesArgument(char16_t c) {
        // The range check comes first because the cast would cut U+0164 to 0x64, which is 'd'.
        // strchr would also find a NUL, but field() has returned before c can be 0.
        return c < 128 && std::strchr("cCsSdiuoxXpeEfFgGaAn", static_cast<char>(c)) != nullptr;
    }

    template <typename PCh> static void parseLength(const PCh*& p, const PCh* end, Length& len) {
        if (p == end)
            return;
        // Looks ahead without reading past the end; the 0 it gives there matches no modifier.
        auto at = [&](int k) { return p + k < end ? *(p + k) : PCh(0); };
        switch (*p) {
        case 'h':
            len = at(1) == 'h' ? Length::hh : Length::h;
            p += len == Length::hh ? 2 : 1;
            break;
        case 'l':
            len = at(1) == 'l' ? Length::ll : Length::l;
            p += len == Length::ll ? 2 : 1;
            break;
        case 'I':
            if (at(1) == '3' && at(2) == '2') {
                len = Length::I32;
                p += 3;
            } else if (at(1) == '6' && at(2) == '4') {
                len = Length::I64;
                p += 3;
            } else {
                const PCh c = at(1);
                if (c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X')
                    len = Length::I;
                ++p;
            }
            break;
        default: {
            static constexpr struct {
                char c;
                Length len;
            } kSingle[] = {
                {'L', Length::L}, {'j', Length::j}, {'z', Length::z}, {'t', Length::t}, {'w', Length::w}};
            for (const auto& k : kSingle) {
                if (*p == PCh(k.c)) {
                    len = k.len;
                    ++p;
                    break;
                }
            }
            break;
        }
        }
    }

    // Whether %c/%s of this field takes the wide kind, by the Windows rules.
    static bool wideSpec(const Spec& s) {
        if (s.length == Length::h)
            return false;
        if (s.length == Length::l || s.length == Length::w)
            return true;
        // With no modifier, the lower-case letter follows the output's character type and the
        // upper-case one takes the opposite: in wide output %c is wide and %C narrow, in narrow
        // output the reverse.
        const bool upper = s.conv == 'S' || s.conv == 'C';
        return (sizeof(Ch) == 2) != upper;
    }

    // Returns false only when character() met a NUL. Other trouble shows as a marker and the run
    // goes on.
    bool convert(Spec& s) {
        switch (s.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            integer(s, next());
            return true;
        case 'p':
            pointer(s, next());
            return true;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            floating(s, next());
            return true;
        case 's':
        case 'S':
            string(s, next());
            return true;
        case 'c':
        case 'C':
            return character(s, next());
        case 'n':
            next(); // refused: the count is never written anywhere
            marker();
            return true;
        default:
            // An unknown conversion takes no argument, so the next field gets the one that is due
            // now.
            marker();
            return true;
        }
    }

    // Prints body with the sign or "0x" prefix, `leading` zeros before the body, and the
    // padding that the flags ask for ("0" pads with zeros after the prefix).
    template <typename In>
    void pad(const Spec& s, const char* prefix, int prefixLen, const In* body, qsizetype len,
             bool zeroAllowed = true, qsizetype leading = 0) {
        // "%+06d" of 42 has the prefix "+" and the body "42", so the padding is 6 - 2 - 0 - 1 = 3
        // and the result "+00042". '-' overrules '0', because zeros after a number would change
        // it.
        const qsizetype padding = static_cast<qsizetype>(s.width) - len - leading - prefixLen;
        const bool zero = zeroAllowed && (s.flags & kZero) && !(s.flags & kLeft);
        if (!(s.flags & kLeft) && !zero)
            m_out.fill(Ch(' '), padding);
        m_out.put(prefix, prefixLen);
        if (zero)
            m_out.fill(Ch('0'), padding);
        m_out.fill(Ch('0'), leading);
        m_out.put(body, len);
        if (s.flags & kLeft)
            m_out.fill(Ch(' '), padding);
    }

    static int signPrefix(const Spec& s, bool negative, char* prefix) {
        // Writes at most one character and returns how many; '+' overrules ' ' when both flags are
        // set.
        if (negative)
            prefix[0] = '-';
        else if (s.flags & kSign)
            prefix[0] = '+';
        else if (s.flags & kSpace)
            prefix[0] = ' ';
        else
            return 0;
        return 1;
    }

    void integer(Spec s, const FormatArg* a) {
        uint64_t bits = 0;
        const int size = IntegerSize(s.length);
        // The argument is already used up when the marker is written, so later fields keep theirs.
        if (!a || size == 0 || !IntegerBits(*a, bits)) {
            marker();
            return;
        }
        const bool isSigned = s.conv == 'd' || s.conv == 'i';
        bool negative = false;
        // Sign and magnitude are separated here: "%hhd" of 200 keeps the byte 0xC8, which is -56,
        // so number is 56 and negative is true.
        const uint64_t number = Truncate(bits, size, isSigned, negative);
        digits(s, number, negative, isSigned);
    }

    void pointer(Spec s, const FormatArg* a) {
        // Takes a plain pointer, or an argument flagged as made from one, whose address is then in
        // text.data.
        if (!a || (a->kind != Kind::Pointer && !a->fromPointer)) {
            marker();
            return;
        }
        const uint64_t bits = reinterpret_cast<uintptr_t>(a->kind == Kind::Pointer ? a->ptr : a->text.data);
        s.conv = 'X';
        s.flags &= ~kAlt;
        // The precision fills up to two digits per byte. With 8-byte pointers 0x7F10 prints as
        // 0000000000007F10, and null as 16 zeros.
        s.precision = 2 * sizeof(void*);
        digits(s, bits, false, false);
    }

    void digits(Spec& s, uint64_t number, bool negative, bool isSigned) {
        // A given precision switches off zero padding, as in C: "%08.3d" of 5 is five spaces and
        // "005".
        int precision = s.precision;
        if (precision < 0)
            precision = 1;
        else
            s.flags &= ~kZero;
        // Zero gets no "0x"; the octal zero of "#" stays (so "%#.0o" of 0 is "0").
        if (number == 0 && s.conv != 'o')
            s.flags &= ~kAlt;
        const int base = s.conv == 'o' ? 8 : (s.conv == 'x' || s.conv == 'X') ? 16 : 10;
        // The longest case is 22 octal digits for 64 bits.
        char buf[24];
        qsizetype len = 0;
        if (number != 0 || precision > 0) {
            len = std::to_chars(buf, buf + sizeof(buf), number, base).ptr - buf;
            if (s.conv == 'X')
                std::transform(buf, buf + len, buf, [](char c) { return c >= 'a' ? char(c - 32) : c; });
        }
        char prefix[3];
        int prefixLen = isSigned ? signPrefix(s, negative, prefix) : 0;
        if ((s.flags & kAlt) && (s.conv == 'x' || s.conv == 'X')) {
            prefix[prefixLen++] = '0';
            prefix[prefixLen++] = char(s.conv);
        }
        // Precision zeros (and the octal '#' zero) belong to the digits, inside the padding.
        qsizetype leading = std::max<qsizetype>(0, precision - len);
        // Adds the octal zero only where the digits don't start with one: "%#o" of 8 turns "10"
        // into "010", while 0 stays "0". len is tested first because buf holds nothing when it is
        // 0.
        if ((s.flags & kAlt) && s.conv == 'o' && leading == 0 && (len == 0 || buf[0] != '0'))
            leading = 1;
        pad(s, prefix, prefixLen, buf, len, true, leading);
    }

    void floating(Spec s, const FormatArg* a) {
        // Integers are not converted: an int given to "%f" yields a marker.
        if (!a || a->kind != Kind::Double ||
            (s.length != Length::None && s.length != Length::l && s.length != Length::L)) {
            marker();
            return;
        }
        const double v = a->d;
        const bool upper = s.conv == 'E' || s.conv == 'F' || s.conv == 'G' || s.conv == 'A';
        const char lower = char(s.conv | 0x20);
        char prefix[3];
        // signbit also sees the sign of negative zero, which a comparison with 0 would miss, so
        // -0.0 prints as "-0.000000".
        int prefixLen = signPrefix(s, std::signbit(v), prefix);
        if (!std::isfinite(v)) {
            const char* text = "inf";
            if (std::isnan(v)) {
                // The top mantissa bit tells quiet from signalling NaNs. A negative NaN with only
                // that bit set is the indefinite value, which comes out as "-nan(ind)".
                const uint64_t bits = std::bit_cast<uint64_t>(v);
                const uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
                const uint64_t quiet = uint64_t(1) << 51;
                if (!(mantissa & quiet))
                    text = upper ? "NAN(SNAN)" : "nan(snan)";
                else if (std::signbit(v) && mantissa == quiet)
                    text = upper ? "NAN(IND)" : "nan(ind)";
                else
                    text = upper ? "NAN" : "nan";
            } else if (upper) {
                text = "INF";
            }
            // Zero padding is off here, so "%06f" of infinity is three spaces and "inf".
            pad(s, prefix, prefixLen, text, qsizetype(std::strlen(text)), false);
            return;
        }
        int precision = s.precision;
        // 13 hexadecimal digits hold all 52 mantissa bits, so "%a" loses nothing by default. For
        // "%g" a precision of 0 counts as 1.
        if (precision < 0)
            precision = lower == 'a' ? 13 : 6;
        else if (precision == 0 && lower == 'g')
            precision = 1;

        // The digits of |v|: up to 309 before the point, the precision after, an exponent.
        char local[400];
        std::string big;
        char* buf = local;
        // A precision up to 70 needs at most 400 characters and stays in the local buffer; a
        // larger one uses the string.
        const qsizetype need = qsizetype(precision) + 330;
        if (need > qsizetype(sizeof(local))) {
            big.resize(size_t(need));
            buf = big.data();
        }
        char* const bufEnd = buf + need;
        // The sign is already in prefix, which lets pad put zeros between sign and digits.
        const double x = std::fabs(v);
        char* last = nullptr;
        if (lower == 'f') {
            last = std::to_chars(buf, bufEnd, x, std::chars_format::fixed, precision).ptr;
        } else if (lower == 'e') {
            last = std::to_chars(buf, bufEnd, x, std::chars_format::scientific, precision).ptr;
        } else if (lower == 'a') {
            // to_chars writes no "0x" for hexadecimal, so it joins the prefix and zero padding
            // follows it.
            last = std::to_chars(buf, bufEnd, x, std::chars_format::hex, precision).ptr;
            prefix[prefixLen++] = '0';
            prefix[prefixLen++] = upper ? 'X' : 'x';
        } else {
            // %g: the exponent of the value rounded to the precision chooses the form.
            last = std::to_chars(buf, bufEnd, x, std::chars_format::scientific, precision - 1).ptr;
            const char* e = std::find(buf, last, 'e');
            int exponent = 0;
            // from_chars does not accept a leading '+', so it is stepped over. The exponent is
            // read after rounding: 999999.9 at precision 6 becomes 1.00000e+06, and 6 is not below
            // 6, so it prints as "1e+06".
            std::from_chars(e + 1 + (e[1] == '+'), last, exponent);
            // 0.0001 has exponent -4 and is printed again with 6 - 1 + 4 = 9 decimals,
            // "0.000100000", which cropZeros shortens to "0.0001".
            if (exponent >= -4 && exponent < precision)
                last = std::to_chars(buf, bufEnd, x, std::chars_format::fixed, precision - 1 - exponent).ptr;
            if (!(s.flags & kAlt))
                last = cropZeros(buf, last);
        }
        // "#" always shows the point; %g may come to no fraction digits at any precision.
        if ((s.flags & kAlt) && (precision == 0 || lower == 'g'))
            last = forcePoint(buf, last);
        if (upper)
            std::transform(buf, last, buf, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
        pad(s, prefix, prefixLen, buf, last - buf);
    }

    // Removes trailing zeros of the fraction (and a point left alone), before any exponent.
    static char* cropZeros(char* buf, char* last) {
        // "1.50000e+05" becomes "1.5e+05", the exponent moving left over the zeros, and "2.00000"
        // becomes "2". A text without a point is returned as it is, so the zeros of "100" stay.
        char* point = std::find(buf, last, '.');
        if (point == last)
            return last;
        char* e = std::find(point, last, 'e');
        char* z = e;
        while (z > point + 1 && z[-1] == '0')
            --z;
        if (z == point + 1)
            --z;
        std::memmove(z, e, size_t(last - e));
        return z + (last - e);
    }

    static char* forcePoint(char* buf, char* last) {
        if (std::find(buf, last, '.') != last)
            return last;
        // The point goes before an exponent, else at the end: "3e+00" becomes "3.e+00" and "3"
        // becomes "3.". The text grows by one character, for which the buffer has room.
        char* at = std::find_if(buf, last, [](char c) { return c == 'e' || c == 'p'; });
        std::memmove(at + 1, at, size_t(last - at));
        *at = '.';
        return last + 1;
    }

    void string(const Spec& s, const FormatArg* a) {
        static const char kNull[] = "(null)";
        const qsizetype limit = s.precision < 0 ? std::numeric_limits<qsizetype>::max() : s.precision;
        const bool isText = a && (a->kind == Kind::Text8 || a->kind == Kind::Text16);
        // The argument's kind decides how text is read, not the length modifier. An untyped
        // pointer is never read as text: a null one prints as "(null)", any other gives a marker.
        if (!a || (!isText && (a->kind != Kind::Pointer || a->ptr != nullptr))) {
            marker();
            return;
        }
        if (!isText || a->text.data == nullptr) {
            // The precision cuts this text too: "%.3s" gives "(nu".
            pad(s, nullptr, 0, kNull, std::min<qsizetype>(limit, 6));
            return;
        }
        if (a->kind == Kind::Text16) {
            const char16_t* t = static_cast<const char16_t*>(a->text.data);
            const qsizetype n = textLength(t, a->text.size, limit);
            if constexpr (sizeof(Ch) == 2) {
                pad(s, nullptr, 0, t, n);
            } else {
                // Each character below 256 is its byte, any other can't be held.
                narrowed(s, t, n);
            }
        } else {
            const char* t = static_cast<const char*>(a->text.data);
            const qsizetype n = textLength(t, a->text.size, limit);
            // In wide output each byte becomes one character of the same value, so a two-byte
            // UTF-8 sequence in an argument gives two characters.
            pad(s, nullptr, 0, reinterpret_cast<const unsigned char*>(t), n);
        }
    }

    template <typename T> static qsizetype textLength(const T* t, qsizetype size, qsizetype limit) {
        // A negative size means that only a NUL or the precision ends the text. The limit is
        // tested before the read, so "%.4s" works on four characters without a NUL.
        if (size >= 0)
            limit = std::min(limit, size);
        qsizetype n = 0;
        while (n < limit && t[n] != 0)
            ++n;
        return n;
    }

    void narrowed(const Spec& s, const char16_t* t, qsizetype n) {
        char chunk[256];
        // One 16-bit unit gives exactly one byte, so n is also the printed length. The padding
        // follows the same rules as pad, while the text goes out in pieces of up to 256 bytes and
        // needs no full copy.
        const qsizetype padding = static_cast<qsizetype>(s.width) - n;
        if (!(s.flags & kLeft))
            m_out.fill((s.flags & kZero) ? Ch('0') : Ch(' '), padding);
        for (qsizetype done = 0; done < n;) {
            const qsizetype k = std::min<qsizetype>(n - done, sizeof(chunk));
            for (qsizetype i = 0; i < k; ++i)
                chunk[i] = t[done + i] < 256 ? char(t[done + i]) : '?';
            m_out.put(chunk, k);
            done += k;
        }
        if (s.flags & kLeft)
            m_out.fill(Ch(' '), padding);
    }

    bool character(const Spec& s, const FormatArg* a) {
        uint64_t bits = 0;
        if (!a || !IntegerBits(*a, bits)) {
            marker();
            return true;
        }
        // Matters only for integer arguments, as character arguments bring their own width. In
        // wide output, 0x141 is U+0141 with "%c" but 'A' (0x41) with "%hc"; in narrow output "%lc"
        // turns it into '?'.
        const bool wide = wideSpec(s);
        char16_t c = 0;
        if (a->kind == Kind::Char8)
            c = static_cast<unsigned char>(a->i);
        else if (a->kind == Kind::Char16)
            c = (sizeof(Ch) == 1 && a->u > 0xFF) ? u'?' : static_cast<char16_t>(a->u);
        else if (wide && sizeof(Ch) == 2)
            c = static_cast<char16_t>(bits);
        else if (wide)
            c = static_cast<uint16_t>(bits) > 0xFF ? u'?' : static_cast<char16_t>(bits & 0xFF);
        else
            c = static_cast<char16_t>(bits & 0xFF);
        // The false passes through convert and field to run, which stops. Text already written
        // stays, but this field adds nothing, not even its padding.
        if (c == 0) {
            // A NUL ends the text the result is made from.
            return false;
        }
        const Ch out = static_cast<Ch>(c);
        pad(s, nullptr, 0, &out, 1);
        return true;
    }

    const FormatArg* m_args;
    int m_count;
    int m_next = 0;
    Sink<Ch, Str> m_out;
};

} // namespace

// A pattern of pure ASCII is used in place, so the caller's text must outlive this object. One
// byte from 0x80 on makes the whole pattern be decoded as UTF-8. Null has size 0, and the scan
// ends at once.
FormatPattern::FormatPattern(const char* s) : m_narrow(s), m_size(s ? qsizetype(std::strlen(s)) : 0) {
    if (std::any_of(s, s + m_size, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        m_decoded = QString::fromUtf8(s, m_size);
        m_narrow = nullptr;
        // Points into the storage of m_decoded, so it holds only while that string lives
        // unchanged. The size is then counted in 16-bit units, not bytes.
        m_wide = reinterpret_cast<const char16_t*>(m_decoded.utf16());
        m_size = m_decoded.size();
    }
}

QString FormatWide(const FormatPattern& pattern, const FormatArg* args, int count) {
    Formatter<char16_t, QString> f(args, count);
    if (pattern.m_narrow) {
        f.run(pattern.m_narrow, pattern.m_narrow + pattern.m_size);
    } else if (pattern.m_wide) {
        // A negative size stands for a NUL-terminated pattern, whose length is counted here.
        const qsizetype size =
            pattern.m_size >= 0 ? pattern.m_size : std::char_traits<char16_t>::length(pattern.m_wide);
        f.run(pattern.m_wide, pattern.m_wide + size);
    }
    return f.take();
}

std::string FormatNarrow(std::string_view pattern, const FormatArg* args, int count) {
    Formatter<char, std::string> f(args, count);
    // Unsigned bytes keep values from 0x80 on positive while parsing. Such bytes in literal text
    // pass through unchanged, without the decoding that FormatPattern does, and a NUL inside the
    // view ends the result.
    f.run(reinterpret_cast<const unsigned char*>(pattern.data()),
          reinterpret_cast<const unsigned char*>(pattern.data()) + pattern.size());
    return f.take();
}

} // namespace formatstring_detail
