/*
 * Draws sampled and recorded series, value dots, crosses and legends onto a Dc. Values pass
 * through the two ITransforms to pixels; the line functions gather these in a PolylineRun under a
 * SeriesDrawing, which holds pen and clip, while dot and crosses set just a clip and paint point
 * by point. For legends, MeasureLegend works out column widths, row pitch and box, and both
 * LegendBoxRect and DrawLegend take them from there, so the reported box is the painted one.
 */
#include "controls/DrawPrimitivesSeries.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/DvLegendData.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

// The record's point at the value, each coordinate rounded half away from zero.
POINT RecordPixel(const ITransform& tx, const ITransform& ty, const MeasValue& record, double value) {
    // Not clamped to the paint range: PolylineRun clamps what it collects, but a caller that draws
    // at the point itself must use ClampPaint.
    return {RoundToInt(tx.Transform(GetRecordTimeMs(record))), RoundToInt(ty.Transform(value))};
}

double MainValue(const MeasValue& record) {
    // Stays 0 if the call stores nothing.
    double value = 0;
    GetMeasValueComponent(record, 0, value);
    return value;
}

// The pen and the clip of a series for the length of the call.
struct SeriesDrawing {
    SeriesDrawing(Dc& dc, const RECT& clip, COLORREF color, int penWidth) : state(dc), clipGuard(&dc, clip) {
        dc.Painter().setRenderHint(QPainter::Antialiasing, false);
        dc.SelectPen(MakeGdiPen(PS_SOLID, penWidth, color));
    }
    // Members end in reverse order, so the clip guard goes before the state guard.
    DcStateGuard state;
    ui::ClipRegionGuard clipGuard;
};

} // namespace

// Merges samples that fall in one pixel column: hi and lo keep the column's pixel range and last
// its latest y, so a long series costs a few points per column instead of one per sample.
void DrawSampledSeries(Dc* dc, const RECT& clip, const ITransform* tx, const ITransform* ty, COLORREF color,
                       int penWidth, const double* samples, int count, double dx, double x0) {
    // The negated test also refuses a NaN spacing.
    if (!dc || !tx || !ty || !samples || count <= 0 || !(dx > 0))
        return;
    using drawprimitives::ClampPaint;
    using drawprimitives::MapPixel;
    SeriesDrawing drawing(*dc, clip, color, penWidth);
    // The run's buffer is shared by the whole thread, so no second run may be in use while this
    // one collects.
    drawprimitives::PolylineRun run(*dc);
    const int firstX = MapPixel(*tx, x0);
    const int firstY = MapPixel(*ty, samples[0]);
    run.MoveTo(firstX, firstY);
    int column = firstX;
    int hi = firstY;
    int lo = firstY;
    int last = firstY;
    int lastX = firstX;
    for (int i = 1; i < count; ++i) {
        const int x = MapPixel(*tx, x0 + i * dx);
        const int y = MapPixel(*ty, samples[i]);
        if (x == column) {
            hi = std::max(hi, y);
            lo = std::min(lo, y);
        } else {
            // The column's spread goes down when the series leaves it.
            if (hi != lo) {
                // MoveTo first flushes the line that entered the column. With y 50, 80, 60 in
                // column 10 and then 70 in column 11, the stroke goes from 50 to 80 and back to
                // 60, and the next LineTo leaves from (10, 60) to (11, 70).
                run.MoveTo(column, lo);
                run.LineTo(column, hi);
                run.LineTo(column, last);
            }
            run.LineTo(x, y);
            column = x;
            hi = lo = y;
        }
        last = y;
        lastX = x;
    }
    // The loop's last LineTo stopped at the final column's first sample; this one ends on its
    // last. With one sample it gives the run its second point.
    run.LineTo(lastX, last);
    run.Flush();
    // Comes after the flush, so the pixel lands on top of the line; it bypasses the run and needs
    // its own clamping.
    dc->SetPixel(ClampPaint(lastX), ClampPaint(last), ColorFromRef(color));
}

void DrawMeasValueLine(Dc* dc, const RECT& clip, const ITransform* tx, const ITransform* ty, COLORREF color,
                       COLORREF background, std::span<const MeasValue> records, int penWidth,
                       bool fillBackground, bool secondValue) {
    if (!dc || penWidth <= 0)
        return;
    // Done before the check for records, so an empty trend still shows its box.
    if (fillBackground) {
        FillRectColor(dc, clip, background, true);
        DrawRectFrame(dc, clip, color, true, 1);
    }
    if (records.empty() || !tx || !ty)
        return;
    SeriesDrawing drawing(*dc, clip, color, penWidth);
    drawprimitives::PolylineRun run(*dc);
    bool first = true;
    for (const MeasValue& record : records) {
        double value = MainValue(record);
        if (secondValue) {
            value = 0;
            // An invalid record keeps its place in time at value 0, so the line runs through it
            // without a gap.
            if (IsMeasValueValid(record))
                GetMeasValueComponent(record, 1, value);
        }
        const POINT p = RecordPixel(*tx, *ty, record, value);
        if (first)
            run.MoveTo(p.x, p.y);
        else
            run.LineTo(p.x, p.y);
        first = false;
    }
    run.Flush();
}

void DrawMeasValueDot(Dc* dc, const CFont* font, const RECT& clip, const ITransform* tx, const ITransform* ty,
                      COLORREF color, const MeasValue& record, int penWidth) {
    if (!dc || !HasFont(font) || penWidth <= 0 || !tx || !ty)
        return;
    // Truncated, not rounded: a height of 16 gives 9. The pen width only decides whether the dot
    // is drawn.
    const int diameter = int(0.6 * FontVisualHeight(dc, font));
    ui::ClipRegionGuard clipGuard(dc, clip);
    const POINT p = RecordPixel(*tx, *ty, record, MainValue(record));
    DrawFilledEllipse(dc, {drawprimitives::ClampPaint(p.x), drawprimitives::ClampPaint(p.y)}, diameter, color,
                      color, 1, 2, 2);
}

void DrawInvalidValueCrosses(Dc* dc, const RECT& clip, const ITransform* tx, const ITransform* ty,
                             COLORREF color, std::span<const MeasValue> records, int crossSize, int penWidth,
                             int lastN, bool enabled) {
    if (!enabled || !dc || records.empty() || !tx || !ty)
        return;
    ui::ClipRegionGuard clipGuard(dc, clip);
    const int count = int(records.size());
    // The window counts all records, not just invalid ones: with 10 records and lastN 3 the loop
    // visits 9, 8 and 7. A lastN above the count covers the whole list, 0 covers none.
    const int stop = std::max(count - lastN, 0);
    for (int i = count - 1; i >= stop; --i) {
        if (IsMeasValueValid(records[size_t(i)]))
            continue;
        const POINT p = RecordPixel(*tx, *ty, records[size_t(i)], 0.0);
        DrawCross(dc, {drawprimitives::ClampPaint(p.x), drawprimitives::ClampPaint(p.y)}, crossSize, color,
                  penWidth);
    }
}

namespace {

// The column widths, the row pitch and the box of a legend at its anchor.
struct LegendLayout {
    int w1 = 0;
    int w2 = 0;
    int h = 0;
    RECT box{};
};

// On false the layout is left as it was, so callers must test the result before using it.
bool MeasureLegend(Dc* dc, const CFont* font, POINT anchor, const DVLegendData& legend, bool offset,
                   LegendLayout& out) {
    const int n = legend.GetCount();
    if (!dc || !HasFont(font) || n == 0)
        return false;
    QStringList names, seconds, thirds;
    legend.CopyNames(names);
    legend.CopySeconds(seconds);
    legend.CopyThirds(thirds);
    out.w1 = MaxTextWidth(dc, font, names);
    out.w2 = MaxTextWidth(dc, font, seconds);
    const int w3 = MaxTextWidth(dc, font, thirds);
    const int h = FontVisualHeight(dc, font);
    out.h = h;
    // One h of margin at each side and one between columns: with h 10 and columns of 50, 30 and 20
    // the width is 100 + 40 = 140.
    const int width = out.w1 + (legend.HasThirdColumn()    ? out.w2 + w3 + 4 * h
                                : legend.HasSecondColumn() ? out.w2 + 3 * h
                                                           : 2 * h);
    // Each row takes h with a gap of h above it, plus one below the last: 3 rows of h 10 need 70.
    const int height = (2 * n + 1) * h;
    const POINT corner = offset ? POINT{anchor.x + h, anchor.y + h} : anchor;
    out.box = RECT{corner.x, corner.y, corner.x + width, corner.y + height};
    return true;
}

} // namespace

RECT LegendBoxRect(Dc* dc, const CFont* font, POINT anchor, const DVLegendData& legend, bool offset) {
    LegendLayout layout;
    // Without a layout the result has no size but keeps the anchor's position.
    if (!MeasureLegend(dc, font, anchor, legend, offset, layout))
        return RECT{anchor.x, anchor.y, anchor.x, anchor.y};
    return layout.box;
}

void DrawLegend(Dc* dc, const CFont* font, POINT anchor, const RECT&, const DVLegendData& legend,
                COLORREF background, COLORREF frame, int frameWidth, bool offset) {
    LegendLayout layout;
    if (!MeasureLegend(dc, font, anchor, legend, offset, layout))
        return;
    const int n = legend.GetCount();
    const int w1 = layout.w1;
    const int w2 = layout.w2;
    const int h = layout.h;
    const bool third = legend.HasThirdColumn();
    const bool second = legend.HasSecondColumn();
    const RECT box = layout.box;
    FillRectColor(dc, box, background, false);
    DrawRectFrame(dc, box, frame, false, frameWidth);
    LOGFONTW struckLog;
    font->GetLogFont(struckLog);
    struckLog.lfStrikeOut = 1;
    for (int i = 0; i < n; ++i) {
        // Declared outside the if because rowFont may point to it until the row is drawn.
        CFont struck;
        const CFont* rowFont = font;
        if (legend.IsStruck(i)) {
            struck.CreateFontIndirect(struckLog);
            rowFont = &struck;
        }
        // Must match the height in MeasureLegend: with h 10 and the box at 100, rows start at 110,
        // 130 and 150, and the box ends at 170.
        const int top = box.top + h + 2 * h * i;
        const COLORREF color = legend.GetColor(i);
        const int x1 = box.left + h;
        DrawTextAligned(dc, legend.GetName(i), {x1, top}, color, rowFont, 1, 1, true, nullptr);
        // A third column is drawn only together with a second.
        if (!second)
            continue;
        // The offsets repeat the sums of MeasureLegend: with its widths above and the box at 0,
        // the columns start at 10, 70 and 110, leaving 10 at the right.
        const int x2 = x1 + w1 + h;
        DrawTextAligned(dc, legend.GetSecond(i), {x2, top}, color, rowFont, 1, 1, true, nullptr);
        if (third)
            DrawTextAligned(dc, legend.GetThird(i), {x2 + w2 + h, top}, color, rowFont, 1, 1, true, nullptr);
    }
}

void DrawTextLegend(Dc* dc, const CFont* font, POINT anchor, const RECT& unused, const QString& text,
                    COLORREF textColor, COLORREF background, COLORREF frame, int frameWidth, bool offset) {
    DVLegendData legend;
    legend.SetSingleName(text);
    legend.SetSingleColor(textColor);
    DrawLegend(dc, font, anchor, unused, legend, background, frame, frameWidth, offset);
}
