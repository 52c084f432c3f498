#pragma once

// A CTC system of the tests on loopback: a QWebSocketServer on a thread of its own with its own
// event loop, speaking the message envelope of the CTC units. It logs clients in, answers
// "GET_DYN" with the sensors the test sets, readings with sines of known amplitude, settings
// writes with their confirmation, lets the test script replies per message type and push
// messages, frames, pings and closes, and records every message it receives.
#include <json/json.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QString>

namespace wirelesstest {

// One message as the server received it.
struct CtcReceived {
    std::string text;      // the frame's text, byte for byte
    std::string type;      // "Type", empty when missing
    std::string sessionId; // "SessionID", empty when missing
    Json::Value data;      // "Data", null when missing or when the text is not JSON
};

// How the server answers "POST_LOGIN".
enum class CtcLoginMode {
    Verified,          // Data {"Verified": true, "SessionID": <session id>}
    NotVerified,       // Data {"Verified": false}
    NoSessionId,       // Data {"Verified": true}
    NotificationFirst, // a "NOT_STATUS" notification before the verified answer
    NoAnswer,          // nothing
    Close,             // the connection closed instead of an answer
};

// What a reading of one sensor holds: sines of known amplitude (peak) at a frequency per axis.
struct CtcReadingSpec {
    int fs = 25600;
    uint32_t samples = 12800;
    int readPeriod = 1;
    std::string time = "2024-3-7 14:5";
    double frequencyHz = 100.0;
    double ampX = 1.0;
    double ampY = 2.0;
    double ampZ = 3.0;
    bool serialAsText = false; // "Serial" as a text holding the number
    bool asReturnList = false; // "RTN_DYN_READINGS" with one element instead of "NOT_DYN_READING"
};

// One sensor of the "GET_DYN" answer.
struct CtcSystemSensor {
    std::string partNum = "WS300";
    uint32_t serial = 0;
    bool coupling = false;
    int readRate = 1;
    int gMode = 16; // sent as "+/- %dg"
    int freqMode = 25600;
    int samples = 12800;
    int connected = 1;
};

// A scripted reply: the texts to send back to the client that sent the message; the text
// kCtcCloseConnection among them closes that connection at its place instead.
inline const std::string kCtcCloseConnection = "\x01close";
using CtcReplyScript = std::function<std::vector<std::string>(const CtcReceived&)>;

class TestCtcSystem {
public:
    TestCtcSystem();
    ~TestCtcSystem();

    // "127.0.0.1:<port>", the unit's network id.
    std::string Address() const;
    QString AddressText() const { return QString::fromStdString(Address()); }
    uint16_t Port() const;

    // The login the server accepts (others answer not verified) and the session id it hands out.
    void SetCredentials(const std::string& email, const std::string& password);
    void SetLoginMode(CtcLoginMode mode);
    std::string SessionId() const;
    void SetSessionId(const std::string& sessionId);

    // The sensors of the "GET_DYN" answer; SetSensorsJson replaces the whole Data array.
    void SetSensors(const std::vector<CtcSystemSensor>& sensors);
    void SetSensorsJson(const Json::Value& dataArray);
    // The reading of a serial for "TAKE_DYN_READING" (serials without one get the default spec).
    void SetReading(uint32_t serial, const CtcReadingSpec& spec);
    // "TAKE_DYN_READING" is answered (true, the default) or only recorded.
    void SetAnswerReadings(bool answer);
    // The reply of every message of a type instead of the built-in one; an empty script
    // brings the built-in one back.
    void SetReplyScript(const std::string& type, CtcReplyScript script);
    // The frame size of the server's messages (0: the library's default).
    void SetOutgoingFrameSize(uint64_t bytes);

    // --- Pushed to every client connected now ---
    void SendText(const std::string& text);
    void SendPing();
    // Pings every client connected now and waits until each has answered or gone: a client's
    // answer comes once it has read every message sent to it before the ping.
    bool WaitUntilAllRead(int timeoutMs);
    // Closes every connection from the server side.
    void CloseConnections();

    // --- Builders of the server's texts ---
    // {"Type": type, "From": "SERV", "To": "UI", "Data": data}
    static std::string Message(const std::string& type, const Json::Value& data);
    static std::string ReadingMessage(uint32_t serial, const CtcReadingSpec& spec);
    // The reading object alone, as "NOT_DYN_READING" carries it in "Reading".
    static Json::Value ReadingObject(uint32_t serial, const CtcReadingSpec& spec);
    // Sample n of an axis: amp * sin(2 pi f n / fs), as single-precision floats.
    static float SampleOf(double amp, double frequencyHz, int fs, uint32_t n);

    // --- What the server saw ---
    std::vector<CtcReceived> Received() const;
    std::vector<CtcReceived> ReceivedOfType(const std::string& type) const;
    void ClearReceived();
    // Waits until `count` messages of the type (any type for an empty one) have arrived.
    bool WaitForReceived(const std::string& type, size_t count, int timeoutMs) const;
    // Clients connected now, and connections accepted since the start.
    int ConnectionCount() const;
    int AcceptedCount() const;
    bool WaitForConnections(int count, int timeoutMs) const;

private:
    friend class CtcPeerServer;
    void Serve();
    std::vector<std::string> RepliesTo(const CtcReceived& received);
    void Post(std::function<void()> job);

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    uint16_t m_Port = 0;
    bool m_Ready = false;
    std::string m_Email = "user@example.com";
    std::string m_Password = "secret";
    std::string m_SessionId = "sess-4711";
    CtcLoginMode m_LoginMode = CtcLoginMode::Verified;
    Json::Value m_Sensors{Json::arrayValue};
    std::map<uint32_t, CtcReadingSpec> m_Readings;
    bool m_AnswerReadings = true;
    std::map<std::string, CtcReplyScript> m_Scripts;
    uint64_t m_FrameSize = 0;
    std::vector<CtcReceived> m_Received;
    int m_Connections = 0;
    int m_Accepted = 0;
    int m_Unanswered = 0;      // pinged clients that have not answered yet
    void* m_pServer = nullptr; // the CtcPeerServer on the server thread
    std::thread m_Thread;
};

} // namespace wirelesstest
