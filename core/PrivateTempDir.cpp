#include "core/PrivateTempDir.h"

#include "core/FileUtils.h"
#include "platform/KnownFolders.h"

#include <QFile>

#include <cstdlib>
#include <sys/stat.h>

PrivateTempDir::PrivateTempDir(const QString& name) {
    QString base = platform::GetTempLocation();
    if (base.isEmpty())
        return;
    QString safeName = name;
    safeName.replace(u'/', u'_').replace(u'\\', u'_');
    QByteArray templ = QFile::encodeName(base + u'/' + safeName + QStringLiteral("XXXXXX"));
    if (::mkdtemp(templ.data()) == nullptr)
        return;
    // mkdtemp makes it 0700 already; say so explicitly so a strange umask can't matter.
    if (::chmod(templ.constData(), S_IRWXU) != 0) {
        DeletePathSilently(QFile::decodeName(templ));
        return;
    }
    path_ = QFile::decodeName(templ);
}

PrivateTempDir::~PrivateTempDir() {
    Remove();
}

QString PrivateTempDir::FilePath(const QString& fileName) const {
    return path_ + u'/' + fileName;
}

bool PrivateTempDir::Clear() {
    return IsValid() && DeleteFolderContents(path_);
}

bool PrivateTempDir::Remove() {
    if (!IsValid())
        return true;
    DeletePathSilently(path_);
    struct stat st {};
    if (::lstat(QFile::encodeName(path_).constData(), &st) == 0)
        return false;
    path_.clear();
    return true;
}
