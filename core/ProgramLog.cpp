#include "core/ProgramLog.h"

#include "core/FileUtils.h"
#include "core/LogFileThread.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "platform/FdIo.h"
#include "platform/FileLock.h"
#include "platform/NamedLock.h"
#include "platform/Utf16Le.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// The lines of Orvex.log this process left out. Never destroyed: a line held inside a file that
// stops answering may still end at the process's end.
LogLinesLeftOut& g_leftOut = *new LogLinesLeftOut;

// The file work of Orvex.log, one piece at a time: a file that stops taking lines holds this
// thread, never the threads that write lines. Never destroyed either, so that a line written at
// the process's end finds it.
LogFileThread& g_lines = *new LogFileThread;

// Every writer of a log file appends under an exclusive flock of the file, which each open of
// it holds for itself, in any process (threads on one descriptor are kept apart by their
// writer): between a write that found no room for the whole line and its cut, no other
// writer's line can land behind it. The lock is polled, never waited for without a bound: a
// reader or writer that keeps it long costs a line, not the writer's time.
class AppendLock {
public:
    using Clock = platform::FileLockClock;

    AppendLock(int fd, Clock::time_point deadline) : m_fd(fd) {
        switch (platform::LockWholeFile(fd, platform::FileLockKind::Exclusive, deadline)) {
        case platform::FileLockResult::Locked:
            m_held = true;
            break;
        case platform::FileLockResult::Busy:
            m_busy = true;
            break;
        case platform::FileLockResult::Unavailable:
            // A file system without flock: written without it, as before there was one.
            break;
        }
    }
    explicit AppendLock(int fd)
        : AppendLock(fd, Clock::now() + std::chrono::milliseconds(kLogFileLockWaitMs)) {}
    ~AppendLock() {
        if (m_held)
            platform::UnlockWholeFile(m_fd);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

    // Someone else kept it past the wait.
    bool busy() const { return m_busy; }

private:
    int m_fd;
    bool m_held = false;
    bool m_busy = false;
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
    // On the log's thread too: the folder may be on a mount that stops answering.
    g_lines.Run([folder = GetLogFolder()] { CreateFolderPath(folder); });
    g_logLock = platform::NamedLock::Create(QStringLiteral("Global\\OrvexLogMutex"));
}

void CloseLog() {
    {
        std::lock_guard<std::mutex> guard(g_handleMutex);
        if (!g_logLock)
            return;
        g_logLock.reset();
    }
    if (g_leftOut.count.load(std::memory_order_relaxed) <= 0)
        return;
    // The file is opened for each line; at the end too, on the log's thread. The end's work waits
    // for the file's lock until the end's bound and then tells on standard error what the file did
    // not take, so the wait for it has a line's time more; past that the work is held inside the
    // file, and what is left out is told here.
    const QString path = GetLogFilePath();
    const LogFileThread::Outcome ended = g_lines.Run(
        [path] {
            const int fd = OpenLogForAppend(path);
            EndLogFile({fd, path, kLogSizeLimit + 1, &g_leftOut}, path);
            if (fd >= 0)
                ::close(fd);
        },
        LogEndWorkDeadline() + std::chrono::milliseconds(kLogLineWaitMs));
    if (ended != LogFileThread::Outcome::Done)
        EndLogFile({-1, QString(), 0, &g_leftOut}, path);
}

QString GetLogFilePath() {
    return GetLogFolder() + QStringLiteral("/Orvex.log");
}

void AppendToLogFile(const QString& line) {
    const std::shared_ptr<platform::NamedLock> lock = LogLock();
    if (!lock)
        return;
    // After the wait the line is written whether the lock came or not: the file's own lock
    // keeps lines whole.
    const platform::NamedLockGuard held = lock->tryLock(kLogLockWaitMs);

    const QString path = GetLogFilePath();
    const LogFileThread::Outcome written = g_lines.Run([path, line] {
        const int fd = OpenLogForAppend(path);
        if (fd < 0)
            return;
        // A file exactly at the limit is kept; the line that takes it over goes with the kept file.
        AppendLogLine({fd, path, kLogSizeLimit + 1, &g_leftOut}, line);
        ::close(fd);
    });
    if (written == LogFileThread::Outcome::NotRun)
        LeaveLogLineOut(g_leftOut, line);
}

int OpenLogForAppend(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    struct stat st {};
    // A new file gets its mode whatever the umask.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & 0777) != kLogFileMode)
        ::fchmod(fd, kLogFileMode);
    return fd;
}

QString KeptLogPath(const QString& path) {
    return path + QStringLiteral(".1");
}

namespace {

// Writes the whole piece with the file's lock held by the caller.
bool WriteWholeLocked(int fd, QByteArrayView bytes) {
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

int64_t MsOf(AppendLock::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// Whether the path still names the file open at fd.
bool PathNamesFile(const QByteArray& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// Points fd (same number) at the file the path names, creating it when missing.
bool ReopenAt(int fd, const QString& path) {
    const int fresh = OpenLogForAppend(path);
    if (fresh < 0)
        return false;
    const bool moved = ::dup3(fresh, fd, O_CLOEXEC) == fd;
    ::close(fresh);
    return moved;
}

// With the lock of the full file held: keeps it aside and starts the path anew. A writer that
// still has the kept file open notices at its next line, under the kept file's lock.
void KeepAndStartAnew(int fd, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // The move replaces an older kept file in one step; when it can't be made the file goes,
    // so that the log stays within its size.
    if (::rename(native.constData(), QFile::encodeName(KeptLogPath(path)).constData()) != 0)
        ::unlink(native.constData());
    if (ReopenAt(fd, path))
        StartLogFile(fd);
}

// The file's lock until the deadline, with fd pointed anew at the path first where that names
// another file (checked under the lock, which the writer that keeps a file aside holds while it
// does). False when fd could not be opened anew; held->busy() when the lock did not come.
bool LockTarget(const LogFileTarget& target, AppendLock::Clock::time_point deadline,
                std::optional<AppendLock>& held) {
    const QByteArray native = QFile::encodeName(target.path);
    held.emplace(target.fd, deadline);
    for (int tries = 0;
         !held->busy() && !target.path.isEmpty() && tries < 3 && !PathNamesFile(native, target.fd); ++tries) {
        held.reset();
        if (target.written)
            *target.written = false;
        if (!ReopenAt(target.fd, target.path))
            return false;
        held.emplace(target.fd, deadline);
    }
    return true;
}

// With the lock held: the mark first while the file is empty, then the lines, in one write;
// then the file kept aside when it reached its size.
bool WriteLinesLocked(const LogFileTarget& target, const QString& lines) {
    int64_t size = 0;
    QByteArray bytes;
    if (!(target.written && *target.written) && FileSize(target.fd, size) && size == 0)
        bytes = platform::kUtf16LeBom.toByteArray();
    bytes += platform::ToUtf16Le(lines);
    const bool written = WriteWholeLocked(target.fd, bytes);
    if (written && target.written)
        *target.written = true;
    if (target.keepAtBytes > 0 && !target.path.isEmpty() && FileSize(target.fd, size) &&
        size >= target.keepAtBytes) {
        if (target.written)
            *target.written = false;
        KeepAndStartAnew(target.fd, target.path);
    }
    return written;
}

void KeepLeftOut(LogLinesLeftOut& out, const QString& line) {
    std::lock_guard guard(out.keptLock);
    out.count.fetch_add(1, std::memory_order_relaxed);
    QString kept = line;
    if (kept.size() > kLogLineKeptChars)
        kept = kept.left(kLogLineKeptChars - 2) + QStringLiteral("\r\n");
    out.kept.emplace_back(++out.keptNumber, std::move(kept));
    if (out.kept.size() > size_t(kLogLinesKeptForEnd))
        out.kept.pop_front();
}

QString LeftOutLine(int64_t count) {
    return CurrentLogTimePrefix() + LogLinesLeftOutText(count) + QStringLiteral("\r\n");
}

// The end's bound, shared by every log of the process.
std::atomic<int64_t> g_endDeadlineMs{0};

} // namespace

void LeaveLogLineOut(LogLinesLeftOut& out, const QString& line) {
    KeepLeftOut(out, line);
}

LogLinesLeftOutNow LogLinesLeftOutSoFar(LogLinesLeftOut& out, bool withLines) {
    std::lock_guard guard(out.keptLock);
    LogLinesLeftOutNow now;
    now.count = out.count.load(std::memory_order_relaxed);
    now.lastKept = out.keptNumber;
    if (withLines) {
        for (const auto& [number, line] : out.kept) {
            now.lines += line;
            ++now.kept;
        }
        now.kept = std::min(now.kept, now.count);
    }
    return now;
}

void LogLinesLeftOutTold(LogLinesLeftOut& out, const LogLinesLeftOutNow& told) {
    std::lock_guard guard(out.keptLock);
    out.count.fetch_sub(told.count, std::memory_order_relaxed);
    while (!out.kept.empty() && out.kept.front().first <= told.lastKept)
        out.kept.pop_front();
}

QString LogLinesLeftOutText(int64_t count) {
    return QString::number(count) + QStringLiteral(" log lines left out");
}

std::chrono::steady_clock::time_point LogEndDeadline() {
    int64_t deadline = g_endDeadlineMs.load();
    if (deadline == 0) {
        const int64_t mine = MsOf(AppendLock::Clock::now()) + kLogEndWaitMs;
        deadline = g_endDeadlineMs.compare_exchange_strong(deadline, mine) ? mine : deadline;
    }
    return AppendLock::Clock::time_point(std::chrono::milliseconds(deadline));
}

bool AppendLogLine(const LogFileTarget& target, const QString& line) {
    if (target.fd < 0)
        return false;
    const auto now = AppendLock::Clock::now();
    const bool tryOnce =
        target.leftOut && MsOf(now) < target.leftOut->noWaitUntilMs.load(std::memory_order_relaxed);
    const auto deadline = tryOnce ? now : now + std::chrono::milliseconds(kLogFileLockWaitMs);
    std::optional<AppendLock> held;
    if (!LockTarget(target, deadline, held))
        return false;
    if (held->busy()) {
        if (target.leftOut) {
            KeepLeftOut(*target.leftOut, line);
            target.leftOut->noWaitUntilMs.store(MsOf(AppendLock::Clock::now()) + kLogFileLockBusyMs,
                                                std::memory_order_relaxed);
        }
        return false;
    }
    LogLinesLeftOutNow leftOut;
    if (target.leftOut) {
        target.leftOut->noWaitUntilMs.store(0, std::memory_order_relaxed);
        leftOut = LogLinesLeftOutSoFar(*target.leftOut);
    }
    // One write for the mark, the count and the line keeps them together.
    const bool written =
        WriteLinesLocked(target, (leftOut.count > 0 ? LeftOutLine(leftOut.count) : QString()) + line);
    if (written && leftOut.count > 0)
        LogLinesLeftOutTold(*target.leftOut, leftOut);
    return written;
}

bool EndLogFile(const LogFileTarget& target, const QString& name) {
    if (!target.leftOut)
        return true;
    LogLinesLeftOut& out = *target.leftOut;
    const LogLinesLeftOutNow leftOut = LogLinesLeftOutSoFar(out, true);
    if (leftOut.count <= 0)
        return true;
    bool written = false;
    std::optional<AppendLock> held;
    if (target.fd >= 0 && LockTarget(target, LogEndDeadline(), held) && !held->busy())
        written = WriteLinesLocked(
            target, (leftOut.count > leftOut.kept ? LeftOutLine(leftOut.count - leftOut.kept) : QString()) +
                        leftOut.lines);
    held.reset();
    if (!written) {
        // Standard error takes plain text: UTF-8, one line end.
        QString told = QStringLiteral("%1: %2 log lines could not be written").arg(name).arg(leftOut.count);
        told += leftOut.kept < leftOut.count ? QStringLiteral(", the last %1:\n").arg(leftOut.kept)
                                             : QStringLiteral(":\n");
        told += QString(leftOut.lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        WriteStandardError(told.toStdString());
    }
    LogLinesLeftOutTold(out, leftOut);
    return written;
}

void StartLogFile(int fd) {
    const AppendLock held(fd);
    int64_t size = 0;
    if (!held.busy() && FileSize(fd, size) && size == 0)
        WriteWholeLocked(fd, platform::kUtf16LeBom);
}

bool AppendLogBytes(int fd, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    const AppendLock held(fd);
    return !held.busy() && WriteWholeLocked(fd, bytes);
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
