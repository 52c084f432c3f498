#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A named pipe at a log's path that this process holds open and never reads, filled up: a writer
// of the log finds it open and each write of its never returns, as on a mount that stops
// answering. Removed with the object.
class FullPipe {
public:
    explicit FullPipe(const QString& path) : m_path(QFile::encodeName(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::unlink(m_path.constData());
        if (::mkfifo(m_path.constData(), 0644) != 0)
            return;
        m_fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const char chunk[4096] = {};
        while (m_fd >= 0 && ::write(m_fd, chunk, sizeof chunk) > 0) {
        }
        m_full = m_fd >= 0 && errno == EAGAIN;
    }
    ~FullPipe() {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.constData());
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    bool full() const { return m_full; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_full = false;
};

// The count of lines a log writer's end told on standard error as not written to the log of that
// file name; -1 when it told none.
inline int LinesToldNotWritten(const QString& errors, const QString& logName) {
    const QRegularExpression told(QRegularExpression::escape(logName) +
                                  QStringLiteral(": (\\d+) log lines could not be written"));
    const QRegularExpressionMatch count = told.match(errors);
    return count.hasMatch() ? count.captured(1).toInt() : -1;
}

} // namespace testsupport
