#include "platform/ProgramPath.h"

#include <climits>
#include <unistd.h>

#include <mutex>
#include <string>

namespace platform {

namespace {

std::mutex g_TestFolderLock;
QString g_TestFolder;

} // namespace

void SetProgramFolderForTesting(const QString& folder) {
    std::lock_guard lock(g_TestFolderLock);
    g_TestFolder = folder;
    while (g_TestFolder.size() > 1 && g_TestFolder.endsWith(u'/'))
        g_TestFolder.chop(1);
}

QString GetProgramPath() {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return QString::fromLocal8Bit(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

QString GetProgramFolder() {
    {
        std::lock_guard lock(g_TestFolderLock);
        if (!g_TestFolder.isEmpty())
            return g_TestFolder;
    }
    const QString path = GetProgramPath();
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString GetProgramFileTitle() {
    const QString path = GetProgramPath();
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString suffix = GetExecutableSuffix();
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return name;
}

QString GetExecutableSuffix() {
    return {};
}

} // namespace platform
