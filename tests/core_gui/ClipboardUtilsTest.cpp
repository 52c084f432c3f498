/*
 * Checks the HTML clipboard text with its byte offsets, the copying of HTML and plain text, and
 * formats that are meant for this process only. BuildHtmlClipboardText makes the framed text that
 * CopyHtmlToClipboard then offers beside the ordinary HTML. A private format is registered by
 * name, gets a number and a MIME type, and carries its payload behind the id of the process that
 * wrote it. The tests use the application's real clipboard, so each copy replaces or joins what an
 * earlier one left there.
 */
#include "core/gui/ClipboardUtils.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <unistd.h>

namespace {

// The eight digits after a key of the header.
qsizetype Number(const QByteArray& text, const char* key) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    const qsizetype at = text.indexOf(key);
    EXPECT_GE(at, 0) << key;
    const QByteArray digits = text.mid(at + qstrlen(key), 8);
    EXPECT_EQ(digits.size(), 8);
    for (char c : digits)
        EXPECT_TRUE(c >= '0' && c <= '9') << key;
    // Read as decimal in spite of the leading zeros: "00000099" gives 99.
    return digits.toLongLong();
}

TEST(ClipboardUtilsTest, HtmlHeaderOffsetsPointAtTheirBytes) {
    const QByteArray empty = BuildHtmlClipboardText(QString());
    // The header takes 99 bytes, the opening tags with the start marker 32, the end marker 18 and
    // the closing tags 14, together 163. The empty fragment thus starts and ends at 99 + 32 = 131.
    EXPECT_EQ(empty.size(), 163);
    EXPECT_EQ(empty.left(99), QByteArray("Version:0.9\r\nStartHTML:00000099\r\nEndHTML:00000163\r\n"
                                         "StartFragment:00000131\r\nEndFragment:00000131\r\n\r\n"));

    // "é" is two bytes of UTF-8; "<" and "&" pass as they are (callers give escaped HTML).
    const QString html = QStringLiteral("<table><tr><td>Caf\u00e9 &amp; 1 < 2</td></tr></table>");
    const QByteArray text = BuildHtmlClipboardText(html);
    const qsizetype startHtml = Number(text, "StartHTML:");
    const qsizetype endHtml = Number(text, "EndHTML:");
    const qsizetype startFragment = Number(text, "StartFragment:");
    const qsizetype endFragment = Number(text, "EndFragment:");
    EXPECT_EQ(startHtml, 99);
    EXPECT_EQ(endHtml, text.size());
    EXPECT_EQ(startFragment, 131);
    EXPECT_EQ(endFragment, 131 + html.toUtf8().size());
    // The offsets count UTF-8 bytes, but html.size() counts UTF-16 units. "é" is one unit and two
    // bytes, hence the one more.
    EXPECT_EQ(endFragment - startFragment, html.size() + 1);
    EXPECT_TRUE(text.mid(startHtml).startsWith("<html><body><!--StartFragment-->"));
    EXPECT_EQ(text.mid(startFragment, endFragment - startFragment), html.toUtf8());
    EXPECT_TRUE(text.mid(endFragment).startsWith("<!--EndFragment-->"));
    EXPECT_TRUE(text.endsWith("</body></html>"));
}

TEST(ClipboardUtilsTest, TooLongForEightDigitsIsRefused) {
    // 100,000,000 bytes in all: 163 of frame, the rest fragment.
    const QString html(100000000 - 163, QLatin1Char('x'));
    // The end offset would need nine digits, and the header has room for eight. One character less
    // gives 99,999,999, the largest size that fits.
    EXPECT_TRUE(BuildHtmlClipboardText(html).isEmpty());
    EXPECT_EQ(BuildHtmlClipboardText(html.left(html.size() - 1)).size(), 99999999);
}

TEST(ClipboardUtilsTest, HtmlAndTextReachTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString html = QStringLiteral("<b>\u00c4rger</b>");
    ASSERT_TRUE(CopyHtmlToClipboard(html));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_TRUE(data);
    // The framed format carries the header with the offsets, while html() gives the same document
    // without it.
    EXPECT_EQ(data->data(kHtmlClipboardFormat), BuildHtmlClipboardText(html));
    EXPECT_EQ(data->html(),
              QStringLiteral("<html><body><!--StartFragment--><b>\u00c4rger</b><!--EndFragment-->"
                             "</body></html>"));
    // Programs that take only plain text get the markup itself, tags included.
    EXPECT_EQ(data->text(), html);

    // Joining keeps what is there; emptying first drops it.
    ASSERT_TRUE(CopyTextToClipboard(QStringLiteral("plain"), false));
    // The clipboard is asked again after each copy, because the earlier data object may have been
    // replaced and deleted.
    EXPECT_EQ(clipboard->mimeData()->text(), QStringLiteral("plain"));
    EXPECT_TRUE(clipboard->mimeData()->hasHtml());
    ASSERT_TRUE(CopyTextToClipboard(QStringLiteral("alone"), true));
    EXPECT_EQ(clipboard->mimeData()->text(), QStringLiteral("alone"));
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(kHtmlClipboardFormat));
}

TEST(ClipboardUtilsTest, PrivateFormatsRegisterOnceAndStayInTheProcess) {
    // 0 stands for a name that is not registered. Registrations are not undone here, so no other
    // test in this program may use this name.
    EXPECT_EQ(GetPrivateClipboardFormat(QStringLiteral("never registered")), 0);
    ASSERT_TRUE(RegisterPrivateClipboardFormat(QStringLiteral("Tree item")));
    const uint16_t format = GetPrivateClipboardFormat(QStringLiteral("Tree item"));
    EXPECT_GE(format, 0xC000);
    // A second registration of a name is refused and does not disturb the number given before.
    EXPECT_FALSE(RegisterPrivateClipboardFormat(QStringLiteral("Tree item")));
    EXPECT_EQ(GetPrivateClipboardFormat(QStringLiteral("Tree item")), format);
    // Names are compared exactly.
    ASSERT_TRUE(RegisterPrivateClipboardFormat(QStringLiteral("tree item")));
    EXPECT_NE(GetPrivateClipboardFormat(QStringLiteral("tree item")), format);
    const QString mimeType = GetPrivateClipboardMimeType(format);
    EXPECT_TRUE(mimeType.startsWith(QStringLiteral("application/x-orvex-")));
    EXPECT_NE(mimeType, GetPrivateClipboardMimeType(GetPrivateClipboardFormat(QStringLiteral("tree item"))));

    // Through the clipboard and back in the same process.
    const QByteArray payload("ids 17;42", 9);
    // Created with new and not deleted here, because setMimeData hands the object over to the
    // clipboard.
    auto* data = new QMimeData;
    ASSERT_TRUE(SetPrivateClipboardData(*data, format, payload));
    QGuiApplication::clipboard()->setMimeData(data);
    QByteArray back;
    ASSERT_TRUE(GetPrivateClipboardData(QGuiApplication::clipboard()->mimeData(), format, back));
    EXPECT_EQ(back, payload);
    // Not offered under the other format.
    EXPECT_FALSE(GetPrivateClipboardData(QGuiApplication::clipboard()->mimeData(),
                                         GetPrivateClipboardFormat(QStringLiteral("tree item")), back));

    // The same bytes marked with another process's id are refused, as are cut ones.
    const uint64_t otherPid = uint64_t(getpid()) + 1;
    // Builds the eight-byte id that stands before the payload, lowest byte first: 0x1235 becomes
    // 35 12 and six zeros.
    QByteArray foreign(8, '\0');
    for (int i = 0; i < 8; ++i)
        foreign[i] = char(uint8_t(otherPid >> (8 * i)));
    QMimeData other;
    other.setData(mimeType, foreign + payload);
    // A refusal has to leave the caller's bytes alone, so the old value must still be there.
    back = "untouched";
    EXPECT_FALSE(GetPrivateClipboardData(&other, format, back));
    EXPECT_EQ(back, "untouched");
    // Three bytes are too short to hold even the id.
    other.setData(mimeType, QByteArray("abc"));
    EXPECT_FALSE(GetPrivateClipboardData(&other, format, back));
    // 0x1234 did not come from a registration, so nothing may be stored under it.
    EXPECT_FALSE(SetPrivateClipboardData(other, 0x1234, payload));
}

} // namespace
