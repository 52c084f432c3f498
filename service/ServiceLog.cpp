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
constexpr off_t kRestartSize = 10485760;

std::mutex g_lock;
int g_fd = -1;

int OpenLogFile(const QString& path) {
    EnsureSharedFile(path);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size == 0)
        AppendLogBytes(fd, platform::kUtf16LeBom);
    return fd;
}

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
    g_fd = OpenLogFile(ServiceLogPath());
    return g_fd >= 0;
}

void CloseServiceLog() {
    std::lock_guard<std::mutex> held(g_lock);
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
    if (line.size() > kLineLimit - 1)
        line.truncate(kLineLimit - 1);
    QByteArray bytes = platform::ToUtf16Le(line);
    struct stat info {};
    // A file whose mark found no room at the opening gets it with the next line that fits.
    if (::fstat(g_fd, &info) == 0 && info.st_size == 0)
        bytes.prepend(platform::kUtf16LeBom.toByteArray());
    AppendLogBytes(g_fd, bytes);
    if (::fstat(g_fd, &info) == 0 && info.st_size >= kRestartSize) {
        const QString path = ServiceLogPath();
        ::unlink(QFile::encodeName(path).constData());
        const int fresh = OpenLogFile(path);
        // The same number: the crash report holds it.
        if (fresh >= 0) {
            ::dup3(fresh, g_fd, O_CLOEXEC);
            ::close(fresh);
        }
    }
}
