#pragma once

// A process of the test frozen (SIGSTOP) for a while, as a program that does not answer, and
// thawed (SIGCONT) when the holder goes, whatever way the test leaves. The signals go through a
// pidfd taken at the start: a process that has ended meanwhile is not signalled, nor another
// that got its number since (a stray SIGCONT once woke another test's stopped server).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class FrozenProcess {
public:
    explicit FrozenProcess(pid_t pid) : m_pid(pid), m_fd(int(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~FrozenProcess() {
        if (m_frozen)
            Thaw();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

    // Sends SIGSTOP and waits until every thread of the process has stopped: a thread that runs
    // on another processor goes on for a moment after the signal.
    bool Freeze(int waitMs = 10000) {
        if (!Signal(SIGSTOP))
            return false;
        m_frozen = true;
        QElapsedTimer waited;
        waited.start();
        while (!AllStopped()) {
            if (waited.elapsed() > waitMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    void Thaw() {
        Signal(SIGCONT);
        m_frozen = false;
    }

private:
    // Without pidfds (an older kernel, a filter refusing them) by the number, as before.
    bool Signal(int signal) const {
        if (m_fd < 0)
            return ::kill(m_pid, signal) == 0;
        return ::syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0) == 0;
    }
    bool AllStopped() const {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString& thread : threads) {
            QFile stat(tasks + u'/' + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // the thread has ended
            const QByteArray text = stat.readAll();
            const qsizetype at = text.lastIndexOf(')');
            // The state follows the command name: "t" or "T" once stopped.
            if (at < 0 || at + 2 >= text.size() || (text[at + 2] != 'T' && text[at + 2] != 't'))
                return false;
        }
        return true;
    }

    pid_t m_pid;
    int m_fd;
    bool m_frozen = false;
};

} // namespace testsupport
