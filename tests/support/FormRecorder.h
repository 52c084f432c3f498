#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <vector>

namespace testsupport {

// The form recorder server on loopback (form_recorder.py), answering `answer` to each post.
class FormRecorder {
public:
    explicit FormRecorder(const QByteArray& answer = "1000") {
        m_log = m_folder.file(QStringLiteral("posts.jsonl"));
        m_server.start(QStringLiteral("python3"), {QStringLiteral(ORVEX_TEST_SUPPORT_DIR "/form_recorder.py"),
                                                   m_log, QString::fromLatin1(answer)});
        if (m_server.waitForStarted(10000) && m_server.waitForReadyRead(10000))
            m_host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~FormRecorder() { Stop(); }
    void Stop() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    // "127.0.0.1:port"; empty when the server did not start.
    const QString& Host() const { return m_host; }
    // The posts received, oldest first.
    std::vector<QJsonObject> Posts() const {
        std::vector<QJsonObject> posts;
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return posts;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                posts.push_back(QJsonDocument::fromJson(line).object());
        return posts;
    }

private:
    TempFolder m_folder;
    QString m_log;
    QProcess m_server;
    QString m_host;
};

} // namespace testsupport
