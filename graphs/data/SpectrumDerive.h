#pragma once

// Spectra made from stored data: a time record's amplitude spectrum and a spectrum reduced to
// fewer lines by the largest amplitude around each new line. Window-free.
#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"

#include <cstdint>
#include <vector>

class CDataCellDynamic;

// The RMS amplitude spectrum of the time samples with a Hanning window at 1000 / DataStep Hz
// of the time header: N samples give floor((floor(100 N / 128) + 1) / 2) + 1 lines, the step
// being the sampling frequency / N. The header gets the line count and step, Max1 and Min1 of
// the lines, Avg 1, FFTWindow 2, Time and Speed of the time header, all else 0. False when the
// transform fails (no samples, no positive step).
bool TimeRecordToSpectrum(const std::vector<DynSample>& samples, const DynRecordHeader& timeHdr,
                          std::vector<DynSample>& lines, DynRecordHeader& hdr);

// The stored spectrum record reduced to n lines: step e = (L - 1) d / n, half-width
// h = floor(floor(e / d) / 2); line 0 is 0, line i the largest of the old lines c - h to
// c + h - 1 around c = floor(i e / d) (old line c when h is 0). The header gets n, e, Max1 of
// the new lines, Avg 1, Time, FFTWindow and Speed of the old record, all else 0. False when
// the record cannot be loaded or n is below 1.
bool DecimateSpectrumByMax(CDataCellDynamic* cell, int32_t recordId, int n, std::vector<DynSample>& lines,
                           DynRecordHeader& hdr);
// The same on a record already in memory.
bool DecimateSpectrumLinesByMax(const DynRecordHeader& source, const std::vector<DynSample>& samples, int n,
                                std::vector<DynSample>& lines, DynRecordHeader& hdr);
