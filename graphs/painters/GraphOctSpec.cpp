/*
 * Paints one octave spectrum in two stages that share the transforms and the base image. Draw lays
 * out the area, builds the x and y transforms, and puts axes and bars into the base image while
 * holding the lock. DrawOverlays then copies that image to a target and adds level lines, the zoom
 * rectangle, the cursor and the captions, so a cursor or zoom drag needs no new bars. The mouse
 * handlers change cursor, zoom rectangle or scales under the same lock and ask the owner for an
 * update whose level tells what changed. Until Draw has made both transforms, the press handler
 * stops after its base call and the overlay pass draws nothing.
 */
#include "graphs/painters/GraphOctSpec.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderOctSpec.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The smallest lower bound of a logarithmic level axis.
constexpr double kLogFloor = 0.000001;

// Measures a capital M in the axis font as the character size for spacing axis notes. If measuring
// fails, 8 by 12 pixels stand in, so the note calculation still gets a non-empty size.
QSize CharSizeOf(Dc* dc) {
    RECT r;
    if (!MeasureTextRect(dc, &g_GraphStyleSet.fntAxis, QStringLiteral("M"), &r))
        return {8, 12};
    return {r.Width(), r.Height()};
}

void DrawNoData(Dc* dc, const RECT& rect) {
    DrawTextInFilledRect(dc, g_strCommon.NoData, rect, platform::ui::TA_BOTTOM | platform::ui::TA_CENTER,
                         &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
}

} // namespace

// The cast gives null both for no provider and for a provider of another kind, so callers have to
// test the result.
IProviderOctSpec* CGraphOctSpec::GetOctProvider() const {
    return dynamic_cast<IProviderOctSpec*>(m_pProvider);
}

// Returns 1 when the base image holds a finished drawing or the no-data text, and 0 when input is
// missing, a stage fails or the run is aborted. The target itself is touched only in the no-data
// case.
int CGraphOctSpec::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    IProviderOctSpec* provider = GetOctProvider();
    // Held to the end of the run, because the mouse handlers and the overlay pass read or change
    // the same scales, transforms and drag state.
    QMutexLocker guard(&GetLock());
    if (!provider) {
        DrawNoData(base, *client);
        // Before any drawing there are no transforms and the overlay pass copies nothing: the
        // text goes to the target too, or the painter would keep its "Loading" text.
        DrawNoData(target, *client);
        return 1;
    }
    // The axis font has to be selected before the layout, which gets the same painter to work
    // with.
    base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
    GetArea().Layout(client->ToQRect(), base->Painter(), QStringLiteral("0.0000000000"), false, 1, QString());
    // An empty or reversed range cannot be mapped to pixels, so nothing is drawn for it.
    if (!m_pXScale || !m_pYScale || m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    double reference = 1.0;
    // Set again on failure, so the transform gets 1.0 whatever the failed call left in the
    // variable.
    if (!provider->GetUnitReferenceValue(&reference))
        reference = 1.0;
    m_YAxisType = GetAxisYType(m_pView);
    // A logarithmic axis cannot start at zero or below. The new bound is the smaller of the
    // reference value and the floor: a reference of 0.00002 gives 0.000001, one of 0.000000001 is
    // taken itself. It is written into the scale, so the y notes in DrawAxes start from it too.
    if (m_YAxisType == 2 && m_pYScale->from <= 0) {
        double smaller = 1.0;
        provider->GetUnitReferenceValue(&smaller);
        m_pYScale->from = smaller < kLogFloor ? smaller : kLogFloor;
    }
    const QRect plot = GetArea().GetGraphRect();
    // The far edges are built as start plus size because QRect's right() and bottom() lie one
    // pixel short of them: left 50 and width 100 map x to 50 .. 150, while right() would give 149.
    // The y range runs from bottom to top so that larger levels lie higher. The x axis stays
    // linear (type 1), since it counts bands.
    const bool made = CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left(),
                                          plot.x() + plot.width(), m_pXTransform, 1, 1.0) &&
                      CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.y() + plot.height(),
                                          plot.top(), m_pYTransform, m_YAxisType, reference);
    if (!made)
        return 0;
    if (IsAborted())
        return 0;
    // Axes come first because DrawAxes fills the whole client with the background; bars drawn
    // earlier would be wiped out. The grid thus also lies beneath the bars.
    const int axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    if (!axes)
        return 0;
    if (IsAborted())
        return 0;
    const int bars = DrawBands(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    return bars && !IsAborted() ? 1 : 0;
}

// Takes no lock itself; Draw already holds it when calling. All arguments, the view, the provider
// and both scales are needed, otherwise it returns 0 before painting anything.
int CGraphOctSpec::DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                            const ITransform* y) {
    IProviderOctSpec* provider = GetOctProvider();
    if (!dc || !client || !area || !x || !y || !m_pView || !provider || !m_pXScale || !m_pYScale)
        return 0;
    // Grid type 2 gives horizontal lines, 3 vertical ones and 4 both; other values give no grid.
    const int grid = GetGridType(m_pView);
    const bool vertical = grid == 3 || grid == 4;
    const bool horizontal = grid == 2 || grid == 4;
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    const QSize charSize = CharSizeOf(dc);

    // A failed fetch returns 0 after the background was filled, so Draw reports failure and goes
    // no further to the bars.
    std::vector<OctaveBand> bands;
    if (!provider->GetBands(bands))
        return 0;
    std::vector<double> frequencies;
    // The x scale runs over band numbers, so the note texts cannot be computed from it. They are
    // taken from the band frequencies, kept in band order to match the bar positions that
    // DrawBands assigns.
    frequencies.reserve(bands.size());
    for (const OctaveBand& band : bands)
        frequencies.push_back(band.frequency);
    AxisNoteList xNotes;
    CAxisNotes xCalc;
    xCalc.SetRange(m_pXScale->from, m_pXScale->to, 0, charSize, x);
    xCalc.CalculateFromValues(frequencies, xNotes);

    AxisNoteList yNotes;
    CAxisNotes yCalc;
    yCalc.SetRange(m_pYScale->from, m_pYScale->to, 0, charSize, y);
    // Has to be set before the y notes are calculated; it is the room between the area's left edge
    // and the plot, measured with the axis font.
    yCalc.SetTextRoom(VerticalAxisTextRoom(dc, &g_GraphStyleSet.fntAxis, area->GetRect().left(),
                                           area->GetGraphRect().left()));
    if (m_YAxisType == 2)
        yCalc.CalculateLogVertical(yNotes);
    else
        yCalc.Calculate(yNotes, true);

    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    if (vertical)
        DrawXGridLines(dc, plot, xNotes, &gridPen);
    if (horizontal)
        DrawYGridLines(dc, plot, yNotes, &gridPen);
    const QRect all = area->GetRect();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    // Axis texts are left out where the layout gave their strip almost no room: 3 pixels or less
    // in height for x, 4 or less in width for y.
    DrawXAxisWithLabels(dc, plot, xNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), area->GetAxisXRect().height() > 3);
    DrawYAxisWithLabels(dc, plot, yNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), area->GetAxisYRect().width() > 4);
    return 1;
}

// An empty band list, or one that cannot be read, counts as success here, so Draw can end well
// with axes alone. Only missing arguments or a missing provider give 0.
int CGraphOctSpec::DrawBands(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                             const ITransform* y) {
    IProviderOctSpec* provider = GetOctProvider();
    if (!dc || !client || !area || !x || !y || !provider)
        return 0;
    std::vector<OctaveBand> bands;
    if (!provider->GetBands(bands) || bands.empty())
        return 1;
    std::vector<CenteredBarRecord> bars;
    bars.reserve(bands.size());
    // Positions start at 1, not 0: levels 60, 65 and 58 become bars at 1, 2 and 3, and the last
    // index passed on below is 2.
    for (size_t i = 0; i < bands.size(); ++i)
        bars.push_back({bands[i].level, double(i + 1)});
    ClipRegionGuard clip(*dc, RECT::FromQRect(area->GetGraphRect()));
    DrawCenteredBars(dc, x, y, bars.data(), int(bars.size()), 0, int(bars.size()) - 1,
                     &g_GraphStyleSet.penSignal.Get(), g_GraphStyleSet.clrSignal,
                     g_GraphStyleSet.clrBackground, false);
    return 1;
}

// Can run many times for one Draw, since it starts from the stored base image each time and so
// removes the previous overlays. With no data or no transforms it returns 1 without copying.
int CGraphOctSpec::DrawOverlays(Dc* target) {
    if (IsNoData())
        return 1;
    if (!target)
        return 0;
    QMutexLocker guard(&GetLock());
    const ITransform* x = m_pXTransform.get();
    const ITransform* y = m_pYTransform.get();
    if (!x || !y)
        return 1;
    const CAreaGraph& area = GetArea();
    const QRect r = area.GetRect();
    // Source and destination use the same coordinates, so the base image and the target must share
    // one origin. Everything below has to follow this copy, which overwrites the area.
    target->BitBlt(r.x(), r.y(), r.width(), r.height(), GetBaseImage().GetBitmap(), r.x(), r.y());
    if (IsDragRectangleSet(&GetDragRect()))
        DrawDragRectangle(&GetDragRect(), target, nullptr, nullptr, &area, nullptr);
    IProviderOctSpec* provider = GetOctProvider();
    const RECT plot = RECT::FromQRect(area.GetGraphRect());
    if (provider) {
        std::vector<OctaveLevelLine> lines;
        provider->GetLevelLines(lines);
        for (const OctaveLevelLine& line : lines) {
            const int py = int(std::lround(y->Transform(line.value)));
            DrawLineWithColor(target, {plot.left, py}, {plot.right, py}, line.color);
        }
    }
    // Mode 0 means no cursor is shown. It is drawn after the level lines and so stays visible
    // where they cross.
    if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor); cursor && cursor->GetMode() != 0 && provider)
        cursor->Draw(target, provider, x, y, &plot, false);
    DrawCaptions(target, &area);
    return 1;
}

int CGraphOctSpec::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphOctSpec::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    IProviderOctSpec* provider = GetOctProvider();
    if (!provider)
        return 0;
    const QString record = provider->GetTimeText();
    // Brackets are added only around a real text, so an empty one shows nothing instead of "[]".
    const QString info2 = record.isEmpty() ? QString() : QStringLiteral("[") + record + QStringLiteral("]");
    const QString info3 = g_UserGlobalSettings.DispInDynConfirmTxt ? provider->GetConfirmText() : QString();
    return DrawAxisTexts(dc, area, provider->GetXUnitText(), provider->GetYAxisText(), QString(), info2,
                         info3, 1);
}

// A press does one of three things: outside the plot it only notes the start point, on a visible
// cursor's plot it starts a cursor drag, and otherwise it starts a zoom rectangle. Each branch
// releases the lock before asking for the update, as Draw takes the same lock.
void CGraphOctSpec::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    QMutexLocker guard(&GetLock());
    if (!m_pXTransform || !m_pYTransform)
        return;
    IProviderOctSpec* provider = GetOctProvider();
    const bool canRequest = GetOwner() && provider;
    ZoomDragState& drag = GetDragRect();
    if (!GetArea().GetGraphRect().contains(point.x, point.y)) {
        drag.start = point;
        guard.unlock();
        if (canRequest)
            GetOwner()->TryRequestUpdate(5);
        return;
    }
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    // Holding Ctrl bypasses the cursor, so a zoom rectangle can be pulled up even while the cursor
    // is shown.
    if (cursor && cursor->GetMode() != 0 && !(flags & MK_CONTROL)) {
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        cursor->SetHitState(1);
        cursor->SetPressed();
        cursor->BeginDrag(provider, m_pXTransform.get(), m_pYTransform.get(), &plot, point);
        // Tracking right after the start of the drag applies the press point at once, without
        // waiting for a mouse move.
        cursor->TrackMouse(provider, m_pXTransform.get(), m_pYTransform.get(), &plot, point, 0);
        guard.unlock();
        if (GetOwner())
            GetOwner()->TryRequestUpdate(5);
        return;
    }
    drag.start = point;
    // The rectangle starts with its end at the press point; OnMouseMove then moves the end.
    POINT end = point;
    UpdateDragRectangle(&drag, &end, &GetArea());
    guard.unlock();
    if (canRequest)
        GetOwner()->TryRequestUpdate(5);
}

// Ends what the press began: a hit cursor is released first, and only without one is a zoom
// rectangle applied. A negative press time makes the release do nothing.
void CGraphOctSpec::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_ButtonDownTime < 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    const int click = WasShortClick();
    (void)click;
    // Called before the lock is taken, because a running Draw holds that lock until it ends.
    if (GetOwner())
        GetOwner()->FinishPendingUpdate();
    // Level 1 means nothing changed, and no update is requested for it at the end.
    int level = 1;
    if (m_pCursor && m_pCursor->GetHitState()) {
        m_pCursor->SetHitState(0);
        ResetCursorDrag();
        NotifyCursorReleased();
        // The wait above stopped the run the press asked for, perhaps before it showed the cursor.
        level = 5;
    } else {
        QMutexLocker guard(&GetLock());
        if (IsDragRectangleSet(&GetDragRect())) {
            int autoFit = 0;
            const int zoomed = ApplyDragZoom(&GetDragRect(), m_pXTransform.get(), m_pYTransform.get(),
                                             &GetArea(), m_pXScale, m_pYScale, &autoFit, 0, 0);
            // Auto-fit wins over a plain zoom: 3 for auto-fit, 4 for changed ranges, and 5 when
            // the rectangle zoomed nothing and only has to vanish from the overlays.
            level = autoFit ? 3 : zoomed ? 4 : 5;
        }
    }
    if (level != 1 && GetOwner())
        GetOwner()->TryRequestUpdate(level);
    setFocus();
}

void CGraphOctSpec::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    // Moves are dropped while an update above level 1 is pending, so requests do not pile up
    // during a drag.
    if (!owner || owner->pendingLevel.load() > 1)
        return;
    owner->OnPainterMouseMove(flags, point);
    // Shift with the middle button is left to the owner, which has just been told of the move;
    // panning here as well would move the ranges in addition.
    if ((flags & MK_SHIFT) && (flags & MK_MBUTTON))
        return;
    int level = 1;
    if (flags & MK_LBUTTON) {
        QMutexLocker guard(&GetLock());
        auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
        // Needs both the hit state and the pressed flag that OnLButtonDown set; otherwise the move
        // may still belong to a zoom rectangle.
        if (cursor && cursor->GetHitState() && cursor->IsPressed() && m_pXTransform && m_pYTransform) {
            const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
            cursor->TrackMouse(GetOctProvider(), m_pXTransform.get(), m_pYTransform.get(), &plot, point, 0);
            level = 5;
        } else if (IsDragRectangleSet(&GetDragRect())) {
            POINT end = point;
            UpdateDragRectangle(&GetDragRect(), &end, &GetArea());
            level = 5;
        }
    } else if (flags & MK_MBUTTON) {
        // The pending update is finished before the lock is taken, since Draw holds the lock while
        // it reads the scales that panning changes. The new ranges then need level 4, not just the
        // overlays.
        owner->FinishPendingUpdate();
        QMutexLocker guard(&GetLock());
        if (m_pXTransform && m_pYTransform) {
            PanRangesByDrag(&GetPanState(), point, m_pXTransform.get(), m_pYTransform.get(), m_pXScale,
                            m_pYScale);
            level = 4;
        }
    }
    if (level != 1)
        owner->TryRequestUpdate(level);
}
