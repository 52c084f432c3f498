#pragma once

#include <cstdint>

namespace platform::ui {
struct RECT;
}

// The range of one graph axis: two bounds that may run either way and a flag that asks the
// owner to fit the range to its data. Graph windows keep one per axis, painters build their
// pixel transforms from it, providers widen it to their data, the zoom dialog edits it and the
// mouse tools zoom and pan it. A value class: copies take all three members; CopyRange takes
// the bounds alone.
//
// "Ascending use" below: the operation takes `from` as the lower and `to` as the upper bound;
// on a reversed range it does exactly what its rule says and nothing more. NaN bounds go
// through the arithmetic unchanged and make every comparison false.
class CScale {
public:
    // DBL_MIN .. DBL_MAX (the smallest positive normal double, not 0), flag 0.
    CScale();
    // The two bounds as given, in no particular order, flag 0.
    CScale(double from, double to);
    static CScale CScaleWithRange(double from, double to) { return CScale(from, to); }
    virtual ~CScale();

    CScale(const CScale&) = default;
    CScale& operator=(const CScale&) = default;

    double GetFrom() const { return from; }
    // `to`: the upper bound of an ascending range, the lower value of a reversed one.
    double GetMax() const { return to; }
    int IsAutoFit() const { return autoFit; }
    double GetSpan() const;
    // from + span / 2: on a reversed range this lies beyond `from` (10 .. 0 gives 15).
    double GetCenter() const;
    int IsReversed() const { return from > to ? 1 : 0; }
    // A bound at or beyond -DBL_MAX or DBL_MAX.
    int IsUnbounded() const;
    // Both bounds included, in either orientation.
    int Contains(double x) const;
    // Bounds only; the flag is ignored.
    int IsEqual(const CScale& other) const;
    int IsDifferent(const CScale& other) const { return IsEqual(other) ? 0 : 1; }

    void SetRange(double newFrom, double newTo) {
        from = newFrom;
        to = newTo;
    }
    int SetFrom(double x) {
        from = x;
        return 1;
    }
    int SetTo(double x) {
        to = x;
        return 1;
    }
    void SetAutoFit(int flag) { autoFit = flag; }
    void SetUnbounded();
    // The smaller to `from`, the larger to `to`; 0 and nothing changed for equal values or NaN.
    int SetAscending(double a, double b);
    // The larger to `from`, the smaller to `to`; 0 and nothing changed for equal values or NaN.
    int SetDescending(double a, double b);
    // The bounds of the other range; this range's flag stays.
    void CopyRange(const CScale& other);
    // Swaps the bounds unless from < to.
    void Normalize();

    // Symmetric about x, keeping the orientation; an empty range stays.
    void CenterOn(double x);
    // Ascending use: one bound moves outward so that x becomes the midpoint.
    void ExtendToCenterOn(double x);
    // An ascending range of the span about GetCenter; answers the new `from`.
    double SetSpanKeepCenter(double span);
    // Each end moves outward by k x span / 2 (inward for a negative k), keeping the orientation.
    void ExpandByFactor(double k);
    // Shrinks the span by the fraction (grows it for a negative one) so that x keeps its
    // relative place on the axis; keepFrom moves only `to`. Answers +1 for an ascending or
    // empty range and -1 for a reversed one, as found before the change; an empty range stays.
    int ZoomAt(double fraction, double x, int keepFrom);
    // Ascending use: widened to take in x.
    void ExtendTo(double x);
    // Ascending use: x brought into the range.
    void Clamp(double* x) const;
    // Ascending use: widened to take in the other range.
    void Union(const CScale& other);
    // out gets the least and the greatest of the four bounds, ascending whatever the
    // orientations; out's flag stays. Always 1.
    static int UnionOf(CScale a, CScale b, CScale* out);

    double from;
    double to;
    int32_t autoFit = 0;

    // Nice bounds around given values (AutoFit and the zoom tools). The margin operations live
    // in ScaleMargins.cpp.
    // An ascending range symmetric about c whose half span is the nice value above the farther
    // bound's distance times 1 + margin; c at DBL_MAX or more takes the range's centre.
    void CenterOnWithMargin(double c, double margin);
    // Both bounds given: the range becomes (a, b). A bound at -DBL_MAX (a) or DBL_MAX (b) or
    // beyond is not given: the given one is set, and each missing one moves outward by a tenth
    // of the span to the nice value beyond.
    void SetRangeWithMargin(double a, double b);
    // For bars: `from` becomes 0 when positive, else the nice value below it (-1 for 0), `to` the
    // nice value not below it; a positive margin (a fraction of the distance from the lower of
    // `from` and 0 to `to`) pushes an end that lies closer than it one nice value further out.
    void SetNiceRangeFromZero(double margin);

    // One data unit as many pixels across as up the plot (ScaleAspect.cpp): the range that is
    // too narrow for the plot's shape is widened about its centre; nothing for a null argument,
    // an empty plot or a y range without span.
    static void FitAspect(CScale* x, CScale* y, const platform::ui::RECT* plot);
};
