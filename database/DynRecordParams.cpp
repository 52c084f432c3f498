#include "database/DynRecordParams.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string_view>

namespace {

// The three values of the parameter XML, with the node's defaults.
struct DynParams {
    double zoom = 0.0;
    double redval = -1.0;
    int32_t flags = 0;
};

DynParams ParamsOf(const DynRecordHeader& hdr) {
    DynParams p;
    p.zoom = double(hdr.Zoom);
    p.redval = hdr.RedVal;
    for (int k = 0; k < 6; ++k) {
        if (hdr.Flags[k])
            p.flags |= 1 << k;
    }
    return p;
}

void ParamsToHeader(const DynParams& p, DynRecordHeader& hdr) {
    hdr.Zoom = DoubleToFloatSafe(p.zoom);
    hdr.RedVal = double(DoubleToFloatSafe(p.redval));
    for (int k = 0; k < 6; ++k)
        hdr.Flags[k] = uint8_t((p.flags >> k) & 1);
}

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Appends a double as the node writes it: "MAX" for the largest double, else "DX" and its
// bytes in memory order as upper-case hex pairs.
char16_t* PutDouble(char16_t* p, double v) {
    if (v == DBL_MAX) {
        for (char16_t c : std::u16string_view(u"MAX"))
            *p++ = c;
        return p;
    }
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    *p++ = u'D';
    *p++ = u'X';
    for (uint8_t b : bytes) {
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 15];
    }
    return p;
}

char16_t* Put(char16_t* p, std::u16string_view text) {
    for (char16_t c : text)
        *p++ = c;
    return p;
}

// The text DynParamXml::ToText gives for the values, written without building the node.
QString WriteParamText(const DynParams& p) {
    char16_t buf[128];
    char16_t* out = Put(buf, u"<DynParamXml><zoom>");
    out = PutDouble(out, p.zoom);
    out = Put(out, u"</zoom>\n<redval>");
    out = PutDouble(out, p.redval);
    out = Put(out, u"</redval>\n<flags>");
    char16_t digits[12];
    char16_t* d = digits + 12;
    uint32_t u = p.flags < 0 ? 0u - uint32_t(p.flags) : uint32_t(p.flags);
    do {
        *--d = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (p.flags < 0)
        *--d = u'-';
    out = Put(out, std::u16string_view(d, size_t(digits + 12 - d)));
    out = Put(out, u"</flags>\n</DynParamXml>\n");
    return QString(reinterpret_cast<const QChar*>(buf), qsizetype(out - buf));
}

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A double as the writer gives it ("MAX" or "DX" and 16 hex digits), read as the node reads it.
bool ReadWrittenDouble(QStringView v, double& out) {
    if (v == u"MAX") {
        out = DBL_MAX;
        return true;
    }
    if (v.size() != 18 || v[0] != u'D' || v[1] != u'X')
        return false;
    uint8_t bytes[sizeof out];
    for (size_t i = 0; i < sizeof out; ++i) {
        const int high = HexValue(v[qsizetype(2 + 2 * i)]);
        const int low = HexValue(v[qsizetype(3 + 2 * i)]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = uint8_t(high * 16 + low);
    }
    std::memcpy(&out, bytes, sizeof out);
    return true;
}

// The flags as the writer gives them: one or two digits.
bool ReadWrittenFlags(QStringView v, int32_t& out) {
    if (v.isEmpty() || v.size() > 2)
        return false;
    int32_t n = 0;
    for (QChar c : v) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c.unicode() - u'0');
    }
    out = n;
    return true;
}

// Takes "<open>value<close>" from the front of rest; the value holds no "<".
bool TakeElement(QStringView& rest, QStringView open, QStringView close, QStringView& value) {
    if (!rest.startsWith(open))
        return false;
    const qsizetype start = open.size();
    qsizetype end = start;
    while (end < rest.size() && rest[end] != u'<')
        ++end;
    value = rest.mid(start, end - start);
    rest = rest.mid(end);
    if (!rest.startsWith(close))
        return false;
    rest = rest.mid(close.size());
    return true;
}

// The values of a text in exactly the form WriteParamText gives; false for any other text,
// which then goes through the node.
bool ReadWrittenParamText(QStringView text, DynParams& p) {
    QStringView rest = text;
    QStringView zoom, redval, flags;
    return TakeElement(rest, u"<DynParamXml><zoom>", u"</zoom>\n", zoom) &&
           TakeElement(rest, u"<redval>", u"</redval>\n", redval) &&
           TakeElement(rest, u"<flags>", u"</flags>\n", flags) && rest == u"</DynParamXml>\n" &&
           ReadWrittenDouble(zoom, p.zoom) && ReadWrittenDouble(redval, p.redval) &&
           ReadWrittenFlags(flags, p.flags);
}

bool SameBits(const DynParams& a, const DynParams& b) {
    return std::memcmp(&a.zoom, &b.zoom, sizeof a.zoom) == 0 &&
           std::memcmp(&a.redval, &b.redval, sizeof a.redval) == 0 && a.flags == b.flags;
}

} // namespace

void HeaderToDynParamXml(const DynRecordHeader& hdr, DynParamXml& xml) {
    const DynParams p = ParamsOf(hdr);
    xml.zoom = p.zoom;
    xml.redval = p.redval;
    xml.flags = p.flags;
}

void DynParamXmlToHeader(const DynParamXml& xml, DynRecordHeader& hdr) {
    ParamsToHeader({xml.zoom, xml.redval, xml.flags}, hdr);
}

DynRecordHeader StoredDynHeader(const DynRecordHeader& hdr) {
    DynRecordHeader out = hdr;
    out.Time = hdr.Time - hdr.Time % kFileTimeTicksPerMs;
    out.Unstored[0] = out.Unstored[1] = 0;
    DynParamXml xml;
    HeaderToDynParamXml(hdr, xml);
    DynParamXmlToHeader(xml, out);
    return out;
}

QString DynParamXmlText(const DynRecordHeader& hdr) {
    struct Written {
        bool valid = false;
        DynParams params;
        QString text;
    };
    thread_local Written last;
    // Compared bit for bit: a NaN zoom is one value too.
    const DynParams p = ParamsOf(hdr);
    if (!last.valid || !SameBits(p, last.params)) {
        last.text = WriteParamText(p);
        last.params = p;
        last.valid = true;
    }
    return last.text;
}

void DynParamTextToHeader(const QString& text, DynRecordHeader& hdr) {
    struct Read {
        bool valid = false;
        QString text;
        DynParams params;
    };
    thread_local Read last;
    if (!last.valid || text != last.text) {
        // Left invalid should the node's reader throw.
        last.valid = false;
        DynParams p;
        if (!text.isEmpty() && !ReadWrittenParamText(text, p)) {
            DynParamXml xml;
            xml.FromText(text);
            p = {xml.zoom, xml.redval, xml.flags};
        }
        last.text = text;
        last.params = p;
        last.valid = true;
    }
    ParamsToHeader(last.params, hdr);
}
