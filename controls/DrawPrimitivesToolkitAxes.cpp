/*
 * Draws the axes of a plot from ticks that already carry their pixel position and label, along
 * with grid lines, edge markers and level lines. The axis functions share one layout: the axis
 * line, a tick of TickLength, then the label TickLabelGap further out. Labels near an end are
 * measured with LabelBox first, then drawn with Label where they fit. Markers and level lines come
 * as values and are placed through the transform passed in.
 */
#include "controls/DrawPrimitivesToolkitAxes.h"

#include "controls/AxisLabelFormat.h"
#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <cfloat>
#include <vector>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

bool HasFont(const CFont* font) {
    return font && !font->IsNull();
}

// Which part of the text lies on the given point: kRight puts the text to the left of it, kBottom
// above it.
constexpr int kLeft = 1, kCentre = 2, kRight = 3;
constexpr int kTop = 1, kBottom = 3;

// The label's box where DrawTextAligned would put it; nothing is drawn.
RECT LabelBox(Dc* dc, const QString& text, POINT at, COLORREF color, const CFont* font, int horizontal,
              int vertical) {
    RECT box{};
    DrawTextAligned(dc, text, at, color, font, horizontal, vertical, true, &box);
    return box;
}

// Draws what LabelBox measures. LabelBox has the descent correction on, so its box fits only the
// calls that leave the last argument at its default.
void Label(Dc* dc, const QString& text, POINT at, COLORREF color, const CFont* font, int horizontal,
           int vertical, bool descentCorrection = true) {
    DrawTextAligned(dc, text, at, color, font, horizontal, vertical, descentCorrection, nullptr);
}

void Line(Dc* dc, POINT from, POINT to, COLORREF color, bool endPixel, int width, int32_t style = PS_SOLID) {
    DrawLineSegment(dc, from, to, color, endPixel, width, style);
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void GridLinesAcross(Dc* dc, int penWidth, COLORREF color, const std::vector<AxisTick>& yTicks,
                     const RECT& rect) {
    for (const AxisTick& tick : yTicks)
        if (tick.pixel >= rect.top && tick.pixel <= rect.bottom)
            Line(dc, {rect.left, tick.pixel}, {rect.right, tick.pixel}, color, true, penWidth, PS_DOT);
}

} // namespace

// Expects the last two entries to be the rightmost labels: the box of the second last is
// remembered in a, so that the last can move left without running into it. A single label stays
// centred.
void DrawAxisBelow(Dc* dc, const RECT& axis, const RECT& clip, const std::vector<AxisTick>& ticks,
                   COLORREF color, const CFont* font, int tickWidth) {
    if (!dc || !HasFont(font))
        return;
    const int length = TickLength(dc, font);
    const int top = axis.top + length + TickLabelGap(dc, font);
    Line(dc, {axis.left, axis.top}, {axis.right, axis.top}, color, false, 1);
    const int n = int(ticks.size());
    bool measuredA = false;
    RECT a{};
    for (int i = 0; i < n; ++i) {
        const int x = ticks[i].pixel;
        // A tick exactly on an end of the axis is kept.
        if (x < axis.left || x > axis.right)
            continue;
        Line(dc, {x, axis.top}, {x, axis.top + length}, color, true, tickWidth);
        const QString& label = ticks[i].label;
        // Needs the markup drawer, so it is placed by hand. The right edge is left + w, which
        // keeps the full width when w is odd: w = 15 gives x - 7 to x + 8.
        if (label == u"^1/_2") {
            RECT measured{0, 0, 0, 0};
            CalcTextRect(dc, font, label, measured, false);
            const int w = measured.Width();
            const RECT box{x - w / 2, top, x - w / 2 + w, top + measured.Height() + 5};
            DrawMarkupText(dc, font, label, box, 1);
            continue;
        }
        int drawX = x;
        if (i == n - 2) {
            a = LabelBox(dc, label, {x, top}, color, font, kCentre, kTop);
            measuredA = true;
            const RECT b = LabelBox(dc, label, {clip.right - 2, top}, color, font, kRight, kTop);
            // It would touch the last label, which keeps to the clip's right edge.
            if (b.left <= a.right)
                continue;
        } else if (i == n - 1 && measuredA) {
            const RECT c = LabelBox(dc, label, {x, top}, color, font, kCentre, kTop);
            if (c.right >= clip.right) {
                // v is how far the centred last label reaches past the clip. With clip.right 200,
                // a label from 180 to 206 gives v = 6; if a.right is below 174 the label moves
                // left by 8 and ends at 198, otherwise it stays centred.
                const int v = c.right - clip.right;
                if (a.right < c.left - v)
                    drawX = x - 2 - v;
            }
        }
        Label(dc, label, {drawX, top}, color, font, kCentre, kTop);
    }
}

// Only the first and last entries are held inside the limit, the others are centred unchecked. A
// single tick counts as the first, so only its left side is tested.
void DrawAxisAbove(Dc* dc, const RECT& axis, const std::vector<AxisTick>& ticks, COLORREF color,
                   const CFont* font, int tickWidth, const RECT& clip) {
    if (!dc || !HasFont(font))
        return;
    const int length = TickLength(dc, font);
    const int base = axis.bottom - length - TickLabelGap(dc, font);
    const RECT limit = IsEmpty(clip) ? axis : clip;
    Line(dc, {axis.left, axis.bottom}, {axis.right, axis.bottom}, color, false, 1);
    const int n = int(ticks.size());
    for (int i = 0; i < n; ++i) {
        const int x = ticks[i].pixel;
        if (x < axis.left || x > axis.right)
            continue;
        Line(dc, {x, axis.bottom}, {x, axis.bottom - length}, color, true, tickWidth);
        const QString& label = ticks[i].label;
        if (i == 0) {
            // A box that touches or passes the left limit is aligned one pixel inside it instead:
            // with limit.left 0, a box starting at -4 moves to 1.
            const RECT m = LabelBox(dc, label, {x, base}, color, font, kCentre, kBottom);
            if (limit.left < m.left)
                Label(dc, label, {x, base}, color, font, kCentre, kBottom);
            else
                Label(dc, label, {limit.left + 1, base}, color, font, kLeft, kBottom);
        } else if (i == n - 1) {
            const RECT m = LabelBox(dc, label, {x, base}, color, font, kCentre, kBottom);
            if (limit.right <= m.right)
                Label(dc, label, {limit.right - 1, base}, color, font, kRight, kBottom);
            else
                Label(dc, label, {x, base}, color, font, kCentre, kBottom);
        } else {
            Label(dc, label, {x, base}, color, font, kCentre, kBottom);
        }
    }
}

// Measures all labels centred on their ticks before it draws any, because a label moved at an end
// is checked against both neighbours, including the one not drawn yet.
void DrawTimeAxisBelow(Dc* dc, const RECT& axis, const std::vector<TimeAxisTick>& ticks, COLORREF color,
                       const CFont* font, int lineWidth, bool rangeTexts, double rangeStart,
                       double rangeEnd) {
    if (!dc || !HasFont(font))
        return;
    const int length = TickLength(dc, font);
    const int top = axis.top + length + TickLabelGap(dc, font);
    Line(dc, {axis.left, axis.top}, {axis.right, axis.top}, color, true, lineWidth);
    // A label that would stick out of the axis's ends moves inside; one that then comes within a
    // blank of its neighbour's label is left out. The others stay centred on their ticks.
    const int n = int(ticks.size());
    std::vector<RECT> boxes;
    for (const TimeAxisTick& tick : ticks)
        boxes.push_back(LabelBox(dc, tick.label, {tick.pixel, top}, color, font, kCentre, kTop));
    const int blank = MeasureTextWidth(dc, font, QStringLiteral(" "), 0);
    std::vector<bool> shown(boxes.size(), true);
    // A neighbour that was left out takes no room. The comparison is strict: with a blank of 4, a
    // box ending at 50 needs its right neighbour to start at 55 or later.
    const auto apart = [&](const RECT& a, int j) {
        const RECT& b = boxes[size_t(j)];
        return !shown[size_t(j)] || a.right + blank < b.left || b.right + blank < a.left;
    };
    for (int i = 0; i < n; ++i) {
        const TimeAxisTick& tick = ticks[size_t(i)];
        Line(dc, {tick.pixel, axis.top}, {tick.pixel, axis.top + length}, color, true, lineWidth);
        // A reference, so that the box of a moved label replaces the centred one and the next tick
        // is compared with the new place.
        RECT& box = boxes[size_t(i)];
        POINT at{tick.pixel, top};
        int horizontal = kCentre;
        if (box.right > axis.right) {
            at.x = axis.right;
            horizontal = kRight;
        } else if (box.left < axis.left) {
            at.x = axis.left;
            horizontal = kLeft;
        }
        if (horizontal != kCentre) {
            box = LabelBox(dc, tick.label, at, color, font, horizontal, kTop);
            if ((i > 0 && !apart(box, i - 1)) || (i + 1 < n && !apart(box, i + 1))) {
                shown[size_t(i)] = false;
                continue;
            }
        }
        Label(dc, tick.label, at, color, font, horizontal, kTop);
    }
    // The negated comparisons also return for NaN, which a plain test for the two limits would let
    // through.
    if (!rangeTexts || !(rangeStart > -DBL_MAX) || !(rangeEnd < DBL_MAX))
        return;
    // The user's date with hours and minutes.
    TimeAxisLabelFormat format;
    QString caption;
    format.Choose(-1, -1, &caption, 4);
    QString start;
    QString end;
    format.Format(rangeStart, &start);
    format.Format(rangeEnd, &end);
    // Both texts share one line. If they and three blanks do not fit, the start is left out and
    // the end is still drawn.
    if (MeasureTextWidth(dc, font, start + end + QStringLiteral("   "), 0) <= axis.Width())
        Label(dc, start, {axis.left, axis.bottom}, color, font, kLeft, kBottom, false);
    Label(dc, end, {axis.right, axis.bottom}, color, font, kRight, kBottom, false);
}

// Draws every tick it is given, without a test against the axis rectangle. Each label's box ends
// at the label edge and is centred on the tick's row.
void DrawAxisLeft(Dc* dc, const RECT& axis, const std::vector<AxisTick>& ticks, COLORREF color,
                  const CFont* font, int lineWidth, bool title, const QString& unit, const QString& extra) {
    if (!dc || !HasFont(font))
        return;
    const int length = TickLength(dc, font);
    const int end = axis.right - length - TickLabelGap(dc, font);
    Line(dc, {axis.right, axis.top}, {axis.right, axis.bottom}, color, true, lineWidth);
    for (const AxisTick& tick : ticks) {
        const int y = tick.pixel;
        Line(dc, {axis.right, y}, {axis.right - length, y}, color, true, lineWidth);
        // Taken anew for each tick, so that font, colour and background mode are back in place
        // before the next line or the title is drawn.
        DcStateGuard guard(*dc);
        dc->SelectFont(font->GetQFont());
        dc->SetTextColor(ColorFromRef(color));
        dc->SetBkMode(ui::TRANSPARENT);
        RECT measured{0, 0, 0, 0};
        dc->DrawText(tick.label, measured, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        const int w = measured.Width();
        const int h = measured.Height();
        RECT box{end - w, y - h / 2, end, y - h / 2 + h};
        dc->DrawText(tick.label, box, ui::DT_SINGLELINE);
    }
    if (!title)
        return;
    const int k = FontVisualHeight(dc, font);
    const int baseline = axis.top - int(1.5 * k);
    // Normally the unit ends at the axis line and the extra text follows one blank after it. A
    // unit that would start less than k from the left edge is joined with the extra text and
    // starts there: with an axis from 0 to 40 and k = 12, a unit 30 wide would start at 10, so it
    // moves to 12.
    if (axis.right - MeasureTextWidth(dc, font, unit, 0) < axis.left + k) {
        const QString text = extra.isEmpty() ? unit : unit + QStringLiteral(" ") + extra;
        Label(dc, text, {axis.left + k, baseline}, color, font, kLeft, kBottom);
    } else {
        Label(dc, unit, {axis.right, baseline}, color, font, kRight, kBottom);
        Label(dc, extra, {axis.right + MeasureTextWidth(dc, font, QStringLiteral(" "), 0), baseline}, color,
              font, kLeft, kBottom);
    }
}

void DrawGridLines(Dc* dc, int penWidth, COLORREF color, const std::vector<AxisTick>& xTicks,
                   const std::vector<AxisTick>& yTicks, const RECT& rect) {
    if (!dc)
        return;
    for (const AxisTick& tick : xTicks)
        if (tick.pixel >= rect.left && tick.pixel <= rect.right)
            Line(dc, {tick.pixel, rect.top}, {tick.pixel, rect.bottom}, color, true, penWidth, PS_DOT);
    GridLinesAcross(dc, penWidth, color, yTicks, rect);
}

void DrawHorizontalGridLines(Dc* dc, int penWidth, COLORREF color, const std::vector<AxisTick>& yTicks,
                             const RECT& rect) {
    if (!dc)
        return;
    GridLinesAcross(dc, penWidth, color, yTicks, rect);
}

void DrawBottomMarkers(Dc* dc, const RECT& rect, const CFont* font, const ITransform* tx, COLORREF outline,
                       const std::vector<AxisMarker>& markers) {
    if (!dc || !HasFont(font) || !tx || markers.empty())
        return;
    // A line height of 15 gives a side of 7. DrawTriangleMarker draws nothing for a side of 1 or
    // less, so a tiny font shows no markers.
    const int side = int(0.5 * FontLineHeight(dc, font));
    for (const AxisMarker& marker : markers) {
        const int x = RoundToInt(tx->Transform(marker.value));
        // The triangle points right at 0 degrees, and 90 turns it clockwise to point down. bottom
        // - 1 is the last row inside the rectangle.
        DrawTriangleMarker(dc, {x, rect.bottom - 1}, side, marker.color, outline, 90);
    }
}

// The rounded pixel is tested, not the value, so a value slightly out of range that rounds onto an
// edge still gets its marker.
void DrawRightMarkers(Dc* dc, const RECT& rect, const CFont* font, const ITransform* ty, COLORREF outline,
                      const std::vector<AxisMarker>& markers) {
    if (!dc || !HasFont(font) || !ty || markers.empty())
        return;
    const int side = int(0.5 * FontLineHeight(dc, font));
    for (const AxisMarker& marker : markers) {
        const int y = RoundToInt(ty->Transform(marker.value));
        if (y >= rect.top && y <= rect.bottom)
            DrawTriangleMarker(dc, {rect.right - 1, y}, side, marker.color, outline, 0);
    }
}

// The font only decides whether anything is drawn; the lines do not depend on its size.
void DrawLevelLines(Dc* dc, const CFont* font, const RECT& rect, const ITransform* ty,
                    const std::vector<AxisMarker>& markers, int penWidth) {
    if (!dc || !HasFont(font) || !ty)
        return;
    for (const AxisMarker& marker : markers) {
        const int y = RoundToInt(ty->Transform(marker.value));
        if (y >= rect.top && y <= rect.bottom)
            Line(dc, {rect.left, y}, {rect.right, y}, marker.color, true, penWidth);
    }
}
