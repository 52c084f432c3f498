#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// Calms a shaky video: one to four points of the first frame are found again in every frame by
// block matching (whole pixels, then tenths on an enlarged copy), and the frame is warped so
// that they return to where they were, then zoomed so that the warp's black borders fall out.
class TremoryStabiliser {
public:
    static constexpr int kMaxPoints = 4;

    std::vector<cv::Point> points;
    int templateSide = 20;  // A
    float subPixel = 10.0f; // S
    int zoomWidth = 0;
    int zoomHeight = 0;
    bool cropActive = false;
    int windowSide = 30; // B
    int searchRange = 8; // C
    int width = 0;       // output size of the run
    int height = 0;

    // A, B and C for the frame height: k = 1 up to 1080 rows, else height / 1080.
    void ScaleForHeight(int frameHeight);
    // The centre part kept by the zoom for the output size, with C.
    void SetZoomForOutput(int outputWidth, int outputHeight);

    void Reset();
    // The points moved inward where their windows would leave the frame; false for none or
    // more than kMaxPoints points.
    bool Init(const cv::Mat& reference, const std::vector<cv::Point>& stabPoints);
    // The stabilised frame (32-bit float, the input's size); the loop index grows by one a call.
    cv::Mat StabiliseFrame(const cv::Mat& frame, int loopIndex);

    // The tracked position of point i in frame n (after StabiliseFrame of frame n).
    cv::Point2f TrackedPosition(size_t point, size_t frame) const;
    // The coarse indices (row, column) of point i in frame n.
    cv::Point CoarseIndex(size_t point, size_t frame) const;
    // The transform of the last frame: 3 x 3 (perspective) or 2 x 3 (affine); empty when the
    // frame was left unwarped.
    const cv::Mat& LastTransform() const { return m_LastTransform; }

private:
    // The frame's edge margin that keeps every window and patch inside it.
    int Margin() const;

    std::vector<int> m_WindowX, m_WindowY, m_TemplateX, m_TemplateY;
    std::vector<cv::Mat> m_RefWindows;
    std::vector<cv::Mat> m_Templates;
    // Per frame, per point.
    std::vector<std::vector<int>> m_CoarseRow, m_CoarseCol;
    std::vector<std::vector<float>> m_FineRow, m_FineCol, m_TrackedY, m_TrackedX;
    cv::Mat m_LastTransform;
};
