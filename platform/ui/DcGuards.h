#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPainter>

#include <cstdint>

// Scopes over a Dc for drawing code that must leave the context as it found it, and the
// stand-in for a GDI+ graphics object on a context.
namespace platform::ui {

// The context's own members (background mode and colour, text colour and alignment, polygon
// fill mode), kept by value and put back.
class DcMembers {
public:
    explicit DcMembers(const Dc& dc);
    void PutBack(Dc& dc) const;

private:
    int m_bkMode;
    QColor m_bkColor;
    QColor m_textColor;
    uint32_t m_textAlign;
    int m_polyFillMode;
};

// Records the selected pen, brush and font, the background mode and colour, the text colour
// and alignment, the polygon fill mode, the render hints, the world transform and the clip,
// and puts all of them back when it goes: the painter's share through its own save and
// restore, which keep the clip exactly, the context's own members by value. The current
// position is not part of it.
class DcStateGuard {
public:
    explicit DcStateGuard(Dc& dc);
    ~DcStateGuard();
    DcStateGuard(const DcStateGuard&) = delete;
    DcStateGuard& operator=(const DcStateGuard&) = delete;

private:
    Dc& m_dc;
    DcMembers m_members;
};

// The context's own members as DcStateGuard keeps them, but of the painter only the font: for
// text code that selects a font and changes nothing else of the painter (or undoes it itself),
// which would otherwise pay for a save and restore of the painter's whole state.
class DcFontGuard {
public:
    explicit DcFontGuard(Dc& dc);
    ~DcFontGuard();
    DcFontGuard(const DcFontGuard&) = delete;
    DcFontGuard& operator=(const DcFontGuard&) = delete;

private:
    Dc& m_dc;
    QFont m_font;
    DcMembers m_members;
};

// 0xAARRGGBB from a COLORREF and an alpha.
constexpr uint32_t MakeArgb(uint8_t alpha, COLORREF color) {
    return (uint32_t(alpha) << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline QColor ColorFromArgb(uint32_t argb) {
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
}

enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum FillMode {
    FillModeAlternate = 0,
    FillModeWinding = 1,
};

// Drawing with the GDI+ rules for its lifetime: colours are ARGB and blend over what is
// there, a box {x, y, w, h} fills w x h pixels and its outline runs through x .. x + w and
// y .. y + h, smoothing is off until asked for. The painter's pen, brush, render hints,
// world transform and clip are put back at the end.
class GdiPlusScope {
public:
    explicit GdiPlusScope(Dc& dc);
    ~GdiPlusScope();
    GdiPlusScope(const GdiPlusScope&) = delete;
    GdiPlusScope& operator=(const GdiPlusScope&) = delete;

    // The high-quality and anti-alias modes smooth; the others do not.
    void SetSmoothingMode(SmoothingMode mode);

    void FillRectangle(uint32_t argb, int x, int y, int width, int height);
    void DrawRectangle(uint32_t argb, float penWidth, int x, int y, int width, int height);
    void FillPolygon(uint32_t argb, const POINT* points, int count, FillMode mode = FillModeAlternate);
    void DrawPolygon(uint32_t argb, float penWidth, const POINT* points, int count);

private:
    QPainter& m_painter;
};

} // namespace platform::ui
