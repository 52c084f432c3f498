/*
 * Carries two wire formats over TCP: length-prefixed frames with a CRC-32, and fixed 32-byte
 * packets closed by an XOR byte. SendFrame and ReceiveFrame build and check the frames, and move
 * their bytes through SendExact and ReceiveExact, which loop until the full count is done or the
 * time-out passes. Before each transfer these loops ask AwaitT500Socket, so a watched cancel flag
 * can end them between pieces. The packet functions work on a byte array only and leave the
 * sending to their caller. The tick source is shared by the process, while the current cancel
 * belongs to each thread.
 */
#include "online/t516/T500Socket.h"

#include "core/ProgramKind.h"
#include "core/TickSource.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <zlib.h>

namespace {

// The program's millisecond tick, cut to the 32 bits the clocks work with.
uint32_t MonotonicTick() {
    return uint32_t(GetTickCountMs());
}

std::atomic<T500TickSourceFn> g_tickSource{&MonotonicTick};

thread_local T500Cancel t_cancel;

} // namespace

// Scopes nest like a stack: the constructor keeps the outer cancel and the destructor puts it
// back, so a scope must end on the thread that opened it, innermost first. A T500Socket does not
// look here by itself; it watches what SetCancel gave it.
T500ThreadCancel::T500ThreadCancel(T500Cancel cancel) : m_previous(t_cancel) {
    t_cancel = cancel;
}

T500ThreadCancel::~T500ThreadCancel() {
    t_cancel = m_previous;
}

T500Cancel T500ThreadCancel::Current() {
    return t_cancel;
}

uint32_t T500Crc32(const void* data, size_t length) {
    if (data == nullptr || length == 0)
        return 0;
    return uint32_t(crc32(0L, static_cast<const Bytef*>(data), uInt(length)));
}

uint32_t T500DefaultTimeoutMs() {
    return IsRunningInCollector() ? 60000 : 10000;
}

uint32_t T500TickMs() {
    return g_tickSource.load(std::memory_order_acquire)();
}

void SetT500TickSource(T500TickSourceFn source) {
    g_tickSource.store(source != nullptr ? source : &MonotonicTick, std::memory_order_release);
}

bool ConnectTcp(const QByteArray& host, uint32_t port, bool nonBlocking, int family,
                platform::SocketHandle& socket) {
    socket = platform::ConnectTcpSocket(host, port, family, nonBlocking ? 2000 : -1);
    return socket != platform::kInvalidSocket;
}

T500Socket::~T500Socket() {
    Close();
}

void T500Socket::Close() {
    platform::CloseSocket(m_socket);
}

void T500Socket::SetTimeoutsMs(uint32_t receiveMs, uint32_t sendMs) {
    m_receiveTimeoutMs = receiveMs;
    m_sendTimeoutMs = sendMs;
    // On a closed socket the values are only kept; T500SocketClient::Connect later replaces them
    // with the defaults, so special time-outs have to be set after connecting.
    if (IsOpen())
        platform::SetSocketTimeouts(m_socket, m_receiveTimeoutMs, m_sendTimeoutMs);
}

void T500Socket::SetTimeouts(uint32_t receiveSeconds, uint32_t sendSeconds) {
    SetTimeoutsMs(receiveSeconds * 1000, sendSeconds * 1000);
}

void T500Socket::GetTimeouts(uint32_t& receiveSeconds, uint32_t& sendSeconds) const {
    // Whole seconds, rounded down: 1500 ms reads back as 1, and 999 ms as 0.
    receiveSeconds = m_receiveTimeoutMs / 1000;
    sendSeconds = m_sendTimeoutMs / 1000;
}

int AwaitT500Socket(platform::SocketHandle socket, short events, uint32_t ms, const T500Cancel& cancel) {
    if (!cancel.IsWatched())
        return 1;
    constexpr uint32_t kLookMs = 100;
    const uint32_t start = T500TickMs();
    for (;;) {
        // The flag is looked at before the clock, so a cancel wins over a time-out that falls in
        // the same round. With ms at 250 and a silent socket the polls last about 100, 100 and 50
        // ms.
        if (cancel.IsSet())
            return -1;
        // The unsigned difference survives a wrap of the tick: from 0xFFFFFFF0 to 0x00000010 gives
        // 32 ms.
        const uint32_t elapsed = uint32_t(T500TickMs() - start);
        if (elapsed >= ms)
            return 0;
        pollfd pfd{socket, events, 0};
        const int n = ::poll(&pfd, 1, int(std::min(kLookMs, ms - elapsed)));
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR)
            return 1; // the transfer itself tells what is wrong
    }
}

int T500Socket::SendExact(const void* data, size_t length) {
    const char* p = static_cast<const char*>(data);
    size_t sent = 0;
    // Taken once for the whole transfer, so a peer that takes a few bytes at a time does not renew
    // the time-out.
    const uint32_t start = T500TickMs();
    while (sent < length) {
        const uint32_t elapsed = uint32_t(T500TickMs() - start);
        // The comparison comes first so that the subtraction in the next line cannot wrap. A
        // cancel and an expired wait both end here, with m_lastError at 0 because no system call
        // failed.
        if (elapsed > m_sendTimeoutMs ||
            AwaitT500Socket(m_socket, POLLOUT, m_sendTimeoutMs - elapsed, m_cancel) <= 0) {
            m_lastError = 0;
            return T500_FRAME_TIMEOUT;
        }
        ssize_t n = 0;
        if (!m_cancel.IsWatched()) {
            n = platform::SocketSend(m_socket, p + sent, length - sent);
        } else {
            // What the socket takes now: a blocking send of the rest would outwait the flag.
            do {
                // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it
                // SIGPIPE could end the process.
                n = ::send(m_socket, p + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            // The socket was reported ready but took nothing: the loop goes back to check the time
            // and the flags again.
            if (n < 0 && platform::IsSocketTimeout(errno))
                continue;
        }
        if (n < 0) {
            m_lastError = errno;
            return platform::IsSocketTimeout(m_lastError) ? T500_FRAME_TIMEOUT : T500_FRAME_SOCKET;
        }
        sent += size_t(n);
    }
    return T500_FRAME_OK;
}

int T500Socket::ReceiveExact(void* buffer, size_t length) {
    char* p = static_cast<char*>(buffer);
    size_t received = 0;
    const uint32_t start = T500TickMs();
    while (received < length) {
        const uint32_t elapsed = uint32_t(T500TickMs() - start);
        if (elapsed > m_receiveTimeoutMs ||
            AwaitT500Socket(m_socket, POLLIN, m_receiveTimeoutMs - elapsed, m_cancel) <= 0) {
            m_lastError = 0;
            return T500_FRAME_TIMEOUT;
        }
        const ssize_t n = platform::SocketReceive(m_socket, p + received, length - received);
        // Zero means that the peer has closed its side, so the missing bytes can no longer come;
        // those already received are not reported.
        if (n == 0) {
            m_lastError = errno;
            return T500_FRAME_SOCKET;
        }
        if (n < 0) {
            m_lastError = errno;
            return platform::IsSocketTimeout(m_lastError) ? T500_FRAME_TIMEOUT : T500_FRAME_SOCKET;
        }
        received += size_t(n);
    }
    return T500_FRAME_OK;
}

int T500Socket::SendFrame(QByteArrayView payload) {
    // Bytes 0 to 11 hold the tag, 12 to 15 the payload length and 16 to 19 its checksum, both
    // little-endian.
    unsigned char header[kT500FrameHeaderSize];
    std::memcpy(header, kT500FrameTag, sizeof kT500FrameTag);
    const uint32_t length = uint32_t(payload.size());
    qToLittleEndian<uint32_t>(length, header + 12);
    qToLittleEndian<uint32_t>(length == 0 ? 0 : T500Crc32(payload.data(), length), header + 16);
    // A small frame goes out in one send: header and payload in two would cost each request
    // an extra round of the peer's wake-up.
    constexpr uint32_t kOneSendLimit = 64 * 1024;
    if (length > 0 && length <= kOneSendLimit) {
        unsigned char frame[kT500FrameHeaderSize + kOneSendLimit];
        std::memcpy(frame, header, sizeof header);
        std::memcpy(frame + sizeof header, payload.data(), length);
        return SendExact(frame, sizeof header + length);
    }
    // Reached by an empty payload, which is a header alone, and by one above the limit. In the
    // latter case header and payload each get the full send time-out.
    int result = SendExact(header, sizeof header);
    if (result == T500_FRAME_OK && length > 0)
        result = SendExact(payload.data(), length);
    return result;
}

int T500Socket::ReceiveFrame(QByteArray& payload) {
    payload.clear();
    unsigned char header[kT500FrameHeaderSize];
    int result = ReceiveExact(header, sizeof header);
    if (result != T500_FRAME_OK)
        return result;
    if (std::memcmp(header, kT500FrameTag, sizeof kT500FrameTag) != 0)
        return T500_FRAME_TAG;
    const uint32_t length = qFromLittleEndian<uint32_t>(header + 12);
    const uint32_t checksum = qFromLittleEndian<uint32_t>(header + 16);
    if (length == 0)
        return checksum == 0 ? T500_FRAME_OK : (Close(), T500_FRAME_CHECKSUM);
    QByteArray buffer;
    // The length comes from the peer, so it is checked before the resize. A refused length and a
    // failed allocation both return T500_FRAME_SOCKET.
    if (length > kT500MaxFrameLength) {
        result = T500_FRAME_SOCKET;
    } else {
        try {
            buffer.resize(qsizetype(length));
            result = ReceiveExact(buffer.data(), length);
        } catch (const std::bad_alloc&) {
            result = T500_FRAME_SOCKET;
        }
    }
    // Part of the payload may still be on its way, and a later read would take it for a header;
    // closing prevents that.
    if (result != T500_FRAME_OK) {
        Close();
        return result;
    }
    if (T500Crc32(buffer.constData(), length) != checksum) {
        Close();
        return T500_FRAME_CHECKSUM;
    }
    payload = std::move(buffer);
    return T500_FRAME_OK;
}

T500SocketClient::T500SocketClient() {
    m_receiveTimeoutMs = T500DefaultTimeoutMs();
    m_sendTimeoutMs = T500DefaultTimeoutMs();
}

bool T500SocketClient::Connect(const QByteArray& host, uint32_t port) {
    Close();
    // The second family is tried only when the first fails, so an unreachable host can cost both
    // connect waits.
    if (!ConnectTcp(host, port, true, 4, m_socket) && !ConnectTcp(host, port, true, 6, m_socket))
        return false;
    SetTimeoutsMs(T500DefaultTimeoutMs(), T500DefaultTimeoutMs());
    return true;
}

T500Packet MakeT500Packet(uint8_t command, int32_t argument) {
    T500Packet packet;
    std::memcpy(packet.bytes, kT500PacketMagic, sizeof kT500PacketMagic);
    packet.bytes[5] = command;
    qToLittleEndian<int32_t>(argument, packet.bytes + 6);
    SealT500Packet(packet);
    return packet;
}

uint8_t T500PacketCheckByte(const T500Packet& packet) {
    uint8_t x = 0;
    // Stops before the last byte, so the result is the same on a sealed and an unsealed packet,
    // and a receiver can compare it with byte 31.
    for (size_t i = 0; i < kT500PacketSize - 1; ++i)
        x ^= packet.bytes[i];
    return x;
}

void SealT500Packet(T500Packet& packet) {
    packet.bytes[kT500PacketSize - 1] = T500PacketCheckByte(packet);
}

bool HasT500PacketMagic(const T500Packet& packet) {
    // Looks at the first five bytes only; the check byte has to be compared separately.
    return std::memcmp(packet.bytes, kT500PacketMagic, sizeof kT500PacketMagic) == 0;
}

uint8_t T500PacketCommand(const T500Packet& packet) {
    return packet.bytes[5];
}

int32_t T500PacketArgument(const T500Packet& packet) {
    return qFromLittleEndian<int32_t>(packet.bytes + 6);
}

uint8_t T500PacketErrorFlag(const T500Packet& packet) {
    return packet.bytes[18];
}

int32_t T500PacketValue(const T500Packet& packet) {
    return qFromLittleEndian<int32_t>(packet.bytes + 19);
}

uint32_t T500PacketDataCrc(const T500Packet& packet) {
    return qFromLittleEndian<uint32_t>(packet.bytes + 23);
}

// Writes bytes 18 to 26 and leaves the magic, command and argument as they were, so a request can
// be turned into its reply in place. Sealing comes last because the check byte covers these
// fields.
void SetT500PacketReply(T500Packet& packet, uint8_t errorFlag, int32_t value, uint32_t dataCrc) {
    packet.bytes[18] = errorFlag;
    qToLittleEndian<int32_t>(value, packet.bytes + 19);
    qToLittleEndian<uint32_t>(dataCrc, packet.bytes + 23);
    SealT500Packet(packet);
}
