#include "online/wireless/CtcLink.h"

#include "core/JsonUtils.h"
#include "core/ProgramKind.h"
#include "database/IOnlineUnit.h"
#include "online/wireless/WirelessJson.h"
#include "platform/ProcessEnd.h"

#include <QAbstractSocket>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A message text for a log line, its secrets masked: at most 1000 characters, "..." appended
// to a longer one. Only the start of a long message is looked at.
QString CutForLog(const std::string& utf8) {
    constexpr size_t kLookedAt = 16384;
    const bool cut = utf8.size() > kLookedAt;
    const std::string masked = MaskCtcSecrets(cut ? utf8.substr(0, kLookedAt) : utf8);
    QString text = QString::fromUtf8(masked.data(), qsizetype(masked.size()));
    if (cut || text.size() > 1000) {
        text.truncate(1000);
        text += QStringLiteral("...");
    }
    return text;
}

int ConnectErrorResult(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::HostNotFoundError ? CtcLinkResult::HostNotFound
                                                       : CtcLinkResult::CannotConnect;
}

std::string StyledUtf8(const Json::Value& value) {
    return JsonValueToStyledText(value).toStdString();
}

std::string StringOrEmpty(const Json::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

// The system a connection reaches, as far as the address tells it: host and port.
std::string SystemOf(const QUrl& url) {
    return (url.host() + QLatin1Char(':') + QString::number(url.port(80))).toStdString();
}

} // namespace

// What the I/O thread and the unit's threads share about the socket.
struct CtcLink::IoState {
    enum class Phase { Closed, Connecting, Open, Failed };

    std::mutex lock;
    std::condition_variable changed;
    QWebSocket* socket = nullptr; // used on the I/O thread only; null once released
    uint64_t generation = 0;      // a socket's events count only while it is the current one
    Phase phase = Phase::Closed;
    int connectResult = 0;
    bool gone = false; // the peer closed the connection or it failed
    int goneResult = 0;
    std::deque<std::string> messages;
    uint64_t sendTicket = 0;
    uint64_t writtenTicket = 0;
    uint64_t failedTicket = 0;
};

CtcLink::CtcLink(IOnlineUnit& unit) : m_Unit(unit), m_Io(std::make_shared<IoState>()) {}

CtcLink::~CtcLink() {
    ReleaseSocket();
    if (m_pIoThread) {
        QObject* context = m_pIoContext;
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        m_pIoThread->quit();
        m_pIoThread->wait();
        delete m_pIoThread;
    }
}

void CtcLink::StartIoThread() {
    if (m_pIoThread)
        return;
    m_pIoThread = new QThread();
    m_pIoThread->setObjectName(QStringLiteral("ctc-link"));
    m_pIoContext = new QObject();
    m_pIoContext->moveToThread(m_pIoThread);
    m_pIoThread->start();
}

void CtcLink::ReleaseSocket(std::deque<std::string>* received) {
    QWebSocket* socket = nullptr;
    {
        // Taken under the same hold as the release: what arrives later is refused with the
        // connection, nothing in between is dropped.
        std::lock_guard lock(m_Io->lock);
        ++m_Io->generation;
        m_Io->phase = IoState::Phase::Closed;
        if (received)
            received->swap(m_Io->messages);
        m_Io->messages.clear();
        m_Io->gone = false;
        socket = m_Io->socket;
        m_Io->socket = nullptr;
    }
    m_Io->changed.notify_all();
    if (socket)
        QMetaObject::invokeMethod(
            m_pIoContext,
            [socket] {
                // Aborting with unread input resets the connection, and the system then loses
                // what we sent last. Close with a close frame; a system that never answers it
                // is cut off after a second.
                if (socket->state() == QAbstractSocket::UnconnectedState) {
                    delete socket;
                    return;
                }
                QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
                QTimer::singleShot(1000, socket, [socket] {
                    socket->abort();
                    socket->deleteLater();
                });
                socket->close();
            },
            Qt::QueuedConnection);
}

bool CtcLink::IsConnected() const {
    if (m_LoggedIn.load() == 0)
        return false;
    std::lock_guard lock(m_Io->lock);
    return m_Io->socket != nullptr;
}

std::string CtcLink::GetSessionId() const {
    std::lock_guard lock(m_SessionLock);
    return m_SessionId;
}

std::string CtcLink::EnvelopeSessionId() const {
    std::lock_guard lock(m_SessionLock);
    return m_LinkSystem == m_SessionSystem ? m_SessionId : std::string();
}

void CtcLink::LogTraffic(const QString& format, const std::string& text) const {
    if (!m_TrafficLog.load())
        return;
    LogUnitMessage(&m_Unit, format, CutForLog(text));
}

bool CtcLink::Disconnect() {
    if (!IsConnected())
        return true;
    LogUnitMessage(&m_Unit, QStringLiteral("Disconnecting..."));
    m_LoggedIn.store(0);
    ReleaseSocket();
    return true;
}

std::vector<Json::Value> CtcLink::DisconnectTakingReceived() {
    std::deque<std::string> received;
    if (IsConnected()) {
        LogUnitMessage(&m_Unit, QStringLiteral("Disconnecting..."));
        m_LoggedIn.store(0);
        ReleaseSocket(&received);
    }
    std::vector<Json::Value> messages;
    for (std::string& text : received)
        if (Json::Value message; ParseReceived(text, message))
            messages.push_back(std::move(message));
    return messages;
}

bool CtcLink::ConnectAndLogin(const QString& address, const QString& login, const QString& password) {
    std::lock_guard connectLock(m_ConnectLock);
    LogUnitMessage(&m_Unit, QStringLiteral("Connecting.."));
    Disconnect();
    ReleaseSocket();
    StartIoThread();

    const QUrl url(QStringLiteral("ws://") + address + QStringLiteral("/ws"));
    {
        std::lock_guard lock(m_SessionLock);
        m_LinkSystem = SystemOf(url);
    }
    std::shared_ptr<IoState> io = m_Io;
    uint64_t generation = 0;
    {
        std::lock_guard lock(io->lock);
        generation = ++io->generation;
        io->phase = IoState::Phase::Connecting;
        io->connectResult = CtcLinkResult::NothingYet;
    }
    QObject* context = m_pIoContext;
    QMetaObject::invokeMethod(
        context,
        [io, generation, url, context] {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, context);
            socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
            socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
            {
                std::lock_guard lock(io->lock);
                if (io->generation != generation) {
                    delete socket;
                    return;
                }
                io->socket = socket;
            }
            const auto update = [io, generation](auto change) {
                {
                    std::lock_guard lock(io->lock);
                    if (io->generation != generation)
                        return;
                    change(*io);
                }
                io->changed.notify_all();
            };
            QObject::connect(socket, &QWebSocket::connected, socket, [update] {
                update([](IoState& s) {
                    if (s.phase == IoState::Phase::Connecting) {
                        s.phase = IoState::Phase::Open;
                        s.connectResult = CtcLinkResult::Ok;
                    }
                });
            });
            QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                             [update](QAbstractSocket::SocketError error) {
                                 update([error](IoState& s) {
                                     if (s.phase == IoState::Phase::Connecting) {
                                         s.phase = IoState::Phase::Failed;
                                         s.connectResult = ConnectErrorResult(error);
                                     } else if (s.phase == IoState::Phase::Open && !s.gone) {
                                         s.gone = true;
                                         s.goneResult = error == QAbstractSocket::RemoteHostClosedError
                                                            ? CtcLinkResult::ClosedByPeer
                                                            : CtcLinkResult::ReceiveFailed;
                                     }
                                 });
                             });
            QObject::connect(socket, &QWebSocket::disconnected, socket, [update, socket] {
                // A message above the limit makes the library close the connection.
                const bool tooLarge = socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
                const int failed = ConnectErrorResult(socket->error());
                update([tooLarge, failed](IoState& s) {
                    if (s.phase == IoState::Phase::Connecting) {
                        s.phase = IoState::Phase::Failed;
                        s.connectResult = failed;
                    } else if (s.phase == IoState::Phase::Open && !s.gone) {
                        s.gone = true;
                        s.goneResult = tooLarge ? CtcLinkResult::ReceiveFailed : CtcLinkResult::ClosedByPeer;
                    }
                });
            });
            // The peer's close frame ends the link at once; the library's own closing
            // handshake may take its time.
            QObject::connect(socket, &QWebSocket::stateChanged, socket,
                             [update, socket](QAbstractSocket::SocketState state) {
                                 if (state != QAbstractSocket::ClosingState)
                                     return;
                                 const bool tooLarge =
                                     socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
                                 update([tooLarge](IoState& s) {
                                     if (s.phase == IoState::Phase::Open && !s.gone) {
                                         s.gone = true;
                                         s.goneResult = tooLarge ? CtcLinkResult::ReceiveFailed
                                                                 : CtcLinkResult::ClosedByPeer;
                                     }
                                 });
                             });
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [update](const QString& text) {
                std::string message = text.toStdString();
                update([&message](IoState& s) { s.messages.push_back(std::move(message)); });
            });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                             [update](const QByteArray& bytes) {
                                 std::string message = bytes.toStdString();
                                 update([&message](IoState& s) { s.messages.push_back(std::move(message)); });
                             });
            QObject::connect(socket, &QWebSocket::bytesWritten, socket, [update, socket] {
                if (socket->bytesToWrite() == 0)
                    update([](IoState& s) { s.writtenTicket = s.sendTicket; });
            });
            socket->open(url);
        },
        Qt::QueuedConnection);

    int result = CtcLinkResult::NothingYet;
    {
        const Clock::time_point start = Clock::now();
        std::unique_lock lock(io->lock);
        while (io->phase == IoState::Phase::Connecting) {
            if (MsSince(start) >= kConnectTimeoutMs || m_Unit.StopFlag().load() != 0 ||
                (!IsRunningInCollector() && platform::WaitsCutAsked())) {
                io->connectResult = CtcLinkResult::ConnectTimeout;
                break;
            }
            io->changed.wait_for(lock, std::chrono::milliseconds(10));
        }
        result = io->connectResult;
    }
    m_LastResult.store(result);
    if (result != CtcLinkResult::Ok) {
        LogUnitMessage(&m_Unit, QStringLiteral("Connect err : %d"), result);
        ReleaseSocket();
        return false;
    }

    Json::Value answer;
    if (!Request("POST_LOGIN", FormatCtcLoginData(login, password), answer)) {
        LogUnitMessage(&m_Unit, QStringLiteral("POST Login failed"));
        ReleaseSocket();
        return false;
    }
    LogTraffic(QStringLiteral("Login re - %s"), StyledUtf8(answer));
    const Json::Value& data = WirelessMember(answer, "Data");
    const Json::Value& verified = WirelessMember(data, "Verified");
    if (!verified.isBool() || !verified.asBool()) {
        LogUnitMessage(&m_Unit, QStringLiteral("POST Login Not verified? %s"),
                       QString::fromStdString(MaskCtcSecrets(StyledUtf8(data))));
        ReleaseSocket();
        return false;
    }
    const Json::Value& session = WirelessMember(data, "SessionID");
    if (!session.isString()) {
        LogUnitMessage(&m_Unit, QStringLiteral("POST Login Session ID missing ? %s"),
                       QString::fromStdString(MaskCtcSecrets(StyledUtf8(data))));
        ReleaseSocket();
        return false;
    }
    {
        std::lock_guard lock(m_SessionLock);
        m_SessionId = session.asString();
        m_SessionSystem = m_LinkSystem;
    }
    m_LoggedIn.store(1);
    LogUnitMessage(&m_Unit, QStringLiteral("Connected..."));
    return true;
}

bool CtcLink::SendMessage(const std::string& type, const std::string& data) {
    std::shared_ptr<IoState> io = m_Io;
    uint64_t generation = 0; // 0: no socket (a socket's generation is at least 1)
    {
        std::lock_guard lock(io->lock);
        if (io->socket)
            generation = io->generation;
    }
    if (generation == 0) {
        Disconnect();
        return false;
    }
    const std::string text = FormatCtcEnvelope(type, EnvelopeSessionId(), data);

    std::lock_guard sendLock(m_SendLock);
    m_LastResult.store(CtcLinkResult::NothingYet);
    const Clock::time_point start = Clock::now();
    uint64_t ticket = 0;
    {
        std::lock_guard lock(io->lock);
        ticket = ++io->sendTicket;
    }
    QMetaObject::invokeMethod(
        m_pIoContext,
        [io, generation, ticket, text] {
            QWebSocket* socket = nullptr;
            {
                std::lock_guard lock(io->lock);
                if (io->generation == generation && !io->gone)
                    socket = io->socket;
            }
            const QString message = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const bool accepted = socket && socket->state() == QAbstractSocket::ConnectedState &&
                                  socket->sendTextMessage(message) == qint64(message.toUtf8().size());
            {
                std::lock_guard lock(io->lock);
                if (!accepted)
                    io->failedTicket = ticket;
                else if (socket->bytesToWrite() == 0)
                    io->writtenTicket = io->sendTicket;
            }
            io->changed.notify_all();
        },
        Qt::QueuedConnection);

    int result = CtcLinkResult::NothingYet;
    {
        std::unique_lock lock(io->lock);
        while (true) {
            if (io->generation != generation || io->failedTicket >= ticket || io->gone) {
                result = CtcLinkResult::SendFailed;
                break;
            }
            if (io->writtenTicket >= ticket) {
                result = CtcLinkResult::Ok;
                break;
            }
            if (MsSince(start) >= kSendTimeoutMs || m_Unit.StopFlag().load() != 0)
                break;
            io->changed.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    m_LastResult.store(result);
    const size_t sent = result == CtcLinkResult::Ok ? text.size() : 0;
    if (m_TrafficLog.load())
        LogUnitMessage(&m_Unit, QStringLiteral("S: %d - %d act %d sent, '%s'"), result, uint64_t(sent),
                       uint64_t(sent), QString::fromStdString(MaskCtcSecrets(text)));
    if (result != CtcLinkResult::Ok) {
        Disconnect();
        return false;
    }
    return true;
}

bool CtcLink::ReceiveMessage(Json::Value& out, int timeoutMs) {
    std::shared_ptr<IoState> io = m_Io;
    {
        std::lock_guard lock(io->lock);
        if (!io->socket) {
            LogUnitMessage(&m_Unit, QStringLiteral("Recv noc connected"));
            return false;
        }
    }
    const Clock::time_point start = Clock::now();
    std::string message;
    while (true) {
        if (m_Unit.StopFlag().load() != 0) {
            if (m_TrafficLog.load())
                LogUnitMessage(&m_Unit, QStringLiteral("Recv ended"));
            return false;
        }
        if (timeoutMs >= 0 && MsSince(start) > timeoutMs)
            return false;
        // Outside the collector nothing sets the stop flag: the program's end or the close of a
        // window ends the wait.
        if (!IsRunningInCollector() && platform::WaitsCutAsked())
            return false;
        bool got = false;
        int goneResult = 0;
        {
            std::lock_guard receiveLock(m_ReceiveLock);
            std::unique_lock lock(io->lock);
            if (!io->socket)
                return false;
            if (io->messages.empty() && !io->gone)
                io->changed.wait_for(lock, std::chrono::milliseconds(10));
            if (!io->socket)
                return false;
            if (!io->messages.empty()) {
                message = std::move(io->messages.front());
                io->messages.pop_front();
                got = true;
            } else if (io->gone) {
                goneResult = io->goneResult;
            }
        }
        if (got)
            break;
        if (goneResult != 0) {
            m_LastResult.store(goneResult);
            if (goneResult == CtcLinkResult::ClosedByPeer)
                LogUnitMessage(&m_Unit, QStringLiteral("Disconnecting - curl error : CURLE_GOT_NOTHING"));
            else
                LogUnitMessage(&m_Unit, QStringLiteral("Disconnecting - curl error : %d"), goneResult);
            Disconnect();
            return false;
        }
    }
    m_LastResult.store(CtcLinkResult::Ok);
    return ParseReceived(message, out);
}

bool CtcLink::ParseReceived(std::string& message, Json::Value& out) const {
    if (m_TrafficLog.load())
        LogUnitMessage(&m_Unit, QStringLiteral("R: %d - %d bytes - '%s'"), CtcLinkResult::Ok,
                       uint64_t(message.size()), CutForLog(message));
    // The text ends at its first zero byte.
    message.resize(std::strlen(message.c_str()));
    out = Json::Value();
    if (!JsonParseUtf8(message, &out)) {
        out = Json::Value();
        if (m_TrafficLog.load())
            LogUnitMessage(&m_Unit, QStringLiteral("R: %d - ERR DECODE json"), CtcLinkResult::Ok);
        return false;
    }
    return true;
}

bool CtcLink::Request(const std::string& type, const std::string& data, Json::Value& answer) {
    if (!SendMessage(type, data))
        return false;
    // The collector ends its waits with the unit's stop flag; in the other programs nothing sets
    // it, and a window waits for the answer.
    const bool collector = IsRunningInCollector();
    if (ReceiveMessage(answer, collector ? -1 : kAnswerTimeoutMs))
        return true;
    // A late answer would be taken for the next request's.
    if (!collector)
        Disconnect();
    return false;
}

void CtcLink::DispatchMessage(const Json::Value& message) {
    const std::string type = StringOrEmpty(WirelessMember(message, "Type"));
    const Json::Value& data = WirelessMember(message, "Data");
    try {
        if (type == "NOT_DYN_READING_STARTED" || type == "NOT_RSSI_UPDATE" || type == "NOT_STATUS")
            return;
        if (type == "NOT_DYN_READING_LITE" || type == "NOT_DYN_STATUS_LIST" || type == "NOT_SCANNER_STATUS") {
            if (m_TrafficLog.load())
                LogUnitMessage(&m_Unit, QStringLiteral("%s ignored"), type);
            return;
        }
        if (type == "NOT_DYN_CONFIG_UPDATE") {
            const Json::Value& serial = WirelessMember(data, "Serial");
            if (!serial.isUInt()) {
                LogUnitMessage(&m_Unit, QStringLiteral("Serial not found?"));
                return;
            }
            if (!UpdateReportedSensor(serial.asUInt(), data)) {
                LogUnitMessage(&m_Unit, QStringLiteral("Serial %d was not found"), serial.asUInt());
                return;
            }
            LogUnitMessage(&m_Unit, QStringLiteral("Serial updated"));
            TakeReading(serial.asUInt());
            return;
        }
        if (type == "NOT_DYN_BATT") {
            OnBattery(data);
            return;
        }
        if (type == "RTN_DYN_BATTS") {
            OnBatteries(data);
            return;
        }
        if (type == "NOT_DYN_TEMP") {
            OnTemperature(data);
            return;
        }
        if (type == "RTN_DYN_TEMPS") {
            OnTemperatures(data);
            return;
        }
        if (type == "NOT_DYN_READING") {
            OnReading(WirelessMember(data, "Reading"));
            return;
        }
        if (type == "RTN_DYN_READINGS") {
            if (data.isArray())
                for (const Json::Value& reading : data)
                    OnReading(reading);
            return;
        }
        if (type == "NOT_DYN_READING_FAILED") {
            const Json::Value& serial = WirelessMember(data, "Serial");
            const uint32_t value = serial.isUInt() ? serial.asUInt() : 0xFFFFFFFFu;
            if (serial.isUInt())
                LogUnitMessage(&m_Unit, QStringLiteral("NOT_DYN_READING_FAILED sensor:%d"), value);
            else
                LogUnitMessage(&m_Unit, QStringLiteral("NOT_DYN_READING_FAILED sensor:??"));
            SetSensorStatus(value, QStringLiteral("NOT_DYN_READING_FAILED"));
            return;
        }
        if (type == "NOT_DYN_CONN") {
            const Json::Value& ap = WirelessMember(data, "AccessPoint");
            const Json::Value& serial = WirelessMember(data, "Serial");
            const Json::Value& connected = WirelessMember(data, "Connected");
            const int32_t apValue = ap.isInt() ? ap.asInt() : -1;
            const uint32_t serialValue = serial.isUInt() ? serial.asUInt() : 0xFFFFFFFFu;
            const int32_t connectedValue = connected.isInt() ? connected.asInt() : -1;
            LogUnitMessage(&m_Unit, QStringLiteral("NOT_DYN_CONN ap:%d sensor:%d connected:%d"), apValue,
                           serialValue, connectedValue);
            if (connectedValue == 0) {
                SetSensorStatus(serialValue, QStringLiteral("Disconnected"));
            } else if (connectedValue == 1) {
                SetSensorStatus(serialValue, QStringLiteral("Connected"));
                TakeReading(serialValue);
            }
            return;
        }
        if (type == "NOT_ERR") {
            HandleNotErr(type, message);
            return;
        }
        LogUnitMessage(&m_Unit, QStringLiteral("Unknown msg %s : %s\r\n"), type,
                       QString::fromStdString(MaskCtcSecrets(StyledUtf8(message))));
    } catch (const std::exception&) {
        LogUnitMessage(&m_Unit, QStringLiteral("Err msg %s : %s\r\n"), type,
                       QString::fromStdString(MaskCtcSecrets(StyledUtf8(message))));
    }
}

void CtcLink::HandleNotErr(const std::string& type, const Json::Value& message) {
    const Json::Value& error = WirelessMember(WirelessMember(message, "Data"), "Error");
    if (error.isString()) {
        const std::string text = error.asString();
        const QString line = QStringLiteral("Msg : %s\r\n");
        uint32_t serial = 0;
        if (text.find("is already taking reading") != std::string::npos) {
            LogUnitMessage(&m_Unit, line, text);
            return;
        }
        if (text.find("failed to write configuration") != std::string::npos) {
            LogUnitMessage(&m_Unit, line, text);
            if (ParseFirstInteger(text, serial))
                SetSensorStatus(serial, QStringLiteral("Err write config"));
            return;
        }
        if (text.find("service discovery failed") != std::string::npos) {
            LogUnitMessage(&m_Unit, line, text);
            if (ParseFirstInteger(text, serial))
                SetSensorStatus(serial, QStringLiteral("disconnected2"));
        }
    }
    LogUnitMessage(&m_Unit, QStringLiteral("Err msg %s : %s\r\n"), type,
                   QString::fromStdString(MaskCtcSecrets(StyledUtf8(message))));
}

std::string FormatCtcEnvelope(const std::string& type, const std::string& sessionId,
                              const std::string& data) {
    return "{\"Type\": \"" + type + "\",\"From\": \"UI\",\"To\": \"SERV\",\"SessionID\": \"" + sessionId +
           "\", \"Data\": {" + data + "}}";
}

std::string EscapeJsonStringContent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(u));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string FormatCtcLoginData(const QString& login, const QString& password) {
    return "\"Email\": \"" + EscapeJsonStringContent(login.toStdString()) + "\", \"Password\" : \"" +
           EscapeJsonStringContent(password.toStdString()) + "\"";
}

std::string FormatCtcTakeReadingData(uint32_t serial) {
    return "\"Serial\": " + std::to_string(int32_t(serial));
}

std::string FormatCtcWriteUpdateData(uint32_t serial, const CTCSensorEntry& entry) {
    return FormatCtcTakeReadingData(serial) + ", \"Coupling\": " + std::to_string(entry.Coupling) +
           ", \"ReadInterval\": " + std::to_string(entry.ReadInterval) + ", \"GMode\": \"+/- " +
           std::to_string(entry.GRange) + "g\"" + ", \"FreqMode\": " + std::to_string(entry.FreqMode) +
           ", \"Samples\": " + std::to_string(entry.Samples);
}

std::string MaskCtcSecrets(const std::string& text) {
    static const char* const kKeys[] = {"\"Password\"", "\"SessionID\""};
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // The nearest key at or after pos.
        size_t keyAt = std::string::npos;
        size_t keyLength = 0;
        for (const char* key : kKeys) {
            const size_t at = text.find(key, pos);
            if (at < keyAt) {
                keyAt = at;
                keyLength = std::strlen(key);
            }
        }
        if (keyAt == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        size_t p = keyAt + keyLength;
        const auto skipBlanks = [&text, &p] {
            while (p < text.size() &&
                   (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
                ++p;
        };
        skipBlanks();
        if (p >= text.size() || text[p] != ':') {
            out.append(text, pos, p - pos);
            pos = p;
            continue;
        }
        ++p;
        skipBlanks();
        size_t valueEnd = p;
        bool quoted = false;
        if (p < text.size() && text[p] == '"') {
            quoted = true;
            valueEnd = p + 1;
            while (valueEnd < text.size() && text[valueEnd] != '"')
                valueEnd += text[valueEnd] == '\\' ? 2 : 1;
            valueEnd = std::min(valueEnd, text.size());
        } else {
            while (valueEnd < text.size() && text[valueEnd] != ',' && text[valueEnd] != '}' &&
                   text[valueEnd] != '\n' && text[valueEnd] != '\r')
                ++valueEnd;
        }
        out.append(text, pos, p - pos);
        out += quoted ? "\"***" : "***";
        pos = valueEnd;
    }
    return out;
}

bool ParseCtcTime(const Json::Value& object, SYSTEMTIME& localTime) {
    const Json::Value& time = WirelessMember(object, "Time");
    if (!time.isString())
        return false;
    const std::string text = time.asString();
    if (text.empty())
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute) != 5)
        return false;
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59)
        return false;
    SYSTEMTIME utc{};
    utc.wYear = uint16_t(year);
    utc.wMonth = uint16_t(month);
    utc.wDay = uint16_t(day);
    utc.wHour = uint16_t(hour);
    utc.wMinute = uint16_t(minute);
    FILETIME utcTicks{};
    FILETIME localTicks{};
    SYSTEMTIME local{};
    if (!platform::SystemTimeToFileTime(utc, utcTicks) ||
        !platform::FileTimeToLocalFileTime(utcTicks, localTicks) ||
        !platform::FileTimeToSystemTime(localTicks, local))
        return false;
    local.wSecond = 0;
    local.wMilliseconds = 0;
    localTime = local;
    return true;
}

bool ParseFirstInteger(const std::string& text, uint32_t& out) {
    static const std::regex kNumber(R"(\b\d+\b)");
    std::smatch match;
    if (!std::regex_search(text, match, kNumber))
        return false;
    const std::string digits = match.str();
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    out = value;
    return true;
}
