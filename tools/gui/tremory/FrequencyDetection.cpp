/*
 * Finds the strongest vibration frequency near a point of a video from how block brightness
 * changes over the frames. PreCheckDetection decides whether a run makes sense, CollectBlockMeans
 * is then called once per frame and appends one grid, and DetectFrequency reads all grids together
 * at the end. Each block and colour channel forms one time signal; their spectra are merged by
 * maximum, and the best line from 2 Hz upwards wins if it stands out. No state is kept here: the
 * caller owns the grids and must append them in frame order.
 */
#include "tools/gui/tremory/FrequencyDetection.h"

#include "core/SignalFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tremory {

namespace {

// Relative rounding noise of a single-precision spectrum of a few thousand samples.
constexpr double kSpectrumNoise = 1e-5;

// Clears the candidates as well, so a result object that is used again carries nothing over from
// an earlier run.
void NoFrequency(FrequencyResult& result, int32_t status) {
    result.mainFrequency = DBL_MAX;
    result.possibleFrequencies.clear();
    result.detectionStatus = status;
}

} // namespace

// The integer division steps in whole multiples: 2560 x 1440 still gives 200, 3840 x 2160 gives
// 400. The first test keeps the factor at 1 or more.
int DetectionAreaSide(int width, int height) {
    if (std::min(width, height) <= 1080)
        return 200;
    return 200 * (height / 1080);
}

// The square is not clipped to the frame; PreCheckDetection tests that it fits. Side 200 at point
// (500, 300) covers x 400 to 599 and y 200 to 399.
cv::Rect DetectionArea(int width, int height, int pointX, int pointY) {
    const int side = DetectionAreaSide(width, height);
    return {pointX - side / 2, pointY - side / 2, side, side};
}

// The first check that fails sets the status. On success the result is left untouched, so its
// status is still the caller's.
bool PreCheckDetection(FrequencyResult& result, int firstFrame, int lastFrame, int width, int height,
                       int pointX, int pointY) {
    int32_t status = kDetectionFound;
    const cv::Rect area = DetectionArea(width, height, pointX, pointY);
    // Both ends count: frames 10 to 73 are 64 frames and pass.
    if (lastFrame - firstFrame + 1 < kDetectionMinFrames)
        status = kDetectionLowFrameCount;
    else if (width < 200 || height < 200)
        status = kDetectionLowResolution;
    else if (area.x > width - area.width || area.y > height - area.height || area.x < 0 || area.y < 0)
        status = kDetectionAreaOutside;
    if (status == kDetectionFound)
        return true;
    NoFrequency(result, status);
    return false;
}

void CollectBlockMeans(const cv::Mat& input, const cv::Rect& area, int width, int height,
                       std::vector<BlockGrid>& grids) {
    cv::Mat frame = input;
    // The sums below read the pixels as float, so other depths are converted into a new matrix. A
    // float input is shared, not copied, and is only read.
    if (input.depth() != CV_32F)
        input.convertTo(frame, CV_32F);
    BlockGrid grid;
    // A fourth channel is skipped. A grey frame fills the first mean and leaves the others 0,
    // which adds no energy to the merged spectrum.
    const int channels = std::min(frame.channels(), 3);
    const int frameW = std::min(width, frame.cols);
    const int frameH = std::min(height, frame.rows);
    for (int dy = 0; dy < area.height && area.y + dy + kDetectionBlock <= frameH; dy += kDetectionBlock) {
        const int top = area.y + dy;
        if (top < 0)
            continue;
        std::vector<BlockMean> row;
        for (int left = area.x; left >= 0 && left + kDetectionBlock <= frameW; left += kDetectionBlock) {
            BlockMean mean{0, 0, 0, 0};
            for (int y = top; y < top + kDetectionBlock; ++y) {
                const float* line = frame.ptr<float>(y);
                for (int x = left; x < left + kDetectionBlock; ++x)
                    for (int c = 0; c < channels; ++c)
                        mean[size_t(c)] += line[x * frame.channels() + c];
            }
            for (int c = 0; c < channels; ++c)
                mean[size_t(c)] /= double(kDetectionBlock * kDetectionBlock);
            row.push_back(mean);
            // The block that reaches the right edge is the last of its row: with side 200 the
            // tenth block starts at 180 and ends the loop.
            if (left + kDetectionBlock >= area.x + area.width)
                break;
        }
        grid.push_back(std::move(row));
    }
    // A grid is appended even when no block fitted, so the index in the list stays the frame
    // number.
    grids.push_back(std::move(grid));
}

void DetectFrequency(FrequencyResult& result, const std::vector<BlockGrid>& grids, double fps) {
    const int n = int(grids.size());
    // The negated comparison also turns away a rate that is NaN.
    if (n == 0 || !(fps > 0)) {
        NoFrequency(result, kDetectionPeakNotFound);
        return;
    }
    // Every frame has the first frame's grid.
    const BlockGrid& shape = grids.front();
    std::vector<double> combined;
    std::vector<double> signal(static_cast<size_t>(n));
    for (size_t r = 0; r < shape.size(); ++r) {
        for (size_t b = 0; b < shape[r].size(); ++b) {
            for (size_t c = 0; c < 3; ++c) {
                for (int i = 0; i < n; ++i) {
                    const BlockGrid& g = grids[size_t(i)];
                    // A block that a later frame lacks counts as 0, which keeps the signal at n
                    // samples.
                    signal[size_t(i)] = r < g.size() && b < g[r].size() ? g[r][b][c] : 0.0;
                }
                double* lines = nullptr;
                int count = 0;
                double spacing = 0;
                if (!ComputeAmplitudeSpectrumDouble(signal.data(), n, 1.0, false, 1, lines, count, spacing)) {
                    std::free(lines);
                    continue;
                }
                if (combined.size() < size_t(count))
                    combined.resize(size_t(count), 0.0);
                // The spectrum is computed in single precision: lines at its rounding noise
                // beside the signal's strongest line are no energy. Else a signal without any
                // line above 2 Hz would "find" its largest rounding error.
                double strongest = 0;
                for (int k = 0; k < count; ++k)
                    strongest = std::max(strongest, lines[k]);
                const double noise = strongest * kSpectrumNoise;
                for (int k = 0; k < count; ++k)
                    if (lines[k] > noise)
                        combined[size_t(k)] = std::max(combined[size_t(k)], lines[k]);
                std::free(lines);
            }
        }
    }
    const int first = int(std::ceil(2.0 * n / fps));
    const int last = int(combined.size()) - 1;
    if (first > last) {
        NoFrequency(result, kDetectionPeakNotFound);
        return;
    }
    int best = first;
    double sum = 0;
    for (int k = first; k <= last; ++k) {
        sum += combined[size_t(k)];
        if (combined[size_t(k)] > combined[size_t(best)])
            best = k;
    }
    const double mean = sum / double(last - first + 1);
    // The peak must exceed three times the mean of the searched lines, itself included, so three
    // lines or fewer can't pass. An all-zero spectrum fails too.
    if (!(combined[size_t(best)] > 3.0 * mean)) {
        NoFrequency(result, kDetectionPeakNotFound);
        return;
    }
    const double f = best * fps / n;
    result.mainFrequency = f;
    // Sampling at fps can't tell f from its mirror images around multiples of fps. For 5 Hz at 30
    // fps these are 25, 35, 55, 65, 85 and 95 Hz.
    result.possibleFrequencies = {fps - f, fps + f, 2 * fps - f, 2 * fps + f, 3 * fps - f, 3 * fps + f};
    result.detectionStatus = kDetectionFound;
}

} // namespace Tremory
