#include "service/ServiceLog.h"

#include "core/FileUtils.h"
#include "core/LogFileThread.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "platform/Utf16Le.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kLineLimit = 1048576; // in UTF-16 units, terminator included
constexpr int64_t kRestartSize = 10485760;

// The file is opened, written and closed on this thread only: a file that stops taking lines
// holds it, never the service's threads.
LogFileThread g_lines;
// Changed on that thread only; read by the crash report's set-up.
std::atomic<int> g_fd{-1};
// The lines this process left out while someone else held the file's lock or the file did not
// take them in time.
LogLinesLeftOut g_leftOut;

} // namespace

QString ServiceLogPath() {
    return GetLogFolder() + QStringLiteral("/Kx_Service.log");
}

bool EnsureSharedFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        return true;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644); // the mode whatever the umask
    ::close(fd);
    return true;
}

bool OpenServiceLog() {
    // Even the open may not return (a pipe with no reader, a mount that stops answering).
    g_lines.Run([] {
        if (g_fd.load() < 0) {
            CreateFolderPath(GetLogFolder());
            const QString path = ServiceLogPath();
            EnsureSharedFile(path);
            const int fd = OpenLogForAppend(path);
            g_fd.store(fd);
            // Once open, lines that a mark held here could not wait for are counted.
            if (fd >= 0)
                StartLogFile(fd);
        }
    });
    return g_fd.load() >= 0;
}

void CloseServiceLog() {
    // The lines the file did not take: into it after all, or on standard error, within the end's
    // bound.
    const LogFileThread::Outcome closed = g_lines.Run(
        [] {
            EndLogFile({g_fd.load(), ServiceLogPath(), kRestartSize, &g_leftOut}, ServiceLogPath());
            if (g_fd.load() >= 0)
                ::close(g_fd.load());
            g_fd.store(-1);
        },
        LogEndWorkDeadline());
    if (closed != LogFileThread::Outcome::Done)
        EndLogFile({-1, QString(), 0, &g_leftOut}, ServiceLogPath());
}

int ServiceLogDescriptor() {
    return g_fd.load();
}

void ServiceLog(const char* format, ...) {
    if (g_fd.load() < 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    QString message = QString::vasprintf(format, arguments);
    va_end(arguments);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    QString line = QString::asprintf("%04d/%02d/%02d-%02d:%02d:%02d(%03d) - ", date.year(), date.month(),
                                     date.day(), time.hour(), time.minute(), time.second(), time.msec()) +
                   message + QStringLiteral("\r\n");
    // A line too long is shortened before its line end, so that the next line starts on its own.
    if (line.size() > kLineLimit - 1) {
        line.truncate(kLineLimit - 3);
        line += QStringLiteral("\r\n");
    }
    // A file whose mark found no room at the opening gets it with the next line that fits. At
    // the size limit the file is kept beside as "Kx_Service.log.1"; the descriptor keeps its
    // number, which the crash report holds.
    const auto written = g_lines.Run([line] {
        if (g_fd.load() >= 0)
            AppendLogLine({g_fd.load(), ServiceLogPath(), kRestartSize, &g_leftOut}, line);
    });
    if (written == LogFileThread::Outcome::NotRun)
        LeaveLogLineOut(g_leftOut, line);
}
