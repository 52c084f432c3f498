// A termination signal while the GUI thread waits under a hold of closes, the program a real
// child on an X server with a window manager: the end's bound runs from the first signal, a wait
// that can end early (the OPC read's connection delay) ends and the program closes in order, one
// that cannot is waited for no longer than the bound, and a second signal ends the program at once.
#include "OnlineServiceTestSupport.h"
#include "app/PallixApp.h"
#include "online/gui/OpcGenericDlg.h"
#include "platform/CloseHold.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <signal.h>

using namespace onlinetest;

namespace {

class TerminationDuringWaitTest : public OnlineServiceTest {};

void SayWaiting() {
    printf("button 0 0\n");
    fflush(stdout);
}

} // namespace

// The child: with "read" the OPC dialog's Read on the program's simulated server behind a
// connection delay of a minute; with "stuck" a wait of the test's own that nothing cuts short;
// with "blocked" a GUI thread that does not run its loop at all.
// The line "button 0 0" says the wait is about to begin, "waiting" that it is under way; the last
// line what became of the frame.
TEST_F(TerminationDuringWaitTest, Child) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ATerminationSignalKeepsTheEndsBoundWhateverWaitIsUnderWay";
    CPallixApp app;
    app.EndFrameOnTermination(&frame);
    if (qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("start")) {
        ASSERT_NE(OpenWindow(), nullptr);
        ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(&frame));
        StateServices running(platform::SERVICE_RUNNING);
        platform::SetServiceManager(&running);
        SilentService silent(m_root.port());
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 5000));
        g_UserGlobalSettings.KxStartTimeoutSec = 60;
        // Once the start has set the mark, the file is named and the parent takes its lock.
        std::atomic<bool> stop{false};
        std::thread watch([&] {
            for (QString lock; !stop; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
                if (lock = StoredLock(); !lock.isEmpty() && lock != QStringLiteral("?")) {
                    printf("file %s\n", qPrintable(plant.path));
                    SayWaiting();
                    return;
                }
        });
        testsupport::RunFromLoopUntil([&] { frame.GetRouter().Dispatch(33837); },
                                      [&] { return !frame.isVisible(); }, 60000);
        stop = true;
        watch.join();
        platform::SetServiceManager(&m_services);
        printf("closed %d\n", int(!frame.isVisible()));
        fflush(stdout);
        return;
    }
    IReadableOPCUnit* unit = OpenWindowWithDelayedOpcUnit();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(&frame));
    const bool read = qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("read");
    int readEnded = 0;
    testsupport::RunFromLoopUntil(
        [&] {
            if (qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("blocked")) {
                // The GUI thread held where it reads no signal (a lock, a call that does not return).
                SayWaiting();
                printf("waiting 0\n");
                fflush(stdout);
                std::this_thread::sleep_for(std::chrono::seconds(20));
                return;
            }
            if (!read) {
                platform::CloseHold hold;
                QEventLoop loop;
                QTimer::singleShot(20000, &loop, &QEventLoop::quit);
                SayWaiting();
                const testsupport::SayWaiting waiting([] { return platform::CloseHold::Active(); }, &frame);
                loop.exec();
                return;
            }
            OpcGenericConfig config;
            COPCGenericDlg dlg(&config, {unit}, 1, &frame);
            QTimer::singleShot(300, &dlg, [&] {
                dlg.grab().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
                SayWaiting();
                // The read waits: its status shows and it holds the closes.
                const testsupport::SayWaiting waiting(
                    [&] {
                        const QWidget* status = dlg.GetDlgItem(COPCGenericDlg::IDC_READ_STATUS);
                        return status && status->isVisible() && platform::CloseHold::Active();
                    },
                    &dlg);
                QTest::mouseClick(dlg.GetDlgItem(COPCGenericDlg::IDC_READ), Qt::LeftButton);
                readEnded = 1;
            });
            dlg.DoModal();
        },
        [&] { return !frame.isVisible(); }, 30000);
    platform::SetServiceManager(&m_services);
    const QString lock = StoredLock();
    printf("read ended %d closed %d lock '%s'\n", readEnded, int(!frame.isVisible()), qPrintable(lock));
    fflush(stdout);
}

TEST_F(TerminationDuringWaitTest, ATerminationSignalKeepsTheEndsBoundWhateverWaitIsUnderWay) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    struct Case {
        const char* wait;
        int signalCount;
        int exitCode;    // 0: the orderly end; 1: ended by the bound or the second signal
        qint64 withinMs; // after the last signal
        qint64 atLeastMs;
    };
    const Case cases[] = {
        // The connection delay ends at the signal; the dialog is cancelled, the frame closes.
        {"read", 1, 0, 8000, 0},
        // Nothing cuts the wait short: the bound of five seconds ends the program.
        {"stuck", 1, 1, 8000, 4500},
        // The second signal does not wait for the bound.
        {"stuck", 2, 1, 1500, 0},
        // A GUI thread that never returns to its loop: the bound runs from the signal all the same.
        {"blocked", 1, 1, 8000, 4500},
        {"blocked", 2, 1, 2000, 0},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(c.wait)).arg(c.signalCount);
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"), QStringLiteral("TerminationDuringWaitTest.Child"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/termination_during_%1.png").arg(name),
            {QStringLiteral("ORVEX_TEST_WAIT=") + QString::fromLatin1(c.wait)});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        // Amid the wait.
        ASSERT_FALSE(child.WaitForLine("waiting ", 30000).isEmpty()) << "no wait began\n"
                                                                     << child.out.constData();
        const pid_t pid = pid_t(child.child.processId());
        QElapsedTimer sent;
        for (int i = 0; i < c.signalCount; ++i) {
            if (i > 0)
                QThread::msleep(1000);
            sent.start();
            ASSERT_EQ(::kill(pid, SIGTERM), 0);
        }
        const bool finished = child.child.waitForFinished(int(c.withinMs) + 2000);
        const qint64 took = sent.elapsed();
        if (!finished) {
            child.child.kill();
            child.child.waitForFinished(5000);
        }
        child.out += child.child.readAllStandardOutput();
        const QByteArray& out = child.out;
        ASSERT_TRUE(finished) << "still running " << took << " ms after the signal\n" << out.constData();
        EXPECT_EQ(child.child.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(child.child.exitCode(), c.exitCode) << out.constData();
        EXPECT_LT(took, c.withinMs) << out.constData();
        EXPECT_GE(took, c.atLeastMs) << out.constData();
        if (c.exitCode == 0) {
            EXPECT_TRUE(out.contains("read ended 1 closed 1 lock ''")) << out.constData();
        }
    }
}

// A termination during Online > Start whose release of the online mark waits for another
// process's write lock on the file, past the end's bound: the program does not end before the
// mark is released, and the file is left without it.
TEST_F(TerminationDuringWaitTest, TheOnlineMarkIsReleasedBeforeTheBoundEndsTheProgram) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    testsupport::ManagedChild child;
    const QString started =
        child.Start(xdotool, QStringLiteral("1024x768x24"), QStringLiteral("TerminationDuringWaitTest.Child"),
                    QStringLiteral(ORVEX_ARTEFACT_DIR "/termination_during_start.png"),
                    {QStringLiteral("ORVEX_TEST_WAIT=start")});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const qsizetype at = child.out.indexOf("file ");
    ASSERT_GE(at, 0) << child.out.constData();
    const QString file = QString::fromLocal8Bit(child.out.mid(at + 5, child.out.indexOf('\n', at) - at - 5));
    const auto storedMark = [&] {
        QProcess query;
        query.start(QStringLiteral("sqlite3"),
                    {file, QStringLiteral("SELECT OnlineLock FROM Tbl_Info ORDER BY ID DESC LIMIT 1;")});
        query.waitForFinished(10000);
        return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    };
    ASSERT_FALSE(storedMark().isEmpty());
    // Writers of the file wait for this lock; readers do not (WAL).
    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(locker.waitForStarted(5000));
    locker.write(".bail on\n.timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    QByteArray said;
    while (!said.contains("locked\n") && locker.waitForReadyRead(10000))
        said += locker.readAll();
    ASSERT_TRUE(said.contains("locked\n")) << said.constData();
    ASSERT_EQ(::kill(pid_t(child.child.processId()), SIGTERM), 0);
    // The bound of five seconds passes while the release waits for the lock.
    const bool endedWithTheMarkWaiting = child.child.waitForFinished(7000);
    locker.closeWriteChannel();
    locker.waitForFinished(10000);
    const bool ended = endedWithTheMarkWaiting || child.child.waitForFinished(20000);
    if (!ended) {
        child.child.kill();
        child.child.waitForFinished(5000);
    }
    child.out += child.child.readAllStandardOutput();
    ASSERT_TRUE(ended) << child.out.constData();
    EXPECT_FALSE(endedWithTheMarkWaiting) << child.out.constData();
    EXPECT_EQ(child.child.exitStatus(), QProcess::NormalExit) << child.out.constData();
    EXPECT_EQ(storedMark(), QString()) << child.out.constData();
}
