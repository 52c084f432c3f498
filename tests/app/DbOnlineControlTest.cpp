// Starting, continuing and the state of a database's online collection from its window,
// against the real service program and the test collector.
#include "OnlineServiceTestSupport.h"
#include "app/PallixApp.h"
#include "app/TerminationKeeps.h"
#include "app/dbwindow/KxLogDlg.h"
#include "app/ribbon/MyRibbonBar.h"
#include "collector/CollectorHarness.h"
#include "core/FormatString.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrOrvexMdCom.h"
#include "online/SimUnit.h"
#include "online/gui/TrayAutostart.h"
#include "platform/CloseHold.h"
#include "platform/ProcessEnd.h"
#include "support/FrozenProcess.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include <signal.h>

using namespace onlinetest;

namespace {

uint64_t g_Tick = 0;
uint64_t TestTick() {
    return g_Tick;
}
QString NoComputerName() {
    return QString();
}

class DbOnlineControlTest : public OnlineServiceTest {};

} // namespace

TEST_F(DbOnlineControlTest, TreeValidationCodesAndTheirTexts) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    COnlineUnitList* units = db->GetOnlineUnitManager();
    ASSERT_TRUE(units->AddOrUpdateUnit(QStringLiteral("unit-t"), QStringLiteral("Rack"), OnlineUnitType::T516,
                                       QStringLiteral("127.0.0.1"), 1, 0, QString(), 0, QString()));
    CBranch* p1H = Point(plant.p1H);
    CBranch* pP1 = Point(plant.pP1);
    std::vector<CBranch*> others;
    for (CBranch* p : {plant.p2V, plant.hit, plant.w1, plant.w3})
        others.push_back(Point(p));
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int code;
        QString text;
    };
    auto offOthers = [&] {
        for (CBranch* p : others)
            p->SetEnabledInOnline(0);
    };
    const Case cases[] = {
        {"valid", [] {}, 1, QStringLiteral("OK")},
        {"no enabled unit",
         [&] {
             for (IOnlineUnit* u : units->GetAllUnits())
                 u->SetEnabled(0);
         },
         2, g_strOnline.MsgErrNoOUDef},
        {"no point in online",
         [&] {
             offOthers();
             p1H->SetEnabledInOnline(0);
         },
         3, g_strOnline.MsgErrNoMp},
        {"points without any unit identifier",
         [&] {
             for (CBranch* p : others)
                 p->SetOnlineInstrumentGuid(QString());
             p1H->SetOnlineInstrumentGuid(QString());
         },
         4, g_strOnline.MsgErrNoAsgnOUMp},
        {"T516 points without a sensor",
         [&] {
             offOthers();
             p1H->SetEnabledInOnline(0);
             pP1->SetEnabledInOnline(1);
             pP1->SetOnlineInstrumentGuid(QStringLiteral("unit-t"));
         },
         5, g_strOnline.MsgErrNoMpSens},
        {"no cell in online",
         [&] {
             offOthers();
             std::vector<CDataCell*> cells;
             CollectTreeCells(p1H, &cells);
             for (CDataCell* c : cells)
                 c->SetEnableInOnline(0);
         },
         6, g_strOnline.MsgErrNoCells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the valid tree.
        for (IOnlineUnit* u : units->GetAllUnits())
            u->SetEnabled(1);
        for (CBranch* p : others) {
            p->SetEnabledInOnline(1);
            p->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
        }
        p1H->SetEnabledInOnline(1);
        p1H->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
        pP1->SetEnabledInOnline(0);
        std::vector<CDataCell*> cells;
        for (CBranch* p : others)
            CollectTreeCells(p, &cells);
        CollectTreeCells(p1H, &cells);
        for (CDataCell* cell : cells)
            cell->SetEnableInOnline(0);
        Cell(plant.overall)->SetEnableInOnline(1);
        c.setUp();
        int code = -1;
        QString detail = QStringLiteral("x");
        EXPECT_EQ(w->ValidateOnlineTree(code, detail), c.code == 1);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(detail.isEmpty());
        QString text;
        EXPECT_EQ(w->GetOnlineTreeProblemText(text), c.code == 1);
        EXPECT_EQ(text, c.text);
    }
    // Without a database there is nothing to validate: code 0, "Undefined error".
    CDBChild empty;
    int code = -1;
    QString detail, text;
    EXPECT_FALSE(empty.ValidateOnlineTree(code, detail));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(empty.GetOnlineTreeProblemText(text));
    EXPECT_EQ(text, g_strCommon.UndefErr);
}

TEST_F(DbOnlineControlTest, TheAttemptIsLoggedBeforeTheRightIsChecked) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanControlOnline());
    const QString line = QStringLiteral("ONLINE RQ Mode : Continue '") + db->GetTitle() + QStringLiteral("'");
    const int before = LogCount(line);
    Boxes boxes;
    w->RunCmdHandler(34458, 0);
    EXPECT_EQ(LogCount(line), before + 1);
    EXPECT_EQ(boxes.Texts(), QStringList{g_strCommon.msgNoPremision});
    EXPECT_TRUE(db->Lock().isEmpty());
}

TEST_F(DbOnlineControlTest, MissingServiceIsInstalledAndTheAcceptedStartLocksAndStartsTheTray) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    // Partitions: the newest of two equal ones is the first; its name differs from the database's.
    db->partitions = {
        {QStringLiteral("Plant_1"), 5.0}, {QStringLiteral("Plant_2"), 9.0}, {QStringLiteral("Plant_3"), 9.0}};
    // The tree has no enabled unit of its own yet: the question comes, and Yes goes on.
    db->GetOnlineUnitManager()->GetAllUnits().front()->SetEnabled(0);
    servicetest::SetBehaviour(db->GetName(), "");
    ASSERT_FALSE(IsServiceInstalled(kOnlineServiceName));
    // The current values show: their threads stop for the collector and start anew after it.
    g_UserGlobalSettings.ViewActual = 1;
    db->ResetLiveBuffersOnce();
    ASSERT_TRUE(db->AreUnitsStarted());
    // The tray program here has a name of this process alone, and the same program of another
    // installation runs: the start looks for this installation's file, not for its name.
    const QString tray = m_root.path() + QStringLiteral("/Vigilo-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral("/bin/sleep"), tray));
    const ScopedTrayProgramPath trayPath(tray);
    testsupport::TempFolder otherInstallation;
    const QString otherTray = otherInstallation.file(QFileInfo(tray).fileName());
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral("/bin/sleep"), otherTray));
    QProcess otherTrayRun;
    otherTrayRun.start(otherTray, {QStringLiteral("30")});
    ASSERT_TRUE(otherTrayRun.waitForStarted(5000));
    Boxes boxes;
    std::vector<bool> liveAtBox;
    boxes.onBox = [&](QMessageBox*) { liveAtBox.push_back(db->AreUnitsStarted()); };
    w->RunCmdHandler(33837, 0);
    EXPECT_TRUE(db->AreUnitsStarted());
    EXPECT_TRUE(IsServiceRunning(kOnlineServiceName));
    ASSERT_GE(boxes.seen.size(), 3u) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.seen[0].text,
              g_strOnline.MsgErrNoOUDef + QStringLiteral("\n\n ") + g_strOnline.MsgWantContinue);
    EXPECT_EQ(boxes.seen[1].text, g_strCommon.DBPartOnlineWillOpenLastDb + QStringLiteral("\nPlant_2"));
    EXPECT_EQ(boxes.seen[2].text, g_strOrvexMdCom.OnlineStartDone);
    EXPECT_EQ(boxes.seen[2].caption, QStringLiteral("Info"));
    EXPECT_EQ(boxes.seen.size(), 3u);
    // Before the checks the live threads ran; at the start's notice they were stopped.
    EXPECT_EQ(liveAtBox, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(db->Lock(), GetCachedComputerName());
    EXPECT_TRUE(IsCollectorRunning(db->GetName()));
    // The tray program was started and its autostart entry made.
    ASSERT_FALSE(launcher.calls.empty());
    EXPECT_EQ(launcher.calls.back().program, tray);
    EXPECT_TRUE(QFile::exists(GetTrayShortcutPath(false)));
    otherTrayRun.kill();
    otherTrayRun.waitForFinished(5000);
    // The collector got the start mode, and the window sees it running here.
    EXPECT_GE(servicetest::CountRecordsWithin(db->GetName(), "args|", 1, 3000), 1);
    EXPECT_TRUE(w->IsOnlineRunningHere());
    EXPECT_FALSE(CommandEnabled(33837));
    EXPECT_TRUE(CommandEnabled(33838));
}

TEST_F(DbOnlineControlTest, ARefusedStartLeavesNoLockAndStartEnabledAgain) {
    // The service refuses a database name with brackets.
    CDBChild* w = OpenWindow(QStringLiteral("Plant[1]"));
    ASSERT_NE(w, nullptr);
    // The newest partition is the open database: no notice.
    db->partitions = {{QStringLiteral("Plant_0"), 1.0}, {QStringLiteral("Plant[1]"), 7.0}};
    StartService();
    Boxes boxes;
    w->RunCmdHandler(33837, 0);
    ASSERT_EQ(boxes.seen.size(), 1u) << boxes.Texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.seen[0].text.startsWith(QStringLiteral("Cant Start online because : ")));
    EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("invalid db name")));
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(db->Lock().isEmpty());
    EXPECT_EQ(w->m_bOnlineStartPending, 0);
    EXPECT_TRUE(CommandEnabled(33837));
    EXPECT_TRUE(CommandEnabled(34458));
    EXPECT_TRUE(w->IsOnlineIdle());
}

TEST_F(DbOnlineControlTest, ACollectorThatCannotRunIsToldAtOnceWithItsReason) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StartService();
    // The file is there, but the service cannot run it: its start fails within milliseconds.
    ASSERT_TRUE(QFile::setPermissions(m_root.collector(), QFile::ReadOwner | QFile::WriteOwner));
    g_UserGlobalSettings.KxStartTimeoutSec = 30;
    const QString told = QStringLiteral("Cant Start online because : the collector could not be started: ");
    // Twice: the second start is not answered by the failure of the first.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const int logged =
            LogCount(QStringLiteral("ONLINE RQ Start '") + db->GetTitle() + QStringLiteral("' : ") + told);
        Boxes boxes;
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(CommandEnabled(33837));
        EXPECT_TRUE(frame.GetRouter().Dispatch(33837));
        EXPECT_LT(timer.elapsed(), 3000);
        ASSERT_EQ(boxes.seen.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        EXPECT_TRUE(boxes.seen[0].text.startsWith(told)) << boxes.seen[0].text.toStdString();
        EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("(error 13)")))
            << boxes.seen[0].text.toStdString() << "\nservice log:\n"
            << m_root.LogText().toStdString();
        EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(
            LogCount(QStringLiteral("ONLINE RQ Start '") + db->GetTitle() + QStringLiteral("' : ") + told),
            logged + 1);
        EXPECT_TRUE(db->Lock().isEmpty());
        EXPECT_EQ(w->m_bOnlineStartPending, 0);
        for (const uint32_t id : {33837u, 34458u})
            EXPECT_TRUE(CommandEnabled(id)) << id;
        EXPECT_TRUE(w->IsOnlineIdle());
    }
}

TEST_F(DbOnlineControlTest, AStartNobodyAnswersTimesOutUnlocksAndOffersStartAgain) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    SilentService silent(m_root.port());
    ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 5000));
    g_UserGlobalSettings.KxStartTimeoutSec = 1;
    const QString line = QStringLiteral("ONLINE RQ Start '") + db->GetTitle() + QStringLiteral("' : ") +
                         g_strOrvexMdCom.ErrStartSrvcTimeout;
    // The command as the ribbon runs it, twice: the second try waits out its bound again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const int logged = LogCount(line);
        Boxes boxes;
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(CommandEnabled(33837));
        EXPECT_TRUE(frame.GetRouter().Dispatch(33837));
        EXPECT_GE(timer.elapsed(), 1000);
        EXPECT_EQ(boxes.Texts(), QStringList{g_strOrvexMdCom.ErrStartSrvcTimeout});
        EXPECT_EQ(LogCount(line), logged + 1);
        EXPECT_TRUE(db->Lock().isEmpty());
        EXPECT_EQ(w->m_bOnlineStartPending, 0);
        for (const uint32_t id : {33837u, 34458u})
            EXPECT_TRUE(CommandEnabled(id)) << id;
        EXPECT_TRUE(w->IsOnlineIdle());
    }
    platform::SetServiceManager(&m_services);
}

// The real service frozen once the link is up: the start goes out and is not answered within the
// link's bound. The service may still take it, so the mark stays and the box says so; thawed, the
// service starts the collector, which the kept mark belongs to.
TEST_F(DbOnlineControlTest, AStartTheServiceDoesNotAnswerKeepsTheMarkAndSaysSo) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    ASSERT_TRUE(m_root.StartAndListen());
    ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 10000));
    g_UserGlobalSettings.KxStartTimeoutSec = 30;
    const QString why =
        QStringLiteral("the service did not answer within %1 s").arg(kServiceCommandWaitMs / 1000);
    const QString logged =
        QStringLiteral("ONLINE RQ Start '") + db->GetTitle() +
        QStringLiteral("' : the start was asked for and not answered (") + why +
        QStringLiteral("): the service may still start the collector, the online mark is kept");
    const int before = LogCount(logged);
    {
        testsupport::FrozenProcess frozen(pid_t(m_root.pid()));
        ASSERT_TRUE(frozen.Freeze());
        Boxes boxes;
        w->StartOnline(0);
        ASSERT_EQ(boxes.seen.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(
            boxes.seen[0].text,
            QStringLiteral("The start was asked for and not answered (") + why +
                QStringLiteral("): the service may still start the collector. The online mark is kept: a "
                               "later Stop ends the collector and clears the mark."))
            << boxes.seen[0].text.toStdString() << "\nservice log:\n"
            << m_root.LogText().toStdString();
        EXPECT_EQ(boxes.seen[0].caption, g_strCommon.Warning);
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(LogCount(logged), before + 1);
        EXPECT_EQ(StoredLock(), GetOnlineComputerName());
        EXPECT_EQ(w->m_bOnlineStartPending, 0);
    }
    // Thawed, the service carries out the request it holds.
    EXPECT_TRUE(WaitUntil([&] { return !m_root.CollectorPids().empty(); }, 30000));
    EXPECT_EQ(StoredLock(), GetOnlineComputerName());
    // The link sees the service go, so that the next test's link is its own.
    EXPECT_EQ(m_root.Stop(), 0);
    EXPECT_TRUE(WaitUntil([] { return !IsServiceLinkConnected(); }, 15000));
    platform::SetServiceManager(&m_services);
}

// Another process holds the file's write lock while the start writes the online mark: the end's
// section is open all through that wait, so an end asked meanwhile waits for the write instead of
// leaving the mark behind. The user's close asked during the wait ends the start, which releases
// the mark it wrote.
TEST_F(DbOnlineControlTest, TheMarkIsWrittenWithinTheEndsSection) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    SilentService silent(m_root.port());
    ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 5000));
    ASSERT_TRUE(termination::WaitForSections(0));
    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {plant.path});
    ASSERT_TRUE(locker.waitForStarted(5000));
    // Nothing is printed unless the lock is held.
    locker.write(".bail on\n.timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    ASSERT_TRUE(locker.readAll().contains("locked"));
    const pid_t lockerPid = pid_t(locker.processId());
    // Once a section is open while the lock is still held, the close is asked and the lock ends.
    std::atomic<bool> seen{false};
    std::thread probe([&] {
        seen = WaitUntil([] { return !termination::WaitForSections(0); }, 20000);
        if (seen)
            platform::AskWaitsCut();
        ::kill(lockerPid, SIGKILL);
    });
    const QString released = QStringLiteral("ONLINE RQ Start '") + db->GetTitle() +
                             QStringLiteral("' : the wait for the collector ended: the window closes");
    const int before = LogCount(released);
    Boxes boxes;
    w->StartOnline(0);
    probe.join();
    if (seen)
        platform::EndWaitsCut();
    locker.waitForFinished(5000);
    EXPECT_TRUE(seen) << "the mark was written outside the end's section";
    EXPECT_TRUE(termination::WaitForSections(0));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(LogCount(released), before + 1);
    EXPECT_TRUE(StoredLock().isEmpty());
    EXPECT_EQ(w->m_bOnlineStartPending, 0);
    platform::SetServiceManager(&m_services);
}

// The user closes the database window while the frame's refresh waits for a service that does
// not answer: the refresh gives up without telling the user of an error that the close caused.
TEST_F(DbOnlineControlTest, AManualRefreshCutByTheUsersCloseTellsNoError) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    SilentService service(m_root.port(), db->GetName(), QStringLiteral("dbinfo"));
    ASSERT_TRUE(WaitUntil([&] { return IsServiceLinkConnected() && IsDbRunning(db->GetName()); }, 5000));
    Boxes boxes;
    QTimer::singleShot(300, w, [w] { w->close(); });
    // From the frame's loop, as the command runs from a menu: the close is carried out in it.
    QPointer<CDBChild> window(w);
    testsupport::RunFromLoopUntil(
        [&] { EXPECT_TRUE(frame.GetRouter().Dispatch(CMainFrame::ID_MANUAL_REFRESH)); },
        [&] { return window.isNull() || !window->isVisible(); }, 10000);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
    platform::SetServiceManager(&m_services);
}

TEST_F(DbOnlineControlTest, AServiceThatDoesNotRunOrAnswerEndsTheStart) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    struct Case {
        int32_t state;
        QString text;
        qint64 atLeastMs;
        // Another program listens on the service's port, so the service could not.
        bool portHeld = false;
    };
    const Case cases[] = {
        {platform::SERVICE_STOPPED, g_strOrvexMdCom.ErrQuelmKxServceNotRunning, 0},
        {platform::SERVICE_RUNNING, g_strOrvexMdCom.ErrQuelmKxServceCantConnect, 2000},
        {platform::SERVICE_STOPPED, FormatString(g_strOrvexMdCom.ErrQuelmKxServicePortHeld, m_root.port()), 0,
         true},
    };
    for (const Case& c : cases) {
        StateServices services(c.state);
        platform::SetServiceManager(&services);
        platform::ListenStage stage{};
        platform::SocketHandle holder =
            c.portHeld ? platform::ListenTcpSocket("127.0.0.1", uint32_t(m_root.port()), stage)
                       : platform::kInvalidSocket;
        ASSERT_EQ(holder != platform::kInvalidSocket, c.portHeld);
        Boxes boxes;
        QElapsedTimer timer;
        timer.start();
        w->StartOnline(0);
        EXPECT_GE(timer.elapsed(), c.atLeastMs);
        EXPECT_EQ(boxes.Texts(), QStringList{c.text});
        EXPECT_EQ(boxes.seen.back().caption, QStringLiteral("Error"));
        EXPECT_TRUE(db->Lock().isEmpty());
        platform::CloseSocket(holder);
        platform::SetServiceManager(&m_services);
    }
}

TEST_F(DbOnlineControlTest, ChecksBeforeTheRequestTakeTheLockLast) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    // No collector program: no lock.
    QFile::rename(m_root.collector(), m_root.collector() + QStringLiteral(".away"));
    {
        Boxes boxes;
        EXPECT_FALSE(w->CheckBeforeOnlineStart(QStringLiteral("Start")));
        EXPECT_EQ(boxes.Texts(), QStringList{FormatString(g_strCommon.msgFileNotFound, m_root.collector())});
        EXPECT_TRUE(db->Lock().isEmpty());
    }
    QFile::rename(m_root.collector() + QStringLiteral(".away"), m_root.collector());
    // Two units that cannot be reached refuse; the names are padded to the longest plus one.
    COnlineUnitList* units = db->GetOnlineUnitManager();
    for (const char* name : {"A", "Pump3"})
        ASSERT_TRUE(units->AddOrUpdateUnit(QString(), QString::fromLatin1(name), OnlineUnitType::T516,
                                           QStringLiteral("127.0.0.1"), 1, 0, QString(), 0, QString()));
    const QString declined = QStringLiteral("ONLINE RQ Start '") + db->GetTitle() +
                             QStringLiteral("' : not started (the question on the units that cannot collect "
                                            "now answered No)");
    {
        const int logged = LogCount(declined);
        Boxes boxes;
        boxes.answers = {QMessageBox::No};
        EXPECT_FALSE(w->CheckBeforeOnlineStart(QStringLiteral("Start")));
        ASSERT_EQ(boxes.seen.size(), 1u);
        const QString reason = g_strOnline.Unit_NotConnected;
        const QString a = QStringLiteral("A     : ") + reason, p = QStringLiteral("Pump3 : ") + reason;
        const QString head = g_strCommon.msgCantStartDataCollectionOnFollowingUnits + QStringLiteral("\r\n");
        EXPECT_TRUE(boxes.seen[0].text == head + a + QStringLiteral("\r\n") + p ||
                    boxes.seen[0].text == head + p + QStringLiteral("\r\n") + a)
            << boxes.seen[0].text.toStdString() << "\nservice log:\n"
            << m_root.LogText().toStdString();
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Question);
        EXPECT_TRUE(db->Lock().isEmpty());
        // The log tells what came of it.
        EXPECT_EQ(LogCount(declined), logged + 1);
    }
    // Yes goes on and takes the lock.
    {
        Boxes boxes;
        EXPECT_TRUE(w->CheckBeforeOnlineStart(QStringLiteral("Start")));
        EXPECT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(db->Lock(), GetCachedComputerName());
    }
    // No enabled unit: no question.
    for (IOnlineUnit* u : units->GetAllUnits())
        u->SetEnabled(0);
    Boxes boxes;
    EXPECT_TRUE(w->CheckUnitsReadyToCollect(QStringLiteral("Start")));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(DbOnlineControlTest, TheStateCacheReadsTheLockAtMostEveryThreeSeconds) {
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    g_Tick = 100000;
    SetTickSource(&TestTick);
    ASSERT_NE(db->WriteOnlineLock(QStringLiteral("OTHER-PC")), 0);
    const int before = db->lockReads;
    EXPECT_TRUE(w->RefreshOnlineState());
    g_Tick += 2999;
    EXPECT_TRUE(w->RefreshOnlineState());
    EXPECT_EQ(db->lockReads, before + 1);
    EXPECT_EQ(w->m_bOnlineLocked, 1);
    EXPECT_EQ(w->m_bOnlineLockedHere, 0);
    // Locked elsewhere: every online command of the window is off.
    for (uint32_t id : {33837u, 34458u, 33838u, 34301u, 34504u, 33867u, 34243u, 34606u, 34387u})
        EXPECT_FALSE(CommandEnabled(id)) << id;
    EXPECT_EQ(db->lockReads, before + 1);

    // Locked here, after the next read: Stop and the measurement commands are on, Start is not.
    ASSERT_NE(db->WriteOnlineLock(GetCachedComputerName()), 0);
    g_Tick += 1;
    EXPECT_TRUE(CommandEnabled(33838));
    EXPECT_TRUE(CommandEnabled(34504));
    EXPECT_TRUE(CommandEnabled(33837));
    EXPECT_EQ(db->lockReads, before + 2);
    // A clock set back reads again.
    g_Tick -= 10;
    EXPECT_TRUE(w->RefreshOnlineState());
    EXPECT_EQ(db->lockReads, before + 3);
    // Pending: Start, Continue and the unit commands wait; no read clears it while nothing runs.
    w->m_bOnlineStartPending = 1;
    g_Tick += 5000;
    EXPECT_FALSE(CommandEnabled(33837));
    EXPECT_FALSE(CommandEnabled(33867));
    EXPECT_EQ(w->m_bOnlineStartPending, 1);
    w->m_bOnlineStartPending = 0;
    // An empty computer name fails quietly and keeps the state and its time.
    ASSERT_NE(db->WriteOnlineLock(QString()), 0);
    SetOnlineComputerNameSource(&NoComputerName);
    g_Tick += 5000;
    EXPECT_FALSE(w->RefreshOnlineState());
    EXPECT_EQ(w->m_bOnlineLocked, 1);
    SetOnlineComputerNameSource(nullptr);
    EXPECT_TRUE(w->RefreshOnlineState());
    EXPECT_EQ(w->m_bOnlineLocked, 0);
    EXPECT_TRUE(w->IsOnlineIdle());
    SetTickSource(nullptr);
}

TEST_F(DbOnlineControlTest, EndToEndTheRealCollectorStartsAndStops) {
    // The root's collector is the real one, on the plant's file as db.ini lists it.
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_COLLECTOR_PROGRAM), m_root.collector()));
    m_root.WriteIni("WDWaitForRunningKxSec=2\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\n");
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    // The point 1H collects from a simulated T516 unit on loopback.
    sim::SimUnit unit;
    ASSERT_TRUE(db->GetOnlineUnitManager()->AddOrUpdateUnit(QStringLiteral("unit-s"), QStringLiteral("Sim"),
                                                            OnlineUnitType::T516, unit.Address(), 1, 0,
                                                            QString(), 0, QString()));
    Point(plant.p1H)->SetOnlineInstrumentGuid(QStringLiteral("unit-s"));
    ASSERT_TRUE(db->StoreBranch(Point(plant.p1H)));
    ASSERT_TRUE(db->GetOnlineUnitManager()->SaveAll());
    collectortest::WriteDbIni({{db->GetName(), plant.path, QStringLiteral("stopped")}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=30")});
    StartService();
    g_UserGlobalSettings.KxStartTimeoutSec = 30;
    Boxes boxes;
    w->RunCmdHandler(33837, 0);
    EXPECT_EQ(boxes.Texts(), QStringList{g_strOrvexMdCom.OnlineStartDone});
    EXPECT_TRUE(IsCollectorRunning(db->GetName()));
    EXPECT_EQ(m_root.CollectorPids().size(), 1u);
    EXPECT_EQ(db->Lock(), GetCachedComputerName());

    bool stopped = false;
    boxes.onOther = [&](QWidget* modal) {
        auto* dlg = dynamic_cast<KxLogDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        // The close button and the end are two posts of the stop's worker: wait for both.
        stopped = QTest::qWaitFor([&] { return dlg->GetCloseButton()->isEnabled() && dlg->IsDone(); }, 30000);
        QTest::mouseClick(dlg->GetCloseButton(), Qt::LeftButton);
    };
    w->RunCmdHandler(33838, 0);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(WaitUntil([&] { return m_root.CollectorPids().empty(); }, 30000));
    EXPECT_TRUE(db->Lock().isEmpty());
    // The collector's log of the database lies beside its file.
    QString logPath = plant.path;
    logPath.replace(QStringLiteral(".vxb"), QStringLiteral(".log"));
    const QString log = collectortest::LogText(logPath);
    EXPECT_TRUE(log.contains(QStringLiteral("Unit : Sim NetId :") + unit.Address())) << log.toStdString();
    QFile::remove(GetDbIniPath());
    QFile::remove(GetCfgIniPath());
}

// The child of the cases below, on an X server with a window manager: Online > Start run from the
// loop as the ribbon runs it, waiting where the case says; the frame's close box written out,
// then what became of the close (or the termination signal) made during the wait.
TEST_F(DbOnlineControlTest, ClosingTheFrameDuringAStartWaitChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ClosingTheFrameDuringAStartWaitEndsInItsOrderlyClose";
    // With a signal the program's own handling ends the frame, as it ends the program's.
    std::optional<CPallixApp> app;
    if (!qEnvironmentVariableIsEmpty("ORVEX_TEST_SIGNAL")) {
        app.emplace();
        app->EndFrameOnTermination(&frame);
    }
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    std::optional<SilentService> silent;
    const bool unansweredStart = qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("start");
    if (qEnvironmentVariable("ORVEX_TEST_WAIT") != QStringLiteral("link")) {
        // A collector that never comes: the start waits out its bound, which outlasts the
        // program's bound of its end, and a close that a loaded machine passes on late.
        // With "start" the request itself is never answered.
        silent.emplace(m_root.port(), QString(), unansweredStart ? QStringLiteral("start") : QString());
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 5000));
        g_UserGlobalSettings.KxStartTimeoutSec = 30;
    }
    // The defragment question is due at the window's close, whatever the file's free space.
    g_UserGlobalSettings.SQLiteVacuumByClose = 0;
    g_UserGlobalSettings.SQLiteMinVacuMbSize = -1.f;
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(&frame));
    Boxes boxes;
    bool starting = false;
    bool askedWhileStarting = false;
    bool askedAfter = false;
    boxes.onOther = [&](QWidget* modal) {
        askedWhileStarting = askedWhileStarting || starting;
        askedAfter = askedAfter || !starting;
        static_cast<QDialog*>(modal)->reject();
    };
    int keptAtBox = -1;
    boxes.onBox = [&](QMessageBox* box) {
        if (keptAtBox >= 0)
            return;
        keptAtBox = int(frame.isVisible());
        // After a signal the end cancels the box at once: a loop here would outlive it.
        if (!app)
            QTest::qWait(100);
        box->screen()->grabWindow(0).toImage().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
    };
    // Told once the service holds the request it does not answer.
    QTimer asked;
    QObject::connect(&asked, &QTimer::timeout, [&] {
        if (silent && silent->TookUnanswered()) {
            printf("asked\n");
            fflush(stdout);
            asked.stop();
        }
    });
    if (unansweredStart)
        asked.start(20);
    // The start waits: it paints from its own level with the closes held, the frame active for
    // Alt+F4. Its request to the service runs a loop of its own, a level deeper: not that wait.
    int startLevel = -1;
    const testsupport::SayWaiting waiting(
        [&] {
            return starting && platform::CloseHold::Active() &&
                   QThread::currentThread()->loopLevel() == startLevel &&
                   QApplication::activeWindow() == &frame;
        },
        &frame);
    qint64 startMs = -1;
    testsupport::RunFromLoopUntil(
        [&] {
            const QPoint box = testsupport::CloseBoxOf(&frame);
            printf("button %d %d\n", box.x(), box.y());
            fflush(stdout);
            QElapsedTimer timer;
            timer.start();
            starting = true;
            startLevel = QThread::currentThread()->loopLevel();
            w->RunCmdHandler(33837, 0);
            starting = false;
            startMs = timer.elapsed();
        },
        [&] { return !frame.isVisible(); }, 30000);
    platform::SetServiceManager(&m_services);
    const QString lock = StoredLock();
    printf("start %lld kept %d closed %d asked while starting %d after %d lock '%s'\n", startMs, keptAtBox,
           int(!frame.isVisible()), int(askedWhileStarting), int(askedAfter), qPrintable(lock));
    printf("this computer '%s' told the request unanswered %d\n", qPrintable(GetOnlineComputerName()),
           LogCount(
               QStringLiteral("ONLINE RQ Start '%1' : the start was asked for and not answered (the program "
                              "ends): the service may still start the collector, the online mark is kept")
                   .arg(db->GetTitle())));
    // The wait's own bound, and whether the log tells the wait ended by the close.
    const bool linkWait = qEnvironmentVariable("ORVEX_TEST_WAIT") == QStringLiteral("link");
    printf("bound %d cut by the close %d\n", linkWait ? 2000 : g_UserGlobalSettings.KxStartTimeoutSec * 1000,
           LogCount(QStringLiteral("ONLINE RQ Start '%1' : %2")
                        .arg(db->GetTitle(), linkWait ? QStringLiteral("not started (the window closes)")
                                                      : QStringLiteral("the wait for the collector ended: "
                                                                       "the window closes"))));
    fflush(stdout);
}

// The frame's close box or Alt+F4 during each wait of the start, on a real X server with a window
// manager: the close cuts the wait short (no box of the wait's end), then the frame closes in its
// orderly way (the defragment question only then) and the program ends well, leaving the
// database marked by no computer.
TEST_F(DbOnlineControlTest, ClosingTheFrameDuringAStartWaitEndsInItsOrderlyClose) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    struct Case {
        const char* wait;
        bool closeBox; // else Alt+F4
    };
    for (const Case c :
         {Case{"link", true}, Case{"link", false}, Case{"collector", true}, Case{"collector", false}}) {
        const QString name = QStringLiteral("%1_%2").arg(c.wait, c.closeBox ? "close_box" : "alt_f4");
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"),
            QStringLiteral("DbOnlineControlTest.ClosingTheFrameDuringAStartWaitChild"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/online_start_closed_during_wait_%1.png").arg(name),
            {QStringLiteral("ORVEX_TEST_WAIT=") + QString::fromLatin1(c.wait)});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        QElapsedTimer sent;
        sent.start();
        // Amid the wait, which lasts two seconds at least.
        const quint64 window = child.WaitUntilWaiting();
        ASSERT_NE(window, 0u) << "the start did not wait\n" << child.out.constData();
        ASSERT_TRUE(child.Close(xdotool, c.closeBox, window)) << child.out.constData();
        const qint64 sentMs = sent.elapsed();
        EXPECT_TRUE(child.EndedWell()) << child.out.constData();
        const QByteArray& out = child.out;
        EXPECT_TRUE(out.contains("kept -1 closed 1 asked while starting 0 after 1 lock ''"))
            << out.constData();
        // The close ended the wait, as the log tells, and the start ended before the wait's own
        // bound, read from the child (no box of it came).
        EXPECT_TRUE(out.contains("cut by the close 1")) << out.constData();
        const qint64 startMs = testsupport::NumberAfter(out, "start ");
        const qint64 boundMs = testsupport::NumberAfter(out, "bound ");
        EXPECT_GE(startMs, 0) << out.constData();
        EXPECT_GT(boundMs, 0) << out.constData();
        EXPECT_LT(startMs, boundMs) << "the close, sent " << sentMs
                                    << " ms in, waited for the wait's own end";
    }
}

namespace {

// The start-wait child with the program's own handling of a termination signal, waiting where
// wait says; its picture goes to the artefact of that name.
void StartSignalledChild(testsupport::ManagedChild& child, const QString& xdotool, const char* wait,
                         const char* picture) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    const QString started = child.Start(
        xdotool, QStringLiteral("1024x768x24"),
        QStringLiteral("DbOnlineControlTest.ClosingTheFrameDuringAStartWaitChild"),
        QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(picture)),
        {QStringLiteral("ORVEX_TEST_WAIT=") + QLatin1String(wait), QStringLiteral("ORVEX_TEST_SIGNAL=1")});
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
}

} // namespace

// SIGTERM during the collector-start wait, on a real X server with a window manager: the end
// cuts the wait short, which releases the online mark, then the frame closes without questions
// and the program ends well, long before the wait's own bound.
TEST_F(DbOnlineControlTest, ATerminationSignalDuringTheCollectorWaitEndsInItsOrderlyClose) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    testsupport::ManagedChild child;
    ASSERT_NO_FATAL_FAILURE(
        StartSignalledChild(child, xdotool, "collector", "online_start_signal_during_wait"));
    // Amid the wait of thirty seconds.
    ASSERT_NE(child.WaitUntilWaiting(), 0u) << "the start did not wait\n" << child.out.constData();
    QElapsedTimer sent;
    sent.start();
    ASSERT_EQ(::kill(pid_t(child.child.processId()), SIGTERM), 0);
    EXPECT_TRUE(child.EndedWell()) << child.out.constData();
    EXPECT_LT(sent.elapsed(), 5000) << "the end kept its bound";
    const QByteArray& out = child.out;
    EXPECT_TRUE(out.contains("closed 1 asked while starting 0 after 0 lock ''")) << out.constData();
}

// SIGTERM while the service holds the start's request and does not answer, on a real X server
// with a window manager: the program ends in its orderly way within its bound, and since the
// service may still start the collector when it answers again, the log says what was sent and
// the database keeps this computer's online mark for the stop that ends that collector.
TEST_F(DbOnlineControlTest, ATerminationSignalWhileTheStartIsUnansweredKeepsTheMark) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    testsupport::ManagedChild child;
    ASSERT_NO_FATAL_FAILURE(StartSignalledChild(child, xdotool, "start", "online_start_signal_unanswered"));
    QByteArray& out = child.out;
    ASSERT_TRUE(WaitUntil(
        [&] {
            child.child.waitForReadyRead(20);
            out += child.child.readAllStandardOutput();
            return out.contains("asked\n") || child.child.state() != QProcess::Running;
        },
        30000));
    ASSERT_TRUE(out.contains("asked\n")) << out.constData();
    QElapsedTimer sent;
    sent.start();
    ASSERT_EQ(::kill(pid_t(child.child.processId()), SIGTERM), 0);
    EXPECT_TRUE(child.EndedWell()) << out.constData() << " status " << int(child.child.exitStatus())
                                   << " code " << child.child.exitCode();
    EXPECT_LT(sent.elapsed(), 8000) << "the end kept its bound";
    const qsizetype at = out.indexOf("this computer '");
    ASSERT_GE(at, 0) << out.constData();
    const QByteArray computer = out.mid(at + 15).split('\'').front();
    EXPECT_FALSE(computer.isEmpty());
    EXPECT_TRUE(out.contains("closed 1 asked while starting 0 after 0 lock '" + computer + "'"))
        << out.constData();
    EXPECT_TRUE(out.contains("told the request unanswered 1")) << out.constData();
}

// The child of the case below, on an X server with a window manager: an online database's window
// beside a service that takes the link's connection and never answers. It names the Online tab's
// place for the click, then writes the longest pause of its loop from then until three seconds
// after the tab came; with "box" it runs Online > Start as the ribbon does and writes when the
// first box came and what it said, with "signal" it says when the start is under way and waits
// for the termination's close. The program's end then stops the link, timed.
TEST_F(DbOnlineControlTest, AServiceThatNeverAnswersChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by AServiceThatNeverAnswersNeitherFreezesTheWindowNorHoldsTheEnd";
    CPallixApp app;
    app.EndFrameOnTermination(&frame);
    g_UserGlobalSettings.DisplayOnlineTab = 1;
    CDBChild* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    StateServices running(platform::SERVICE_RUNNING);
    platform::SetServiceManager(&running);
    HungService hung(m_root.port());
    ASSERT_TRUE(WaitUntil([&] { return hung.Accepted() > 0; }, 5000));
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(&frame));
    QTabBar* tabs = frame.GetRibbonBar()->GetTabBar();
    int online = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == g_strMenu.Online)
            online = i;
    ASSERT_GE(online, 0);
    if (tabs->currentIndex() == online)
        tabs->setCurrentIndex(0);
    QElapsedTimer clock;
    clock.start();
    qint64 tabAt = -1;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (tabAt < 0 && tabs->currentIndex() == online)
            tabAt = now;
    });
    tick.start(20);
    const QPoint at = tabs->mapToGlobal(tabs->tabRect(online).center());
    printf("button %d %d\n", at.x(), at.y());
    fflush(stdout);
    (void)QTest::qWaitFor([&] { return tabAt >= 0 && clock.elapsed() > tabAt + 3000; }, 40000);
    tick.stop();
    printf("tab %d longest pause %lld\n", int(tabAt >= 0), longest);
    fflush(stdout);

    const QString mode = qEnvironmentVariable("ORVEX_TEST_WAIT");
    const bool signal = mode != QStringLiteral("box");
    std::optional<Boxes> boxes;
    QElapsedTimer started;
    qint64 firstBoxMs = -1;
    QString firstBox;
    int firstIcon = -1;
    const auto seen = [&](QMessageBox* box) {
        if (firstBoxMs >= 0)
            return false;
        firstBoxMs = started.elapsed();
        firstBox = box->text();
        firstIcon = int(box->icon());
        box->grab().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
        return true;
    };
    // With "question" the tree's question stays up for the termination to cancel.
    QTimer question;
    if (mode == QStringLiteral("question")) {
        Point(plant.p1H)->SetOnlineInstrumentGuid(QStringLiteral("no-such-unit"));
        QObject::connect(&question, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && seen(box)) {
                printf("starting\n");
                fflush(stdout);
            }
        });
        question.start(20);
    } else {
        boxes.emplace();
        boxes->onBox = [&](QMessageBox* box) { seen(box); };
    }
    // With "signal" the start's wait for the link is told once it runs: it paints from the
    // start's own level with the closes held.
    int startLevel = -1;
    std::optional<testsupport::SayWaiting> waiting;
    if (mode == QStringLiteral("signal"))
        waiting.emplace(
            [&] {
                return started.isValid() && platform::CloseHold::Active() &&
                       QThread::currentThread()->loopLevel() == startLevel;
            },
            &frame);
    testsupport::RunFromLoopUntil(
        [&] {
            if (mode == QStringLiteral("signal")) {
                printf("starting\n");
                fflush(stdout);
            }
            startLevel = QThread::currentThread()->loopLevel();
            started.start();
            w->RunCmdHandler(33837, 0);
        },
        [&] { return !signal || !frame.isVisible(); }, 20000);
    printf("first box %lld '%s' icon %d closed %d\n", firstBoxMs, qPrintable(firstBox), firstIcon,
           int(!frame.isVisible()));
    printf(
        "told the end %d told a No %d\n",
        LogCount(QStringLiteral("ONLINE RQ Start '%1' : not started (the program ends)").arg(db->GetTitle())),
        LogCount(QStringLiteral("answered No")));
    fflush(stdout);
    // As the program's end does.
    QElapsedTimer stopping;
    stopping.start();
    StopServiceLink();
    printf("link stopped in %lld\n", stopping.elapsed());
    fflush(stdout);
}

// A service that takes the link's connection and never answers, on a real X server with a window
// manager: the window goes on answering after a click on the Online tab, Online > Start tells
// within a few seconds that the service cannot be reached, and a termination signal during the
// start (in the link's wait, or cancelling the tree's question) ends the program in order, the
// link's unanswered exchange cut short, and the log says that the end, not the user, ended it.
TEST_F(DbOnlineControlTest, AServiceThatNeverAnswersNeitherFreezesTheWindowNorHoldsTheEnd) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    for (const char* wait : {"box", "signal", "question"}) {
        SCOPED_TRACE(wait);
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        testsupport::ManagedChild child;
        const QString started = child.Start(
            xdotool, QStringLiteral("1024x768x24"),
            QStringLiteral("DbOnlineControlTest.AServiceThatNeverAnswersChild"),
            QStringLiteral(ORVEX_ARTEFACT_DIR "/online_start_hung_service_%1.png").arg(QLatin1String(wait)),
            {QStringLiteral("ORVEX_TEST_WAIT=") + QLatin1String(wait)});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        ASSERT_TRUE(child.Close(xdotool, true)) << "the click on the tab";
        QByteArray& out = child.out;
        QElapsedTimer sent;
        if (QLatin1String(wait) == QLatin1String("signal")) {
            // Amid the start's wait for the link.
            ASSERT_FALSE(child.WaitForLine("waiting ", 30000).isEmpty()) << out.constData();
            sent.start();
            ASSERT_EQ(::kill(pid_t(child.child.processId()), SIGTERM), 0);
        } else if (QLatin1String(wait) == QLatin1String("question")) {
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("starting\n") && waited.elapsed() < 20000 &&
                   child.child.state() == QProcess::Running) {
                child.child.waitForReadyRead(100);
                out += child.child.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("starting\n")) << out.constData();
            // The tree's question stays up for the signal.
            QThread::msleep(500);
            sent.start();
            ASSERT_EQ(::kill(pid_t(child.child.processId()), SIGTERM), 0);
        }
        const bool finished = child.child.waitForFinished(40000);
        const qint64 took = sent.isValid() ? sent.elapsed() : -1;
        if (!finished) {
            child.child.kill();
            child.child.waitForFinished(5000);
        }
        out += child.child.readAllStandardOutput();
        ASSERT_TRUE(finished) << out.constData();
        EXPECT_EQ(child.child.exitStatus(), QProcess::NormalExit) << out.constData();
        EXPECT_EQ(child.child.exitCode(), 0) << out.constData();
        const auto number = [&](const char* key) { return testsupport::NumberAfter(out, key); };
        EXPECT_TRUE(out.contains("tab 1 ")) << out.constData();
        const qint64 pause = number("longest pause ");
        EXPECT_GE(pause, 0) << out.constData();
        EXPECT_LT(pause, 2000) << out.constData();
        EXPECT_GE(number("link stopped in "), 0) << out.constData();
        EXPECT_LT(number("link stopped in "), 1000) << out.constData();
        if (QLatin1String(wait) == QLatin1String("box")) {
            const qint64 box = number("first box ");
            EXPECT_GE(box, 0) << out.constData();
            EXPECT_LT(box, 12000) << out.constData();
            EXPECT_TRUE(
                out.contains(("'" + g_strOrvexMdCom.ErrQuelmKxServceCantConnect + "' icon ").toUtf8()))
                << out.constData();
            EXPECT_EQ(number(" icon "), int(QMessageBox::Critical)) << out.constData();
        } else {
            EXPECT_LT(took, 8000) << out.constData();
            EXPECT_TRUE(out.contains("closed 1")) << out.constData();
            EXPECT_TRUE(out.contains("told the end 1 told a No 0")) << out.constData();
        }
    }
}
