// Tree marks from named values.
#include "importexport/TreeMarks.h"

#include <gtest/gtest.h>

namespace {

TEST(TreeMarksTest, MarksOfNamedValues) {
    std::vector<TreeMarkRec> marks;
    // No values, no marks: the text and the group alone add nothing.
    AppendTreeMarks({}, QStringLiteral("x"), 1, marks);
    EXPECT_TRUE(marks.empty());

    // The percent signs show that names are copied as plain text and not read as a format.
    const std::vector<NamedValue> values{{12.5, QStringLiteral("BPFO 100%")}, {3.0, QStringLiteral("%s%d")}};
    // One list starts with a mark and the other is empty, so the new marks begin at index 1 in the
    // first and at 0 in the second.
    std::vector<TreeMarkRec> one{TreeMarkRec{7, QStringLiteral("kept"), 1, {}, 9, 9, 9}};
    std::vector<TreeMarkRec> two;
    AppendTreeMarks(values, QString(), 1, one);
    // Neither the empty text above nor "ignored" shows up in a mark; the two results differ in the
    // group alone.
    AppendTreeMarks(values, QStringLiteral("ignored"), 2, two);
    ASSERT_EQ(one.size(), 3u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(one[0].Name, QStringLiteral("kept")) << "marks are appended";
    for (size_t i = 0; i < 2; ++i) {
        const TreeMarkRec& a = one[i + 1];
        const TreeMarkRec& b = two[i];
        EXPECT_EQ(a.Id, 0);
        EXPECT_EQ(a.Name, values[i].second);
        EXPECT_EQ(a.Value, values[i].first);
        EXPECT_EQ(a.Unit.recordSize, 36);
        EXPECT_EQ(a.Unit.unit, 0);
        EXPECT_EQ(a.Unit.prefix, 4);
        EXPECT_EQ(a.Unit.codePage, 0);
        EXPECT_EQ(a.Unit.text[0], '\0');
        EXPECT_EQ(a.Source, 0);
        EXPECT_EQ(a.SourceInfo, 0);
        EXPECT_EQ(a.IdGroup, 1);
        EXPECT_EQ(b.IdGroup, 2);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Value, a.Value);
        EXPECT_EQ(b.Id, a.Id);
        EXPECT_EQ(b.Source, a.Source);
        EXPECT_EQ(b.SourceInfo, a.SourceInfo);
        // Compares all bytes of the unit, including the text after its first character.
        EXPECT_EQ(memcmp(&a.Unit, &b.Unit, sizeof a.Unit), 0);
    }
}

} // namespace
