// The placements read from layout elements and the rectangles the four arrangements give.
#include "dataviewer/layout/DvArrange.h"

#include "core/JsonUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using platform::ui::RECT;

namespace {

// EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT; after bad text
// the case is marked failed and goes on with what was parsed.
Json::Value Parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(JsonParseUtf8(text, &v)) << text;
    return v;
}

// Written as left,top..right,bottom, so {0, 0, 300, 50} becomes "0,0..300,50".
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Compared as text, a mismatch prints all the rectangles of a case in readable form.
std::vector<std::string> Texts(const std::vector<RECT>& rects) {
    std::vector<std::string> out;
    for (const RECT& r : rects)
        out.push_back(Text(r));
    return out;
}

// A slot from the element's JSON; "null" is an empty slot.
DvArrangeSlot Slot(const std::string& json, int border = 0, int minimum = 0) {
    DvArrangeSlot slot;
    // The border and the minimum are ignored here. "{}" is different: a slot that is present but
    // gives no size of its own.
    if (json == "null")
        return slot;
    slot.present = true;
    slot.placement = ReadPlacement(Parse(json));
    slot.borderSize = border;
    slot.minimum = minimum;
    return slot;
}

TEST(DvArrange, PlacementOfAnElement) {
    struct Case {
        const char* json;
        // In the table kind 0 is no usable size, 1 is pixels and 2 is percent.
        int widthKind;
        double width;
        int heightKind;
        double height;
        int halign;
        int valign;
    };
    // Fractions are cut towards zero: 120.9 gives 120 and -3.7 gives -3. A string needs its unit,
    // so "120" gives no size, while "abc%" is still a percentage, of 0. 1e20 stays whole here and
    // is limited only when rectangles are made. Alignment words count only as spelled: "Right"
    // gives 0.
    const Case cases[] = {
        {R"js({"width": 120.9})js", 1, 120, 0, 0, 0, 0},
        {R"js({"width": -3.7})js", 1, -3, 0, 0, 0, 0},
        {R"js({"width": "120px", "height": "25%"})js", 1, 120, 2, 25, 0, 0},
        {R"js({"width": "120", "height": "abc%"})js", 0, 0, 2, 0, 0, 0},
        {R"js({"width": true, "height": null})js", 0, 0, 0, 0, 0, 0},
        {R"js({"width": [1], "height": {}})js", 0, 0, 0, 0, 0, 0},
        {R"js({"width": 1e20})js", 1, 1e20, 0, 0, 0, 0},
        {R"js({"align": "center", "valign": "middle"})js", 0, 0, 0, 0, 2, 2},
        {R"js({"align": "Right", "valign": 3})js", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DvPlacement p = ReadPlacement(Parse(c.json));
        EXPECT_EQ(p.width.kind, c.widthKind) << c.json;
        EXPECT_EQ(p.width.value, c.width) << c.json;
        EXPECT_EQ(p.height.kind, c.heightKind) << c.json;
        EXPECT_EQ(p.height.value, c.height) << c.json;
        EXPECT_EQ(p.halign, c.halign) << c.json;
        EXPECT_EQ(p.valign, c.valign) << c.json;
    }
    // A value that is no object places nothing and raises nothing.
    const DvPlacement none = ReadPlacement(Parse("[1, 2]"));
    // An array is valid JSON, so it gets through the parser and reaches ReadPlacement.
    EXPECT_EQ(none.width.kind, 0);
    EXPECT_EQ(none.x.kind, 0);
}

TEST(DvArrange, RowsAndColumns) {
    struct Case {
        const char* what;
        RECT inner;
        // Minimums are met by shrinking fixed children. With 200 px, two fixed at 100 and an
        // automatic one needing 60, the fixed ones share 140 and get 70 each; if the first must
        // keep 90, the second drops to 50.
        std::vector<DvArrangeSlot> children;
        int spacing;
        // When true the children are stacked from top to bottom and their heights are shared out;
        // otherwise it is their widths from left to right.
        bool vertical;
        // One rectangle for each child in the same order; an empty slot has one too, without
        // width.
        std::vector<std::string> rects;
    };
    // Automatic children share what is left: 300 less two gaps of 10 and the fixed 100 is 180, so
    // 90 each. Thirds of 100 are 33; only the vertical arrangement gives the last child the odd
    // pixel, ending at 100 and not 99. A border moves a later child's start back over its
    // neighbour, 100 to 98, but not its end. Past the edge an automatic child is empty at the
    // edge, 100..100. An automatic child whose even share of 50 is below its minimum of 70 gets
    // 70, leaving 30 for the other.
    const Case cases[] = {
        {"300 px, spacing 10: fixed, automatic, automatic",
         {0, 0, 300, 50},
         {Slot(R"js({"width": "100px"})js"), Slot("{}"), Slot("{}")},
         10,
         false,
         {"0,0..100,50", "110,0..200,50", "210,0..300,50"}},
        {"50 % and automatic",
         {0, 0, 400, 50},
         {Slot(R"js({"width": "50%"})js"), Slot("{}")},
         0,
         false,
         {"0,0..200,50", "200,0..400,50"}},
        {"vertical thirds: the last takes the remainder",
         {0, 0, 80, 100},
         {Slot("{}"), Slot("{}"), Slot("{}")},
         0,
         true,
         {"0,0..80,33", "0,33..80,66", "0,66..80,100"}},
        {"horizontal thirds leave the last column",
         {0, 0, 100, 40},
         {Slot("{}"), Slot("{}"), Slot("{}")},
         0,
         false,
         {"0,0..33,40", "33,0..66,40", "66,0..99,40"}},
        {"fixed children run past the edge",
         {0, 0, 100, 40},
         {Slot(R"js({"width": 80})js"), Slot(R"js({"width": 80})js"), Slot("{}")},
         0,
         false,
         {"0,0..80,40", "80,0..160,40", "100,0..100,40"}},
        {"border overlap 2",
         {0, 0, 200, 40},
         {Slot("{}", 2), Slot("{}", 2)},
         0,
         false,
         {"0,0..100,40", "98,0..200,40"}},
        {"an empty slot takes no room",
         {10, 5, 110, 45},
         {Slot("{}"), Slot("null"), Slot("{}", 3)},
         0,
         false,
         {"10,5..60,45", "60,5..60,45", "57,5..110,45"}},
        {"a huge width saturates",
         {0, 0, 100, 40},
         {Slot(R"js({"width": 1e20})js"), Slot("{}")},
         0,
         false,
         {"0,0..2147483647,40", "100,0..100,40"}},
        {"the minimum of an automatic child fits beside the fixed ones",
         {0, 0, 80, 200},
         {Slot(R"js({"height": 100})js"), Slot("{}", 0, 60)},
         0,
         true,
         {"0,0..80,100", "0,100..80,200"}},
        {"the fixed ones give up room alike for an automatic child's minimum",
         {0, 0, 80, 200},
         {Slot(R"js({"height": 100})js"), Slot(R"js({"height": 100})js"), Slot("{}", 0, 60)},
         0,
         true,
         {"0,0..80,70", "0,70..80,140", "0,140..80,200"}},
        {"a fixed child keeps its own minimum, the other gives up the rest",
         {0, 0, 80, 200},
         {Slot(R"js({"height": 100})js", 0, 90), Slot(R"js({"height": 100})js"), Slot("{}", 0, 60)},
         0,
         true,
         {"0,0..80,90", "0,90..80,140", "0,140..80,200"}},
        {"an automatic child held at its minimum, the other takes the rest",
         {0, 0, 80, 200},
         {Slot(R"js({"height": 100})js"), Slot("{}", 0, 70), Slot("{}")},
         0,
         true,
         {"0,0..80,100", "0,100..80,170", "0,170..80,200"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(ArrangeInRow(c.inner, c.children, c.spacing, c.vertical)), c.rects) << c.what;
    // No children give no rectangles, even with a spacing set.
    EXPECT_TRUE(ArrangeInRow({0, 0, 100, 100}, {}, 10, false).empty());
}

TEST(DvArrange, TheRatioBox) {
    struct Case {
        RECT inner;
        double ratio;
        const char* box;
    };
    // The ratio is width to height, and the box is the largest that fits, centred: 400 by 100 at
    // 2.0 gives 200 by 100 from x 100, and 100 by 400 gives 100 by 50 from y 175. Without height
    // the result is all zeros, not an empty box in the middle.
    const Case cases[] = {
        {{0, 0, 400, 100}, 2.0, "100,0..300,100"},
        {{0, 0, 100, 400}, 2.0, "0,175..100,225"},
        {{0, 0, 400, 100}, 0.0, "150,0..250,100"}, // no usable ratio: square
        {{0, 0, 400, 100}, -2.0, "150,0..250,100"},
        {{0, 0, 400, 0}, 2.0, "0,0..0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(RatioBox(c.inner, c.ratio)), c.box) << Text(c.inner) << " at " << c.ratio;
    // NaN falls back to a square like zero and negative ratios; a ratio below one is usable as it
    // is.
    EXPECT_EQ(UsableRatio(std::nan("")), 1.0);
    EXPECT_EQ(UsableRatio(0.5), 0.5);
}

TEST(DvArrange, Positions) {
    const std::vector<DvArrangeSlot> children{
        Slot(R"js({"x": "50%", "y": "50%", "width": 100, "height": 40, "align": "center", "valign": "middle"})js"),
        Slot(R"js({"x": 10, "y": 20, "width": 30, "height": 40})js"),
        Slot(R"js({"x": 10, "y": "20%", "width": 30, "height": 40})js"),
        Slot(R"js({"x": "10%", "y": "10%", "width": "50%"})js"),
        Slot(R"js({"x": 10, "y": 20, "width": 30, "height": 40, "align": "right", "valign": "bottom"})js"),
        Slot("null"),
        Slot("{}"),
    };
    // The border of 2 is added to pixel positions only: x 10 becomes 12, but 50% of 400 stays 200,
    // and centring a width of 100 there gives 150..250. Pixels for one axis and percent for the
    // other give an empty rectangle. A missing height leaves 20..20. Aligned right and bottom, the
    // position is the far corner, so 12 less 30 is -18, outside the area, and is not pulled back.
    EXPECT_EQ(Texts(ArrangeAtPositions({0, 0, 400, 200}, 2, children)),
              (std::vector<std::string>{"150,80..250,120", "12,22..42,62", "0,0..0,0", "40,20..240,20",
                                        "-18,-18..12,22", "0,0..0,0", "0,0..0,0"}));
}

} // namespace
