#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <functional>
#include <thread>
#include <vector>

namespace testsupport {

// Another process (util-linux flock) that holds the exclusive flock of a file, as a reader or a
// stuck writer of a log would, until released or destroyed.
class FileLockHolder {
public:
    explicit FileLockHolder(const QString& path) {
        m_process.start(QStringLiteral("flock"), {QStringLiteral("-x"), path, QStringLiteral("-c"),
                                                  QStringLiteral("echo held; read line")});
        m_held = m_process.waitForReadyRead(5000) && m_process.readLine().trimmed() == "held";
    }
    ~FileLockHolder() { release(); }
    FileLockHolder(const FileLockHolder&) = delete;
    FileLockHolder& operator=(const FileLockHolder&) = delete;

    bool held() const { return m_held; }
    // The end of its input ends the shell and flock with it.
    void release() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

// Writes lines from threads at once, as the threads of one log writer do: the milliseconds
// until the last is through.
inline qint64 WriteFromThreadsMs(int threads, int linesEach, const std::function<void()>& writeLine) {
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&] {
            for (int i = 0; i < linesEach; ++i)
                writeLine();
        });
    for (std::thread& thread : running)
        thread.join();
    return timer.elapsed();
}

} // namespace testsupport
