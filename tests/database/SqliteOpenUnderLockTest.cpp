// Opening a copy of the sample database in a shared folder (rollback journal, where a writer
// keeps readers out) while another process holds the file's exclusive lock: the open's first
// read runs out within the program's bound, the open fails with one plain text for the caller,
// the driver's records go to the log, and the file is as it was.
#include "DbTestSupport.h"

#include "core/ProgramFolders.h"
#include "core/texts/StrDb.h"
#include "database/Progress.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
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

TEST(SqliteOpenUnderLock, AFirstReadThatRunsOutIsAFailedOpenThatWritesNothing) {
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("sample.vxb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // A folder of another computer, as db.ini says (the file itself is local).
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    struct IniRemoval {
        ~IniRemoval() { QFile::remove(GetDbIniPath()); }
    } iniRemoval;
    for (const auto& [key, value] : {std::pair{"Type", QStringLiteral("SQLite")},
                                     {"Dbase", QStringLiteral("Sample")},
                                     {"DbFile", path},
                                     {"SharedLocation", QStringLiteral("1")}})
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Sample"), QString::fromLatin1(key),
                                                        value, GetDbIniPath(),
                                                        platform::ProfileEncoding::Utf16LE));
    OpenRecords sink;
    DB_SQLite db(QStringLiteral("Sample"), &sink);
    ASSERT_TRUE(db.LoadConfig());
    ASSERT_TRUE(db.IsSharedLocation());
    int code = 1;
    ASSERT_TRUE(db.Connect(&code, nullptr));
    ASSERT_EQ(db.GetJournalMode(), QStringLiteral("delete"));
    const QString before = dbtest::SqliteTool(path, QStringLiteral(".dump"));
    ASSERT_GT(before.size(), 10000);

    // Another program holds the file: no other connection reads it until this one ends.
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {path});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && holder.waitForReadyRead(5000))
        said += holder.readAllStandardOutput();
    ASSERT_EQ(said.trimmed(), QByteArray("held"));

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
    holder.write(".quit\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(5000));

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

} // namespace
