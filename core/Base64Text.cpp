#include "core/Base64Text.h"

#include <QByteArray>

QString TextToBase64Utf8(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString Base64Utf8ToText(const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    return QString::fromUtf8(*decoded);
}
