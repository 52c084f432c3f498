#pragma once

// Peaks of spectra for the cursor jump and the providers' lists of highest peaks, the trend
// points nearest a value, the records of a cell in a time range and small list helpers.
// Spectrum lines are floats at x0 + i x dx.
#include "core/XmlItemVect.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class CCursorDynamic;
class CDataCellDynamic;
class IProviderLine;
class I_InfoWnd;
class SDS_FLOAT;
struct NTrendPoint;

// One entry of a peak list. The providers fill their list with N entries of -FLT_MAX before
// a search and drop those still holding it afterwards.
struct SpectrumPeak {
    double position = -FLT_MAX;
    double value = -FLT_MAX;
};
using PeakList = std::vector<SpectrumPeak>;

// A stored record found in a time range.
struct RecordTime {
    int32_t id = 0;
    double timeMs = 0; // program time
};

// Climbs from the line at position to the nearest interior peak and interpolates its position
// and amplitude (sqrt of the energy of the peak's lines over the energy factor). 1 with both
// written, 0 for fewer than 3 lines, an energy factor not above 0, a flat stretch or a climb
// that reaches the first or last line.
int LocateSpectrumPeak(const float* values, int32_t count, double dx, double x0, double energyFactor,
                       double& position, double& amplitude);

// For a list sorted by value from the highest down: the pair goes in front of the first lower
// entry and the last entry drops out. 0 when no entry is lower or the list is empty.
int InsertIntoPeakListSorted(PeakList* list, const SpectrumPeak* peak);
inline int InsertPeakByAmplitude(PeakList* list, const SpectrumPeak* peak) {
    return InsertIntoPeakListSorted(list, peak);
}
// The first entry of the lowest value (values at or above FLT_MAX do not count) is removed
// and the pair appended, unless that value is above the pair's. 1 when done.
int ReplaceLowestPeak(PeakList* list, const SpectrumPeak* peak);
inline int ReplaceSmallestPeak(PeakList* list, const SpectrumPeak* peak) {
    return ReplaceLowestPeak(list, peak);
}

// Appends line - 2 to line + 2.
void AppendLineNeighbourhood(int32_t line, std::vector<int32_t>& list);
// Appends the index unless the list holds it already.
void AddUniqueIndex(std::vector<int32_t>& list, int32_t index);

// The point whose abscissa (the mean z of a pair) lies nearest the value; the first of equally
// near ones. 1 with its abscissa and index; 0 for no points, the outputs untouched.
int FindNearestTrendPoint(const NTrendPoint* points, int32_t count, double value, double* nearest,
                          int32_t* index);
inline int FindNearestPointByPosition(const NTrendPoint* points, int32_t count, double value, double* nearest,
                                      int32_t* index) {
    return FindNearestTrendPoint(points, count, value, nearest, index);
}

// Appends the records whose time lies in from..to, both ends included, in index order; the
// progress window and its range go to the cell's index read. 0 for no cell, from above to
// or a failing read.
int CollectRecordsInTimeRange(CDataCellDynamic* cell, double from, double to, std::vector<RecordTime>& out,
                              I_InfoWnd* progress, double progressFrom, double progressTo);

// The values of the list, each read under the list's lock. 0 for no list, an output that is
// not empty on entry or a missing entry (the output then left empty).
int CopyEntryValuesToFloatArray(const XML_ItemVect<SDS_FLOAT>* list, std::vector<float>& out);
inline int CopyReferenceLines(const XML_ItemVect<SDS_FLOAT>* list, std::vector<float>& out) {
    return CopyEntryValuesToFloatArray(list, out);
}

// The cursor jump to a peak: the peak nearest the cursor's position is located, the cursor
// set onto it without notification and given the peak-jump state (the provider, the
// amplitude); in sideband mode the spacing becomes the distance to the peak found from the
// new position plus the spacing. The owner is then told once. 1 when the cursor moved; 0,
// the cursor untouched, for fewer than 3 lines, no cursor, an energy factor not above 0, no
// provider or no peak.
int SnapCursorToPeak(const float* values, int32_t count, double dx, double x0, CCursorDynamic* cursor,
                     double energyFactor, IProviderLine* provider);
inline int LocatePeakNearCursor(const float* values, int32_t count, double dx, double x0,
                                CCursorDynamic* cursor, double energyFactor, IProviderLine* provider) {
    return SnapCursorToPeak(values, count, dx, x0, cursor, energyFactor, provider);
}
inline int LocateCursorPeak(const float* values, int32_t count, double dx, double x0, CCursorDynamic* cursor,
                            double energyFactor, IProviderLine* provider) {
    return SnapCursorToPeak(values, count, dx, x0, cursor, energyFactor, provider);
}
