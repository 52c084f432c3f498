#pragma once

// A private X server (Xvfb) for a test that needs the real window system: started on a display
// it picks itself, ended with the object.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

class XvfbServer {
public:
    static QString Program() { return QStringLiteral("/usr/bin/Xvfb"); }
    static bool Installed() { return QFileInfo::exists(Program()); }

    // The display (":N"), empty when the server did not start or named none in time.
    QString Start(const QString& screen) {
        m_Server.start(Program(),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_Server.waitForStarted(5000))
            return QString();
        QByteArray display;
        QElapsedTimer timer;
        timer.start();
        // A busy machine may take longer than one wait to start the server: wait out the whole time.
        while (!display.contains('\n') && timer.elapsed() < 10000 && m_Server.state() == QProcess::Running) {
            m_Server.waitForReadyRead(200);
            display += m_Server.readAllStandardOutput();
        }
        if (!display.contains('\n'))
            return QString();
        m_Display = QStringLiteral(":") + QString::fromLatin1(display.trimmed());
        return m_Display;
    }

    // This environment with the server's display and the X platform, for a child to show on it.
    QProcessEnvironment ChildEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_Display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    ~XvfbServer() {
        if (m_Server.state() == QProcess::NotRunning)
            return;
        m_Server.terminate();
        if (!m_Server.waitForFinished(5000)) {
            m_Server.kill();
            m_Server.waitForFinished(5000);
        }
    }

private:
    QProcess m_Server;
    QString m_Display;
};

} // namespace testsupport
