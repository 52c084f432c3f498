/*
 * Checks the conversions between code pages and UTF-16, the formatting into buffers of fixed size,
 * and the exact comparison of 8-bit texts. The conversions return false for a null text and then
 * leave the result alone, while characters that the target lacks become "?" without a failure. The
 * formatters return the number of characters, or -1 with an emptied buffer when the text does not
 * fit.
 */
#include "core/k220/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace k220;

TEST(TextHelpers, CodePageConversions) {
    QString wide = QStringLiteral("unchanged");
    // Code page 0 is the ANSI code page (windows-1252 here).
    EXPECT_TRUE(MultiByteToWideText("\x80 \xE8", 0, wide));
    EXPECT_EQ(wide, QStringLiteral("\u20AC \u00E8"));
    // The same byte 0xE8 is "č" in code page 1250 and "è" in 1252, so the result shows which table
    // was used.
    EXPECT_TRUE(MultiByteToWideText("\xE8", 1250, wide));
    EXPECT_EQ(wide, QStringLiteral("\u010D"));
    // An unknown code page falls back to the ANSI one.
    EXPECT_TRUE(MultiByteToWideText("\xE8", 4711, wide));
    EXPECT_EQ(wide, QStringLiteral("\u00E8"));
    EXPECT_FALSE(MultiByteToWideText(nullptr, 0, wide));
    EXPECT_EQ(wide, QStringLiteral("\u00E8"));

    std::string text = "unchanged";
    EXPECT_TRUE(WideToMultiByteText(QStringLiteral("\u20AC\u010D"), 1250, text));
    EXPECT_EQ(text, "\x80\xE8");
    // "ħ" does not exist in windows-1252. The call still succeeds, so a caller cannot see the loss
    // from the return value.
    EXPECT_TRUE(WideToMultiByteText(QStringLiteral("\u0127x"), 0, text));
    EXPECT_EQ(text, "?x");
    EXPECT_TRUE(WideToMultiByteText(QString(), 1252, text));
    EXPECT_EQ(text, "");
}

TEST(TextHelpers, ConvertCodePage) {
    struct Case {
        const char* text;
        uint32_t from, to;
        std::string expected;
    };
    // The literal with \xB0 is split because a C right behind it would be read as one more hex
    // digit. The last case goes from "č" to a code page without it and gives "?".
    const Case cases[] = {
        // Equal code pages copy even bytes that the code page does not define.
        {"\x81\x98 a", 1250, 1250, "\x81\x98 a"},
        {"\xFF\xFE", 65001, 65001, "\xFF\xFE"},
        {"\xE8", 1250, 65001, "\xC4\x8D"},
        {"\xC3\xA9t\xC3\xA9", 65001, 1252, "\xE9t\xE9"},
        {"\xB0"
         "C",
         0, 65001,
         "\xC2\xB0"
         "C"},
        {"\xE8", 1250, 1252, "?"},
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_TRUE(ConvertCodePage(c.text, c.from, result, c.to)) << c.text;
        EXPECT_EQ(result, c.expected) << c.text;
    }
    std::string result = "kept";
    EXPECT_FALSE(ConvertCodePage(nullptr, 0, result, 65001));
    EXPECT_EQ(result, "kept");
}

TEST(TextHelpers, FormattingIntoFixedBuffers) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Three letters and three digits make 6, the terminator takes element 6, and element 7 must
    // stay untouched.
    EXPECT_EQ(FormatText8(buffer, 8, "%s%03d", "abc", 7), 6);
    EXPECT_STREQ(buffer, "abc007");
    EXPECT_EQ(buffer[7], '#');
    // Seven characters do not fit into eight elements.
    EXPECT_EQ(FormatText8(buffer, 8, "%s", "abcdefg"), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[7], '#');
    // One element more than the terminator has to be free: a size of 8 holds 6 characters, a size
    // of 2 only the empty text, and a size of 1 nothing at all.
    EXPECT_EQ(FormatText8(buffer, 1, "%s", ""), -1);
    EXPECT_EQ(FormatText8(buffer, 2, "%s", ""), 0);

    char16_t wide[6];
    std::fill(std::begin(wide), std::end(wide), u'#');
    // Here %s takes a QString. Four characters fit into six elements, while the five digits below
    // do not.
    EXPECT_EQ(FormatTextW(wide, 6, u"%s-%u", QStringLiteral("\u00B5m"), 1u), 4);
    EXPECT_EQ(QString::fromUtf16(wide), QStringLiteral("\u00B5m-1"));
    EXPECT_EQ(wide[5], u'#');
    EXPECT_EQ(FormatTextW(wide, 6, u"%d", 12345), -1);
    EXPECT_EQ(wide[0], 0);

    EXPECT_TRUE(TextEquals8("ab\xB0", "ab\xB0"));
    EXPECT_FALSE(TextEquals8("ab", "aB"));
    EXPECT_FALSE(TextEquals8("ab", "abc"));
}
