/*
 * Checks the exact text that HTML elements and tables render to, and the bytes of a saved
 * document. Elements are built from the inside out, because a parent takes a copy of a child at
 * the moment it is added. Tables grow by setting a cell or by an explicit resize and are then
 * rendered row by row. The expected texts are mostly compared whole, so a changed indent or line
 * break in the renderer fails here.
 */
#include "core/HtmlTag.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTagTest, DocumentLayoutIsExact) {
    HtmlTag style(QStringLiteral("style"), QStringLiteral("td {color:red}"));
    HtmlTag head(QStringLiteral("head"));
    head.AddChild(style);
    HtmlTag table(QStringLiteral("table"));
    table.SetAttributes(QStringLiteral("width=100%"));
    table.AddChild(HtmlTag(QStringLiteral("td"), QStringLiteral("5")));
    HtmlTag body(QStringLiteral("body"));
    body.AddChild(table);
    HtmlTag html(QStringLiteral("html"));
    html.AddChild(head);
    html.AddChild(body);

    // The doctype line comes from the root being named html; nothing in the test asks for it. Tags
    // and texts each stand on their own line without indent, and no line break follows the last
    // one. The attribute text goes in as given, so the width stays unquoted.
    EXPECT_EQ(html.Render(), QStringLiteral("<!DOCTYPE html>\n"
                                            "<html>\n"
                                            "<head>\n"
                                            "<style>\n"
                                            "td {color:red}\n"
                                            "</style>\n"
                                            "</head>\n"
                                            "<body>\n"
                                            "<table width=100%>\n"
                                            "<td>\n"
                                            "5\n"
                                            "</td>\n"
                                            "</table>\n"
                                            "</body>\n"
                                            "</html>"));
}

TEST(HtmlTagTest, ElementCases) {
    struct Case {
        HtmlTag tag;
        const char* expected;
    };
    HtmlTag withText(QStringLiteral("p"), QStringLiteral("dropped"));
    withText.AddChild(HtmlTag(QStringLiteral("b"), QStringLiteral("kept")));
    HtmlTag emptyAttributes(QStringLiteral("div"), QStringLiteral("x"));
    // A null attribute text must leave no stray blank after the tag name.
    emptyAttributes.SetAttributes(QString());
    // The doctype depends on the exact name html: neither upper case nor a trailing blank brings
    // it. An element without text still has an empty line between its tags. Once an element has a
    // child its own text is not rendered, which is why "dropped" is missing. Angle brackets and
    // ampersands in a text are not escaped.
    const Case cases[] = {
        {HtmlTag(QStringLiteral("td")), "<td>\n\n</td>"},
        {HtmlTag(QStringLiteral("HTML")), "<HTML>\n\n</HTML>"},
        {HtmlTag(QStringLiteral("html ")), "<html >\n\n</html >"},
        {emptyAttributes, "<div>\nx\n</div>"},
        {withText, "<p>\n<b>\nkept\n</b>\n</p>"},
        {HtmlTag(QStringLiteral("td"), QString::fromUtf8("a < b & \xC3\xA9")),
         "<td>\na < b & \xC3\xA9\n</td>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tag.Render(), QString::fromUtf8(c.expected));
}

TEST(HtmlTagTest, ChildIsCopiedWhenAdded) {
    HtmlTag child(QStringLiteral("td"), QStringLiteral("1"));
    HtmlTag row(QStringLiteral("tr"));
    row.AddChild(child);
    // Had the row kept a reference to the child, this nested element would now replace the text 1
    // in the row's output.
    child.AddChild(HtmlTag(QStringLiteral("b")));
    EXPECT_EQ(row.Render(), QStringLiteral("<tr>\n<td>\n1\n</td>\n</tr>"));
}

TEST(HtmlTagTest, SaveToFileWritesUtf16WithBomAndCrLf) {
    testsupport::TempFolder folder;
    const HtmlTag tag(QStringLiteral("td"), QString::fromUtf8("\xC3\xA9"));
    const QString path = folder.file(QStringLiteral("lim_by_stat_detail.html"));
    // The test stops here on failure, since the comparison below needs the written file.
    ASSERT_TRUE(tag.SaveToFile(path));
    // Line breaks are a single LF in Render's result but CR LF in the file, and none is added at
    // the end.
    const QString expected = QStringLiteral("<td>\r\n") + QChar(0xE9) + QStringLiteral("\r\n</td>");
    // The two bytes are the UTF-16 little-endian byte order mark. utf16() then gives the code
    // units in the machine's own byte order, two bytes each, so the comparison relies on a
    // little-endian machine.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2);
    EXPECT_EQ(testsupport::ReadBytes(path), bytes);
    // The folder "missing" does not exist; saving must report that and is not expected to create
    // it.
    EXPECT_FALSE(tag.SaveToFile(folder.file(QStringLiteral("missing/x.html"))));
}

// The line break belongs to the opening tag, so an empty table is this line followed directly by
// the end tag.
const QString kTableOpen =
    QStringLiteral("<table style=\"border-collapse: collapse; width:100%; table-layout:auto;\">\n");

TEST(HtmlTableTest, EmptyTable) {
    EXPECT_EQ(HtmlTable().ToHtml(), kTableOpen + QStringLiteral("</table>"));
}

TEST(HtmlTableTest, HeaderRowUsesThOnlyInFirstRow) {
    HtmlTable table;
    // Both rows exist after this call, so cell (1, 1), which is never set, still renders as an
    // empty td. Positions count from 0, row first and column second.
    table.Resize(2, 2);
    // Setting header cells turns the first row into th cells. HtmlTable inserts texts as given:
    // markup such as bold works, and a caller with plain text has to escape it first, as the
    // ampersand in the cell below is.
    table.SetHeaderCell(0, QStringLiteral("Name"));
    table.SetHeaderCell(1, QStringLiteral("<b>Date</b>"));
    table.SetCell(1, 0, QStringLiteral("a &amp; b"));
    EXPECT_EQ(table.ToHtml(),
              kTableOpen + QStringLiteral("   <tr>\n"
                                          "      <th style=\"border:1px solid\">Name</th>\n"
                                          "      <th style=\"border:1px solid\"><b>Date</b></th>\n"
                                          "   </tr>\n"
                                          "   <tr>\n"
                                          "      <td style=\"border:1px solid\">a &amp; b</td>\n"
                                          "      <td style=\"border:1px solid\"></td>\n"
                                          "   </tr>\n"
                                          "</table>"));

    // Without a header cell the first row consists of td cells too. SetCell makes the row and
    // column it needs, with no Resize before it.
    HtmlTable plain;
    plain.SetCell(0, 0, QStringLiteral("x"));
    EXPECT_EQ(plain.ToHtml(), kTableOpen + QStringLiteral("   <tr>\n"
                                                          "      <td style=\"border:1px solid\">x</td>\n"
                                                          "   </tr>\n"
                                                          "</table>"));
}

TEST(HtmlTableTest, GrowthNeverShrinks) {
    HtmlTable table;
    // This makes rows 0 to 2, but only row 2 gets cells: four empty ones and then z. Rows 0 and 1
    // render as a bare tr pair.
    table.SetCell(2, 4, QStringLiteral("z"));
    const QString emptyRow = QStringLiteral("   <tr>\n   </tr>\n");
    const QString cell = QStringLiteral("      <td style=\"border:1px solid\"></td>\n");
    EXPECT_EQ(table.ToHtml(), kTableOpen + emptyRow + emptyRow + QStringLiteral("   <tr>\n") + cell + cell +
                                  cell + cell +
                                  QStringLiteral("      <td style=\"border:1px solid\">z</td>\n   </tr>\n") +
                                  QStringLiteral("</table>"));

    // Resize makes every row of the count as wide as asked and leaves longer rows as they are.
    table.Resize(2, 1);
    // Rows 0 and 1 have gained one cell each. Row 2 lies beyond the two rows asked for and keeps
    // its five cells.
    EXPECT_EQ(table.ToHtml(), kTableOpen + QStringLiteral("   <tr>\n") + cell + QStringLiteral("   </tr>\n") +
                                  QStringLiteral("   <tr>\n") + cell + QStringLiteral("   </tr>\n") +
                                  QStringLiteral("   <tr>\n") + cell + cell + cell + cell +
                                  QStringLiteral("      <td style=\"border:1px solid\">z</td>\n   </tr>\n") +
                                  QStringLiteral("</table>"));
}

} // namespace

namespace {

// A cell's text shows as written: the HTML specials are escaped, nothing else is touched.
TEST(HtmlTableTextTest, EscapesCellTextsForHtml) {
    // The first inner list becomes the header row. Unlike the cells of HtmlTable above, these
    // texts are plain and get escaped on the way in.
    const QString html = HtmlTableText({{QStringLiteral("#"), QStringLiteral("Note")},
                                        {QStringLiteral("1"), QStringLiteral("a < b & c > \"d\"")}});
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<table style=\"border-collapse: collapse; width:100%; table-layout:auto;\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th style=\"border:1px solid\">Note</th>")));
    // The ampersands that escaping itself brings in must not be escaped again.
    EXPECT_TRUE(html.contains(
        QStringLiteral("<td style=\"border:1px solid\">a &lt; b &amp; c &gt; &quot;d&quot;</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("&$&")));
    // No rows give an empty text here, whereas an empty HtmlTable still renders its table tags.
    EXPECT_TRUE(HtmlTableText({}).isEmpty());
}

} // namespace
