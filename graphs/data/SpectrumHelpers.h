#pragma once

// Window-free helpers of the spectrum reduction and the limits from statistics: cutting and
// coarsening stored spectra, their overall values, the three change checks that compare a
// record with its reference, and the robust statistic of static cells' values.
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/WindowBandwidth.h"

#include <QString>

#include <map>
#include <vector>

class CDataCell;

// The outcome of one record of a reduction run.
struct ReductionResult {
    bool kept = false;
    int position = -1;
    int line = -1;
    float frequency = -1.0f;
    float currentAmplitude = -1.0f;
    float referenceAmplitude = -1.0f;
    float overall = -1.0f;
    QString reason; // "I", "LA", "LC", "SMA", "SMC", "OA", "OC"; empty when not kept
};

// Position in the record index -> its result.
using ReductionResultMap = std::map<int, ReductionResult>;

// One octave band above the cut: its energy value and its inclusive line range.
struct OctaveBand {
    float value = 0;
    int lower = 0;
    int upper = 0;
};

// The overall value of the header's ItemCount lines; false, out unchanged, without lines.
bool SpectrumOverall(const DynSample* lines, const DynRecordHeader& hdr, float& out);

// The lines from 0 up to cutHz copied, with the four octave bands above appended to bands
// when lines were cut off. False when storage cannot be had. With overall, also the overall
// value of all the lines, as SpectrumOverall gives it, from the sums the bands take anyway.
bool CutSpectrumAt(const DynSample* lines, const DynRecordHeader& hdr, std::vector<DynSample>& outLines,
                   DynRecordHeader& outHdr, double cutHz, std::vector<OctaveBand>& bands,
                   float* overall = nullptr);

bool CopySpectrum(const DynSample* lines, const DynRecordHeader& hdr, std::vector<DynSample>& outLines,
                  DynRecordHeader& outHdr);

// The spectrum brought to a coarser line step in place, keeping the energy of each new line;
// nothing for a step not above DataStep. False when no line results.
bool ReduceSpectrumLines(std::vector<DynSample>& lines, DynRecordHeader& hdr, double newStep);

// A peak of the low band (lines 3 up to upperHz) that changed enough; false without one, also
// for spectra of different lengths.
bool FindLowBandChange(const DynSample* refLines, const DynRecordHeader& refHdr, const DynSample* curLines,
                       const DynRecordHeader& curHdr, double upperHz, double absChange, double relChange,
                       double threshold, bool curBig, ReductionResult& result, bool refBig);

// A changed peak of the peak-check spectra, confirmed in the cut spectra within the line step.
// Sets error ("Length conflict", "NULL reference") and returns false when it cannot compare.
bool FindSpectrumPeakChange(const DynSample* refPk, const DynRecordHeader& refPkHdr, const DynSample* curPk,
                            const DynRecordHeader& curPkHdr, const DynSample* refCut,
                            const DynRecordHeader& refCutHdr, const DynSample* curCut,
                            const DynRecordHeader& curCutHdr, double absChange, double relChange,
                            double threshold, double lineStep, bool curBig, ReductionResult& result,
                            bool refBig, QString& error);

// An octave band whose energy changed enough; the line ranges are looked up in the whole
// spectra. False for empty band lists or lists of different length.
bool FindOctaveBandChange(const std::vector<OctaveBand>& refBands, const std::vector<OctaveBand>& curBands,
                          double absChange, double relChange, double threshold, const DynSample* refLines,
                          const DynRecordHeader& refHdr, const DynSample* curLines,
                          const DynRecordHeader& curHdr, ReductionResult& result, bool curBig, bool refBig);

// The median, the variance about it after dropping values above three times the median, the
// range, and the alert (median + 3 sigma) and danger (1.5 x alert) limits of the main values
// of the static cells, in the first cell's unit, which unit receives. False without a value.
bool ComputeLimitStatistics(const std::vector<CDataCell*>& cells, double& median, double& variance,
                            double& minimum, double& maximum, double& alert, double& danger,
                            k220::PhysicalUnit& unit);
