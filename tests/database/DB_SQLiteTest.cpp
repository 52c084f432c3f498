// The SQLite back-end object against real files, looked at with the sqlite3 tool.
#include "database/sqlite/DB_SQLite.h"

#include "DbTestSupport.h"
#include "core/ProgramFolders.h"
#include "database/schema/SchemaTables.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using dbtest::SqliteTool;

class DbSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
        m_path = m_dir.file(QStringLiteral("plant.vxb"));
        dbtest::MakeSqliteFile(m_path);
    }
    void TearDown() override {
        QFile::remove(GetDbIniPath());
        DB_SQLite::SetDefaultVacuumMode(-1);
    }
    void WriteKey(const char* key, const QString& value) {
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Plant"), QString::fromLatin1(key),
                                                        value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    }
    // A configured object on the test file.
    std::unique_ptr<DB_SQLite> Configured(int sharedLocation) {
        WriteKey("Type", QStringLiteral("SQLite"));
        WriteKey("Dbase", QStringLiteral("Plant"));
        WriteKey("DbFile", m_path);
        if (sharedLocation != 0)
            WriteKey("SharedLocation", QString::number(sharedLocation));
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &m_sink);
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
    std::unique_ptr<I_Db> other(db.NewInstance(QStringLiteral("Other"), &m_sink));
    ASSERT_NE(dynamic_cast<DB_SQLite*>(other.get()), nullptr);
    EXPECT_EQ(other->GetName(), QStringLiteral("Other"));
    EXPECT_EQ(other->GetErrorSink(), &m_sink);
    EXPECT_FALSE(db.IsBackendAvailable()); // no file yet
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.file(QStringLiteral("none.vxb"))));
    EXPECT_TRUE(db.SetDatabaseFile(m_path));
    EXPECT_TRUE(db.IsBackendAvailable());
    EXPECT_EQ(db.GetLocationText(), m_path);
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.path())); // a folder is no database file
    // A name with "?" is that name, not a pattern that matches "plant.vxb".
    EXPECT_FALSE(db.SetDatabaseFile(m_dir.file(QStringLiteral("pl?nt.vxb"))));
    EXPECT_EQ(db.GetLocationText(), m_path);
}

TEST_F(DbSqlite, ConnectRunsOnlyTheFirstPragma) {
    for (int shared : {0, 1}) {
        auto db = Configured(shared);
        EXPECT_EQ(db->IsSharedLocation(), shared > 0);
        int code = 0;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(db->IsConnected());
        EXPECT_EQ(Pragma(*db, "PRAGMA synchronous"), shared ? 2 : 1); // FULL or NORMAL
        EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
        code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr)); // already open
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(db->Disconnect());
        EXPECT_FALSE(db->IsConnected());
        EXPECT_TRUE(db->Disconnect());
    }
}

TEST_F(DbSqlite, ConnectToAMissingFileFails) {
    DB_SQLite db(QStringLiteral("Plant"), &m_sink);
    db.SetFilePath(m_dir.file(QStringLiteral("gone.vxb")));
    int code = 0;
    EXPECT_FALSE(db.Connect(&code, nullptr));
    EXPECT_EQ(code, 1);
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
        EXPECT_TRUE(db->SetAutoVacuumMode(2));
        EXPECT_EQ(db->GetAutoVacuumMode(), 2);
        EXPECT_TRUE(db->SetAutoVacuumMode(2));
        EXPECT_FALSE(db->SetAutoVacuumMode(3));
    }
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("PRAGMA auto_vacuum;")), QStringLiteral("2"));
    DB_SQLite closed(QStringLiteral("Plant"), nullptr);
    EXPECT_EQ(closed.GetAutoVacuumMode(), -1);
    EXPECT_FALSE(closed.SetAutoVacuumMode(1));
}

TEST_F(DbSqlite, SizesUnusedSpaceAndShrinking) {
    SqliteTool(m_path,
               QStringLiteral(
                   "CREATE TABLE big(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                   "FROM n WHERE i < 200) INSERT INTO big SELECT randomblob(8000) FROM n; DROP TABLE big;"));
    const int64_t freePages = SqliteTool(m_path, QStringLiteral("PRAGMA freelist_count;")).toLongLong();
    const int64_t pageSize = SqliteTool(m_path, QStringLiteral("PRAGMA page_size;")).toLongLong();
    ASSERT_GT(freePages, 100);
    auto db = Configured(0);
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
    EXPECT_TRUE(db->IsDatabaseSizeBelowMB(100));
    EXPECT_FALSE(db->IsDatabaseSizeBelowMB(1));
    ASSERT_TRUE(db->GetUnusedSpace(unused));
    EXPECT_DOUBLE_EQ(unused, double(freePages * pageSize) / 1048576.0);

    EXPECT_TRUE(db->Shrink(nullptr));
    uint64_t after = 0;
    ASSERT_TRUE(db->GetDatabaseSize(after));
    EXPECT_LT(after, bytes);
    ASSERT_TRUE(db->GetUnusedSpace(unused));
    EXPECT_EQ(unused, 0.0);

    DB_SQLite missing(QStringLiteral("x"), nullptr);
    missing.SetFilePath(m_dir.file(QStringLiteral("none.vxb")));
    mb = 7;
    EXPECT_FALSE(missing.GetDatabaseSizeMB(mb));
    EXPECT_EQ(mb, 7);
    EXPECT_FALSE(missing.IsDatabaseSizeBelowMB(100));
}

TEST_F(DbSqlite, SaveConfigRewritesTheSection) {
    auto db = Configured(1);
    WriteKey("Extra", QStringLiteral("kept?"));
    EXPECT_TRUE(db->SaveConfig());
    const QString ini = GetDbIniPath();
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
    SqliteTool(file, QStringLiteral("CREATE TABLE t(x);"));
    WriteKey("Dbase", QStringLiteral("Plant"));
    WriteKey("DbFile", QStringLiteral("%DB_FOLDER%\\placed.vxb"));
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    db.LoadConfig();
    EXPECT_EQ(db.GetLocationText(), file);
    EXPECT_TRUE(GetDatabaseFolder().startsWith(testsupport::ProcessTempRoot()));
    EXPECT_TRUE(db.IsBackendAvailable());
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
    EXPECT_FALSE(db->BeginTransaction());
    EXPECT_TRUE(db->CommitTransaction());
    EXPECT_FALSE(db->CommitTransaction());
    db.reset();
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
    EXPECT_EQ(SqliteTool(m_path, QStringLiteral("SELECT count(*) FROM t;")), QStringLiteral("0"));
}

// The cloud worker is stopped before the back-end comes apart: the last thing it does still
// finds the database connected.
TEST_F(DbSqlite, DestructionStopsTheCloudWorkerFirst) {
    class WorkerSqlite : public DB_SQLite {
    public:
        using DB_SQLite::DB_SQLite;
        void StartLoop(std::atomic<int>* connectedAtStop) {
            StartWorker([this, connectedAtStop](WorkerState& state) {
                std::unique_lock<std::mutex> lock(m_CloudQueueLock);
                m_CloudQueueEvent.wait(lock, [&state] { return state.stop.load() != 0; });
                // Not through the table of virtual functions, which the destructors rewrite.
                connectedAtStop->store(CSqliteDb::IsConnected() ? 1 : 0);
            });
        }
    };
    Configured(0); // writes the section
    std::atomic<int> connectedAtStop{-1};
    {
        WorkerSqlite db(QStringLiteral("Plant"), &m_sink);
        ASSERT_TRUE(db.LoadConfig());
        ASSERT_TRUE(db.Connect(nullptr, nullptr));
        db.StartLoop(&connectedAtStop);
    }
    EXPECT_EQ(connectedAtStop.load(), 1);
    EXPECT_EQ(m_sink.Messages(), QStringList{QStringLiteral("Cloud : stopping thread")});
}
