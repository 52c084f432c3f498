#include "online/wireless/CtcPeer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMetaObject>
#include <QObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>

namespace wirelesstest {

namespace {

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

CtcReceived ParseReceived(const std::string& text) {
    CtcReceived received;
    received.text = text;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return received;
    if (root["Type"].isString())
        received.type = root["Type"].asString();
    if (root["SessionID"].isString())
        received.sessionId = root["SessionID"].asString();
    received.data = root["Data"];
    return received;
}

} // namespace

// The server and its clients, on the server thread.
class CtcPeerServer : public QObject {
public:
    explicit CtcPeerServer(TestCtcSystem* system)
        : m_System(system), m_Server(QStringLiteral("ctc-test"), QWebSocketServer::NonSecureMode) {
        m_Server.listen(QHostAddress::LocalHost, 0);
        connect(&m_Server, &QWebSocketServer::newConnection, this, [this] { OnNewConnection(); });
    }

    uint16_t Port() const { return m_Server.serverPort(); }
    void SetLoop(QEventLoop* loop) { m_Loop = loop; }
    void Quit() { m_Loop->quit(); }

    void SendToAll(const std::string& text) {
        for (QWebSocket* client : m_Clients)
            Send(client, text);
    }
    void PingAll() {
        for (QWebSocket* client : m_Clients)
            client->ping("ctc-ping");
    }
    void PingAllForAnswers() {
        for (QWebSocket* client : m_Clients) {
            m_Unanswered.insert(client);
            client->ping("ctc-read");
        }
        PublishUnanswered();
    }
    void CloseAll() {
        const std::vector<QWebSocket*> clients = m_Clients;
        for (QWebSocket* client : clients)
            client->close();
    }
    void ApplyFrameSize(uint64_t bytes) {
        for (QWebSocket* client : m_Clients)
            client->setOutgoingFrameSize(bytes ? bytes : DefaultFrameSize());
    }

private:
    static uint64_t DefaultFrameSize() { return 512 * 1024; }

    void OnNewConnection() {
        while (QWebSocket* client = m_Server.nextPendingConnection()) {
            client->setParent(this);
            client->setMaxAllowedIncomingMessageSize(256ull * 1024 * 1024);
            {
                std::lock_guard lock(m_System->m_Lock);
                ++m_System->m_Connections;
                ++m_System->m_Accepted;
                if (m_System->m_FrameSize)
                    client->setOutgoingFrameSize(m_System->m_FrameSize);
            }
            m_System->m_Changed.notify_all();
            m_Clients.push_back(client);
            connect(client, &QWebSocket::textMessageReceived, this,
                    [this, client](const QString& text) { OnMessage(client, text.toStdString()); });
            connect(client, &QWebSocket::pong, this, [this, client](quint64, const QByteArray& payload) {
                if (payload == "ctc-read" && m_Unanswered.erase(client) != 0)
                    PublishUnanswered();
            });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                std::erase(m_Clients, client);
                if (m_Unanswered.erase(client) != 0)
                    PublishUnanswered();
                {
                    std::lock_guard lock(m_System->m_Lock);
                    --m_System->m_Connections;
                }
                m_System->m_Changed.notify_all();
                client->deleteLater();
            });
        }
    }

    void OnMessage(QWebSocket* client, const std::string& text) {
        const CtcReceived received = ParseReceived(text);
        {
            std::lock_guard lock(m_System->m_Lock);
            m_System->m_Received.push_back(received);
        }
        m_System->m_Changed.notify_all();
        for (const std::string& reply : m_System->RepliesTo(received)) {
            if (reply == kCtcCloseConnection) {
                client->close();
                return;
            }
            Send(client, reply);
        }
    }

    void PublishUnanswered() {
        {
            std::lock_guard lock(m_System->m_Lock);
            m_System->m_Unanswered = int(m_Unanswered.size());
        }
        m_System->m_Changed.notify_all();
    }

    static void Send(QWebSocket* client, const std::string& text) {
        client->sendTextMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }

    TestCtcSystem* m_System;
    QWebSocketServer m_Server;
    std::vector<QWebSocket*> m_Clients;
    std::set<QWebSocket*> m_Unanswered;
    QEventLoop* m_Loop = nullptr;
};

TestCtcSystem::TestCtcSystem() {
    m_Thread = std::thread([this] { Serve(); });
    std::unique_lock lock(m_Lock);
    m_Changed.wait(lock, [this] { return m_Ready; });
}

TestCtcSystem::~TestCtcSystem() {
    void* server = nullptr;
    {
        std::lock_guard lock(m_Lock);
        server = m_pServer;
    }
    if (server)
        QMetaObject::invokeMethod(
            static_cast<QObject*>(server), [server] { static_cast<CtcPeerServer*>(server)->Quit(); },
            Qt::QueuedConnection);
    m_Thread.join();
}

void TestCtcSystem::Serve() {
    QEventLoop loop;
    auto server = std::make_unique<CtcPeerServer>(this);
    server->SetLoop(&loop);
    {
        std::lock_guard lock(m_Lock);
        m_Port = server->Port();
        m_pServer = server.get();
        m_Ready = true;
    }
    m_Changed.notify_all();
    loop.exec();
    {
        std::lock_guard lock(m_Lock);
        m_pServer = nullptr;
    }
    server.reset();
}

void TestCtcSystem::Post(std::function<void()> job) {
    void* server = nullptr;
    {
        std::lock_guard lock(m_Lock);
        server = m_pServer;
    }
    if (server)
        QMetaObject::invokeMethod(static_cast<QObject*>(server), std::move(job),
                                  Qt::BlockingQueuedConnection);
}

std::string TestCtcSystem::Address() const {
    return "127.0.0.1:" + std::to_string(Port());
}

uint16_t TestCtcSystem::Port() const {
    std::lock_guard lock(m_Lock);
    return m_Port;
}

void TestCtcSystem::SetCredentials(const std::string& email, const std::string& password) {
    std::lock_guard lock(m_Lock);
    m_Email = email;
    m_Password = password;
}

void TestCtcSystem::SetLoginMode(CtcLoginMode mode) {
    std::lock_guard lock(m_Lock);
    m_LoginMode = mode;
}

std::string TestCtcSystem::SessionId() const {
    std::lock_guard lock(m_Lock);
    return m_SessionId;
}

void TestCtcSystem::SetSessionId(const std::string& sessionId) {
    std::lock_guard lock(m_Lock);
    m_SessionId = sessionId;
}

void TestCtcSystem::SetSensors(const std::vector<CtcSystemSensor>& sensors) {
    Json::Value array(Json::arrayValue);
    for (const CtcSystemSensor& s : sensors) {
        Json::Value item(Json::objectValue);
        item["PartNum"] = s.partNum;
        item["Serial"] = s.serial;
        item["Coupling"] = s.coupling;
        item["ReadRate"] = s.readRate;
        item["GMode"] = "+/- " + std::to_string(s.gMode) + "g";
        item["FreqMode"] = s.freqMode;
        item["Samples"] = s.samples;
        item["Connected"] = s.connected;
        array.append(item);
    }
    SetSensorsJson(array);
}

void TestCtcSystem::SetSensorsJson(const Json::Value& dataArray) {
    std::lock_guard lock(m_Lock);
    m_Sensors = dataArray;
}

void TestCtcSystem::SetReading(uint32_t serial, const CtcReadingSpec& spec) {
    std::lock_guard lock(m_Lock);
    m_Readings[serial] = spec;
}

void TestCtcSystem::SetAnswerReadings(bool answer) {
    std::lock_guard lock(m_Lock);
    m_AnswerReadings = answer;
}

void TestCtcSystem::SetReplyScript(const std::string& type, CtcReplyScript script) {
    std::lock_guard lock(m_Lock);
    if (script)
        m_Scripts[type] = std::move(script);
    else
        m_Scripts.erase(type);
}

void TestCtcSystem::SetOutgoingFrameSize(uint64_t bytes) {
    {
        std::lock_guard lock(m_Lock);
        m_FrameSize = bytes;
    }
    Post([this, bytes] { static_cast<CtcPeerServer*>(m_pServer)->ApplyFrameSize(bytes); });
}

void TestCtcSystem::SendText(const std::string& text) {
    Post([this, text] { static_cast<CtcPeerServer*>(m_pServer)->SendToAll(text); });
}

void TestCtcSystem::SendPing() {
    Post([this] { static_cast<CtcPeerServer*>(m_pServer)->PingAll(); });
}

bool TestCtcSystem::WaitUntilAllRead(int timeoutMs) {
    Post([this] { static_cast<CtcPeerServer*>(m_pServer)->PingAllForAnswers(); });
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_Unanswered == 0; });
}

void TestCtcSystem::CloseConnections() {
    Post([this] { static_cast<CtcPeerServer*>(m_pServer)->CloseAll(); });
}

std::string TestCtcSystem::Message(const std::string& type, const Json::Value& data) {
    Json::Value root(Json::objectValue);
    root["Type"] = type;
    root["From"] = "SERV";
    root["To"] = "UI";
    root["Data"] = data;
    return CompactJson(root);
}

float TestCtcSystem::SampleOf(double amp, double frequencyHz, int fs, uint32_t n) {
    return float(amp * std::sin(2.0 * M_PI * frequencyHz * double(n) / double(fs)));
}

Json::Value TestCtcSystem::ReadingObject(uint32_t serial, const CtcReadingSpec& spec) {
    Json::Value reading(Json::objectValue);
    if (spec.serialAsText)
        reading["Serial"] = std::to_string(serial);
    else
        reading["Serial"] = serial;
    reading["ReadPeriod"] = spec.readPeriod;
    reading["Samples"] = spec.samples;
    reading["Fs"] = spec.fs;
    reading["Time"] = spec.time;
    const std::pair<const char*, double> axes[] = {{"X", spec.ampX}, {"Y", spec.ampY}, {"Z", spec.ampZ}};
    for (const auto& [name, amp] : axes) {
        Json::Value samples(Json::arrayValue);
        samples.resize(Json::ArrayIndex(spec.samples));
        for (uint32_t n = 0; n < spec.samples; ++n)
            samples[Json::ArrayIndex(n)] = double(SampleOf(amp, spec.frequencyHz, spec.fs, n));
        reading[name] = std::move(samples);
    }
    return reading;
}

std::string TestCtcSystem::ReadingMessage(uint32_t serial, const CtcReadingSpec& spec) {
    if (spec.asReturnList) {
        Json::Value list(Json::arrayValue);
        list.append(ReadingObject(serial, spec));
        return Message("RTN_DYN_READINGS", list);
    }
    Json::Value data(Json::objectValue);
    data["Reading"] = ReadingObject(serial, spec);
    return Message("NOT_DYN_READING", data);
}

std::vector<std::string> TestCtcSystem::RepliesTo(const CtcReceived& received) {
    std::unique_lock lock(m_Lock);
    const auto script = m_Scripts.find(received.type);
    if (script != m_Scripts.end()) {
        const CtcReplyScript copy = script->second;
        lock.unlock();
        return copy(received);
    }
    if (received.type == "POST_LOGIN") {
        const Json::Value& data = received.data;
        const bool known = data.isObject() && data["Email"].isString() && data["Password"].isString() &&
                           data["Email"].asString() == m_Email && data["Password"].asString() == m_Password;
        Json::Value answer(Json::objectValue);
        std::vector<std::string> replies;
        switch (m_LoginMode) {
        case CtcLoginMode::NoAnswer:
            return {};
        case CtcLoginMode::Close:
            return {kCtcCloseConnection};
        case CtcLoginMode::NotificationFirst:
            replies.push_back(Message("NOT_STATUS", Json::Value(Json::objectValue)));
            [[fallthrough]];
        case CtcLoginMode::Verified:
            answer["Verified"] = known;
            if (known)
                answer["SessionID"] = m_SessionId;
            break;
        case CtcLoginMode::NotVerified:
            answer["Verified"] = false;
            break;
        case CtcLoginMode::NoSessionId:
            answer["Verified"] = known;
            break;
        }
        replies.push_back(Message("RTN_LOGIN", answer));
        return replies;
    }
    if (received.type == "GET_DYN")
        return {Message("RTN_DYN", m_Sensors)};
    if (received.type == "TAKE_DYN_READING") {
        if (!m_AnswerReadings)
            return {};
        const uint32_t serial = received.data.isObject() && received.data["Serial"].isUInt()
                                    ? received.data["Serial"].asUInt()
                                    : 0;
        const auto spec = m_Readings.find(serial);
        const CtcReadingSpec reading = spec == m_Readings.end() ? CtcReadingSpec() : spec->second;
        lock.unlock();
        return {ReadingMessage(serial, reading)};
    }
    if (received.type == "POST_DYN_WRITE_UPDATE" && received.data.isObject()) {
        const Json::Value& data = received.data;
        Json::Value update(Json::objectValue);
        update["Serial"] = data["Serial"];
        update["Coupling"] = data["Coupling"].isNumeric() && data["Coupling"].asDouble() != 0.0;
        update["ReadInterval"] = data["ReadInterval"];
        update["GMode"] = data["GMode"];
        update["FreqMode"] = data["FreqMode"];
        update["Samples"] = data["Samples"];
        // The system reports the written settings from now on.
        for (Json::Value& sensor : m_Sensors) {
            if (sensor.isObject() && sensor["Serial"].isUInt() && data["Serial"].isUInt() &&
                sensor["Serial"].asUInt() == data["Serial"].asUInt()) {
                sensor["Coupling"] = update["Coupling"];
                sensor["ReadRate"] = data["ReadInterval"];
                sensor["GMode"] = data["GMode"];
                sensor["FreqMode"] = data["FreqMode"];
                sensor["Samples"] = data["Samples"];
            }
        }
        return {Message("NOT_DYN_CONFIG_UPDATE", update)};
    }
    return {};
}

std::vector<CtcReceived> TestCtcSystem::Received() const {
    std::lock_guard lock(m_Lock);
    return m_Received;
}

std::vector<CtcReceived> TestCtcSystem::ReceivedOfType(const std::string& type) const {
    std::vector<CtcReceived> out;
    for (const CtcReceived& r : Received())
        if (r.type == type)
            out.push_back(r);
    return out;
}

void TestCtcSystem::ClearReceived() {
    std::lock_guard lock(m_Lock);
    m_Received.clear();
}

bool TestCtcSystem::WaitForReceived(const std::string& type, size_t count, int timeoutMs) const {
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const CtcReceived& r : m_Received)
            if (type.empty() || r.type == type)
                ++n;
        return n >= count;
    });
}

int TestCtcSystem::ConnectionCount() const {
    std::lock_guard lock(m_Lock);
    return m_Connections;
}

int TestCtcSystem::AcceptedCount() const {
    std::lock_guard lock(m_Lock);
    return m_Accepted;
}

bool TestCtcSystem::WaitForConnections(int count, int timeoutMs) const {
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Connections == count; });
}

} // namespace wirelesstest
