/*
 * Appends text lines to a log that another process can follow, flushing after each write. The
 * constructor and a full log both go through Create, which replaces the file; if that fails, no
 * file is open and later lines are dropped.
 */
#include "online/units/OdqDebugger.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CODQDebugger::CODQDebugger(const QString& path, int32_t limitMiB) : m_Path(path), m_LimitMiB(limitMiB) {
    Create();
}

CODQDebugger::~CODQDebugger() {
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CODQDebugger::IsOpen() const {
    std::lock_guard lock(m_Lock);
    return m_pFile != nullptr;
}

// Takes no lock itself: WriteLine calls it with m_Lock held, and a std::mutex must not be locked
// twice by one thread.
void CODQDebugger::Create() {
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_Size = 0;
    const QByteArray name = QFile::encodeName(m_Path);
    // A new file (not a link), readable by other processes.
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    ::fchmod(fd, 0644);
    m_pFile = ::fdopen(fd, "wb");
    if (!m_pFile) {
        ::close(fd);
        return;
    }
    static const unsigned char kBom[2] = {0xFF, 0xFE};
    if (std::fwrite(kBom, 1, 2, m_pFile) == 2)
        m_Size = 2;
    std::fflush(m_pFile);
}

void CODQDebugger::WriteLine(const QString& text) {
    std::lock_guard lock(m_Lock);
    if (!m_pFile)
        return;
    const QString line = text + QStringLiteral("\r\n");
    QByteArray bytes;
    bytes.reserve(line.size() * 2);
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // Low byte first, as the mark announces: U+0041 becomes 41 00.
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    m_Size += int64_t(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_pFile));
    std::fflush(m_pFile);
    // With a limit of 10 this is above 10485760 bytes; the line that crossed it goes with the old
    // file.
    if (m_Size > int64_t(m_LimitMiB) * 1048576)
        Create();
}
