#include "platform/ReplaceFile.h"

#include "platform/FdIo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ReplaceFileContents(const QString& path, QByteArrayView bytes, mode_t mode) {
    const QByteArray native = QFile::encodeName(path);
    QByteArray temporary = native + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    UniqueFd file(fd);
    bool ok = ::fchmod(fd, mode) == 0 && WriteFully(fd, bytes) && ::fdatasync(fd) == 0;
    ok = file.Close() && ok;
    ok = ok && ::rename(temporary.constData(), native.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // The new name reaches the disk too; a file system that cannot sync a folder still has
    // the file written.
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace platform
