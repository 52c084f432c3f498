/*
 * Shows one value as a bar against a configured scale, lying or standing, with optional limit
 * marks, value text and time. ReadJson takes the scale and the display switches; a reload goes
 * through DVGraphValue and then rebuilds the limit lines from the current item. DrawContent deals
 * with missing items or bounds and leaves the rest to DrawHorizontal or DrawVertical, which both
 * paint background, fill, frame, limit marks, scale and texts in that order. The lying bar's scale
 * is kept as a picture between paints. Clicks hand the cell to the tab's database tree.
 */
#include "dataviewer/widgets/DvBarWidget.h"

#include "controls/AxisTransform.h"
#include "controls/ColourContrast.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "controls/TreeHost.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/layout/DvTab.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"

#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <optional>

using platform::ui::RECT;

namespace {

// Draws a text that lies over the bar so that the part of it on the fill (right and bottom
// edges exclusive) reads on the state's colour; around the fill it keeps the style's colour.
void DrawOverBar(platform::ui::Dc* dc, const std::optional<RECT>& fill, COLORREF fillColour,
                 COLORREF textColour, const std::function<void(COLORREF)>& draw) {
    const COLORREF onPlot = textColour;
    const COLORREF onFill = fill ? ReadableTextColour(textColour, fillColour) : onPlot;
    // One plain draw is enough without a fill, with an empty one, or when the text colour reads on
    // the fill as it is. Otherwise draw runs several times under different clips, so it must do
    // nothing but paint.
    if (!fill || onFill == onPlot || fill->right <= fill->left || fill->bottom <= fill->top) {
        draw(onPlot);
        return;
    }
    const auto clipped = [dc, &draw](const RECT& r, COLORREF colour) {
        // A fill that touches no other band still passes through here; an empty rectangle must
        // leave before the guard takes one off its right and bottom.
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        // The guard takes the last column and row in.
        const platform::ui::ClipRegionGuard clip(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1});
        draw(colour);
    };
    // Everything outside the fill, in four bands.
    constexpr int kFar = 1 << 20;
    // The clips meet without overlapping: the bands above and below take the full width, those
    // beside the fill only its height. A letter crossing the fill's right edge is therefore drawn
    // in two colours that meet at that edge, and no pixel is painted twice, which would thicken
    // smoothed edges.
    clipped(*fill, onFill);
    clipped({-kFar, -kFar, kFar, fill->top}, onPlot);
    clipped({-kFar, fill->bottom, kFar, kFar}, onPlot);
    clipped({-kFar, fill->top, fill->left, fill->bottom}, onPlot);
    clipped({fill->right, fill->top, kFar, fill->bottom}, onPlot);
}

RECT Shrunk(const RECT& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

std::vector<AxisMarker> Markers(const std::vector<DVLimitLine>& lines) {
    std::vector<AxisMarker> markers;
    for (const DVLimitLine& line : lines)
        markers.push_back({line.value, line.color, QString()});
    return markers;
}

} // namespace

DVGraphBar::DVGraphBar(DVObject* parent, const DvPlacement& placement) : DVGraphValue(parent, placement) {}

bool DVGraphBar::ReadJson(const Json::Value& element) {
    if (!ReadSingleForm(element))
        return false;
    const Json::Value& scale = DvMember(element, dvkey::kScale);
    if (scale.isObject()) {
        // A missing bound becomes 0 or 1. The step is read last because its default, a tenth of
        // the span, needs both bounds: 0 to 50 gives 5. Without a scale object the members stay as
        // they were.
        m_Scale.SetFrom(DvReadDouble(scale, dvkey::kMin).value_or(0));
        m_Scale.SetTo(DvReadDouble(scale, dvkey::kMax).value_or(1));
        m_Step = DvReadDouble(scale, dvkey::kStep).value_or(m_Scale.GetSpan() / 10);
    }
    m_ShowTime = DvReadBool(element, dvkey::kDispValueTime).value_or(true);
    m_ShowValue = DvReadBool(element, dvkey::kDispValue).value_or(true);
    // Only the horizontal keyword lays the bar down; a missing or different text leaves it
    // upright.
    m_Vertical =
        DvReadText(element, dvkey::kOrientation).value_or(QString()) != QLatin1String(dvkey::kHorizontal);
    m_ShowUnit = DvReadBool(element, dvkey::kDispUnit).value_or(true);
    m_ScaleMaxByLimit = DvReadBool(element, dvkey::kScaleMaxByLim).value_or(false);
    m_LimitIndex = DvReadInt(element, dvkey::kMaxLimIdx).value_or(1);
    m_LimitFactor = DvReadDouble(element, dvkey::kMaxLimCoef).value_or(1.0);
    // Lets a limit set the scale's end: a limit of 40 with a factor of 1.5 ends the scale at 60.
    // The lines are built first because the index picks from them. An index outside the list, or a
    // result not above the scale's start, leaves the configured end, and m_Step is not worked out
    // again. The reloads below rebuild the lines without moving the end.
    if (m_ScaleMaxByLimit) {
        RefreshLimitLines();
        if (m_LimitIndex >= 0 && size_t(m_LimitIndex) < m_LimitLines.size()) {
            const double v = m_LimitLines[size_t(m_LimitIndex)].value * m_LimitFactor;
            if (v > m_Scale.GetFrom())
                m_Scale.SetTo(v);
        }
    }
    m_Origin = DvReadDouble(element, dvkey::kOrigValue).value_or(0);
    return true;
}

int DVGraphBar::ReloadFromDatabase() {
    const int result = DVGraphValue::ReloadFromDatabase();
    // Must follow the base reload, since the lines are taken from the cell and unit in m_Items as
    // they stand after it.
    RefreshLimitLines();
    return result;
}

int DVGraphBar::ReloadRealTime() {
    const int result = DVGraphValue::ReloadRealTime();
    RefreshLimitLines();
    return result;
}

void DVGraphBar::RefreshLimitLines() {
    m_LimitLines.clear();
    // Limits belong to a single cell: with no item or several the list stays empty and no marks
    // are drawn.
    if (m_Items.size() != 1)
        return;
    DVLimits limits;
    limits.LoadFromCell(m_Items[0].cell);
    // Converted before the lines are built, so that the marks are in the unit of the value they
    // are compared with.
    limits.ConvertToUnit(m_Items[0].unit);
    limits.BuildLimitLines(m_LimitLines);
}

void DVGraphBar::mousePressEvent(QMouseEvent* event) {
    // The base acts first, flipping the switch if it was hit and moving the focus; after that a
    // left press also selects the cell.
    DVIGraph::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        OnClickCell(false);
}

void DVGraphBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base's press handler is called by name. Its double-click handler would come back through
    // the virtual mousePressEvent above and select the cell as well as preview it.
    DVIGraph::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        OnClickCell(true);
}

void DVGraphBar::OnClickCell(bool doubleClick) {
    // A click needs the style's consent and exactly one item with a cell, so that it is clear
    // which cell is meant.
    if (!GetStyleClickable() || m_Items.size() != 1 || !m_Items[0].cell)
        return;
    // The root need not be a tab, and a tab may have no tree; in both cases the click does nothing
    // here.
    auto* tab = dynamic_cast<IDvTab2*>(GetRoot());
    ITreeHost* tree = tab ? tab->GetTabDatabaseTree() : nullptr;
    if (!tree)
        return;
    if (doubleClick)
        tree->ShowItemsInPreview({m_Items[0].cell});
    else
        tree->SelectItem(m_Items[0].cell);
}

bool DVGraphBar::IsDrawable(const DVValueItem& item) const {
    // An item in DV_STATE_ICP_ERROR still has a value worth a bar. In other states, or when the
    // cell's GetDb gives null, the plot stays without a fill.
    return (item.state == DV_STATE_OK || item.state == DV_STATE_ICP_ERROR) && item.cell && item.cell->GetDb();
}

COLORREF DVGraphBar::FillColor(const DVValueItem& item) const {
    // A colour of -1 means that the item brings none, and the style's fill colour is used.
    if (GetStyleDispAlarmColor() && item.color != -1)
        return COLORREF(item.color);
    return GetStylePlotFillColor();
}

QString DVGraphBar::ValueText(const DVValueItem& item, const QString& unitSeparator) const {
    QString text = FormatNumber(item.value);
    // The caller's separator decides the layout: a space keeps the unit beside the number in the
    // lying bar, a line break puts it below in the upright one.
    if (m_ShowUnit)
        text += unitSeparator + FormatUnitLabel(item.unit, item.detection, true);
    return text;
}

int DVGraphBar::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    if (m_Items.empty()) {
        DrawTextCentredInRect(dc, g_strCommon.NoData, *area, GetStyleColor(), GetFont(), 0);
        return 1;
    }
    // Without bounds there is no transform from value to pixel, so a message takes the plot's
    // place. The result is then 0, while the no-data text above counts as drawn and gives 1.
    if (m_Scale.IsUnbounded()) {
        const QString text =
            FormatString("Are not defined parameters %s and %s in %s..", QStringLiteral("y_min"),
                         QStringLiteral("y_max"), QStringLiteral("specification"));
        DrawTextCentredInRect(dc, text, *area, GetStyleColor(), GetFont(), 0);
        return 0;
    }
    return m_Vertical ? DrawVertical(dc, *area) : DrawHorizontal(dc, *area);
}

int DVGraphBar::GetMinimumHeight() {
    const CFont* font = GetFont();
    const CFont* plotFont = GetStylePlotFont();
    // Only the lying bar asks for a least height; an upright one, or a missing font, gives 0.
    if (!font || !plotFont || m_Vertical)
        return 0;
    return MeasureOutsidePaint([&](platform::ui::Dc& dc) {
        // As DrawHorizontal lays it out: the area shrunk by half a line, the scale, the bar with
        // the value shrunk by half a line again, and the time's row below it.
        const int half = GetFontHeight(&dc, font) / 2;
        // These sums have to change together with DrawHorizontal. The bar there takes whatever
        // height is left, so a row added to the drawing but not counted here would be taken from
        // the bar.
        const int bh = GetFontBodyHeight(&dc, font);
        const int scale = bh + GetScaleLabelGap(&dc, font) + GetScaleTickLength(&dc, font);
        const int bar = 2 * half + GetFontHeight(&dc, plotFont);
        const int time = m_ShowTime ? half / 2 + bh : 0;
        return 2 * GetNodeMargin() + TitleBarHeight(&dc) + 2 * half + scale + bar + time +
               2 * GetStyleBorderSize();
    });
}

int DVGraphBar::DrawHorizontal(platform::ui::Dc* dc, const RECT& area) {
    // The last item is the one shown; DrawContent has already turned away an empty list.
    const DVValueItem& item = m_Items.back();
    const CFont* font = GetFont();
    const CFont* plotFont = GetStylePlotFont();
    const COLORREF color = GetStyleColor();
    const COLORREF plotColor = GetStylePlotColor();
    const int half = GetFontHeight(dc, font) / 2;
    const int quarter = half / 2;
    const RECT r = Shrunk(area, half);
    // A time of DBL_MAX stands for no time and shows as a dash.
    const QString timeText = item.time < DBL_MAX ? FormatMsTime(item.time, false) : QStringLiteral("-");
    const int bh = GetFontBodyHeight(dc, font);
    const int timeRow = m_ShowTime ? bh : 0;
    const CLinearTransform tx(m_Scale.GetFrom(), m_Scale.GetMax(), r.left, r.right);
    const RECT scale{r.left, r.top, r.right,
                     r.top + bh + GetScaleLabelGap(dc, font) + GetScaleTickLength(dc, font)};
    RECT bar{r.left, scale.bottom, r.right, r.bottom};
    int t1 = 0;
    if (timeRow > 0) {
        // The bar gives up the time's row and a quarter above it. Adding both back makes t1 equal
        // to r.bottom, the line the time text stands on.
        bar.bottom = r.bottom - quarter - timeRow;
        t1 = bar.bottom + quarter + timeRow;
    }
    FillRectColor(dc, bar, GetStylePlotBackgroundColor(), true);
    std::optional<RECT> fill;
    const COLORREF fillColour = FillColor(item);
    if (IsDrawable(item)) {
        // Both ends are clamped, so a value beyond the scale fills up to the bar's edge. The fill
        // runs either way from the origin: on a scale of -50 to 50 over pixels 0 to 200, origin 0
        // and value -25 fill pixels 50 to 100. The added 1 leaves a line one pixel wide when the
        // value equals the origin.
        const int x1 = std::clamp(RoundToInt(tx.Transform(item.value)), bar.left, bar.right);
        const int x0 = std::clamp(RoundToInt(tx.Transform(m_Origin)), bar.left, bar.right);
        fill = RECT{std::min(x0, x1), bar.top, std::max(x0, x1) + 1, bar.bottom};
        FillRectColor(dc, *fill, fillColour, false);
    }
    // Drawn after the fill, which reaches the bar's edges and would cover the frame.
    DrawRectFrame(dc, bar, color, true, 1);
    // The marks use the fill's transform, so a limit and an equal value lie at the same x.
    if (GetStyleDispLimitValue() && item.cell)
        DrawLimitMarksH(dc, scale, font, &tx, color, Markers(m_LimitLines));
    DrawScaleHKept(dc, area, scale, font, color);
    const RECT text = Shrunk(bar, half);
    if (m_ShowValue) {
        DrawOverBar(dc, fill, fillColour, plotColor, [&](COLORREF colour) {
            // In DV_STATE_ICP_ERROR the lying bar keeps its fill but shows the state's text
            // instead of the number; the upright bar has room for both.
            if (item.state == DV_STATE_OK)
                DrawTextCentredInRect(dc, ValueText(item, QStringLiteral(" ")), text, colour, plotFont, 0);
            else
                DrawTextFitted(dc, GetDataStateText(item.state), text, colour, plotFont);
        });
    }
    if (timeRow > 0)
        DrawTextAligned(dc, timeText, {r.right, t1}, color, font, 3, 3, true, nullptr);
    return 1;
}

void DVGraphBar::DrawScaleHKept(platform::ui::Dc* dc, const RECT& area, const RECT& scale, const CFont* font,
                                COLORREF color) {
    // The values the kept picture is compared by. A new input to the drawing below has to be added
    // here as well, or a change in it would leave the old picture on the screen.
    KeptScale shown{area,
                    scale,
                    m_Scale.GetFrom(),
                    m_Scale.GetMax(),
                    m_Step,
                    GetStyleNumberPrecision(),
                    GetStyleAlwaysDispZeroX(),
                    GetStyleAlwaysDispMinmaxX(),
                    color,
                    font ? font->GetQFont() : QFont(),
                    GetDecimalSeparator(),
                    DvKeptPicture::TargetRatio(dc),
                    dc->GetBkMode()};
    // Labels reach from the scale's top to its line at the bottom and, at the ends, to the
    // area's sides; the picture covers that and a pixel more each way.
    const QRect box(area.left - 1, scale.top - 1, area.right - area.left + 2, scale.bottom - scale.top + 3);
    const bool renew = !(shown == m_KeptScale);
    m_ScalePicture.Draw(dc, QPoint(), box, renew, [&](platform::ui::Dc& picture) {
        // The picture has a context of its own, so the background mode and colour are carried over
        // for the labels to be drawn as on the target.
        picture.SetBkMode(dc->GetBkMode());
        picture.SetBkColor(dc->GetBkColor());
        // Built from the same bounds and the same left and right as the transform in
        // DrawHorizontal, so that the ticks line up with the fill.
        const CLinearTransform tx(m_Scale.GetFrom(), m_Scale.GetMax(), scale.left, scale.right);
        std::vector<AxisTick> ticks;
        BuildScaleTicksH(&picture, font, tx, m_Scale, m_Step, GetStyleNumberPrecision(),
                         scale.right - scale.left, GetStyleAlwaysDispZeroX(), GetStyleAlwaysDispMinmaxX(),
                         ticks);
        DrawScaleH(&picture, scale, ticks, color, font, 1, area);
    });
    // Stored only after the comparison and the drawing, for the next paint to compare with; shown
    // must not be used after the move.
    m_KeptScale = std::move(shown);
}

int DVGraphBar::DrawVertical(platform::ui::Dc* dc, const RECT& area) {
    const DVValueItem& item = m_Items.back();
    const CFont* font = GetFont();
    const CFont* plotFont = GetStylePlotFont();
    const COLORREF color = GetStyleColor();
    const COLORREF plotColor = GetStylePlotColor();
    int fh = 0;
    if (!QueryFontHeight(dc, font, fh))
        return 0;
    const int half = fh / 2;
    const int quarter = half / 2;
    const RECT r = Shrunk(area, half);
    const bool timed = item.time < DBL_MAX;
    const QString dateText = timed ? FormatMsDate(item.time) : QStringLiteral("-");
    const QString timeText = timed ? FormatMsTimeOfDay(item.time, false) : QStringLiteral("-");
    const int bh = GetFontBodyHeight(dc, font);
    int textTop = r.bottom;
    int b = r.bottom;
    if (m_ShowTime) {
        // Room for two rows, the date above the time, with a quarter between them and another
        // below the bar. With r.bottom 300, a body height of 16 and a quarter of 5, textTop is 300
        // - 32 - 5 = 263 and the bar ends at 258.
        textTop = r.bottom - 2 * bh - quarter;
        b = textTop - quarter;
    }
    // Pixels grow downwards, so the scale's start maps to the lower end; b is exclusive, which
    // makes b - 1 the bar's last row.
    const CLinearTransform ty(m_Scale.GetFrom(), m_Scale.GetMax(), b - 1, r.top);
    std::vector<AxisTick> ticks;
    // The ticks come before the bar is placed, because the widest label decides where its left
    // edge lies. A negative width ends the drawing.
    BuildScaleTicksV(dc, font, ty, m_Scale, m_Step, b - r.top, false, ticks);
    const int lw = MaxLabelWidth(dc, font, ticks);
    if (lw < 0)
        return 0;
    const RECT bar{r.left + GetScaleLabelGap(dc, font) + GetScaleTickLength(dc, font) + lw, r.top, r.right,
                   b};
    const RECT scale{r.left, r.top, bar.left, b};
    FillRectColor(dc, bar, GetStylePlotBackgroundColor(), false);
    std::optional<RECT> fill;
    const COLORREF fillColour = FillColor(item);
    if (IsDrawable(item)) {
        // Clamped like the lying bar. A value above the origin has the smaller y, so the min makes
        // it the fill's top, and for a value below the origin the max makes it the bottom.
        const int y1 = std::clamp(RoundToInt(ty.Transform(item.value)), bar.top, bar.bottom);
        const int y0 = std::clamp(RoundToInt(ty.Transform(m_Origin)), bar.top, bar.bottom);
        fill = RECT{bar.left, std::min(y0, y1), bar.right, std::max(y0, y1) + 1};
        FillRectColor(dc, *fill, fillColour, false);
    }
    DrawRectFrame(dc, bar, color, false, 1);
    if (GetStyleDispLimitValue() && item.cell)
        DrawLimitMarksV(dc, scale, font, &ty, color, Markers(m_LimitLines));
    // The scale stops at b - 1, the pixel the transform gives its start, and not at the exclusive
    // bottom.
    DrawScaleV(dc, {scale.left, scale.top, scale.right, scale.bottom - 1}, ticks, color, font, 1, false,
               QString(), QString());
    const RECT text = Shrunk(bar, quarter);
    if (item.state == DV_STATE_ICP_ERROR) {
        const int pbh = GetFontBodyHeight(dc, plotFont);
        // Lifts the state's text by 1.7 body heights of the plot font, the font of the value it
        // has to clear: 20 gives 24 + 10 = 34 pixels. The number keeps its place in the middle.
        const int up = int(1.2 * pbh + 0.5 * pbh);
        DrawOverBar(dc, fill, fillColour, plotColor, [&](COLORREF colour) {
            DrawTextCentredInRect(dc, GetDataStateText(DV_STATE_ICP_ERROR),
                                  {text.left, text.top - up, text.right, text.bottom - up}, colour, font, 0);
        });
    }
    if (m_ShowValue) {
        // DV_STATE_ICP_ERROR counts as having a value, since its state text is drawn separately
        // above. In other states the state text takes the number's place, in the style's general
        // colour.
        const bool value = item.state == DV_STATE_OK || item.state == DV_STATE_ICP_ERROR;
        DrawOverBar(dc, fill, fillColour, value ? plotColor : color, [&](COLORREF colour) {
            if (value)
                DrawTextCentredInRect(dc, ValueText(item, QStringLiteral("\n")), text, colour, plotFont, 0);
            else
                DrawTextCentredInRect(dc, GetDataStateText(item.state), text, colour, plotFont, 0);
        });
    }
    if (m_ShowTime) {
        DrawTextAligned(dc, dateText, {r.right, textTop}, color, font, 3, 1, true, nullptr);
        // The second row ends exactly at r.bottom: with the numbers above, 263 + 16 + 5 = 284, and
        // 16 more make 300.
        DrawTextAligned(dc, timeText, {r.right, textTop + bh + quarter}, color, font, 3, 1, true, nullptr);
    }
    return 1;
}
