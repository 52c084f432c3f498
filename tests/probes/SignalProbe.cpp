// A process for the tests of the process and service helpers. The tests copy it under a
// name of their own, so that only it answers to that name.
//
//     signal_probe [--service]        runs until SIGTERM, as a service does; with --service
//                                     holding the single-instance lock of the service whose
//                                     pid file in the runtime folder names it
//     signal_probe record FILE        writes "ready" to FILE, then records every SIGTERM
//                                     there as "TERM" and keeps running until killed
//     signal_probe self NAME FILE     closes and terminates the processes named NAME (its
//                                     own name among them) and writes what it saw to FILE
#include "core/FileUtils.h"
#include "core/SystemUtils.h"
#include "platform/NamedLock.h"
#include "platform/ServiceManager.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_recordFd = -1;
volatile sig_atomic_t g_stop = 0;

void RecordTerm(int) {
    static const char kLine[] = "TERM\n";
    if (g_recordFd >= 0)
        (void)!::write(g_recordFd, kLine, sizeof(kLine) - 1);
}

void Stop(int) {
    g_stop = 1;
}

// The name of the service whose pid file (written just after the start) names this process:
// in the runtime folder, or in the "run" folder beside the probe where the tests keep theirs.
QString WaitForOwnPidFile() {
    const QByteArray own = QByteArray::number(static_cast<int>(::getpid())) + '\n';
    const QString folders[] = {platform::ServicePidFileFolder(), GetModuleFolder() + QStringLiteral("run")};
    for (int i = 0; i < 150; ++i) {
        for (const QString& path : folders)
            for (const QFileInfo& file : QDir(path).entryInfoList({QStringLiteral("*.pid")}, QDir::Files)) {
                QFile pidFile(file.filePath());
                if (pidFile.open(QIODevice::ReadOnly) && pidFile.readAll().startsWith(own))
                    return file.completeBaseName();
            }
        ::usleep(20000);
    }
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    platform::NamedLockGuard instance;
    if (argc == 2 && std::strcmp(argv[1], platform::kServiceArgument) == 0) {
        const QString name = WaitForOwnPidFile();
        if (!name.isEmpty())
            if (const auto lock = platform::NamedLock::Create(platform::ServiceInstanceLockName(name)))
                instance = lock->tryLock(0);
        --argc;
    }
    if (argc == 1) {
        ::signal(SIGTERM, Stop);
        while (!g_stop)
            ::pause();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "record") == 0) {
        g_recordFd = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (g_recordFd < 0)
            return 2;
        ::signal(SIGTERM, RecordTerm);
        (void)!::write(g_recordFd, "ready\n", 6);
        for (;;)
            ::pause();
    }
    if (argc == 4 && std::strcmp(argv[1], "self") == 0) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        const bool closed = PostCloseToProcessWindows(name);
        const bool terminated = TerminateProcessesByName(name);
        FILE* file = std::fopen(argv[3], "w");
        if (!file)
            return 2;
        std::fprintf(file, "alive close=%d terminate=%d\n", closed ? 1 : 0, terminated ? 1 : 0);
        std::fclose(file);
        return 0;
    }
    return 1;
}
