#pragma once

#include "core/FormatString.h"
#include "platform/WinTime.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The program log: Orvex.log in the log folder, UTF-16LE with the byte-order mark, one
// line per event with the local time to the millisecond. Writers in every thread and
// every process of the user take the named lock "Global\OrvexLogMutex", waiting at most
// kLogLockWaitMs, and write anyway when it doesn't come. The file is opened for each
// line only, so anyone may read it at any time, and starts anew past kLogSizeLimit.
// Nothing here reports a failure; until InitLog (and after CloseLog) lines are dropped.

constexpr int kLogLockWaitMs = 1000;
constexpr int64_t kLogSizeLimit = 104857600; // 100 MiB

// Creates the log folder and the named lock; nothing when the lock exists already.
// When the lock can't be made the log stays off and a later call tries again.
void InitLog();
// Gives the named lock up; later lines are dropped.
void CloseLog();

// GetLogFolder() + "/Orvex.log".
QString GetLogFilePath();

// Appends a ready line (prefix and line end included) under the named lock.
void AppendToLogFile(const QString& line);

// Appends the bytes of a log line (or a mark) to the open (appending) file as one piece, under
// an exclusive flock of the file that every writer takes here: when the file system takes only a
// part (a full disk, a file size limit), the file is cut back to where the piece began, so that
// no cut line stays for the next line to run into, and the lock keeps others' lines out of the
// part cut. Every log writer of the suite writes its lines through this. True when all of it was
// written.
bool AppendLogBytes(int fd, QByteArrayView bytes);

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
