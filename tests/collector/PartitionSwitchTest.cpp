// The switch to the next partition database when the collected one has outgrown its partition
// size, run by the worker in the test process on real files.
#include "WorkerSupport.h"

#include "collector/CollectorStatus.h"
#include "core/ShellUtils.h"
#include "database/DbList.h"

#include <QFile>

using namespace collectortest;

namespace {

// What the partitioned back-end of the test answers.
struct PartitionAnswers {
    std::atomic<int> sizeMB{0};
    std::atomic<int> limitMB{10};
    std::atomic<bool> partitioned{true};
    std::atomic<bool> sizeReadFails{false};
    std::atomic<bool> createFails{false};
    std::atomic<int> configsSaved{0};
    QString nextPath; // the next partition's file, made with the full one's units
    // Whether the object's hub link still ran when its connection was closed, by object.
    std::mutex lock;
    std::map<const I_Db*, std::vector<bool>> hubRunningAtClose;
};

// A SQLite database that says it is a partition of a server database; its next partition is
// the file at nextPath, which reports a size below the limit.
class PartitionedDb : public dbtest::TracedSqliteDb {
public:
    PartitionedDb(PartitionAnswers& answers, int sizeMB)
        : TracedSqliteDb(&g_DbLog), m_Answers(answers), m_Size(sizeMB) {}

    bool IsPartitioned() override { return m_Answers.partitioned.load(); }
    bool GetServerDatabaseSizeMB(int& mb) override {
        if (m_Answers.sizeReadFails.load())
            return false;
        mb = m_Size < 0 ? m_Answers.sizeMB.load() : m_Size;
        return true;
    }
    bool GetPartitionSizeMB(int& mb) override {
        if (m_Answers.sizeReadFails.load())
            return false;
        mb = m_Answers.limitMB.load();
        return true;
    }
    bool CreateServerDatabase(I_Db*& next) override {
        next = nullptr;
        if (m_Answers.createFails.load())
            return false;
        auto* db = new PartitionedDb(m_Answers, 1);
        db->SetName(GetName() + QStringLiteral("_2"));
        if (!db->SetDatabaseFile(m_Answers.nextPath)) {
            delete db;
            return false;
        }
        next = db;
        return true;
    }
    bool SaveConfig() override {
        ++m_Answers.configsSaved;
        return true;
    }
    bool Disconnect() override {
        if (IsConnected()) {
            std::lock_guard lock(m_Answers.lock);
            m_Answers.hubRunningAtClose[this].push_back(IsCloudHubRunning());
        }
        return TracedSqliteDb::Disconnect();
    }

private:
    PartitionAnswers& m_Answers;
    int m_Size; // negative: the answers' size
};

class PartitionSwitch : public WorkerFileTest {
protected:
    void SetUp() override {
        WorkerFileTest::SetUp();
        m_SavedList = ReplaceCollectorDbList(std::make_unique<CDbList>(&g_DbLog));
    }
    void TearDown() override {
        StopWorker();
        // The list owns the new partition and deletes it: the test's object goes back in place.
        if (CollectorDb.load() && CollectorDb.load() != m_Db.get()) {
            CollectorDb.load()->CloseDatabase();
            CollectorDb.store(m_Db.get());
        }
        ReplaceCollectorDbList(std::move(m_SavedList));
        WorkerFileTest::TearDown();
    }
    // The file with one unit, on the partitioned back-end; with the cloud on, its settings
    // name a workspace service that nobody answers, so that the hub link waits for it.
    void MakePartitionedFile(const QString& name = QStringLiteral("plant"), bool cloud = false) {
        MakeUnitFile({{1}}, name);
        if (cloud) {
            auto db = NewObject();
            int code = 1;
            ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
            ASSERT_TRUE(EnableCloud(*db));
            ASSERT_TRUE(db->CloseDatabase());
        }
        m_Answers.nextPath =
            QFileInfo(m_File.path).absolutePath() + QStringLiteral("/") + name + QStringLiteral("_2.vxb");
        QFile::remove(m_Answers.nextPath);
        ASSERT_TRUE(QFile::copy(m_File.path, m_Answers.nextPath));
        m_Db = std::make_unique<PartitionedDb>(m_Answers, -1);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_File.path));
        m_Db->SetName(QStringLiteral("Plant"));
        CollectorDb.store(m_Db.get());
        SetDatabaseLog(m_Db.get());
    }
    QString Lock(const QString& path) const {
        return dbtest::SqliteTool(path, QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")).trimmed();
    }
    // Lines of the log of the database, without their time prefix.
    static QStringList LinesOf(I_Db* db) {
        QStringList lines;
        for (const QString& line : testsupport::ReadUtf16LeText(GetDatabaseLogPath(db))
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype at = line.indexOf(QStringLiteral(") - "));
            lines << (at >= 0 ? line.mid(at + 4) : line);
        }
        return lines;
    }
    // Starts the worker and waits for its first transfer, then the given number more.
    void RunTransfers(int more) {
        g_UserGlobalSettings.Transfer = 5;
        StartWorker();
        ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
        for (int i = 2; i <= more + 1; ++i) {
            // The unit saves only once its collection runs, which starts on a thread of its own.
            ASSERT_TRUE(WaitUntil([] { return Script(1).collections.load() > 0; }, 10000));
            TestClock::Advance(6000);
            RequestDownloadNow();
            ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end"), i));
        }
        // The last transfer is over only once the worker waits again: a stop asked before
        // that ends the worker with that transfer, without one more.
        ASSERT_TRUE(WaitUntil(
            [] {
                StatusRootLock status;
                return status.Root()["state"].asString() == "waiting";
            },
            10000));
    }

    PartitionAnswers m_Answers;
    std::unique_ptr<CDbList> m_SavedList;
};

TEST_F(PartitionSwitch, NoSwitchUpToTheLimitAndNothingWhenNotPartitioned) {
    struct Case {
        bool partitioned;
        int size;
        bool sizeReadFails;
        QStringList lines; // after every transfer
    };
    const Case cases[] = {
        {true, 10, false, {"DbThread : Checking DB  Size", "DbThread : DB Size : 10MB Lim : 10MB"}},
        {true, 3, false, {"DbThread : Checking DB  Size", "DbThread : DB Size : 3MB Lim : 10MB"}},
        {true, 50, true, {"DbThread : Checking DB  Size", "DbThread : Err Checking DB  Size ??"}},
        {false, 50, false, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MakePartitionedFile(QStringLiteral("size%1").arg(run++));
        m_Answers.partitioned = c.partitioned;
        m_Answers.sizeMB = c.size;
        m_Answers.sizeReadFails = c.sizeReadFails;
        RunTransfers(1);
        ASSERT_TRUE(StopWorker());
        for (const QString& line : c.lines)
            EXPECT_EQ(LogCount(line), 3) << line.toStdString(); // two transfers and the last one
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : Checking DB  Size")), c.partitioned ? 3 : 0);
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : Size was exceeded -> creating new DB!")), 0);
        EXPECT_EQ(CollectorDb.load(), m_Db.get());
        EXPECT_EQ(Lock(m_File.path), GetCachedComputerName());
        CollectorDb.load()->CloseDatabase();
        m_Db.reset();
        CollectorDb.store(nullptr);
    }
}

TEST_F(PartitionSwitch, SizeAboveTheLimitMovesTheCollectionToTheNextPartition) {
    MakePartitionedFile();
    m_Answers.sizeMB = 11;
    g_UserGlobalSettings.Transfer = 5;
    StartWorker();
    ASSERT_TRUE(WaitUntil([this] { return CollectorDb.load() != m_Db.get(); }, 10000));
    I_Db* next = CollectorDb.load();
    // The restarted worker opens the new partition, takes its lock and starts the unit again.
    ASSERT_TRUE(WaitUntil(
        [next] { return LinesOf(next).contains(QStringLiteral("DbThread : Save loop end")); }, 10000));
    // Its first transfer starts the unit's collection again; the second saves into the new
    // partition.
    ASSERT_TRUE(WaitUntil([] { return Script(1).collections.load() >= 2; }, 10000));
    TestClock::Advance(6000);
    RequestDownloadNow();
    ASSERT_TRUE(WaitUntil(
        [next] { return LinesOf(next).count(QStringLiteral("DbThread : Save loop end")) >= 2; }, 10000));
    EXPECT_EQ(Lock(m_Answers.nextPath), GetCachedComputerName());
    ASSERT_TRUE(StopWorker());
    const QStringList lines = LogLines();
    const QStringList expected = {QStringLiteral("DbThread : Checking DB  Size"),
                                  QStringLiteral("DbThread : DB Size : 11MB Lim : 10MB"),
                                  QStringLiteral("DbThread : Size was exceeded -> creating new DB!"),
                                  QStringLiteral("DbThread : disconnecting units..."),
                                  QStringLiteral("DbThread : units were disconnected..."),
                                  QStringLiteral("DB Disconnecting"),
                                  QStringLiteral("DB Disconnected.."),
                                  QStringLiteral("DbThread : New db created -- RECONNECTING")};
    qsizetype at = 0;
    for (const QString& e : expected) {
        at = lines.indexOf(e, at);
        EXPECT_GE(at, 0) << e.toStdString();
        if (at < 0)
            break;
        ++at;
    }
    EXPECT_EQ(m_Answers.configsSaved.load(), 1);
    EXPECT_EQ(Lock(m_File.path), QString()); // the full database's lock released
    const QStringList nextLines = LinesOf(next);
    EXPECT_TRUE(nextLines.contains(QStringLiteral("DbThread : Kx Start(Plant)")));
    EXPECT_TRUE(nextLines.contains(QStringLiteral("Locking DB:") + GetCachedComputerName()));
    EXPECT_TRUE(nextLines.contains(QStringLiteral("DbThread : Unit 'Unit 1' - Connected")));
    EXPECT_TRUE(nextLines.contains(QStringLiteral("DbThread : DB Size : 1MB Lim : 10MB")));
    const std::vector<I_Db*> listed = CollectorDbList()->GetAll();
    EXPECT_NE(std::find(listed.begin(), listed.end(), next), listed.end());
    // The restarted worker's values went into the new partition.
    EXPECT_GT(dbtest::SqliteTool(m_Answers.nextPath,
                                 QStringLiteral("SELECT coalesce(sum(Count),0) FROM %1 WHERE CellId=%2;")
                                     .arg(m_Tables.at(1))
                                     .arg(m_Cells.at(1)))
                  .trimmed()
                  .toInt(),
              0);
}

TEST_F(PartitionSwitch, FailedCreationGoesOnInTheFullDatabase) {
    MakePartitionedFile();
    m_Answers.sizeMB = 20;
    m_Answers.createFails = true;
    const int before = StoredValues(1);
    RunTransfers(1);
    ASSERT_TRUE(StopWorker());
    // Two transfers and the last one, each trying again.
    EXPECT_EQ(LogCount(QStringLiteral("Err creatign new DB")), 3);
    EXPECT_EQ(CollectorDb.load(), m_Db.get());
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Kx Start(Plant)")), 1);
    EXPECT_EQ(Lock(m_File.path), QString()); // stays released until the next worker start
    EXPECT_GT(StoredValues(1), before);
}

// The full database's hub link has ended before its object is closed, and the new partition,
// opened by the restarted worker with the cloud on, runs a link of its own.
TEST_F(PartitionSwitch, TheFullDatabasesHubLinkEndsBeforeItsCloseAndTheNewOneStartsItsOwn) {
    MakePartitionedFile(QStringLiteral("plant"), true);
    m_Answers.sizeMB = 5;
    RunTransfers(0);
    EXPECT_EQ(LogCount(QStringLiteral("Cloud : enabled")), 1);
    ASSERT_TRUE(m_Db->IsCloudHubRunning());
    m_Answers.sizeMB = 11;
    TestClock::Advance(6000);
    RequestDownloadNow();
    ASSERT_TRUE(WaitUntil([this] { return CollectorDb.load() != m_Db.get(); }, 10000));
    I_Db* next = CollectorDb.load();
    ASSERT_TRUE(WaitUntil(
        [next] { return LinesOf(next).contains(QStringLiteral("DbThread : Save loop end")); }, 10000));
    EXPECT_TRUE(LinesOf(next).contains(QStringLiteral("Cloud : enabled")));
    EXPECT_TRUE(next->IsCloudHubRunning());
    EXPECT_FALSE(m_Db->IsCloudHubRunning());
    {
        std::lock_guard lock(m_Answers.lock);
        const std::vector<bool>& closes = m_Answers.hubRunningAtClose[m_Db.get()];
        ASSERT_FALSE(closes.empty());
        EXPECT_FALSE(closes.front());
    }
    ASSERT_TRUE(StopWorker());
}

} // namespace
