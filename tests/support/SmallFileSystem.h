// A small file system of its own under a folder, and a filler that takes its last byte: what a
// full disk looks like to the collector.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A tmpfs of the given size on the folder, for as long as the object lives.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Writes the file until the file system has no byte left; true when it is full.
inline bool FillUp(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == ENOSPC;
    static const QByteArray block(65536, 'x');
    bool full = false;
    for (int chunk = int(block.size()); chunk > 0 && !full;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(chunk));
        if (n < 0 && errno == ENOSPC)
            chunk /= 2; // the last few bytes too
        else if (n < 0)
            break;
        full = chunk == 0;
    }
    ::close(fd);
    return full || errno == ENOSPC;
}

} // namespace testsupport
