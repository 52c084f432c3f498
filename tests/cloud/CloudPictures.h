#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace cloudtest {

// A plain picture as the database stores pictures.
inline QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace cloudtest
