// The user's close of the frame while a job runs under the progress dialog (the opening of a
// database, a backup), the program a real child on an X server with a window manager: the close
// is kept and carried out once the job has ended. The opening waits for another process's lock on
// the file until the busy wait runs out; the backup copies a large plant.
#include "ServerShellSupport.h"
#include "app/dbtools/ProgressDlg.h"
#include "database/sqlite/SqliteDb.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kBusyWaitMs = 2000;

// Answers the boxes with Yes (else their first button) and a save dialog with the file.
class Answers {
public:
    explicit Answers(QString file) : m_file(std::move(file)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("answered").toBool())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                modal->setProperty("answered", true);
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->buttons().front())->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                modal->setProperty("answered", true);
                files->setDirectory(QFileInfo(m_file).absolutePath());
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QFileInfo(m_file).fileName());
                QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
            }
        });
        m_poll.start(10);
    }

private:
    QString m_file;
    QTimer m_poll;
};

} // namespace

// The child: with "open" the opening of a copy of the sample plant while another process holds
// the file's lock, with "backup" the backup of a copy grown to some 500 MB once it is open. It names the
// frame's close box ("button X Y") once the progress dialog shows, then writes when the dialog went and when
// the frame closed (ms from the close box's naming; -1 for what did not come).
TEST(UserCloseDuringProgressTest, Child) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by TheUsersCloseDuringAProgressJobIsCarriedOutAfterIt";
    const bool backup = qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("backup");
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    std::unique_ptr<CPallixApp> app;
    CMainFrame* made = nullptr;
    servertest::OpenServerShell(app, made);
    QPointer<CMainFrame> frame = made;
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(frame));
    QProcess locker;
    if (backup) {
        // A plant of some 500 MB of stored readings, which the backup copies for a while.
        QProcess grow;
        grow.start(QStringLiteral("sqlite3"),
                   {path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                                         "i<500) INSERT INTO Tbl_Cell_Bin(CellId, DateTime, Data) SELECT 73, "
                                         "45000+i, randomblob(1000000) FROM n;")});
        ASSERT_TRUE(grow.waitForFinished(120000) && grow.exitCode() == 0)
            << grow.readAllStandardError().constData();
        ASSERT_TRUE(frame->OpenDatabaseFile(path));
        ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(frame));
    } else {
        // Another process's lock, which readers of the file (in WAL mode) wait for too.
        locker.start(QStringLiteral("sqlite3"), {path});
        ASSERT_TRUE(locker.waitForStarted(5000));
        locker.write(".bail on\nPRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        QByteArray said;
        while (!said.contains("locked\n") && locker.waitForReadyRead(10000))
            said += locker.readAll();
        ASSERT_TRUE(said.contains("locked\n")) << said.constData();
        CSqliteDb::SetBusyWaitMs(kBusyWaitMs);
    }

    Answers answers(folder.file(QStringLiteral("Plant.bkp")));
    QElapsedTimer clock;
    QPointer<CProgressDlg> progress;
    qint64 waitEnded = -1;
    qint64 frameClosed = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The job may run under several progress dialogs one after the other: the wait ends
        // with the last.
        auto* shown = dynamic_cast<CProgressDlg*>(QApplication::activeModalWidget());
        if (shown && !clock.isValid()) {
            shown->grab().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
            const QPoint box = testsupport::CloseBoxOf(frame);
            clock.start();
            printf("button %d %d\n", box.x(), box.y());
            fflush(stdout);
        }
        if (shown) {
            progress = shown;
            waitEnded = -1;
        }
        if (clock.isValid() && !progress && waitEnded < 0)
            waitEnded = clock.elapsed();
        if (clock.isValid() && (!frame || !frame->isVisible()) && frameClosed < 0)
            frameClosed = clock.elapsed();
    });
    watch.start(10);
    testsupport::RunFromLoopUntil(
        [&] {
            if (backup)
                frame->GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
            else
                frame->OpenDatabaseFile(path);
        },
        // A close that was lost leaves the frame up: given 10 s after the wait.
        [&] { return frameClosed >= 0 || (waitEnded >= 0 && clock.elapsed() - waitEnded > 10000); }, 120000);
    // The frame's close may end the loop (the last window closed) before the watch sees it.
    if (frameClosed < 0 && (!frame || !frame->isVisible()))
        frameClosed = clock.elapsed();
    printf("wait ended %lld frame closed %lld\n", waitEnded, frameClosed);
    fflush(stdout);
    watch.stop();
    CSqliteDb::SetBusyWaitMs(30000);
    if (locker.state() != QProcess::NotRunning) {
        locker.closeWriteChannel();
        locker.waitForFinished(5000);
    }
    made = frame.data();
    servertest::CloseServerShell(app, made);
}

TEST(UserCloseDuringProgressTest, TheUsersCloseDuringAProgressJobIsCarriedOutAfterIt) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    struct Case {
        const char* job;
        bool closeBox; // else Alt+F4, which goes to the active window: the progress dialog
    };
    for (const Case c :
         {Case{"open", true}, Case{"open", false}, Case{"backup", true}, Case{"backup", false}}) {
        const QString name = QStringLiteral("%1_%2").arg(QLatin1String(c.job), c.closeBox ? "box" : "keys");
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"), QStringLiteral("UserCloseDuringProgressTest.Child"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/progress_closed_by_user_%1.png").arg(name),
            {QStringLiteral("ORVEX_TEST_WAIT=") + QLatin1String(c.job)});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        ASSERT_TRUE(child.Close(xdotool, c.closeBox));
        EXPECT_TRUE(child.EndedWell()) << child.out.constData();
        const qint64 waitEnded = testsupport::NumberAfter(child.out, "wait ended ");
        const qint64 frameClosed = testsupport::NumberAfter(child.out, "frame closed ");
        // The close came while the job waited for the lock, and is carried out soon after it.
        EXPECT_GT(waitEnded, 1000) << child.out.constData();
        EXPECT_GE(frameClosed, waitEnded) << child.out.constData();
        EXPECT_LT(frameClosed - waitEnded, 3000) << child.out.constData();
    }
}
