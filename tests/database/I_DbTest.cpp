// The shared bodies of the database object: names and hashes, cell data table names, the
// retry timer, the cloud client's answers, the db.ini settings and closing.
#include "database/I_Db.h"

#include "DbTestSupport.h"
#include "core/ProgramFolders.h"
#include "model/cells/DataCell.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the shared behaviour of I_Db, building it directly or through small subclasses that fill
// or reach its protected state. OpenDb plants data for the retry and closing tests, and WorkerDb
// runs a loop on the cloud worker that reports its end through a promise. The worker tests depend
// on order: first the stop or the deletion, then the wait on the promise, and only then the sink's
// messages. The settings tests share one db.ini, so their fixture removes it before and after each
// test.
class DbTestCell : public CDataCell {
public:
    DbTestCell(I_Db* db, int32_t id) : CDataCell(db, nullptr) { SetId(id); }
};

// Reaches the state the later operations fill.
class OpenDb : public I_Db {
public:
    using I_Db::I_Db;
    // The count goes up before the answer is chosen, so a refused disconnect is counted too. It
    // starts at 0, which keeps the left side true, and m_canDisconnect alone decides the result.
    bool Disconnect() override { return m_disconnects++ >= 0 && m_canDisconnect; }
    void SetLastMeasureNowEnd(uint64_t tick) { m_LastMeasureNowEnd = tick; }
    void Load() {
        m_pTreeRoot = std::make_unique<DbTestCell>(this, 1);
        // A null cell is enough, as the closing test asks only whether the map is empty. Closing
        // has to cope with such an entry.
        m_Cells[7] = nullptr;
        m_TabTemplates.push_back(std::make_shared<Protocol>());
        m_TreeNotes[3].notes.push_back(TreeNoteRec{});
        m_Version = 25;
        m_RouteFormat = 1;
        DynRecordCacheEntry entry;
        entry.blob = std::make_unique<uint8_t[]>(10);
        entry.blobSize = 10;
        m_DynCache[DynCacheKey(7, 1)] = std::move(entry);
        // The byte total is a field of its own, so it is set by hand to match the single 10-byte
        // blob. The closing test reads this total, not the entries.
        m_DynCacheBytes = 10;
    }
    size_t TabTemplateCount() const { return m_TabTemplates.size(); }
    size_t TreeNoteCount() const { return m_TreeNotes.size(); }
    bool m_canDisconnect = true;
    int m_disconnects = 0;
};

} // namespace

TEST(I_DbNames, HashTextValues) {
    EXPECT_EQ(HashText(QString()), 0x518A96B3u);
    // The character is XORed into the start value at shift 0, so only the low byte changes: 0xB3 ^
    // 0x41 = 0xF2.
    EXPECT_EQ(HashText(QStringLiteral("A")), 0x518A96F2u);
    // The tenth character is shifted by 0 bits again, the ninth by 24.
    const QString nine = QStringLiteral("AAAAAAAAA");
    EXPECT_EQ(HashText(nine + QLatin1Char('B')), HashText(nine) ^ 0x42u);
    EXPECT_EQ(HashText(QStringLiteral("AAAAAAAAB")), HashText(QStringLiteral("AAAAAAAA")) ^ (0x42u << 24));
    // The three lengths put the added blank in second, eighth and tenth place. The tenth is back
    // at shift 0, so for "123456789" the two hashes differ by 0x20 in the low byte.
    for (const QString& name :
         {QStringLiteral("x"), QStringLiteral("Plant 7"), QStringLiteral("123456789")}) {
        I_Db db(name, nullptr);
        EXPECT_EQ(db.GetNameHash(), HashText(name));
        EXPECT_EQ(db.GetNameHashWithBlank(), HashText(name + QLatin1Char(' ')));
        EXPECT_NE(db.GetNameHash(), db.GetNameHashWithBlank());
    }
}

TEST(I_DbNames, DisplayName) {
    const struct {
        const char* name;
        const char* display;
    } cases[] = {
        {"Line-1", "line_1"},          {"Main_part_12", "main"}, {"_part_only", "_part_only"},
        {"Plant-A_part_3", "plant_a"}, {"A:B?C", "a_b_c"},
    };
    // Letters become lower case, '-', ':' and '?' become '_', and a "_part_" tail is cut:
    // "Plant-A_part_3" gives "plant_a". A name that begins with "_part_" keeps it, since cutting
    // there would leave nothing.
    for (const auto& c : cases) {
        I_Db db(QString::fromUtf8(c.name), nullptr);
        EXPECT_EQ(db.GetDisplayName(), QString::fromUtf8(c.display)) << c.name;
        EXPECT_EQ(db.GetTitle(), db.GetDisplayName());
        EXPECT_EQ(db.GetServerDatabaseName(), db.GetDisplayName());
    }
}

TEST(I_DbNames, CellTableNamesOfBothLayouts) {
    I_Db db(QStringLiteral("Plant"), nullptr);
    DbTestCell cell17(&db, 17), cell0(&db, 0), cellNeg(&db, -3);
    EXPECT_EQ(db.GetSharedStatTableName(), QStringLiteral("Tbl_Cell_Stats"));
    EXPECT_EQ(db.GetSharedDynTableName(), QStringLiteral("Tbl_Cell_Dyns"));
    EXPECT_EQ(db.GetCellStatTableName(&cell17), QStringLiteral("Tbl_Cell_Stat_17"));
    EXPECT_EQ(db.GetCellDynTableName(&cell17), QStringLiteral("Tbl_Cell_Dyn_17"));
    EXPECT_EQ(db.GetCellStatTableName(&cell0), QStringLiteral("Tbl_Cell_Stat_0"));
    EXPECT_EQ(db.GetCellDynTableName(&cellNeg), QStringLiteral("Tbl_Cell_Dyn_-3"));
    // Among the formats tried, 1 alone selects the shared tables; 0, 2 and -1 all lead to one
    // table per cell.
    for (int format : {0, 2, -1}) {
        db.SetRouteFormat(format);
        EXPECT_FALSE(db.UsesSharedTables());
        EXPECT_EQ(db.GetStatTableName(&cell17), QStringLiteral("Tbl_Cell_Stat_17"));
        EXPECT_EQ(db.GetDynTableName(&cell17), QStringLiteral("Tbl_Cell_Dyn_17"));
    }
    db.SetRouteFormat(1);
    EXPECT_TRUE(db.UsesSharedTables());
    EXPECT_EQ(db.GetStatTableName(&cell17), QStringLiteral("Tbl_Cell_Stats"));
    EXPECT_EQ(db.GetDynTableName(&cell17), QStringLiteral("Tbl_Cell_Dyns"));
}

TEST(I_DbRetry, DueOnceAtTheBoundary) {
    OpenDb db(QStringLiteral("Plant"), nullptr);
    uint64_t now = 100000;
    // The lambda holds now by reference, so each addition below moves the database's clock without
    // any sleeping.
    db.SetTickSource([&now] { return now; });
    EXPECT_FALSE(db.IsRetryDue()); // never set
    db.SetLastMeasureNowEnd(now);
    // The limit is 5000 ticks and inclusive: at 104999 the retry is too early, at 105000 it is
    // due. The first true answer uses it up, so even 100000 ticks later nothing is due.
    now += 4999;
    EXPECT_FALSE(db.IsRetryDue());
    now += 1;
    EXPECT_TRUE(db.IsRetryDue());
    EXPECT_FALSE(db.IsRetryDue());
    now += 100000;
    EXPECT_FALSE(db.IsRetryDue());
}

// Checked from several threads at once, the retry is still due exactly once.
TEST(I_DbRetry, DueOnceAcrossThreads) {
    OpenDb db(QStringLiteral("Plant"), nullptr);
    db.SetTickSource([] { return uint64_t(200000); });
    for (int round = 0; round < 50; ++round) {
        // Setting the time again arms the retry for this round. It is 100000 ticks old at once,
        // far past the limit, so a false answer means that another thread took it.
        db.SetLastMeasureNowEnd(100000);
        std::atomic<int> due{0};
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&db, &due, start] {
                // All eight threads wait on one shared future so that their checks overlap as
                // closely as possible. A check and a reset done as two separate steps could let
                // two threads count the same retry.
                start.wait();
                if (db.IsRetryDue())
                    ++due;
            });
        go.set_value();
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(due.load(), 1) << "round " << round;
    }
}

TEST(I_DbCloud, LogLineHasTimePrefixAndGoesToTheSink) {
    dbtest::RecordingSink sink;
    I_Db db(QStringLiteral("Plant"), &sink);
    // The percent sign must arrive unchanged, so the text may not be treated as a format string.
    db.LogMessage(QStringLiteral("MeasureNow 100%"));
    ASSERT_EQ(sink.Texts().size(), 1);
    static const QRegularExpression line(
        QStringLiteral(R"(^\d{4}/\d{2}/\d{2}-\d{2}:\d{2}:\d{2}\(\d{3}\) - cloud:MeasureNow 100%$)"));
    EXPECT_TRUE(line.match(sink.Texts().first()).hasMatch()) << sink.Texts().first().toStdString();
    I_Db silent(QStringLiteral("Plant"), nullptr);
    silent.LogMessage(QStringLiteral("dropped")); // no sink: nothing happens
}

namespace {

// A database whose cloud worker waits on the queue's event, as the upload loop does, and runs
// a step each time it wakes.
class WorkerDb : public I_Db {
public:
    using I_Db::I_Db;
    using I_Db::StopCloudWorker;
    // The step runs on the worker; after it the loop touches the object only while it lives.
    void StartLoop(std::function<void(WorkerDb*)> step, std::promise<void>* ended) {
        ASSERT_TRUE(StartWorker([this, step = std::move(step), ended](WorkerState& state) {
            while (!state.stop.load()) {
                step(this);
                // The step may have deleted this object, so the flag is read from state before the
                // queue lock, a member, is touched. For the same reason state has to outlive the
                // database object.
                if (state.clientGone.load())
                    break;
                std::unique_lock<std::mutex> lock(m_CloudQueueLock);
                // The wait ends on a notification or after 1 ms, so the loop goes round by itself
                // and reaches a third step without any queued work.
                m_CloudQueueEvent.wait_for(lock, std::chrono::milliseconds(1));
            }
            if (!state.clientGone.load())
                m_SawAbort = IsAborted();
            // This comes last and uses only the caller's promise, so a test can wait for the
            // worker's end even when the object is gone.
            ended->set_value();
        }));
    }
    std::atomic<bool> m_SawAbort{false};
};

} // namespace

// Destroyed by its own cloud worker, the object logs instead of ending the program, and the
// worker leaves without touching the freed object (run under the address and thread
// sanitizers). At the first step the worker may run before its starter has stored the thread.
TEST(I_DbCloud, DestroyedFromTheWorkerThreadLogsAndTheWorkerLeaves) {
    for (int destroyingStep : {1, 3}) {
        dbtest::RecordingSink sink;
        std::promise<void> ended;
        auto* db = new WorkerDb(QStringLiteral("Plant"), &sink);
        std::atomic<int> steps{0};
        db->StartLoop(
            [&steps, destroyingStep](WorkerDb* self) {
                if (++steps == destroyingStep)
                    delete self;
            },
            &ended);
        // The object may already be deleted here, so db is not used again. The worker still refers
        // to steps, ended and the sink, which is why the wait comes before they go out of scope.
        ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(steps.load(), destroyingStep);
        const QStringList messages = sink.Messages();
        // A thread cannot join itself, so the usual stop message is followed by a second one
        // saying that the thread was not stopped.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0], QStringLiteral("Cloud : stopping thread"));
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Cloud : thread not stopped (")))
            << messages[1].toStdString();
    }
}

TEST(I_DbCloud, DestroyedFromAnotherThreadStopsTheWorker) {
    dbtest::RecordingSink sink;
    std::promise<void> ended;
    bool sawAbort = false;
    {
        WorkerDb db(QStringLiteral("Plant"), &sink);
        EXPECT_FALSE(db.IsWorkerRunning());
        db.StartLoop([](WorkerDb*) {}, &ended);
        EXPECT_TRUE(db.IsWorkerRunning());
        EXPECT_FALSE(db.StartWorker([](CTirmonCachedClient::WorkerState&) {})); // one worker only
        // Stopping by hand allows the flag to be read while the object still exists. The
        // destructor then finds no worker and adds no second message.
        db.StopCloudWorker();
        sawAbort = db.m_SawAbort.load();
        EXPECT_FALSE(db.IsWorkerRunning());
    }
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(sawAbort); // the abort flag is set before the worker is woken
    EXPECT_EQ(sink.Messages(), QStringList{QStringLiteral("Cloud : stopping thread")}); // once
}

TEST(I_DbClose, ReleasesWhatWasLoaded) {
    OpenDb db(QStringLiteral("Plant"), nullptr);
    db.Load();
    db.m_canDisconnect = false;
    EXPECT_FALSE(db.CloseDatabase());
    EXPECT_NE(db.GetTreeRoot(), nullptr); // a failed disconnect keeps everything
    EXPECT_EQ(db.GetDynCacheBytes(), 10u);
    db.m_canDisconnect = true;
    EXPECT_TRUE(db.CloseDatabase());
    EXPECT_EQ(db.GetTreeRoot(), nullptr);
    EXPECT_TRUE(db.GetCellMap().empty());
    EXPECT_EQ(db.TabTemplateCount(), 0u);
    EXPECT_EQ(db.TreeNoteCount(), 0u);
    EXPECT_EQ(db.GetDynCacheBytes(), 0u);
    EXPECT_EQ(db.GetVersion(), -1);
    EXPECT_EQ(db.GetRouteFormat(), 0);
    EXPECT_TRUE(db.CloseDatabase()); // the second close finds nothing to free
    // Disconnect was reached by the refused close and by both successful ones, the last of them on
    // an already emptied object.
    EXPECT_EQ(db.m_disconnects, 3);
}

// The database's own section of db.ini.
class I_DbIni : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
    }
    void TearDown() override { QFile::remove(GetDbIniPath()); }
    void Write(const QString& section, const QString& key, const QString& value) {
        ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    }
};

TEST_F(I_DbIni, ReadsTextsOfAnyLength) {
    I_Db db(QStringLiteral("Plant"), nullptr);
    // The path has 6 + 300 + 4 = 310 characters, so a fixed buffer of 256 would cut it.
    const QString longPath =
        QStringLiteral("/data/") + QString(300, QLatin1Char('x')) + QStringLiteral(".vxb");
    Write(QStringLiteral("Plant"), QStringLiteral("DbFile"), longPath);
    QString out;
    db.ReadIniString(QStringLiteral("DbFile"), QString(), out);
    EXPECT_EQ(out, longPath);
    db.ReadIniString(QStringLiteral("Missing"), QStringLiteral("def"), out);
    EXPECT_EQ(out, QStringLiteral("def"));
}

TEST_F(I_DbIni, IntsAndBools) {
    I_Db db(QStringLiteral("Plant"), nullptr);
    const struct {
        const char* text;
        int expected;
    } ints[] = {{"12abc", 12}, {"abc", -1}, {"-7", -7}, {" 42", 42}, {"", -1}};
    // The leading number counts and the rest is dropped, so "12abc" gives 12, while "abc" has no
    // number and gives the default -1. The result starts at 0, which no case expects, so a read
    // that leaves it alone fails.
    for (const auto& c : ints) {
        Write(QStringLiteral("Plant"), QStringLiteral("N"), QString::fromUtf8(c.text));
        int out = 0;
        db.ReadIniInt(QStringLiteral("N"), -1, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    int missing = 0;
    db.ReadIniInt(QStringLiteral("Nothing"), 5, missing);
    EXPECT_EQ(missing, 5);
    const struct {
        const char* text;
        bool expected;
    } bools[] = {{"true", true}, {"True", false}, {"1", false}, {"false", false}};
    for (const auto& c : bools) {
        Write(QStringLiteral("Plant"), QStringLiteral("B"), QString::fromUtf8(c.text));
        // Starting from the opposite value exposes a read that writes nothing. The default is
        // true, so the false results must come from the text: "True" and "1" do not count as true.
        bool out = !c.expected;
        db.ReadIniBool(QStringLiteral("B"), true, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    bool def = false;
    db.ReadIniBool(QStringLiteral("NoBool"), true, def);
    EXPECT_TRUE(def);
    EXPECT_TRUE(db.WriteIniBool(QStringLiteral("W"), false));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Plant"), QStringLiteral("W"), QString(),
                                                GetDbIniPath()),
              QStringLiteral("false"));
}

TEST_F(I_DbIni, DeleteSectionKeepsOtherDatabases) {
    I_Db db(QStringLiteral("Plant"), nullptr);
    db.DeleteIniSection(); // no db.ini: nothing created
    EXPECT_FALSE(QFile::exists(GetDbIniPath()));
    ASSERT_TRUE(db.WriteIniString(QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_TRUE(testsupport::ReadBytes(GetDbIniPath()).startsWith("\xFF\xFE"));
    Write(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("2"));
    db.DeleteIniSection();
    EXPECT_EQ(platform::GetPrivateProfileSectionNames(GetDbIniPath()), QStringList{QStringLiteral("Other")});
    // Renamed without moving its section, the settings are out of reach.
    Write(QStringLiteral("Plant"), QStringLiteral("A"), QStringLiteral("3"));
    // The section is found by the current name: the value 3 stays under Plant, while the read
    // looks under Renamed and gets the default.
    db.SetName(QStringLiteral("Renamed"));
    QString out;
    db.ReadIniString(QStringLiteral("A"), QStringLiteral("none"), out);
    EXPECT_EQ(out, QStringLiteral("none"));
}
