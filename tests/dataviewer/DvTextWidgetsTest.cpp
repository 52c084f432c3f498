// The empty and text widgets from layout JSON on a page window, offscreen: their fonts,
// alignments and what they draw, probed in their pictures.
#include "dataviewer/widgets/DvTextWidgets.h"

#include "controls/DrawPrimitivesTextCache.h"

#include "platform/LogFont.h"
#include "tests/dataviewer/DvTestPage.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kDvTextWidgetsWhite = 0xFFFFFFFF;

// The rows and columns of the picture that hold anything but white.
struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};
InkBox Ink(const QImage& image) {
    InkBox box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kDvTextWidgetsWhite) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

template <class W> W* Build(dvtest::TestPage& page, const std::string& json) {
    EXPECT_TRUE(page.Build(json)) << json;
    page.show();
    auto* widget = dynamic_cast<W*>(page.root.get());
    if (widget)
        widget->Refresh();
    return widget;
}

TEST(DvTextWidgets, TextFontsAndAlignments) {
    struct Case {
        const char* json;
        int textHeight;
        int subtextHeight;
        int align;
        int valign;
    };
    const Case cases[] = {
        {R"js({"class": "graph_text", "text": "A", "text_size": -40})js", -40, -40, 2, 2},
        {R"js({"class": "graph_text", "text": "A", "text_size": -30, "subtext_size": -10})js", -30, -10, 2, 2},
        {R"js({"class": "graph_text", "text": "A"})js", -12, -12, 2, 2}, // the element font's own height
        {R"js({"class": "graph_text", "inner_align": "Left", "inner_valign": "bottom"})js", -12, -12, 2, 3},
        {R"js({"class": "graph_text", "inner_align": "right", "inner_valign": "top"})js", -12, -12, 3, 1},
    };
    for (const Case& c : cases) {
        dvtest::TestPage page(200, 100);
        auto* text = Build<DVGraphText>(page, c.json);
        ASSERT_NE(text, nullptr) << c.json;
        LOGFONTW lf{};
        ASSERT_TRUE(text->GetTextFont()->GetLogFont(lf)) << c.json;
        EXPECT_EQ(lf.lfHeight, c.textHeight) << c.json;
        ASSERT_TRUE(text->GetSubtextFont()->GetLogFont(lf)) << c.json;
        EXPECT_EQ(lf.lfHeight, c.subtextHeight) << c.json;
        EXPECT_EQ(text->GetInnerAlign(), c.align) << c.json;
        EXPECT_EQ(text->GetInnerVAlign(), c.valign) << c.json;
        EXPECT_EQ(text->GetKindCode(), 1);
    }
}

TEST(DvTextWidgets, WhereTheTextIsDrawn) {
    // Centred both ways, with a subtext below.
    dvtest::TestPage centred(300, 120);
    auto* text = Build<DVGraphText>(centred, R"js({"class": "graph_text", "text": "HHHH", "subtext": "HH",
        "text_size": -40, "subtext_size": -20})js");
    ASSERT_NE(text, nullptr);
    const QImage both = text->grab().toImage();
    dvtest::SaveArtefact(text, QStringLiteral("text-widget-centred"));
    const InkBox ink = Ink(both);
    ASSERT_GE(ink.right, 0);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 150, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, 4);

    // At the bottom: the text's body ends on the content's bottom.
    dvtest::TestPage bottom(300, 120);
    auto* low = Build<DVGraphText>(bottom, R"js({"class": "graph_text", "text": "HHHH", "text_size": -40,
        "inner_valign": "bottom", "inner_align": "left"})js");
    ASSERT_NE(low, nullptr);
    const QImage lowShot = low->grab().toImage();
    dvtest::SaveArtefact(low, QStringLiteral("text-widget-bottom-left"));
    const InkBox lowInk = Ink(lowShot);
    EXPECT_GE(lowInk.bottom, 116);
    EXPECT_LE(lowInk.bottom, 119);
    EXPECT_LE(lowInk.left, 6);

    // No font anywhere up the chain: nothing but the background.
    dvtest::TestPage fontless(200, 80);
    fontless.withoutFont = true;
    auto* none = Build<DVGraphText>(fontless, R"js({"class": "graph_text", "text": "HHHH"})js");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetTextFont(), nullptr);
    EXPECT_EQ(Ink(none->grab().toImage()).right, -1);
}

TEST(DvTextWidgets, TheEmptyWidget) {
    dvtest::TestPage page(200, 80);
    auto* empty = Build<DVGraphEmpty>(page, R"js({"class": "graph_empty"})js");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Ink(empty->grab().toImage()).right, -1);

    dvtest::TestPage written(200, 80);
    auto* withText = Build<DVGraphEmpty>(written, R"js({"class": "graph_empty", "text": "Spare", "border_size": 1,
        "color": "RGB(255,0,0)"})js");
    ASSERT_NE(withText, nullptr);
    const QImage shot = withText->grab().toImage();
    dvtest::SaveArtefact(withText, QStringLiteral("empty-widget-text"));
    EXPECT_EQ(shot.pixelColor(0, 40), QColor(Qt::black));
    // The red text in the middle.
    int red = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 50; x < 150; ++x)
            red += shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 120 ? 1 : 0;
    EXPECT_GT(red, 10);
}

// A page of text, empty and date-time widgets in rows, as a layout opens: texts that fit their
// boxes, texts wider than their widgets, titles and texts with glyphs that reach past their boxes
// ('f', 'j', 'W' at the ends), in two fonts; on a roomy page and on pages so small that texts
// overrun their widgets' content areas across and down. Drawn with the clips to each text's box
// and to the content area left out where they would cut nothing, the picture is the one drawn
// with them always set.
TEST(DvTextWidgets, APageOfTextsDrawsTheSamePixelsWithoutTheClipsThatCutNothing) {
    std::string json = R"js({"class": "layout_vertical", "spacing": 2, "content": [)js";
    const char* const texts[] = {"P0", "jfW", "WWWWWWWWWWWWWWWW",
                                 "fj", "T7",  "Wide text, wider than its box"};
    for (int r = 0; r < 4; ++r) {
        json +=
            std::string(r ? "," : "") + R"js({"class": "layout_horizontal", "spacing": 2, "content": [)js";
        for (int c = 0; c < 6; ++c) {
            const int n = r * 6 + c;
            const std::string text = texts[(n + r) % 6];
            const std::string font =
                r % 2
                    ? R"js(, "graph_prop": {"font": {"name": "DejaVu Serif", "size": 15, "bold": "bold"}})js"
                    : "";
            json += c ? "," : "";
            switch (n % 3) {
            case 0:
                json += R"js({"class": "graph_text", "text": ")js" + text + R"js(", "text_size": -)js" +
                        std::to_string(12 + 6 * (n % 4)) + font + "}";
                break;
            case 1:
                json += R"js({"class": "graph_empty", "text": ")js" + text + "\"" + font + "}";
                break;
            default:
                json += R"js({"class": "graph_date_time", "title": ")js" + text + "\"" + font + "}";
                break;
            }
        }
        json += "]}";
    }
    json += "]}";
    const struct {
        int width, height;
        const char* name;
    } pages[] = {{560, 240, "text-widgets-page"},
                 {330, 150, "text-widgets-page-small"},
                 {240, 96, "text-widgets-page-tiny"}};
    for (const auto& size : pages) {
        dvtest::TestPage page(size.width, size.height);
        ASSERT_TRUE(page.Build(json)) << json;
        page.show();
        page.root->Refresh();
        SetMeasuredTextAlwaysClipped(true);
        const QImage clipped = page.grab().toImage();
        SetMeasuredTextAlwaysClipped(false);
        const QImage drawn = page.grab().toImage();
        dvtest::SaveArtefact(&page, QString::fromLatin1(size.name));
        ASSERT_EQ(drawn.size(), clipped.size());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != clipped.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << size.name;
        // Something was drawn: the texts' ink across the page.
        EXPECT_GT(Ink(drawn).right, size.width * 2 / 3) << size.name;
    }
}

} // namespace
