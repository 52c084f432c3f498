#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// A grab of the widget as an RGB image, also saved in the artefact folder under the name.
inline QImage GrabAndSave(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
    return image;
}
