// The worker's rounds of saves on a database of the private MariaDB server, whose transaction the
// server rolls back as a deadlock's victim: queue units with real queue cells, each round's
// deadlock made by another workstation's connection that crosses the round's row locks.
#include "RoundQueueUnit.h"
#include "collector/Collector.h"
#include "collector/CollectorStatus.h"
#include "collector/UnitCollection.h"
#include "collector/Worker.h"
#include "core/ProgramKind.h"
#include "database/OnlineUnitList.h"
#include "database_server/ServerDbSupport.h"
#include "settings/UserGlobalSettings.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using collectortest::RoundQueueUnit;

class ServerDeadlockRound : public servertest::ServerDbTest {
protected:
    static constexpr int kUnits = 3;

    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        SetRunningInCollector(true);
        collectortest::RegisterRoundQueueUnits();
        RegisterOnlineUnitTypes();
        ResetStatusDocument();
        StopRequest.store(0);
        SaveCutOff.store(0);
        g_CollectorMode = QStringLiteral("start");
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        db = NewDatabase();
        ASSERT_TRUE(db->InitNewDatabase()) << Reports();
        int code = 1;
        ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        COnlineUnitList* list = db->GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        for (int n = 1; n <= kUnits; ++n) {
            const QString guid = QStringLiteral("5d2c8e1a-0000-4000-8000-00000000000%1").arg(n);
            ASSERT_TRUE(list->AddOrUpdateUnit(
                guid, QStringLiteral("Unit %1").arg(n), collectortest::kRoundQueueUnitType,
                QStringLiteral("net-%1").arg(n), 1, 0, QString(), 0, QString()));
            auto* point = new CBranch(db.get(), root, BRANCH_POINT_1D);
            point->SetName(QStringLiteral("P%1").arg(n));
            point->SetOnlineInstrumentGuid(guid);
            ASSERT_TRUE(db->StoreBranch(point)) << Reports();
            root->InsertChildSorted(point);
            CDataCell* cell = CreateNewDataCell(1, db.get(), point);
            cell->SetName(QStringLiteral("S%1").arg(n));
            point->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell)) << Reports();
            auto* unit = dynamic_cast<RoundQueueUnit*>(list->FindUnit(guid));
            ASSERT_NE(unit, nullptr);
            auto* queue = new ODQ_Cell_Static(unit, cell);
            unit->AppendCell(queue);
            units.push_back(unit);
            queues.push_back(queue);
            cellIds.push_back(cell->GetId());
            tables.push_back(db->GetStatTableName(cell));
        }
        // Without persistent statistics no background transaction of the server joins in.
        ASSERT_NO_FATAL_FAILURE(
            Admin({QStringLiteral("CREATE TABLE Other (N INT) ENGINE=InnoDB STATS_PERSISTENT=0"),
                   QStringLiteral("ALTER TABLE %1 STATS_PERSISTENT=0").arg(tables[0]),
                   QStringLiteral("ALTER TABLE %1 STATS_PERSISTENT=0").arg(tables[1])}));
        CollectorDb.store(db.get());
        // The first transfer connects the units and starts their collection.
        SaveUnitsData(Units(), &log);
        for (IOnlineUnit* unit : units)
            ASSERT_TRUE(WaitFor([unit] { return unit->IsPrepared(); }));
    }

    void TearDown() override {
        LetGo();
        if (db) {
            // As the worker's end does: the transfer's units are forgotten before the database frees them.
            ForgetTransferUnits();
            db->CloseDatabase();
        }
        CollectorDb.store(nullptr);
        db.reset();
        SetRunningInCollector(false);
        ServerDbTest::TearDown();
    }

    std::vector<IOnlineUnit*> Units() const { return {units.begin(), units.end()}; }

    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 60000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A transfer in which another workstation, which has written more, holds the second unit's
    // values and asks for the first's once the round waits for them: the server rolls the round
    // back. The other side's locks stay until LetGo.
    void TransferIntoADeadlock() {
        holder = servertest::ServerDbObject(server->Port(), dbName, nullptr);
        ASSERT_TRUE(holder->Connect(nullptr, nullptr));
        QStringList many;
        for (int i = 1; i <= 40; ++i)
            many << QStringLiteral("(%1)").arg(i);
        for (const QString& sql :
             {QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO Other VALUES ") + many.join(u','),
              QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(tables[1])})
            ASSERT_TRUE(holder->Exec(sql)) << sql.toStdString();
        std::atomic<bool> crossed{false};
        std::thread other([&] {
            const bool waiting = WaitFor([&] {
                return !servertest::ServerColumn(
                            server->Port(), dbName,
                            QStringLiteral(
                                "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                "INFO LIKE 'INSERT INTO %2 %'")
                                .arg(dbName, tables[1]))
                            .isEmpty();
            });
            crossed = waiting && holder->Exec(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(tables[0]));
        });
        SaveUnitsData(Units(), &log);
        other.join();
        ASSERT_TRUE(crossed);
        EXPECT_TRUE(sink.Logged(QStringLiteral("Error<1213>"))) << sink.Log();
    }

    void LetGo() {
        if (holder)
            holder->Disconnect();
        holder.reset();
    }

    // The stored values of a unit's cell, read by a workstation of its own.
    std::vector<double> Stored(int n) {
        auto reader = NewObject();
        int code = 1;
        EXPECT_TRUE(reader->Connect(&code, nullptr) && reader->CheckAndLoad(&code, nullptr));
        std::vector<MeasValue> values;
        std::vector<double> out;
        CDataCell* cell = reader->FindCell(cellIds[size_t(n - 1)]);
        EXPECT_NE(cell, nullptr);
        if (cell && reader->ReadAllStatValues(cell, values))
            for (const MeasValue& v : values)
                out.push_back(v.value1);
        reader->CloseDatabase();
        return out;
    }

    static QString UnitMemberText(const QString& unit, const char* key) {
        UnitTableLock table;
        return QString::fromStdString(table.Table()[unit.toStdString()][key].asString());
    }
    bool Told(const QString& line) const {
        return std::any_of(log.reports.begin(), log.reports.end(),
                           [&](const QString& r) { return r.contains(line); });
    }
    std::string Lines() const {
        std::string all;
        for (const QString& r : log.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all;
    }

    std::unique_ptr<DB_MySql> db;
    std::unique_ptr<DB_MySql> holder;
    servertest::LoggingSink log; // the worker's lines
    std::vector<RoundQueueUnit*> units;
    std::vector<ODQ_Cell_Static*> queues;
    std::vector<int32_t> cellIds;
    std::vector<QString> tables;
};

// Every round meets a deadlock whose victim is the round: the second unit's values are not
// stored, the first's go with the round, and the third is not asked. Like a lock that outlasted
// the wait, that counts as no refusal, so as many rounds in a row as would give refused values
// up lose nothing: the next round stores every value once.
TEST_F(ServerDeadlockRound, RoundsRolledBackAsADeadlocksVictimGiveUpNoValue) {
    for (int round = 0; round < IOnlineUnit::kSaveAttempts; ++round) {
        SCOPED_TRACE(round);
        for (ODQ_Cell_Static* queue : queues)
            queue->PushValue(onlinetest::StaticValue(round, round + 0.5), QStringLiteral("A"));
        log.reports.clear();
        ASSERT_NO_FATAL_FAILURE(TransferIntoADeadlock());
        LetGo();
        EXPECT_FALSE(db->IsInTransaction());
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(UnitMemberText(QStringLiteral("Unit %1").arg(n), "save_error"),
                      IOnlineUnit::BusySaveError())
                << n;
            EXPECT_EQ(UnitMemberText(QStringLiteral("Unit %1").arg(n), "state"),
                      QStringLiteral("storing_failed"))
                << n;
        }
        EXPECT_TRUE(
            Told(QStringLiteral("Unit 'Unit 3' - the server rolled the transaction back - saved at its "
                                "next turn")))
            << Lines();
        EXPECT_FALSE(Told(QStringLiteral("Unit 'Unit 3' rq save data"))) << Lines();
        for (int n = 1; n <= kUnits; ++n)
            EXPECT_EQ(Stored(n), std::vector<double>()) << n;
    }
    log.reports.clear();
    SaveUnitsData(Units(), &log);
    for (int n = 1; n <= kUnits; ++n) {
        EXPECT_EQ(Stored(n), (std::vector<double>{0.5, 1.5, 2.5})) << n;
        EXPECT_EQ(UnitMemberText(QStringLiteral("Unit %1").arg(n), "save_error"), QString()) << n;
        EXPECT_EQ(units[size_t(n - 1)]->GetQueuedValueCount(), 0) << n;
    }
}

} // namespace
