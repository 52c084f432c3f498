#pragma once

// In-process runs of the collector's worker on a real .vxb file: units of a test class made by
// the database's own unit list (registered under a test-only type code), each with a static
// cell below a point that names it, and the worker's clocks replaced by the test's.
#include "database/CellDataFileSupport.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/DatabaseOpen.h"
#include "collector/UnitCollection.h"
#include "collector/Worker.h"
#include "core/ProgramKind.h"
#include "database/DbInfoXml.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "model/alarms/AlarmNotifier.h"
#include "online/units/OnlineUnitTypes.h"
#include "service/ServiceHarness.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace collectortest {

inline constexpr int kUnitDoubleType = 91;

// 2024-03-01 00:00 plus seconds, program time.
inline double At(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

inline MeasValue StaticValue(double ms, double v) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    SetRecordTimeMs(m, ms);
    SetMeasValueMain(m, v);
    return m;
}

// What a test asks of one unit double and what the double did, by unit guid.
struct UnitScript {
    std::atomic<int> connectOk{1};
    std::atomic<int> connectMs{0};   // program time the connect takes on the replaced clock
    std::atomic<int> connectHeld{0}; // the connect does not return while set (30 s at most)
    std::atomic<int> prepares{1};    // the collection thread reports its preparation done
    std::atomic<int> valuesPerSave{3};
    std::atomic<int> throwOnSave{0};  // the next saves that throw
    std::atomic<int> stopOnSave{0};   // raises StopRequest inside its save
    std::atomic<int> cutOffOnSave{0}; // a stop that has waited too long, inside its save
    std::atomic<int> queued{0};       // the values it says are not saved yet
    std::atomic<int> countHeld{0};    // the count of those does not return while set (30 s at most)
    std::atomic<int> saveFails{0};
    std::atomic<int> connects{0};
    std::atomic<int> saves{0};
    std::atomic<int> savesAtConnect{0};
    std::atomic<int> skipSeen{0}; // the skip-old-data flag found at a collection start
    std::atomic<int> collections{0};
    std::atomic<int> destroyed{0}; // unit objects of the guid deleted
    std::atomic<int> timeSets{0};
    std::atomic<int> timeSetHeld{0};    // the setting of the time does not return while set (30 s at most)
    std::atomic<int> collectionEnds{0}; // collection runs that have returned
    std::atomic<int> collectHeld{0};    // the collection does not end while set (30 s at most)
    std::atomic<double> valueBase{0};
    std::atomic<int> fileAlarms{0}; // each save files an alarm record for its first cell
    std::atomic<AlarmNotifier*> collectionNotices{nullptr}; // what the last collection start got
    std::function<void()> afterSave; // at the end of each save that worked, set between transfers
};

class UnitScripts {
public:
    static UnitScripts& Get() {
        static UnitScripts scripts;
        return scripts;
    }
    std::shared_ptr<UnitScript> Of(const QString& guid) {
        std::lock_guard lock(m_Lock);
        auto& s = m_Scripts[guid];
        if (!s)
            s = std::make_shared<UnitScript>();
        return s;
    }
    void Clear() {
        std::lock_guard lock(m_Lock);
        m_Scripts.clear();
    }

private:
    std::mutex m_Lock;
    std::map<QString, std::shared_ptr<UnitScript>> m_Scripts;
};

// The replaced clocks: a steady count and a local time that only the test moves.
struct TestClock {
    static std::atomic<uint64_t>& Tick() {
        static std::atomic<uint64_t> tick{1000};
        return tick;
    }
    static std::atomic<double>& Local() {
        static std::atomic<double> local{0};
        return local;
    }
    static uint64_t ReadTick() { return Tick().load(); }
    static double ReadLocal() { return Local().load(); }
    static void Install(double localMs) {
        Local().store(localMs);
        SetCollectorClocks(&ReadTick, &ReadLocal);
    }
    static void Remove() { SetCollectorClocks(nullptr, nullptr); }
    static void Advance(double ms) {
        Local().store(Local().load() + ms);
        Tick().fetch_add(uint64_t(ms));
    }
};

class UnitDouble : public IOnlineUnit {
public:
    UnitDouble(const QString& xml, I_Db* db)
        : IOnlineUnit(xml, db, 13), m_Script(UnitScripts::Get().Of(GetGuid())) {}
    ~UnitDouble() override {
        StopThreads();
        ++m_Script->destroyed;
    }

    int GetUnitType() const override { return kUnitDoubleType; }
    QString GetTypeTag() const override { return QStringLiteral("##DBL"); }
    bool Connect() override {
        ++m_Script->connects;
        m_Script->savesAtConnect.store(m_Script->saves.load());
        if (m_Script->connectMs.load() > 0)
            TestClock::Advance(m_Script->connectMs.load());
        for (int i = 0; i < 3000 && m_Script->connectHeld.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_Connected.store(m_Script->connectOk.load() != 0);
        return m_Connected.load();
    }
    bool Disconnect() override {
        m_Connected.store(false);
        return true;
    }
    bool IsConnected() const override { return m_Connected.load(); }
    void RunCollection() override {
        m_Script->collectionNotices.store(CollectionNotices());
        // Counted last, so that a test that waits for the count also sees what the start found.
        if (SkipOldDataFlag.exchange(0))
            ++m_Script->skipSeen;
        ++m_Script->collections;
        if (m_Script->prepares.load())
            SetPrepared();
        while (StopFlag().load() == 0)
            WaitForStop(20);
        for (int i = 0; i < 3000 && m_Script->collectHeld.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++m_Script->collectionEnds;
    }
    bool SupportsUnitCommands() const override { return true; }
    bool SetUnitTime(const SYSTEMTIME&) override {
        ++m_Script->timeSets;
        for (int i = 0; i < 3000 && m_Script->timeSetHeld.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }
    bool SaveData(const std::atomic<int>* stop, AlarmNotifier* mailer) override {
        ++m_Script->saves;
        if (m_Script->throwOnSave.fetch_sub(1) > 0)
            throw std::runtime_error("unit double save failed");
        m_Script->throwOnSave.store(0);
        if (m_Script->saveFails.load())
            return false;
        std::vector<CDataCell*> cells;
        if (!GetAssignedCells(cells))
            return false;
        // As a measuring unit does when a value rises to an alarm level.
        if (mailer && m_Script->fileAlarms.load() && !cells.empty()) {
            AlarmNotifyRecord record;
            record.cell = cells.front();
            record.time = CollectorProgramTime();
            record.value = 7.5;
            record.previousLevel.Name = QStringLiteral("OK");
            record.newLevel.Id = 3;
            record.newLevel.Name = QStringLiteral("Alert");
            record.newLevel.Color = 255;
            record.newLevel.Severity = 3;
            mailer->Add(record);
        }
        for (CDataCell* cell : cells) {
            if (stop && stop->load())
                break;
            if (auto* dyn = dynamic_cast<CDataCellDynamic*>(cell)) {
                int32_t id = 0;
                DynSample lines[4] = {{1.f, 0}, {2.f, 1}, {3.f, 2}, {4.f, 3}};
                const double at = At(m_Script->valueBase.fetch_add(1));
                if (!dyn->StoreDynRecordValues(id, MsToFileTime(at), 4, 1.0, 25.0, 0, 0, lines, 1.f, 3, 0))
                    return false;
                continue;
            }
            auto* st = dynamic_cast<CDataCellStatic*>(cell);
            if (!st)
                continue;
            std::vector<MeasValue> values;
            const int n = m_Script->valuesPerSave.load();
            const double base = m_Script->valueBase.fetch_add(n);
            for (int i = 0; i < n; ++i)
                values.push_back(StaticValue(At(base + i), base + i));
            if (!st->GetDb()->AppendStatValues(st, values))
                return false;
        }
        // A stop that comes while this unit saves.
        if (m_Script->stopOnSave.load())
            StopRequest.store(1);
        if (m_Script->cutOffOnSave.load()) {
            StopRequest.store(1);
            SaveCutOff.store(1);
        }
        if (m_Script->afterSave)
            m_Script->afterSave();
        return true;
    }
    int GetQueuedValueCount() override {
        for (int i = 0; i < 3000 && m_Script->countHeld.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_Script->queued.load();
    }
    UnitScript& Script() { return *m_Script; }

private:
    std::shared_ptr<UnitScript> m_Script;
    std::atomic<bool> m_Connected{false};
};

inline void RegisterUnitDoubles() {
    RegisterOnlineUnitType(kUnitDoubleType, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new UnitDouble(xml, db);
    });
    RegisterOnlineUnitTypes();
}

// The mail settings of the tests' SMTP server at the address: sender, recipient, subject, no
// login and no TLS.
inline void UseTestMailServer(const QString& smtpUrl) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.Sender = QStringLiteral("collector@plant.example.org");
    s.Recipient = QStringLiteral("ops@plant.example.org");
    s.Subject = QStringLiteral("Limits exceeded");
    s.SmtpUrl = smtpUrl;
    s.SmtpUser = QString();
    s.SmtpPswdHash = QString();
    s.UseSsl = 0;
}

// The guid of the test's unit number n.
inline QString UnitGuid(int n) {
    return QStringLiteral("7c1e2d3f-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// What a unit of the file is made with.
struct UnitSpec {
    int n = 0;
    int enabled = 1;
    int cell = 1; // 0: no cell, 1: a static cell, 2: a spectrum cell
    int type = kUnitDoubleType;
    QString netId{}; // "net-n" when empty
};

// A real .vxb with units of the double's type, and a fresh database object on it (not opened)
// in CollectorDb whose sink is the database log, as the collector's list makes it.
class WorkerFileTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        SetRunningInCollector(true);
        RegisterUnitDoubles();
        UnitScripts::Get().Clear();
        ResetStatusDocument();
        {
            std::lock_guard lock(DisconnectTimesLock);
            DisconnectTimes.clear();
            SkippedOldDataUnits.clear();
        }
        TestClock::Install(At(0));
        StopRequest.store(0);
        SaveCutOff.store(0);
        StopValuesQueued.store(-1);
        StopValuesLost.store(0);
        StopValuesUncounted.store(false);
        ValuesGivenUp.store(0);
        g_CollectorMode = QStringLiteral("start");
        g_CollectorDbName = QStringLiteral("Plant");
        g_UserGlobalSettings.Load();
    }
    void TearDown() override {
        StopWorker();
        // As the worker's end does: the transfer's units are forgotten before the database frees them.
        ForgetTransferUnits();
        if (CollectorDb.load())
            CollectorDb.load()->CloseDatabase();
        CollectorDb.store(nullptr);
        m_Db.reset();
        m_Other.reset();
        g_DbLog.SetLogFile(QString());
        TestClock::Remove();
        SetRunningInCollector(false);
        dbtest::CellDataFileTest::TearDown();
    }

    void MakeUnitFile(const std::vector<UnitSpec>& specs, const QString& name = QStringLiteral("plant")) {
        m_Cells.clear();
        m_Tables.clear();
        MakeFile(m_File, name);
        COnlineUnitList* list = m_File.db->GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        for (const UnitSpec& u : specs) {
            ASSERT_TRUE(list->AddOrUpdateUnit(UnitGuid(u.n), UnitName(u.n), u.type,
                                              u.netId.isEmpty() ? QStringLiteral("net-%1").arg(u.n) : u.netId,
                                              u.enabled, 0, QString(), 0, QString()));
            CBranch* point =
                AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(u.n));
            point->SetOnlineInstrumentGuid(UnitGuid(u.n));
            ASSERT_TRUE(m_File.db->StoreBranch(point));
            CDataCell* cell = nullptr;
            if (u.cell == 1)
                cell = AddCell<CDataCellWideband>(m_File, CDataCellWideband::kDataType,
                                                  QStringLiteral("S%1").arg(u.n), point);
            else if (u.cell == 2)
                cell = AddCell<CDataCellSpec>(m_File, CDataCellSpec::kDataType,
                                              QStringLiteral("F%1").arg(u.n), point);
            if (cell) {
                m_Cells[u.n] = cell->GetId();
                m_Tables[u.n] =
                    u.cell == 1 ? m_File.db->GetStatTableName(cell) : m_File.db->GetDynTableName(cell);
            }
        }
        ASSERT_TRUE(list->SaveAll());
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_Db = NewObject();
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
    }
    std::unique_ptr<dbtest::TracedSqliteDb> NewObject() {
        auto db = std::make_unique<dbtest::TracedSqliteDb>(&g_DbLog);
        EXPECT_TRUE(db->SetDatabaseFile(m_File.path));
        return db;
    }
    static QString UnitName(int n) { return QStringLiteral("Unit %1").arg(n); }
    static UnitScript& Script(int n) { return *UnitScripts::Get().Of(UnitGuid(n)); }

    QString LogPath() const {
        const QFileInfo info(m_File.path);
        return info.absolutePath() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral(".log");
    }
    // The database log's lines without their time prefix.
    QStringList LogLines() const {
        QStringList lines;
        for (const QString& line :
             testsupport::ReadUtf16LeText(LogPath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype at = line.indexOf(QStringLiteral(") - "));
            lines << (at >= 0 ? line.mid(at + 4) : line);
        }
        return lines;
    }
    int LogCount(const QString& line) const { return int(LogLines().count(line)); }
    bool WaitForLog(const QString& line, int count = 1, int ms = 10000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (LogCount(line) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The rows of the unit's cell, read by the sqlite3 tool: what "sum" asks of them.
    QString CellRows(int n, const QString& what) const {
        return m_File
            .Tool(QStringLiteral("SELECT %1 FROM %2 WHERE CellId=%3;")
                      .arg(what, m_Tables.at(n))
                      .arg(m_Cells.at(n)))
            .trimmed();
    }
    // Stored static values of the unit's cell.
    int StoredValues(int n) const { return CellRows(n, QStringLiteral("coalesce(sum(Count), 0)")).toInt(); }
    QString UnitMember(int n, const char* key) {
        UnitTableLock table;
        return QString::fromStdString(table.Table()[UnitName(n).toStdString()][key].asString());
    }
    QString StatusMember(const char* key) {
        StatusRootLock status;
        return QString::fromStdString(status.Root()[key].asString());
    }

    void StartWorker() { m_Worker = std::async(std::launch::async, RunWorker); }
    // Asks the worker to stop and waits for its end; false when it did not end in time.
    bool StopWorker(int ms = 20000) {
        if (!m_Worker.valid())
            return true;
        RequestStop();
        const bool ended = m_Worker.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
        if (ended)
            m_Worker.get();
        return ended;
    }

    dbtest::PlantFile m_File;
    std::unique_ptr<dbtest::TracedSqliteDb> m_Db, m_Other;
    std::map<int, int32_t> m_Cells; // by unit number
    std::map<int, QString> m_Tables;
    std::future<void> m_Worker;
};

// --- cloud settings ---
// Turns the cloud on in the open object's information, with a workspace service address on
// loopback where nothing listens; true when stored.
inline bool EnableCloud(I_Db& db) {
    XmlDbInfoParams* params = db.GetInfoParams();
    if (!params || !params->Cloud)
        return false;
    params->Cloud->Enabled = 1;
    params->Cloud->Srvr = QStringLiteral("https://127.0.0.1:%1/api").arg(testsupport::ReserveLoopbackPort());
    return db.SaveInfoParams(params) == 1;
}
// --- end cloud settings ---

// One wait for the worker and the program tests, which share unity batches.
using servicetest::WaitUntil;

} // namespace collectortest
