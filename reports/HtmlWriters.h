#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QImage;

// The pieces every report is built of. The writers insert their texts as they stand: callers
// pass markup. Texts from the database go through EscapeHtmlText first.

using COLORREF = uint32_t;

// "&", "<", ">" and '"' as entities, so that a stored name shows as written and never as markup.
QString EscapeHtmlText(const QString& text);

// "<tag attributes>content</tag>", without the blank when the attribute text is empty.
QString HtmlElement(const QString& tag, const QString& attributes, const QString& content);
QString HtmlSimpleElement(const QString& tag, const QString& content);
// Appends "<tag attributes>"; the blank is written even for empty attributes.
void AppendHtmlStartTag(const QString& tag, const QString& attributes, QString& target);
void AppendHtmlEndTag(const QString& tag, QString& target);
QString HtmlBold(const QString& text);
QString HtmlLineBreak();
QString HtmlDiv(const QString& content, const QString& attributes);
// A div of class myH<level>.
QString HtmlHeading(int level, const QString& text);
// An inline PNG; a picture that cannot be encoded gives an empty address.
QString HtmlPngImage(const QImage& image);
QString HtmlParagraph(const QString& text);
QString HtmlSpan(const QString& text);
QString HtmlTable(const QString& content, const QString& attributes);
QString HtmlCellAttr(const QString& attributes, const QString& content);
QString HtmlCell(const QString& content);
QString HtmlCellSpan(const QString& content, int columns);
// A cell kept on one line, for a date and time: a printed sheet would break it at its spaces.
QString HtmlNoWrapCell(const QString& content);
// bgcolor from the red, green and blue bytes of the colour, in that order.
QString HtmlCellColor(const QString& content, COLORREF colour);
QString HtmlHeaderCellAttr(const QString& content, const QString& attributes);
QString HtmlHeaderCell(const QString& content);
QString HtmlRow(const QString& content, const QString& attributes);

// Base64 of the bytes, with CR LF after every 76 characters of full groups.
QByteArray EncodeBase64Lines(const QByteArray& bytes);
// The picture as PNG in Base64 lines; empty for a null picture or one that does not encode.
QByteArray EncodePngBase64(const QImage& image);
inline QByteArray PngToBase64(const QImage& image) {
    return EncodePngBase64(image);
}
