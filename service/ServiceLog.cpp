#include "service/ServiceLog.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "platform/Utf16Le.h"

#include <QDateTime>
#include <QFile>

#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kLineLimit = 1048576; // in UTF-16 units, terminator included
constexpr int64_t kRestartSize = 10485760;

std::mutex g_lock;
int g_fd = -1;
// The lines this process left out while someone else held the file's lock.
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
    std::lock_guard<std::mutex> held(g_lock);
    if (g_fd >= 0)
        return true;
    CreateFolderPath(GetLogFolder());
    const QString path = ServiceLogPath();
    EnsureSharedFile(path);
    g_fd = OpenLogForAppend(path);
    if (g_fd >= 0)
        StartLogFile(g_fd);
    return g_fd >= 0;
}

void CloseServiceLog() {
    std::lock_guard<std::mutex> held(g_lock);
    // The lines the file's lock kept out: into the file after all, or on standard error.
    EndLogFile({g_fd, ServiceLogPath(), kRestartSize, &g_leftOut}, ServiceLogPath());
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
}

int ServiceLogDescriptor() {
    std::lock_guard<std::mutex> held(g_lock);
    return g_fd;
}

void ServiceLog(const char* format, ...) {
    std::lock_guard<std::mutex> held(g_lock);
    if (g_fd < 0)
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
    AppendLogLine({g_fd, ServiceLogPath(), kRestartSize, &g_leftOut}, line);
}
