// The switch to the next partition under the real service: the collector program, with a
// back-end whose file counts as a partition, outgrows its partition size, drops its service
// connection and registers again under the new database, which the service takes as the same
// collector moved to a new partition.
#include "collector/CollectorHarness.h"
#include "core/ShellUtils.h"
#include "database/DbTestSupport.h"
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

using collectortest::CollectorRoot;
using collectortest::LogText;
using collectortest::WaitUntil;

namespace {

TEST(PartitionSwitchProgram, TheServiceFindsTheCollectorUnderTheNewPartition) {
    CollectorRoot root;
    ASSERT_TRUE(
        servicetest::CopyExecutable(QStringLiteral(ORVEX_PARTITION_COLLECTOR_PROBE), root.collector()));
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    const QString next = data.file(QStringLiteral("Plant_2.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    {
        DB_SQLite db(QStringLiteral("Plant"), nullptr);
        ASSERT_TRUE(db.SetDatabaseFile(vxb));
        int code = 1;
        ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
        ASSERT_TRUE(db.SetPartitioned(1));
        ASSERT_TRUE(db.SetPartitionSizeMB(1));
        ASSERT_TRUE(db.CloseDatabase());
    }
    QDir().mkpath(QFileInfo(GetDbIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(
        GetDbIniPath(),
        collectortest::Utf16Ini({QStringLiteral("[General]"), QStringLiteral("Version=2"),
                                 QStringLiteral("[Plant]"), QStringLiteral("Type=PartitionFile"),
                                 QStringLiteral("Dbase=Plant"), QStringLiteral("DbFile=") + vxb,
                                 QStringLiteral("Mode=continue")})));
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
    ASSERT_TRUE(root.StartAndListen());
    servicetest::Console console(root.port());
    ASSERT_TRUE(console.ok());
    const QString log = data.file(QStringLiteral("Plant.log"));
    // The first transfer finds the new file within its partition size.
    ASSERT_TRUE(WaitUntil(
        [&] { return LogText(log).contains(QLatin1String("DbThread : DB Size : 0MB Lim : 1MB")); }, 20000));
    ASSERT_TRUE(WaitUntil(
        [&] { return collectortest::ServiceDbInfo(console, QStringLiteral("Plant")).isObject(); }, 10000));
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);

    // The file grows beyond it, and the next transfer switches.
    dbtest::SqliteTool(
        vxb, QStringLiteral("CREATE TABLE Pad(b BLOB); INSERT INTO Pad VALUES(zeroblob(3000000));"));
    EXPECT_TRUE(console.Send(QStringLiteral("downloaddatanow"), QStringLiteral("Plant")).IsResultOk());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("DB Plant_2 part found"), 20000))
        << LogText(log).toStdString();
    EXPECT_TRUE(collectortest::InOrder(
        LogText(log), {QStringLiteral("DbThread : Size was exceeded -> creating new DB!"),
                       QStringLiteral("DbThread : New db created -- RECONNECTING"),
                       QStringLiteral("DB :exception caught.. restarting data collection")}));

    // The same process collects the new partition, which it has locked, under the new name.
    const QString nextLog = data.file(QStringLiteral("Plant_2.log"));
    ASSERT_TRUE(WaitUntil([&] { return LogText(nextLog).contains(QLatin1String("DB was locked")); }, 20000));
    Json::Value info;
    ASSERT_TRUE(WaitUntil(
        [&] {
            info = collectortest::ServiceDbInfo(console, QStringLiteral("Plant_2"));
            return info.isObject() && info["db_name"].asString() == "Plant_2";
        },
        10000));
    EXPECT_EQ(root.CollectorPids(), pids);
    EXPECT_EQ(dbtest::SqliteTool(vxb, QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")).trimmed(),
              QString());
    EXPECT_EQ(dbtest::SqliteTool(next, QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")).trimmed(),
              GetCachedComputerName());
    const auto ini = [](const char* section, const char* key) {
        return platform::GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                 QString(), GetDbIniPath());
    };
    EXPECT_EQ(ini("Plant", "Mode"), QStringLiteral("stopped"));
    EXPECT_EQ(ini("Plant_2", "Mode"), QStringLiteral("continue"));
    EXPECT_EQ(ini("Plant_2", "Type"), QStringLiteral("PartitionFile"));
    EXPECT_EQ(ini("Plant_2", "DbFile"), next);
    // The moved collector still holds the database it was started for, and the one it runs on.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        collectortest::ExpectRefused(root, QStringLiteral("Plant"));
        collectortest::ExpectRefused(root, QStringLiteral("Plant_2"));
        EXPECT_EQ(root.CollectorPids(), pids);
    }
    EXPECT_FALSE(LogText(nextLog).contains(QLatin1String("is collected by another Stornet already")));
    EXPECT_EQ(root.Stop(), 0);
}

} // namespace
