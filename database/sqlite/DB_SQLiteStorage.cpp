/*
 * Identifies a database file by device and inode, so a link and its target compare equal.
 */
#include "database/sqlite/DB_SQLite.h"

#include <QFileInfo>

#include <sys/stat.h>

QString DB_SQLite::GetStorageIdentity() {
    return StorageIdentityOfFile(GetFilePath());
}

QString DB_SQLite::StorageIdentityOfFile(const QString& path) {
    if (path.isEmpty())
        return QString();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("file:%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
    // When stat fails, as for a missing file, the absolute path serves, with symbolic links
    // unresolved.
    return QStringLiteral("path:") + QFileInfo(path).absoluteFilePath();
}
