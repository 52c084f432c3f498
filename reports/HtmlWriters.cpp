/*
 * Builds report markup as strings, from single elements up to coloured cells and inline pictures.
 * Most writers fill in a tag name and hand over to HtmlElement or HtmlSimpleElement, while
 * HtmlCellColor assembles its cell directly. No writer escapes its content, so the result of one
 * can be nested as the content of the next. Pictures pass from EncodePngBase64 through
 * EncodeBase64Lines into a data address. The functions keep no state between calls.
 */
#include "reports/HtmlWriters.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

// Works in one pass over the source, so the ampersand of an entity just written is not escaped
// again. Call it once per text: a second call would escape those ampersands and the entities would
// show as text.
QString EscapeHtmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString HtmlElement(const QString& tag, const QString& attributes, const QString& content) {
    if (attributes.isEmpty())
        return HtmlSimpleElement(tag, content);
    return QLatin1Char('<') + tag + QLatin1Char(' ') + attributes + QLatin1Char('>') + content +
           QLatin1String("</") + tag + QLatin1Char('>');
}

QString HtmlSimpleElement(const QString& tag, const QString& content) {
    return QLatin1Char('<') + tag + QLatin1Char('>') + content + QLatin1String("</") + tag + QLatin1Char('>');
}

// Opens an element whose content the caller then appends to the same target; AppendHtmlEndTag with
// the same tag has to follow.
void AppendHtmlStartTag(const QString& tag, const QString& attributes, QString& target) {
    target += QLatin1Char('<') + tag + QLatin1Char(' ') + attributes + QLatin1Char('>');
}

void AppendHtmlEndTag(const QString& tag, QString& target) {
    target += QLatin1String("</") + tag + QLatin1Char('>');
}

QString HtmlBold(const QString& text) {
    return HtmlSimpleElement(QStringLiteral("b"), text);
}

QString HtmlLineBreak() {
    return QStringLiteral("<br />");
}

QString HtmlDiv(const QString& content, const QString& attributes) {
    return HtmlElement(QStringLiteral("div"), attributes, content);
}

QString HtmlHeading(int level, const QString& text) {
    return HtmlElement(QStringLiteral("div"), QStringLiteral("class=\"myH%1\"").arg(level), text);
}

QString HtmlPngImage(const QImage& image) {
    return QStringLiteral("<img src=\"data:image/png;base64,%1\"/>")
        .arg(QString::fromLatin1(EncodePngBase64(image)));
}

QString HtmlParagraph(const QString& text) {
    return HtmlSimpleElement(QStringLiteral("p"), text);
}

QString HtmlSpan(const QString& text) {
    return HtmlElement(QStringLiteral("span"), QString(), text);
}

QString HtmlTable(const QString& content, const QString& attributes) {
    return HtmlElement(QStringLiteral("table"), attributes, content);
}

// Takes the attributes first, unlike HtmlHeaderCellAttr and HtmlTable. Both parameters are
// QString, so swapped arguments still compile and put the content inside the tag.
QString HtmlCellAttr(const QString& attributes, const QString& content) {
    return HtmlElement(QStringLiteral("td"), attributes, content);
}

QString HtmlCell(const QString& content) {
    return HtmlSimpleElement(QStringLiteral("td"), content);
}

QString HtmlNoWrapCell(const QString& content) {
    return HtmlElement(QStringLiteral("td"), QStringLiteral("style=\"white-space: nowrap\""), content);
}

QString HtmlCellSpan(const QString& content, int columns) {
    return HtmlElement(QStringLiteral("td"), QStringLiteral("colspan=\"%1\"").arg(columns), content);
}

QString HtmlCellColor(const QString& content, COLORREF colour) {
    // Written digit by digit: a report has a coloured cell for every value, and a formatted
    // print of each was a good part of its time.
    static constexpr char kHex[] = "0123456789ABCDEF";
    char16_t rgb[6];
    for (int i = 0; i < 3; ++i) {
        // The lowest byte is red and is written first: 0x00FF8000 yields 00, 80, FF, so the cell
        // gets #0080FF.
        const unsigned byte = (colour >> (8 * i)) & 0xFF;
        rgb[2 * i] = char16_t(kHex[byte >> 4]);
        rgb[2 * i + 1] = char16_t(kHex[byte & 0xF]);
    }
    QString cell;
    // The fixed markup and the six digits take 27 characters, so 32 extra cover the whole cell in
    // one allocation.
    cell.reserve(content.size() + 32);
    cell += QLatin1String("<td bgcolor=\"#");
    // The length is passed because rgb has no terminating null.
    cell.append(reinterpret_cast<const QChar*>(rgb), 6);
    cell += QLatin1String("\">");
    cell += content;
    cell += QLatin1String("</td>");
    return cell;
}

QString HtmlHeaderCellAttr(const QString& content, const QString& attributes) {
    return HtmlElement(QStringLiteral("th"), attributes, content);
}

QString HtmlHeaderCell(const QString& content) {
    return HtmlSimpleElement(QStringLiteral("th"), content);
}

QString HtmlRow(const QString& content, const QString& attributes) {
    return HtmlElement(QStringLiteral("tr"), attributes, content);
}

QByteArray EncodeBase64Lines(const QByteArray& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QByteArray out;
    // Four characters per full group, two for each line break after 57 input bytes, and four for a
    // padded last group: 58 bytes need 76 + 2 + 4 = 82.
    out.reserve(n / 3 * 4 + n / 57 * 2 + 4);
    qsizetype i = 0;
    int groups = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        // 19 groups of 4 characters make a line of 76. The break is written as soon as the line is
        // full, so an input of exactly 57 bytes ends in CR LF.
        if (++groups == 19) {
            out += "\r\n";
            groups = 0;
        }
    }
    // One or two bytes are left over. Missing bits count as zero and "=" fills the group up to
    // four characters: the byte "M" (0x4D) gives "TQ==", the bytes "Ma" give "TWE=".
    if (i < n) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

QByteArray EncodePngBase64(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write gives an empty result even if some bytes already reached the buffer, so no
    // partial picture gets into a report.
    if (!writer.write(image))
        return {};
    return EncodeBase64Lines(png);
}
