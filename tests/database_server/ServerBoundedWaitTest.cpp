// Waits on the server that the program bounds itself: a server that takes a statement and does
// not answer (stopped with SIGSTOP) during a save of the information row and during an open, and
// a save the server refuses (a trigger). Each ends within the bound with nothing written, no
// driver text shown (it goes to the log), and a line that says what was not saved.
#include "ServerDbSupport.h"
#include "ServerWaitSettings.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/DbInfoXml.h"
#include "database/DbTransaction.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/SecretKeyTexts.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace servertest;

namespace {

using Clock = std::chrono::steady_clock;

// The server stopped while it lives; it goes on at the end or, so that a call that is not
// bounded still returns, after latestS. Then afterResume runs (a held lock released).
class StoppedServer {
public:
    StoppedServer(odbctest::MariaDbServer& server, int latestS, std::function<void()> afterResume = {})
        : m_Server(server) {
        m_Server.Pause();
        m_Watchdog = std::thread([this, latestS, afterResume] {
            std::unique_lock lock(m_Mutex);
            m_Done.wait_for(lock, std::chrono::seconds(latestS), [this] { return m_End; });
            m_Server.Resume();
            if (afterResume)
                afterResume();
        });
    }
    ~StoppedServer() {
        {
            std::lock_guard lock(m_Mutex);
            m_End = true;
        }
        m_Done.notify_all();
        m_Watchdog.join();
    }

private:
    odbctest::MariaDbServer& m_Server;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_End = false;
    std::thread m_Watchdog;
};

constexpr int kShortReadS = 2;
// A call that is not bounded by the program returns only when the watchdog lets the server go.
constexpr int kWatchdogS = 25;
constexpr qint64 kWithinBoundMs = 12000;

qint64 MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

class ServerBoundedWait : public ServerDbTest {
protected:
    std::unique_ptr<DB_MySql> Object() { return ServerDbObject(server->Port(), dbName, &logSink); }

    // The test's database with the schema and its information row, whose cloud password is pw-1.
    void MakeDatabase() {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        ASSERT_EQ(SavePassword(*made, "pw-1"), 1) << Reports();
        // Opened once: its first open stamps the information row, later ones write nothing.
        int code = 1;
        ASSERT_TRUE(made->CheckAndLoad(&code, nullptr)) << Reports();
        made->CloseDatabase();
    }

    static int SavePassword(I_Db& db, const char* password) {
        return db.SaveInfoParams(db.GetInfoParams(), {},
                                 [&](XmlDbInfoParams& p) { p.Cloud->Pwd = QString::fromLatin1(password); });
    }

    // Every table of the test's database with its checksum, through a connection of the test.
    QStringList Contents() { return TableChecksums(server->Port(), dbName); }

    // The stored cloud password, through a fresh connection: the server answers again.
    QString StoredPassword() {
        auto reader = NewObject();
        EXPECT_TRUE(reader->Connect(nullptr, nullptr)) << Reports();
        return reader->GetInfoParams()->Cloud->Pwd;
    }

    std::string Shown() const {
        std::string all;
        for (const QString& r : logSink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all + logSink.Log();
    }

    LoggingSink logSink;
};

// The cloud settings' save (as the Cloud dialog's OK makes it) while the server takes the
// statements and answers nothing.
TEST_F(ServerBoundedWait, ASaveOnAStoppedServerEndsWithinTheBoundAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    ASSERT_TRUE(s->GetInfoParams() && s->IsInfoParamsRead());
    const QStringList before = Contents();
    int saved = -1;
    qint64 waitedMs = 0;
    {
        const StoppedServer stopped(*server, kWatchdogS);
        const Clock::time_point start = Clock::now();
        saved = SavePassword(*s, "pw-2");
        waitedMs = MsSince(start);
    }
    EXPECT_EQ(saved, 0);
    EXPECT_LT(waitedMs, kWithinBoundMs);
    EXPECT_GE(waitedMs, kShortReadS * 1000 - 200);
    // No driver box: the caller shows one plain warning; the records and what was not saved
    // are in the log.
    EXPECT_TRUE(logSink.reports.empty()) << Shown();
    EXPECT_EQ(s->InfoNotSavedText(), QString(g_strDb.InfoNotSavedLost));
    EXPECT_TRUE(logSink.Logged(QStringLiteral("Plant: The settings were not saved"))) << Shown();
    EXPECT_TRUE(logSink.Logged(QStringLiteral("Msg stmt 1"))) << Shown();
    EXPECT_EQ(s->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));

    // Nothing written, and the next save after connecting again goes through.
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(StoredPassword(), QStringLiteral("pw-1"));
    logSink.reports.clear();
    if (!s->IsConnected()) {
        ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    }
    EXPECT_EQ(SavePassword(*s, "pw-3"), 1) << Shown();
    EXPECT_EQ(StoredPassword(), QStringLiteral("pw-3"));
}

// An open of the database while the server answers nothing: stopped right after the connection
// was made, and stopped while the open waits for a table that another connection holds.
TEST_F(ServerBoundedWait, AnOpenOnAStoppedServerFailsWithinTheBoundAndWritesNothing) {
    struct Case {
        const char* name;
        const char* heldTable; // null: stopped before the open's first statement
    };
    const Case cases[] = {{"stopped after connecting", nullptr}, {"stopped mid-open", "Tbl_Tree"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeDatabase());
        const ShortServerWaits waits(kShortReadS);
        const QStringList before = Contents();
        auto holder = NewObject();
        ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
        if (c.heldTable) {
            ASSERT_EQ(holder->SqlExecute(QStringLiteral("LOCK TABLES %1 WRITE").arg(c.heldTable)), 1)
                << Reports();
        }
        auto o = Object();
        ASSERT_TRUE(o->Connect(nullptr, nullptr)) << Shown();
        logSink.reports.clear();
        logSink.logged.clear();

        bool opened = true;
        int openCode = 1;
        qint64 waitedMs = 0;
        std::unique_ptr<StoppedServer> stopped;
        if (!c.heldTable)
            stopped = std::make_unique<StoppedServer>(*server, kWatchdogS);
        const Clock::time_point start = Clock::now();
        std::thread open([&] {
            opened = o->CheckAndLoad(&openCode, nullptr);
            waitedMs = MsSince(start);
        });
        if (c.heldTable) {
            // The open has read the version and the information and now waits for the table.
            bool waiting = false;
            for (int i = 0; i < 200 && !waiting; ++i) {
                waiting = !Column(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE "
                                                 "DB = '%1' AND STATE LIKE 'Waiting for table%'")
                                      .arg(dbName))
                               .isEmpty();
                if (!waiting)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            EXPECT_TRUE(waiting);
            stopped = std::make_unique<StoppedServer>(*server, kWatchdogS, [&] {
                EXPECT_EQ(holder->SqlExecute(QStringLiteral("UNLOCK TABLES")), 1) << Reports();
            });
        }
        open.join();
        stopped.reset();
        EXPECT_FALSE(opened);
        EXPECT_LT(waitedMs, kWithinBoundMs);
        // The connection shows nothing of its own: the open says in plain words that the database
        // was not opened as the connection was lost; the driver's records are in the log.
        EXPECT_EQ(openCode, I_Db::kCodeNotRead) << Shown();
        EXPECT_EQ(o->NotReadText(), QString(g_strDb.OpenNotReadLost));
        EXPECT_TRUE(logSink.reports.empty()) << Shown();
        EXPECT_TRUE(logSink.Logged(QStringLiteral("Database lost connection\r\nMsg stmt 1"))) << Shown();
        holder->CloseDatabase();
        o->CloseDatabase();
        EXPECT_EQ(Contents(), before);

        // The program goes on: the database opens once the server answers.
        auto again = Object();
        ASSERT_TRUE(again->Connect(nullptr, nullptr)) << Shown();
        int code = 1;
        EXPECT_TRUE(again->CheckAndLoad(&code, nullptr)) << Shown();
        again->CloseDatabase();
        TearDown();
    }
}

// A save of the information row that the server refuses for a reason of its own: one failure,
// told by the caller; the driver's records and the "not saved" line in the log.
TEST_F(ServerBoundedWait, ARefusedSaveShowsNoDriverTextAndLogsWhatWasNotSaved) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    ASSERT_NO_FATAL_FAILURE(
        Admin({QStringLiteral("CREATE TRIGGER refuse_info BEFORE UPDATE ON Tbl_Info FOR EACH "
                              "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'info refused'")}));
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    ASSERT_TRUE(s->GetInfoParams() && s->IsInfoParamsRead());
    const QStringList before = Contents();
    logSink.reports.clear();
    EXPECT_EQ(SavePassword(*s, "pw-2"), 0);
    EXPECT_TRUE(logSink.reports.empty()) << Shown();
    EXPECT_EQ(s->LastInfoSaveFailure(), I_Db::InfoSaveFailure::Failed);
    EXPECT_TRUE(logSink.Logged(QStringLiteral("info refused"))) << Shown();
    EXPECT_TRUE(logSink.Logged(QStringLiteral("Plant: The settings were not saved: the database could not be "
                                              "written.")))
        << Shown();
    EXPECT_EQ(s->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
    EXPECT_EQ(Contents(), before);
    // Outside a save a failing statement is still shown as it was.
    EXPECT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET XmlInfo = XmlInfo")), 0);
    EXPECT_EQ(logSink.reports.size(), 1u) << Shown();
}

// A connection made while the server takes it and answers nothing: it fails within the bound, and
// the user reads the server and the driver's reason once.
TEST_F(ServerBoundedWait, AConnectionToAStoppedServerFailsWithinTheBound) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    auto o = Object();
    bool connected = true;
    qint64 waitedMs = 0;
    {
        const StoppedServer stopped(*server, kWatchdogS);
        const Clock::time_point start = Clock::now();
        connected = o->Connect(nullptr, nullptr);
        waitedMs = MsSince(start);
    }
    EXPECT_FALSE(connected);
    EXPECT_LT(waitedMs, kWithinBoundMs);
    ASSERT_EQ(logSink.reports.size(), 1u) << Shown();
    EXPECT_TRUE(logSink.reports[0].startsWith(
        QStringLiteral("Cannot connect to the server 127.0.0.1:%1:").arg(server->Port())))
        << Shown();
    EXPECT_TRUE(o->Connect(nullptr, nullptr)) << Shown();
}

namespace {

// One action a user waits for, on a connection of its own with its own sink.
struct UserAction {
    const char* name;
    std::function<bool()> run;
    // The one text the user reads of its failure: the caller's, or what the connection showed.
    std::function<QString()> told;
    LoggingSink sink;
    std::unique_ptr<DB_MySql> db;
    bool done = true;
    qint64 waitedMs = 0;
};

} // namespace

// The server stops answering while a user waits for an information save, a save of the units,
// an open and a graph's read, each with the program's own bounds: each ends within what a user
// waits, tells the loss once in plain words, writes nothing, and the next try once the server
// answers again (opening the database again) works.
TEST_F(ServerBoundedWait, UserActionsOnAStoppedServerEndWithinWhatAUserWaits) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    std::vector<MeasValue> values(20);
    for (size_t i = 0; i < values.size(); ++i) {
        InitMeasValue(values[i]);
        SetMeasValueType(values[i], 1);
        SetRecordTimeMs(values[i], 86400000.0 * 9000 + 1000.0 * double(i));
        SetMeasValueMain(values[i], double(i));
    }
    int cellId = 0;
    {
        auto made = Object();
        int code = 1;
        ASSERT_TRUE(made->Connect(nullptr, nullptr) && made->CheckAndLoad(&code, nullptr)) << Shown();
        CDataCell* cell = AddPointWithCell(*made, 3);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(made->AppendStatValues(cell, values)) << Shown();
        cellId = cell->GetId();
        made->CloseDatabase();
    }
    UserAction actions[4] = {{"information save", {}, {}, {}, {}},
                             {"unit save", {}, {}, {}, {}},
                             {"open", {}, {}, {}, {}},
                             {"graph read", {}, {}, {}, {}}};
    for (UserAction& a : actions)
        a.db = ServerDbObject(server->Port(), dbName, &a.sink);
    UserAction& info = actions[0];
    UserAction& units = actions[1];
    UserAction& open = actions[2];
    UserAction& graph = actions[3];
    ASSERT_TRUE(info.db->Connect(nullptr, nullptr) && info.db->GetInfoParams() &&
                info.db->IsInfoParamsRead());
    info.run = [&] { return SavePassword(*info.db, "pw-2") == 1; };
    info.told = [&] { return info.db->InfoNotSavedToTell() ? info.db->InfoNotSavedText() : QString(); };

    ASSERT_TRUE(units.db->Connect(nullptr, nullptr));
    // A unit of no type of its own: only its definition is stored.
    COnlineUnitList::SetUnitFactory([](const QString& xml, I_Db* db) { return new IOnlineUnit(xml, db); });
    struct FactoryReset {
        ~FactoryReset() { COnlineUnitList::SetUnitFactory(nullptr); }
    } factoryReset;
    COnlineUnitList unitList(units.db.get());
    ASSERT_TRUE(unitList.AddOrUpdateUnit(QString(), QStringLiteral("New"), 6, QStringLiteral("10.0.0.5"), 0,
                                         0, QString(), 0, QString()));
    units.run = [&] { return unitList.SaveAll(); };
    units.told = [&] { return unitList.UnitsNotSavedToTell() ? unitList.UnitsNotSavedText() : QString(); };

    int openCode = 1;
    ASSERT_TRUE(open.db->Connect(nullptr, nullptr));
    open.run = [&] { return open.db->CheckAndLoad(&openCode, nullptr); };
    open.told = [&] { return openCode == I_Db::kCodeNotRead ? open.db->NotReadText() : QString(); };

    int code = 1;
    ASSERT_TRUE(graph.db->Connect(nullptr, nullptr) && graph.db->CheckAndLoad(&code, nullptr));
    CDataCell* shown = graph.db->FindCell(cellId);
    ASSERT_NE(shown, nullptr);
    graph.run = [&] {
        std::vector<MeasValue> back;
        return graph.db->ReadAllStatValues(shown, back) && back.size() == values.size();
    };
    graph.told = [] { return QString(); };

    const QStringList before = Contents();
    {
        // Let go only well after what a user waits, so that an action the program does not bound
        // ends too.
        const StoppedServer stopped(*server, 45);
        std::vector<std::thread> threads;
        for (UserAction& a : actions)
            threads.emplace_back([&a] {
                const Clock::time_point start = Clock::now();
                a.done = a.run();
                a.waitedMs = MsSince(start);
            });
        for (std::thread& t : threads)
            t.join();
    }
    const QString lost =
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port());
    const QString expected[4] = {g_strDb.InfoNotSavedLost, g_strT516InstrDlg.Msg_UnitsNotSavedLost,
                                 g_strDb.OpenNotReadLost, QString()};
    for (size_t i = 0; i < 4; ++i) {
        UserAction& a = actions[i];
        SCOPED_TRACE(a.name);
        EXPECT_FALSE(a.done);
        EXPECT_LT(a.waitedMs, 30000);
        // Told once: by the caller's text, or (a read outside a save) by the connection's one report.
        std::vector<QString> texts = a.sink.reports;
        if (!a.told().isEmpty())
            texts.push_back(a.told());
        ASSERT_EQ(texts.size(), 1u) << [&] {
            std::string all;
            for (const QString& t : texts)
                all += "\n  [" + t.toStdString() + "]";
            return all + a.sink.Log();
        }();
        if (expected[i].isEmpty())
            EXPECT_TRUE(texts[0].startsWith(lost)) << texts[0].toStdString();
        else
            EXPECT_EQ(texts[0], expected[i]);
        EXPECT_TRUE(a.sink.Logged(QStringLiteral("Database lost connection\r\nMsg stmt 1"))) << a.sink.Log();
        EXPECT_TRUE(a.db->ConnectionWasLost());
    }
    EXPECT_EQ(Contents(), before);

    // Opened again, each goes through.
    for (UserAction& a : actions) {
        SCOPED_TRACE(a.name);
        a.db->CloseDatabase();
        a.db = ServerDbObject(server->Port(), dbName, &a.sink);
        ASSERT_TRUE(a.db->Connect(nullptr, nullptr)) << Shown();
        a.sink.reports.clear();
    }
    ASSERT_TRUE(info.db->GetInfoParams() && info.db->IsInfoParamsRead());
    EXPECT_TRUE(info.run());
    EXPECT_EQ(StoredPassword(), QStringLiteral("pw-2"));
    COnlineUnitList again(units.db.get());
    ASSERT_TRUE(again.AddOrUpdateUnit(QString(), QStringLiteral("New"), 6, QStringLiteral("10.0.0.5"), 0, 0,
                                      QString(), 0, QString()));
    EXPECT_TRUE(again.SaveAll());
    EXPECT_TRUE(open.run()) << openCode;
    ASSERT_TRUE(graph.db->CheckAndLoad(&code, nullptr));
    shown = graph.db->FindCell(cellId);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(graph.run());
    for (UserAction& a : actions)
        EXPECT_TRUE(a.sink.reports.empty()) << a.name;
}

// Long work waits for its server as long as maintenance may take, a user's action as long as a
// user waits: a statement the server answers after 4 s ends as a lost connection outside the work
// and runs through inside it, on a session that keeps the save's lock-wait bound and its zone.
TEST_F(ServerBoundedWait, LongWorkWaitsLongerThanAUsersAction) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    ODBC_Server::SetServerLongWorkWaitS(8);
    struct LongWaitReset {
        ~LongWaitReset() { ODBC_Server::SetServerLongWorkWaitS(ODBC_Server::kServerLongWorkWaitS); }
    } longWaitReset;
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    const QString slow = QStringLiteral("DO SLEEP(4)");
    auto sessionValue = [&](const char* sql) {
        QString value;
        EXPECT_EQ(s->QueryRow(QString::fromLatin1(sql), {{&value, 0, COLTYPE_TEXT}}), 1) << Shown();
        return value;
    };
    {
        const InfoSaveBound bound(*s);
        {
            const LongWorkBound longWork(s.get());
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(s->SqlExecute(slow), 1) << Shown();
            EXPECT_GE(MsSince(start), 3900);
            EXPECT_EQ(sessionValue("SELECT @@SESSION.lock_wait_timeout"),
                      QString::number(I_Db::kInfoSaveWaitS));
            EXPECT_EQ(sessionValue("SELECT @@SESSION.time_zone"), QStringLiteral("+00:00"));
        }
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(s->SqlExecute(slow), 0);
        EXPECT_LT(MsSince(start), 3500);
        EXPECT_TRUE(s->ConnectionWasLost());
    }
    // A server that stops answering during long work ends it at the long bound, told once.
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    logSink.reports.clear();
    const LongWorkBound longWork(s.get());
    qint64 waitedMs = 0;
    {
        const StoppedServer stopped(*server, kWatchdogS);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(s->SqlExecute(QStringLiteral("SELECT 1")), 0);
        waitedMs = MsSince(start);
    }
    EXPECT_GE(waitedMs, 7800);
    EXPECT_LT(waitedMs, 12000);
    ASSERT_EQ(logSink.reports.size(), 1u) << Shown();
    EXPECT_TRUE(logSink.reports[0].startsWith(
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())));
}

// A row that another connection holds longer than this connection waits for its server: the
// statement fails as a lock wait the server ends, told as before, and the connection stays.
TEST_F(ServerBoundedWait, ALockHeldLongerThanTheServerWaitFailsTheStatementNotTheConnection) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(3);
    auto holder = NewObject();
    ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(holder->BeginOdbcTransaction());
    ASSERT_EQ(holder->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET XmlInfo = XmlInfo")), 1) << Reports();
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'X'")), 0);
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_TRUE(s->IsConnected());
    EXPECT_FALSE(s->ConnectionWasLost());
    EXPECT_TRUE(s->LockWaitRanOut());
    ASSERT_EQ(logSink.reports.size(), 1u) << Shown();
    EXPECT_EQ(logSink.reports[0], QString(g_strDb.DataBusy)) << Shown();
    EXPECT_TRUE(logSink.Log().find("Error<1205>") != std::string::npos) << Shown();
    holder->EndOdbcTransaction(false);
    EXPECT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = ''")), 1) << Shown();
}

// A round of the collector's saves into cells whose tables another workstation holds locked:
// the first write waits the connection's lock wait, the writes after it wait for no lock, and the
// round knows that a lock wait ran out; the bound's end gives the connection its waits back.
TEST_F(ServerBoundedWait, ARoundOfSavesUnderATableLockWaitsForItOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(5);
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    int code = 1;
    ASSERT_TRUE(s->CheckAndLoad(&code, nullptr)) << Shown();
    const int waitS = s->ConnectionLockWaitS();
    ASSERT_GE(waitS, 3);
    CDataCell* first = AddPointWithCell(*s, 3);
    ASSERT_NE(first, nullptr) << Shown();
    std::vector<CDataCell*> cells{first};
    auto* point = dynamic_cast<CBranch*>(first->GetParent());
    ASSERT_NE(point, nullptr);
    for (int c = 1; c < 5; ++c) {
        CDataCell* cell = CreateNewDataCell(3, s.get(), point);
        cell->SetName(QStringLiteral("C%1").arg(c));
        point->InsertChildSorted(cell);
        ASSERT_TRUE(s->AddCell(cell)) << Shown();
        cells.push_back(cell);
    }
    QStringList tables;
    for (CDataCell* cell : cells)
        tables << s->GetStatTableName(cell) + QStringLiteral(" WRITE");
    tables.removeDuplicates();
    const auto values = [] {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetMeasValueMain(v, 1.5);
        SetRecordTimeMs(v, SystemTimeToMs(SYSTEMTIME{2026, 5, 0, 4, 10, 0, 0, 0}));
        return std::vector<MeasValue>{v};
    };
    auto holder = NewObject();
    ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(holder->Exec(QStringLiteral("LOCK TABLES ") + tables.join(u','))) << Reports();
    {
        const SaveWaitBound bound(s.get());
        ASSERT_TRUE(s->BeginTransaction());
        const Clock::time_point start = Clock::now();
        for (CDataCell* cell : cells) {
            std::vector<MeasValue> v = values();
            EXPECT_FALSE(s->AppendStatValues(cell, v));
        }
        // One wait and a second a cell at most, where five waits would take five times as long.
        EXPECT_LT(MsSince(start), 1000 * (2 * waitS + 2));
        EXPECT_TRUE(bound.RanOut());
        EXPECT_TRUE(s->IsConnected());
        EXPECT_TRUE(logSink.reports.empty()) << Shown();
        s->RollbackTransaction();
    }
    holder->Disconnect();
    std::vector<MeasValue> v = values();
    EXPECT_TRUE(s->AppendStatValues(cells.back(), v)) << Shown();
    EXPECT_FALSE(s->LockWaitRanOut());
    s->CloseDatabase();
}

// A user's write and a user's read outside long work on a table that another workstation holds
// locked (LOCK TABLES): each ends at the lock-wait bound with the plain busy text, once, the
// driver's record in the log only, and the connection stays.
TEST_F(ServerBoundedWait, AUsersStatementUnderATableLockIsToldBusyInPlainWords) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(3);
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    int code = 1;
    ASSERT_TRUE(s->CheckAndLoad(&code, nullptr)) << Shown();
    CDataCell* cell = AddPointWithCell(*s, 3);
    ASSERT_NE(cell, nullptr) << Shown();
    I_DB_TreeItem* root = s->GetTreeRoot();
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        QString table;
        std::function<bool()> run;
    };
    const std::vector<Case> cases = {
        {"a cell's time of change", QStringLiteral("Tbl_Cell"),
         [&] {
             return s->WriteCellModified(cell, SYSTEMTIME{2026, 5, 0, 4, 10, 0, 0, 0});
         }},
        {"a tree item's bearings", QStringLiteral("Tbl_Tree_Bearings"),
         [&] {
             std::vector<BearingRec> bearings;
             s->ReadTreeBearings(root, bearings);
             return !s->LockWaitRanOut();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = NewObject();
        ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
        ASSERT_TRUE(holder->Exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(c.table))) << Reports();
        for (int attempt = 0; attempt < 2; ++attempt) {
            logSink.reports.clear();
            const Clock::time_point start = Clock::now();
            EXPECT_FALSE(c.run());
            EXPECT_LT(MsSince(start), 5000);
            EXPECT_TRUE(s->IsConnected());
            EXPECT_FALSE(s->ConnectionWasLost());
            ASSERT_EQ(logSink.reports.size(), 1u) << Shown();
            EXPECT_EQ(logSink.reports[0], QString(g_strDb.DataBusy)) << Shown();
        }
        EXPECT_TRUE(logSink.Log().find("Error<1205>") != std::string::npos) << Shown();
        holder->Disconnect();
    }
    s->CloseDatabase();
}

namespace {

// A progress window that stops the server for a while at the first text that starts so: the
// statement that follows it waits that long for its answer.
class PausingProgress : public I_InfoWnd {
public:
    PausingProgress(odbctest::MariaDbServer& server, QString start, int pauseMs)
        : m_Server(server), m_Start(std::move(start)), m_PauseMs(pauseMs) {}
    ~PausingProgress() override {
        if (m_Resume.joinable())
            m_Resume.join();
    }
    int SetInfoText(const QString& text) override {
        if (!m_Paused && text.startsWith(m_Start)) {
            m_Paused = true;
            m_Server.Pause();
            m_Resume = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_PauseMs));
                m_Server.Resume();
            });
        }
        return 0;
    }
    bool Paused() const { return m_Paused; }

private:
    odbctest::MariaDbServer& m_Server;
    QString m_Start;
    int m_PauseMs;
    bool m_Paused = false;
    std::thread m_Resume;
};

} // namespace

// A statement of long work that the server works on for longer than the long bound (a count
// that reads a whole table, an index built at the open) ends with its answer, nothing told lost;
// a server that stops answering in the middle of such a statement is told within about the bound.
TEST_F(ServerBoundedWait, ALongWorkStatementLongerThanTheBoundEndsAndAStoppedServerIsStillTold) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    const LongWorkWaits longWaits(3);
    auto s = Object();
    ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
    const LongWorkBound longWork(s.get());
    int32_t rows = -1;
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(
        s->Row(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info WHERE SLEEP(5) = 0"), {{&rows, 4, COLTYPE_INT}}))
        << Shown();
    EXPECT_GE(MsSince(start), 4900);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(logSink.reports.empty()) << Shown();
    EXPECT_FALSE(s->ConnectionWasLost());
    // Stopped a second into a statement of 8 s: the answer never comes.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    Clock::time_point stoppedAt{};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        server->Pause();
        std::unique_lock lock(mutex);
        stoppedAt = Clock::now();
        ended.wait_for(lock, std::chrono::seconds(kWatchdogS), [&] { return done; });
        server->Resume();
    });
    const int result = s->SqlExecute(QStringLiteral("DO SLEEP(8)"));
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    const qint64 toldMs = MsSince(stoppedAt);
    stopper.join();
    EXPECT_EQ(result, 0);
    EXPECT_GE(toldMs, 2500);
    EXPECT_LT(toldMs, 6000);
    EXPECT_TRUE(s->ConnectionWasLost());
    ASSERT_EQ(logSink.reports.size(), 1u) << Shown();
    EXPECT_TRUE(logSink.reports[0].startsWith(
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())));
}

// Long work that ends inside a transaction (its bound closed before the commit) leaves the
// connection's long waits only until the transaction ends: a user's read after it on a server
// that stops answering ends within the user's bound.
TEST_F(ServerBoundedWait, LongWorkEndedInsideATransactionEndsItsLongWaitsWithTheTransaction) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    const LongWorkWaits longWaits(20);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        auto s = Object();
        ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Shown();
        s->BeginLongWork();
        ASSERT_TRUE(s->BeginTransaction()) << Shown();
        s->EndLongWork();
        ASSERT_TRUE(commit ? s->CommitTransaction() : s->RollbackTransaction()) << Shown();
        ASSERT_TRUE(s->IsConnected());
        int count = -1;
        qint64 waitedMs = 0;
        {
            const StoppedServer stopped(*server, kWatchdogS);
            const Clock::time_point start = Clock::now();
            EXPECT_FALSE(s->CountRows(Tbl_Tree, count));
            waitedMs = MsSince(start);
        }
        EXPECT_LT(waitedMs, kWithinBoundMs);
        EXPECT_TRUE(s->ConnectionWasLost());
        s->CloseDatabase();
    }
}

// A copy and a restore count every table of their source first: a count that takes longer than
// a user's read (the server answering only after 4 s, the user's bound 2 s) is long work's, and
// the copy and the restore go on to the end.
TEST_F(ServerBoundedWait, ACopyOrRestoreCountsItsTablesAsLongWork) {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase());
    const ShortServerWaits waits(kShortReadS);
    const LongWorkWaits longWaits(20);
    const QStringList treeRows = [&] {
        auto reader = Object();
        EXPECT_TRUE(reader->Connect(nullptr, nullptr));
        int count = -1;
        EXPECT_TRUE(reader->CountRows(Tbl_Tree, count));
        return QStringList{QString::number(count)};
    }();
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "copy");
        testsupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("copy.vxb"));
        DB_SQLite file(QStringLiteral("File"), &logSink);
        ASSERT_TRUE(file.Create(path));
        auto source = Object();
        ASSERT_TRUE(source->Connect(nullptr, nullptr)) << Shown();
        PausingProgress progress(*server, QStringLiteral("Analyse table : "), 4000);
        bool result = false;
        bool done = false;
        if (restore) {
            file.SetProgressWindow(&progress);
            I_Db::RestoreContext context{source.get(), false};
            result = file.RestoreTablesFrom(context);
            done = context.done;
            file.SetProgressWindow(nullptr);
        } else {
            source->SetProgressWindow(&progress);
            I_Db::CopyContext context{&file, false, false};
            result = source->CopyTablesTo(context);
            done = context.done;
            source->SetProgressWindow(nullptr);
        }
        EXPECT_TRUE(progress.Paused());
        EXPECT_TRUE(result) << Shown();
        EXPECT_TRUE(done);
        EXPECT_FALSE(source->ConnectionWasLost()) << Shown();
        source->CloseDatabase();
        int count = -1;
        EXPECT_TRUE(file.CountRows(Tbl_Tree, count));
        EXPECT_EQ(QStringList{QString::number(count)}, treeRows);
        file.CloseDatabase();
    }
}
