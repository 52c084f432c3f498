/*
 * Places two panes and a movable bar inside a common parent from one shared value, m_dRatio. A
 * drag turns the mouse position into a ratio through PointToRatio, and LayoutPanes turns the ratio
 * into three rectangles through GetPaneRects, so the two must agree on the axis. SetRatio,
 * SetSecondPane and the arrow button go through Relayout, which does nothing without a parent. The
 * button bar also keeps the last open ratio, to return to it after a collapse.
 */
#include "controls/SplitWnd.h"

#include "controls/ProgramCursors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr double kCollapsedBelow = 0.05;
constexpr double kReopenRatio = 0.33;
// The button bar reaches this far to each side of the split position, 14 pixels in all.
constexpr int kHalfButtonBar = 7;

void MovePane(QWidget* pane, const RECT& rect) {
    // A pane deleted elsewhere arrives as null, because the members are QPointers.
    if (!pane)
        return;
    // Near the parent's edges a rectangle can be inverted: at ratio 0 the first pane of a plain
    // bar ends at -2, and its width becomes 0.
    pane->setGeometry(rect.left, rect.top, std::max(0, rect.right - rect.left),
                      std::max(0, rect.bottom - rect.top));
    pane->update();
}

bool Inside(const RECT& rect, QPoint point) {
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top &&
           point.y() < rect.bottom;
}

} // namespace

CSplitWnd::CSplitWnd(QWidget* firstPane, QWidget* secondPane, double ratio)
    : m_dRatio(ratio), m_pFirstPane(firstPane), m_pSecondPane(secondPane) {
    // Moves must arrive without a pressed button too, so that the cursor changes on hovering.
    setMouseTracking(true);
}

void CSplitWnd::LayoutPanes(int width, int height) {
    const SplitPaneRects rects = GetPaneRects(width, height);
    MovePane(m_pFirstPane, rects.first);
    MovePane(this, rects.bar);
    MovePane(m_pSecondPane, rects.second);
}

void CSplitWnd::Relayout() {
    if (QWidget* parent = parentWidget())
        LayoutPanes(parent->width(), parent->height());
}

void CSplitWnd::SetRatio(double ratio) {
    m_dRatio = ratio;
    Relayout();
}

void CSplitWnd::SetSecondPane(QWidget* pane) {
    if (!pane)
        return;
    // The replaced pane is hidden, not deleted; passing the current pane again does not hide it.
    if (m_pSecondPane && m_pSecondPane != pane)
        m_pSecondPane->hide();
    m_pSecondPane = pane;
    pane->show();
    Relayout();
    pane->update();
}

void CSplitWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QApplication::palette().color(QPalette::Light));
    PaintDecoration(painter);
}

void CSplitWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press that the arrow button takes must not start a drag.
    if (OnBarPress(event->position().toPoint()))
        return;
    // Qt's implicit grab sends the moves to this bar until the release.
    m_nDragging = 1;
}

void CSplitWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    setCursor(ProgramCursor(GetSplitCursor(point)));
    QWidget* parent = parentWidget();
    if (!m_nDragging || !parent)
        return;
    // The bar moves during the drag, so the position is compared with the parent in global
    // coordinates.
    const QPoint global = mapToGlobal(point);
    const QRect parentRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    // Outside the parent the last ratio holds and the drag goes on. An empty parent contains no
    // point, so PointToRatio does not divide by zero here.
    if (!parentRect.contains(global))
        return;
    m_dRatio = PointToRatio(global, parentRect);
    LayoutPanes(parent->width(), parent->height());
}

void CSplitWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_nDragging = 0;
    QWidget::mouseReleaseEvent(event);
}

double CVSplitWnd::PointToRatio(QPoint globalPoint, const QRect& parentRect) const {
    return double(globalPoint.x() - parentRect.left()) / parentRect.width();
}

SplitPaneRects CVSplitWnd::GetPaneRects(int width, int height) const {
    // A width of 400 at ratio 0.25 gives s = 100: the first pane ends at 98, the bar covers 98 to
    // 102 and the second pane takes the rest.
    const double s = width * m_dRatio;
    const int before = int(s - 2);
    const int after = int(s + 2);
    return {{0, 0, before, height}, {before, 0, after, height}, {after, 0, width, height}};
}

int CVSplitWnd::GetSplitCursor(QPoint) const {
    return IDC_SPLIT_V;
}

double CHSplitWnd::PointToRatio(QPoint globalPoint, const QRect& parentRect) const {
    return double(globalPoint.y() - parentRect.top()) / parentRect.height();
}

SplitPaneRects CHSplitWnd::GetPaneRects(int width, int height) const {
    const double s = height * m_dRatio;
    const int before = int(s - 2);
    const int after = int(s + 2);
    return {{0, 0, width, before}, {0, before, width, after}, {0, after, width, height}};
}

int CHSplitWnd::GetSplitCursor(QPoint) const {
    return IDC_SPLIT_H;
}

SplitPaneRects CBtnVSplitWnd::GetPaneRects(int width, int height) const {
    const double s = width * m_dRatio;
    // The limits keep part of the bar within reach at the left edge: at ratio 0 it still covers 0
    // to 7.
    const int a = int(std::max(0.0, s - kHalfButtonBar));
    const int b = int(std::max(double(kHalfButtonBar), s + kHalfButtonBar));
    return {{0, 0, a, height}, {a, 0, b, height}, {b, 0, width, height}};
}

double CBtnVSplitWnd::RatioOfFirstPane(int paneWidth, int width) {
    // Half a pixel more, so that the truncation in GetPaneRects lands on the width.
    return width > 0 ? (paneWidth + kHalfButtonBar + 0.5) / width : 0.0;
}

RECT CBtnVSplitWnd::ArrowRect() const {
    const int mid = height() / 2;
    return {3, mid - 6, width() - 3, mid + 6};
}

int CBtnVSplitWnd::GetSplitCursor(QPoint point) const {
    // The arrow shows what a press would do: right reopens the pane, left collapses it.
    if (Inside(ArrowRect(), point))
        return m_dRatio < kCollapsedBelow ? IDC_ARROW_RIGHT : IDC_ARROW_LEFT;
    return IDC_SPLIT_V;
}

void CBtnVSplitWnd::PaintDecoration(QPainter& painter) {
    const double left = 0;
    const double right = width();
    const double mid = height() / 2;
    QPainterPath arrow;
    if (m_dRatio < kCollapsedBelow) {
        arrow.moveTo(left + 3, mid - 6);
        arrow.lineTo(left + 3, mid + 6);
        arrow.lineTo(right - 3, mid);
    } else {
        arrow.moveTo(right - 3, mid - 6);
        arrow.lineTo(right - 3, mid + 6);
        arrow.lineTo(left + 3, mid);
    }
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(arrow, QColor(0, 0, 0, 140));
}

double CBtnVSplitWnd::CollapsedRatio() const {
    // A parent not laid out yet has no width: the bar then simply sits at the left edge.
    const QWidget* parent = parentWidget();
    const int width = parent ? parent->width() : 0;
    // In a parent 700 wide this is 0.01, which puts the split position half a bar from the edge
    // and leaves the pane no width.
    return width > 0 ? double(kHalfButtonBar) / width : 0.0;
}

void CBtnVSplitWnd::CollapseFirstPane() {
    // If the ratio is already below kCollapsedBelow, that value is saved, and the next press on
    // the arrow opens at kReopenRatio.
    m_dSavedRatio = m_dRatio;
    m_dRatio = CollapsedRatio();
    Relayout();
}

bool CBtnVSplitWnd::OnBarPress(QPoint point) {
    if (!Inside(ArrowRect(), point))
        return false;
    if (m_dRatio > kCollapsedBelow) {
        m_dSavedRatio = m_dRatio;
        m_dRatio = CollapsedRatio();
    } else {
        m_dRatio = m_dSavedRatio;
        // The initial -1 or a saved ratio that is itself collapsed would not open the pane, so a
        // third of the width is used and remembered.
        if (m_dSavedRatio < kCollapsedBelow)
            m_dRatio = m_dSavedRatio = kReopenRatio;
    }
    Relayout();
    // Repaints the arrow in its new direction even if Relayout found no parent.
    update();
    return true;
}
