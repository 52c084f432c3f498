/*
 * Checks the arithmetic that scales a picture to a box and keeps its aspect: a size fitted into a
 * box, a rectangle centred in one, and a size shrunk in place to a square limit. The results are
 * compared as exact integers, so the rounding is pinned too. The rectangle fit also enlarges small
 * pictures, while the last function only shrinks.
 */
#include "core/ImageGeometry.h"

#include <gtest/gtest.h>

namespace {

// A rectangle of the windows: left, top, right, bottom.
QRect Ltrb(int l, int t, int r, int b) {
    // Right and bottom are exclusive: Ltrb(0, 25, 100, 75) is 100 wide and 50 high. QRect's
    // constructor from two points would count the last corner in and give one more each way.
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

TEST(ImageGeometryTest, FitSizeKeepsTheAspectInsideTheBox) {
    struct Case {
        int W, H, w, h;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {100, 100, 200, 100, true, 100, 50},
        {100, 100, 100, 200, true, 50, 100},
        {100, 100, 100, 100, true, 100, 100},
        // Wide box, tall picture: full height.
        {300, 100, 50, 100, true, 50, 100},
        // Tall box, wide picture: full width, height rounded halves away from zero (33.5 -> 34).
        {67, 300, 200, 100, true, 67, 34},
    };
    for (const Case& c : cases) {
        // No fitted size is negative, so -1 shows a call that left its outputs unset.
        int width = -1, height = -1;
        EXPECT_EQ(FitSizeKeepAspect(c.W, c.H, c.w, c.h, width, height), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }
}

TEST(ImageGeometryTest, FitRectCentresAcross) {
    struct Case {
        QRect box, source, expected;
    };
    // In the first case the result is 50 high in a box of 100, so it starts at (100 - 50) / 2 =
    // 25. The box's origin carries over to the result, as the case at 10, 20 shows.
    const Case cases[] = {
        {Ltrb(0, 0, 100, 100), Ltrb(0, 0, 200, 100), Ltrb(0, 25, 100, 75)},
        {Ltrb(0, 0, 100, 100), Ltrb(0, 0, 100, 200), Ltrb(25, 0, 75, 100)},
        {Ltrb(10, 20, 110, 120), Ltrb(0, 0, 50, 50), Ltrb(10, 20, 110, 120)},
        // Wide source in a low box: full height, width centred.
        {Ltrb(0, 0, 400, 100), Ltrb(0, 0, 200, 100), Ltrb(100, 0, 300, 100)},
        // Tall source in a narrow box: full width, height centred.
        {Ltrb(0, 0, 100, 400), Ltrb(0, 0, 100, 200), Ltrb(0, 100, 100, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.box, c.source), c.expected)
            << c.source.width() << "x" << c.source.height();
}

struct FitImageCase {
    int width, height;
    bool changed;
    int fittedWidth, fittedHeight;
};

TEST(FitImageSizeTest, OversizedPicturesShrinkToTheLimitWithTheirRatio) {
    // The longer side becomes 128 and the other follows: 255 x 300 gives 255 * 128 / 300 = 108.8,
    // rounded to 109. For 1000 x 5 the height would be 0.64 and is expected as 1, never 0.
    const FitImageCase cases[] = {
        {3000, 1500, true, 128, 64}, {100, 60, false, 100, 60},   {200, 200, true, 128, 128},
        {60, 100, false, 60, 100},   {128, 128, false, 128, 128}, {129, 129, true, 128, 128},
        {1000, 5, true, 128, 1},     {255, 300, true, 109, 128},  {300, 255, true, 128, 109},
    };
    for (const FitImageCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        int width = c.width, height = c.height;
        EXPECT_EQ(FitImageSize(128, width, height), c.changed);
        EXPECT_EQ(width, c.fittedWidth);
        EXPECT_EQ(height, c.fittedHeight);
    }
}

} // namespace
