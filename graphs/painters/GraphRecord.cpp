/*
 * Draws a long recording and lets the mouse zoom and pan it. Draw lays out the area, builds both
 * transforms and paints axes and data into the base image; the overlay pass copies that image to
 * its target and adds the zoom rectangle and captions, so a mouse move need not draw the data
 * again. The mouse handlers change ranges or the rectangle under the painter's lock, which Draw
 * holds too, then ask the owner for an update: level 4 after a changed range, 5 after a changed
 * overlay. Two concrete painters supply the data as a curve or as low-high ranges.
 */
#include "graphs/painters/GraphRecord.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderRec.h"
#include "graphs/base/Movable.h"
#include "graphs/base/GraphWnd.h"

#include <QMutexLocker>

#include <algorithm>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Whether the owner's worker runs a level above 1.
bool OwnerUpdating(IGraphWnd* owner) {
    // Without an owner nothing counts as running; levels 0 and 1 do not hold the mouse back
    // either.
    return owner && owner->pendingLevel.load() > 1;
}

} // namespace

// --- IGraphRecord ---

IGraphRecord::IGraphRecord(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

// The result is null both without a provider and with one of another kind; Draw shows the no-data
// text in either case.
IProviderRec* IGraphRecord::GetRecordProvider() const {
    return dynamic_cast<IProviderRec*>(m_pProvider);
}

// Returns 1 when the picture is complete, the no-data text included, and 0 on bad arguments,
// unusable ranges or an abort. The lock stays held to the end, so a mouse handler never sees a new
// layout with old transforms halfway through.
int IGraphRecord::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    QMutexLocker guard(&GetLock());
    if (!m_pXScale || !m_pYScale || !GetRecordProvider()) {
        // The base image too: the overlay pass would otherwise bring back the last graph.
        for (Dc* dc : {target, base})
            DrawTextInFilledRect(dc, g_strCommon.NoData, *client,
                                 platform::ui::TA_BOTTOM | platform::ui::TA_CENTER, &g_GraphStyleSet.fntAxis,
                                 g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
        return 1;
    }
    // The layout measures its sample text with this painter, so the axis font has to be selected
    // before it.
    base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
    GetArea().Layout(client->ToQRect(), base->Painter(), QStringLiteral("0.0000000000"), false, 1, QString());
    // A zero or reversed span ends the drawing before the transforms are replaced.
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    const QRect plot = GetArea().GetGraphRect();
    // The ends are left + width and top + height, not QRect's right() and bottom(), which are one
    // less. Y gets its lower edge first so that values grow upwards: with top 10 and height 300,
    // from lands on pixel 310 and to on pixel 10.
    const bool made = CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left(),
                                          plot.x() + plot.width(), m_pXTransform, 1, 1.0) &&
                      CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.y() + plot.height(),
                                          plot.top(), m_pYTransform, 1, 1.0);
    if (!made)
        return 0;
    // The abort is asked for between the steps, so that a stopped drawing does not begin the next,
    // possibly long one.
    if (IsAborted())
        return 0;
    const int axes = DrawAxesAndGrid(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    if (IsAborted())
        return 0;
    const int data = DrawRecord(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    // An abort during the data drawing gives 0 as well: the base image may then hold only part of
    // the recording.
    return axes && data && !IsAborted() ? 1 : 0;
}

int IGraphRecord::DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    return DrawDynamicAxesAndGrid(dc, client, area, x, y, m_pView, m_pXScale, m_pYScale);
}

int IGraphRecord::DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y, const GraphView* view, const CScale* xScale,
                                  const CScale* yScale, const AxisNoteList* xNotes) {
    return DrawDynamicAxesAndGrid(dc, client, area, x, y, view, xScale, yScale, xNotes);
}

// Uses the area and transforms the last Draw left behind; before the first one the transforms are
// null and nothing is drawn.
int IGraphRecord::DrawOverlays(Dc* target) {
    return ComposeOverlays(target, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

int IGraphRecord::RedrawOverlays() {
    return ComposeOverlays(GetDisplayImage().GetDC(), &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

// Leaves the list as it came. The mouse handlers ask through this virtual method, so a derived
// painter that fills the list gets their press, drag and hover handling.
int IGraphRecord::GetMovables(std::vector<IMovable*>&) {
    return 0;
}

// The transforms are only tested for null, as the sign that a drawing has taken place; without
// them there is nothing to lay over and the call still succeeds.
int IGraphRecord::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    if (!target || !area)
        return 0;
    if (!x || !y)
        return 1;
    QMutexLocker guard(&GetLock());
    const QRect r = area->GetRect();
    // The copy comes first, since it wipes the zoom rectangle and captions of the previous pass.
    target->BitBlt(r.x(), r.y(), r.width(), r.height(), GetBaseImage().GetBitmap(), r.x(), r.y());
    if (IsDragRectangleSet(&GetDragRect())) {
        // The clip ends with this block, so the captions drawn next may lie outside the plot.
        ClipRegionGuard clip(*target, RECT::FromQRect(area->GetGraphRect()));
        DrawDragRectangle(&GetDragRect(), target, nullptr, nullptr, area, nullptr);
    }
    DrawAxisTitles(target, area);
    return 1;
}

int IGraphRecord::DrawAxisTitles(Dc* dc, const CAreaGraph* area) {
    IProviderRec* provider = GetRecordProvider();
    if (!provider)
        return 0;
    // The two empty texts stand where the spectrum painter passes its title and confirmation text.
    return DrawAxisTexts(dc, area, QStringLiteral("s"), provider->GetYCaption(), provider->GetInfoText(),
                         QString(), QString(), 1);
}

void IGraphRecord::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    QMutexLocker guard(&GetLock());
    if (!m_pXTransform || !m_pYTransform)
        return;
    ZoomDragState& drag = GetDragRect();
    if (GetArea().GetGraphRect().contains(point.x, point.y)) {
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = FindHitMovable(movables);
        // Ctrl starts a zoom rectangle even when the pointer is over a movable.
        if (hit && !(flags & MK_CONTROL)) {
            const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
            hit->SetPressed();
            hit->OnPress(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
            return;
        }
        drag.start = point;
        POINT end = point;
        UpdateDragRectangle(&drag, &end, &GetArea());
        return;
    }
    // Outside the plot just the start point is kept and no rectangle is begun.
    drag.start = point;
}

void IGraphRecord::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_ButtonDownTime < 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    const int click = WasShortClick();
    int level = 1;
    ICCursor* cursor = GetCursor();
    if (cursor && cursor->GetHitState()) {
        // A released cursor leaves the level at 1: the notification is all that follows, without
        // an update request or a change of focus.
        cursor->SetHitState(0);
        ResetCursorDrag();
        NotifyCursorReleased();
    } else {
        // Comes before the lock: the owner may wait here for its worker, and the worker's Draw
        // needs the same lock.
        if (GetOwner())
            GetOwner()->FinishPendingUpdate();
        QMutexLocker guard(&GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = FindHitMovable(movables);
        if (hit) {
            ReleaseHitMovables(movables, click, nullptr);
            level = click ? 5 : 2;
        } else if (IsDragRectangleSet(&GetDragRect())) {
            int autoFit = 0;
            const int zoomed = ApplyDragZoom(&GetDragRect(), m_pXTransform.get(), m_pYTransform.get(),
                                             &GetArea(), m_pXScale, m_pYScale, &autoFit, 0, 0);
            // Auto fit wins over a plain zoom. When neither came about, level 5 redraws the
            // overlays with the rectangle's new state.
            level = autoFit ? 3 : zoomed ? 4 : 5;
        }
    }
    if (level != 1) {
        if (GetOwner())
            GetOwner()->TryRequestUpdate(level);
        setFocus();
    }
}

void IGraphRecord::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    // Moves during an update are dropped, not queued; the next move carries the current position
    // anyway.
    if (OwnerUpdating(owner))
        return;
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    // The owner has just been told of this move; with Shift held, the middle button does not pan
    // the ranges here.
    if ((flags & MK_SHIFT) && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        // The lock's block ends before the update request below, so the owner is not called with
        // the lock held.
        QMutexLocker guard(&GetLock());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            if (hit && m_pXTransform && m_pYTransform) {
                const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
                hit->DragTo(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
                level = 5;
            } else if (IsDragRectangleSet(&GetDragRect())) {
                POINT end = point;
                UpdateDragRectangle(&GetDragRect(), &end, &GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            if (m_pXTransform && m_pYTransform) {
                // Panning writes into the owner's two ranges, so axes and data need drawing again,
                // hence level 4.
                PanRangesByDrag(&GetPanState(), point, m_pXTransform.get(), m_pYTransform.get(), m_pXScale,
                                m_pYScale);
                level = 4;
            }
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            int anyHit = 0;
            int anyChanged = 0;
            UpdateMovablesHover(movables, point, &anyHit, &anyChanged, m_pXTransform.get(),
                                m_pYTransform.get());
            // Hovering asks for a redraw only when the hover state of some movable changed.
            level = anyChanged ? 5 : 1;
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
}



// --- CGraphRecordVal ---

void CGraphRecordVal::VisibleIndexRange(int n, double dt, const CScale* xScale, int* first, int* last) {
    *first = 0;
    *last = n - 1;
    // Without a range or a positive spacing the whole recording is drawn; the negated test also
    // catches a NaN spacing.
    if (!xScale || !(dt > 0))
        return;
    *first = std::max(int(RoundHalfAway(xScale->from / dt)) - 1, 0);
    // One extra index on either side carries the curve to the plot's edges. With 1000 values of
    // spacing 0.5, the range 10 to 20 gives 19 to 41; a range up to 600 would end at 1201, so the
    // last index stays 999.
    const int end = int(RoundHalfAway(xScale->to / dt)) + 1;
    if (end < n)
        *last = end;
}

int CGraphRecordVal::DrawRecord(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                const ITransform* y) {
    auto* provider = dynamic_cast<IProviderRecVal*>(m_pProvider);
    if (!dc || !client || !area || !x || !y || !provider)
        return 0;
    std::vector<float> values;
    double dt = 0;
    if (!provider->GetValues(values, dt))
        return 0;
    int first = 0;
    int last = 0;
    VisibleIndexRange(int(values.size()), dt, m_pXScale, &first, &last);
    ClipRegionGuard clip(*dc, RECT::FromQRect(area->GetGraphRect()));
    // The 0.0 puts the first value at time 0. The empty arguments after it are the flags and
    // envelopes the spectrum painter has.
    DrawSpectrumCurve(dc, x, y, values.data(), int(values.size()), dt, &g_GraphStyleSet.penSignal.Get(),
                      first, last, 0.0, nullptr, 0, nullptr, 0, nullptr);
    return 1;
}

// --- CGraphRecordRange ---

int CGraphRecordRange::DrawRecord(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    auto* provider = dynamic_cast<IProviderRecRange*>(m_pProvider);
    if (!dc || !client || !area || !x || !y || !provider)
        return 0;
    std::vector<std::pair<float, float>> ranges;
    double dt = 0;
    if (!provider->GetRanges(ranges, dt))
        return 0;
    int first = 0;
    int last = 0;
    // One pair stands for one interval of dt, so the index rule for single values holds for pairs
    // too.
    CGraphRecordVal::VisibleIndexRange(int(ranges.size()), dt, m_pXScale, &first, &last);
    std::vector<float> pairs;
    pairs.reserve(ranges.size() * 2);
    for (const auto& [low, high] : ranges) {
        pairs.push_back(low);
        pairs.push_back(high);
    }
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    ClipRegionGuard clip(*dc, plot);
    // The pairs are flattened to low, high, low, high, but the count passed is that of the
    // intervals: 3 intervals make 6 floats and a count of 3.
    DrawPhaseRangeLines(dc, &plot, x, y, pairs.data(), int(ranges.size()), dt,
                        &g_GraphStyleSet.penSignal.Get(), first, last);
    return 1;
}
