#pragma once

// A real SQLite database linked to the fake workspace service, as the collector runs it: the
// collector flag set, the cloud settings stored in the database, a project of the database's
// name with a measurement node for each cloud cell, and the database log kept.
#include "cloud/FakeWorkspace.h"
#include "database/JsonTestSupport.h"

#include "core/ProgramKind.h"
#include "database/DbInfoXml.h"
#include "database/IDbError.h"
#include "database/cloud/CloudUpload.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace cloudtest {

// The database log: every line without its local-time prefix.
class LogSink : public IDbError {
public:
    void OutputText(const QString& text) override {
        static const QRegularExpression prefix(
            QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
        std::lock_guard lock(m_Lock);
        m_Lines << QString(text).remove(prefix);
    }
    QStringList Lines() const {
        std::lock_guard lock(m_Lock);
        return m_Lines;
    }
    int Count(const QString& line) const { return int(Lines().count(line)); }
    void Clear() {
        std::lock_guard lock(m_Lock);
        m_Lines.clear();
    }

private:
    mutable std::mutex m_Lock;
    QStringList m_Lines;
};

// Waits up to the time for the condition, looking every 20 ms.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A single value at a local time.
inline MeasValue ValueAt(uint64_t localTicks, double value) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    m.time = localTicks;
    SetMeasValueMain(m, value);
    return m;
}

// The database of the collector whose measure-now requests the test sees.
class LinkedDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // --- worker stop ---
    // As the back-ends do: the worker never runs against a half-destroyed object.
    ~LinkedDb() override { StopCloudWorker(); }
    // --- end worker stop ---
    // The request is published after onRequest ran, so a test that sees it also sees what
    // onRequest did.
    void ProcessMeasureNowRequests(const std::vector<int32_t>& cellIds) override {
        if (onRequest)
            onRequest();
        {
            std::lock_guard lock(requestLock);
            requests.push_back(cellIds);
        }
        DB_SQLite::ProcessMeasureNowRequests(cellIds);
    }
    std::vector<std::vector<int32_t>> Requests() {
        std::lock_guard lock(requestLock);
        return requests;
    }
    using I_Db::IsRetryDue;
    std::map<int32_t, CloudSendRecord> CellTimes() {
        std::lock_guard lock(m_CellTimesLock);
        return m_CellTimes;
    }

    std::mutex requestLock;
    std::vector<std::vector<int32_t>> requests;
    // Runs on the link thread with each request.
    std::function<void()> onRequest;
};

class CloudLinkTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        if (IsSkipped())
            return;
        SetRunningInCollector(true);
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
    }
    void TearDown() override {
        db.reset();
        SetCloudUploadSettings({});
        SetRunningInCollector(false);
        CloudTest::TearDown();
    }

    // Opens the file as the collector does and gives it the cloud settings and cells of the
    // names (cloud switch 2, send interval 60 s), each with its measurement node in the project.
    void OpenLinked(const std::vector<const char*>& cells, bool withProject = true,
                    const char* server = nullptr) {
        db.reset();
        db = std::make_unique<LinkedDb>(QStringLiteral("Plant"), &sink);
        db->SetFilePath(m_Path);
        int code = 1;
        ASSERT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
        XmlDbInfoParams* params = db->GetInfoParams();
        params->Cloud->Enabled = 1;
        params->Cloud->Srvr = QString::fromStdString(server ? std::string(server) : fake->Api());
        params->Cloud->Usr = QStringLiteral("inspector");
        params->Cloud->Pwd = QStringLiteral("s3cret-Pw");
        params->Cloud->LogLvl = 0;
        ASSERT_EQ(db->SaveInfoParams(params), 1);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        for (const char* name : cells) {
            CDataCell* cell = CreateNewDataCell(1, db.get(), root);
            cell->SetName(QString::fromUtf8(name));
            cell->SetCloudExport(2);
            cell->GetParams()->Regulator->saveIntervalSec = 60;
            root->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell));
            cellOf[name] = cell;
        }
        if (withProject)
            MakeProject("Plant", cells);
    }
    // A project of the name with a measurement node for each of the cells; the node ids by name.
    void MakeProject(const std::string& name, const std::vector<const char*>& cells = {}) {
        Workspace workspace(&client, ParseJson(R"({"id": "ws-1"})"));
        std::unique_ptr<Workspace::Project> project;
        ASSERT_TRUE(workspace.CreateProject(name, "", "", project));
        projectId = project->GetId();
        for (const char* cell : cells) {
            Json::Value answer;
            ASSERT_TRUE(
                project->CreateNode(cell, "measurement", cellOf.at(cell)->GetId(), 0, nullptr, answer));
            nodeOf[cell] = answer["data"]["id"].asInt();
        }
    }
    // The readings requests the service received, in order.
    std::vector<Json::Value> ReadingsRequests(const std::string& suffix = "/tree/nodes/readings/trim") {
        std::vector<Json::Value> out;
        const std::string path = "/api/workspaces/ws-1/projects/" + projectId + suffix;
        for (const Json::Value& e : fake->Log())
            if (e["method"].asString() == "POST" && e["path"].asString() == path)
                out.push_back(ParseJson(e["body"].asString()));
        return out;
    }
    // A scripted pause of the service before it answers the path normally.
    void Delay(const std::string& method, const std::string& path, double seconds) {
        Json::Value s(Json::objectValue);
        s["method"] = method;
        s["path"] = path;
        s["delay"] = seconds;
        fake->Control("POST", "script", Json::writeString(Json::StreamWriterBuilder(), s));
    }

    using Workspace = CTirmonClient::Workspace;
    testsupport::TempFolder m_Dir;
    QString m_Path;
    LogSink sink;
    std::unique_ptr<LinkedDb> db;
    std::map<std::string, CDataCell*> cellOf;
    std::map<std::string, int32_t> nodeOf;
    std::string projectId;
};

} // namespace cloudtest
