/*
 * Converts spectrum lines and single values between detection types, units and scales, and
 * searches stored spectra for their largest line. The array functions work in place on floats,
 * compute in double where units or detection factors are involved, and narrow the result at the
 * end. Arguments are checked before anything is written, so a false return leaves the caller's
 * data as it was. The tolerance band is the exception to working in place: it fills two separate
 * curves through a sliding-window helper.
 */
#include "graphs/data/SpectrumConversions.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/data/Cursor.h"
#include "model/cells/DataCellBranches.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// DoubleToFloatSafe, with the plain narrowing kept where that is what it gives: a float of
// exponent 2 to 254 lies well inside [FLT_MIN, DBL_MAX). The test on its bits costs next to
// nothing, and nearly all lines of a spectrum pass it.
inline float NarrowLine(double x) {
    const float r = float(x);
    uint32_t bits;
    std::memcpy(&bits, &r, sizeof bits);
    // One unsigned comparison tests both ends of the range. Subtracting 0x01000000 takes 2 off the
    // exponent field, so exponents 0 and 1 wrap round to huge values, while 255 (infinity and NaN)
    // lands exactly on the limit 0x7E800000; these go to the full rule.
    return (bits & 0x7F800000u) - 0x01000000u < 0x7E800000u ? r : DoubleToFloatSafe(x);
}

// Types 4 to 9 are accepted although they have no factor, so callers can tell "nothing to scale"
// from an invalid type.
bool IsMeanDetection(int32_t type) {
    return type >= 1 && type <= 9;
}

// The factor of a stored RMS line for the type; 1 where the type leaves it.
double DetectionScale(int32_t type) {
    if (type == 2)
        return std::sqrt(2.0);
    if (type == 3)
        return 2.0 * std::sqrt(2.0);
    return 1.0;
}

// Order is a template argument so that the choice of formula is settled at compile time and not
// repeated for each line.
template <int Order>
void ApplyOmega(float* values, int32_t count, double f0, double df, double factor, double offset) {
    for (int32_t i = 0; i < count; ++i) {
        const double c = double(values[i]) * factor + offset;
        // The frequency is computed from the index and not summed up step by step, so rounding
        // errors do not accumulate along the spectrum.
        const double omega = kTwoPi * (f0 + double(i) * df);
        double r;
        // Order 0 is handled before the ω test, so a line at 0 Hz keeps its converted value. For
        // the other orders the test also prevents a division by zero.
        if constexpr (Order == 0)
            r = c;
        else if (omega <= 0)
            r = 0;
        else if constexpr (Order == -1)
            r = c * omega;
        else if constexpr (Order == -2)
            r = c * omega * omega;
        else if constexpr (Order == 1)
            r = c / omega;
        else
            r = c / (omega * omega);
        values[i] = NarrowLine(r);
    }
}

// Sliding extreme over the windows [i - n, i + n) clamped into the array; Better(a, b) keeps a.
template <class Better>
void WidenOverNeighbours(const std::vector<float>& in, int64_t n, std::vector<float>& out, Better better) {
    // Each index enters and leaves the queue at most once, so the cost grows with the line count
    // and not with the window width. n must be at least 1: the window then contains i itself and
    // the queue is never empty at front(). With n = 1 and the smaller value kept, {3, 1, 2}
    // becomes {3, 1, 1}.
    const int64_t count = int64_t(in.size());
    out.resize(in.size());
    std::deque<int64_t> best; // indices whose values keep getting less good from front to back
    int64_t next = 0;         // first index not yet in the window
    for (int64_t i = 0; i < count; ++i) {
        const int64_t end = std::min(count, i + n);
        for (; next < end; ++next) {
            // Of two equal values the newer one stays, since it remains in the window longer.
            while (!best.empty() && !better(in[size_t(best.back())], in[size_t(next)]))
                best.pop_back();
            best.push_back(next);
        }
        const int64_t begin = std::max<int64_t>(0, i - n);
        while (best.front() < begin)
            best.pop_front();
        out[size_t(i)] = in[size_t(best.front())];
    }
}

} // namespace

bool ConvertDetectionValue(double& value, int32_t from, int32_t to) {
    // Equal types succeed before the range check, so 7 to 7 is true while 7 to 1 is false.
    if (from == to)
        return true;
    if (from < 1 || from > 3 || to < 1 || to > 3)
        return false;
    const double root2 = std::sqrt(2.0);
    // Both types lie in 1 to 3 here, so the two digits name the pair uniquely: peak to
    // peak-to-peak is 23.
    switch (from * 10 + to) {
    case 12:
        value *= root2;
        break;
    case 13:
        value *= 2.0 * root2;
        break;
    case 21:
        value /= root2;
        break;
    case 23:
        value *= 2.0;
        break;
    case 31:
        value /= 2.0 * root2;
        break;
    default: // 32
        value /= 2.0;
        break;
    }
    return true;
}

bool ScaleSpectrumByDetection(float* values, int32_t count, int32_t type) {
    if (!values || count <= 0 || !IsMeanDetection(type))
        return false;
    if (type != 2 && type != 3)
        return true;
    // The scale is above √2, so a line of a non-zero exponent ends up from FLT_MIN to below
    // DBL_MAX, where the plain narrowing is DoubleToFloatSafe's; that test on the stored bits
    // costs next to nothing. Zero and subnormal lines take the full rule.
    const double scale = DetectionScale(type);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        const double x = double(values[i]) * scale;
        values[i] = (bits & 0x7F800000u) != 0 ? float(x) : DoubleToFloatSafe(x);
    }
    return true;
}

bool ScaleValueByDetection(double& value, int32_t type) {
    if (!IsMeanDetection(type))
        return false;
    value *= DetectionScale(type);
    return true;
}

bool ConvertSpectrumUnit(float* values, int32_t count, double f0, double df, const k220::PhysicalUnit& from,
                         const k220::PhysicalUnit& to) {
    if (!values || count <= 0)
        return false;
    if (k220::UnitsEqual(from, to))
        return true;
    if (k220::IsUnitUndefined(from) || k220::IsUnitUndefined(to))
        return false;
    double factor = 1;
    double offset = 0;
    int32_t order = 0;
    // The sign of the order gives the direction: negative multiplies by ω, positive divides by it,
    // and the size tells how often.
    if (!k220::GetUnitConversionWithIntegration(from, to, factor, offset, order))
        return false;
    switch (order) {
    case -2:
        ApplyOmega<-2>(values, count, f0, df, factor, offset);
        break;
    case -1:
        ApplyOmega<-1>(values, count, f0, df, factor, offset);
        break;
    case 1:
        ApplyOmega<1>(values, count, f0, df, factor, offset);
        break;
    case 2:
        ApplyOmega<2>(values, count, f0, df, factor, offset);
        break;
    default:
        ApplyOmega<0>(values, count, f0, df, factor, offset);
        break;
    }
    return true;
}

bool BuildToleranceBand(const float* values, int32_t count, double df, double f0, double lowerPercent,
                        double upperPercent, double toleranceHz, std::vector<float>& lower,
                        std::vector<float>& upper) {
    // Written as !(df > 0) so that a NaN step is refused too.
    if (!values || count <= 0 || !(df > 0) || f0 < 0 || lowerPercent < 0 || upperPercent < 0 ||
        toleranceHz < 0 || !lower.empty() || !upper.empty())
        return false;
    // With 80 and 120 percent a line of 10 gives 8 and 12.
    const float lowFactor = float(lowerPercent / 100.0);
    const float highFactor = float(upperPercent / 100.0);
    std::vector<float> low(static_cast<size_t>(count));
    std::vector<float> high(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        low[size_t(i)] = lowFactor * values[i];
        high[size_t(i)] = highFactor * values[i];
    }
    // The tolerance does not reach the next line, so the scaled curves are the result without
    // widening.
    if (df > toleranceHz) {
        lower = std::move(low);
        upper = std::move(high);
        return true;
    }
    // No window reaches beyond the array, whatever the tolerance.
    const int64_t n = int64_t(std::min(std::floor(toleranceHz / df), double(count)));
    WidenOverNeighbours(low, n, lower, [](float a, float b) { return a < b; });
    WidenOverNeighbours(high, n, upper, [](float a, float b) { return a > b; });
    return true;
}

bool DbToLinearRange(float* values, int32_t count, int32_t first, int32_t last, float reference) {
    if (!values || count <= 0 || reference == 0.0f)
        return false;
    // Clamping comes before the test, so a range wholly outside the array turns out empty and is
    // refused.
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (first > last)
        return false;
    // 20 dB with a reference of 2 becomes 10 x 2 = 20.
    for (int32_t i = first; i <= last; ++i)
        values[i] = std::pow(10.0f, values[i] / 20.0f) * reference;
    return true;
}

bool FindSpectrumMaximum(CDataCell* cell, int32_t recordId, double fromHz, double toHz,
                         const k220::PhysicalUnit& amplitudeUnit, double& amplitude,
                         const k220::PhysicalUnit& frequencyUnit, double& frequency) {
    if (!cell || recordId < 1 || fromHz > toHz || fromHz < 0)
        return false;
    double factor = 1;
    double offset = 0;
    // The unit pair is settled before the record is loaded, so a pair that does not convert costs
    // no database read.
    if (!k220::UnitsEqual(cell->GetUnit(), amplitudeUnit) &&
        !k220::GetUnitConversion(cell->GetUnit(), amplitudeUnit, factor, offset))
        return false;
    CDataCellDynamic* dynamic = cell->AsDynamic();
    DynRecordHeader header;
    std::vector<DynSample> lines;
    if (!dynamic || !dynamic->LoadDynRecord(recordId, header, lines))
        return false;
    const double f0 = header.Zoom;
    const double df = header.DataStep;
    bool found = false;
    double best = 0;
    double bestHz = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double hz = f0 + double(i) * df;
        if (hz < fromHz || hz > toHz)
            continue;
        const double value = factor * double(lines[i].value) + offset;
        // The first line in range is taken whatever its value, so a spectrum of negative values
        // still has a maximum. The strict comparison leaves the earlier line in place on a tie.
        if (!found || value > best) {
            found = true;
            best = value;
            bestHz = hz;
        }
    }
    // The frequency is converted while still in a local, so a failure here leaves both outputs
    // untouched.
    if (!found || !ConvertUnitValue(bestHz, k220::UnitHz, frequencyUnit))
        return false;
    amplitude = best;
    frequency = bestHz;
    return true;
}

bool SpacingToFrequency(const CCursorDynamic* cursor, const k220::PhysicalUnit& xUnit,
                        const k220::PhysicalUnit& targetUnit, double& frequency) {
    if (!cursor)
        return false;
    double spacingMs = cursor->GetSpacing();
    // Zero is tested again after the conversion because the result is the divisor below.
    if (spacingMs == 0 || !ConvertUnitValue(spacingMs, xUnit, k220::UnitMillisecond) || spacingMs == 0)
        return false;
    // A spacing of 20 ms reads as 50 Hz.
    double value = 1000.0 / spacingMs;
    if (!ConvertUnitValue(value, k220::UnitHz, targetUnit))
        return false;
    frequency = value;
    return true;
}
