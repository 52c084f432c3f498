#pragma once

// The SMTP server of the mail tests (smtp_server.py) in a process of its own on loopback:
// it records every mail it receives, or with hang accepts connections and never answers.
// The script's path comes as ORVEX_SMTP_SERVER.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testsupport {

struct ReceivedMail {
    QString ehlo;
    bool authenticated = false;
    QString authMech, authUser, authPassword;
    QString authDigest; // CRAM-MD5's answer, in hex
    QString from;
    QStringList rcpt;
    QByteArray message;
};

class SmtpTestServer {
public:
    // Hang: connections are accepted and never answered. StallInData: the server answers up
    // to DATA and then reads nothing more.
    enum class Mode { Answer, Hang, StallInData };

    explicit SmtpTestServer(bool hang = false) : SmtpTestServer(hang ? Mode::Hang : Mode::Answer) {}
    explicit SmtpTestServer(Mode mode) : m_port(ReserveLoopbackPort()) {
        m_record = m_folder.file(QStringLiteral("mails.jsonl"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(ORVEX_SMTP_SERVER), QString::number(m_port), m_record};
        if (mode == Mode::Hang)
            args << QStringLiteral("--hang");
        if (mode == Mode::StallInData)
            args << QStringLiteral("--stall-data");
        m_process.start(QStringLiteral("python3"), args);
        m_ready = m_process.waitForReadyRead(15000) && m_process.readLine().trimmed() == "ready";
    }
    ~SmtpTestServer() { Stop(); }

    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }

    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // The mails received so far, in order of arrival.
    std::vector<ReceivedMail> Mails() const {
        std::vector<ReceivedMail> mails;
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return mails;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            ReceivedMail m;
            m.ehlo = o.value(QStringLiteral("ehlo")).toString();
            const QJsonValue auth = o.value(QStringLiteral("auth"));
            m.authenticated = auth.isObject();
            m.authMech = auth[QStringLiteral("mech")].toString();
            m.authUser = auth[QStringLiteral("user")].toString();
            m.authPassword = auth[QStringLiteral("password")].toString();
            m.authDigest = auth[QStringLiteral("digest")].toString();
            m.from = o.value(QStringLiteral("from")).toString();
            for (const QJsonValue& r : o.value(QStringLiteral("rcpt")).toArray())
                m.rcpt << r.toString();
            m.message = QByteArray::fromBase64(o.value(QStringLiteral("message")).toString().toLatin1());
            mails.push_back(m);
        }
        return mails;
    }

private:
    TempFolder m_folder;
    int m_port;
    QString m_record;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace testsupport
