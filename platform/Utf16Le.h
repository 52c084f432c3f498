#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtEndian>

namespace platform {

// UTF-16LE is how the Windows programs store "Unicode" text files, whatever the byte
// order of this machine.

// The mark that begins such a file.
inline constexpr QByteArrayView kUtf16LeBom("\xFF\xFE", 2);

// The text's code units as little-endian bytes, without a mark.
inline QByteArray ToUtf16Le(QStringView text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<uint16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// The text held by little-endian bytes; an odd last byte is dropped.
inline QString FromUtf16Le(const char* data, qsizetype bytes) {
    QString text(bytes / 2, Qt::Uninitialized);
    qFromLittleEndian<uint16_t>(data, bytes / 2, text.data());
    return text;
}

} // namespace platform
