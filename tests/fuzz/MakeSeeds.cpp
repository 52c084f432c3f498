// Writes the seeds of the harnesses of network readers into <corpus folder>/<Name>/: messages
// as this system's own writers make them (the service protocol, the OPC UA encoder, the T500
// frames and value blocks, the collector's status document), the JSON answers of the peers in
// the forms the units read, and the 1,001-deep JSON frames. Run by hand after a change of a
// format: fuzz_seeds tests/fuzz/corpus
#include "analyser/MeasSetup.h"
#include "collector/CollectorStatus.h"
#include "core/k220/Stream.h"
#include "online/opcua/ua/UaBinary.h"
#include "online/opcua/ua/UaServices.h"
#include "online/servicelink/ServiceProtocol.h"
#include "online/t516/T500Meas.h"
#include "online/t516/T500Socket.h"
#include "service/CommandHub.h"

#include <json/json.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set once by main before the seed functions run, as Put builds each path from it.
QString g_root;

// Replaces a seed of the same name. A short write counts as a failure like a failed open, and
// either ends the program with status 1; seeds written before that stay on disk.
void Put(const char* harness, const char* name, const QByteArray& bytes) {
    const QString folder = g_root + "/" + harness;
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", harness, name);
        std::exit(1);
    }
}

void Put(const char* harness, const char* name, const std::string& bytes) {
    Put(harness, name, QByteArray::fromStdString(bytes));
}

// What a writer of a socket sends, read from the other end of a pair.
template <typename Write> QByteArray Captured(Write write) {
    // The writer runs to its end before anything is received, on the same thread. What it sends
    // must therefore fit the socket buffers of the pair, as nobody drains them meanwhile. The
    // writer must also leave pair[0] open, since it is shut down and closed here.
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::exit(1);
    write(pair[0]);
    ::shutdown(pair[0], SHUT_WR);
    QByteArray out;
    char buffer[65536];
    // Ends when recv returns 0, which it does once the buffered bytes are drained, because the
    // sending side was shut down. Without that shutdown the loop would wait forever, as pair[0] is
    // still open at this point.
    for (ssize_t n; (n = ::recv(pair[1], buffer, sizeof buffer, 0)) > 0;)
        out.append(buffer, n);
    ::close(pair[0]);
    ::close(pair[1]);
    return out;
}

QByteArray Frame(ServiceMessage message) {
    return Captured([&](int fd) { SendServiceMessage(fd, message); });
}

std::string Styled(const Json::Value& value) {
    std::ostringstream out;
    Json::StyledStreamWriter("\t").write(out, value);
    return out.str();
}

// The innermost array may stay empty, but an object member needs a value, hence the 1. Deep(2,
// false) gives [[]] and Deep(2, true) gives {"a":{"a":1}}.
std::string Deep(int depth, bool objects) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += objects ? "{\"a\":" : "[";
    text += objects ? "1" : "";
    for (int i = 0; i < depth; ++i)
        text += objects ? "}" : "]";
    return text;
}

// Puts the payload's byte count in decimal and a semicolon in front. The array form has 2 * 1001
// bytes and starts with "2002;", the object form 5 * 1001 + 1 + 1001 bytes and starts with
// "6007;".
std::string DeepFrame(bool objects) {
    const std::string payload = Deep(1001, objects);
    return std::to_string(payload.size()) + ";" + payload;
}

void ServiceSeeds() {
    ServiceMessage ver(QStringLiteral("ver"));
    Put("ServiceMessage", "ver", Frame(ver));
    // CmdVer works on the very object that was framed as the request above, so the request seed
    // has to be written first. Frame takes its message by value, which keeps framing from changing
    // ver.
    CmdVer(ver);
    Put("ServiceMessage", "ver-reply", Frame(ver));
    ServiceMessage kx(QStringLiteral("kx"));
    kx["db"] = QStringLiteral("Plant");
    kx["pid"] = QStringLiteral("4242");
    Put("ServiceMessage", "kx", Frame(kx));
    ServiceMessage failed(QStringLiteral("start"));
    // The three characters at the end take two, three and four bytes in UTF-8, nine in all, but
    // four units in a QString. A length counted in characters would not match the bytes sent.
    failed.SetError(QStringLiteral("start db name is required \u00e4\u20ac\U0001F600"));
    Put("ServiceMessage", "error-reply", Frame(failed));

    // The collector's status document, as "dbinfo" and the tray read it.
    SetStatus("db_name", QStringLiteral("Plant"));
    SetStatus("state", QStringLiteral("Waiting for the next data transfer"));
    SetStatus("deadline_sec", QStringLiteral("120"));
    SetStatus("last_download", QStringLiteral("2026/12/28 10:00:00"));
    SetUnitState(QStringLiteral("Gateway 1"), QStringLiteral("Running"));
    SetUnitSavingProgress(QStringLiteral("Gateway 1"), QStringLiteral("50%"));
    RefreshDevices();
    // Taken only after the setters and RefreshDevices above have run, so that their values are in
    // it. The same text then serves two seeds: as the result inside a reply, and bare behind its
    // own length.
    const std::string status = StatusDocumentText();
    ServiceMessage info(QStringLiteral("dbinfo"));
    info.SetOk(QString::fromStdString(status));
    Put("ServiceMessage", "dbinfo-reply", Frame(info));
    Put("ServiceMessage", "status-document", std::to_string(status.size()) + ";" + status);

    // The service's list of databases, in the form of its "dblist" answer.
    Json::Value list(Json::objectValue);
    // Indexing a missing member creates it, so the nested objects need no setup of their own.
    list["Plant"]["state"] = "running";
    list["Plant"]["mode"] = "continue";
    list["Plant"]["pid"] = 4242;
    list["Mill"]["state"] = "stopped";
    list["Mill"]["mode"] = "stop";
    list["Mill"]["pid"] = 0;
    ServiceMessage dblist(QStringLiteral("dblist"));
    dblist.SetOk(QString::fromStdString(Styled(list)));
    Put("ServiceMessage", "dblist-reply", Frame(dblist));
    Put("ServiceMessage", "deep-array", DeepFrame(false));
    Put("ServiceMessage", "deep-object", DeepFrame(true));
}

// --- OPC UA: the server's side of one connection, policy None ---

class UaStream {
public:
    // The five numbers make a body of 20 bytes, and Message states a size of 28 with its header.
    void Ack() {
        ua::Encoder e;
        for (const uint32_t v : {0u, 65535u, 65535u, 16777216u, 0u})
            e.UInt32(v);
        Message("ACK", 'F', e.Bytes());
    }
    // The response body and the chunk's leading fields are encoded apart and joined at the end,
    // the leading fields first. They differ from those in Send: the policy and two further strings
    // stand where Send puts the token.
    void OpenResponse(uint32_t requestId) {
        ua::Encoder e;
        Header(e, ua::id::OpenSecureChannelResponse, 1);
        e.UInt32(0);
        e.UInt32(kChannel);
        e.UInt32(kToken);
        e.Int64(0);
        e.UInt32(600000);
        e.String(QByteArray("", 0));
        ua::Encoder chunk;
        chunk.UInt32(kChannel);
        chunk.String(ua::kPolicyNone);
        chunk.String(QByteArray());
        chunk.String(QByteArray());
        chunk.UInt32(++m_sequence);
        chunk.UInt32(requestId);
        Message("OPN", 'F', chunk.Bytes() + e.Bytes());
    }
    // The body of a response of the type, its header written.
    static ua::Encoder Response(uint32_t type, uint32_t handle) {
        // The caller appends the fields of the service's own answer after this header, in the
        // order the protocol lays down, since the binary encoding carries no field names.
        ua::Encoder e;
        Header(e, type, handle);
        return e;
    }
    void Send(uint32_t requestId, const QByteArray& body, int chunks = 1) {
        // Rounded up, so the chunks cover the whole body and the last takes the rest: 100 bytes in
        // 3 chunks go out as 34, 34 and 32. A very short body may leave the last chunk empty. The
        // number of chunks must be at least 1, as it is the divisor.
        const qsizetype step = (body.size() + chunks - 1) / chunks;
        for (int i = 0; i < chunks; ++i) {
            ua::Encoder chunk;
            chunk.UInt32(kChannel);
            chunk.UInt32(kToken);
            chunk.UInt32(++m_sequence);
            chunk.UInt32(requestId);
            // All but the last chunk are marked 'C', the last 'F'. The chunks share one request
            // id, while each takes a sequence number of its own.
            Message("MSG", i + 1 == chunks ? 'F' : 'C', chunk.Bytes() + body.mid(i * step, step));
        }
    }
    // Unlike the other answers this one has no channel, token, sequence number or request id, so
    // it can be sent before a channel is open.
    void Error(uint32_t status, const QByteArray& reason) {
        ua::Encoder e;
        e.UInt32(status);
        e.String(reason);
        Message("ERR", 'F', e.Bytes());
    }
    const QByteArray& Bytes() const { return m_out; }

private:
    static constexpr uint32_t kChannel = 7, kToken = 3;
    static void Header(ua::Encoder& e, uint32_t type, uint32_t handle) {
        e.NodeId(ua::NodeId::Numeric(0, type));
        e.Int64(0);
        e.UInt32(handle);
        e.UInt32(ua::status::Good);
        e.DiagnosticInfo(ua::DiagnosticInfo{});
        e.StringArray({});
        e.ExtensionObject(ua::ExtensionObject{});
    }
    // The header is three letters of type, one of chunk kind and a four-byte size that counts
    // these 8 bytes too. Type and kind are appended to the raw bytes because e.String would put a
    // length before them.
    void Message(const char* type, char chunk, const QByteArray& body) {
        ua::Encoder e;
        e.Bytes().append(type, 3);
        e.Bytes().append(chunk);
        e.UInt32(uint32_t(body.size() + 8));
        m_out += e.Bytes() + body;
    }
    QByteArray m_out;
    // Shared by OpenResponse and Send and raised before use: the channel's answer gets 1 and the
    // chunks after it 2, 3 and so on without a gap.
    uint32_t m_sequence = 0;
};

ua::DataValue Value(ua::Variant v) {
    ua::DataValue d;
    d.hasValue = true;
    d.value = std::move(v);
    d.hasSourceTimestamp = true;
    d.sourceTimestamp = 133800000000000000;
    return d;
}

ua::Variant DoubleVariant(double x) {
    ua::Variant v;
    v.type = ua::Type::Double;
    v.number = x;
    return v;
}

// Each answer's header repeats the request id it is sent under as its handle. The ids are fixed up
// to 6 and counted from there. readChunks splits only the first read answer; continuation adds a
// browse-next answer, which moves the ids of all later answers up by one.
QByteArray UaSession(int readChunks, bool continuation) {
    UaStream s;
    s.Ack();
    s.OpenResponse(1);
    {
        ua::Encoder e = UaStream::Response(ua::id::GetEndpointsResponse, 2);
        e.Count(1);
        e.String("opc.tcp://127.0.0.1/fuzz");
        ua::ApplicationDescription server;
        server.applicationUri = "urn:fuzz:server";
        server.applicationName.text = "Server";
        EncodeApplicationDescription(e, server);
        e.String(QByteArray());
        e.Int32(int32_t(ua::SecurityMode::None));
        e.String(ua::kPolicyNone);
        e.Count(1);
        e.String("anonymous");
        e.Int32(int32_t(ua::UserTokenType::Anonymous));
        e.String(QByteArray());
        e.String(QByteArray());
        e.String(QByteArray());
        e.String(ua::kTransportBinary);
        e.Byte(0);
        s.Send(2, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::CreateSessionResponse, 3);
        e.NodeId(ua::NodeId::Numeric(1, 500));
        e.NodeId(ua::NodeId::String(1, "token"));
        e.Double(1200000.0);
        e.String(QByteArray(32, 'n'));
        e.String(QByteArray());
        e.Count(0);
        e.Count(0);
        e.String(QByteArray());
        e.String(QByteArray());
        e.UInt32(0);
        s.Send(3, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::ActivateSessionResponse, 4);
        e.String(QByteArray(32, 'm'));
        e.Count(0);
        e.Count(0);
        s.Send(4, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::ReadResponse, 5);
        // The count must match the values that follow. The two scalars are held differently: the
        // double in number, the text as the single element of values, with isArray left alone.
        e.Count(2);
        e.DataValue(Value(DoubleVariant(12.5)));
        ua::Variant text;
        text.type = ua::Type::String;
        text.values = {QByteArray("running")};
        e.DataValue(Value(text));
        e.Count(0);
        s.Send(5, e.Bytes(), readChunks);
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::ReadResponse, 6);
        e.Count(1);
        ua::Variant wave;
        wave.type = ua::Type::Float;
        // Needed to have the 16 elements, 0 to 3.75, taken as an array; the text above fills
        // values as well but is a scalar.
        wave.isArray = true;
        for (int i = 0; i < 16; ++i)
            wave.values.push_back(double(i) * 0.25);
        e.DataValue(Value(wave));
        e.Count(0);
        s.Send(6, e.Bytes());
    }
    // Writes one browse result with two references, numbered first and first + 1. With a
    // continuation the browse answer lists 2000 and 2001 and the next one 2002 and 2003, so no
    // node comes twice.
    auto browseResult = [](ua::Encoder& e, const QByteArray& point, uint32_t first) {
        e.UInt32(ua::status::Good);
        e.String(point);
        e.Count(2);
        for (uint32_t i = first; i < first + 2; ++i) {
            e.NodeId(ua::NodeId::Numeric(0, 35));
            e.Boolean(true);
            e.ExpandedNodeId(ua::ExpandedNodeId{ua::NodeId::Numeric(2, i), QByteArray(), 0});
            e.QualifiedName(ua::QualifiedName{2, "Node" + QByteArray::number(i)});
            e.LocalizedText(ua::LocalizedText{"en", "Node " + QByteArray::number(i)});
            e.Int32(ua::nodeclass::Variable);
            e.ExpandedNodeId(ua::ExpandedNodeId{ua::NodeId::Numeric(0, 63), QByteArray(), 0});
        }
    };
    uint32_t next = 7;
    {
        ua::Encoder e = UaStream::Response(ua::id::BrowseResponse, next);
        e.Count(1);
        // A point that is not empty says that more references are waiting, so "cp1" may be given
        // only when the browse-next answer below is sent as well. That answer carries an empty
        // point and ends the list.
        browseResult(e, continuation ? QByteArray("cp1") : QByteArray(), 2000);
        e.Count(0);
        s.Send(next++, e.Bytes());
    }
    if (continuation) {
        ua::Encoder e = UaStream::Response(ua::id::BrowseNextResponse, next);
        e.Count(1);
        browseResult(e, QByteArray(), 2002);
        e.Count(0);
        s.Send(next++, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::CreateSubscriptionResponse, next);
        e.UInt32(1);
        e.Double(500.0);
        e.UInt32(10000);
        e.UInt32(10);
        s.Send(next++, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::PublishResponse, next);
        // The same subscription id as the answer before gave out; a notification under another id
        // would not belong to that subscription.
        e.UInt32(1);
        e.Count(0);
        e.Boolean(false);
        e.UInt32(1);
        e.Int64(0);
        e.Count(1);
        // Encoded on its own because an extension object carries its body as one block with the
        // length in front, which is known only once the body is complete.
        ua::Encoder change;
        change.Count(1);
        change.UInt32(1);
        change.DataValue(Value(DoubleVariant(3.0)));
        change.Count(0);
        e.Extension(811, change.Bytes());
        e.Count(0);
        e.Count(0);
        s.Send(next++, e.Bytes());
    }
    {
        ua::Encoder e = UaStream::Response(ua::id::CloseSessionResponse, next);
        s.Send(next++, e.Bytes());
    }
    return s.Bytes();
}

void OpcUaSeeds() {
    Put("OpcUa", "session", UaSession(1, false));
    Put("OpcUa", "session-chunked-browse-next", UaSession(3, true));
    // The error follows the acknowledgement directly, so this seed ends before any channel is
    // opened.
    UaStream refused;
    refused.Ack();
    refused.Error(ua::status::BadSecurityChecksFailed, "refused");
    Put("OpcUa", "error", refused.Bytes());
}

// --- T500: the unit's frames ---

QByteArray T500Frames(const std::vector<QByteArray>& payloads) {
    return Captured([&](int fd) {
        struct Writer : T500Socket {
            // Lends the descriptor to the real frame writer without handing it over. The
            // destructor takes it back out before the base class is destroyed, because Captured
            // still has to shut it down and close it.
            explicit Writer(int fd) { m_socket = fd; }
            ~Writer() override { m_socket = platform::kInvalidSocket; }
        } writer(fd);
        for (const QByteArray& p : payloads)
            writer.SendFrame(p);
    });
}

// Copies the four bytes in the byte order of the machine that writes the seeds.
QByteArray I32(int32_t v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

k220::MeasSetup Setup(const char* name, uint32_t number) {
    k220::MeasSetup setup;
    k220::InitMeasSetup(setup);
    setup.number = number;
    // Has to follow InitMeasSetup, which prepares the whole setup. The copy stops one byte short
    // of the array, so a long name is cut and the last byte stays as the initialisation left it.
    std::strncpy(setup.name, name, sizeof setup.name - 1);
    return setup;
}

// A value block of the measurement: the unit's header with a time and count, then the data.
QByteArray ValueBlock(CT500ClientMeas& meas, int32_t count, const QByteArray& data) {
    // The block is the header's size, the header, the data's size and the data. The fields go in
    // by memcpy, as an offset such as 53 is not aligned for a 32-bit store. The count has to suit
    // the data: four floats go with 4 and 16 bytes, one double with 1 and 8 bytes.
    T500ValueHeader header = DefaultT500ValueHeader();
    const uint32_t low = 0x5A8E4000u, high = 0x01DB7A00u; // a time in 2025
    std::memcpy(header.data() + 12, &low, 4);
    std::memcpy(header.data() + 16, &high, 4);
    std::memcpy(header.data() + 53, &count, 4);
    QByteArray block = I32(int32_t(kT500ValueHeaderSize));
    block.append(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    block += I32(int32_t(data.size())) + data;
    QByteArray named;
    // The measurement object takes the raw block and gives it back in its named form, so the seed
    // holds what the class itself produces. A block it refuses ends the program with status 1.
    if (!meas.SetValueBlob(block) || !meas.GetNamedValueBlob(named))
        std::exit(1);
    return named;
}

void T500Seeds() {
    // A zero, then the number of setups, which must equal the entries of the loop below. The other
    // payloads of the session start with a zero too, while the "refused" seed is a lone 6.
    QByteArray list = I32(0) + I32(2);
    std::vector<std::unique_ptr<CT500ClientMeas>> meas;
    for (const auto& [name, number] : {std::pair{"Vib1", 1u}, std::pair{"Speed", 2u}}) {
        // Kept beyond the loop because ValueBlock later needs the same objects to name their
        // values.
        meas.push_back(std::make_unique<CT500ClientMeas>(Setup(name, number)));
        QByteArray setup;
        if (!meas.back()->GetSetupBlob(setup))
            std::exit(1);
        // Each setup has its length in front. The value blocks further down are appended as they
        // come, with no length added here.
        list += I32(int32_t(setup.size())) + setup;
    }
    std::vector<float> floats = {1.5f, 2.5f, 3.5f, 4.5f};
    const QByteArray fourFloats(reinterpret_cast<const char*>(floats.data()), 16);
    double speed = 24.75;
    QByteArray values = I32(0) + I32(2);
    values += ValueBlock(*meas[0], 4, fourFloats);
    values += ValueBlock(*meas[1], 1, QByteArray(reinterpret_cast<const char*>(&speed), 8));
    const QByteArray version = I32(0) + I32(17);
    int16_t file[4] = {3, 1, 0, 7};
    const QByteArray fileVersion = I32(0) + QByteArray(reinterpret_cast<const char*>(file), 8);
    const QByteArray logs = I32(0) + "start\nmeasuring\n";
    uint64_t queued = 4096;
    const QByteArray queue = I32(0) + QByteArray(reinterpret_cast<const char*>(&queued), 8);
    const QByteArray table = I32(0) + QByteArray(64, '\x11');
    const QByteArray setupFile = I32(0) + QByteArray("setup file bytes");
    // The list comes before the values, which belong to the measurements it names.
    Put("T500", "session", T500Frames({list, values, version, fileVersion, logs, queue, table, setupFile}));
    Put("T500", "refused", T500Frames({I32(6)}));
}

// --- the gateways' and the service's JSON ---

void NimbetSeeds() {
    Json::Value headers(Json::arrayValue);
    for (const char* uuid : {"a1b2c3", "d4e5f6"}) {
        Json::Value h(Json::objectValue);
        h["uuid"] = uuid;
        h["blename"] = std::string("Sensor ") + uuid;
        h["sample_rate"] = 25600;
        h["trace_len"] = 32768;
        h["wakeup_interval"] = 60;
        headers.append(h);
    }
    Json::Value root(Json::objectValue);
    root["headers"] = headers;
    Put("Nimbet", "sensors", Styled(root));

    Json::Value reading(Json::objectValue);
    reading["time"] = "2026-12-28T10:00:00+01:00";
    // The 64 here is also the number of values the loop below puts into each axis, so both have to
    // change together.
    reading["rate"] = 256;
    reading["trace"] = 64;
    reading["battery"] = 87;
    reading["temperature"] = 21.5;
    // The suffix forms the keys in pairs, such as value_y with calibration_y.
    for (const char* axis : {"", "_y", "_z"}) {
        Json::Value values(Json::arrayValue);
        // A fixed pattern instead of random numbers, so every run writes the same seed. The values
        // stay within -100 and 99: i = 5 gives 185 - 100 = 85, i = 6 wraps to 22 - 100 = -78.
        for (int i = 0; i < 64; ++i)
            values.append((i * 37) % 200 - 100);
        reading[std::string("value") + axis] = values;
        reading[std::string("calibration") + axis] = 0.001;
    }
    Put("Nimbet", "reading", Styled(reading));
    Json::Value latest(Json::objectValue);
    latest["time"] = "2026-12-28T09:00:00Z";
    Put("Nimbet", "latest", Styled(latest));
    // Bare JSON without the length that DeepFrame adds, like the other seeds of this harness.
    Put("Nimbet", "deep-array", Deep(1001, false));
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole document on one line. CloudSeeds relies on it: a body
    // can then never contain the "--" line that parts the answers.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value CtcMessage(const char* type, const Json::Value& data) {
    Json::Value m(Json::objectValue);
    m["Type"] = type;
    m["From"] = "SERV";
    m["To"] = "UI";
    m["Data"] = data;
    return m;
}

void CtcSeeds() {
    Json::Value reading(Json::objectValue);
    // The serials 1001 and 2002 used in these seeds are the two that CtcFuzz configures in its
    // unit. With others the messages would name sensors the unit does not have.
    reading["Serial"] = 1001;
    reading["ReadPeriod"] = 60;
    // Equals the number of values the loop below gives each axis.
    reading["Samples"] = 8;
    reading["Fs"] = 2560;
    reading["Time"] = "2026-12-28 10:15";
    for (const char* axis : {"X", "Y", "Z"}) {
        Json::Value values(Json::arrayValue);
        for (int i = 0; i < 8; ++i)
            values.append(0.01 * i);
        reading[axis] = values;
    }
    // The same reading goes out in two shapes: as the member "Reading" of an object here, and as
    // an element of an array below. The battery message is varied in the same way, alone and in an
    // array.
    Json::Value wrapped(Json::objectValue);
    wrapped["Reading"] = reading;
    Put("Ctc", "reading", Compact(CtcMessage("NOT_DYN_READING", wrapped)));
    Json::Value readings(Json::arrayValue);
    readings.append(reading);
    Put("Ctc", "readings", Compact(CtcMessage("RTN_DYN_READINGS", readings)));

    Json::Value battery(Json::objectValue);
    battery["Serial"] = 2002;
    battery["Batt"] = 87;
    battery["Temp"] = 21;
    battery["Time"] = "2026-12-28 10:15";
    Put("Ctc", "battery", Compact(CtcMessage("NOT_DYN_BATT", battery)));
    Json::Value batteries(Json::arrayValue);
    batteries.append(battery);
    Put("Ctc", "temperatures", Compact(CtcMessage("RTN_DYN_TEMPS", batteries)));

    Json::Value config(Json::objectValue);
    config["Serial"] = 1001;
    config["Coupling"] = 1;
    config["ReadInterval"] = 5;
    config["GMode"] = 16;
    config["FreqMode"] = 25600;
    config["Samples"] = 12800;
    config["PartNum"] = "WS200";
    config["Connected"] = 1;
    Put("Ctc", "config-update", Compact(CtcMessage("NOT_DYN_CONFIG_UPDATE", config)));
    Json::Value connection(Json::objectValue);
    connection["AccessPoint"] = 1;
    connection["Serial"] = 2002;
    connection["Connected"] = 1;
    Put("Ctc", "connection", Compact(CtcMessage("NOT_DYN_CONN", connection)));
    Json::Value error(Json::objectValue);
    // CtcFuzz takes the first integer out of this text as a serial, so the sensor's number has to
    // be the first one in it.
    error["Error"] = "sensor 1001 failed to write configuration";
    Put("Ctc", "error", Compact(CtcMessage("NOT_ERR", error)));
    Json::Value login(Json::objectValue);
    login["Verified"] = true;
    login["SessionID"] = "abc-123";
    // CtcFuzz passes each text through MaskCtcSecrets before parsing it, and this is the one seed
    // of the harness with a password member.
    login["Password"] = "hidden";
    Put("Ctc", "login", Compact(CtcMessage("RTN_LOGIN", login)));
    Put("Ctc", "deep-array", Deep(1001, false));
}

// The form of a successful answer, with the result under "data". The login token and the reply to
// posted readings are sent without it.
Json::Value Envelope(const Json::Value& data) {
    Json::Value answer(Json::objectValue);
    answer["success"] = true;
    answer["data"] = data;
    return answer;
}

void CloudSeeds() {
    Json::Value token(Json::objectValue);
    token["id"] = "user-1";
    token["accessToken"] = "access";
    token["refreshToken"] = "refresh";
    Json::Value workspace(Json::objectValue);
    workspace["id"] = "ws-1";
    workspace["name"] = "Works";
    Json::Value me(Json::objectValue);
    me["id"] = "user-1";
    me["username"] = "fuzz";
    me["activeWorkspaceId"] = "ws-1";
    me["workspaces"].append(workspace);
    Json::Value project(Json::objectValue);
    project["id"] = "pr-1";
    project["name"] = "Plant";
    Json::Value projects(Json::arrayValue);
    projects.append(project);
    Json::Value meas(Json::objectValue);
    meas["id"] = 41;
    // CloudFuzz looks up measurement 17, so this number and the one there must change together; 41
    // is the service's own id.
    meas["orvexId"] = 17;
    meas["type"] = "measurement";
    meas["name"] = "Vib";
    Json::Value posted(Json::objectValue);
    posted["success"] = true;
    Json::Value root(Json::objectValue);
    root["id"] = 1;
    root["type"] = "root";
    Json::Value machine(Json::objectValue);
    machine["id"] = 2;
    machine["orvexId"] = 5;
    machine["type"] = "machine";
    machine["name"] = "Fan";
    // A copy, so the children go only into this answer and root itself can still be sent without
    // any.
    Json::Value withChildren = root;
    withChildren["children"].append(machine);
    withChildren["children"].append(meas);
    Json::Value image(Json::objectValue);
    image["id"] = 9;
    image["originalFileName"] = "fan.jpg";
    Json::Value images(Json::arrayValue);
    images.append(image);
    // The order is that of the client's calls in CloudFuzz, as the peer serves one answer a
    // connection: login, workspace, project, measurement, posted readings, root, children, images.
    // An answer added or moved here would shift all later ones onto the wrong request.
    const std::vector<std::string> answers = {
        Compact(token),  Compact(Envelope(me)),   Compact(Envelope(projects)),     Compact(Envelope(meas)),
        Compact(posted), Compact(Envelope(root)), Compact(Envelope(withChildren)), Compact(Envelope(images))};
    std::string all;
    // The separator stands only between answers and must be exactly the text at which CloudFuzz
    // splits its input.
    for (size_t i = 0; i < answers.size(); ++i)
        all += (i ? "\n--\n" : "") + answers[i];
    Put("Cloud", "session", all);
    Json::Value failed(Json::objectValue);
    failed["success"] = false;
    failed["error"]["code"] = "NotFound";
    failed["error"]["message"] = "no such project";
    // The token comes first in this seed and the next, so that the login is answered and the
    // refusal or the deep document meets a later request.
    Put("Cloud", "refused", Compact(token) + "\n--\n" + Compact(failed));
    Put("Cloud", "deep-array", Compact(token) + "\n--\n" + Deep(1001, false));
}

} // namespace

int main(int argc, char** argv) {
    // Wrong use returns 2, which sets it apart from the 1 of a seed that could not be made or
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    ServiceSeeds();
    OpcUaSeeds();
    T500Seeds();
    NimbetSeeds();
    CtcSeeds();
    CloudSeeds();
    return 0;
}
