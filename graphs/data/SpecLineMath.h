#pragma once

// The arithmetic of the amplitude lines of a spectrum on plain arrays: positions to lines,
// values at positions and over ranges, speed harmonics, peaks and the rewrites of stored
// peaks. The lines are floats at first + i x step.
#include "model/cells/PackedSamples.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A position split into a line and the fraction towards the next line. (x - first) / step is
// clamped in double to -2 .. count + 1 before it becomes an int, so that an unbounded or
// default position (DBL_MAX) lands outside the lines instead of overflowing.
struct LinePosition {
    int32_t index = 0;
    double fraction = 0;
};
// False for a zero step or a position that is not a number.
bool SplitLinePosition(double x, double first, double step, int32_t count, LinePosition& pos);
// The nearest line (halves away from zero) under the same clamp; false as above.
bool NearestLineIndex(double x, double first, double step, int32_t count, int32_t& index);

// x rounded to a multiple of the spacing (halves away from zero) and kept inside [from, to];
// without a usable spacing x is only kept inside.
double SnapToLineSpacing(double x, double spacing, double from, double to);

// Below 0.05 the line, above 0.95 the next line, otherwise interpolated between the two;
// 0 outside the lines, for a zero step or without lines.
double LineValueAt(const float* values, int32_t count, double x, double first, double step);
// LineValueAt gives a value between two lines there, not a line's own.
bool IsLineValueInterpolated(int32_t count, double x, double first, double step);
// The value of the line nearest x; 0 outside the lines, for a zero step or without lines.
double NearestLineValue(const float* values, int32_t count, double x, double first, double step);
// The inclusive line range between two positions (swapped when reversed): the lower bound
// moves to the next line past a fraction of 0.05, the upper one past 0.95. False for a zero
// step or a position that is not a number; the bounds are not cut to the lines.
bool LineRangeBetween(double x1, double x2, double first, double step, int32_t count, int32_t& lo,
                      int32_t& hi);
// The largest value of lo..hi, hi cut to the last line; false for a negative lo or an empty
// range.
bool MaximumOfLines(const float* values, int32_t count, int32_t lo, int32_t hi, double& maximum);
// sqrt(sum of v^2 / noise bandwidth) over lo..hi cut to the lines. With dbReference set (the
// decibel axis) the values count as decibels of it: summed linear and the result in decibels
// again; a zero reference leaves them as they are. False for an empty range.
bool RmsOfLines(const float* values, int32_t count, int32_t lo, int32_t hi, double noiseBandwidth,
                bool decibel, double reference, double& rms);
// The level at a frequency: the line of g (the larger of two between 0.05 and 0.95), the
// half width of its peak (the smaller falling flank, 1 to 3 lines), and sqrt(sum of v^2 over
// it / noise bandwidth). False without a peak there, for a zero step or a window past an end.
bool GetPeakEnergyAt(const float* values, int32_t count, double g, double step, double first,
                     double noiseBandwidth, double& energy);
// sqrt of the sum of squared peak energies at k x f for k = from..to (a missing one adds 0).
double HarmonicLevelsTotal(const float* values, int32_t count, double f, double step, double first,
                           double noiseBandwidth, int from, int to);

// A peak: x in display units, y its amplitude.
using PeakPoint = std::pair<double, double>;
// The N highest peaks of the lines (a line no neighbour exceeds), by amplitude (descending)
// or in frequency order; false for N <= 0, a zero step or no lines.
bool FindLinePeaks(const float* values, int32_t count, double first, double step, int n, bool byAmplitude,
                   std::vector<PeakPoint>& peaks);
// A strict peak over two lines on each side at the nearest line of x.
bool IsStrictPeakAt(const float* values, int32_t count, double x, double first, double step);

// The request of the peak editor: width in lines, amplitude in the stored unit (RMS), noise
// spread (0 none), form 1 for a sideband profile and its profile value.
struct PeakEditParams {
    uint32_t width = 1;
    double amplitude = 0;
    double randomSpread = 0;
    int32_t sidebandProfile = 0;
    double profileValue = -1;
};
// Writes a peak of the shape at each listed line; lines outside are skipped. The noise is
// drawn from a generator seeded alike on every call.
void WriteSyntheticPeaks(std::vector<DynSample>& items, const std::vector<int32_t>& lines,
                         const PeakEditParams& shape);
// Scales the listed lines, each moved to its local peak first, by the paired factors.
void ScaleLinePeaks(std::vector<DynSample>& items, const std::vector<int32_t>& lines,
                    const std::vector<double>& factors);
// Bit 0 of the flags byte: cleared on every line unless keep, then set on the listed lines.
void SetLineMarks(std::vector<DynSample>& items, const std::vector<int32_t>& lines, bool keep);
// The five lines around the larger line of k x f / step, k = 2..harmonics, scaled by gain
// where two lines on both sides lie inside.
void ScaleHarmonicLines(std::vector<DynSample>& items, double f, double step, int harmonics, float gain,
                        float& minimum, float& maximum);

// The induction motor: poles 2 x floor(fL / f) unless the setting is positive and even, the
// slip frequency s = 2 fL / P - f and the pole-pass frequency P x s. Without poles (a speed
// above the line frequency) the slip counts as 0, so that only the line frequency is shown.
struct InductionMotorLines {
    int32_t poles = 0;
    double slip = 0;
    double polePass = 0;
};
InductionMotorLines ComputeInductionMotorLines(double lineHz, double speedHz, int32_t polesSetting);
