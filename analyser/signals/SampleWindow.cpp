/*
 * Keeps a visible index range and a cursor inside an allowed range. SetAxis and SetLimits change
 * that range and end in Clamp, which moves whatever fell outside. Differences are taken in 64 bits
 * so that they cannot overflow.
 */
#include "analyser/signals/SampleWindow.h"

#include "core/NumericUtils.h"

#include <algorithm>
#include <cmath>

namespace k220 {

namespace {

int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t SampleWindow::SetAxis(int32_t newCount, double newStep, double newStart) {
    count = newCount;
    rangeFirst = 0;
    rangeLast = ClampToInt(int64_t(newCount) - 1);
    if (newStep != step || newStart != start) {
        // A step of 0 or not finite would turn the cursor and width into infinities.
        if (newStep != 0.0 && std::isfinite(newStep)) {
            // Cursor 10 at step 0.5 and start 0 lies at 5.0; a new step of 0.25 makes it index 20.
            // The old step and start must still be stored here.
            cursor = TruncToInt((cursor * step + start - newStart) / newStep + 0.5);
            width = RoundToInt(step / newStep * width);
        }
        step = newStep;
        start = newStart;
    }
    return Clamp();
}

void SampleWindow::SetLimits(int32_t low, int32_t high) {
    low = std::max(low, 0);
    high = std::max(high, low);
    if (high >= count)
        high = ClampToInt(int64_t(count) - 1);
    rangeLast = high;
    rangeFirst = std::min(low, high);
    Clamp();
}

int32_t SampleWindow::Clamp() {
    if (firstVisible >= rangeFirst && lastVisible <= rangeLast && cursor >= rangeFirst && cursor <= rangeLast)
        return cursor;
    // Taken before either end moves: in the range 0 to 99, a view of 80 to 120 becomes 59 to 99.
    const int64_t span = int64_t(lastVisible) - firstVisible;
    if (lastVisible > rangeLast) {
        lastVisible = rangeLast;
        firstVisible = ClampToInt(std::max<int64_t>(int64_t(rangeLast) - span, rangeFirst));
    }
    if (firstVisible < rangeFirst) {
        firstVisible = rangeFirst;
        lastVisible = ClampToInt(std::min<int64_t>(int64_t(rangeFirst) + span, rangeLast));
    }
    if (cursor > rangeLast)
        cursor = rangeLast;
    // Tested last, so an empty axis (range 0 to -1) leaves the cursor at 0.
    if (cursor < rangeFirst)
        cursor = rangeFirst;
    return cursor;
}

} // namespace k220
