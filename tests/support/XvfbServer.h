#pragma once

// A private X server (Xvfb) for a test that needs the real window system: started on a display
// it picks itself, ended with the object.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

    // A left click at the point of the server's screen, through the real input of the server.
    bool Click(const QString& xdotool, QPoint at) const {
        QProcess tool;
        tool.setProcessEnvironment(ChildEnvironment());
        tool.start(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
        return tool.waitForFinished(5000) && tool.exitCode() == 0;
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

// Starts the named case of this test program as a child with the environment, and reads its
// output (kept in out) until it names the point to click in a line "button X Y"; false when it
// named none in time.
inline bool StartChildForClick(QProcess& child, const QProcessEnvironment& env, const QString& testCase,
                               QPoint& click, QByteArray& out) {
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testCase});
    if (!child.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            out += line;
            const QStringList parts = QString::fromLatin1(line).trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == QStringLiteral("button")) {
                click = QPoint(parts[1].toInt(), parts[2].toInt());
                return true;
            }
        }
    }
    return false;
}

} // namespace testsupport
