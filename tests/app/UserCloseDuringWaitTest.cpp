// The user's own close while the OPC dialog reads behind a connection delay of a minute, the
// program a real child on an X server with a window manager: the dialog's close or the frame's
// cuts the delay short as a termination does, and is carried out once the read has ended.
#include "OnlineServiceTestSupport.h"
#include "online/gui/OpcGenericDlg.h"
#include "platform/CloseHold.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

using namespace onlinetest;

namespace {

class UserCloseDuringWaitTest : public OnlineServiceTest {};

} // namespace

// The child: the database window's frame, the OPC dialog over it and its Read on the program's
// simulated server behind a delay of a minute. It names the dialog's close box ("dialog X Y") and
// the frame's ("button X Y"), says when the read waits with the dialog active ("waiting" and the
// dialog's window), then writes how long the read and the dialog took, when each ended on the
// machine's clock and whether the frame closed.
TEST_F(UserCloseDuringWaitTest, Child) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by TheUsersCloseCutsTheConnectionDelayAndIsCarriedOutAfterIt";
    IReadableOPCUnit* unit = OpenWindowWithDelayedOpcUnit();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(&frame));
    // Whatever the frame's close asks is answered; the OPC dialog is the user's.
    Boxes boxes;
    boxes.onOther = [](QWidget* modal) {
        if (!dynamic_cast<COPCGenericDlg*>(modal))
            static_cast<QDialog*>(modal)->reject();
    };
    qint64 readMs = -1;
    qint64 dialogMs = -1;
    qint64 readEnded = -1;
    qint64 dialogEnded = -1;
    int result = -1;
    testsupport::RunFromLoopUntil(
        [&] {
            OpcGenericConfig config;
            COPCGenericDlg dlg(&config, {unit}, 1, &frame);
            QElapsedTimer clock;
            QTimer::singleShot(300, &dlg, [&] {
                if (!QTest::qWaitFor([&] { return !testsupport::CloseBoxOf(&dlg).isNull(); }, 10000))
                    dlg.reject();
                dlg.activateWindow();
                // Alt+F4 goes to the active window.
                if (!QTest::qWaitForWindowActive(&dlg, 5000))
                    dlg.reject();
                dlg.grab().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
                const QPoint box = testsupport::CloseBoxOf(&dlg);
                const QPoint frameBox = testsupport::CloseBoxOf(&frame);
                printf("dialog %d %d\nbutton %d %d\n", box.x(), box.y(), frameBox.x(), frameBox.y());
                fflush(stdout);
                // The read waits: its status shows and it holds the closes.
                testsupport::SayWaiting waiting(
                    [&] {
                        const QWidget* status = dlg.GetDlgItem(COPCGenericDlg::IDC_READ_STATUS);
                        return status && status->isVisible() && platform::CloseHold::Active() &&
                               QApplication::activeWindow() == &dlg;
                    },
                    &dlg);
                clock.start();
                QTest::mouseClick(dlg.GetDlgItem(COPCGenericDlg::IDC_READ), Qt::LeftButton);
                readMs = clock.elapsed();
                readEnded = testsupport::MonotonicMs();
            });
            // A close that never came ends the dialog too.
            QTimer::singleShot(90000, &dlg, [&] { dlg.reject(); });
            result = dlg.DoModal();
            dialogMs = clock.isValid() ? clock.elapsed() : -1;
            dialogEnded = testsupport::MonotonicMs();
        },
        [&] {
            return qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("dialog") || !frame.isVisible();
        },
        20000);
    printf("read %lld dialog %lld result %d frame closed %d\nread ended at %lld dialog ended at %lld\n",
           readMs, dialogMs, result, int(!frame.isVisible()), readEnded, dialogEnded);
    fflush(stdout);
}

TEST_F(UserCloseDuringWaitTest, TheUsersCloseCutsTheConnectionDelayAndIsCarriedOutAfterIt) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    struct Case {
        const char* what;
        const char* how; // "box": the close box, "keys": Alt+F4 (to the active window, the dialog)
    };
    for (const Case c : {Case{"dialog", "box"}, Case{"dialog", "keys"}, Case{"frame", "box"}}) {
        const QString name = QStringLiteral("%1_%2").arg(QLatin1String(c.what), QLatin1String(c.how));
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"), QStringLiteral("UserCloseDuringWaitTest.Child"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/opc_read_closed_by_user_%1.png").arg(name),
            {QStringLiteral("ORVEX_TEST_WAIT=") + QLatin1String(c.what)});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        QByteArray& out = child.out;
        // Amid the delay.
        const quint64 dialog = child.WaitUntilWaiting();
        ASSERT_NE(dialog, 0u) << "the read did not wait\n" << out.constData();
        const qint64 before = testsupport::MonotonicMs();
        if (QLatin1String(c.how) == QLatin1String("keys")) {
            ASSERT_TRUE(child.Close(xdotool, false, dialog)) << "the dialog was not made active\n"
                                                             << out.constData();
        } else if (QLatin1String(c.what) == QLatin1String("frame")) {
            ASSERT_TRUE(child.Close(xdotool, true));
        } else {
            const qsizetype at = out.indexOf("dialog ");
            ASSERT_GE(at, 0) << out.constData();
            const QList<QByteArray> box = out.mid(at + 7, out.indexOf('\n', at) - at - 7).split(' ');
            ASSERT_EQ(box.size(), 2) << out.constData();
            ASSERT_TRUE(child.xvfb.Click(xdotool, QPoint(box[0].toInt(), box[1].toInt())));
        }
        const qint64 sent = testsupport::MonotonicMs();
        EXPECT_TRUE(child.EndedWell()) << out.constData();
        const auto number = [&](const char* key) { return testsupport::NumberAfter(out, key); };
        // The read waited until the close, and ends within 3 s of it, not after the minute.
        EXPECT_GE(number("read "), 0) << out.constData();
        EXPECT_GE(number("read ended at "), before) << out.constData();
        EXPECT_LT(number("read ended at ") - sent, 3000) << out.constData();
        EXPECT_LT(number("dialog ended at ") - sent, 3500) << out.constData();
        EXPECT_EQ(number(" result "), IDCANCEL) << out.constData();
        EXPECT_EQ(number("frame closed "), QLatin1String(c.what) == QLatin1String("frame") ? 1 : 0)
            << out.constData();
    }
}
