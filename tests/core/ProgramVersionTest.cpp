#include "core/ProgramVersion.h"

#include <gtest/gtest.h>

TEST(ProgramVersion, NumberIsFormedFromTheFourParts) {
    const ProgramFileVersion v = GetProgramFileVersion();
    EXPECT_EQ(GetProgramVersionNumber(), v.major * 1000000 + v.minor * 10000 + v.build * 100 + v.revision);
    EXPECT_GE(GetProgramVersionNumber(), 1);
    EXPECT_EQ(GetProgramVersionText(),
              QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision));
}

TEST(ProgramVersion, TextsParseAndFormatBack) {
    struct Case {
        const char* text;
        int number;
        const char* formatted;
    };
    const Case cases[] = {
        {"1.2.3.4", 1020304, "1.2.3.4"},
        {"0.5.3.12", 50312, "5.3.12"},
        {"99.99.99.99", 99999999, "99.99.99.99"},
        {"0.0.0.0", 0, "0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseVersionNumber(QString::fromLatin1(c.text)), c.number);
        EXPECT_EQ(FormatVersionNumber(c.number), QString::fromLatin1(c.formatted));
    }
}

TEST(ProgramVersion, MalformedTextsGiveMinusOne) {
    for (const char* text : {"1.2.3", "1.2.3.4.5", "1.100.3.4", "1.-2.3.4", "", "1..3.4x.5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseVersionNumber(QString::fromLatin1(text)), -1);
    }
}

TEST(ProgramVersion, ProgramTextIsTheFormattedNumber) {
    EXPECT_EQ(GetProgramVersionText(), FormatVersionNumber(GetProgramVersionNumber()));
    // No version resource gives the number 0.
    EXPECT_EQ(FormatVersionNumber(0), QStringLiteral("0.0.0"));
}
