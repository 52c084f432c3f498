#pragma once

// Line-level tools on the stored samples of one spectrum record: the flank width of a line
// above a threshold, the peak count by flank width and the removal of narrow peaks.
#include <cstdint>
#include <map>
#include <vector>

struct DynRecordHeader;
struct DynSample;

// The smaller of the two runs of lines beside line i that are at or above the threshold and
// each strictly below its neighbour towards i; 0 when line i is below the threshold or out of
// range.
int32_t FlankWidthAt(const DynSample* samples, int32_t count, int32_t i, double threshold);

// New copies of the samples and the header; false when out of memory.
bool CopyRecordSamples(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                       std::vector<DynSample>& outSamples, DynRecordHeader& outHeader);

// From line 0: a line of flank width w > 0 counts one for w and the scan moves on w + 1 lines,
// else one line. False without samples.
bool CountPeaksByFlankWidth(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                            double threshold, std::map<int32_t, int32_t>& counts);

// Every line of flank width exactly 1 in the input, with its neighbours, becomes 0 in the output;
// count is the number of such lines. False without samples or when the headers' line counts
// (or the output's size) differ.
bool ZeroNarrowPeaks(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                     std::vector<DynSample>& outSamples, DynRecordHeader& outHeader, double threshold,
                     int32_t& count);
