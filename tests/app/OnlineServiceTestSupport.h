#pragma once

#include <cstdlib>

// The database window's online collection against the real service program: an installation
// root of the test with the service and the test collector as its "Stornet", this process's
// program folder pointed at it (so the service link and the window find both there), the
// service manager's stand-in keeping its pid files in this process's own runtime folder, and
// the plant's file opened by a back-end whose name and partitions the test sets.
#include "BoxAnswerer.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/DbOnlineControl.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "online/servicelink/ServiceLink.h"
#include "online/servicelink/ServiceProtocol.h"
#include "online/units/IReadableOPCUnit.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/ProgramPath.h"
#include "platform/ServiceManager.h"
#include "platform/TcpSocket.h"
#include "service/ServiceHarness.h"
#include "support/RecordingShellLauncher.h"

#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace onlinetest {

using servicetest::WaitUntil;

// The plant's file under a name of the test; it counts its lock reads and lists the
// partitions the test gives it.
class OnlineDb : public DB_SQLite {
public:
    explicit OnlineDb(const QString& name, IDbError* sink = nullptr) : DB_SQLite(name, sink) {}
    bool ReadOnlineLock(QString& text) override {
        ++lockReads;
        return DB_SQLite::ReadOnlineLock(text);
    }
    bool IsPartitioned() override { return !partitions.empty(); }
    bool OpenWithPartitions(int*, HostWindow*, I_InfoWnd*, std::vector<PartitionEntry>& list) override {
        list = partitions;
        return true;
    }
    QString Lock() {
        QString text;
        EXPECT_TRUE(DB_SQLite::ReadOnlineLock(text));
        return text;
    }
    int lockReads = 0;
    std::vector<PartitionEntry> partitions;
};

// Answers each message box: with the next queued button, else Yes, else its first button;
// what each showed is kept. Other modal windows go to onOther.
class Boxes {
public:
    Boxes() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("answered").toBool())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                modal->setProperty("answered", true);
                seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
                if (onBox)
                    onBox(box);
                QMessageBox::StandardButton role = QMessageBox::Yes;
                if (!answers.empty()) {
                    role = answers.front();
                    answers.pop_front();
                }
                if (QAbstractButton* button = box->button(role))
                    button->click();
                else
                    box->buttons().front()->click();
            } else if (onOther && !dynamic_cast<CProgressDlg*>(modal)) {
                modal->setProperty("answered", true);
                onOther(modal);
            }
        });
        m_poll.start(5);
    }
    QStringList Texts() const {
        QStringList texts;
        for (const modaltest::BoxSeen& box : seen)
            texts << box.text;
        return texts;
    }
    std::vector<modaltest::BoxSeen> seen;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(QWidget*)> onOther;
    // Runs as each box shows, before it is answered.
    std::function<void(QMessageBox*)> onBox;

private:
    QTimer m_poll;
};

// A service manager whose service exists and is in the state the test gives it.
class StateServices final : public platform::IServiceManager {
public:
    explicit StateServices(int32_t state) : m_state(state) {}
    bool InstallAndStart(const QString&, const QString&, uint32_t& error) override {
        error = platform::ERROR_SERVICE_EXISTS;
        return false;
    }
    bool QueryState(const QString&, int32_t& state) override {
        state = m_state;
        return true;
    }
    bool Stop(const QString&, int) override { return true; }

private:
    int32_t m_state;
};

// A service on the root's port that takes every request and never lists a collector: a start it
// accepts is never answered, as by a service whose collector neither runs nor fails. With running,
// it lists that database's collector as running; a request of the command unanswered it takes and
// never answers.
class SilentService {
public:
    explicit SilentService(int port, const QString& running = QString(),
                           const QString& unanswered = QString())
        : m_running(running), m_unanswered(unanswered) {
        platform::ListenStage stage{};
        m_listening = platform::ListenTcpSocket("127.0.0.1", uint32_t(port), stage);
        EXPECT_NE(m_listening, platform::kInvalidSocket);
        m_thread = std::thread([this] { Serve(); });
    }
    ~SilentService() {
        m_stop = true;
        // A receive under way wakes up.
        platform::ShutdownSocket(m_peer.load());
        m_thread.join();
        platform::CloseSocket(m_listening);
    }

    // A request of the command unanswered has come.
    bool TookUnanswered() const { return m_tookUnanswered; }

private:
    void Serve() {
        while (!m_stop) {
            platform::SocketHandle peer = platform::AcceptTcpSocket(m_listening, 50);
            if (peer == platform::kInvalidSocket)
                continue;
            m_peer = peer;
            if (m_stop)
                platform::ShutdownSocket(peer);
            // One peer at a time: the program holds one connection.
            for (ServiceMessage message;
                 !m_stop && ReceiveServiceMessage(peer, message, kWaitWithoutLimit, 1000, 0);) {
                const QString command = message.Get("command");
                if (!m_unanswered.isEmpty() && command == m_unanswered) {
                    m_tookUnanswered = true;
                    message.Clear();
                    continue;
                }
                const QString list = m_running.isEmpty()
                                         ? QStringLiteral("{}")
                                         : QStringLiteral("{\"%1\":{\"state\":\"running\"}}").arg(m_running);
                message.SetOk(command == QLatin1String("dblist") ? list : QStringLiteral("ok"));
                if (!SendServiceMessage(peer, message))
                    break;
                message.Clear();
            }
            m_peer = platform::kInvalidSocket;
            platform::CloseSocket(peer);
        }
    }

    const QString m_running;
    const QString m_unanswered;
    std::atomic<bool> m_tookUnanswered{false};
    platform::SocketHandle m_listening = platform::kInvalidSocket;
    std::atomic<platform::SocketHandle> m_peer{platform::kInvalidSocket};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A service on the root's port that takes every connection and never answers, as a hung service
// would; the connections stay open until it goes.
class HungService {
public:
    explicit HungService(int port) {
        platform::ListenStage stage{};
        m_listening = platform::ListenTcpSocket("127.0.0.1", uint32_t(port), stage);
        EXPECT_NE(m_listening, platform::kInvalidSocket);
        m_thread = std::thread([this] {
            while (!m_stop) {
                const platform::SocketHandle peer = platform::AcceptTcpSocket(m_listening, 50);
                if (peer == platform::kInvalidSocket)
                    continue;
                std::lock_guard<std::mutex> held(m_lock);
                m_peers.push_back(peer);
            }
        });
    }
    ~HungService() {
        m_stop = true;
        m_thread.join();
        for (platform::SocketHandle& peer : m_peers)
            platform::CloseSocket(peer);
        platform::CloseSocket(m_listening);
    }
    size_t Accepted() {
        std::lock_guard<std::mutex> held(m_lock);
        return m_peers.size();
    }

private:
    platform::SocketHandle m_listening = platform::kInvalidSocket;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<platform::SocketHandle> m_peers;
    std::thread m_thread;
};

class OnlineServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool once = [] {
            g_FixedGdiSet.Init();
            RegisterOnlineUnitTypes();
            InitLog();
            return true;
        }();
        (void)once;
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_accounts.path()));
        g_UserAccounts.SetAccountsOn(false);
        m_savedTimeout = g_UserGlobalSettings.KxStartTimeoutSec;
        m_savedViewActual = g_UserGlobalSettings.ViewActual;
        g_UserGlobalSettings.KxStartTimeoutSec = 10;
        g_UserGlobalSettings.ViewActual = 0;
        platform::SetProgramFolderForTesting(m_root.path());
        m_root.WriteIni();
        // The tray program: a program that waits until it is asked to close.
        ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral("/bin/sleep"), TrayProgram()));
        m_previousManager = platform::SetServiceManager(&m_services);
        StartServiceLink();
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // The link is stopped at the test program's end, as the program's end does, before the
        // statics its thread reads (the ini files' cache) are destroyed; registered once the
        // cache is in use, so that its handler runs first.
        static const bool stopAtExit = [] {
            std::atexit([] { StopServiceLink(); });
            return true;
        }();
        (void)stopAtExit;
    }
    void TearDown() override {
        for (CDBChild* child : frame.GetDbChildren())
            child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_services.Stop(kOnlineServiceName, 10000);
        platform::SetServiceManager(m_previousManager);
        platform::SetProgramFolderForTesting(QString());
        g_UserGlobalSettings.KxStartTimeoutSec = m_savedTimeout;
        g_UserGlobalSettings.ViewActual = m_savedViewActual;
        g_UserAccounts = CUserAccounts();
    }

    QString TrayProgram() const { return m_root.path() + QStringLiteral("/Vigilo"); }

    // The plant's file opened under the name, with an enabled unit that can collect now
    // assigned to the point 1H, whose Overall cell collects; in a window of the frame.
    CDBChild* OpenWindow(const QString& name = QStringLiteral("Plant")) {
        db = std::make_unique<OnlineDb>(name, dbSink);
        // In the database list: the service starts only listed databases.
        servicetest::WriteDbIni("[" + name.toUtf8() + "]\nMode=stopped\n");
        db->SetDatabaseFile(plant.path);
        int code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
        db->SetOnlineDatabase(1);
        COnlineUnitList* units = db->GetOnlineUnitManager();
        EXPECT_NE(units, nullptr);
        if (!units)
            return nullptr;
        EXPECT_TRUE(units->AddOrUpdateUnit(QStringLiteral("unit-a"), QStringLiteral("Opc"),
                                           OnlineUnitType::GenericOpcDa, QString(), 1, 0, QString(), 0,
                                           QString()));
        Point(plant.p1H)->SetOnlineInstrumentGuid(QStringLiteral("unit-a"));
        Cell(plant.overall)->SetEnableInOnline(1);
        window = new CDBChild(db.get());
        EXPECT_TRUE(frame.AddDatabaseWindow(window));
        return window;
    }
    // OpenWindow's window with an OPC DA unit "Sim" on the program's simulated server behind a
    // connection delay of a minute; null (a failure told) when it could not be made.
    IReadableOPCUnit* OpenWindowWithDelayedOpcUnit() {
        // The units read da.cfg of the program folder when they are made.
        EXPECT_TRUE(testsupport::WriteBytes(m_root.path() + QStringLiteral("/da.cfg"),
                                            "[OPC_param]\r\nConnectionToutSec=60\r\nInitDelaySec=0\r\n"));
        if (!OpenWindow())
            return nullptr;
        SimulatedOpcDaServer::Default();
        COnlineUnitList* units = db->GetOnlineUnitManager();
        EXPECT_TRUE(
            units->AddOrUpdateUnit(QString(), QStringLiteral("Sim"), OnlineUnitType::GenericOpcDa,
                                   QStringLiteral("localhost"), 1, 0, QString(), 0,
                                   QStringLiteral("<OPCDATypeParams><Instance>%1</Instance>\n<Type>1</Type>\n"
                                                  "</OPCDATypeParams>\n")
                                       .arg(kSimulatedOpcDaProgId)));
        return dynamic_cast<IReadableOPCUnit*>(units->FindUnitByName(QStringLiteral("Sim")));
    }
    // The window's copy of a plant item.
    CBranch* Point(CBranch* item) { return dynamic_cast<CBranch*>(db->FindTreeItem(item->GetId())); }
    CDataCell* Cell(CDataCell* item) {
        std::vector<CDataCell*> cells;
        CollectTreeCells(Point(dynamic_cast<CBranch*>(item->GetParent())), &cells);
        for (CDataCell* cell : cells)
            if (cell->GetId() == item->GetId())
                return cell;
        return nullptr;
    }
    // The service installed through the stand-in and reachable through the link.
    void StartService() {
        uint32_t error = 0;
        ASSERT_TRUE(m_services.InstallAndStart(kOnlineServiceName, m_root.program(), error)) << error;
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 5000));
    }
    // The online lock as the plant's file holds it, read anew; "?" when it cannot be read.
    QString StoredLock() const {
        DB_SQLite reopened(QStringLiteral("Plant"), nullptr);
        reopened.SetDatabaseFile(plant.path);
        int code = 0;
        QString lock = QStringLiteral("?");
        if (reopened.Connect(&code, nullptr))
            reopened.ReadOnlineLock(lock);
        return lock;
    }
    int LogCount(const QString& line) const {
        return testsupport::ReadUtf16LeText(GetLogFilePath()).count(line);
    }
    bool CommandEnabled(uint32_t id) { return frame.GetRouter().IsCommandEnabled(id); }

    testsupport::TempFolder m_accounts;
    servicetest::ServiceRoot m_root;
    platform::PidFileServiceManager m_services{platform::ServicePidFileFolder()};
    platform::IServiceManager* m_previousManager = nullptr;
    testsupport::RecordingShellLauncher launcher;
    treetest::TreePlant plant;
    std::unique_ptr<OnlineDb> db;
    // The error sink OpenWindow gives the database; none by default.
    IDbError* dbSink = nullptr;
    CMainFrame frame;
    CDBChild* window = nullptr;
    int32_t m_savedTimeout = 0;
    int32_t m_savedViewActual = 0;
};

} // namespace onlinetest
