#pragma once

#include "platform/ui/Dc.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

class CFont;
class CScale;
class ITransform;

// The ticks of a value axis and their number labels: a nice step found from the room a label
// needs, fixed steps, steps that divide the range, all labels of an axis with the same
// decimals in the user's separators. The tick operations add to the list they are given.

struct AxisTick {
    QString label;
    double value = 0;
    int pixel = 0; // the transformed value rounded half away from zero
};

constexpr std::array<double, 6> NiceSteps{1, 1.5, 2, 2.5, 4, 5};
constexpr std::array<double, 6> NiceStepsAlt{1, 1.8, 2, 4, 4.5, 9};
constexpr std::array<double, 10> NiceRangeValues{1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};

// For x > 0 the first table value times x's power of ten that is at least (above, without the
// flag) x, or ten times the power; for x < 0 minus the largest below |x|, or -0; for 0 the
// first table value (DBL_MAX for an empty table).
double NiceNumber(double x, std::span<const double> table, bool atLeast);
inline double NiceStep(double x, bool atLeast) {
    return NiceNumber(x, NiceSteps, atLeast);
}
bool IsWholeNumber(double x);
// The most decimals any tick's value needs by its magnitude, at least 1.
int TickDecimals(const std::vector<AxisTick>& ticks);
// The value with the decimals, grouped in thousands, in the user's separators; no negative
// zero.
QString FormatTickNumber(double value, int decimals);
QString GetDecimalSeparator();
// Every label with the same decimals (none when the range and the step are whole), common
// trailing zeros removed.
void FormatTickLabels(std::vector<AxisTick>& ticks, const CScale& scale, double step);
// The smallest nice step whose labels keep a label spacing apart; false for an empty range,
// a step that does not fit once, or after twenty tries.
bool ComputeAutoTicks(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                      const CScale& scale, std::vector<AxisTick>& ticks);
// Ticks from `from` at every step; only the two ends, unlabelled, when more would come than fit
// in the axis length. No ticks for a step that is not positive. The zero tick is put between a
// negative and a positive neighbour, the end tick on `to`.
bool ComputeFixedStepTicks(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                           const CScale& scale, double step, int axisLength, bool zeroTick, bool endTick,
                           std::vector<AxisTick>& ticks);
inline bool ComputeFixedStepTicksNoEnd(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                                       const CScale& scale, double step, int axisLength, bool zeroTick,
                                       std::vector<AxisTick>& ticks) {
    return ComputeFixedStepTicks(dc, font, transform, scale, step, axisLength, zeroTick, false, ticks);
}
// Both ends and, between them, the ticks of the first nice step that divides the range.
bool ComputeDividingTicks(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                          const CScale& scale, std::vector<AxisTick>& ticks, bool alternative);
// The widest label; 0 without context or font or for no ticks.
int MaxTickLabelWidth(platform::ui::Dc* dc, const CFont* font, const std::vector<AxisTick>& ticks);

// Names other parts of the program use.
inline int MaxLabelWidth(platform::ui::Dc* dc, const CFont* font, const std::vector<AxisTick>& ticks) {
    return MaxTickLabelWidth(dc, font, ticks);
}
inline double RoundToNiceStep(double x, std::span<const double> table, bool atLeast) {
    return NiceNumber(x, table, atLeast);
}
inline double RoundUpToNiceStep(double x) {
    return NiceStep(x, true);
}
void WidenToNiceRange(CScale& scale, double margin);
inline bool BuildScaleTicksH(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                             const CScale& scale, double step, int, int axisLength, bool alwaysZero,
                             bool alwaysMinMax, std::vector<AxisTick>& ticks) {
    return ComputeFixedStepTicks(dc, font, transform, scale, step, axisLength, alwaysZero, alwaysMinMax,
                                 ticks);
}
inline bool BuildScaleTicksV(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                             const CScale& scale, double step, int axisLength, bool zeroTick,
                             std::vector<AxisTick>& ticks) {
    return ComputeFixedStepTicksNoEnd(dc, font, transform, scale, step, axisLength, zeroTick, ticks);
}
inline bool BuildAutoScaleTicksV(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                                 const CScale& scale, int, bool thirdSteps, std::vector<AxisTick>& ticks) {
    return ComputeDividingTicks(dc, font, transform, scale, ticks, thirdSteps);
}
inline bool BuildAutoScaleTicksH(platform::ui::Dc* dc, const CFont* font, const ITransform& transform,
                                 const CScale& scale, int, std::vector<AxisTick>& ticks) {
    return ComputeAutoTicks(dc, font, transform, scale, ticks);
}
