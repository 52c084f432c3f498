#include "collector/CrashFilter.h"

#include "platform/CrashReport.h"

#include <QFile>

#include <fcntl.h>

void CollectorCrashFilter(const QString& logPath, const QString& reportPath) {
    // A descriptor of its own: the handler may only write(), and a line must go to the end
    // of the log even when another writer appended since.
    const int fd =
        ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    platform::InstallFatalSignalReport(fd, reportPath);
}
