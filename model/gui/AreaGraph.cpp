#include "model/gui/AreaGraph.h"

#include "settings/UserGlobalSettings.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The measured time text of a two-line time axis.
const QString kTimeSample = QStringLiteral("10.03.1876 12:00:00.000");

// A rectangle from its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}
int RightOf(const QRect& r) {
    return r.x() + r.width();
}
int BottomOf(const QRect& r) {
    return r.y() + r.height();
}
QRect Inset3(const QRect& r) {
    return Edges(r.x() + 3, r.y() + 3, RightOf(r) - 3, BottomOf(r) - 3);
}

} // namespace

namespace {

// The narrowest margins of a strip, in text heights: the top holds the captions; the band
// the time notes, or, shared, the lower half of the lowest value note.
constexpr double kStripTop = 0.75;
constexpr double kStripBand = 1.75;
constexpr double kSharedStripBand = 0.5;

} // namespace

int CAreaGraph::LeastStripHeight(int textHeight, bool ownTimeNotes) {
    const int band = int((ownTimeNotes ? kStripBand : kSharedStripBand) * textHeight);
    return int(kStripTop * textHeight) + band + 4 * textHeight;
}

int CAreaGraph::Layout(const QRect& rect, QPainter& painter, const QString& yLabelSample, bool timeAxis,
                       int axisCount, const QString& unitText, bool stackedStrip, bool sharedTimeAxis) {
    if (rect.isEmpty())
        return 0;
    m_bTimeNotesShared = false;
    axisCount = std::max(axisCount, 1);
    const int left = rect.x();
    const int top = rect.y();
    const int right = RightOf(rect);
    const int bottom = BottomOf(rect);
    m_rcAll = rect;

    const QFontMetrics fm = painter.fontMetrics();
    const int h = fm.height();
    const int plotRight = right - int(1.5 * h);
    const int blockWidth = axisCount * fm.horizontalAdvance(yLabelSample);
    const bool twoLineRoom =
        timeAxis && plotRight - (left + blockWidth) > 2.0 * 1.1 * fm.horizontalAdvance(kTimeSample);
    // The top margin and the x band, in text heights, from the roomiest down. A graph takes
    // the first; a strip of a stacked view the first that leaves it a plot of four text lines,
    // where the value notes find two places, else the first with a plot higher than two text
    // lines (its captions and two value notes), the last of them with a top margin that just
    // holds the captions and a band that just holds the time notes.
    struct Measures {
        double top;
        double band;
        bool twoLine;
    };
    const double topMargin = axisCount == 1 ? 1.5 : 2.5;
    std::vector<Measures> choices;
    if (twoLineRoom)
        choices.push_back({topMargin, 3.0, true});
    choices.push_back({topMargin, 2.0, false});
    if (stackedStrip)
        choices.push_back({kStripTop, kStripBand, false});
    if (stackedStrip && sharedTimeAxis)
        choices.push_back({kStripTop, kSharedStripBand, false});
    const Measures* chosen = &choices.front();
    if (stackedStrip) {
        chosen = nullptr;
        for (const int least : {4 * h, 2 * h + 1}) {
            for (const Measures& m : choices)
                if (rect.height() - int(m.top * h) - int(m.band * h) >= least) {
                    chosen = &m;
                    break;
                }
            if (chosen)
                break;
        }
    }
    const bool tooSmall = stackedStrip ? !chosen : rect.height() < g_UserGlobalSettings.GetMinGraphHeight();
    if (rect.width() < g_UserGlobalSettings.GetMinGraphWidth() || tooSmall) {
        m_rcGraph = Inset3(rect);
        m_rcAxisX = Edges(left, BottomOf(m_rcGraph) + 1, right, bottom);
        m_rcAxisY = Edges(left, top, m_rcGraph.x() + 1, bottom);
        m_rcGraphUnit = m_rcGraph;
        m_rcCorner = Edges(left, bottom, left, bottom);
        m_AxisColumns.clear();
        return 1;
    }

    m_bTwoLineTime = chosen->twoLine;
    m_bTimeNotesShared = chosen->band == kSharedStripBand;
    const int unitMargin = unitText.isEmpty() ? 0 : fm.horizontalAdvance(unitText) + 3 * fm.height();
    Arrange(rect, top + int(chosen->top * h), plotRight, blockWidth, int(chosen->band * h), unitMargin,
            axisCount);
    return 1;
}

int CAreaGraph::LayoutColumns(QPainter* painter, const QFont* font, const QRect& rect, int digits,
                              bool twoLine, bool title, int axisCount) {
    if (!painter || !font || rect.isEmpty() || axisCount < 1 || axisCount > 16)
        return 0;
    const QFontMetrics fm = painter->device() ? QFontMetrics(*font, painter->device()) : QFontMetrics(*font);
    const QString sample(std::max(digits, 3), u'0');
    const int rise = fm.ascent() - fm.descent();
    const int textHeight = fm.height();
    const int half = textHeight / 2;
    m_bTwoLineTime = twoLine;
    const int bandHeight = twoLine ? 2 * textHeight + half + int(0.8 * half) : textHeight + half;
    m_rcAll = rect;
    Arrange(rect, rect.y() + int((title ? 3.5 : 1.5) * rise), RightOf(rect) - int(1.5 * rise),
            axisCount * fm.horizontalAdvance(sample), bandHeight, 0, axisCount);
    return 1;
}

int CAreaGraph::LayoutPlain(const QRect& rect, bool inset) {
    if (rect.isEmpty())
        return 0;
    const int left = rect.x();
    const int bottom = BottomOf(rect);
    m_rcAll = rect;
    m_rcAxisY = Edges(left, rect.y(), left, bottom);
    m_rcAxisX = Edges(left, bottom, RightOf(rect), bottom);
    m_rcCorner = m_rcAxisX;
    m_rcGraph = inset ? Inset3(rect) : rect;
    m_AxisColumns.clear();
    return 1;
}

QRect CAreaGraph::GetAxisRect(int index, bool fromLeft) const {
    const int n = int(m_AxisColumns.size());
    if (index < 0 || index >= n)
        return m_rcAxisY;
    return m_AxisColumns[size_t(fromLeft ? n - 1 - index : index)];
}

void CAreaGraph::Arrange(const QRect& rect, int top, int right, int blockWidth, int bandHeight,
                         int unitMargin, int axisCount) {
    const int left = rect.x();
    const int bottom = BottomOf(rect);
    const int blockRight = left + blockWidth;
    const int bandTop = bottom - bandHeight;
    m_rcAxisY = Edges(left, top, blockRight, bandTop);
    m_rcAxisX = Edges(blockRight, bandTop, right - unitMargin, bottom);
    m_rcGraphUnit = Edges(blockRight, top, right, bandTop);
    int plotRight = right - unitMargin;
    if (plotRight - blockRight < unitMargin)
        plotRight = right;
    m_rcGraph = Edges(blockRight, top, plotRight, bandTop);
    m_rcCorner = Edges(left, bandTop, blockRight, bottom);

    // Column 0 at the right of the block; the last one takes what the division leaves.
    const int columnWidth = blockWidth / axisCount;
    m_AxisColumns.clear();
    for (int i = 0; i < axisCount; ++i) {
        const int columnRight = blockRight - i * columnWidth;
        const int columnLeft = i == axisCount - 1 ? left : columnRight - columnWidth;
        m_AxisColumns.push_back(Edges(columnLeft, top, columnRight, bandTop));
    }

    if (m_rcGraph.width() < blockWidth)
        Collapse(rect);
}

void CAreaGraph::Collapse(const QRect& rect) {
    const int left = rect.x();
    const int bottom = BottomOf(rect);
    m_rcAxisY = Edges(left, rect.y(), left, bottom);
    m_rcAxisX = Edges(left, bottom, RightOf(rect), bottom);
    m_rcCorner = m_rcAxisX;
    m_rcGraph = Inset3(rect);
    m_rcGraphUnit = m_rcGraph;
    m_AxisColumns.clear();
}
