#pragma once

#include "platform/ColorRef.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// Mappings of graph axes and colour scales. An axis transform maps axis values to pixel
// positions and back; a colour scale maps values to colours through a chain of linear colour
// segments. Painters call Transform and GetColor per point and per pixel, from their update
// workers too: neither allocates nor locks. The logarithmic transforms and the factory that
// fills a painter's transform slot are graph code (graphs/common/LogarithmTransform.h).

// Type codes of GetType.
enum AxisTransformType : int {
    kTransformLinear = 1,
    kTransformLogarithmic = 2,
    kTransformBiLogarithmic = 4,
};

class ITransform {
public:
    virtual ~ITransform();
    // A linear transform maps here, without a virtual call: painters map every point. Any
    // other keeps a NaN slope; a linear one whose slope is NaN maps the same in TransformOther.
    double Transform(double x) const {
        if (m_slope == m_slope) [[likely]]
            return x * m_slope + m_offset;
        return TransformOther(x);
    }
    virtual double InverseTransform(double y) const = 0;
    virtual int GetType() const = 0;

protected:
    // The mapping of every transform but a linear one with a number for its slope.
    virtual double TransformOther(double x) const = 0;

    // The line of a CLinearTransform.
    double m_slope = std::numeric_limits<double>::quiet_NaN();
    double m_offset = 0;
};

// The straight line through (a, c) and (b, d). An empty source or target range maps every
// value to c + |d - c| / 2 and every target back to a. Nothing is clamped.
class CLinearTransform : public ITransform {
public:
    // The identity over (0, 1) to (0, 1).
    CLinearTransform() : CLinearTransform(0, 1, 0, 1) {}
    CLinearTransform(double sourceFrom, double sourceTo, double targetFrom, double targetTo);

    double InverseTransform(double y) const override { return y * m_inverseSlope + m_inverseOffset; }
    int GetType() const override { return kTransformLinear; }

    using ITransform::m_offset;
    using ITransform::m_slope;
    double m_inverseSlope = 1;
    double m_inverseOffset = 0;

protected:
    // Reached with a NaN slope only.
    double TransformOther(double x) const override { return x * m_slope + m_offset; }
};

// One segment of a colour scale.
class IClrTransform {
public:
    virtual ~IClrTransform();
    virtual COLORREF GetColor(double x) const = 0;
    virtual COLORREF GetColorOfFrom() const = 0;
    virtual COLORREF GetColorOfTo() const = 0;
    virtual double GetFrom() const = 0;
    virtual double GetTo() const = 0;
    // -1 before the segment, +1 beyond it, 0 inside (both ends included), in the segment's
    // own direction; NaN lies inside.
    virtual int LocateValue(double x) const = 0;
};

// A segment from one colour to another over a value range (to may be below from): each of
// the three channels runs linearly between the two end colours.
class CLinClrTransform : public IClrTransform {
public:
    // No channels: every colour is white.
    CLinClrTransform() = default;
    CLinClrTransform(double from, double to, COLORREF colorFrom, COLORREF colorTo);

    // Each channel rounded half away from zero, its low 8 bits kept; white without channels.
    COLORREF GetColor(double x) const override;
    COLORREF GetColorOfFrom() const override { return GetColor(m_from); }
    COLORREF GetColorOfTo() const override { return GetColor(m_to); }
    double GetFrom() const override { return m_from; }
    double GetTo() const override { return m_to; }
    int LocateValue(double x) const override;

    std::unique_ptr<CLinearTransform> m_red;
    std::unique_ptr<CLinearTransform> m_green;
    std::unique_ptr<CLinearTransform> m_blue;
    double m_from = 0;
    double m_to = 0;
};

constexpr COLORREF kColorWhite = 0xFFFFFF;

// A colour scale: N colours spread evenly over a value range, N - 1 segments. Values before
// the range take the first colour, values beyond it the last; white where nothing can be
// computed.
class CColorTransform {
public:
    CColorTransform() = default;
    CColorTransform(const CColorTransform&) = delete;
    CColorTransform& operator=(const CColorTransform&) = delete;
    virtual ~CColorTransform();

    // Replaces the whole scale; false (and an empty scale) for fewer than two colours.
    bool SetPalette(std::vector<COLORREF> colors, double from, double to);
    COLORREF GetColor(double x) const;
    COLORREF ColorAt(double x) const { return GetColor(x); }
    void DeleteSegments();

    // 1 after a successful SetPalette, 0 while building and after a failed one.
    int32_t IsReady() const { return m_ready; }
    const std::vector<std::unique_ptr<IClrTransform>>& GetSegments() const { return m_segments; }

private:
    std::vector<std::unique_ptr<IClrTransform>> m_segments;
    int32_t m_ready = 0;
};
