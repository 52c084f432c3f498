/*
 * Paints a time waveform in layers and turns mouse input into cursor moves, label drags, zoom and
 * pan. Draw lays out the area, rebuilds both axis transforms from the ranges and fills the base
 * image with axes, curve and tacho marks. ComposeOverlays copies that image to a target and adds
 * labels, zoom rectangle, cursor and captions, so the overlays can change without the curve being
 * drawn again. The layout and the transforms are shared with the mouse handlers, which read them
 * under GetLock(), collect an update level there and hand it to the owner once the lock is
 * released.
 */
#include "graphs/painters/GraphTime.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphRecord.h"
#include "graphs/base/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

using platform::ui::TA_BOTTOM;
using platform::ui::TA_CENTER;

namespace {

// The nearest whole number, halves away from zero, kept inside the int range.
int NearestIndex(double v) {
    // NaN is the one value unequal to itself; it becomes 0 because converting it to int is
    // undefined.
    if (!(v == v))
        return 0;
    const double r = std::round(v);
    // The limits are tested on the double, since a conversion outside the int range is undefined
    // too.
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483647.0)
        return -2147483647;
    return int(r);
}

// The right and bottom edges do not belong to the rectangle: with left 10 and right 110, x = 109
// is inside and x = 110 is not.
bool Contains(const platform::ui::RECT& r, platform::ui::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

CGraphTimeBase::CGraphTimeBase(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

CGraphTimeBase::~CGraphTimeBase() = default;

// Null both without a provider and when the provider is of another kind, so callers test the
// result before using it.
IProviderTimeLine* CGraphTimeBase::GetLine() const {
    return dynamic_cast<IProviderTimeLine*>(m_pProvider);
}

void CGraphTimeBase::VisibleIndexRange(int count, double x0, double dx, const CScale* xRange, int* first,
                                       int* last) {
    int a = 0;
    int b = count - 1;
    // With 1000 samples, x0 = 0, dx = 0.01 and a range of 2 to 3 the quotients are 200 and 300,
    // giving 199..301. The extra sample on each side lets the curve run up to the plot's edges. A
    // range of 20 to 30 gives 1999..999, which is empty. A spacing of 0 cannot be divided by and
    // leaves all samples selected.
    if (xRange && dx != 0) {
        a = std::max(NearestIndex((xRange->from - x0) / dx) - 1, 0);
        b = std::min(NearestIndex((xRange->to - x0) / dx) + 1, count - 1);
    }
    if (first)
        *first = a;
    if (last)
        *last = b;
}

// Setting 1 has no case of its own: it shares mode 1 with every value not listed.
int CGraphTimeBase::CursorModeOfSetting(int setting) {
    switch (setting) {
    case 0:
        return 0;
    case 2:
        return 7;
    case 3:
        return 4;
    case 4:
        return 8;
    case 5:
        return 9;
    default:
        return 1;
    }
}

// Answers 1 when the picture is complete, which includes the no-data text, and 0 when something is
// missing or the drawing was aborted.
int CGraphTimeBase::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    IProviderTimeLine* line = GetLine();
    if (!line || !m_pXScale || !m_pYScale) {
        // This text goes straight onto the target; the base image and the transforms stay as they
        // were.
        DrawTextInFilledRect(target, g_strCommon.NoData, *client, TA_BOTTOM | TA_CENTER,
                             &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                             g_GraphStyleSet.clrBackground);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    {
        QMutexLocker guard(&GetLock());
        // The axis font has to be selected while Layout uses the painter; the font found there is
        // put back afterwards.
        const QFont kept = base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
        GetArea().Layout(client->ToQRect(), base->Painter(), QStringLiteral("0.0000000000"), false, 1,
                         QString());
        base->SelectFont(kept);
    }
    // A range without a positive span ends the drawing before the transforms are replaced, so the
    // overlays go on using the previous ones.
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    {
        QMutexLocker guard(&GetLock());
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform,
                            kTransformLinear, 1.0);
        // Pixel rows grow downwards, so the lower end of the range is tied to the plot's bottom.
        // With bottom 220, top 20 and a range of 0 to 10, the value 0 lands on 220, 5 on 120 and
        // 10 on 20.
        CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform,
                            kTransformLinear, 1.0);
    }
    if (IsAborted())
        return 0;
    // Axes and signal are drawn without the lock, so a long curve does not hold up the mouse
    // handlers.
    const int axes = IGraphRecord::DrawAxesAndGrid(base, client, &GetArea(), m_pXTransform.get(),
                                                   m_pYTransform.get(), m_pView, m_pXScale, m_pYScale);
    int signal = 0;
    if (!IsAborted())
        signal = DrawSignal(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    // The abort flag is read once more, so that a drawing interrupted in its last step is not
    // reported as complete.
    return axes && signal && !IsAborted() ? 1 : 0;
}

int CGraphTimeBase::DrawSignal(Dc* dc, const RECT* client, CAreaGraph* layout, const ITransform* x,
                               const ITransform* y) {
    IProviderTimeLine* line = GetLine();
    if (!dc || !client || !layout || !x || !y || !line)
        return 0;
    // One copy of the samples per drawing.
    std::vector<float> samples;
    // A line without samples counts as drawn; 0 is kept for missing arguments or a missing line.
    if (!line->GetValues(samples) || samples.empty())
        return 1;
    const bool tacho = g_UserGlobalSettings.DispTachoMarks != 0;
    std::vector<int32_t> marks;
    if (tacho)
        line->GetKeyphasorMarks(marks);
    const RECT plot = RECT::FromQRect(layout->GetGraphRect());
    // The samples just outside the visible range would draw past the plot; the guard clips them
    // until the function returns.
    platform::ui::ClipRegionGuard clip(*dc, plot);
    double dx = 0;
    double x0 = 0;
    line->GetXSpacing(dx);
    line->GetXStart(x0);
    const int count = int(samples.size());
    int first = 0;
    int last = count - 1;
    VisibleIndexRange(count, x0, dx, m_pXScale, &first, &last);
    const QPen pen = g_GraphStyleSet.penSignal.Get();
    DrawSpectrumCurve(dc, x, y, samples.data(), count, dx, &pen, first, last, x0, nullptr, 0, nullptr, 0,
                      nullptr);
    if (tacho && !marks.empty()) {
        // The marks are sample indexes and use the same spacing, start and index range as the
        // curve, which keeps the ticks aligned with their samples.
        const std::vector<int> indexes(marks.begin(), marks.end());
        DrawIndexTicks(dc, plot, x, y, &indexes, dx, first, last, x0);
    }
    return 1;
}

int CGraphTimeBase::DrawOverlays(Dc* target) {
    return ComposeOverlays(target, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

int CGraphTimeBase::RedrawOverlays() {
    return ComposeOverlays(GetDisplayImage().GetDC(), &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

// Holds the lock for the whole pass, so neither layout nor transforms can be replaced halfway.
// Before the first successful Draw there are no transforms, and the pass answers 1 without
// touching the target.
int CGraphTimeBase::ComposeOverlays(Dc* target, CAreaGraph* layout, const ITransform* x,
                                    const ITransform* y) {
    if (!target || !layout)
        return 0;
    QMutexLocker guard(&GetLock());
    // The transforms are read again under the lock: a drawing may just have replaced them.
    if (x == nullptr || y == nullptr || m_pXTransform.get() == nullptr || m_pYTransform.get() == nullptr)
        return 1;
    x = m_pXTransform.get();
    y = m_pYTransform.get();
    const QRect area = layout->GetRect();
    // The copy covers the whole area and not just the plot, because it also has to wipe the
    // captions and the frame of the previous pass.
    target->BitBlt(area.x(), area.y(), area.width(), area.height(), GetBaseImage().GetBitmap(), area.x(),
                   area.y());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    IProviderTimeLine* line = GetLine();
    const RECT plot = RECT::FromQRect(layout->GetGraphRect());
    {
        platform::ui::ClipRegionGuard clip(*target, plot);
        DrawLabels(target, x, y, movables);
        if (IsDragRectangleSet(&m_DragRect))
            DrawDragRectangle(&m_DragRect, target, nullptr, nullptr, layout, nullptr);
        // Mode 0 means the cursor is switched off. The cursor comes last inside the clip, so it
        // lies over labels and zoom rectangle.
        if (m_pCursor && m_pCursor->GetMode() != 0)
            if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor))
                cursor->Draw(target, line, x, y, &plot, false);
    }
    // The clip ended with the block above, so captions and frame can be drawn outside the plot.
    DrawCaptions(target, layout);
    if (m_pOwner && m_pOwner->IsMultiRecordView() && line && line->IsActiveRecord())
        DrawAreaFrame(target, layout, g_GraphStyleSet.clrGraphHighlight);
    return 1;
}

int CGraphTimeBase::DrawLabels(Dc* dc, const ITransform* x, const ITransform* y,
                               const std::vector<IMovable*>& movables) {
    if (!dc || !x || !y)
        return 0;
    LabelSets labels = SortLabels(movables);
    if (labels.automatic.empty() && labels.user.empty())
        return 1;
    // Without a measure the labels cannot be placed; this runs on the owner's worker, so it
    // answers 0 instead of raising.
    RECT measured;
    if (!MeasureTextRect(&g_GraphStyleSet.fntLabel, QStringLiteral("O"), &measured))
        return 0;
    const int h = measured.Height();
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    // The size passed on comes from the height of one letter: a height of 20 gives 14 by 20.
    LayoutMovableLabels(&labels.automatic, x, y, &plot, QSize(int(0.7 * h), h), m_pXScale, 0);
    // With the plot's bottom at 400 and a text height of 20 the limit is 390: a label box ending
    // at 389 is drawn, one ending at 390 is left out. The hit label is skipped in the loop because
    // DrawUserAndHitLabels paints it. User labels are not tested against this limit.
    const int limit = plot.bottom - h / 2;
    for (CMovableLabel* label : labels.automatic) {
        if (label == labels.hit)
            continue;
        const int bottom = drawprimitives::ToPixel(y->Transform(label->m_TextY)) + label->m_BoxHeight;
        if (bottom < limit)
            label->Draw(dc, x, y, &plot);
    }
    DrawUserAndHitLabels(dc, labels, x, y, &plot);
    return 1;
}

int CGraphTimeBase::DrawCaptions(Dc* dc, CAreaGraph* layout) {
    IProviderTimeLine* line = GetLine();
    if (!line)
        return 0;
    const QString record = line->GetLegendText(false);
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? line->GetConfirmText() : QString();
    // The brackets are added only around a non-empty legend, so a line without one does not show
    // "[]".
    return DrawAxisTexts(dc, layout, line->GetXUnitText(), line->GetYAxisText(), line->GetInfoText(),
                         record.isEmpty() ? QString() : QStringLiteral("[") + record + QStringLiteral("]"),
                         confirm, 1);
}

int CGraphTimeBase::CursorPlacement() {
    return m_pOwner && m_pOwner->GetGraphWndKind() == IGraphWnd::kGraphWndTime &&
                   m_pOwner->IsMachineLabelDialogOpen()
               ? 2
               : 0;
}

// ---- Mouse ----

// The mouse handlers hold the painter's lock while they use the transforms the worker
// replaces, and ask the owner for updates only after releasing it: a request may wait for the
// worker, which may be waiting for the lock.

void CGraphTimeBase::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    // Qt grabs the mouse for the pressed button by itself.
    {
        // Checked before the record is made active: a press on a painter that has not drawn yet
        // changes nothing in the owner. The lock is released again before the owner is called
        // below.
        QMutexLocker guard(&GetLock());
        if (!m_pXTransform || !m_pYTransform)
            return;
    }
    bool update = false;
    IProviderTimeLine* line = GetLine();
    if (m_pOwner && m_pOwner->IsMultiRecordView() && line) {
        // The record is made active first, so that the notifications after it already find the new
        // active record.
        line->MakeActiveRecord();
        m_pOwner->UpdateCursorBar();
        m_pOwner->NotifyCursorChanged();
        m_pOwner->PostRefresh();
        m_pOwner->NotifyOwnerTab();
        update = true;
    }
    {
        // The transforms are fetched only now, because a drawing may have replaced them while the
        // lock was free.
        QMutexLocker guard(&GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        if (!x || !y)
            return;
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (Contains(plot, point)) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = IsCtrlKeyDown();
            // A label under the mouse is dragged only without Ctrl. Ctrl starts a zoom rectangle
            // even on top of a label or the cursor; without it a press on free space moves the
            // cursor, or starts the rectangle when the cursor is off.
            if (!hit || ctrl || hit == m_pCursor) {
                if (m_pCursor && m_pCursor->GetMode() != 0 && !ctrl) {
                    // Both marks are needed: OnLButtonUp recognises the end of a cursor drag by
                    // the hit state, and OnMouseMove moves the cursor only while it is pressed.
                    m_pCursor->SetHitState(1);
                    m_pCursor->SetPressed();
                    if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor)) {
                        cursor->BeginDrag(line, x, y, &plot, point);
                        cursor->TrackMouse(line, x, y, &plot, point, CursorPlacement());
                    }
                    SetMouseCursor(m_pCursor->GetMouseCursorKind(x, y, &plot, point));
                    update = true;
                } else {
                    m_DragRect.start = point;
                    POINT end = point;
                    UpdateDragRectangle(&m_DragRect, &end, &GetArea());
                }
            } else {
                hit->SetPressed();
                hit->OnPress(x, y, &plot, point);
            }
        } else {
            m_DragRect.start = point;
        }
    }
    if (update && m_pOwner)
        m_pOwner->TryRequestUpdate(5);
}

void CGraphTimeBase::OnLButtonUp(uint32_t flags, POINT point) {
    // A release without a recorded press is ignored.
    if (m_ButtonDownTime < 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    const int shortClick = WasShortClick();
    // The end of a cursor drag returns here, so it neither zooms nor counts as a click that places
    // a cursor.
    if (m_pCursor && m_pCursor->GetHitState()) {
        m_pCursor->SetHitState(0);
        ResetCursorDrag();
        NotifyCursorReleased();
        return;
    }
    // Stands outside the lock: should this call wait for the worker, Draw must still be able to
    // take the lock.
    if (m_pOwner)
        m_pOwner->FinishPendingUpdate();
    // Level 1 means nothing to update. Below, 2 follows the release of a movable after a longer
    // press, 3 an automatic fit, 4 a zoom, and 5 a short click on a movable or a click that zoomed
    // nothing.
    int level = 1;
    int cursorMode = 0;
    {
        QMutexLocker guard(&GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = FindHitMovable(movables);
        if (hit) {
            ReleaseHitMovables(movables, shortClick, nullptr);
            level = shortClick ? 5 : 2;
        } else if (IsDragRectangleSet(&m_DragRect)) {
            int autoFit = 0;
            const int zoomed = ApplyDragZoom(&m_DragRect, m_pXTransform.get(), m_pYTransform.get(),
                                             &GetArea(), m_pXScale, m_pYScale, &autoFit, 0, 0);
            if (autoFit) {
                level = 3;
            } else if (zoomed) {
                level = 4;
            } else {
                level = 5;
                cursorMode = PlaceCursorByClick(point);
            }
        }
    }
    // The mode chosen under the lock is handed to the owner only after its release.
    if (cursorMode && m_pOwner)
        m_pOwner->SetCursorMode(cursorMode);
    if (level != 1) {
        if (m_pOwner)
            m_pOwner->TryRequestUpdate(level);
        setFocus();
    }
}

// Runs with the painter's lock held by OnLButtonUp. It acts only while the cursor is off, so a
// click does not move a cursor that is already shown.
int CGraphTimeBase::PlaceCursorByClick(POINT point) {
    if (!m_pOwner || m_pOwner->GetGraphWndKind() != IGraphWnd::kGraphWndTime || !m_pCursor ||
        m_pCursor->GetMode() != 0)
        return 0;
    const int mode = CursorModeOfSetting(g_UserGlobalSettings.DefTimeCursor);
    if (mode == 0)
        return 0;
    // The mode is set just for TrackMouse, which places the cursor in it, and goes back to 0
    // afterwards. The real switch is left to the owner's SetCursorMode, which the caller runs
    // without the lock.
    m_pCursor->SetMode(mode);
    if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor)) {
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        cursor->TrackMouse(GetLine(), m_pXTransform.get(), m_pYTransform.get(), &plot, point, 1);
    }
    m_pCursor->SetMode(0);
    return mode;
}

void CGraphTimeBase::OnMouseMove(uint32_t flags, POINT point) {
    // Moves are dropped while a higher update is pending. Little is lost, as each later move
    // brings its own absolute position.
    if (!m_pOwner || m_pOwner->pendingLevel.load() > 1)
        return;
    m_pOwner->OnPainterMouseMove(flags, point);
    // With the left Shift key the middle button does not pan here; the owner has already received
    // the move.
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        QMutexLocker guard(&GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            if (hit && hit != m_pCursor) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (hit && hit == m_pCursor && m_pCursor->IsPressed()) {
                if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor))
                    cursor->TrackMouse(GetLine(), x, y, &plot, point, CursorPlacement());
                level = 5;
            } else if (IsDragRectangleSet(&m_DragRect)) {
                POINT end = point;
                UpdateDragRectangle(&m_DragRect, &end, &GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            // Panning works on the ranges and so asks for level 4, like a zoom; dragging a label,
            // the cursor or the rectangle asks for 5.
            PanRangesByDrag(&m_PanState, point, x, y, m_pXScale, m_pYScale);
            level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            int anyHit = 0;
            int changed = 0;
            UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
            // An update is requested only when a hover state changed, otherwise every mouse move
            // would redraw the overlays.
            level = changed ? 5 : 1;
        }
    }
    if (level != 1)
        m_pOwner->TryRequestUpdate(level);
}



// ---- The concrete painters ----

int CGraphTime::GetMovables(std::vector<IMovable*>& movables) {
    // In another kind of window the list stays untouched, without even the cursor, so nothing can
    // be hit or dragged.
    if (!m_pOwner || m_pOwner->GetGraphWndKind() != IGraphWnd::kGraphWndTime)
        return 0;
    const int result = m_pOwner->CollectLineMovables(movables);
    // The cursor goes in front of the labels the owner has collected.
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return result;
}

int CGraphOrbitTime::GetMovables(std::vector<IMovable*>& movables) {
    if (!m_pOwner || m_pOwner->GetGraphWndKind() != IGraphWnd::kGraphWndOrbit)
        return 0;
    // The owner is given this painter's own provider, which tells it whose movables are wanted.
    const int result = m_pOwner->GetMovablesForPainter(m_pProvider, movables);
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return result;
}
