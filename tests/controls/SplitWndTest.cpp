// The three splitter kinds: pane rectangles from the ratio, dragging the bar, the collapse
// button of the button splitter, switching the second pane and the picture of all three.
#include "ControlsTestSupport.h"

#include "controls/ProgramCursors.h"
#include "controls/SplitWnd.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <memory>
#include <string>

using platform::ui::RECT;
using platform::ui::WS_CHILD;
using platform::ui::WS_VISIBLE;

namespace {

// Tests the splitters at two levels: GetPaneRects is asked for bare rectangles without any
// widgets, and SplitFixture puts real panes and a bar into a parent for mouse events, cursors and
// pixels. MakeSplitter supplies the object for both. In the fixture a drag or an arrow click
// changes the ratio, the layout follows from it, and the tests read back both. Expected places are
// the ratio times the parent's extent, minus and plus half the bar: 2 pixels for the plain kinds,
// 7 for the button kind. Rectangles are compared as text, so a failure prints all four edges.
std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

enum class Kind { V, H, Btn };

std::unique_ptr<CSplitWnd> MakeSplitter(Kind kind, QWidget* first, QWidget* second, double ratio) {
    switch (kind) {
    case Kind::V:
        return std::make_unique<CVSplitWnd>(first, second, ratio);
    case Kind::H:
        return std::make_unique<CHSplitWnd>(first, second, ratio);
    // Leaves the switch for the return below it, so a value outside the enumerators also yields a
    // splitter.
    case Kind::Btn:
        break;
    }
    return std::make_unique<CBtnVSplitWnd>(first, second, ratio);
}

// A parent with two coloured panes and a splitter between them.
struct SplitFixture {
    // Declared first and so destroyed last: the splitter goes while its parent still exists and
    // leaves the parent's child list, so the parent deletes the panes it owns but not the splitter
    // a second time.
    QWidget parent;
    QWidget* left = new QWidget(&parent);
    QWidget* right = new QWidget(&parent);
    std::unique_ptr<CSplitWnd> split;

    SplitFixture(Kind kind, double ratio, QSize size = {600, 400}) {
        parent.resize(size);
        for (auto [pane, colour] :
             {std::pair{left, QColor(70, 130, 200)}, std::pair{right, QColor(90, 170, 90)}}) {
            // A plain child widget paints no background of its own; without this the palette
            // colours that the picture test looks for would not appear.
            pane->setAutoFillBackground(true);
            QPalette palette = pane->palette();
            palette.setColor(QPalette::Window, colour);
            pane->setPalette(palette);
        }
        split = MakeSplitter(kind, left, right, ratio);
        split->Create(&parent, {}, WS_CHILD | WS_VISIBLE, 1700);
        // Create gets an empty rectangle, so the places of the bar and both panes come from this
        // call, even before the parent is shown.
        split->LayoutPanes(size.width(), size.height());
    }
    // Valid for Kind::Btn only, as the cast is unchecked. ArrowCentre has the same precondition.
    CBtnVSplitWnd& btn() { return static_cast<CBtnVSplitWnd&>(*split); }
    // Converts at the bar's present place. The bar moves during a drag, so the result holds for
    // one event and must be worked out again for the next.
    QPoint BarPoint(QPoint parentPoint) const { return split->mapFrom(&parent, parentPoint); }
    QPoint ArrowCentre() const {
        const RECT r = static_cast<CBtnVSplitWnd&>(*split).ArrowRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST(SplitWndTest, PaneRectanglesOfTheThreeKinds) {
    struct Case {
        Kind kind;
        double ratio;
        RECT first, bar, second;
    };
    // The edges are cut to whole pixels: 0.4567 of 600 is 274.02, which gives 272 and 276 for V,
    // and 267 and 281 for Btn. The plain kinds let the bar run past the parent, to -2 at ratio 0.
    // The button kind holds its edges on the near side: 0.005 of 600 is 3, so 3 - 7 becomes 0
    // while 3 + 7 stays 10.
    const Case cases[] = {
        {Kind::V, 0.3, {0, 0, 178, 400}, {178, 0, 182, 400}, {182, 0, 600, 400}},
        {Kind::V, 0, {0, 0, -2, 400}, {-2, 0, 2, 400}, {2, 0, 600, 400}},
        {Kind::V, 1, {0, 0, 598, 400}, {598, 0, 602, 400}, {602, 0, 600, 400}},
        {Kind::V, 0.4567, {0, 0, 272, 400}, {272, 0, 276, 400}, {276, 0, 600, 400}},
        {Kind::H, 0.3, {0, 0, 600, 118}, {0, 118, 600, 122}, {0, 122, 600, 400}},
        {Kind::H, 0, {0, 0, 600, -2}, {0, -2, 600, 2}, {0, 2, 600, 400}},
        // The bar from 2 above to 2 below the bottom edge; the lower pane has no height.
        {Kind::H, 1, {0, 0, 600, 398}, {0, 398, 600, 402}, {0, 402, 600, 400}},
        {Kind::H, 0.4567, {0, 0, 600, 180}, {0, 180, 600, 184}, {0, 184, 600, 400}},
        {Kind::Btn, 0.3, {0, 0, 173, 400}, {173, 0, 187, 400}, {187, 0, 600, 400}},
        // a and b held at 0 and 7.
        {Kind::Btn, 0, {0, 0, 0, 400}, {0, 0, 7, 400}, {7, 0, 600, 400}},
        {Kind::Btn, 0.005, {0, 0, 0, 400}, {0, 0, 10, 400}, {10, 0, 600, 400}},
        {Kind::Btn, 1, {0, 0, 593, 400}, {593, 0, 607, 400}, {607, 0, 600, 400}},
        {Kind::Btn, 0.4567, {0, 0, 267, 400}, {267, 0, 281, 400}, {281, 0, 600, 400}},
    };
    for (const Case& c : cases) {
        // The rectangles depend on kind, ratio and size alone, so no panes are needed here.
        auto split = MakeSplitter(c.kind, nullptr, nullptr, c.ratio);
        const SplitPaneRects rects = split->GetPaneRects(600, 400);
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " ratio " << c.ratio);
        EXPECT_EQ(Text(rects.first), Text(c.first));
        EXPECT_EQ(Text(rects.bar), Text(c.bar));
        EXPECT_EQ(Text(rects.second), Text(c.second));
    }
}

TEST(SplitWndTest, DraggingTheVerticalBar) {
    // 599 leaves no room for the second pane, as it would start at 601 in a parent of 600; 590
    // leaves it 8 pixels, from 592 on.
    for (int stop : {599, 590}) {
        SplitFixture f(Kind::V, 0.5);
        f.parent.show();
        // The press below is given in bar coordinates and relies on this place: x 2 in the bar is
        // x 300 in the parent, the exact middle.
        ASSERT_EQ(f.split->geometry(), QRect(298, 0, 4, 400));
        QTest::mousePress(f.split.get(), Qt::LeftButton, {}, QPoint(2, 200));
        EXPECT_TRUE(f.split->IsDragging());
        QTest::mouseMove(f.split.get(), f.BarPoint({400, 200}));
        EXPECT_DOUBLE_EQ(f.split->GetRatio(), 400.0 / 600);
        // Outside the parent the layout stays.
        QTest::mouseMove(f.split.get(), f.BarPoint({650, 200}));
        EXPECT_DOUBLE_EQ(f.split->GetRatio(), 400.0 / 600);
        EXPECT_EQ(f.right->geometry(), QRect(402, 0, 198, 400));
        QTest::mouseMove(f.split.get(), f.BarPoint({stop, 200}));
        QTest::mouseRelease(f.split.get(), Qt::LeftButton, {}, f.BarPoint({stop, 200}));
        EXPECT_FALSE(f.split->IsDragging());
        EXPECT_EQ(f.split->GetRatio(), stop / 600.0);
        const RECT second = f.split->GetPaneRects(600, 400).second;
        EXPECT_EQ(Text(second), Text(RECT{stop + 2, 0, 600, 400}));
        // The computed rectangle may be inverted, 601 to 600, but a widget has no negative width,
        // so the pane's own geometry is expected at 0.
        EXPECT_EQ(f.right->geometry(), QRect(stop + 2, 0, 600 - stop - 2 > 0 ? 600 - stop - 2 : 0, 400));
        EXPECT_TRUE(SameCursor(f.split->cursor(), ProgramCursor(IDC_SPLIT_V)));
        // A move after the release drags nothing.
        QTest::mouseMove(f.split.get(), f.BarPoint({300, 200}));
        EXPECT_EQ(f.split->GetRatio(), stop / 600.0);
    }
}

// The arrow's direction from its picture: the probe just inside the tip on the pointing
// side is dark, while above the middle only the base side is.
bool PointsLeft(CBtnVSplitWnd& split) {
    const QImage picture = split.grab().toImage();
    const int mid = split.height() / 2;
    const int w = split.width();
    // The limit for "dark" is taken from the palette, so the probes do not depend on one fixed
    // light colour.
    const int light = QApplication::palette().color(QPalette::Light).lightness();
    auto dark = [&](int x, int y) { return picture.pixelColor(x, y).lightness() < light - 40; };
    // In the 14 pixel bar a left arrow is dark at x 5 on the middle row and at x 9 four rows up,
    // where x 4 stays light. A right arrow mirrors this with x 8, 4 and 9.
    const bool left = dark(5, mid) && dark(w - 5, mid - 4) && !dark(4, mid - 4);
    const bool right = dark(w - 6, mid) && dark(4, mid - 4) && !dark(w - 5, mid - 4);
    EXPECT_NE(left, right) << "one direction only";
    return left;
}

TEST(SplitWndTest, TheArrowButtonCollapsesAndRestores) {
    SplitFixture f(Kind::Btn, 0.3);
    f.parent.show();
    CBtnVSplitWnd& split = f.btn();
    EXPECT_TRUE(PointsLeft(split));
    QTest::mouseMove(&split, f.ArrowCentre());
    EXPECT_TRUE(SameCursor(split.cursor(), ProgramCursor(IDC_ARROW_LEFT)));
    // The middle of the bar but well above the arrow, so the drag cursor has to come back.
    QTest::mouseMove(&split, {7, 20});
    EXPECT_TRUE(SameCursor(split.cursor(), ProgramCursor(IDC_SPLIT_V)));

    QTest::mouseClick(&split, Qt::LeftButton, {}, f.ArrowCentre());
    EXPECT_FALSE(split.IsDragging()) << "a click on the arrow starts no drag";
    // Collapsed means the bar's middle at 7 pixels, not at 0: the bar then covers 0 to 14 in full
    // and its arrow can still be clicked.
    EXPECT_DOUBLE_EQ(split.GetRatio(), 7.0 / 600);
    EXPECT_DOUBLE_EQ(split.GetSavedRatio(), 0.3);
    EXPECT_EQ(f.left->width(), 0);
    EXPECT_EQ(split.geometry(), QRect(0, 0, 14, 400));
    EXPECT_FALSE(PointsLeft(split));
    QTest::mouseMove(&split, f.ArrowCentre());
    EXPECT_TRUE(SameCursor(split.cursor(), ProgramCursor(IDC_ARROW_RIGHT)));

    QTest::mouseClick(&split, Qt::LeftButton, {}, f.ArrowCentre());
    EXPECT_DOUBLE_EQ(split.GetRatio(), 0.3);
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 173, 400));
}

TEST(SplitWndTest, ReopeningWithoutAUsableSavedRatio) {
    // Collapsed before any ratio was saved, and collapsed from a ratio below 0.05.
    for (double start : {0.02, 0.04}) {
        SplitFixture f(Kind::Btn, start);
        f.parent.show();
        if (start == 0.04)
            f.btn().CollapseFirstPane(); // saves 0.04
        // Both starts lie below 0.05, so the click opens the pane instead of collapsing it.
        // Restoring the saved 0.04 would leave the pane as good as closed, hence the fixed 0.33.
        QTest::mouseClick(f.split.get(), Qt::LeftButton, {}, f.ArrowCentre());
        EXPECT_DOUBLE_EQ(f.split->GetRatio(), 0.33);
        EXPECT_DOUBLE_EQ(f.btn().GetSavedRatio(), 0.33);
    }
    // Exactly 0.05 counts as open for the arrow and the cursor, but a click restores.
    SplitFixture f(Kind::Btn, 0.05);
    f.parent.show();
    EXPECT_TRUE(PointsLeft(f.btn()));
    QTest::mouseMove(f.split.get(), f.ArrowCentre());
    EXPECT_TRUE(SameCursor(f.split->cursor(), ProgramCursor(IDC_ARROW_LEFT)));
    QTest::mouseClick(f.split.get(), Qt::LeftButton, {}, f.ArrowCentre());
    EXPECT_DOUBLE_EQ(f.split->GetRatio(), 0.33);
}

TEST(SplitWndTest, CollapsingInAParentWithoutWidth) {
    SplitFixture f(Kind::Btn, 0.3, {0, 0});
    f.btn().CollapseFirstPane();
    // The collapsed ratio is 7 divided by the parent's width, which does not exist for width 0;
    // the ratio becomes 0 and the old one is still saved.
    EXPECT_EQ(f.split->GetRatio(), 0.0);
    EXPECT_DOUBLE_EQ(f.btn().GetSavedRatio(), 0.3);
    EXPECT_EQ(f.split->geometry(), QRect(0, 0, 7, 0));
    EXPECT_EQ(f.left->width(), 0);
}

TEST(SplitWndTest, SwitchingTheSecondPane) {
    SplitFixture f(Kind::H, 0.5);
    f.parent.show();
    // Null is ignored: the present pane stays in place and visible.
    f.split->SetSecondPane(nullptr);
    EXPECT_EQ(f.split->GetSecondPane(), f.right);
    EXPECT_TRUE(f.right->isVisible());

    auto* other = new QWidget(&f.parent);
    other->hide();
    // One call does the whole exchange: it hides the old pane, shows the new one and lays it out.
    // The bar ends at 400 * 0.5 + 2 = 202, which leaves 198 of the height.
    f.split->SetSecondPane(other);
    EXPECT_EQ(f.split->GetSecondPane(), other);
    EXPECT_FALSE(f.right->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->geometry(), QRect(0, 202, 600, 198));
}

TEST(SplitWndTest, PictureOfTheThreeKinds) {
    QWidget sheet;
    sheet.resize(600, 300);
    // Held by pointer because a fixture contains a QWidget and cannot be moved. Declared after the
    // sheet so that the fixtures go first; otherwise the sheet would delete child widgets that are
    // members of the fixtures.
    std::vector<std::unique_ptr<SplitFixture>> fixtures;
    const Kind kinds[] = {Kind::V, Kind::H, Kind::Btn};
    for (int i = 0; i < 3; ++i) {
        fixtures.push_back(std::make_unique<SplitFixture>(kinds[i], 0.4, QSize(196, 300)));
        // Done before the sheet is shown, as a child added to a visible widget stays hidden until
        // it is shown itself.
        fixtures.back()->parent.setParent(&sheet);
        fixtures.back()->parent.move(i * 202, 0);
    }
    sheet.show();
    const QImage picture = controlstest::SaveArtefact(&sheet, "splitters");
    const QColor light = QApplication::palette().color(QPalette::Light);
    // The bars at their computed places, between the panes' colours.
    const int vBar = int(196 * 0.4 - 2) + 1;
    EXPECT_EQ(picture.pixelColor(vBar, 100), light);
    EXPECT_EQ(picture.pixelColor(vBar - 3, 100), QColor(70, 130, 200));
    EXPECT_EQ(picture.pixelColor(vBar + 4, 100), QColor(90, 170, 90));
    const int hBar = int(300 * 0.4 - 2) + 1;
    EXPECT_EQ(picture.pixelColor(202 + 50, hBar), light);
    EXPECT_EQ(picture.pixelColor(202 + 50, hBar + 4), QColor(90, 170, 90));
    // The third fixture starts at 2 * 202 = 404. Its bar covers 71 to 85, and row 20 is far from
    // the arrow in the middle.
    EXPECT_EQ(picture.pixelColor(404 + int(196 * 0.4), 20), light);
}

} // namespace
