/*
 * Drives UaClient against a running test server and compares what the client reports with the
 * events the server recorded. Each fixture test starts its own server from a JSON configuration,
 * connects a client built from Config, and then reads, browses, subscribes or loses the
 * connection. The tests wait for a server event before they look at its fields or count, as it may
 * come later than the client's own reply. Where a subscription or a renewal is under test, RunOnce
 * is called between requests to let the client work. The last test needs no test server and uses a
 * bare listening socket.
 */
#include "online/opcua/ua/UaClient.h"
#include "online/opcua/UaTestServer.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

using namespace ua;

namespace {

// The address space most client cases share.
QJsonObject BaseConfig() {
    // The Bad node exists but carries a status code, which the read test expects back as
    // BadNodeIdUnknown. The name with a non-ASCII letter checks that identifiers travel as UTF-8.
    QJsonArray nodes{
        UaFolderNode("ns=2;s=Rack1", "Rack1"),
        UaVariableNode("ns=2;s=Rack1.Temp", "Temp", "Double", 21.5, "ns=2;s=Rack1"),
        UaVariableNode("ns=2;i=1001", "Counter", "Int32", 42),
        UaVariableNode("ns=2;s=Čerpadlo", "Čerpadlo", "Double", 7.25),
        UaVariableNode("ns=2;s=Bad", "Bad", "Double", 1.0, {}, "0x80340000"),
        UaFolderNode("ns=2;s=Many", "Many"),
    };
    // The children C0 to C24 hold their own index as value. Their number and maxReferencesPerNode
    // below belong together: the browse test counts the responses they lead to.
    for (int i = 0; i < 25; ++i) {
        const QByteArray id = "ns=2;s=Many.C" + QByteArray::number(i);
        nodes.append(UaVariableNode(id.constData(), ("C" + QByteArray::number(i)).constData(), "Double", i,
                                    "ns=2;s=Many"));
    }
    return QJsonObject{
        {"nodes", nodes},
        {"users", QJsonArray{QJsonObject{{"user", "operator"}, {"password", "s3cret"}},
                             QJsonObject{{"user", "Jiří"}, {"password", "heslo-žluťoučký"}}}},
        {"maxReferencesPerNode", 4},
    };
}

// Gives each test a temporary folder, a log shared by its clients and helpers to start servers.
// The folder goes away with the fixture, after the servers and clients that the tests hold as
// locals.
class UaClientAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        ASSERT_TRUE(m_dir.isValid());
    }
    // Returns the server even when it did not start, because ASSERT cannot be used in a function
    // that returns a value. Callers therefore assert Started() again before they use it. The
    // counter gives each server its own folder: 0 for the first, 1 for the next.
    std::unique_ptr<UaTestServer> Start(const QJsonObject& config) {
        auto server =
            std::make_unique<UaTestServer>(m_dir.path() + "/" + QString::number(m_servers++), config);
        EXPECT_TRUE(server->Started()) << server->Error().toStdString();
        return server;
    }
    ClientConfig Config() {
        ClientConfig c;
        c.timeoutMs = 3000;
        c.name = "UA test unit";
        // The callback captures the fixture, so a client made from this configuration must not
        // outlive it.
        c.log = [this](const QString& line) {
            std::lock_guard<std::mutex> guard(m_logLock);
            m_log.push_back(line);
        };
        return c;
    }
    // Returns a copy taken under the lock, so the caller can go through it while a client adds
    // more lines.
    QStringList Log() {
        std::lock_guard<std::mutex> guard(m_logLock);
        return m_log;
    }
    QTemporaryDir m_dir;
    int m_servers = 0;
    // Guards m_log, which the log callback writes and Log() reads.
    std::mutex m_logLock;
    QStringList m_log;
};

} // namespace

TEST_F(UaClientAlone, AnonymousNoneSessionReadsAndBrowses) {
    auto server = Start(BaseConfig());
    ASSERT_TRUE(server->Started());
    {
        // The inner scope ends the client's life while the server still runs, so that the closing
        // of the session can be seen after it.
        UaClient client(Config());
        ASSERT_EQ(client.Connect(server->Url()), status::Good);
        EXPECT_EQ(client.GetChannelState(), ChannelState::Open);
        EXPECT_EQ(client.GetSessionState(), SessionState::Activated);
        EXPECT_EQ(client.GetConnectStatus(), status::Good);
        ASSERT_TRUE(server->WaitFor("sessionActivated", 3000));
        EXPECT_EQ(server->Events("sessionActivated").front()["token"].toString(), "AnonymousIdentityToken");
        EXPECT_EQ(server->Events("channelOpened").front()["policy"].toString(), "None");

        // Values, a bad status carried, a UTF-8 string identifier and an unknown node.
        std::vector<DataValue> results;
        // The call as a whole is Good although two nodes fail: each result has its own status, in
        // the order of the request.
        ASSERT_EQ(client.Read({{NodeId::String(2, "Rack1.Temp")},
                               {NodeId::Numeric(2, 1001)},
                               {NodeId::String(2, "Čerpadlo")},
                               {NodeId::String(2, "Bad")},
                               {NodeId::String(2, "Missing")}},
                              results),
                  status::Good);
        ASSERT_EQ(results.size(), 5u);
        double v = 0;
        ASSERT_TRUE(results[0].value.ToDouble(0, v));
        EXPECT_EQ(v, 21.5);
        EXPECT_EQ(results[1].value.type, Type::Int32);
        ASSERT_TRUE(results[1].value.ToDouble(0, v));
        EXPECT_EQ(v, 42);
        ASSERT_TRUE(results[2].value.ToDouble(0, v));
        EXPECT_EQ(v, 7.25);
        // The node with a bad status and the node that does not exist end in the same code; for
        // the missing one the test also demands that no value is present.
        EXPECT_EQ(results[3].status, status::BadNodeIdUnknown);
        EXPECT_EQ(results[4].status, status::BadNodeIdUnknown);
        EXPECT_FALSE(results[4].hasValue);

        Variant one;
        EXPECT_EQ(client.ReadValue(NodeId::String(2, "Rack1.Temp"), one), status::Good);
        EXPECT_TRUE(one.IsScalar());

        // 25 children with at most 4 references a response: all of them through BrowseNext.
        server->ClearEvents();
        std::vector<ReferenceDescription> refs;
        BrowseDescription many;
        many.nodeId = NodeId::String(2, "Many");
        ASSERT_EQ(client.BrowseAll(many, 0, refs), status::Good);
        // Counting by node class keeps a reference to another kind of node from upsetting the
        // total.
        int variables = 0;
        for (const ReferenceDescription& r : refs)
            variables += r.nodeClass == nodeclass::Variable;
        EXPECT_EQ(variables, 25);
        // The first response brings 4 of the 25 references. Five BrowseNext calls bring 20 more,
        // which makes 24, and a sixth brings the last one.
        EXPECT_TRUE(server->WaitForCount("browseNext", 6, 3000));
        EXPECT_EQ(server->Count("browse"), 1);
        EXPECT_GE(server->Count("browseNext"), 6);

        // A bad browse result fails the browse.
        BrowseDescription unknown;
        unknown.nodeId = NodeId::String(2, "NoSuchFolder");
        // refs still holds the children from the browse before, so finding it empty shows that a
        // failed browse clears the old result.
        EXPECT_EQ(client.BrowseAll(unknown, 0, refs), status::BadNodeIdUnknown);
        EXPECT_TRUE(refs.empty());
        EXPECT_TRUE(client.IsActivated());
    }
    // Deleting the client closes the session.
    EXPECT_TRUE(server->WaitFor("sessionClosed", 3000));
}

TEST_F(UaClientAlone, UserNameLogins) {
    QJsonObject config = BaseConfig();
    // The server offers unsecured and secured endpoints side by side, and "also" adds a token
    // policy that leaves the password in clear. The client thus has a choice, which the encryption
    // check below looks at.
    config["securityPolicies"] = QJsonArray{"None", "Basic256Sha256"};
    config["securityModes"] = QJsonArray{"None", "Sign", "SignAndEncrypt"};
    config["unsecurePassword"] = "also";
    auto server = Start(config);
    ASSERT_TRUE(server->Started());
    struct Case {
        const char* name;
        QByteArray user, password;
        StatusCode result;
    };
    const Case cases[] = {
        {"right password", "operator", "s3cret", status::Good},
        {"non-ASCII user name and password", "Jiří", "heslo-žluťoučký", status::Good},
        {"wrong password", "operator", "wrong", 0x801F0000}, // BadUserAccessDenied
        {"empty user name", "", "", 0x80200000},             // BadIdentityTokenInvalid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server serves all the cases, so without this front() would return the event of an
        // earlier login.
        server->ClearEvents();
        UaClient client(Config());
        const StatusCode s = client.ConnectUsername(server->Url(), c.user, c.password);
        EXPECT_EQ(s, c.result) << std::hex << s;
        // The token goes to the server in every case, an empty user name too.
        ASSERT_TRUE(server->WaitFor("activateSession", 3000));
        EXPECT_EQ(server->Events("activateSession").front()["token"].toString(), "UserNameIdentityToken");
        if (c.result == status::Good) {
            ASSERT_EQ(s, status::Good) << std::hex << s;
            ASSERT_TRUE(server->WaitFor("sessionActivated", 3000));
            const QJsonObject e = server->Events("sessionActivated").front();
            EXPECT_EQ(e["token"].toString(), "UserNameIdentityToken");
            // The case holds UTF-8 bytes, so the name must be decoded as UTF-8 before it is
            // compared with the server's text.
            EXPECT_EQ(e["user"].toString(), QString::fromUtf8(c.user));
            // The server offers the token policy in clear too: the encrypting one is chosen.
            EXPECT_EQ(e["encryption"].toString(), "http://www.w3.org/2001/04/xmlenc#rsa-oaep");
        } else {
            // An event that should not come cannot be waited for; the pause gives a wrong
            // activation time to be reported before the count is taken.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(server->Count("sessionActivated"), 0);
            // A refused login closes the channel as well as the session, and the client keeps the
            // reason as its connect status.
            EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
            EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
            EXPECT_EQ(client.GetConnectStatus(), s);
        }
    }
    // Every client here logs to the fixture, and none of the logins, refused ones included, may
    // leave a line such as the clear-password warning.
    EXPECT_TRUE(Log().isEmpty()) << Log().join("\n").toStdString();
}

// A server whose only user-name token policy sends the password in clear gets it, with one
// warning line naming the unit and never the password.
TEST_F(UaClientAlone, UnencryptedPasswordOnlyWhereNothingElseIsOffered) {
    QJsonObject config = BaseConfig();
    config["unsecurePassword"] = "only";
    auto server = Start(config);
    ASSERT_TRUE(server->Started());
    UaClient client(Config());
    ASSERT_EQ(client.ConnectUsername(server->Url(), "operator", "s3cret"), status::Good);
    ASSERT_TRUE(server->WaitFor("sessionActivated", 3000));
    EXPECT_EQ(server->Events("sessionActivated").front()["encryption"].toString(), "");
    const QStringList log = Log();
    // The exact size matters: no line would mean a silent clear-text login, and two would mean a
    // repeated warning.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().contains("UA test unit"));
    EXPECT_FALSE(log.front().contains("s3cret"));
}

TEST_F(UaClientAlone, SubscriptionKeepsOnePublishOutstanding) {
    auto server = Start(BaseConfig());
    ASSERT_TRUE(server->Started());
    UaClient client(Config());
    ASSERT_EQ(client.Connect(server->Url()), status::Good);
    // An interval of 250 ms and a keep-alive count of 2 give one keep-alive every 500 ms while no
    // data changes. The values differ from each other, so the checks on the request below would
    // notice swapped fields.
    SubscriptionParameters p;
    p.publishingInterval = 250;
    p.lifetimeCount = 120;
    p.maxKeepAliveCount = 2;
    p.priority = 44;
    uint32_t id = 0;
    ASSERT_EQ(client.CreateSubscription(p, id), status::Good);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(server->WaitFor("createSubscriptionRequest", 2000));
    const QJsonObject e = server->Events("createSubscriptionRequest").front();
    EXPECT_EQ(e["publishingInterval"].toDouble(), 250);
    EXPECT_EQ(e["lifetimeCount"].toInt(), 120);
    EXPECT_EQ(e["maxKeepAliveCount"].toInt(), 2);
    EXPECT_EQ(e["priority"].toInt(), 44);
    EXPECT_TRUE(e["publishingEnabled"].toBool());
    // Over 2 s with keep-alives every 500 ms: each run sends a Publish only when the last was
    // answered, so the requests stay about one per keep-alive.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // At 100 ms a run this makes about 20 runs. One Publish per run would come to about 20
    // requests, far above the limit of 7 below.
    while (std::chrono::steady_clock::now() < end)
        ASSERT_EQ(client.RunOnce(100), status::Good);
    EXPECT_TRUE(server->WaitForCount("publish", 2, 3000));
    const int publishes = server->Count("publish");
    // Two seconds hold about 4 keep-alives of 500 ms; the range from 2 to 7 leaves room for the
    // first Publish and for uneven timing.
    EXPECT_GE(publishes, 2);
    EXPECT_LE(publishes, 7);
    // A Read in between gets its own response while a Publish is outstanding.
    std::vector<DataValue> results;
    EXPECT_EQ(client.Read({{NodeId::Numeric(2, 1001)}}, results), status::Good);
    ASSERT_EQ(results.size(), 1u);
    // 600 ms is longer than one keep-alive, so the outstanding Publish can be answered before the
    // subscription is deleted.
    EXPECT_EQ(client.RunOnce(600), status::Good);
    EXPECT_EQ(client.DeleteSubscription(id), status::Good);
    EXPECT_TRUE(server->WaitFor("deleteSubscriptions", 2000));
}

TEST_F(UaClientAlone, RefusedSubscriptionLeavesTheSession) {
    QJsonObject config = BaseConfig();
    config["refuseSubscriptions"] = true;
    auto server = Start(config);
    ASSERT_TRUE(server->Started());
    UaClient client(Config());
    ASSERT_EQ(client.Connect(server->Url()), status::Good);
    uint32_t id = 0;
    // Default parameters will do, since the server refuses whatever is asked. The refusal concerns
    // this one service call, so the session must still be active afterwards.
    EXPECT_EQ(client.CreateSubscription(SubscriptionParameters{}, id), status::BadTooManySubscriptions);
    EXPECT_TRUE(client.IsActivated());
}

TEST_F(UaClientAlone, ChannelRenewalKeepsReading) {
    auto server = Start(BaseConfig());
    ASSERT_TRUE(server->Started());
    ClientConfig config = Config();
    // A lifetime of 2 s within a run of 8 s forces several renewals; the test asks for at least 2.
    config.secureChannelLifetimeMs = 2000;
    UaClient client(config);
    ASSERT_EQ(client.Connect(server->Url()), status::Good);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int reads = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<DataValue> results;
        ASSERT_EQ(client.Read({{NodeId::String(2, "Rack1.Temp")}}, results), status::Good);
        ++reads;
        // The result is not looked at here, because a lost channel would fail the next Read. With
        // a full 200 ms per round, 8 s hold about 40 reads, so the demand for more than 10 leaves
        // room for a slow machine.
        client.RunOnce(200);
    }
    EXPECT_GT(reads, 10);
    EXPECT_TRUE(server->WaitForCount("channelRenewed", 2, 3000));
}

TEST_F(UaClientAlone, LostServerAndRefusedPort) {
    // A client that was never connected must answer at once with BadDisconnect, not with a
    // time-out.
    UaClient never(Config());
    Variant nothing;
    EXPECT_EQ(never.ReadValue(NodeId::Numeric(2, 1001), nothing), status::BadDisconnect);
    // A port on which nobody listens is refused by the system, so the status differs from that of
    // a silent peer.
    UaClient refused(Config());
    EXPECT_EQ(refused.Connect("opc.tcp://127.0.0.1:" + QByteArray::number(FreeLoopbackPort())),
              status::BadConnectionRejected);
    EXPECT_EQ(refused.GetChannelState(), ChannelState::Closed);

    auto server = Start(BaseConfig());
    ASSERT_TRUE(server->Started());
    UaClient client(Config());
    ASSERT_EQ(client.Connect(server->Url()), status::Good);
    // A paused server answers nothing: the request times out.
    ::kill(server->Pid(), SIGSTOP);
    // The system keeps a paused process's sockets open, so the request leaves normally and merely
    // gets no answer. That is why BadTimeout is expected and not a lost connection.
    Variant v;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReadValue(NodeId::Numeric(2, 1001), v), status::BadTimeout);
    // Config sets a time-out of 3 s; the limit of 5 s leaves 2 s for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    ::kill(server->Pid(), SIGCONT);
    // The server had to be continued first, since a paused process cannot shut itself down.
    server->Stop();
    // The stopped server closed the socket: the client reports the loss and both states 0.
    EXPECT_TRUE(IsBad(client.ReadValue(NodeId::Numeric(2, 1001), v)));
    EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
    // The connect status was Good after Connect, so a bad one here shows that a later loss
    // replaces it.
    EXPECT_TRUE(IsBad(client.GetConnectStatus()));
}

// A peer that takes the connection and never answers the Hello: the client gives up no earlier
// than its time-out, however the clock's fraction of a millisecond falls.
TEST(UaClientSilentPeer, TheHelloWaitsOutTheWholeTimeout) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, which lets the system pick a free one; getsockname below reads which
    // one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // accept is never called: the system completes connections on its own and queues them. The
    // backlog of 8 has room for the three connections made below, so each client gets as far as
    // sending its Hello.
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QByteArray url = "opc.tcp://127.0.0.1:" + QByteArray::number(ntohs(address.sin_port));
    for (int timeoutMs : {50, 120, 200}) {
        SCOPED_TRACE(timeoutMs);
        ClientConfig config;
        config.timeoutMs = uint32_t(timeoutMs);
        UaClient client(config);
        // The steady clock is used because a change of the system time must not shorten or stretch
        // the measured wait.
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(IsBad(client.Connect(url)));
        const auto waited = std::chrono::steady_clock::now() - before;
        // The lower bound has no tolerance: with a time-out of 50 ms, a return after 49.9 ms
        // fails. The upper bound is loose, allowing 3 s more for a busy machine.
        EXPECT_GE(waited, std::chrono::milliseconds(timeoutMs)) << std::chrono::duration<double, std::milli>(waited).count();
        EXPECT_LT(waited, std::chrono::milliseconds(timeoutMs) + std::chrono::seconds(3));
    }
    ::close(listener);
}
