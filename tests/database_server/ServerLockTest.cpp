// Several machines on one server database: the online lock taken in one conditional statement,
// new ids read on the inserting connection, and times the server refuses.
#include "ServerDbSupport.h"

#include "database/schema/SchemaTables.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <barrier>
#include <thread>

using namespace servertest;

TEST_F(ServerDbTest, ALockHeldUnderAnotherNameRefusesTheTakeUntilItIsCleared) {
    auto db = NewDatabase();
    ASSERT_EQ(db->WriteVersion(25, 1), 1) << Reports();
    // As a collector on another machine leaves it.
    ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'PLANT-PC-7'")}));
    auto other = NewObject();
    ASSERT_TRUE(other->Connect(nullptr, nullptr));
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("WORKSHOP")), 0);
    QString lock;
    ASSERT_TRUE(other->ReadOnlineLock(lock));
    EXPECT_EQ(lock, QStringLiteral("PLANT-PC-7"));
    EXPECT_EQ(other->IsOnlineLocked(), 1);
    // The holder takes it again; an empty text clears it at once, whoever writes it.
    EXPECT_EQ(db->WriteOnlineLock(QStringLiteral("PLANT-PC-7")), 1) << Reports();
    EXPECT_EQ(other->WriteOnlineLock(QString()), 1) << Reports();
    EXPECT_EQ(other->IsOnlineLocked(), 0);
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("WORKSHOP")), 1) << Reports();
    EXPECT_EQ(Column(QStringLiteral("SELECT OnlineLock FROM Tbl_Info")),
              QStringList{QStringLiteral("WORKSHOP")});
    // A text that would end the statement stays a value.
    EXPECT_EQ(other->WriteOnlineLock(QString()), 1);
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("x' OR '1'='1")), 1);
    EXPECT_EQ(db->WriteOnlineLock(QStringLiteral("y' OR '1'='1")), 0);
    EXPECT_EQ(Column(QStringLiteral("SELECT OnlineLock FROM Tbl_Info")),
              QStringList{QStringLiteral("x' OR '1'='1")});
}

TEST_F(ServerDbTest, OfTwoMachinesTakingTheLockAtOnceExactlyOneWins) {
    auto a = NewDatabase();
    ASSERT_EQ(a->WriteVersion(25, 1), 1) << Reports();
    auto b = NewObject();
    ASSERT_TRUE(b->Connect(nullptr, nullptr)) << Reports();
    constexpr int kTries = 200;
    int results[2][kTries] = {};
    std::barrier sync(2, []() noexcept {});
    auto take = [&](DB_MySql* db, const QString& name, int* out) {
        for (int i = 0; i < kTries; ++i) {
            sync.arrive_and_wait();
            out[i] = db->WriteOnlineLock(name);
            sync.arrive_and_wait();
            // One side clears for the next try while the other waits.
            if (db == a.get())
                db->WriteOnlineLock(QString());
            sync.arrive_and_wait();
        }
    };
    std::thread first(take, a.get(), QStringLiteral("PC-A"), results[0]);
    std::thread second(take, b.get(), QStringLiteral("PC-B"), results[1]);
    first.join();
    second.join();
    for (int i = 0; i < kTries; ++i)
        EXPECT_EQ(results[0][i] + results[1][i], 1) << "try " << i << Reports();
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(ServerDbTest, NewIdsAreTheRowsOfTheInsertingConnection) {
    auto a = NewDatabase();
    auto b = NewObject();
    ASSERT_TRUE(b->Connect(nullptr, nullptr));
    // Two workstations adding units in turn: each gets the id of its own row.
    for (int i = 0; i < 20; ++i) {
        int idA = 0, idB = 0;
        ASSERT_TRUE(a->SaveOnlineUnit(idA, QStringLiteral("A%1").arg(i)));
        ASSERT_TRUE(b->SaveOnlineUnit(idB, QStringLiteral("B%1").arg(i)));
        EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1").arg(idA)),
                  QStringList{QStringLiteral("A%1").arg(i)});
        EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1").arg(idB)),
                  QStringList{QStringLiteral("B%1").arg(i)});
    }
    // Threads of one object share its connection: the id is read before another insert runs.
    std::vector<std::thread> threads;
    std::vector<int> ids(8 * 25);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t]() {
            for (int i = 0; i < 25; ++i) {
                int id = 0;
                a->SaveOnlineUnit(id, QStringLiteral("T%1-%2").arg(t).arg(i));
                ids[size_t(t * 25 + i)] = id;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1")
                                 .arg(ids[size_t(t * 25 + i)])),
                      QStringList{QStringLiteral("T%1-%2").arg(t).arg(i)});
}

TEST_F(ServerDbTest, ATimeTheServerCannotHoldIsAFailedWriteWithTheReason) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    CDataCell* cell = AddPointWithCell(*db, 3);
    ASSERT_NE(cell, nullptr);
    struct Case {
        double days;
        bool stored;
    } cases[] = {{8800, true}, {19800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        std::vector<MeasValue> values(1);
        InitMeasValue(values[0]);
        SetMeasValueType(values[0], 1);
        SetRecordTimeMs(values[0], 86400000.0 * c.days);
        SetMeasValueMain(values[0], 1.5);
        sink.reports.clear();
        EXPECT_EQ(db->AppendStatValues(cell, values), c.stored);
        EXPECT_EQ(sink.reports.empty(), c.stored) << Reports();
        if (!c.stored) {
            ASSERT_FALSE(sink.reports.empty());
            EXPECT_TRUE(sink.reports.front().contains(QStringLiteral("Error<1292>"))) << Reports();
        }
    }
    std::vector<MeasValue> back;
    ASSERT_TRUE(db->ReadAllStatValues(cell, back));
    EXPECT_EQ(back.size(), 1u);
}
