#include "online/t516/T500Client.h"

#include "platform/CodePage.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray ToAnsi(const QString& text) {
    QByteArray bytes;
    platform::EncodeCodePage(CP_ACP, text, bytes);
    return bytes;
}

QString FromAnsi(QByteArrayView bytes) {
    QString text;
    platform::DecodeCodePage(CP_ACP, bytes, text);
    return text;
}

void AppendI32(QByteArray& out, int32_t value) {
    char bytes[4];
    qToLittleEndian<int32_t>(value, bytes);
    out.append(bytes, 4);
}

// A zero-terminated 8-bit text in a zero-filled field; false when it does not fit.
bool AppendField(QByteArray& out, const QString& text, size_t fieldSize) {
    const QByteArray bytes = ToAnsi(text);
    if (size_t(bytes.size()) >= fieldSize)
        return false;
    const qsizetype start = out.size();
    out.append(qsizetype(fieldSize), '\0');
    std::memcpy(out.data() + start, bytes.constData(), size_t(bytes.size()));
    return true;
}

QByteArray IdList(const std::vector<uint32_t>& ids) {
    QByteArray out;
    AppendI32(out, int32_t(ids.size()));
    for (uint32_t id : ids)
        AppendI32(out, int32_t(id));
    return out;
}

uint32_t DefaultTimeoutSeconds() {
    return T500DefaultTimeoutMs() / 1000;
}

// The whole content of a local file through one descriptor; false when it cannot be opened
// or read to its end.
bool ReadLocalFile(const QString& path, QByteArray& content) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        content.append(buffer, n);
    }
    ::close(fd);
    return ok;
}

} // namespace

CT500_Client::CT500_Client(const QString& host, uint32_t port) : m_host(ToAnsi(host)), m_port(port) {}

CT500_Client::~CT500_Client() {
    Disconnect();
}

bool CT500_Client::EnsureConnected() {
    std::lock_guard lock(m_lock);
    if (m_socket)
        return true;
    auto socket = std::make_unique<T500SocketClient>();
    if (!socket->Connect(m_host, m_port))
        return false;
    m_socket = std::move(socket);
    m_connected = true;
    return true;
}

void CT500_Client::ClosePacketSockets() {
    platform::CloseSocket(m_packetA);
    platform::CloseSocket(m_packetB);
}

int CT500_Client::Disconnect() {
    std::lock_guard lock(m_lock);
    m_socket.reset();
    m_connected = false;
    ClosePacketSockets();
    return 1;
}

bool CT500_Client::IsConnected() {
    return m_connected;
}

int CT500_Client::Request(int32_t command, QByteArrayView request, int32_t& status, QByteArray& reply,
                          int timeoutSeconds) {
    bool delivered = false;
    return Exchange(command, request, status, reply, timeoutSeconds, delivered);
}

bool CT500_Client::LockUnlessCancelled(std::unique_lock<std::recursive_timed_mutex>& lock) {
    const T500Cancel cancel = T500ThreadCancel::Current();
    if (!cancel.IsWatched()) {
        lock.lock();
        return true;
    }
    while (!lock.try_lock_for(std::chrono::milliseconds(100)))
        if (cancel.IsSet())
            return false;
    return true;
}

int CT500_Client::Exchange(int32_t command, QByteArrayView request, int32_t& status, QByteArray& reply,
                           int timeoutSeconds, bool& delivered) {
    delivered = false;
    status = 2;
    reply.clear();
    std::unique_lock lock(m_lock, std::defer_lock);
    const T500Cancel cancel = T500ThreadCancel::Current();
    // A stopped caller neither waits for the lock nor connects anew: each exchange of a stopped
    // sequence would otherwise cost a connect.
    if (!LockUnlessCancelled(lock) || cancel.IsSet())
        return T500_CLIENT_TIMEOUT;
    if (!EnsureConnected())
        return T500_CLIENT_NO_CONNECTION;
    QByteArray message;
    try {
        message.reserve(4 + request.size());
        AppendI32(message, command);
        if (!request.isEmpty())
            message.append(request.data(), request.size());
    } catch (const std::bad_alloc&) {
        return T500_CLIENT_NO_MEMORY;
    }
    m_socket->SetCancel(cancel);
    const uint32_t defaultSeconds = DefaultTimeoutSeconds();
    const uint32_t wanted = timeoutSeconds == -1 ? defaultSeconds : uint32_t(timeoutSeconds);
    uint32_t receiveSeconds = 0, sendSeconds = 0;
    m_socket->GetTimeouts(receiveSeconds, sendSeconds);
    const bool changed = wanted != receiveSeconds || wanted != sendSeconds;
    if (changed)
        m_socket->SetTimeouts(wanted, wanted);
    int result = m_socket->SendFrame(message);
    if (result != T500_FRAME_OK) {
        Disconnect();
        return result;
    }
    delivered = true;
    QByteArray payload;
    result = m_socket->ReceiveFrame(payload);
    if (result != T500_FRAME_OK) {
        Disconnect();
        return result;
    }
    if (payload.size() < 4) {
        Disconnect();
        return T500_CLIENT_SHORT_REPLY;
    }
    status = qFromLittleEndian<int32_t>(payload.constData());
    payload.remove(0, 4);
    reply = std::move(payload);
    if (changed)
        m_socket->SetTimeouts(defaultSeconds, defaultSeconds);
    return T500_CLIENT_OK;
}

bool CT500_Client::RequestOk(int32_t command, QByteArrayView request, QByteArray* reply, int timeoutSeconds) {
    int32_t status = 2;
    QByteArray data;
    const int result = Request(command, request, status, data, timeoutSeconds);
    if (reply != nullptr)
        *reply = std::move(data);
    return result == T500_CLIENT_OK && status == 0;
}

int CT500_Client::PacketReceive(platform::SocketHandle& socket, uint32_t, void* buffer, size_t length) {
    // Under the client's lock: a failed request of another thread closes the packet sockets.
    std::unique_lock lock(m_lock, std::defer_lock);
    if (!LockUnlessCancelled(lock))
        return T500_PACKET_TIMEOUT;
    const T500Cancel cancel = T500ThreadCancel::Current();
    char* p = static_cast<char*>(buffer);
    size_t received = 0;
    const uint32_t start = T500TickMs();
    while (received < length) {
        const uint32_t elapsed = uint32_t(T500TickMs() - start);
        if (elapsed > kT500PacketTimeoutMs ||
            AwaitT500Socket(socket, POLLIN, kT500PacketTimeoutMs - elapsed, cancel) <= 0) {
            Disconnect();
            return T500_PACKET_TIMEOUT;
        }
        const ssize_t n = platform::SocketReceive(socket, p + received, length - received);
        if (n < 1) {
            Disconnect();
            return T500_PACKET_RECEIVE;
        }
        received += size_t(n);
    }
    return T500_PACKET_OK;
}

int CT500_Client::PacketExchange(platform::SocketHandle& socket, uint32_t port, const T500Packet& request,
                                 T500Packet& reply) {
    std::unique_lock lock(m_lock, std::defer_lock);
    const T500Cancel cancel = T500ThreadCancel::Current();
    if (!LockUnlessCancelled(lock) || cancel.IsSet())
        return T500_PACKET_TIMEOUT;
    if (socket == platform::kInvalidSocket) {
        // Under a cancel the connect too is bounded (2 s), not left to the system's retries.
        const bool bounded = cancel.IsWatched();
        if (!ConnectTcp(m_host, port, bounded, 4, socket) && !ConnectTcp(m_host, port, bounded, 6, socket))
            return T500_PACKET_OPEN;
        platform::SetSocketTimeouts(socket, kT500PacketTimeoutMs, kT500PacketTimeoutMs);
        T500Packet helloReply;
        const int hello = PacketExchange(socket, port, MakeT500Packet(0, 0), helloReply);
        if (hello != T500_PACKET_OK)
            return hello;
    }
    T500Packet packet = request;
    SealT500Packet(packet);
    size_t sent = 0;
    const uint32_t start = T500TickMs();
    while (sent < kT500PacketSize) {
        const uint32_t elapsed = uint32_t(T500TickMs() - start);
        if (elapsed > kT500PacketTimeoutMs ||
            AwaitT500Socket(socket, POLLOUT, kT500PacketTimeoutMs - elapsed, cancel) <= 0) {
            Disconnect();
            return T500_PACKET_TIMEOUT;
        }
        const ssize_t n = platform::SocketSend(socket, packet.bytes + sent, kT500PacketSize - sent);
        if (n < 0) {
            Disconnect();
            return T500_PACKET_SEND;
        }
        if (n == 0)
            sched_yield();
        sent += size_t(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int received = PacketReceive(socket, port, reply.bytes, kT500PacketSize);
    if (received != T500_PACKET_OK)
        return received;
    if (!HasT500PacketMagic(reply))
        return T500_PACKET_MAGIC;
    if (T500PacketCheckByte(reply) != reply.bytes[kT500PacketSize - 1])
        return T500_PACKET_CHECK;
    if (T500PacketErrorFlag(reply) != 0)
        return T500_PACKET_REFUSED;
    return T500_PACKET_OK;
}

bool CT500_Client::Ping() {
    return RequestOk(0, {});
}

bool CT500_Client::RestartUnit() {
    return RequestOk(1, {});
}

bool CT500_Client::ShutdownUnit() {
    return RequestOk(2, {});
}

bool CT500_Client::WriteUnitFileData(const QString& unitPath, QByteArrayView data) {
    QByteArray request;
    if (!AppendField(request, unitPath, kT500PathFieldSize))
        return false;
    request.append(data.data(), data.size());
    return RequestOk(3, request);
}

bool CT500_Client::WriteUnitFile(const QString& unitPath, const QString& localPath) {
    QByteArray content;
    if (!ReadLocalFile(localPath, content))
        return false;
    return WriteUnitFileData(unitPath, content);
}

bool CT500_Client::ReadUnitFile(const QString& unitPath, QByteArray& data) {
    data.clear();
    QByteArray request;
    if (!AppendField(request, unitPath, kT500PathFieldSize))
        return false;
    return RequestOk(4, request, &data);
}

bool CT500_Client::RunProgram(const QString& unitPath, const QString& argument) {
    QByteArray request;
    if (!AppendField(request, unitPath, kT500PathFieldSize) ||
        !AppendField(request, argument, kT500ArgumentFieldSize))
        return false;
    AppendI32(request, -1);
    return RequestOk(5, request);
}

bool CT500_Client::SendSetup(QByteArrayView setup, int32_t& status) {
    QByteArray reply;
    const int result = Request(6, setup, status, reply, 20);
    {
        std::lock_guard lock(m_lock);
        ClosePacketSockets();
    }
    return result == T500_CLIENT_OK && status == 0;
}

bool CT500_Client::ReadItemTable(QByteArray& table) {
    QByteArray reply;
    if (!RequestOk(7, table, &reply))
        return false;
    table = std::move(reply);
    return true;
}

bool CT500_Client::StartMeasEngine() {
    return RequestOk(9, {});
}

bool CT500_Client::StopMeasEngine() {
    return RequestOk(10, {}, nullptr, 20);
}

bool CT500_Client::SetUnitTime(const SYSTEMTIME& t) {
    const uint16_t fields[8] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                                t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
    char request[16];
    for (int i = 0; i < 8; ++i)
        qToLittleEndian<uint16_t>(fields[i], request + 2 * i);
    return RequestOk(11, QByteArrayView(request, 16));
}

bool CT500_Client::RequestLeadingI32(int32_t command, int32_t& value) {
    QByteArray reply;
    if (!RequestOk(command, {}, &reply))
        return false;
    // Only the bytes that came replace the value's low bytes.
    char bytes[4];
    qToLittleEndian<int32_t>(value, bytes);
    std::memcpy(bytes, reply.constData(), size_t(std::min<qsizetype>(reply.size(), 4)));
    value = qFromLittleEndian<int32_t>(bytes);
    return true;
}

bool CT500_Client::GetConfigVersion(int32_t& version) {
    return RequestLeadingI32(16, version);
}

bool CT500_Client::GetMeasEngineState(int32_t& state) {
    return RequestLeadingI32(27, state);
}

bool CT500_Client::GetMeasList(T500MeasList& list) {
    int32_t status = 2;
    QByteArray data;
    if (Request(17, {}, status, data) != T500_CLIENT_OK || status == 6)
        return false;
    if (data.size() < 4)
        return false;
    const int32_t count = qFromLittleEndian<int32_t>(data.constData());
    qsizetype offset = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (data.size() - offset < 4)
            return false;
        const int32_t length = qFromLittleEndian<int32_t>(data.constData() + offset);
        offset += 4;
        if (length < 0 || data.size() - offset < length)
            return false;
        QByteArray entry = data.mid(offset, length);
        offset += length;
        k220::StreamMem stream;
        k220::MeasSetup setup;
        if (!stream.Attach(entry.data(), uint32_t(entry.size())) || !k220::ReadMeasSetup(setup, stream))
            return false;
        auto meas = std::make_unique<CT500ClientMeas>(setup);
        const QString name = meas->GetNameW();
        list[name] = std::move(meas);
    }
    return true;
}

bool CT500_Client::ReadActualValues(const std::vector<IT500Meas*>& measurements) {
    if (measurements.empty())
        return false;
    std::map<QString, std::vector<IT500Meas*>> byName;
    QByteArray request;
    for (IT500Meas* meas : measurements) {
        const QByteArray name = meas->GetName();
        auto& group = byName[FromAnsi(name)];
        if (group.empty()) {
            if (name.size() >= qsizetype(kT500NameFieldSize))
                return false;
            const qsizetype start = request.size();
            request.append(qsizetype(kT500NameFieldSize), '\0');
            std::memcpy(request.data() + start, name.constData(), size_t(name.size()));
        }
        group.push_back(meas);
    }
    int32_t status = 2;
    QByteArray data;
    if (Request(19, request, status, data) != T500_CLIENT_OK)
        return false;
    if (data.size() < 4)
        return false;
    const int32_t count = qFromLittleEndian<int32_t>(data.constData());
    qsizetype offset = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (data.size() - offset < qsizetype(kT500NameFieldSize) + 4)
            return false;
        const char* field = data.constData() + offset;
        const QString name = FromAnsi(QByteArrayView(field, qsizetype(strnlen(field, kT500NameFieldSize))));
        const int32_t length = qFromLittleEndian<int32_t>(field + kT500NameFieldSize);
        offset += qsizetype(kT500NameFieldSize) + 4;
        if (length < 0 || data.size() - offset < length)
            return false;
        const QByteArrayView block(data.constData() + offset, length);
        offset += length;
        const auto found = byName.find(name);
        if (found == byName.end())
            continue;
        for (IT500Meas* meas : found->second)
            meas->SetValueBlob(block);
    }
    return true;
}

bool CT500_Client::ResetRegulators() {
    return RequestOk(24, {});
}

bool CT500_Client::DeleteUnitFile(const QString& unitPath) {
    return RequestOk(25, platform::ToUtf16Le(unitPath));
}

bool CT500_Client::UnitFileExists(const QString& unitPath) {
    return RequestOk(26, platform::ToUtf16Le(unitPath));
}

bool CT500_Client::GetUnitFileVersion(const QString& unitPath, std::array<int16_t, 4>& version) {
    QByteArray reply;
    if (!RequestOk(28, platform::ToUtf16Le(unitPath), &reply) || reply.size() != 8)
        return false;
    for (int i = 0; i < 4; ++i)
        version[size_t(i)] = qFromLittleEndian<int16_t>(reply.constData() + 2 * i);
    return true;
}

bool CT500_Client::GetQueueData(QByteArray& data, int timeoutSeconds, int32_t& status, int& result) {
    result = Request(29, {}, status, data, timeoutSeconds);
    return result == T500_CLIENT_OK && status == 0;
}

bool CT500_Client::AckQueueData(int32_t count, bool& more) {
    QByteArray request;
    AppendI32(request, count);
    int32_t status = 2;
    QByteArray reply;
    bool delivered = false;
    const int result = Exchange(30, request, status, reply, -1, delivered);
    if (result == T500_CLIENT_OK && status == 0 && reply.size() == 1) {
        more = reply[0] != 0;
        return true;
    }
    // The packet repeats the acknowledgement only when the unit cannot have carried it out:
    // the request never went out, or the unit refused it. Once it went out and the answer was
    // lost or malformed, a repeat would drop items that were never read.
    const bool refused = result == T500_CLIENT_OK && status != 0;
    if (delivered && !refused)
        return false;
    T500Packet reply2;
    if (PacketExchange(m_packetA, kT500PacketPortA, MakeT500Packet(2, count), reply2) != T500_PACKET_OK)
        return false;
    more = T500PacketValue(reply2) != 0;
    return true;
}

int CT500_Client::CollectionRequest(int32_t command, const QByteArray& request) {
    int32_t status = 2;
    QByteArray reply;
    if (Request(command, request, status, reply) != T500_CLIENT_OK)
        return T500_COLLECT_FAILED;
    if (status == 0)
        return T500_COLLECT_OK;
    return status == 2 ? T500_COLLECT_TOO_OLD : T500_COLLECT_FAILED;
}

int CT500_Client::StartManualCollection(int32_t intervalSeconds, const std::vector<uint32_t>& ids) {
    QByteArray request(1, '\1');
    AppendI32(request, intervalSeconds);
    if (!ids.empty())
        request += IdList(ids);
    const int result = CollectionRequest(31, request);
    if (result == T500_COLLECT_TOO_OLD) {
        int32_t status = 2;
        QByteArray reply;
        Request(31, QByteArray(1, '\1'), status, reply);
    }
    return result;
}

int CT500_Client::StopManualCollection(const std::vector<uint32_t>& ids) {
    QByteArray request(1, '\0');
    if (!ids.empty())
        request += IdList(ids);
    if (RequestOk(31, request))
        return T500_COLLECT_OK;
    T500Packet reply;
    return PacketExchange(m_packetB, kT500PacketPortB, MakeT500Packet(3, 0), reply);
}

bool CT500_Client::ReadLogs(QList<QByteArray>& lines) {
    QByteArray data;
    if (!RequestOk(32, {}, &data))
        return false;
    QByteArray line;
    for (qsizetype i = 0; i < data.size(); ++i) {
        line.append(data[i]);
        if (data[i] == '\n' || i + 1 == data.size()) {
            lines.append(line);
            line.clear();
        }
    }
    return true;
}

bool CT500_Client::ClearQueue() {
    return RequestOk(33, {});
}

bool CT500_Client::GetQueueSize(uint64_t& size) {
    QByteArray reply;
    if (!RequestOk(34, {}, &reply) || reply.size() != 8)
        return false;
    size = qFromLittleEndian<uint64_t>(reply.constData());
    return true;
}

int CT500_Client::SetAllDataInterval(int32_t intervalSeconds, const std::vector<uint32_t>& ids) {
    QByteArray request(1, '\1');
    AppendI32(request, intervalSeconds);
    if (!ids.empty())
        request += IdList(ids);
    if (intervalSeconds != 0 || !ids.empty())
        return CollectionRequest(39, request);
    if (RequestOk(39, request))
        return T500_COLLECT_OK;
    T500Packet reply;
    return PacketExchange(m_packetB, kT500PacketPortB, MakeT500Packet(8, 1), reply) == T500_PACKET_OK
               ? T500_COLLECT_OK
               : T500_COLLECT_FAILED;
}

int CT500_Client::AllDataOneValue(const std::vector<uint32_t>& ids) {
    return CollectionRequest(41, ids.empty() ? QByteArray() : IdList(ids));
}

int CT500_Client::StopAllData(const std::vector<uint32_t>& ids) {
    return CollectionRequest(42, ids.empty() ? QByteArray() : IdList(ids));
}

int CT500_Client::ManualOneValue(const std::vector<uint32_t>& ids) {
    return CollectionRequest(43, ids.empty() ? QByteArray() : IdList(ids));
}

int CT500_Client::GetQueueDataByPacket(QByteArray& data) {
    data.clear();
    // The request and its data on one connection: no other thread closes it in between.
    std::unique_lock lock(m_lock, std::defer_lock);
    if (!LockUnlessCancelled(lock))
        return T500_PACKET_TIMEOUT;
    T500Packet reply;
    int result =
        PacketExchange(m_packetA, kT500PacketPortA, MakeT500Packet(1, kT500PacketQueueRequest), reply);
    if (result != T500_PACKET_OK)
        return result;
    const int32_t length = T500PacketValue(reply);
    if (length == 0)
        return T500_PACKET_OK;
    if (length < 0)
        return T500_PACKET_NO_MEMORY;
    QByteArray buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        return T500_PACKET_NO_MEMORY;
    }
    result = PacketReceive(m_packetA, kT500PacketPortA, buffer.data(), size_t(length));
    if (result != T500_PACKET_OK)
        return result;
    if (T500Crc32(buffer.constData(), size_t(length)) != T500PacketDataCrc(reply))
        return T500_PACKET_DATA_CRC;
    data = std::move(buffer);
    return T500_PACKET_OK;
}
