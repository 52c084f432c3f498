// The real collector on a database linked to the fake workspace service: the CTC unit's values
// go up as readings of the project of the database's name, the hub link joins its group, and a
// measure-now that the hub sends makes the collector transfer about five seconds later.
#include "ProcessTestSupport.h"
#include "cloud/FakeWorkspace.h"

#include "database/DbInfoXml.h"
#include "database/cloud/TirmonItems.h"
#include "model/cells/DataCell.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <set>

using collectortest::CollectorRoot;
using collectortest::CtcFeed;
using collectortest::FakeService;
using collectortest::FindLogLine;
using collectortest::LogLine;
using collectortest::ParseLog;
using collectortest::WaitUntil;

namespace {

constexpr char kRs = '\x1e';
// Between two transfers of their own the measure-now's transfer stands out.
constexpr int kTransferSec = 20;

// A hub record: the JSON text and its one separator at the end.
Json::Value HubRecord(const std::string& text) {
    if (text.empty() || text.back() != kRs || text.find(kRs) != text.size() - 1)
        return Json::Value();
    return cloudtest::ParseJson(text.substr(0, text.size() - 1));
}

class CloudProgram : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        m_Fake = cloudtest::SharedFake(error);
        ASSERT_NE(m_Fake, nullptr) << error.toStdString();
        m_Fake->Reset();
        // The test's own client makes the projects; the collector is told by the environment
        // which certificate to trust, as programs on OpenSSL are.
        TirmonTransferSettings transfer;
        transfer.caFile = m_Fake->CaFile();
        SetTirmonTransferSettings(transfer);
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(m_Fake->CaFile()));
        RegisterOnlineUnitTypes();
        m_Root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=%1").arg(kTransferSec)});
        m_Vxb = m_Data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), m_Vxb, m_Feed));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), m_Vxb}});
        LinkToService();
    }
    void TearDown() override {
        m_Feed.Stop();
        qunsetenv("SSL_CERT_FILE");
        SetTirmonTransferSettings({});
    }

    // The database's cloud settings, every measurement cell of the tree sent to the cloud, and
    // in the workspace a project of the database's name with a measurement node for each, after
    // one whose name differs only in case.
    void LinkToService() {
        {
            DB_SQLite db(QStringLiteral("Plant"), nullptr);
            int code = 1;
            ASSERT_TRUE(db.SetDatabaseFile(m_Vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
            for (const auto& [id, cell] : db.GetCellMap()) {
                if (!cell->IsStatic() || !cell->CanDescribeMeasurement())
                    continue;
                cell->SetCloudExport(2);
                ASSERT_TRUE(db.InsertCell(cell));
                m_CloudCells.insert(id);
            }
            ASSERT_FALSE(m_CloudCells.empty());
            XmlDbInfoParams* params = db.GetInfoParams();
            ASSERT_NE(params, nullptr);
            params->Cloud->Enabled = 1;
            params->Cloud->Srvr = QString::fromStdString(m_Fake->Api());
            params->Cloud->Usr = QStringLiteral("inspector");
            params->Cloud->Pwd = QStringLiteral("s3cret-Pw");
            // Every line of the link in the database log.
            params->Cloud->LogLvl = 0;
            ASSERT_EQ(db.SaveInfoParams(params), 1);
            ASSERT_TRUE(db.CloseDatabase());
        }
        cloudtest::TestClient client;
        client.server = m_Fake->Api();
        CTirmonClient::Workspace workspace(&client, cloudtest::ParseJson(R"({"id": "ws-1"})"));
        for (const char* name : {"plant", "Plant"}) {
            std::unique_ptr<CTirmonClient::Workspace::Project> project;
            ASSERT_TRUE(workspace.CreateProject(name, "", "", project));
            m_ProjectId = project->GetId();
            for (int32_t id : m_CloudCells) {
                Json::Value answer;
                ASSERT_TRUE(
                    project->CreateNode("cell " + std::to_string(id), "measurement", id, 0, nullptr, answer));
                if (std::string(name) == "Plant")
                    m_CellOfNode[answer["data"]["id"].asInt()] = id;
            }
        }
    }

    QString DbLogText() const { return collectortest::LogText(m_Data.file(QStringLiteral("Plant.log"))); }
    std::string Diagnostics() const {
        return "database log:\n" + DbLogText().right(8000).toStdString() + "\nmain log:\n" +
               m_Root.MainLogText().right(3000).toStdString();
    }

    // The static values the file holds, by cloud cell, counted with sqlite3.
    std::map<int32_t, int> StoredByCell() const {
        std::map<int32_t, int> out;
        const QString rows = collectortest::SqliteTool(
            m_Vxb, QStringLiteral("SELECT CellId, sum(Count) FROM Tbl_Cell_Stats GROUP BY CellId;"));
        for (const QString& row : rows.split(u'\n')) {
            const QStringList cols = row.split(u'|');
            if (cols.size() == 2 && m_CloudCells.count(cols[0].toInt()) && cols[1].toInt() > 0)
                out[cols[0].toInt()] = cols[1].toInt();
        }
        return out;
    }
    // The readings the service received, by the cell of their node; every readings request is
    // checked for its path and body on the way.
    std::map<int32_t, int> ReadingsByCell() {
        std::map<int32_t, int> out;
        const std::string trim = "/api/workspaces/ws-1/projects/" + m_ProjectId + "/tree/nodes/readings/trim";
        for (const Json::Value& e : m_Fake->Log()) {
            const std::string path = e["path"].asString();
            if (path.find("/readings") == std::string::npos)
                continue;
            EXPECT_EQ(e["method"].asString(), "POST");
            EXPECT_EQ(path, trim);
            const Json::Value body = cloudtest::ParseJson(e["body"].asString());
            EXPECT_EQ(body.getMemberNames(), (std::vector<std::string>{"data", "treeNodeId"})) << e["body"];
            EXPECT_TRUE(body["treeNodeId"].isInt()) << e["body"];
            const auto cell = m_CellOfNode.find(body["treeNodeId"].asInt());
            EXPECT_NE(cell, m_CellOfNode.end()) << e["body"];
            EXPECT_TRUE(body["data"].isArray() && !body["data"].empty()) << e["body"];
            if (cell == m_CellOfNode.end() || !body["data"].isArray())
                continue;
            for (const Json::Value& reading : body["data"]) {
                static const QRegularExpression utc(
                    QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
                EXPECT_TRUE(utc.match(QString::fromStdString(reading["createdAtUtc"].asString())).hasMatch())
                    << reading;
                EXPECT_EQ(reading["quality"].asString(), "ok") << reading;
                EXPECT_EQ(reading["qualityReason"].asString(), "none") << reading;
                EXPECT_TRUE(reading["data"]["value"].isNumeric()) << reading;
            }
            out[cell->second] += int(body["data"].size());
        }
        return out;
    }

    cloudtest::FakeWorkspace* m_Fake = nullptr;
    CtcFeed m_Feed;
    CollectorRoot m_Root;
    testsupport::TempFolder m_Data;
    QString m_Vxb;
    std::set<int32_t> m_CloudCells;
    std::map<int32_t, int32_t> m_CellOfNode; // of the project "Plant"
    std::string m_ProjectId;                 // of the project "Plant"
};

TEST_F(CloudProgram, ReadingsGoUpAndAMeasureNowFromTheHubIsFollowedByATransfer) {
    FakeService service(m_Root.port());
    ASSERT_TRUE(service.Listen());
    m_Feed.Start();
    auto process = m_Root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 5000));

    // Every value a transfer stored is a reading of its cell's node, and nothing went elsewhere:
    // the feed's values are 7 h apart, more than the cells' send interval (their save interval,
    // 6 h by default), so none is held back. On a loaded machine the unit's first connection or
    // preparation may miss a transfer or two: the wait allows for them.
    std::map<int32_t, int> stored, sent;
    ASSERT_TRUE(WaitUntil(
        [&] {
            stored = StoredByCell();
            sent = ReadingsByCell();
            return !stored.empty() && sent == stored;
        },
        6 * kTransferSec * 1000))
        << "stored " << stored.size() << " cells, sent " << sent.size() << "\n"
        << Diagnostics();

    // The hub link: the handshake, then the join of the workspace and the project by their ids.
    ASSERT_TRUE(WaitUntil([&] { return m_Fake->HubEvents("in").size() >= 2; }, 20000)) << Diagnostics();
    const std::vector<Json::Value> in = m_Fake->HubEvents("in");
    EXPECT_EQ(in[0]["text"].asString(), std::string(R"({"protocol":"json","version":1})") + kRs);
    const Json::Value join = HubRecord(in[1]["text"].asString());
    EXPECT_EQ(join["type"], 1) << in[1]["text"];
    EXPECT_EQ(join["invocationId"], "MeasureNow");
    EXPECT_EQ(join["target"], "Join");
    Json::Value ids(Json::arrayValue);
    ids.append("ws-1");
    ids.append(m_ProjectId);
    EXPECT_EQ(join["arguments"], ids);
    EXPECT_EQ(in[0]["conn"], in[1]["conn"]);
    // Reached at the database's server address.
    EXPECT_EQ(m_Fake->HubEvents("open").at(0)["path"].asString(), "/api/hubs/orvex");

    // Sent just after a transfer of the collector's own, so that the next is far off.
    const auto lastTransferAgoMs = [&] {
        const std::vector<LogLine> lines = ParseLog(DbLogText());
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->text == QLatin1String("DbThread : Saving data"))
                return it->time.msecsTo(QDateTime::currentDateTime());
        return qint64(kTransferSec * 1000);
    };
    if (lastTransferAgoMs() > 4000) {
        const int transfers = DbLogText().count(QStringLiteral("DbThread : Saving data"));
        ASSERT_TRUE(
            WaitUntil([&] { return DbLogText().count(QStringLiteral("DbThread : Saving data")) > transfers; },
                      (kTransferSec + 5) * 1000));
    }
    const int32_t cell = *m_CloudCells.begin();
    const std::string measureNow = R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[)" +
                                   std::to_string(cell) + "]}]}";
    m_Feed.system().ClearReceived();
    m_Fake->HubSend({measureNow + kRs});

    // The unit is asked for a reading, and the transfer follows the end of the processing.
    const QString ended = QStringLiteral("cloud:MeasureNow ended(1/1)");
    ASSERT_TRUE(WaitUntil([&] { return DbLogText().contains(ended); }, 15000)) << Diagnostics();
    EXPECT_TRUE(m_Feed.system().WaitForReceived("TAKE_DYN_READING", 1, 5000));
    std::vector<LogLine> lines;
    std::optional<size_t> end, transfer;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lines = ParseLog(DbLogText());
            end = FindLogLine(lines, ended);
            transfer =
                end ? FindLogLine(lines, QStringLiteral("DbThread : Saving data"), *end) : std::nullopt;
            return transfer.has_value();
        },
        15000))
        << Diagnostics();
    const std::optional<size_t> received =
        FindLogLine(lines, QStringLiteral("cloud:signalR In: ") + QString::fromStdString(measureNow));
    const std::optional<size_t> started = FindLogLine(lines, QStringLiteral("cloud:MeasureNow"));
    ASSERT_TRUE(received && started) << Diagnostics();
    EXPECT_LT(*received, *started);
    EXPECT_LT(*started, *end);
    const qint64 afterEnd = lines[*end].time.msecsTo(lines[*transfer].time);
    EXPECT_GE(afterEnd, 4900) << Diagnostics();
    EXPECT_LE(afterEnd, 6500) << Diagnostics();
    // Not the collector's own next transfer: that is a whole interval after the one before.
    std::optional<size_t> before;
    for (size_t i = 0; i < *started; ++i)
        if (lines[i].text == QLatin1String("DbThread : Saving data"))
            before = i;
    ASSERT_TRUE(before.has_value());
    EXPECT_LT(lines[*before].time.msecsTo(lines[*transfer].time), (kTransferSec - 5) * 1000) << Diagnostics();

    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000)) << Diagnostics();
    EXPECT_EQ(process->exitCode(), 0);
    // The database went with the orderly end: its hub link was joined, then its sending thread
    // ended and said so in the database log. The end request is written only by a thread that
    // waited on an empty queue; one still sending when asked leaves its loop without it.
    const QString log = DbLogText();
    EXPECT_TRUE(collectortest::InOrder(log, {QStringLiteral("DbThread : Exit thread"),
                                             QStringLiteral("Cloud : stopping thread"),
                                             QStringLiteral("Cloud : thread ended")}))
        << Diagnostics();
    if (log.contains(QStringLiteral("Cloud : thread end rq"))) {
        EXPECT_TRUE(collectortest::InOrder(log, {QStringLiteral("Cloud : stopping thread"),
                                                 QStringLiteral("Cloud : thread end rq"),
                                                 QStringLiteral("Cloud : thread ended")}))
            << Diagnostics();
    }
}

} // namespace
