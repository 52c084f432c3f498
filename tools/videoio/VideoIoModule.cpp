// The video module: OpenCV's reader and writer behind the interfaces of VideoIo.h. Every
// OpenCV call is guarded; an exception becomes the call's failure and never leaves the module.
#include "tools/videoio/VideoIo.h"

#include <opencv2/videoio.hpp>

namespace {

// R is deduced from the failure argument, so false or 0.0 at the call site also fixes the return
// type. The call must return something that converts to R, which is why the wrappers of void
// functions end with "return true".
template <class F, class R> R Guarded(F call, R failure) {
    try {
        return call();
    } catch (const cv::Exception&) {
        return failure;
    }
}

class Reader final : public IVideoReader {
public:
    bool Open(const std::string& path, int apiPreference) override {
        return Guarded([&] { return m_capture.open(path, apiPreference); }, false);
    }
    bool IsOpened() const override {
        return Guarded([&] { return m_capture.isOpened(); }, false);
    }
    double Get(int property) const override {
        return Guarded([&] { return m_capture.get(property); }, 0.0);
    }
    bool Set(int property, double value) override {
        return Guarded([&] { return m_capture.set(property, value); }, false);
    }
    bool Read(cv::Mat& frame) override {
        // Both tests are needed: a read that reports success but leaves no pixels counts as the
        // end too. The order matters, since empty() must look at the frame just read.
        return Guarded([&] { return m_capture.read(frame) && !frame.empty(); }, false);
    }
    void Release() override {
        Guarded(
            [&] {
                m_capture.release();
                return true;
            },
            false);
    }

private:
    cv::VideoCapture m_capture;
};

class Writer final : public IVideoWriter {
public:
    bool Open(const std::string& path, int fourcc, double fps, int width, int height, bool isColor) override {
        return Guarded(
            [&] {
                // The back end is fixed here, while Reader::Open takes it from its caller.
                return m_writer.open(path, cv::CAP_FFMPEG, fourcc, fps, cv::Size(width, height), isColor);
            },
            false);
    }
    bool IsOpened() const override {
        return Guarded([&] { return m_writer.isOpened(); }, false);
    }
    bool Write(const cv::Mat& frame) override {
        return Guarded(
            [&] {
                // write() returns nothing, so true means only that OpenCV did not throw.
                m_writer.write(frame);
                return true;
            },
            false);
    }
    void Release() override {
        Guarded(
            [&] {
                m_writer.release();
                return true;
            },
            false);
    }

private:
    cv::VideoWriter m_writer;
};

} // namespace

// extern "C" keeps the name unmangled, so it can be looked up in the module by this text. The
// caller owns the object and can delete it through the interface's virtual destructor, but the
// module must stay loaded until then, as the object's code lives in it.
extern "C" __attribute__((visibility("default"))) IVideoReader* orvex_video_io_make_reader() {
    return new Reader;
}
extern "C" __attribute__((visibility("default"))) IVideoWriter* orvex_video_io_make_writer() {
    return new Writer;
}
