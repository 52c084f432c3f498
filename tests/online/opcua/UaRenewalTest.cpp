#include "online/opcua/UaTestServer.h"
#include "online/opcua/ua/UaClient.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace ua;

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
    cc.timeoutMs = 800;
    cc.secureChannelLifetimeMs = 2000;
    UaClient client(cc);
    ASSERT_EQ(client.Connect(server.Url()), status::Good);
    Variant v;
    ASSERT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);

    // Paused, the server answers neither the reads nor the renewal once it is due.
    ::kill(server.Pid(), SIGSTOP);
    StatusCode s = status::Good;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < until) {
        s = client.ReadValue(NodeId::String(2, "Temp"), v);
        if (s != status::BadTimeout)
            break;
    }
    ::kill(server.Pid(), SIGCONT);
    EXPECT_EQ(s, status::BadSecureChannelClosed) << std::hex << s;
    EXPECT_EQ(client.GetConnectStatus(), status::BadSecureChannelClosed);
    EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
    EXPECT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::BadSecureChannelClosed);
    EXPECT_EQ(client.RunOnce(100), status::BadSecureChannelClosed);

    ASSERT_EQ(client.Connect(server.Url()), status::Good);
    EXPECT_EQ(client.ReadValue(NodeId::String(2, "Temp"), v), status::Good);
}
