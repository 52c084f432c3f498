/*
 * Paints a small curve preview from a list of points and two ranges, or a centred text when there
 * are no points. SetData and SetText replace the stored state and request a repaint with update();
 * the drawing itself happens later, in paintEvent. There DrawAxes has to run before DrawCurve,
 * because it lays out the plot area and builds the two transforms with which the curve is mapped
 * to pixels.
 */
#include "graphs/tools/PrevGraph.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/LogarithmTransform.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Spans at or below this count as none.
constexpr double kMinSpan = 2.2250738585072014e-307;

} // namespace

CPrevGraph::CPrevGraph(QWidget* parent) : Wnd<QWidget>(parent) {}

CPrevGraph::~CPrevGraph() = default;

bool CPrevGraph::SetData(const std::vector<std::pair<double, double>>& points, const CScale& xRange,
                         const CScale& yRange) {
    // The list is emptied before the argument is copied, so the points passed in must not be the
    // reference that GetPoints returns.
    m_Points.clear();
    m_XRange = CScale(0.0, 1.0);
    m_YRange = CScale(0.0, 1.0);
    // A NaN span is no span either.
    if (xRange.to - xRange.from > kMinSpan && yRange.to - yRange.from > kMinSpan) {
        // The ranges are taken as a pair: with x 5 to 5 and y 2 to 8 both stay 0 to 1, and the
        // points are still kept and drawn against that. With x 0 to 10 the y range 2 to 8 is
        // accepted and becomes 0 to 8, while -3 to 5 stays as it is.
        m_XRange = xRange;
        m_YRange = yRange;
        // The y axis of a positive curve starts at zero.
        if (m_YRange.from < m_YRange.to && m_YRange.from > 0.0)
            m_YRange.from = 0.0;
    }
    m_Points = points;
    m_Text.clear();
    update();
    return true;
}

void CPrevGraph::SetText(const QString& text) {
    m_Points.clear();
    m_Text = text;
    update();
}

void CPrevGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    const RECT client{0, 0, width(), height()};
    // The erase: the client less its last column and row.
    FillRectAlpha(&dc, RECT{client.left, client.top, client.right - 1, client.bottom - 1},
                  g_GraphStyleSet.clrCursorBarBg, 255);
    if (m_Points.empty()) {
        const QString text = m_Text.isEmpty() ? g_strCommon.NoData : m_Text;
        DrawTextCenteredAtPoint(&dc, POINT{client.right / 2, client.bottom / 2}, &g_GraphStyleSet.fntAxis,
                                g_GraphStyleSet.clrAxis, text);
        return;
    }
    DrawAxes(dc, client);
    DrawCurve(dc);
}

// Only the y range gets labels, at its two ends; the x axis is a bare line. The left margin
// depends on the label widths, which is why the layout and the transforms are made anew at each
// paint.
void CPrevGraph::DrawAxes(Dc& dc, const RECT& client) {
    const int digits = g_UserGlobalSettings.ValPrec;
    const QString minText = FormatValueText(m_YRange.from, digits);
    const QString maxText = FormatValueText(m_YRange.to, digits);
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize minSize, maxSize;
    MeasureTextExtent(&dc, &font, minText, minSize);
    MeasureTextExtent(&dc, &font, maxText, maxSize);
    // Half a text line plus one pixel serves as the unit of all margins and as the tick length.
    // For labels 14 high and at most 30 wide, k is 8 and x0 is 30 + 24 = 54: the ticks run from 46
    // to 54 and the labels are anchored at 38.
    const int k = minSize.height() / 2 + 1;
    const int x0 = client.left + std::max(minSize.width(), maxSize.width()) + 3 * k;
    const int t = client.top + k;
    const int b = client.bottom - k - 1;
    const int r = client.right - k;
    const COLORREF axis = g_GraphStyleSet.clrAxis;
    const CFont* axisFont = &g_GraphStyleSet.fntAxis;
    DrawLineWithColor(&dc, POINT{x0, t}, POINT{x0 - k, t}, axis);
    DrawTextBesidePoint(&dc, maxText, POINT{x0 - 2 * k, t}, true, axisFont, axis);
    DrawLineWithColor(&dc, POINT{x0, b}, POINT{x0 - k, b}, axis);
    DrawTextBesidePoint(&dc, minText, POINT{x0 - 2 * k, b}, true, axisFont, axis);
    DrawLineWithColor(&dc, POINT{r, b}, POINT{x0, b}, axis);
    DrawLineWithColor(&dc, POINT{x0, t}, POINT{x0, b}, axis);
    CreateAxisTransform(m_XRange.from, m_XRange.to, x0, r, m_XTransform, 1, 0.0);
    // Pixel rows grow downwards, so the lower end of the range is mapped to the bottom row b and
    // the upper end to t.
    CreateAxisTransform(m_YRange.from, m_YRange.to, b, t, m_YTransform, 1, 0.0);
}

void CPrevGraph::DrawCurve(Dc& dc) {
    if (!m_XTransform || !m_YTransform || m_Points.empty())
        return;
    QPainter& painter = dc.Painter();
    const QColor colour = platform::ui::ColorFromRef(g_GraphStyleSet.clrSignal);
    painter.save();
    painter.setPen(QPen(colour, 1));
    const auto map = [this](const std::pair<double, double>& p) {
        return POINT{RoundToInt(m_XTransform->Transform(p.first)),
                     RoundToInt(m_YTransform->Transform(p.second))};
    };
    POINT at = map(m_Points.front());
    dc.MoveTo(at.x, at.y);
    int column = at.x;
    // The rows covered so far in the current pixel column, and the row of its latest point, from
    // which the line to the next column must leave.
    int low = at.y, high = at.y, last = at.y;
    for (size_t i = 1; i < m_Points.size(); ++i) {
        at = map(m_Points[i]);
        // Only consecutive points are folded. Rows 40, 10 and 25 in one column give low 10, high
        // 40 and last 25: once a point of another column arrives, the pen goes from 10 to 40, back
        // to 25, and on to that point.
        if (at.x == column) {
            low = std::min(low, at.y);
            high = std::max(high, at.y);
            last = at.y;
            continue;
        }
        if (low != high) {
            // The column as one stroke, ending where its last point was.
            dc.MoveTo(column, low);
            dc.LineTo(column, high);
            dc.LineTo(column, last);
        }
        dc.LineTo(at.x, at.y);
        column = at.x;
        low = high = last = at.y;
    }
    dc.LineTo(at.x, at.y);
    // The end point gets a pixel of its own, so a list of a single point leaves a mark too.
    dc.SetPixel(at.x, at.y, colour);
    painter.restore();
}

CPrevGraph* CreatePreviewGraph(QWidget* parent, const RECT& rect) {
    auto* graph = new CPrevGraph;
    // The graph is constructed without a parent, so after a failed Create nothing else owns it and
    // it is deleted here.
    if (!graph->Create(parent, rect, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1)) {
        delete graph;
        return nullptr;
    }
    graph->setWindowTitle(QString());
    return graph;
}
