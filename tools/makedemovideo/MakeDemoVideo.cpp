// Makes the demonstration video of the vibration tool: 10 s at 30 fps, 640 x 480, a bracket
// with a bolt pattern vibrating +-3 pixels at 7.5 Hz, written as MPEG-4 Part 2.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <cstdio>
#include <numbers>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.mp4>\n", argv[0]);
        return 2;
    }
    constexpr int kWidth = 640, kHeight = 480, kFrames = 300;
    constexpr double kFps = 30, kHz = 7.5, kAmplitude = 3;
    try {
        cv::VideoWriter writer(argv[1], cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'P', '4', 'V'), kFps,
                               cv::Size(kWidth, kHeight), true);
        if (!writer.isOpened()) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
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
            cv::rectangle(f, at(220, 140), at(420, 340), cv::Scalar(170, 175, 185), cv::FILLED, cv::LINE_AA,
                          4);
            cv::rectangle(f, at(200, 320), at(440, 350), cv::Scalar(140, 145, 150), cv::FILLED, cv::LINE_AA,
                          4);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) {
                    const cv::Point c = at(260 + col * 60, 190 + row * 90);
                    cv::circle(f, c, 14 * shift, cv::Scalar(40, 40, 45), cv::FILLED, cv::LINE_AA, 4);
                    cv::circle(f, c, 6 * shift, cv::Scalar(210, 210, 215), cv::FILLED, cv::LINE_AA, 4);
                }
            writer.write(f);
        }
        writer.release();
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
