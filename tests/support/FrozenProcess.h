#pragma once

// A process of the test frozen (SIGSTOP) for a while, as a program that does not answer, and
// thawed (SIGCONT) when the holder goes, whatever way the test leaves.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

namespace testsupport {

class FrozenProcess {
public:
    explicit FrozenProcess(pid_t pid) : m_pid(pid) {}
    ~FrozenProcess() { Thaw(); }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

    // Sends SIGSTOP and waits until every thread of the process has stopped: a thread that runs
    // on another processor goes on for a moment after the signal.
    bool Freeze(int waitMs = 10000) {
        if (::kill(m_pid, SIGSTOP) != 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!AllStopped()) {
            if (waited.elapsed() > waitMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    void Thaw() { ::kill(m_pid, SIGCONT); }

private:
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
};

} // namespace testsupport
