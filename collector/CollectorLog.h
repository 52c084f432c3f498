#pragma once

#include "core/FileUtils.h"
#include "core/LogFileThread.h"
#include "core/ProgramLog.h"
#include "database/IDbError.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

class I_Db;

namespace platform {
class NamedLock;
}

// The code the program ends with, for a log writer's destructor that must end the process
// before its static objects are destroyed (see CDbErrorLogger::EndLog); 0 until set.
void SetLogEndExitCode(int code);

// A line for the given log; nothing without one.
template <typename... Args> void Log(IDbError* log, const QString& format, const Args&... args) {
    if (log)
        log->ReportFormat(format, args...);
}

// The collector's log writer: the main log "Kx.log" and the database log. UTF-16LE text
// that starts with FF FE, one line per call ended by CR LF. Several collectors of one
// installation share the main log, so the file is opened for appending and each line is
// one write; a file of 50 MiB or more is moved to "<log>.bkp" under a named lock of the
// log's path, and a writer whose file was moved away by another writer opens the path
// anew before its next line (a move by anyone else is noticed within a second, when the
// path's inode is no longer the file's). A line waits for the file's lock a short time only
// (kLogFileLockWaitMs) and is otherwise left out whole, counted and said with the next line
// written. The file work runs on the writer's own thread (LogFileThread): a line waits for it
// kLogLineWaitMs at most, and a line that could not be written by then, or while an earlier one
// is held inside a file that stops answering, is left out and counted the same way. The opening,
// the path's check, the reopen, the rotation and a new file's first bytes run there only; a line
// is written on its caller's thread only into the file that thread opened and began, while it is
// a regular file of a local disk whose check is not due. While no file is open every line is
// dropped.
class CDbErrorLogger : public IDbError {
public:
    static constexpr int64_t kRotateBytes = 52428800;

    CDbErrorLogger() = default;
    ~CDbErrorLogger() override;
    CDbErrorLogger(const CDbErrorLogger&) = delete;
    CDbErrorLogger& operator=(const CDbErrorLogger&) = delete;

    // Appends the text and CR LF, then rotates the file when it has reached the limit.
    void OutputText(const QString& text) override;
    // The same, with meanwhile called once the line has its place among the log's lines, before
    // the wait for it.
    void OutputText(const QString& text, const std::function<void()>& meanwhile);
    // Closes the current file and opens the given one (created when missing, mode 0644);
    // a new or empty file gets the byte-order mark. When it can't be opened the writer
    // stays closed.
    void SetLogFile(const QString& path) override;
    // Into this log, not the program's.
    void LogText(const QString& text) override { OutputText(LocalTimePrefix() + text); }

    // The names the collector's code uses.
    void WriteLine(const QString& text) { OutputText(text); }
    void WriteString(const QString& text) { ReportText(text); }
    template <typename... Args> void LogF(const QString& format, const Args&... args) {
        ReportFormat(format, args...);
    }

    // At the program's end: the lines left out are written at last or told on standard error
    // (EndLogFile); the writer's thread is waited for within the end's bound only (it may be held
    // inside a line). The destructor does it too; should the writer's thread still be inside a
    // line past that bound, the destructor tells so on standard error and ends the process at
    // once with the code of SetLogEndExitCode, as the writer's state may not be freed under it.
    void EndLog();

    QString GetLogFile() const;
    bool IsOpen() const;
    // "<log>.bkp".
    static QString BackupPath(const QString& logPath);

private:
    // All on the writer's thread, which alone opens, checks and rotates the file.
    void WriteLocked(const QString& line);
    // On the caller's thread, while the writer's thread runs nothing: the line into the open file
    // when that ends promptly; false, with nothing done, when the line needs the writer's thread.
    // rotate is set when the line took the file to its limit.
    bool WriteHere(const QString& line, bool& rotate);
    void SetLogFileLocked(const QString& path);
    bool OpenLocked();
    void CloseLocked();
    void RotateLocked();
    bool PathStillOurs(int64_t* size) const;
    void MapRotationCount();
    void UnmapRotationCount();
    static int64_t SteadyMs();

    // How often the path's inode is compared while the shared rotation count stays.
    static constexpr int64_t kPathCheckMs = 1000;

    LogFileThread m_Lines;
    // The path asked for and whether a file is open, for the callers.
    mutable std::mutex m_ShownLock;
    QString m_ShownPath;
    std::atomic<bool> m_Open{false};
    // The open file's writes end promptly (a regular file on a local disk): lines are written on
    // the caller's thread while the log's thread has nothing else (WriteHere).
    bool m_Prompt = false;
    // A line written on the caller's thread took the file to its limit: its rotation is due.
    bool m_RotateDue = false;
    QString m_Path;
    QByteArray m_NativePath;
    int m_Fd = -1;
    dev_t m_Dev = 0;
    ino_t m_Ino = 0;
    std::shared_ptr<platform::NamedLock> m_pFileLock;
    // The rotations of this path by any writer, in a mapped file beside the lock.
    std::atomic<uint64_t>* m_pRotations = nullptr;
    uint64_t m_SeenRotations = 0;
    int64_t m_NextPathCheckMs = 0;
    // Lines this writer left out while another process held the file's lock.
    LogLinesLeftOut m_LeftOut;
    // A line of this writer went into the file open at m_Fd.
    bool m_Written = false;
};

// The main log; CollectorMain opens it at GetMainLogPath().
extern CDbErrorLogger g_MainLog;
// The database log: the sink of the collector's database list, which hands it to every
// back-end; SetDatabaseLog opens it when the worker starts, and back-end reports made
// before that are dropped.
extern CDbErrorLogger g_DbLog;

// GetLogFolder() + "/Kx.log": the program folder may be read-only.
QString GetMainLogPath();
// A database name as a file name: the core's safe file name.
inline QString MakeFileNamePart(const QString& name) {
    return MakeSafeFileName(name);
}

// Where a database logs: beside an SQLite file, with ".log" for its extension; for every
// other back-end "<log folder>/<MakeFileNamePart(name)>.log". A file path that can't be
// split gives "<database folder>/<name>.log".
QString GetDatabaseLogPath(I_Db* db);
// Chooses the database log, publishes it as the status key "log_file", opens it in
// g_DbLog and returns that writer.
CDbErrorLogger* SetDatabaseLog(I_Db* db);
