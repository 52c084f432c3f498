// The tray beside the real service and two real collectors, which collect from CTC units fed by
// a CTC system of the test on loopback: the program Vigilo in processes of its own, and the
// status model reading the collectors' own documents.
#include "TrayTestSupport.h"

#include "collector/ProcessTestSupport.h"
#include "database/DbRecords.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

using namespace traytest;

namespace {

const QStringList kDatabases = {QStringLiteral("Line A"), QStringLiteral("Line B")};
// Seconds between transfers: long enough for the two-second polls to find a collector waiting.
constexpr int kTransferSec = 3;

class VigiloCollectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnlineUnitTypes();
        // The root's collector is the real one, not the service tests' stand-in.
        ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_COLLECTOR_PROGRAM), m_Root.collector()));
        m_Root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=%1").arg(kTransferSec)});
        std::vector<collectortest::DbEntry> entries;
        for (const QString& name : kDatabases) {
            const QString vxb = m_Data.file(name + QStringLiteral(".vxb"));
            ASSERT_TRUE(collectortest::MakeCtcDatabase(name, vxb, m_Feed)) << name.toStdString();
            entries.push_back({name, vxb, QStringLiteral("continue")});
        }
        collectortest::WriteDbIni(entries);
        m_Feed.Start();
        ASSERT_TRUE(m_Root.StartAndListen());
    }
    void TearDown() override {
        m_Root.Stop();
        m_Feed.Stop();
    }
    std::string DbLog(const QString& db) const {
        return collectortest::LogText(m_Data.file(db + QStringLiteral(".log"))).right(4000).toStdString();
    }

    collectortest::CtcFeed m_Feed;
    collectortest::CollectorRoot m_Root;
    testsupport::TempFolder m_Data;
};

TEST_F(VigiloCollectorsTest, ExportsTheCollectorsDocumentsAndRunsOncePerUser) {
    VigiloRoot root(m_Root.port());
    std::unique_ptr<QProcess> first = root.Start();

    // Per database, the exported documents in "waiting", the first seen after each transfer
    // (keyed by the transfer's "last_download", which sorts by time).
    std::map<QString, std::map<std::string, Json::Value>> waiting;
    // A wait with the unit's device running, followed by a wait after a later transfer; the
    // first transfers leave the device storing (or not answering) while the unit connects and
    // prepares its cells.
    const auto runningBetweenTransfers = [&](const QString& db) -> const Json::Value* {
        const std::map<std::string, Json::Value>& seen = waiting[db];
        const auto running = std::find_if(seen.begin(), seen.end(), [](const auto& entry) {
            return entry.second["devices"][0]["state"] == "running";
        });
        return running != seen.end() && std::next(running) != seen.end() ? &running->second : nullptr;
    };
    std::set<std::string> created;
    Json::Value document;
    const bool done = WaitUntil(
        [&] {
            if (!ParseExport(testsupport::ReadBytes(root.exportFile()), document))
                return false;
            created.insert(document["created"].asString());
            for (const Json::Value& db : document["db_list"]) {
                const std::string last = db["last_download"].asString();
                if (db["state"] == "waiting" && !last.empty())
                    waiting[QString::fromStdString(db["db_name"].asString())].emplace(last, db);
            }
            return created.size() >= 2 &&
                   std::all_of(kDatabases.begin(), kDatabases.end(),
                               [&](const QString& db) { return runningBetweenTransfers(db) != nullptr; });
        },
        60000);
    ASSERT_TRUE(done) << testsupport::ReadBytes(root.exportFile()).toStdString() << DbLog(kDatabases[0])
                      << DbLog(kDatabases[1]);

    // The last document lists the two databases, and only them.
    std::set<std::string> names;
    for (const Json::Value& db : document["db_list"])
        names.insert(db["db_name"].asString());
    EXPECT_EQ(names, (std::set<std::string>{"Line A", "Line B"}));
    // Every wait counts down to the next transfer, with the device of the database's CTC unit.
    for (const QString& name : kDatabases) {
        for (const auto& [transfer, db] : waiting[name]) {
            SCOPED_TRACE(name.toStdString() + " after " + transfer);
            const int deadline = QString::fromStdString(db["deadline_sec"].asString()).toInt();
            EXPECT_GE(deadline, 1);
            EXPECT_LE(deadline, kTransferSec);
            ASSERT_TRUE(db["devices"].isArray());
            ASSERT_EQ(db["devices"].size(), 1u) << db.toStyledString();
            EXPECT_EQ(db["devices"][0]["name"].asString(), "CTC " + name.toStdString());
            EXPECT_EQ(db["devices"][0]["net_id"].asString(), m_Feed.system().Address());
        }
        // The running device has stored at that transfer.
        EXPECT_FALSE((*runningBetweenTransfers(name))["devices"][0]["last_download"].asString().empty())
            << name.toStdString();
    }

    ExpectOneInstancePerUser(root, *first);
    ExpectRunLog(root);
}

// What the tray's lists show comes from the model's reading of these documents, which the
// export above passes through untouched.
TEST_F(VigiloCollectorsTest, ModelReadsTheCollectorsDocuments) {
    TrayProgramFolder folder(m_Root.port());
    CKxProcessList list;
    // Per database, a record waiting after a transfer with its device running, as the
    // collector's own document says.
    std::map<QString, KxRecord> waiting;
    const bool done = WaitUntil(
        [&] {
            list.RefreshProcessList();
            list.RefreshAllRecords(false);
            for (const KxRecord& record : list.Records()) {
                const Json::Value& document = record.status.m_document;
                if (document["state"] == "waiting" && !document["last_download"].asString().empty() &&
                    document["devices"][0]["state"] == "running")
                    waiting.emplace(record.name, record);
            }
            QThread::msleep(200);
            return waiting.size() == size_t(kDatabases.size());
        },
        60000);
    ASSERT_TRUE(done) << DbLog(kDatabases[0]) << DbLog(kDatabases[1]);

    const std::vector<pid_t> pids = m_Root.CollectorPids();
    for (const QString& name : kDatabases) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(waiting.count(name), 1u);
        const KxRecord& record = waiting[name];
        EXPECT_NE(std::find(pids.begin(), pids.end(), pid_t(record.pid)), pids.end());
        EXPECT_EQ(record.status.m_state, kKxWaiting);
        EXPECT_EQ(record.status.m_dbName, name);
        EXPECT_GE(record.status.m_deadlineSec, 1);
        EXPECT_LE(record.status.m_deadlineSec, kTransferSec);
        EXPECT_EQ(RecordSeverity(record), kSeverityOk);
        ASSERT_EQ(record.status.m_devices.size(), 1u);
        const KxDevice& device = record.status.m_devices[0];
        EXPECT_EQ(device.name, QStringLiteral("CTC ") + name);
        EXPECT_EQ(device.netId, m_Feed.system().AddressText());
        EXPECT_EQ(device.state, kDevRunning);
        // The collector's local time of its last transfer, read to the second.
        const SYSTEMTIME& at = device.lastDownload;
        const QDateTime last(QDate(at.wYear, at.wMonth, at.wDay), QTime(at.wHour, at.wMinute, at.wSecond));
        ASSERT_TRUE(last.isValid());
        EXPECT_LE(std::abs(last.secsTo(QDateTime::currentDateTime())), 120);
    }
}

} // namespace

namespace {

// Gives the folder its write permission back when the test ends, so that it can be removed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        EXPECT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner));
    }
    ~ReadOnlyFolder() {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString m_path;
};

// An installation whose program folder can't be written: the service, the collector it starts
// and the tray log into the data folder's log folder, and the tray shows the collector.
TEST(ReadOnlyInstallationTest, EveryProgramLogsIntoTheDataFolder) {
    RegisterOnlineUnitTypes();
    collectortest::CtcFeed feed;
    collectortest::CollectorRoot root;
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_COLLECTOR_PROGRAM), root.collector()));
    const QString vigilo = QDir(root.path()).filePath(QStringLiteral("Vigilo"));
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_VIGILO_PROGRAM), vigilo));
    root.WriteServiceIni();
    // The tray reads its settings only where paths.ini says.
    root.UseDataFolder(GetDataFolder());
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                QStringLiteral("[Vigilo]"), QStringLiteral("ExpDmDat=1"),
                                QStringLiteral("ExpIntSec=1"), QStringLiteral("LogLevel=5")});
    const QStringList installed = QDir(root.path()).entryList(QDir::Files | QDir::Hidden);
    ReadOnlyFolder readOnly(root.path());
    feed.Start();
    ASSERT_TRUE(root.StartAndListen()) << root.LogText().toStdString();
    ASSERT_TRUE(root.WaitForMainLog(QStringLiteral("Stornet Start"), 15000));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return collectortest::LogText(data.file(QStringLiteral("Plant.log")))
                .contains(QStringLiteral("DbThread : Save loop end"));
        },
        30000));

    QProcess tray;
    tray.setProgram(vigilo);
    tray.setProcessEnvironment(testsupport::ProgramEnvironment(data.file(QStringLiteral("env"))));
    tray.setProcessChannelMode(QProcess::ForwardedChannels);
    tray.start();
    ASSERT_TRUE(tray.waitForStarted(5000));
    const QString exported = GetTempFolder() + QStringLiteral("/Vigilo.json");
    Json::Value document;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ParseExport(testsupport::ReadBytes(exported), document) &&
                   document["db_list"].size() == 1 && document["db_list"][0]["db_name"] == "Plant";
        },
        20000))
        << testsupport::ReadBytes(exported).toStdString();
    const QString trayLog = GetLogFolder() + QStringLiteral("/Vigilo.log");
    EXPECT_TRUE(WaitUntil(
        [&] {
            return QString::fromLatin1(testsupport::ReadBytes(trayLog))
                .contains(QStringLiteral(" - Export Data to File - DONE"));
        },
        10000));
    ::kill(static_cast<pid_t>(tray.processId()), SIGTERM);
    EXPECT_TRUE(tray.waitForFinished(10000));
    EXPECT_EQ(root.Stop(30000), 0);

    EXPECT_TRUE(root.LogText().contains(QStringLiteral("Kx Service Stopped")));
    EXPECT_TRUE(root.MainLogText().contains(QStringLiteral("WorkerThread was stopped")));
    EXPECT_EQ(QFileInfo(root.mainLog()).absolutePath(), GetLogFolder());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), installed);
}

} // namespace

namespace {

// The rdp port of the one device of the database's record, as the tray's model reads it through
// the service; -1 while there is none.
int ReadRdpPort(CKxProcessList& list, const QString& db) {
    list.RefreshProcessList();
    list.RefreshAllRecords(false);
    for (const KxRecord& record : list.Records())
        if (record.name == db && record.status.m_devices.size() == 1)
            return record.status.m_devices[0].rdpPort;
    return -1;
}

// A unit's remote desktop port stored by the units dialog while the collector waits for a
// transfer far off: the tray reads the new port within a few seconds, not at the next transfer.
TEST(VigiloRdpPortTest, AChangedPortReachesTheTrayBetweenTransfers) {
    RegisterOnlineUnitTypes();
    collectortest::CtcFeed feed;
    collectortest::CollectorRoot root;
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_COLLECTOR_PROGRAM), root.collector()));
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
    feed.Start();
    ASSERT_TRUE(root.StartAndListen());
    TrayProgramFolder folder(root.port());
    CKxProcessList list;
    ASSERT_TRUE(WaitUntil([&] { return ReadRdpPort(list, QStringLiteral("Plant")) == 3389; }, 30000))
        << ReadRdpPort(list, QStringLiteral("Plant"));

    // As the units dialog stores a unit: its definition anew.
    {
        DB_SQLite db(QStringLiteral("Plant"), nullptr);
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
        std::vector<OnlineUnitRec> units;
        ASSERT_TRUE(db.ReadOnlineUnits(&units));
        ASSERT_EQ(units.size(), 1u);
        OnlineStruct definition;
        definition.FromText(units[0].Params);
        definition.RdpPort = 3401;
        int id = units[0].Id;
        ASSERT_TRUE(db.SaveOnlineUnit(id, definition.ToText()));
        ASSERT_TRUE(db.CloseDatabase());
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(WaitUntil([&] { return ReadRdpPort(list, QStringLiteral("Plant")) == 3401; }, 8000))
        << ReadRdpPort(list, QStringLiteral("Plant"));
    RecordProperty("change_to_tray_ms", int(timer.elapsed()));
    root.Stop();
    feed.Stop();
}

} // namespace
