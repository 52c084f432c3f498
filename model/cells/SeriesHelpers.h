#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/CellSelection.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

class CDataCellDynamic;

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

// By calendar timestamp at millisecond resolution over [lo, hi]; -1 when absent.
int FindHeaderByTimestamp(const DynRecordIndexEntry* headers, uint64_t count,
                          const SQL_TIMESTAMP_STRUCT& time, int lo, int hi);

// The stored values of the static cells of the selection, those of another display unit left
// out, converted into the unit of the first cell, which `unit` receives. The collection ends at
// the first entry that is not a static cell and at a failed read.
void CollectStaticValues(const CellSelection& cells, std::vector<MeasValue>& values,
                         k220::PhysicalUnit& unit);
// Statistics of the collected values after cutting those above three times their median:
// alarm = median + 3 x sqrt(spread), danger = 1.5 x alarm. False when nothing remains.
bool ComputeStatisticalLimits(const CellSelection& cells, double& median, double& spread, double& min,
                              double& max, double& alarm, double& danger, k220::PhysicalUnit& unit);

// --- Lines of one spectrum record (info.ItemCount lines of 5-byte items) ---

// A band level of TruncateWithBandRms over lines first to last.
struct BandLevel {
    float level = 0;
    int32_t first = 0;
    int32_t last = 0;
};

// The first difference between a reduced and an unreduced spectrum that matters.
struct ReductionCheckResult {
    bool failed = false;
    int32_t index = 0;   // line or band
    float position = 0;  // Hz, or the band index
    float reduced = 0;   // the reduced spectrum's value
    float unreduced = 0; // the unreduced one's
    QString code;        // "LA", "LC", "SMA", "SMC", "OA", "OC"; an error text of CheckResampledPeaks
};

// The square root of the sum of squared amplitudes over the window's noise bandwidth.
bool OverallRms(const DynSample* items, const DynRecordHeader& info, float& rms);
// The median of lines centre - half .. centre + half; work must hold exactly 2 x half + 1 values.
bool MedianAroundLine(const DynSample* items, int n, int centre, int half, std::vector<float>& work,
                      float& median);
// Each line becomes the quantile of the lines within half of it, after the lines up to fmin and
// from fmax on were zeroed; with repeatEdges a window beyond an end repeats the end line.
bool QuantileFilterLines(CDataCellDynamic* cell, int32_t recordId, int half, DynRecordHeader& infoOut,
                         std::vector<DynSample>& itemsOut, double fminHz, double fmaxHz, bool repeatEdges,
                         double quantile);
inline bool ComputeQuantileSpectrum(CDataCellDynamic* cell, int32_t recordId, int half,
                                    DynRecordHeader& infoOut, std::vector<DynSample>& itemsOut, double fminHz,
                                    double fmaxHz, bool repeatEdges, double quantile) {
    return QuantileFilterLines(cell, recordId, half, infoOut, itemsOut, fminHz, fmaxHz, repeatEdges,
                               quantile);
}

// The level under the peaks of the band fmin..fmax: every peak is replaced by the straight line
// between its feet, the lines outside the band become 0. In place.
bool BridgePeaks(DynSample* items, const DynRecordHeader& info, double fminHz, double fmaxHz,
                 float ditherStep);
inline bool RemoveSpectrumPeaks(DynSample* items, const DynRecordHeader& info, double fminHz, double fmaxHz,
                                float ditherStep) {
    return BridgePeaks(items, info, fminHz, fmaxHz, ditherStep);
}
// Amplitudes of lines first..last become 0.
bool ZeroLineRange(DynSample* items, int n, int first, int last);
// Makes lines first..last unequal to their right neighbours, stepping by ±step.
bool DitherEqualNeighbours(DynSample* items, int n, float step, int first, int last);
// The first strict peak from start on with its feet, bounded by lower and upper.
bool FindNextPeak(const DynSample* items, int n, int start, int lower, int upper, int& leftFoot, int& peak,
                  int& rightFoot);

bool CopyRecordLines(const DynSample* items, const DynRecordHeader& info, std::vector<DynSample>& itemsOut,
                     DynRecordHeader& infoOut);
// newCount lines, each the maximum of the source lines around it; line 0 is 0.
bool DecimateByMaximum(CDataCellDynamic* cell, int32_t recordId, int newCount,
                       std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut);
// To a coarser spacing, keeping the power; a spacing not above the present one changes nothing.
bool ResampleToSpacing(std::vector<DynSample>& items, DynRecordHeader& info, double spacingHz);
// The lines up to cutHz, and the levels of the bands up to 3200, 6400, 12800 and 25600 Hz beyond.
bool TruncateWithBandRms(const DynSample* items, const DynRecordHeader& info,
                         std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut, double cutHz,
                         std::vector<BandLevel>& bands);

// Counts the peaks above the threshold by width (the smaller of their two falling flanks).
bool PeakWidthHistogram(const DynSample* items, const DynRecordHeader& info, float threshold,
                        std::unordered_map<int, int>& histogram);
// Clears in b the peaks of a one line wide above the threshold (and their two neighbours).
bool RemoveNarrowPeaks(const DynSample* a, int countA, DynSample* b, int countB, float threshold, int& count);

// The r.m.s. amplitude spectrum (Hanning) of a time record, whose spacing is in ms.
bool SpectrumFromTimeRecord(const DynSample* samples, const DynRecordHeader& info,
                            std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut);

// One value a record over all records of a spectrum cell: kind 1 the r.m.s., kind 2 the maximum
// of the band, in valueUnit (integrated or differentiated as needed) and detection (1 as
// stored, 2 x sqrt 2, 3 x 2 sqrt 2). A set cancel flag ends it with false, the values appended
// so far kept.
bool GenerateBandTrend(CDataCellDynamic* cell, double bandStart, double bandWidth,
                       const k220::PhysicalUnit& bandUnit, int kind, int detection,
                       std::vector<MeasValue>& values, const k220::PhysicalUnit& valueUnit,
                       const std::atomic<int>* cancel, bool keepRecordIds);

// Reduction checks of a reduced spectrum b against the unreduced a. A difference matters when
// |b - a| >= absTolerance and the relative difference >= relTolerance; the threshold is
// doubled for a with doubleA and for b with doubleB. True on a finding, written to result.
bool CheckLinePeaks(const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                    const DynRecordHeader& infoB, double maxHz, float absTolerance, float relTolerance,
                    float threshold, bool doubleA, bool doubleB, ReductionCheckResult& result);
// a and b resampled to one spacing, c and d unreduced and reduced at full resolution. Missing
// inputs ("NULL reference") and unequal counts ("Length conflict") give false with the text
// in result.code and failed left false.
bool CheckResampledPeaks(const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                         const DynRecordHeader& infoB, const DynSample* c, const DynRecordHeader& infoC,
                         const DynSample* d, const DynRecordHeader& infoD, float absTolerance,
                         float relTolerance, float threshold, double binWidthHz, bool doubleA, bool doubleB,
                         ReductionCheckResult& result);
bool CheckBandLevels(const std::vector<BandLevel>& bandsA, const std::vector<BandLevel>& bandsB,
                     const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                     const DynRecordHeader& infoB, float absTolerance, float relTolerance, float threshold,
                     bool doubleA, bool doubleB, ReductionCheckResult& result);
bool AnyLineAboveInRange(const DynSample* lines, int n, int first, int last, float threshold);
bool AnyLineAboveInBin(const DynSample* lines, const DynRecordHeader& info, float threshold, int line,
                       double binWidthHz);
