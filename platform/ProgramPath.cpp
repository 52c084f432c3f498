#include "platform/ProgramPath.h"

#include <climits>
#include <unistd.h>

#include <string>

namespace platform {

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
