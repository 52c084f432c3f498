#include "analyser/analysis/IndicatorStatistics.h"

#include "analyser/ValueFunctions.h"

#include <algorithm>
#include <utility>

namespace SignalAnalysis {

using k220::IsPositiveValue;
using k220::IsValue;

// ---- history levels ----

void StatisticsLevel::Advance(uint64_t t) {
    if (end > start && t >= start) {
        if (t == end) {
            complete = 1;
            return;
        }
        if (t < end)
            return;
        end = t;
        start = t - period;
        complete = 1;
    } else {
        start = t;
        end = t + period;
        complete = 0;
    }
    if (next)
        next->Advance(start);
    while (!history.empty() && history.front()->end <= start) {
        PassOn(history.front());
        history.pop_front();
    }
    // Entries beyond the window (times that went back) close up behind the first.
    for (size_t i = 0; i < history.size(); ++i) {
        StatSlot& entry = *history[i];
        if (entry.start < end)
            continue;
        if (i == 0) {
            const uint64_t duration = entry.end - entry.start;
            entry.start = start;
            entry.end = start + duration;
        } else {
            entry.start = history[i - 1]->start;
            entry.end = history[i - 1]->end;
        }
    }
}

void StatisticsLevel::PassOn(std::shared_ptr<StatSlot> entry) {
    if (next)
        next->Push(std::move(entry));
}

void StatisticsLevel::Push(std::shared_ptr<StatSlot> entry) {
    if (!history.empty() && entry->start < history.back()->end) {
        PassOn(std::move(entry));
        return;
    }
    if (entry->end > start && entry->start < end)
        history.push_back(std::move(entry));
    else
        PassOn(std::move(entry));
}

void StatisticsLevel::Recompute() {
    StatSlot& s = *slot;
    s.start = start;
    s.end = end;
    s.filled = complete;
    double average = DBL_MAX;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    uint32_t count = 0;
    uint32_t total = 0;
    for (const std::shared_ptr<StatSlot>& e : history) {
        const double entryAverage = e->average;
        if (IsValue(entryAverage) && average == DBL_MAX)
            average = 0.0;
        average += e->positiveCount * entryAverage;
        const double entryMinimum = e->minimum;
        const double entryMaximum = e->maximum;
        minimum = std::min(minimum, entryMinimum);
        maximum = std::max(maximum, entryMaximum);
        count += e->positiveCount;
        total += e->totalCount;
    }
    if (count > 0)
        average /= count;
    s.average = average;
    s.minimum = minimum;
    s.maximum = maximum;
    s.positiveCount = count;
    s.totalCount = total;
}

// ---- level 0 ----

void StatisticsBucket::Start(uint64_t t) {
    bool placed = false;
    if (end > start) {
        const uint64_t nextStart = end;
        const uint64_t nextEnd = nextStart + period;
        if (nextStart <= t && t < nextEnd) {
            start = nextStart;
            end = nextEnd;
            placed = true;
        }
    }
    if (!placed) {
        start = period != 0 ? t - t % period : t;
        end = start + period;
    }
    if (next)
        next->Advance(start);
    started = 1;
}

void StatisticsBucket::Close() {
    if (slot->filled && next)
        next->Push(std::make_shared<StatSlot>(*slot));
    hasData = 1;
    StatSlot& s = *slot;
    s.start = start;
    s.end = end;
    s.positiveCount = count;
    s.totalCount = totalCount;
    s.average = count > 0 ? sum / count : sum;
    s.minimum = count > 0 ? minimum : std::numeric_limits<double>::infinity();
    s.maximum = count > 0 ? maximum : -std::numeric_limits<double>::infinity();
    s.filled = hasData;

    count = 0;
    totalCount = 0;
    sum = DBL_MAX;
    minimum = std::numeric_limits<double>::infinity();
    maximum = -std::numeric_limits<double>::infinity();
    hasData = 0;
    started = 0;

    for (StatisticsLevel* level = next; level; level = level->next)
        level->Recompute();
}

// ---- the indicator ----

IndicatorStatistics::IndicatorStatistics(IndicatorRecord& record, uint64_t period0, uint64_t period1,
                                         uint64_t period2, uint64_t period3)
    : record(&record), current(&record.current), levels(3) {
    record.enabled = 1;
    const uint64_t periods[3] = {period1, period2, period3};
    for (int i = 0; i < 3; ++i) {
        levels[i].period = periods[i];
        levels[i].slot = &record.statSlots[i + 1];
        levels[i].next = i < 2 ? &levels[i + 1] : nullptr;
    }
    bucket.period = period0;
    bucket.slot = &record.statSlots[0];
    bucket.next = &levels[0];
}

void IndicatorStatistics::Add(const FILETIME& timeIn, const FILETIME& endTimeIn, double value, uint32_t flags,
                              bool valid) {
    const uint64_t time = platform::FileTimeToTicks(timeIn);
    const uint64_t endTime = std::max(time, platform::FileTimeToTicks(endTimeIn));

    if (bucket.started) {
        if (endTime < bucket.start || time >= bucket.end) {
            bucket.Close();
            bucket.Start(time);
        }
    } else {
        bucket.Start(time);
    }

    const bool present = IsValue(value);
    if (present && bucket.sum == DBL_MAX)
        bucket.sum = 0.0;
    if (IsPositiveValue(value)) {
        bucket.sum += value;
        bucket.minimum = std::min(bucket.minimum, value);
        bucket.maximum = std::max(bucket.maximum, value);
        ++bucket.count;
    }
    ++bucket.totalCount;

    if (endTime >= bucket.end)
        bucket.Close();

    if (present) {
        current->time = time;
        current->flags = flags;
        current->value = value;
        current->minimum = bucket.minimum;
        current->maximum = bucket.maximum;
        current->valid = valid ? 1 : 0;
    } else {
        current->flags = flags;
        current->valid = 0;
    }

    StatSlot* statSlots = record->statSlots;
    if (statSlots[3].totalCount > 0)
        statSlots[2].filled = 1;
    if (statSlots[2].totalCount > 0)
        statSlots[1].filled = 1;
    if (statSlots[1].totalCount > 0)
        statSlots[0].filled = 1;
}

} // namespace SignalAnalysis
