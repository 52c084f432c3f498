/*
 * Names the folders from QStandardPaths, the environment and fixed paths, without checking here
 * whether they exist.
 */
#include "platform/KnownFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

QString Writable(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString GetCommonAppDataLocation() {
    return Writable(QStandardPaths::GenericDataLocation);
}

QString GetDocumentsLocation() {
    return Writable(QStandardPaths::DocumentsLocation);
}

QString GetUserAppDataLocation() {
    return Writable(QStandardPaths::GenericConfigLocation);
}

QString GetAutostartLocation() {
    const QString config = GetUserAppDataLocation();
    // An empty config folder must stay empty; with the suffix it would turn into "/autostart" in
    // the root.
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

QString GetCommonAutostartLocation() {
    // Only absolute entries count, as the XDG base-directory rules say.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // For "conf:/a/xdg/:/b" the relative "conf" is passed over and the answer is
    // "/a/xdg/autostart"; cleanPath drops the trailing slash.
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir) + QStringLiteral("/autostart");
    }
    return QStringLiteral("/etc/xdg/autostart");
}

QString GetProgramFilesLocation() {
    return QStringLiteral("/opt");
}

QString GetTempLocation() {
    return QDir::cleanPath(QDir::tempPath());
}

} // namespace platform
