#pragma once

#include "online/wireless/CtcParams.h"
#include "platform/WinTime.h"

#include <json/json.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IOnlineUnit;
class QObject;
class QThread;
class QWebSocket;

// Result codes of the link's last connect, send or receive, under the numbers its log lines
// have always carried.
namespace CtcLinkResult {
inline constexpr int Ok = 0;
inline constexpr int HostNotFound = 6;
inline constexpr int CannotConnect = 7;
inline constexpr int ConnectTimeout = 28;
inline constexpr int ClosedByPeer = 52; // logged as "CURLE_GOT_NOTHING"
inline constexpr int SendFailed = 55;
inline constexpr int ReceiveFailed = 56;
inline constexpr int NothingYet = 81;
} // namespace CtcLinkResult

// The websocket link of a CTC unit to its system's server: JSON text messages in one
// envelope, a login that hands out a session id, and the dispatch of what the server sends to
// the unit's handlers. The socket lives on an I/O thread of the link with its own event loop;
// the unit's threads send and receive through it. Received messages are queued whole.
class CtcLink {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSendTimeoutMs = 5000;
    // A system that answers a request at all answers within this (outside the collector).
    static constexpr int kAnswerTimeoutMs = 10000;
    static constexpr uint64_t kMaxMessageBytes = 64ull * 1024 * 1024; // a larger one closes the link

    // The unit gives the message log and the stop flag; it outlives the link.
    explicit CtcLink(IOnlineUnit& unit);
    virtual ~CtcLink();
    CtcLink(const CtcLink&) = delete;
    CtcLink& operator=(const CtcLink&) = delete;

    // Closes any open link, opens "ws://" + address + "/ws" and logs in; false (logged, link
    // closed) on any failure.
    virtual bool ConnectAndLogin(const QString& address, const QString& login, const QString& password);
    // Logs "Disconnecting...", ends the session and closes the socket; nothing when not
    // connected. Always true.
    bool Disconnect();
    // Disconnect that hands back, in order and parsed, the messages received whole before it and
    // not yet taken: the unit's collection ends with them rather than dropping what was read.
    std::vector<Json::Value> DisconnectTakingReceived();
    // Logged in and the socket not released.
    bool IsConnected() const;

    // One envelope as one text frame, waited for until written (5 s, the stop flag looked at);
    // a failure closes the link.
    bool SendMessage(const std::string& type, const std::string& data);
    // The next whole message, parsed; timeoutMs -1 waits until a message, an error or the stop
    // flag, outside the collector also until the program's end or a close of a window is asked
    // (platform::WaitsCutAsked). A time-out, the stop flag, the cut or a message that is not
    // JSON leaves the link open; a closed or failed connection closes it.
    bool ReceiveMessage(Json::Value& out, int timeoutMs);
    // Sends, then takes the next message received as the answer, whatever its type. The
    // collector waits for the answer until the stop flag; the other programs wait
    // kAnswerTimeoutMs at most (and no longer than ReceiveMessage), and a request of theirs that
    // got no answer closes the link, so that a late answer is not taken for the next request's.
    bool Request(const std::string& type, const std::string& data, Json::Value& answer);
    // Acts on one received message by its type.
    void DispatchMessage(const Json::Value& message);

    int GetLastResult() const { return m_LastResult.load(); }
    // The session id kept from the last login; the envelope carries it only to the system that
    // handed it out.
    std::string GetSessionId() const;
    // Switches the traffic log (the send, receive and login-answer lines).
    void SetTrafficLog(bool on) { m_TrafficLog.store(on); }
    bool GetTrafficLog() const { return m_TrafficLog.load(); }

protected:
    // --- The unit's handlers of what the system sends ---
    virtual void OnBattery(const Json::Value& data) = 0;
    virtual void OnBatteries(const Json::Value& data) = 0;
    virtual void OnTemperature(const Json::Value& data) = 0;
    virtual void OnTemperatures(const Json::Value& data) = 0;
    virtual void OnReading(const Json::Value& reading) = 0;
    virtual void SetSensorStatus(uint32_t serial, const QString& text) = 0;
    virtual void TakeReading(uint32_t serial) = 0;
    // "NOT_DYN_CONFIG_UPDATE" for a serial: CTCSensorEntry::UpdateFromConfigJson on its entry
    // of the reported sensors; false when the system reported no such serial.
    virtual bool UpdateReportedSensor(uint32_t serial, const Json::Value& data) = 0;

    IOnlineUnit& LinkUnit() const { return m_Unit; }

private:
    struct IoState;

    void StartIoThread();
    // Closes the socket; the messages received and not yet taken go to received, else are dropped.
    void ReleaseSocket(std::deque<std::string>* received = nullptr);
    // The session id for the envelope on the current connection: empty on a connection to
    // another system than the one that handed the kept id out.
    std::string EnvelopeSessionId() const;
    // The received text as a message: false (logged with the traffic) when it is not JSON.
    bool ParseReceived(std::string& message, Json::Value& out) const;
    void LogTraffic(const QString& format, const std::string& text) const;
    void HandleNotErr(const std::string& type, const Json::Value& message);

    IOnlineUnit& m_Unit;
    std::atomic<int> m_LastResult{0};
    std::atomic<int> m_LoggedIn{0};
    std::atomic<bool> m_TrafficLog{false};
    mutable std::mutex m_SessionLock;
    std::string m_SessionId;
    std::string m_SessionSystem; // host and port of the connection whose login gave m_SessionId
    std::string m_LinkSystem;    // host and port of the current connection
    std::mutex m_SendLock;
    std::mutex m_ReceiveLock;
    std::mutex m_ConnectLock; // one open or close of the socket at a time
    std::shared_ptr<IoState> m_Io;
    QThread* m_pIoThread = nullptr;
    QObject* m_pIoContext = nullptr; // lives on the I/O thread
};

// The envelope of every message the unit sends.
std::string FormatCtcEnvelope(const std::string& type, const std::string& sessionId, const std::string& data);
// The Data of "POST_LOGIN": both texts escaped as JSON string contents.
std::string FormatCtcLoginData(const QString& login, const QString& password);
// The Data of "TAKE_DYN_READING".
std::string FormatCtcTakeReadingData(uint32_t serial);
// The Data of "POST_DYN_WRITE_UPDATE": the serial and the entry's coupling, read interval,
// g range, frequency mode and samples.
std::string FormatCtcWriteUpdateData(uint32_t serial, const CTCSensorEntry& entry);
// The text as the content of a JSON string: quotes, backslashes and control characters escaped.
std::string EscapeJsonStringContent(const std::string& text);
// The message text with the values of "Password" and "SessionID" replaced by "***".
std::string MaskCtcSecrets(const std::string& text);

// The "Time" member of a message object ("%d-%d-%d %d:%d", UTC, minute resolution) as local
// time; false, out untouched, when missing, empty or not matching.
bool ParseCtcTime(const Json::Value& object, SYSTEMTIME& localTime);
// The first whole number (\b\d+\b) of the text as an unsigned 32-bit number; false when there
// is none or it is out of range.
bool ParseFirstInteger(const std::string& text, uint32_t& out);
