#include "collector/CollectorLog.h"

#include "collector/CollectorStatus.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/FdIo.h"
#include "platform/LocalFile.h"
#include "platform/NamedLock.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CDbErrorLogger g_MainLog;
CDbErrorLogger g_DbLog;

namespace {

constexpr mode_t kLogFileMode = 0644;

std::atomic<int> g_logEndExitCode{0};

} // namespace

void SetLogEndExitCode(int code) {
    g_logEndExitCode.store(code);
}

CDbErrorLogger::~CDbErrorLogger() {
    const LogFileThread::Outcome ended = m_Lines.Run(
        [this] {
            EndLogFile({m_Fd, QString(), 0, &m_LeftOut, &m_Written}, m_Path);
            CloseLocked();
            UnmapRotationCount();
        },
        LogEndWorkDeadline());
    if (ended == LogFileThread::Outcome::Done)
        return;
    // The writer's thread is stuck in a line (a write that does not return) and still uses the
    // open file, the path and the rotation count: nothing of them is freed under it.
    const QString path = GetLogFile();
    EndLogFile({-1, QString(), 0, &m_LeftOut}, path);
    const QString told =
        QStringLiteral("Stornet: log %1: a line under way did not end within the end's bound - the "
                       "program ends without it")
            .arg(path);
    WriteStandardError(told.toStdString() + '\n');
    std::fflush(stdout);
    std::_Exit(g_logEndExitCode.load());
}

void CDbErrorLogger::EndLog() {
    // Waited for within the end's bound only: the writer's thread may be held inside a line. The
    // lines left out are then told on standard error without the file.
    const LogFileThread::Outcome ended = m_Lines.Run(
        [this] {
            EndLogFile({m_Fd, QString(), 0, &m_LeftOut, &m_Written}, m_Path);
        },
        LogEndWorkDeadline());
    if (ended != LogFileThread::Outcome::Done)
        EndLogFile({-1, QString(), 0, &m_LeftOut}, GetLogFile());
}

QString CDbErrorLogger::BackupPath(const QString& logPath) {
    return logPath + QStringLiteral(".bkp");
}

QString CDbErrorLogger::GetLogFile() const {
    std::lock_guard guard(m_ShownLock);
    return m_ShownPath;
}

bool CDbErrorLogger::IsOpen() const {
    return m_Open.load();
}

void CDbErrorLogger::SetLogFile(const QString& path) {
    // Every writer of a file names its lock after the same absolute path.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    {
        std::lock_guard guard(m_ShownLock);
        m_ShownPath = absolute;
    }
    m_Lines.Run([this, absolute] { SetLogFileLocked(absolute); });
}

void CDbErrorLogger::SetLogFileLocked(const QString& path) {
    CloseLocked();
    UnmapRotationCount();
    m_Path = path;
    m_NativePath = QFile::encodeName(m_Path);
    m_pFileLock = m_Path.isEmpty() ? nullptr : platform::NamedLock::Create(m_Path);
    if (m_Path.isEmpty())
        return;
    MapRotationCount();
    OpenLocked();
}

void CDbErrorLogger::OutputText(const QString& text) {
    OutputText(text, {});
}

void CDbErrorLogger::OutputText(const QString& text, const std::function<void()>& meanwhile) {
    const QString line = text + QStringLiteral("\r\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLogLineWaitMs);
    bool rotate = false;
    const LogFileThread::Outcome written =
        m_Lines.Run([this, line] { WriteLocked(line); }, deadline, meanwhile,
                    [this, &line, &rotate] { return WriteHere(line, rotate); });
    if (written == LogFileThread::Outcome::NotRun)
        LeaveLogLineOut(m_LeftOut, line);
    else if (rotate)
        // The line that took the file to its limit stays in it; the rotation is the thread's, within
        // the line's wait (when it can't begin by then, the next line rotates).
        m_Lines.Run(
            [this] {
                if (m_RotateDue && m_Fd >= 0)
                    RotateLocked();
            },
            deadline);
}

bool CDbErrorLogger::WriteHere(const QString& line, bool& rotate) {
    // Only into the file the writer's thread opened, checked and began, while it is a regular file
    // of a local disk, its path's check not yet due and no rotation pending: everything else (the
    // check, the reopen, the rotation, a new file's mark) may not end and is the thread's.
    if (m_Fd < 0 || !m_Prompt || !m_Written || m_RotateDue || !m_pRotations ||
        m_pRotations->load(std::memory_order_acquire) != m_SeenRotations || SteadyMs() >= m_NextPathCheckMs)
        return false;
    // Whole or not at all, as on the thread; the file's lock is polled within its short wait.
    if (AppendLogLine({m_Fd, QString(), 0, &m_LeftOut, &m_Written}, line) &&
        ::lseek(m_Fd, 0, SEEK_CUR) >= kRotateBytes)
        m_RotateDue = rotate = true;
    return true;
}

void CDbErrorLogger::WriteLocked(const QString& line) {
    if (m_Fd < 0)
        return;
    // A line written on its caller's thread took the file to its limit.
    const bool rotatedFirst = m_RotateDue;
    if (rotatedFirst) {
        RotateLocked();
        if (m_Fd < 0)
            return;
    }
    // Another writer may have moved the file to the backup since our last line: the shared
    // count says so at once, the path's inode within a second (or at once without a count).
    bool moved = m_pRotations && m_pRotations->load(std::memory_order_acquire) != m_SeenRotations;
    if (!moved) {
        const int64_t now = SteadyMs();
        if (!m_pRotations || now >= m_NextPathCheckMs) {
            m_NextPathCheckMs = now + kPathCheckMs;
            moved = !PathStillOurs(nullptr);
        }
    }
    if (moved) {
        CloseLocked();
        if (!OpenLocked())
            return;
    }
    // Whole or not at all; without the file's lock in time it is counted, and said with the
    // next line written.
    if (!AppendLogLine({m_Fd, QString(), 0, &m_LeftOut, &m_Written}, line))
        return;
    // After an appending write the position is the end of the file: its size. A rotation whose
    // lock did not come before this line is tried again by a later line, not twice by this one.
    if (::lseek(m_Fd, 0, SEEK_CUR) >= kRotateBytes && !(rotatedFirst && m_RotateDue))
        RotateLocked();
}

bool CDbErrorLogger::PathStillOurs(int64_t* size) const {
    struct stat st {};
    if (::stat(m_NativePath.constData(), &st) != 0 || st.st_dev != m_Dev || st.st_ino != m_Ino)
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

bool CDbErrorLogger::OpenLocked() {
    if (m_pRotations)
        m_SeenRotations = m_pRotations->load(std::memory_order_acquire);
    m_NextPathCheckMs = SteadyMs() + kPathCheckMs;
    const int fd = ::open(m_NativePath.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    // Under the file's own lock, so that two writers opening a new file write one mark only; a
    // mark that could not be written comes with the first line.
    StartLogFile(fd);
    m_Fd = fd;
    m_Open.store(true);
    m_Prompt = platform::IsPromptLocalFile(fd);
    m_RotateDue = false;
    m_Written = false;
    m_Dev = st.st_dev;
    m_Ino = st.st_ino;
    return true;
}

void CDbErrorLogger::CloseLocked() {
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
    m_Open.store(false);
    m_Prompt = false;
    m_RotateDue = false;
    m_Dev = 0;
    m_Ino = 0;
}

void CDbErrorLogger::RotateLocked() {
    platform::NamedLockGuard fileLock;
    if (m_pFileLock) {
        // Never waited for long: while someone else keeps it, a later line rotates.
        fileLock = m_pFileLock->tryLock(kLogFileLockWaitMs);
        if (!fileLock)
            return;
    }
    // Another writer that held the lock first has rotated already: its new file is kept.
    int64_t size = 0;
    if (PathStillOurs(&size) && size >= kRotateBytes) {
        const QByteArray backup = QFile::encodeName(BackupPath(m_Path));
        // The move replaces an older backup in one step.
        if (::rename(m_NativePath.constData(), backup.constData()) != 0)
            ::unlink(m_NativePath.constData());
        if (m_pRotations)
            m_pRotations->fetch_add(1, std::memory_order_acq_rel);
    }
    CloseLocked();
    fileLock.release();
    OpenLocked();
}

void CDbErrorLogger::MapRotationCount() {
    // A small file beside the path's lock holds the count of rotations for every writer.
    if (m_pFileLock)
        m_pRotations = MapLogKeepCount(m_pFileLock->filePath());
}

void CDbErrorLogger::UnmapRotationCount() {
    UnmapLogKeepCount(m_pRotations);
    m_pRotations = nullptr;
    m_SeenRotations = 0;
}

int64_t CDbErrorLogger::SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString GetMainLogPath() {
    return GetLogFolder() + QStringLiteral("/Kx.log");
}

QString GetDatabaseLogPath(I_Db* db) {
    if (!db)
        return QString();
    if (auto* sqlite = dynamic_cast<DB_SQLite*>(db)) {
        QString drive, folder, title, extension;
        const QString file = sqlite->GetFilePath();
        if (!file.isEmpty() && SplitPath(file, drive, folder, title, extension))
            return drive + folder + title + QStringLiteral(".log");
        return GetDatabaseFolder() + QLatin1Char('/') + db->GetName() + QStringLiteral(".log");
    }
    return GetLogFolder() + QLatin1Char('/') + MakeFileNamePart(db->GetName()) + QStringLiteral(".log");
}

CDbErrorLogger* SetDatabaseLog(I_Db* db) {
    const QString path = GetDatabaseLogPath(db);
    // The log folder of the server databases may not be there yet.
    if (!dynamic_cast<DB_SQLite*>(db))
        CreateFolderPath(GetLogFolder());
    SetStatus("log_file", path);
    g_DbLog.SetLogFile(path);
    return &g_DbLog;
}
