#pragma once

// The FTP server of the transfer tests (ftp_server.py over Debian's python3-pyftpdlib) in a
// process of its own on loopback, with one user whose start folder is a fresh temporary
// folder. The script's path comes as ORVEX_FTP_SERVER.

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

class FtpTestServer {
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    // Empty when the server can run here, else why not.
    static QString MissingReason() {
        if (!QFile::exists(QString::fromLatin1(kPython)))
            return QStringLiteral("no /usr/bin/python3");
        QProcess probe;
        probe.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
        if (!probe.waitForFinished(15000) || probe.exitCode() != 0)
            return QStringLiteral("python3-pyftpdlib is not installed");
        return {};
    }

    FtpTestServer() : m_port(ReserveLoopbackPort()) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QString::fromLatin1(kPython),
            {QStringLiteral(ORVEX_FTP_SERVER), QString::number(m_port), m_root.path(), user(), password()});
        m_ready = m_process.waitForReadyRead(15000) && m_process.readLine().trimmed() == "ready";
    }
    ~FtpTestServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool ready() const { return m_ready; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    static QString user() { return QStringLiteral("support"); }
    static QString password() { return QStringLiteral("abcde"); }
    // The user's start folder on this machine.
    QString root() const { return m_root.path(); }

private:
    TempFolder m_root;
    int m_port;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace testsupport
