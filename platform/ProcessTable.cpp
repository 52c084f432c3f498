#include "platform/ProcessTable.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray ReadProcFile(uint32_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The state letter of /proc/<pid>/stat, after the command name in parentheses (which may
// itself hold blanks and parentheses); 0 when it can't be read.
char ProcessState(uint32_t pid) {
    const QByteArray stat = ReadProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat[close + 2];
}

} // namespace

QString GetProcessExePath(uint32_t pid) {
    const QByteArray link = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/exe");
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(link.constData(), buffer, PATH_MAX);
    if (length <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(buffer, length));
    static const QString kDeleted = QStringLiteral(" (deleted)");
    if (path.endsWith(kDeleted))
        path.chop(kDeleted.size());
    return path;
}

bool IsProcessAlive(uint32_t pid) {
    const char state = ProcessState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool GetProcessUid(uint32_t pid, uint32_t& uid) {
    // "Uid:\treal\teffective\tsaved\tfilesystem"
    for (const QByteArray& line : ReadProcFile(pid, "status").split('\n')) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            bool ok = false;
            const uint32_t value = fields.value(0).toUInt(&ok);
            if (ok)
                uid = value;
            return ok;
        }
    }
    return false;
}

bool ListProcesses(std::vector<ProcessEntry>& processes) {
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return false;
    std::vector<uint32_t> pids;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const uint32_t pid = QByteArray(entry->d_name).toUInt(&ok);
        if (ok && pid > 0)
            pids.push_back(pid);
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());

    for (const uint32_t pid : pids) {
        ProcessEntry process;
        process.pid = pid;
        // A process that ends while it is read is left out.
        if (!IsProcessAlive(pid) || !GetProcessUid(pid, process.uid))
            continue;
        const QString path = GetProcessExePath(pid);
        if (!path.isEmpty())
            process.exeName = path.mid(path.lastIndexOf(u'/') + 1);
        else
            process.exeName = QString::fromLocal8Bit(ReadProcFile(pid, "comm")).section(u'\n', 0, 0);
        processes.push_back(process);
    }
    return true;
}

bool FindProcessesOfProgram(const QString& path, std::vector<ProcessEntry>& found) {
    const QString program = QFileInfo(path).canonicalFilePath();
    std::vector<ProcessEntry> processes;
    if (!ListProcesses(processes))
        return false;
    if (program.isEmpty())
        return true;
    const QString name = QFileInfo(program).fileName();
    for (const ProcessEntry& process : processes)
        if (process.exeName == name && process.pid != static_cast<uint32_t>(::getpid()) &&
            GetProcessExePath(process.pid) == program)
            found.push_back(process);
    return true;
}

} // namespace platform
