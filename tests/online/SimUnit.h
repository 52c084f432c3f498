#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A simulated unit of the T500 family for the tests: it serves the frame port and the two
// packet ports at a loopback address of its own, answers on threads of its own (one request at
// a time per connection), keeps the state the requests imply and misbehaves when told to.
namespace sim {

struct FrameRequest {
    int32_t command = 0;
    QByteArray data; // the request bytes after the command code
};

struct PacketRequest {
    uint32_t port = 0;
    uint8_t command = 0;
    int32_t argument = 0;
};

enum class FrameFault {
    None,
    Delay,      // param: milliseconds before the reply
    CloseAfter, // param: reply bytes sent before the unit closes its sending side (0: none)
    HeaderOnly, // the header goes out, then nothing
    WrongTag,   // param: the tag byte that is changed
    FlipBit,    // one payload bit flipped
    ShortReply, // a payload of 2 bytes
    PauseAfter, // param: reply bytes sent, then a pause of param2 ms, then the rest
};

enum class PacketFault {
    None,
    WrongMagic,
    WrongCheck,
    ErrorFlag,
    WrongDataCrc,
    Close,      // the connection is closed instead of a reply
    PauseAfter, // param: reply bytes sent, then a pause of param2 ms, one byte and the rest
    // --- queue blocks and acknowledgements (the T516 collection) ---
    CloseAfter, // param: reply bytes sent, then the unit closes the connection
    // --- end of queue blocks and acknowledgements ---
};

struct State {
    std::map<QString, QByteArray> files; // by lower-case path
    std::map<QString, std::array<int16_t, 4>> versions;
    std::vector<QByteArray> measList;        // setup records as the analyser library writes them
    std::map<QByteArray, QByteArray> values; // the newest value block by measurement name
    std::deque<QByteArray> queue;
    std::vector<int32_t> acks; // the counts acknowledged, by frame or packet
    QByteArray itemTable;
    QByteArray logText;
    QByteArray setup; // the last configuration received
    int32_t engineState = 1;
    int32_t configVersion = 2;
    std::optional<std::array<uint16_t, 8>> clock;
    int restarts = 0, shutdowns = 0, regulatorResets = 0, engineStarts = 0, engineStops = 0;
    std::vector<std::pair<QString, QByteArray>> programRuns; // path, argument
    std::vector<FrameRequest> requests;
    std::vector<PacketRequest> packets;
    std::map<int32_t, int32_t> status;   // reply status by command (0 otherwise)
    std::map<int32_t, QByteArray> data;  // reply data by command, instead of the unit's own
    std::map<uint8_t, bool> packetError; // packet commands answered with the error flag
    int accepted = 0, closedByPeer = 0;
    bool overlap = false;
    // --- queue blocks and acknowledgements (the T516 collection) ---
    size_t blockElements = 0; // queue elements one queue block hands out (0: all)
    // Called with the state lock held on each acknowledgement, before the unit drops the
    // elements it names (the elements are passed).
    std::function<void(const std::vector<QByteArray>&)> onAck;
    // --- end of queue blocks and acknowledgements ---
};

struct Fault {
    FrameFault frame = FrameFault::None;
    PacketFault packet = PacketFault::None;
    int command = -1; // the frame or packet command it applies to; -1 any
    int param = 0;
    int param2 = 0;
    int times = 1; // how many replies it spoils
};

// The three ports of a T500-family unit at an address of its own in 127.0.0.0/8, so that tests
// running at once never share a port, and a loop that hands each new connection to its owner on
// the loop's thread. What it keeps is shut down, its threads joined and closed when it goes.
class UnitPorts {
public:
    static constexpr uint16_t kPorts[3] = {37160, 37161, 37163};
    // accepted(port index, fd); without frames the frame port (index 0) stays closed.
    UnitPorts(bool serveFrames, uint32_t seed, std::function<void(int index, int fd)> accepted);
    ~UnitPorts();
    UnitPorts(const UnitPorts&) = delete;
    UnitPorts& operator=(const UnitPorts&) = delete;

    bool IsListening() const { return m_listening; }
    QString Address() const { return m_address; }
    bool IsStopping() const { return m_stop.load(); }
    // A connection, shut down at the end.
    void Keep(int fd);
    // A thread of its own, joined at the end once the connections are shut down.
    void Run(std::function<void()> body);

private:
    void AcceptLoop();

    std::function<void(int, int)> m_accepted;
    QString m_address;
    int m_listen[3] = {-1, -1, -1};
    int m_wake[2] = {-1, -1};
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
};

class SimUnit {
public:
    // Without serveFrames the frame port stays closed (the packet ports still answer).
    explicit SimUnit(bool serveFrames = true);
    ~SimUnit();
    SimUnit(const SimUnit&) = delete;
    SimUnit& operator=(const SimUnit&) = delete;

    bool IsListening() const { return m_ports.IsListening(); }
    QString Address() const { return m_ports.Address(); }

    template <typename F> auto With(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }
    void SetFault(const Fault& fault);
    // The file that an 8-bit path field or a UTF-16 path names.
    void PutFile(const QString& path, const QByteArray& content);
    std::optional<QByteArray> GetFile(const QString& path);
    std::vector<FrameRequest> Requests();
    std::vector<PacketRequest> Packets();
    void ClearLog();
    // Waits (up to a second) until the peer closed count connections.
    bool WaitClosedByPeer(int count);

private:
    void Accepted(int index, int fd);
    void ServeFrames(int fd);
    void ServePackets(int fd, uint32_t port);
    QByteArray Handle(const FrameRequest& request, int32_t& status);
    bool TakeFault(bool frame, int command, Fault& fault);
    void SendReply(int fd, QByteArray bytes, const Fault& fault, size_t payloadStart);

    std::mutex m_mutex;
    State m_state;
    std::vector<Fault> m_faults;
    std::atomic<int> m_inFlight{0};
    QByteArray m_lastBlock; // the last reply data and its checksum
    uint32_t m_lastBlockCrc = 0;
    std::mutex m_crcMutex;
    // Last: its threads end before the state they serve goes.
    UnitPorts m_ports;
};

} // namespace sim
