#include "core/ProgramLog.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "platform/FdIo.h"
#include "platform/NamedLock.h"
#include "platform/Utf16Le.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace {

// Shared data: everyone reads, the owner writes.
constexpr mode_t kLogFileMode = 0644;

// The process's handle of the named lock; null while the log is off. Writers take a
// copy, so CloseLog never pulls the lock from under a line being written.
std::mutex g_handleMutex;
std::shared_ptr<platform::NamedLock> g_logLock;

std::shared_ptr<platform::NamedLock> LogLock() {
    std::lock_guard<std::mutex> guard(g_handleMutex);
    return g_logLock;
}

// Appending only: lines of other writers' handles land at the end as well.
int OpenForAppend(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                  kLogFileMode);
}

// Every writer of a log file appends under an exclusive flock of the file, which each open of
// it holds for itself, in any process (threads on one descriptor are kept apart by their
// writer): between a write that found no room for the whole line and its cut, no other
// writer's line can land behind it.
class AppendLock {
public:
    explicit AppendLock(int fd) : m_fd(fd) {
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        m_held = rc == 0;
    }
    ~AppendLock() {
        if (m_held)
            ::flock(m_fd, LOCK_UN);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    int m_fd;
    bool m_held = false;
};

bool FileSize(int fd, int64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    size = st.st_size;
    return true;
}

} // namespace

void InitLog() {
    std::lock_guard<std::mutex> guard(g_handleMutex);
    if (g_logLock)
        return;
    CreateFolderPath(GetLogFolder());
    g_logLock = platform::NamedLock::Create(QStringLiteral("Global\\OrvexLogMutex"));
}

void CloseLog() {
    std::lock_guard<std::mutex> guard(g_handleMutex);
    g_logLock.reset();
}

QString GetLogFilePath() {
    return GetLogFolder() + QStringLiteral("/Orvex.log");
}

void AppendToLogFile(const QString& line) {
    const std::shared_ptr<platform::NamedLock> lock = LogLock();
    if (!lock)
        return;
    // After the wait the line is written whether the lock came or not.
    const platform::NamedLockGuard held = lock->tryLock(kLogLockWaitMs);

    const QString path = GetLogFilePath();
    int fd = OpenForAppend(path);
    if (fd < 0)
        return;
    int64_t size = 0;
    QByteArray bytes;
    if (FileSize(fd, size) && size == 0)
        bytes = platform::kUtf16LeBom.toByteArray();
    // One write for the mark and the line keeps them together should the lock have
    // timed out.
    bytes += platform::ToUtf16Le(line);
    AppendLogBytes(fd, bytes);

    if (FileSize(fd, size) && size > kLogSizeLimit) {
        // The line just written goes with the old file.
        ::close(fd);
        QFile::remove(path);
        EnsureFileExists(path);
        fd = OpenForAppend(path);
        if (fd < 0)
            return;
        AppendLogBytes(fd, platform::kUtf16LeBom);
    }
    ::close(fd);
}

bool AppendLogBytes(int fd, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    const AppendLock held(fd);
    ssize_t n;
    do
        n = ::write(fd, bytes.data(), size_t(bytes.size()));
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    // After the write the offset is the end of what it wrote, appending or not.
    const off_t begin = ::lseek(fd, 0, SEEK_CUR) - n;
    if (platform::WriteFully(fd, bytes.sliced(n)))
        return true;
    // Cut back only while our bytes end the file: under the lock nobody else appended since,
    // but a writer without it (or a file system that refused the lock) may have, and what
    // others wrote is never cut. Only ever shorter, so no file grows with zeros.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (begin >= 0 && end > begin && ::fstat(fd, &st) == 0 && st.st_size == end)
        (void)!::ftruncate(fd, begin);
    return false;
}

QString FormatLogTimePrefix(const SYSTEMTIME& st) {
    return FormatString("%04d/%02d/%02d-%02d:%02d:%02d(%03d) - ", st.wYear, st.wMonth, st.wDay, st.wHour,
                        st.wMinute, st.wSecond, st.wMilliseconds);
}

QString CurrentLogTimePrefix() {
    SYSTEMTIME st;
    return FormatLogTimePrefix(GetLocalSystemTime(st));
}

void WriteLogText(QString text) {
    AppendToLogFile(CurrentLogTimePrefix() + text + QStringLiteral("\r\n"));
}
