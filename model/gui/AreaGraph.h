#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QFont;
class QPainter;

// The layout of a graph area: from the rectangle of a graph, the Y-axis block (one column
// per axis, column 0 the rightmost), the X-axis band, the plot with and without the margin
// of the unit text, and the corner left of the band and below the block. Every rectangle is
// computed on left, top, right and bottom with right and bottom exclusive, as QRect's x()
// plus width(); QRect::right() and bottom() are one less.
class CAreaGraph {
public:
    virtual ~CAreaGraph() = default;

    // The layout of the graph painters, measured with the painter's font (the graph font).
    // 0 for an empty rectangle, the previous layout kept; else 1. A strip of a stacked view is
    // not held to the minimum graph height: it keeps its axes, in narrower margins if need be,
    // as long as its plot stays higher than two text lines. A strip that shares the time axis
    // of the strip below it may take a band too low for time notes, which it leaves to that strip.
    int Layout(const QRect& rect, QPainter& painter, const QString& yLabelSample, bool timeAxis,
               int axisCount, const QString& unitText, bool stackedStrip = false,
               bool sharedTimeAxis = false);
    // The height of a strip whose plot holds four text lines in the narrowest margins, for the
    // text height, with the band of its own time notes or sharing those of the strip below.
    static int LeastStripHeight(int textHeight, bool ownTimeNotes);
    // The layout of the dashboard graphs, measured with the font given: axis columns wide
    // enough for the digits (at least 3), a taller band with the stored two-line flag and room
    // for a title. 0 without a painter or a font, for an empty rectangle and for an axis count
    // outside 1 to 16, the previous layout kept; else 1.
    int LayoutColumns(QPainter* painter, const QFont* font, const QRect& rect, int digits, bool twoLine,
                      bool title, int axisCount);
    // Everything collapsed onto the rectangle, for image painters: the plot is the rectangle
    // (inset by 3 with the flag), the plot with the unit margin is kept. 0 for an empty
    // rectangle, the previous layout kept; else 1.
    int LayoutPlain(const QRect& rect, bool inset);
    // The column of the axis, counted from the right-hand column, or from the left with the
    // flag; the whole Y-axis block for an index outside the columns.
    QRect GetAxisRect(int index, bool fromLeft) const;

    const QRect& GetRect() const { return m_rcAll; }
    const QRect& GetAxisYRect() const { return m_rcAxisY; }
    const QRect& GetAxisXRect() const { return m_rcAxisX; }
    const std::vector<QRect>& GetAxisColumns() const { return m_AxisColumns; }
    // The plot without the unit margin, and with it.
    const QRect& GetGraphRect() const { return m_rcGraph; }
    const QRect& GetGraphUnitRect() const { return m_rcGraphUnit; }
    const QRect& GetCornerRect() const { return m_rcCorner; }
    bool IsTwoLineTime() const { return m_bTwoLineTime; }
    // The strip's band is too low for time notes: the strip below draws those it shares.
    bool AreTimeNotesShared() const { return m_bTimeNotesShared; }

private:
    // The block, the band, both plots and the corner from the measures, then the columns;
    // collapses onto the rectangle when the plot ends up narrower than the block.
    void Arrange(const QRect& rect, int top, int right, int blockWidth, int bandHeight, int unitMargin,
                 int axisCount);
    // The collapsed layout: the block and the corner empty strips along the left and bottom
    // edges, both plots the rectangle inset by 3, no columns.
    void Collapse(const QRect& rect);

    QRect m_rcAll;
    QRect m_rcAxisY;
    QRect m_rcAxisX;
    std::vector<QRect> m_AxisColumns;
    QRect m_rcGraph;
    QRect m_rcGraphUnit;
    QRect m_rcCorner;
    bool m_bTwoLineTime = false;
    bool m_bTimeNotesShared = false;
};
