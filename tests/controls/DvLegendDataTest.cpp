// The legend record of the trend widgets: its columns, colours and struck-out flags.
#include "controls/DvLegendData.h"

#include <gtest/gtest.h>

namespace {

// Fills a legend record through its setters and reads it back row by row. The two lists differ in
// length to supply the mismatched counts that a setter must refuse. Every test starts from a
// record of its own, but within a test the order matters, since later checks rest on what earlier
// calls left behind.
const QStringList kTwo{QStringLiteral("a"), QStringLiteral("b")};
const QStringList kThree{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};

TEST(DvLegendDataTest, ColumnsChangeOnlyWithMatchingCounts) {
    DVLegendData legend;
    EXPECT_TRUE(legend.SetColumns2(kThree, kThree));
    EXPECT_FALSE(legend.SetColumns2(kTwo, kThree));
    QStringList names;
    legend.CopyNames(names);
    // The refused call offered kTwo as names, so finding kThree shows that a refusal leaves the
    // record as it was.
    EXPECT_EQ(names, kThree);
    EXPECT_TRUE(legend.HasSecondColumn());
    EXPECT_FALSE(legend.HasThirdColumn());
    EXPECT_FALSE(legend.SetColumns3(kThree, kThree, kTwo));
    EXPECT_TRUE(legend.SetColumns3(kThree, kTwo + QStringList{QStringLiteral("c")}, kThree));
    EXPECT_TRUE(legend.HasThirdColumn());
    EXPECT_EQ(legend.GetSecond(2), QStringLiteral("c"));
    // The flags count as a column too: two flags for three rows are refused.
    EXPECT_FALSE(legend.SetColumns2AndFlags({true, false}, kThree, kThree));
    EXPECT_TRUE(legend.SetColumns2AndFlags({true, false, true}, kThree, kThree));
    EXPECT_TRUE(legend.IsStruck(0));
    EXPECT_FALSE(legend.IsStruck(1));
    EXPECT_TRUE(legend.IsStruck(2));
    // A single name after three columns leaves the old third column: its count no longer
    // matches.
    EXPECT_TRUE(legend.SetSingleName(QStringLiteral("only")));
    EXPECT_EQ(legend.GetCount(), 1);
    EXPECT_FALSE(legend.HasSecondColumn());
    EXPECT_FALSE(legend.HasThirdColumn());
    QStringList thirds;
    // CopyThirds hands out the old column even though HasThirdColumn is false, so a caller has to
    // ask HasThirdColumn first.
    legend.CopyThirds(thirds);
    EXPECT_EQ(thirds, kThree);
    // Row 0 was struck out before the single name was set; the old flag no longer applies.
    EXPECT_FALSE(legend.IsStruck(0));
    legend.Clear();
    EXPECT_EQ(legend.GetCount(), 0);
    legend.CopyThirds(thirds);
    EXPECT_EQ(thirds, kThree);
}

TEST(DvLegendDataTest, ColoursFallBackToTheFirstOrBlack) {
    DVLegendData legend;
    legend.SetColumns2(kThree, kThree);
    // Setting columns brings no colours with it, so row 0 is still black.
    EXPECT_EQ(legend.GetColor(0), 0u);
    EXPECT_EQ(legend.GetColor(-1), 0u);
    EXPECT_TRUE(legend.SetSingleColor(0x123456));
    // One colour serves every row asked for, including -1 and 3, which lie outside the three rows.
    for (const int row : {-1, 0, 1, 2, 3})
        EXPECT_EQ(legend.GetColor(row), 0x123456u) << row;
    EXPECT_TRUE(legend.SetColors({0x11, 0x22, 0x33}));
    EXPECT_EQ(legend.GetColor(1), 0x22u);
    EXPECT_EQ(legend.GetColor(2), 0x33u);
    EXPECT_EQ(legend.GetColor(3), 0x11u);
    EXPECT_EQ(legend.GetColor(-5), 0x11u);
    EXPECT_TRUE(legend.SetSingleColor(0x44));
    // Row 2 had 0x33. The single colour replaces the whole list, not just its first entry.
    EXPECT_EQ(legend.GetColor(2), 0x44u);
}

TEST(DvLegendDataTest, AccessorsOutOfRangeGiveNothing) {
    DVLegendData legend;
    legend.SetColumns3(kTwo, kTwo, kTwo);
    // The rows just before the first and just after the last, and one far outside.
    for (const int row : {-1, 2, 100}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(legend.GetName(row), QString());
        EXPECT_EQ(legend.GetSecond(row), QString());
        EXPECT_EQ(legend.GetThird(row), QString());
        EXPECT_FALSE(legend.IsStruck(row));
    }
    EXPECT_EQ(legend.GetName(1), QStringLiteral("b"));
    EXPECT_EQ(legend.GetThird(0), QStringLiteral("a"));
    EXPECT_FALSE(legend.IsStruck(0)); // no flags at all
    // Copying a column into itself leaves it.
    QStringList out{QStringLiteral("old")};
    // The list starts with an entry of its own to show that the copy replaces the content and does
    // not append to it.
    legend.CopySeconds(out);
    EXPECT_EQ(out, kTwo);
}

} // namespace
