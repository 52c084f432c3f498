/*
 * Paints one curve with its axes, grid, texts and record time, in a full and in a compact form,
 * and the state text that takes the curve's place or lies over it. Both forms settle the geometry
 * first, then build a linear transform and ticks for each axis, and paint from back to front with
 * those same transforms, so curve, grid and labels agree. Nothing is kept between calls: data and
 * style come in as plain structs, and the full form hands back where it put the description and
 * the time.
 */
#include "dataviewer/records/DvRecordPlot.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesSeries.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "controls/DvLegendData.h"
#include "core/DateTimeText.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <vector>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Right and bottom are computed from the size because QRect's own right() is one less than x plus
// width. An x of 10 and a width of 100 give a right edge of 110.
RECT ToRect(const QRect& r) {
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Ten digits wide, as the value labels of every record graph.
constexpr int kLabelDigits = 10;

// Whether the curve, drawn up from the plot's bottom, reaches into the box: a value whose place
// or its neighbour's lies across the box and stands above the box's bottom.
bool CurveReaches(const DvRecordPlot& plot, const ITransform& tx, const ITransform& ty, const RECT& box) {
    if (!plot.values || plot.count <= 0)
        return false;
    const auto x = [&](int i) { return tx.Transform(plot.start + i * plot.step); };
    for (int i = 0; i < plot.count; ++i) {
        // The last value has no neighbour and stands for itself, so a single value is tested too.
        const double here = x(i), next = i + 1 < plot.count ? x(i + 1) : here;
        if (std::max(here, next) < box.left || std::min(here, next) > box.right)
            continue;
        // Pixel rows grow downwards, so a smaller number is higher. With the box's bottom at 30, a
        // value at row 25 reaches it and one at row 40 does not. One end of the segment is enough,
        // even if that end lies beside the box.
        if (ty.Transform(plot.values[i]) < box.bottom ||
            (i + 1 < plot.count && ty.Transform(plot.values[i + 1]) < box.bottom))
            return true;
    }
    return false;
}

} // namespace

// The font is taken as a pointer, so the style must not be used after the graph's font is gone.
DvRecordPlotStyle DvReadRecordPlotStyle(const DVIGraph& graph) {
    DvRecordPlotStyle s;
    s.color = graph.GetStyleColor();
    s.background = graph.GetStyleBackgroundColor();
    s.plotBackground = graph.GetStylePlotBackgroundColor();
    s.plotColor = graph.GetStylePlotColor();
    s.gridColor = graph.GetStyleGridClr();
    s.lineSize = graph.GetStylePlotLineSize();
    s.borderSize = graph.GetStyleBorderSize();
    s.gridLineSize = graph.GetStyleGridLineSize();
    s.grid = graph.GetStyleDispGrid();
    s.font = graph.GetFont();
    return s;
}

// Returns false before painting anything, and then leaves placed untouched. Callers wanting the
// places must not rely on them after a false result.
bool DvDrawRecordPlot(Dc* dc, const RECT& area, const DvRecordPlot& plot, const DvRecordPlotStyle& style,
                      bool twoLineStrip, DvRecordPlotPlaces* placed) {
    if (!dc || !style.font)
        return false;
    const QFont font = style.font->GetQFont();
    CAreaGraph layout;
    if (!layout.LayoutColumns(&dc->Painter(), &font, QRect(area.left, area.top, area.Width(), area.Height()),
                              kLabelDigits, twoLineStrip, true, 1))
        return false;
    const RECT column = ToRect(layout.GetAxisRect(0, false));
    const RECT strip = ToRect(layout.GetAxisXRect());
    const RECT rect = ToRect(layout.GetGraphRect());

    // Bottom and top are passed in that order so that larger values lie higher. With the column
    // from row 10 to row 110 and a range of 0 to 10, the value 5 lands on row 60.
    const CLinearTransform ty(plot.valueRange.GetFrom(), plot.valueRange.GetMax(), column.bottom, column.top);
    const CLinearTransform tx(plot.xRange.GetFrom(), plot.xRange.GetMax(), strip.left, strip.right);
    // Background, grid and curve follow in this order, since each would cover the one before it if
    // the order were reversed.
    FillRectColor(dc, rect, style.plotBackground, true);

    std::vector<AxisTick> yTicks, xTicks;
    BuildAutoScaleTicksV(dc, style.font, ty, plot.valueRange, column.Height(), false, yTicks);
    BuildAutoScaleTicksH(dc, style.font, tx, plot.xRange, strip.Width(), xTicks);
    if (style.grid)
        DrawGridLines(dc, plot.gridWidth, style.gridColor, xTicks, yTicks, rect);
    if (plot.values && plot.count > 0)
        DrawSpectrumLines(dc, rect, &tx, &ty, style.color, style.lineSize, plot.values, plot.count, plot.step,
                          plot.start);
    DrawScaleHMarkup(dc, strip, area, xTicks, style.color, style.font, 1);
    DrawScaleV(dc, column, yTicks, style.color, style.font, style.borderSize, true, plot.caption, QString());

    const int b = GetFontBodyHeight(dc, style.font);
    const QString time = FormatMsTime(plot.time, false);
    // The time's first choice is one text height in from the plot's top right corner. Its box is
    // needed here to test for collisions; the final place is settled only further down.
    POINT timeAt{rect.right - b, rect.top + b};
    RECT timeBox{};
    DrawTextAligned(dc, time, timeAt, style.color, style.font, 3, 1, false, &timeBox);
    // Stays an empty box at the corner when no description is drawn, which is what the caller then
    // gets back.
    RECT legendBox{rect.left, rect.top, rect.left, rect.top};
    if (plot.legend || !plot.description.isEmpty()) {
        DVLegendData legend;
        legend.SetSingleName(plot.description);
        const POINT corner{rect.left, rect.top};
        legendBox = LegendBoxRect(dc, style.font, corner, legend, true);
        DrawLegendEntry(dc, style.font, corner, rect, plot.description, style.color, style.background,
                        style.color, style.lineSize, true);
        // A plot too narrow for both on its top row has the time below the description's box.
        if (timeBox.left < legendBox.right + b) {
            // Anchor and box move by the same amount, so the tests below see the shifted box. With
            // the description ending at row 40, a text height of 10 and the anchor at row 20, the
            // shift is 30 and the time starts at row 50.
            const int down = legendBox.bottom + b - timeAt.y;
            timeAt.y += down;
            timeBox.top += down;
            timeBox.bottom += down;
        }
    }
    // A line that stands into the time, or a plot too low to hold it above its axis, has the
    // time above the plot too, where that row has room.
    // The curve is walked only where the rest does not decide it.
    if (plot.timeAbove || timeBox.bottom > rect.bottom || CurveReaches(plot, tx, ty, timeBox)) {
        // Right of the caption, which starts at the value column's left at the furthest.
        RECT above{};
        const POINT aboveAt{rect.right, rect.top - 1};
        DrawTextAligned(dc, time, aboveAt, style.color, style.font, 3, 3, false, &above);
        // The caption can be wider than the value column, so the further right of the two ends
        // counts. A column from 5 to 70 with a caption 80 wide and a text height of 10 gives 95,
        // and the time must then start beyond 105.
        const int captionRight =
            std::max(column.right, column.left + MeasureTextWidth(dc, style.font, plot.caption, 0) + b);
        // The row above must also lie within the area. If either test fails, the time falls
        // through to its place inside the plot, even when the curve crosses it there.
        if (above.top >= area.top && above.left > captionRight + b) {
            timeAt = aboveAt;
            timeBox = above;
            DrawTextAligned(dc, time, timeAt, style.color, style.font, 3, 3, false, nullptr);
            if (placed)
                *placed = DvRecordPlotPlaces{legendBox, timeBox};
            return true;
        }
    }
    // Uses the corner place or the one below the description, whichever was settled above.
    DrawTextAligned(dc, time, timeAt, style.color, style.font, 3, 1, false, nullptr);
    if (placed)
        *placed = DvRecordPlotPlaces{legendBox, timeBox};
    return true;
}

// The vertical axis comes first because the width of its labels decides where the plot begins on
// the left. Only then can the horizontal transform be built. The curve takes plotColor here, while
// the full graph draws it in the text colour.
bool DvDrawCompactRecordPlot(Dc* dc, const RECT& area, const DvRecordPlot& plot,
                             const DvRecordPlotStyle& style, double valueStep, const QString& valueText,
                             const QString& xUnitText) {
    if (!dc || !style.font)
        return false;
    const int h = GetFontHeight(dc, style.font);
    const int b = GetFontBodyHeight(dc, style.font);
    const RECT r = ShrinkRect(area, h / 2);
    const int g = GetScaleTickLength(dc, style.font) + GetScaleLabelGap(dc, style.font);
    // Leaves room below the plot for tick, gap and one line of labels: a bottom of 200 with g at 8
    // and b at 12 puts the plot's lower edge at 180.
    const int plotBottom = r.bottom - g - b;

    const CLinearTransform ty(plot.valueRange.GetFrom(), plot.valueRange.GetMax(), plotBottom, r.top);
    std::vector<AxisTick> yTicks;
    BuildScaleTicksV(dc, style.font, ty, plot.valueRange, valueStep, plotBottom - r.top, false, yTicks);
    const int m = MaxLabelWidth(dc, style.font, yTicks);
    // A negative width means the labels could not be measured. Nothing has been painted yet at
    // this point.
    if (m < 0)
        return false;
    const RECT rect{r.left + m + g, r.top, r.right, plotBottom};
    const CLinearTransform tx(plot.xRange.GetFrom(), plot.xRange.GetMax(), rect.left, r.right);
    std::vector<AxisTick> xTicks;
    BuildAutoScaleTicksH(dc, style.font, tx, plot.xRange, rect.Width(), xTicks);

    FillRectColor(dc, rect, style.plotBackground, true);
    if (style.grid)
        DrawGridLines(dc, style.gridLineSize, style.gridColor, xTicks, yTicks, rect);
    if (plot.values && plot.count > 0)
        DrawSpectrumLines(dc, rect, &tx, &ty, style.plotColor, style.lineSize, plot.values, plot.count,
                          plot.step, plot.start);
    DrawScaleHMarkup(dc, RECT{rect.left, plotBottom, r.right, r.bottom}, area, xTicks, style.color,
                     style.font, 1);
    DrawScaleV(dc, RECT{r.left, r.top, rect.left, plotBottom}, yTicks, style.color, style.font, 1, false,
               QString(), QString());

    // The texts keep a quarter of the text height from the plot's edges. With b at 12, q is 3: the
    // date starts 3 pixels below the top and the time of day 18 below, which leaves a gap of q
    // between the two lines.
    const int q = b / 4;
    DrawTextAligned(dc, valueText, POINT{rect.left + q, rect.top + q}, style.color, style.font, 1, 1, false,
                    nullptr);
    DrawTextAligned(dc, xUnitText, POINT{rect.right - q, rect.bottom - q}, style.color, style.font, 3, 3,
                    false, nullptr);
    DrawTextAligned(dc, FormatMsDate(plot.time), POINT{rect.right - q, rect.top + q}, style.color, style.font,
                    3, 1, false, nullptr);
    DrawTextAligned(dc, FormatMsTimeOfDay(plot.time, false), POINT{rect.right - q, rect.top + 2 * q + b},
                    style.color, style.font, 3, 1, false, nullptr);
    return true;
}

// Draws at most one text, and none for state OK with values, so callers can run it after the curve
// without checking first. A state other than OK wins over missing values.
void DvDrawStateOrNoData(Dc* dc, const RECT& area, const DvRecordPlotStyle& style, int state,
                         bool hasValues) {
    if (!dc)
        return;
    if (state != DV_STATE_OK)
        DrawBoxedLabel(dc, GetDataStateText(state),
                       POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2}, style.color,
                       style.background, style.font);
    else if (!hasValues)
        DrawTextCentredInRect(dc, g_strCommon.NoData, area, style.color, style.font, 0);
}
