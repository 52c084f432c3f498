/*
 * Maps a cursor id either to one of Qt's stock shapes or to an arrow painted into a 32 x 32
 * pixmap. ProgramCursor makes the choice; the three painted ids go through InsertArrow or
 * SideArrow on first use and are then served from a map. SameCursor compares two cursors by their
 * appearance, going down to pixels only for painted ones.
 */
#include "controls/ProgramCursors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

// A 32 x 32 picture: black outline on a white fill, hot spot given by the caller.
QPixmap CursorCanvas() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void DrawOutlined(QPainter& painter, const QPainterPath& path) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}

QCursor InsertArrow() {
    QPixmap pixmap = CursorCanvas();
    QPainter painter(&pixmap);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(4, 11);
    arrow.lineTo(7, 17);
    arrow.lineTo(9, 16);
    arrow.lineTo(6, 10);
    arrow.lineTo(11, 10);
    arrow.closeSubpath();
    DrawOutlined(painter, arrow);
    // The insertion bar below the arrow.
    painter.fillRect(QRect(6, 20, 20, 3), Qt::black);
    // Painting has to end before the cursor takes the pixmap.
    painter.end();
    return QCursor(pixmap, 0, 0);
}

QCursor SideArrow(bool pointsLeft) {
    QPixmap pixmap = CursorCanvas();
    QPainter painter(&pixmap);
    QPainterPath arrow;
    arrow.moveTo(2, 15);
    arrow.lineTo(12, 5);
    arrow.lineTo(12, 11);
    arrow.lineTo(28, 11);
    arrow.lineTo(28, 19);
    arrow.lineTo(12, 19);
    arrow.lineTo(12, 25);
    arrow.closeSubpath();
    // The mirror maps x to 30 - x, so the tip drawn at x = 2 lands on 28, the hot spot used below.
    if (!pointsLeft)
        painter.setTransform(QTransform(-1, 0, 0, 1, 30, 0));
    DrawOutlined(painter, arrow);
    painter.end();
    return QCursor(pixmap, pointsLeft ? 2 : 28, 15);
}

} // namespace

QCursor ProgramCursor(int id) {
    static std::map<int, QCursor> drawn;
    switch (id) {
    // Qt names the shape after the direction of the drag, so a vertical bar takes the horizontal
    // one.
    case IDC_SPLIT_V:
        return QCursor(Qt::SplitHCursor);
    case IDC_SPLIT_H:
        return QCursor(Qt::SplitVCursor);
    case IDC_DRAG_COPY:
        return QCursor(Qt::DragCopyCursor);
    case IDC_DRAG_MOVE:
        return QCursor(Qt::DragMoveCursor);
    case IDC_DRAG_LINK:
        return QCursor(Qt::DragLinkCursor);
    case IDC_DRAG_NONE:
    case IDC_NO_DROP:
        return QCursor(Qt::ForbiddenCursor);
    case IDC_DRAG_INSERT:
    case IDC_ARROW_LEFT:
    case IDC_ARROW_RIGHT: {
        // Drawn once, so that every use shares one picture.
        auto it = drawn.find(id);
        if (it == drawn.end())
            it = drawn.emplace(id, id == IDC_DRAG_INSERT ? InsertArrow() : SideArrow(id == IDC_ARROW_LEFT))
                     .first;
        return it->second;
    }
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

bool SameCursor(const QCursor& a, const QCursor& b) {
    if (a.shape() != b.shape())
        return false;
    // Stock shapes are settled by the shape alone; every painted cursor reports BitmapCursor, so
    // picture and hot spot must decide.
    if (a.shape() != Qt::BitmapCursor)
        return true;
    return a.pixmap().toImage() == b.pixmap().toImage() && a.hotSpot() == b.hotSpot();
}
