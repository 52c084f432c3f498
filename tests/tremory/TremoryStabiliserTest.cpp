// The stabiliser on scenes drawn here: still, shifted by a pixel, turned about a point.
#include "tools/gui/tremory/TremoryStabiliser.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A smooth random texture, the same for every run.
cv::Mat Texture(int width, int height) {
    cv::Mat noise(height, width, CV_8UC3);
    cv::RNG rng(12345);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat smooth;
    cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 2.5);
    cv::Mat stretched;
    cv::normalize(smooth, stretched, 0, 255, cv::NORM_MINMAX);
    return stretched;
}

// The largest difference of two images in grey levels, inside the rectangle.
double MaxDiff(const cv::Mat& a, const cv::Mat& b, const cv::Rect& r) {
    cv::Mat fa, fb, diff;
    a(r).convertTo(fa, CV_32F);
    b(r).convertTo(fb, CV_32F);
    cv::absdiff(fa, fb, diff);
    double lo = 0, hi = 0;
    cv::minMaxLoc(diff.reshape(1), &lo, &hi);
    return hi;
}

TremoryStabiliser Made(int width, int height, bool crop) {
    TremoryStabiliser s;
    s.ScaleForHeight(height);
    s.width = width;
    s.height = height;
    s.cropActive = crop;
    if (!crop)
        s.SetZoomForOutput(width, height);
    return s;
}

TEST(TremoryStabiliserTest, StillSceneIsTheIdentityZoomed) {
    const cv::Mat scene = Texture(320, 240);
    TremoryStabiliser s = Made(320, 240, false);
    EXPECT_EQ(s.zoomWidth, int(320 / (248.0 / 240)));
    EXPECT_EQ(s.zoomHeight, 232);
    ASSERT_TRUE(s.Init(scene, {{80, 60}, {240, 170}}));
    cv::Mat expected;
    const cv::Rect centre((320 - s.zoomWidth) / 2, (240 - s.zoomHeight) / 2, s.zoomWidth, s.zoomHeight);
    cv::resize(scene(centre), expected, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const cv::Mat out = s.StabiliseFrame(scene, n);
        ASSERT_EQ(out.type(), CV_32FC3);
        ASSERT_EQ(out.size(), scene.size());
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(s.TrackedPosition(i, size_t(n)), cv::Point2f(s.points[i]));
        const cv::Mat m = s.LastTransform();
        ASSERT_FALSE(m.empty());
        EXPECT_LT(cv::norm(m - (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 0)), 1e-9);
        EXPECT_LE(MaxDiff(out, expected, cv::Rect(0, 0, 320, 240)), 1.0);
    }
}

TEST(TremoryStabiliserTest, OnePixelShiftIsFoundAndUndone) {
    const cv::Mat big = Texture(340, 260);
    const cv::Mat first = big(cv::Rect(10, 10, 320, 240)).clone();
    // The scene moved one pixel to the right.
    const cv::Mat moved = big(cv::Rect(9, 10, 320, 240)).clone();
    TremoryStabiliser s = Made(320, 240, false);
    ASSERT_TRUE(s.Init(first, {{160, 120}}));
    s.StabiliseFrame(first, 0);
    const cv::Mat out = s.StabiliseFrame(moved, 1);
    EXPECT_EQ(s.CoarseIndex(0, 1).x, s.CoarseIndex(0, 0).x);
    EXPECT_EQ(s.CoarseIndex(0, 1).y, s.CoarseIndex(0, 0).y + 1) << "the column index is one higher";
    EXPECT_NEAR(s.TrackedPosition(0, 1).x, 161.f, 0.05f);
    EXPECT_NEAR(s.TrackedPosition(0, 1).y, 120.f, 0.05f);
    // Matches the first frame, zoomed the same, inside the zoomed part.
    cv::Mat expected;
    const cv::Rect centre((320 - s.zoomWidth) / 2, (240 - s.zoomHeight) / 2, s.zoomWidth, s.zoomHeight);
    cv::resize(first(centre), expected, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
    EXPECT_LE(MaxDiff(out, expected, cv::Rect(8, 8, 304, 224)), 1.0);
}

TEST(TremoryStabiliserTest, TurnAboutTheFirstOfTwoPointsIsUndoneWithoutShear) {
    cv::Mat scene = Texture(400, 300);
    const std::vector<cv::Point2f> square = {{150, 100}, {250, 100}, {250, 200}, {150, 200}};
    const cv::Point2f pivot(120, 150);
    const cv::Mat turn = cv::getRotationMatrix2D(pivot, 2.0, 1.0);
    cv::Mat turned;
    cv::warpAffine(scene, turned, turn, scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    std::vector<cv::Point2f> turnedSquare;
    cv::transform(square, turnedSquare, turn);

    TremoryStabiliser s = Made(400, 300, true);
    ASSERT_TRUE(s.Init(scene, {cv::Point(120, 150), cv::Point(290, 150)}));
    s.StabiliseFrame(scene, 0);
    const cv::Mat out = s.StabiliseFrame(turned, 1);
    const cv::Mat m = s.LastTransform();
    ASSERT_EQ(m.rows, 2);
    // A similarity: no shear, no change of scale beyond the tracking's tenth of a pixel.
    EXPECT_NEAR(m.at<double>(0, 0), m.at<double>(1, 1), 1e-9);
    EXPECT_NEAR(m.at<double>(0, 1), -m.at<double>(1, 0), 1e-9);
    std::vector<cv::Point2f> back;
    cv::transform(turnedSquare, back, m);
    for (size_t i = 0; i < square.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(cv::norm(back[i] - square[i]), 1.0);
    }
    // Not zoomed: the crop is in force; the middle matches the scene again.
    EXPECT_LE(MaxDiff(out, scene, cv::Rect(170, 120, 60, 60)), 40.0);
}

TEST(TremoryStabiliserTest, ScaleEdgesAndPointCount) {
    TremoryStabiliser large;
    large.ScaleForHeight(2160);
    EXPECT_EQ(large.templateSide, 40);
    EXPECT_EQ(large.windowSide, 60);
    EXPECT_EQ(large.searchRange, 16);
    TremoryStabiliser normal;
    normal.ScaleForHeight(1080);
    EXPECT_EQ(normal.templateSide, 20);
    EXPECT_EQ(normal.windowSide, 30);
    EXPECT_EQ(normal.searchRange, 8);

    // Points at the edges move inward: every window and patch stays inside the frame.
    const cv::Mat scene = Texture(200, 150);
    TremoryStabiliser s = Made(200, 150, false);
    ASSERT_TRUE(s.Init(scene, {{5, 5}, {195, 145}, {0, 149}, {199, 0}}));
    const int margin = std::max(30 / 2 + 8 / 2, 20 / 2 + 8 + 1);
    for (const cv::Point& p : s.points) {
        EXPECT_GE(p.x, margin);
        EXPECT_GE(p.y, margin);
        EXPECT_LE(p.x, 199 - margin);
        EXPECT_LE(p.y, 149 - margin);
    }
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(s.StabiliseFrame(scene, n).size(), scene.size());

    // An active crop: no zoom, the still scene comes back as it was.
    TremoryStabiliser cropped = Made(200, 150, true);
    ASSERT_TRUE(cropped.Init(scene, {{100, 75}}));
    EXPECT_LE(MaxDiff(cropped.StabiliseFrame(scene, 0), scene, cv::Rect(0, 0, 200, 150)), 0.0);

    // None, and more than four points, are refused.
    TremoryStabiliser refused = Made(200, 150, false);
    EXPECT_FALSE(refused.Init(scene, {}));
    EXPECT_FALSE(refused.Init(scene, {{50, 50}, {60, 60}, {70, 70}, {80, 80}, {90, 90}}));
}

} // namespace
