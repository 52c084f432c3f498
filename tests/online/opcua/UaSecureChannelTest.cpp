/*
 * These tests connect a UaClient to a server script run by UaTestServer, over channels secured
 * with Basic256Sha256, and check the outcome from both ends. The fixture makes a client and a
 * server key pair for each test in a temporary directory. Its m_ua folder is what the client uses
 * as its certificate store, so copying a file into "trusted" there decides whether Connect
 * succeeds. A test places the certificates first, then starts the server with Secured() or a
 * changed copy of it, and only then builds a client from Config(). What the server saw is read
 * from the events it reports.
 */
#include "online/opcua/UaTestServer.h"
#include "online/opcua/ua/UaCertificates.h"
#include "online/opcua/ua/UaClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

using namespace ua;

namespace {

QByteArray UaSecureChannelReadAll(const QString& path) {
    return ReadWholeFile(path);
}

class UaSecureChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // The macro skips by returning, so it has to stand directly in SetUp: that ends SetUp
        // before any certificate is made, and the test body does not run.
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        ASSERT_TRUE(m_dir.isValid());
        m_ua = m_dir.path() + "/data/ua";
        ASSERT_TRUE(MakeCertificatePair(m_dir.path() + "/client", "/CN=Orvex Client/O=Quelm/C=CZ",
                                        "URI:urn:quelm:orvex"));
        ASSERT_TRUE(MakeCertificatePair(m_dir.path() + "/server", "/CN=UA Test Server",
                                        "IP:127.0.0.1,URI:urn:orvex:test:server"));
    }
    QJsonObject Secured() {
        QJsonObject c{
            {"securityPolicies", QJsonArray{"None", "Basic256Sha256"}},
            {"securityModes", QJsonArray{"None", "Sign", "SignAndEncrypt"}},
            {"applicationUri", "urn:orvex:test:server"},
            {"certificateFile", m_dir.path() + "/server.pem"},
            {"privateKeyFile", m_dir.path() + "/server.key.pem"},
            {"users", QJsonArray{QJsonObject{{"user", "operator"}, {"password", "s3cret"}}}},
            {"nodes", QJsonArray{QJsonObject{{"kind", "variable"},
                                             {"nodeId", "ns=2;s=Temp"},
                                             {"browseName", "Temp"},
                                             {"dataType", "Double"},
                                             {"value", 21.5}}}},
        };
        return c;
    }
    // The client takes its certificate and key as DER bytes, not as paths. Clients of one test
    // share m_ua, so a certificate rejected or trusted for one of them is still there for the
    // next.
    ClientConfig Config() {
        ClientConfig c;
        c.timeoutMs = 5000;
        c.name = "UA secure unit";
        c.certificate = UaSecureChannelReadAll(m_dir.path() + "/client.der");
        c.privateKey = UaSecureChannelReadAll(m_dir.path() + "/client.key.der");
        c.uaFolder = m_ua;
        return c;
    }
    // Has to run before Connect, which otherwise ends with BadCertificateUntrusted. The folder is
    // made first because QFile::copy does not create directories.
    void TrustServer() {
        QDir().mkpath(m_ua + "/trusted");
        QFile::copy(m_dir.path() + "/server.der", m_ua + "/trusted/server.der");
    }
    QTemporaryDir m_dir;
    QString m_ua;
};

} // namespace

TEST_F(UaSecureChannel, SignAndEncryptWithTrustedServer) {
    TrustServer();
    UaTestServer server(m_dir.path() + "/srv", Secured());
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    // Both logins use the same running server, each with a new client.
    for (const bool user : {false, true}) {
        SCOPED_TRACE(user ? "user name" : "anonymous");
        // Without this the events of the anonymous pass would satisfy the checks of the user name
        // pass.
        server.ClearEvents();
        UaClient client(Config());
        const StatusCode s =
            user ? client.ConnectUsername(server.Url(), "operator", "s3cret") : client.Connect(server.Url());
        ASSERT_EQ(s, status::Good) << std::hex << s;
        EXPECT_EQ(client.Endpoint().securityMode, SecurityMode::SignAndEncrypt);
        // Events come through the server's output pipe and can arrive after the client's call has
        // returned, hence the wait before they are examined.
        ASSERT_TRUE(server.WaitFor("sessionActivated", 3000));
        // One matching channel is enough; channels opened with another policy or mode do not fail
        // the check.
        bool secured = false;
        for (const QJsonObject& e : server.Events("channelOpened"))
            secured |= e["policy"].toString() == "Basic256Sha256" && e["mode"].toString() == "SignAndEncrypt";
        EXPECT_TRUE(secured);
        // Large enough for several chunks both ways.
        std::vector<ReadValueId> items(3000, ReadValueId{NodeId::String(2, "Temp")});
        std::vector<DataValue> results;
        ASSERT_EQ(client.Read(items, results), status::Good);
        ASSERT_EQ(results.size(), items.size());
        double v = 0;
        EXPECT_TRUE(results.back().value.ToDouble(0, v));
        // 21.5 has an exact binary form, so comparing for equality holds without a tolerance.
        EXPECT_EQ(v, 21.5);
        if (user) {
            // front() needs at least one event, which WaitFor has ensured, and after ClearEvents
            // it belongs to this login and not to the anonymous one.
            EXPECT_EQ(server.Events("sessionActivated").front()["encryption"].toString(),
                      "http://www.w3.org/2001/04/xmlenc#rsa-oaep");
        }
    }
}

// TrustServer is not called here, so the first block starts with nothing trusted. The blocks share
// m_ua and depend on their order: the "trusted" folder made in the second is the target of the
// move in the third.
TEST_F(UaSecureChannel, UntrustedAndMisnamedServerCertificates) {
    {
        UaTestServer server(m_dir.path() + "/srv1", Secured());
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        UaClient client(Config());
        EXPECT_EQ(client.Connect(server.Url()), status::BadCertificateUntrusted);
        const QByteArray der = UaSecureChannelReadAll(m_dir.path() + "/server.der");
        // A refused certificate is kept unchanged in "rejected", under the hex form of its
        // thumbprint with ".der" added.
        EXPECT_EQ(UaSecureChannelReadAll(m_ua + "/rejected/" + QString::fromLatin1(Thumbprint(der).toHex()) + ".der"), der);
        EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    }
    {
        // A trusted certificate that names another host than the endpoint's.
        ASSERT_TRUE(MakeCertificatePair(m_dir.path() + "/misnamed", "/CN=UA Test Server",
                                        "DNS:elsewhere,URI:urn:orvex:test:server"));
        QJsonObject config = Secured();
        config["certificateFile"] = m_dir.path() + "/misnamed.pem";
        config["privateKeyFile"] = m_dir.path() + "/misnamed.key.pem";
        // With the certificate trusted and its URI unchanged, the host name is the only thing left
        // to refuse.
        QDir().mkpath(m_ua + "/trusted");
        QFile::copy(m_dir.path() + "/misnamed.der", m_ua + "/trusted/misnamed.der");
        UaTestServer server(m_dir.path() + "/srv2", config);
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        UaClient client(Config());
        EXPECT_EQ(client.Connect(server.Url()), status::BadCertificateHostNameInvalid);
        EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
    }
    {
        // The server's own certificate: rejected first; once the operator has moved it from
        // "rejected" to "trusted", accepted by the address it names and refused by a host
        // name it does not name (it names the machine and 127.0.0.1, not "localhost").
        QDir(m_ua + "/rejected").removeRecursively();
        QJsonObject config = Secured();
        config.remove("certificateFile");
        config.remove("privateKeyFile");
        UaTestServer server(m_dir.path() + "/srv3", config);
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        UaClient first(Config());
        EXPECT_EQ(first.Connect(server.Url()), status::BadCertificateUntrusted);
        // The folder was emptied above; otherwise the certificate rejected in the first block
        // would make this two files.
        const QStringList rejected = QDir(m_ua + "/rejected").entryList(QDir::Files);
        ASSERT_EQ(rejected.size(), 1);
        ASSERT_TRUE(
            QFile::rename(m_ua + "/rejected/" + rejected.front(), m_ua + "/trusted/" + rejected.front()));
        UaClient second(Config());
        EXPECT_EQ(second.Connect(server.Url()), status::Good);
        EXPECT_EQ(second.Endpoint().securityMode, SecurityMode::SignAndEncrypt);
        // Same port and same certificate, by now trusted, so only the host name in the URL differs
        // from the connection that succeeded.
        QByteArray byName = server.Url();
        byName.replace("127.0.0.1", "localhost");
        UaClient third(Config());
        EXPECT_EQ(third.Connect(byName), status::BadCertificateHostNameInvalid);
        EXPECT_EQ(third.GetChannelState(), ChannelState::Closed);
    }
}

// The mode the server offers at its highest level is taken, and the channel is renewed with
// new keys while reads go on.
TEST_F(UaSecureChannel, ModesAndRenewal) {
    TrustServer();
    // The name has three uses: the trace, the server's folder and the mode text expected in the
    // channelOpened event, so it must be spelled as the server reports it.
    struct Case {
        const char* name;
        QJsonArray modes;
        SecurityMode expected;
    };
    const Case cases[] = {
        {"Sign", QJsonArray{"None", "Sign"}, SecurityMode::Sign},
        {"SignAndEncrypt", QJsonArray{"None", "Sign", "SignAndEncrypt"}, SecurityMode::SignAndEncrypt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject config = Secured();
        config["securityModes"] = c.modes;
        UaTestServer server(m_dir.path() + "/srv-" + c.name, config);
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        ClientConfig cc = Config();
        // The loop below runs for 5 s, more than two lifetimes of 2 s, so at least one renewal has
        // to fall between the reads.
        cc.secureChannelLifetimeMs = 2000;
        UaClient client(cc);
        ASSERT_EQ(client.Connect(server.Url()), status::Good);
        EXPECT_EQ(client.Endpoint().securityMode, c.expected);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            std::vector<DataValue> results;
            // A read that fails at any point, also around a renewal, ends the test.
            ASSERT_EQ(client.Read({ReadValueId{NodeId::String(2, "Temp")}}, results), status::Good);
            ASSERT_EQ(results.size(), 1u);
            client.RunOnce(200);
        }
        EXPECT_GE(server.Count("channelRenewed"), 1);
        bool opened = false;
        for (const QJsonObject& e : server.Events("channelOpened"))
            opened |= e["mode"].toString() == c.name && e["policy"].toString() == "Basic256Sha256";
        EXPECT_TRUE(opened);
    }
}
