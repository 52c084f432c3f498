#pragma once

#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <cstdint>
#include <random>
#include <vector>

// Free functions over measured series: searches and sorts by time, statistics of value lists
// and random variation of sample arrays. They keep no state; the arrays are the caller's.

// Binary searches over [lo, hi] of a series in ascending time order (program time, ms). An
// element with exactly that time gives its index. Otherwise mode 2 gives the index of the
// first later element, mode 3 the index of the last earlier one (-1 when there is none) and
// any other mode -1. A range that leaves the series gives -1.
int FindValueByTime(const std::vector<MeasValue>& values, double timeMs, int lo, int hi, int mode);
int FindRecordingByTimestamp(const std::vector<RecordingRec>& recordings, double timeMs, int lo, int hi,
                             int mode);
int FindHeaderByTime(const DynRecordIndexEntry* headers, uint64_t count, double timeMs, int lo, int hi,
                     int mode);
inline int BinarySearchByTime(const std::vector<MeasValue>& values, double timeMs, int lo, int hi, int mode) {
    return FindValueByTime(values, timeMs, lo, hi, mode);
}
inline int BinarySearchByTime(const std::vector<RecordingRec>& recordings, double timeMs, int lo, int hi,
                              int mode) {
    return FindRecordingByTimestamp(recordings, timeMs, lo, hi, mode);
}
inline int BinarySearchByTime(const DynRecordIndexEntry* headers, uint64_t count, double timeMs, int lo,
                              int hi, int mode) {
    return FindHeaderByTime(headers, count, timeMs, lo, hi, mode);
}

// Ascending, not stable: values by their time at millisecond resolution, recordings by their
// timestamp.
void SortValuesByTime(std::vector<MeasValue>& values);
void SortRecordingsByTime(std::vector<RecordingRec>& recordings);

// Sorts the list by main value, then gives the median (the mean of the two middle values for
// an even count), the spread (the mean squared deviation from the median), the minimum and
// the maximum; false for an empty list.
bool ComputeValueStatistics(std::vector<MeasValue>& values, double& median, double& spread, double& min,
                            double& max);
inline bool ComputeMedianStats(std::vector<MeasValue>& values, double& median, double& min, double& max,
                               double& variance) {
    return ComputeValueStatistics(values, median, variance, min, max);
}

// A Mersenne Twister seeded with the low 32 bits of the current time in 100 ns ticks.
std::mt19937 MakeClockSeededGenerator();

// Every amplitude v > 0 becomes a uniform draw between v − v·f and v + v·f; amplitudes of 0 or
// less stay. False without items, with fewer than two or with f not above 0. The generator
// is the caller's; without one, a clock-seeded one is made for the call.
bool AddProportionalNoise(DynSample* items, int64_t count, double fraction, std::mt19937& generator);
bool AddProportionalNoise(DynSample* items, int64_t count, double fraction);
// Every amplitude becomes a uniform draw in [−m, m), m = |v·f + v|; the same failures.
bool ReplaceWithRandomNoise(DynSample* items, int64_t count, double fraction, std::mt19937& generator);
bool ReplaceWithRandomNoise(DynSample* items, int64_t count, double fraction);
inline bool VarySpectrumSamples(DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
    return AddProportionalNoise(items, count, fraction, generator);
}
inline bool VaryTimeSamples(DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
    return ReplaceWithRandomNoise(items, count, fraction, generator);
}
inline bool VarySpectrumSamples(DynSample* items, int64_t count, double fraction) {
    return AddProportionalNoise(items, count, fraction);
}
inline bool VaryTimeSamples(DynSample* items, int64_t count, double fraction) {
    return ReplaceWithRandomNoise(items, count, fraction);
}
