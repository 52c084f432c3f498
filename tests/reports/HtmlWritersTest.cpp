// The element writers, the text escape and the inline PNG pictures.
#include "reports/HtmlWriters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

namespace {

struct WriterCase {
    const char* name;
    std::function<QString()> write;
    const char* expected;
};

TEST(HtmlWritersTest, EachWriterGivesItsExactText) {
    const WriterCase cases[] = {
        {"element", [] { return HtmlElement("td", "class=\"x\"", "a"); }, "<td class=\"x\">a</td>"},
        {"element, empty attributes: no blank", [] { return HtmlElement("td", "", "a"); }, "<td>a</td>"},
        {"simple element", [] { return HtmlSimpleElement("em", "a"); }, "<em>a</em>"},
        {"start tag keeps the blank",
         [] {
             QString t = "x";
             AppendHtmlStartTag("tr", "", t);
             return t;
         },
         "x<tr >"},
        {"start tag with attributes",
         [] {
             QString t;
             AppendHtmlStartTag("tr", "class=\"hRow\"", t);
             return t;
         },
         "<tr class=\"hRow\">"},
        {"end tag",
         [] {
             QString t = "a";
             AppendHtmlEndTag("tr", t);
             return t;
         },
         "a</tr>"},
        {"bold", [] { return HtmlBold("b"); }, "<b>b</b>"},
        {"line break", [] { return HtmlLineBreak(); }, "<br />"},
        {"div", [] { return HtmlDiv("c", "style=\"text-align:center\""); },
         "<div style=\"text-align:center\">c</div>"},
        {"heading 3 is a div of class myH3", [] { return HtmlHeading(3, "T"); },
         "<div class=\"myH3\">T</div>"},
        {"paragraph", [] { return HtmlParagraph("p"); }, "<p>p</p>"},
        {"span", [] { return HtmlSpan("s"); }, "<span>s</span>"},
        {"table", [] { return HtmlTable("<tr></tr>", "width = \"99%\""); },
         "<table width = \"99%\"><tr></tr></table>"},
        {"cell with attributes first", [] { return HtmlCellAttr("style=\"text-align:center\"", "1"); },
         "<td style=\"text-align:center\">1</td>"},
        {"cell", [] { return HtmlCell("v"); }, "<td>v</td>"},
        {"spanning cell", [] { return HtmlCellSpan("v", 3); }, "<td colspan=\"3\">v</td>"},
        {"colour: red, green, blue bytes", [] { return HtmlCellColor("v", 0x00123456u); },
         "<td bgcolor=\"#563412\">v</td>"},
        {"colour: top byte ignored", [] { return HtmlCellColor("", 0xAA0080FFu); },
         "<td bgcolor=\"#FF8000\"></td>"},
        {"header cell with attributes", [] { return HtmlHeaderCellAttr("h", "colspan=\"2\""); },
         "<th colspan=\"2\">h</th>"},
        {"header cell", [] { return HtmlHeaderCell("h"); }, "<th>h</th>"},
        {"row, content first", [] { return HtmlRow("<td></td>", "class=\"r\""); },
         "<tr class=\"r\"><td></td></tr>"},
        {"markup passes unchanged", [] { return HtmlCell("a < b & c"); }, "<td>a < b & c</td>"},
        {"escape", [] { return EscapeHtmlText("R&D <b>\"x\"</b> '"); },
         "R&amp;D &lt;b&gt;&quot;x&quot;&lt;/b&gt; '"},
    };
    for (const WriterCase& c : cases)
        EXPECT_EQ(c.write(), QString::fromUtf8(c.expected)) << c.name;
}

TEST(HtmlWritersTest, Base64LinesBreakAfterNineteenGroups) {
    struct Case {
        int bytes;
        int lineChars; // characters before the first CR LF, 0 for none
        int tailChars; // after the CR LF
        const char* tailEnd;
    };
    const Case cases[] = {{3, 0, 4, ""}, {57, 76, 0, ""}, {58, 76, 4, "=="}, {60, 76, 4, ""}};
    for (const Case& c : cases) {
        QByteArray in(c.bytes, '\0');
        for (int i = 0; i < c.bytes; ++i)
            in[i] = char(i * 37 + 11);
        const QByteArray out = EncodeBase64Lines(in);
        const qsizetype crlf = out.indexOf("\r\n");
        if (c.lineChars == 0) {
            EXPECT_EQ(crlf, -1) << c.bytes;
            EXPECT_EQ(out.size(), c.tailChars) << c.bytes;
        } else {
            EXPECT_EQ(crlf, c.lineChars) << c.bytes;
            EXPECT_EQ(out.size(), c.lineChars + 2 + c.tailChars) << c.bytes;
            EXPECT_EQ(out.count("\r\n"), 1) << c.bytes;
        }
        EXPECT_TRUE(out.endsWith(c.tailEnd)) << c.bytes;
        if (c.bytes == 58) {
            EXPECT_FALSE(out.endsWith("===")) << c.bytes;
        }
        // The lines are the standard alphabet: Qt decodes them back to the bytes.
        QByteArray joined = out;
        joined.replace("\r\n", "");
        EXPECT_EQ(QByteArray::fromBase64(joined), in) << c.bytes;
    }
}

TEST(HtmlWritersTest, PngImageRoundTripsItsPixels) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.fillRect(QRect(10, 5, 12, 12), Qt::red);
    }
    const QString html = HtmlPngImage(image);
    const QString prefix = QStringLiteral("<img src=\"data:image/png;base64,");
    ASSERT_TRUE(html.startsWith(prefix));
    ASSERT_TRUE(html.endsWith(QStringLiteral("\"/>")));
    QString data = html.mid(prefix.size(), html.size() - prefix.size() - 3);
    EXPECT_TRUE(data.contains(QStringLiteral("\r\n")));
    data.remove(QStringLiteral("\r\n"));
    const QImage back = QImage::fromData(QByteArray::fromBase64(data.toLatin1()), "PNG");
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(back.pixel(15, 10), QColor(Qt::red).rgb());

    EXPECT_TRUE(EncodePngBase64(QImage()).isEmpty());
    EXPECT_EQ(HtmlPngImage(QImage()), QStringLiteral("<img src=\"data:image/png;base64,\"/>"));
}

} // namespace
