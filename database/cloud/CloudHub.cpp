// The cloud hub link: the hub's JSON protocol over a WebSocket of Qt's, driven by the link
// thread's own event loop so that the thread reads like the sequence it is: wait for the
// cloud, connect, hand-shake, join, then listen.
#include "database/cloud/CloudHub.h"

#include "database/cloud/TirmonItems.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QAbstractSocket>
#include <QEventLoop>
#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// Ends every message in both directions. Message bounds come from this character alone, not from
// the WebSocket frames.
constexpr char kRecordSeparator = '\x1e';

int64_t MsSince(Clock::time_point start) {
    // The steady clock keeps timeouts right when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Errors without a case of their own are reported as CannotConnect.
int SocketErrorResult(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return CloudHubResult::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return CloudHubResult::TimedOut;
    case QAbstractSocket::RemoteHostClosedError:
        return CloudHubResult::ClosedByPeer;
    case QAbstractSocket::SslHandshakeFailedError:
        return CloudHubResult::PeerNotVerified;
    default:
        return CloudHubResult::CannotConnect;
    }
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Takes the raw UTF-8 bytes. False for malformed text, after which out is not to be used:
// ReceiveLoop replaces it with a null value.
bool ParseJson(const QByteArray& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws on a message nested deeper than its limit: the link thread would end.
    try {
        return reader->parse(text.constData(), text.constData() + text.size(), &out, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

// The ids of an array of JSON integers within 32 bits; false for anything else.
bool ReadCellIds(const Json::Value& ids, std::vector<int32_t>& out) {
    if (!ids.isArray())
        return false;
    for (const Json::Value& id : ids) {
        // isInt alone would accept the real number 5.0, hence the test of the type; isInt then
        // refuses whole numbers beyond 32 bits, such as 3000000000. On false, out may already hold
        // the ids before the bad one. An empty array is valid and gives no ids.
        if ((id.type() != Json::intValue && id.type() != Json::uintValue) || !id.isInt())
            return false;
        out.push_back(id.asInt());
    }
    return true;
}

} // namespace

// Swaps the scheme for its WebSocket counterpart; 7 and 8 are the lengths of the prefixes cut off.
// An address with another scheme keeps it, and Connect later refuses everything but wss.
std::string MakeCloudHubAddress(const std::string& server) {
    std::string address = server;
    if (StartsWith(address, "http://"))
        address = "ws://" + address.substr(7);
    else if (StartsWith(address, "https://"))
        address = "wss://" + address.substr(8);
    return address + "/hubs/orvex";
}

// One connection with what its signals reported; lives and dies on the link thread.
struct CCloudHub::Socket {
    QWebSocket socket;
    QEventLoop* waiting = nullptr; // the wait in progress, woken by every event of the socket
    // Stays true after the connection is lost, so a usable socket is one that is connected and not
    // gone.
    bool connected = false;
    bool gone = false;
    // Holds the first cause reported: the handlers set it only while gone is still false, so a
    // disconnect that follows an error does not hide the error.
    int goneResult = CloudHubResult::Ok;
    // Bytes that ReceiveLoop has not taken yet.
    QByteArray received;

    Socket() {
        // Outside a wait this does nothing. No event is lost by that, since the handlers record it
        // in the members first and the loops check those before they wait.
        const auto wake = [this] {
            if (waiting)
                waiting->quit();
        };
        QObject::connect(&socket, &QWebSocket::connected, [this, wake] {
            connected = true;
            wake();
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this, wake] {
            // A disconnect before the connection was up is a failed attempt, not a close by the
            // peer.
            if (!gone)
                goneResult = connected ? CloudHubResult::ClosedByPeer : CloudHubResult::CannotConnect;
            gone = true;
            wake();
        });
        QObject::connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                         [this, wake](QAbstractSocket::SocketError error) {
                             if (!gone)
                                 goneResult = SocketErrorResult(error);
                             gone = true;
                             wake();
                         });
        QObject::connect(&socket, &QWebSocket::sslErrors, [this, wake](const QList<QSslError>&) {
            // Not ignored: Qt drops the connection after this.
            if (!gone)
                goneResult = CloudHubResult::PeerNotVerified;
            gone = true;
            wake();
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this, wake](const QString& text) {
            // Text and binary frames feed the same buffer, in the order of their arrival.
            received += text.toUtf8();
            wake();
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this, wake](const QByteArray& data) {
            received += data;
            wake();
        });
    }
    ~Socket() {
        // Signals are cut first: abort and the socket's own destructor could otherwise call
        // handlers that use members already destroyed.
        socket.disconnect();
        socket.abort();
    }

    // Runs the thread's events for at most ms, ending early at any event of the socket.
    void Wait(int ms) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms);
        // Points to a local loop, so it must be null again before this returns.
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
    }
};

CCloudHub::CCloudHub(CTirmonCachedClient& client) : m_Client(client) {}

CCloudHub::~CCloudHub() {
    // Set before the join, because the thread ends only when it sees the flag.
    m_Exit.store(1);
    if (!m_Thread.joinable())
        return;
    if (m_Thread.get_id() == std::this_thread::get_id())
        m_Thread.detach();
    else
        m_Thread.join();
}

void CCloudHub::Start() {
    // One link for the life of the client.
    if (m_bStarted)
        return;
    // The flag below is set only after the thread exists, so a start that throws can be repeated.
    // Stop does not clear it: a stopped hub does not start again.
    m_Thread = std::thread([this] { CloudHubThread(); });
    m_bStarted = true;
}

void CCloudHub::Stop() {
    m_Exit.store(1);
    if (!m_Thread.joinable())
        return;
    // The link thread cannot wait for itself. The exit flag is already set here, so the thread
    // still ends once it checks it.
    if (m_Thread.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    m_Thread.join();
}

namespace {
// One value for all hubs, atomic because the link thread reads it while another may set it.
std::atomic<int> g_ReconnectDelayMs{5000};
} // namespace

void CCloudHub::SetReconnectDelayMs(int ms) {
    // A negative delay becomes 0, with which Pause returns without sleeping.
    g_ReconnectDelayMs = std::max(0, ms);
}

int CCloudHub::GetReconnectDelayMs() {
    return g_ReconnectDelayMs;
}

// Sleeps in slices of at most kExitPollMs so that an exit is noticed soon; false means exit. No Qt
// events run meanwhile, so it serves only while there is no socket. Socket::Wait is for the other
// case.
bool CCloudHub::Pause(int ms) {
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < ms) {
        if (ExitRequested())
            return false;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<int64_t>(kExitPollMs, ms - MsSince(start))));
    }
    return !ExitRequested();
}

bool CCloudHub::WaitUntilReady() {
    for (;;) {
        if (ExitRequested())
            return false;
        if (m_Client.IsEnabled() && m_Client.GetWorkspace() && m_Client.GetProject())
            return true;
        // The client is asked again about every ten seconds, 100 times 100 ms, while an exit is
        // noticed within about 100 ms.
        for (int i = 0; i < 100; ++i) {
            if (ExitRequested())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

void CCloudHub::CloudHubThread() {
    // Gives this thread the event dispatcher that the socket needs, for the thread's life.
    QEventLoop dispatcher;
    if (!WaitUntilReady())
        return;
    m_Client.LogF(1, u"signalR init");
    // Read once, after the client is ready; later rounds connect to the same address.
    const std::string address = MakeCloudHubAddress(m_Client.GetServer());
    m_Client.LogF(1, u"signalR path:%s", Utf8(address));
    std::unique_ptr<Socket> socket;
    while (!ExitRequested()) {
        // Null only in the first round, which therefore connects at once. Each later round drops
        // the old socket first and then waits out the delay, whatever ended the connection.
        if (socket) {
            socket.reset();
            if (!Pause(GetReconnectDelayMs()))
                break;
        }
        m_State.store(NotConnected);
        socket = std::make_unique<Socket>();
        int code = 0;
        int httpCode = 0;
        if (!Connect(*socket, address, code, httpCode)) {
            if (ExitRequested())
                break;
            m_Client.LogF(1, u"signalR err connect %d, %d", code, httpCode);
            continue;
        }
        // SendHubMessage sends through this pointer, so it is set only while a connected socket
        // exists.
        m_pSocket = socket.get();
        // Stored ahead of the send, because a failed send sets NotConnected and that must stand.
        m_State.store(HandshakeSent);
        if (!SendHubMessage(R"({"protocol":"json","version":1})")) {
            m_Client.LogF(1, u"signalR err sending handshake %d", CloudHubResult::SendFailed);
        } else {
            ReceiveLoop(*socket);
        }
        m_pSocket = nullptr;
        // Half a message of the lost connection must not be joined to the first one of the next.
        m_Input.clear();
    }
    // The socket goes while this thread's dispatcher still exists.
    socket.reset();
    m_pSocket = nullptr;
    m_State.store(NotConnected);
    m_Client.LogF(1, u"signalR exit");
}

// False with the reason in code. An address that came from plain http arrives here as ws and is
// refused before a socket is opened.
bool CCloudHub::Connect(Socket& socket, const std::string& address, int& code, int& httpCode) {
    httpCode = 0;
    // The hub is reached only as the REST calls are: TLS, verified.
    if (!StartsWith(address, "wss://")) {
        code = CloudHubResult::UnsupportedProtocol;
        return false;
    }
    const TirmonTransferSettings settings = GetTirmonTransferSettings();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // A configured file replaces the default authorities rather than adding to them; without one
    // the defaults stay.
    if (!settings.caFile.empty())
        tls.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(settings.caFile), QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.socket.setSslConfiguration(tls);
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    // A redirect would lead away from the host the REST calls reach.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    socket.socket.open(request);
    const Clock::time_point start = Clock::now();
    // The time limit covers everything up to the connected signal, including TLS and the WebSocket
    // upgrade. It is checked between waits, so it can be overrun by up to one kExitPollMs.
    while (!socket.connected && !socket.gone) {
        if (ExitRequested()) {
            code = CloudHubResult::Aborted;
            return false;
        }
        if (MsSince(start) >= settings.connectTimeoutMs) {
            code = CloudHubResult::TimedOut;
            return false;
        }
        socket.Wait(kExitPollMs);
    }
    // Both flags can be set when the peer closes right after connecting, so gone decides.
    if (socket.gone || !socket.connected) {
        code = socket.goneResult;
        return false;
    }
    code = CloudHubResult::Ok;
    return true;
}

bool CCloudHub::SendHubMessage(const std::string& json) {
    Socket* socket = m_pSocket;
    bool sent = false;
    if (socket && socket->connected && !socket->gone) {
        const QString text = QString::fromStdString(json + kRecordSeparator);
        // The count sent is compared with the UTF-8 size, not the number of characters. The
        // handshake, 31 characters long, must report 32 bytes with its separator.
        sent = socket->socket.sendTextMessage(text) == text.toUtf8().size();
        // Pushes the data out now, since this thread runs no events until its next wait.
        socket->socket.flush();
    }
    if (!sent) {
        m_Client.LogF(1, u"signalR err sending %s - %d", Utf8(json), CloudHubResult::SendFailed);
        // Both callers give up the connection after a false, and the thread's loop makes a new
        // one.
        m_State.store(NotConnected);
    }
    return sent;
}

// Returns on exit, on a lost connection or when HandleHubMessage returns false. The caller then
// drops the socket.
void CCloudHub::ReceiveLoop(Socket& socket) {
    for (;;) {
        if (ExitRequested())
            return;
        // The loss is looked at only once the buffer is empty, so messages that came before it are
        // still handled.
        if (socket.received.isEmpty()) {
            if (socket.gone) {
                m_Client.LogF(0, u"signalR connection lost %d", socket.goneResult);
                return;
            }
            socket.Wait(kExitPollMs);
            continue;
        }
        m_Input += socket.received;
        socket.received.clear();
        qsizetype end;
        // A read may bring several messages or part of one. If it holds A, a separator and the
        // start of B, A is handled and B's start stays in m_Input until its separator arrives.
        while ((end = m_Input.indexOf(kRecordSeparator)) >= 0) {
            const QByteArray text = m_Input.left(end);
            m_Input.remove(0, end + 1);
            m_Client.LogF(0, u"signalR In: %s", QString::fromUtf8(text));
            Json::Value message;
            if (!ParseJson(text, message)) {
                m_Client.LogF(0, u"signalR Err parsing input");
                // Unreadable text goes on as a null message and its effect depends on the state:
                // it ends the connection while the join is awaited, but is only logged once
                // joined.
                message = Json::Value();
            }
            if (!HandleHubMessage(message))
                return;
            if (ExitRequested())
                return;
        }
    }
}

bool CCloudHub::HandleHubMessage(const Json::Value& message) {
    // Looking up a member by name in a value that is neither object nor null throws, hence the
    // test.
    const Json::Value& type = message.isObject() ? message["type"] : Json::Value::nullSingleton();
    const bool hasType = type.isInt();
    // Type 6 is SignalR's ping. It is passed over ahead of the states so that it is not taken for
    // the answer to the handshake or the join.
    if (hasType && type.asInt() == 6)
        return true;
    switch (m_State.load()) {
    case HandshakeSent: {
        using Project = CTirmonClient::Workspace::Project;
        // The project may be gone since WaitUntilReady. False drops the connection, and the next
        // attempt asks for it again.
        Project* project = m_Client.GetProject();
        if (!project)
            return false;
        Json::Value join(Json::objectValue);
        join["type"] = 1;
        // An invocation that carries an id is answered with a completion, the message of type 3
        // that JoinSent waits for.
        join["invocationId"] = "MeasureNow";
        join["target"] = "Join";
        Json::Value arguments(Json::arrayValue);
        // The arguments go by position: workspace first, then project.
        arguments.append(project->GetWorkspace()->GetId());
        arguments.append(project->GetId());
        join["arguments"] = arguments;
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        if (!SendHubMessage(Json::writeString(writer, join)))
            return false;
        // Only after the send succeeded, so that the NotConnected of a failed one is not
        // overwritten.
        m_State.store(JoinSent);
        return true;
    }
    case JoinSent:
        if (hasType && type.asInt() == 3) {
            m_State.store(Joined);
            return true;
        }
        m_Client.LogF(1, u"signalR join dont contain valid type?");
        return false;
    case Joined: {
        // From here on a message that cannot be used is skipped with true: it does not cost the
        // connection. Type 1 is an invocation by the hub.
        if (!hasType || type.asInt() != 1) {
            m_Client.LogF(1, u"signalR type err ??");
            return true;
        }
        const Json::Value& target = message["target"];
        if (!target.isString() || target.asString() != "MeasureNow")
            return true;
        const Json::Value& arguments = message["arguments"];
        if (!arguments.isArray() || arguments.size() != 1) {
            m_Client.LogF(1, u"signalR measurenow not arguments are not a valid array?");
            return true;
        }
        const Json::Value& first = arguments[0];
        std::vector<int32_t> ids;
        // A missing member reads as null and fails the array test. One bad id rejects the whole
        // list.
        if (!first.isObject() || !ReadCellIds(first["orvexMeasureIds"], ids)) {
            m_Client.LogF(1, u"signalR measurenow orvexIds are not a valid array?");
            return true;
        }
        // Runs on the link thread, so no further message is read until it returns.
        m_Client.MeasureNow(ids);
        return true;
    }
    default:
        return true;
    }
}

// --- the client's entry points ---

void CTirmonCachedClient::StartCloudHub() {
    // A client that is not enabled gets neither hub nor thread, so the call must be repeated once
    // it is.
    if (!IsEnabled())
        return;
    // Covers the making of the hub and its Start, which has no lock of its own for its started
    // flag.
    std::lock_guard lock(m_HubLock);
    if (!m_pHub)
        m_pHub = std::make_unique<CCloudHub>(*this);
    m_pHub->Start();
}

void CTirmonCachedClient::StopCloudHub() {
    // Held while Stop waits for the thread, so nothing that runs on the link thread may take this
    // lock. The hub object is kept after the stop.
    std::lock_guard lock(m_HubLock);
    if (m_pHub)
        m_pHub->Stop();
}

bool CTirmonCachedClient::IsCloudHubRunning() const {
    // Waits as long as a StopCloudHub in progress does.
    std::lock_guard lock(m_HubLock);
    return m_pHub && m_pHub->IsRunning();
}

int32_t CTirmonCachedClient::GetCloudHubState() const {
    // Guards the pointer, not the state, which the link thread may change right after the read.
    std::lock_guard lock(m_HubLock);
    return m_pHub ? m_pHub->GetState() : 0;
}
