// The clip guard drawn through on a white picture: every pixel a black fill reaches is
// probed against the region the guard is meant to leave open.
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <functional>

using namespace platform::ui;

namespace {

// Paints black through a live clip guard onto a white picture, then reads single pixels to see
// where the paint got through. Draw makes the picture and hands a Dc and its painter to a lambda,
// the lambda sets guards and fills, and Check compares the finished picture with a table of
// probes. Guard rectangles count their right and bottom edges in, which is why the probes sit
// exactly on and just past those edges.
constexpr int kW = 60, kH = 40;

// A white picture on which draw runs with a painter; saved for a look as the name.
QImage Draw(const QString& name, const std::function<void(Dc&, QPainter&)>& draw) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is scaled, saved and returned. The Dc
        // is declared after the painter it was built from, so it is destroyed first.
        QPainter painter(&image);
        Dc dc(painter);
        draw(dc, painter);
    }
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.scaled(kW * 4, kH * 4).save(QStringLiteral(ORVEX_ARTEFACT_DIR "/clipguard_%1.png").arg(name));
    return image;
}

bool Black(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

void FillAll(Dc& dc) {
    dc.FillRect({0, 0, kW, kH}, QBrush(Qt::black));
}

// A pixel and whether black is expected there; a false entry matters as much as a true one, since
// it catches a clip that is too wide.
struct Probe {
    int x, y;
    bool drawn;
};

void Check(const QImage& image, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(Black(image, p.x, p.y), p.drawn) << "pixel " << p.x << "," << p.y;
}

TEST(ClipGuardTest, RectangleTakesItsLastColumnAndRowIn) {
    const QImage image = Draw(QStringLiteral("rect"), [](Dc& dc, QPainter& painter) {
        ClipRegionGuard clip(dc, RECT{10, 10, 20, 20});
        EXPECT_TRUE(clip.IsClipping());
        FillAll(dc);
        (void)painter;
    });
    // The bounds 10 to 20 leave 11 columns and 11 rows open: x = 20 is painted and x = 21 is not.
    Check(image, {{10, 10, true},
                  {20, 20, true},
                  {20, 15, true},
                  {15, 20, true},
                  {21, 15, false},
                  {15, 21, false},
                  {9, 10, false},
                  {10, 9, false},
                  {21, 21, false}});
}

TEST(ClipGuardTest, WhatSetsNoClip) {
    struct Case {
        const char* what;
        std::function<bool(Dc&)> guard; // true when it reports a clip
    } cases[] = {
        {"empty rectangle",
         [](Dc& dc) {
             // Left equals right, so this counts as empty and sets no clip, although taking the
             // last column in would otherwise leave one column open.
             ClipRegionGuard g(dc, RECT{10, 10, 10, 30});
             FillAll(dc);
             return g.IsClipping();
         }},
        {"inverted rectangle",
         [](Dc& dc) {
             // Swapped corners are not put in order; the guard treats them as no region.
             ClipRegionGuard g(dc, RECT{20, 20, 10, 10});
             FillAll(dc);
             return g.IsClipping();
         }},
        {"two points",
         [](Dc& dc) {
             // Two points enclose no area, so no clip is set instead of one that hides everything.
             ClipRegionGuard g(dc, std::vector<POINT>{{0, 0}, {40, 0}});
             FillAll(dc);
             return g.IsClipping();
         }},
        {"no device context",
         [](Dc& dc) {
             ClipRegionGuard g(nullptr, RECT{1, 1, 5, 5});
             FillAll(dc);
             // Release must report true and IsClipping false even with no context; either one
             // going wrong turns the result true and fails the case.
             return !g.Release() || g.IsClipping();
         }},
        {"default",
         [](Dc& dc) {
             ClipRegionGuard g;
             FillAll(dc);
             return !g.Release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts true so that a guard lambda that never ran would fail the check below.
        bool clipping = true;
        const QImage image = Draw(QStringLiteral("none"), [&](Dc& dc, QPainter& painter) {
            clipping = c.guard(dc);
            // The case's guard is already gone here, so this shows that nothing was left behind;
            // the probes show that nothing was clipped while it lived.
            EXPECT_FALSE(painter.hasClipping());
        });
        EXPECT_FALSE(clipping);
        Check(image, {{0, 0, true}, {kW - 1, kH - 1, true}, {30, 20, true}});
    }
}

TEST(ClipGuardTest, EllipseLeavesTheCornersClear) {
    const QImage image = Draw(QStringLiteral("ellipse"), [](Dc& dc, QPainter&) {
        ClipRegionGuard clip(dc, RECT{10, 5, 50, 35}, true);
        FillAll(dc);
    });
    // The box has its centre at (30, 20) and half axes of 20 and 15. For (12, 7) the sum (18/20)²
    // + (13/15)² is about 1.56, above 1 and so outside, while (11, 20) gives about 0.90 and is
    // inside.
    Check(image, {{30, 20, true},
                  {11, 20, true},
                  {30, 6, true},
                  {10, 5, false},
                  {50, 35, false},
                  {12, 7, false},
                  {48, 33, false},
                  {51, 20, false}});
}

TEST(ClipGuardTest, TriangleClipsToTheTriangle) {
    const QImage image = Draw(QStringLiteral("triangle"), [](Dc& dc, QPainter&) {
        PolygonClipGuard clip(dc, {{0, 0}, {40, 0}, {0, 40}});
        FillAll(dc);
    });
    // The long side is the line x + y = 40: (30, 2) adds up to 32 and is painted, (22, 22) to 44
    // and is not.
    Check(image,
          {{2, 2, true}, {30, 2, true}, {2, 30, true}, {30, 30, false}, {45, 2, false}, {22, 22, false}});
}

TEST(ClipGuardTest, NestedGuardsPutBackTheOuterClipAndReleaseEndsEarly) {
    const QImage image = Draw(QStringLiteral("nested"), [](Dc& dc, QPainter& painter) {
        {
            ClipRegionGuard outer(dc, RECT{0, 0, 29, 39});
            {
                ClipRegionGuard inner(dc, RECT{10, 10, 19, 19});
                // Right and bottom 19 counted in make a region 10 wide and 10 high.
                EXPECT_EQ(painter.clipRegion(), QRegion(10, 10, 10, 10));
                dc.FillRect({0, 0, 5, 5}, QBrush(Qt::black)); // outside the inner clip
            }
            EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 30, 40));
            dc.FillRect({0, 30, kW, kH}, QBrush(Qt::black)); // up to the outer edge only
            EXPECT_TRUE(outer.Release());
            EXPECT_FALSE(painter.hasClipping());
            EXPECT_TRUE(outer.Release()) << "a second release does nothing";
            // Columns from 50 on lie beyond the outer clip, so the black pixel at (55, 2) proves
            // that Release took effect before the guard's scope ended.
            dc.FillRect({50, 0, kW, 5}, QBrush(Qt::black));
        }
        // A guard inside a clip that was set by hand puts that clip back.
        painter.setClipRect(QRect(0, 0, 10, 10));
        { ClipRegionGuard g(dc, RECT{5, 5, 50, 50}); }
        EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 10, 10));
    });
    Check(image, {{2, 2, false}, {29, 35, true}, {30, 35, false}, {55, 2, true}});
}

} // namespace
