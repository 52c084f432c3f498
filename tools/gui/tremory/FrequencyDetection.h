#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

// The dominant vibration frequency of a spot of a video: the brightness of 20 x 20 pixel
// blocks around the spot, per colour channel, sampled at the frame rate.
namespace Tremory {

// Per-channel means of one block: blue, green, red and a fourth that stays 0.
using BlockMean = std::array<double, 4>;
// One frame's block rows.
using BlockGrid = std::vector<std::vector<BlockMean>>;

enum DetectionStatus : int32_t {
    kDetectionNotRun = 0,
    kDetectionFound = 1,
    kDetectionLowFrameCount = 2,
    kDetectionPeakNotFound = 3,
    kDetectionLowResolution = 4,
    kDetectionAreaOutside = 5,
};

struct FrequencyResult {
    double mainFrequency = DBL_MAX; // DBL_MAX: none
    std::vector<double> possibleFrequencies;
    int32_t detectionStatus = kDetectionNotRun;
};

constexpr int kDetectionBlock = 20;
constexpr int kDetectionMinFrames = 64;

// The side of the square area: 200, or 200 per whole 1080 rows of a larger frame.
int DetectionAreaSide(int width, int height);

// The square of DetectionAreaSide centred on the point, in frame pixels.
cv::Rect DetectionArea(int width, int height, int pointX, int pointY);

// The checks before the run, in their order; false (status set, no frequency) when the
// detection is off for the run.
bool PreCheckDetection(FrequencyResult& result, int firstFrame, int lastFrame, int width, int height,
                       int pointX, int pointY);

// Appends the frame's grid of block means (the frame is 32-bit float, one to four channels).
void CollectBlockMeans(const cv::Mat& frame, const cv::Rect& area, int width, int height,
                       std::vector<BlockGrid>& grids);

// The result from all frames' grids at the frame rate.
void DetectFrequency(FrequencyResult& result, const std::vector<BlockGrid>& grids, double fps);

} // namespace Tremory
