/*
 * Draws trend series over a time axis, either all of them or only the one the painter is tied to,
 * and handles the mouse on them. Draw lays out the area, builds the transforms, paints axes and
 * curves into the base image and copies that to the target. DrawOverlays starts again from the
 * base image and adds movables, drag rectangle, cursor cross and captions, so hovering and
 * dragging need no new curves. The mouse handlers change ranges, cursor or movables through the
 * same transforms. The painter's lock guards the layout and the transforms, and requests to the
 * owner are made after it is released.
 */
#include "graphs/painters/GraphStatic.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesMarks.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTrends.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/painters/UnitGroups.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

QSize CharSize(Dc* dc) {
    RECT r;
    // The note spacing is worked out from this size, so a failed measurement falls back to 8 by 12
    // pixels instead of an empty size.
    if (!MeasureTextRect(dc, &g_GraphStyleSet.fntAxis, QStringLiteral("M"), &r))
        return {8, 12};
    return {r.Width(), r.Height()};
}

// The characters the texts of the y axis column may take.
int ColumnRoom(Dc* dc, const CAreaGraph* area, int column) {
    const QRect axis = area->GetAxisRect(column, false);
    return VerticalAxisTextRoom(dc, &g_GraphStyleSet.fntAxis, axis.left(), axis.right());
}

// The y notes of one axis: logarithmic for axis type 2, else linear with negative values shown.
// room: the characters its texts may take (VerticalAxisTextRoom).
AxisNoteList YNotes(const CScale& scale, const ITransform* y, QSize charSize, int axisType, int room) {
    AxisNoteList list;
    CAxisNotes notes;
    notes.SetRange(scale.from, scale.to, 0, charSize, y);
    // The room has to be set before the notes are calculated, as their texts are formed in that
    // step.
    notes.SetTextRoom(room);
    if (axisType == 2)
        notes.CalculateLogVertical(list);
    else
        notes.Calculate(list, true);
    return list;
}

// The cell trend's limit overlay of the series; null when it has none.
const ILevelList* LimitLevelsOf(IProviderTrend* series) {
    // Only a series owned by a cell trend can have limits. Another owner makes the cast null, and
    // an overlay without zones is treated like none, so callers need just one null test.
    auto* trend = series ? dynamic_cast<CAPTrendCell*>(series->GetOwner()) : nullptr;
    const CMovableTrendLimit* limit = trend ? trend->GetLimitOverlay() : nullptr;
    return limit && limit->GetZoneCount() > 0 ? limit : nullptr;
}

// The static cursor to the series point nearest the mouse, kept within the series' time range.
void TrackSeriesPoint(CCursorStatic* cursor, IProviderTrend* series, const ITransform* x, POINT point) {
    if (!cursor || !series || !x)
        return;
    // The cursor snaps to a time that exists in the series instead of taking the mouse position.
    // If no point is found it stays where it was.
    double nearest = 0;
    if (!series->FindNearest(x->InverseTransform(point.x), &nearest, nullptr, nullptr))
        return;
    if (cursor->GetMode() == kCursorSingle) {
        cursor->SetPosition(nearest, true);
    } else if (cursor->GetMode() == kCursorDeltaRms) {
        // With two ends the nearer one moves. For a position of 10 and a range end of 20, a point
        // at 14 moves the position and one at 16 moves the range end; the tie at 15 goes to the
        // position.
        if (std::abs(nearest - cursor->GetPosition()) <= std::abs(nearest - cursor->GetRangeEnd()))
            cursor->SetPosition(nearest, true);
        else
            cursor->SetRangeEnd(nearest, true);
    }
}

// The cursor's crossing lines through the series' point at the cursor, in modes 1 and 4.
void DrawCursorCross(Dc* dc, CCursorStatic* cursor, IProviderTrend* series, const ITransform* x,
                     const ITransform* y, const RECT& plot) {
    if (!dc || !cursor || !series || !x || !y)
        return;
    if (cursor->GetMode() != kCursorSingle && cursor->GetMode() != kCursorDeltaRms)
        return;
    double time = 0, value = 0;
    // The cross goes through the series' own value at the cursor, so it sits on the curve. Without
    // such a pair nothing is drawn.
    if (!series->GetPairAtCursor(cursor, time, value))
        return;
    const QPen& pen = g_GraphStyleSet.penCursor.Get();
    DrawVerticalLine(dc, plot, int(std::lround(x->Transform(time))), &pen);
    DrawHorizontalLine(dc, plot, int(std::lround(y->Transform(value))), &pen);
}

} // namespace

CGraphStatic::CGraphStatic(IGraphWnd* owner, int painterCode) : IGraphStatic(owner, painterCode) {}

CGraphStatic::~CGraphStatic() = default;

IGraphWnd* CGraphStatic::GetStaticOwner() const {
    return m_pOwner && m_pOwner->GetGraphWndKind() == IGraphWnd::kGraphWndStatic ? m_pOwner : nullptr;
}

bool CGraphStatic::IsStackedStrip() const {
    // True only when there are several series and this painter is tied to one of them by a valid
    // index. Layout gets the result, as such a painter is one strip among others.
    const int n = m_pProviders ? int(m_pProviders->size()) : 0;
    return n > 1 && m_ActiveIndex >= 0 && m_ActiveIndex < n;
}

int CGraphStatic::HasMixedUnits() {
    if (!m_pProviders || !m_pUnitGroups)
        return 0;
    const int n = int(m_pProviders->size());
    // A painter tied to one series has one unit to show, whatever the other series hold.
    if (m_ActiveIndex >= 0 && m_ActiveIndex < n)
        return 0;
    const k220::PhysicalUnit* first = nullptr;
    k220::PhysicalUnit firstUnit;
    bool differ = false;
    for (IProviderTrend* series : *m_pProviders) {
        if (!series)
            continue;
        const k220::PhysicalUnit unit = series->GetUnit();
        if (!first) {
            // Series with an undefined unit are passed over until the first defined one is found,
            // which becomes the reference. From there on every series is compared with it.
            if (k220::IsUnitUndefined(unit))
                continue;
            firstUnit = unit;
            first = &firstUnit;
            continue;
        }
        if (!k220::UnitsEqual(*first, unit))
            differ = true;
    }
    if (!differ)
        return 0;
    // More groups than the setting allows give 0, and the painter falls back to the single axis of
    // the active series. With a maximum of 3, three groups get three axes and four groups get one.
    return m_pUnitGroups->GetGroupCount() <= g_UserGlobalSettings.MultiAxeYMaxCount ? 1 : 0;
}

int CGraphStatic::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    // The text goes straight to the target and the base image keeps its old content. The result is
    // 1, since there is nothing more to draw.
    if (!m_pProviders || m_pProviders->empty() || !GetActiveProvider()) {
        QMutexLocker guard(&GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    // The number of y axis columns must be known before the layout, because each column takes
    // width from the plot. It is at least 1 and never above the setting's maximum unless that
    // maximum is below 1.
    int axes = 1;
    const bool mixed = HasMixedUnits() != 0;
    if (mixed && m_pUnitGroups)
        axes = std::max(1, std::min(g_UserGlobalSettings.MultiAxeYMaxCount, m_pUnitGroups->GetGroupCount()));
    const QString sample = g_UserGlobalSettings.AxeYIniStr.isEmpty() ? QStringLiteral("0.0000000000")
                                                                     : g_UserGlobalSettings.AxeYIniStr;
    {
        // Layout and transforms change together under one lock, so a mouse handler can't meet a
        // new plot rectangle with old transforms.
        QMutexLocker guard(&GetLock());
        const QFont kept = base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
        GetArea().Layout(client->ToQRect(), base->Painter(), sample, true, axes, QString(), IsStackedStrip(),
                         m_SharedTimeAxis);
        base->SelectFont(kept);
        if (!m_pXScale || !m_pYScales)
            return 0;
        const QRect plot = GetArea().GetGraphRect();
        // The edge is taken as x() + width() because QRect::right() lies one pixel before it. The
        // bottom edge below is taken the same way.
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left(), plot.x() + plot.width(),
                            m_pXTransform, kTransformLinear, 1.0);
        // Bottom comes before top, so larger values lie higher. There is one transform per scale,
        // and DrawSeries looks them up by the series' index.
        BuildYTransforms(m_YTransforms, m_pYScales, plot.y() + plot.height(), plot.top(),
                         GetAxisYType(m_pView));
    }
    // The abort flag is read between the steps so that a newer request need not wait for all
    // curves. An interrupted pass returns before the copy below, so the target never gets a
    // half-drawn picture from it.
    if (IsAborted())
        return 0;
    const int drawnAxes =
        DrawAxesAndGrid(base, client, &GetArea(), m_pXTransform.get(), GetActiveYTransform());
    if (IsAborted())
        return 0;
    const int drawnSeries = DrawSeries(base, client, &GetArea());
    if (IsAborted())
        return 0;
    {
        QMutexLocker guard(&GetLock());
        const QRect r = client->ToQRect();
        target->BitBlt(r.x(), r.y(), r.width(), r.height(), GetBaseImage().GetBitmap(), r.x(), r.y());
    }
    return drawnAxes && drawnSeries ? 1 : 0;
}

int CGraphStatic::DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    if (!dc || !client || !area || !x || !y || !m_pView || !m_pXScale)
        return 0;
    // The order of the layers is fixed from here on: background, limit bands, grid, limit lines, x
    // axis, and later the curves. Each covers the one before, so the bands can't hide the grid.
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    const int active = GetActiveIndex();
    IProviderTrend* activeSeries = GetActiveProvider();
    const CScale* activeScale = GetYScaleAt(active);
    if (GetLimitViewType(m_pView) == 1 && activeScale)
        if (const ILevelList* levels = LimitLevelsOf(activeSeries)) {
            // The bands work on a copy, so the active series' own range can't change here.
            CScale copy = *activeScale;
            DrawLimitBands(dc, x, y, &plot, levels, &copy);
        }

    const QSize charSize = CharSize(dc);
    AxisNoteList xList;
    int labelKind = 0;
    {
        CScale xCopy = *m_pXScale;
        CAxisNotes notes;
        notes.SetRange(xCopy.from, xCopy.to, 0, charSize, x);
        // The caption is kept in a member because DrawCaptions needs it in the later overlay pass.
        // The label kind is used again below for the texts of the range's ends.
        m_XCaption = notes.CalculateTime(xList, &labelKind);
    }
    const int grid = GetGridType(m_pView);
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    // Grid type 3 draws the lines at the time notes, type 2 those at the value notes, and type 4
    // draws both.
    if (grid == 3 || grid == 4)
        DrawXGridLines(dc, plot, xList, &gridPen);
    const bool horizontal = grid == 2 || grid == 4;
    const int axisType = GetAxisYType(m_pView);

    const int groups = m_pUnitGroups ? m_pUnitGroups->GetGroupCount() : 0;
    if (HasMixedUnits() && groups > 0) {
        // Column 0 goes to the active series' group and the others follow in a circle. With three
        // groups and the active series in group 1, the columns 0, 1 and 2 show the groups 1, 2 and
        // 0. An active series without a group starts at 0.
        const int start = std::max(0, m_pUnitGroups->GetGroupOf(active));
        for (int i = 0; i < groups; ++i) {
            const int g = (start + i) % groups;
            const CScale* scale = m_pUnitGroups->GetGroupScale(g);
            const ITransform* transform = GetYTransformAt(m_pUnitGroups->GetFirstSeriesOf(g));
            // A group without scale or transform leaves its column empty. The others keep their
            // places, so the captions still fit.
            if (!scale || !transform)
                continue;
            const AxisNoteList yList = YNotes(*scale, transform, charSize, axisType, ColumnRoom(dc, area, i));
            if (horizontal && g == 0)
                DrawYGridLines(dc, plot, yList, &gridPen);
            DrawAreaYAxisWithLabels(dc, area, yList, &g_GraphStyleSet.fntAxis, &axisPen, i);
        }
    } else if (activeScale) {
        const AxisNoteList yList = YNotes(*activeScale, y, charSize, axisType, ColumnRoom(dc, area, 0));
        if (horizontal)
            DrawYGridLines(dc, plot, yList, &gridPen);
        DrawAreaYAxisWithLabels(dc, area, yList, &g_GraphStyleSet.fntAxis, &axisPen, 0);
    }
    // Limit lines over the grid, below the curves.
    if (GetLimitViewType(m_pView) == 3 && activeScale)
        if (const ILevelList* levels = LimitLevelsOf(activeSeries)) {
            platform::ui::ClipRegionGuard clip(dc, plot);
            DrawLimitLines(dc, y, &plot, levels, activeScale);
        }
    const QRect all = area->GetRect();
    // The time labels are left out when the band has 3 pixels or less, or when the area shares its
    // time notes. The axis itself is drawn in both cases.
    DrawXAxisWithLabels(dc, plot, xList, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(),
                        area->GetAxisXRect().height() > 3 && !area->AreTimeNotesShared());

    // The second line holds the exact ends of the range, written in the format the notes above
    // were given. The first text starts at the band's left edge and the last ends at its right
    // edge.
    if (area->IsTwoLineTime()) {
        TimeAxisLabelFormat format;
        QString caption;
        format.Choose(-1, 0, &caption, labelKind);
        QString from, to;
        format.Format(m_pXScale->from, &from);
        format.Format(m_pXScale->to, &to);
        const QRect band = area->GetAxisXRect();
        const int bottom = band.y() + band.height();
        DrawTextTransparent(dc, from, {band.left(), bottom}, platform::ui::TA_BOTTOM,
                            &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis);
        DrawTextTransparent(dc, to, {band.x() + band.width(), bottom},
                            platform::ui::TA_BOTTOM | platform::ui::TA_RIGHT, &g_GraphStyleSet.fntAxis,
                            g_GraphStyleSet.clrAxis);
    }
    return 1;
}

int CGraphStatic::DrawSeries(Dc* dc, const RECT* client, const CAreaGraph* area) {
    if (!m_pProviders || !m_pXScale || !m_pYScales)
        return 0;
    const int n = int(m_pProviders->size());
    const ITransform* x = m_pXTransform.get();
    // A painter tied to one series draws just that one, in the plain signal colour and without
    // highlight, as there is nothing to tell it apart from.
    if (m_ActiveIndex >= 0 && m_ActiveIndex < n) {
        if (IsAborted())
            return 0;
        IProviderTrend* series = (*m_pProviders)[size_t(m_ActiveIndex)];
        const CScale* scale = GetYScaleAt(m_ActiveIndex);
        const ITransform* y = GetYTransformAt(m_ActiveIndex);
        if (!series || !scale || !y || !x)
            return 0;
        return DrawOneSeries(dc, client, area, x, y, series, m_pXScale, scale, g_GraphStyleSet.clrSignal, 0);
    }
    const int active = GetActiveIndex();
    std::vector<int> order;
    // The active series goes last so that its curve lies on top. With three series and the active
    // one at index 1 the order is 0, 2, 1.
    for (int i = 0; i < n; ++i)
        if (i != active)
            order.push_back(i);
    if (active >= 0)
        order.push_back(active);
    DistinctColorList* colours = m_pOwner ? m_pOwner->GetColorList() : nullptr;
    int result = 1;
    for (int i : order) {
        IProviderTrend* series = (*m_pProviders)[size_t(i)];
        const CScale* scale = GetYScaleAt(i);
        const ITransform* y = GetYTransformAt(i);
        // A missing series, scale or transform ends the whole pass with 0, while a series that
        // merely failed to draw lets the rest go on.
        if (IsAborted() || !series || !scale || !y || !x)
            return 0;
        // The colour follows the series' index and not the drawing order, so a series keeps its
        // colour when another one becomes active.
        const COLORREF colour = n > 1 && colours ? colours->GetColor(i) : g_GraphStyleSet.clrSignal;
        const int highlight = n == 1 ? 0 : series->IsActive();
        if (!DrawOneSeries(dc, client, area, x, y, series, m_pXScale, scale, colour, highlight))
            result = 0;
    }
    return result;
}

int CGraphStatic::DrawOneSeries(Dc* dc, const RECT*, const CAreaGraph* area, const ITransform* x,
                                const ITransform* y, IProviderTrend* series, const CScale* xScale,
                                const CScale*, COLORREF colour, int highlight) {
    if (!dc || !area || !x || !y || !series || !xScale)
        return 0;
    std::vector<NTrendPoint> points;
    // A series without points is no error: it leaves the plot empty and the pass still counts as
    // complete.
    if (!series->GetPoints(points) || points.empty())
        return 1;
    const int count = int(points.size());
    double nearest = 0;
    // The indices start out as the full series, and the two searches narrow them to the points
    // nearest the ends of the visible range.
    int32_t a = 0, b = count - 1;
    FindNearestTrendPoint(points.data(), count, xScale->from, &nearest, &a);
    FindNearestTrendPoint(points.data(), count, xScale->to, &nearest, &b);
    // One more point is taken on each side so that the line runs on to the plot's edge instead of
    // stopping at the last visible point. Nearest points 20 and 40 give 19 to 41; at the ends of
    // the series the clamp holds the indices within 0 and count - 1.
    const int first = std::clamp(std::min(a, b) - 1, 0, count - 1);
    const int last = std::clamp(std::max(a, b) + 1, 0, count - 1);
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    // Marks need at least 5 pixels per interval on average, or they would run together. A plot 500
    // pixels wide shows them for up to 100 intervals.
    const bool marks = m_HidePointMarks == 0 && plot.Width() >= 5 * (last - first);
    DrawTrendLineWithMarkers(dc, x, y, &plot, points.data(), count, &g_GraphStyleSet.penSignal.Get(), first,
                             last, 5, marks, colour, highlight != 0, GetLimitViewType(m_pView) == 1);
    return 1;
}

int CGraphStatic::DrawOverlays(Dc* target) {
    if (!target)
        return 0;
    QMutexLocker guard(&GetLock());
    const ITransform* x = m_pXTransform.get();
    const ITransform* y = GetActiveYTransform();
    // Until Draw has built the transforms there is nothing to lay overlays on, which is not a
    // failure.
    if (!x || !y)
        return 1;
    CAreaGraph* area = &GetArea();
    const QRect all = area->GetRect();
    // The copy of the base image clears the overlays of the previous pass before the new ones are
    // drawn.
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(), all.y());
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    IProviderTrend* active = GetActiveProvider();
    {
        platform::ui::ClipRegionGuard clip(*target, plot);
        // The label under the mouse is remembered and drawn a second time after the loop, so that
        // no other movable covers it.
        CMovableLabel* hitLabel = nullptr;
        for (IMovable* movable : movables) {
            if (!movable)
                continue;
            switch (movable->GetType()) {
            case kMovableLabel:
                if (auto* label = dynamic_cast<CMovableLabel*>(movable)) {
                    label->Draw(target, x, y, &plot);
                    if (label->GetHitState())
                        hitLabel = label;
                }
                break;
            case kMovableTrendLimit:
                // A limit is drawn here only while it is hit, as the selected one. The bands and
                // lines of the limits belong to the base image.
                if (movable->GetHitState())
                    if (auto* limit = dynamic_cast<CMovableTrendLimit*>(movable))
                        limit->DrawSelectedLimit(target, x, y, &plot);
                break;
            case kMovableLegend:
                if (auto* legend = dynamic_cast<CMovableLegend*>(movable))
                    legend->Draw(target, area, x);
                break;
            default:
                break;
            }
        }
        if (hitLabel)
            hitLabel->Draw(target, x, y, &plot);
        if (IsDragRectangleSet(&m_DragRect))
            DrawDragRectangle(&m_DragRect, target, nullptr, nullptr, area, nullptr);
        // The cast gives null for any other kind of cursor, and mode 0 is a cursor that is
        // switched off.
        auto* cursor = dynamic_cast<CCursorStatic*>(m_pCursor);
        if (cursor && cursor->GetMode() != 0)
            DrawCursorCross(target, cursor, active, x, y, plot);
    }
    const int n = m_pProviders ? int(m_pProviders->size()) : 0;
    const bool chosen = m_ActiveIndex >= 0 && m_ActiveIndex < n;
    double confirmed = 0;
    // The confirmation time belongs to one series, so it is marked only when the painter shows a
    // single one: it is tied to it, or the list has just one entry.
    if ((chosen || n == 1) && active && active->GetConfirmationTime(&confirmed) && m_pXScale) {
        CScale copy = *m_pXScale;
        DrawValueMarker(target, &plot, x, confirmed, g_GraphStyleSet.clrReference,
                        g_GraphStyleSet.clrBackground, g_strCommon.Confirmation, &g_GraphStyleSet.fntAxis,
                        &copy);
    }
    // The captions and the frame lie around the plot, so they come after the block that held the
    // clip.
    DrawCaptions(target, area);
    if (m_pOwner && m_pOwner->IsPainterPerSeries() && active && active->IsActive())
        DrawAreaFrame(target, area, g_GraphStyleSet.clrGraphHighlight);
    // The corner pixel shows that the overlay pass ran to its end.
    const RECT corner = RECT::FromQRect(all);
    target->SetPixel(corner.right, corner.bottom, platform::ui::ColorFromRef(0x0000FF));
    return 1;
}

int CGraphStatic::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphStatic::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    IProviderTrend* active = GetActiveProvider();
    if (!dc || !area || !active)
        return 0;
    const QString xCaption = g_UserGlobalSettings.DisplayUnitX ? m_XCaption : QString();
    std::vector<QString> yCaptions;
    const int groups = m_pUnitGroups ? m_pUnitGroups->GetGroupCount() : 0;
    if (HasMixedUnits() && groups > 0) {
        // This is the same circle as in DrawAxesAndGrid. The two must stay alike, or a caption
        // would stand over another group's axis.
        const int start = std::max(0, m_pUnitGroups->GetGroupOf(GetActiveIndex()));
        for (int i = 0; i < groups; ++i) {
            const int first = m_pUnitGroups->GetFirstSeriesOf((start + i) % groups);
            IProviderTrend* series =
                first >= 0 && first < int(m_pProviders->size()) ? (*m_pProviders)[size_t(first)] : nullptr;
            // A group without a valid first series still adds an empty caption, so the following
            // ones stay over their own columns.
            yCaptions.push_back(series ? series->GetYCaption() : QString());
        }
    } else {
        yCaptions.push_back(active->GetYCaption());
    }
    const QString source = active->GetSourceText();
    const QString second = source.isEmpty() ? QString() : QStringLiteral("[") + source + QStringLiteral("]");
    return DrawTrendAxisTexts(dc, area, xCaption, yCaptions, active->GetInfoText(), second, QString());
}

int CGraphStatic::GetMovables(std::vector<IMovable*>& movables) {
    if (!m_pOwner)
        return 0;
    const int kind = m_pOwner->GetGraphWndKind();
    // For other kinds of window the list is left as it was, and the callers then find no movable
    // to draw or to hit.
    if (kind != IGraphWnd::kGraphWndStatic && kind != IGraphWnd::kGraphWndSpectrum)
        return 0;
    return m_pOwner->GetMovablesForPainter(GetActiveProvider(), movables);
}

// --- Mouse ---
// The handlers hold the painter's lock while they use the transforms the worker replaces, and
// ask the owner for updates only after releasing it: a request may wait for the worker.

bool CGraphStatic::ActivateOwnSeries() {
    // Only in a window with one painter per series does a click choose the series.
    if (!m_pOwner || !m_pOwner->IsPainterPerSeries())
        return false;
    IProviderTrend* active = GetActiveProvider();
    if (!active)
        return false;
    // The series is made active first, so that the cursor bar, the refresh and the tab that follow
    // already find the new choice. The handlers call this without holding the lock and use the
    // result to ask for the overlays.
    active->SetActive();
    m_pOwner->UpdateCursorBar();
    m_pOwner->PostRefresh();
    m_pOwner->NotifyOwnerTab();
    return true;
}

void CGraphStatic::GiveRangeToGroup(int series, const CScale* range) {
    // Series in one unit group share an axis, so a range changed through one of them has to reach
    // the group. A null range or a series without a group changes nothing.
    const int group = m_pUnitGroups && range ? m_pUnitGroups->GetGroupOf(series) : -1;
    if (group >= 0)
        m_pUnitGroups->UpdateGroupRange(group, *range);
}

void CGraphStatic::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    {
        QMutexLocker guard(&GetLock());
        if (!m_pXTransform || !GetActiveYTransform())
            return;
    }
    // The lock is released for this call because it goes to the owner. The transforms are
    // therefore fetched and tested again afterwards, as the worker may have replaced them in
    // between.
    bool update = ActivateOwnSeries();
    {
        QMutexLocker guard(&GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = GetActiveYTransform();
        if (!x || !y)
            return;
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (Contains(plot, point)) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            // No point is passed in: what counts as hit is the state the movables already carry
            // from the hover pass in OnMouseMove.
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = IsCtrlKeyDown();
            // A movable comes first, then the cursor, then the drag rectangle. Ctrl skips the
            // first two, so a zoom rectangle can be started even on top of a label or while a
            // cursor is shown.
            if (!hit || ctrl) {
                auto* cursor = dynamic_cast<CCursorStatic*>(m_pCursor);
                if (!cursor || cursor->GetMode() == 0 || ctrl) {
                    m_DragRect.start = point;
                    POINT end = point;
                    UpdateDragRectangle(&m_DragRect, &end, &GetArea());
                } else {
                    cursor->SetHitState(1);
                    cursor->SetPressed();
                    cursor->OnPress(x, y, &plot, point);
                    // After the press the cursor is moved to the nearest series point, so it sits
                    // on the curve at once and not only after the first move.
                    TrackSeriesPoint(cursor, GetActiveProvider(), x, point);
                    update = true;
                }
            } else {
                hit->SetPressed();
                hit->OnPress(x, y, &plot, point);
            }
        } else {
            // Outside the plot only the start is stored, and no rectangle is opened.
            m_DragRect.start = point;
        }
    }
    if (update && m_pOwner)
        m_pOwner->TryRequestUpdate(5);
}

void CGraphStatic::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_ButtonDownTime < 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    // Read once here, because both the treatment of the movables and the level asked for depend on
    // it.
    const int shortClick = WasShortClick();
    // A held cursor ends the release on its own. It is freed and its owner told, and neither
    // movables nor a zoom are looked at.
    if (m_pCursor && m_pCursor->GetHitState()) {
        m_pCursor->SetHitState(0);
        m_pCursor->Release(nullptr);
        NotifyCursorReleased();
        return;
    }
    // The pending update is finished before the lock is taken, since the worker may need that lock
    // to get done.
    if (m_pOwner)
        m_pOwner->FinishPendingUpdate();
    int level = 1;
    {
        QMutexLocker guard(&GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        if (FindHitMovable(movables)) {
            for (IMovable* movable : movables) {
                if (!movable || !movable->GetHitState())
                    continue;
                // A short click undoes the press, so a movable that was only clicked keeps its
                // place. A real drag releases it, and the higher effort of level 2 is asked for
                // instead of the overlays' level 5.
                if (shortClick) {
                    movable->CancelPress(this);
                } else {
                    movable->SetHitState(0);
                    movable->Release(this);
                }
            }
            level = shortClick ? 5 : 2;
        } else if (IsDragRectangleSet(&m_DragRect)) {
            const int active = GetActiveIndex();
            CScale* yScale = GetYScaleAt(active);
            const ITransform* y = GetActiveYTransform();
            // The active index is used in three lists: series, scales and transforms. If their
            // sizes differ the lists are between two states, and the zoom is dropped rather than
            // applied to another series' scale.
            const bool agree = m_pProviders && m_pYScales && m_pProviders->size() == m_pYScales->size() &&
                               m_YTransforms.size() == m_pYScales->size();
            if (active < 0) {
                level = 4;
            } else if (m_pXScale && yScale && m_pXTransform && y && agree) {
                int autoFit = 0;
                const int zoomed = ApplyDragZoom(&m_DragRect, m_pXTransform.get(), y, &GetArea(), m_pXScale,
                                                 yScale, &autoFit, 0, 0);
                // The zoom changed only the active series' scale, so its unit group has to be told
                // or the shared axis would keep the old range.
                if (zoomed)
                    GiveRangeToGroup(active, yScale);
                level = autoFit ? 3 : zoomed ? 4 : 5;
            }
            // The rectangle is cleared even when no zoom was possible, so it can't stay on the
            // picture or be applied by a later release.
            ClearDragRectangle(&m_DragRect);
        }
    }
    if (level != 1 && m_pOwner)
        m_pOwner->TryRequestUpdate(level);
    setFocus();
}

void CGraphStatic::OnMouseMove(uint32_t flags, POINT point) {
    // With a larger update pending the transforms are about to change, so a move worked out from
    // the old ones is dropped.
    if (!m_pOwner || m_pOwner->pendingLevel.load() > 1)
        return;
    m_pOwner->OnPainterMouseMove(flags, point);
    // A middle drag with the left Shift key is left to the owner's handler called just before, and
    // the painter must not pan as well.
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        QMutexLocker guard(&GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = GetActiveYTransform();
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        auto* cursor = dynamic_cast<CCursorStatic*>(m_pCursor);
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            // What was taken at the press decides: first a hit movable, then the pressed cursor,
            // then an open rectangle. All three change only the overlays, so level 5 is enough.
            if (hit) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (cursor && cursor->GetHitState() && cursor->IsPressed()) {
                TrackSeriesPoint(cursor, GetActiveProvider(), x, point);
                level = 5;
            } else if (IsDragRectangleSet(&m_DragRect)) {
                POINT end = point;
                UpdateDragRectangle(&m_DragRect, &end, &GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            const int active = GetActiveIndex();
            CScale* yScale = GetYScaleAt(active);
            // Panning writes into the time scale and the active series' scale. The group gets the
            // new range only when the pan really changed something.
            if (PanRangesByDrag(&m_PanState, point, x, y, m_pXScale, yScale))
                GiveRangeToGroup(active, yScale);
            level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            int anyHit = 0;
            int changed = 0;
            // With no button held the move only renews the hit states that the next press relies
            // on. A redraw is asked for when one of them changed, so moving over empty ground
            // costs nothing.
            UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
            level = changed ? 5 : 1;
        }
    }
    if (level != 1)
        m_pOwner->TryRequestUpdate(level);
}

void CGraphStatic::OnMButtonDown(uint32_t flags, POINT point) {
    IGraph::OnMButtonDown(flags, point);
    // The series is chosen before the pan starts, so that the scale kept for panning is the one of
    // the newly active series.
    const bool update = ActivateOwnSeries();
    {
        QMutexLocker guard(&GetLock());
        if (GetActiveProvider())
            StartPan(&m_PanState, m_pXScale, GetYScaleAt(GetActiveIndex()), &point, &GetArea());
    }
    if (update && m_pOwner)
        m_pOwner->TryRequestUpdate(5);
}

void CGraphStatic::OnMButtonUp(uint32_t flags, POINT point) {
    IGraph::OnMButtonUp(flags, point);
    // The state is ended on every release, so the next middle drag begins from its own start
    // point.
    EndPan(&m_PanState);
}
