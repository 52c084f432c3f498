#include "collector/CrashFilter.h"

#include "platform/CrashReport.h"

#include <QFile>

#include <fcntl.h>

void CollectorCrashFilter(const QString& logPath, const QString& reportPath) {
    // The handler opens the log anew by its path, where it is at the crash (another writer may
    // have moved it to the backup since); this descriptor serves only where that open fails.
    const int fd =
        ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    platform::InstallFatalSignalReport(fd, reportPath, logPath);
}
