/*
 * Tests the packet exchange between the client and a simulated unit: how a packet is built, which
 * result a bad reply gives, when the hello is sent, and what happens when a reply takes too long.
 * The tests plant state in the simulated unit through With, choose a fault through SetFault, and
 * afterwards read back the requests it received. Packet connections are opened on first use and
 * kept until a disconnect, so the order of the calls decides which requests are seen.
 */
#include "online/ClientSupport.h"

namespace {

std::atomic<bool> g_fast{false};
// A clock that runs a thousand times fast once armed: 300 ms become 300000 ms.
uint32_t FastTick() {
    using namespace std::chrono;
    // The product is formed in 64 bits and then cut to 32, so the fast tick wraps after about 72
    // minutes; a difference taken in uint32_t stays right across one wrap.
    const auto ms = uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    return uint32_t(g_fast ? ms * 1000 : ms);
}

} // namespace

TEST_F(Packets, CheckByteIsTheXorOfTheFirst31Bytes) {
    const T500Packet p = MakeT500Packet(1, 50000000);
    uint8_t x = 0;
    for (int i = 0; i < 31; ++i)
        x ^= p.bytes[i];
    EXPECT_EQ(p.bytes[31], x);
    // The command 1 follows the five leading bytes, then the argument in little-endian order:
    // 50000000 is 0x02FAF080, sent as 80 f0 fa 02.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p.bytes), 31).toHex(' ').toStdString(),
              "51 55 45 4c 4d 01 80 f0 fa 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(Packets, BadRepliesGiveTheirResults) {
    struct Case {
        sim::PacketFault fault;
        int result;
    } cases[] = {
        {sim::PacketFault::WrongMagic, T500_PACKET_MAGIC}, // the check byte is wrong too
        {sim::PacketFault::WrongCheck, T500_PACKET_CHECK},
        {sim::PacketFault::ErrorFlag, T500_PACKET_REFUSED},
        {sim::PacketFault::WrongDataCrc, T500_PACKET_DATA_CRC},
        {sim::PacketFault::Close, T500_PACKET_RECEIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        unit.With([](sim::State& s) {
            s.queue = {QByteArray(1000, 'v')};
            return 0;
        });
        unit.SetFault({sim::FrameFault::None, c.fault, 1});
        // Filled beforehand, so that the check for empty data shows that a failed call clears it.
        QByteArray data("stale");
        EXPECT_EQ(client->GetQueueDataByPacket(data), c.result);
        EXPECT_TRUE(data.isEmpty());
        // Each case starts on a new connection, untouched by the fault before it.
        client->Disconnect();
    }
}

TEST_F(Packets, HelloGoesFirstOnEveryNewPacketConnectionOnly) {
    QByteArray data;
    ASSERT_EQ(client->GetQueueDataByPacket(data), T500_PACKET_OK);
    ASSERT_EQ(client->GetQueueDataByPacket(data), T500_PACKET_OK);
    unit.With([](sim::State& s) { return s.status[31] = 1; });
    ASSERT_EQ(client->StopManualCollection({}), T500_PACKET_OK);
    client->Disconnect();
    ASSERT_EQ(client->GetQueueDataByPacket(data), T500_PACKET_OK);
    std::vector<std::pair<uint32_t, int>> seen;
    for (const sim::PacketRequest& p : unit.Packets())
        seen.emplace_back(p.port, p.command);
    // Pairs of port and command, 0 being the hello. The second read on 37161 sends no hello, 37163
    // gets its own, and after the disconnect 37161 starts with one again.
    const std::vector<std::pair<uint32_t, int>> expected = {{37161, 0}, {37161, 1}, {37161, 1}, {37163, 0},
                                                            {37163, 3}, {37161, 0}, {37161, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(unit.Packets().front().argument, 0);
}

TEST_F(Packets, ReceptionPastTheLimitDisconnectsEverything) {
    ASSERT_TRUE(client->Ping());
    unit.With([](sim::State& s) { return s.status[31] = 1; });
    ASSERT_EQ(client->StopManualCollection({}), T500_PACKET_OK); // opens B
    QByteArray data;
    ASSERT_EQ(client->GetQueueDataByPacket(data), T500_PACKET_OK); // opens A
    unit.SetFault({sim::FrameFault::None, sim::PacketFault::PauseAfter, 1, 16, 300});
    g_fast = false;
    SetT500TickSource(&FastTick);
    // Armed before the call, so that all ticks read during it are on the fast scale.
    g_fast = true;
    const int result = client->GetQueueDataByPacket(data);
    // The tick source is set for the whole program, so it is put back before the checks.
    SetT500TickSource(nullptr);
    g_fast = false;
    EXPECT_EQ(result, T500_PACKET_TIMEOUT);
    EXPECT_FALSE(client->IsConnected());
    // Three connections: the one Ping uses, B and A.
    EXPECT_TRUE(unit.WaitClosedByPeer(3));
}
