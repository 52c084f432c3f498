/*
 * Fills the whole widget at every repaint, whatever region the event names.
 */
#include "app/dbwindow/OnlineWnd.h"

#include <QPainter>
#include <QPalette>

void COnlineWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
