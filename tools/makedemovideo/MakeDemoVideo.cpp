// Makes the demonstration video of the vibration tool: 10 s at 30 fps, 640 x 480, a bracket
// with a bolt pattern vibrating +-3 pixels at 7.5 Hz, written as MPEG-4 Part 2.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 300;
constexpr double kFps = 30;

// The name the video is written under until it is known whole: beside the output, with the
// output's extension, which chooses the container.
std::string PartialPath(const std::string& output) {
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return output + ".partial";
    return output.substr(0, dot) + ".partial" + output.substr(dot);
}

// The writer tells no failed write: a full disk leaves a cut file that opens as no video, or
// one with frames missing. Only a file that reads back with every frame is the video.
bool ReadsBackWhole(const std::string& path) {
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return false;
    int frames = 0;
    cv::Mat frame;
    while (capture.read(frame) && !frame.empty() && frame.cols == kWidth && frame.rows == kHeight)
        ++frames;
    return frames == kFrames;
}

void WriteFrames(cv::VideoWriter& writer) {
    constexpr double kHz = 7.5, kAmplitude = 3;
    for (int i = 0; i < kFrames; ++i) {
        cv::Mat f(kHeight, kWidth, CV_8UC3, cv::Scalar(70, 80, 90));
        // The wall the bracket is bolted to, still: a stable reference for the stabiliser.
        for (int x = 0; x < kWidth; x += 40)
            cv::line(f, cv::Point(x, 0), cv::Point(x, kHeight), cv::Scalar(60, 68, 76), 2);
        const double dx = kAmplitude * std::sin(2 * std::numbers::pi * kHz * i / kFps);
        const int shift = 16; // drawn in sixteenths of a pixel
        auto at = [&](double x, double y) {
            return cv::Point(int(std::lround((x + dx) * (1 << 4))), int(std::lround(y * (1 << 4))));
        };
        // The bracket: a plate with a flange, and a pattern of bolts.
        cv::rectangle(f, at(220, 140), at(420, 340), cv::Scalar(170, 175, 185), cv::FILLED, cv::LINE_AA, 4);
        cv::rectangle(f, at(200, 320), at(440, 350), cv::Scalar(140, 145, 150), cv::FILLED, cv::LINE_AA, 4);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) {
                const cv::Point c = at(260 + col * 60, 190 + row * 90);
                cv::circle(f, c, 14 * shift, cv::Scalar(40, 40, 45), cv::FILLED, cv::LINE_AA, 4);
                cv::circle(f, c, 6 * shift, cv::Scalar(210, 210, 215), cv::FILLED, cv::LINE_AA, 4);
            }
        writer.write(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.mp4>\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string partial = PartialPath(output);
    std::remove(partial.c_str());
    bool whole = false;
    try {
        cv::VideoWriter writer(partial, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'P', '4', 'V'), kFps,
                               cv::Size(kWidth, kHeight), true);
        if (writer.isOpened()) {
            WriteFrames(writer);
            writer.release();
            whole = ReadsBackWhole(partial);
        }
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // Renamed over the output only when whole, so that a failed run never leaves a cut video
    // for the build to take as made.
    if (!whole || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
