/*
 * Checks that a client whose secure channel cannot be renewed gives the channel up and reports
 * BadSecureChannelClosed. One test pauses the server so that the renewal gets no answer. The other
 * puts a relay between client and server that passes chunks on but answers the second
 * OpenSecureChannel with a fault. The relay works on raw chunks, so it reads sequence numbers and
 * the channel id out of the traffic to build an answer that fits in.
 */
#include "online/RawPeer.h"
#include "online/opcua/UaTestServer.h"
#include "online/opcua/ua/UaBinary.h"
#include "online/opcua/ua/UaClient.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <thread>

using namespace ua;

namespace {

// Reads four bytes in the host's byte order, which matches the little-endian protocol on a
// little-endian machine. A chunk too short for the offset gives 0 and no read past the end.
uint32_t U32At(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    if (at + 4 <= b.size())
        std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Where the sequence header of an OPN chunk begins: after the channel id and the three strings
// of the asymmetric security header.
qsizetype OpnSequenceAt(const QByteArray& chunk) {
    // The strings begin after 8 bytes of message header and 4 of channel id. With a policy string
    // of 47 bytes and two null strings the result is 12 + 51 + 4 + 4 = 71.
    qsizetype at = 12;
    for (int i = 0; i < 3; ++i) {
        // A null string has the length -1, so the length must be read as signed; it then adds its
        // 4 length bytes and nothing more.
        const int32_t n = int32_t(U32At(chunk, at));
        at += 4 + (n > 0 ? n : 0);
    }
    return at;
}

// Reads one whole chunk: first the 8-byte header, then the rest by the size found at offset 4.
// Returns false when a read fails or the size is impossible, and leaves chunk as it was.
bool ReadChunk(int fd, QByteArray& chunk) {
    QByteArray head, rest;
    if (!RawPeer::Read(fd, head, 8))
        return false;
    const uint32_t size = U32At(head, 4);
    // The size counts the header too. A value below 8 would wrap around in the unsigned
    // subtraction and ask for about 4 GiB.
    if (size < 8 || !RawPeer::Read(fd, rest, size - 8))
        return false;
    chunk = head + rest;
    return true;
}

// Between the client and the test server: passes every chunk on, but answers the client's
// second OpenSecureChannel (its renewal) itself with a ServiceFault of the status.
void RefuseRenewal(int client, const QByteArray& host, int port, StatusCode fault) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, host.constData(), &addr.sin_addr);
    // Only the socket opened here is closed on the way out; the client's descriptor is left to the
    // caller.
    if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(server);
        return;
    }
    int opens = 0;
    // Both follow what the server sends, because the forged answer must carry the channel's id and
    // the next sequence number in that direction.
    uint32_t lastSequence = 0, channelId = 0;
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Ten seconds without traffic end the relay, as does an error of poll.
        if (::poll(fds, 2, 10000) <= 0)
            break;
        QByteArray chunk;
        // The server's side goes first, so channelId and lastSequence are up to date when a client
        // chunk of the same round is answered. Testing for any event also catches a hang-up: the
        // read then fails and the loop ends.
        if (fds[1].revents) {
            if (!ReadChunk(server, chunk))
                break;
            // In these chunks the sequence number stands at 8 + 4 + 4 = 16, after header, channel
            // id and token id. An OPN chunk has strings of varying length there, so its offset
            // must be worked out.
            if (chunk.startsWith("MSG") || chunk.startsWith("CLO"))
                lastSequence = U32At(chunk, 16);
            else if (chunk.startsWith("OPN"))
                lastSequence = U32At(chunk, OpnSequenceAt(chunk));
            // ACK and ERR chunks have no channel id; the bytes at offset 8 mean something else in
            // them.
            if (!chunk.startsWith("ACK") && !chunk.startsWith("ERR"))
                channelId = U32At(chunk, 8);
            if (!RawPeer::Write(client, chunk))
                break;
        }
        if (fds[0].revents) {
            if (!ReadChunk(client, chunk))
                break;
            // The count goes up for each OPN chunk of the client: the first opens the channel and
            // is passed on, the second is the renewal.
            if (chunk.startsWith("OPN") && ++opens == 2) {
                // The request id follows the 4-byte sequence number. The answer must repeat it so
                // that the client can match it to its renewal.
                const uint32_t requestId = U32At(chunk, OpnSequenceAt(chunk) + 4);
                Encoder body;
                // The fields must be written in wire order: security header, sequence header, type
                // id, response header. The None policy with two null strings fits an unsecured
                // channel, where nothing is signed or encrypted.
                body.UInt32(channelId);
                body.String(kPolicyNone);
                body.String(QByteArray());
                body.String(QByteArray());
                // Continues the server's own numbering: after a last chunk numbered 7 the fault
                // goes out as 8.
                body.UInt32(++lastSequence);
                body.UInt32(requestId);
                body.NodeId(NodeId::Numeric(0, id::ServiceFault));
                body.Int64(DateTimeNow());
                body.UInt32(0); // request handle
                body.UInt32(fault);
                body.Byte(0);   // no diagnostics
                body.Int32(-1); // no string table
                body.ExtensionObject(ExtensionObject{});
                Encoder whole;
                whole.Bytes().append("OPNF", 4);
                // The size includes the 4 bytes of type and 4 of size itself, so a body of 100
                // bytes is announced as 108. That is why the body is encoded first.
                whole.UInt32(uint32_t(8 + body.Bytes().size()));
                whole.Bytes().append(body.Bytes());
                if (!RawPeer::Write(client, whole.Bytes()))
                    break;
                // Skips the forwarding below, so the server never sees the renewal it would have
                // granted.
                continue;
            }
            if (!RawPeer::Write(server, chunk))
                break;
        }
    }
    ::close(server);
}

} // namespace

// A channel whose renewal is not answered is lost with BadSecureChannelClosed: both states 0,
// the status kept for every later call, and the client connects again when asked.
TEST(UaRenewal, FailedRenewalClosesTheChannel) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QJsonObject config{{"nodes", QJsonArray{QJsonObject{{"kind", "variable"},
                                                        {"nodeId", "ns=2;s=Temp"},
                                                        {"browseName", "Temp"},
                                                        {"dataType", "Double"},
                                                        {"value", 21.5}}}}};
    UaTestServer server(dir.path() + "/srv", config);
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ClientConfig cc;
    // The unanswered renewal should cost the read below no more than a short wait.
    cc.timeoutMs = 800;
    cc.secureChannelLifetimeMs = 2000;
    UaClient client(cc);
    ASSERT_EQ(client.Connect(server.Url()), status::Good);
    Variant v;
    ASSERT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);

    // The first renewal shows how long the server's revised lifetime lets a token serve.
    const auto connected = std::chrono::steady_clock::now();
    // The server may revise the requested lifetime, so the time to the first renewal is measured,
    // not assumed. Ten seconds bound the wait if no renewal comes.
    while (server.Count("channelRenewed") == 0 &&
           std::chrono::steady_clock::now() - connected < std::chrono::seconds(10)) {
        ASSERT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);
        client.RunOnce(50);
    }
    ASSERT_EQ(server.Count("channelRenewed"), 1);
    const auto serves = std::chrono::steady_clock::now() - connected;
    // Paused, the server does not answer the next renewal, which the read sends once it is due.
    ::kill(server.Pid(), SIGSTOP);
    // If the first token served for 1.5 s, this waits 2 s, so the renewal is due by the time of
    // the read. The client is not called meanwhile and cannot renew early.
    std::this_thread::sleep_for(serves + std::chrono::milliseconds(500));
    const StatusCode s = client.ReadValue(NodeId::String(2, "Temp"), v);
    ::kill(server.Pid(), SIGCONT);
    // A plain request to a paused server would end in BadTimeout; the different status shows that
    // the renewal failed and took the channel with it.
    EXPECT_EQ(s, status::BadSecureChannelClosed) << std::hex << s;
    EXPECT_EQ(client.GetConnectStatus(), status::BadSecureChannelClosed);
    EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
    // The server runs again by now, yet both calls still fail with the kept status: the client
    // does not reconnect by itself.
    EXPECT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::BadSecureChannelClosed);
    EXPECT_EQ(client.RunOnce(100), status::BadSecureChannelClosed);

    // An explicit Connect on the same object clears the kept status and makes reads work again.
    ASSERT_EQ(client.Connect(server.Url()), status::Good);
    EXPECT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);
}

// A renewal the server answers with a fault ends the channel as one that was not renewed.
TEST(UaRenewal, RefusedRenewalClosesTheChannel) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QJsonObject config{{"nodes", QJsonArray{UaVariableNode("ns=2;s=Temp", "Temp", "Double", 21.5)}}};
    UaTestServer server(dir.path() + "/srv", config);
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    EndpointUrl url;
    ASSERT_TRUE(ParseEndpointUrl(server.Url(), url));
    // The handler refers to url, which is declared earlier and so outlives the proxy. The client
    // talks to the proxy's port but keeps the path of the server's own URL.
    RawPeer proxy(
        [&](int fd) { RefuseRenewal(fd, url.host, int(url.port), status::BadSecureChannelIdInvalid); });
    ASSERT_TRUE(proxy.ok());
    ClientConfig cc;
    cc.timeoutMs = 2000;
    cc.secureChannelLifetimeMs = 2000;
    UaClient client(cc);
    ASSERT_EQ(client.Connect("opc.tcp://127.0.0.1:" + QByteArray::number(proxy.port()) + url.path),
              status::Good);
    StatusCode s = status::Good;
    Variant v;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // The loop ends at the first bad read, which keeps its status in s. Should the renewal fail
    // inside RunOnce, the next read reports it.
    while (std::chrono::steady_clock::now() < until && s == status::Good) {
        s = client.ReadValue(NodeId::String(2, "Temp"), v);
        if (s == status::Good)
            client.RunOnce(100);
    }
    // The fault carries BadSecureChannelIdInvalid, but the client reports the same status as for a
    // renewal without an answer, so callers need to handle only one.
    EXPECT_EQ(s, status::BadSecureChannelClosed) << std::hex << s;
    EXPECT_EQ(client.GetConnectStatus(), status::BadSecureChannelClosed);
    EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
}
