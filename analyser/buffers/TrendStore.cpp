/*
 * Keeps a trend as parallel arrays in which one index stands for one sample. AllocateTrendStore
 * sizes them up front; AppendTrendSample then writes the slot at count and notes it in lastIndex,
 * and SetTrendRowValue fills the extra rows of that same slot, so row values must follow their
 * append. When the store is full, RemoveOldestTrendSamples moves the newer samples to the front
 * before the next one is written.
 */
#include "analyser/buffers/TrendStore.h"

#include "analyser/AnalyserTime.h"

#include <algorithm>

namespace k220 {

namespace {

void Extend(double value, double& minimum, double& maximum) {
    // TrendNoValue is the largest finite double and stands for a missing value. A NaN passes this
    // test but loses both comparisons below, so it leaves the extremes alone too.
    if (value >= TrendNoValue)
        return;
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

} // namespace

void TrendStore::AppendPoint(const FILETIME& time, double value) {
    AppendTrendSample(*this, time, value);
}
void TrendStore::SetValue(uint32_t row, double value) {
    SetTrendRowValue(*this, row, value);
}
void TrendStore::Clear() {
    ClearTrend(*this);
}

void AllocateTrendStore(TrendStore& store, uint32_t capacity, uint32_t rowCount, uint32_t keepOnTrim,
                        bool withMarks) {
    store.capacity = capacity;
    store.rowCount = rowCount;
    store.keepOnTrim = keepOnTrim;
    store.count = 0;
    store.lastIndex = 0;
    store.times.assign(capacity, FILETIME{});
    store.seconds.assign(capacity, 0.0);
    store.values.assign(capacity, 0.0);
    store.rows.assign(rowCount, std::vector<double>(capacity, 0.0));
    // The limits start reversed, so the first real value becomes both minimum and maximum.
    store.rowMinimum.assign(rowCount, TrendNoValue);
    store.rowMaximum.assign(rowCount, -TrendNoValue);
    store.marks.assign(withMarks ? capacity : 0, 0);
}

void AppendTrendSample(TrendStore& store, const FILETIME& time, double value) {
    if (store.capacity == 0)
        return;
    if (store.count >= store.capacity) {
        // At least one sample goes, whatever keepOnTrim says, so the index stays in the arrays.
        const uint32_t keep = std::min(store.keepOnTrim, store.capacity - 1);
        // With capacity 100 and keepOnTrim 80, 20 samples go and the new one lands at index 80;
        // with keepOnTrim 100, one goes.
        RemoveOldestTrendSamples(store, store.capacity - keep);
    }
    // The start is fetched once and then kept, so the seconds of successive samples share one
    // origin.
    if (store.needStart) {
        store.startTime = ProgramStartTime();
        store.needStart = false;
    }
    const uint32_t i = store.count;
    store.times[i] = time;
    store.seconds[i] = SecondsBetween(time, store.startTime);
    store.values[i] = value;
    if (!store.marks.empty())
        store.marks[i] = 0;
    Extend(value, store.valueMinimum, store.valueMaximum);
    store.lastIndex = i;
    store.count = i + 1;
}

void SetTrendRowValue(TrendStore& store, uint32_t row, double value) {
    if (row >= store.rowCount || store.lastIndex >= store.capacity)
        return;
    store.rows[row][store.lastIndex] = value;
    Extend(value, store.rowMinimum[row], store.rowMaximum[row]);
}

void RemoveOldestTrendSamples(TrendStore& store, uint32_t n) {
    if (n >= store.count) {
        store.count = 0;
        return;
    }
    store.count -= n;
    // The ranges may overlap, which std::move allows here because the target begins before the
    // source. An array without elements, such as unused marks, is skipped.
    const auto shift = [&](auto& array) {
        if (!array.empty())
            std::move(array.begin() + n, array.begin() + n + store.count, array.begin());
    };
    shift(store.times);
    shift(store.seconds);
    shift(store.values);
    shift(store.marks);
    // The dropped samples may have held an extreme, so both are found afresh from those that
    // remain.
    store.valueMinimum = TrendNoValue;
    store.valueMaximum = -TrendNoValue;
    for (uint32_t i = 0; i < store.count; ++i)
        Extend(store.values[i], store.valueMinimum, store.valueMaximum);
    for (uint32_t r = 0; r < store.rowCount; ++r) {
        shift(store.rows[r]);
        store.rowMinimum[r] = TrendNoValue;
        store.rowMaximum[r] = -TrendNoValue;
        for (uint32_t i = 0; i < store.count; ++i)
            Extend(store.rows[r][i], store.rowMinimum[r], store.rowMaximum[r]);
    }
}

void ClearTrend(TrendStore& store) {
    store.count = 0;
}

void FreeTrendStore(TrendStore& store) {
    store.times = {};
    store.seconds = {};
    store.values = {};
    store.rowMinimum = {};
    store.rowMaximum = {};
    store.marks = {};
    store.rows = {};
    store.rowCount = 0;
    store.count = 0;
    store.lastIndex = 0;
    store.keepOnTrim = 0;
    // With capacity 0, appends and row values are ignored until the store is allocated again.
    store.capacity = 0;
}

void DestroyTrendStore(TrendStore& store) {
    FreeTrendStore(store);
    store.name.clear();
}

} // namespace k220
