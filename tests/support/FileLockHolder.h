#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// Another program (the sqlite3 tool) that holds a write transaction on a database file, as a
// large delete or import of the main program does, until released or destroyed.
class SqliteWriteHolder {
public:
    explicit SqliteWriteHolder(const QString& path) {
        m_process.start(QStringLiteral("sqlite3"), {path});
        if (!m_process.waitForStarted(10000))
            return;
        m_process.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
        QByteArray said;
        while (!said.contains("held") && m_process.waitForReadyRead(10000))
            said += m_process.readAllStandardOutput();
        m_held = said.contains("held");
    }
    ~SqliteWriteHolder() { release(); }
    SqliteWriteHolder(const SqliteWriteHolder&) = delete;
    SqliteWriteHolder& operator=(const SqliteWriteHolder&) = delete;

    bool held() const { return m_held; }
    // Rolls the transaction back and ends the tool.
    void release() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("ROLLBACK;\n.quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

// Another holder of the lock a reader of a settings file takes while a change is made in place
// (an open file description's write lock of the byte far past the end), on an open file of its
// own, until destroyed.
class PatchByteHolder {
public:
    explicit PatchByteHolder(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = off_t(1) << 62;
        l.l_len = 1;
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &l) == 0;
    }
    ~PatchByteHolder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PatchByteHolder(const PatchByteHolder&) = delete;
    PatchByteHolder& operator=(const PatchByteHolder&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd;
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
