#pragma once

// A private X server (Xvfb) for a test that needs the real window system: started on a display
// it picks itself, ended with the object.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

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

    static QString WindowManagerProgram() { return QStringLiteral("/usr/bin/openbox"); }
    static bool WindowManagerInstalled() { return QFileInfo::exists(WindowManagerProgram()); }

    // A window manager on the server, for the title bar's close box and its keys; false when it
    // did not take the screen in time.
    bool StartWindowManager(const QString& xdotool) {
        // The system's settings and themes, not the test's own folders.
        QProcessEnvironment env = ChildEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        m_Manager.setProcessEnvironment(env);
        m_Manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Manager.start(WindowManagerProgram(),
                        {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                         QStringLiteral("/etc/xdg/openbox/rc.xml")});
        if (!m_Manager.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        // The desktops are known once a manager runs.
        while (timer.elapsed() < 10000 && m_Manager.state() == QProcess::Running) {
            QProcess query;
            query.setProcessEnvironment(ChildEnvironment());
            query.setStandardErrorFile(QProcess::nullDevice());
            query.start(xdotool, {QStringLiteral("get_desktop")});
            if (query.waitForFinished(5000) && query.exitCode() == 0) {
                // The first key through the tool switches the server's keyboard over to the
                // tool's, and on that switch the manager drops and takes its key bindings
                // again: a binding (Alt+F4) pressed then can reach the window instead. A key
                // bound to nothing makes that switch now, long before a test's keys.
                return Key(xdotool, QStringLiteral("shift"));
            }
            QThread::msleep(100);
        }
        return false;
    }

    // Keys pressed through the real input of the server ("alt+F4").
    bool Key(const QString& xdotool, const QString& keys) const {
        QProcess tool;
        tool.setProcessEnvironment(ChildEnvironment());
        tool.start(xdotool, {QStringLiteral("key"), keys});
        return tool.waitForFinished(5000) && tool.exitCode() == 0;
    }

    // The window xdotool names with the query (getwindowfocus: the one holding the server's
    // input focus; getactivewindow: the one the manager holds active), 0 when none was read.
    quint64 WindowOf(const QString& xdotool, const QString& query) const {
        QProcess tool;
        tool.setProcessEnvironment(ChildEnvironment());
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start(xdotool, {query});
        if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
            return 0;
        return tool.readAllStandardOutput().trimmed().toULongLong();
    }

    bool Focused(const QString& xdotool, quint64 window) const {
        return WindowOf(xdotool, QStringLiteral("getwindowfocus")) == window &&
               WindowOf(xdotool, QStringLiteral("getactivewindow")) == window;
    }

    // Keys pressed through the server's real input once the manager holds the window active and
    // the window holds the input focus, so that keys the manager acts on itself (Alt+F4 closes
    // the focused window) reach that window and no other. A window that is so already is not
    // activated again: the manager's handling of an activation can let a key pass its own
    // bindings to the window. False when the window was not made active and focused in time.
    bool KeyTo(const QString& xdotool, quint64 window, const QString& keys) const {
        if (!Focused(xdotool, window)) {
            QProcess activate;
            activate.setProcessEnvironment(ChildEnvironment());
            activate.start(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                     QString::number(window)});
            if (!activate.waitForFinished(10000) || activate.exitCode() != 0)
                return false;
            QElapsedTimer waited;
            waited.start();
            while (!Focused(xdotool, window)) {
                if (waited.elapsed() > 10000)
                    return false;
                QThread::msleep(20);
            }
        }
        return Key(xdotool, keys);
    }

    // A left click at the point of the server's screen, through the real input of the server.
    bool Click(const QString& xdotool, QPoint at) const {
        QProcess tool;
        tool.setProcessEnvironment(ChildEnvironment());
        tool.start(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
        return tool.waitForFinished(5000) && tool.exitCode() == 0;
    }

    // A server with a window manager on it; empty when none could be had, else the display.
    // A busy machine sometimes loses a new server or its manager (the manager cannot open the
    // display, or the screen is not taken in time): each such start is dropped and made anew.
    QString StartWithWindowManager(const QString& screen, const QString& xdotool, QString* why = nullptr) {
        constexpr int kTries = 3;
        QString failed;
        for (int i = 0; i < kTries; ++i) {
            if (Start(screen).isEmpty())
                failed = QStringLiteral("Xvfb gave no display");
            else if (!StartWindowManager(xdotool))
                failed = QStringLiteral("the window manager did not start");
            else
                return m_Display;
            Stop();
        }
        if (why)
            *why = failed;
        return QString();
    }

    // The manager, then the server, ended.
    void Stop() {
        for (QProcess* process : {&m_Manager, &m_Server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        m_Display.clear();
    }

    ~XvfbServer() { Stop(); }

private:
    QProcess m_Manager;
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

// The number a child wrote right after the key in its output; -1 without the key, -2 when no
// number follows it.
inline qint64 NumberAfter(const QByteArray& out, const char* key) {
    const qsizetype at = out.indexOf(key);
    if (at < 0)
        return -1;
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("^-?\\d+"))
            .match(QString::fromLatin1(out.mid(at + qsizetype(qstrlen(key)))));
    return found.hasMatch() ? found.captured().toLongLong() : -2;
}

// Milliseconds of the machine's monotonic clock, the same clock in every process on it: a child's
// moments compared with the test's own.
inline qint64 MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The middle of the close box in the title bar the window manager puts over the window, on the
// screen; a null point while the window has no frame yet. The manager's buttons are as high as
// its title bar less a few pixels, the close box the last of them.
inline QPoint CloseBoxOf(const QWidget* window) {
    // The window's own frame as the window system gives it now (the widget's copy follows it
    // only at the window's next move).
    const QWindow* handle = window->windowHandle();
    if (!handle)
        return QPoint();
    const QRect frame = handle->frameGeometry();
    const int title = handle->geometry().top() - frame.top();
    if (title < 10)
        return QPoint();
    return QPoint(frame.right() - title / 2 - 1, frame.top() + title / 2);
}

// The window framed by the manager and held active by it, so that its close box and Alt+F4
// (which goes to the active window) both reach it; false when either does not come in 10 s.
inline bool WaitUntilFramedAndActive(QWidget* window) {
    if (!QTest::qWaitFor([&] { return !CloseBoxOf(window).isNull(); }, 10000))
        return false;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 10000))
        return false;
    QTest::qWait(300);
    return true;
}

// A child case on a private X server with a window manager, for the close box and Alt+F4: the
// child runs with ORVEX_TEST_ON_X, its picture's path in ORVEX_TEST_PICTURE and the extra
// variables; Start returns once it named the point to click ("button X Y").
class ManagedChild {
public:
    static bool Possible(const QString& xdotool) {
        return XvfbServer::Installed() && XvfbServer::WindowManagerInstalled() && !xdotool.isEmpty();
    }
    // What did not start, empty when the child waits for the close.
    QString Start(const QString& xdotool, const QString& screen, const QString& testCase,
                  const QString& picture, const QStringList& extra = {}) {
        if (QString why; xvfb.StartWithWindowManager(screen, xdotool, &why).isEmpty())
            return why;
        QProcessEnvironment env = xvfb.ChildEnvironment();
        env.insert(QStringLiteral("ORVEX_TEST_ON_X"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVEX_TEST_PICTURE"), picture);
        for (const QString& variable : extra)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        if (!StartChildForClick(child, env, testCase, button, out))
            return QStringLiteral("the child named no point: ") + QString::fromLocal8Bit(out);
        return QString();
    }
    // What follows the prefix in the next line of the child's output that starts with it (kept
    // in out); empty when none came in ms or the child ended.
    QByteArray WaitForLine(const QByteArray& prefix, int ms) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine();
                out += line;
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed();
            }
            if (waited.elapsed() >= ms || child.state() != QProcess::Running)
                return QByteArray();
            child.waitForReadyRead(200);
        }
    }
    // The close box at the point named, or Alt+F4: to the window once the manager holds it active
    // when one is given, else to whichever it holds active.
    bool Close(const QString& xdotool, bool closeBox, quint64 window = 0) {
        if (closeBox)
            return xvfb.Click(xdotool, button);
        return window ? xvfb.KeyTo(xdotool, window, QStringLiteral("alt+F4"))
                      : xvfb.Key(xdotool, QStringLiteral("alt+F4"));
    }
    // The window a child named in its line "waiting ID" (see SayWaiting), once it came; 0 when
    // none came in 30 s.
    quint64 WaitUntilWaiting() { return WaitForLine("waiting ", 30000).toULongLong(); }
    // True when the child ended of itself (no signal) with status 0; its output is in out.
    bool EndedWell() {
        const bool finished = child.waitForFinished(60000);
        out += child.readAllStandardOutput();
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }

    XvfbServer xvfb;
    QProcess child;
    QPoint button;
    QByteArray out;
};

// In a child: writes "waiting ID" (the window's) once the wait has begun, as begun() tells on the
// GUI thread, so that the test closes or signals the child amid the wait and not before it. The
// check is posted from a thread of its own: a wait that runs no timers (one that only paints)
// still handles posted events.
class SayWaiting {
public:
    SayWaiting(std::function<bool()> begun, const QWidget* window)
        : m_begun(std::move(begun)), m_window(window) {
        m_poster = std::thread([this] {
            while (!m_said && !m_stop) {
                QMetaObject::invokeMethod(
                    &m_receiver, [this] { Check(); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~SayWaiting() {
        m_stop = true;
        m_poster.join();
    }

private:
    void Check() {
        if (m_said || !m_begun())
            return;
        m_said = true;
        printf("waiting %llu\n", static_cast<unsigned long long>(m_window->winId()));
        fflush(stdout);
    }

    std::function<bool()> m_begun;
    const QWidget* m_window;
    // On the GUI thread, where the checks run.
    QObject m_receiver;
    std::atomic<bool> m_said{false};
    std::atomic<bool> m_stop{false};
    std::thread m_poster;
};

// In a child: runs the work from an event loop, as a button or a command of the program runs it,
// then the loop until done() holds, at most ms.
inline void RunFromLoopUntil(const std::function<void()>& work, const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    bool worked = false;
    QTimer::singleShot(0, &loop, [&] {
        work();
        worked = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (worked && done())
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace testsupport
