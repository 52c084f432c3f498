/*
 * Runs the server as a child process and talks to it through two files in a temporary folder: the
 * script the test writes and the log the server appends requests to. The constructor makes the
 * certificate, writes an empty script, starts the process and takes the port from its first line
 * of output. A failure on the way leaves the port empty, so Started() has to be checked before
 * Base() or Url() is used.
 */
#pragma once

// The fake chat service (fake_chat_service.py) on loopback: HTTPS with a certificate made for
// this run and trusted through SSL_CERT_FILE while it lives, or plain http. Replies are
// scripted by path; every request it got can be read back.
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

namespace advisortest {

struct SeenRequest {
    QString method, path, body;
    QJsonObject headers;
    QJsonObject Json() const { return QJsonDocument::fromJson(body.toUtf8()).object(); }
    // Header names are case-insensitive in HTTP, so "content-type" is found as "Content-Type". An
    // absent header gives an empty string.
    QString Header(const QString& name) const {
        for (auto it = headers.begin(); it != headers.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return {};
    }
};

class ChatService {
public:
    explicit ChatService(bool https = true, bool trust = true) {
        QString cert = QStringLiteral("-"), key = QStringLiteral("-");
        if (https) {
            cert = m_folder.file(QStringLiteral("cert.pem"));
            key = m_folder.file(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                           "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                return;
            if (trust)
                m_trust = std::make_unique<testsupport::ScopedEnv>("SSL_CERT_FILE", cert.toUtf8());
        }
        Script({});
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral(ORVEX_SOURCE_DIR "/tests/advisor/fake_chat_service.py"), ScriptPath(),
                        LogPath(), cert, key});
        if (m_server.waitForStarted(10000) && m_server.waitForReadyRead(10000))
            m_port = QString::fromLatin1(m_server.readLine().trimmed());
        m_scheme = https ? QStringLiteral("https") : QStringLiteral("http");
    }
    ~ChatService() {
        // Waiting after the kill makes sure the process is gone before its folder is removed.
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    bool Started() const { return !m_port.isEmpty(); }
    QString Base() const {
        return m_scheme + QStringLiteral("://127.0.0.1:") + m_port + QStringLiteral("/v1");
    }
    QString Url(const QString& path) const {
        return m_scheme + QStringLiteral("://127.0.0.1:") + m_port + path;
    }
    // {path: [{status, body, delay}, ...]}
    void Script(const QJsonObject& script) {
        // Replaces the whole script, so paths from an earlier call are gone unless given again.
        testsupport::WriteBytes(ScriptPath(), QJsonDocument(script).toJson());
    }
    static QJsonObject Reply(const QString& body, int status = 200, double delay = 0) {
        return QJsonObject{{"status", status}, {"body", body}, {"delay", delay}};
    }
    std::vector<SeenRequest> Requests() const {
        std::vector<SeenRequest> seen;
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly))
            return seen;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // The empty piece after the last line feed, or a line not fully written yet, parses to
            // an empty object and is skipped.
            if (o.isEmpty())
                continue;
            seen.push_back({o["method"].toString(), o["path"].toString(), o["body"].toString(),
                            o["headers"].toObject()});
        }
        return seen;
    }

private:
    QString ScriptPath() const { return m_folder.file(QStringLiteral("script.json")); }
    QString LogPath() const { return m_folder.file(QStringLiteral("requests.log")); }
    // Declared first and so destroyed last: the environment setting and the process go before the
    // files they refer to.
    testsupport::TempFolder m_folder;
    QProcess m_server;
    QString m_port;
    QString m_scheme;
    std::unique_ptr<testsupport::ScopedEnv> m_trust;
};

} // namespace advisortest
