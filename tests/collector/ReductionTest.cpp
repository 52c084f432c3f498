// The worker's data reduction on a real file: which cells a run takes, its time budget and
// resumption, its log lines against counts read with sqlite3, its status and the shrink.
#include "WorkerSupport.h"

#include "collector/Reduction.h"
#include "core/DurationText.h"
#include "model/tree/TreePaths.h"

using namespace collectortest;

namespace {

// Every read of the tick moves it by the step, and each read notes what "reduce_act" shows,
// so that a test sees the cells a run took in their order and the budget runs out on time.
struct SteppingTick {
    static std::atomic<uint64_t>& Step() {
        static std::atomic<uint64_t> step{0};
        return step;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static QStringList& Seen() {
        static QStringList seen;
        return seen;
    }
    static uint64_t Read() {
        QString act;
        {
            StatusRootLock status;
            act = QString::fromStdString(status.Root()["reduce_act"].asString());
        }
        {
            std::lock_guard lock(Lock());
            if (!act.isEmpty() && (Seen().isEmpty() || Seen().last() != act))
                Seen() << act;
        }
        return TestClock::Tick().fetch_add(Step().load()) + Step().load();
    }
    static QStringList TakeSeen() {
        std::lock_guard lock(Lock());
        QStringList seen = Seen();
        Seen().clear();
        return seen;
    }
};

constexpr int kValues = 600; // one a second, all the same: the rule keeps one a minute

class Reduction : public WorkerFileTest {
protected:
    void SetUp() override {
        WorkerFileTest::SetUp();
        SteppingTick::Step().store(0);
        SteppingTick::TakeSeen();
    }
    void TearDown() override {
        WorkerFileTest::TearDown();
        // Later worker runs of the process must not reduce by this test's values.
        g_Worker.PendingReduction.clear();
        g_Worker.ReducePeriodMs = -1;
        g_Worker.ReduceRules = StaticLongRuleOnly();
        g_Worker.ReduceRules.rules[1].enabled = false;
        g_Worker.LastReduceTick = 0;
    }

    // Units 1, 2 and 3 with a static cell each; besides them a static cell without a unit,
    // record, image and file cells under unit 1, unit 3's cell switched off for online collection and unit
    // 4's cell in the test run. Every static cell gets kValues values.
    void MakeReductionFile(const QString& name = QStringLiteral("plant")) {
        MakeUnitFile({{1}, {2}, {3}, {4}}, name);
        m_Db.reset();
        m_File.machine = nullptr;
        m_File.point = nullptr;
        Reopen(m_File);
        I_Db& db = *m_File.db;
        CDataCell* s1 = db.FindCell(m_Cells[1]);
        ASSERT_NE(s1, nullptr);
        auto* point1 = dynamic_cast<CBranch*>(s1->GetParent());
        auto* machine = dynamic_cast<CBranch*>(point1->GetParent());
        CBranch* bare = AddBranch(db, machine, BRANCH_POINT_1D, QStringLiteral("P0"));
        m_File.point = bare;
        m_NoUnit =
            AddCell<CDataCellWideband>(m_File, CDataCellWideband::kDataType, QStringLiteral("S0"), bare)
                ->GetId();
        // Types that take no part in online collection, under a collected point.
        for (const auto& [type, name] :
             {std::pair{CDataCellRecord::kDataType, "R1"}, std::pair{CDataCellImg::kDataType, "I1"},
              std::pair{CDataCellFile::kDataType, "F1"}})
            m_OtherTypes.push_back(
                AddCell<CDataCell>(m_File, type, QString::fromLatin1(name), point1)->GetId());
        CDataCell* s3 = db.FindCell(m_Cells[3]);
        ASSERT_TRUE(s3->SetEnableInOnline(0));
        ASSERT_TRUE(s3->InsertIntoDb());
        std::vector<CDataCell*> run{db.FindCell(m_Cells[4])};
        ASSERT_EQ(db.SaveTestRun(run, At(0), 3600), 1);
        for (const int32_t id : {m_Cells[1], m_Cells[2], m_Cells[3], m_Cells[4], m_NoUnit}) {
            std::vector<MeasValue> values;
            for (int i = 0; i < kValues; ++i)
                values.push_back(StaticValue(At(i), 5.0));
            ASSERT_TRUE(db.AppendStatValues(db.FindCell(id), values));
        }
        ASSERT_TRUE(db.CloseDatabase());
        m_File.db.reset();
        m_Db = NewObject();
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
    }
    // Opens the file as the worker does, then the reduction values the test wants.
    void OpenForReduction(int64_t maxTimeMs, int shrink, double referenceMs) {
        std::vector<IOnlineUnit*> units;
        ASSERT_TRUE(ReadCollectableUnits(CollectorDb, units));
        g_Worker.ReducePeriodMs = 3600000;
        g_Worker.ReduceMaxTimeMs = maxTimeMs;
        g_Worker.ReduceShrink = shrink;
        g_Worker.ReduceRules = StaticLongRuleOnly();
        g_Worker.LastReduceTick = TestClock::Tick().load();
        g_Worker.PendingReduction.clear();
        TestClock::Local().store(referenceMs);
        SetCollectorClocks(&SteppingTick::Read, &TestClock::ReadLocal);
    }
    static ReductionRuleSet StaticLongRuleOnly() {
        ReductionRuleSet rules;
        for (ReductionRule& r : rules.rules)
            r = ReductionRule{};
        rules.rules[1] = ReductionRule{true, 0.5, 3600000.0, 60000.0};
        return rules;
    }
    int Stored(int32_t cellId) const {
        return m_File
            .Tool(QStringLiteral("SELECT coalesce(sum(Count), 0) FROM %1 WHERE CellId=%2;")
                      .arg(m_Tables.at(1))
                      .arg(cellId))
            .trimmed()
            .toInt();
    }
    QString PathOf(int32_t cellId) const { return GetTreeItemPath(m_Db->FindCell(cellId), false); }
    QStringList LinesStarting(const QString& start) const {
        QStringList found;
        for (const QString& line : LogLines())
            if (line.startsWith(start))
                found << line;
        return found;
    }

    int32_t m_NoUnit = 0;
    std::vector<int32_t> m_OtherTypes;
};

TEST_F(Reduction, TakesOnlyCollectedCellsInIdOrderAndLogsWhatSqliteCounts) {
    MakeReductionFile();
    const int before1 = Stored(m_Cells[1]), before2 = Stored(m_Cells[2]);
    ASSERT_EQ(before1, kValues);
    OpenForReduction(3600000, 0, At(2 * 86400));
    SteppingTick::Step().store(7);
    ReduceData(&CollectorDbLog());

    // Cells without a unit, of the record, image and file types, switched off or in the test
    // run are left.
    EXPECT_EQ(SteppingTick::TakeSeen(), QStringList({PathOf(m_Cells[1]), PathOf(m_Cells[2])}));
    // Only their type keeps those out: they sit under a collected point and are switched on.
    for (const int32_t id : m_OtherTypes) {
        const CDataCell* other = m_Db->FindCell(id);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->GetPointSensor(), nullptr);
        EXPECT_NE(other->GetEnableInOnline(), 0);
    }
    EXPECT_EQ(StatusMember("reduce_act"), QString());
    EXPECT_EQ(StatusMember("state"), QStringLiteral("reducing_db"));
    const int removed1 = before1 - Stored(m_Cells[1]), removed2 = before2 - Stored(m_Cells[2]);
    EXPECT_GT(removed1, 0);
    for (const int32_t untouched : {m_Cells[3], m_Cells[4], m_NoUnit})
        EXPECT_EQ(Stored(untouched), kValues);
    EXPECT_EQ(LinesStarting(QStringLiteral("DbThread : Reduc")),
              QStringList({QStringLiteral("DbThread : Reducing data"),
                           QStringLiteral("DbThread : Reduced : %1:%2(7), %3:%4(7), Stat: %5, Dyn: 0")
                               .arg(m_Cells[1])
                               .arg(removed1)
                               .arg(m_Cells[2])
                               .arg(removed2)
                               .arg(removed1 + removed2)}));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Shrink after reduce")), 0);
    EXPECT_FALSE(IsReductionDue());
}

TEST_F(Reduction, ARunOverItsBudgetIsContinuedAtTheNextPass) {
    MakeReductionFile();
    // Three tick reads a cell at 100 ms each: the second cell's check is at 400 ms.
    OpenForReduction(250, 0, At(2 * 86400));
    SteppingTick::Step().store(100);
    ReduceData(&CollectorDbLog());
    EXPECT_EQ(SteppingTick::TakeSeen(), QStringList({PathOf(m_Cells[1])}));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Reduction was postponed...")), 1);
    EXPECT_EQ(Stored(m_Cells[2]), kValues);
    // Due again without waiting for the period, and the next run takes the cell left.
    EXPECT_TRUE(IsReductionDue());
    ReduceData(&CollectorDbLog());
    EXPECT_EQ(SteppingTick::TakeSeen(), QStringList({PathOf(m_Cells[2])}));
    EXPECT_LT(Stored(m_Cells[2]), kValues);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Reduction was postponed...")), 1);
    EXPECT_EQ(LinesStarting(QStringLiteral("DbThread : Reduced : ")).size(), 2);
    EXPECT_FALSE(IsReductionDue());
}

TEST_F(Reduction, ShrinkFollowsOnlyARunThatRemovedSomething) {
    struct Case {
        double referenceMs; // values younger than the rule's hour are kept
        QStringList lines;
        bool fewerPages;
    };
    const std::vector<Case> cases = {
        {At(kValues), {QStringLiteral("DbThread : No data were reduced")}, false},
        {At(2 * 86400),
         {QStringLiteral("DbThread : Shrink after reduce"), QStringLiteral("DbThread : Shrinked")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QStringLiteral(" / ")).toStdString());
        MakeReductionFile(c.fewerPages ? QStringLiteral("shrunk") : QStringLiteral("kept"));
        const int pages = m_File.Tool(QStringLiteral("PRAGMA page_count;")).trimmed().toInt();
        OpenForReduction(3600000, 1, c.referenceMs);
        ReduceData(&CollectorDbLog());
        for (const QString& line : c.lines)
            EXPECT_EQ(LogCount(line), 1) << line.toStdString();
        if (!c.fewerPages) {
            EXPECT_EQ(LogCount(QStringLiteral("DbThread : Shrink after reduce")), 0);
        }
        ASSERT_TRUE(m_Db->CloseDatabase());
        const int after = m_File.Tool(QStringLiteral("PRAGMA page_count;")).trimmed().toInt();
        if (c.fewerPages) {
            EXPECT_LT(after, pages);
        } else {
            EXPECT_EQ(Stored(m_Cells[1]), kValues);
        }
        TestClock::Install(At(0));
    }
}

TEST_F(Reduction, DynamicRecordsCountInTheDynamicTotal) {
    MakeUnitFile({{1}, {5, 1, 2}});
    m_Db.reset();
    m_File.machine = nullptr;
    m_File.point = nullptr;
    Reopen(m_File);
    auto* spectrum = dynamic_cast<CDataCellDynamic*>(m_File.db->FindCell(m_Cells[5]));
    ASSERT_NE(spectrum, nullptr);
    for (int i = 0; i < 20; ++i) {
        int32_t id = 0;
        DynSample lines[4] = {{1.f, 0}, {float(2 + i), 1}, {3.f, 2}, {4.f, 3}};
        ASSERT_TRUE(spectrum->StoreDynRecordValues(id, MsToFileTime(At(i * 10)), 4, 1.0, 25.0, 0, 0, lines,
                                                   1.f, 3, 0));
    }
    ASSERT_TRUE(m_File.db->CloseDatabase());
    m_File.db.reset();
    m_Db = NewObject();
    CollectorDb.store(m_Db.get());
    SetDatabaseLog(m_Db.get());
    const auto records = [this] {
        return m_File
            .Tool(QStringLiteral("SELECT count(*) FROM %1 WHERE CellId=%2;")
                      .arg(m_Tables.at(5))
                      .arg(m_Cells[5]))
            .trimmed()
            .toInt();
    };
    ASSERT_EQ(records(), 20);

    OpenForReduction(3600000, 0, At(2 * 86400));
    g_Worker.ReduceRules.rules[3] = ReductionRule{true, 0, 3600000.0, 3600000.0};
    ReduceData(&CollectorDbLog());
    const int removed = 20 - records();
    EXPECT_GT(removed, 0);
    const QStringList reduced = LinesStarting(QStringLiteral("DbThread : Reduced : "));
    ASSERT_EQ(reduced.size(), 1);
    EXPECT_TRUE(reduced[0].contains(QStringLiteral("%1:%2(").arg(m_Cells[5]).arg(removed)))
        << reduced[0].toStdString();
    EXPECT_TRUE(reduced[0].endsWith(QStringLiteral(", Dyn: %1").arg(removed))) << reduced[0].toStdString();
}

TEST_F(Reduction, TheWorkerRunsItWithOnlyTheStaticLongRuleOfTheDatabase) {
    MakeReductionFile();
    {
        m_Db.reset();
        Reopen(m_File);
        m_File.db->SetKxReduction(1, 2, 3600, 0, StaticLongRuleOnly());
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_Db = NewObject();
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
    }
    g_UserGlobalSettings.Transfer = 3600;
    g_Worker.LastReduceTick = 0;
    TestClock::Local().store(At(2 * 86400));
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DB : ReduceMaxTime - 3600000")));
    ASSERT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 5000));
    EXPECT_EQ(LinesStarting(QStringLiteral("DbThread : Reduced : ")).size(), 0);
    TestClock::Advance(2500);
    ASSERT_TRUE(WaitUntil(
        [this] { return !LinesStarting(QStringLiteral("DbThread : Reduced : ")).isEmpty(); }, 10000));
    // The next waiting pass puts the state back.
    EXPECT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 5000));
    ASSERT_TRUE(StopWorker());
    EXPECT_LT(Stored(m_Cells[1]), kValues);
    EXPECT_EQ(Stored(m_Cells[3]), kValues);
}

} // namespace
