// Stopping a database's online collection from its window: the communication log dialog with
// the stop sequence on its worker, against the real service program and the test collector;
// and the restart after a change of units.
#include "app/dbwindow/KxLogDlg.h"
#include "OnlineServiceTestSupport.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrOrvexMdCom.h"
#include "online/SimUnit.h"
#include "platform/Utf16Le.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <signal.h>

using namespace onlinetest;

namespace {

// The lines are compared one by one, so line ends are normalised first. Empty lines inside the log
// stay, while those at its end go, so that back() is the last line with text: "A\r\n\r\nB\r\n"
// gives "A", "", "B". An empty log gives an empty list, on which back() must not be called.
QStringList LogLines(const KxLogDlg* dlg) {
    QStringList lines = dlg->GetLog()->toPlainText().split(u'\n');
    for (QString& line : lines)
        line.remove(u'\r');
    // This has to come after the carriage returns are removed, because a line holding only "\r"
    // would not count as empty and would stop the loop.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The tests call OpenWindow() before anything else, since the helper and the test bodies work
// through window and db.
class KxLogDlgTest : public OnlineServiceTest {
protected:
    // The window's database collecting: started through the window, locked here.
    void StartCollecting(const QByteArray& behaviour = "") {
        // The ASSERT macros return from the function they stand in, so this helper must return
        // void, and a failure in it marks the test as failed without ending the test's own body.
        servicetest::SetBehaviour(db->GetName(), behaviour);
        // Boxes has to exist before the start, whose message comes up during the call. The list
        // must match exactly, so a second box, such as an error, fails the check too.
        Boxes boxes;
        window->StartOnline(0);
        ASSERT_EQ(boxes.Texts(), QStringList{g_strOrvexMdCom.OnlineStartDone});
        ASSERT_EQ(db->Lock(), GetCachedComputerName());
    }
};

// The log's separator line, compared character for character: a different width in the dialog
// fails the tests that list the log's lines.
const QString kDashes(49, u'-');

} // namespace

// Drives the whole stop as a user would, with the service, a collector and a tray program running.
// The checks made while the dialog is up sit in the onOther callback, and the lasting effects are
// checked once the command has returned.
TEST_F(KxLogDlgTest, StopListsItsStepsAndClosesOnlyThroughTheButton) {
    ASSERT_NE(OpenWindow(), nullptr);
    StartService();
    StartCollecting();
    QProcess tray;
    tray.start(TrayProgram(), {QStringLiteral("60")});
    ASSERT_TRUE(tray.waitForStarted(5000));
    // A collector and a tray program of another installation run on the computer meanwhile:
    // neither keeps this one's tray open, and theirs is left alone.
    testsupport::TempFolder elsewhere;
    // Declared after the folder, so on an early return the processes are destroyed, and with that
    // killed, before the folder holding their programs goes. QProcess can be neither copied nor
    // moved, hence the pointers.
    std::vector<std::unique_ptr<QProcess>> foreign;
    for (const char* name : {"Stornet", "Vigilo"}) {
        const QString program = elsewhere.file(QString::fromLatin1(name));
        ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral("/bin/sleep"), program));
        foreign.push_back(std::make_unique<QProcess>());
        foreign.back()->start(program, {QStringLiteral("60")});
        ASSERT_TRUE(foreign.back()->waitForStarted(5000));
    }

    const QString logLine = QStringLiteral("Stop ONLINE RQ ") + db->GetTitle();
    // Counted before the stop, so that lines already in the log do not matter: the stop must add
    // exactly one.
    const int logged = LogCount(logLine);
    Boxes boxes;
    // Without driven, a dialog that never appeared would leave the callback's checks unrun and
    // unnoticed.
    bool driven = false, closedEarly = false;
    QStringList lines;
    boxes.onOther = [&](QWidget* modal) {
        auto* dlg = dynamic_cast<KxLogDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), g_strCommon.StopDatColl);
        EXPECT_EQ(dlg->GetCloseButton()->text(), g_strCommon.Close);
        // The close box and Escape do nothing.
        dlg->close();
        QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
        // The button is enabled only once the last line is there.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const bool enabled = dlg->GetCloseButton()->isEnabled();
                // Looked at on every poll and kept once set: a button enabled too early would
                // otherwise go unseen if the last line arrived before the wait ended.
                if (enabled && !LogLines(dlg).contains(g_strOrvexMdCom.OnlineStopDone))
                    closedEarly = true;
                return enabled;
            },
            10000));
        // Copied here because the comparison comes after the command has returned, when the dialog
        // can no longer be relied on.
        lines = LogLines(dlg);
        // The done message is posted after the button's: under load it may come a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->IsDone(); }, 10000));
        EXPECT_TRUE(dlg->isVisible());
        treetest::SaveArtefact(dlg, QStringLiteral("stop-log"));
        // The tray program is closed only once no collector runs.
        EXPECT_TRUE(WaitUntil([&] { return m_root.CollectorPids().empty(); }, 10000));
        QTest::mouseClick(dlg->GetCloseButton(), Qt::LeftButton);
    };
    // Blocks while the dialog is modal. The callback runs inside this call and its click on the
    // button lets it return.
    window->RunCmdHandler(33838, 0);
    EXPECT_TRUE(driven);
    EXPECT_FALSE(closedEarly);
    // The whole log is compared, so a missing, added or reordered step fails. The locks are
    // released only after the collector's stop has been reported.
    EXPECT_EQ(lines,
              (QStringList{g_strOrvexMdCom.StopOnline, kDashes, QStringLiteral("Please wait .."),
                           g_strOrvexMdCom.CheckUsrRights, g_strOrvexMdCom.CheckKxExeFile,
                           QStringLiteral("Stop: OK"), g_strOrvexMdCom.UnlockDB,
                           g_strOrvexMdCom.UnlockOnlineUnits, kDashes, g_strOrvexMdCom.OnlineStopDone}));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(db->Lock().isEmpty());
    EXPECT_EQ(LogCount(logLine), logged + 1);
    ASSERT_TRUE(tray.waitForFinished(5000));
    // On Unix, QProcess reports a process ended by a signal as CrashExit with the signal's number
    // as exit code. So the tray was told to end and did not run out by itself.
    EXPECT_EQ(tray.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(tray.exitCode(), SIGTERM);
    EXPECT_FALSE(window->IsOnlineRunningHere());
    for (const auto& process : foreign) {
        EXPECT_EQ(process->state(), QProcess::Running);
        process->kill();
        process->waitForFinished(5000);
    }
}

// No service is started and the lock is written by hand, so there is a lock to release but nothing
// to stop.
TEST_F(KxLogDlgTest, WithoutTheServiceTheLockAndUnitStepsStillRun) {
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_NE(db->WriteOnlineLock(GetCachedComputerName()), 0);
    ASSERT_FALSE(IsServiceLinkConnected());
    // With true as the last argument the dialog ends by itself: DoModal() returns IDOK here though
    // nobody clicks the button.
    KxLogDlg dlg(window, g_strCommon.StopDatColl, KxLogDlg::kModeStop, true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
    // A missing service must be noticed at once and not waited for.
    EXPECT_LT(timer.elapsed(), 5000);
    const QStringList lines = LogLines(&dlg);
    const qsizetype at = lines.indexOf(g_strOrvexMdCom.CheckKxExeFile);
    // indexOf() gives -1 for a missing line, and mid(0) would then compare the log from its start.
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at + 1),
              (QStringList{QStringLiteral("service is not connected"), g_strOrvexMdCom.UnlockDB,
                           g_strOrvexMdCom.UnlockOnlineUnits, kDashes, g_strOrvexMdCom.OnlineStopDone}));
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_TRUE(db->Lock().isEmpty());
    EXPECT_EQ(window->m_bOnlineStopping, 1);
}

// The three parts build on each other: the first leaves the lock that the second releases and
// takes again, and the second leaves the running collector that the third cannot stop.
TEST_F(KxLogDlgTest, RestartAfterAUnitChange) {
    ASSERT_NE(OpenWindow(), nullptr);
    StartService();
    // No: nothing happens.
    {
        ASSERT_NE(db->WriteOnlineLock(GetCachedComputerName()), 0);
        Boxes boxes;
        boxes.answers = {QMessageBox::No};
        // Declining counts as success; false is kept for a restart that was wanted and failed.
        EXPECT_TRUE(window->RestartOnlineAfterUnitChange());
        EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.msgWanrestartOnline});
        EXPECT_EQ(db->Lock(), GetCachedComputerName());
    }
    // Yes: the stop closes its log by itself and the collection starts again.
    {
        Boxes boxes;
        // No answer is set, and the box's default answer lets the restart go ahead.
        EXPECT_TRUE(window->RestartOnlineAfterUnitChange());
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{g_strCommon.msgWanrestartOnline, g_strOrvexMdCom.OnlineStartDone}));
        EXPECT_EQ(db->Lock(), GetCachedComputerName());
        EXPECT_TRUE(IsCollectorRunning(db->GetName()));
    }
    // A collector that goes on running after the stop.
    servicetest::SetBehaviour(db->GetName(), "ignorestop=1\n");
    {
        Boxes boxes;
        EXPECT_FALSE(window->RestartOnlineAfterUnitChange());
        // The failed stop ends the restart: no start message follows.
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{g_strCommon.msgWanrestartOnline, g_strOnline.MsgOnlStopFailed}));
    }
}

TEST_F(KxLogDlgTest, RestartWithATreeProblemSaysWhy) {
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_NE(db->WriteOnlineLock(GetCachedComputerName()), 0);
    // With every unit disabled the stop still succeeds and only the start fails, which is why the
    // lock is gone at the end.
    for (IOnlineUnit* unit : db->GetOnlineUnitManager()->GetAllUnits())
        unit->SetEnabled(0);
    Boxes boxes;
    EXPECT_FALSE(window->RestartOnlineAfterUnitChange());
    EXPECT_EQ(boxes.Texts(), (QStringList{g_strCommon.msgWanrestartOnline, g_strOnline.MsgOnlCantStartBcs +
                                                                               QStringLiteral(":\n\n") +
                                                                               g_strOnline.MsgErrNoOUDef}));
    EXPECT_TRUE(db->Lock().isEmpty());
}

TEST_F(KxLogDlgTest, TheStopReleasesOnlyThisComputersLocksOfThisDatabase) {
    // The paths of the lock files on the units come from these settings, so they are loaded before
    // being read below.
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    ASSERT_NE(OpenWindow(), nullptr);
    const QString me = GetCachedComputerName();
    const QString thisDb = db->GetDisplayName();
    const QString compLock = g_UserGlobalSettings.QTXCompLockFP;
    const QString dbLock = g_UserGlobalSettings.QTXDBLockFP;
    sim::SimUnit mine, far, shared;
    // An empty computer name writes no computer lock at all, leaving the database lock as the only
    // obstacle.
    const auto lock = [&](sim::SimUnit& unit, const QString& pc, const QString& owner) {
        if (!pc.isEmpty())
            unit.PutFile(compLock, platform::ToUtf16Le(pc));
        unit.PutFile(dbLock, platform::ToUtf16Le(owner));
    };
    // Each foreign unit differs in one respect: Far has this database but another computer, Shared
    // has no computer lock but another database. Each refusal can thus be traced to its own check.
    lock(mine, me, thisDb);
    lock(far, QStringLiteral("OTHER-PC"), thisDb);
    lock(shared, QString(), QStringLiteral("Other DB"));
    COnlineUnitList* units = db->GetOnlineUnitManager();
    for (const auto& [name, unit] : {std::pair{"Mine", &mine}, {"Far", &far}, {"Shared", &shared}})
        ASSERT_TRUE(units->AddOrUpdateUnit(QString(), QString::fromLatin1(name), OnlineUnitType::T516,
                                           unit->Address(), 1, 0, QString(), 0, QString()));
    KxLogDlg dlg(window, g_strCommon.StopDatColl, KxLogDlg::kModeStop, true);
    EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
    EXPECT_TRUE(dlg.IsDone());
    const QStringList lines = LogLines(&dlg);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Can't unlock unit Far. It is already locked by computer OTHER-PC")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Can't unlock unit Shared. It is already locked by DB Other DB")));
    // Refused units do not stop the sequence; it still reaches its last line.
    EXPECT_EQ(lines.back(), g_strOrvexMdCom.OnlineStopDone);
    EXPECT_FALSE(mine.GetFile(dbLock).has_value());
    EXPECT_TRUE(far.GetFile(dbLock).has_value());
    EXPECT_TRUE(shared.GetFile(dbLock).has_value());
    // The window's own release leaves the others' locks as they are and reports success.
    mine.PutFile(dbLock, platform::ToUtf16Le(thisDb));
    EXPECT_EQ(window->ReleaseUnitLocks(), 1);
    EXPECT_FALSE(mine.GetFile(dbLock).has_value());
    EXPECT_TRUE(far.GetFile(dbLock).has_value());
}
