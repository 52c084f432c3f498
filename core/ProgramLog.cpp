#include "core/ProgramLog.h"

#include "core/FileUtils.h"
#include "core/LogFileThread.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "platform/FdIo.h"
#include "platform/FileLock.h"
#include "platform/LocalFile.h"
#include "platform/NamedLock.h"
#include "platform/Utf16Le.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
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

// The named lock taken for a line's work on the log's thread: the threads of this process take a
// mutex of their own, then the flock of the lock's file on one descriptor the process keeps open,
// so that a line costs no open of the lock's file. Other processes hold the file's flock as the
// named lock does.
std::timed_mutex g_lineMutex;
std::atomic<int> g_lockFileFd{-1};

class NamedLockHolding {
public:
    explicit NamedLockHolding(int waitMs)
        : m_until(platform::FileLockClock::now() + std::chrono::milliseconds(waitMs)),
          m_threads(g_lineMutex, m_until) {
        const int fd = g_lockFileFd.load();
        m_flocked = m_threads.owns_lock() && fd >= 0 &&
                    platform::LockWholeFile(fd, platform::FileLockKind::Exclusive, m_until) ==
                        platform::FileLockResult::Locked;
    }
    ~NamedLockHolding() {
        if (m_flocked)
            platform::UnlockWholeFile(g_lockFileFd.load());
    }
    NamedLockHolding(const NamedLockHolding&) = delete;
    NamedLockHolding& operator=(const NamedLockHolding&) = delete;

private:
    platform::FileLockClock::time_point m_until;
    std::unique_lock<std::timed_mutex> m_threads;
    bool m_flocked = false;
};

// GetLogFolder() + "/Orvex.log", which stays for the process.
const QString& LogFilePath() {
    static const QString path = GetLogFolder() + QStringLiteral("/Orvex.log");
    return path;
}

// The lines of Orvex.log this process left out. Never destroyed: a line held inside a file that
// stops answering may still end at the process's end.
LogLinesLeftOut& g_leftOut = *new LogLinesLeftOut;

// The file work of Orvex.log, one piece at a time: a file that stops taking lines holds this
// thread, never the threads that write lines. Never destroyed either, so that a line written at
// the process's end finds it.
LogFileThread& g_lines = *new LogFileThread;

// How often the path is compared with the open file while no writer kept it aside.
constexpr int64_t kPathCheckMs = 1000;

// Orvex.log as the log's thread opened it, touched by that thread and by a line written on its
// caller's thread while the thread runs nothing. Never destroyed, as the thread.
struct OpenLogFile {
    int fd = -1;
    // A regular file of a local disk: its writes end promptly.
    bool prompt = false;
    // A line of ours went into it: it has its mark.
    bool written = false;
    // A line written on its caller's thread took it over the size, and its keep did not run yet.
    bool keepDue = false;
    int64_t nextCheckMs = 0;
    uint64_t keepsSeen = 0;
};
OpenLogFile& g_open = *new OpenLogFile;
// The keeps of Orvex.log by every writer; mapped once, at the first InitLog that can.
std::atomic<std::atomic<uint64_t>*> g_keeps{nullptr};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

LogFileTarget OpenTarget(const QString& path) {
    return {g_open.fd,
            path,
            path.isEmpty() ? 0 : kLogSizeLimit + 1,
            &g_leftOut,
            &g_open.written,
            g_keeps.load(),
            &g_open.keepsSeen};
}

// On the log's thread: the line into the file the path names, opened when none is, its path
// checked under its lock; a file exactly at the limit is kept, the line that takes it over goes
// with the kept file.
void WriteLineOnThread(const QString& path, const QString& line) {
    OpenLogFile& open = g_open;
    if (open.fd < 0) {
        open.fd = OpenLogForAppend(path);
        if (open.fd < 0)
            return;
        open.written = false;
    }
    open.nextCheckMs = SteadyMs() + kPathCheckMs;
    AppendLogLine(OpenTarget(path), line);
    open.keepDue = false;
    // The path may name another file now.
    open.prompt = platform::IsPromptLocalFile(open.fd);
}

// On the caller's thread while the log's thread runs nothing: the line into the open file when
// that ends promptly and was checked; false, with nothing done, when the line needs the thread.
// keepDue is set when the line took the file over its size.
bool WriteLineHere(const QString& line, bool& keepDue) {
    OpenLogFile& open = g_open;
    std::atomic<uint64_t>* keeps = g_keeps.load();
    if (open.fd < 0 || !open.prompt || !open.written || open.keepDue || !keeps ||
        keeps->load(std::memory_order_acquire) != open.keepsSeen || SteadyMs() >= open.nextCheckMs)
        return false;
    const LogLineOutcome outcome = AppendLogLineTold(OpenTarget(QString()), line);
    if (outcome == LogLineOutcome::Moved)
        return false;
    // After an appending write the position is the end of the file: its size.
    if (outcome == LogLineOutcome::Written && ::lseek(open.fd, 0, SEEK_CUR) > kLogSizeLimit)
        open.keepDue = keepDue = true;
    return true;
}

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
    if (g_logLock && !g_keeps.load())
        g_keeps.store(MapLogKeepCount(g_logLock->filePath()));
    if (g_logLock && g_lockFileFd.load() < 0)
        g_lockFileFd.store(::open(QFile::encodeName(g_logLock->filePath()).constData(), O_RDWR | O_CLOEXEC));
}

void CloseLog() {
    {
        std::lock_guard<std::mutex> guard(g_handleMutex);
        if (!g_logLock)
            return;
        g_logLock.reset();
    }
    // On the log's thread: the lines left out go into the file, opened when none is, then it is
    // closed. The end's work waits for the file's lock until the end's bound and then tells on
    // standard error what the file did not take, so the wait for it has a line's time more; past
    // that the work is held inside the file, and what is left out is told here, the held line's
    // too.
    const QString path = GetLogFilePath();
    const LogFileThread::Outcome ended = g_lines.Run(
        [path] {
            OpenLogFile& open = g_open;
            if (g_leftOut.count.load(std::memory_order_relaxed) > 0) {
                if (open.fd < 0)
                    open.fd = OpenLogForAppend(path);
                EndLogFile(OpenTarget(path), path);
            }
            if (open.fd >= 0)
                ::close(open.fd);
            open = OpenLogFile();
        },
        LogEndWorkDeadline() + std::chrono::milliseconds(kLogLineWaitMs));
    if (ended != LogFileThread::Outcome::Done) {
        LeaveHeldLogLinesOut(g_leftOut);
        EndLogFile({-1, QString(), 0, &g_leftOut}, path);
    }
}

QString GetLogFilePath() {
    return LogFilePath();
}

void AppendToLogFile(const QString& line) {
    const std::shared_ptr<platform::NamedLock> lock = LogLock();
    if (!lock)
        return;
    const QString& path = LogFilePath();
    // A line into the file the log's thread opened and checked takes no named lock: every writer
    // appends under the file's own lock and every keep aside runs under the kept file's lock, which
    // a line written here finds raised the shared count of keeps (and then goes to the thread).
    bool keepDue = false;
    if (g_lines.RunHere([&line, &keepDue] { return WriteLineHere(line, keepDue); })) {
        if (keepDue) {
            // The line that took the file over went with it; the keep is the thread's, within the
            // line's wait (when it can't begin by then, the next line keeps the file).
            const NamedLockHolding held(kLogLockWaitMs);
            g_lines.Run([path] {
                if (g_open.keepDue && g_open.fd >= 0)
                    KeepLogFileIfFull(OpenTarget(path));
                g_open.keepDue = false;
                g_open.prompt = g_open.fd >= 0 && platform::IsPromptLocalFile(g_open.fd);
            });
        }
        return;
    }
    // After the wait the line is written whether the lock came or not: the file's own lock
    // keeps lines whole.
    const NamedLockHolding held(kLogLockWaitMs);
    const uint64_t job = LogLinesJob(g_leftOut);
    const LogFileThread::Outcome written = g_lines.Run([path, line, job] {
        WriteLineOnThread(path, line);
        LogLinesJobEnded(g_leftOut, job);
    });
    if (written == LogFileThread::Outcome::NotRun)
        LeaveLogLineOut(g_leftOut, line);
    else if (written == LogFileThread::Outcome::GoesOn)
        LogLinesJobGoesOn(g_leftOut, job, {line});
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
    if (n == bytes.size())
        return true;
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
void KeepAndStartAnew(const LogFileTarget& target) {
    const QByteArray native = QFile::encodeName(target.path);
    // The move replaces an older kept file in one step; when it can't be made the file goes,
    // so that the log stays within its size.
    if (::rename(native.constData(), QFile::encodeName(KeptLogPath(target.path)).constData()) != 0)
        ::unlink(native.constData());
    // Still under the kept file's lock: a writer that takes it next sees the count changed.
    if (target.keeps)
        target.keeps->fetch_add(1, std::memory_order_acq_rel);
    if (target.written)
        *target.written = false;
    if (ReopenAt(target.fd, target.path))
        StartLogFile(target.fd);
    if (target.keeps && target.keepsSeen)
        *target.keepsSeen = target.keeps->load(std::memory_order_acquire);
}

// The file's lock until the deadline, with fd pointed anew at the path first where that names
// another file (checked under the lock, which the writer that keeps a file aside holds while it
// does). False when fd could not be opened anew; held->busy() when the lock did not come.
bool LockTarget(const LogFileTarget& target, AppendLock::Clock::time_point deadline,
                std::optional<AppendLock>& held) {
    held.emplace(target.fd, deadline);
    if (target.path.isEmpty())
        return true;
    const QByteArray native = QFile::encodeName(target.path);
    for (int tries = 0; !held->busy() && tries < 3 && !PathNamesFile(native, target.fd); ++tries) {
        held.reset();
        if (target.written)
            *target.written = false;
        if (!ReopenAt(target.fd, target.path))
            return false;
        held.emplace(target.fd, deadline);
    }
    // Under the lock of the file the path names: no keep of it can be under way.
    if (!held->busy() && target.keeps && target.keepsSeen)
        *target.keepsSeen = target.keeps->load(std::memory_order_acquire);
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
        KeepAndStartAnew(target);
    }
    return written;
}

QString KeptText(const QString& line) {
    return line.size() > kLogLineKeptChars ? line.left(kLogLineKeptChars - 2) + QStringLiteral("\r\n") : line;
}

// With keptLock held.
void TrimKept(LogLinesLeftOut& out) {
    while (out.kept.size() > size_t(kLogLinesKeptForEnd))
        out.kept.pop_front();
}

void KeepLeftOut(LogLinesLeftOut& out, const QString& line) {
    std::lock_guard guard(out.keptLock);
    out.count.fetch_add(1, std::memory_order_relaxed);
    out.kept.emplace_back(++out.keptNumber, KeptText(line));
    TrimKept(out);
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
    return AppendLogLineTold(target, line) == LogLineOutcome::Written;
}

LogLineOutcome AppendLogLineTold(const LogFileTarget& target, const QString& line) {
    if (target.fd < 0)
        return LogLineOutcome::NotWritten;
    const auto now = AppendLock::Clock::now();
    const bool tryOnce =
        target.leftOut && MsOf(now) < target.leftOut->noWaitUntilMs.load(std::memory_order_relaxed);
    const auto deadline = tryOnce ? now : now + std::chrono::milliseconds(kLogFileLockWaitMs);
    std::optional<AppendLock> held;
    if (!LockTarget(target, deadline, held))
        return LogLineOutcome::NotWritten;
    if (held->busy()) {
        if (target.leftOut) {
            KeepLeftOut(*target.leftOut, line);
            target.leftOut->noWaitUntilMs.store(MsOf(AppendLock::Clock::now()) + kLogFileLockBusyMs,
                                                std::memory_order_relaxed);
        }
        return LogLineOutcome::NotWritten;
    }
    // Kept aside by a writer since this one checked the path: the line goes where the path points.
    if (target.path.isEmpty() && target.keeps && target.keepsSeen &&
        target.keeps->load(std::memory_order_acquire) != *target.keepsSeen)
        return LogLineOutcome::Moved;
    LogLinesLeftOutNow leftOut;
    if (target.leftOut) {
        target.leftOut->noWaitUntilMs.store(0, std::memory_order_relaxed);
        if (target.leftOut->count.load(std::memory_order_relaxed) > 0)
            leftOut = LogLinesLeftOutSoFar(*target.leftOut);
    }
    // One write for the mark, the count and the line keeps them together.
    const bool written =
        WriteLinesLocked(target, (leftOut.count > 0 ? LeftOutLine(leftOut.count) : QString()) + line);
    if (written && leftOut.count > 0)
        LogLinesLeftOutTold(*target.leftOut, leftOut);
    return written ? LogLineOutcome::Written : LogLineOutcome::NotWritten;
}

void KeepLogFileIfFull(const LogFileTarget& target) {
    std::optional<AppendLock> held;
    int64_t size = 0;
    if (target.fd >= 0 && target.keepAtBytes > 0 && !target.path.isEmpty() &&
        LockTarget(target, AppendLock::Clock::now() + std::chrono::milliseconds(kLogFileLockWaitMs), held) &&
        !held->busy() && FileSize(target.fd, size) && size >= target.keepAtBytes)
        KeepAndStartAnew(target);
}

std::atomic<uint64_t>* MapLogKeepCount(const QString& lockFilePath) {
    const QByteArray countPath = QFile::encodeName(lockFilePath + QStringLiteral(".rot"));
    platform::UniqueFd fd(::open(countPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return nullptr;
    if (st.st_size < off_t(sizeof(uint64_t)) && ::ftruncate(fd.get(), sizeof(uint64_t)) != 0)
        return nullptr;
    void* map = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    return map == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(map);
}

void UnmapLogKeepCount(std::atomic<uint64_t>* count) {
    if (count)
        ::munmap(static_cast<void*>(count), sizeof(uint64_t));
}

uint64_t LogLinesJob(LogLinesLeftOut& out) {
    return out.jobs.fetch_add(1, std::memory_order_relaxed) + 1;
}

void LogLinesJobEnded(LogLinesLeftOut& out, uint64_t job) {
    std::lock_guard guard(out.keptLock);
    out.endedJob = std::max(out.endedJob, job);
    if (out.heldJob == job) {
        out.heldJob = 0;
        out.held.clear();
    }
}

void LogLinesJobGoesOn(LogLinesLeftOut& out, uint64_t job, const QStringList& lines) {
    std::lock_guard guard(out.keptLock);
    // Jobs run in order: one that ended, or that a later one followed, is held no longer.
    if (out.endedJob >= job)
        return;
    out.heldJob = job;
    out.held = lines;
    out.heldAfter = out.keptNumber;
}

void LeaveHeldLogLinesOut(LogLinesLeftOut& out) {
    std::lock_guard guard(out.keptLock);
    // In their place: after the lines left out before their job, before those left out since.
    auto at = std::find_if(out.kept.begin(), out.kept.end(),
                           [&](const auto& kept) { return kept.first > out.heldAfter; });
    for (const QString& line : out.held) {
        at = std::next(out.kept.emplace(at, out.heldAfter, KeptText(line)));
        out.count.fetch_add(1, std::memory_order_relaxed);
    }
    TrimKept(out);
    out.held.clear();
    out.heldJob = 0;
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
