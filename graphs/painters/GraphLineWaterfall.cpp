/*
 * Paints several line records one behind another, each in a rectangle shifted by the record's
 * depth, and handles the mouse on them. LayoutRecords rebuilds the depth transforms, the
 * rectangles and the depth labels under the painter's lock; the drawing methods and mouse handlers
 * work from that result, so a layout has to come first. The mouse handlers settle on an update
 * level while they hold the lock and pass it to the owner through RequestLevel after letting go.
 * Entry 0 of the layout, the front record, gives the transforms for axis notes, zoom and pan.
 */
#include "graphs/painters/GraphLineWaterfall.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "model/cells/BandQueries.h"
#include "settings/UserGlobalSettings.h"

#include "graphs/painters/PainterLockGuard.h"

#include <algorithm>
#include <climits>
#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::PolygonClipGuard;
using platform::ui::RECT;

template <class Base>
CLineWaterfallT<Base>::CLineWaterfallT(IGraphWnd* owner, int painterCode) : Base(owner, painterCode) {}

template <class Base> CLineWaterfallT<Base>::~CLineWaterfallT() {
    ReleaseZAxisInfos();
    ClearGraphAreas(&m_RecordLayout);
}

// The depth scale stays with this class, the other two go to the base. Without a depth scale
// LayoutRecords leaves every record with a zero rectangle.
template <class Base> void CLineWaterfallT<Base>::SetScales(CScale* x, CScale* y, CScale* depth) {
    this->SetPainterScales(x, y);
    m_pDepthScale = depth;
}

// Keeps the far corner at least kCornerRightMargin left of the plot's right edge and
// kCornerTopMargin below its top. Since y grows downwards, the top limit is a maximum and the
// right one a minimum.
template <class Base> POINT CLineWaterfallT<Base>::ClampedOffset(const RECT& plot, const GraphView* view) {
    POINT corner = ComputeDepthOffset(plot, view);
    corner.x = std::min(corner.x, plot.right - kCornerRightMargin);
    corner.y = std::max(corner.y, plot.top + kCornerTopMargin);
    return corner;
}

template <class Base> POINT CLineWaterfallT<Base>::GetDepthOrigin(POINT* out) {
    const POINT corner = ComputeCorner(RECT::FromQRect(this->GetArea().GetGraphRect()));
    if (out)
        *out = corner;
    return corner;
}

// Takes the first line whose record is active and skips null entries. The index is a position in
// m_Lines, or -1 when the result is null.
template <class Base> IProviderLine* CLineWaterfallT<Base>::FindActiveProvider(int* index) const {
    for (size_t i = 0; i < m_Lines.size(); ++i)
        if (m_Lines[i] && m_Lines[i]->IsActiveRecord()) {
            if (index)
                *index = int(i);
            return m_Lines[i];
        }
    if (index)
        *index = -1;
    return nullptr;
}

template <class Base>
bool CLineWaterfallT<Base>::GetEntry(int index, RECT* rect, const ITransform** x,
                                     const ITransform** y) const {
    return GetLayoutEntry(m_RecordLayout, index, rect, x, y);
}

// A null result does not mean that nothing was filled in: the rectangle and transforms may then be
// the front record's. Callers that need a line test the pointer separately.
template <class Base>
IProviderLine* CLineWaterfallT<Base>::ActiveEntry(RECT* rect, const ITransform** x,
                                                  const ITransform** y) const {
    int index = -1;
    IProviderLine* active = FindActiveProvider(&index);
    // Without an active record the movables (the time waterfall's handle) go by the front one.
    GetEntry(active ? index : 0, rect, x, y);
    return active;
}

// The order is the stacking order: highlighted labels come last so that neither the handle nor the
// captions cover them.
template <class Base> void CLineWaterfallT<Base>::DrawFinalLayers(Dc* target) {
    // The mouse handlers change the hit states and the zoom rectangle under the lock.
    PainterLockGuard guard(this->GetLock());
    std::vector<IMovable*> movables;
    this->GetMovables(movables);
    DrawWaterfallMovables(target, movables);
    DrawCaptions(target, &this->GetArea());
    DrawHighlightedLabels(target);
}

// Counts as empty without entries or when the front rectangle is less than one pixel wide. The
// count is tested first because front() must not be called on an empty list.
template <class Base> bool CLineWaterfallT<Base>::FrontIsEmpty() const {
    return m_RecordLayout.Count() == 0 ||
           m_RecordLayout.Entries().front().rect.right - m_RecordLayout.Entries().front().rect.left < 1;
}

// A line without a depth value takes its position instead, so the third line lies at depth 2. The
// value is set again after a failed GetZValue, which may have written to it.
template <class Base> double CLineWaterfallT<Base>::DepthOf(IProviderLine* line, int index) {
    double z = index;
    if (!line || !line->GetZValue(z))
        z = index;
    return z;
}

template <class Base> void CLineWaterfallT<Base>::CopyAreaFrom(Dc* target, COffscreenBitmap& source) {
    PainterLockGuard guard(this->GetLock());
    const QRect area = PaintedRect();
    // One column and one row more than the rectangle's size are copied: an area starting at x 10
    // with width 100 is copied from column 10 up to and including column 110.
    target->BitBlt(area.x(), area.y(), area.width() + 1, area.height() + 1, source.GetBitmap(), area.x(),
                   area.y());
}

// Wider than the area rectangle by the depth band, which lies to the right of it.
template <class Base> QRect CLineWaterfallT<Base>::PaintedRect() {
    return this->GetArea().GetRect().adjusted(0, 0, m_DepthBandWidth, 0);
}

// Level 1 stands for no change and is dropped here, so handlers can start from 1 and call this
// unconditionally. It is called after the painter's lock has been let go; keep it so in new
// handlers.
template <class Base> void CLineWaterfallT<Base>::RequestLevel(int level) {
    if (level != 1 && this->GetOwner())
        this->GetOwner()->TryRequestUpdate(level);
}

// Created on first use with the view passed then, and owned here. Later calls return the same
// object and do not look at their argument.
template <class Base> CMovableWfAnglOvrlp* CLineWaterfallT<Base>::AngleOverlay(GraphView* view) {
    if (!m_pAngleOverlay)
        m_pAngleOverlay = std::make_unique<CMovableWfAnglOvrlp>(view, this);
    return m_pAngleOverlay.get();
}

// ---- Layout and axes ----

template <class Base> void CLineWaterfallT<Base>::LayoutRecords(const RECT& plot, IGraphWnd* labelOwner) {
    // The mouse handlers read the layout on the GUI thread while the worker rebuilds it.
    PainterLockGuard guard(this->GetLock());
    const POINT corner = ComputeCorner(plot);
    m_pXDepth.reset();
    m_pYDepth.reset();
    // Depth runs from the plot's lower left to the corner. With depths 0 to 10, a left edge at 50
    // and a corner at x 150, depth 5 falls at x 100.
    if (m_pDepthScale) {
        m_pXDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.left, corner.x);
        m_pYDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.bottom, corner.y);
    }
    // Labels, their lines and the areas are rebuilt together, because the loop adds one of each
    // for every line that is not null. OnLButtonDown relies on this when it looks up a label's
    // line by the label's index.
    ReleaseZAxisInfos();
    m_LabelLines.clear();
    ClearGraphAreas(&m_RecordLayout);
    for (int i = 0; i < int(m_Lines.size()); ++i) {
        IProviderLine* line = m_Lines[size_t(i)];
        if (!line)
            continue;
        // Stays zero when there is no depth scale or the corner has a negative coordinate. The
        // entry is added all the same, so that positions still agree, and FrontIsEmpty reports
        // such a front record as empty.
        RECT rect{0, 0, 0, 0};
        const double z = DepthOf(line, i);
        // Over a depth span of 0 the transforms would put every record half way; they all
        // belong at the corner (the plot's corner where no offset applies).
        if (m_pXDepth && m_pYDepth && corner.x >= 0 && corner.y >= 0)
            rect = m_pDepthScale->GetSpan() == 0
                       ? ComputeRecordRect(plot, corner, corner.x, corner.y)
                       : ComputeRecordRect(plot, corner, int(m_pXDepth->Transform(z)),
                                           int(m_pYDepth->Transform(z)));
        // All records share the x and y scales but have rectangles of their own, so the same value
        // lands on a different pixel in each record.
        AddGraphArea(&m_RecordLayout, this->m_pXScale, this->m_pYScale, &rect, kTransformLinear,
                     kTransformLinear, 1.0, 1.0);
        // The label is anchored at the lower right corner of the record's rectangle.
        m_DepthLabels.push_back(MakeDepthLabel(line, POINT{rect.right, rect.bottom}, labelOwner));
        m_LabelLines.push_back(line);
    }
}

template <class Base>
void CLineWaterfallT<Base>::CalculateNotes(Dc* dc, AxisNoteList* xNotes, AxisNoteList& yNotes) const {
    // The notes follow the front record's transforms. The y scale must be set, and the x scale too
    // when xNotes is given; a null xNotes means that only the y notes are wanted.
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    GetEntry(0, nullptr, &fx, &fy);
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize m;
    MeasureTextExtent(dc, &font, QStringLiteral("M"), m);
    if (xNotes) {
        CAxisNotes xCalc;
        xCalc.SetRange(this->m_pXScale->GetFrom(), this->m_pXScale->GetMax(), 0, m, fx);
        xCalc.CalculateHorizontal(*xNotes, true);
    }
    CAxisNotes yCalc;
    yCalc.SetRange(this->m_pYScale->GetFrom(), this->m_pYScale->GetMax(), 0, m, fy);
    yCalc.Calculate(yNotes, true);
}

template <class Base>
void CLineWaterfallT<Base>::DrawRecordGrid(Dc* dc, const AxisNoteList& xNotes, const AxisNoteList& yNotes) {
    RECT front;
    IProviderLine* active = FindActiveProvider(nullptr);
    // The caption's texts come from the active record, but its place is worked out from the front
    // rectangle. Without either, the grid gets an empty rectangle.
    const QRect xCaption = active && GetEntry(0, &front, nullptr, nullptr)
                               ? this->BoxXCaptionRect(dc, &this->GetArea(), &front, active->GetXUnitText(),
                                                       active->GetYAxisText())
                               : QRect();
    DrawLayoutGrid(dc, this->GetArea(), m_RecordLayout, GetGridMode(this->m_pView), xNotes, yNotes, xCaption);
}

template <class Base> int CLineWaterfallT<Base>::DrawDepthAxis(Dc* dc, int showLabels) {
    return DrawDepthAxisLabels(dc, m_DepthLabels, m_RecordLayout, showLabels, this->m_pView, &this->GetArea(),
                               &m_ShownLabels);
}

// ---- Overlays ----

template <class Base>
int CLineWaterfallT<Base>::DrawCursorProfile(Dc* dc, const RECT* active, const ITransform* x,
                                             const ITransform* y) {
    // A missing cursor and one of another type both end up null here and give 0, as do missing
    // transforms or lines.
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    if (!dc || !cursor || !x || !y || !m_pXDepth || !m_pYDepth || m_Lines.empty())
        return 0;
    // A mode outside 1 to 10 has nothing to draw, which counts as success.
    if (cursor->GetMode() < 1 || cursor->GetMode() > 10)
        return 1;
    const int n = int(m_Lines.size());
    // A profile runs across records, so a single line gets this far only when
    // m_CursorWithoutProfile allows the cursor alone.
    if (n < 2 && !m_CursorWithoutProfile)
        return 0;
    const double c = cursor->GetPosition();
    // The band needs a position on the x scale, at least two lines and a layout that still matches
    // them. The cursor below does not depend on these conditions.
    if (this->m_pXScale && this->m_pXScale->Contains(c) && n >= 2 && LayoutMatches())
        DrawProfileBand(dc, m_Lines, m_RecordLayout, c);
    IProviderLine* line = FindActiveProvider(nullptr);
    if (line && active) {
        ClipRegionGuard clip(*dc, *active);
        cursor->Draw(dc, line, x, y, active, false);
    }
    return 1;
}

template <class Base>
int CLineWaterfallT<Base>::DrawWaterfallMovables(Dc* dc, const std::vector<IMovable*>& movables) {
    if (!dc || m_RecordLayout.Count() == 0)
        return 0;
    // While a zoom rectangle is set, it is drawn alone and the handle is left out. It is clipped
    // to the front record, whose transforms the zoom uses.
    if (IsDragRectangleSet(&this->GetDragRect())) {
        ClipRegionGuard clip(*dc, m_RecordLayout.Entries().front().rect);
        DrawDragRectangle(&this->GetDragRect(), dc, nullptr, nullptr, &this->GetArea(), nullptr);
        return 1;
    }
    ClipRegionGuard clip(*dc, RECT::FromQRect(this->GetArea().GetGraphRect()));
    for (IMovable* movable : movables) {
        // The highlighted handle stops at an abort; the plain one is drawn regardless.
        if (m_HandleHighlight && this->IsAborted())
            break;
        // The type test is what makes the static_cast valid. Movables of other types, and handles
        // that are not hit, are not drawn here.
        if (movable && movable->GetType() == kMovableWfAngleOverlap && movable->GetHitState())
            static_cast<CMovableWfAnglOvrlp*>(movable)->Draw(dc, &this->GetArea(), m_HandleHighlight);
    }
    return 1;
}

template <class Base> int CLineWaterfallT<Base>::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    IProviderLine* active = FindActiveProvider(nullptr);
    if (!dc || !area || !active || m_RecordLayout.Count() == 0)
        return 0;
    const QString record = active->GetLegendText(false);
    // An empty legend stays empty instead of turning into a bare pair of brackets.
    const QString bracketed =
        record.isEmpty() ? QString() : QStringLiteral("[") + record + QStringLiteral("]");
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? active->GetConfirmText() : QString();
    const RECT box = m_RecordLayout.Entries().front().rect;
    return this->DrawAxisTextsInBox(dc, area, &box, active->GetXUnitText(), active->GetYAxisText(),
                                    active->GetInfoText(), bracketed, confirm, QString());
}

template <class Base> void CLineWaterfallT<Base>::DrawHighlightedLabels(Dc* dc) {
    // Goes from back to front through the list, so that where labels overlap the earlier one is
    // painted last and stays on top.
    for (auto it = m_DepthLabels.rbegin(); it != m_DepthLabels.rend(); ++it)
        if ((*it)->GetHitState())
            (*it)->Draw(dc, true, false, true);
}

// ---- Wheel and mouse ----

template <class Base> int CLineWaterfallT<Base>::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    // Called before the lock is taken: should it wait for a worker that needs the lock, holding it
    // here would block both.
    IGraphWnd* owner = this->GetOwner();
    if (owner)
        owner->FinishPendingUpdate();
    bool zoomed = true;
    {
        PainterLockGuard guard(this->GetLock());
        RECT front;
        const ITransform* fx = nullptr;
        const ITransform* fy = nullptr;
        CScale* xs = this->m_pXScale;
        CScale* ys = this->m_pYScale;
        // Gives 0 only when there is nothing to zoom. A wheel turn that leaves the ranges alone
        // still gives 1 but requests no update.
        if (m_Lines.empty() || !GetEntry(0, &front, &fx, &fy) || !xs || !ys)
            return 0;
        const QPoint local = this->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        zoomed = ZoomAtWheel(this->GetArea(), front, fx, fy, xs, ys, local, delta);
    }
    if (zoomed)
        RequestLevel(4);
    return 1;
}

template <class Base>
void CLineWaterfallT<Base>::ActivateLine(IProviderLine* line, uint32_t flags, POINT point) {
    (void)flags;
    (void)point;
    // If the record cannot be made active, the owner is told nothing and no update is requested.
    // The line must not be null.
    if (!line->MakeActiveRecord())
        return;
    if (IGraphWnd* owner = this->GetOwner()) {
        owner->NotifyOwnerTab();
        owner->PostRefresh();
        if (g_UserGlobalSettings.AlignTime)
            owner->OnCursorMoved();
        owner->RefreshCaption();
        owner->RequestCompose();
    }
    RequestLevel(5);
}

template <class Base> void CLineWaterfallT<Base>::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    int level = 1;
    IProviderLine* labelLine = nullptr;
    {
        PainterLockGuard guard(this->GetLock());
        // Depth labels take precedence over everything PressAt handles. A label has to be lit by
        // an earlier hover and also lie under the press, so a highlight left over from another
        // position does not react.
        for (size_t k = 0; k < m_DepthLabels.size(); ++k) {
            CZAxeInfo* label = m_DepthLabels[k];
            if (label->GetHitState() && label->HitTest(point)) {
                labelLine = k < m_LabelLines.size() ? m_LabelLines[k] : nullptr;
                break;
            }
        }
        if (!labelLine)
            level = PressAt(flags, point);
    }
    // The owner hears of the new record only after the lock is let go: its handling may wait
    // for the worker, which may wait for the lock.
    if (labelLine)
        ActivateLine(labelLine, flags, point);
    // After a label press the level is still 1 and this does nothing, as ActivateLine has already
    // made its own request.
    RequestLevel(level);
}

template <class Base> int CLineWaterfallT<Base>::PressAt(uint32_t flags, POINT point) {
    ZoomDragState& drag = this->GetDragRect();
    // A press outside the plot collapses the drag rectangle to that point.
    if (!this->GetArea().GetGraphRect().contains(point.x, point.y)) {
        drag.start = point;
        drag.end = point;
        return 5;
    }
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    IProviderLine* active = ActiveEntry(&rect, &tx, &ty);
    std::vector<IMovable*> movables;
    this->GetMovables(movables);
    // With Ctrl held, both the movables and the cursor are passed over, so a press on top of them
    // can start a zoom rectangle.
    const bool ctrl = (flags & MK_CONTROL) != 0;
    IMovable* hit = ctrl ? nullptr : this->FindHitMovable(movables);
    if (hit && hit != this->m_pCursor) {
        hit->SetPressed();
        hit->OnPress(tx, ty, &rect, point);
        return 1;
    }
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    // The cursor is tracked right after the drag begins, so it follows the press itself and does
    // not wait for the first mouse move.
    if (cursor && cursor->GetMode() != 0 && !ctrl && active && tx && ty) {
        cursor->SetHitState(1);
        cursor->SetPressed();
        cursor->BeginDrag(active, tx, ty, &rect, point);
        cursor->TrackMouse(active, tx, ty, &rect, point, 0);
        this->SetMouseCursor(cursor->GetMouseCursorKind(tx, ty, &rect, point));
        return 5;
    }
    // A zoom rectangle may start only inside the front record, because OnLButtonUp converts it
    // with that record's transforms. FrontIsEmpty goes first, as it guards the call to front().
    if (FrontIsEmpty() || !m_RecordLayout.Entries().front().rect.ToQRect().contains(point.x, point.y))
        return 1;
    drag.start = point;
    drag.end = point;
    return 1;
}

template <class Base> void CLineWaterfallT<Base>::OnLButtonUp(uint32_t flags, POINT point) {
    // A release without a recorded press is ignored. The time is set to -1 below, after the base
    // handler has run, so a second release stops here too.
    if (this->m_ButtonDownTime <= 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    this->m_ButtonDownTime = -1;
    int level = 1;
    bool cursorReleased = false;
    {
        PainterLockGuard guard(this->GetLock());
        if (!LayoutMatches())
            return;
        ZoomDragState& drag = this->GetDragRect();
        // A zoom rectangle comes before a hit movable, and that before the cursor; one release
        // ends only one of them.
        if (IsDragRectangleSet(&drag)) {
            const ITransform* fx = nullptr;
            const ITransform* fy = nullptr;
            GetEntry(0, nullptr, &fx, &fy);
            int autoFit = 0;
            const int applied = ApplyDragZoom(&drag, fx, fy, &this->GetArea(), this->m_pXScale,
                                              this->m_pYScale, &autoFit, 1, 0);
            // Cleared whether or not the zoom was applied. Level 3 follows a changed range, level
            // 5 a rectangle that had no effect.
            ClearDragRectangle(&drag);
            level = applied ? 3 : 5;
        } else {
            std::vector<IMovable*> movables;
            this->GetMovables(movables);
            IMovable* hit = this->FindHitMovable(movables);
            auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
            if (hit) {
                hit->SetHitState(0);
                hit->Release(nullptr);
                level = hit->GetType() == kMovableWfAngleOverlap ? 4 : 2;
            } else if (cursor && cursor->GetHitState() && cursor->IsPressed()) {
                cursor->SetHitState(0);
                cursor->EndDrag();
                cursorReleased = true;
                level = 5;
            }
        }
    }
    // Told after the lock is let go, like the owner in OnLButtonDown.
    if (cursorReleased)
        this->NotifyCursorReleased();
    RequestLevel(level);
}

template <class Base> void CLineWaterfallT<Base>::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = this->GetOwner();
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    // The owner has already heard of the move, but with Shift and the middle button down nothing
    // more is done here.
    if ((flags & MK_SHIFT) && (flags & MK_MBUTTON))
        return;
    // With both buttons down the left one wins, and the move is a drag, not a pan.
    const bool middle = (flags & MK_MBUTTON) && !(flags & MK_LBUTTON);
    if (middle && owner)
        owner->FinishPendingUpdate();
    int level = 1;
    {
        PainterLockGuard guard(this->GetLock());
        if (!LayoutMatches())
            return;
        // Hovering is skipped while an update above level 1 is pending, whereas drags and pans go
        // ahead regardless.
        if (flags & MK_LBUTTON)
            level = DragAt(point);
        else if (middle)
            level = PanAt(point);
        else if (!owner || owner->pendingLevel.load() <= 1)
            level = HoverAt(point);
    }
    RequestLevel(level);
}

template <class Base> int CLineWaterfallT<Base>::DragAt(POINT point) {
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    IProviderLine* active = ActiveEntry(&rect, &tx, &ty);
    const RECT plot = RECT::FromQRect(this->GetArea().GetGraphRect());
    std::vector<IMovable*> movables;
    this->GetMovables(movables);
    IMovable* hit = this->FindHitMovable(movables);
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    // The movable gets the whole plot as its bounds, while the cursor below is tracked within the
    // active record's rectangle.
    if (hit && hit != this->m_pCursor && hit->IsPressed()) {
        hit->DragTo(tx, ty, &plot, point);
        return 6;
    }
    if (cursor && cursor->GetHitState() && cursor->IsPressed() && active && tx && ty) {
        cursor->TrackMouse(active, tx, ty, &rect, point, 0);
        return 5;
    }
    if (IsDragRectangleSet(&this->GetDragRect())) {
        // A copy is handed over because UpdateDragRectangle takes a pointer and could change the
        // point.
        POINT end = point;
        UpdateDragRectangle(&this->GetDragRect(), &end, &this->GetArea());
        return 6;
    }
    return 1;
}

template <class Base> int CLineWaterfallT<Base>::PanAt(POINT point) {
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    // The && keeps the pan from running with transforms that were not filled in. Level 4 is
    // returned only when the ranges were panned.
    return GetEntry(0, nullptr, &fx, &fy) &&
                   PanRangesByDrag(&this->GetPanState(), point, fx, fy, this->m_pXScale, this->m_pYScale)
               ? 4
               : 1;
}

template <class Base> int CLineWaterfallT<Base>::HoverAt(POINT point) {
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ActiveEntry(&rect, &tx, &ty);
    int level = 1;
    std::vector<IMovable*> movables;
    this->GetMovables(movables);
    int anyHit = 0;
    int anyChanged = 0;
    this->UpdateMovablesHover(movables, point, &anyHit, &anyChanged, tx, ty);
    if (anyChanged)
        level = 6;
    // The depth labels only this painter holds: the nearest one under the mouse lights up,
    // without a depth band together with the front and back labels.
    const bool hadHighlight = HoverDepthLabels(m_DepthLabels, point, m_DepthBand);
    // A label highlight asks for level 6 even if no movable changed its state.
    return hadHighlight ? 6 : level;
}

template <class Base> int CLineWaterfallT<Base>::OnCreate() {
    CreateThreeImages(this->width(), this->height(), false);
    return 0;
}

template <class Base> void CLineWaterfallT<Base>::OnSize(uint32_t, int cx, int cy) {
    CreateThreeImages(cx, cy, true);
}

template <class Base> void CLineWaterfallT<Base>::CreateThreeImages(int cx, int cy, bool loading) {
    // A size below one pixel, as a collapsed window may report, leaves the existing images as they
    // are.
    if (cx < 1 || cy < 1)
        return;
    this->CreateImages(cx, cy, loading);
    PainterLockGuard guard(this->GetLock());
    // Has to follow CreateImages, since the extra image is created from the base image's device
    // context. It starts out filled with the background, but only if Create succeeded.
    COffscreenBitmap& extra = this->GetExtraImage();
    if (extra.Create(this->GetBaseImage().GetDC(), cx, cy))
        extra.GetBitmap().fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
}

// The method bodies are visible only in this source file, so the template is instantiated here for
// each base in use. Another base needs its own line, or linking fails.
template class CLineWaterfallT<IGraphDynamic>;
template class CLineWaterfallT<IGraphOrdA>;
template class CLineWaterfallT<IGraphDensity>;
