// The upload queue of the collector on a real SQLite file against the fake workspace service:
// which values go, by which call, the queue limit, the sending thread's end, and a close of the
// database while elements wait.
#include "cloud/CloudLinkFixture.h"

#include "model/tree/MeasValueJson.h"

using namespace cloudtest;

namespace {

constexpr uint64_t kSecond = 10000000ull;
const uint64_t kStart = dbtest::LocalTicks(2024, 5, 1, 8, 0);

QStringList CloudLines(const LogSink& sink) {
    return sink.Lines().filter(QRegularExpression(QStringLiteral("^Cloud : ")));
}

std::vector<double> SentValues(const std::vector<Json::Value>& requests) {
    std::vector<double> values;
    for (const Json::Value& r : requests)
        for (const Json::Value& reading : r["data"])
            values.push_back(reading["data"]["value"].asDouble());
    return values;
}

} // namespace

// Stored through the database layer every 10 s, a cell with a 60 s interval sends every sixth
// value, each append as one request for the cell's node.
TEST_F(CloudLinkTest, TheDatabaseLayerQueuesEverySixthValueOfACellStoredEveryTenSeconds) {
    OpenLinked({"Fan"});
    ASSERT_FALSE(HasFailure());
    CDataCell* cell = cellOf.at("Fan");
    for (int i = 0; i < 36; ++i) {
        std::vector<MeasValue> values{ValueAt(kStart + uint64_t(i) * 10 * kSecond, i)};
        ASSERT_TRUE(db->AppendStatValues(cell, values));
    }
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() >= 6; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<Json::Value> requests = ReadingsRequests();
    EXPECT_EQ(SentValues(requests), (std::vector<double>{0, 6, 12, 18, 24, 30}));
    Json::Value expected;
    MakeValueReadingJson(expected, ValueAt(kStart, 0));
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0],
              ParseJson(R"({"treeNodeId": )" + std::to_string(nodeOf.at("Fan")) + R"(, "data": [)" +
                        Json::writeString(Json::StreamWriterBuilder(), expected) + "]}"));
    EXPECT_EQ(sink.Count(QStringLiteral("Cloud : starting thread")), 1);
    // The values themselves are all stored.
    std::vector<MeasValue> stored;
    ASSERT_TRUE(db->ReadAllStatValues(cell, stored));
    EXPECT_EQ(stored.size(), 36u);
}

// "DeleteDataVer" chooses the call; 0 sends nothing and says so for every element.
TEST_F(CloudLinkTest, TheDeleteDataVersionChoosesTheReadingsCall) {
    struct Case {
        int version;
        const char* suffix;
    };
    for (const Case& c :
         {Case{2, "/tree/nodes/readings/trim"}, Case{1, "/tree/nodes/readings"}, Case{0, nullptr}}) {
        SCOPED_TRACE(c.version);
        fake->Reset();
        sink.Clear();
        SetCloudUploadSettings({nullptr, [&c] { return c.version; }});
        OpenLinked({"Fan"});
        ASSERT_FALSE(HasFailure());
        for (int i = 0; i < 2; ++i)
            db->QueueCellValuesForCloud(cellOf.at("Fan"), {ValueAt(kStart + uint64_t(i) * 60 * kSecond, i)});
        if (c.suffix) {
            ASSERT_TRUE(WaitFor([&] { return ReadingsRequests(c.suffix).size() == 2; }));
            const std::string other = c.version == 1 ? "/tree/nodes/readings/trim" : "/tree/nodes/readings";
            EXPECT_TRUE(ReadingsRequests(other).empty());
            const Json::Value stored = fake->State()["readings"][std::to_string(nodeOf.at("Fan"))];
            EXPECT_EQ(stored.size(), 2u);
        } else {
            ASSERT_TRUE(
                WaitFor([&] { return sink.Count(QStringLiteral("Cloud : remove data ver? (0)")) == 2; }));
            EXPECT_TRUE(ReadingsRequests("/tree/nodes/readings/trim").empty());
            EXPECT_TRUE(ReadingsRequests("/tree/nodes/readings").empty());
        }
        db.reset();
    }
}

// Past "QueueMax" the queue keeps the oldest element of each cell, in their order, and those
// are what is sent.
TEST_F(CloudLinkTest, AnOverlongQueueKeepsTheOldestElementOfEachCell) {
    OpenLinked({"A", "B", "C"});
    ASSERT_FALSE(HasFailure());
    int queueMax = 1000;
    SetCloudUploadSettings({[&queueMax] { return queueMax; }, nullptr});
    // The thread takes the first element and waits for the service, the rest pile up.
    Delay("GET", "/api/users/me", 2.0);
    db->QueueCellValuesForCloud(cellOf.at("A"), {ValueAt(kStart, -1)});
    ASSERT_TRUE(WaitFor([&] { return db->GetCloudQueueLength() == 0; }));
    for (int i = 0; i < 50; ++i)
        for (const char* name : {"A", "B", "C"})
            db->QueueCellValuesForCloud(cellOf.at(name),
                                        {ValueAt(kStart + uint64_t(i + 1) * 60 * kSecond, i)});
    ASSERT_EQ(db->GetCloudQueueLength(), 150u);
    queueMax = 100;
    // A value within the interval of the last one queues nothing but still thins the queue.
    db->QueueCellValuesForCloud(cellOf.at("A"), {ValueAt(kStart + 50 * 60 * kSecond + kSecond, 99)});
    EXPECT_EQ(db->GetCloudQueueLength(), 3u);
    EXPECT_EQ(sink.Count(QStringLiteral("Cloud : !! cloudQueue size : 150 !! reducing it")), 1);
    EXPECT_EQ(sink.Count(QStringLiteral("Cloud : !! cloudQueue reduced to 3 ")), 1);
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() == 4; }));
    std::vector<std::pair<int32_t, double>> sent;
    for (const Json::Value& r : ReadingsRequests())
        sent.emplace_back(r["treeNodeId"].asInt(), r["data"][0]["data"]["value"].asDouble());
    EXPECT_EQ(sent,
              (std::vector<std::pair<int32_t, double>>{
                  {nodeOf.at("A"), -1}, {nodeOf.at("A"), 0}, {nodeOf.at("B"), 0}, {nodeOf.at("C"), 0}}));
}

// The difference to the last value queued counts without its sign: an older value at least
// the interval away goes too.
TEST_F(CloudLinkTest, ValuesGoWhenTheyAreAnIntervalAwayInEitherDirection) {
    OpenLinked({"Fan"});
    ASSERT_FALSE(HasFailure());
    std::vector<MeasValue> values;
    for (int seconds : {0, 30, -60, -30, 59, 60})
        values.push_back(ValueAt(kStart + uint64_t(int64_t(seconds) * int64_t(kSecond)), seconds));
    db->QueueCellValuesForCloud(cellOf.at("Fan"), values);
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() == 1; }));
    // 0 sent; 30 too near; -60 sent; -30 too near -60; 59 is 119 s from -60; 60 too near 59.
    EXPECT_EQ(SentValues(ReadingsRequests()), (std::vector<double>{0, -60, 59}));
}

// The thread waiting on an empty queue ends with the database object.
TEST_F(CloudLinkTest, DestroyingTheDatabaseEndsTheWaitingThread) {
    OpenLinked({"Fan"});
    ASSERT_FALSE(HasFailure());
    db->QueueCellValuesForCloud(cellOf.at("Fan"), {ValueAt(kStart, 1)});
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sink.Clear();
    db.reset();
    EXPECT_EQ(CloudLines(sink),
              (QStringList{QStringLiteral("Cloud : stopping thread"), QStringLiteral("Cloud : thread end rq"),
                           QStringLiteral("Cloud : thread ended")}));
}

// A worker restart closes the database under the queue and opens it again: the elements of
// the freed cells are dropped unsent, nothing touches freed memory (also run under
// AddressSanitizer), and the reopened cells' values go out again.
TEST_F(CloudLinkTest, AWorkerRestartDropsTheElementsOfTheFreedCells) {
    OpenLinked({"A", "B"});
    ASSERT_FALSE(HasFailure());
    const int32_t a = cellOf.at("A")->GetId();
    // The thread waits for the service with the first element while the rest pile up.
    Delay("GET", "/api/workspaces/ws-1/projects/" + projectId + "/tree/nodes/orvexmeas/" + std::to_string(a),
          1.5);
    db->QueueCellValuesForCloud(cellOf.at("A"), {ValueAt(kStart, 1)});
    ASSERT_TRUE(WaitFor([&] { return db->GetCloudQueueLength() == 0; }));
    for (int i = 0; i < 20; ++i)
        for (const char* name : {"A", "B"})
            db->QueueCellValuesForCloud(cellOf.at(name),
                                        {ValueAt(kStart + uint64_t(i + 1) * 60 * kSecond, i)});
    cellOf.clear();
    ASSERT_TRUE(db->CloseDatabase());
    ASSERT_TRUE(WaitFor([&] { return db->GetCloudQueueLength() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(ReadingsRequests().empty());

    int code = 1;
    ASSERT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
    CDataCell* reopened = db->FindCell(a);
    ASSERT_NE(reopened, nullptr);
    db->QueueCellValuesForCloud(reopened, {ValueAt(kStart + 100 * 60 * kSecond, 100)});
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() == 1; }));
    EXPECT_EQ(SentValues(ReadingsRequests()), std::vector<double>{100});
    db.reset();
    EXPECT_EQ(sink.Count(QStringLiteral("Cloud : thread ended")), 1);
}

// Units save on threads of their own while the sending thread posts: every value that passed
// its cell's interval arrives once, in its cell's order, as the reading the reading writer
// makes of the stored value (local time through the zone rules of its date, sensor error).
TEST_F(CloudLinkTest, ValuesQueuedFromSeveralThreadsArriveOnceInOrderAsTheirReadings) {
    testsupport::ScopedEnv tz("TZ", "Europe/Berlin");
    const std::vector<const char*> names{"A", "B", "C", "D"};
    OpenLinked(names);
    ASSERT_FALSE(HasFailure());
    constexpr int Calls = 25;
    // Winter and summer starts; each call holds two values a minute apart.
    const uint64_t starts[] = {dbtest::LocalTicks(2024, 1, 15, 9, 0), kStart};
    std::map<std::string, std::vector<MeasValue>> queued;
    for (size_t t = 0; t < names.size(); ++t)
        for (int i = 0; i < 2 * Calls; ++i) {
            MeasValue m = ValueAt(starts[t % 2] + uint64_t(i) * 60 * kSecond, double(t * 1000 + i));
            SetMeasValueSensorError(m, i % 3 == 0);
            queued[names[t]].push_back(m);
        }
    std::vector<std::thread> savers;
    for (const char* name : names)
        savers.emplace_back([&, name] {
            const std::vector<MeasValue>& mine = queued.at(name);
            for (int i = 0; i < Calls; ++i)
                db->QueueCellValuesForCloud(cellOf.at(name), {mine[2 * i], mine[2 * i + 1]});
        });
    for (std::thread& saver : savers)
        saver.join();
    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() >= names.size() * Calls; }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::map<int32_t, std::string> nameOfNode;
    for (const auto& [name, node] : nodeOf)
        nameOfNode[node] = name;
    std::map<std::string, Json::Value> arrived;
    for (const Json::Value& request : ReadingsRequests()) {
        ASSERT_EQ(request["data"].size(), 2u);
        for (const Json::Value& reading : request["data"])
            arrived[nameOfNode.at(request["treeNodeId"].asInt())].append(reading);
    }
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Json::Value expected(Json::arrayValue);
        for (const MeasValue& value : queued.at(name)) {
            Json::Value reading;
            MakeValueReadingJson(reading, value);
            expected.append(reading);
        }
        EXPECT_EQ(arrived[name], expected);
    }
    EXPECT_EQ(arrived["A"][0]["createdAtUtc"].asString(), "2024-01-15T08:00:00.000Z");
    EXPECT_EQ(arrived["A"][0]["qualityReason"].asString(), "icperror");
    EXPECT_EQ(arrived["B"][1]["createdAtUtc"].asString(), "2024-05-01T06:01:00.000Z");
    EXPECT_EQ(arrived["B"][1]["qualityReason"].asString(), "none");
    EXPECT_EQ(sink.Count(QStringLiteral("Cloud : starting thread")), 1);
}

// The main program sends by its synchronisation: its appends queue nothing and start no thread.
TEST_F(CloudLinkTest, WithoutTheCollectorFlagNothingIsQueued) {
    OpenLinked({"Fan"});
    ASSERT_FALSE(HasFailure());
    SetRunningInCollector(false);
    std::vector<MeasValue> values{ValueAt(kStart, 1), ValueAt(kStart + 120 * kSecond, 2)};
    ASSERT_TRUE(db->AppendStatValues(cellOf.at("Fan"), values));
    EXPECT_FALSE(db->IsWorkerRunning());
    EXPECT_EQ(db->GetCloudQueueLength(), 0u);
    EXPECT_TRUE(db->CellTimes().empty());
    db.reset();
    EXPECT_TRUE(CloudLines(sink).isEmpty());
    EXPECT_TRUE(ReadingsRequests().empty());
}

// The project of the database is the one of exactly its name, looked up once per client.
TEST_F(CloudTest, TheProjectIsTheOneOfExactlyTheDatabasesNameLookedUpOncePerClient) {
    using Workspace = CTirmonClient::Workspace;
    // No project at all: said once.
    EXPECT_EQ(client.GetProject(), nullptr);
    EXPECT_EQ(client.GetProject(), nullptr);
    EXPECT_EQ(client.CountLines("Cloud : database Plant was not found"), 1);

    fake->Reset();
    TestClient maker;
    maker.server = fake->Api();
    Workspace workspace(&maker, ParseJson(R"({"id": "ws-1"})"));
    std::unique_ptr<Workspace::Project> made;
    for (const char* name : {"plant", "Plant X"})
        ASSERT_TRUE(workspace.CreateProject(name, "", "", made));
    TestClient first;
    first.server = fake->Api();
    EXPECT_EQ(first.GetProject(), nullptr);
    EXPECT_EQ(first.CountLines("Cloud : database"), 0); // the workspace has other projects
    ASSERT_TRUE(workspace.CreateProject("Plant", "", "", made));
    fake->ClearLog();
    EXPECT_EQ(first.GetProject(), nullptr); // the kept answer, no request
    EXPECT_EQ(fake->Log().size(), 0u);
    TestClient second;
    second.server = fake->Api();
    ASSERT_NE(second.GetProject(), nullptr);
    EXPECT_EQ(second.GetProject()->GetId(), made->GetId());
    ASSERT_NE(second.GetWorkspace(), nullptr);
    EXPECT_EQ(second.GetWorkspace()->GetId(), "ws-1");
}

// The readings calls report a failed call; the PUT names its address in the detail log.
TEST_F(CloudTest, TheReadingsCallsAndThePutLogTheirLines) {
    using Workspace = CTirmonClient::Workspace;
    Workspace workspace(&client, ParseJson(R"({"id": "ws-1"})"));
    std::unique_ptr<Workspace::Project> project;
    ASSERT_TRUE(workspace.CreateProject("Plant", "", "", project));
    Json::Value answer;
    ASSERT_TRUE(project->CreateNode("Fan", "measurement", 7, 0, nullptr, answer));
    Workspace::Project::CMeasItem item(project.get(), nullptr, answer["data"]);
    Workspace::Project::CMeasItem missing(project.get(), nullptr, ParseJson(R"({"id": 999999})"));
    const Json::Value readings =
        ParseJson(R"([{"createdAtUtc": "2024-05-01T08:00:00.000Z", "data": {"value": 1}}])");
    EXPECT_TRUE(item.AppendReadings(readings));
    EXPECT_TRUE(client.CountLines("appendData {") == 1);
    EXPECT_FALSE(missing.AppendReadingsTrim(readings));
    EXPECT_TRUE(client.HasLine("appendData err"));
    ASSERT_TRUE(client.Put(item.GetNodeUrl(), ParseJson(R"({"name": "Fan"})"), answer));
    EXPECT_TRUE(client.HasLine("PUT:" + item.GetNodeUrl()));
}
