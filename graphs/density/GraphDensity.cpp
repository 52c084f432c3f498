/*
 * Draws one density record as a bar chart with axes, grid and labels, and supplies the bar and
 * axis-note drawing that the waterfall painter shares. Draw settles the axis kinds, lifts the
 * start of a logarithmic scale above zero and builds both transforms before anything is painted,
 * because the axes and the bars read those kinds and transforms. Mouse input depends on the same
 * transforms, so a press before the first drawing gets no further than the base handler.
 */
#include "graphs/density/GraphDensity.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/density/ProviderDensity.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/PainterLockGuard.h"

#include <cstdlib>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The logarithmic kind has a different number on each axis. Kind 2 on x or kind 4 on y therefore
// gets the non-logarithmic notes.
constexpr int kLogXKind = 4;
constexpr int kLogYKind = 2;

} // namespace

// A stored kind outside 1 to 4 falls back to the logarithmic one, so 0 or 7 yields 4, while 1
// stays 1.
int GetDensityXKind(const GraphView* view) {
    const int kind = GetDensityAxisXType(view);
    return kind >= 1 && kind <= 4 ? kind : kLogXKind;
}

int GetDensityYKind(const GraphView* view) {
    const int kind = GetDensityAxisYType(view);
    return kind >= 1 && kind <= 4 ? kind : kLogYKind;
}

namespace density_draw {

// Each class becomes a bar from 0 to its percent. Result 0 means a missing argument or table; a
// table without classes counts as success and draws nothing.
int DrawClassBars(Dc* dc, const RECT& plot, CProvideDensityLine* line, const ITransform* x,
                  const ITransform* y, const QPen* pen, COLORREF fill, COLORREF highlight,
                  bool useHighlight) {
    DensityClass* table = nullptr;
    int count = 0;
    if (!dc || !line || !x || !y || !line->GetClassBlock(table, count) || !table)
        return 0;
    std::vector<RangeBarRecord> bars(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        bars[size_t(i)] = RangeBarRecord{0.0, table[i].Percent, table[i].Lower, table[i].Upper};
    // GetClassBlock hands over a block that this function must free. The bars hold copies of its
    // values by now, so nothing below reads the table.
    std::free(table);
    if (bars.empty())
        return 1;
    ClipRegionGuard clip(*dc, plot);
    DrawRangeBars(dc, &plot, x, y, bars.data(), int(bars.size()), 0, int(bars.size()) - 1, pen, fill,
                  highlight, useHighlight);
    return 1;
}

void CalculateDensityNotes(Dc* dc, const CScale* xs, const CScale* ys, const ITransform* x,
                           const ITransform* y, int xKind, int yKind, AxisNoteList& xNotes,
                           AxisNoteList& yNotes, const CAreaGraph& area) {
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize m(8, 12);
    MeasureTextExtent(dc, &font, QStringLiteral("M"), m);
    CAxisNotes xCalc;
    xCalc.SetRange(xs->from, xs->to, 0, m, x);
    if (xKind == kLogXKind)
        xCalc.CalculateLogHorizontal(xNotes);
    else
        xCalc.CalculateHorizontal(xNotes, true);
    CAxisNotes yCalc;
    yCalc.SetRange(ys->from, ys->to, 0, m, y);
    yCalc.SetTextRoom(VerticalAxisTextRoom(dc, &g_GraphStyleSet.fntAxis, area.GetRect().left(),
                                           area.GetGraphRect().left()));
    if (yKind == kLogYKind)
        yCalc.CalculateLogVertical(yNotes);
    else
        yCalc.Calculate(yNotes, true);
}

} // namespace density_draw

CProvideDensityLine* CGraphDensity::GetDensityProvider() const {
    return dynamic_cast<CProvideDensityLine*>(m_pProvider);
}

int CGraphDensity::Draw(Dc* target, const RECT* client) {
    CProvideDensityLine* line = GetDensityProvider();
    Dc* base = nullptr;
    // A result of 0 or more from BeginDraw ends the drawing with that result; a negative one means
    // the chart still has to be drawn into base.
    if (const int done = BeginDraw(target, client, line, base); done >= 0)
        return done;
    if (!base)
        return 0;
    m_XKind = GetDensityXKind(m_pView);
    m_YKind = GetDensityYKind(m_pView);
    // A logarithmic axis cannot start at 0 or below.
    if (m_XKind == kLogXKind && m_pXScale->from <= 0)
        m_pXScale->from = 1e-6;
    if (m_YKind == kLogYKind && m_pYScale->from <= 0)
        m_pYScale->from = 0.1;
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    {
        // The lock covers only the exchange of the transforms and is released before the longer
        // drawing. The y transform runs from plot.bottom to plot.top because pixel rows grow
        // downwards while larger values belong higher.
        PainterLockGuard guard(GetLock());
        if (!CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform,
                                 m_XKind, 1.0) ||
            !CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform,
                                 m_YKind, 1.0))
            return 0;
    }
    if (IsAborted())
        return 0;
    const int axes = DrawAxesAndGrid(base, client);
    if (IsAborted())
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // A table that cannot be loaded leaves the axes alone.
    density_draw::DrawClassBars(base, plot, line, m_pXTransform.get(), m_pYTransform.get(),
                                &style.penSignal.Get(), style.clrBackground, style.clrBackground, false);
    if (IsAborted())
        return 0;
    // The axes and bars went into the base image. An abort returns before this copy, so a
    // half-finished chart is not copied to the target.
    CopyBaseImage(target, client);
    return axes ? 1 : 0;
}

int CGraphDensity::DrawAxesAndGrid(Dc* dc, const RECT* client) {
    if (!dc || !client || !m_pView || !m_pXTransform || !m_pYTransform)
        return 0;
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    density_draw::CalculateDensityNotes(dc, m_pXScale, m_pYScale, m_pXTransform.get(), m_pYTransform.get(),
                                        m_XKind, m_YKind, xNotes, yNotes, GetArea());
    const int grid = GetGridType(m_pView);
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    // Grid type 4 draws both directions, 3 only the lines of the x notes, 2 only those of the y
    // notes; other values draw none. The grid comes before the axes so that the axis lines lie on
    // top.
    if (grid == 4 || grid == 3)
        DrawXGridLines(dc, plot, xNotes, &gridPen);
    if (grid == 4 || grid == 2)
        DrawYGridLines(dc, plot, yNotes, &gridPen);
    const QRect all = GetArea().GetRect();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    DrawXAxisWithLabels(dc, plot, xNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), GetArea().GetAxisXRect().height() > 3);
    DrawYAxisWithLabels(dc, plot, yNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), GetArea().GetAxisYRect().width() > 4);
    return 1;
}

int CGraphDensity::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    return dyn_line::DrawLineCaptions(this, dc, area, GetDensityProvider());
}

void CGraphDensity::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    if (!m_pXTransform || !m_pYTransform)
        return;
    const bool changed = PressAt(point, (flags & MK_CONTROL) || IsCtrlKeyDown()) != 0;
    if (changed && GetOwner())
        GetOwner()->TryRequestUpdate(5);
}

IProviderLine* CGraphDensity::GetCursorLine() const {
    return GetDensityProvider();
}

bool CGraphDensity::IsCursorDragged(IMovable*, CCursorDynamic* cursor) const {
    return cursor && cursor->GetHitState() && cursor->IsPressed();
}
