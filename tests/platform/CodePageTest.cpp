/*
 * Checks the conversions between code page bytes and UTF-16 text against fixed results. Tables of
 * cases go through DecodeCodePage and EncodeCodePage, and further tests cover whole-page round
 * trips, refused code pages, the ANSI setting and parallel use. The tables expect success even
 * where a byte or character has no mapping, so a lossy conversion is not a failure, while an
 * unknown code page is. Results for the pseudo code pages depend on the ANSI setting being 1252,
 * so a test that changes it must put it back.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Restores the ANSI code page that a test changes.
class ScopedAnsiCodePage {
public:
    // The current page is read in the initializer, before the body sets the new one; the other way
    // round, the new page would be saved and nothing restored.
    explicit ScopedAnsiCodePage(uint32_t codePage) : m_old(platform::GetAnsiCodePage()) {
        EXPECT_TRUE(platform::SetAnsiCodePage(codePage));
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests still start from the
    // old page.
    ~ScopedAnsiCodePage() { platform::SetAnsiCodePage(m_old); }

private:
    uint32_t m_old;
};

// With the default size the text ends at its first NUL. Text holding U+0000 needs its length in
// UTF-16 units: 3 for a, NUL and ä.
QString U(const char16_t* text, qsizetype size = -1) {
    return QString::fromUtf16(text, size);
}

// The same rule for bytes: without a size, "a\0b" would end after the a.
QByteArray Bytes(const char* bytes, qsizetype size = -1) {
    return size < 0 ? QByteArray(bytes) : QByteArray(bytes, size);
}

struct DecodeCase {
    const char* what;
    uint32_t codePage;
    QByteArray bytes;
    QString text;
};

TEST(CodePage, DecodesAsWindowsDoes) {
    // An undefined single byte becomes the control character of its own value, 0x81 giving U+0081.
    // In UTF-8 a cut but well-begun sequence gives one U+FFFD (E2 82), while bytes that can begin
    // no valid sequence give one each (C0 AF gives two, ED A0 80 three). Some literals are split
    // because a hex escape takes in all hex digits after it: "\xFF" directly followed by b would
    // be read as one number.
    const std::vector<DecodeCase> cases = {
        {"German in 1252", 1252,
         Bytes("Gr\xFC\xDF"
               "e \x80 \xB0"),
         QString::fromUtf8("Grüße € °")},
        {"undefined bytes of 1252", 1252, Bytes("\x81\x8D\x8F\x90\x9D"),
         U(u"\u0081\u008D\u008F\u0090\u009D")},
        {"Czech in 1250", 1250, Bytes("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"),
         QString::fromUtf8("Příliš žluťoučký kůň")},
        {"undefined bytes of 1250", 1250, Bytes("\x81\x83\x88\x90\x98"),
         U(u"\u0081\u0083\u0088\u0090\u0098")},
        {"OEM 437", 437, Bytes("\x81\xB0\xE1"), U(u"\u00FC\u2591\u00DF")},
        {"embedded NUL", 1252, Bytes("a\0\xE4", 3), U(u"a\u0000\u00E4", 3)},
        {"UTF-8", CP_UTF8, Bytes("\xC3\xA4 \xF0\x9F\x98\x80"), U(u"\u00E4 \U0001F600")},
        {"UTF-8 invalid byte", CP_UTF8,
         Bytes("a\xFF"
               "b"),
         U(u"a\uFFFDb")},
        {"UTF-8 cut sequence", CP_UTF8,
         Bytes("\xE2\x82"
               "b\xE2\x82"),
         U(u"\uFFFDb\uFFFD")},
        {"UTF-8 overlong", CP_UTF8, Bytes("\xC0\xAF"), U(u"\uFFFD\uFFFD")},
        {"UTF-8 surrogate", CP_UTF8, Bytes("\xED\xA0\x80"), U(u"\uFFFD\uFFFD\uFFFD")},
        {"UTF-8 above U+10FFFF", CP_UTF8, Bytes("\xF4\x90\x80\x80"), U(u"\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"UTF-8 embedded NUL", CP_UTF8, Bytes("a\0b", 3), U(u"a\u0000b", 3)},
        {"Shift-JIS", 932,
         Bytes("\x82\xA0"
               "a"),
         U(u"\u3042a")},
        {"Shift-JIS lead byte at the end", 932, Bytes("a\x82"), U(u"a\u0082")},
        {"pseudo OEM code page", CP_OEMCP, Bytes("\x81"), U(u"\u00FC")}, // 850 with ANSI 1252
    };
    for (const DecodeCase& c : cases) {
        QString text;
        EXPECT_TRUE(platform::DecodeCodePage(c.codePage, c.bytes, text)) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

struct EncodeCase {
    const char* what;
    uint32_t codePage;
    QString text;
    QByteArray bytes;
};

TEST(CodePage, EncodesAsWindowsDoes) {
    // A character the page lacks becomes "?", and a surrogate pair gives one "?" for its two
    // units. UTF-8 has no form for a lone surrogate, so EF BF BD, the bytes of U+FFFD, stand in
    // its place.
    const std::vector<EncodeCase> cases = {
        {"German in 1252", 1252, QString::fromUtf8("Grüße €"),
         Bytes("Gr\xFC\xDF"
               "e \x80")},
        {"control characters of undefined bytes", 1252, U(u"\u0081\u009D"), Bytes("\x81\x9D")},
        {"unconvertible in 1252", 1252, QString::fromUtf8("č Ł"), Bytes("? ?")},
        {"a pair gives one default character", 1252, U(u"a\U0001F600b"), Bytes("a?b")},
        {"lone surrogate in 1252", 1252, U(u"a") + QChar(0xD800) + QLatin1Char('b'), Bytes("a?b")},
        {"Czech in 1250", 1250, QString::fromUtf8("Příliš žluťoučký kůň"),
         Bytes("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2")},
        {"unconvertible in 1250", 1250, QString::fromUtf8("ñ"), Bytes("?")},
        {"embedded NUL", 1250, U(u"a\u0000\u010D", 3), Bytes("a\0\xE8", 3)},
        {"UTF-8", CP_UTF8, U(u"\u00E4\U0001F600"), Bytes("\xC3\xA4\xF0\x9F\x98\x80")},
        {"UTF-8 lone surrogates", CP_UTF8, QString(QChar(0xDC00)) + QLatin1Char('a') + QChar(0xD800),
         Bytes("\xEF\xBF\xBD"
               "a\xEF\xBF\xBD")},
        {"Shift-JIS", 932, U(u"\u3042a\u00E4"),
         Bytes("\x82\xA0"
               "a?")},
    };
    for (const EncodeCase& c : cases) {
        QByteArray bytes;
        EXPECT_TRUE(platform::EncodeCodePage(c.codePage, c.text, bytes)) << c.what;
        // Compared as spaced hex, so that a failure prints readable bytes such as "61 3f 62".
        EXPECT_EQ(bytes.toHex(' '), c.bytes.toHex(' ')) << c.what;
    }
}

TEST(CodePage, SingleBytePagesRoundTripEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    for (uint32_t codePage : {1250u, 1251u, 1252u, 437u, 850u, 852u}) {
        QString text;
        QByteArray back;
        ASSERT_TRUE(platform::DecodeCodePage(codePage, all, text)) << codePage;
        // One UTF-16 unit for each byte. The way back works only because undefined bytes keep
        // distinct characters; a shared replacement character would merge them.
        ASSERT_EQ(text.size(), 256) << codePage;
        ASSERT_TRUE(platform::EncodeCodePage(codePage, text, back)) << codePage;
        EXPECT_EQ(back, all) << codePage;
    }
}

TEST(CodePage, UnknownCodePageFailsAndLeavesTheOutput) {
    // Both outputs serve all three code pages, so the checks after the loop catch a change made by
    // any of the failed calls.
    QString text = QStringLiteral("kept");
    QByteArray bytes = "kept";
    for (uint32_t codePage : {12345u, 1200u, 42u}) {
        EXPECT_FALSE(platform::IsValidCodePage(codePage)) << codePage;
        EXPECT_FALSE(platform::DecodeCodePage(codePage, "abc", text)) << codePage;
        EXPECT_FALSE(platform::EncodeCodePage(codePage, u"abc", bytes)) << codePage;
    }
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(bytes, QByteArray("kept"));
}

TEST(CodePage, AnsiCodePageIsASetting) {
    EXPECT_EQ(platform::GetAnsiCodePage(), 1252u);
    EXPECT_EQ(platform::GetOemCodePage(), 850u);
    EXPECT_FALSE(platform::SetAnsiCodePage(12345));
    // CP_ACP stands for the setting itself and so cannot be its value.
    EXPECT_FALSE(platform::SetAnsiCodePage(CP_ACP));
    EXPECT_EQ(platform::GetAnsiCodePage(), 1252u);
    {
        ScopedAnsiCodePage ansi(1250);
        EXPECT_EQ(platform::ResolveCodePage(CP_ACP), 1250u);
        EXPECT_EQ(platform::ResolveCodePage(CP_THREAD_ACP), 1250u);
        // The OEM page follows the ANSI page: 850 beside 1252, 852 beside 1250.
        EXPECT_EQ(platform::ResolveCodePage(CP_OEMCP), 852u);
        QString text;
        // Byte E8 is č in 1250 but è in 1252, so the result shows which page was used.
        ASSERT_TRUE(platform::DecodeCodePage(CP_ACP, "\xE8", text));
        EXPECT_EQ(text, U(u"\u010D"));
    }
    EXPECT_EQ(platform::GetAnsiCodePage(), 1252u);
}

TEST(CodePage, ThreadsConvertAtTheSameTime) {
    const QString text = U(u"\u3042\u3044\u3046 abc \u00E4 ").repeated(200);
    QByteArray expected;
    // Done before any thread starts: an ASSERT that returned with threads unjoined would end the
    // process.
    ASSERT_TRUE(platform::EncodeCodePage(932, text, expected));
    std::vector<std::thread> threads;
    // One slot for each thread, so the counts need no lock; they are read only after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, as the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                QByteArray bytes;
                QString back;
                platform::EncodeCodePage(932, text, bytes);
                platform::DecodeCodePage(932, bytes, back);
                // Page 932 has no ä, so the text comes back with "?" in its place.
                failures[t] += (bytes != expected || back != QString(text).replace(u'\u00E4', u'?')) ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
