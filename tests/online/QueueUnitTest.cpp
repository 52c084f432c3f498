// The queue unit base: what a fresh unit holds and answers, and how a save meets a rebuild or a
// deletion of the cells running on another thread.
#include "QueueUnitSupport.h"

#include "core/ProgramKind.h"

#include <chrono>
#include <thread>

using namespace onlinetest;

namespace {

using Clock = std::chrono::steady_clock;

// The SQLite back-end taking its time over every static block it writes.
class SlowDb : public dbtest::TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    bool WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) override {
        writing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return TracedSqliteDb::WriteStatBlock(cell, hdr, data);
    }
    std::atomic<int> delayMs{0};
    std::atomic<bool> writing{false};
};

class QueueUnit : public QueueFileTest {
protected:
    void SetUp() override {
        QueueFileTest::SetUp();
        SetRunningInCollector(true);
    }
    void TearDown() override {
        SetRunningInCollector(false);
        QueueFileTest::TearDown();
    }
    // The file opened again by the slow back-end, the unit added to its list.
    SlowDb* ReopenSlow() {
        const int32_t point = m_Point->GetId();
        m_Db.reset();
        auto slow = std::make_unique<SlowDb>(&m_Sink);
        SlowDb* db = slow.get();
        int code = 1;
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        m_Db = std::move(slow);
        m_Point = m_Db->FindTreeItem(point);
        AddUnit();
        return db;
    }
    // The position of the first message of the unit that starts with the text; -1 when none.
    int IndexOf(const QString& start) const {
        const QStringList messages = m_Sink.Messages();
        const QString prefix = m_Unit->GetName() + QStringLiteral(" - ") + start;
        for (int i = 0; i < messages.size(); ++i)
            if (messages[i].startsWith(prefix))
                return i;
        return -1;
    }
};

} // namespace

TEST_F(QueueUnit, AFreshUnitHasNoCellsTheDefaultLimitAndEmptyReports) {
    TestQueueUnit unit(QStringLiteral("<OnlineStruct><Name>Gateway</Name><Type>8</Type></OnlineStruct>"),
                       m_Db.get());
    EXPECT_EQ(unit.GetCellCount(), 0);
    EXPECT_EQ(unit.QueueLimit.load(), 52428800);
    EXPECT_EQ(unit.GetQueuedBytes(), 0);
    EXPECT_FALSE(unit.IsQueueOverLimit());
    EXPECT_EQ(unit.GetReportText(), QString());
    EXPECT_EQ(unit.GetReportTextEx(), QString());
    EXPECT_EQ(unit.InstrumentCode(), 17);
    // The network id text is the network id, the name standing in for an empty one.
    EXPECT_EQ(unit.GetNetIdText(), QStringLiteral("Gateway"));
    unit.SetNetId(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(unit.GetNetIdText(), QStringLiteral("10.0.0.7"));
    TestQueueUnit nameless(QString(), m_Db.get());
    EXPECT_EQ(nameless.GetNetIdText(), nameless.GetNetId());
    EXPECT_TRUE(nameless.GetNetIdText().isEmpty());

    unit.SetQueueLimitMiB(1);
    EXPECT_EQ(unit.QueueLimit.load(), 1048576);
    unit.AddQueuedBytes(1048577);
    EXPECT_TRUE(unit.IsQueueLimitReached());
    unit.SubtractQueuedBytes(1048577);
    EXPECT_EQ(unit.GetQueuedBytes(), 0);
}

// A save that comes while the cells are rebuilt waits for the rebuild and sees only the new
// cells.
TEST_F(QueueUnit, ASaveDuringARebuildWaitsAndSeesOnlyTheNewCells) {
    AddUnit();
    auto* oldCell = AddStatic(QStringLiteral("Old"));
    auto* newCell = AddStatic(QStringLiteral("New"));
    auto* oldQueue = new ODQ_Cell_Static(m_Unit, oldCell);
    m_Unit->ReplaceCells({oldQueue});
    oldQueue->PushValue(StaticValue(0, 1), QStringLiteral("A"));

    std::atomic<bool> locked{false};
    Clock::time_point released;
    std::thread rebuild([&] {
        std::lock_guard unitLock(m_Unit->UnitLock);
        std::lock_guard listLock(m_Unit->CellListLock);
        locked = true;
        for (ODQ_Cell* c : m_Unit->Cells)
            delete c;
        m_Unit->Cells.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto* fresh = new ODQ_Cell_Static(m_Unit, newCell);
        fresh->LoadThresholds();
        fresh->PushValue(StaticValue(1, 2), QStringLiteral("A"));
        m_Unit->Cells.push_back(fresh);
        released = Clock::now();
    });
    while (!locked.load())
        std::this_thread::yield();
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    const Clock::time_point saved = Clock::now();
    rebuild.join();
    EXPECT_GE(saved, released);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(oldCell->GetId())),
        QStringLiteral("0"));
    EXPECT_NE(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(newCell->GetId())),
        QStringLiteral("0"));
}

// Deleting the cells while a save runs waits for the save to end, announcing itself first.
TEST_F(QueueUnit, DeletingTheCellsDuringASaveWaitsForIt) {
    auto* cell = AddStatic(QStringLiteral("Slow"));
    const int32_t id = cell->GetId();
    SlowDb* db = ReopenSlow();
    auto* queue = new ODQ_Cell_Static(m_Unit, m_Db->FindCell(id));
    m_Unit->ReplaceCells({queue});
    for (int i = 0; i < 3; ++i)
        queue->PushValue(StaticValue(i, i), QStringLiteral("A"));
    db->delayMs = 300;
    std::thread saver([&] { EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr)); });
    while (!db->writing.load())
        std::this_thread::yield();
    m_Unit->DeleteCells();
    saver.join();
    EXPECT_EQ(m_Unit->GetCellCount(), 0);
    const int requested = IndexOf(QStringLiteral("Delete cells RQ"));
    const int stats = IndexOf(QStringLiteral("Stats :  t:"));
    const int deleting = IndexOf(QStringLiteral("Deleting cells"));
    ASSERT_GE(requested, 0);
    ASSERT_GE(stats, 0);
    EXPECT_LT(requested, stats);
    EXPECT_GT(deleting, stats);
    EXPECT_EQ(m_Unit->GetQueuedBytes(), 0);
}
