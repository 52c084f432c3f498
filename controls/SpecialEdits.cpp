#include "controls/SpecialEdits.h"

#include <QKeyEvent>
#include <QPainter>

void CEDitNoEnter::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        Wnd<QLineEdit>::keyPressEvent(event);
    }
}

RtfEdit::RtfEdit(QWidget* parent) : Wnd<QTextEdit>(parent) {
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(1, 1, 1, 1);
}

bool RtfEdit::event(QEvent* event) {
    // The scroll area's own paint event draws its frame; ours is the black line in the margins.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return true;
    }
    return Wnd<QTextEdit>::event(event);
}

void RtfEdit::focusInEvent(QFocusEvent*) {
    // No default handling: the caret never shows.
}
