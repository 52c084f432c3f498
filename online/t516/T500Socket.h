#pragma once

#include "platform/TcpSocket.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <cstddef>
#include <cstdint>

// The two wire framings of the T500-family units: the frame (a 20-byte header with a tag, the
// payload length and the payload's CRC-32) on the unit's request port, and the 32-byte packet
// on its two packet ports.

// Results of the frame layer.
enum T500FrameResult : int {
    T500_FRAME_OK = 0,
    T500_FRAME_SOCKET = 1,
    T500_FRAME_CHECKSUM = 3,
    T500_FRAME_TAG = 4,
    T500_FRAME_TIMEOUT = 5,
};

inline constexpr uint32_t kT500FramePort = 37160;
inline constexpr uint32_t kT500PacketPortA = 37161;
inline constexpr uint32_t kT500PacketPortB = 37163;
inline constexpr size_t kT500FrameHeaderSize = 20;
inline constexpr char kT500FrameTag[12] = {'Q', 'U', 'E', 'L', 'M', '_', 'S', 'O', 'C', 'K', 'E', 'T'};
static_assert(sizeof kT500FrameTag + 4 + 4 == kT500FrameHeaderSize);
// No unit sends more than a few tens of megabytes at once: a larger length is a damaged header
// or a hostile peer and is refused before anything is allocated.
inline constexpr uint32_t kT500MaxFrameLength = 256u * 1024 * 1024;
// The socket time-out of the program (the collector waits longer for its units).
uint32_t T500DefaultTimeoutMs();

// The 32-bit millisecond tick of the time-out clocks; the clocks take unsigned differences, so
// the counter may wrap. Tests replace the source (null restores the monotonic clock).
using T500TickSourceFn = uint32_t (*)();
uint32_t T500TickMs();
void SetT500TickSource(T500TickSourceFn source);

// The standard CRC-32 of frames and packet data; zlib's, for the tens of megabytes of a queue.
uint32_t T500Crc32(const void* data, size_t length);

// Connects a stream socket to host:port (family 4 or 6, the first address only); with
// nonBlocking the connect waits at most 2 s. On failure the out socket is invalid.
bool ConnectTcp(const QByteArray& host, uint32_t port, bool nonBlocking, int family,
                platform::SocketHandle& socket);

// What ends the waits of an exchange early: either flag non-zero (null: not looked at).
struct T500Cancel {
    const std::atomic<int>* flag = nullptr;      // the caller's stop
    const std::atomic<uint32_t>* stop = nullptr; // a unit's stop flag
    bool IsWatched() const { return flag != nullptr || stop != nullptr; }
    bool IsSet() const {
        return (flag != nullptr && flag->load() != 0) || (stop != nullptr && stop->load() != 0);
    }
};

// While it lives, every exchange of the calling thread with a unit ends once its flags are set,
// also its wait for a client's lock: a unit's collection thread ends at the unit's stop flag, a
// save at its caller's. The innermost scope of a thread wins.
class T500ThreadCancel {
public:
    explicit T500ThreadCancel(T500Cancel cancel);
    ~T500ThreadCancel();
    T500ThreadCancel(const T500ThreadCancel&) = delete;
    T500ThreadCancel& operator=(const T500ThreadCancel&) = delete;
    // The calling thread's; none outside a scope.
    static T500Cancel Current();

private:
    T500Cancel m_previous;
};

// With a cancel watched, waits until the socket is ready for events (POLLIN, POLLOUT) at most ms,
// looking at the flags every 100 ms: 1 ready, 0 the time ran out, -1 a flag was set. Without one
// 1 at once: the caller's blocking call waits under the socket's own time-out.
int AwaitT500Socket(platform::SocketHandle socket, short events, uint32_t ms, const T500Cancel& cancel);

// One framed connection: whole frames with time-outs, used by one thread at a time.
class T500Socket {
public:
    T500Socket() = default;
    virtual ~T500Socket();
    T500Socket(const T500Socket&) = delete;
    T500Socket& operator=(const T500Socket&) = delete;

    void SetTimeouts(uint32_t receiveSeconds, uint32_t sendSeconds);
    // Once its flags are set the transfers end as timed out.
    void SetCancel(const T500Cancel& cancel) { m_cancel = cancel; }
    void GetTimeouts(uint32_t& receiveSeconds, uint32_t& sendSeconds) const;
    // Milliseconds, for the callers that keep them so.
    void SetTimeoutsMs(uint32_t receiveMs, uint32_t sendMs);

    int SendFrame(QByteArrayView payload);
    // payload is cleared first and holds the payload on success only.
    int ReceiveFrame(QByteArray& payload);
    int SendExact(const void* data, size_t length);
    int ReceiveExact(void* buffer, size_t length);

    bool IsOpen() const { return m_socket != platform::kInvalidSocket; }
    int LastError() const { return m_lastError; }
    platform::SocketHandle Handle() const { return m_socket; }

protected:
    void Close();

    uint32_t m_receiveTimeoutMs = 10000;
    uint32_t m_sendTimeoutMs = 10000;
    platform::SocketHandle m_socket = platform::kInvalidSocket;
    int m_lastError = 0;
    T500Cancel m_cancel;
};

class T500SocketClient : public T500Socket {
public:
    T500SocketClient();
    // Family 4 first, then family 6; the default time-outs are applied on success.
    bool Connect(const QByteArray& host, uint32_t port);
};

// The packet of the packet ports, read and written field by field.
inline constexpr size_t kT500PacketSize = 32;
inline constexpr char kT500PacketMagic[5] = {'Q', 'U', 'E', 'L', 'M'};

struct T500Packet {
    uint8_t bytes[kT500PacketSize] = {};
};
static_assert(sizeof(T500Packet) == kT500PacketSize);

// A request: the magic, the command and its argument, zeros and the check byte.
T500Packet MakeT500Packet(uint8_t command, int32_t argument);
// The XOR of bytes 0 to 30.
uint8_t T500PacketCheckByte(const T500Packet& packet);
void SealT500Packet(T500Packet& packet);
bool HasT500PacketMagic(const T500Packet& packet);
uint8_t T500PacketCommand(const T500Packet& packet);
int32_t T500PacketArgument(const T500Packet& packet);
uint8_t T500PacketErrorFlag(const T500Packet& packet);
int32_t T500PacketValue(const T500Packet& packet);
uint32_t T500PacketDataCrc(const T500Packet& packet);
void SetT500PacketReply(T500Packet& packet, uint8_t errorFlag, int32_t value, uint32_t dataCrc);
