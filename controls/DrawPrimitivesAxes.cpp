/*
 * Draws axes with ticks and labels, straight and skewed grid lines, index ticks and ring grids.
 * Axis and grid functions take notes whose positions are already pixels; index ticks and rings
 * start from values and map them through transforms. Each drawing function checks its pointers,
 * opens a DcStateGuard and selects its pen, and only then strokes, because the shared line helper
 * takes the end pixel's colour from the selected pen. Label code must also select the font before
 * it measures, since text sizes decide which notes fit, how long ticks are and where the texts go.
 */
#include "controls/DrawPrimitivesAxes.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/GraphStyleSet.h"
#include "core/NiceNumbers.h"
#include "core/gui/FontUtils.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/DcGuards.h"

#include <cmath>

using drawprimitives::MapPixel;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

// The line with its end pixel in the selected pen's colour.
void Line(Dc& dc, POINT from, POINT to) {
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    dc.SetPixel(to.x, to.y, dc.GetPenColor());
}

RECT ToRect(const QRect& r) {
    // right and bottom are one past the last pixel here, unlike QRect::right(): x 10 and width 100
    // give 110. Lines drawn to these edges include that pixel.
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The size of a note's text in the selected font along the axis: its width on an x axis, its
// height on a y axis.
int Extent(Dc& dc, const QString& text, bool yAxis) {
    // Measures with the font selected at the moment, so the label style has to be set before.
    const QSize size = dc.GetTextExtent(text);
    return yAxis ? size.height() : size.width();
}

// The notes from the first whose text starts beyond the start limit (else the first) to the
// last whose text ends before the end limit (else the last).
std::pair<int, int> FittingNotes(Dc& dc, const AxisNoteList& notes, int startLimit, int endLimit,
                                 bool yAxis) {
    // Both tests are strict, so a text that just touches a limit is dropped. With positions 10, 60
    // and 110, widths of 20 and limits 0 and 120, only the middle note is left: {1, 1}.
    const int n = notes.GetCount();
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (notes[i].position - Extent(dc, notes[i].text, yAxis) / 2 > startLimit) {
            start = i;
            break;
        }
    // The end is searched without regard to the start, so the range can come out reversed. Notes
    // at 0 and 100, 20 wide, with limits 10 and 90 give {1, 0}, and the callers' loops then draw
    // nothing.
    int end = n - 1;
    for (int i = n - 1; i >= 0; --i)
        if (notes[i].position + Extent(dc, notes[i].text, yAxis) / 2 < endLimit) {
            end = i;
            break;
        }
    return {start, end};
}

void SelectLabelStyle(Dc& dc, const CFont& font, const QPen& pen) {
    dc.SelectFont(font.GetQFont());
    dc.SelectPen(pen);
    // Labels take the pen's colour, so texts and ticks match without a colour parameter.
    dc.SetTextColor(pen.color());
    dc.SetBkMode(ui::TRANSPARENT);
}

// The ticks left of the axis at x = axisX and the texts beside them, for the notes chosen.
void DrawYTicksAndTexts(Dc& dc, const AxisNoteList& notes, int axisX, std::pair<int, int> range) {
    for (int i = range.first; i <= range.second; ++i) {
        const AxisNote& note = notes[i];
        // A hidden note loses both tick and text, yet it still took part in choosing the range.
        if (!note.isVisible)
            continue;
        QSize size = dc.GetTextExtent(note.text);
        // An empty text could measure zero and leave the tick without length; the size of an M
        // stands in for it.
        if (size.width() <= 0 || size.height() <= 0)
            size = dc.GetTextExtent(QStringLiteral("M"));
        const int w = size.width();
        const int h = size.height();
        // Tick and gap scale with the text height: for h 16 the tick ends 8 pixels left of the
        // axis and the text box 12 pixels left of it.
        Line(dc, {axisX, note.position}, {axisX - int(0.5 * h), note.position});
        RECT box;
        box.right = axisX - int(0.75 * h);
        box.left = box.right - w;
        box.top = note.position - h / 2;
        box.bottom = note.position + h / 2;
        dc.DrawText(note.text, box, kDrawTextCentered);
    }
}

bool Usable(const CFont* font) {
    // A font object may exist without a created font behind it, so both the pointer and IsNull are
    // tested.
    return font && !font->IsNull();
}

} // namespace

void DrawXAxisWithLabels(Dc* dc, const RECT& rect, const AxisNoteList& notes, const CFont* font,
                         const QPen* pen, int startLimit, int endLimit, bool drawLabels) {
    if (!dc || !pen)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    // Without labels, notes or a usable font only the ticks and texts are skipped; the axis line
    // at the end is still drawn.
    if (drawLabels && notes.GetCount() > 0 && Usable(font)) {
        SelectLabelStyle(*dc, *font, *pen);
        bool labels = true;
        if (notes.GetCount() == 1) {
            const int w = Extent(*dc, notes[0].text, false);
            // FittingNotes falls back to the first and last note, so it would return a lone note
            // even when it does not fit; this test decides instead. It lets the text touch the
            // limits: position 10 and width 20 pass for limits 0 and 20.
            labels = notes[0].position - w / 2 >= startLimit && notes[0].position + w / 2 <= endLimit;
        }
        if (labels) {
            const auto [start, end] = FittingNotes(*dc, notes, startLimit, endLimit, false);
            for (int i = start; i <= end; ++i) {
                const AxisNote& note = notes[i];
                if (!note.isVisible)
                    continue;
                const QSize size = dc->GetTextExtent(note.text);
                const int w = size.width();
                const int h = size.height();
                Line(*dc, {note.position, rect.bottom}, {note.position, rect.bottom + int(0.5 * h)});
                RECT box;
                // The left edge is derived from the halved width and the right edge from the left
                // one, so an odd width keeps its full size: position 50 and w 15 give 43 to 58.
                box.left = note.position - w / 2;
                // Text starts a quarter of its height below the end of the tick: for h 16 the tick
                // is 8 pixels long and the text begins at 12.
                box.top = rect.bottom + int(0.75 * h);
                box.right = box.left + w;
                box.bottom = box.top + h;
                dc->DrawText(note.text, box, kDrawTextCentered);
            }
        }
    }
    Line(*dc, {rect.left, rect.bottom}, {rect.right, rect.bottom});
}

void DrawYAxisWithLabels(Dc* dc, const RECT& rect, const AxisNoteList& notes, const CFont* font,
                         const QPen* pen, int startLimit, int endLimit, bool drawLabels) {
    if (!dc || !pen)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    if (drawLabels && notes.GetCount() > 0 && Usable(font)) {
        SelectLabelStyle(*dc, *font, *pen);
        // FittingNotes is evaluated before the drawing starts, and it needs the font that
        // SelectLabelStyle has just set.
        DrawYTicksAndTexts(*dc, notes, rect.left, FittingNotes(*dc, notes, startLimit, endLimit, true));
    }
    Line(*dc, {rect.left, rect.bottom}, {rect.left, rect.top});
}

void DrawAreaYAxisWithLabels(Dc* dc, const CAreaGraph* area, const AxisNoteList& notes, const CFont* font,
                             const QPen* pen, int axisIndex) {
    // Unlike the two functions above, a missing font stops everything here, the axis line
    // included.
    if (!dc || !area || !Usable(font) || !pen)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    const RECT plot = ToRect(area->GetGraphRect());
    // At 4 pixels or less there is no room for labels: the separator and the notes are skipped and
    // only the plot's left edge is drawn.
    if (area->GetAxisYRect().width() > 4) {
        const RECT axis = ToRect(area->GetAxisRect(axisIndex, false));
        const RECT outer = ToRect(area->GetRect());
        // The column's right edge is part of it: the separator lies there.
        ui::ClipRegionGuard clip(*dc, {axis.left, outer.top, axis.right + 1, outer.bottom});
        // A column that ends at the plot needs no separator, since the line at the end of the
        // function runs there. One further left gets its own.
        if (axis.right < plot.left)
            Line(*dc, {axis.right, axis.bottom}, {axis.right, axis.top});
        if (notes.GetCount() > 0) {
            SelectLabelStyle(*dc, *font, *pen);
            DrawYTicksAndTexts(*dc, notes, axis.right, FittingNotes(*dc, notes, axis.bottom, axis.top, true));
        }
    }
    // Drawn after the clip guard's block has ended, because the plot's left edge may lie outside
    // the column that was clipped to.
    Line(*dc, {plot.left, plot.bottom}, {plot.left, plot.top});
}

namespace {

// One grid line at every note: vertical ones across the rectangle's height, or horizontal ones
// across its width.
void DrawNoteGridLines(Dc* dc, const RECT& rect, const AxisNoteList& notes, const QPen* pen, bool vertical) {
    if (!dc || !pen || notes.GetCount() == 0)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    dc->SetBkMode(ui::TRANSPARENT);
    // isVisible is not asked here, so a note without a label on the axis still has its grid line.
    for (const AxisNote& note : notes.notes) {
        if (vertical)
            Line(*dc, {note.position, rect.bottom}, {note.position, rect.top});
        else
            Line(*dc, {rect.left, note.position}, {rect.right, note.position});
    }
}

} // namespace

void DrawXGridLines(Dc* dc, const RECT& rect, const AxisNoteList& notes, const QPen* pen) {
    DrawNoteGridLines(dc, rect, notes, pen, true);
}

void DrawYGridLines(Dc* dc, const RECT& rect, const AxisNoteList& notes, const QPen* pen) {
    DrawNoteGridLines(dc, rect, notes, pen, false);
}

void DrawSkewedXGridLines(Dc* dc, const RECT& rect, const AxisNoteList& notes, POINT depth, const QPen* pen) {
    if (!dc || !pen || notes.GetCount() == 0 || rect.right < depth.x)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    dc->SetBkMode(ui::TRANSPARENT);
    // The shift from the front edge to the back one, the same for every note. With left 0, bottom
    // 100, top 0 and depth (30, 80), a note at 50 runs from (50, 100) to (80, 80) and then up to
    // (80, 0).
    const int dx = depth.x - rect.left;
    for (const AxisNote& note : notes.notes) {
        const POINT back{note.position + dx, depth.y};
        Line(*dc, {note.position, rect.bottom}, back);
        Line(*dc, back, {back.x, rect.top});
    }
}

void DrawSkewedYGridLines(Dc* dc, const RECT& rect, const AxisNoteList& notes, POINT depth, const QPen* pen) {
    if (!dc || !pen || notes.GetCount() == 0)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    dc->SetBkMode(ui::TRANSPARENT);
    // Usually negative, as the back edge lies above the bottom. With bottom 100 and depth (30,
    // 80), a note at 60 goes from the left edge to (30, 40) and then level to the right edge.
    const int dy = depth.y - rect.bottom;
    for (const AxisNote& note : notes.notes) {
        const POINT back{depth.x, note.position + dy};
        Line(*dc, {rect.left, note.position}, back);
        // Where the depth point lies beyond the right edge, the level part would run backwards;
        // only the slanted part is drawn then.
        if (rect.right >= depth.x)
            Line(*dc, back, {rect.right, back.y});
    }
}

void DrawIndexTicks(Dc* dc, const RECT& rect, const ITransform* tx, const ITransform* ty,
                    const std::vector<int>* indexes, double spacing, int first, int last, double firstValue) {
    // ty only has to be present; the ticks hang from rect.top and need no y mapping.
    if (!dc || !tx || !ty || !indexes || indexes->empty() || last < first)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(MakeGdiPen(PS_SOLID, 1, g_GraphStyleSet.clrMark));
    // Tells whether a tick has been drawn yet. Without it the starting value 0 of previous would
    // swallow a first tick at pixel 0.
    bool any = false;
    int previous = 0;
    for (const int e : *indexes) {
        // Both ends of the range belong to it: first 2 and last 5 keep the indexes 2, 3, 4 and 5.
        if (e < first || e > last)
            continue;
        // An index becomes a value before it becomes a pixel: index 4 with spacing 0.5 and
        // firstValue 10 is mapped as 12.
        const int x = MapPixel(*tx, e * spacing + firstValue);
        // Dense indexes can fall on one pixel, and one tick is enough there. Only the tick just
        // before is compared, so this works fully for indexes in order.
        if (any && x == previous)
            continue;
        dc->MoveTo(x, rect.top);
        dc->LineTo(x, rect.top + 15);
        previous = x;
        any = true;
    }
}

void DrawRingGrid(Dc* dc, const RECT* plot, const ITransform* tx, const ITransform* ty, double centreX,
                  double centreY, const QPen* pen, double step, int firstRing, int endRing, const CFont* font,
                  COLORREF textColor) {
    if (!dc || !plot || !tx || !ty || !pen || !Usable(font))
        return;
    DcStateGuard guard(*dc);
    // Rings may be larger than the plot, so all that follows is clipped to it. Declared after
    // guard, the clip is released first.
    ui::ClipRegionGuard clip(*dc, *plot);
    // With a brush selected, each larger ring would paint over the smaller ones inside it.
    dc->SelectBrush(Qt::NoBrush);
    dc->SelectPen(*pen);
    const int cx = MapPixel(*tx, centreX);
    const int cy = MapPixel(*ty, centreY);
    Line(*dc, {cx, plot->top}, {cx, plot->bottom});
    Line(*dc, {plot->left, cy}, {plot->right, cy});
    const int decimals = LabelDecimalsForPair(step, step);
    dc->SelectFont(font->GetQFont());
    const int textWidth = dc->GetTextExtent(FormatScaleNumber(step, decimals)).width();
    // The difference of two mapped values is the ring spacing in pixels, free of the transform's
    // offset. Labels appear only if 90 percent of it exceeds the text width: 40 pixels allow texts
    // up to 35.
    const bool labels = 0.9 * std::abs(MapPixel(*tx, step) - MapPixel(*tx, 0.0)) > textWidth;
    dc->SetTextColor(ui::ColorFromRef(textColor));
    dc->SetBkMode(ui::TRANSPARENT);
    const auto text = [&](double value, int x, int y, uint32_t align) {
        dc->SetTextAlign(align);
        dc->TextOut(x, y, FormatScaleNumber(value, decimals));
    };
    // endRing is left out: step 5 with firstRing 1 and endRing 4 draws the radii 5, 10 and 15.
    for (int k = firstRing; k < endRing; ++k) {
        const double r = k * step;
        // Each side is mapped on its own, so a ring becomes an ellipse when the two axes have
        // different scales.
        const int left = MapPixel(*tx, centreX - r);
        const int right = MapPixel(*tx, centreX + r);
        const int top = MapPixel(*ty, centreY + r);
        const int bottom = MapPixel(*ty, centreY - r);
        dc->Ellipse({left, top, right, bottom});
        if (labels) {
            // The labels show axis values, not radii: centreY 100 and r 5 give 105 at the top and
            // 95 at the bottom. The 4 pixels keep the text off the lines.
            text(centreY + r, cx + 4, top, ui::TA_BOTTOM | ui::TA_LEFT);
            text(centreY - r, cx + 4, bottom, ui::TA_TOP | ui::TA_LEFT);
            text(centreX + r, right + 4, cy, ui::TA_BOTTOM | ui::TA_LEFT);
            text(centreX - r, left - 4, cy, ui::TA_BOTTOM | ui::TA_RIGHT);
        }
    }
}
