/*
 * Searches and sorts measured series by time, computes statistics of value lists and varies sample
 * arrays at random. The three searches share one template and differ only in how they read the
 * time of an element. They need a series already in ascending order, which the sorts can provide
 * for values and recordings. The noise functions draw from the caller's generator or from a
 * clock-seeded one made for the call.
 */
#include "model/cells/SeriesHelpers.h"

#include "core/ProgramTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// -1 earlier, 0 equal, 1 otherwise (also for unordered values).
int CompareTimes(double t, double x) {
    if (t < x)
        return -1;
    if (t == x)
        return 0;
    return 1;
}

// The search of every series; timeOf(i) gives the time of element i.
template <class TimeOf> int SearchByTime(int64_t size, double x, int lo, int hi, int mode, TimeOf timeOf) {
    // Among elements of equal time, whichever the halving meets first is returned. An empty range
    // skips the loop, so timeOf is not called.
    if (lo < 0 || hi >= size)
        return -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareTimes(timeOf(mid), x);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // After a miss, lo is one above hi and the two enclose the wanted time. For times 10, 20, 30
    // and x = 25 they end as 2 and 1. With x = 40 mode 2 gives 3, one past the end, so callers
    // must check the index before using it.
    if (mode == 2)
        return lo;
    if (mode == 3)
        return hi;
    return -1;
}

double MainValue(const MeasValue& v) {
    double out = 0;
    GetMeasValueComponent(v, 0, out);
    return out;
}

// One draw uniform in [0, 1).
double Draw(std::mt19937& generator) {
    return double(generator()) / 4294967296.0;
}

bool CanVary(const DynSample* items, int64_t count, double fraction) {
    return items && count >= 2 && fraction > 0;
}

} // namespace

int FindValueByTime(const std::vector<MeasValue>& values, double timeMs, int lo, int hi, int mode) {
    return SearchByTime(int64_t(values.size()), timeMs, lo, hi, mode,
                        [&](int i) { return GetRecordTimeMs(values[size_t(i)]); });
}

int FindRecordingByTimestamp(const std::vector<RecordingRec>& recordings, double timeMs, int lo, int hi,
                             int mode) {
    return SearchByTime(int64_t(recordings.size()), timeMs, lo, hi, mode,
                        [&](int i) { return SqlTimestampToMs(recordings[size_t(i)].Time); });
}

int FindHeaderByTime(const DynRecordIndexEntry* headers, uint64_t count, double timeMs, int lo, int hi,
                     int mode) {
    // With a count of 0, a range that contains any index is rejected before headers is read.
    if (!headers)
        count = 0;
    return SearchByTime(int64_t(count), timeMs, lo, hi, mode,
                        [&](int i) { return FileTimeToMs(headers[i].Header.Time); });
}

void SortValuesByTime(std::vector<MeasValue>& values) {
    std::sort(values.begin(), values.end(),
              [](const MeasValue& a, const MeasValue& b) { return CompareFileTimes(a.time, b.time) < 0; });
}

void SortRecordingsByTime(std::vector<RecordingRec>& recordings) {
    std::sort(recordings.begin(), recordings.end(), [](const RecordingRec& a, const RecordingRec& b) {
        return CompareSqlTimestamps(a.Time, b.Time) < 0;
    });
}

bool ComputeValueStatistics(std::vector<MeasValue>& values, double& median, double& spread, double& min,
                            double& max) {
    if (values.empty())
        return false;
    std::sort(values.begin(), values.end(),
              [](const MeasValue& a, const MeasValue& b) { return MainValue(a) < MainValue(b); });
    const size_t n = values.size();
    // The list 1, 2, 4, 9 has the median 3; the squared deviations 4, 1, 1 and 36 then give a
    // spread of 10.5.
    const double m =
        n % 2 ? MainValue(values[n / 2]) : (MainValue(values[n / 2 - 1]) + MainValue(values[n / 2])) / 2;
    double sum = 0;
    for (const MeasValue& v : values) {
        const double d = MainValue(v) - m;
        sum += d * d;
    }
    median = m;
    spread = sum / double(n);
    min = MainValue(values.front());
    max = MainValue(values.back());
    return true;
}

std::mt19937 MakeClockSeededGenerator() {
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The low 32 bits repeat after about 429 seconds, and two calls within one tick produce the
    // same sequence.
    return std::mt19937(uint32_t(uint64_t(ticks)));
}

bool AddProportionalNoise(DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
    if (!CanVary(items, count, fraction))
        return false;
    for (int64_t i = 0; i < count; ++i) {
        const float v = items[i].value;
        // Skipped items, NaN among them, consume no draw, so the sequence used depends on the
        // data.
        if (!(v > 0))
            continue;
        const float d = float(double(v) * fraction);
        const float lower = v - d;
        const float upper = v + d;
        // For v = 10 and fraction 0.2 the limits are 8 and 12, and a draw of 0.25 gives 9.
        items[i].value = float(lower + Draw(generator) * double(upper - lower));
    }
    return true;
}

bool AddProportionalNoise(DynSample* items, int64_t count, double fraction) {
    std::mt19937 generator = MakeClockSeededGenerator();
    return AddProportionalNoise(items, count, fraction, generator);
}

bool ReplaceWithRandomNoise(DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
    if (!CanVary(items, count, fraction))
        return false;
    for (int64_t i = 0; i < count; ++i) {
        const float v = items[i].value;
        // The sign of v is lost; only the magnitude sets the range. For v = -4 and fraction 0.5, m
        // is 6, and a draw of 0.25 gives -3. A zero stays zero.
        const float m = std::fabs(float(double(v) * fraction) + v);
        items[i].value = float(Draw(generator) * 2.0 * double(m) - double(m));
    }
    return true;
}

bool ReplaceWithRandomNoise(DynSample* items, int64_t count, double fraction) {
    std::mt19937 generator = MakeClockSeededGenerator();
    return ReplaceWithRandomNoise(items, count, fraction, generator);
}
