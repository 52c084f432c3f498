#pragma once

class ICCursor;

// What the cursor bar's density items read from a density line: the bins of a distribution
// of values, each with its lower and upper limit and its count.
class IDensityCursorSource {
public:
    virtual ~IDensityCursorSource() = default;
    // The limits of the bin that holds the value; false when no bin does.
    virtual bool GetBinRange(double value, double& lower, double& upper) = 0;
    // The number of values in the bins under the cursor: in mode 1 the bins holding its
    // position, in mode 10 those overlapping position to position + spacing (ends included),
    // else 0.
    virtual double CountInCursorBins(ICCursor* cursor) = 0;
    // The number of values in all bins.
    virtual double TotalBinCount() = 0;
};

// Names other parts of the program use.
inline double CountInCursorBins(IDensityCursorSource* source, ICCursor* cursor) {
    return source ? source->CountInCursorBins(cursor) : 0;
}
inline double TotalBinCount(IDensityCursorSource* source) {
    return source ? source->TotalBinCount() : 0;
}
