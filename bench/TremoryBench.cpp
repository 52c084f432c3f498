// The motion visualisation in mode 1 (grey, frames difference) on a 300-frame 640 x 480 clip,
// against a bare loop that reads the same frames through the video module, converts them to
// float and back and writes them (goal: at most 3; the amplification and the grey conversion
// cost about twice the bare loop). Also timed, without a goal: mode 1 with one stabilisation
// point.
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "core/PrivateTempDir.h"
#include "tools/gui/tremory/CompTremoryAction.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// 300 frames at 30 per second make a clip of 10 s.
constexpr int kWidth = 640, kHeight = 480, kFrames = 300;
constexpr double kFps = 30;

// Writes the test clip once. ok stays false on an early return and turns true after the last frame
// is written and the writer released.
struct ClipFixture {
    bool ok = false;
    PrivateTempDir dir{QStringLiteral("tremory-bench")};
    QString clip, output;
    ClipFixture() {
        if (!dir.IsValid())
            return;
        clip = dir.Path() + QStringLiteral("/clip.mp4");
        output = dir.Path() + QStringLiteral("/out.mp4");
        QString error;
        std::unique_ptr<IVideoWriter> writer = CreateVideoWriter(error);
        if (!writer ||
            !writer->Open(clip.toStdString(), VideoFourcc('M', 'P', '4', 'V'), kFps, kWidth, kHeight, true))
            return;
        // A textured bracket moving a few pixels at 7.5 Hz.
        for (int i = 0; i < kFrames; ++i) {
            cv::Mat f(kHeight, kWidth, CV_8UC3, cv::Scalar(60, 70, 80));
            // At 30 frames per second 7.5 Hz is a period of four frames, so dx runs 0, 3, 0, -3
            // and repeats. Bracket and holes share it and move as one body.
            const int dx = int(std::lround(3 * std::sin(2 * 3.14159265358979 * 7.5 * i / kFps)));
            cv::rectangle(f, cv::Rect(200 + dx, 140, 240, 200), cv::Scalar(180, 180, 190), cv::FILLED);
            for (int b = 0; b < 6; ++b)
                cv::circle(f, cv::Point(230 + dx + b * 36, 240), 10, cv::Scalar(30, 30, 30), cv::FILLED);
            writer->Write(f);
        }
        // Closes the clip before anyone reads it back.
        writer->Release();
        ok = true;
    }
};

// Times Run alone; removing the old output and setting the parameters happen before the clock
// starts.
double RunAction(ClipFixture& f, bool stabilise) {
    QFile::remove(f.output);
    CompTremoryAction action;
    action.params.inputPath = f.clip.toStdString();
    action.params.outputPath = f.output.toStdString();
    action.params.firstFrame = 0;
    // Frames count from 0, so the last one is 299.
    action.params.lastFrame = kFrames - 1;
    action.params.mode = 1;
    if (stabilise) {
        action.params.stabilise = true;
        // The point lies on the still background: the bracket starts at y = 140 and its left edge
        // comes no nearer than x = 197.
        action.params.stabPoints = {cv::Point(100, 100)};
    }
    const auto a = std::chrono::steady_clock::now();
    action.Run(nullptr);
    const auto b = std::chrono::steady_clock::now();
    if (!action.succeeded)
        std::printf("the run failed: %s\n", action.errorText.c_str());
    return benchtime::Seconds(a, b);
}

double Measured(ClipFixture& f) {
    return RunAction(f, false);
}

// The clock also covers creating and opening the reader and writer. The output has the clip's own
// codec, rate and size.
double Baseline(ClipFixture& f) {
    QFile::remove(f.output);
    const auto a = std::chrono::steady_clock::now();
    QString error;
    std::unique_ptr<IVideoReader> reader = CreateVideoReader(error);
    std::unique_ptr<IVideoWriter> writer = CreateVideoWriter(error);
    reader->Open(f.clip.toStdString(), kVideoApiFfmpeg);
    writer->Open(f.output.toStdString(), VideoFourcc('M', 'P', '4', 'V'), kFps, kWidth, kHeight, true);
    // Kept outside the loop so that OpenCV can reuse the buffers for frames of equal size and
    // type.
    cv::Mat frame, fl, eight;
    while (reader->Read(frame)) {
        // Every 8-bit value is exact in float, so the round trip costs time but leaves the picture
        // unchanged.
        frame.convertTo(fl, CV_32F);
        fl.convertTo(eight, CV_8U);
        writer->Write(eight);
    }
    // Released inside the clock, so finishing the output file is counted.
    reader->Release();
    writer->Release();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

void BM_TremoryMode1(benchmark::State& state) {
    static ClipFixture f;
    if (!benchtime::MedianRatio(state, f, Measured, Baseline, "TremoryBench mode 1", 3.0))
        return;
    // A single run after the ratio, printed for information and not part of it.
    const double stabilised = RunAction(f, true);
    std::printf("TremoryBench mode 1 with one stabilisation point: %.3f s\n", stabilised);
}
BENCHMARK(BM_TremoryMode1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
