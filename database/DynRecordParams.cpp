#include "database/DynRecordParams.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"

#include <algorithm>
#include <cstring>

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

// The text DynParamXml::ToText gives for the values, written without building the node.
QString WriteParamText(DynParams p) {
    QString out;
    out.reserve(112);
    out += u"<DynParamXml><zoom>";
    out += XmlDoubleToText(&p.zoom, sizeof p.zoom);
    out += u"</zoom>\n<redval>";
    out += XmlDoubleToText(&p.redval, sizeof p.redval);
    out += u"</redval>\n<flags>";
    out += XmlIntToText(&p.flags, sizeof p.flags);
    out += u"</flags>\n</DynParamXml>\n";
    return out;
}

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// A double as the writer gives it: "MAX" or "DX" and 16 hex digits.
bool IsWrittenDouble(QStringView v) {
    if (v == u"MAX")
        return true;
    return v.size() == 18 && v.startsWith(u"DX") && std::all_of(v.begin() + 2, v.end(), IsHex);
}

// An int as the writer gives it: an optional minus and 1 to 10 digits.
bool IsWrittenInt(QStringView v) {
    const QStringView digits = v.startsWith(u'-') ? v.mid(1) : v;
    return !digits.isEmpty() && digits.size() <= 10 &&
           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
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

// The values of a text in exactly the form WriteParamText gives, read by the node's own item
// readers; false for any other text, which then goes through the node.
bool ReadWrittenParamText(QStringView text, DynParams& p) {
    QStringView rest = text;
    QStringView zoom, redval, flags;
    if (!TakeElement(rest, u"<DynParamXml><zoom>", u"</zoom>\n", zoom) ||
        !TakeElement(rest, u"<redval>", u"</redval>\n", redval) ||
        !TakeElement(rest, u"<flags>", u"</flags>\n", flags) || rest != u"</DynParamXml>\n" ||
        !IsWrittenDouble(zoom) || !IsWrittenDouble(redval) || !IsWrittenInt(flags))
        return false;
    p = DynParams{};
    XmlTextToDouble(zoom, &p.zoom, sizeof p.zoom);
    XmlTextToDouble(redval, &p.redval, sizeof p.redval);
    XmlTextToInt(flags, &p.flags, sizeof p.flags);
    return true;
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
