// The order trend's painting: the phase plot above the amplitude plot over one time axis,
// the legend table, and the compact form with fixed steps.
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/trends/DvTrendAxes.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesSeries.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "controls/DvLegendData.h"
#include "core/CodeTexts.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "model/cells/BandQueries.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>

#include <algorithm>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
using namespace dvtrend;

// Picks the palette index by what tells the curves apart: the order when one cell has several
// orders, the cell when several cells share one order. Everything else, including one cell with
// one order and an index past the palette's end, takes the plain style colour. With one cell,
// three orders and two palette colours, order 2 gets the style colour.
COLORREF DVGraphOrdTrend::GetSeriesColor(size_t i, size_t j) const {
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    const size_t s = m_Series.size(), o = m_Orders.size();
    if (s == 1 && o > 1 && j < palette.size())
        return palette[j];
    if (s > 1 && o == 1 && i < palette.size())
        return palette[i];
    return GetStyleColor();
}

bool DVGraphOrdTrend::HasAnyValue() const {
    for (const OrderSeries& s : m_Series)
        for (const auto& list : s.values)
            if (!list.empty())
                return true;
    return false;
}

// Gate for both plot forms. With values but no font it returns false without writing a text, so a
// caller that gets true may use the font pointer unchecked.
bool DVGraphOrdTrend::PlotHasData(Dc* dc, const RECT& rect) {
    if (HasAnyValue())
        return GetFont() != nullptr;
    DrawTextCentredInRect(dc, g_strCommon.NoData, rect, GetStyleColor(), GetFont(), 0);
    return false;
}

void DVGraphOrdTrend::DrawStateMessage(Dc* dc, const RECT& area) {
    DrawTextCentredInRect(dc, GetDataStateText(m_State), area, GetStyleColor(), GetFont(), 0);
}

int DVGraphOrdTrend::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    // Held for the whole painting, since the helpers below read the series and axes without
    // locking. None of them may take this mutex again: it is not recursive, and a second lock on
    // the same thread would hang.
    std::lock_guard<std::mutex> lock(m_DataLock);
    if (m_State != DV_STATE_OK) {
        DrawStateMessage(dc, *area);
        DrawDataSourceBadge(dc, *area, 3, 1);
        return 1;
    }
    if (GetStyleCompact()) {
        DrawCompact(dc, *area);
        return 1;
    }
    // The gap between the plots is two text body heights, taken out before the rest is shared. For
    // an area 420 high, a body height of 10 and a phase height of 0.5, the phase plot gets 200,
    // the gap 20 and the amplitude plot 200.
    const int b = GetFontBodyHeight(dc, GetFont());
    RECT upper = *area;
    upper.bottom = area->top + TruncToInt((area->bottom - area->top - 2 * b) * m_PhaseHeight);
    RECT lower = *area;
    lower.top = upper.bottom + 2 * b;
    DrawPlot(dc, upper, m_PhaseAxis, m_PhaseUnit, 0, true, false, 0);
    // Reset here because DrawLegendTable is not reached when the amplitude plot has nothing to
    // draw or the legend is switched off; the flag would then keep the answer of an earlier
    // painting.
    m_LegendShown = false;
    // The plot has to be drawn first: it stores the rectangle in entry 1 that the legend table is
    // placed in, and the table must lie over the curves.
    if (DrawPlot(dc, lower, m_AmplitudeAxis, m_DisplayUnit, m_Detection, false, true, 1) &&
        GetStyleDispLegend())
        DrawLegendTable(dc, m_LastPlots[1]);
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}

// Draws the same records for either plot, choosing component 1 for the phase and 0 for the
// amplitude. An empty list draws nothing, but its indices still count, so the colours of the other
// curves do not shift.
void DVGraphOrdTrend::DrawCurves(Dc* dc, const RECT& plot, const ITransform& tx, const ITransform& ty,
                                 bool phase) {
    const int s = TruncToInt(0.6 * GetFontBodyHeight(dc, GetFont()));
    const int component = phase ? 1 : 0;
    for (size_t i = 0; i < m_Series.size(); ++i)
        for (size_t j = 0; j < m_Series[i].values.size(); ++j) {
            const std::vector<MeasValue>& list = m_Series[i].values[j];
            const COLORREF c = GetSeriesColor(i, j);
            // One value gives no line, so it is shown as a marker, crossed out on the phase plot
            // if it is invalid. From two values on, a line is drawn and the phase plot marks the
            // invalid records along it.
            if (list.size() == 1) {
                double v = 0;
                GetMeasValueComponent(list[0], component, v);
                const POINT p{RoundToInt(tx.Transform(GetRecordTimeMs(list[0]))),
                              RoundToInt(ty.Transform(v))};
                DrawPointMarker(dc, p, s, c, c, 1, 2, 2);
                if (phase && !IsMeasValueValid(list[0]))
                    DrawCrossMarker(dc, p, s, c, 1);
            } else if (list.size() >= 2) {
                DrawValueLine(dc, plot, &tx, &ty, c, 0, list, GetStylePlotLineSize(), false, component);
                if (phase)
                    DrawInvalidMarks(dc, plot, &tx, &ty, c, list, s, 1, 50, true);
            }
        }
}

// Paints one full-form plot and returns true only when it was drawn. On false, entry index of the
// stored rectangles is unchanged, so callers should not place anything by it.
bool DVGraphOrdTrend::DrawPlot(Dc* dc, const RECT& rect, const CScale& axis, const k220::PhysicalUnit& unit,
                               int detection, bool phase, bool timeLabels, int index) {
    if (!PlotHasData(dc, rect))
        return false;
    const CFont* font = GetFont();
    const COLORREF color = GetStyleColor();
    CAreaGraph layout;
    const QFont qfont = font->GetQFont();
    if (!layout.LayoutColumns(&dc->Painter(), &qfont, ToQRect(rect), 10, true, true, 1))
        return false;
    RECT strip = ToRect(layout.GetAxisXRect());
    RECT plot = ToRect(layout.GetGraphRect());
    RECT column = ToRect(layout.GetAxisRect(0, true));
    // Without time labels the strip shrinks to no height, and the plot and value column grow down
    // over its place. Its left and right stay as they are, because the time transform below still
    // needs them.
    if (!timeLabels) {
        strip.top = strip.bottom;
        plot.bottom = strip.bottom;
        column.bottom = strip.bottom;
    }
    m_LastPlots[index] = plot;
    // The column's bottom is paired with the lower end of the axis because pixel rows count
    // downwards. For an axis of 0 to 100 in a column from row 100 to row 300, the value 25 lands
    // on row 250.
    const CLinearTransform ty(axis.from, axis.to, column.bottom, column.top);
    const CLinearTransform tx(m_TimeAxis.from, m_TimeAxis.to, strip.left, strip.right);
    std::vector<AxisTick> valueTicks;
    BuildAutoScaleTicksV(dc, font, ty, axis, column.bottom - column.top, phase, valueTicks);
    std::vector<AxisTick> timeTicks;
    std::vector<TimeAxisTick> timeTexts;
    // Needed even when no time labels are drawn, as the grid takes its vertical lines from these
    // ticks.
    BuildTimeTicks(dc, font, m_TimeAxis, tx, timeTicks, timeTexts);
    FillRectColor(dc, plot, GetStylePlotBackgroundColor(), true);
    if (GetStyleDispGrid())
        DrawDottedGrid(dc, plot, timeTicks, valueTicks, GetStyleGridClr(), GetStyleBorderSize());
    DrawCurves(dc, plot, tx, ty, phase);
    if (timeLabels)
        DrawTimeScaleH(dc, strip, timeTexts, color, font, GetStyleBorderSize(), true, m_TimeAxis.from,
                       m_TimeAxis.to);
    DrawScaleV(dc, column, valueTicks, color, font, GetStyleBorderSize(), true,
               FormatUnitLabel(unit, detection, true), QString());
    return true;
}

// Appends to the lists, so they must come in empty. They may already be partly filled when false
// is returned, and their content is then not to be used.
bool DVGraphOrdTrend::LegendColumns(QStringList& names, QStringList& amplitudes, QStringList& phases) const {
    const size_t s = m_Series.size(), o = m_Orders.size();
    if (!((o == 1 && s >= 1) || (s == 1 && o >= 1)))
        return false;
    // The name count may match either number, so this alone is not enough: one name for three
    // cells with one order passes here and is turned down by the size comparison at the end.
    if (m_LegendNames.size() != qsizetype(s) && m_LegendNames.size() != qsizetype(o))
        return false;
    for (const QString& name : m_LegendNames)
        names.append(name + QLatin1Char(':'));
    const QString ampHeader =
        UnitToText(m_DisplayUnit) + QStringLiteral(" (") + GetDetectionText(m_Detection) + QLatin1Char(')');
    const QString phaseHeader = UnitToText(m_PhaseUnit);
    for (const OrderSeries& series : m_Series)
        for (const auto& list : series.values) {
            // An order without values still takes a row of blanks, which keeps later rows beside
            // their own names.
            if (list.empty()) {
                amplitudes.append(QString());
                phases.append(QString());
                continue;
            }
            const MeasValue& last = list.back();
            // DBL_MAX stands for a missing component and shows as a dash. An invalid value loses
            // only its phase; the amplitude is still printed.
            double a = DBL_MAX, p = DBL_MAX;
            GetMeasValueComponent(last, 0, a);
            GetMeasValueComponent(last, 1, p);
            amplitudes.append(a >= DBL_MAX ? QStringLiteral("- ") + ampHeader
                                           : FormatNumber(a) + QStringLiteral("  ") + ampHeader);
            phases.append(p >= DBL_MAX || !IsMeasValueValid(last) ? QStringLiteral("- ") + phaseHeader
                                                                  : FormatNumber(p) + phaseHeader);
        }
    return names.size() == amplitudes.size() && names.size() == phases.size();
}

void DVGraphOrdTrend::DrawLegendTable(Dc* dc, const RECT& rect) {
    QStringList names, amplitudes, phases;
    if (!LegendColumns(names, amplitudes, phases))
        return;
    platform::ui::DcStateGuard guard(*dc);
    dc->Painter().setClipRect(ToQRect(rect));
    DVLegendData legend;
    legend.SetColumns3(names, amplitudes, phases);
    legend.SetColors(GetStyleColorPalette());
    // A table that would hide more than half of the plot's height or width is left out: the
    // curves are what the plot is for.
    const RECT box = LegendBoxRect(dc, GetFont(), {rect.left, rect.top}, legend, true);
    // Exactly half still counts as fitting. In a plot 200 high and 300 wide, a box of 100 by 150
    // is drawn, while one 101 high is not, as 202 exceeds 200.
    m_LegendShown = 2 * (box.bottom - rect.top) <= rect.bottom - rect.top &&
                    2 * (box.right - rect.left) <= rect.right - rect.left;
    if (!m_LegendShown)
        return;
    DrawLegendBox(dc, GetFont(), {rect.left, rect.top}, rect, legend, GetStyleBackgroundColor(),
                  GetStyleColor(), GetStyleBorderSize(), true);
}

// Unlike the full form, the two body heights are not left as a gap: the lower plot starts right at
// the upper one's end and uses the extra room for its time captions. The caller must hold the data
// lock.
void DVGraphOrdTrend::DrawCompact(Dc* dc, const RECT& area) {
    const int b = GetFontBodyHeight(dc, GetFont());
    RECT upper = area;
    upper.bottom = area.top + TruncToInt((area.bottom - area.top - 2 * b) * m_PhaseHeight);
    RECT lower = area;
    lower.top = upper.bottom;
    DrawCompactPlot(dc, upper, m_PhaseAxis, GetPhaseStep(), m_PhaseUnit, true);
    DrawCompactPlot(dc, lower, m_AmplitudeAxis, GetAmplitudeStep(), m_DisplayUnit, false);
}

bool DVGraphOrdTrend::DrawCompactPlot(Dc* dc, const RECT& rect, const CScale& axis, double step,
                                      const k220::PhysicalUnit& unit, bool upper) {
    if (!PlotHasData(dc, rect))
        return false;
    const CFont* font = GetFont();
    const COLORREF color = GetStyleColor();
    const int h = GetFontHeight(dc, font);
    const int b = GetFontBodyHeight(dc, font);
    const int half = b / 2;
    const RECT r{rect.left + h / 2, rect.top + h / 2, rect.right - h / 2, rect.bottom - h / 2};
    // Room for two caption lines below the lower plot. A body height of 10 gives a half of 5 and a
    // reserve of 30, with the captions placed 5 and 20 below the plot.
    const int reserve = upper ? 0 : 2 * (b + half);
    const CLinearTransform ty(axis.from, axis.to, r.bottom - reserve, r.top);
    // The ticks come before the plot rectangle, since the widest label decides where the plot's
    // left edge and the time transform begin.
    std::vector<AxisTick> ticks;
    BuildScaleTicksV(dc, font, ty, axis, step, r.bottom - reserve - r.top, false, ticks);
    const int plotLeft =
        r.left + MaxLabelWidth(dc, font, ticks) + GetScaleTickLength(dc, font) + GetScaleLabelGap(dc, font);
    const RECT plot{plotLeft, r.top, r.right, r.bottom - reserve};
    const CLinearTransform tx(m_TimeAxis.from, m_TimeAxis.to, plotLeft, r.right);
    FillRectColor(dc, plot, GetStylePlotBackgroundColor(), true);
    DrawSquareGrid(dc, plot, ticks, GetStyleGridClr(), GetStyleGridLineSize());
    DrawCurves(dc, plot, tx, ty, upper);
    DrawScaleV(dc, RECT{r.left, r.top, plotLeft, plot.bottom}, ticks, color, font, GetStyleBorderSize(),
               false, QString(), QString());
    DrawTextAligned(dc, UnitToText(unit), {plotLeft + half / 2, plot.top + half / 2}, color, font, 1, 1,
                    false, nullptr);
    DrawLineSolid(dc, {plotLeft, plot.bottom}, {plot.right, plot.bottom}, color, false, 1);
    // The upper plot reserves nothing and so gets no captions; the lower one gets them only if its
    // reserve holds at least one font height.
    if (reserve >= h) {
        const int y1 = plot.bottom + half;
        DrawRangeCaptions(dc, font, color, m_TimeAxis, plotLeft, plot.right, y1, y1 + b + half);
    }
    return true;
}
