// The four layouts built from layout JSON under a page window, offscreen: the rectangles of
// their child windows, empty slots, and the pictures of the ratio and position layouts.
#include "dataviewer/layout/DvElementFactory.h"
#include "dataviewer/layout/DvLayouts.h"

#include "core/JsonUtils.h"
#include "tests/dataviewer/DvTestPage.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::ui::RECT;

namespace {

// Builds layout elements from JSON through the class factory and checks the geometry, the empty
// slots and the painted pixels that result. The class test_box must be registered before any
// layout naming it is built, so the fixture creates this struct in its suite setup. The geometry
// cases turn child windows into text and compare the lists; the picture tests place the tree once
// more, show it and grab it. The last test paints one tree twice, with and without the opaque
// flag, and expects equal images.
struct RegisterTestBox {
    RegisterTestBox() {
        RegisterDvElementClass("test_box", [](DVObject* parent, const DvPlacement& placement) -> DVObject* {
            return new dvtest::TestBox(parent, placement);
        });
    }
};

class DvLayouts : public ::testing::Test {
protected:
    // The local static registers the class once per process, even if the suite is set up again in
    // a repeated run.
    static void SetUpTestSuite() { static RegisterTestBox once; }

    // Writes "left,top..right,bottom" with the right and bottom edges exclusive: a window at 0,0
    // of 100 x 50 gives "0,0..100,50". QRect::right() would give 99, so the edges are summed from
    // the position and size.
    static std::string Rect(const QWidget* w) {
        if (!w)
            return "none";
        const QRect g = w->geometry();
        return std::to_string(g.left()) + "," + std::to_string(g.top()) + ".." +
               std::to_string(g.left() + g.width()) + "," + std::to_string(g.top() + g.height());
    }
    // A null child passes through the cast as null and becomes "none", so the list keeps one entry
    // per slot, in child order.
    static std::vector<std::string> ChildRects(DVObject* layout) {
        std::vector<std::string> out;
        for (int i = 0; i < layout->GetChildCount(); ++i)
            out.push_back(Rect(dynamic_cast<QWidget*>(layout->GetChild(i))));
        return out;
    }
};

// Pins down how rounding and overflow are shared out. In 100 pixels three automatic children get
// 33 each; the vertical layout stretches the last one to 100, while the horizontal one leaves it
// at 99. Fixed children are not shrunk to fit: two of 80 pixels reach 160 in a layout of 100.
TEST_F(DvLayouts, ArrangementsAsTheChildWindowsShowThem) {
    struct Case {
        const char* what;
        int w;
        int h;
        std::string json;
        // One entry per content element, in the layout window's own coordinates.
        std::vector<std::string> rects;
    };
    // With spacing, 300 - 100 - 2 * 10 leaves 180, so the automatic children get 90 each. With
    // borders of 2 the second child starts at 100 - 2 = 98, whether its border is given directly
    // or in graph_prop. A ratio of 2.0 at height 100 gives a box 200 wide, starting at (400 - 200)
    // / 2 = 100. A margin of 5 shrinks the 220 pixel window to 210, and the border of 3 then
    // leaves 3 to 207.
    const Case cases[] = {
        {"horizontal 300 px with spacing 10", 300, 50,
         R"js({"class": "layout_horizontal", "spacing": 10, "content": [
            {"class": "test_box", "width": "100px"}, {"class": "test_box"}, {"class": "test_box"}]})js",
         {"0,0..100,50", "110,0..200,50", "210,0..300,50"}},
        {"50 % and automatic", 400, 50,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box", "width": "50%"},
            {"class": "test_box"}]})js",
         {"0,0..200,50", "200,0..400,50"}},
        {"vertical thirds", 80, 100,
         R"js({"class": "layout_vertical", "content": [{"class": "test_box"}, {"class": "test_box"},
            {"class": "test_box"}]})js",
         {"0,0..80,33", "0,33..80,66", "0,66..80,100"}},
        {"horizontal thirds", 100, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box"}, {"class": "test_box"},
            {"class": "test_box"}]})js",
         {"0,0..33,40", "33,0..66,40", "66,0..99,40"}},
        {"fixed children past the edge", 100, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box", "width": 80},
            {"class": "test_box", "width": 80}]})js",
         {"0,0..80,40", "80,0..160,40"}},
        {"border overlap 2", 200, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box", "border_size": 2},
            {"class": "test_box", "graph_prop": {"border_size": 2}}]})js",
         {"0,0..100,40", "98,0..200,40"}},
        {"ratio 400 x 100 at 2.0", 400, 100,
         R"js({"class": "layout_horizontal_ratio", "ratio": 2.0, "content": [{"class": "test_box"}]})js",
         {"100,0..300,100"}},
        {"a ratio of 0 is 1", 400, 100,
         R"js({"class": "layout_horizontal_ratio", "ratio": 0, "content": [{"class": "test_box"}]})js",
         {"150,0..250,100"}},
        {"the centred position", 400, 200,
         R"js({"class": "layout_position", "content": [{"class": "test_box", "x": "50%", "y": "50%",
            "width": 100, "height": 40, "align": "center", "valign": "middle"}]})js",
         {"150,80..250,120"}},
        {"an unknown class keeps an empty slot", 300, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box"}, {"class": "graph_nothing"},
            {"class": "test_box"}, 7]})js",
         {"0,0..150,40", "none", "150,0..300,40", "none"}},
        {"a width of 120.9 is 120 pixels", 300, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box", "width": 120.9},
            {"class": "test_box"}]})js",
         {"0,0..120,40", "120,0..300,40"}},
        {"a width of 1e20 opens clipped to the widget limit", 300, 40,
         R"js({"class": "layout_horizontal", "content": [{"class": "test_box", "width": 1e20},
            {"class": "test_box"}]})js",
         {"0,0..16777215,40", "300,0..300,40"}},
        {"a margin and a border inside the layout", 220, 60,
         R"js({"class": "layout_horizontal", "margin": 5, "border_size": 3, "content": [{"class": "test_box"}]})js",
         {"3,3..207,47"}},
    };
    for (const Case& c : cases) {
        dvtest::TestPage page(c.w, c.h);
        ASSERT_TRUE(page.Build(c.json)) << c.what;
        EXPECT_EQ(ChildRects(page.root.get()), c.rects) << c.what;
    }
}

TEST_F(DvLayouts, ClassesNotInTheTable) {
    dvtest::TestPage page(100, 100);
    for (const char* json : {R"js({"class": "Layout_Horizontal"})js", R"js({"class": 5})js", R"js({})js", "[]",
                             "null"}) {
        Json::Value v;
        // The parse is asserted by itself, so a null element comes from the factory and not from
        // bad JSON. The class name has to be a string and matches by case.
        ASSERT_TRUE(JsonParseUtf8(json, &v));
        EXPECT_EQ(CreateDvLayoutElement(v, &page), nullptr) << json;
    }
    Json::Value v;
    ASSERT_TRUE(JsonParseUtf8(R"js({"class": "layout_vertical"})js", &v));
    // Even a known class gives no element without a parent.
    EXPECT_EQ(CreateDvLayoutElement(v, nullptr), nullptr);

    // The empty slot is counted, null, and has the empty rectangle.
    ASSERT_TRUE(page.Build(R"js({"class": "layout_vertical", "content": [{"class": "nothing"}]})js"));
    EXPECT_EQ(page.root->GetChildCount(), 1);
    EXPECT_EQ(page.root->GetChild(0), nullptr);
    // Starts at ones so that a zero afterwards shows that the call cleared the rectangle although
    // it returned false.
    RECT r{1, 1, 1, 1};
    EXPECT_FALSE(page.root->GetChildRect(nullptr, r));
    EXPECT_EQ(r.right, 0);
}

TEST_F(DvLayouts, PicturesOfTheRatioAndPositionLayouts) {
    testsupport::TempFolder dir;
    // A 40 x 10 picture: left half red, right half blue.
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the picture is saved.
    QPainter(&picture).fillRect(20, 0, 20, 10, Qt::blue);
    ASSERT_TRUE(picture.save(dir.file(QStringLiteral("pic.png"))));

    dvtest::TestPage ratio(400, 100);
    // The base folder for "./pic.png"; it is set before the build that reads the path.
    ratio.folder = dir.path();
    ASSERT_TRUE(ratio.Build(R"js({"class": "layout_horizontal_ratio", "ratio": 2, "background_image": "./pic.png",
        "layout_prop": {"background_color": "RGB(0,255,0)"}})js"));
    // The tab re-places its tree after the build, as on every size change.
    ASSERT_TRUE(ratio.root->UpdatePlacement());
    auto* ratioWnd = dynamic_cast<QWidget*>(ratio.root.get());
    ratioWnd->show();
    const QImage shotRatio = ratioWnd->grab().toImage();
    dvtest::SaveArtefact(ratioWnd, QStringLiteral("ratio-layout-picture"));
    // Stretched over the box 100..300: red then blue, the green page beside it.
    EXPECT_EQ(shotRatio.pixelColor(50, 50), QColor(Qt::green));
    // The picture is 4:1 and the box 2:1, so it is stretched without keeping its aspect: red
    // covers 100 to 200 and blue 200 to 300.
    EXPECT_EQ(shotRatio.pixelColor(150, 50), QColor(Qt::red));
    EXPECT_EQ(shotRatio.pixelColor(250, 50), QColor(Qt::blue));
    EXPECT_EQ(shotRatio.pixelColor(350, 50), QColor(Qt::green));

    dvtest::TestPage pos(200, 100);
    pos.folder = dir.path();
    ASSERT_TRUE(pos.Build(R"js({"class": "layout_position", "background_image": "./pic.png", "border_size": 2,
        "background_image_x": 30, "background_image_y": 20, "border_color": "RGB(0,0,0)"})js"));
    ASSERT_TRUE(pos.root->UpdatePlacement());
    auto* posWnd = dynamic_cast<QWidget*>(pos.root.get());
    posWnd->show();
    const QImage shotPos = posWnd->grab().toImage();
    dvtest::SaveArtefact(posWnd, QStringLiteral("position-layout-picture"));
    // Unscaled at border + offset: 32..72 x 22..32.
    EXPECT_EQ(shotPos.pixelColor(33, 23), QColor(Qt::red));
    // The colours meet at x = 32 + 20 = 52, so 51 and 53 lie on either side of the seam. The
    // samples at x = 73 and y = 33 lie just past the picture and must be white.
    EXPECT_EQ(shotPos.pixelColor(51, 31), QColor(Qt::red));
    EXPECT_EQ(shotPos.pixelColor(53, 23), QColor(Qt::blue));
    EXPECT_EQ(shotPos.pixelColor(71, 31), QColor(Qt::blue));
    EXPECT_EQ(shotPos.pixelColor(73, 23), QColor(Qt::white));
    EXPECT_EQ(shotPos.pixelColor(33, 33), QColor(Qt::white));
    // The two-pixel black border.
    EXPECT_EQ(shotPos.pixelColor(0, 50), QColor(Qt::black));
    EXPECT_EQ(shotPos.pixelColor(1, 50), QColor(Qt::black));
    EXPECT_EQ(shotPos.pixelColor(2, 50), QColor(Qt::white));
    EXPECT_EQ(shotPos.pixelColor(199, 50), QColor(Qt::black));
}

TEST_F(DvLayouts, OpaqueWindowsLeaveThePictureAsItWas) {
    // Layouts with spacing, margins and borders around widgets, and a position layout that
    // draws no background of its own.
    dvtest::TestPage page(400, 240);
    ASSERT_TRUE(page.Build(R"js({"class": "layout_vertical", "spacing": 6, "border_size": 2,
        "border_color": "RGB(90,0,0)", "background_color": "RGB(200,220,255)", "content": [
        {"class": "layout_horizontal", "spacing": 8, "margin": 4, "background_color": "RGB(255,240,200)",
         "graph_prop": {"border_size": 1, "border_color": "RGB(0,0,120)"}, "content": [
            {"class": "graph_text", "text": "P1", "subtext": "bar", "background_color": "RGB(230,255,230)"},
            {"class": "graph_empty", "text": "E2", "title": "Empty", "title_bg_color": "RGB(40,40,40)"},
            {"class": "graph_text", "text": "P3", "margin": 5}]},
        {"class": "layout_position", "background_draw": false, "content": [
            {"class": "graph_empty", "text": "E4", "x": 20, "y": 10, "width": 120, "height": 60}]}]})js"));
    ASSERT_TRUE(page.root->UpdatePlacement());
    page.root->Refresh();
    page.show();
    std::vector<DVObject*> nodes;
    page.root->CollectDescendants(nodes);
    // CollectDescendants leaves out the root, so it is added by hand to have all seven windows in
    // the list.
    nodes.push_back(page.root.get());
    int opaque = 0;
    for (DVObject* node : nodes) {
        auto* wnd = dynamic_cast<QWidget*>(node);
        // The loops further down use the same cast without a check and rely on this assertion.
        ASSERT_NE(wnd, nullptr);
        const bool bare = dynamic_cast<DVLayoutPos*>(node) != nullptr;
        // Qt does not paint the parent's background under a window with this attribute, so such a
        // window must fill all its own pixels. The position layout draws no background here and
        // therefore must not carry it.
        EXPECT_EQ(wnd->testAttribute(Qt::WA_OpaquePaintEvent), !bare) << Rect(wnd);
        opaque += wnd->testAttribute(Qt::WA_OpaquePaintEvent) ? 1 : 0;
    }
    EXPECT_EQ(opaque, 6);
    for (DVObject* node : nodes)
        dynamic_cast<QWidget*>(node)->update();
    const QImage shot = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("opaque-layouts"));
    // The same picture with every window drawn over its parent's background.
    for (DVObject* node : nodes)
        dynamic_cast<QWidget*>(node)->setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QImage layered = page.grab().toImage();
    // A pixel that an opaque window left unpainted could differ here, because the second grab has
    // the parent's background beneath it.
    EXPECT_EQ(shot, layered);
    // The column's background through the position layout, beside its widget.
    EXPECT_EQ(shot.pixelColor(300, 200), QColor(200, 220, 255));
}

} // namespace
