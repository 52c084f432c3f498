#pragma once

// Shared pieces of the controls' tests: the modal-window driver of the shell's tests and the
// saving of a window's picture beside the other tests' pictures.
#include "app/ModalDriver.h"

#include <QDir>
#include <QString>
#include <QWidget>

namespace controlstest {

// Grabs the widget and saves it as <name>.png in the artefact folder; answers the picture.
inline QImage SaveArtefact(QWidget* widget, const QString& name) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
}

} // namespace controlstest
