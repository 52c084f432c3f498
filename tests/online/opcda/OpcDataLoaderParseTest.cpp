// The measurement definition file's blocks, unit texts and order lists as the tree builder
// reads them.
#include "online/opcda/OpcDataLoader.h"

#include "core/PhysicalUnitUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One text to parse and all that should come out of it. The defaults let a case leave out what it
// doesn't set, and those fields are still compared, so a unit that appears without its key is
// noticed.
struct BlockCase {
    const char* what;
    std::vector<QString> lines; // the header first; parsing starts after it
    std::vector<QString> items;
    size_t end;
    k220::PhysicalUnit unit = k220::UnitNone;
    k220::PhysicalUnit speedUnit = k220::UnitNone;
    k220::PhysicalUnit phaseUnit = k220::UnitNone;
    std::vector<double> orders = {};
};

// Compares every byte, including those behind the end of the unit's text. Units that read the same
// but differ in leftover bytes there are not equal, so the parser has to fill the whole struct.
bool SameUnit(const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(OpcDataLoaderParse, BlocksEndAtHeadersAndSectionsAndTakeTheirKeys) {
    const QString free = QStringLiteral("bar");
    // A line counts as header or key when it splits into two parts that aren't empty. "Dev::Item"
    // gives two and ends the block, while "Dev:" gives one and stays an item. "Dev=Item" is taken
    // as an unknown key and dropped from the items. In "unit = mm" the name keeps its blank, so it
    // isn't the key "unit" and no unit is set.
    const BlockCase cases[] = {
        {"speed unit, items to the end",
         {"TIME:T1", "speedunit=RPM", "A.Wave", "A.Speed"},
         {"A.Wave", "A.Speed"},
         4,
         k220::UnitNone,
         k220::UnitRpm},
        {"unit upper case", {"STAT:S1", "unit=MM/S", "A.Val"}, {"A.Val"}, 3, k220::UnitMmPerS},
        {"unknown unit kept as free text",
         {"STAT:S1", "unit=bar", "A.Val"},
         {"A.Val"},
         3,
         MakeCustomUnit(free)},
        {"an item with one colon is the next header",
         {"STAT:S1", "A.Val", "Dev:Item", "B.Val"},
         {"A.Val"},
         1},
        {"two colons in a row are one separator", {"STAT:S1", "A.Val", "Dev::Item"}, {"A.Val"}, 1},
        {"a colon with nothing after it is an item", {"STAT:S1", "Dev:", "A.Val"}, {"Dev:", "A.Val"}, 3},
        {"an item with one equals sign is an ignored key", {"STAT:S1", "A.Val", "Dev=Item"}, {"A.Val"}, 3},
        {"two blanks between orders",
         {"ORDA:O1", "order=0.5  1"},
         {},
         2,
         k220::UnitNone,
         k220::UnitNone,
         k220::UnitNone,
         {0.5, 1}},
        {"a comma ends the number",
         {"ORDA:O1", "order=0,5 2"},
         {},
         2,
         k220::UnitNone,
         k220::UnitNone,
         k220::UnitNone,
         {0, 2}},
        {"the last value of a key counts",
         {"ORDA:O1", "order=1 2 3", "phaseunit=deg", "order=4"},
         {},
         4,
         k220::UnitNone,
         k220::UnitNone,
         k220::UnitDegree,
         {4}},
        {"blanks around the equals sign make another key", {"STAT:S1", "unit = mm", "A.Val"}, {"A.Val"}, 3},
        {"a section after other text ends the block",
         {"STAT:S1", "A.Val", "x [OPC1]", "B.Val"},
         {"A.Val"},
         1},
        {"a section line ends the block", {"STAT:S1", "A.Val", "[OPC2]"}, {"A.Val"}, 1},
        {"an empty block stays on its header", {"STAT:S1", "APS:A1"}, {}, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        MeasurementBlock block;
        // Starts behind the header. The parser moves it on, and for a block without lines it has
        // to step back to 0.
        size_t index = 1;
        EXPECT_TRUE(ParseMeasurementBlock(c.lines, index, block));
        EXPECT_EQ(index, c.end);
        EXPECT_EQ(block.Lines, c.items);
        EXPECT_TRUE(SameUnit(block.Unit, c.unit));
        EXPECT_TRUE(SameUnit(block.SpeedUnit, c.speedUnit));
        EXPECT_TRUE(SameUnit(block.PhaseUnit, c.phaseUnit));
        EXPECT_EQ(block.Orders, c.orders);
    }
}

// The text is lowered for the comparison, so "MPa" is found as "mpa" and gets prefix 2, where
// "kPa" gets 3. "mm" and "Um" share unit 2 and differ only in the prefix.
TEST(OpcDataLoaderParse, UnitTextsAreComparedLowerCased) {
    struct Case {
        QString text;
        int32_t unit;
        int32_t prefix;
    };
    const Case cases[] = {
        {"hz", 13, 4},
        {"RPM", 14, 4},
        {"mm", 2, 5},
        {"Um", 2, 6},
        {"MIL", 4, 4},
        {"mm/s", 5, 5},
        {"M/S2", 7, 4},
        {"G", 8, 4},
        {"in/s", 6, 4},
        {"Deg", 31, 4},
        {QString::fromUtf16(u"\u00b0C"), 10, 4},
        {QString::fromUtf16(u"\u00b0K"), 11, 4},
        {"Pa", 20, 4},
        {"kPa", 20, 3},
        {"MPa", 20, 2},
        {"W", 22, 4},
        {"kW", 22, 3},
        {"MW", 22, 2},
        {"v", 12, 4},
        {"A", 23, 4},
    };
    for (const Case& c : cases) {
        const k220::PhysicalUnit unit = ParseUnitText(c.text);
        EXPECT_TRUE(SameUnit(unit, k220::PhysicalUnit{36, c.unit, c.prefix, {}, 0})) << c.text.toStdString();
    }
    // Texts outside the table, the empty one included, become free text units. The superscript two
    // isn't taken for the digit, so this spelling is not the "M/S2" above.
    for (const QString& text : {QStringLiteral("Bar"), QStringLiteral("m/s\u00b2"), QString()}) {
        const k220::PhysicalUnit unit = ParseUnitText(text);
        EXPECT_TRUE(SameUnit(unit, MakeCustomUnit(text))) << text.toStdString();
        EXPECT_TRUE(k220::IsFreeTextUnit(unit)) << text.toStdString();
    }
    // The free text keeps its capital letter, as the lowering serves the comparison alone.
    EXPECT_STREQ(ParseUnitText(QStringLiteral("Bar")).text, "Bar");
}

// German uses a decimal comma, so parsing by the user's locale would read "0,5" as 0.5. In the C
// locale the number ends at the comma and gives 0. A word that isn't a number still takes a place:
// "x 2.5e1 3abc" gives 0, 25 and 3.
TEST(OpcDataLoaderParse, OrderListsReadNumbersInTheCLocaleWhateverTheUsersLocale) {
    testsupport::ScopedLocale german("de_DE.UTF-8");
    struct Case {
        QString text;
        std::vector<double> orders;
    };
    const Case cases[] = {
        {"0.5 1 2 3 4", {0.5, 1, 2, 3, 4}},
        {"  1   2  ", {1, 2}},
        {"0,5 1,5", {0, 1}},
        {"x 2.5e1 3abc", {0, 25, 3}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseOrderList(c.text), c.orders) << c.text.toStdString();
}

TEST(OpcDataLoaderParse, OnlyAWholeLineIsAnOpcSection) {
    EXPECT_TRUE(IsOpcSectionLine(QStringLiteral("[OPC1]")));
    EXPECT_TRUE(IsOpcSectionLine(QStringLiteral("[OPC9]")));
    // Blanks around the section, a second digit, no digit, small letters and text in front each
    // spoil the match.
    for (const char* line : {" [OPC1]", "[OPC1] ", "[OPC10]", "[OPC]", "[opc1]", "x[OPC1]"})
        EXPECT_FALSE(IsOpcSectionLine(QString::fromLatin1(line))) << line;
    // The looser test finds a section anywhere in the line, as in the block case with "x [OPC1]",
    // but the digit must stand inside the brackets.
    EXPECT_TRUE(ContainsOpcSection(QStringLiteral("x [OPC3] y")));
    EXPECT_FALSE(ContainsOpcSection(QStringLiteral("[OPC] 3")));
}

} // namespace
