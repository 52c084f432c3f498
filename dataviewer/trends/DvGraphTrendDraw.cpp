// The trend's painting: the normal form with its value columns, time strip, plot, legend
// buttons, limit lines and legend table, and the compact form for small tiles.
#include "dataviewer/trends/DvGraphTrend.h"
#include "dataviewer/trends/DvTrendAxes.h"

#include "controls/ColourContrast.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesSeries.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "controls/DvLegendData.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "graphs/common/LogarithmTransform.h"
#include "model/cells/BandQueries.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
using namespace dvtrend;

namespace {

// Also shown when the data are fine but there is no axis or no series at all, because DrawCompact
// tests for exactly one axis and at least one series in the same condition.
const QString kCompactOneAxis = QStringLiteral("Compact mode supported only one Y axe.");

} // namespace

// A lone series takes the style's own colour; several take the palette entry of their index. An
// index past the palette falls back to the style colour, so DrawPlot needs no size check, whereas
// the legend buttons index the palette directly and test its size first.
COLORREF DVGraphTrend::SeriesColor(size_t i, const std::vector<COLORREF>& palette) const {
    if (m_Series.size() == 1 || i >= palette.size())
        return GetStyleColor();
    return palette[i];
}

// Returns 1 only after a full paint. A state message, an empty trend or a failed layout gives 0.
// The order matters: the layout supplies the pixel rectangles, the axes and ticks are built from
// these, and only then can the plot and scales be drawn.
int DVGraphTrend::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    if (GetStyleCompact())
        return DrawCompact(dc, *area);
    const CFont* font = GetFont();
    if (!font)
        return 0;
    const int axisCount = m_ValueAxes.GetCount();
    // Without an axis there is nothing to scale against, so a text replaces the graph: the state's
    // own text in a box, or the plain no-data text when the state is OK.
    if (axisCount == 0) {
        if (m_DataState != DV_STATE_OK)
            DrawBoxedLabel(dc, GetDataStateText(m_DataState),
                           {(area->left + area->right) / 2, (area->top + area->bottom) / 2}, GetStyleColor(),
                           GetStyleBackgroundColor(), font);
        else
            DrawTextCentredInRect(dc, g_strCommon.NoData, *area, GetStyleColor(), font, 0);
        return 0;
    }
    CAreaGraph layout;
    const QFont qfont = font->GetQFont();
    if (!layout.LayoutColumns(&dc->Painter(), &qfont, ToQRect(*area), 10, true, true, axisCount))
        return 0;
    // The builder works on a copy, which a configured axis changes. Writing it back before
    // painting makes DrawPlot, DrawValueAxes and GetValueAxes see the axes as they were built.
    UnitRangeList axes = m_ValueAxes;
    TransformList transforms;
    TickLists ticks;
    BuildValueAxesNotes(dc, axes, layout, font, transforms, ticks);
    m_ValueAxes = axes;
    const RECT strip = ToRect(layout.GetAxisXRect());
    std::vector<AxisTick> timeTicks;
    std::vector<TimeAxisTick> timeLabels;
    const CLinearTransform timeTransform(m_TimeAxis.from, m_TimeAxis.to, strip.left, strip.right);
    m_LastTimePixels = {strip.left, strip.right};
    BuildTimeTicks(dc, font, m_TimeAxis, timeTransform, timeTicks, timeLabels);
    // DrawPlot and DrawValueAxes use one index for axis, transform and tick list, and
    // DrawValueAxes reads the ticks without a bounds check. Both lists must therefore have one
    // entry per axis; an entry may be a null transform or an empty tick list.
    if (int(transforms.size()) != axisCount || int(ticks.size()) != axisCount) {
        DeleteTransformList(transforms);
        return 0;
    }
    const RECT plot = ToRect(layout.GetGraphRect());
    m_LastPlot = plot;
    DrawPlot(dc, plot, transforms, timeTransform, ticks, timeTicks);
    DrawTimeScaleH(dc, strip, timeLabels, GetStyleColor(), font, GetStyleBorderSize(), true, m_TimeAxis.from,
                   m_TimeAxis.to);
    DrawValueAxes(dc, layout, font, transforms, ticks);
    DrawLegendButtons(dc, *area, plot, font);
    // A limit line is placed by its value alone, so it is drawn only where a single axis makes the
    // scale unambiguous. That one transform is null when the configured step was refused.
    if (transforms.size() == 1 && transforms[0])
        DrawLimitLines(dc, plot, *transforms[0], font);
    if (GetStyleDispLegend() && m_LegendTableShown)
        DrawLegendTable(dc, plot, font);
    DeleteTransformList(transforms);
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}

// Chooses how the axes get their range. Several axes always follow the data. For one axis, mode 2
// takes the configured scale, mode 3 takes it unless the data's upper end lies above it, and other
// modes follow the data. With a configured 0 to 100 in mode 3, data up to 80 keep that scale and
// data up to 120 switch to the automatic one; the lower ends are not compared.
void DVGraphTrend::BuildValueAxesNotes(Dc* dc, UnitRangeList& axes, const CAreaGraph& layout,
                                       const CFont* font, TransformList& transforms, TickLists& ticks) {
    if (!transforms.empty())
        return;
    // Both builders append to this list, so it is emptied once here before either runs.
    m_LastAxes.clear();
    UnitScale first;
    if (axes.GetCount() != 1 || !axes.GetAt(0, first)) {
        BuildAutoValueAxes(dc, axes, layout, font, transforms, ticks);
        return;
    }
    const int mode = GetStyleScaleMode();
    if (mode == 2 || (mode == 3 && !(first.scale.to > m_ConfiguredScale.to)))
        BuildConfiguredValueAxis(dc, axes, layout, font, transforms, ticks);
    else
        BuildAutoValueAxes(dc, axes, layout, font, transforms, ticks);
}

// Gives each layout column its own linear axis from the data range of its unit. The loop runs over
// the columns, and a column without an axis still adds empty entries, so that positions in both
// lists stay equal to axis indexes.
void DVGraphTrend::BuildAutoValueAxes(Dc* dc, const UnitRangeList& axes, const CAreaGraph& layout,
                                      const CFont* font, TransformList& transforms, TickLists& ticks) {
    const int columns = int(layout.GetAxisColumns().size());
    for (int i = 0; i < columns; ++i) {
        UnitScale axis;
        if (!axes.GetAt(i, axis)) {
            transforms.emplace_back();
            ticks.emplace_back();
            continue;
        }
        const RECT column = ToRect(layout.GetAxisRect(i, false));
        CScale range = axis.scale;
        // The lower bound passed is 0 when the data never go below zero, and effectively none
        // otherwise: a range of 2 to 10 is bounded at 0, one of -5 to 10 is not.
        range.SetRangeWithMargin(range.from >= 0 ? 0 : -DBL_MAX, DBL_MAX);
        // The lower value goes to the bottom pixel and the upper to the top one, because y grows
        // downwards on the screen.
        auto transform = std::make_unique<CLinearTransform>(range.from, range.to, column.bottom, column.top);
        m_LastAxes.push_back(DrawnAxis{range, column.bottom, column.top});
        // The ticks have to be made before the move below, which leaves the local pointer null.
        ticks.push_back(AutoValueTicks(dc, font, range, *transform));
        transforms.push_back(std::move(transform));
    }
}

// Used for a single axis only, so it takes the whole value axis block of the layout and adds
// exactly one entry to each list, whether the scale is usable or not.
void DVGraphTrend::BuildConfiguredValueAxis(Dc* dc, UnitRangeList& axes, const CAreaGraph& layout,
                                            const CFont* font, TransformList& transforms, TickLists& ticks) {
    const double steps = m_ConfiguredScale.GetSpan() / m_Step;
    // Refuses a step that would give no sensible tick count. A step of 0 makes the quotient
    // infinite, or NaN for a zero span; the negated comparison catches NaN and negative counts,
    // the second test infinity and 1000 steps or more. A span of 100 passes with step 0.2 (500
    // steps) and fails with 0.1 (1000). The empty entries keep the list sizes right, so the rest
    // of the trend is still painted, without curves.
    if (!(steps >= 0) || std::trunc(steps) > 999) {
        transforms.emplace_back();
        ticks.emplace_back();
        return;
    }
    // Done only after the step was accepted, so a refused scale leaves the axes with their data
    // range.
    axes.SetRangeAll(m_ConfiguredScale);
    const RECT block = ToRect(layout.GetAxisYRect());
    auto transform = std::make_unique<CLinearTransform>(m_ConfiguredScale.from, m_ConfiguredScale.to,
                                                        block.bottom, block.top);
    m_LastAxes.push_back(DrawnAxis{m_ConfiguredScale, block.bottom, block.top});
    std::vector<AxisTick> list;
    BuildScaleTicksV(dc, font, *transform, m_ConfiguredScale, m_Step, block.bottom - block.top, false, list);
    ticks.push_back(std::move(list));
    transforms.push_back(std::move(transform));
}

void DVGraphTrend::DrawPlot(Dc* dc, const RECT& plot, const TransformList& transforms,
                            const ITransform& timeTransform, const TickLists& ticks,
                            const std::vector<AxisTick>& timeTicks) {
    platform::ui::DcStateGuard guard(*dc);
    // QRect takes a width, so the extra 1 includes the pixel column at plot.right, while the row
    // at plot.bottom stays outside.
    dc->Painter().setClipRect(QRect(plot.left, plot.top, plot.right - plot.left + 1, plot.bottom - plot.top));
    FillRectColor(dc, plot, GetStylePlotBackgroundColor(), false);
    // The grid can follow just one value axis; with several it uses the ticks of the last one.
    if (GetStyleDispGrid())
        DrawDottedGrid(dc, plot, timeTicks, ticks.empty() ? std::vector<AxisTick>{} : ticks.back(),
                       GetStyleGridClr(), GetStyleGridLineSize());
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    const int body = GetFontBodyHeight(dc, GetFont());
    for (size_t i = 0; i < m_Series.size(); ++i) {
        // The size test comes first because the items are indexed by series. When the counts
        // differ, every series counts as visible.
        if (HasLegendPerSeries() && !m_LegendItems[i].visible)
            continue;
        const DVTrendSeries& series = m_Series[i];
        // Series find their axis through the unit, so those with the same unit share one. A series
        // whose unit has no axis, or whose axis has no transform, is skipped.
        const int axis = m_ValueAxes.IndexOfUnit(series.unit);
        if (axis < 0 || axis >= int(transforms.size()) || !transforms[size_t(axis)])
            continue;
        const ITransform& ty = *transforms[size_t(axis)];
        const COLORREF color = SeriesColor(i, palette);
        if (series.values.size() >= 2) {
            DrawValueLine(dc, plot, &timeTransform, &ty, color, 0, series.values, GetStylePlotLineSize(),
                          false, 0);
        } else if (series.values.size() == 1) {
            // One value makes no line, so it becomes a marker sized from the font: a body height
            // of 16 gives 9 (0.6 * 16 = 9.6, truncated).
            double v = 0;
            GetMeasValueComponent(series.values[0], 0, v);
            const POINT p{RoundToInt(timeTransform.Transform(GetRecordTimeMs(series.values[0]))),
                          RoundToInt(ty.Transform(v))};
            DrawPointMarker(dc, p, TruncToInt(0.6 * body), color, color, 1, 2, 2);
        }
    }
}

void DVGraphTrend::DrawValueAxes(Dc* dc, const CAreaGraph& layout, const CFont* font,
                                 const TransformList& transforms, const TickLists& ticks) {
    const int count = m_ValueAxes.GetCount();
    // The columns are addressed by axis index below, so a layout with another column count draws
    // no scales.
    if (transforms.empty() || int(layout.GetAxisColumns().size()) != count)
        return;
    for (int i = 0; i < count; ++i) {
        UnitScale axis;
        m_ValueAxes.GetAt(i, axis);
        const QString label =
            k220::IsUnitUndefined(axis.unit) ? QString() : FormatUnitLabel(axis.unit, 0, true);
        DrawScaleV(dc, ToRect(layout.GetAxisRect(i, true)), ticks[size_t(i)], GetStyleColor(), font,
                   GetStyleBorderSize(), true, label, QString());
    }
}

namespace {

// A legend button's rectangle with its top-left at the position: the text, a margin each side
// and the frame.
RECT LegendButtonRect(Dc* dc, const CFont* font, const QString& text, int frameWidth, POINT position,
                      const platform::ui::TEXTMETRICW& metrics) {
    // The text is centred later, so widening the right side by two margins leaves one on each
    // side. The frame adds its width less one all round. For a text 40 wide, leading 3, descent 4
    // and frame 3, the width is 40 + 8 + 4 = 52.
    RECT rect{0, 0, 0, 0};
    CalcTextRect(dc, font, text, rect, false);
    rect.right += 2 * std::max(metrics.tmInternalLeading, metrics.tmDescent);
    const int inflate = frameWidth - 1;
    rect = {rect.left - inflate, rect.top - inflate, rect.right + inflate, rect.bottom + inflate};
    // The frame has pushed the left and top edges outwards, so the shift is taken from the grown
    // rectangle; its outer corner then lands exactly on the position.
    const int dx = position.x - rect.left;
    const int dy = position.y - rect.top;
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Uses the same rectangle computation as the drawing, so the widths summed in DrawLegendButtons
// match the painted buttons. The position does not affect the width.
int LegendButtonWidth(Dc* dc, const CFont* font, const QString& text, int frameWidth) {
    platform::ui::TEXTMETRICW metrics;
    GetFontTextMetrics(dc, font, metrics);
    const RECT r = LegendButtonRect(dc, font, text, frameWidth, POINT{0, 0}, metrics);
    return r.right - r.left;
}

} // namespace

// The rectangle returned is the one painted, frame included, and callers keep it as the hit area.
RECT DVGraphTrend::DrawLegendButton(Dc* dc, const CFont* font, COLORREF textColour, COLORREF frameColour,
                                    COLORREF fillColour, const QString& text, int frameWidth, POINT position,
                                    bool struck) {
    // Owns the derived font until the function returns, since the font pointer refers to it in the
    // drawing calls. If no struck font can be derived, the button is drawn with the plain one.
    std::unique_ptr<CFont> strikeFont;
    if (struck && DeriveFont(font, strikeFont, false, false, false, true))
        font = strikeFont.get();
    platform::ui::TEXTMETRICW metrics;
    GetFontTextMetrics(dc, font, metrics);
    const RECT rect = LegendButtonRect(dc, font, text, frameWidth, position, metrics);
    // A quarter of the text height, so 20 gives 5. The clamp comes before the narrowing cast,
    // which would otherwise wrap values above 255.
    const auto radius = uint8_t(std::clamp(metrics.tmHeight / 4, 0, 255));
    FillRoundRect(dc, rect, fillColour, radius, 255);
    DrawRoundRectOutline(dc, rect, frameColour, radius, frameWidth);
    DrawTextCentredInRect(dc, text, rect, textColour, font, 0);
    return rect;
}

void DVGraphTrend::DrawLegendButtons(Dc* dc, const RECT& area, const RECT& plot, const CFont* font) {
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    // The loops below read one name and one colour per series without further checks. A single
    // curve gets no buttons.
    if (m_Series.size() < 2 || m_Names.size() != qsizetype(m_Series.size()) ||
        palette.size() < m_Series.size())
        return;
    platform::ui::DcStateGuard guard(*dc);
    // The buttons stand above the plot, so the clip starts at the top of the whole area but keeps
    // to the plot's width.
    dc->Painter().setClipRect(QRect(plot.left, area.top, plot.right - plot.left, plot.bottom - area.top));
    const int h = GetFontBodyHeight(dc, font);
    const COLORREF frame = GetStyleColor();
    const COLORREF fill = GetStylePlotBackgroundColor();
    const int border = GetStyleBorderSize();
    // Every button whole within the plot's width: the gaps narrowed first, then the series'
    // names shortened alike; the switch keeps its text.
    const bool withSwitch = !m_LegendSwitchText.isEmpty() && GetStyleDispLegend() && HasLegendPerSeries();
    const int room = plot.right - plot.left;
    std::vector<QString> names(m_Names.begin(), m_Names.end());
    const int count = int(names.size()) + (withSwitch ? 1 : 0);
    int buttons = withSwitch ? LegendButtonWidth(dc, font, m_LegendSwitchText, border) : 0;
    for (const QString& name : names)
        buttons += LegendButtonWidth(dc, font, name, border);
    // One gap per button, the switch included, because the row also starts with a gap.
    const auto rowWidth = [&](int gap) { return gap * count + buttons; };
    // With body height 12 and a room of 400, three buttons of 110 need 402 at the wide gap of 24,
    // so the gap becomes 4 and the row 342. Three of 150 still need 462 at that gap, and the names
    // must be cut.
    int gap = 2 * h;
    if (rowWidth(gap) > room)
        gap = std::max(2, h / 3);
    if (const int over = rowWidth(gap) - room; over > 0 && !names.empty()) {
        const QFontMetrics metrics(font->GetQFont(), dc->Painter().device());
        // Rounded up so that the cuts together cover the excess: 62 pixels over three names gives
        // 21 each, 63 in all. The cut applies to the local copies, so the legend table keeps the
        // full names.
        const int cut = (over + int(names.size()) - 1) / int(names.size());
        for (QString& name : names)
            name =
                metrics.elidedText(name, Qt::ElideRight, std::max(0, metrics.horizontalAdvance(name) - cut));
    }
    POINT at{plot.left + gap, plot.top - GetFontHeight(dc, font) - h};
    for (size_t i = 0; i < m_Series.size(); ++i) {
        const bool hidden = HasLegendPerSeries() && !m_LegendItems[i].visible;
        const RECT r = DrawLegendButton(dc, font, palette[i], frame, fill, names[i], border, at, hidden);
        // Refreshed at each paint, as the positions shift with the font, the names and the width.
        if (HasLegendPerSeries())
            m_LegendItems[i].rect = r;
        at.x += (r.right - r.left) + gap;
    }
    if (withSwitch)
        m_LegendSwitchRect = DrawLegendButton(dc, font, frame, frame, fill, m_LegendSwitchText, border, at,
                                              !m_LegendTableShown);
}

// Either style option brings up the lines, but the texts need the limit value option.
void DVGraphTrend::DrawLimitLines(Dc* dc, const RECT& plot, const ITransform& transform, const CFont* font) {
    const bool values = GetStyleDispLimitValue();
    if ((!values && !GetStyleDispAlarmColor()) || m_LimitLines.empty())
        return;
    platform::ui::DcStateGuard guard(*dc);
    // A limit outside the axis range maps to a y outside the plot, and the clip drops it there.
    dc->Painter().setClipRect(ToQRect(plot));
    const int x0 = plot.left + 1;
    const int x1 = plot.right + 1;
    const int g = TruncToInt(0.5 * GetFontBodyHeight(dc, font));
    const COLORREF background = GetStylePlotBackgroundColor();
    for (const DVLimitLine& line : m_LimitLines) {
        const int y = RoundToInt(transform.Transform(line.value));
        DrawLineSolid(dc, {x0, y}, {x1, y}, line.color, false, 1);
        // The text starts half a body height right of the plot edge and above its line. Its colour
        // is derived from the line's with regard to the plot background.
        if (values)
            DrawTextAligned(dc, line.text, {x0 + g, y - g}, ReadableTextColour(line.color, background), font,
                            1, 3, false, nullptr);
    }
}

// Appends to the three lists without clearing them, so the caller passes empty ones. The rows stop
// at the shorter of series and names.
void DVGraphTrend::LegendRows(QStringList& names, QStringList& values, std::vector<bool>& struck) const {
    const double span = GetIntervalSpanMs(GetStyleTimeInterval());
    const double now = GetLocalTimeMs();
    for (size_t i = 0; i < m_Series.size() && qsizetype(i) < m_Names.size(); ++i) {
        const DVTrendSeries& series = m_Series[i];
        names.append(m_Names[qsizetype(i)] + QLatin1Char(':'));
        QString value = QStringLiteral("-");
        // The dash stays when there are no values or the newest is older than the interval. With a
        // 60000 ms interval, a value 50000 ms old shows its number and one 70000 ms old shows the
        // dash followed by the unit; a series without values shows the dash alone.
        if (!series.values.empty()) {
            const MeasValue& newest = series.values.back();
            // An interval without length (the last n values) shows no value, even one stamped
            // at or after now by a clock that runs ahead.
            if (span > 0 && now - GetRecordTimeMs(newest) <= span) {
                double x = 0;
                GetMeasValueComponent(newest, 0, x);
                value = FormatNumber(x);
            }
            if (!k220::IsUnitUndefined(series.unit))
                value += QLatin1Char(' ') + UnitToText(series.unit);
        }
        values.append(value);
        struck.push_back(HasLegendPerSeries() && !m_LegendItems[i].visible);
    }
}

void DVGraphTrend::DrawLegendTable(Dc* dc, const RECT& plot, const CFont* font) {
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    // The palette must cover the series even for a single one, although that one is then painted
    // in the style colour.
    if (m_Names.size() != qsizetype(m_Series.size()) || palette.size() < m_Series.size())
        return;
    platform::ui::DcStateGuard guard(*dc);
    dc->Painter().setClipRect(ToQRect(plot));
    QStringList names, values;
    std::vector<bool> struck;
    LegendRows(names, values, struck);
    DVLegendData legend;
    legend.SetColumns2AndFlags(struck, names, values);
    // The same choice as in SeriesColor, so a row has the colour of its curve.
    if (m_Series.size() >= 2)
        legend.SetColors(palette);
    else
        legend.SetSingleColor(GetStyleColor());
    DrawLegendBox(dc, font, {plot.left, plot.top}, plot, legend, GetStyleBackgroundColor(), GetStyleColor(),
                  GetStyleBorderSize(), true);
}

// Always returns 1, also when just a message was painted. The value axis uses the configured scale
// and step whatever the data range, and only the first series is drawn. The members holding the
// last normal paint are left as they are.
int DVGraphTrend::DrawCompact(Dc* dc, const RECT& area) {
    const CFont* font = GetFont();
    const COLORREF color = GetStyleColor();
    // An ICP error does not replace the graph here; the values already loaded are still drawn.
    if (m_DataState != DV_STATE_OK && m_DataState != DV_STATE_ICP_ERROR) {
        DrawTextCentredInRect(dc, GetDataStateText(m_DataState), area, color, font, 0);
        return 1;
    }
    if (m_ValueAxes.GetCount() != 1 || m_Series.empty()) {
        DrawTextCentredInRect(dc, kCompactOneAxis, area, color, font, 0);
        return 1;
    }
    const int H = GetFontHeight(dc, font);
    const int h = GetFontBodyHeight(dc, font);
    const RECT r{area.left + H / 2, area.top + H / 2, area.right - H / 2, area.bottom - H / 2};
    // Room for two caption rows, each with half a body height above it. For h = 13 this is 12 + 26
    // = 38; the captions below are placed 6 and 25 under the plot, which leaves 13 for the second.
    // Both places must change together.
    const int labelSpace = m_ShowTimeLabels ? 2 * (h / 2) + 2 * h : 0;
    const CLinearTransform ty(m_ConfiguredScale.from, m_ConfiguredScale.to, r.bottom - labelSpace, r.top);
    std::vector<AxisTick> ticks;
    // The ticks come before the plot rectangle because their widest label decides where the plot
    // begins. The value transform needs only the vertical extent, known already; the time
    // transform has to wait for plotLeft.
    BuildScaleTicksV(dc, font, ty, m_ConfiguredScale, m_Step, r.bottom - labelSpace - r.top, false, ticks);
    const int w = MaxLabelWidth(dc, font, ticks);
    if (w < 0)
        return 1;
    const int plotLeft = r.left + w + GetScaleTickLength(dc, font) + GetScaleLabelGap(dc, font);
    const RECT plot{plotLeft, r.top, r.right, r.bottom - labelSpace};
    const RECT column{r.left, r.top, plotLeft, r.bottom - labelSpace};
    const CLinearTransform tx(m_TimeAxis.from, m_TimeAxis.to, plotLeft, r.right);
    FillRectColor(dc, plot, GetStylePlotBackgroundColor(), true);
    DrawSquareGrid(dc, plot, ticks, GetStyleGridClr(), GetStyleGridLineSize());
    // One list serves both the lines across the plot and the marks in the scale column. The lines
    // appear with either limit option, the marks only with the limit values.
    std::vector<AxisMarker> marks;
    for (const DVLimitLine& line : m_LimitLines)
        marks.push_back(AxisMarker{line.value, line.color, line.text});
    if (GetStyleDispLimitValue() || GetStyleDispAlarmColor())
        DrawLimitLinesH(dc, font, plot, &ty, marks, false, GetStyleGridLineSize());
    const DVTrendSeries& first = m_Series[0];
    // As in the normal form, a line needs two values; a single one becomes a dot and an empty
    // series leaves just the grid and scales.
    if (first.values.size() >= 2)
        DrawValueLine(dc, plot, &tx, &ty, GetStylePlotColor(), 0, first.values, GetStylePlotLineSize(), false,
                      0);
    else if (first.values.size() == 1)
        DrawMeasValueDot(dc, font, plot, &tx, &ty, GetStylePlotColor(), first.values[0], 1);
    if (GetStyleDispLimitValue())
        DrawLimitMarksV(dc, column, font, &ty, color, marks);
    DrawScaleV(dc, column, ticks, color, font, 1, false, QString(), QString());
    DrawTextAligned(dc, UnitToText(first.unit), {plotLeft + h / 2 / 2, r.top + h / 2 / 2}, color, font, 1, 1,
                    false, nullptr);
    DrawLineSolid(dc, {plotLeft, plot.bottom}, {r.right, plot.bottom}, color, true, 1);
    if (m_ShowTimeLabels)
        DrawRangeCaptions(dc, font, color, m_TimeAxis, plotLeft, plot.right, plot.bottom + h / 2,
                          plot.bottom + 2 * (h / 2) + h);
    return 1;
}
