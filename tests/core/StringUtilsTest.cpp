#include "core/StringUtils.h"

#include "core/PtrRelease.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>
#include <stdexcept>

namespace {

QString U(const char16_t* text, qsizetype size = -1) {
    return QString::fromUtf16(text, size);
}

// --- Code pages and UTF-8 ------------------------------------------------------------------

TEST(StringUtils, CodePageToWideConvertsUpToTheTerminator) {
    QString text = QStringLiteral("old");
    EXPECT_TRUE(CodePageToWideInto("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD", 1250, text));
    EXPECT_EQ(text, QString::fromUtf8("Příliš žluťoučký"));
    EXPECT_EQ(CodePageToWide("Gr\xFC\xDF"
                             "e\x81",
                             1252),
              U(u"Grüße\u0081"));
    EXPECT_EQ(CodePageToWide("a\0b", 1252), QStringLiteral("a"));
    EXPECT_EQ(CodePageToWide("\xC3\xA4\xFF", CP_UTF8), U(u"\u00E4\uFFFD"));
    EXPECT_TRUE(CodePageToWideInto("", 1252, text));
    EXPECT_TRUE(text.isEmpty());

    text = QStringLiteral("old");
    EXPECT_FALSE(CodePageToWideInto(nullptr, 1252, text));
    EXPECT_EQ(text, QStringLiteral("old"));
}

TEST(StringUtils, UnknownCodePageFallsBackToAnsi) {
    QString text;
    EXPECT_TRUE(CodePageToWideInto("\xE4\x80", 12345, text));
    EXPECT_EQ(text, U(u"\u00E4\u20AC"));

    const uint32_t oldAnsi = platform::GetAnsiCodePage();
    ASSERT_TRUE(platform::SetAnsiCodePage(1250));
    EXPECT_EQ(CodePageToWide("\xE8", 42), U(u"\u010D"));
    EXPECT_EQ(WideToCodePage(U(u"\u010D\u00F1"), 12345), QByteArray("\xE8?"));
    platform::SetAnsiCodePage(oldAnsi);
}

TEST(StringUtils, WideToCodePageConvertsUpToTheTerminator) {
    QByteArray bytes = "old";
    EXPECT_TRUE(WideToCodePageInto(u"Gr\u00FC\u00DFe \u20AC \u010D", 1252, bytes));
    EXPECT_EQ(bytes, QByteArray("Gr\xFC\xDF"
                                "e \x80 ?"));
    EXPECT_EQ(WideToCodePage(U(u"a\u0000b", 3), 1252), QByteArray("a"));
    EXPECT_EQ(WideToCodePage(u"\u00E4", CP_UTF8), QByteArray("\xC3\xA4"));

    bytes = "old";
    EXPECT_FALSE(WideToCodePageInto(nullptr, 1252, bytes));
    EXPECT_EQ(bytes, QByteArray("old"));
}

TEST(StringUtils, Utf8ConversionsEndAtTheFirstNul) {
    struct Case {
        const char* what;
        std::string utf8;
        QString text;
    };
    const std::vector<Case> cases = {
        {"empty", std::string(), QString()},
        {"a-umlaut", "\xC3\xA4", U(u"\u00E4")},
        {"Czech", "P\xC5\x99\xC3\xAD", U(u"P\u0159\u00ED")},
        {"beyond the BMP", "\xF0\x9F\x98\x80", U(u"\U0001F600")},
        {"embedded NUL", std::string("ab\0cd", 5), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWString(c.utf8), c.text) << c.what;
        EXPECT_EQ(Utf8ToCString(c.utf8), c.text) << c.what;
        EXPECT_EQ(Utf8AToCString(QByteArray::fromStdString(c.utf8)), c.text) << c.what;
        const std::string upToNul(c.utf8.c_str());
        EXPECT_EQ(WStringToUtf8(c.text), upToNul) << c.what;
        EXPECT_EQ(CStringToUtf8(c.text), upToNul) << c.what;
        EXPECT_EQ(WideToUtf8A(c.text), QByteArray::fromStdString(upToNul)) << c.what;
    }
    EXPECT_EQ(Utf8ToWString("a\xFF"
                            "b"),
              U(u"a\uFFFDb"));
    EXPECT_EQ(WStringToUtf8(U(u"x\u0000y", 3)), "x");
    EXPECT_EQ(WStringToUtf8(QString(QChar(0xD800)) + QLatin1Char('z')), "\xEF\xBF\xBDz");
    EXPECT_EQ(ToStdWString(U(u"ab\u0000cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(ToStdWString(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(StringUtils, Utf16Bytes) {
    const uint8_t bytes[] = {'a', 0, 0x0D, 0x01, 'z'};
    QString text = QStringLiteral("old");
    EXPECT_TRUE(TextFromUtf16Bytes(bytes, 5, text));
    EXPECT_EQ(text, U(u"a\u010D"));
    EXPECT_FALSE(TextFromUtf16Bytes(bytes, 0, text));
    EXPECT_TRUE(text.isEmpty());
    text = QStringLiteral("old");
    EXPECT_FALSE(TextFromUtf16Bytes(nullptr, 4, text));
    EXPECT_TRUE(text.isEmpty());

    uint8_t* pBuffer = nullptr;
    size_t count = 0;
    CPtrRelease release(&pBuffer);
    ASSERT_TRUE(TextToUtf16Bytes(U(u"a\u010D"), pBuffer, count));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(pBuffer), 4), QByteArray("a\0\x0D\x01", 4));

    uint8_t* const pFirst = pBuffer;
    EXPECT_FALSE(TextToUtf16Bytes(QStringLiteral("other"), pBuffer, count));
    EXPECT_EQ(pBuffer, pFirst);
    EXPECT_EQ(count, 4u);

    uint8_t* pNone = nullptr;
    size_t noCount = 3;
    EXPECT_FALSE(TextToUtf16Bytes(QStringLiteral("x"), pNone, noCount));
    EXPECT_EQ(pNone, nullptr);
    noCount = 0;
    EXPECT_TRUE(TextToUtf16Bytes(QString(), pNone, noCount));
    EXPECT_EQ(pNone, nullptr);
    EXPECT_EQ(noCount, 0u);
}

// --- The release guard ---------------------------------------------------------------------

// Bytes the C heap has handed out and not got back.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

TEST(PtrRelease, FreesWhatTheVariableHoldsAtTheEnd) {
    char* pBlock = nullptr;
    const size_t before = HeapInUse();
    {
        // Made before the variable is set; the block is replaced on the way.
        CPtrRelease release(&pBlock);
        pBlock = static_cast<char*>(malloc(4000));
        free(pBlock);
        pBlock = static_cast<char*>(malloc(8000));
        EXPECT_GE(HeapInUse(), before + 8000);
    }
    EXPECT_EQ(HeapInUse(), before);
    EXPECT_NE(pBlock, nullptr); // the variable itself is left as it was

    pBlock = nullptr;
    {
        CPtrRelease release(&pBlock); // null at the end: nothing to free
    }
    EXPECT_THROW(
        {
            int* pValues = static_cast<int*>(malloc(8000));
            CPtrRelease release(&pValues);
            throw std::runtime_error("passes the guard");
        },
        std::runtime_error);
    EXPECT_EQ(HeapInUse(), before);
}

} // namespace
