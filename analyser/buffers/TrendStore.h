#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <string>
#include <vector>

// A bounded, append-only history of one buffer's values: per sample its time, the seconds since
// the program start, a main value, a mark byte and one value per extra row, with the extremes
// of the main value and of every row. A full store drops its oldest samples in one step.
namespace k220 {

inline constexpr double TrendNoValue = 1.7976931348623157e308;

struct TrendStore {
    bool needStart = true;
    uint32_t rowCount = 0;
    FILETIME startTime{};
    std::vector<FILETIME> times;
    std::vector<double> seconds;
    std::vector<double> values;
    std::vector<std::vector<double>> rows;
    std::vector<double> rowMinimum, rowMaximum;
    std::vector<uint8_t> marks; // empty when not allocated
    double valueMinimum = TrendNoValue;
    double valueMaximum = -TrendNoValue;
    std::string name;
    uint32_t count = 0;
    uint32_t lastIndex = 0;
    uint32_t keepOnTrim = 0;
    uint32_t capacity = 0;
    PhysicalUnit unit = UnitNone; // of the main value

    // The table names of the buffers.
    void AppendPoint(const FILETIME& time, double value);
    void SetValue(uint32_t row, double value);
    void Clear();
};
using TrendTable = TrendStore;

// Arrays for `capacity` samples and `rowCount` rows, with marks when asked; zero-filled.
void AllocateTrendStore(TrendStore& store, uint32_t capacity, uint32_t rowCount, uint32_t keepOnTrim,
                        bool withMarks);
void AppendTrendSample(TrendStore& store, const FILETIME& time, double value);
// The row value of the sample appended last.
void SetTrendRowValue(TrendStore& store, uint32_t row, double value);
void RemoveOldestTrendSamples(TrendStore& store, uint32_t n);
// Empty; arrays and extremes stay.
void ClearTrend(TrendStore& store);
void FreeTrendStore(TrendStore& store);
void DestroyTrendStore(TrendStore& store);

} // namespace k220
