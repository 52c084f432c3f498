#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace testsupport {

// The fake update server (update_server.py) over HTTPS on loopback, with a certificate made
// for this run and trusted through SSL_CERT_FILE while it lives. Files go below Root().
class UpdateServer {
public:
    UpdateServer() {
        const QString cert = m_folder.file(QStringLiteral("cert.pem"));
        const QString key = m_folder.file(QStringLiteral("key.pem"));
        QDir().mkpath(Root());
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        m_trust = std::make_unique<ScopedEnv>("SSL_CERT_FILE", cert.toUtf8());
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral(ORVEX_TEST_SUPPORT_DIR "/update_server.py"), Root(), cert, key});
        if (m_server.waitForStarted(10000) && m_server.waitForReadyRead(10000))
            m_host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~UpdateServer() {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString Root() const { return m_folder.file(QStringLiteral("root")); }
    // "127.0.0.1:port"; empty when the server did not start.
    const QString& Host() const { return m_host; }
    QString Url(const QString& path) const { return QStringLiteral("https://") + m_host + path; }
    bool Put(const QString& name, const QByteArray& data) const {
        const QString path = Root() + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return WriteBytes(path, data);
    }

private:
    TempFolder m_folder;
    QProcess m_server;
    QString m_host;
    std::unique_ptr<ScopedEnv> m_trust;
};

} // namespace testsupport
