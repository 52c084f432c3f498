#pragma once

// Databases that the real collector collects from real units: each with a CTC unit whose tree
// the wireless tree build made from the sensors of a CTC system of the tests, which runs on
// loopback in the test process and pushes a battery value and a reading of every sensor at
// short intervals, so that every transfer has values to store.
#include "collector/CollectorHarness.h"
#include "online/wireless/CtcPeer.h"
#include "online/wireless/CtcUnitSupport.h"

#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/WirelessTree.h"
#include "platform/PrivateProfile.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <thread>

namespace collectortest {

// Stored values of a database file, read with the sqlite3 tool: the static values counted in
// their blocks, and the ids of the dynamic records.
struct StoredValues {
    qint64 statics = 0;
    QSet<QString> records;
    qint64 total() const { return statics + records.size(); }
};

inline QString SqliteTool(const QString& file, const QString& sql) {
    QProcess p;
    // Not read-only: after a kill the first reader rolls the interrupted transaction back, as
    // the next collector would. The collector may hold the file for a moment.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"), file, sql});
    if (!p.waitForFinished(30000))
        return QStringLiteral("<tool failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline StoredValues ReadStoredValues(const QString& file) {
    StoredValues v;
    v.statics =
        SqliteTool(file, QStringLiteral("SELECT coalesce(sum(Count), 0) FROM Tbl_Cell_Stats;")).toLongLong();
    for (const QString& id : SqliteTool(file, QStringLiteral("SELECT ID FROM Tbl_Cell_Dyns;")).split(u'\n'))
        if (!id.isEmpty())
            v.records.insert(id);
    return v;
}

// One CTC system with its sensors (a WS200, then WS300s: 6 cells, then 14 each) and the feed of
// values the test lets run.
class CtcFeed {
public:
    explicit CtcFeed(int sensorCount = 2) {
        for (int n = 1; n <= sensorCount; ++n)
            m_Serials.push_back(uint32_t(101 * n));
        std::vector<wirelesstest::CtcSystemSensor> sensors;
        for (uint32_t serial : m_Serials) {
            wirelesstest::CtcSystemSensor s;
            s.partNum = PartOf(serial);
            s.serial = serial;
            s.samples = 12800;
            s.freqMode = 25600;
            sensors.push_back(s);
        }
        m_System.SetSensors(sensors);
    }
    ~CtcFeed() { Stop(); }

    wirelesstest::TestCtcSystem& system() { return m_System; }
    const std::vector<uint32_t>& serials() const { return m_Serials; }
    static const char* PartOf(uint32_t serial) { return serial == 101 ? "WS200" : "WS300"; }

    // Pushes, every periodMs, a battery value and a reading of each sensor, each 7 hours of
    // measurement time after the one before, so that no regulator holds them back. A start after
    // a stop goes on with the next step.
    void Start(int periodMs = 250) {
        m_Run = true;
        m_Thread = std::thread([this, periodMs] {
            int step = m_Sent.load();
            while (m_Run) {
                const QDateTime at = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc())
                                         .addSecs(qint64(step++) * 7 * 3600);
                const std::string time = at.toString(QStringLiteral("yyyy-M-d H:m")).toStdString();
                for (uint32_t serial : m_Serials) {
                    Json::Value batt(Json::objectValue);
                    batt["Serial"] = serial;
                    batt["Time"] = time;
                    batt["Batt"] = 20 + step % 70;
                    m_System.SendText(wirelesstest::TestCtcSystem::Message("NOT_DYN_BATT", batt));
                    wirelesstest::CtcReadingSpec spec;
                    spec.time = time;
                    spec.ampX = 1.0 + step % 5;
                    Json::Value data(Json::objectValue);
                    data["Reading"] = wirelesstest::TestCtcSystem::ReadingObject(serial, spec);
                    m_System.SendText(wirelesstest::TestCtcSystem::Message("NOT_DYN_READING", data));
                }
                m_Sent.store(step);
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
            }
        });
    }
    // Steps whose values were all handed to the system so far; step n is measured at
    // 2024-01-01 00:00 UTC + 7 n hours.
    int Sent() const { return m_Sent.load(); }
    int Steps() const { return Sent(); }
    void Stop() {
        m_Run = false;
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::vector<uint32_t> m_Serials;
    wirelesstest::TestCtcSystem m_System;
    std::atomic<bool> m_Run{false};
    std::atomic<int> m_Sent{0};
    std::thread m_Thread;
};

// One CTC unit of a database: its name and the system it reads.
struct CtcUnitOf {
    QString name;
    CtcFeed* feed = nullptr;
};

// A new database at path with a CTC unit on each system, and the tree the wireless build makes
// from each system's sensors.
inline bool MakeCtcDatabase(const QString& name, const QString& path, const std::vector<CtcUnitOf>& units) {
    if (!MakeDatabase(name, path))
        return false;
    DB_SQLite db(name, nullptr);
    int code = 1;
    if (!db.SetDatabaseFile(path) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return false;
    COnlineUnitList* list = db.GetOnlineUnitManager();
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    if (!list || !root)
        return false;
    for (const CtcUnitOf& of : units) {
        CTCTypeParams params;
        params.Login = QStringLiteral("user@example.com");
        params.Password = QStringLiteral("secret");
        for (uint32_t serial : of.feed->serials())
            params.Sensors.Add(wirelesstest::MakeCtcSensor(int32_t(serial), CtcFeed::PartOf(serial)));
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!list->AddOrUpdateUnit(guid, of.name, OnlineUnitType::Ctc, of.feed->system().AddressText(), 1, 0,
                                   QString(), 0, params.ToText()))
            return false;
        auto* unit = dynamic_cast<CCTC_Unit*>(list->FindUnit(guid));
        if (!unit || !BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), root, nullptr).ok)
            return false;
    }
    return list->SaveAll() && db.CloseDatabase();
}

inline bool MakeCtcDatabase(const QString& name, const QString& path, CtcFeed& feed) {
    return MakeCtcDatabase(name, path, {{QStringLiteral("CTC ") + name, &feed}});
}

// The T516 unit "T516" at the address, with a point of one static cell, added to the database
// at path.
inline bool AddT516Unit(const QString& path, const QString& address) {
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    int code = 1;
    if (!db.SetDatabaseFile(path) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return false;
    COnlineUnitList* list = db.GetOnlineUnitManager();
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!list || !root ||
        !list->AddOrUpdateUnit(guid, QStringLiteral("T516"), OnlineUnitType::T516, address, 1, 0, QString(),
                               0, QString()))
        return false;
    const auto branch = [&db](CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetName(name);
        parent->InsertChildSorted(b);
        return b;
    };
    CBranch* machine = branch(root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* point = branch(machine, BRANCH_POINT_1D, QStringLiteral("F1"));
    point->SetOnlineInstrumentGuid(guid);
    if (!db.StoreBranch(machine) || !db.StoreBranch(point))
        return false;
    CDataCell* cell = CreateNewDataCell(CDataCellWideband::kDataType, &db, point);
    cell->SetName(QStringLiteral("S1"));
    point->InsertChildSorted(cell);
    return db.AddCell(cell) && list->SaveAll() && db.CloseDatabase();
}

// db.ini with "Plant" in vxb for the partition probe's back-end, whose connection is lost as a
// server's when the file's ".drop" is there.
inline bool WriteDroppableDbIni(const QString& vxb) {
    return testsupport::WriteBytes(
        GetDbIniPath(),
        Utf16Ini({QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("[Plant]"),
                  QStringLiteral("Type=PartitionFile"), QStringLiteral("Dbase=Plant"),
                  QStringLiteral("DbFile=") + vxb, QStringLiteral("Mode=continue")}));
}

} // namespace collectortest
