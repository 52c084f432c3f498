// The session of the OPC UA units against the server script: certificates, logins, the backup
// endpoint, the subscription, the wait for an activated session and the batched read.
#include "online/opcua/OpcUaUnitSupport.h"

#include <QDir>

#include <chrono>
#include <csignal>
#include <thread>

using namespace uaunit;

namespace {

QJsonObject ValuesConfig() {
    return QJsonObject{
        {"nodes",
         QJsonArray{
             Var("ns=2;s=Good", "Good", "Double", 1.5),
             Var("ns=2;s=NoData", "NoData", "Double", 2.5, {}, "0x00A50000"),
             Var("ns=2;s=Bad", "Bad", "Double", 3.5, {}, "0x80340000"),
             Var("ns=2;s=Flip", "Flip", "Double", 4.5),
         }},
        {"users", QJsonArray{QJsonObject{{"user", "operator"}, {"password", "s3cret"}},
                             QJsonObject{{"user", "Jiří"}, {"password", "heslo-žluťoučký"}}}},
    };
}

class OpcUaSession : public UaUnitTest {
protected:
    void SetUp() override {
        UaUnitTest::SetUp();
        ORVEX_SKIP_WITHOUT_UA_SERVER();
    }
    // Detached variables of the node-id texts, owned by the test.
    std::vector<COPCUA_Node_Variable*> Variables(COPCUA_Unit* unit, const QStringList& texts) {
        std::vector<COPCUA_Node_Variable*> out;
        for (const QString& t : texts) {
            COPCUA_Node_Variable* v = nullptr;
            unit->CreateVariableNode(t, v);
            m_Variables.emplace_back(v);
            out.push_back(v);
        }
        return out;
    }
    void TearDown() override {
        UaUnitTest::TearDown();
        m_Variables.clear();
        // The data folder lives as long as the test process: no certificate for the next test.
        QFile::remove(GetDataFolder() + "/ua/server_cert.der");
        QFile::remove(GetDataFolder() + "/ua/server_key.der");
    }
    std::vector<std::unique_ptr<COPCUA_Node_Variable>> m_Variables;
};

} // namespace

TEST_F(OpcUaSession, CertificatesInTheDataFolderGiveAnEncryptedChannel) {
    const QString ua = GetDataFolder() + "/ua";
    ASSERT_TRUE(QDir().mkpath(ua + "/trusted"));
    ASSERT_TRUE(MakeCertificatePair(m_Dir.path() + "/client", "/CN=Orvex Client/O=Quelm/C=CZ",
                                    "URI:urn:quelm:orvex"));
    ASSERT_TRUE(MakeCertificatePair(m_Dir.path() + "/server", "/CN=UA Test Server",
                                    "IP:127.0.0.1,URI:urn:orvex:test:server"));
    ASSERT_TRUE(QFile::copy(m_Dir.path() + "/server.der", ua + "/trusted/server.der"));
    QJsonObject config = ValuesConfig();
    config["securityPolicies"] = QJsonArray{"None", "Basic256Sha256"};
    config["securityModes"] = QJsonArray{"None", "Sign", "SignAndEncrypt"};
    config["applicationUri"] = "urn:orvex:test:server";
    config["certificateFile"] = m_Dir.path() + "/server.pem";
    config["privateKeyFile"] = m_Dir.path() + "/server.key.pem";
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());

    // One of the two files missing: no certificate, policy None.
    ASSERT_TRUE(QFile::copy(m_Dir.path() + "/client.der", ua + "/server_cert.der"));
    const QString name = "session-certificates";
    WriteFastConfig(name);
    COPCUA_Unit* unit = MakeUnit(name, QString::fromUtf8(server->Url()));
    ASSERT_TRUE(unit->OpenSession());
    EXPECT_TRUE(Logged(name, "Certificate was not found"));
    ASSERT_TRUE(server->WaitFor("channelOpened", 5000));
    EXPECT_EQ(server->Events("channelOpened").back()["policy"].toString(), "None");
    unit->CloseSession();

    ASSERT_TRUE(QFile::copy(m_Dir.path() + "/client.key.der", ua + "/server_key.der"));
    server->ClearEvents();
    m_Sink.Clear();
    ASSERT_TRUE(unit->OpenSession());
    EXPECT_TRUE(Logged(name, "Using certificates"));
    EXPECT_TRUE(server->WaitFor("channelOpened", 5000, [](const QJsonObject& e) {
        return e["policy"].toString() == "Basic256Sha256";
    }));
    EXPECT_EQ(server->Events("channelOpened").back()["mode"].toString(), "SignAndEncrypt");
    EXPECT_TRUE(unit->CheckSession());
}

TEST_F(OpcUaSession, LoginsWithAndWithoutAPassword) {
    // The password goes encrypted under the token policy's Basic256Sha256.
    QJsonObject config = ValuesConfig();
    config["securityPolicies"] = QJsonArray{"None", "Basic256Sha256"};
    config["securityModes"] = QJsonArray{"None", "Sign", "SignAndEncrypt"};
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());
    struct Case {
        const char* name;
        int anonymous;
        QString user, password;
        bool good;
        const char* token;
    };
    const Case cases[] = {
        {"anonymous", 1, "", "", true, "AnonymousIdentityToken"},
        {"right password", 0, "operator", "s3cret", true, "UserNameIdentityToken"},
        {"non-ASCII login", 0, QString::fromUtf8("Jiří"), QString::fromUtf8("heslo-žluťoučký"), true,
         "UserNameIdentityToken"},
        {"wrong password", 0, "operator", "wrong-pw", false, nullptr},
        {"empty user name", 0, "", "", false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = "session-login-" + QString::number(n++);
        WriteFastConfig(name);
        OPCUATypeParams params;
        params.Anonymous = c.anonymous;
        params.User = c.user;
        params.Password = c.password;
        server->ClearEvents();
        COPCUA_Unit* unit = MakeUnit(name, QString::fromUtf8(server->Url()), params);
        EXPECT_EQ(unit->OpenSession(), c.good);
        if (c.good) {
            ASSERT_TRUE(server->WaitFor("sessionActivated", 3000));
            EXPECT_EQ(server->Events("sessionActivated").front()["token"].toString(), c.token);
            EXPECT_TRUE(Logged(name, "connected to " + QString::fromUtf8(server->Url())));
            EXPECT_EQ(unit->GetConnectionErrorCount(), 0);
        } else {
            EXPECT_EQ(unit->GetClient(), nullptr);
            EXPECT_FALSE(unit->IsConnected());
            EXPECT_EQ(unit->GetConnectionErrorCount(), 1);
            EXPECT_TRUE(ua::IsBad(unit->GetConnectStatus()));
            EXPECT_TRUE(
                Logged(name, QString("Error while connecting %1").arg(unit->GetConnectStatus(), 0, 16)));
            if (c.user.isEmpty()) {
                EXPECT_EQ(server->Count("sessionActivated"), 0);
            }
        }
        for (const QString& m : Messages(name)) {
            EXPECT_FALSE(m.contains("s3cret") || m.contains("wrong-pw") ||
                         m.contains(QString::fromUtf8("heslo")))
                << m.toStdString();
        }
    }

    // A server that offers the user-name token only without encryption gets it, with one
    // warning line that names the unit and not the password.
    QJsonObject plain = ValuesConfig();
    plain["unsecurePassword"] = "only";
    auto open = StartServer(plain);
    ASSERT_TRUE(open->Started());
    const QString clear = "session-login-clear";
    WriteFastConfig(clear);
    OPCUATypeParams login;
    login.Anonymous = 0;
    login.User = "operator";
    login.Password = "s3cret";
    EXPECT_TRUE(MakeUnit(clear, QString::fromUtf8(open->Url()), login)->OpenSession());
    const QStringList warned = Messages(clear).filter("unencrypted");
    ASSERT_EQ(warned.size(), 1) << Messages(clear).join("\n").toStdString();
    EXPECT_TRUE(warned.front().contains(clear));
    for (const QString& m : Messages(clear))
        EXPECT_FALSE(m.contains("s3cret")) << m.toStdString();

    // An old definition with the password in clear still logs in.
    OnlineStruct d;
    d.Name = "session-login-old";
    d.NetId = QString::fromUtf8(server->Url());
    d.Type = 7;
    d.TypeParams = "<OPCUATypeParams><Anonymous>0</Anonymous>\n<User>operator</User>\n"
                   "<Password>s3cret</Password>\n</OPCUATypeParams>\n";
    WriteFastConfig(d.Name);
    COPCUA_Unit_GENERIC old(d.ToText(), &m_Db);
    EXPECT_TRUE(old.OpenSession());
}

TEST_F(OpcUaSession, BackupEndpointAfterEachCountedFailureOnlyWithSecondarySet) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    const QString closed = QString("opc.tcp://127.0.0.1:%1/closed").arg(FreeLoopbackPort());
    const QString url = QString::fromUtf8(server->Url());
    OPCUATypeParams params;
    params.Secondary = 1;
    params.SecondaryNetId = url;
    const QString name = "session-backup";
    WriteFastConfig(name);
    COPCUA_Unit* unit = MakeUnit(name, closed, params);
    EXPECT_EQ(unit->GetNetIdText(), closed);
    EXPECT_FALSE(unit->OpenSession());
    EXPECT_TRUE(Logged(name, "Error while connecting 80ac0000"));
    EXPECT_EQ(unit->GetConnectionErrorCount(), 1);
    EXPECT_EQ(unit->GetNetIdText(), url);
    EXPECT_TRUE(unit->OpenSession());
    EXPECT_TRUE(Logged(name, "connected to " + url));
    unit->AddConnectionError();
    EXPECT_EQ(unit->GetNetIdText(), closed);

    const QString plain = "session-no-backup";
    WriteFastConfig(plain);
    params.Secondary = 0;
    COPCUA_Unit* fixed = MakeUnit(plain, closed, params);
    EXPECT_FALSE(fixed->OpenSession());
    EXPECT_EQ(fixed->GetNetIdText(), closed);
    EXPECT_FALSE(fixed->OpenSession());
    EXPECT_EQ(fixed->GetConnectionErrorCount(), 2);
}

TEST_F(OpcUaSession, SubscriptionTakesTheSettingsAndARefusalKeepsTheClient) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "session-subscription";
    WriteFastConfig(name,
                    "[OPC_subscription]\nrequestedPublishingInterval=10000\nrequestedLifetimeCount=300\n"
                    "requestedMaxKeepAliveCount=20\nmaxNotificationsPerPublish=7\npriority=300\n"
                    "publishingEnabled=0\n");
    COPCUA_Unit* unit = MakeUnit(name, QString::fromUtf8(server->Url()));
    unit->LoadUnitConfig();
    ASSERT_TRUE(unit->OpenSession());
    ASSERT_NE(unit->GetSubscriptionId(), 0u);
    EXPECT_TRUE(Logged(name, QString("Created subscription %1").arg(unit->GetSubscriptionId())));
    ASSERT_TRUE(server->WaitFor("createSubscriptionRequest", 3000));
    const QJsonObject e = server->Events("createSubscriptionRequest").front();
    EXPECT_EQ(e["publishingInterval"].toDouble(), 10000.0);
    EXPECT_EQ(e["lifetimeCount"].toInt(), 300);
    EXPECT_EQ(e["maxKeepAliveCount"].toInt(), 20);
    EXPECT_EQ(e["maxNotificationsPerPublish"].toInt(), 7);
    EXPECT_EQ(e["priority"].toInt(), 44);
    EXPECT_FALSE(e["publishingEnabled"].toBool());

    // The session check answers at once, without running the client; running it keeps one
    // Publish outstanding.
    EXPECT_TRUE(unit->CheckSession());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server->Count("publish"), 0);
    for (int i = 0; i < 5; ++i) {
        std::lock_guard client(unit->ClientLock);
        unit->GetClient()->RunOnce(100);
    }
    EXPECT_TRUE(server->WaitForCount("publish", 1, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server->Count("publish"), 1);

    // Closing deletes the subscription and the client.
    const uint32_t id = unit->GetSubscriptionId();
    EXPECT_TRUE(unit->CloseSession());
    EXPECT_EQ(unit->GetClient(), nullptr);
    EXPECT_EQ(unit->GetSubscriptionId(), 0u);
    ASSERT_TRUE(server->WaitFor("deleteSubscriptions", 3000));
    EXPECT_EQ(server->Events("deleteSubscriptions").front()["ids"].toArray().first().toInt(), int(id));

    QJsonObject refusing = ValuesConfig();
    refusing["refuseSubscriptions"] = true;
    auto strict = StartServer(refusing);
    ASSERT_TRUE(strict->Started());
    const QString refused = "session-subscription-refused";
    WriteFastConfig(refused);
    COPCUA_Unit* other = MakeUnit(refused, QString::fromUtf8(strict->Url()));
    EXPECT_FALSE(other->OpenSession());
    EXPECT_NE(other->GetClient(), nullptr);
    EXPECT_EQ(other->GetSubscriptionId(), 0u);
    EXPECT_TRUE(other->CheckSession()) << "the session itself is up";
    const QStringList messages = Messages(refused);
    EXPECT_TRUE(messages.contains("Error creating OPC subscription 0"));
    EXPECT_TRUE(messages.filter("Error UA_Client_Subscriptions_create -").size() == 1)
        << messages.join("\n").toStdString();
}

TEST_F(OpcUaSession, SessionCheckEndsOnStopOnEndRequestAndIteratesThroughALostSession) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "session-check";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    EXPECT_TRUE(unit->CheckSession());

    // The stop flag: false without a disconnect.
    unit->StopFlag().store(1);
    EXPECT_FALSE(unit->CheckSession());
    EXPECT_TRUE(Logged(name, "EndDataCollectionRq"));
    EXPECT_TRUE(unit->IsConnected());
    unit->StopFlag().store(0);

    // The current-values end request: false with a disconnect.
    unit->CurrentValuesEndRequest().store(1);
    EXPECT_FALSE(unit->CheckSession());
    EXPECT_TRUE(Logged(name, "Current data end rq"));
    EXPECT_TRUE(Logged(name, "disconnected..."));
    EXPECT_FALSE(unit->IsConnected());
    unit->CurrentValuesEndRequest().store(0);
    EXPECT_FALSE(unit->CheckSession()) << "no client";

    // The server closes the session: the next check iterates while the session may still come
    // up (BadSessionIdInvalid) until TotalIterateTimeoutMs, then disconnects the unit.
    ASSERT_TRUE(unit->OpenSession());
    server->Command(QJsonObject{{"cmd", "closeSessions"}});
    ASSERT_TRUE(server->WaitFor("sessionsClosed", 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int errors = unit->GetConnectionErrorCount();
    m_Sink.Clear();
    const auto start = std::chrono::steady_clock::now();
    {
        // A call notices the loss.
        std::lock_guard client(unit->ClientLock);
        ua::Variant v;
        unit->GetClient()->ReadValue(ua::NodeId::String(2, "Good"), v);
    }
    EXPECT_FALSE(unit->CheckSession());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const QStringList lines = Messages(name).filter("disconnected code : ");
    ASSERT_EQ(lines.size(), 1) << Messages(name).join("\n").toStdString();
    EXPECT_TRUE(lines.front().startsWith("disconnected code : 80250000, scs : 6, ss : 0, tout: 3"))
        << lines.front().toStdString();
    EXPECT_GE(ms, 3000);
    EXPECT_FALSE(unit->IsConnected());
    EXPECT_EQ(unit->GetConnectionErrorCount(), errors + 1);
}

TEST_F(OpcUaSession, SessionCheckGivesUpAtOnceAfterARequestTimedOut) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "session-timeout";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());

    // A paused server: the read is not answered, and the check gives up without iterating.
    ASSERT_EQ(::kill(server->Pid(), SIGSTOP), 0);
    auto cells = Variables(unit, {"ns=2;s=Good"});
    unit->AppendCell(new ListCell(unit, cells));
    EXPECT_EQ(unit->ReadAll(), ua::status::BadTimeout);
    m_Sink.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(unit->CheckSession());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::kill(server->Pid(), SIGCONT);
    EXPECT_LT(ms, 1000);
    const QStringList lines = Messages(name).filter("disconnected code : ");
    ASSERT_EQ(lines.size(), 1) << Messages(name).join("\n").toStdString();
    EXPECT_TRUE(lines.front().startsWith("disconnected code : 800a0000, scs : 0, ss : 0, tout: "));
    EXPECT_FALSE(unit->IsConnected());
}

TEST_F(OpcUaSession, BatchedReadInBatchesAndWithTheServersLimit) {
    QJsonObject config = ValuesConfig();
    config["bulk"] = QJsonObject{{"folder", "Bulk"}, {"count", 25000}};
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());
    QStringList texts;
    for (int i = 0; i < 25000; ++i)
        texts << QString("ns=2;s=Bulk.V%1").arg(i);

    const QString name = "session-batches";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    auto variables = Variables(unit, texts);
    // Split over two cells, the first with a null entry that is not read.
    std::vector<COPCUA_Node_Variable*> first(variables.begin(), variables.begin() + 12000);
    first.insert(first.begin() + 5, nullptr);
    unit->AppendCell(new ListCell(unit, first));
    unit->AppendCell(new ListCell(unit, {variables.begin() + 12000, variables.end()}));
    server->ClearEvents();
    ASSERT_EQ(unit->ReadAll(), ua::status::Good);
    ASSERT_TRUE(server->WaitForCount("read", 3, 5000));
    const auto reads = server->Events("read");
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0]["count"].toInt(), 10000);
    EXPECT_EQ(reads[1]["count"].toInt(), 10000);
    EXPECT_EQ(reads[2]["count"].toInt(), 5000);
    double d = 0;
    QString error;
    ASSERT_TRUE(variables[24999]->HasValue());
    ASSERT_TRUE(variables[24999]->GetDouble(d, error));
    EXPECT_EQ(d, 24999);

    QJsonObject limited = config;
    limited["maxNodesPerRead"] = 7000;
    auto strict = StartServer(limited);
    ASSERT_TRUE(strict->Started());
    const QString other = "session-batches-limited";
    WriteFastConfig(other);
    COPCUA_Unit* unit2 = Connected(other, strict->Url());
    auto variables2 = Variables(unit2, texts);
    unit2->AppendCell(new ListCell(unit2, variables2));
    EXPECT_EQ(unit2->ReadAll(), ua::status::BadTooManyOperations);
    EXPECT_TRUE(Logged(other, "Read result not ok or wrong number of results 0x80100000, 0/10000, batch 1"));
    ASSERT_TRUE(strict->WaitForCount("read", 1, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(strict->Count("read"), 1) << "the remaining batches are not read";
    EXPECT_FALSE(variables2[0]->HasValue());
}

TEST_F(OpcUaSession, ResultsSetValueFlagAndStatusByQualityAndIgnoreQuality) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    for (int ignore : {0, 1}) {
        SCOPED_TRACE(ignore);
        const QString name = QString("session-results-%1").arg(ignore);
        WriteFastConfig(name, QByteArray("IgnoreQuality=") + QByteArray::number(ignore) + "\n");
        COPCUA_Unit* unit = Connected(name, server->Url());
        ASSERT_EQ(unit->Settings.IgnoreQuality, ignore);
        auto v = Variables(unit, {"ns=2;s=Good", "ns=2;s=NoData", "ns=2;s=Bad", "ns=2;s=Missing"});
        unit->AppendCell(new ListCell(unit, v));
        unit->AppendCell(new ListCell(unit, {}));
        ASSERT_EQ(unit->ReadAll(), ua::status::Good);
        double d = 0;
        QString error;

        EXPECT_TRUE(v[0]->HasValue());
        EXPECT_EQ(v[0]->Status, ua::status::Good);
        EXPECT_TRUE(v[1]->HasValue()) << "GoodNoData with a value counts as a value";
        EXPECT_EQ(v[1]->Status, ua::status::GoodNoData);
        EXPECT_EQ(v[2]->HasValue(), ignore == 1);
        EXPECT_EQ(v[2]->Status, 0x80340000u);
        EXPECT_EQ(v[2]->GetDouble(d, error), ignore == 1);
        if (ignore) {
            EXPECT_EQ(d, 3.5) << "the value was kept";
        }
        // No value: BadUnexpectedError, overwritten by the status the result carries.
        EXPECT_FALSE(v[3]->HasValue());
        EXPECT_EQ(v[3]->Status, 0x80340000u);
        const QStringList m = Messages(name);
        EXPECT_TRUE(m.contains("root\\ns=2;s=Missing does not have a value (0x80340000)"))
            << m.join("\n").toStdString();
        EXPECT_TRUE(m.contains("root\\ns=2;s=Bad value err (0x80340000)"));
        EXPECT_FALSE(m.contains("root\\ns=2;s=Missing value err (0x80340000)"));

        // A variable that was bad and is good again reads as good.
        server->Command(QJsonObject{{"cmd", "set"}, {"nodeId", "ns=2;s=Flip"}, {"status", "0x80340000"}});
        ASSERT_TRUE(server->WaitFor("set", 3000));
        server->ClearEvents();
        auto flip = Variables(unit, {"ns=2;s=Flip"});
        unit->AppendCell(new ListCell(unit, flip));
        ASSERT_EQ(unit->ReadAll(), ua::status::Good);
        EXPECT_EQ(flip[0]->Status, 0x80340000u);
        server->Command(QJsonObject{{"cmd", "set"}, {"nodeId", "ns=2;s=Flip"}, {"status", "0x00000000"}});
        ASSERT_TRUE(server->WaitFor("set", 3000));
        ASSERT_EQ(unit->ReadAll(), ua::status::Good);
        EXPECT_EQ(flip[0]->Status, ua::status::Good);
        EXPECT_TRUE(flip[0]->HasValue());
        EXPECT_TRUE(flip[0]->GetDouble(d, error));
        EXPECT_EQ(d, 4.5);
        server->ClearEvents();
    }
}

TEST_F(OpcUaSession, NothingIsReadWithoutVariablesOrWithoutAConnection) {
    auto server = StartServer(ValuesConfig());
    ASSERT_TRUE(server->Started());
    const QString name = "session-nothing";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    unit->AppendCell(new ListCell(unit, {}));
    unit->AppendCell(new ListCell(unit, {nullptr, nullptr}));
    server->ClearEvents();
    EXPECT_EQ(unit->ReadAll(), ua::status::Good);
    EXPECT_TRUE(Logged(name, "Nothing to read.."));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server->Count("read"), 0);

    auto v = Variables(unit, {"ns=2;s=Good"});
    unit->AppendCell(new ListCell(unit, v));
    unit->SetPreparing(true);
    EXPECT_EQ(unit->ReadAll(), ua::status::BadServerNotConnected);
    EXPECT_TRUE(Logged(name, "No connected..."));
    unit->SetPreparing(false);
    EXPECT_EQ(unit->ReadAll(), ua::status::Good);

    // A MaxBatchSize of 0 reads one variable a request rather than nothing.
    unit->AppendCell(new ListCell(unit, Variables(unit, {"ns=2;s=NoData"})));
    unit->Settings.MaxBatchSize = 0;
    server->ClearEvents();
    EXPECT_EQ(unit->ReadAll(), ua::status::Good);
    ASSERT_TRUE(server->WaitForCount("read", 2, 3000));
    for (const QJsonObject& e : server->Events("read"))
        EXPECT_EQ(e["count"].toInt(), 1);
    unit->CloseSession();
    EXPECT_EQ(unit->ReadAll(), ua::status::BadServerNotConnected);
}

TEST_F(OpcUaSession, AGoodReadWithTheWrongNumberOfResultsIsAFailedRead) {
    QJsonObject config = ValuesConfig();
    config["dropOneReadResult"] = true;
    auto server = StartServer(config);
    ASSERT_TRUE(server->Started());
    const QString name = "session-count-mismatch";
    WriteFastConfig(name);
    COPCUA_Unit* unit = Connected(name, server->Url());
    auto v = Variables(unit, {"ns=2;s=Good", "ns=2;s=Flip"});
    unit->AppendCell(new ListCell(unit, v));
    EXPECT_EQ(unit->ReadAll(), ua::status::BadUnexpectedError);
    EXPECT_TRUE(Logged(name, "Read result not ok or wrong number of results 0x00000000, 1/2, batch 1"))
        << Messages(name).join("\n").toStdString();
    EXPECT_FALSE(v[0]->HasValue()) << "nothing of the batch is taken";
}
