/*
 * Carries the messages between console and service: a flat set of string values goes out as a JSON
 * object framed by its byte count and a semicolon, and the answer comes back the same way. An
 * exchange sends a message and reads the reply into that same object, so the request's values are
 * gone once receiving has begun. Incoming data passes a length check and a nesting check before
 * jsoncpp sees it. Reading is held to a limit for the whole answer and another for a pause inside
 * a frame, and can wait for a share of a common memory budget. One lock lets a single exchange run
 * at a time.
 */
#include "online/servicelink/ServiceProtocol.h"

#include <json/json.h>

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Built from pointer and size, so a NUL inside the text does not cut it short.
std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// No message or document of ours nests deeper; a deeper frame is refused before the reader,
// whose recursion would otherwise go as deep as the frame asks.
constexpr int kMaxJsonDepth = 64;

// Counts open brackets only outside strings, so brackets in a value cost nothing. Depth 64 passes;
// the 65th bracket still open refuses the frame. Balance is not checked here, that is left to the
// reader.
bool NestsTooDeep(const char* data, size_t length) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool ParseJson(const char* data, size_t length, Json::Value& root) {
    if (NestsTooDeep(data, length))
        return false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        return reader->parse(data, data + length, &root, &errors);
    } catch (...) {
        return false; // whatever the reader throws on, the frame is malformed
    }
}

bool ParseJson(const std::string& text, Json::Value& root) {
    return ParseJson(text.data(), text.size(), root);
}

// Waits until the socket can be read or the deadline passes; false on the time-out.
bool WaitReadable(platform::SocketHandle socket, Clock::time_point deadline) {
    // The time left is worked out anew on each turn, so a signal that interrupts the poll neither
    // ends the wait nor lengthens it.
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds would end before its deadline.
        const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd pfd{socket, POLLIN, 0};
        const int n = ::poll(&pfd, 1, static_cast<int>(left));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // let the read report it
    }
}

} // namespace

// A missing key and an empty value both read as empty; Has tells them apart.
QString ServiceMessage::Get(const std::string& key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? QString() : it->second;
}

void ServiceMessage::SetError(const QString& text) {
    m_values["result"] = QStringLiteral("err");
    m_values["result_info"] = text;
}

// An empty text leaves a result_info set earlier in place rather than clearing it.
void ServiceMessage::SetOk(const QString& text) {
    m_values["result"] = QStringLiteral("ok");
    if (!text.isEmpty())
        m_values["result_info"] = text;
}

// A message without a result counts as not ok.
bool ServiceMessage::IsResultOk() const {
    const auto it = m_values.find("result");
    return it != m_values.end() && it->second == QLatin1String("ok");
}

std::string ServiceMessage::GetResultInfoUtf8() const {
    return ToUtf8(Get("result_info"));
}

QString ServiceMessage::ToText() const {
    QString text;
    text += Has("command") ? QStringLiteral("cmd : ") + Get("command") : QStringLiteral("cmd not found");
    text += Has("result") ? QStringLiteral("\r\nresult : ") + Get("result")
                          : QStringLiteral("\r\nresult not found");
    text += Has("result_info") ? QStringLiteral("\r\ninfo : \r\n") + Get("result_info")
                               : QStringLiteral("\r\ninfo not found");
    text += QStringLiteral("\r\n");
    return text;
}

namespace {

// The quoted form jsoncpp's styled writer gives a string: the short escapes, \u00XX for other
// control characters and \uXXXX (lower-case, surrogate pairs beyond the BMP) for everything
// outside ASCII. Written straight from UTF-16, which saves the writer's passes over a long
// value; a lone surrogate becomes "?", as Qt's UTF-8 conversion makes it.
void AppendQuoted(std::string& out, QStringView text) {
    static const char kHex[] = "0123456789abcdef";
    // At most six bytes per UTF-16 unit, written through a pointer into room made once.
    const size_t start = out.size();
    // Two bytes for the quotes, six for each unit. The writes through p are not checked against
    // the end, so a longer escape would need this sum raised as well.
    out.resize(start + 2 + 6 * static_cast<size_t>(text.size()));
    char* p = out.data() + start;
    // Four hex digits, highest first: 0x00E9 gives 0, 0, e, 9.
    auto unit = [&](char16_t u) {
        p[0] = '\\';
        p[1] = 'u';
        p[2] = kHex[(u >> 12) & 0xF];
        p[3] = kHex[(u >> 8) & 0xF];
        p[4] = kHex[(u >> 4) & 0xF];
        p[5] = kHex[u & 0xF];
        p += 6;
    };
    auto pair = [&](char a, char b) {
        p[0] = a;
        p[1] = b;
        p += 2;
    };
    *p++ = '"';
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *p++ = static_cast<char>(c);
            continue;
        }
        switch (c) {
        case u'"':
            pair('\\', '"');
            break;
        case u'\\':
            pair('\\', '\\');
            break;
        case u'\b':
            pair('\\', 'b');
            break;
        case u'\f':
            pair('\\', 'f');
            break;
        case u'\n':
            pair('\\', 'n');
            break;
        case u'\r':
            pair('\\', 'r');
            break;
        case u'\t':
            pair('\\', 't');
            break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
                unit(c);
                unit(data[++i]);
            } else if (QChar::isSurrogate(c)) {
                *p++ = '?';
            } else {
                unit(c);
            }
        }
    }
    *p++ = '"';
    // Cuts off the unused part of the worst-case room, which resize filled with NUL bytes.
    out.resize(static_cast<size_t>(p - out.data()));
}

} // namespace

std::string ServiceMessage::ToJson() const {
    // The text of Json::StyledStreamWriter("\t") for a flat object of strings.
    if (m_values.empty())
        return "{}\n";
    std::string out;
    out += "{\n";
    // Counts the members still to come, so that the last one gets no comma. The map's order makes
    // the same values give the same text each time.
    size_t left = m_values.size();
    for (const auto& [key, value] : m_values) {
        out += '\t';
        AppendQuoted(out, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        out += " : ";
        AppendQuoted(out, value);
        out += --left ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

bool ServiceMessage::FromJson(const char* data, size_t length) {
    Json::Value root;
    if (!ParseJson(data, length, root) || !root.isObject())
        return false;
    // Collected aside and moved in at the end: a refused text leaves the message's earlier values
    // untouched.
    std::map<std::string, QString> values;
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& member = root[name];
        // One number, null or nested object among the members refuses the whole message.
        if (!member.isString())
            return false;
        values[name] = FromUtf8(member.asString());
    }
    m_values = std::move(values);
    return true;
}

// These are the two words SendStartDb puts into the mode of a start command.
bool ModeRunsCollector(const QString& mode) {
    return mode == QLatin1String("continue") || mode == QLatin1String("start");
}

// Under the service, the stop time plus kCollectorForcedEndSec never exceeds
// kServiceLongestStopWaitSec. Were those 10 and 60, a setting of 90 would become 50 and one of 30
// would stay.
int CollectorStopTimeoutSec(int stopToutSec, bool underService) {
    return underService ? std::min(stopToutSec, kServiceLongestStopWaitSec - kCollectorForcedEndSec)
                        : stopToutSec;
}

// The state number is the index into the table, so the order of the names matters: 3 is "running",
// 7 or -1 is "undef". The console link compares listed states with words such as "running" and
// "stopping".
QString ProcessStateName(int state) {
    static const char* const kNames[] = {"null",   "rqstart",  "starting", "running",
                                         "rqstop", "stopping", "stopped"};
    if (state < 0 || state >= static_cast<int>(std::size(kNames)))
        return QStringLiteral("undef");
    return QString::fromLatin1(kNames[state]);
}

bool ConnectServiceSocket(const QString& host, int port, platform::SocketHandle& socket, int connectWaitMs) {
    // The caller's handle is overwritten on failure too, so it must not be one that still has to
    // be closed.
    socket = platform::ConnectTcpSocket(host.toUtf8(), static_cast<uint32_t>(port), 4, connectWaitMs);
    return socket != platform::kInvalidSocket;
}

// Only a failed encoding writes an error into the message; after a failed send it still holds the
// request, which the caller can name in its own error.
bool SendServiceMessage(platform::SocketHandle socket, ServiceMessage& message) {
    if (socket == platform::kInvalidSocket)
        return false;
    std::string payload;
    try {
        payload = message.ToJson();
    } catch (const std::exception&) {
        message.SetError(QStringLiteral("err cmd_msg2j"));
        return false;
    }
    // The count is in bytes, and the payload is pure ASCII. An empty message is "{}" and a line
    // feed, so its frame begins with "3;".
    const std::string frame = std::to_string(payload.size()) + ';' + payload;
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = platform::SocketSend(socket, frame.data() + sent, frame.size() - sent);
        // Part of the frame may already be out, so the stream cannot carry another message after
        // this.
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Gives back its old share first, so that it never waits for room it holds itself. A time-out
// therefore leaves it holding nothing.
bool FrameBudget::Room::Take(size_t bytes, Clock::time_point deadline) {
    Release();
    // A frame larger than the whole budget asks for all of it, otherwise its wait could never be
    // met: with a total of 100, a request for 250 takes 100.
    const size_t share = std::min(bytes, m_budget.m_total);
    std::unique_lock<std::mutex> held(m_budget.m_lock);
    const auto roomy = [&] { return m_budget.m_free >= share; };
    // The greatest time point stands for no deadline and takes the plain wait.
    if (deadline == Clock::time_point::max())
        m_budget.m_freed.wait(held, roomy);
    else if (!m_budget.m_freed.wait_until(held, deadline, roomy))
        return false;
    m_budget.m_free -= share;
    m_held = share;
    return true;
}

void FrameBudget::Room::Release() {
    if (m_held == 0)
        return;
    {
        std::lock_guard<std::mutex> held(m_budget.m_lock);
        m_budget.m_free += m_held;
        m_held = 0;
    }
    // All waiters are woken because they wait for different amounts: the one picked by a single
    // wake-up might still not fit while another would.
    m_budget.m_freed.notify_all();
}

bool ReceiveServiceMessage(platform::SocketHandle socket, ServiceMessage& message, int waitMs, int stallMs,
                           int closedPeerWaitMs, long maxPayload, FrameBudget::Room* room) {
    // Cleared before anything can fail, so a false return never shows the request's values as an
    // answer. Except for an invalid socket, a failure leaves an error result with its reason.
    message.Clear();
    if (socket == platform::kInvalidSocket)
        return false;
    const Clock::time_point begin = Clock::now();
    const bool bounded = waitMs != kWaitWithoutLimit;
    // Without a limit this is merely the start time, so it must not be used unless bounded is set.
    const Clock::time_point deadline = begin + std::chrono::milliseconds(bounded ? waitMs : 0);
    auto timedOut = [&](Clock::time_point since) {
        message.SetError(QStringLiteral("tout for response reached...") + QString::number(MsSince(since)));
        return false;
    };
    // Once a message has begun, a peer that stops sending inside it ends the read too.
    bool begun = false;
    Clock::time_point lastByte = begin;
    auto waitForBytes = [&]() {
        if (!begun || stallMs < 0)
            return !bounded || WaitReadable(socket, deadline) || timedOut(begin);
        // Whichever limit comes first ends the wait and names its own start. With 5000 ms in all
        // and 1000 ms for a pause, a last byte at 2000 ends it at 3000, one at 4500 at 5000.
        const Clock::time_point stalled = lastByte + std::chrono::milliseconds(stallMs);
        if (bounded && deadline < stalled)
            return WaitReadable(socket, deadline) || timedOut(begin);
        return WaitReadable(socket, stalled) || timedOut(lastByte);
    };

    std::string count;
    for (;;) {
        if (!waitForBytes())
            return false;
        char byte = 0;
        // Byte by byte, so that nothing behind the semicolon is taken and the payload read starts
        // at its first byte.
        const ssize_t n = platform::SocketReceive(socket, &byte, 1);
        if (n < 0) {
            message.SetError(QStringLiteral("err recv ") + QString::number(errno));
            return false;
        }
        if (n == 0) {
            // The peer has closed: it may still be a moment before giving up.
            if (MsSince(lastByte) >= closedPeerWaitMs)
                return timedOut(lastByte);
            // A closed connection polls as readable at once; without the sleep this loop would
            // spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        begun = true;
        lastByte = Clock::now();
        if (byte == ';')
            break;
        count += byte;
        // Eight characters followed by the semicolon pass, a ninth is refused, which bounds the
        // text a peer can make this collect.
        if (count.size() == 9) {
            message.SetError(QStringLiteral("len info too long > 8 :") + QString::fromLatin1(count.c_str()));
            return false;
        }
    }
    // An empty or non-numeric count gives 0, which the range check refuses.
    const long length = std::atol(count.c_str());
    const QString wrongLength =
        QStringLiteral("len info wrong  len <= 0 || len > 9999999 :") + QString::number(length);
    if (length < 1 || length > kMaxServicePayload) {
        message.SetError(wrongLength);
        return false;
    }
    // The caller's own limit, checked before memory is taken. The refused payload stays unread in
    // the socket, so the connection cannot go on to another message.
    if (length > maxPayload) {
        message.SetError(
            QStringLiteral("frame of %1 bytes refused, the limit is %2").arg(length).arg(maxPayload));
        return false;
    }
    // The room grows with what came, never past the declared length: a count alone costs
    // nothing.
    constexpr size_t kFirstRoom = 4096;
    const size_t declared = static_cast<size_t>(length);
    if (room) {
        // Waiting for room counts as a pause inside the frame.
        const Clock::time_point stalled =
            stallMs < 0 ? Clock::time_point::max() : lastByte + std::chrono::milliseconds(stallMs);
        // Taken before the payload is allocated and still held on return, whether the read
        // succeeds or not; the room's next Take or Release gives it back.
        if (!room->Take(declared, bounded ? std::min(deadline, stalled) : stalled))
            return timedOut(begin);
    }
    std::string payload;
    size_t got = 0;
    while (got < declared) {
        // For 10000 declared bytes the buffer goes 4096, 8192, 10000. It never passes the declared
        // length, so the next frame's bytes stay in the socket, and the read below always has
        // space to fill.
        if (got == payload.size())
            payload.resize(std::min(declared, std::max(kFirstRoom, 2 * got)));
        if (!waitForBytes())
            return false;
        const ssize_t n = platform::SocketReceive(socket, payload.data() + got, payload.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
        lastByte = Clock::now();
    }
    if (got < declared) {
        message.SetError(wrongLength);
        return false;
    }
    if (!message.FromJson(payload.data(), payload.size())) {
        message.Clear();
        message.SetError(QStringLiteral("err j2cmd_msg"));
        return false;
    }
    return true;
}

namespace {

// The one exchange lock of the process: a console's requests go one at a time.
std::mutex& ServiceExchangeLock() {
    static auto* lock = new std::mutex; // used by detached threads up to the process's end
    return *lock;
}

} // namespace

bool ExchangeServiceMessage(platform::SocketHandle socket, ServiceMessage& message, int replyWaitMs,
                            int closedPeerWaitMs) {
    // Held through the wait for the reply, so an exchange on another socket also waits until this
    // one ends.
    std::lock_guard<std::mutex> held(ServiceExchangeLock());
    return SendServiceMessage(socket, message) &&
           ReceiveServiceMessage(socket, message, replyWaitMs, kServiceStallMs, closedPeerWaitMs);
}

// Unreadable text is not reported: the fields just keep their defaults, as does one that is
// missing or not a string.
DbInfoDocument ParseDbInfoDocument(const std::string& text) {
    DbInfoDocument info;
    Json::Value root;
    if (!ParseJson(text, root) || !root.isObject())
        return info;
    if (root["state"].isString())
        info.state = root["state"].asString();
    if (root["last_download"].isString())
        info.lastDownload = root["last_download"].asString();
    return info;
}

std::vector<DbListEntry> ParseDbListDocument(const std::string& text) {
    std::vector<DbListEntry> entries;
    Json::Value root;
    // Malformed text and an empty list look the same to the caller: no entries.
    if (!ParseJson(text, root) || !root.isObject())
        return entries;
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& member = root[name];
        DbListEntry entry;
        entry.name = name;
        // A member that is no object still yields an entry, with its name and default fields.
        if (member.isObject()) {
            if (member["state"].isString())
                entry.state = member["state"].asString();
            if (member["mode"].isString())
                entry.mode = member["mode"].asString();
            // The type is checked first because asInt64 throws on a value it cannot convert.
            if (member["pid"].isInt64())
                entry.pid = member["pid"].asInt64();
            if (member["error"].isString())
                entry.error = member["error"].asString();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
