#pragma once

// Test videos made by the test: frames drawn with OpenCV, piped as raw BGR into the system's
// ffmpeg, which picks the container by the extension. No ffmpeg is a failure, never a skip.
#include "tools/gui/tremory/CompTremoryAction.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <numbers>

namespace tremorytest {

inline QString FfmpegProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

inline bool WriteClip(const QString& path, int width, int height, double fps, int frames,
                      const std::function<cv::Mat(int)>& draw) {
    const QString ffmpeg = FfmpegProgram();
    if (ffmpeg.isEmpty()) {
        ADD_FAILURE() << "ffmpeg is missing: scripts/install-deps.sh installs it";
        return false;
    }
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(ffmpeg, {"-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                     QStringLiteral("%1x%2").arg(width).arg(height), "-r", QString::number(fps), "-i",
                     "pipe:0", "-c:v", "mpeg4", "-q:v", "2", path});
    if (!p.waitForStarted(30000))
        return false;
    for (int i = 0; i < frames; ++i) {
        const cv::Mat frame = draw(i);
        if (frame.type() != CV_8UC3 || frame.cols != width || frame.rows != height)
            return false;
        p.write(reinterpret_cast<const char*>(frame.data), qint64(frame.total() * frame.elemSize()));
        while (p.bytesToWrite() > (1 << 20))
            p.waitForBytesWritten(30000);
    }
    p.closeWriteChannel();
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 400 x 300: a white disc on black moving +-4 pixels horizontally at 5 Hz (30 fps).
inline cv::Mat VibrationFrame(int i) {
    cv::Mat f(300, 400, CV_8UC3, cv::Scalar::all(0));
    const double x = 200 + 4 * std::sin(2 * std::numbers::pi * 5.0 * i / 30.0);
    cv::circle(f, cv::Point(int(std::lround(x * 16)), 150 * 16), 50 * 16, cv::Scalar::all(255), cv::FILLED,
               cv::LINE_AA, 4);
    return f;
}
inline const cv::Point kDiscRightEdge{250, 150};

// Frame i carries i in binary as eight 16 x 16 blocks, white for 1, read from the green channel.
inline cv::Mat NumberedFrame(int i, int width = 320, int height = 240) {
    cv::Mat f(height, width, CV_8UC3, cv::Scalar(40, 40, 40));
    for (int bit = 0; bit < 8; ++bit)
        if (i & (1 << bit))
            f(cv::Rect(16 + bit * 32, 16, 16, 16)).setTo(cv::Scalar::all(255));
    return f;
}
inline int FrameNumber(const cv::Mat& frame) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (frame.at<cv::Vec3b>(24, 24 + bit * 32)[1] > 128)
            n |= 1 << bit;
    return n;
}

// A still scene of smooth shades.
inline cv::Mat StillFrame(int, int width = 320, int height = 240) {
    cv::Mat f(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uchar(40 + x / 2), uchar(40 + y * 2 / 3), uchar(60 + (x + y) / 4));
    return f;
}

// Every frame of a video, read through the module.
inline std::vector<cv::Mat> ReadAllFrames(const QString& path, double* fps = nullptr) {
    QString error;
    std::unique_ptr<IVideoReader> reader = CreateVideoReader(error);
    std::vector<cv::Mat> frames;
    if (!reader || !reader->Open(path.toStdString(), kVideoApiFfmpeg))
        return frames;
    if (fps)
        *fps = reader->Get(kCapFps);
    cv::Mat f;
    while (reader->Read(f))
        frames.push_back(f.clone());
    return frames;
}

// The demonstration video as the build makes it: 300 frames of 640 x 480 at 30 fps, whose
// bolt pattern vibrates at 7.5 Hz (the line of 299 frames after the reference: 7.525 Hz).
inline void ExpectDemoVideo(const QString& demo, const QString& output) {
    double fps = 0;
    const std::vector<cv::Mat> frames = ReadAllFrames(demo, &fps);
    ASSERT_EQ(frames.size(), 300u);
    EXPECT_EQ(frames.front().cols, 640);
    EXPECT_EQ(frames.front().rows, 480);
    EXPECT_EQ(fps, 30);

    CompTremoryAction a;
    a.params.inputPath = demo.toStdString();
    a.params.outputPath = output.toStdString();
    a.params.firstFrame = 0;
    a.params.lastFrame = 299;
    a.params.detectFrequency = true;
    a.params.detectPoint = cv::Point(320, 240); // the bolt pattern
    a.Run(nullptr);
    EXPECT_TRUE(a.succeeded) << a.errorText;
    EXPECT_EQ(a.detectionStatus, Tremory::kDetectionFound);
    EXPECT_NEAR(a.mainFrequency, 7.5, 0.05);
}

// The codec name ffprobe reports for the first video stream.
inline QString ProbeCodec(const QString& path) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
            {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name", "-of",
             "default=nw=1:nk=1", path});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace tremorytest
