#pragma once

#include "analyser/analysis/ConditionRecord.h"
#include "platform/WinTime.h"

#include <QString>

#include <cfloat>
#include <limits>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Time-window statistics of one condition indicator: level 0 collects timed values into buckets
// aligned to whole periods (hours), and every completed bucket travels on through three history
// levels with sliding windows (23 hours, 6 days, 21 days), each summarising its history into its
// slot of the indicator.
namespace SignalAnalysis {

// The evaluation's periods in FILETIME ticks.
inline constexpr uint64_t StatisticsTicksPerSecond = 10000000;
inline constexpr uint64_t StatisticsPeriod0 = 3600 * StatisticsTicksPerSecond;
inline constexpr uint64_t StatisticsPeriod1 = 82800 * StatisticsTicksPerSecond;
inline constexpr uint64_t StatisticsPeriod2 = 518400 * StatisticsTicksPerSecond;
inline constexpr uint64_t StatisticsPeriod3 = 1814400 * StatisticsTicksPerSecond;

// One history level: the window and the completed spans inside it, oldest first.
struct StatisticsLevel {
    uint64_t period = 0;
    StatSlot* slot = nullptr;
    uint64_t start = 0;
    uint64_t end = 0;
    StatisticsLevel* next = nullptr;
    std::deque<std::shared_ptr<StatSlot>> history;
    uint8_t complete = 0; // the window has slid at least once

    // Moves the window to end at t (the start of the finer level's newest span).
    void Advance(uint64_t t);
    // Keeps an entry that overlaps the window, else passes it on (dropped at the last level).
    void Push(std::shared_ptr<StatSlot> entry);
    // The slot from the window and the count-weighted mean of the history.
    void Recompute();

private:
    void PassOn(std::shared_ptr<StatSlot> entry);
};

// Level 0: the open bucket.
struct StatisticsBucket {
    uint64_t period = 0;
    StatSlot* slot = nullptr;
    uint64_t start = 0;
    uint64_t end = 0;
    StatisticsLevel* next = nullptr;
    uint32_t count = 0;      // positive values
    uint32_t totalCount = 0; // all values
    double sum = DBL_MAX;    // no value until the first present value
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    uint8_t hasData = 0;
    uint8_t started = 0;

    void Start(uint64_t t);
    void Close();
};

class IndicatorStatistics {
public:
    // Binds the indicator and marks it evaluated.
    IndicatorStatistics(IndicatorRecord& record, uint64_t period0, uint64_t period1, uint64_t period2,
                        uint64_t period3);
    IndicatorStatistics(const IndicatorStatistics&) = delete;
    IndicatorStatistics& operator=(const IndicatorStatistics&) = delete;

    // Feeds one value; a value that is not present only updates the flags and clears `valid`.
    void Add(const FILETIME& time, const FILETIME& endTime, double value, uint32_t flags, bool valid);

    QString name;
    int32_t field1 = 0;
    int32_t field2 = 0;
    int32_t field3 = 0;
    IndicatorRecord* record;
    StatisticsBucket bucket;
    CurrentValue* current;
    std::vector<StatisticsLevel> levels;
};

} // namespace SignalAnalysis
