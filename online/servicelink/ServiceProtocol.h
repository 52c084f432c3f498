#pragma once

#include "platform/ServiceManager.h"
#include "platform/TcpSocket.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The small protocol between the service, its collectors and the console programs: one flat
// JSON object of strings per message, framed as "<byte count>;<payload>" on a TCP stream.

class ServiceMessage {
public:
    ServiceMessage() = default;
    explicit ServiceMessage(const QString& command) { m_values["command"] = command; }

    // Reading an absent key inserts it with an empty value, as a map's index does.
    QString& operator[](const std::string& key) { return m_values[key]; }
    bool Has(const std::string& key) const { return m_values.count(key) != 0; }
    QString Get(const std::string& key) const;
    void Remove(const std::string& key) { m_values.erase(key); }
    void Clear() { m_values.clear(); }
    const std::map<std::string, QString>& Values() const { return m_values; }

    void SetError(const QString& text);
    // An empty text leaves "result_info" as it was.
    void SetOk(const QString& text);
    bool IsResultOk() const;
    std::string GetResultInfoUtf8() const;
    // The form of logs and error messages.
    QString ToText() const;
    // The styled JSON text: one member per line, tabs, non-ASCII as \u escapes.
    std::string ToJson() const;
    // Fills the message from a JSON object whose members are all strings; false otherwise.
    bool FromJson(const char* data, size_t length);

private:
    std::map<std::string, QString> m_values;
};

// The names of the collector process states of the service, by number.
enum ProcessState : int {
    kProcessNull = 0,
    kProcessRqStart = 1,
    kProcessStarting = 2,
    kProcessRunning = 3,
    kProcessRqStop = 4,
    kProcessStopping = 5,
    kProcessStopped = 6,
};
// "undef" for a number outside the table.
QString ProcessStateName(int state);
// True for a database mode of db.ini ("Mode") that has the service run the database's collector
// whenever it runs: "continue" and "start".
bool ModeRunsCollector(const QString& mode);

// The longest the service waits for a collector's stop before it ends the collector by force:
// room is left within the unit's stop time-out for that end, its last relayed lines and the
// service's own end.
inline constexpr int kServiceLongestStopWaitSec = platform::kServiceStopTimeoutSec - 10;
// What a collector's stop takes past its stop time-out: the forced stop's first test, the count
// of what it gives up, its end message to the service and its exit.
inline constexpr int kCollectorForcedEndSec = 4;
// The seconds a collector's stop waits for its worker before the forced stop: "StopToutSec" as
// it is, but under a service (linked to it as the stop begins) never past the service's longest
// wait less the forced end, so that the collector counts and tells what it gives up before the
// service ends it.
int CollectorStopTimeoutSec(int stopToutSec, bool underService);

// How long an exchange waits for the reply: a console client, and the service asking one of
// its collectors. kWaitWithoutLimit for the peers that wait for the next request.
inline constexpr int kConsoleReplyWaitMs = 30000;
inline constexpr int kCollectorReplyWaitMs = 10000;
inline constexpr int kWaitWithoutLimit = -1;
// How long a closed peer is waited for since the last byte that came.
inline constexpr int kClosedPeerWaitMs = 5000;
// How long a peer may pause inside a message; kWaitWithoutLimit for no bound.
inline constexpr int kServiceStallMs = 30000;
// The largest payload a frame may declare.
inline constexpr long kMaxServicePayload = 9999999;

// Room for the frames that the connections of a process handle at once, in bytes: a frame takes
// its declared length before its bytes are read and holds it until its reply has gone, so that
// many large frames at once wait for each other instead of all being held together.
class FrameBudget {
public:
    using Clock = std::chrono::steady_clock;
    explicit FrameBudget(size_t bytes) : m_total(bytes), m_free(bytes) {}

    // Room of one frame at a time, given back by Release or when it goes.
    class Room {
    public:
        explicit Room(FrameBudget& budget) : m_budget(budget) {}
        ~Room() { Release(); }
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        // Gives back what it held, then waits for room of bytes; false when it did not come
        // before the deadline (time_point::max(): no deadline). A frame larger than the whole
        // budget waits until it has the budget to itself.
        bool Take(size_t bytes, Clock::time_point deadline);
        void Release();

    private:
        FrameBudget& m_budget;
        size_t m_held = 0;
    };

private:
    const size_t m_total;
    size_t m_free;
    std::mutex m_lock;
    std::condition_variable m_freed;
};

// The collector's last message on its link, sent unasked as it exits: "db", "pid", "code" (its
// exit code), "lost" (the queued values its stop gave up, -1 when their count could not be read)
// and "told" (the line it wrote about them on its standard error, when any). A service that did
// not start the collector reads its standard error nowhere and its exit code nowhere else.
inline constexpr const char* kCollectorEndCommand = "kxend";
// Sent unasked by a collector that begins to stop by itself (a signal), and as its answer to a
// "STOP" while it stops: it still answers requests, and its end message follows once it has
// stopped.
inline constexpr const char* kCollectorStoppingCommand = "kxstopping";
// The field of the "PING" that a service sends first on a registered collector's link: the
// unasked messages it knows (kCollectorStoppingCommand), separated by commas. An older collector
// answers it as any "PING" and an older service never sends it: a collector sends a message of
// the list only over a link that named it.
inline constexpr const char* kServiceKnowsField = "knows";

// Connects to the service's host and port; false with socket = kInvalidSocket on failure.
// connectWaitMs: how long the connect may take; -1 as long as the system lets it.
bool ConnectServiceSocket(const QString& host, int port, platform::SocketHandle& socket,
                          int connectWaitMs = -1);
bool SendServiceMessage(platform::SocketHandle socket, ServiceMessage& message);
// waitMs bounds the whole read when it is not kWaitWithoutLimit; stallMs bounds each pause
// once the message's first byte has come; closedPeerWaitMs is how long a peer that has closed
// is waited for (0: the read ends at once); a frame declaring more than maxPayload bytes is
// refused before any of them is read; with a room the payload is read only once the room holds
// its declared length (the caller releases it).
bool ReceiveServiceMessage(platform::SocketHandle socket, ServiceMessage& message,
                           int waitMs = kWaitWithoutLimit, int stallMs = kServiceStallMs,
                           int closedPeerWaitMs = kClosedPeerWaitMs, long maxPayload = kMaxServicePayload,
                           FrameBudget::Room* room = nullptr);
// Send and receive under the exchange lock of the process; the reply replaces the request.
bool ExchangeServiceMessage(platform::SocketHandle socket, ServiceMessage& message,
                            int replyWaitMs = kConsoleReplyWaitMs, int closedPeerWaitMs = kClosedPeerWaitMs);

struct DbListEntry {
    std::string name;
    std::string state;
    std::string mode;
    int64_t pid = 0;
    // Why the collector's last start failed; empty when none did (or the service tells none).
    std::string error;
};
struct DbInfoDocument {
    std::string state;
    std::string lastDownload;
};
// Both empty, or an empty list, when the text does not parse.
DbInfoDocument ParseDbInfoDocument(const std::string& text);
std::vector<DbListEntry> ParseDbListDocument(const std::string& text);
