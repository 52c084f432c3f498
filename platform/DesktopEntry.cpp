#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

// Escapes of the format's string values.
QString EscapeValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The Exec value that starts path with no arguments.
QString DesktopEntryExecValue(const QString& path) {
    // Always quoted, so blanks and reserved characters need no case of their own; inside
    // the quotes ", `, $ and \ take a backslash, and % is the field-code escape.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return EscapeValue(quoted);
}

} // namespace

QString GetShortcutSuffix() {
    return QStringLiteral(".desktop");
}

bool WriteDesktopEntry(const QString& target, const QString& entryFile, const QString& description) {
    if (target.isEmpty() || entryFile.isEmpty())
        return false;
    const QFileInfo info(entryFile);
    if (!QDir().mkpath(info.absolutePath()))
        return false;

    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + EscapeValue(info.completeBaseName()) + u'\n';
    if (!description.isEmpty())
        text += QStringLiteral("Comment=") + EscapeValue(description) + u'\n';
    text += QStringLiteral("Exec=") + DesktopEntryExecValue(QFileInfo(target).absoluteFilePath()) + u'\n';
    text += QStringLiteral("Terminal=false\n");

    QSaveFile file(entryFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace platform
