/*
 * Checks the framing of T500SocketClient against a raw TCP peer, so the bytes on the wire are
 * compared with frames built here and not with the client's own code. A peer handler gets or sends
 * bytes through what it captures while the test body drives the client. A frame is a 12-byte tag,
 * a little-endian length and checksum, then the payload. The error tests also fix whether the
 * connection survives: a wrong tag leaves it open, the other receive failures close it.
 */
#include "online/RawPeer.h"
#include "online/t516/T500Socket.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <atomic>
#include <chrono>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// The result is 20 bytes: 12 of tag, 4 of length, 4 of checksum. The numbers are appended with an
// explicit size because they may hold zero bytes: a length of 100 is 64 00 00 00, which a C-string
// append would cut after one byte.
QByteArray Header(uint32_t length, uint32_t crc) {
    QByteArray h("QUELM_SOCKET");
    char n[8];
    qToLittleEndian<uint32_t>(length, n);
    qToLittleEndian<uint32_t>(crc, n + 4);
    h.append(n, 8);
    return h;
}

uint32_t ZCrc(const QByteArray& b) {
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

// An empty payload gets checksum 0, so its frame is the tag and eight zero bytes.
QByteArray Frame(const QByteArray& payload) {
    return Header(uint32_t(payload.size()), payload.isEmpty() ? 0 : ZCrc(payload)) + payload;
}

// The factor 131 is odd, so the low byte runs through all 256 values, and i / 977 shifts that
// cycle now and then, which helps misplaced blocks to show. Index 2 gives 262 & 0xFF = 6.
QByteArray Pattern(qsizetype size) {
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 977) & 0xFF);
    return b;
}

struct Connected {
    T500SocketClient socket;
    // EXPECT, because a fatal assertion can't be used in a constructor; after a failed connect the
    // test body still runs.
    explicit Connected(const RawPeer& peer) { EXPECT_TRUE(socket.Connect("127.0.0.1", peer.port())); }
};

class TickGuard {
public:
    explicit TickGuard(T500TickSourceFn fn) { SetT500TickSource(fn); }
    // Runs after a failed ASSERT too, so OffsetTick doesn't stay installed for later tests.
    ~TickGuard() { SetT500TickSource(nullptr); }
};

std::atomic<uint32_t> g_tickOffset{0};
uint32_t OffsetTick() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count()) +
           g_tickOffset.load();
}

} // namespace

TEST(Frames, LargePayloadCarriesZlibChecksumBothWays) {
    const QByteArray payload = Pattern(1 << 20);
    QByteArray seenHeader;
    RawPeer peer([&](int fd) {
        QByteArray body;
        if (RawPeer::Read(fd, seenHeader, 20) && RawPeer::Read(fd, body, size_t(payload.size())))
            RawPeer::Write(fd, seenHeader + body);
        RawPeer::Drain(fd);
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    ASSERT_EQ(c.socket.SendFrame(payload), T500_FRAME_OK);
    QByteArray back;
    ASSERT_EQ(c.socket.ReceiveFrame(back), T500_FRAME_OK);
    // The peer fills seenHeader before it writes the echo, so the header is complete once
    // ReceiveFrame has succeeded.
    EXPECT_EQ(seenHeader, Header(uint32_t(payload.size()), ZCrc(payload)));
    EXPECT_EQ(back, payload);
}

TEST(Frames, EmptyPayloadIsTheBareHeader) {
    QByteArray seen;
    RawPeer peer([&](int fd) {
        if (RawPeer::Read(fd, seen, 20))
            RawPeer::Write(fd, seen);
        RawPeer::Drain(fd);
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    ASSERT_EQ(c.socket.SendFrame({}), T500_FRAME_OK);
    // The old content shows that an empty frame clears the caller's buffer.
    QByteArray back("stale");
    EXPECT_EQ(c.socket.ReceiveFrame(back), T500_FRAME_OK);
    EXPECT_EQ(seen, QByteArray("QUELM_SOCKET\0\0\0\0\0\0\0\0", 20));
    EXPECT_TRUE(back.isEmpty());
}

TEST(Frames, WrongTagInAnyPositionKeepsTheConnection) {
    RawPeer peer([&](int fd) {
        for (int i = 0; i < 12; ++i) {
            // With length 0 each bad header is a whole frame, so the next header follows directly
            // and the stream stays aligned.
            QByteArray h = Header(0, 0);
            h[i] = char(h[i] ^ 0x01);
            RawPeer::Write(fd, h);
        }
        RawPeer::Write(fd, Frame("after"));
        RawPeer::Drain(fd);
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    for (int i = 0; i < 12; ++i) {
        QByteArray payload;
        EXPECT_EQ(c.socket.ReceiveFrame(payload), T500_FRAME_TAG) << "tag byte " << i;
        EXPECT_TRUE(c.socket.IsOpen());
    }
    QByteArray payload;
    EXPECT_EQ(c.socket.ReceiveFrame(payload), T500_FRAME_OK);
    EXPECT_EQ(payload, "after");
}

TEST(Frames, FlippedPayloadBitClosesTheSocket) {
    RawPeer peer([&](int fd) {
        QByteArray f = Frame(Pattern(4096));
        // Index 1020 is payload byte 1000, behind the 20-byte header, which still carries the
        // checksum of the undamaged payload.
        f[20 + 1000] = char(f[20 + 1000] ^ 0x10);
        RawPeer::Write(fd, f);
        RawPeer::Drain(fd);
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    QByteArray payload;
    EXPECT_EQ(c.socket.ReceiveFrame(payload), T500_FRAME_CHECKSUM);
    EXPECT_FALSE(c.socket.IsOpen());
    EXPECT_TRUE(payload.isEmpty());
}

TEST(Frames, HeaderWithoutPayloadTimesOutAfterTheReceiveTimeout) {
    std::atomic<bool> done{false};
    RawPeer peer([&](int fd) {
        RawPeer::Write(fd, Header(100, 1));
        // Holds the connection open without sending, so that the receive ends by its timeout and
        // not by a closed peer.
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    c.socket.SetTimeouts(1, 1);
    QByteArray payload;
    const auto start = Clock::now();
    EXPECT_EQ(c.socket.ReceiveFrame(payload), T500_FRAME_TIMEOUT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    done = true;
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(c.socket.IsOpen());
}

TEST(Frames, TickWrapDuringATransferDoesNotEndIt) {
    const QByteArray payload = Pattern(200000);
    RawPeer peer([&](int fd) {
        const QByteArray f = Frame(payload);
        // Sends the header and 4980 payload bytes. The 400 ms pause that follows outlasts the 150
        // ms to the wrap but stays below the 2 second timeout.
        RawPeer::Write(fd, f.left(5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        RawPeer::Write(fd, f.mid(5000));
        RawPeer::Drain(fd);
    });
    ASSERT_TRUE(peer.ok());
    // The counter stands 150 ms below its wrap when the transfer starts.
    g_tickOffset = 0;
    // With the offset at 0, OffsetTick gives the raw clock, and the unsigned difference is what
    // lifts it to the target. A raw value of 1000 gives the offset 4294966145; the counter then
    // reads 4294967145 and reaches 0 after 151 ms.
    g_tickOffset = uint32_t(0xFFFFFFFFu - 150u) - OffsetTick();
    TickGuard guard(&OffsetTick);
    Connected c(peer);
    c.socket.SetTimeouts(2, 2);
    const uint32_t before = T500TickMs();
    QByteArray back;
    EXPECT_EQ(c.socket.ReceiveFrame(back), T500_FRAME_OK);
    EXPECT_LT(T500TickMs(), before); // the counter did wrap
    EXPECT_EQ(back, payload);
}

TEST(Frames, LengthAbove256MiBIsRefusedAtOnce) {
    std::atomic<bool> done{false};
    RawPeer peer([&](int fd) {
        // The length is 268435457, one byte above the limit.
        RawPeer::Write(fd, Header(256u * 1024 * 1024 + 1, 0x12345678));
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(peer.ok());
    Connected c(peer);
    c.socket.SetTimeouts(5, 5);
    QByteArray payload;
    const auto start = Clock::now();
    EXPECT_EQ(c.socket.ReceiveFrame(payload), T500_FRAME_SOCKET);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    done = true;
    // Not waiting for 256 MiB that never come: refused before a buffer exists.
    EXPECT_LT(ms, 1000);
    EXPECT_FALSE(c.socket.IsOpen());
    EXPECT_EQ(payload.capacity(), 0);
}

TEST(Frames, Ipv6LiteralConnectsOnTheSecondAttempt) {
    RawPeer peer(
        [&](int fd) {
            QByteArray h;
            if (RawPeer::Read(fd, h, 20))
                RawPeer::Write(fd, h);
            RawPeer::Drain(fd);
        },
        AF_INET6);
    if (!peer.ok())
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    T500SocketClient socket;
    ASSERT_TRUE(socket.Connect("::1", peer.port()));
    ASSERT_EQ(socket.SendFrame({}), T500_FRAME_OK);
    QByteArray back;
    EXPECT_EQ(socket.ReceiveFrame(back), T500_FRAME_OK);
}

TEST(Frames, ConnectFailsAndLeavesNothingOpen) {
    T500SocketClient socket;
    // Port 1 of the loopback refuses at once.
    EXPECT_FALSE(socket.Connect("127.0.0.1", 1));
    EXPECT_FALSE(socket.IsOpen());
    // A value other than kInvalidSocket, so the check below proves that ConnectTcp wrote the
    // handle on failure.
    platform::SocketHandle s = 123456;
    EXPECT_FALSE(ConnectTcp("no-such-host.invalid", 37160, true, 4, s));
    EXPECT_EQ(s, platform::kInvalidSocket);
}
