#pragma once

#include <json/value.h>

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class CTirmonCachedClient;

// The hub address of a server address: a leading "http://" becomes "ws://", a leading
// "https://" "wss://", then "/hubs/orvex" is appended.
std::string MakeCloudHubAddress(const std::string& server);

// Result codes of the link's connect, send and receive, in its log lines.
namespace CloudHubResult {
inline constexpr int Ok = 0;
inline constexpr int UnsupportedProtocol = 1; // anything but "wss://"
inline constexpr int HostNotFound = 6;
inline constexpr int CannotConnect = 7;
inline constexpr int TimedOut = 28;
inline constexpr int Aborted = 42; // the exit flag
inline constexpr int ClosedByPeer = 52;
inline constexpr int SendFailed = 55;
inline constexpr int ReceiveFailed = 56;
inline constexpr int PeerNotVerified = 60;
} // namespace CloudHubResult

// The live link of a database's cloud client to the service's hub: a WebSocket on the link
// thread, which runs an event loop of its own, JSON hub messages each ended by 0x1E, the join
// of the workspace and project group and the measure-now requests handed to the client.
class CCloudHub {
public:
    // Hub states.
    enum : int32_t { NotConnected = 0, HandshakeSent = 1, JoinSent = 2, Joined = 3 };
    // The longest wait between two looks at the exit flag.
    static constexpr int kExitPollMs = 50;
    // The pause before connecting again after a failed or lost connection: 5 s.
    // Process-wide; tests set it short.
    static void SetReconnectDelayMs(int ms);
    static int GetReconnectDelayMs();

    explicit CCloudHub(CTirmonCachedClient& client);
    ~CCloudHub();
    CCloudHub(const CCloudHub&) = delete;
    CCloudHub& operator=(const CCloudHub&) = delete;

    // Starts the link thread unless it runs; std::system_error when it can't be made.
    void Start();
    // Sets the exit flag and joins; from the link thread std::system_error
    // (resource_deadlock_would_occur).
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }
    bool WasStarted() const { return m_bStarted; }
    int32_t GetState() const { return m_State.load(); }

    // On the link thread: the text and 0x1E as one text frame; a failure is logged and drops
    // the state to 0.
    bool SendHubMessage(const std::string& json);
    // On the link thread: false drops the connection (and connects again).
    bool HandleHubMessage(const Json::Value& message);

private:
    struct Socket;

    void CloudHubThread();
    // Waits until the cloud is enabled and the workspace and project are found; false when the
    // exit flag was set meanwhile.
    bool WaitUntilReady();
    // Sleeps in short steps; false when the exit flag cut it short.
    bool Pause(int ms);
    bool Connect(Socket& socket, const std::string& address, int& code, int& httpCode);
    void ReceiveLoop(Socket& socket);
    bool ExitRequested() const { return m_Exit.load() != 0; }

    CTirmonCachedClient& m_Client;
    std::atomic<uint8_t> m_Exit{0};
    std::atomic<int32_t> m_State{NotConnected};
    std::thread m_Thread;
    bool m_bStarted = false;
    Socket* m_pSocket = nullptr; // the current connection, link thread only
    QByteArray m_Input;          // received, not yet split into messages
};
