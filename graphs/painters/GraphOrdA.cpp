/*
 * Draws one order line as centred bars into the base image and copies the result to the target,
 * and holds the dyn_line helpers for rounding, order notes, layout, captions and labels of line
 * painters. Draw builds the transforms first, because axes, bars and zero line all map through
 * them, and checks for an abort between the stages. Overlays come from the shared map painter
 * code, to which this class adds a frame for the active record. A press makes the record active in
 * a multi-record view before it goes to the movables, and both effects share one update request.
 */
#include "graphs/painters/GraphOrdA.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "settings/UserGlobalSettings.h"

#include "graphs/painters/PainterLockGuard.h"

#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

// The order lines hand out their points as the bar primitive's records.
static_assert(sizeof(CenteredBandRecord) == 4 * sizeof(float));

namespace {

RECT PlotRect(const CAreaGraph& area) {
    return RECT::FromQRect(area.GetGraphRect());
}

} // namespace

// ---- What the line painters share ----

namespace dyn_line {

int RoundPixel(const ITransform* transform, double value) {
    return int(std::lround(transform->Transform(value)));
}

// Without a scale or transform the list is left as it was. The character size comes from a
// separate measuring context, so callers need no drawing context for it.
void CalculateOrderNotes(const CScale* xScale, const ITransform* x, bool halfOrder, AxisNoteList& notes) {
    if (!xScale || !x)
        return;
    QSize charSize;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    RunOnMeasuringContext([&](Dc& dc) { MeasureTextExtent(&dc, &font, QStringLiteral("M"), charSize); });
    CAxisNotes calc;
    calc.SetRange(xScale->from, xScale->to, 0.0, charSize, x);
    calc.CalculateOrders(notes, halfOrder);
}

int LayoutArea(CAreaGraph& area, Dc* dc, const RECT& client, const QString& unitText) {
    if (!dc)
        return 0;
    QPainter& painter = dc->Painter();
    // The painter belongs to the caller's context, so its font is put back after the layout;
    // otherwise later text there would come out in the axis font.
    const QFont saved = painter.font();
    painter.setFont(g_GraphStyleSet.fntAxis.GetQFont());
    const int result =
        area.Layout(client.ToQRect(), painter, QStringLiteral("0.0000000000"), false, 1, unitText);
    painter.setFont(saved);
    return result;
}

int DrawLineCaptions(IGraph* painter, Dc* dc, const CAreaGraph* area, IProviderLine* line) {
    if (!line || !painter)
        return 0;
    QString record = line->GetLegendText(false);
    // The brackets go only around a non-empty text, so a line without one shows no "[]".
    if (!record.isEmpty())
        record = QStringLiteral("[") + record + QStringLiteral("]");
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? line->GetConfirmText() : QString();
    return painter->DrawAxisTexts(dc, area, line->GetXUnitText(), line->GetYAxisText(), line->GetInfoText(),
                                  record, confirm, 1);
}

int DrawLineLabels(Dc* dc, const ITransform* x, const ITransform* y, const RECT& plot, const CScale* xScale,
                   const std::vector<IMovable*>& movables) {
    IGraphDynamic::LabelSets labels = IGraphDynamic::SortLabels(movables);
    QSize o;
    const QFont font = g_GraphStyleSet.fntLabel.GetQFont();
    RunOnMeasuringContext(
        [&](Dc& measuring) { MeasureTextExtent(&measuring, &font, QStringLiteral("O"), o); });
    const int h = o.height();
    // The layout must run before the loop, which relies on the text position and box height of
    // each label. The character size comes from the height of an O: a height of 14 gives a width
    // of int(9.8) = 9.
    LayoutMovableLabels(&labels.automatic, x, y, &plot, QSize(int(0.7 * h), h), xScale, 0);
    // With a plot bottom of 400 and a height of 14 the limit is 393. A box ending at 392 is drawn,
    // one ending at 393 is not.
    const int limit = plot.bottom - h / 2;
    for (CMovableLabel* label : labels.automatic) {
        // Skipped here even when it is an automatic label, as the call after the loop draws it; it
        // would otherwise be painted twice. The bottom limit therefore does not apply to it.
        if (label == labels.hit)
            continue;
        const int boxBottom = RoundPixel(y, label->m_TextY) + label->m_BoxHeight;
        if (boxBottom < limit)
            label->Draw(dc, x, y, &plot);
    }
    IGraphDynamic::DrawUserAndHitLabels(dc, labels, x, y, &plot);
    return 1;
}

} // namespace dyn_line

// ---- CGraphOrdA ----

void CGraphOrdA::SetLine(IProviderOrdALine* line) {
    SetProvider(line);
}

// Null for no provider as well as for one that is not an order line.
IProviderOrdALine* CGraphOrdA::GetLine() const {
    return dynamic_cast<IProviderOrdALine*>(m_pProvider);
}

// Returns 1 only when both axes and bars report success. A line without usable points still counts
// as success and leaves bare axes.
int CGraphOrdA::Draw(Dc* target, const RECT* client) {
    IProviderOrdALine* line = GetLine();
    Dc* base = nullptr;
    // BeginDraw decides whether to go on: zero or more is the final result, a negative value means
    // continue. It also receives the base context by reference.
    if (const int done = BeginDraw(target, client, line, base); done >= 0)
        return done;
    const RECT plot = PlotRect(GetArea());
    {
        // The guard covers just the replacement of the two transforms and ends with this block,
        // before any drawing. Both axes are linear, and y runs from bottom to top so that larger
        // values lie higher.
        PainterLockGuard guard(GetLock());
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform, 1, 1.0);
        CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform, 1, 1.0);
    }
    if (IsAborted())
        return 0;
    const int axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    if (IsAborted())
        return 0;
    int bars = 0;
    if (base && m_pXTransform && m_pYTransform) {
        bars = 1;
        std::vector<float> points;
        size_t count = 0;
        // Each point takes four floats, so 12 points need at least 48. The size test keeps the
        // cast below from reading past the end of the vector.
        if (line->GetData(points, count) && count > 0 && points.size() >= count * 4) {
            ClipRegionGuard clip(*base, plot);
            const auto* records = reinterpret_cast<const CenteredBandRecord*>(points.data());
            DrawCenteredBarsWithRange(base, m_pXTransform.get(), m_pYTransform.get(), records, int(count), 0,
                                      int(count), &g_GraphStyleSet.penSignal.Get(),
                                      g_GraphStyleSet.clrBackground, g_GraphStyleSet.clrBackground, false);
            // The zero line is drawn after the bars so that it stays visible over them. It is
            // given the whole client, but the clip guard is still active in this block and limits
            // it to the plot; with zero outside the y range it does not appear.
            const int zero = dyn_line::RoundPixel(m_pYTransform.get(), 0.0);
            DrawHorizontalLine(base, *client, zero, &g_GraphStyleSet.penAxis.Get());
        }
    }
    // Last chance to stop: an abort noticed here leaves the target without the unfinished image.
    if (IsAborted())
        return 0;
    CopyBaseImage(target, client);
    return axes && bars ? 1 : 0;
}

int CGraphOrdA::DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                         const ITransform* y) {
    if (!m_pView)
        return 0;
    // Without a line the kind is 0, so the axes can still be drawn, just without the half-order
    // note.
    IProviderOrdALine* line = GetLine();
    const int kind = line ? line->GetLineKind() : 0;
    AxisNoteList orders;
    dyn_line::CalculateOrderNotes(m_pXScale, x, kind == 1 || kind == 3, orders);
    return DrawDynamicAxesAndGrid(dc, client, area, x, y, m_pView, m_pXScale, m_pYScale, &orders);
}

// The frame is added last so that nothing covers it. It needs a successful shared pass, both
// transforms, an owner showing several records, and this line being the active one.
int CGraphOrdA::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                const ITransform* y) {
    const int result = CMapPainterOps::ComposeOverlays(target, area, x, y);
    IProviderOrdALine* line = GetLine();
    if (result && x && y && GetOwner() && GetOwner()->IsMultiRecordView() && line && line->IsActiveRecord())
        DrawAreaFrame(target, area, g_GraphStyleSet.clrGraphHighlight);
    return result;
}

// The base handler sees each press, but before the first transforms exist nothing else happens.
// Activating a record and hitting a movable both only set a flag, so one press leads to at most
// one level 5 request from here.
void CGraphOrdA::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    IGraphWnd* owner = GetOwner();
    IProviderOrdALine* line = GetLine();
    bool overlay = false;
    if (!m_pXTransform || !m_pYTransform)
        return;
    if (owner && owner->IsMultiRecordView() && line) {
        line->MakeActiveRecord();
        owner->UpdateCursorBar();
        owner->PostRefresh();
        owner->NotifyOwnerTab();
        overlay = true;
    }
    // Comes after the record was made active, so the press is handled with the new active record.
    // Only the result 2 asks for new overlays.
    if (PressAt(point, IsCtrlKeyDown()) == 2)
        overlay = true;
    if (overlay && owner)
        owner->TryRequestUpdate(5);
}

IProviderLine* CGraphOrdA::GetCursorLine() const {
    return GetLine();
}

bool CGraphOrdA::OwnerHasMovables(IGraphWnd* owner) const {
    // The filtered-orbit window's order lines have none, not even the cursor.
    return owner->GetGraphWndKind() == IGraphWnd::kGraphWndOrderAnalysis;
}

// The pressed state of the hit movable decides; the cursor argument plays no part.
bool CGraphOrdA::IsCursorDragged(IMovable* hit, CCursorDynamic*) const {
    return hit && hit->IsPressed();
}
