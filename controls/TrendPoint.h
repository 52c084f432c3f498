#pragma once

#include "platform/ColorRef.h"

#include <cfloat>
#include <cstdint>
#include <type_traits>

// One point of a trend series, as the trend generators fill it, the trend providers hand it
// out in contiguous arrays and the trend painters, cursors and the cursor bar read it. Each
// coordinate is a pair, so that a point can carry one value or two (the start and end of a
// measurement over a time range); flag bit 7 says which. Not stored: no byte layout is fixed.
struct NTrendPoint {
    static constexpr uint16_t kPairFlag = 0x80;
    static constexpr uint16_t kMark8 = 0x100;
    static constexpr uint16_t kMark9 = 0x200;
    static constexpr uint16_t kMark11 = 0x800;

    // Part codes of the pair readers: the first component, the second; any other code (2 is
    // used) gives the mean of the two.
    static constexpr int kFirstPart = 1;
    static constexpr int kMeanPart = 2;
    static constexpr int kSecondPart = 3;

    double x;       // measurement time (program time, ms)
    double xSecond; // end of the range
    double y;       // the value; 0 when missing
    double ySecond;
    uint8_t yMissing;
    double z; // the abscissa of the series' x kind: order number (1-based), speed, or the time
    double zSecond;
    double speed;        // in the display unit; DBL_MAX when the measurement has none
    double surfaceSpeed; // DBL_MAX when there is none
    int32_t severity;    // -1 when none
    COLORREF colour;     // the severity's colour, else the style's background colour
    uint16_t flags;

    double GetX() const { return x; }
    void SetX(double value) { x = value; }
    void SetXPair(double first, double second) {
        x = first;
        xSecond = second;
    }
    double GetXPart(int part) const { return Part(x, xSecond, part); }

    // DBL_MAX marks the value missing (y becomes 0); any other value, NaN too, is taken.
    void SetY(double value) {
        if (value == DBL_MAX) {
            yMissing = 1;
            y = 0;
        } else {
            y = value;
            yMissing = 0;
        }
    }
    // Leaves the missing flag as it was.
    void SetYPair(double first, double second) {
        y = first;
        ySecond = second;
    }
    double GetYPart(int part) const { return Part(y, ySecond, part); }
    double GetYSecond() const { return ySecond; }

    void SetZ(double value) { z = value; }
    void SetZPair(double first, double second) {
        z = first;
        zSecond = second;
    }
    double GetZPart(int part) const { return Part(z, zSecond, part); }

    int IsPair() const { return HasFlags(kPairFlag) ? 1 : 0; }
    void SetPair(bool on) { SetFlags(kPairFlag, on); }
    // True when any bit of the mask is set.
    bool HasFlags(int mask) const { return (flags & mask) != 0; }
    void SetFlags(int mask, bool on) {
        if (on)
            flags = uint16_t(flags | mask);
        else
            flags = uint16_t(flags & ~mask);
    }
    int GetMark9() const { return HasFlags(kMark9) ? 1 : 0; }
    void SetMark9(bool on) { SetFlags(kMark9, on); }
    int GetMark11() const { return HasFlags(kMark11) ? 1 : 0; }
    void SetMark11(bool on) { SetFlags(kMark11, on); }

private:
    double Part(double first, double second, int part) const {
        if (!IsPair() || part == kFirstPart)
            return first;
        if (part == kSecondPart)
            return second;
        return (first + second) / 2;
    }
};

static_assert(std::is_trivially_copyable_v<NTrendPoint>);

// A halving search (lower bound) over the first count - 1 points for the first whose severity
// is -1 or more, else the last point; out gets that point's severity field, which callers use
// as a point index and check against the count. False, out untouched, for a null array or no
// point.
bool FindFirstRatedPoint(const NTrendPoint* points, int count, int* out);
