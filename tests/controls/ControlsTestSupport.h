#pragma once

// Shared pieces of the controls' tests: the modal-window driver of the shell's tests and the
// saving of a window's picture beside the other tests' pictures.
#include "app/ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace controlstest {

// Grabs the widget and saves it as <name>.png in the artefact folder; answers the picture.
inline QImage SaveArtefact(QWidget* widget, const QString& name) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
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
