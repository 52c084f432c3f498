#include "core/StringUtils.h"

#include "core/PtrRelease.h"
#include "core/RegionalSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <stdexcept>
#include <thread>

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

// --- Searching and comparing ---------------------------------------------------------------

TEST(StringUtils, LastOccurrence) {
    struct Case {
        QString text, search;
        int reverseFind, lastIndexOf;
    };
    const std::vector<Case> cases = {
        {"abcabc", "bc", 4, 4}, {"aaa", "aa", 1, 1}, // overlapping occurrences count
        {"abc", "x", -1, -1},   {"abc", "", -1, 3},  {"", "", -1, 0}, {"Abc", "a", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReverseFind(c.text, c.search), c.reverseFind) << qPrintable(c.text + "/" + c.search);
        EXPECT_EQ(FindLastIndexOf(c.text, c.search), c.lastIndexOf) << qPrintable(c.text + "/" + c.search);
    }
}

TEST(StringUtils, CompareTextsForSortOrdersNames) {
    struct Case {
        QString a, b;
        int result;
    };
    const std::vector<Case> cases = {
        {"apple", "Banana", -1}, {"Banana", "apple", 1},
        {"a-b", "ab", -1},       {"co-op", "coop", -1},
        {"10", "9", -1},         {QString::fromUtf8("Äpfel"), "Zebra", -1},
        {"name", "name", 0},     {"", "", 0},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareTextsForSort(c.a, c.b), c.result) << qPrintable(c.a + " / " + c.b);
    }
    // Each thread has its own collator.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                wrong +=
                    CompareTextsForSort(QStringLiteral("Motor %1").arg(i), QStringLiteral("motor b")) != -1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(StringUtils, SmallPredicates) {
    const std::vector<QString> names = {"Pump", "Fan"};
    EXPECT_TRUE(VectorContainsString(names, "Fan"));
    EXPECT_FALSE(VectorContainsString(names, "fan"));
    EXPECT_FALSE(VectorContainsString({}, ""));

    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n "));
    EXPECT_FALSE(IsBlankText(" x "));
    EXPECT_FALSE(IsBlankText("\v"));

    EXPECT_TRUE(EndsWithText("data.txt", ".txt"));
    EXPECT_FALSE(EndsWithText("data.txt", ".TXT"));
    EXPECT_TRUE(EndsWithText("data.txt", ""));
    EXPECT_FALSE(EndsWithText("txt", "a.txt"));
}

// --- Splitting and joining -----------------------------------------------------------------

TEST(StringUtils, SplitFields) {
    struct Case {
        QString text, separators;
        bool result;
        std::vector<QString> fields;
    };
    const std::vector<Case> cases = {
        {"a,,b", ",", true, {"a", "", "b"}},
        {"a,", ",", true, {"a"}},
        {",a", ",", true, {"", "a"}},
        {"   ", ",", true, {}},
        {" a , b ;c ", ",;", true, {"a", "b", "c"}},
        {"a, ,b", ",", true, {"a", "", "b"}},
        {"one", ",", true, {"one"}},
        {"\tx\t,y", ",", true, {"\tx\t", "y"}}, // only spaces are trimmed
        {"", ",", false, {"untouched"}},
    };
    for (const Case& c : cases) {
        std::vector<QString> fields = {"untouched"};
        EXPECT_EQ(SplitFields(c.text, fields, c.separators), c.result) << qPrintable(c.text);
        EXPECT_EQ(fields, c.fields) << qPrintable(c.text);
    }
}

TEST(StringUtils, TokenizeToVectorAppendsNonEmptyTokens) {
    struct Case {
        QString text, separators;
        std::vector<QString> tokens;
    };
    const std::vector<Case> cases = {
        {",a,,b,", ",", {"before", "a", "b"}},
        {"", ",", {"before"}},
        {",,,", ",", {"before"}},
        {" a  b;c", " ;", {"before", "a", "b", "c"}},
        {"abc", "", {"before", "abc"}},
    };
    for (const Case& c : cases) {
        std::vector<QString> tokens = {"before"};
        TokenizeToVector(c.text, c.separators, tokens);
        EXPECT_EQ(tokens, c.tokens) << qPrintable(c.text);
    }
}

TEST(StringUtils, SplitBySemicolonAppendsAndEchoesThePieces) {
    std::vector<std::string> pieces = {"before"};
    testing::internal::CaptureStdout();
    SplitBySemicolon("a;;b c;", pieces);
    SplitBySemicolon("", pieces);
    SplitBySemicolon(";z", pieces);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\n\nb c\n\nz\n");
    EXPECT_EQ(pieces, (std::vector<std::string>{"before", "a", "", "b c", "", "z"}));
}

TEST(StringUtils, SplitAtSeparator) {
    QString left = "left", right = "right";
    EXPECT_TRUE(SplitAtSeparator("key=value=x", "=", left, right));
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value=x");
    EXPECT_TRUE(SplitAtSeparator("=v", "=", left, right));
    EXPECT_EQ(left, "");
    EXPECT_EQ(right, "v");

    left = "left", right = "right";
    EXPECT_FALSE(SplitAtSeparator("no separator", "=", left, right));
    EXPECT_FALSE(SplitAtSeparator("abc", "", left, right));
    EXPECT_EQ(left, "left");
    EXPECT_EQ(right, "right");
}

TEST(StringUtils, SplitAtFirst) {
    struct Case {
        QString text, separator;
        bool found;
        QString left, right;
    };
    const Case cases[] = {
        {"name=a=b", "=", true, "name", "a=b"},
        {"a::b::c", "::", true, "a", "b::c"},
        {"::", "::", true, "", ""},
        {"tail:", ":", true, "tail", ""},
        {"a:b", "::", false, "left before", "right before"},
        {"", "=", false, "left before", "right before"},
        {"a=b", "", false, "left before", "right before"},
    };
    for (const Case& c : cases) {
        QString left = "left before", right = "right before";
        EXPECT_EQ(SplitAtFirst(c.text, c.separator, left, right), c.found) << c.text.toStdString();
        EXPECT_EQ(left, c.left) << c.text.toStdString();
        EXPECT_EQ(right, c.right) << c.text.toStdString();
    }
    // The text itself may receive either part.
    QString text = "key=value";
    QString right;
    ASSERT_TRUE(SplitAtFirst(text, "=", text, right));
    EXPECT_EQ(text, "key");
    EXPECT_EQ(right, "value");
}

TEST(StringUtils, JoinTexts) {
    struct Case {
        std::vector<QString> texts;
        QString separator, joined;
    };
    const std::vector<Case> cases = {
        {{"a", "b"}, ", ", "a, b"}, {{}, ", ", ""},
        {{"a", "b,"}, ",", "a,b"}, // separator characters at the end of the last element go too
        {{"a", "b"}, "", "ab"},     {{"x", "", ""}, ";", "x"},
    };
    for (const Case& c : cases) {
        QString result = "old";
        EXPECT_EQ(JoinTexts(c.texts, c.separator, result), c.joined);
        EXPECT_EQ(result, c.joined);
    }
    std::vector<QString> texts = {"first"};
    AppendWideStringsToTexts({"a", "b"}, texts);
    EXPECT_EQ(texts, (std::vector<QString>{"first", "a", "b"}));
}

// --- Changing texts ------------------------------------------------------------------------

TEST(StringUtils, ReplaceAll) {
    struct Case {
        QString text, search, replacement, result;
    };
    const std::vector<Case> cases = {
        {"100% of 5% is 5%", "%", "%%", "100%% of 5%% is 5%%"},
        {"abc", "b", "bb", "abbc"}, // the inserted text is not searched again
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"abc", "x", "y", "abc"},
        {"Abc", "a", "x", "Abc"},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.result) << qPrintable(c.text);
    }
    const QString original = "<a><b>x</b></a>";
    QString text = original;
    ReplaceAll(text, "<", "&$&lt##");
    EXPECT_EQ(text.count("&$&lt##"), 4);
    ReplaceAll(text, "&$&lt##", "<");
    EXPECT_EQ(text, original);
}

TEST(StringUtils, MakeValidFileName) {
    struct Case {
        QString name;
        bool spaces, dashes, dots;
        QString result;
    };
    const QString letters(200, QLatin1Char('x'));
    const std::vector<Case> cases = {
        {letters, false, false, false, letters.left(123) + ".."},
        {letters, false, false, true, letters.left(123) + "_"},
        {QString(125, QLatin1Char('y')), false, false, false, QString(125, QLatin1Char('y'))},
        {"  my  file  ", false, false, false, "my  file"},
        {"a b", true, false, false, "a_b"},
        {"a\\b/c:d*e?f!g\"h<i>j|k", false, false, false, "a_b_c_d_e_f_g_h_i_j_k"},
        {"a::b", false, false, false, "a_b"},
        {"a-b.c d", false, true, true, "a_b_c d"},
        {"a-b.c", false, false, false, "a-b.c"},
        {"a_______b", false, false, false, "a_b"},
        {"[it's 50%]", false, false, false, "[it's 50%]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeValidFileName(c.name, c.spaces, c.dashes, c.dots), c.result) << qPrintable(c.name);
    }
    EXPECT_EQ(MakeValidFileName(letters, false, false, true).size(), 124);

    QString name = QString::fromUtf8("My-File: Äb.TXT");
    EXPECT_EQ(MakeLowerCaseFileName(name), QString::fromUtf8("my_file_ äb.txt"));
    EXPECT_EQ(name, QString::fromUtf8("my_file_ äb.txt"));
}

TEST(StringUtils, CaseKeepsTheLength) {
    EXPECT_EQ(UpperCaseCopy(QString::fromUtf8("straße čaj 1")), QString::fromUtf8("STRAßE ČAJ 1"));
    EXPECT_EQ(UpperCaseCopy(U(u"\U00010428")), U(u"\U00010400")); // beyond the BMP
    QString name = U(u"\u0130");
    EXPECT_EQ(MakeLowerCaseFileName(name).size(), 1);
}

TEST(StringUtils, ForbiddenNameCharacters) {
    for (const QString& bad :
         QStringList{"a[b", "it's", "50%", "a/b", "a\\b", "x]", "q?", "a|b", "say \"hi\""}) {
        EXPECT_FALSE(IsValidNameText(bad)) << qPrintable(bad);
    }
    for (const QString& good :
         QStringList{"Plant-1", "Motor (north) #2", "", QString::fromUtf8("Čerpadlo")}) {
        EXPECT_TRUE(IsValidNameText(good)) << qPrintable(good);
    }
    EXPECT_EQ(GetForbiddenNameCharsText(), "/\\:*?!<>\"'|%[]");
}

TEST(StringUtils, UnsafeCharactersAreTheForbiddenNameCharacters) {
    EXPECT_FALSE(HasNoUnsafeChars("plant[1]"));
    EXPECT_FALSE(HasNoUnsafeChars("a:b"));
    EXPECT_TRUE(HasNoUnsafeChars("plant 1"));
    const QString listed = GetUnsafeCharsText();
    EXPECT_EQ(listed, "/\\:*?!<>\"'|%[]");
    EXPECT_EQ(listed.count('%'), 1);
    EXPECT_FALSE(HasOnlySafeNameChars("50%"));
    EXPECT_TRUE(HasOnlySafeNameChars(""));
    EXPECT_EQ(GetUnsafeNameCharsText(), listed);
}

// --- Extracting values ---------------------------------------------------------------------

TEST(StringUtils, FindTagValue) {
    const QString text = "<a>1</a><a>22</a>";
    QString value = "old";
    EXPECT_EQ(FindTagValue(text, "a", value, 0), 3);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(FindTagValue(text, "a", value, 3), 12);
    EXPECT_EQ(value, "22");

    value = "old";
    EXPECT_EQ(FindTagValue(text, "a", value, 12), -1);
    EXPECT_EQ(FindTagValue(text, "", value, 0), -1);
    EXPECT_EQ(FindTagValue(text, "b", value, 0), -1);
    EXPECT_EQ(FindTagValue("<a>open", "a", value, 0), -1);
    EXPECT_EQ(FindTagValue(text, "a", value, -1), -1);
    EXPECT_EQ(FindTagValue(text, "a", value, 100), -1);
    EXPECT_EQ(value, "old");
    EXPECT_EQ(FindTagValue("<a></a>", "a", value, 0), 2);
    EXPECT_EQ(value, "");
}

TEST(StringUtils, GetAllTagValues) {
    const QString text = "<v>one  \n</v><v> two \n\n</v><v></v><w>x</w><v>x \n </v><v>unclosed";
    std::vector<QString> values = {"before"};
    EXPECT_TRUE(GetAllTagValues(&text, "v", &values));
    // Trailing spaces go first, then trailing line feeds.
    EXPECT_EQ(values, (std::vector<QString>{"before", "one  ", " two ", "", "x "}));
    EXPECT_FALSE(GetAllTagValues(nullptr, "v", &values));
    EXPECT_FALSE(GetAllTagValues(&text, "v", nullptr));
}

TEST(StringUtils, ExtractBetweenMarkers) {
    struct Case {
        QString text, key;
        bool found;
        QString value;
    };
    const std::vector<Case> cases = {
        {"speed:1500; unit:rpm;", "unit", true, "rpm"},
        {"speed:1500; unit:rpm;", "speed", true, "1500"},
        {"speed:1500; unit:rpm;", "none", false, "old"},
        {"empty:; next:1;", "empty", false, "old"},
        {"key:value", "key", false, "old"},
        {"key", "key", false, "old"},
    };
    for (const Case& c : cases) {
        QString value = "old";
        EXPECT_EQ(GetKeyValueFromText(c.text, c.key, value), c.found) << qPrintable(c.text + "/" + c.key);
        EXPECT_EQ(value, c.value) << qPrintable(c.text + "/" + c.key);
    }
    QString value;
    EXPECT_TRUE(ExtractBetweenMarkers("name [abc] rest", "name", value, "[", "]"));
    EXPECT_EQ(value, "abc");
}

// --- The release guard ---------------------------------------------------------------------

// Bytes the C heap has handed out and not got back.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

TEST(PtrRelease, FreesWhatTheVariableHoldsAtTheEnd) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's heap keeps no mallinfo2 counts";
#endif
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

// The order of the regional settings' locale, case significant; a new provider takes effect.
TEST(StringUtils, CompareTextLocaleFollowsTheRegionalLocale) {
    SetRegionalSettingsProvider(
        [] { return LocaleRegionalSettings(QLocale(QLocale::English, QLocale::UnitedStates)); });
    struct Case {
        QString a, b;
        int result;
    };
    const std::vector<Case> cases = {
        {"Axial play", "Cavitation", -1},
        {"Unbalance", "Looseness", 1},
        {"apple", "Banana", -1},
        {"a", "A", -1},
        {"A", "a", 1},
        {"same", "same", 0},
        {QString::fromUtf8("\u00c4pfel"), "Zebra", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareTextLocale(c.a, c.b), c.result) << qPrintable(c.a + " / " + c.b);
    // Swedish sorts \u00c4 after Z.
    SetRegionalSettingsProvider(
        [] { return LocaleRegionalSettings(QLocale(QLocale::Swedish, QLocale::Sweden)); });
    EXPECT_EQ(CompareTextLocale(QString::fromUtf8("\u00c4pfel"), QStringLiteral("Zebra")), 1);
    SetRegionalSettingsProvider({});
}

} // namespace
