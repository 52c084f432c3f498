// The waterfall's angle and overlap handle: its hit circle about the depth corner, the view
// values its drag writes and what it draws.
#include "OverlayTestSupport.h"

#include "graphs/painters/GraphWaterfall.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "model/cells/CellXml.h"
#include "model/gui/AreaGraph.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>

using overlay_test::AnyOfColor;
using overlay_test::Canvas;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

class FixedCorner : public IGraphWaterfall {
public:
    POINT GetDepthOrigin(POINT* out) override {
        if (out)
            *out = corner;
        return corner;
    }
    POINT corner{300, 200};
};

class WaterfallHandleTest : public overlay_test::OverlayFixture {};

TEST_F(WaterfallHandleTest, HitsWithinTwentyPixelsOfTheCorner) {
    FixedCorner painter;
    GraphView view;
    CMovableWfAnglOvrlp handle(&view, &painter);
    struct Case {
        POINT point;
        int hit;
    } cases[] = {
        {{300, 200}, 1}, {{320, 200}, 1}, {{321, 200}, 0}, {{312, 216}, 1}, {{300, 179}, 0}, {{313, 216}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handle.HitTest(nullptr, nullptr, nullptr, c.point), c.hit) << c.point.x << "," << c.point.y;
    CMovableWfAnglOvrlp orphan(&view, nullptr);
    EXPECT_EQ(orphan.HitTest(nullptr, nullptr, nullptr, POINT{300, 200}), 0);
    EXPECT_EQ(handle.GetType(), kMovableWfAngleOverlap);
}

TEST_F(WaterfallHandleTest, DragWritesAngleAndOverlapOfThePoint) {
    FixedCorner painter;
    GraphView view;
    CMovableWfAnglOvrlp handle(&view, &painter);
    const RECT plot{100, 50, 700, 450};
    struct Case {
        POINT point;
        double angle;
        double overlap;
    } cases[] = {
        {{100, 50}, 90, 0},    // the plot's top-left
        {{100, 10}, 90, 0},    // above the plot: clamped into it
        {{500, 50}, 45, 0},    // 400 right, 400 up
        {{100, 450}, 90, 100}, // the bottom-left: no rise
        {{500, 250}, 26.565, 50},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(handle.DragTo(nullptr, nullptr, &plot, c.point), 1);
        EXPECT_NEAR(view.WaterfallAngle, c.angle, 1e-3) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(view.WaterfallOverlap, c.overlap, 1e-9) << c.point.x << "," << c.point.y;
    }
    CMovableWfAnglOvrlp viewless(nullptr, &painter);
    EXPECT_EQ(viewless.DragTo(nullptr, nullptr, &plot, POINT{200, 200}), 0);
}

TEST_F(WaterfallHandleTest, DrawsMarkerAlwaysAndCornerLinesOnlyWhilePressed) {
    const COLORREF signal = 0x0000C0; // red as a COLORREF
    g_GraphStyleSet.SetSignal(1, signal);
    FixedCorner painter;
    GraphView view;
    view.WaterfallAngle = 45;
    view.WaterfallOverlap = 50;
    CMovableWfAnglOvrlp handle(&view, &painter);

    Canvas canvas(800, 500);
    CAreaGraph area;
    area.Layout(QRect(0, 0, 800, 500), *canvas.painter, QStringLiteral("0.0000000000"), false, 1, QString());
    const RECT plot = RECT::FromQRect(area.GetGraphRect());
    painter.corner = POINT{plot.left + 200, plot.bottom - 150};
    const POINT h = painter.corner;

    handle.Draw(canvas.dc.get(), &area, 1);
    const QImage& idle = canvas.Done();
    // The marker's outline in the signal colour, its inside highlighted; no corner line below it.
    EXPECT_TRUE(AnyOfColor(idle, h.x - 6, h.y - 6, h.x + 6, h.y + 6, QColor(0xC0, 0, 0)));
    EXPECT_TRUE(AnyOfColor(idle, h.x - 1, h.y - 1, h.x + 1, h.y + 1, QColor(255, 244, 79), 10));
    EXPECT_FALSE(overlay_test::AnyInk(idle, h.x - 1, h.y + 20, h.x + 1, h.y + 60));
    // The text right of and above the corner.
    EXPECT_TRUE(overlay_test::AnyInk(idle, h.x + 5, h.y - 25, h.x + 120, h.y - 6));

    Canvas pressedCanvas(800, 500);
    handle.SetPressed();
    handle.Draw(pressedCanvas.dc.get(), &area, 0);
    const QImage& pressed = pressedCanvas.Done();
    // The corner lines: from the plot's bottom-left to the corner and from it up to the top.
    const int midX = (plot.left + h.x) / 2;
    const int midY = (plot.bottom + h.y) / 2;
    EXPECT_TRUE(AnyOfColor(pressed, midX - 2, midY - 2, midX + 2, midY + 2, Qt::black));
    EXPECT_TRUE(AnyOfColor(pressed, h.x - 1, plot.top + 5, h.x + 1, plot.top + 15, Qt::black));
    // The inside is the background when not highlighted.
    EXPECT_TRUE(overlay_test::IsWhite(pressed, h.x, h.y));
    overlay_test::SaveArtefact(pressed, "graphs-waterfall-handle.png");
}

} // namespace
