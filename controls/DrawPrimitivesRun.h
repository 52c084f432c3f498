#pragma once

#include "controls/AxisTransform.h"
#include "platform/ui/Dc.h"

#include <climits>
#include <cmath>
#include <vector>

// Private to the curve primitives: the pixel mapping they share and the run buffer that turns
// a MoveTo/LineTo chain into one polyline per run.
namespace drawprimitives {

// Qt's rasteriser works in 26.6 fixed point: coordinates beyond this stall it or draw garbage,
// while a point clamped here still lies outside any image.
constexpr int kPaintLimit = 1 << 22;

// A transformed value rounded half away from zero; outside the 32-bit range (NaN included)
// the smallest 32-bit integer.
inline int ToPixel(double value) {
    if (!(value >= double(INT_MIN) && value <= double(INT_MAX)))
        return INT_MIN;
    return int(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}
inline int MapPixel(const ITransform& transform, double value) {
    return ToPixel(transform.Transform(value));
}
inline int ClampPaint(int v) {
    return v < -kPaintLimit ? -kPaintLimit : (v > kPaintLimit ? kPaintLimit : v);
}
inline platform::ui::POINT PaintPoint(int x, int y) {
    return {ClampPaint(x), ClampPaint(y)};
}

// Collects the LineTos after a MoveTo and draws them with one Dc::Polyline when the next
// MoveTo comes or at Flush; the pixels are those of the LineTo chain. The buffer is the
// thread's own and keeps its capacity between calls, so a curve allocates nothing per point.
class PolylineRun {
public:
    explicit PolylineRun(platform::ui::Dc& dc);
    ~PolylineRun();
    PolylineRun(const PolylineRun&) = delete;
    PolylineRun& operator=(const PolylineRun&) = delete;

    void MoveTo(int x, int y) {
        Flush();
        m_points.push_back(PaintPoint(x, y));
    }
    // A run that starts without a MoveTo starts at the context's position.
    void LineTo(int x, int y) {
        if (m_points.empty())
            m_points.push_back(m_dc.GetCurrentPosition());
        m_points.push_back(PaintPoint(x, y));
    }
    // Draws what is collected; the context's position ends on the last point.
    void Flush();

private:
    platform::ui::Dc& m_dc;
    std::vector<platform::ui::POINT>& m_points;
};

// A buffer of the thread's own for the given slot, emptied, with room for at least n points.
std::vector<platform::ui::POINT>& ScratchPoints(int slot, size_t n);

} // namespace drawprimitives
