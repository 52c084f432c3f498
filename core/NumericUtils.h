#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>

#include <cstdint>

// Numeric and geometry helpers shared by painters, cursors, data providers and alarms.
// DBL_MAX marks "no value": the angle and polar/cartesian functions pass it through.

// Rounding, halves away from zero. RoundToInt saturates outside the int range (DBL_MAX
// gives INT_MAX) and gives 0 for NaN.
int RoundToInt(double x);
double RoundHalfAway(double x);
// Truncated toward zero, saturating and NaN as RoundToInt does.
int TruncToInt(double x);

// Angles in degrees. Folded into [0, 360) and [-180, 180); DBL_MAX or more gives DBL_MAX.
// The fold of any angle; NormalizeAngle360 is inline for the common angle already in range,
// which folds to itself (it runs once a stored spectrum line).
double FoldAngleInto360(double a);
inline double NormalizeAngle360(double a) {
    return a >= 0.0 && a < 360.0 ? a : FoldAngleInto360(a);
}
// The same fold but a full turn stays 360: clock angles count the top position as 360.
inline double NormalizeAngle360Keeping360(double a) {
    return a >= 0.0 && a <= 360.0 ? a : NormalizeAngle360(a);
}
double NormalizeAngle180(double a);
// Folded to radians in [0, 2π]; a negative multiple of 360 gives 2π.
double DegToRadNormalized(double a);
double VectorAngleDeg(double x, double y);
// Phase and angle in degrees; a DBL_MAX input gives DBL_MAX for both outputs.
void PolarToCartesian(double amplitude, double phase, double& x, double& y);
void CartesianToPolar(double x, double y, double& magnitude, double& angle);
// The pair (u, v) with -a = u sin β + v cos β and -c = u sin δ + v cos δ, for the
// directions β and δ in degrees; u = a and v = c when the directions are parallel.
void ResolveTwoDirections(double a, double direction1, double c, double direction2, double& u, double& v);

// A usable non-negative number: x >= 0 and not the no-value marker DBL_MAX (NaN fails).
bool IsValidNonNegative(double x);

// Distances and geometry.
int PointDistance(const QPoint& p1, const QPoint& p2); // truncated
double PointDistanceF(const QPoint& p1, const QPoint& p2);
double PointDistanceDbl(double x1, double y1, double x2, double y2);
double PointDistanceDblPt(const QPointF& p1, const QPointF& p2);
double Magnitude(double a, double b);
double Midpoint(double a, double b);
double Square(double x);
float AbsF(float x);
// Radius of the circle through three points; infinite or NaN when they are collinear.
double CircumRadius(const QPointF& p1, const QPointF& p2, const QPointF& p3);

// Statistics over values[first..last] (inclusive) of float arrays. The range functions
// return false with their outputs 0 when the array is missing or the range is empty.
// Ranges partly outside the array are clipped; false when both ends lie on one side of it.
bool SumOfSquares(const float* values, int count, int first, int last, float& sum);
// A last outside the array means the last value, a negative first the first one.
bool RmsOfRange(const float* values, int count, int first, int last, float& rms);
// √(sum of squares / divisor), with the range rules of SumOfSquares.
bool RmsOfRangeWithDivisor(const float* values, int count, int first, int last, float divisor, float& rms);
// These refuse a negative first; last is cut to the array.
bool FloatRangeMax(const float* values, int count, int first, int last, float& max);
bool FloatRangeMinMax(const float* values, int count, int first, int last, float& min, float& max);
// The extreme of larger magnitude, with its sign (the maximum on a tie).
bool FloatRangePeak(const float* values, int count, int first, int last, float& peak);
// Peak to peak.
bool FloatRangeSpan(const float* values, int count, int first, int last, float& span);
// False when the array is missing or empty, or holds only -DBL_MAX (DBL_MAX for the minimum).
bool DoubleArrayMax(const double* values, int count, double& max);
bool DoubleArrayMin(const double* values, int count, double& min);

// Peaks in a spectrum. Kind 2, 3, 4: a strict peak of 3, 5, 7 points centred on n.
bool IsPeakOfWidth(const float* values, int count, int n, int kind);
// The widest strict peak at n: 4 (seven points), 3 (five), 2 (three) or 0.
int PeakOrder(const float* values, int count, int n);
// RMS over the peak lines at a frequency, the peak taken at the line nearest to it (or
// the higher of the two neighbouring lines).
bool PeakRmsAtFrequency(const float* values, int count, double frequency, double lineSpacing,
                        double startFrequency, float divisor, float& rms);

// Integration and differentiation of a spectrum in the frequency domain.
// Order 1, 2, -1, -2 gives kind 1, 2, 3, 4; anything else 0.
int AngularScalingKind(int order);
// Kind 1: ÷ω, 2: ÷ω², 3: ×ω, 4: ×ω² per line; lines with ω ≤ 0 become 0 when integrating.
void ScaleByAngularFrequency(double startFrequency, double lineSpacing, int kind, int count, float* values);

// Bits and powers of two (bit numbers taken mod 32).
bool TestBit(uint32_t value, int bit);
void SetMaskBit(uint32_t& mask, int bit, bool on);
bool IsPowerOfTwo(int64_t n);
// The smallest power of two not below x; 1 for x ≤ 0.
double NextPowerOfTwo(double x);
// a·1000000 + b·10000 + c·100 + d: a four-part version as one comparable number.
int PackVersionNumber(int a, int b, int c, int d);

// Narrowing that keeps the no-value marker: ±DBL_MAX gives ±FLT_MAX, magnitudes below
// FLT_MIN give 0.
float DoubleToFloatSafe(double x);
// The way back: ±FLT_MAX gives ±DBL_MAX and ±FLT_MIN gives ±DBL_MIN.
double WidenFloatLimits(float x);
// Equal within units × DBL_EPSILON relative, or closer than DBL_MIN.
bool AlmostEqual(double a, double b, int units);
// |a - b| below |a + b| x DBL_EPSILON x factor, or below DBL_MIN.
inline bool NearlyEqual(double a, double b, int factor) {
    return AlmostEqual(a, b, factor);
}

// A new GUID as 36 lower-case hexadecimal characters in groups 8-4-4-4-12, no braces.
QString CreateGuidString();
// Replaces the source of CreateGuidString (empty: random GUIDs again), for a build tool whose
// output must be the same on every run. Set it before any other thread runs.
void SetGuidSource(std::function<QString()> source);
