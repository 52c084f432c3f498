#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <string>

// Reading and writing video, as the module orvex_video_io offers it (VideoIoLoader.h opens
// it). The module answers false wherever OpenCV throws. Nothing of Qt: the module links
// OpenCV alone.

class IVideoReader {
public:
    virtual ~IVideoReader() = default;
    // The path in UTF-8; the API preference as OpenCV numbers it (1900 for FFmpeg).
    virtual bool Open(const std::string& path, int apiPreference) = 0;
    virtual bool IsOpened() const = 0;
    // A capture property (cv::CAP_PROP_*); 0 when the source has none.
    virtual double Get(int property) const = 0;
    virtual bool Set(int property, double value) = 0;
    // The next frame; false at the end or on a failed read.
    virtual bool Read(cv::Mat& frame) = 0;
    virtual void Release() = 0;
};

class IVideoWriter {
public:
    virtual ~IVideoWriter() = default;
    virtual bool Open(const std::string& path, int fourcc, double fps, int width, int height,
                      bool isColor) = 0;
    virtual bool IsOpened() const = 0;
    virtual bool Write(const cv::Mat& frame) = 0;
    virtual void Release() = 0;
};

// The API preference of OpenCV's FFmpeg back end.
constexpr int kVideoApiFfmpeg = 1900;
// OpenCV's capture properties, by their numbers.
constexpr int kCapPosFrames = 1;
constexpr int kCapFrameWidth = 3;
constexpr int kCapFrameHeight = 4;
constexpr int kCapFps = 5;
constexpr int kCapFrameCount = 7;

constexpr int VideoFourcc(char a, char b, char c, char d) {
    return int(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
               uint32_t(uint8_t(d)) << 24);
}
