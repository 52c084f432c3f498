// The widget base on a page window, offscreen: the reading-state text, the title bar, the
// frames and the margin, probed in its picture; the new-data test and the scale switch.
#include "dataviewer/widgets/DVIGraph.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "core/NumericUtils.h"
#include "platform/ui/Dc.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A widget whose data time the test sets and whose content is a filled area.
class ProbeGraph : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    // Stops with false when the base rejects the element, before any style is read.
    // ReadScaleModeStyle is called here because the scale switch test sets "scale_mode" and
    // "disp_auto_scl_btn" through this class.
    bool ReadJson(const Json::Value& element) override {
        if (!BeginReadJson(element))
            return false;
        ReadScaleModeStyle();
        return true;
    }
    // HasNewData does more than ask: when it accepts a time it also stores it as the last data
    // time, so it must be called once per update. When it returns false, neither the read state
    // nor the counter is touched.
    int UpdateData(bool force) override {
        if (!HasNewData(force))
            return 0;
        // The state ends at kReady, which is what lets the next picture show the title bar, frame
        // and content instead of the state text.
        SetReadState(kReading);
        ++reads;
        SetReadState(kReady);
        return 1;
    }
    double GetDataTime() override { return dataTime; }
    // Keeps the rectangle the base hands over, so that a test can read the title bar's height from
    // its top. The fill is pure green, the middle byte, so it is the same colour whether red or
    // blue comes first.
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override {
        contentArea = *area;
        FillRectColor(dc, *area, 0x00FF00, false);
        return 1;
    }
    double dataTime = 100;
    int reads = 0;
    // All zero until the content is drawn for the first time; a test has to grab the widget before
    // it reads this.
    platform::ui::RECT contentArea{};
};

// A widget whose content draws nothing: its picture is the base's painting alone.
class BlankGraph : public ProbeGraph {
public:
    using ProbeGraph::ProbeGraph;
    // The area is still recorded, because the pixel test takes the height of the title bar from
    // it. Deriving from ProbeGraph lets Build return this class too.
    int DrawContent(platform::ui::Dc*, const platform::ui::RECT* area) override {
        contentArea = *area;
        return 1;
    }
};

struct RegisterProbe {
    RegisterProbe() {
        RegisterDvElementClass("probe_graph", [](DVObject* parent, const DvPlacement& placement) -> DVObject* {
            return new ProbeGraph(parent, placement);
        });
        RegisterDvElementClass("blank_graph", [](DVObject* parent, const DvPlacement& placement) -> DVObject* {
            return new BlankGraph(parent, placement);
        });
    }
};

class DvGraphBase : public ::testing::Test {
protected:
    // The function-local static registers the two classes once, even if the suite is set up again
    // in a repeated run.
    static void SetUpTestSuite() { static RegisterProbe once; }

    // Returns null when the page has no root or the root is of another class, so callers assert on
    // the result. The check inside is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value. The page owns the widget and must outlive the pointer.
    ProbeGraph* Build(dvtest::TestPage& page, const std::string& json) {
        EXPECT_TRUE(page.Build(json)) << json;
        page.show();
        return dynamic_cast<ProbeGraph*>(page.root.get());
    }
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
};

TEST_F(DvGraphBase, BeforeTheFirstUpdateOnlyTheStateShows) {
    dvtest::TestPage page(200, 100);
    ProbeGraph* graph = Build(page, R"js({"class": "probe_graph", "title": "Pump", "border_size": 2,
        "background_color": "RGB(0,0,255)", "color": "RGB(255,255,255)", "font": {"size": 14}})js");
    ASSERT_NE(graph, nullptr);
    // Taken before Refresh, while UpdateData has not yet set the state to kReady.
    const QImage before = graph->grab().toImage();
    dvtest::SaveArtefact(graph, QStringLiteral("graph-base-undefined"));
    // The background, no frame, no title bar, no content; the text in the middle.
    EXPECT_EQ(At(before, 0, 0), QColor(0, 0, 255));
    // Column 1 lies within the two-pixel border, so blue here shows that the frame is held back as
    // well.
    EXPECT_EQ(At(before, 1, 50), QColor(0, 0, 255));
    // Any pixel that is not the blue background counts as text, which includes the blended edges
    // of the letters.
    int textPixels = 0;
    for (int x = 40; x < 160; ++x)
        for (int y = 35; y < 65; ++y)
            textPixels += At(before, x, y) != QColor(0, 0, 255) ? 1 : 0;
    EXPECT_GT(textPixels, 20);
    for (int x = 0; x < 200; x += 7)
        EXPECT_NE(At(before, x, 2), QColor(0, 255, 0));

    // One Refresh must lead to exactly one read: the data time of 100 is new to the widget.
    graph->Refresh();
    EXPECT_EQ(graph->reads, 1);
    const QImage after = graph->grab().toImage();
    dvtest::SaveArtefact(graph, QStringLiteral("graph-base-title-frame"));
    // Title bar of 1.5 x the height of "TITLE" in the title font, then the content.
    QImage scratch(10, 10, QImage::Format_RGB32);
    // Measuring text needs a Dc, and a Dc needs a painter; the scratch image exists only for that
    // and its pixels are never looked at.
    QPainter p(&scratch);
    platform::ui::Dc dc(p);
    const int h = GetTextSize(&dc, graph->GetStyleTitleFont(), QStringLiteral("TITLE")).height();
    // With a text height of 16 the bar is 24 pixels, so rows 0 to 23 belong to the title and the
    // content starts at row 24.
    const int bar = RoundToInt(1.5 * h);
    EXPECT_EQ(graph->contentArea.top, bar);
    // The content reaches the widget's bottom edge despite the border of 2: the frame takes no
    // room from the content but is painted over it.
    EXPECT_EQ(graph->contentArea.bottom, 100);
    // Two nested black frames over the title bar's default background (black too) and the content.
    EXPECT_EQ(At(after, 0, 80), QColor(Qt::black));
    EXPECT_EQ(At(after, 1, 80), QColor(Qt::black));
    // Column 2 is the first one inside the border on the left, as column 197 is on the right,
    // where 198 and 199 are frame.
    EXPECT_EQ(At(after, 2, 80), QColor(0, 255, 0));
    EXPECT_EQ(At(after, 199, 80), QColor(Qt::black));
    EXPECT_EQ(At(after, 197, 80), QColor(0, 255, 0));
    EXPECT_EQ(At(after, 100, 99), QColor(Qt::black));
    EXPECT_EQ(At(after, 100, bar), QColor(0, 255, 0));
    // The last row of the bar, probed far to the right so that the title's letters cannot be hit.
    EXPECT_EQ(At(after, 190, bar - 1), QColor(Qt::black));
}

TEST_F(DvGraphBase, TitleBarColoursAndNoTitle) {
    dvtest::TestPage page(200, 100);
    ProbeGraph* graph = Build(page, R"js({"class": "probe_graph", "title": "Pump",
        "title_bg_color": "RGB(255,0,0)", "font": {"size": 16}})js");
    ASSERT_NE(graph, nullptr);
    graph->Refresh();
    const QImage shot = graph->grab().toImage();
    dvtest::SaveArtefact(graph, QStringLiteral("graph-base-title"));
    const int bar = graph->contentArea.top;
    ASSERT_GT(bar, 10);
    EXPECT_EQ(At(shot, 195, bar / 2), QColor(Qt::red));
    EXPECT_EQ(At(shot, 0, bar / 2), QColor(Qt::red)); // no border by default
    // White text on red: pixels of the title lie right of 0.3 h.
    int white = 0;
    // The bar's red has no green in it, so a pixel high in both red and green can only come from
    // the white letters.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < bar; ++y)
            white += At(shot, x, y).red() > 200 && At(shot, x, y).green() > 200 ? 1 : 0;
    EXPECT_GT(white, 10);
    for (int y = 0; y < bar; ++y)
        EXPECT_EQ(At(shot, 0, y), QColor(Qt::red)) << y;

    dvtest::TestPage plain(200, 100);
    ProbeGraph* untitled = Build(plain, R"js({"class": "probe_graph", "title": ""})js");
    ASSERT_NE(untitled, nullptr);
    untitled->Refresh();
    // The picture itself is not used; grabbing makes the widget draw and so fills contentArea.
    untitled->grab();
    EXPECT_EQ(untitled->contentArea.top, 0);
    EXPECT_EQ(untitled->contentArea.right, 200);
}

// Every pixel the base paints: the frame over all, the title bar's colour above the content's
// top, the background below it, each probed along the columns at both edges and the middle.
TEST_F(DvGraphBase, BackgroundTitleBarAndFramePixels) {
    struct Case {
        const char* name;
        int width, height;
        bool titled;
        const char* json;
    };
    // The borders are 0, 1 and 3 pixels, and the heights go down to a single row. In that last
    // case row 0 lies above the content's top, so the whole widget is expected in the bar's
    // colour.
    const Case cases[] = {
        {"no title, no frame", 120, 60, false,
         R"js({"class": "blank_graph", "background_color": "RGB(0,0,255)"})js"},
        {"no title, frame 1", 120, 60, false,
         R"js({"class": "blank_graph", "background_color": "RGB(0,0,255)", "border_size": 1,
              "border_color": "RGB(255,255,0)"})js"},
        {"title, frame 0", 120, 60, true,
         R"js({"class": "blank_graph", "title": "P", "background_color": "RGB(0,0,255)",
              "title_bg_color": "RGB(255,0,0)", "title_color": "RGB(255,0,0)", "font": {"size": 12}})js"},
        {"title, frame 3", 120, 60, true,
         R"js({"class": "blank_graph", "title": "P", "background_color": "RGB(0,0,255)",
              "title_bg_color": "RGB(255,0,0)", "title_color": "RGB(255,0,0)", "border_size": 3,
              "border_color": "RGB(255,255,0)", "font": {"size": 12}})js"},
        {"title bar taller than the widget", 120, 12, true,
         R"js({"class": "blank_graph", "title": "P", "background_color": "RGB(0,0,255)",
              "title_bg_color": "RGB(255,0,0)", "title_color": "RGB(255,0,0)", "border_size": 1,
              "border_color": "RGB(255,255,0)", "font": {"size": 30}})js"},
        {"one pixel high", 120, 1, true,
         R"js({"class": "blank_graph", "title": "P", "background_color": "RGB(0,0,255)",
              "title_bg_color": "RGB(255,0,0)", "title_color": "RGB(255,0,0)"})js"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvtest::TestPage page(c.width, c.height);
        BlankGraph* graph = dynamic_cast<BlankGraph*>(Build(page, c.json));
        ASSERT_NE(graph, nullptr);
        graph->Refresh();
        const QImage shot = graph->grab().toImage();
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case and gives each picture its own name.
        dvtest::SaveArtefact(graph, QStringLiteral("graph-base-fills-%1").arg(&c - cases));
        const int border = graph->GetStyleBorderSize();
        // The title's text is drawn in the bar's colour: the bar is one colour throughout.
        const int bar = graph->contentArea.top;
        EXPECT_EQ(bar > 0, c.titled);
        // Four columns at each edge are enough for the widest border: at 3 pixels and width 120,
        // columns 0 to 2 and 117 to 119 are frame, while 3 and 116 are the first ones inside.
        for (const int x : {0, 1, 2, 3, c.width / 2, c.width - 4, c.width - 3, c.width - 2, c.width - 1})
            for (int y = 0; y < c.height; ++y) {
                const bool frame =
                    x < border || y < border || x >= c.width - border || y >= c.height - border;
                // The frame is tested first because it also covers the title bar, then the bar,
                // and the background takes what is left.
                const QColor want = frame     ? QColor(255, 255, 0)
                                    : y < bar ? QColor(255, 0, 0)
                                              : QColor(0, 0, 255);
                // An ASSERT, so that the first wrong pixel ends the test instead of reporting
                // every pixel of a wrong area.
                ASSERT_EQ(At(shot, x, y), want) << x << "," << y << " bar " << bar;
            }
    }
}

TEST_F(DvGraphBase, AMarginPlacesTheWindowInside) {
    dvtest::TestPage page(200, 100);
    ProbeGraph* graph = Build(page, R"js({"class": "probe_graph", "margin": 5})js");
    ASSERT_NE(graph, nullptr);
    // The margin is taken off on both sides: 200 - 2 * 5 is 190 and 100 - 2 * 5 is 90.
    EXPECT_EQ(graph->geometry(), QRect(5, 5, 190, 90));
    EXPECT_EQ(graph->focusPolicy(), Qt::NoFocus);
}

TEST_F(DvGraphBase, NewDataAndTheScaleSwitch) {
    dvtest::TestPage page(100, 50);
    ProbeGraph* graph = Build(page, R"js({"class": "probe_graph"})js");
    ASSERT_NE(graph, nullptr);
    // The order of these calls matters, since each accepted time becomes the one the next call
    // compares with.
    EXPECT_TRUE(graph->HasNewData(false));
    EXPECT_EQ(graph->GetLastDataTime(), 100);
    EXPECT_FALSE(graph->HasNewData(false)); // an equal time is no new data
    EXPECT_TRUE(graph->HasNewData(true));
    EXPECT_EQ(graph->GetLastDataTime(), 100);
    // An older time is refused and does not lower the stored 100, so 101 is then the next new one.
    graph->dataTime = 99;
    EXPECT_FALSE(graph->HasNewData(false));
    EXPECT_EQ(graph->GetLastDataTime(), 100);
    graph->dataTime = 101;
    EXPECT_TRUE(graph->HasNewData(false));

    // "scale_mode" unset: fixed with the switch off; "auto" starts it on; 0 becomes automatic.
    EXPECT_EQ(graph->GetScaleMode(), 2);
    EXPECT_FALSE(graph->IsAutoScaleOn());
    EXPECT_TRUE(graph->IsAutoScaleShown());
    EXPECT_EQ(graph->GetEffectiveScaleMode(), 2);
    // The switch overrides the fixed mode: the effective mode goes from 2 to 1.
    graph->SetAutoScale(true);
    EXPECT_EQ(graph->GetEffectiveScaleMode(), 1);
    // An unknown word gives the same result as "auto". "semi" keeps its own mode 3 and leaves the
    // switch off. The three tuples must have identical types, as they form one initializer list.
    for (const auto& [json, mode, on] : {std::tuple{R"js({"class": "probe_graph", "scale_mode": "auto"})js", 1, true},
                                         std::tuple{R"js({"class": "probe_graph", "scale_mode": "other"})js", 1, true},
                                         std::tuple{R"js({"class": "probe_graph", "scale_mode": "semi",
                                                     "disp_auto_scl_btn": false})js", 3, false}}) {
        dvtest::TestPage other(100, 50);
        ProbeGraph* g = Build(other, json);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetScaleMode(), mode) << json;
        EXPECT_EQ(g->IsAutoScaleOn(), on) << json;
    }
}

} // namespace
