/*
 * Turns raw numbers into safe ones: angles folded, coordinates and distances computed, float
 * arrays summed and searched, spectra scaled and bits tested. The functions keep no state except
 * the GUID source, which SetGuidSource installs and CreateGuidString consults. Array functions
 * report failure by returning false, and the float range functions share their bounds rules
 * through SumOfSquares or ClipMinMaxRange. The peak path runs from a frequency to a line number,
 * through PeakOrder for the width, to an RMS over just those lines.
 */
#include "core/NumericUtils.h"

#include <QUuid>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// The range rules shared by the min/max family: false for a missing array, a negative
// first or an empty range; last is cut to the array.
bool ClipMinMaxRange(const float* values, int count, int first, int& last) {
    if (!values || first < 0)
        return false;
    if (last > count - 1)
        last = count - 1;
    // The cut last goes back to the caller, whose loop relies on it. This test also covers an
    // empty array (count 0 makes last -1) and a first beyond the end.
    return last >= first;
}

// A whole double as an int. Converting a value outside the int range is undefined, and
// the no-value marker DBL_MAX reaches painters' coordinates: such values saturate, NaN
// gives 0.
int ToIntSaturated(double whole) {
    if (std::isnan(whole))
        return 0;
    if (whole >= 2147483647.0)
        return INT_MAX;
    if (whole <= -2147483648.0)
        return INT_MIN;
    return int(whole);
}

} // namespace

int RoundToInt(double x) {
    return ToIntSaturated(RoundHalfAway(x));
}

int TruncToInt(double x) {
    return ToIntSaturated(std::trunc(x));
}

double RoundHalfAway(double x) {
    return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

double FoldAngleInto360(double a) {
    if (a >= DBL_MAX)
        return DBL_MAX;
    // fmod keeps the sign of the angle, so a negative remainder needs one more turn: -450 leaves
    // -90, which becomes 270.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative angle rounds to 360 there; callers index by the folded angle.
    return a >= 360.0 ? 0.0 : a;
}

double NormalizeAngle180(double a) {
    a = NormalizeAngle360(a);
    if (a >= DBL_MAX)
        return DBL_MAX;
    if (a >= 180.0)
        a -= 360.0;
    return a;
}

double DegToRadNormalized(double a) {
    if (a >= 360.0)
        a -= std::trunc(a / 360.0) * 360.0;
    if (a < 0) {
        const double b = a - 360.0;
        // Starting one turn lower and adding whole turns lands at or above zero: -90 gives b =
        // -450, trunc(2.25) = 2 turns, and so 270.
        a = b + std::trunc(1.0 - b / 360.0) * 360.0;
    }
    return a * kPi / 180.0;
}

double VectorAngleDeg(double x, double y) {
    return std::atan2(y, x) * kRadToDeg;
}

void PolarToCartesian(double amplitude, double phase, double& x, double& y) {
    if (amplitude >= DBL_MAX || phase >= DBL_MAX) {
        x = y = DBL_MAX;
        return;
    }
    x = amplitude * std::cos(phase * kDegToRad);
    y = amplitude * std::sin(phase * kDegToRad);
}

void CartesianToPolar(double x, double y, double& magnitude, double& angle) {
    if (x >= DBL_MAX || y >= DBL_MAX) {
        magnitude = angle = DBL_MAX;
        return;
    }
    magnitude = std::sqrt(x * x + y * y);
    angle = std::atan2(y, x) * kRadToDeg;
}

void ResolveTwoDirections(double a, double direction1, double c, double direction2, double& u, double& v) {
    const double beta = DegToRadNormalized(direction1);
    const double delta = DegToRadNormalized(direction2);
    // The sine of the angle between the directions is the determinant of the two equations, solved
    // below by Cramer's rule. The parallel test uses the degrees as given, where 10 and 190 differ
    // by exactly 180.
    const double s = std::sin(beta - delta);
    // Opposite directions too: the sine of 180 degrees in radians is about 1e-16, not 0, and
    // dividing by it would throw the point out to 1e16.
    if (s == 0 || std::fmod(std::fabs(direction1 - direction2), 180.0) == 0) {
        u = a;
        v = c;
        return;
    }
    u = (c * std::cos(beta) - a * std::cos(delta)) / s;
    v = (a * std::sin(delta) - c * std::sin(beta)) / s;
}

int PointDistance(const QPoint& p1, const QPoint& p2) {
    // Cuts the fraction, so (0,0) to (1,1) gives 1, and a distance too large for an int gives
    // INT_MAX.
    return TruncToInt(PointDistanceF(p1, p2));
}

double PointDistanceF(const QPoint& p1, const QPoint& p2) {
    // The squares of int differences take up to 64 bits each, their sum 65.
    const uint64_t dx = uint64_t(std::abs(int64_t(p2.x()) - p1.x()));
    // One operand is widened before the subtraction, because the difference of two ints can itself
    // overflow an int.
    const uint64_t dy = uint64_t(std::abs(int64_t(p2.y()) - p1.y()));
    const unsigned __int128 sum = static_cast<unsigned __int128>(dx * dx) + dy * dy;
    return std::sqrt(double(sum));
}

double PointDistanceDbl(double x1, double y1, double x2, double y2) {
    return Magnitude(x2 - x1, y2 - y1);
}

double PointDistanceDblPt(const QPointF& p1, const QPointF& p2) {
    return PointDistanceDbl(p1.x(), p1.y(), p2.x(), p2.y());
}

double Magnitude(double a, double b) {
    return std::sqrt(a * a + b * b);
}

double Midpoint(double a, double b) {
    return (a + b) * 0.5;
}

double Square(double x) {
    return x * x;
}

float AbsF(float x) {
    return std::fabs(x);
}

double CircumRadius(const QPointF& p1, const QPointF& p2, const QPointF& p3) {
    const double a = PointDistanceDblPt(p3, p2);
    const double b = PointDistanceDblPt(p1, p3);
    const double c = PointDistanceDblPt(p2, p1);
    // The root is four times the triangle's area by Heron's formula, and the radius is abc / (4 ·
    // area). Sides 3, 4, 5 give 60 / √576 = 2.5.
    return a * b * c / std::sqrt((b + c - a) * (a + b + c) * (c + a - b) * (a + b - c));
}

bool SumOfSquares(const float* values, int count, int first, int last, float& sum) {
    // Cleared before the checks, so a refused range leaves 0. A reversed range such as 5..3 is
    // refused too.
    sum = 0;
    if (!values || (first < 0 && last < 0) || (first >= count && last >= count))
        return false;
    if (last > count - 1)
        last = count - 1;
    if (first < 0)
        first = 0;
    if (last < first)
        return false;
    for (int i = first; i <= last; ++i)
        sum += values[i] * values[i];
    return true;
}

bool RmsOfRange(const float* values, int count, int first, int last, float& rms) {
    // The bounds are fixed here as well because SumOfSquares clips only its own copies, while the
    // divisor below counts points from these. With 10 values, -2..20 becomes 0..9 and divides by
    // 10, not 23.
    if (last < 0 || last >= count)
        last = count - 1;
    if (first < 0)
        first = 0;
    float sum = 0;
    const bool ok = SumOfSquares(values, count, first, last, sum);
    // An empty range would divide 0 by 0 or by a negative count.
    rms = ok ? std::sqrt(sum / float(last - first + 1)) : 0.0f;
    return ok;
}

// The divisor comes from the caller and does not follow the clipping of the range; it must be
// positive.
bool RmsOfRangeWithDivisor(const float* values, int count, int first, int last, float divisor, float& rms) {
    float sum = 0;
    const bool ok = SumOfSquares(values, count, first, last, sum);
    rms = ok ? std::sqrt(sum / divisor) : 0.0f;
    return ok;
}

bool FloatRangeMax(const float* values, int count, int first, int last, float& max) {
    max = 0;
    if (!ClipMinMaxRange(values, count, first, last))
        return false;
    max = values[first];
    for (int i = first + 1; i <= last; ++i)
        if (values[i] > max)
            max = values[i];
    return true;
}

bool FloatRangeMinMax(const float* values, int count, int first, int last, float& min, float& max) {
    min = max = 0;
    if (!ClipMinMaxRange(values, count, first, last))
        return false;
    min = max = values[first];
    for (int i = first + 1; i <= last; ++i) {
        if (values[i] < min)
            min = values[i];
        if (values[i] > max)
            max = values[i];
    }
    return true;
}

bool FloatRangePeak(const float* values, int count, int first, int last, float& peak) {
    float min = 0, max = 0;
    // On failure both extremes come back as 0, so the peak is 0 without a separate branch.
    const bool ok = FloatRangeMinMax(values, count, first, last, min, max);
    peak = std::fabs(min) > std::fabs(max) ? min : max;
    return ok;
}

bool FloatRangeSpan(const float* values, int count, int first, int last, float& span) {
    float min = 0, max = 0;
    const bool ok = FloatRangeMinMax(values, count, first, last, min, max);
    span = max - min;
    return ok;
}

bool DoubleArrayMax(const double* values, int count, double& max) {
    // Unlike the float range functions, this returns without touching max when there is no data.
    if (!values || count <= 0)
        return false;
    max = -DBL_MAX;
    for (int i = 0; i < count; ++i)
        if (values[i] > max)
            max = values[i];
    return max > -DBL_MAX;
}

bool DoubleArrayMin(const double* values, int count, double& min) {
    if (!values || count <= 0)
        return false;
    // Entries equal to the no-value marker never pass the comparison, so DBL_MAX, 4, 7 gives 4.
    min = DBL_MAX;
    for (int i = 0; i < count; ++i)
        if (values[i] < min)
            min = values[i];
    return min < DBL_MAX;
}

bool IsPeakOfWidth(const float* values, int count, int n, int kind) {
    if (!values || kind < 2 || kind > 4)
        return false;
    // Kind 3 looks 2 points to each side, and the whole width must fit inside the array.
    const int w = kind - 1;
    if (n - w < 0 || n + w >= count)
        return false;
    for (int i = n - w; i < n; ++i)
        if (!(values[i] < values[i + 1]))
            return false;
    for (int i = n; i < n + w; ++i)
        if (!(values[i] > values[i + 1]))
            return false;
    return true;
}

int PeakOrder(const float* values, int count, int n) {
    // A wide peak also passes the narrower tests, so the widest must be tried first.
    for (int kind = 4; kind >= 2; --kind)
        if (IsPeakOfWidth(values, count, n, kind))
            return kind;
    return 0;
}

bool PeakRmsAtFrequency(const float* values, int count, double frequency, double lineSpacing,
                        double startFrequency, float divisor, float& rms) {
    rms = 0;
    if (!(lineSpacing > 0) || !values)
        return false;
    const double position = (frequency - startFrequency) / lineSpacing;
    // Positions off the array find no peak; the check also keeps the integer conversion defined.
    if (!(position >= 0 && position < count))
        return false;
    const double whole = std::trunc(position);
    const double fraction = position - whole;
    const int f = int(whole);
    int line = f;
    if (fraction > 0.95) {
        line = f + 1;
    } else if (fraction >= 0.05) {
        if (f + 1 >= count)
            return false;
        line = values[f + 1] >= values[f] ? f + 1 : f;
    }
    const int order = PeakOrder(values, count, line);
    if (order < 2)
        return false;
    // Order 3 means 2 lines on each side, so five squares are summed.
    const int w = order - 1;
    return RmsOfRangeWithDivisor(values, count, line - w, line + w, divisor, rms);
}

int AngularScalingKind(int order) {
    switch (order) {
    case 1:
        return 1;
    case 2:
        return 2;
    case -1:
        return 3;
    case -2:
        return 4;
    default:
        // ScaleByAngularFrequency ignores kind 0, so an unsupported order leaves the spectrum
        // unchanged.
        return 0;
    }
}

void ScaleByAngularFrequency(double startFrequency, double lineSpacing, int kind, int count, float* values) {
    if (!values || kind < 1 || kind > 4)
        return;
    for (int i = 0; i < count; ++i) {
        // Computed from the index instead of by repeated addition, so rounding errors do not build
        // up along the spectrum.
        const double omega = kTwoPi * (startFrequency + i * lineSpacing);
        double v = values[i];
        switch (kind) {
        case 1:
            // A spectrum starting at 0 has ω = 0 on its first line, where the division would give
            // infinity or NaN.
            v = omega > 0 ? v / omega : 0.0;
            break;
        case 2:
            v = omega > 0 ? v / (omega * omega) : 0.0;
            break;
        case 3:
            v *= omega;
            break;
        case 4:
            v *= omega * omega;
            break;
        }
        values[i] = float(v);
    }
}

bool TestBit(uint32_t value, int bit) {
    // Shifting by 32 or more is undefined, hence the remainder; the unsigned cast makes bit -1
    // mean bit 31.
    return (value >> (unsigned(bit) % 32)) & 1u;
}

void SetMaskBit(uint32_t& mask, int bit, bool on) {
    const uint32_t m = 1u << (unsigned(bit) % 32);
    mask = on ? mask | m : mask & ~m;
}

bool IsPowerOfTwo(int64_t n) {
    // n & (n - 1) clears the lowest set bit: 8 leaves 0, 12 leaves 8. Testing n >= 1 first
    // excludes 0 and keeps n - 1 from overflowing.
    return n >= 1 && (n & (n - 1)) == 0;
}

double NextPowerOfTwo(double x) {
    if (x <= 0)
        return 1;
    // 5 gives 2^3 = 8 and 8 stays 8; below 1 the result is a fraction, as 0.3 gives 0.5.
    return std::exp2(std::ceil(std::log2(x)));
}

int PackVersionNumber(int a, int b, int c, int d) {
    // 2, 5, 13, 7 gives 2051307. The order of versions holds only while b, c and d stay within 0
    // to 99, and a above 2147 overflows.
    return a * 1000000 + b * 10000 + c * 100 + d;
}

float DoubleToFloatSafe(double x) {
    if (std::fabs(x) < FLT_MIN)
        return 0.0f;
    if (x == DBL_MAX)
        return FLT_MAX;
    if (x == -DBL_MAX)
        return -FLT_MAX;
    return float(x);
}

double WidenFloatLimits(float x) {
    // Plain widening would give about 3.4e38, which no longer matches the tests for DBL_MAX
    // elsewhere. The exact comparison works because DoubleToFloatSafe stores exactly FLT_MAX.
    if (x == FLT_MAX)
        return DBL_MAX;
    if (x == -FLT_MAX)
        return -DBL_MAX;
    if (x == FLT_MIN)
        return DBL_MIN;
    if (x == -FLT_MIN)
        return -DBL_MIN;
    return double(x);
}

bool AlmostEqual(double a, double b, int units) {
    const double diff = std::fabs(a - b);
    // |a + b| is about twice either value, so near 1 with 4 units the tolerance is about 1.8e-15.
    // Two zeros have tolerance 0 and count as equal only through the DBL_MIN test.
    return diff < std::fabs(a + b) * DBL_EPSILON * units || diff < DBL_MIN;
}

namespace {
std::function<QString()> g_guidSource;
} // namespace

void SetGuidSource(std::function<QString()> source) {
    g_guidSource = std::move(source);
}

QString CreateGuidString() {
    // The text of an installed source is returned as it is, without checking its form.
    if (g_guidSource)
        return g_guidSource();
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool IsValidNonNegative(double x) {
    if (x == DBL_MAX)
        return false;
    return x >= 0;
}
