// The SQLite back-end object against real files, looked at with the sqlite3 tool.
#include "database/sqlite/DB_SQLite.h"

#include "DbTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "database/schema/SchemaTables.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using dbtest::SqliteTool;

// Fixture that gives each test a SQLite file of its own in a temporary folder and a recording sink
// for messages. Back-end objects are made as locals of the test body, so they die before m_sink
// and m_dir, and the sink pointer they hold stays valid for their whole life.
class DbSqlite : public ::testing::Test {
protected:
    // The ini path does not depend on m_dir, so it is the same for each test of the process.
    // Removing the file here and again in TearDown keeps one test's section from being read by the
    // next.
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
        m_path = m_dir.file(QStringLiteral("plant.vxb"));
        dbtest::MakeSqliteFile(m_path);
    }
    void TearDown() override {
        QFile::remove(GetDbIniPath());
        // The default vacuum mode is static and would outlive the test that set it. TearDown also
        // runs after a failed ASSERT, so the reset to -1 is not skipped.
        DB_SQLite::SetDefaultVacuumMode(-1);
    }
    void WriteKey(const char* key, const QString& value) {
        // A failed ASSERT leaves only this helper. The test is marked as failed but goes on in its
        // own body.
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Plant"), QString::fromLatin1(key),
                                                        value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    }
    // A configured object on the test file.
    std::unique_ptr<DB_SQLite> Configured(int sharedLocation) {
        WriteKey("Type", QStringLiteral("SQLite"));
        WriteKey("Dbase", QStringLiteral("Plant"));
        WriteKey("DbFile", m_path);
        // With 0 the key is left out rather than written as 0, which tests the default. A key from
        // an earlier call is not deleted, so a test that goes from 1 back to 0 has to remove the
        // ini file first.
        if (sharedLocation != 0)
            WriteKey("SharedLocation", QString::number(sharedLocation));
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_sink);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The caller
        // gets the object even when loading failed.
        EXPECT_TRUE(db->LoadConfig());
        return db;
    }
    int32_t Pragma(DB_SQLite& db, const char* pragma) {
        int32_t value = -99;
        EXPECT_TRUE(db.QueryRow(QString::fromLatin1(pragma), {{&value, 4, COLTYPE_INT}}));
        return value;
    }

    testsupport::TempFolder m_dir;
    QString m_path;
    dbtest::RecordingSink m_sink;
};

} // namespace

TEST_F(DbSqlite, IdentityOfTheBackend) {
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    EXPECT_EQ(db.GetDriverName(), QStringLiteral("SQLite"));
    EXPECT_EQ(db.GetTypeKey(), QStringLiteral("SQLite"));
    EXPECT_EQ(db.GetServerTypeName(), QStringLiteral("Local File (Route Only)"));
    EXPECT_EQ(db.GetTypeId(), 32792);
    EXPECT_TRUE(db.SupportsShrink());
    I_Db* clone = nullptr;
    EXPECT_FALSE(db.CloneForDatabase(QStringLiteral("x"), clone));
    // NewInstance hands back a raw pointer that the caller owns. The cast below checks that the
    // new object is of the same back-end, and the name and sink must be those of the call, not
    // those of db.
    std::unique_ptr<I_Db> other(db.NewInstance(QStringLiteral("Other"), &m_sink));
    ASSERT_NE(dynamic_cast<DB_SQLite*>(other.get()), nullptr);
    EXPECT_EQ(other->GetName(), QStringLiteral("Other"));
    EXPECT_EQ(other->GetErrorSink(), &m_sink);
    EXPECT_FALSE(db.IsBackendAvailable()); // no file yet
    // A refused path returns false. The two refusals further down come after m_path was accepted,
    // and the last check shows that they left the stored path alone.
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.file(QStringLiteral("none.vxb"))));
    EXPECT_TRUE(db.SetDatabaseFile(m_path));
    EXPECT_TRUE(db.IsBackendAvailable());
    EXPECT_EQ(db.GetLocationText(), m_path);
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.path())); // a folder is no database file
    // A name with "?" is that name, not a pattern that matches "plant.vxb".
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.file(QStringLiteral("pl?nt.vxb"))));
    EXPECT_EQ(db.GetLocationText(), m_path);
}

TEST_F(DbSqlite, ConnectAppliesEveryPragmaOfTheFilesLocation) {
    // A local file runs the write-ahead log with NORMAL, a shared one the rollback journal with
    // FULL; the file that was local first changes back.
    struct Case {
        // synchronous is expected as SQLite's number: 1 is NORMAL, 2 is FULL. The order of the
        // cases counts, since all run on the same file and WAL mode is kept in the file itself:
        // the second case has to turn it off, the third has to turn it on again.
        int shared;
        int synchronous;
        const char* journal;
    } const cases[] = {{0, 1, "wal"}, {1, 2, "delete"}, {0, 1, "wal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared);
        // Without this the SharedLocation key of the second case would still stand in the section
        // for the third, which writes no such key and expects a local file.
        QFile::remove(GetDbIniPath());
        auto db = Configured(c.shared);
        EXPECT_EQ(db->IsSharedLocation(), c.shared > 0);
        int code = 0;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(db->IsConnected());
        EXPECT_EQ(Pragma(*db, "PRAGMA synchronous"), c.synchronous);
        EXPECT_EQ(Pragma(*db, "PRAGMA temp_store"), 2); // MEMORY
        // A positive cache_size counts pages; SQLite would report a size in KiB as a negative
        // number.
        EXPECT_EQ(Pragma(*db, "PRAGMA cache_size"), 10000);
        // The time-out the connection was opened with stands over the text's 10 s.
        EXPECT_EQ(Pragma(*db, "PRAGMA busy_timeout"), CSqliteDb::GetBusyWaitMs());
        EXPECT_EQ(db->GetJournalMode(), QString::fromLatin1(c.journal));
        // Another connection to the file sees the same mode.
        EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA journal_mode;")), QString::fromLatin1(c.journal));
        // Set back to 0 so that the 1 below is known to come from the second Connect, which must
        // fill in the code even when it has nothing to open.
        code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr)); // already open
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(db->Disconnect());
        EXPECT_FALSE(db->IsConnected());
        // Disconnecting twice is allowed and reports success.
        EXPECT_TRUE(db->Disconnect());
        // Asked again with the object's connection closed: the mode must have stayed with the
        // file, and closing must not have switched it.
        EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA journal_mode;")), QString::fromLatin1(c.journal));
        EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join('\n').toStdString();
    }
}

TEST_F(DbSqlite, AFileThatKeepsAnotherJournalModeIsLoggedWithTheModeItGot) {
    {
        // Connecting as a local file puts the file into WAL mode. The end of the block closes the
        // connection, and the mode stays in the file.
        auto local = Configured(0);
        ASSERT_TRUE(local->Connect(nullptr, nullptr));
    }
    // Another connection holds the file in its log: it cannot go back to a rollback journal.
    dbtest::RawDb other(m_path, false);
    // The SELECT is needed, not just the open: SQLite opens a file lazily, and only the first read
    // makes this connection take part in the log. Without it the change to a rollback journal
    // could succeed.
    ASSERT_EQ(other.Column(QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
    // The log has to be open before Connect, which writes the line looked for below, and it is
    // read before CloseLog.
    InitLog();
    auto shared = Configured(1);
    ASSERT_TRUE(shared->Connect(nullptr, nullptr));
    const QString log = testsupport::ReadUtf16LeText(GetLogFilePath());
    CloseLog();
    EXPECT_EQ(shared->GetJournalMode(), QStringLiteral("wal"));
    EXPECT_TRUE(log.contains(m_path + QStringLiteral(": journal mode wal, not delete"))) << log.toStdString();
    // Logged, not shown: the file works in the mode it got.
    EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join('\n').toStdString();
    // The insert goes through one connection and the count is read through the other. It was 0
    // above and must be 1 now, so both work on the same log.
    EXPECT_EQ(shared->Execute(QStringLiteral("INSERT INTO t VALUES(1)")), 1);
    EXPECT_EQ(other.Column(QStringLiteral("SELECT count(*) FROM t")), QStringList{"1"});
}

TEST_F(DbSqlite, CopiesOfAFileWhoseLogHoldsAnotherConnectionsRowsAreWhole) {
    // Connecting first switches the file to WAL, so the rows of the second connection go into the
    // log.
    auto db = Configured(0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    // The rows of another connection, committed into the log and not yet into the file.
    CSqliteDb writer(&m_sink);
    ASSERT_TRUE(writer.Open(m_path, -1));
    ASSERT_TRUE(writer.BeginTransaction());
    // The values 0 to 199 add up to 199 * 200 / 2 = 19900, the sum expected of both copies.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(writer.Execute(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i)), 1);
    ASSERT_TRUE(writer.Commit());
    // Makes sure the test has its precondition: with an empty log, a copy of the main file alone
    // would be whole anyway and would prove nothing.
    ASSERT_GT(QFileInfo(m_path + QStringLiteral("-wal")).size(), 0);

    const QString backup = m_dir.file(QStringLiteral("backup.bkp"));
    // Taken before the checkpoint, so the backup has to read the rows through the log.
    ASSERT_TRUE(db->BackupToFile(backup));
    // Moves the log's pages into the main file. The plain file copy below takes only that file and
    // would lack the rows without this step.
    ASSERT_TRUE(db->Checkpoint());
    const QString copy = m_dir.file(QStringLiteral("copy.vxb"));
    ASSERT_TRUE(QFile::copy(m_path, copy));
    // A row that neither copy may hold. A copy that still followed the source would give 201 rows
    // and the sum 20900.
    ASSERT_EQ(writer.Execute(QStringLiteral("INSERT INTO t VALUES(1000)")), 1); // after the copies
    for (const QString& file : {backup, copy}) {
        SCOPED_TRACE(file.toStdString());
        // Looked at before the sqlite3 tool opens the copy, because opening a file in WAL mode can
        // create a log beside it.
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
        EXPECT_EQ(SqliteTool(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        EXPECT_EQ(SqliteTool(file, QStringLiteral("SELECT count(*), sum(x) FROM t;")),
                  QStringLiteral("200|19900"));
    }
    EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join('\n').toStdString();
}

TEST_F(DbSqlite, ADroppedFileTakesItsJournalFilesAlong) {
    // A log left by a program that was killed: SQLite would apply it to the next file of the name.
    {
        dbtest::RawDb writer(m_path, false);
        ASSERT_TRUE(writer.Exec(QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO t VALUES(7);")));
        // The log is saved while the writer is still open: SQLite deletes it when the last
        // connection closes in good order.
        ASSERT_TRUE(QFile::copy(m_path + QStringLiteral("-wal"), m_dir.file(QStringLiteral("kept-wal"))));
    }
    // Puts the log back beside the closed file, as a killed program would leave it. QFile::copy
    // does not overwrite, so this also shows that the close had removed the first log.
    ASSERT_TRUE(QFile::copy(m_dir.file(QStringLiteral("kept-wal")), m_path + QStringLiteral("-wal")));
    auto db = Configured(0);
    // Dropped without a Connect, so the journal files have to be deleted by name and not by SQLite
    // on closing.
    EXPECT_TRUE(db->DropDatabase());
    // The empty suffix stands for the database file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(m_path + QLatin1String(suffix))) << suffix;
}

TEST_F(DbSqlite, ConnectToAMissingFileFails) {
    DB_SQLite db(QStringLiteral("Plant"), &m_sink);
    // SetDatabaseFile refuses a path without a file, so the missing path goes in through
    // SetFilePath.
    db.SetFilePath(m_dir.file(QStringLiteral("gone.vxb")));
    int code = 0;
    EXPECT_FALSE(db.Connect(&code, nullptr));
    // The code is 1 here as after a successful Connect. Only the return value tells the two apart.
    EXPECT_EQ(code, 1);
    // SQLite creates a missing file on opening unless told otherwise. Connect must not leave an
    // empty database behind.
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("gone.vxb"))));
}

TEST_F(DbSqlite, AutoVacuumModeFollowsTheSetting) {
    {
        auto db = Configured(0);
        ASSERT_TRUE(db->Connect(nullptr, nullptr));
        EXPECT_EQ(db->GetAutoVacuumMode(), 0); // the default -1 changes nothing
    }
    DB_SQLite::SetDefaultVacuumMode(1);
    {
        auto db = Configured(0);
        ASSERT_TRUE(db->Connect(nullptr, nullptr));
        EXPECT_EQ(db->GetAutoVacuumMode(), 1);
        // An explicit mode wins over the default of 1 that this object was connected with. Setting
        // the mode the file already has succeeds too, while 3 lies outside SQLite's range of 0 to
        // 2 and is refused.
        EXPECT_TRUE(db->SetAutoVacuumMode(2));
        EXPECT_EQ(db->GetAutoVacuumMode(), 2);
        EXPECT_TRUE(db->SetAutoVacuumMode(2));
        EXPECT_FALSE(db->SetAutoVacuumMode(3));
    }
    // Read by another program after the object is gone: the mode is stored in the file, and the
    // refused 3 changed nothing.
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA auto_vacuum;")), QStringLiteral("2"));
    DB_SQLite closed(QStringLiteral("Plant"), nullptr);
    // An object that is not connected answers -1, which cannot be mistaken for a mode, since 0 is
    // a real one.
    EXPECT_EQ(closed.GetAutoVacuumMode(), -1);
    EXPECT_FALSE(closed.SetAutoVacuumMode(1));
}

TEST_F(DbSqlite, SizesUnusedSpaceAndShrinking) {
    // Writes 200 blobs of 8000 bytes, about 1.6 MB, and drops the table. Without auto-vacuum the
    // pages stay in the file on the free list, which is the unused space measured below.
    SqliteTool(m_path,
               QStringLiteral(
                   "CREATE TABLE big(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                   "FROM n WHERE i < 200) INSERT INTO big SELECT randomblob(8000) FROM n; DROP TABLE big;"));
    const int64_t freePages = SqliteTool(m_path, QStringLiteral("PRAGMA freelist_count;")).toLongLong();
    const int64_t pageSize = SqliteTool(m_path, QStringLiteral("PRAGMA page_size;")).toLongLong();
    ASSERT_GT(freePages, 100);
    auto db = Configured(0);
    // Starts at -1 so that the 0.0 below is known to be written by the failing call.
    // GetDatabaseSizeMB behaves differently: at the end of this test it fails and leaves its
    // argument as it was.
    double unused = -1;
    EXPECT_FALSE(db->GetUnusedSpace(unused)); // not connected
    EXPECT_EQ(unused, 0.0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    uint64_t bytes = 0;
    ASSERT_TRUE(db->GetDatabaseSize(bytes));
    EXPECT_EQ(bytes, uint64_t(QFileInfo(m_path).size()));
    double mb = 0;
    ASSERT_TRUE(db->GetDatabaseSizeMB(mb));
    EXPECT_DOUBLE_EQ(mb, double(bytes) / 1048576.0);
    // The file holds more than 1.6 million bytes, and 1 MB is 1048576 here, so it lies between the
    // limits 1 and 100.
    EXPECT_TRUE(db->IsDatabaseSizeBelowMB(100));
    EXPECT_FALSE(db->IsDatabaseSizeBelowMB(1));
    ASSERT_TRUE(db->GetUnusedSpace(unused));
    // Unused space is the number of free pages times the page size, in units of 1048576 bytes.
    EXPECT_DOUBLE_EQ(unused, double(freePages * pageSize) / 1048576.0);

    EXPECT_TRUE(db->Shrink(nullptr));
    uint64_t after = 0;
    ASSERT_TRUE(db->GetDatabaseSize(after));
    EXPECT_LT(after, bytes);
    // The smaller size must have reached the file on disk and not just the log, or the two numbers
    // would differ.
    EXPECT_EQ(after, uint64_t(QFileInfo(m_path).size()));
    ASSERT_TRUE(db->GetUnusedSpace(unused));
    EXPECT_EQ(unused, 0.0);

    // Pages another connection wrote count while they are still in the log.
    SqliteTool(m_path,
               QStringLiteral("CREATE TABLE pad(b BLOB); INSERT INTO pad VALUES(zeroblob(2000000));"));
    // The log is still there because db stays connected: the last connection to close would have
    // moved it into the file and deleted it.
    ASSERT_GT(QFileInfo(m_path + QStringLiteral("-wal")).size(), 2000000);
    uint64_t grown = 0;
    ASSERT_TRUE(db->GetDatabaseSize(grown));
    EXPECT_GE(grown, after + 2000000);
    // The main file alone is too small at this point, so a size taken from the file system would
    // miss the pages in the log.
    EXPECT_LT(uint64_t(QFileInfo(m_path).size()), grown);

    DB_SQLite missing(QStringLiteral("x"), nullptr);
    missing.SetFilePath(m_dir.file(QStringLiteral("none.vxb")));
    mb = 7;
    EXPECT_FALSE(missing.GetDatabaseSizeMB(mb));
    EXPECT_EQ(mb, 7);
    // A size that cannot be read does not count as below the limit.
    EXPECT_FALSE(missing.IsDatabaseSizeBelowMB(100));
}

TEST_F(DbSqlite, SaveConfigRewritesTheSection) {
    auto db = Configured(1);
    // A key that the back-end does not know. It has to be gone after SaveConfig, which shows that
    // the section is replaced and not merged.
    WriteKey("Extra", QStringLiteral("kept?"));
    EXPECT_TRUE(db->SaveConfig());
    const QString ini = GetDbIniPath();
    // A "SharedLocation" set by hand stays; the program's keys are written anew.
    EXPECT_EQ(platform::GetPrivateProfileKeyNames(QStringLiteral("Plant"), ini),
              (QStringList{QStringLiteral("Type"), QStringLiteral("Dbase"), QStringLiteral("DbFile"),
                           QStringLiteral("SharedLocation")}));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Plant"), QStringLiteral("SharedLocation"),
                                                QString(), ini),
              QStringLiteral("1"));
    // Loads the saved section into a second object, so the setting has to survive the way through
    // the file.
    DB_SQLite again(QStringLiteral("Plant"), &m_sink);
    ASSERT_TRUE(again.LoadConfig());
    EXPECT_TRUE(again.IsSharedLocation());
    // Without the key none is written.
    QFile::remove(ini);
    auto local = Configured(0);
    EXPECT_TRUE(local->SaveConfig());
    EXPECT_EQ(platform::GetPrivateProfileKeyNames(QStringLiteral("Plant"), ini),
              (QStringList{QStringLiteral("Type"), QStringLiteral("Dbase"), QStringLiteral("DbFile")}));
    EXPECT_EQ(
        platform::GetPrivateProfileString(QStringLiteral("Plant"), QStringLiteral("DbFile"), QString(), ini),
        m_path);
    EXPECT_EQ(
        platform::GetPrivateProfileString(QStringLiteral("Plant"), QStringLiteral("Type"), QString(), ini),
        QStringLiteral("SQLite"));
}

TEST_F(DbSqlite, DatabaseFolderPlaceholder) {
    QDir().mkpath(GetDatabaseFolder());
    const QString file = GetDatabaseFolder() + QStringLiteral("/placed.vxb");
    // The sqlite3 tool creates the file, as it does not exist yet.
    SqliteTool(file, QStringLiteral("CREATE TABLE t(x);"));
    WriteKey("Dbase", QStringLiteral("Plant"));
    // The placeholder becomes GetDatabaseFolder() and the backslash a forward slash, so
    // "%DB_FOLDER%\placed.vxb" must come out exactly as the path built above.
    WriteKey("DbFile", QStringLiteral("%DB_FOLDER%\\placed.vxb"));
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    db.LoadConfig();
    EXPECT_EQ(db.GetLocationText(), file);
    // Guards the test's surroundings: the database folder has to lie under the process's temporary
    // root, not among a user's own data.
    EXPECT_TRUE(GetDatabaseFolder().startsWith(testsupport::ProcessTempRoot()));
    EXPECT_TRUE(db.IsBackendAvailable());
    // This file lies outside m_dir and is therefore removed by hand.
    QFile::remove(file);
}

TEST_F(DbSqlite, SchemaCreationAndTransactions) {
    auto db = Configured(0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    EXPECT_EQ(db->CreateOrAlterTable(Tbl_Cell_Dyns, 1), 1);
    EXPECT_EQ(db->CreateTableIndexes(Tbl_Cell_Dyns), 1);
    EXPECT_EQ(db->CreateCellIdIndexes(), 1);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_TRUE(db->BeginTransaction());
    EXPECT_TRUE(db->IsInTransaction());
    // Transactions do not nest. A second Begin is refused and leaves the first open, so the Commit
    // after it succeeds and the next one finds nothing to commit.
    EXPECT_FALSE(db->BeginTransaction());
    EXPECT_TRUE(db->CommitTransaction());
    EXPECT_FALSE(db->CommitTransaction());
    db.reset();
    // Exactly these two index names may start with the prefix once the calls above are done. The
    // tool prints one name a line, and the shorter sorts first.
    EXPECT_EQ(SqliteTool(m_path,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'idx_Tbl_Cell_Dyns%' "
                                        "ORDER BY name;")),
              QStringLiteral("idx_Tbl_Cell_Dyns\nidx_Tbl_Cell_Dyns_cellid"));
}

// Dropping deletes only a regular file at the stored path.
TEST_F(DbSqlite, DropDeletesOnlyARegularFile) {
    const QString target = m_dir.file(QStringLiteral("target.vxb"));
    SqliteTool(target, QStringLiteral("CREATE TABLE t(x);"));
    const QString link = m_dir.file(QStringLiteral("link.vxb"));
    ASSERT_TRUE(QFile::link(target, link));
    DB_SQLite viaLink(QStringLiteral("Linked"), nullptr);
    viaLink.SetFilePath(link);
    // Neither the link nor the file it points to may be deleted.
    EXPECT_FALSE(viaLink.DropDatabase());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString folder = m_dir.file(QStringLiteral("folder.vxb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    DB_SQLite viaFolder(QStringLiteral("F"), nullptr);
    viaFolder.SetFilePath(folder);
    EXPECT_FALSE(viaFolder.DropDatabase());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    auto db = Configured(0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    // Dropping while connected closes the connection first. The second drop finds no file and
    // reports failure.
    EXPECT_TRUE(db->DropDatabase());
    EXPECT_FALSE(db->IsConnected());
    EXPECT_FALSE(QFile::exists(m_path));
    EXPECT_FALSE(db->DropDatabase());
}

// Destroying a connected object closes the database and releases the file.
TEST_F(DbSqlite, DestructionClosesTheConnection) {
    auto db = Configured(0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    ASSERT_TRUE(db->BeginTransaction());
    ASSERT_EQ(db->Execute(QStringLiteral("INSERT INTO t VALUES(1);")), 1);
    db.reset(); // the open transaction is rolled back with the connection
    // The insert reported one row but was never committed, so another program must count none.
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("SELECT count(*) FROM t;")), QStringLiteral("0"));
}

// The cloud worker is stopped before the back-end comes apart: the last thing it does still
// finds the database connected.
TEST_F(DbSqlite, DestructionStopsTheCloudWorkerFirst) {
    // Local subclass that can start a worker of its own and use the queue's lock and event, which
    // stand in for the real worker's loop here.
    class WorkerSqlite : public DB_SQLite {
    public:
        using DB_SQLite::DB_SQLite;
        void StartLoop(std::atomic<int>* connectedAtStop) {
            StartWorker([this, connectedAtStop](WorkerState& state) {
                std::unique_lock<std::mutex> lock(m_CloudQueueLock);
                // The predicate is checked under the lock before each wait, so a stop that was set
                // before the thread got here ends the loop at once instead of leaving it asleep.
                m_CloudQueueEvent.wait(lock, [&state] { return state.stop.load() != 0; });
                // Not through the table of virtual functions, which the destructors rewrite.
                connectedAtStop->store(CSqliteDb::IsConnected() ? 1 : 0);
            });
        }
    };
    // The returned object is destroyed straight away; only the ini section it wrote is wanted.
    Configured(0); // writes the section
    // Three outcomes can be told apart: 1 for connected at the stop, 0 for already closed, -1 for
    // a worker that never got that far. It is declared outside the block because the worker writes
    // to it while db is being destroyed.
    std::atomic<int> connectedAtStop{-1};
    {
        WorkerSqlite db(QStringLiteral("Plant"), &m_sink);
        ASSERT_TRUE(db.LoadConfig());
        ASSERT_TRUE(db.Connect(nullptr, nullptr));
        db.StartLoop(&connectedAtStop);
    }
    // Read right after the block, so the destructor must have waited for the thread to end.
    EXPECT_EQ(connectedAtStop.load(), 1);
    EXPECT_EQ(m_sink.Messages(), QStringList{QStringLiteral("Cloud : stopping thread")});
}

namespace {
// Environment variable with two uses: its presence marks the peer process, its value is the path
// of the shared file.
constexpr char kPeerFile[] = "ORVEX_TEST_SQLITE_PEER_FILE";

// Waits until the file shows the value in "t", at most 10 s.
bool WaitForValue(DB_SQLite& db, int32_t value) {
    // 2000 rounds with a sleep of 5 ms make the 10 s; the time of the queries comes on top. A
    // query that fails counts as "not there yet" and is tried again.
    for (int i = 0; i < 2000; ++i) {
        int32_t count = 0;
        if (db.QueryRowWithParams(QStringLiteral("SELECT count(*) FROM t WHERE x = ?"),
                                  {{&value, 4, COLTYPE_INT}}, {{&count, 4, COLTYPE_INT}}) &&
            count == 1)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Both processes run this many turns. With 20 turns of two values each, the file ends with 0 to
// 39.
constexpr int32_t kTurns = 20;
} // namespace

TEST_F(DbSqlite, TwoProcessesOnOneFileSeeEachOthersWrites) {
    // A process with the variable set must not start another peer.
    if (qEnvironmentVariableIsSet(kPeerFile))
        GTEST_SKIP() << "this is the peer";
    // This process writes the even values, the peer the odd ones, each after seeing the other's.
    auto db = Configured(0);
    ASSERT_TRUE(db->Connect(nullptr, nullptr));
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerFile), m_path);
    peer.setProcessEnvironment(env);
    // Puts the peer's error output into the same stream, so the failure messages below show all it
    // wrote.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, with the filter narrowed to the peer's test.
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbSqlitePeer.*")});
    ASSERT_TRUE(peer.waitForStarted());
    for (int32_t turn = 0; turn < kTurns; ++turn) {
        // In turn 0 this process writes 0 and waits for 1, in turn 19 it writes 38 and waits for
        // 39. Neither side can run ahead, as each write needs the other's previous one.
        const int32_t mine = 2 * turn;
        ASSERT_EQ(db->Execute(QStringLiteral("INSERT INTO t VALUES(%1)").arg(mine)), 1);
        ASSERT_TRUE(WaitForValue(*db, mine + 1)) << "turn " << turn << "\n" << peer.readAll().toStdString();
    }
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QByteArray output = peer.readAll();
    EXPECT_EQ(peer.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a run whose test was skipped, or whose filter matched
    // nothing, also ends with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_EQ(db->GetJournalMode(), QStringLiteral("wal"));
    db.reset();
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // 40 distinct values from 0 to 39 mean that no write of either process was lost.
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("SELECT count(DISTINCT x), min(x), max(x) FROM t;")),
              QStringLiteral("40|0|39"));
    EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join('\n').toStdString();
}

// The other half of the exchange. It uses no fixture, because the file belongs to the starting
// process and its path arrives through the environment, not through an ini section.
TEST(DbSqlitePeer, WritesTheOddValuesAfterTheEvenOnes) {
    // In an ordinary run the variable is not set, and waiting for even values that nobody writes
    // would end in a time-out.
    if (!qEnvironmentVariableIsSet(kPeerFile))
        GTEST_SKIP() << "runs in the peer process";
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("Peer"), &sink);
    ASSERT_TRUE(db.SetDatabaseFile(qEnvironmentVariable(kPeerFile)));
    ASSERT_TRUE(db.Connect(nullptr, nullptr));
    for (int32_t turn = 0; turn < kTurns; ++turn) {
        ASSERT_TRUE(WaitForValue(db, 2 * turn)) << "turn " << turn;
        ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO t VALUES(%1)").arg(2 * turn + 1)), 1);
    }
    // No SharedLocation was loaded, so this object treats the file as local and must find the log
    // mode that the other process set.
    EXPECT_EQ(db.GetJournalMode(), QStringLiteral("wal"));
    EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join('\n').toStdString();
}
