// A round of the worker on a real file with a T516 unit on the simulated unit between two queue
// units: the T516 save commits the round's transaction before the unit drops what it handed over,
// and the round fails after that commit. What the commit stored stays stored: the next round stores
// each value once. Also rounds of queue units whose transaction SQLite itself ends.
#include "RoundQueueUnit.h"
#include "WorkerSupport.h"
#include "online/ClientSupport.h"
#include "support/SmallFileSystem.h"

#include "online/units/OdqCell.h"

#include <QFile>

#include <atomic>
#include <map>
#include <optional>
#include <ostream>

using namespace collectortest;

namespace {

// 2024-03-01 00:00 local plus seconds, as FILETIME ticks.
uint64_t ItemTicks(int seconds) {
    return MsToFileTime(At(seconds));
}

QByteArray StaticItem(const QByteArray& name, int seconds, double value) {
    QByteArray data(8, '\0');
    qToLittleEndian<double>(value, data.data());
    return T516QueueItem(name, T516ItemResult(0, ItemTicks(seconds), data));
}

// SQLite itself rolls back the transaction in which a row of the cell is written (the cells
// share the table: only that cell's rows do it), as it does after a full disk or an I/O error.
void EndTransactionIn(dbtest::PlantFile& file, const QString& table, int32_t cell) {
    const QString trigger = QStringLiteral("CREATE TRIGGER end_%1 BEFORE %2 ON %3 WHEN NEW.CellId = %4 "
                                           "BEGIN SELECT RAISE(ROLLBACK, 'x'); END;");
    file.Tool(trigger.arg(QStringLiteral("i"), QStringLiteral("INSERT"), table).arg(cell) +
              trigger.arg(QStringLiteral("u"), QStringLiteral("UPDATE"), table).arg(cell));
    ASSERT_EQ(
        file.Tool(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger';")).trimmed(),
        QStringLiteral("2"));
}

void LetTransactionsBe(dbtest::PlantFile& file) {
    file.Tool(QStringLiteral("DROP TRIGGER end_i; DROP TRIGGER end_u;"));
}

enum class Failure {
    ThirdSaveRolledBack, // the database ends the transaction in the third unit's save
    CommitWithoutRoom,   // the disk fills after the T516 commit: the round's commit fails
    BeginRefused,        // after the T516 commit no transaction can be begun again
};

// The file's object, which begins no transaction once a commit has come after it was armed: SQLite
// seldom refuses a BEGIN, but the one after a unit's commit inside a round may fail.
class BeginRefusingDb : public dbtest::TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    bool BeginTransaction() override {
        const int64_t after = refuseAfter.load();
        if (after >= 0 && GetCommitCount() > uint64_t(after))
            return false;
        return TracedSqliteDb::BeginTransaction();
    }
    // The count of commits after which begins are refused; -1: none is.
    std::atomic<int64_t> refuseAfter{-1};
};

// The worker's rounds on a real file, with the units the collector reads from it.
class RoundFileTest : public WorkerFileTest {
protected:
    void SetUp() override {
        WorkerFileTest::SetUp();
        RegisterRoundQueueUnits();
    }
    // The file's units 1, 2 and 3, read as the collector reads them, in that order.
    void MakeUnits(const std::vector<UnitSpec>& specs) {
        ASSERT_NO_FATAL_FAILURE(MakeUnitFile(specs));
        auto db = std::make_unique<BeginRefusingDb>(&g_DbLog);
        ASSERT_TRUE(db->SetDatabaseFile(m_File.path));
        refusing = db.get();
        m_Db = std::move(db);
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
        std::vector<IOnlineUnit*> read;
        ASSERT_TRUE(ReadCollectableUnits(CollectorDb, read));
        for (int n : {1, 2, 3}) {
            const auto it = std::find_if(read.begin(), read.end(),
                                         [n](IOnlineUnit* u) { return u->GetName() == UnitName(n); });
            ASSERT_NE(it, read.end()) << n;
            units.push_back(*it);
        }
    }
    // A queue of the unit's cell.
    template <class Queue> Queue* AddQueue(int n) {
        auto* unit = dynamic_cast<RoundQueueUnit*>(units[size_t(n - 1)]);
        EXPECT_NE(unit, nullptr) << n;
        if (!unit)
            return nullptr;
        auto* queue = new Queue(unit, m_Db->FindCell(m_Cells.at(n)));
        unit->AppendCell(queue);
        return queue;
    }
    // The transfer that connects them and starts their collection.
    void Connect() {
        SaveUnitsData(units, &g_DbLog);
        for (IOnlineUnit* unit : units)
            ASSERT_TRUE(WaitUntil([unit] { return unit->IsPrepared(); }, 30000))
                << unit->GetName().toStdString();
    }
    int Queued(int n) { return units[size_t(n - 1)]->GetQueuedValueCount(); }

    BeginRefusingDb* refusing = nullptr; // m_Db
    std::vector<IOnlineUnit*> units;
};

struct RoundCase {
    const char* name;
    Failure failure;
    int thirdValues; // enough that a commit without room cannot write them
    // The failing transaction is the one in which the units that their first transfer connected
    // store what they held ("continue"), not a round of collecting units.
    bool atConnect;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.name;
}

class T516Round : public RoundFileTest, public ::testing::WithParamInterface<RoundCase> {
protected:
    void SetUp() override {
        RoundFileTest::SetUp();
        ASSERT_TRUE(sim.IsListening());
    }
    void TearDown() override {
        sim.With([](sim::State& s) {
            s.onAck = nullptr;
            return 0;
        });
        RoundFileTest::TearDown();
    }
    // Queue unit 1, the T516 unit 2 and queue unit 3, in that order.
    void MakeUnits() {
        ASSERT_NO_FATAL_FAILURE(
            RoundFileTest::MakeUnits({{.n = 1, .cell = 2, .type = kRoundQueueUnitType},
                                      {.n = 2, .type = OnlineUnitType::T516, .netId = sim.Address()},
                                      {.n = 3, .type = kRoundQueueUnitType}}));
        queues[1] = AddQueue<ODQ_Cell_SpecType>(1);
        queues[3] = AddQueue<ODQ_Cell_Static>(3);
        ASSERT_TRUE(queues[1] && queues[3]);
    }
    int Records(int n) const { return CellRows(n, QStringLiteral("count(*)")).toInt(); }

    sim::SimUnit sim;
    std::map<int, ODQ_Cell*> queues; // unit 1's of spectra, unit 3's of static values
};

TEST_P(T516Round, AFailureAfterTheT516CommitPutsBackOnlyWhatCameAfterIt) {
    const RoundCase& c = GetParam();
    std::optional<testsupport::SmallFileSystem> disk;
    if (c.failure == Failure::CommitWithoutRoom) {
        disk.emplace(m_Dir.path(), "8m");
        if (!disk->mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    ASSERT_NO_FATAL_FAILURE(MakeUnits());
    if (c.atConnect)
        g_CollectorMode = QStringLiteral("continue");
    else
        ASSERT_NO_FATAL_FAILURE(Connect());
    for (int i = 0; i < 3; ++i)
        queues[1]->PushValue(onlinetest::SpectrumValue(onlinetest::UtcAt(i), 0), QStringLiteral("A"));
    for (int i = 0; i < c.thirdValues; ++i)
        queues[3]->PushValue(onlinetest::StaticValue(i, i + 0.25), QStringLiteral("A"));
    sim.With([](sim::State& s) {
        s.queue = {StaticItem("S2", 10, 10.5), StaticItem("S2", 11, 11.5)};
        return 0;
    });
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    const QString table = m_Tables.at(3);
    if (c.failure == Failure::ThirdSaveRolledBack) {
        ASSERT_NO_FATAL_FAILURE(EndTransactionIn(m_File, table, m_Cells.at(3)));
    } else if (c.failure == Failure::BeginRefused) {
        // The round's own begin comes before the T516 commit.
        refusing->refuseAfter.store(int64_t(refusing->GetCommitCount()));
    } else {
        // The unit's acknowledgement comes after the commit of what it handed over.
        sim.With([filler](sim::State& s) {
            s.onAck = [filler](const std::vector<QByteArray>&) { EXPECT_TRUE(testsupport::FillUp(filler)); };
            return 0;
        });
    }

    if (c.atConnect)
        ASSERT_NO_FATAL_FAILURE(Connect());
    else
        SaveUnitsData(units, &g_DbLog);

    EXPECT_FALSE(m_Db->IsInTransaction());
    EXPECT_EQ(LogCount(QStringLiteral("Unit 'Unit 2' - downloading remaining data")), c.atConnect ? 1 : 0);
    EXPECT_EQ(sim.With([](sim::State& s) { return s.acks; }), std::vector<int32_t>{2})
        << LogLines().join(u'\n').toStdString();
    // Stored by the T516 commit, and not back in the queue.
    EXPECT_EQ(Records(1), 3);
    EXPECT_EQ(StoredValues(2), 2);
    EXPECT_EQ(Queued(1), 0);
    EXPECT_EQ(Queued(3), c.thirdValues);
    // Nor told as not saved. After a connect the round that follows fails too, with unit 1 in it.
    // Without a transaction after the commit the third is not asked: it would store by itself what
    // the round's end then told not saved.
    if (c.failure == Failure::BeginRefused) {
        EXPECT_NE(UnitMember(3, "state"), QStringLiteral("storing_failed"));
        EXPECT_EQ(StoredValues(3), 0);
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 3' - the transaction of the saves has ended "
                                          "- saved at its next turn")),
                  1);
    }
    if (!c.atConnect) {
        if (c.failure != Failure::BeginRefused) {
            EXPECT_EQ(UnitMember(3, "state"), QStringLiteral("storing_failed"));
        }
        for (int n : {1, 2}) {
            EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("running")) << n;
            EXPECT_EQ(UnitMember(n, "save_error"), QString()) << n;
            EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit %1' data !! not saved !!").arg(n)), 0)
                << n;
        }
    }

    if (c.failure == Failure::ThirdSaveRolledBack)
        LetTransactionsBe(m_File);
    else if (c.failure == Failure::BeginRefused)
        refusing->refuseAfter.store(-1);
    else
        ASSERT_TRUE(QFile::remove(filler));
    SaveUnitsData(units, &g_DbLog);

    // The file as a fresh reader finds it: each value once.
    EXPECT_EQ(Records(1), 3);
    EXPECT_EQ(StoredValues(2), 2);
    EXPECT_EQ(StoredValues(3), c.thirdValues);
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("running")) << n;
        EXPECT_EQ(Queued(n), 0) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , T516Round,
    ::testing::Values(RoundCase{"ThirdSaveRolledBack", Failure::ThirdSaveRolledBack, 3, false},
                      RoundCase{"CommitWithoutRoom", Failure::CommitWithoutRoom, 2000, false},
                      RoundCase{"BeginRefusedAfterTheCommit", Failure::BeginRefused, 3, false},
                      RoundCase{"ThirdSaveRolledBackAtConnect", Failure::ThirdSaveRolledBack, 3, true},
                      RoundCase{"CommitWithoutRoomAtConnect", Failure::CommitWithoutRoom, 2000, true}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

// Three queue units; SQLite ends the round's transaction in the second unit's save. The third is
// not asked in that round: outside a transaction its save would commit by itself, and the round's
// failed end would tell it not saved. Its values wait for the next round, which stores each once.
struct EndedCase {
    const char* name;
    bool atConnect; // the transaction of the units that their first transfer connected
};

void PrintTo(const EndedCase& c, std::ostream* os) {
    *os << c.name;
}

class TransactionEndedInRound : public RoundFileTest, public ::testing::WithParamInterface<EndedCase> {
protected:
    void MakeUnits() {
        ASSERT_NO_FATAL_FAILURE(RoundFileTest::MakeUnits({{.n = 1, .type = kRoundQueueUnitType},
                                                          {.n = 2, .type = kRoundQueueUnitType},
                                                          {.n = 3, .type = kRoundQueueUnitType}}));
        for (int n : {1, 2, 3}) {
            queues[n] = AddQueue<ODQ_Cell_Static>(n);
            ASSERT_NE(queues[n], nullptr) << n;
        }
    }

    std::map<int, ODQ_Cell*> queues;
};

TEST_P(TransactionEndedInRound, TheUnitsAfterItWaitAndEachValueIsStoredOnce) {
    const EndedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeUnits());
    if (c.atConnect)
        g_CollectorMode = QStringLiteral("continue");
    else
        ASSERT_NO_FATAL_FAILURE(Connect());
    for (int n : {1, 2, 3})
        for (int i = 0; i < n + 1; ++i)
            queues[n]->PushValue(onlinetest::StaticValue(10 * n + i, n + i * 0.25), QStringLiteral("A"));
    ASSERT_NO_FATAL_FAILURE(EndTransactionIn(m_File, m_Tables.at(2), m_Cells.at(2)));

    if (c.atConnect)
        ASSERT_NO_FATAL_FAILURE(Connect());
    else
        SaveUnitsData(units, &g_DbLog);

    EXPECT_FALSE(m_Db->IsInTransaction());
    // Each value is in the file or back in its queue, once. After a connect the round that follows
    // may find a unit not yet prepared, and store the others in a transaction that took.
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(StoredValues(n) + Queued(n), n + 1) << n;
        if (!c.atConnect) {
            EXPECT_EQ(Queued(n), n + 1) << n;
        }
    }
    // The units asked are told that it failed; the third was not asked, nor told.
    if (!c.atConnect) {
        EXPECT_EQ(UnitMember(1, "state"), QStringLiteral("storing_failed"));
    }
    EXPECT_NE(UnitMember(3, "state"), QStringLiteral("storing_failed"));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 3' data !! not saved !!")), 0);
    EXPECT_GE(
        LogCount(QStringLiteral(
            "DbThread : Unit 'Unit 3' - the transaction of the saves has ended - saved at its next turn")),
        1)
        << LogLines().join(u'\n').toStdString();

    LetTransactionsBe(m_File);
    SaveUnitsData(units, &g_DbLog);

    // The file as a fresh reader finds it: each value once.
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(StoredValues(n), n + 1) << n;
        EXPECT_EQ(Queued(n), 0) << n;
        EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("running")) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(, TransactionEndedInRound,
                         ::testing::Values(EndedCase{"InARound", false}, EndedCase{"AtConnect", true}),
                         [](const ::testing::TestParamInfo<EndedCase>& info) { return info.param.name; });

} // namespace
