/*
 * Computes rectangles for tiling, cascading and placing MDI children and applies the first two to
 * a frame. The rectangle functions use only sizes and counts, while MDITile and MDICascade collect
 * the visible children, restore maximised ones and set the geometry, matching rectangles to
 * children by position in the list.
 */
#include "platform/ui/MdiArrange.h"

#include "platform/ui/Mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// The children to arrange, top of the z-order first; maximised ones are restored.
QList<QMdiSubWindow*> ArrangedChildren(MdiFrame& frame) {
    QList<QMdiSubWindow*> children;
    const QList<QMdiSubWindow*> stacking = frame.GetMdiArea()->subWindowList(QMdiArea::StackingOrder);
    // Qt lists the stacking order from bottom to top, so it is walked backwards.
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        QMdiSubWindow* child = *it;
        if (!child->isVisible() || child->isMinimized())
            continue;
        // Restored before the caller sets a geometry, so that the rectangle applies to a normal
        // window.
        if (child->isMaximized())
            child->showNormal();
        children.append(child);
    }
    return children;
}

int CeilSqrt(int n) {
    // The loops correct the truncated root: 5 gives 2, and as 2 * 2 < 5 it becomes 3.
    int root = int(std::sqrt(double(n)));
    while (root * root < n)
        ++root;
    while (root > 1 && (root - 1) * (root - 1) >= n)
        --root;
    return root;
}

} // namespace

std::vector<QRect> MdiTileRects(const QSize& viewport, int count, int how) {
    std::vector<QRect> rects;
    if (count <= 0 || viewport.isEmpty())
        return rects;
    const bool vertical = how != MDITILE_HORIZONTAL;
    // Lines are columns when tiling vertically, rows otherwise.
    const int lines = count <= 3 ? count : CeilSqrt(count);
    const int along = vertical ? viewport.width() : viewport.height();
    const int across = vertical ? viewport.height() : viewport.width();
    const int base = count / lines;
    const int extra = count % lines;
    for (int line = 0; line < lines; ++line) {
        // The last lines take the remainder: 5 children make 3 lines holding 1, 2 and 2.
        const int inLine = base + (line >= lines - extra ? 1 : 0);
        // Multiplying before dividing leaves no gaps: 100 pixels in 3 lines split at 0, 33, 66 and
        // 100.
        const int from = along * line / lines;
        const int to = along * (line + 1) / lines;
        for (int k = 0; k < inLine; ++k) {
            const int start = across * k / inLine;
            const int end = across * (k + 1) / inLine;
            rects.push_back(vertical ? QRect(from, start, to - from, end - start)
                                     : QRect(start, from, end - start, to - from));
        }
    }
    return rects;
}

std::vector<QRect> MdiCascadeRects(const QSize& viewport, int count, int step) {
    std::vector<QRect> rects;
    if (count <= 0 || viewport.isEmpty())
        return rects;
    step = std::max(step, 1);
    const int width = std::max(viewport.width() - (count - 1) * step, viewport.width() / 2);
    const int height = std::max(viewport.height() - (count - 1) * step, viewport.height() / 2);
    const int room = std::min(viewport.width() - width, viewport.height() - height);
    // Offsets wrap when the room is used up. For 800 x 600, step 30 and 20 children, the size is
    // 400 x 300, the room 300 and the positions 11, so the twelfth child starts at 0 again.
    const int positions = room / step + 1;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % positions) * step;
        rects.emplace_back(offset, offset, width, height);
    }
    return rects;
}

QRect MdiDefaultChildRect(const QSize& viewport, int index, int step) {
    step = std::max(step, 1);
    // Height 600 and step 30 give 6 steps: offsets run from 0 to 180, and index 7 returns to 0.
    // The size shrinks by 180, so the last offset still fits.
    const int steps = std::max(viewport.height(), 0) / (3 * step);
    const int offset = step * (std::max(index, 0) % (steps + 1));
    const int shrink = steps * step;
    return QRect(offset, offset, std::max(viewport.width() - shrink, 1),
                 std::max(viewport.height() - shrink, 1));
}

void MDITile(MdiFrame& frame, int how) {
    const QList<QMdiSubWindow*> children = ArrangedChildren(frame);
    const std::vector<QRect> rects =
        MdiTileRects(frame.GetMdiArea()->viewport()->size(), int(children.size()), how);
    for (size_t i = 0; i < rects.size(); ++i)
        children[qsizetype(i)]->setGeometry(rects[i]);
}

void MDICascade(MdiFrame& frame) {
    QList<QMdiSubWindow*> children = ArrangedChildren(frame);
    if (children.isEmpty())
        return;
    // Placed from the bottom up: raising each child in turn keeps the stacking order, and the top
    // child ends frontmost with the largest index.
    std::reverse(children.begin(), children.end());
    const int step =
        children.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, children.front());
    const std::vector<QRect> rects =
        MdiCascadeRects(frame.GetMdiArea()->viewport()->size(), int(children.size()), step);
    for (size_t i = 0; i < rects.size(); ++i) {
        QMdiSubWindow* child = children[qsizetype(i)];
        child->setGeometry(rects[i]);
        child->raise();
    }
}

} // namespace platform::ui
