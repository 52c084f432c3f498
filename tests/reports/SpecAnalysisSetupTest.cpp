// The text form of the band report's columns and the JSON form of its setups: what parses,
// the messages of what does not, and the round trip under the English and German separators.
#include "reports/SpecAnalysisSetup.h"

#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    bool ok;
    const char* message; // on failure
    // Zero for the failures, which leave them out.
    int kind = 0;
    int unit = 0;
    int detection = 0;
    double value = 0; // the single value, or the band's start
    double to = 0;    // the band's end
};

TEST(SpecAnalysisColumnTest, TheTextFormParsesOrSaysWhatIsWrong) {
    ScopedRegionalSettings english(EnglishSettings());
    const ParseCase cases[] = {
        {"ISO;(10, 1000)Hz;RMS", true, "", 1, 1, 0, 10, 1000},
        {"ISO;(10,1000)hz;rms", true, "", 1, 1, 0, 10, 1000},
        {";;1x;;1X;;PP;extra", true, "", 0, 0, 2, 1, 0},
        {"a;50 cpm;0p", true, "", 0, 4, 1, 50, 0},
        {"a;(1, 2)RPM;RMS", true, "", 1, 2, 0, 1, 2},
        {"a;(1, 2)cps;RMS", true, "", 1, 3, 0, 1, 2},
        {"ISO;(10, 1000) Hz;RMS", false, "Unit is invalid- ' Hz'"},
        {"ISO;(10 1000)Hz;RMS", false, "Closing parenthese was not found"},
        {"ISO;(10, 1000Hz;RMS", false, "Closing parenthese was not found"},
        {"ISO;()Hz;RMS", false, "Closing parenthese was not found"},
        {"ISO;(a, 1000)Hz;RMS", false, "Value is invalid- 'a'"},
        {"1x;1X", false, "Detect type is invalid- ''"},
        {"1x;1X;peak", false, "Detect type is invalid- 'peak'"},
        {"1x;X;RMS", false, "Value or unit is invalid- 'X'"},
        {"1x;15;RMS", false, "Value or unit is invalid- '15'"},
        {"1x;1Y;RMS", false, "Unit is invalid- 'Y'"},
    };
    for (const ParseCase& c : cases) {
        SpecAnalysisColumn column;
        QString message;
        EXPECT_EQ(column.Parse(QString::fromLatin1(c.text), message), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.text;
            continue;
        }
        EXPECT_EQ(column.kind, c.kind) << c.text;
        EXPECT_EQ(column.unitCode, c.unit) << c.text;
        EXPECT_EQ(column.detection, c.detection) << c.text;
        EXPECT_DOUBLE_EQ(c.kind == 1 ? column.bandFrom : column.value, c.value) << c.text;
        if (c.kind == 1) {
            EXPECT_DOUBLE_EQ(column.bandTo, c.to) << c.text;
        }
    }
}

// A written column reads back as the same numbers whichever separators the user has: "." in
// the written form is never taken for grouping.
TEST(SpecAnalysisColumnTest, TheWrittenFormRoundTripsUnderEitherSeparators) {
    struct Case {
        bool german;
        const char* typed;
        double value;
        const char* written;
    } cases[] = {
        {false, "a;1.5X;PP", 1.5, "a;1.5X;PP"},
        {true, "a;1.5X;PP", 1.5, "a;1.5X;PP"},
        {false, "b;(10.5, 1000)Hz;RMS", 10.5, "b;(10.5, 1000)Hz;RMS"},
        {true, "b;(10.5, 1000)Hz;RMS", 10.5, "b;(10.5, 1000)Hz;RMS"},
        {true, "c;1,5X;PP", 1.5, "c;1.5X;PP"},
    };
    for (const Case& c : cases) {
        ScopedRegionalSettings locale(c.german ? GermanSettings() : EnglishSettings());
        SpecAnalysisColumn column;
        QString message;
        ASSERT_TRUE(column.Parse(QString::fromLatin1(c.typed), message)) << c.typed << message.toStdString();
        EXPECT_DOUBLE_EQ(column.kind == 1 ? column.bandFrom : column.value, c.value) << c.typed;
        EXPECT_EQ(column.ToText(), QString::fromLatin1(c.written)) << c.typed;
        // Stored and read back after a restart under the other separators.
        ScopedRegionalSettings other(c.german ? EnglishSettings() : GermanSettings());
        std::vector<SpecAnalysisSetup> setups(1);
        setups[0].columns = {column};
        std::vector<SpecAnalysisSetup> back;
        ASSERT_TRUE(ReadSpecAnalysisSetups(WriteSpecAnalysisSetups(setups), back));
        ASSERT_EQ(back.size(), 1u);
        ASSERT_EQ(back[0].columns.size(), 1u) << c.typed;
        EXPECT_DOUBLE_EQ(column.kind == 1 ? back[0].columns[0].bandFrom : back[0].columns[0].value, c.value);
    }
}

TEST(SpecAnalysisSetupsTest, TheJsonFormIsCompactAndReadsBackWhatParses) {
    std::vector<SpecAnalysisSetup> setups{MakeExampleSpecAnalysisSetup()};
    EXPECT_EQ(WriteSpecAnalysisSetups(setups),
              QStringLiteral(R"([{"cols":["ISO;(10, 1000)Hz;RMS","1x;1X;RMS"],"name":"Example"}])"));
    // Elements without a column array are skipped, columns that do not parse dropped.
    std::vector<SpecAnalysisSetup> read;
    ASSERT_TRUE(ReadSpecAnalysisSetups(
        QStringLiteral(R"([{"cols":["a;1X;RMS","bad",3],"name":"One"},{"name":"NoCols"},{"cols":[]},7])"), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QStringLiteral("One"));
    ASSERT_EQ(read[0].columns.size(), 1u);
    EXPECT_EQ(read[0].columns[0].name, QStringLiteral("a"));
    EXPECT_EQ(read[1].name, QString());
    // Not JSON: false and the list kept; not an array: false and the list emptied.
    EXPECT_FALSE(ReadSpecAnalysisSetups(QStringLiteral("[{"), read));
    EXPECT_EQ(read.size(), 2u);
    EXPECT_FALSE(ReadSpecAnalysisSetups(QStringLiteral(R"({"name":"x"})"), read));
    EXPECT_TRUE(read.empty());
}

} // namespace
