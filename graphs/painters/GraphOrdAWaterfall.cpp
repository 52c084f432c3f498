/*
 * Draws several order lines as a stack of bar records, each in its own rectangle and with its own
 * transforms. Draw first fixes the area and then the record rectangles inside it, and only then
 * are axes and records painted; both painting methods refuse to run if that layout no longer
 * matches. Records are painted from the last to the first, so the first line ends up on top. The
 * draw type setting selects gradient or plain bars, while the active record is repainted
 * separately in the second signal colours.
 */
#include "graphs/painters/GraphOrdAWaterfall.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "settings/UserGlobalSettings.h"

#include "graphs/painters/PainterLockGuard.h"

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

// DrawPlainBars reads the float vector directly as these records. Any padding or extra field would
// shift every point after the first, so the build stops if the size differs.
static_assert(sizeof(CenteredBandRecord) == 4 * sizeof(float));

namespace {

// The draw type at which bars are filled from the colour gradient and the gradient bar may appear
// beside the y axis.
constexpr int kGradientDrawType = 3;
constexpr int kGradBarLeft = 5;
constexpr int kGradBarRight = 25;

// Zero and negative settings fall back to type 2, which is drawn as plain bars; positive ones are
// used as they are.
int DrawType() {
    const int type = g_UserGlobalSettings.WaterfallDrawType;
    return type > 0 ? type : 2;
}

// The line's points, four floats each; false without any.
bool LinePoints(IProviderLine* line, std::vector<float>& points, int& count) {
    // Null and lines of another kind both end here as false. Ten points need at least 40 floats,
    // or the line counts as having none. The count is written only on success, whereas the vector
    // may have been changed on failure too, so callers must not use it then.
    auto* order = dynamic_cast<IProviderOrdALine*>(line);
    size_t n = 0;
    if (!order || !order->GetData(points, n) || n == 0 || points.size() < n * 4)
        return false;
    count = int(n);
    return true;
}

// The caller must have checked that the vector holds four floats per point, as LinePoints does;
// there is no test here. The range passed on ends at the last index, count - 1.
void DrawPlainBars(Dc* dc, const ITransform* tx, const ITransform* ty, const std::vector<float>& points,
                   int count, const QPen& pen, COLORREF fill, bool useFill) {
    const auto* records = reinterpret_cast<const CenteredBandRecord*>(points.data());
    DrawCenteredBarsWithRange(dc, tx, ty, records, count, 0, count - 1, &pen, g_GraphStyleSet.clrBackground,
                              fill, useFill);
}

} // namespace

CGraphOrdAWaterfall::CGraphOrdAWaterfall(IGraphWnd* owner, int painterCode)
    : CMapWaterfallOps<IGraphOrdA>(owner, painterCode) {
    // A single line has no profile and no cursor; the handle keeps its plain colours.
    m_CursorWithoutProfile = 0;
    m_HandleHighlight = 0;
}

// Replaces the whole list but copies only the pointers, so the lines have to outlive their use
// here. Position 0 is the front record.
void CGraphOrdAWaterfall::SetLines(const std::vector<IProviderOrdALine*>& lines) {
    m_Lines.assign(lines.begin(), lines.end());
}

// A single line, or none, gets the plot's own bottom-left corner, so there is no depth offset.
// From two lines on, the offset stored in the view is used, clamped to the plot.
POINT CGraphOrdAWaterfall::ComputeCorner(const RECT& plot) const {
    if (m_Lines.size() < 2)
        return POINT{plot.left, plot.bottom};
    return ClampedOffset(plot, m_pView);
}

int CGraphOrdAWaterfall::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->right <= client->left || client->bottom <= client->top)
        return 0;
    if (!m_pXScale || !m_pYScale)
        return 0;
    // With no lines there is nothing to lay out: the text goes straight into the display image
    // instead of the base image, and this counts as a successful drawing.
    if (m_Lines.empty()) {
        PainterLockGuard guard(m_Lock);
        DrawNoDataText(GetDisplayImage().GetDC(), client);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    // The order matters: this call sets the area, and the record layout on the next line works
    // from the area's plot rectangle.
    LayoutWithDepthBand(base, *client);
    LayoutRecords(RECT::FromQRect(m_Area.GetGraphRect()), nullptr);
    if (IsAborted())
        return 0;
    return DrawAxesAndRecords(base);
}

// Needs a current layout with at least the first record in it, because the x notes use that
// record's transform. Everything is checked before the background is filled, so a refusal leaves
// the image unchanged.
int CGraphOrdAWaterfall::DrawAxesAndGrid(Dc* dc) {
    if (!dc || !m_pView || !m_pXDepth || !m_pYDepth || m_Lines.empty() || !LayoutMatches())
        return 0;
    const ITransform* fx = nullptr;
    if (!GetEntry(0, nullptr, &fx, nullptr))
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    FillRectWithColor(dc, RECT::FromQRect(PaintedRect()), style.clrBackground);
    IProviderOrdALine* active = dynamic_cast<IProviderOrdALine*>(FindActiveProvider(nullptr));
    // All records share one x axis, so the active line alone decides on the half-order note;
    // without an active line there is none.
    const int kind = active ? active->GetLineKind() : 0;
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    dyn_line::CalculateOrderNotes(m_pXScale, fx, kind == 1 || kind == 3, xNotes);
    CalculateNotes(dc, nullptr, yNotes);
    DrawRecordGrid(dc, xNotes, yNotes);
    DrawDepthAxis(dc, m_DepthBand);
    const bool yBand = m_Area.GetAxisYRect().width() > 4;
    // Needs the setting, the gradient draw type and a y axis strip wider than 4 pixels. The bar
    // then runs from 5 to 25 pixels right of the strip's left edge (a left edge of 10 gives 15 ..
    // 35), and from the top of the first record's rectangle down to the bottom of the strip.
    if (g_UserGlobalSettings.GradBarDispl && DrawType() == kGradientDrawType && yBand) {
        const RECT yRect = RECT::FromQRect(m_Area.GetAxisYRect());
        const RECT bar{yRect.left + kGradBarLeft, m_RecordLayout.Entries().front().rect.top,
                       yRect.left + kGradBarRight, yRect.bottom};
        FillRectGradient(dc, bar, g_UserGlobalSettings.GradYClrs, style.clrAxis,
                         g_UserGlobalSettings.GradLogarithm != 0);
    }
    return 1;
}

int CGraphOrdAWaterfall::DrawRecords(Dc* dc) {
    if (!dc || !m_pView || !m_pXScale || !m_pYScale || !LayoutMatches() || IsAborted())
        return 0;
    // The timer has to be stopped on each way out from here, which is why the abort branch in the
    // loop kills it too.
    StartDrawTimer();
    const CGraphStyleSet& style = g_GraphStyleSet;
    const bool gradient = DrawType() == kGradientDrawType;
    std::vector<float> points;
    std::vector<GradientBarRecord> bars;
    // Back to front: with three lines the order is 2, 1, 0, so nearer records cover those behind
    // them.
    for (int i = int(m_Lines.size()) - 1; i >= 0; --i) {
        if (IsAborted()) {
            KillDrawTimer();
            return 0;
        }
        IProviderLine* line = m_Lines[size_t(i)];
        // Null lines and lines whose depth lies outside the depth scale are passed over; without a
        // depth scale no line is dropped for its depth.
        if (!line || (m_pDepthScale && !m_pDepthScale->Contains(DepthOf(line, i))))
            continue;
        int count = 0;
        RECT rect;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        // A record without points or without a layout entry is skipped, and the remaining ones are
        // still drawn.
        if (!LinePoints(line, points, count) || !GetEntry(i, &rect, &tx, &ty))
            continue;
        // Lasts for one pass of the loop, so each record is clipped to its own rectangle and not
        // to that of the previous one.
        ClipRegionGuard clip(*dc, rect);
        if (gradient) {
            bars.resize(size_t(count));
            // Gradient bars use just the first two of a point's four floats: point 2 takes floats
            // 8 and 9, while 10 and 11 are left out.
            for (int k = 0; k < count; ++k)
                bars[size_t(k)] = GradientBarRecord{points[size_t(k) * 4], points[size_t(k) * 4 + 1]};
            DrawCenteredBarsGradient(dc, &rect, tx, ty, bars.data(), count, 0, count - 1, style.clrSignal,
                                     &g_UserGlobalSettings.GradYClrs,
                                     g_UserGlobalSettings.GradLogarithm != 0);
        } else {
            DrawPlainBars(dc, tx, ty, points, count, style.penSignal.Get(), style.clrBackground, false);
        }
    }
    KillDrawTimer();
    return 1;
}

// No active record is a success with nothing to draw, but an active one without transforms is a
// failure. The bars are plain and filled here even when the draw type is gradient, so the active
// record stands out in either style.
int CGraphOrdAWaterfall::DrawActiveRecord(Dc* target, IProviderLine* active, const RECT& rect,
                                          const ITransform* tx, const ITransform* ty) {
    if (!active)
        return 1;
    if (!tx || !ty)
        return 0;
    std::vector<float> points;
    int count = 0;
    if (LinePoints(active, points, count)) {
        ClipRegionGuard clip(*target, rect);
        const CGraphStyleSet& style = g_GraphStyleSet;
        DrawPlainBars(target, tx, ty, points, count, style.penSignalSecond.Get(), style.clrSignalSecond,
                      true);
    }
    return 1;
}

int CGraphOrdAWaterfall::GetDepthLabelKind(IGraphWnd* owner) const {
    return owner->GetOrderDepthKind();
}

// Movables exist only in the order analysis window; in other windows that use this painter there
// are none.
bool CGraphOrdAWaterfall::OwnerHasMovables(IGraphWnd* owner) const {
    return owner->GetGraphWndKind() == IGraphWnd::kGraphWndOrderAnalysis;
}
