// Opening a copy of the sample database in a shared folder (rollback journal, where a writer
// keeps readers out) beside another process that commits or holds the file's exclusive lock:
// each read of the open, its first included, waits within the program's bound; one that runs
// out fails the open with one plain text for the caller, the driver's records go to the log,
// and the file is as it was.
#include "DbTestSupport.h"

#include "core/ProgramFolders.h"
#include "core/texts/StrDb.h"
#include "database/Progress.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace {

class OpenRecords : public IDbError {
public:
    void OutputText(const QString& text) override {
        std::lock_guard lock(m_Lock);
        reports << text;
    }
    void LogText(const QString& text) override {
        std::lock_guard lock(m_Lock);
        logged << text;
    }
    std::mutex m_Lock;
    QStringList reports;
    QStringList logged;
};

// A progress window that records the texts of its message boxes.
class BoxWindow : public dbtest::RecordingInfoWnd {
public:
    int ShowMessageBox(const QString& text, const QString&, uint32_t) override {
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

// A copy of the sample database, listed in db.ini as "Sample" in a folder of another computer
// (the file itself is local).
void ListSharedSample(const QString& path) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    for (const auto& [key, value] : {std::pair{"Type", QStringLiteral("SQLite")},
                                     {"Dbase", QStringLiteral("Sample")},
                                     {"DbFile", path},
                                     {"SharedLocation", QStringLiteral("1")}})
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Sample"), QString::fromLatin1(key),
                                                        value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
}

struct IniRemoval {
    ~IniRemoval() { QFile::remove(GetDbIniPath()); }
};

// Another program holds the file: no other connection reads it until this one ends.
void HoldExclusively(QProcess& holder, const QString& path) {
    holder.start(QStringLiteral("sqlite3"), {path});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && holder.waitForReadyRead(5000))
        said += holder.readAllStandardOutput();
    ASSERT_EQ(said.trimmed(), QByteArray("held"));
}

void Release(QProcess& holder) {
    holder.write(".quit\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(5000));
}

TEST(SqliteOpenUnderLock, AFirstReadThatRunsOutIsAFailedOpenThatWritesNothing) {
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("sample.vxb"));
    IniRemoval iniRemoval;
    ASSERT_NO_FATAL_FAILURE(ListSharedSample(path));
    OpenRecords sink;
    DB_SQLite db(QStringLiteral("Sample"), &sink);
    ASSERT_TRUE(db.LoadConfig());
    ASSERT_TRUE(db.IsSharedLocation());
    int code = 1;
    ASSERT_TRUE(db.Connect(&code, nullptr));
    ASSERT_EQ(db.GetJournalMode(), QStringLiteral("delete"));
    const QString before = dbtest::SqliteTool(path, QStringLiteral(".dump"));
    ASSERT_GT(before.size(), 10000);

    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(HoldExclusively(holder, path));

    // Through the check of the create and register flows, under their progress window.
    BoxWindow window;
    SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
        owner.SetProgressWindow(&window);
        job.worker(&job);
        owner.SetProgressWindow(nullptr);
    });
    I_Db::CheckAndLoadStep step;
    step.db = &db;
    const auto start = std::chrono::steady_clock::now();
    db.Run(&I_Db::CheckAndLoadWorker, &db, QStringLiteral("Open"), &step, false);
    SetProgressRunner(nullptr);
    code = step.code;
    EXPECT_FALSE(step.done);
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    Release(holder);

    EXPECT_EQ(db.GetTreeRoot(), nullptr);
    EXPECT_EQ(code, I_Db::kCodeNotRead);
    EXPECT_LT(waitedMs, 15000);
    EXPECT_EQ(db.NotReadText(), g_strDb.OpenNotReadBusy);
    // Said once, in plain words.
    EXPECT_EQ(window.boxes, QStringList{QStringLiteral(
                                "The database was not opened: another workstation is using it. Try again.")});
    EXPECT_TRUE(sink.reports.isEmpty()) << sink.reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sink.logged.filter(QStringLiteral("database is locked")).isEmpty())
        << sink.logged.join(QLatin1Char('\n')).toStdString();
    db.CloseDatabase();
    EXPECT_EQ(dbtest::SqliteTool(path, QStringLiteral(".dump")), before);
}

constexpr char kCommitterFile[] = "ORVEX_TEST_COMMITTER_FILE";

// Fresh opens of the shared copy while another process commits every 2 ms: each waits its turn
// and opens; held past the bound, the open says that another workstation is using the file.
TEST(SqliteOpenUnderLock, AFreshOpenBesideAnotherProcessesCommitsWaitsItsTurn) {
    if (qEnvironmentVariableIsSet(kCommitterFile))
        GTEST_SKIP() << "this is the committer";
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("sample.vxb"));
    IniRemoval iniRemoval;
    ASSERT_NO_FATAL_FAILURE(ListSharedSample(path));
    {
        // The first shared open leaves the file with the rollback journal.
        DB_SQLite db(QStringLiteral("Sample"), nullptr);
        ASSERT_TRUE(db.LoadConfig());
        ASSERT_TRUE(db.Connect(nullptr, nullptr));
        ASSERT_EQ(db.GetJournalMode(), QStringLiteral("delete"));
    }
    const QString stopFile = folder.file(QStringLiteral("stop"));
    QProcess committer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kCommitterFile), path);
    committer.setProcessEnvironment(env);
    committer.setProcessChannelMode(QProcess::MergedChannels);
    committer.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SqliteOpenUnderLockPeer.*")});
    ASSERT_TRUE(committer.waitForStarted());
    QByteArray said;
    while (!said.contains("committing") && committer.waitForReadyRead(10000))
        said += committer.readAll();
    ASSERT_TRUE(said.contains("committing")) << said.toStdString();

    QStringList failed;
    for (int i = 0; i < 40; ++i) {
        OpenRecords sink;
        DB_SQLite db(QStringLiteral("Sample"), &sink);
        ASSERT_TRUE(db.LoadConfig());
        int code = 1;
        // Every fifth a whole open, the others up to the first read.
        const bool whole = i % 5 == 0;
        const bool opened = whole ? db.OpenAndCheck(&code, nullptr, nullptr) : db.Connect(&code, nullptr);
        if (!opened)
            failed << QStringLiteral("%1: code %2 %3").arg(i).arg(code).arg(sink.logged.join(u' '));
        db.CloseDatabase();
    }
    QFile(stopFile).open(QIODevice::WriteOnly);
    ASSERT_TRUE(committer.waitForFinished(30000));
    said += committer.readAll();
    EXPECT_EQ(committer.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();

    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(HoldExclusively(holder, path));
    OpenRecords sink;
    DB_SQLite db(QStringLiteral("Sample"), &sink);
    ASSERT_TRUE(db.LoadConfig());
    int code = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.OpenAndCheck(&code, nullptr, nullptr));
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    Release(holder);
    EXPECT_EQ(code, I_Db::kCodeNotRead);
    EXPECT_GE(waitedMs, 9000);
    EXPECT_LT(waitedMs, 15000);
    EXPECT_EQ(db.NotReadText(),
              QStringLiteral("The database was not opened: another workstation is using it. Try again."));
    EXPECT_TRUE(sink.reports.isEmpty()) << sink.reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sink.logged.filter(QStringLiteral("database is locked")).isEmpty())
        << sink.logged.join(QLatin1Char('\n')).toStdString();
    // Free again, it opens.
    code = 1;
    EXPECT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr)) << code;
    db.CloseDatabase();
}

// Commits a row every 2 ms, as another workstation's program would, until the stop file exists.
TEST(SqliteOpenUnderLockPeer, CommitsUntilTold) {
    if (!qEnvironmentVariableIsSet(kCommitterFile))
        GTEST_SKIP() << "runs in the committer process";
    const QString path = qEnvironmentVariable(kCommitterFile);
    const QString stopFile = QFileInfo(path).dir().filePath(QStringLiteral("stop"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS peer_commits(x INTEGER)", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int commits = 0;
    while (!QFile::exists(stopFile) && std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO peer_commits VALUES(1)", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        if (++commits == 1) {
            std::printf("committing\n");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_close(db);
    EXPECT_GT(commits, 10);
}

} // namespace
