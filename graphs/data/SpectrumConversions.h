#pragma once

// The shared arithmetic of spectrum providers, cursors, reference spectra and reports:
// detection types (1 RMS, 2 peak, 3 peak-to-peak; 4 to 9 are left alone), units of the lines,
// the tolerance band of a reference, dB back to linear, and the largest line of a stored
// spectrum. Lines are floats at f0 + i x df (Hz); every float result is narrowed so that the
// no-value marker survives.
#include "core/k220/PhysicalUnit.h"
#include "model/cells/ValueArrayConversion.h" // GetDetectConversionFactor

#include <cstdint>
#include <vector>

class CCursorDynamic;
class CDataCell;

// In place; true when done or the types are equal, false (unchanged) for a type outside 1 to 3.
bool ConvertDetectionValue(double& value, int32_t from, int32_t to);

// The stored lines are RMS: type 2 scales by √2, type 3 by 2√2, 1 and 4 to 9 leave them.
// False for no array, no lines or a type outside 1 to 9.
bool ScaleSpectrumByDetection(float* values, int32_t count, int32_t type);
// The same for one value.
bool ScaleValueByDetection(double& value, int32_t type);
inline bool ApplyDetectionFactor(float* values, int32_t count, int32_t type) {
    return ScaleSpectrumByDetection(values, count, type);
}
inline bool ApplyDetectionFactor(double& value, int32_t type) {
    return ScaleValueByDetection(value, type);
}

// Each line becomes v x factor + offset, then is multiplied (derivations) or divided
// (integrations) by ω = 2πf once or twice; a line at ω ≤ 0 becomes 0 when ω is used. True
// for equal units; false for no lines, an undefined unit or units that are not related.
bool ConvertSpectrumUnit(float* values, int32_t count, double f0, double df, const k220::PhysicalUnit& from,
                         const k220::PhysicalUnit& to);
inline bool ConvertReferenceLines(float* values, int32_t count, double f0, double df,
                                  const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    return ConvertSpectrumUnit(values, count, f0, df, from, to);
}

// The lower and upper curves of a reference: the percentages of each line, widened by the
// frequency tolerance to the extremes of the neighbouring lines (floor(tolerance / df) lines
// before, one fewer after) when df does not exceed it. Both outputs must be empty on entry and
// receive count values; false, both left empty, on unusable input.
bool BuildToleranceBand(const float* values, int32_t count, double df, double f0, double lowerPercent,
                        double upperPercent, double toleranceHz, std::vector<float>& lower,
                        std::vector<float>& upper);
inline bool BuildToleranceCurves(const float* values, int32_t count, double df, double f0,
                                 double lowerPercent, double upperPercent, double toleranceHz,
                                 std::vector<float>& lower, std::vector<float>& upper) {
    return BuildToleranceBand(values, count, df, f0, lowerPercent, upperPercent, toleranceHz, lower, upper);
}

// Lines first to last (clamped into the array) become 10^(v / 20) x reference; false for no
// lines, an empty range or a reference of 0.
bool DbToLinearRange(float* values, int32_t count, int32_t first, int32_t last, float reference);
inline bool DbToLinear(float* values, int32_t count, int32_t first, int32_t last, float reference) {
    return DbToLinearRange(values, count, first, last, reference);
}

// The largest line of the cell's stored spectrum within [fromHz, toHz], in the amplitude unit,
// with its frequency in the frequency unit; the lowest frequency among equal values. False
// without a cell or record, for a bad range, units that do not convert or no line in range.
bool FindSpectrumMaximum(CDataCell* cell, int32_t recordId, double fromHz, double toHz,
                         const k220::PhysicalUnit& amplitudeUnit, double& amplitude,
                         const k220::PhysicalUnit& frequencyUnit, double& frequency);

// The cursor's sideband spacing read as a frequency: the spacing from the X unit into
// milliseconds, then 1000 / spacing Hz into the target unit. False without a cursor, for a
// spacing of 0 or a unit pair that does not convert.
bool SpacingToFrequency(const CCursorDynamic* cursor, const k220::PhysicalUnit& xUnit,
                        const k220::PhysicalUnit& targetUnit, double& frequency);
inline bool CursorRangeFrequency(const CCursorDynamic* cursor, const k220::PhysicalUnit& xUnit,
                                 const k220::PhysicalUnit& targetUnit, double& frequency) {
    return SpacingToFrequency(cursor, xUnit, targetUnit, frequency);
}
