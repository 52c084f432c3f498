// The frequency detection on block means made here, and the block grid on frames.
#include "tools/gui/tremory/FrequencyDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tremory;

namespace {

// Frames of a grid of rows x cols blocks; each block's channels follow signal(frame, block, channel).
template <class F> std::vector<BlockGrid> MakeGrids(int frames, int rows, int cols, F signal) {
    // The block number counts along the rows, so block 37 of a 10 x 10 grid is row 3, column 7.
    // The loops fill channels 0 to 2 only; a block mean has a fourth element, which stays as the
    // vector's construction leaves it.
    std::vector<BlockGrid> grids;
    for (int i = 0; i < frames; ++i) {
        BlockGrid g(static_cast<size_t>(rows), std::vector<BlockMean>(static_cast<size_t>(cols)));
        for (int r = 0; r < rows; ++r)
            for (int b = 0; b < cols; ++b)
                for (int c = 0; c < 3; ++c)
                    g[size_t(r)][size_t(b)][size_t(c)] = signal(i, r * cols + b, c);
        grids.push_back(std::move(g));
    }
    return grids;
}

// The wave at time frame / fps seconds. At 30 fps a 5 Hz wave repeats every 6 frames, so 300
// frames hold 50 whole periods; 1.5, 4 and 8 Hz fit a whole number of times as well, which keeps
// each line sharp.
double Wave(double hz, int frame, double fps) {
    return std::sin(2 * std::numbers::pi * hz * frame / fps);
}

TEST(FrequencyDetectionTest, MainLineAndItsAliases) {
    struct Case {
        const char* name;
        std::vector<BlockGrid> grids;
        int32_t status;
        double main;
    };
    const double fps = 30;
    const std::vector<Case> cases = {
        {"5 Hz in one block's green",
         MakeGrids(300, 10, 10,
                   [&](int i, int block, int c) {
                       // One channel of one block out of a hundred moves, so the line must not
                       // drown among the 99 constant blocks.
                       return 100 + (block == 37 && c == 1 ? 6 * Wave(5, i, fps) : 0);
                   }),
         kDetectionFound, 5.0},
        {"only below 2 Hz",
         MakeGrids(300, 10, 10, [&](int i, int, int c) { return 100 + 5 * Wave(1.5, i, fps) * c; }),
         kDetectionPeakNotFound, DBL_MAX},
        {"two equal lines: the lower",
         MakeGrids(300, 2, 2,
                   [&](int i, int block, int) {
                       // Opposite corners of a 2 x 2 grid carry the two waves with the same
                       // amplitude, so strength cannot decide between 4 and 8 Hz.
                       return 100 + (block == 0 ? 3 * Wave(8, i, fps) : 0) +
                              (block == 3 ? 3 * Wave(4, i, fps) : 0);
                   }),
         kDetectionFound, 4.0},
        {"flat", MakeGrids(300, 10, 10, [](int, int, int) { return 50.0; }), kDetectionPeakNotFound, DBL_MAX},
        {"no frame", {}, kDetectionPeakNotFound, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrequencyResult result;
        // Stale frequencies are put in first: a detection that finds nothing has to empty the
        // list, not just leave it alone.
        result.possibleFrequencies = {1, 2};
        DetectFrequency(result, c.grids, fps);
        EXPECT_EQ(result.detectionStatus, c.status);
        // DBL_MAX stands for "no main frequency", so there are no aliases to compare in these
        // cases.
        if (c.main == DBL_MAX) {
            EXPECT_EQ(result.mainFrequency, DBL_MAX);
            EXPECT_TRUE(result.possibleFrequencies.empty());
            continue;
        }
        EXPECT_NEAR(result.mainFrequency, c.main, 1e-9);
        const double f = c.main;
        // Sampling at 30 fps cannot tell f from k * 30 - f or k * 30 + f. For f = 5 and k = 1 to 3
        // this gives 25, 35, 55, 65, 85, 95, and the order in the list counts.
        const std::vector<double> aliases = {30 - f, 30 + f, 60 - f, 60 + f, 90 - f, 90 + f};
        ASSERT_EQ(result.possibleFrequencies.size(), aliases.size());
        for (size_t i = 0; i < aliases.size(); ++i)
            EXPECT_NEAR(result.possibleFrequencies[i], aliases[i], 1e-9);
    }
}

// Both frame numbers are included, so 0 to 62 is 63 frames and 10 to 73 is 64, the fewest
// accepted. At 640 x 480 the area is 200 pixels wide with the point at its centre: y = 380 ends
// exactly at 480, y = 381 one pixel past it.
TEST(FrequencyDetectionTest, PreChecksInTheirOrder) {
    struct Case {
        const char* name;
        int first, last, width, height, x, y;
        int32_t status; // kDetectionNotRun: the detection stays on
    };
    const std::vector<Case> cases = {
        {"63 frames", 0, 62, 640, 480, 320, 240, kDetectionLowFrameCount},
        {"64 frames", 10, 73, 640, 480, 320, 240, kDetectionNotRun},
        {"63 frames and a small frame: the count first", 0, 62, 320, 180, 160, 90, kDetectionLowFrameCount},
        {"320 x 180", 0, 99, 320, 180, 160, 90, kDetectionLowResolution},
        {"50 pixels from the left edge", 0, 99, 640, 480, 50, 240, kDetectionAreaOutside},
        {"100 pixels from the left edge", 0, 99, 640, 480, 100, 240, kDetectionNotRun},
        {"past the bottom", 0, 99, 640, 480, 320, 381, kDetectionAreaOutside},
        {"at the bottom", 0, 99, 640, 480, 320, 380, kDetectionNotRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrequencyResult result;
        // Old results go in, so that a refusal is seen to wipe them. Where the check passes, only
        // the status is compared.
        result.mainFrequency = 7;
        result.possibleFrequencies = {1};
        const bool on = PreCheckDetection(result, c.first, c.last, c.width, c.height, c.x, c.y);
        EXPECT_EQ(on, c.status == kDetectionNotRun);
        EXPECT_EQ(result.detectionStatus, c.status);
        if (!on) {
            EXPECT_EQ(result.mainFrequency, DBL_MAX);
            EXPECT_TRUE(result.possibleFrequencies.empty());
        }
    }
}

TEST(FrequencyDetectionTest, AreaSideAndBlockGrid) {
    EXPECT_EQ(DetectionAreaSide(1920, 1080), 200);
    EXPECT_EQ(DetectionAreaSide(3840, 2160), 400);
    EXPECT_EQ(DetectionAreaSide(640, 480), 200);
    struct Case {
        int width, height;
        size_t rows, cols;
    };
    for (const Case& c : {Case{1920, 1080, 10, 10}, Case{3840, 2160, 20, 20}}) {
        SCOPED_TRACE(c.width);
        // Each pixel's blue is its column, its green its row, its red 7.
        cv::Mat frame(c.height, c.width, CV_32FC3);
        // With a ramp as the picture, a block's mean tells where the block lies: 20 neighbouring
        // columns starting at x average x + (0 + 19) / 2 = x + 9.5. A block shifted by one pixel
        // would be off by 1.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                frame.at<cv::Vec3f>(y, x) = cv::Vec3f(float(x), float(y), 7.f);
        const cv::Rect area = DetectionArea(c.width, c.height, c.width / 2, c.height / 2);
        std::vector<BlockGrid> grids;
        CollectBlockMeans(frame, area, c.width, c.height, grids);
        ASSERT_EQ(grids.size(), 1u);
        const BlockGrid& g = grids.front();
        ASSERT_EQ(g.size(), c.rows);
        for (size_t r = 0; r < g.size(); ++r) {
            ASSERT_EQ(g[r].size(), c.cols);
            for (size_t b = 0; b < g[r].size(); ++b) {
                EXPECT_DOUBLE_EQ(g[r][b][0], area.x + 20.0 * double(b) + 9.5);
                EXPECT_DOUBLE_EQ(g[r][b][1], area.y + 20.0 * double(r) + 9.5);
                EXPECT_DOUBLE_EQ(g[r][b][2], 7.0);
                EXPECT_EQ(g[r][b][3], 0.0);
            }
        }
    }
    // Rows stop at the frame's lower edge and blocks at its right edge.
    cv::Mat small(230, 250, CV_32FC3, cv::Scalar(1, 2, 3));
    std::vector<BlockGrid> grids;
    // From (100, 100) the frame leaves 150 columns and 130 rows. That is 7 blocks of 20 across and
    // 6 down; the 10 pixels left over in each direction make no block.
    CollectBlockMeans(small, cv::Rect(100, 100, 200, 200), 250, 230, grids);
    ASSERT_EQ(grids.front().size(), 6u);
    EXPECT_EQ(grids.front().front().size(), 7u);
}

} // namespace
