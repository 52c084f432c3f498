// The cloud hub link of a real database against the fake service's hub over its TLS: the
// handshake and the join, the measure-now requests and their bad forms, pings, the reconnect,
// the exit and the hub addresses.
#include "cloud/CloudLinkFixture.h"

#include "database/cloud/CloudHub.h"

#include <system_error>

using namespace cloudtest;

namespace {

constexpr char kRs = '\x1e';

std::string Record(const std::string& json) {
    return json + kRs;
}

// A cached client whose server address the test may change once the project is known.
class HubClient : public CTirmonCachedClient {
public:
    ~HubClient() override { StopCloudHub(); }
    void LogMessage(const QString& text) override {
        std::lock_guard lock(m_Lock);
        lines << text;
    }
    int GetLogLevel() override { return 0; }
    bool IsEnabled() override { return true; }
    std::string GetServer() override {
        std::lock_guard lock(m_Lock);
        return server;
    }
    std::string GetUser() override { return "inspector"; }
    std::string GetCredential() override { return "s3cret-Pw"; }
    std::string GetDatabaseName() override { return "Plant"; }
    void ProcessMeasureNowRequests(const std::vector<int32_t>&) override {}
    void SetServer(const std::string& text) {
        std::lock_guard lock(m_Lock);
        server = text;
    }
    int Count(const QString& line) {
        std::lock_guard lock(m_Lock);
        return int(lines.count(line));
    }

    std::mutex m_Lock;
    std::string server;
    QStringList lines;
};

class CloudHubTest : public CloudLinkTest {
protected:
    void SetUp() override {
        CloudLinkTest::SetUp();
        if (IsSkipped())
            return;
        OpenLinked({"Fan"});
    }
    void Hub(const std::string& json) { fake->Control("POST", "hub", json); }
    void Push(const std::vector<std::string>& frames) {
        Json::Value body(Json::objectValue);
        body["frames"] = Json::Value(Json::arrayValue);
        for (const std::string& f : frames)
            body["frames"].append(f);
        fake->Control("POST", "hubsend", Json::writeString(Json::StreamWriterBuilder(), body));
    }
    // The hub's events of the kind ("open", "in", "close").
    std::vector<Json::Value> HubEvents(const std::string& kind) {
        std::vector<Json::Value> out;
        for (const Json::Value& e : ParseJson(fake->Control("GET", "hublog")))
            if (e["event"].asString() == kind)
                out.push_back(e);
        return out;
    }
    int Lines(const char* text) { return sink.Count(QStringLiteral("cloud:") + QString::fromUtf8(text)); }
    bool Joined() {
        return WaitFor([&] { return db->GetCloudHubState() == CCloudHub::Joined; });
    }
};

} // namespace

TEST(CloudHubAddress, TheSchemeIsMappedAndTheHubPathAppended) {
    struct Case {
        const char* server;
        const char* hub;
    };
    for (const Case& c :
         {Case{"https://cloud.example:8443/api", "wss://cloud.example:8443/api/hubs/orvex"},
          Case{"http://cloud.example/api", "ws://cloud.example/api/hubs/orvex"},
          Case{"ftp://cloud.example", "ftp://cloud.example/hubs/orvex"},
          Case{"HTTPS://cloud.example", "HTTPS://cloud.example/hubs/orvex"}, Case{"", "/hubs/orvex"}})
        EXPECT_EQ(MakeCloudHubAddress(c.server), c.hub) << c.server;
}

// The handshake, then the join with the workspace and project ids as texts, then the
// completion; the link logs its start.
TEST_F(CloudHubTest, TheHandshakeIsFollowedByTheJoinOfWorkspaceAndProject) {
    ASSERT_FALSE(HasFailure());
    db->StartCloudHub();
    ASSERT_TRUE(Joined());
    const std::vector<Json::Value> in = HubEvents("in");
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0]["text"].asString(), Record(R"({"protocol":"json","version":1})"));
    const std::string join = in[1]["text"].asString();
    ASSERT_EQ(join.back(), kRs);
    EXPECT_EQ(ParseJson(join.substr(0, join.size() - 1)),
              ParseJson(R"({"type":1,"invocationId":"MeasureNow","target":"Join","arguments":["ws-1",")" +
                        projectId + "\"]}"));
    EXPECT_EQ(HubEvents("open").at(0)["path"].asString(), "/api/hubs/orvex");
    EXPECT_EQ(Lines("signalR init"), 1);
    EXPECT_EQ(
        Lines(("signalR path:wss://127.0.0.1:" + std::to_string(fake->Port()) + "/api/hubs/orvex").c_str()),
        1);
    db->StopCloudHub();
    EXPECT_FALSE(db->IsCloudHubRunning());
    EXPECT_EQ(Lines("signalR exit"), 1);
}

// A measure-now invocation reaches the measure-now processing with its ids, and the transfer
// it asks for is due about 5 s later. The link thread cannot join itself.
TEST_F(CloudHubTest, AMeasureNowInvocationRequestsItsCells) {
    ASSERT_FALSE(HasFailure());
    std::error_code selfJoin;
    db->onRequest = [&] {
        try {
            db->StopCloudHub();
        } catch (const std::system_error& e) {
            selfJoin = e.code();
        }
    };
    db->StartCloudHub();
    ASSERT_TRUE(Joined());
    // Taken before the invocation is sent, so the transfer cannot be due earlier than 5 s after
    // it however late this thread looks; the upper bound only tells 5 s from a much longer wait.
    const auto sent = std::chrono::steady_clock::now();
    Push({Record(R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[12,13]}]})")});
    ASSERT_TRUE(WaitFor([&] { return !db->Requests().empty(); }));
    EXPECT_EQ(db->Requests(), (std::vector<std::vector<int32_t>>{{12, 13}}));
    EXPECT_EQ(selfJoin, std::make_error_code(std::errc::resource_deadlock_would_occur));
    ASSERT_TRUE(WaitFor([&] { return db->IsRetryDue(); }, 30000));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent)
            .count();
    EXPECT_GE(ms, 4990); // both clocks are read in whole milliseconds
    EXPECT_LE(ms, 20000);
    EXPECT_TRUE(db->IsCloudHubRunning()); // the failed self-join left the link running
}

// Forms the link does not take are logged and leave the connection up; records split at 0x1E
// wherever they fall in the frames.
TEST_F(CloudHubTest, BadFormsAreLoggedAndTheLinkStays) {
    ASSERT_FALSE(HasFailure());
    db->StartCloudHub();
    ASSERT_TRUE(Joined());
    const char* orvexIds = "signalR measurenow orvexIds are not a valid array?";
    const char* arguments = "signalR measurenow not arguments are not a valid array?";
    struct Case {
        const char* message;
        const char* line;
    };
    const std::vector<Case> cases{
        {R"({"type":1,"target":"MeasureNow","arguments":[{"ids":[12]}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":["12"]}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[1.5]}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[12.0]}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[4294967296]}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":12}]})", orvexIds},
        {R"({"type":1,"target":"MeasureNow","arguments":[]})", arguments},
        {R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[1]},{"orvexMeasureIds":[2]}]})",
         arguments},
        {R"({"type":1,"target":"MeasureNow"})", arguments},
        {R"({"target":"MeasureNow","arguments":[{"orvexMeasureIds":[1]}]})", "signalR type err ??"},
        {"not json", "signalR Err parsing input"},
    };
    std::string frame;
    for (const Case& c : cases)
        frame += Record(c.message);
    // One frame with every record, one record split over two frames, and another target.
    Push({frame, R"({"type":1,"target":"Measure)", Record(R"(Now2","arguments":[]})")});
    ASSERT_TRUE(WaitFor(
        [&] { return Lines(R"(signalR In: {"type":1,"target":"MeasureNow2","arguments":[]})") == 1; }));
    EXPECT_EQ(Lines(orvexIds), 6);
    EXPECT_EQ(Lines(arguments), 3);
    EXPECT_EQ(Lines("signalR type err ??"), 2); // the one without a type and the text that is no JSON
    EXPECT_EQ(Lines("signalR Err parsing input"), 1);
    EXPECT_TRUE(db->Requests().empty());
    EXPECT_EQ(db->GetCloudHubState(), CCloudHub::Joined);
    EXPECT_EQ(HubEvents("open").size(), 1u);
}

// A message nested deeper than the JSON reader allows is one that does not parse: the link stays
// and takes the next one.
TEST_F(CloudHubTest, AMessageNestedTooDeepIsLoggedAndTheLinkStays) {
    ASSERT_FALSE(HasFailure());
    db->StartCloudHub();
    ASSERT_TRUE(Joined());
    Push({Record(std::string(1001, '[') + std::string(1001, ']')),
          Record(R"({"type":1,"target":"MeasureNow","arguments":[{"orvexMeasureIds":[7]}]})")});
    ASSERT_TRUE(WaitFor([&] { return !db->Requests().empty(); }));
    EXPECT_EQ(db->Requests(), (std::vector<std::vector<int32_t>>{{7}}));
    EXPECT_EQ(Lines("signalR Err parsing input"), 1);
    EXPECT_EQ(db->GetCloudHubState(), CCloudHub::Joined);
    EXPECT_EQ(HubEvents("open").size(), 1u);
}

// Pings before the handshake reply, before the join's completion and after it change nothing.
TEST_F(CloudHubTest, PingsAreIgnoredInEveryState) {
    ASSERT_FALSE(HasFailure());
    const std::string ping = Record(R"({"type":6})");
    Json::Value script(Json::objectValue);
    script["handshake"].append(ping);
    script["handshake"].append(Record("{}"));
    script["join"].append(ping + Record(R"({"type":3,"invocationId":"MeasureNow","result":null})"));
    script["after"].append(ping);
    Json::Value hub(Json::objectValue);
    hub["scripts"].append(script);
    Hub(Json::writeString(Json::StreamWriterBuilder(), hub));
    db->StartCloudHub();
    ASSERT_TRUE(Joined());
    ASSERT_TRUE(WaitFor([&] { return Lines(R"(signalR In: {"type":6})") == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(HubEvents("in").size(), 2u); // the handshake and one join
    EXPECT_EQ(HubEvents("open").size(), 1u);
    EXPECT_EQ(Lines("signalR join dont contain valid type?"), 0);
    EXPECT_EQ(Lines("signalR type err ??"), 0);
    EXPECT_EQ(db->GetCloudHubState(), CCloudHub::Joined);
}

// A join answered by a close (type 7) drops the connection; the next joins 5 s later.
TEST_F(CloudHubTest, AJoinAnsweredByACloseJoinsAgainFiveSecondsLater) {
    ASSERT_FALSE(HasFailure());
    Json::Value hub(Json::objectValue);
    hub["scripts"][0]["join"].append(Record(R"({"type":7,"error":"later"})"));
    hub["scripts"][1] = Json::Value(Json::objectValue);
    Hub(Json::writeString(Json::StreamWriterBuilder(), hub));
    db->StartCloudHub();
    ASSERT_TRUE(WaitFor([&] { return HubEvents("open").size() == 2; }, 10000));
    ASSERT_TRUE(Joined());
    const std::vector<Json::Value> in = HubEvents("in");
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[3]["text"], in[1]["text"]); // the same join again
    const double pause = HubEvents("open")[1]["t"].asDouble() - in[1]["t"].asDouble();
    EXPECT_GE(pause, 4.9);
    EXPECT_LE(pause, 6.5);
    EXPECT_EQ(Lines("signalR join dont contain valid type?"), 1);
}

// A hub that accepts the upgrade request and never answers it: the exit flag ends the
// connection attempt and the thread within about 100 ms, and the stop joins it.
TEST_F(CloudHubTest, TheExitEndsAConnectionAttemptThatIsNeverAnswered) {
    ASSERT_FALSE(HasFailure());
    Hub(R"({"mode": "silent"})");
    db->StartCloudHub();
    ASSERT_TRUE(WaitFor([&] { return HubEvents("open").size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(db->GetCloudHubState(), CCloudHub::NotConnected);
    const auto start = std::chrono::steady_clock::now();
    db->StopCloudHub();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LE(ms, 150);
    EXPECT_FALSE(db->IsCloudHubRunning());
    EXPECT_EQ(Lines("signalR exit"), 1);
    // The link lives once per database object.
    db->StartCloudHub();
    EXPECT_FALSE(db->IsCloudHubRunning());
}

// The hub is reached only over verified TLS at the host of the REST calls: "ws://", other
// schemes, a redirect, a certificate of another authority and one of another host name fail
// at connect and are tried again 5 s later.
TEST_F(CloudTest, AHubAddressThatIsNotSecureOrRedirectsFailsAtConnect) {
    using Workspace = CTirmonClient::Workspace;
    struct Case {
        std::string scheme;
        bool redirect;
        bool otherCa;
        int code;
        std::string host = "127.0.0.1"; // the certificate's only name
    };
    struct RestoreDelay {
        ~RestoreDelay() { CCloudHub::SetReconnectDelayMs(5000); }
    } restore;
    int index = 0;
    for (const Case& c : {Case{"http://", false, false, CloudHubResult::UnsupportedProtocol},
                          Case{"ftp://", false, false, CloudHubResult::UnsupportedProtocol},
                          Case{"https://", true, false, CloudHubResult::CannotConnect},
                          Case{"https://", false, true, CloudHubResult::PeerNotVerified},
                          Case{"https://", false, false, CloudHubResult::PeerNotVerified, "localhost"}}) {
        SCOPED_TRACE(c.scheme + c.host);
        // The first case waits the real pause before the next try, the others a short one.
        const int delay = index++ == 0 ? 5000 : 500;
        CCloudHub::SetReconnectDelayMs(delay);
        fake->Reset();
        if (c.redirect)
            fake->Control("POST", "hub", R"({"mode": "redirect"})");
        Workspace workspace(&client, ParseJson(R"({"id": "ws-1"})"));
        std::unique_ptr<Workspace::Project> project;
        ASSERT_TRUE(workspace.CreateProject("Plant", "", "", project));
        HubClient hub;
        hub.SetServer(fake->Api());
        ASSERT_NE(hub.GetProject(), nullptr); // kept: the link asks no more
        hub.SetServer(c.scheme + c.host + ":" + std::to_string(fake->Port()) + "/api");
        if (c.otherCa) {
            TirmonTransferSettings settings;
            settings.caFile = fake->OtherCaFile();
            SetTirmonTransferSettings(settings);
        }
        hub.StartCloudHub();
        const QString line = QStringLiteral("signalR err connect %1, 0").arg(c.code);
        ASSERT_TRUE(WaitFor([&] { return hub.Count(line) == 1; }));
        const auto first = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] { return hub.Count(line) == 2; }, delay + 3000));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first)
                .count();
        EXPECT_GE(ms, delay - 100);
        EXPECT_EQ(hub.GetCloudHubState(), CCloudHub::NotConnected);
        hub.StopCloudHub();
        TirmonTransferSettings settings;
        settings.caFile = fake->CaFile();
        SetTirmonTransferSettings(settings);
    }
}
