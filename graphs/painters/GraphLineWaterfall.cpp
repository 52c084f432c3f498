#include "graphs/painters/GraphLineWaterfall.h"

#include "app/controls/DragDrop.h"
#include "app/controls/DrawPrimitives.h"
#include "app/controls/DrawPrimitivesAxes.h"
#include "app/controls/DrawPrimitivesMarkers.h"
#include "app/controls/GraphStyleSet.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/common/ZAxeInfo.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableWfAnglOvrlp.h"
#include "graphs/windows/GraphWnd.h"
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

namespace {

int RoundHalfAway(double v) {
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// A record's depth label over its line, which it makes the active record on a click.
class LineNoteRecord : public WaterfallLayerRecord {
public:
    explicit LineNoteRecord(IProviderLine* line) : m_pLine(line) {}
    QString GetShortNoteText() const override { return m_pLine->GetLegendText(true); }
    QString GetLongNoteText() const override { return m_pLine->GetLegendText(false); }
    bool Activate(uint32_t, POINT) override { return m_pLine->MakeActiveRecord(); }

private:
    IProviderLine* m_pLine;
};

// The record side comes first so that it exists before the label that points at it.
class LineDepthLabel : private LineNoteRecord, public CZAxeInfo {
public:
    LineDepthLabel(IProviderLine* line, POINT anchor, IGraphWnd* owner)
        : LineNoteRecord(line), CZAxeInfo(static_cast<LineNoteRecord*>(this), anchor, owner) {}
};

void ZoomKeepingZero(CScale* scale, double factor, double value) {
    scale->ZoomAt(factor, value, scale->GetFrom() == 0 ? 1 : 0);
}

} // namespace

template <class Base>
CLineWaterfallT<Base>::CLineWaterfallT(IGraphWnd* owner, int painterCode) : Base(owner, painterCode) {}

template <class Base> CLineWaterfallT<Base>::~CLineWaterfallT() {
    ReleaseZAxisInfos();
    ClearGraphAreas(&m_RecordLayout);
}

template <class Base> void CLineWaterfallT<Base>::SetScales(CScale* x, CScale* y, CScale* depth) {
    this->SetPainterScales(x, y);
    m_pDepthScale = depth;
}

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
    const auto& entries = m_RecordLayout.Entries();
    if (index < 0 || index >= int(entries.size()))
        return false;
    const auto& e = entries[size_t(index)];
    if (!e.transformX || !e.transformY)
        return false;
    if (rect)
        *rect = e.rect;
    if (x)
        *x = e.transformX.get();
    if (y)
        *y = e.transformY.get();
    return true;
}

template <class Base>
IProviderLine* CLineWaterfallT<Base>::ActiveEntry(RECT* rect, const ITransform** x,
                                                  const ITransform** y) const {
    int index = -1;
    IProviderLine* active = FindActiveProvider(&index);
    // Without an active record the movables (the time waterfall's handle) go by the front one.
    GetEntry(active ? index : 0, rect, x, y);
    return active;
}

template <class Base> void CLineWaterfallT<Base>::DrawFinalLayers(Dc* target) {
    // The mouse handlers change the hit states and the zoom rectangle under the lock.
    PainterLockGuard guard(this->GetLock());
    std::vector<IMovable*> movables;
    this->GetMovables(movables);
    DrawWaterfallMovables(target, movables);
    DrawCaptions(target, &this->GetArea());
    DrawHighlightedLabels(target);
}

template <class Base> bool CLineWaterfallT<Base>::FrontIsEmpty() const {
    return m_RecordLayout.Count() == 0 ||
           m_RecordLayout.Entries().front().rect.right - m_RecordLayout.Entries().front().rect.left < 1;
}

template <class Base> double CLineWaterfallT<Base>::DepthOf(IProviderLine* line, int index) {
    double z = index;
    if (!line || !line->GetZValue(z))
        z = index;
    return z;
}

template <class Base> void CLineWaterfallT<Base>::CopyAreaFrom(Dc* target, COffscreenBitmap& source) {
    PainterLockGuard guard(this->GetLock());
    const QRect area = this->GetArea().GetRect();
    target->BitBlt(area.x(), area.y(), area.width() + 1, area.height() + 1, source.GetBitmap(), area.x(),
                   area.y());
}

template <class Base> void CLineWaterfallT<Base>::RequestLevel(int level) {
    if (level != 1 && this->GetOwner())
        this->GetOwner()->TryRequestUpdate(level);
}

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
    if (m_pDepthScale) {
        m_pXDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.left, corner.x);
        m_pYDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.bottom, corner.y);
    }
    ReleaseZAxisInfos();
    m_LabelLines.clear();
    ClearGraphAreas(&m_RecordLayout);
    for (int i = 0; i < int(m_Lines.size()); ++i) {
        IProviderLine* line = m_Lines[size_t(i)];
        if (!line)
            continue;
        RECT rect{0, 0, 0, 0};
        const double z = DepthOf(line, i);
        // Over a depth span of 0 the transforms would put every record half way; they all
        // belong at the corner (the plot's corner where no offset applies).
        if (m_pXDepth && m_pYDepth && corner.x >= 0 && corner.y >= 0)
            rect = m_pDepthScale->GetSpan() == 0
                       ? ComputeRecordRect(plot, corner, corner.x, corner.y)
                       : ComputeRecordRect(plot, corner, int(m_pXDepth->Transform(z)),
                                           int(m_pYDepth->Transform(z)));
        AddGraphArea(&m_RecordLayout, this->m_pXScale, this->m_pYScale, &rect, kTransformLinear,
                     kTransformLinear, 1.0, 1.0);
        m_DepthLabels.push_back(new LineDepthLabel(line, POINT{rect.right, rect.bottom}, labelOwner));
        m_LabelLines.push_back(line);
    }
}

template <class Base>
void CLineWaterfallT<Base>::CalculateNotes(Dc* dc, AxisNoteList* xNotes, AxisNoteList& yNotes) const {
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
    const CGraphStyleSet& style = g_GraphStyleSet;
    const CAreaGraph& area = this->GetArea();
    const RECT all = RECT::FromQRect(area.GetRect());
    const RECT plot = RECT::FromQRect(area.GetGraphRect());
    const RECT front = m_RecordLayout.Entries().front().rect;
    const RECT& back = m_RecordLayout.Entries().back().rect;
    const POINT backOrigin{back.left, back.bottom};
    const int grid = GetGridMode(this->m_pView);
    const bool xGrid = grid == 4 || grid == 3;
    const bool yGrid = grid == 4 || grid == 2;
    if (xGrid)
        DrawSkewedXGridLines(dc, plot, xNotes, backOrigin, &style.penGrid.Get());
    if (yGrid)
        DrawSkewedYGridLines(dc, plot, yNotes, backOrigin, &style.penGrid.Get());
    if (xGrid || yGrid) {
        const int w = front.right - front.left + 1;
        const int d = front.top - front.bottom;
        for (const auto& e : m_RecordLayout.Entries()) {
            const POINT origin{e.rect.left, e.rect.bottom};
            if (yGrid)
                DrawLineWithEndPixel(dc, origin, POINT{origin.x + w, origin.y}, &style.penGrid.Get());
            if (xGrid)
                DrawLineWithEndPixel(dc, origin, POINT{origin.x, origin.y + d}, &style.penGrid.Get());
        }
    }
    DrawDepthCornerLines(dc, plot, backOrigin, &style.penAxis.Get());
    const bool xBand = area.GetAxisXRect().height() > 3;
    const bool yBand = area.GetAxisYRect().width() > 4;
    DrawXAxisWithLabels(dc, front, xNotes, &style.fntAxis, &style.penAxis.Get(), all.left, all.right, xBand);
    DrawYAxisWithLabels(dc, front, yNotes, &style.fntAxis, &style.penAxis.Get(), all.top, all.bottom, yBand);
}

template <class Base> int CLineWaterfallT<Base>::DrawDepthAxis(Dc* dc, int showLabels) {
    if (!dc || m_DepthLabels.size() != size_t(m_RecordLayout.Count()) || m_DepthLabels.empty())
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const auto& entries = m_RecordLayout.Entries();
    const POINT frontCorner{entries.front().rect.right, entries.front().rect.bottom};
    const POINT backCorner{entries.back().rect.right, entries.back().rect.bottom};
    DrawLineWithEndPixel(dc, frontCorner, backCorner, &style.penAxis.Get());
    if (!showLabels)
        return 0;
    // Front to back: a label a label height from the last one kept is kept; the backmost always
    // takes the last place.
    std::vector<int> shown;
    int labelHeight = 0;
    const int n = int(m_DepthLabels.size());
    for (int i = 0; i < n; ++i) {
        if (shown.empty()) {
            QSize size;
            if (m_DepthLabels[size_t(i)]->GetBoxSize(dc, &size)) {
                labelHeight = size.height();
                shown.push_back(i);
            }
            continue;
        }
        const int lastBottom = entries[size_t(shown.back())].rect.bottom;
        if (std::abs(entries[size_t(i)].rect.bottom - lastBottom) >= labelHeight)
            shown.push_back(i);
        else if (i == n - 1)
            shown.back() = i;
    }
    if (shown.size() < 2)
        return 1;
    for (int i : shown)
        m_DepthLabels[size_t(i)]->Draw(dc, true, false, false);
    const QString title = GetDepthAxisTitle(GetWaterfallAxeZ(this->m_pView));
    DrawTextAlongLine(dc, title, backCorner, frontCorner, &this->GetArea(), &style.fntAxis, style.clrAxis);
    return 1;
}

// ---- Overlays ----

template <class Base>
int CLineWaterfallT<Base>::DrawCursorProfile(Dc* dc, const RECT* active, const ITransform* x,
                                             const ITransform* y) {
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    if (!dc || !cursor || !x || !y || !m_pXDepth || !m_pYDepth || m_Lines.empty())
        return 0;
    if (cursor->GetMode() < 1 || cursor->GetMode() > 10)
        return 1;
    const int n = int(m_Lines.size());
    if (n < 2 && !m_CursorWithoutProfile)
        return 0;
    const double c = cursor->GetPosition();
    const auto& entries = m_RecordLayout.Entries();
    if (this->m_pXScale && this->m_pXScale->Contains(c) && n >= 2 && LayoutMatches()) {
        std::vector<POINT> points(size_t(n) + 2);
        bool complete = true;
        for (int i = 0; i < n && complete; ++i) {
            const ITransform* rx = entries[size_t(i)].transformX.get();
            const ITransform* ry = entries[size_t(i)].transformY.get();
            complete = m_Lines[size_t(i)] && rx && ry;
            if (!complete)
                break;
            const int px = RoundHalfAway(rx->Transform(c));
            points[size_t(i) + 1] =
                POINT{px, RoundHalfAway(ry->Transform(m_Lines[size_t(i)]->GetValueAt(c)))};
            if (i == 0)
                points[0] = POINT{px, RoundHalfAway(ry->Transform(0))};
            if (i == n - 1)
                points[size_t(n) + 1] = POINT{px, RoundHalfAway(ry->Transform(0))};
        }
        if (complete) {
            const RECT& front = entries.front().rect;
            const RECT& back = entries.back().rect;
            const std::vector<POINT> prism{POINT{points[0].x, front.bottom}, POINT{points[1].x, front.top},
                                           POINT{points[size_t(n)].x, back.top},
                                           POINT{points[size_t(n) + 1].x, back.bottom}};
            PolygonClipGuard clip(*dc, prism);
            DrawTranslucentPolygon(dc, points.data(), int(points.size()), g_GraphStyleSet.clrCursor,
                                   g_GraphStyleSet.clrCursor);
        }
    }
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
    const QString bracketed =
        record.isEmpty() ? QString() : QStringLiteral("[") + record + QStringLiteral("]");
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? active->GetConfirmText() : QString();
    const RECT box = m_RecordLayout.Entries().front().rect;
    return this->DrawAxisTextsInBox(dc, area, &box, active->GetXUnitText(), active->GetYAxisText(),
                                    active->GetInfoText(), bracketed, confirm, QString());
}

template <class Base> void CLineWaterfallT<Base>::DrawHighlightedLabels(Dc* dc) {
    for (auto it = m_DepthLabels.rbegin(); it != m_DepthLabels.rend(); ++it)
        if ((*it)->GetHitState())
            (*it)->Draw(dc, true, false, true);
}

// ---- Wheel and mouse ----

template <class Base> int CLineWaterfallT<Base>::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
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
        if (m_Lines.empty() || !GetEntry(0, &front, &fx, &fy) || !xs || !ys)
            return 0;
        const QPoint local = this->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        const double xValue = fx->InverseTransform(local.x());
        const double yValue = fy->InverseTransform(local.y());
        const double factor = (delta / 120) * 0.1;
        if (front.ToQRect().contains(local)) {
            ZoomKeepingZero(xs, factor, xValue);
            ZoomKeepingZero(ys, factor, yValue);
        } else if (this->GetArea().GetAxisXRect().contains(local)) {
            ZoomKeepingZero(xs, factor, xValue);
        } else if (this->GetArea().GetAxisYRect().contains(local)) {
            ZoomKeepingZero(ys, factor, yValue);
        } else {
            zoomed = false;
        }
    }
    if (zoomed)
        RequestLevel(4);
    return 1;
}

template <class Base>
void CLineWaterfallT<Base>::ActivateLine(IProviderLine* line, uint32_t flags, POINT point) {
    (void)flags;
    (void)point;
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
    RequestLevel(level);
}

template <class Base> int CLineWaterfallT<Base>::PressAt(uint32_t flags, POINT point) {
    ZoomDragState& drag = this->GetDragRect();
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
    const bool ctrl = (flags & MK_CONTROL) != 0;
    IMovable* hit = ctrl ? nullptr : this->FindHitMovable(movables);
    if (hit && hit != this->m_pCursor) {
        hit->SetPressed();
        hit->OnPress(tx, ty, &rect, point);
        return 1;
    }
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    if (cursor && cursor->GetMode() != 0 && !ctrl && active && tx && ty) {
        cursor->SetHitState(1);
        cursor->SetPressed();
        cursor->BeginDrag(active, tx, ty, &rect, point);
        cursor->TrackMouse(active, tx, ty, &rect, point, 0);
        this->SetMouseCursor(cursor->GetMouseCursorKind(tx, ty, &rect, point));
        return 5;
    }
    if (FrontIsEmpty() || !m_RecordLayout.Entries().front().rect.ToQRect().contains(point.x, point.y))
        return 1;
    drag.start = point;
    drag.end = point;
    return 1;
}

template <class Base> void CLineWaterfallT<Base>::OnLButtonUp(uint32_t flags, POINT point) {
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
        if (IsDragRectangleSet(&drag)) {
            const ITransform* fx = nullptr;
            const ITransform* fy = nullptr;
            GetEntry(0, nullptr, &fx, &fy);
            int autoFit = 0;
            const int applied = ApplyDragZoom(&drag, fx, fy, &this->GetArea(), this->m_pXScale,
                                              this->m_pYScale, &autoFit, 1, 0);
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
    if (cursorReleased)
        this->NotifyCursorReleased();
    RequestLevel(level);
}

template <class Base> void CLineWaterfallT<Base>::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = this->GetOwner();
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    if ((flags & MK_SHIFT) && (flags & MK_MBUTTON))
        return;
    const bool middle = (flags & MK_MBUTTON) && !(flags & MK_LBUTTON);
    if (middle && owner)
        owner->FinishPendingUpdate();
    int level = 1;
    {
        PainterLockGuard guard(this->GetLock());
        if (!LayoutMatches())
            return;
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
    if (hit && hit != this->m_pCursor && hit->IsPressed()) {
        hit->DragTo(tx, ty, &plot, point);
        return 6;
    }
    if (cursor && cursor->GetHitState() && cursor->IsPressed() && active && tx && ty) {
        cursor->TrackMouse(active, tx, ty, &rect, point, 0);
        return 5;
    }
    if (IsDragRectangleSet(&this->GetDragRect())) {
        POINT end = point;
        UpdateDragRectangle(&this->GetDragRect(), &end, &this->GetArea());
        return 6;
    }
    return 1;
}

template <class Base> int CLineWaterfallT<Base>::PanAt(POINT point) {
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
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
    bool hadHighlight = false;
    CZAxeInfo* nearest = nullptr;
    long best = LONG_MAX;
    for (CZAxeInfo* label : m_DepthLabels) {
        if (label->m_InUse != 1)
            continue;
        if (label->GetHitState()) {
            hadHighlight = true;
            label->m_HitState = 0;
        }
        if (!label->HitTest(point))
            continue;
        const POINT a = label->GetAnchor();
        const long d = long(a.x - point.x) * (a.x - point.x) + long(a.y - point.y) * (a.y - point.y);
        if (d <= best) {
            best = d;
            nearest = label;
        }
    }
    if (nearest) {
        nearest->m_HitState = 1;
        if (!m_DepthBand) {
            m_DepthLabels.front()->m_HitState = 1;
            m_DepthLabels.back()->m_HitState = 1;
        }
    }
    return hadHighlight ? 6 : level;
}

template <class Base> void CLineWaterfallT<Base>::OnMButtonDown(uint32_t flags, POINT point) {
    this->StartMiddlePan(flags, point);
}

template <class Base> void CLineWaterfallT<Base>::OnMButtonUp(uint32_t flags, POINT point) {
    IGraph::OnMButtonUp(flags, point);
    this->EndMiddlePan(flags, point);
}

template <class Base> int CLineWaterfallT<Base>::OnCreate() {
    CreateThreeImages(this->width(), this->height(), false);
    return 0;
}

template <class Base> void CLineWaterfallT<Base>::OnSize(uint32_t, int cx, int cy) {
    CreateThreeImages(cx, cy, true);
}

template <class Base> void CLineWaterfallT<Base>::CreateThreeImages(int cx, int cy, bool loading) {
    if (cx < 1 || cy < 1)
        return;
    this->CreateImages(cx, cy, loading);
    PainterLockGuard guard(this->GetLock());
    COffscreenBitmap& extra = this->GetExtraImage();
    if (extra.Create(this->GetBaseImage().GetDC(), cx, cy))
        extra.GetBitmap().fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
}

template class CLineWaterfallT<IGraphDynamic>;
template class CLineWaterfallT<IGraphOrdA>;
