// A second process for the tests of the named lock and the program log.
//
//     log_probe hold NAME MS     takes the named lock, prints "held", keeps it MS ms
//     log_probe write COUNT TAG  writes a line before InitLog, then COUNT lines "TAG line i"
//     log_probe append PATH TEXT prints "ready", and at SIGUSR1 appends the line TEXT (UTF-16LE,
//                                CR LF) to the file PATH as every log writer does
#include "core/ProgramLog.h"
#include "platform/NamedLock.h"
#include "platform/Utf16Le.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
        const auto lock = platform::NamedLock::Create(QString::fromUtf8(argv[2]));
        if (!lock)
            return 2;
        platform::NamedLockGuard held = lock->tryLock(platform::NamedLock::kWaitForever);
        if (!held)
            return 3;
        std::printf("held\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const QString tag = QString::fromUtf8(argv[3]);
        WriteLogText(QStringLiteral("before InitLog ") + tag);
        InitLog();
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i)
            WriteLog("%s line %d", tag, i);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "append") == 0) {
        // Blocked before "ready", so that the signal waits for sigwait.
        sigset_t start;
        sigemptyset(&start);
        sigaddset(&start, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &start, nullptr);
        std::printf("ready\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&start, &signal);
        const int fd = ::open(argv[2], O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return 2;
        const bool written =
            AppendLogBytes(fd, platform::ToUtf16Le(QString::fromUtf8(argv[3]) + QStringLiteral("\r\n")));
        ::close(fd);
        return written ? 0 : 3;
    }
    std::fprintf(stderr, "usage: log_probe hold NAME MS | write COUNT TAG | append PATH TEXT\n");
    return 1;
}
