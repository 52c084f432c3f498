/*
 * Tests UaClient at two size limits, against a server started with its own configuration in each
 * run: keys above 2048 bits, and a response larger than the client accepts. The key test makes
 * certificate pairs, trusts the server's one, logs in and keeps reading until the channel has been
 * renewed. The message test reads a 6 MiB block several times within one request, so the number of
 * items decides whether the response fits. Both then check that small reads still work on the same
 * session.
 */
#include "online/opcua/UaTestServer.h"
#include "online/opcua/ua/UaClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ua;

namespace {

// Describes a variable node for the server's configuration. The browse name is whatever follows
// the last equals sign of the identifier, so "ns=2;s=Temp" gives "Temp".
QJsonObject Variable(const char* nodeId, const char* type, const QJsonValue& value) {
    return QJsonObject{{"kind", "variable"},
                       {"nodeId", nodeId},
                       {"browseName", QString(nodeId).section('=', -1)},
                       {"dataType", type},
                       {"value", value}};
}

} // namespace

// Keys above 2048 bits: the OpenSecureChannel messages encrypted under such a key carry the
// two-byte padding size, those to a 4096-bit server from us and those from the server to a
// client with a 4096-bit key.
TEST(UaLimits, KeysAbove2048Bits) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        int serverBits, clientBits;
        const char* mode;
    };
    // Each case has a 4096-bit key on one side only, so a failure points to one direction:
    // messages to the server in the first two, messages to the client in the third.
    const Case cases[] = {
        {"server 4096 Sign", 4096, 2048, "Sign"},
        {"server 4096 SignAndEncrypt", 4096, 2048, "SignAndEncrypt"},
        {"client 4096 SignAndEncrypt", 2048, 4096, "SignAndEncrypt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces become hyphens, as in "server-4096-Sign", and the distinct names keep keys, trust
        // folder and server files of the cases apart.
        const QString base = dir.path() + "/" + QString(c.name).replace(' ', '-');
        const QString ua = base + "/data/ua";
        // QFile::copy does not create folders, so the target must exist before the server's
        // certificate is copied into it.
        QDir().mkpath(ua + "/trusted");
        ASSERT_TRUE(MakeOpenSslPair(base + "-client", "/CN=Orvex Client/O=Quelm/C=CZ", "URI:urn:quelm:orvex",
                                    c.clientBits));
        // The URI in the certificate is the same as applicationUri in the configuration below;
        // change both together.
        ASSERT_TRUE(MakeOpenSslPair(base + "-server", "/CN=UA Test Server",
                                    "IP:127.0.0.1,URI:urn:orvex:test:server", c.serverBits));
        // The client looks for trust under uaFolder, which is set to this same ua folder below. An
        // unknown server certificate would be refused as untrusted.
        ASSERT_TRUE(QFile::copy(base + "-server.der", ua + "/trusted/server.der"));
        // A single policy and a single mode are offered, so the client cannot connect by a weaker
        // endpoint and pass without using the keys.
        QJsonObject config{
            {"securityPolicies", QJsonArray{"Basic256Sha256"}},
            {"securityModes", QJsonArray{c.mode}},
            {"applicationUri", "urn:orvex:test:server"},
            {"certificateFile", base + "-server.pem"},
            {"privateKeyFile", base + "-server.key.pem"},
            {"users", QJsonArray{QJsonObject{{"user", "operator"}, {"password", "s3cret"}}}},
            {"nodes", QJsonArray{Variable("ns=2;s=Temp", "Double", 21.5)}},
        };
        UaTestServer server(base + "/srv", config);
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        ClientConfig cc;
        cc.timeoutMs = 5000;
        // The lifetime of 2 s is shorter than the 3.5 s of reading below, so at least one renewal
        // falls within the loop.
        cc.secureChannelLifetimeMs = 2000;
        cc.certificate = ReadWholeFile(base + "-client.der");
        cc.privateKey = ReadWholeFile(base + "-client.key.der");
        cc.uaFolder = ua;
        UaClient client(cc);
        // The password goes encrypted under the server's key as well.
        ASSERT_EQ(client.ConnectUsername(server.Url(), "operator", "s3cret"), status::Good);
        // Reads go on over renewals, each one an OpenSecureChannel exchange under the keys.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
        while (std::chrono::steady_clock::now() < end) {
            Variant v;
            ASSERT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);
            double d = 0;
            EXPECT_TRUE(v.ToDouble(0, d));
            EXPECT_EQ(d, 21.5);
            client.RunOnce(200);
        }
        EXPECT_TRUE(server.WaitForCount("channelRenewed", 1, 3000));
        // The condition picks an activation whose password was encrypted with RSA-OAEP; an
        // activation without it would not end the wait.
        EXPECT_TRUE(server.WaitFor("sessionActivated", 3000, [](const QJsonObject& e) {
            return e["encryption"].toString() == "http://www.w3.org/2001/04/xmlenc#rsa-oaep";
        }));
    }
}

// A response larger than the 16 MiB this client accepts ends that request only: the session
// stays and the next, smaller read is answered.
TEST(UaLimits, ResponsePastTheMessageLimit) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Base64 below lets the bytes travel in the JSON configuration, where 6 MiB become 8 MiB of
    // text.
    const QByteArray big(6 * 1024 * 1024, 'x');
    QJsonObject config{
        {"nodes", QJsonArray{Variable("ns=2;s=Big", "ByteString", QString::fromLatin1(big.toBase64())),
                             Variable("ns=2;s=Temp", "Double", 21.5)}},
    };
    UaTestServer server(dir.path() + "/srv", config);
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ClientConfig cc;
    cc.timeoutMs = 10000;
    UaClient client(cc);
    ASSERT_EQ(client.Connect(server.Url()), status::Good);
    struct Case {
        int bigItems;
        StatusCode expected;
    };
    // Two blocks (12 MiB) fit, three (18 MiB) do not; the channel serves on after each.
    const Case cases[] = {{2, status::Good},
                          {3, status::BadTcpMessageTooLarge},
                          {1, status::Good},
                          {4, status::BadTcpMessageTooLarge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bigItems);
        // The same node is asked for several times and answered each time. With bigItems = 3 the
        // request has 4 items and the response carries 18 MiB plus the small value, which is past
        // 16 MiB.
        std::vector<ReadValueId> items(size_t(c.bigItems), ReadValueId{NodeId::String(2, "Big")});
        items.push_back(ReadValueId{NodeId::String(2, "Temp")});
        std::vector<DataValue> results;
        const StatusCode s = client.Read(items, results);
        EXPECT_EQ(s, c.expected) << std::hex << s;
        if (c.expected == status::Good) {
            ASSERT_EQ(results.size(), items.size());
            const Variant& first = results.front().value;
            ASSERT_EQ(first.values.size(), 1u);
            // std::get throws on another type, so the type is asserted first.
            ASSERT_TRUE(std::holds_alternative<QByteArray>(first.values.front()));
            EXPECT_EQ(std::get<QByteArray>(first.values.front()), big);
        } else {
            // A refused response must leave no partial results that a caller could take for an
            // answer.
            EXPECT_TRUE(results.empty());
        }
        EXPECT_TRUE(client.IsActivated());
        // The follow-up read is made after good and refused cases alike; any leftover of a
        // discarded response would disturb it.
        Variant v;
        ASSERT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);
    }
}
