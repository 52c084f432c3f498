/*
 * Maps axis values to pixels along a straight line, and values to colours along a chain of such
 * lines. A CLinearTransform works out its line and the inverse once, in the constructor. A
 * CLinClrTransform runs three of them, one for each colour byte, and CColorTransform finds the
 * segment that holds a value and asks it for the colour. Until SetPalette has succeeded, a
 * CColorTransform answers white.
 */
#include "controls/AxisTransform.h"

#include "core/NumericUtils.h"

#include <cmath>

ITransform::~ITransform() = default;

IClrTransform::~IClrTransform() = default;

CLinearTransform::CLinearTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo) {
    // Either empty range would make one of the two divisions below divide by zero. With source
    // 5..5 and target 0..100 every value maps to 50 and every pixel back to 5.
    if (sourceFrom == sourceTo || targetFrom == targetTo) {
        m_slope = 0;
        m_offset = targetFrom + std::fabs(targetTo - targetFrom) * 0.5;
        m_inverseSlope = 0;
        m_inverseOffset = sourceFrom;
        return;
    }
    // Source 10..20 onto target 300..100 gives slope -20 and offset 500, so 15 maps to 200. The
    // inverse has slope -0.05 and offset 25, and takes 200 back to 15.
    m_slope = (targetTo - targetFrom) / (sourceTo - sourceFrom);
    m_offset = targetFrom - m_slope * sourceFrom;
    m_inverseSlope = (sourceTo - sourceFrom) / (targetTo - targetFrom);
    m_inverseOffset = sourceFrom - m_inverseSlope * targetFrom;
}

namespace {

// The channel's low 8 bits. The value is brought into the int64 range first, so that one far
// outside 0..255 converts defined; NaN gives 0, as the bits of the hardware conversion do.
COLORREF ChannelByte(double value) {
    const double rounded = RoundHalfAway(value);
    int64_t whole = 0;
    // As a double this literal is 2^63, the first value that no longer fits, hence >= and not >.
    if (rounded >= 9223372036854775807.0)
        whole = INT64_MAX;
    else if (rounded <= -9223372036854775808.0)
        whole = INT64_MIN;
    else if (rounded == rounded)
        whole = static_cast<int64_t>(rounded);
    // The bits wrap and are not clamped: 256 gives 0 and -1 gives 255.
    return COLORREF(static_cast<uint64_t>(whole) & 0xFF);
}

std::unique_ptr<CLinearTransform> ChannelTransform(double from, double to, COLORREF colorFrom,
                                                   COLORREF colorTo, int shift) {
    // Where both colours have the same byte, the target range is empty and the transform yields
    // that byte for every value.
    return std::make_unique<CLinearTransform>(from, to, double((colorFrom >> shift) & 0xFF),
                                              double((colorTo >> shift) & 0xFF));
}

} // namespace

CLinClrTransform::CLinClrTransform(double from, double to, COLORREF colorFrom, COLORREF colorTo)
    : m_red(ChannelTransform(from, to, colorFrom, colorTo, 0)),
      m_green(ChannelTransform(from, to, colorFrom, colorTo, 8)),
      m_blue(ChannelTransform(from, to, colorFrom, colorTo, 16)), m_from(from), m_to(to) {}

COLORREF CLinClrTransform::GetColor(double x) const {
    if (!m_red || !m_green || !m_blue)
        return kColorWhite;
    return ChannelByte(m_red->Transform(x)) | ChannelByte(m_green->Transform(x)) << 8 |
           ChannelByte(m_blue->Transform(x)) << 16;
}

int CLinClrTransform::LocateValue(double x) const {
    // A descending segment swaps the comparisons: from 10 to 0, the value 12 lies before it (-1)
    // and -3 beyond it (1).
    if (m_to > m_from) {
        if (x < m_from)
            return -1;
        if (x > m_to)
            return 1;
        return 0;
    }
    if (x > m_from)
        return -1;
    if (x < m_to)
        return 1;
    return 0;
}

CColorTransform::~CColorTransform() {
    DeleteSegments();
}

void CColorTransform::DeleteSegments() {
    m_segments.clear();
}

bool CColorTransform::SetPalette(std::vector<COLORREF> colors, double from, double to) {
    m_ready = 0;
    DeleteSegments();
    const size_t n = colors.size();
    if (n < 2)
        return false;
    // The last break point is `to` itself, so the scale ends on it without rounding drift.
    std::vector<double> breaks(n);
    // Three colours over 0..10 give the breaks 0, 5 and 10, and so two segments. Neighbours share
    // the very same double, which leaves no gap between them.
    for (size_t i = 0; i + 1 < n; ++i)
        breaks[i] = from + double(i) * (to - from) / double(n - 1);
    breaks[n - 1] = to;
    m_segments.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        m_segments.push_back(
            std::make_unique<CLinClrTransform>(breaks[i], breaks[i + 1], colors[i], colors[i + 1]));
    m_ready = 1;
    return true;
}

COLORREF CColorTransform::GetColor(double x) const {
    if (m_segments.empty() || !m_segments.front() || !m_segments.back())
        return kColorWhite;
    // Values outside the scale are settled by the two outer segments first. NaN passes both tests
    // and ends up in the first segment.
    const IClrTransform& first = *m_segments.front();
    if (first.LocateValue(x) < 0)
        return first.GetColorOfFrom();
    const IClrTransform& last = *m_segments.back();
    if (last.LocateValue(x) > 0)
        return last.GetColorOfTo();
    // A break point shared by two segments takes the earlier one's colour.
    for (const auto& segment : m_segments)
        if (segment && segment->LocateValue(x) == 0)
            return segment->GetColor(x);
    return kColorWhite;
}
