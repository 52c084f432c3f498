#pragma once

#include "core/ReleaseGuards.h"
#include "online/t516/T500Meas.h"
#include "online/t516/T500Socket.h"
#include "platform/WinTime.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The measurement list of a unit: name to measurement.
using T500MeasList = std::map<QString, std::unique_ptr<CT500ClientMeas>>;

class IT500Data {
public:
    virtual bool GetMeasList(T500MeasList& list) = 0;
    virtual ~IT500Data() = default;
};

// Results of Request (the frame results pass through).
enum T500ClientResult : int {
    T500_CLIENT_OK = 0,
    T500_CLIENT_SOCKET = 1,
    T500_CLIENT_CHECKSUM = 3,
    T500_CLIENT_TAG = 4,
    T500_CLIENT_TIMEOUT = 5,
    T500_CLIENT_NO_CONNECTION = 6,
    T500_CLIENT_SHORT_REPLY = 7,
    T500_CLIENT_NO_MEMORY = 8,
};

// Results of the packet exchanges.
enum T500PacketResult : int {
    T500_PACKET_OK = 0,
    T500_PACKET_OPEN = 3,
    T500_PACKET_SEND = 4,
    T500_PACKET_RECEIVE = 5,
    T500_PACKET_MAGIC = 6,
    T500_PACKET_CHECK = 7,
    T500_PACKET_REFUSED = 8,
    T500_PACKET_NO_MEMORY = 9,
    T500_PACKET_DATA_CRC = 10,
    T500_PACKET_TIMEOUT = 11,
};

// Results of the collection commands.
enum T500CollectionResult : int {
    T500_COLLECT_OK = 0,
    T500_COLLECT_FAILED = 1,
    T500_COLLECT_TOO_OLD = 2,
};

// Field sizes of the requests.
inline constexpr size_t kT500PathFieldSize = 1024;
inline constexpr size_t kT500ArgumentFieldSize = 100;
// Each packet exchange is bounded so long each way.
inline constexpr uint32_t kT500PacketTimeoutMs = 180000;
// What the queue download by packet asks for at most.
inline constexpr int32_t kT500PacketQueueRequest = 50000000;

// The client of one unit: one request at a time over the frame connection, the bulk queue and
// three fall-backs over the two packet connections. Paths on the unit are sent as they stand.
class CT500_Client : public IT500Data {
public:
    explicit CT500_Client(const QString& host, uint32_t port = kT500FramePort);
    ~CT500_Client() override;
    CT500_Client(const CT500_Client&) = delete;
    CT500_Client& operator=(const CT500_Client&) = delete;

    // One framed exchange; timeoutSeconds -1 is the default. status is 2 and reply empty unless
    // the result is 0.
    int Request(int32_t command, QByteArrayView request, int32_t& status, QByteArray& reply,
                int timeoutSeconds = -1);
    bool EnsureConnected();
    int Disconnect();
    bool IsConnected();
    // Every wait of an exchange, its wait for this client's lock too, ends as a time-out once the
    // calling thread's cancel (T500ThreadCancel) is set, which closes the connections: the
    // caller's stop bounds what it waits for the unit.
    int PacketExchange(platform::SocketHandle& socket, uint32_t port, const T500Packet& request,
                       T500Packet& reply);
    int PacketReceive(platform::SocketHandle& socket, uint32_t port, void* buffer, size_t length);

    bool Ping();
    bool RestartUnit();
    bool ShutdownUnit();
    // From a local file, read whole through one handle; nothing is sent when it cannot be read.
    bool WriteUnitFile(const QString& unitPath, const QString& localPath);
    bool WriteUnitFileData(const QString& unitPath, QByteArrayView data);
    bool ReadUnitFile(const QString& unitPath, QByteArray& data);
    bool RunProgram(const QString& unitPath, const QString& argument);
    // The status is handed out whatever the outcome; both packet connections are closed after.
    bool SendSetup(QByteArrayView setup, int32_t& status);
    bool ReadItemTable(QByteArray& table);
    bool StartMeasEngine();
    bool StopMeasEngine();
    bool SetUnitTime(const SYSTEMTIME& localTime);
    bool GetConfigVersion(int32_t& version);
    bool GetMeasList(T500MeasList& list) override;
    bool ReadActualValues(const std::vector<IT500Meas*>& measurements);
    bool ResetRegulators();
    bool DeleteUnitFile(const QString& unitPath);
    bool UnitFileExists(const QString& unitPath);
    bool GetMeasEngineState(int32_t& state);
    // major, minor, build, revision; left as they are unless the reply is exactly 8 bytes.
    bool GetUnitFileVersion(const QString& unitPath, std::array<int16_t, 4>& version);
    bool GetQueueData(QByteArray& data, int timeoutSeconds, int32_t& status, int& result);
    bool AckQueueData(int32_t count, bool& more);
    int StartManualCollection(int32_t intervalSeconds, const std::vector<uint32_t>& ids);
    int StopManualCollection(const std::vector<uint32_t>& ids);
    bool ReadLogs(QList<QByteArray>& lines);
    bool ClearQueue();
    bool GetQueueSize(uint64_t& size);
    int SetAllDataInterval(int32_t intervalSeconds, const std::vector<uint32_t>& ids);
    int AllDataOneValue(const std::vector<uint32_t>& ids);
    int StopAllData(const std::vector<uint32_t>& ids);
    int ManualOneValue(const std::vector<uint32_t>& ids);
    int GetQueueDataByPacket(QByteArray& data);

private:
    // Request, telling also whether the request frame went out whole.
    int Exchange(int32_t command, QByteArrayView request, int32_t& status, QByteArray& reply,
                 int timeoutSeconds, bool& delivered);
    bool RequestOk(int32_t command, QByteArrayView request, QByteArray* reply = nullptr,
                   int timeoutSeconds = -1);
    int CollectionRequest(int32_t command, const QByteArray& request);
    // The first (at most) 4 bytes of the reply data into value.
    bool RequestLeadingI32(int32_t command, int32_t& value);
    void ClosePacketSockets();
    // The client's lock, unless the thread's cancel is set first: another thread's exchange may
    // hold it for as long as the unit takes to answer.
    bool LockUnlessCancelled(std::unique_lock<std::recursive_timed_mutex>& lock);

    // Re-entrant: a failed exchange disconnects under it.
    std::recursive_timed_mutex m_lock;
    std::unique_ptr<T500SocketClient> m_socket;
    // Mirrors m_socket for IsConnected, which must not wait for a request in progress.
    std::atomic<bool> m_connected{false};
    QByteArray m_host;
    uint32_t m_port;
    platform::SocketHandle m_packetA = platform::kInvalidSocket;
    platform::SocketHandle m_packetB = platform::kInvalidSocket;
};
