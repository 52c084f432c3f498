#pragma once

// Shared pieces of the controls' tests: the modal-window driver of the shell's tests and the
// saving of a window's picture beside the other tests' pictures.
#include "app/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace controlstest {

// Grabs the widget and saves it as <name>.png in the artefact folder; answers the picture.
inline QImage SaveArtefact(QWidget* widget, const QString& name) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
}

// The darkest grey in the control's rectangle of the dialog's picture; a check box only its
// indicator.
inline int Darkest(const QImage& picture, QWidget* modal, QWidget* control) {
    QRect area(control->mapTo(modal, QPoint(0, 0)), control->size());
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        area = control->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        area.translate(control->mapTo(modal, QPoint(0, 0)));
    }
    int darkest = 255;
    for (int y = area.top() + 2; y < area.bottom() - 1; ++y)
        for (int x = area.left() + 2; x < area.right() - 1; ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

// Runs the action on the popup menu once it is up, while the menu's own loop runs. The poll
// ends itself once it ran; a test whose menu may never show deletes it.
inline QPointer<QTimer> WhenPopupMenu(std::function<void(QMenu*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(menu);
    });
    poll->start(5);
    return poll;
}

} // namespace controlstest
