/*
 * Follows up to four points of a reference frame through a video by comparing pixel blocks, and
 * warps each frame so that the points return to their first positions. ScaleForHeight sets the
 * block sizes, so it belongs before SetZoomForOutput, which reads the search range, and before
 * Init, which cuts the reference blocks. StabiliseFrame then needs loop index 0 first, because row
 * 0 of the per-frame tables is the zero position for later frames. A frame without a usable
 * transform stays unwarped.
 */
#include "tools/gui/tremory/TremoryStabiliser.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Above the largest sum of three channel means of 8-bit values: the first candidate wins.
constexpr double kStartError = 768.0;

// Mean absolute difference per pixel, summed over the channels. Being a mean, it does not grow
// with the block size, and channels the image lacks add 0, so grey frames work too.
double MatchError(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    const cv::Scalar mean = cv::mean(diff);
    return mean[0] + mean[1] + mean[2] + mean[3];
}

// Changes the type without scaling: an 8-bit 200 becomes 200.0, so errors stay in the units of
// kStartError.
cv::Mat ToFloat(const cv::Mat& frame) {
    cv::Mat f;
    frame.convertTo(f, CV_32F);
    return f;
}

// Reads the elements as double, so the matrix must be CV_64F, as those built in PointTransform
// are.
bool Finite(const cv::Mat& m) {
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            if (!std::isfinite(m.at<double>(r, c)))
                return false;
    return true;
}

// The transform that moves the source points onto the destination points; empty when OpenCV
// cannot form one (collinear or degenerate points) or it is not finite.
cv::Mat PointTransform(std::vector<cv::Point2f> src, std::vector<cv::Point2f> dst) {
    cv::Mat m;
    try {
        switch (src.size()) {
        case 4:
            m = cv::getPerspectiveTransform(src, dst);
            break;
        case 2: {
            // A third point a quarter turn from the second about the first: a similarity.
            auto third = [](const std::vector<cv::Point2f>& p) {
                return p[0] + cv::Point2f(-(p[1].y - p[0].y), p[1].x - p[0].x);
            };
            // Both sides get their third point by the same rule, so the fit can turn, scale and
            // shift but not shear: (0,0) and (10,0) add (0,10).
            src.push_back(third(src));
            dst.push_back(third(dst));
            m = cv::getAffineTransform(src, dst);
            break;
        }
        case 3:
            m = cv::getAffineTransform(src, dst);
            break;
        case 1:
            // One point gives a pure shift: tracked at (102,50) with its start at (100,50), it is
            // (-2,0).
            m = (cv::Mat_<double>(2, 3) << 1, 0, dst[0].x - src[0].x, 0, 1, dst[0].y - src[0].y);
            break;
        default:
            return {};
        }
    } catch (const cv::Exception&) {
        return {};
    }
    if (m.empty() || !Finite(m))
        return {};
    // A 2 x 3 matrix has no determinant, so its linear 2 x 2 part is tested. The warps invert the
    // matrix to find the source of an output pixel, which a nearly singular one does not allow.
    const double det = m.rows == 3 ? cv::determinant(m) : cv::determinant(m(cv::Rect(0, 0, 2, 2)));
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return {};
    return m;
}

} // namespace

void TremoryStabiliser::ScaleForHeight(int frameHeight) {
    // Whole-number division: 1440 rows still give k = 1, and 2160 give k = 2.
    const int k = frameHeight <= 1080 ? 1 : frameHeight / 1080;
    templateSide = 20 * k;
    windowSide = 30 * k;
    searchRange = 8 * k;
}

void TremoryStabiliser::SetZoomForOutput(int outputWidth, int outputHeight) {
    const double w = outputWidth;
    const double h = outputHeight;
    // The larger ratio serves both sides and so keeps the aspect ratio, apart from truncation. For
    // 1920 x 1080 and a range of 8, k is 1088 / 1080 and the kept part 1905 x 1072.
    const double k = std::max((w + searchRange) / w, (searchRange + h) / h);
    zoomWidth = int(w / k);
    zoomHeight = int(h / k);
}

// Drops the tracking data but keeps points and the settings. Until Init succeeds again,
// StabiliseFrame returns its frame unwarped.
void TremoryStabiliser::Reset() {
    m_WindowX.clear();
    m_WindowY.clear();
    m_TemplateX.clear();
    m_TemplateY.clear();
    m_RefWindows.clear();
    m_Templates.clear();
    m_CoarseRow.clear();
    m_CoarseCol.clear();
    m_FineRow.clear();
    m_FineCol.clear();
    m_TrackedY.clear();
    m_TrackedX.clear();
    m_LastTransform = cv::Mat();
}

// The fine patch can lie almost a whole search range away, since it follows the difference of two
// coarse indices, and has a one-pixel rim. The defaults give max(19, 19) = 19.
int TremoryStabiliser::Margin() const {
    return std::max(windowSide / 2 + searchRange / 2, templateSide / 2 + searchRange + 1);
}

bool TremoryStabiliser::Init(const cv::Mat& reference, const std::vector<cv::Point>& stabPoints) {
    Reset();
    if (stabPoints.empty() || stabPoints.size() > size_t(kMaxPoints))
        return false;
    const cv::Mat ref = ToFloat(reference);
    // Points too near the edge move inward, so that no window or patch leaves the frame.
    const int margin = Margin();
    // Smaller frames would make the lower clamp bound exceed the upper one; with a margin of 19
    // the least side is 39.
    if (ref.cols < 2 * margin + 1 || ref.rows < 2 * margin + 1)
        return false;
    points.clear();
    for (const cv::Point& p : stabPoints)
        points.emplace_back(std::clamp(p.x, margin, ref.cols - 1 - margin),
                            std::clamp(p.y, margin, ref.rows - 1 - margin));
    // The sides must stay the same from here to the last StabiliseFrame, since blocks of different
    // sizes cannot be compared.
    const int a = templateSide;
    const int b = windowSide;
    const int enlarged = int(float(a) * subPixel);
    for (const cv::Point& p : points) {
        m_WindowX.push_back(p.x - b / 2);
        m_WindowY.push_back(p.y - b / 2);
        m_TemplateX.push_back(p.x - a / 2);
        m_TemplateY.push_back(p.y - a / 2);
        m_RefWindows.push_back(ref(cv::Rect(p.x - b / 2, p.y - b / 2, b, b)).clone());
        cv::Mat t;
        cv::resize(ref(cv::Rect(p.x - a / 2, p.y - a / 2, a, a)), t, cv::Size(enlarged, enlarged), 0, 0,
                   cv::INTER_LINEAR);
        m_Templates.push_back(t);
    }
    return true;
}

cv::Mat TremoryStabiliser::StabiliseFrame(const cv::Mat& input, int loopIndex) {
    const cv::Mat frame = ToFloat(input);
    const size_t n = size_t(std::max(loopIndex, 0));
    const size_t count = points.size();
    const int a = templateSide;
    const int b = windowSide;
    const int c = searchRange;
    const int s = int(subPixel);
    for (auto* h : {&m_CoarseRow, &m_CoarseCol})
        h->resize(n + 1, std::vector<int>(count, 0));
    for (auto* h : {&m_FineRow, &m_FineCol, &m_TrackedY, &m_TrackedX})
        h->resize(n + 1, std::vector<float>(count, 0.f));
    if (count == 0 || m_RefWindows.size() != count)
        return frame;

    const cv::Rect inside(0, 0, frame.cols, frame.rows);
    std::vector<cv::Point2f> src, dst;
    for (size_t i = 0; i < count; ++i) {
        const cv::Point& p = points[i];
        // Coarse: C x C windows around the point.
        double best = kStartError;
        int bestR = 0, bestC = 0;
        for (int r = 0; r < c; ++r)
            for (int col = 0; col < c; ++col) {
                // Index c / 2 means no shift: for c = 8 the offsets run from -4 to 3.
                const cv::Rect w(p.x - b / 2 + col - c / 2, p.y - b / 2 + r - c / 2, b, b);
                if ((w & inside) != w)
                    continue;
                const double e = MatchError(frame(w), m_RefWindows[i]);
                if (e < best) {
                    best = e;
                    bestR = r;
                    bestC = col;
                }
            }
        m_CoarseRow[n][i] = bestR;
        m_CoarseCol[n][i] = bestC;
        // Measured against frame 0, which cancels the c / 2 offset; for frame 0 itself both
        // differences are 0.
        const int dr = bestR - m_CoarseRow[0][i];
        const int dc = bestC - m_CoarseCol[0][i];

        // Fine: tenths of a pixel on the enlarged patch.
        float fineR = 0, fineC = 0;
        // One extra pixel on each side lets the template slide by up to a pixel either way around
        // the coarse match.
        const cv::Rect patch(p.x - a / 2 + dc - 1, p.y - a / 2 + dr - 1, a + 2, a + 2);
        if ((patch & inside) == patch) {
            cv::Mat big;
            const int side = int(float(a + 2) * subPixel);
            cv::resize(frame(patch), big, cv::Size(side, side), 0, 0, cv::INTER_LINEAR);
            const int t = m_Templates[i].cols;
            double bestFine = kStartError;
            // With the defaults the 200-pixel template slides over a 220-pixel patch in 20 steps.
            // Step 10, a value of 1.0, is the centred position.
            for (int v = 0; v < 2 * s; ++v)
                for (int u = 0; u < 2 * s; ++u) {
                    if (u + t > big.cols || v + t > big.rows)
                        continue;
                    const double e = MatchError(big(cv::Rect(u, v, t, t)), m_Templates[i]);
                    if (e < bestFine) {
                        bestFine = e;
                        fineR = float(v) / subPixel;
                        fineC = float(u) / subPixel;
                    }
                }
        }
        m_FineRow[n][i] = fineR;
        m_FineCol[n][i] = fineC;
        // Coarse index 6 against 4 and fine value 1.3 against 1.0 put the point at p.x + 2.3.
        const float x = float(p.x) + float(dc) + (fineC - m_FineCol[0][i]);
        const float y = float(p.y) + float(dr) + (fineR - m_FineRow[0][i]);
        m_TrackedX[n][i] = x;
        m_TrackedY[n][i] = y;
        src.emplace_back(x, y);
        dst.emplace_back(m_TrackedX[0][i], m_TrackedY[0][i]);
    }

    cv::Mat eight;
    frame.convertTo(eight, CV_8U);
    // The warp needs an image of its own: it cannot work in place.
    cv::Mat warped;
    m_LastTransform = PointTransform(src, dst);
    if (m_LastTransform.empty()) {
        warped = eight;
    } else {
        if (m_LastTransform.rows == 3)
            cv::warpPerspective(eight, warped, m_LastTransform, eight.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, cv::Scalar::all(0));
        else
            cv::warpAffine(eight, warped, m_LastTransform, eight.size(), cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT, cv::Scalar::all(0));
    }
    // The zoom also needs the output size and SetZoomForOutput's result; without them the warped
    // frame keeps its black borders.
    if (cropActive || zoomWidth <= 0 || zoomHeight <= 0 || width <= 0 || height <= 0)
        return ToFloat(warped);
    const cv::Rect centre((width - zoomWidth) / 2, (height - zoomHeight) / 2, zoomWidth, zoomHeight);
    // The centre is worked out from the output size, so a smaller frame may not contain it and
    // then stays unzoomed.
    if ((centre & cv::Rect(0, 0, warped.cols, warped.rows)) != centre)
        return ToFloat(warped);
    cv::Mat zoomed;
    cv::resize(warped(centre), zoomed, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    return ToFloat(zoomed);
}

cv::Point2f TremoryStabiliser::TrackedPosition(size_t point, size_t frame) const {
    if (frame >= m_TrackedX.size() || point >= m_TrackedX[frame].size())
        return {};
    return {m_TrackedX[frame][point], m_TrackedY[frame][point]};
}

// The returned point holds the row in x and the column in y; an unknown point or frame gives
// (0,0).
cv::Point TremoryStabiliser::CoarseIndex(size_t point, size_t frame) const {
    if (frame >= m_CoarseRow.size() || point >= m_CoarseRow[frame].size())
        return {};
    return {m_CoarseRow[frame][point], m_CoarseCol[frame][point]};
}
