#pragma once

#include "core/FormatString.h"
#include "platform/WinTime.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

// The program log: Orvex.log in the log folder, UTF-16LE with the byte-order mark, one
// line per event with the local time to the millisecond. The file work of writers in every thread
// and every process of the user runs under the named lock "Global\OrvexLogMutex", waited for at
// most kLogLockWaitMs, and goes on anyway when it doesn't come; a line into the file already open
// and checked takes the file's own lock only, as every append and keep aside does. The file stays
// open on an appending descriptor, which locks out nobody, so anyone may read it at any time; past
// kLogSizeLimit it is kept as "Orvex.log.1" (replacing an older one) and a new one started.
// Nothing here reports a failure; until InitLog (and after CloseLog) lines are dropped.

constexpr int kLogLockWaitMs = 1000;
constexpr int64_t kLogSizeLimit = 104857600; // 100 MiB

// Creates the log folder and the named lock; nothing when the lock exists already.
// When the lock can't be made the log stays off and a later call tries again.
void InitLog();
// Gives the named lock up; later lines are dropped. The lines left out are written at last or
// told on standard error (EndLogFile), within the end's bound.
void CloseLog();

// GetLogFolder() + "/Orvex.log".
QString GetLogFilePath();

// Appends a ready line (prefix and line end included). The file is opened, its path checked, kept
// aside and begun on the log's own thread (LogFileThread) only, which the caller waits for
// kLogLineWaitMs at most: a line that could not be written by then, or while an earlier one is
// held inside a file that stops taking lines (a pipe nobody reads, a mount that stops answering),
// is left out and counted, and the caller goes on. The file stays open between lines; a line is
// written on the caller's thread into it while it is a regular file of a local disk that has its
// mark, no writer kept it aside since (a count shared by every writer, read under the file's lock)
// and its path was checked within the last second: a file moved or removed by anyone else is
// followed within a second. Such a line takes no named lock; everything else runs under it, the
// caller waiting for it first.
void AppendToLogFile(const QString& line);

// How long a log line waits for the flock of its file (held by another writer or a reader in
// any process) before it is left out: a log line never holds up collecting, saving or a console.
constexpr int kLogFileLockWaitMs = 50;

// Appends the bytes of a log line (or a mark) to the open (appending) file as one piece, under
// an exclusive flock of the file that every writer takes here, waited for at most
// kLogFileLockWaitMs: when the file system takes only a part (a full disk, a file size limit),
// the file is cut back to where the piece began, so that no cut line stays for the next line to
// run into, and the lock keeps others' lines out of the part cut. True when all of it was
// written; false, with nothing written, when the lock did not come in time.
bool AppendLogBytes(int fd, QByteArrayView bytes);

// The lines a log writer left out because its file's lock did not come in time. The next line
// it writes is preceded by a line of its own, "N log lines left out", in the same piece.
struct LogLinesLeftOut {
    std::atomic<int64_t> count{0};
    // Until then (steady milliseconds) the writer's lines do not wait for the lock, which a line
    // found held: each tries it once, so that lines in turn never add their waits up. Cleared
    // by the next line that gets the lock.
    std::atomic<int64_t> noWaitUntilMs{0};
    // The last lines left out (numbered), for the writer's end (EndLogFile); dropped once a line
    // written has told their count. count changes under it too.
    std::mutex keptLock;
    std::deque<std::pair<int64_t, QString>> kept;
    int64_t keptNumber = 0;
    // The lines of the job that went on past its caller's wait (LogLinesJobGoesOn), until it ends.
    std::atomic<uint64_t> jobs{0};
    uint64_t endedJob = 0;
    uint64_t heldJob = 0;
    QStringList held;
    // The number of the last line kept before the held job: its lines go after it.
    int64_t heldAfter = 0;
};

// A writer's job of lines on its log's thread: numbered before it is given; its last step says it
// ended. A job that went on past its caller's wait keeps its lines, which the writer's end counts
// as left out (LeaveHeldLogLinesOut) while the job has still not ended: it is held in its write.
uint64_t LogLinesJob(LogLinesLeftOut& out);
void LogLinesJobEnded(LogLinesLeftOut& out, uint64_t job);
void LogLinesJobGoesOn(LogLinesLeftOut& out, uint64_t job, const QStringList& lines);
void LeaveHeldLogLinesOut(LogLinesLeftOut& out);

// Counts a ready line as left out by its writer (and keeps it for the writer's end), as a line
// that did not get its file's lock in time is.
void LeaveLogLineOut(LogLinesLeftOut& out, const QString& line);

// What a writer left out so far: their count, the number of the last line kept and, when asked,
// the kept lines (the last ones, at most the count, one after the other) and how many they are.
// A writer of a format of its own tells them with its next line or at its end itself.
struct LogLinesLeftOutNow {
    int64_t count = 0;
    int64_t lastKept = 0;
    int64_t kept = 0;
    QString lines;
};
LogLinesLeftOutNow LogLinesLeftOutSoFar(LogLinesLeftOut& out, bool withLines = false);
// Those lines are told: their count goes, and the kept ones up to the last one kept then.
void LogLinesLeftOutTold(LogLinesLeftOut& out, const LogLinesLeftOutNow& told);
// "N log lines left out": the message of the line that tells them.
QString LogLinesLeftOutText(int64_t count);

// The lines left out that a writer keeps for its end, the last ones, each cut to a length.
constexpr int kLogLinesKeptForEnd = 200;
constexpr qsizetype kLogLineKeptChars = 2048;
// How long at a program's end its logs wait, together, for their files' locks (EndLogFile).
constexpr int kLogEndWaitMs = 1000;

// How long after a line found its file's lock held the writer's next lines try it once only.
constexpr int kLogFileLockBusyMs = 1000;

// How a log file is written by AppendLogLine.
struct LogFileTarget {
    // Open for appending; the number stays the same when the file is opened anew.
    int fd = -1;
    // When not empty: before each line, under the lock, fd is pointed anew at the file the path
    // names when that is another one (another writer kept the file aside, or it was removed).
    QString path;
    // When above zero and the file reaches this size after a line, the file is kept as
    // "<path>.1" (replacing an older one) under the lock and a new file with the mark started.
    int64_t keepAtBytes = 0;
    LogLinesLeftOut* leftOut = nullptr;
    // When given: true once this writer wrote to the file open at fd, which then needs no look for
    // an empty file's mark; the writer sets it false whenever it opens the file anew.
    bool* written = nullptr;
    // When given: the count of the times any writer kept the file aside, shared by the writers of
    // the path, which the keeper raises under the full file's lock. With a path, keepsSeen gets
    // it once the path is found to name the open file, under its lock; without one, a line is not
    // written (LogLineOutcome::Moved) while the count is no longer keepsSeen.
    std::atomic<uint64_t>* keeps = nullptr;
    uint64_t* keepsSeen = nullptr;
};

// The count of keeps shared by every writer of a log, in a small file beside the log's named lock
// (the lock's file path + ".rot"); null when it can't be made.
std::atomic<uint64_t>* MapLogKeepCount(const QString& lockFilePath);
void UnmapLogKeepCount(std::atomic<uint64_t>* count);

// Appends one ready line (prefix and CR LF included) to the log, whole or not at all: the mark
// first while the file is empty, and the lines left out before. Without the file's lock in time
// (kLogFileLockWaitMs, or a single try within kLogFileLockBusyMs of a line that found it held)
// the line is left out whole and counted. True when written.
bool AppendLogLine(const LogFileTarget& target, const QString& line);
// The same, telling a line not written because the file was kept aside by someone (Moved: nothing
// was written or counted) from one left out or not taken.
enum class LogLineOutcome { Written, NotWritten, Moved };
LogLineOutcome AppendLogLineTold(const LogFileTarget& target, const QString& line);
// Keeps the file aside when it has reached keepAtBytes, under its lock, once the path is found
// to name it (the line that took it over went already).
void KeepLogFileIfFull(const LogFileTarget& target);

// At a writer's end, when it left lines out: waits for the file's lock until the program's end
// bound (kLogEndWaitMs from the first call in the process, so that all its logs together wait no
// longer) and writes the kept lines, those not kept as their count. What still cannot be
// written (or has no open file, fd -1) goes to standard error with its count and the log's
// name, which the service manager keeps. True when it went into the file or nothing was left out.
bool EndLogFile(const LogFileTarget& target, const QString& name);
// The end's bound of the process (steady clock): kLogEndWaitMs after the first call.
std::chrono::steady_clock::time_point LogEndDeadline();

// Writes the mark into the open file while it is empty, under its lock (two writers of a new
// file give one mark); a file whose mark could not be written gets it with its first line.
void StartLogFile(int fd);

// Opens a log file for appending, created with mode 0644 whatever the umask; -1 on failure.
int OpenLogForAppend(const QString& path);

// "<path>.1": the file kept when the log at path started anew.
QString KeptLogPath(const QString& path);

// "2024/03/05-14:07:09(042) - ": the prefix of every line.
QString FormatLogTimePrefix(const SYSTEMTIME& st);
// The prefix for the current local time.
QString CurrentLogTimePrefix();

// One line from a ready text; a "%" in it is written as it stands.
void WriteLogText(QString text);

// One line from a printf pattern (FormatString.h) and its arguments.
template <typename... Args> void WriteLog(QString format, const Args&... args) {
    // The prefix holds no "%", so it can go through the formatter with the pattern.
    AppendToLogFile(FormatString(CurrentLogTimePrefix() + format + QStringLiteral("\r\n"), args...));
}
