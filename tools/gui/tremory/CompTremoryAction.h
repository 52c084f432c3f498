#pragma once

#include "core/ActionProgress.h"
#include "tools/gui/tremory/FrequencyDetection.h"

#include <QString>

#include <opencv2/core/mat.hpp>

#include <functional>
#include <string>
#include <vector>

// What the visualisation runs on: the input, the output, the frame range and the options.
struct TremoryParams {
    std::string inputPath; // UTF-8
    std::string outputPath;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    QString ffmpegPath;
    bool stabilise = false;
    std::vector<cv::Point> stabPoints;
    struct {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    } cropRect;
    bool detectFrequency = false;
    cv::Point detectPoint{-1, -1};
    // 1 grey / previous frame, 2 colour / previous frame, 3 grey / reference, 4 colour / reference
    int32_t mode = 1;

    bool IsCropActive() const { return cropRect.right != cropRect.left && cropRect.bottom != cropRect.top; }
};

// The images one frame's step works on, kept from frame to frame.
struct TremoryFrameState {
    cv::Mat reference; // R of the reference modes
    cv::Mat lastDiff;  // L of the reference modes
    cv::Mat previous;
};

// One frame's step: the difference by mode, amplified by its own absolute value and added to
// the frame (32-bit float, grey or colour). The first frame comes back as it is. The frame
// becomes the previous frame.
cv::Mat TremoryFrameStep(int mode, const cv::Mat& frame, TremoryFrameState& state);

// The same file: canonical paths where the files exist, cleaned absolute paths otherwise;
// case-sensitive, as the file names are.
QString ComparablePath(const QString& path);
bool IsSameFile(const QString& a, const QString& b);

// The output's folder and title with the suffix, and its extension.
QString MakeTempVideoPath(const QString& path, const QString& suffix);
// mp4 and avi only, as written.
bool CheckOutputExtension(const QString& path);

enum class FfmpegOutcome { Converted, NotRun, Failed, Cancelled };
// ffmpeg from the source to the destination as H.265 (libx265, crf 28), never through a
// shell. Runs only when the source exists and the destination does not; cancelled() is asked
// every 100 ms and ends the program, removing its partial destination. The exit code is -1
// when the program did not end by itself.
FfmpegOutcome ConvertWithFfmpeg(const QString& ffmpegPath, const QString& source, const QString& destination,
                                bool deleteSource, const std::function<bool()>& cancelled,
                                int* exitCode = nullptr);

// The visualisation of small motions: reads the input, stabilises, crops, amplifies the
// differences and writes the result, detecting the main vibration frequency on the way.
class CompTremoryAction : public IActionFunction {
public:
    TremoryParams params;

    double mainFrequency = 0;
    std::vector<double> possibleFrequencies;
    int32_t detectionStatus = 0;
    bool succeeded = true;
    std::string errorText;

    void Run(IActionProgressObj* progress) override;
    void SetError(const std::string& text);

    // The temporary video of the last run.
    const QString& GetTempPath() const { return m_TempPath; }

private:
    void RunSteps(IActionProgressObj* progress);
    QString m_TempPath;
};
