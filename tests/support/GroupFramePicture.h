#pragma once

// A group box's frame as a window's picture shows it, read from the pixels, and the check that
// the group's first control lies inside it, clear of the frame's top line.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace grouptest {

// The frame's outline in the window's coordinates: its top and bottom rows read down and up the
// column just left of the box's right corner, its left and right columns along the row between
// them, each the first pixel off the background found beside the box's top right corner.
inline QRect FrameInPicture(const QImage& picture, QWidget* window, const QGroupBox* box) {
    const QRect area(box->mapTo(window, QPoint(0, 0)), box->size());
    const int background = qGray(picture.pixel(area.right(), area.top()));
    auto outline = [&](int x, int y) { return std::abs(qGray(picture.pixel(x, y)) - background) > 12; };
    // The first outline pixel from (x, y) on in steps of (dx, dy), or the box's edge.
    auto reach = [&](int x, int y, int dx, int dy) {
        while (area.contains(x + dx, y + dy) && !outline(x, y)) {
            x += dx;
            y += dy;
        }
        return QPoint(x, y);
    };
    const int column = area.right() - 8;
    const int top = reach(column, area.top(), 0, 1).y();
    const int bottom = reach(column, area.bottom(), 0, -1).y();
    const int row = (top + bottom) / 2;
    const int left = reach(area.left(), row, 1, 0).x();
    const int right = reach(area.right(), row, -1, 0).x();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The group's first control: of the shown controls beside the box that lie over it (inside its
// width, their top inside its height), the topmost, the leftmost of a row.
inline QWidget* FirstControl(const QGroupBox* box) {
    const QRect area = box->geometry();
    QWidget* first = nullptr;
    for (QWidget* control : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect place = control->geometry();
        if (control == box || control->isHidden() || control->isWindow() ||
            qobject_cast<QGroupBox*>(control) || place.left() < area.left() || place.right() > area.right() ||
            place.top() < area.top() || place.top() > area.bottom())
            continue;
        if (!first || place.top() < first->y() || (place.top() == first->y() && place.left() < first->x()))
            first = control;
    }
    return first;
}

// The group's first control lies inside the frame the picture shows, below its top line and the
// shade the style draws under that line.
inline void ExpectFirstControlInsideFrame(const QImage& picture, QWidget* window, const QGroupBox* box) {
    SCOPED_TRACE("group " + box->objectName().toStdString() + " \"" + box->title().toStdString() + "\"");
    const QRect frame = FrameInPicture(picture, window, box);
    ASSERT_GT(frame.height(), 2) << "no frame in the picture";
    QWidget* first = FirstControl(box);
    ASSERT_NE(first, nullptr);
    const QRect control(first->mapTo(window, QPoint(0, 0)), first->size());
    EXPECT_GT(control.top(), frame.top() + 1) << "control " << first->objectName().toStdString();
    EXPECT_LT(control.bottom(), frame.bottom()) << "control " << first->objectName().toStdString();
    EXPECT_GT(control.left(), frame.left()) << "control " << first->objectName().toStdString();
    EXPECT_LT(control.right(), frame.right()) << "control " << first->objectName().toStdString();
}

} // namespace grouptest
