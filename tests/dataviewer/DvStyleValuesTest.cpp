// The value types of the style keys as the layout files hold them, read from parsed JSON.
#include "dataviewer/layout/DvGlobGraphSett.h"
#include "dataviewer/layout/DvStyleValues.h"

#include "core/JsonUtils.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Reports a parse failure through EXPECT together with the text, so the calling test goes on with
// whatever the value then holds. The text may be any JSON value, not just an object; later tests
// pass arrays, numbers and null.
Json::Value ParseStyle(const char* text) {
    Json::Value v;
    EXPECT_TRUE(JsonParseUtf8(text, &v)) << text;
    return v;
}

TEST(DvStyleValues, ColourTexts) {
    struct Case {
        const char* text;
        bool ok;
        COLORREF color;
    };
    // COLORREF keeps red in the lowest byte and blue in the third, so the hex reads in the reverse
    // order of the text: RGB(0,128,255) has blue 0xFF, green 0x80, red 0x00 and gives 0xFF8000.
    const Case cases[] = {
        {"RGB( 255 , 0 , 0 )", true, 0x0000FF},
        {"RGB(255,0)", true, 0x0000FF}, // the missing component counts 0
        {"RGB(1,2,3)", true, 0x030201},
        {"RGB(0,128,255)", true, 0xFF8000},
        {"red", true, 0},               // nothing parses: black
        {"RGB(x,5,6)", true, 0},        // the scan stops at the first component
        {"", false, 0x123456},
    };
    for (const Case& c : cases) {
        // Starts from a colour that no successful case yields, to tell "left alone" from "set to
        // black". The empty text fails and must leave 0x123456 standing, while "red" succeeds and
        // must overwrite it with 0.
        COLORREF color = 0x123456;
        EXPECT_EQ(ParseDvColor(QString::fromLatin1(c.text), color), c.ok) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
}

TEST(DvStyleValues, MembersOfTheWrongTypeAreNoValue) {
    const Json::Value o = ParseStyle(R"js({"i": 3, "r": 4.0, "f": 4.5, "big": 1e20, "neg": -7, "s": "3", "b": true,
        "n": null, "a": [1], "o": {}, "c": "RGB(0,0,9)", "e": "", "cn": 5})js");
    EXPECT_EQ(DvReadInt(o, "i"), 3);
    EXPECT_EQ(DvReadInt(o, "r"), 4); // a real without fraction
    EXPECT_EQ(DvReadInt(o, "neg"), -7);
    // Nothing is converted or rounded to an int: 4.5 has a fraction, 1e20 is whole but beyond the
    // int range, the text "3" is not parsed and true does not count as 1.
    for (const char* key : {"f", "big", "s", "b", "n", "a", "o", "missing"})
        EXPECT_FALSE(DvReadInt(o, key).has_value()) << key;
    EXPECT_EQ(DvReadDouble(o, "f"), 4.5);
    // An integer widens to a double without loss, so this direction is accepted for every whole
    // number, unlike the int read above.
    EXPECT_EQ(DvReadDouble(o, "i"), 3.0);
    for (const char* key : {"s", "b", "n", "a", "o"})
        EXPECT_FALSE(DvReadDouble(o, key).has_value()) << key;
    EXPECT_EQ(DvReadBool(o, "b"), true);
    for (const char* key : {"i", "s", "n"})
        EXPECT_FALSE(DvReadBool(o, key).has_value()) << key;
    EXPECT_EQ(DvReadText(o, "s"), QStringLiteral("3"));
    EXPECT_FALSE(DvReadText(o, "i").has_value());
    EXPECT_EQ(DvReadColor(o, "c"), COLORREF(0x090000));
    // "e" is a text, but an empty one, which the colour parser refuses; "cn" is a number and never
    // counts as a colour.
    EXPECT_FALSE(DvReadColor(o, "e").has_value());
    EXPECT_FALSE(DvReadColor(o, "cn").has_value());
    // Same reading as DvReadColor, with the third argument returned wherever that one has no
    // value.
    EXPECT_EQ(DvJsonGetColor(o, "c", 7), COLORREF(0x090000));
    for (const char* key : {"e", "cn", "missing", "o"})
        EXPECT_EQ(DvJsonGetColor(o, key, 7), COLORREF(7)) << key;

    // A value that is no object is asked nothing, and nothing throws.
    for (const char* text : {"[1, 2]", "5", "\"RGB(1,2,3)\"", "null"}) {
        const Json::Value v = ParseStyle(text);
        EXPECT_FALSE(DvReadInt(v, "i").has_value()) << text;
        EXPECT_FALSE(DvReadColorList(v, "p").has_value()) << text;
        EXPECT_EQ(DvJsonGetColor(v, "c", 7), COLORREF(7)) << text;
    }
}

// Several members found in one walk are the members a search per key finds: for objects small
// enough to walk and larger ones, names that share a start or hold a NUL, keys asked twice, more
// keys than one walk takes, and values that are no object.
TEST(DvStyleValues, MembersFoundTogetherAreTheMembersFoundOneByOne) {
    const char* const objects[] = {
        R"js({"class": "graph_text", "text": "P1"})js",
        R"js({"x": 1, "xy": 2, "width": "50%", "widt": 3, "te\u0000xt": 4, "text": "T", "": 5})js",
        R"js({"a1": 1, "a2": 2, "a3": 3, "a4": 4, "a5": 5, "a6": 6, "a7": 7, "a8": 8, "a9": 9, "b1": 10,
              "b2": 11, "b3": 12, "x": 13, "text": "many"})js",
        R"js({})js",
        R"js([1, 2])js",
        R"js("text")js",
        R"js(null)js",
    };
    // "text" is asked twice and must be found in both places; the empty key is a real member of
    // the second object and missing from the others.
    const char* const few[] = {"x", "text", "width", "missing", "text", ""};
    const char* const many[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "x", "text"};
    for (const char* text : objects) {
        const Json::Value o = ParseStyle(text);
        // The checks compare addresses, not contents, so a copy with an equal value would fail.
        // For a missing key, too, both ways must lead to the same object.
        const auto found = DvMembers(o, few);
        for (size_t k = 0; k < std::size(few); ++k)
            EXPECT_EQ(found[k], &DvMember(o, few[k])) << text << " " << few[k];
        const auto more = DvMembers(o, many);
        for (size_t k = 0; k < std::size(many); ++k)
            EXPECT_EQ(more[k], &DvMember(o, many[k])) << text << " " << many[k];
    }
    const Json::Value o = ParseStyle(objects[1]);
    // The results are pointers, one per key in the order asked, hence the named local that
    // outlives their use below.
    const auto [x, name, width] = DvMembers(o, {"x", "text", "width"});
    EXPECT_EQ(DvIntValue(*x), 1);
    EXPECT_EQ(DvTextValue(*name), QStringLiteral("T"));
    EXPECT_EQ(DvTextValue(*width), QStringLiteral("50%"));
}

TEST(DvStyleValues, ColourLists) {
    const Json::Value o =
        ParseStyle(R"js({"p": ["RGB(1,2,3)", 5, "red", "RGB(0,0,255)"], "empty": [], "text": "RGB(1,2,3)"})js");
    // Entries that give no colour are dropped without leaving a gap: four entries become two
    // colours. "red" goes as well, although ParseDvColor alone reads it as black.
    EXPECT_EQ(DvReadColorList(o, "p"), (std::vector<COLORREF>{0x030201, 0xFF0000}));
    // An empty array is a value, the empty list; a text in place of the array is no value, even if
    // it spells a colour.
    EXPECT_EQ(DvReadColorList(o, "empty"), std::vector<COLORREF>{});
    EXPECT_FALSE(DvReadColorList(o, "text").has_value());
    const Json::Value one = ParseStyle(R"js({"p": ["RGB(1,2,3)", 5, "red"]})js");
    EXPECT_EQ(DvReadColorList(one, "p"), (std::vector<COLORREF>{0x030201}));
}

TEST(DvStyleValues, TimeIntervals) {
    struct Case {
        const char* text;
        bool ok;
        DvTimeInterval interval;
        double spanMs;
    };
    // A count below 1 is raised to 1, so "-3m" spans 60,000 ms. A trailing "a" sets the anchored
    // flag, "m" and "M" both mean minutes, and "n" keeps its count but spans nothing. Fractions
    // and a missing count are refused.
    const Case cases[] = {
        {"12h", true, {DV_INTERVAL_HOURS, 12, false}, 12 * 3'600'000.0},
        {"7Da", true, {DV_INTERVAL_DAYS, 7, true}, 7 * 86'400'000.0},
        {"0s", true, {DV_INTERVAL_SECONDS, 1, false}, 1000},
        {"-3m", true, {DV_INTERVAL_MINUTES, 1, false}, 60'000},
        {"30M", true, {DV_INTERVAL_MINUTES, 30, false}, 30 * 60'000.0},
        {"5n", true, {DV_INTERVAL_NONE, 5, false}, 0},
        {"1y", false, {}, 0},
        {"1.5h", false, {}, 0},
        {"h", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        const std::optional<DvTimeInterval> got = ParseTimeInterval(QString::fromLatin1(c.text));
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (!got)
            continue;
        EXPECT_EQ(*got, c.interval) << c.text;
        // Both span functions must agree for each interval. Exact comparison of doubles holds
        // because the spans are whole milliseconds, such as 43,200,000 for "12h".
        EXPECT_EQ(IntervalSpanMs(*got), c.spanMs) << c.text;
        EXPECT_EQ(GetIntervalSpanMs(*got), c.spanMs) << c.text;
    }
    // The default: one year, not anchored.
    EXPECT_EQ(IntervalSpanMs(DvTimeInterval{}), 365 * 86'400'000.0);
    EXPECT_EQ(IntervalSpanMs({DV_INTERVAL_WEEKS, 2, false}), 14 * 86'400'000.0);
    // A month is a fixed 30 days, whatever the calendar says.
    EXPECT_EQ(IntervalSpanMs({DV_INTERVAL_MONTHS, 1, false}), 30 * 86'400'000.0);
}

TEST(DvStyleValues, IntervalsEndingAtATime) {
    const double t = 1.7e12;
    struct Case {
        DvTimeInterval interval;
        bool ok;
        double from;
    };
    // A window opens only for an anchored interval with a real unit and a positive count: two
    // hours back from t. Each other case fails with an empty window, from and to both at t.
    const Case cases[] = {
        {{DV_INTERVAL_HOURS, 2, true}, true, t - 7'200'000.0},
        {{DV_INTERVAL_HOURS, 2, false}, false, t},
        {{DV_INTERVAL_NONE, 2, true}, false, t},
        {{DV_INTERVAL_DAYS, -1, true}, false, t},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so the checks show that both ends are written even when the call
        // returns false.
        double from = 0, to = 0;
        EXPECT_EQ(IntervalEndingAt(t, c.interval, from, to), c.ok);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, t);
        EXPECT_EQ(GetTimeWindow(t, c.interval, from, to), c.ok);
    }
}

TEST(DvStyleValues, DataAndUnitSourceWords) {
    EXPECT_EQ(ParseDataSource(QStringLiteral("database")), 1);
    EXPECT_EQ(ParseDataSource(QStringLiteral("real_time")), 2);
    EXPECT_EQ(ParseUnitSource(QStringLiteral("default")), 1);
    EXPECT_EQ(ParseUnitSource(QStringLiteral("view")), 2);
    // The words match exactly, case and underscore included, and each list is its own: "view"
    // names a unit source but no data source.
    for (const char* other : {"Database", "realtime", "", "view"})
        EXPECT_FALSE(ParseDataSource(QString::fromLatin1(other)).has_value()) << other;
    for (const char* other : {"View", "database", ""})
        EXPECT_FALSE(ParseUnitSource(QString::fromLatin1(other)).has_value()) << other;
}

} // namespace

namespace {

TEST(DvGlobGraphSett, ReadWithItsResetValues) {
    // One record passes through all the reads below, so a value left over from an earlier read
    // would show up in a later check.
    GlobGraphSett sett;
    // The reset record.
    EXPECT_EQ(sett.borderColor, 0u);
    EXPECT_EQ(sett.borderSize, 1);
    EXPECT_EQ(sett.color, 0u);
    EXPECT_EQ(sett.backgroundColor, 0xFFFFFFu);
    EXPECT_EQ(sett.font, nullptr);
    EXPECT_EQ(sett.numberPrecision, 2);
    EXPECT_EQ(sett.colorPalette, (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000}));

    // A null value is refused and the record keeps what it had.
    EXPECT_FALSE(sett.Read(Json::Value()));
    EXPECT_EQ(sett.borderSize, 1);

    // An empty object: the read defaults, not the reset ones.
    ASSERT_TRUE(sett.Read(ParseStyle("{}")));
    EXPECT_EQ(sett.borderColor, 0xFFFFFFu);
    EXPECT_EQ(sett.borderSize, 2);
    EXPECT_EQ(sett.color, 0xFFFFFFu);
    EXPECT_EQ(sett.numberPrecision, 5);
    EXPECT_EQ(sett.font, nullptr);

    ASSERT_TRUE(sett.Read(ParseStyle(R"js({"border_color": "RGB(1,0,0)", "border_size": 4, "color": "RGB(0,2,0)",
        "background_color": "RGB(0,0,3)", "number_precision": 3, "color_palette": ["RGB(9,9,9)"],
        "font": {"name": "DejaVu Sans", "size": 15, "bold": "bold", "color": "RGB(4,5,6)"}})js")));
    EXPECT_EQ(sett.borderColor, 0x000001u);
    EXPECT_EQ(sett.borderSize, 4);
    EXPECT_EQ(sett.color, 0x000200u);
    EXPECT_EQ(sett.backgroundColor, 0x030000u);
    EXPECT_EQ(sett.numberPrecision, 3);
    EXPECT_EQ(sett.colorPalette, std::vector<COLORREF>{0x090909});
    EXPECT_EQ(sett.fontColor, 0x060504u);
    // Asserted rather than expected, since the font is dereferenced next.
    ASSERT_NE(sett.font, nullptr);
    LOGFONTW lf{};
    ASSERT_TRUE(sett.font->GetLogFont(lf));
    EXPECT_EQ(QString::fromUtf16(lf.lfFaceName), QStringLiteral("DejaVu Sans"));
    // A negative lfHeight asks for the character height instead of the cell height, so size 15
    // becomes -15; weight 700 is bold.
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, 700);

    // "auto": no font, the automatic size; every member read anew.
    ASSERT_TRUE(sett.Read(ParseStyle(R"js({"font": "auto", "border_size": "4"})js")));
    EXPECT_EQ(sett.font, nullptr);
    EXPECT_EQ(sett.fontSize, -1);
    // The text "4" is no number, so the read default 2 applies, not the 4 from the read before.
    // Font colour and palette likewise fall back instead of keeping 0x060504 and the single entry.
    EXPECT_EQ(sett.borderSize, 2);
    EXPECT_EQ(sett.fontColor, 0u);
    EXPECT_EQ(sett.colorPalette, (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000}));
}

} // namespace
