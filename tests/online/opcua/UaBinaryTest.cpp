/*
 * Checks the OPC UA binary codec and the client transport built on it, first with well-formed data
 * and then with hostile bytes. Codec tests encode a value, decode it and encode again, so that
 * comparing bytes stands in for comparing values. Tests with forged counts or deep nesting decode
 * in a forked child with little address space, and the exit code carries the verdict back. Channel
 * tests run a UaClient against a RawPeer on the loopback address that replies with prepared
 * chunks. Those chunks must agree with each other on channel 7, token 9 and the sequence numbers,
 * because the helpers that build them share these constants.
 */
#include "online/opcua/ua/UaBinary.h"
#include "online/RawPeer.h"
#include "online/opcua/ua/UaClient.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ua;

namespace {

QByteArray Encode(const Variant& v) {
    Encoder e;
    e.Variant(v);
    return e.Bytes();
}

// The third member takes the value as a one-element list, even for numeric types. The decoder
// stores numeric scalars differently, which the round trip test allows for.
Variant Scalar1(Type t, Scalar s) {
    return Variant{t, false, {std::move(s)}, {}, {}};
}

// Copies the integer's memory as it stands, so the result is little-endian only on a little-endian
// host. There 1000 becomes e8 03 00 00.
QByteArray UaBinaryLe32(uint32_t v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

} // namespace

// Every built-in type as a Variant scalar and array: decoding what was encoded gives the same
// bytes again and consumes all of them.
TEST(UaBinary, EveryBuiltInTypeRoundTrips) {
    Guid guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};
    // Variants, data values and diagnostics can contain their own kind, so a Scalar holds them
    // through a shared_ptr instead of by value.
    auto inner = std::make_shared<Variant>(Variant::FromDouble(2.5));
    auto dv = std::make_shared<DataValue>();
    // The optional fields are announced by flags, so each flag is set together with its field; a
    // field without its flag would not be part of the encoding.
    dv->hasValue = dv->hasStatus = dv->hasSourceTimestamp = dv->hasServerTimestamp = true;
    dv->hasSourcePicoseconds = dv->hasServerPicoseconds = true;
    dv->value = Variant::FromInt32(-7);
    dv->status = 0x80340000;
    dv->sourceTimestamp = 133000000000000000LL;
    dv->serverTimestamp = 133000000000000001LL;
    dv->sourcePicoseconds = 5;
    dv->serverPicoseconds = 6;
    auto diag = std::make_shared<DiagnosticInfo>();
    diag->hasSymbolicId = diag->hasNamespaceUri = diag->hasLocalizedText = diag->hasLocale = true;
    diag->hasAdditionalInfo = diag->hasInnerStatusCode = true;
    diag->symbolicId = 1;
    diag->namespaceUri = 2;
    diag->localizedText = 3;
    diag->locale = 4;
    diag->additionalInfo = "more";
    diag->innerStatusCode = 0x80020000;
    diag->inner = std::make_shared<DiagnosticInfo>();
    // The identifier is one character but two bytes in UTF-8, so a length counted in characters
    // would break the round trip.
    ExpandedNodeId expanded{NodeId::String(3, "Č"), "urn:x", 2};
    ExtensionObject ext{NodeId::Numeric(0, 999), ExtensionObject::Encoding::Binary,
                        QByteArray("\x01\x02\x03", 3)};

    // The numbers sit near the limits of their types or are negative, so that a wrong width or
    // sign shows. A null QByteArray has length -1 on the wire and an empty one has length 0;
    // StringArray holds both side by side and the byte comparison keeps them apart. DoubleMatrix
    // has dimensions 2 and 3, whose product matches its six values.
    const std::vector<std::pair<const char*, Variant>> cases = {
        {"Null", Variant{}},
        {"Boolean", Scalar1(Type::Boolean, true)},
        {"SByte", Scalar1(Type::SByte, int64_t(-5))},
        {"Byte", Scalar1(Type::Byte, uint64_t(250))},
        {"Int16", Scalar1(Type::Int16, int64_t(-30000))},
        {"UInt16", Scalar1(Type::UInt16, uint64_t(65000))},
        {"Int32", Scalar1(Type::Int32, int64_t(-2000000000))},
        {"UInt32", Scalar1(Type::UInt32, uint64_t(4000000000u))},
        {"Int64", Scalar1(Type::Int64, int64_t(-5))},
        {"UInt64", Scalar1(Type::UInt64, uint64_t(18000000000000000000ull))},
        {"Float", Scalar1(Type::Float, 1.5)},
        {"Double", Scalar1(Type::Double, 3.9)},
        {"String", Scalar1(Type::String, QByteArray("Čerpadlo"))},
        {"NullString", Scalar1(Type::String, QByteArray())},
        {"DateTime", Scalar1(Type::DateTime, int64_t(133000000000000000LL))},
        {"Guid", Scalar1(Type::Guid, guid)},
        {"ByteString", Scalar1(Type::ByteString, QByteArray("\0\xff", 2))},
        {"XmlElement", Scalar1(Type::XmlElement, QByteArray("<a/>"))},
        {"NodeId", Scalar1(Type::NodeId, NodeId::Numeric(2, 1001))},
        {"ExpandedNodeId", Scalar1(Type::ExpandedNodeId, expanded)},
        {"StatusCode", Scalar1(Type::StatusCode, uint64_t(0x80AD0000))},
        {"QualifiedName", Scalar1(Type::QualifiedName, QualifiedName{2, "Speed"})},
        {"LocalizedText", Scalar1(Type::LocalizedText, LocalizedText{"cs", "Otáčky"})},
        {"ExtensionObject", Scalar1(Type::ExtensionObject, ext)},
        {"DataValue", Scalar1(Type::DataValue, dv)},
        {"Variant", Scalar1(Type::Variant, inner)},
        {"DiagnosticInfo", Scalar1(Type::DiagnosticInfo, diag)},
        {"DoubleMatrix", Variant{Type::Double, true, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {2, 3}, {}}},
        {"StringArray", Variant{Type::String, true, {QByteArray("a"), QByteArray(), QByteArray("")}, {}, {}}},
        {"EmptyArray", Variant{Type::Int32, true, {}, {}, {}}},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Encode(value);
        Decoder d(bytes);
        const Variant back = d.Variant();
        ASSERT_TRUE(d.Ok());
        // Bytes left over would mean that the decoder read a shorter value than the encoder wrote,
        // which Ok alone does not reveal.
        EXPECT_EQ(d.Remaining(), 0u);
        EXPECT_EQ(back.type, value.type);
        EXPECT_EQ(back.IsScalar(), value.IsScalar());
        // A decoded numeric scalar leaves the values list empty, while Scalar1 filled it with one
        // entry. For Int32 -2000000000 the source has size 1 and the decoded copy size 0, yet both
        // must encode to the same bytes. Numeric arrays and the other types keep their entries in
        // the list.
        EXPECT_EQ(back.values.size(), IsNumericType(value.type) && !value.isArray ? 0u : value.values.size());
        EXPECT_EQ(Encode(back), bytes);
    }
}

// The six NodeId encodings, as bytes on the wire.
TEST(UaBinary, NodeIdEncodings) {
    NodeId guid;
    guid.ns = 1;
    guid.kind = NodeId::Kind::Guid;
    guid.guid = Guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    NodeId opaque;
    opaque.ns = 4;
    opaque.kind = NodeId::Kind::ByteString;
    // The explicit length matters in these literals: without it QByteArray would stop at the first
    // zero byte.
    opaque.text = QByteArray("\x01\x02", 2);
    // The first byte names the form, and the encoder must choose the smallest one that fits. Id 85
    // in namespace 0 takes two bytes; 1001 is 0x03E9, so e9 03 follows a one-byte namespace. 70000
    // is 0x00011170 and needs the full numeric form, with 70000 & 0xFFFF = 4464 = 0x1170 as its
    // namespace. The string and opaque forms carry a four-byte length, here 10 and 2.
    const std::vector<std::pair<NodeId, QByteArray>> cases = {
        {NodeId::Numeric(0, 85), QByteArray("\x00\x55", 2)},
        {NodeId::Numeric(2, 1001), QByteArray("\x01\x02\xe9\x03", 4)},
        {NodeId::Numeric(70000 & 0xFFFF, 70000), QByteArray("\x02\x70\x11\x70\x11\x01\x00", 7)},
        {NodeId::String(2, "Rack1.Temp"), QByteArray("\x03\x02\x00\x0a\x00\x00\x00Rack1.Temp", 17)},
        {guid,
         QByteArray("\x04\x01\x00\x01\x00\x00\x00\x02\x00\x03\x00\x04\x05\x06\x07\x08\x09\x0a\x0b", 19)},
        {opaque, QByteArray("\x05\x04\x00\x02\x00\x00\x00\x01\x02", 9)},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(bytes.toHex().constData());
        Encoder e;
        e.NodeId(id);
        EXPECT_EQ(e.Bytes(), bytes);
        Decoder d(bytes);
        EXPECT_EQ(d.NodeId(), id);
        EXPECT_TRUE(d.Ok());
    }
}

namespace {

// Runs the decoder over bytes in a child process whose address space is limited to what it
// has now plus 64 MiB: a decoder that believed a count or length would die there.
struct ChildResult {
    // Stays false when a signal ended the child.
    bool exited = false;
    // An exit status lies between 0 and 255, so -1 cannot be mistaken for one.
    int code = -1;
};

// The argument what picks the entry point: 0 decodes a Variant, 1 a DataValue, anything else an
// ExtensionObject. The child answers with exit code 0 if the decoder accepted the bytes and 3 if
// it refused them.
ChildResult DecodeLimited(const QByteArray& bytes, int what) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Measured and applied in the child after the fork, so the limit never touches the test
        // process. 64 << 20 is 67108864 bytes, far below what the forged counts ask for.
        const rlim_t limit = testsupport::AddressSpaceInUse() + (rlim_t(64) << 20);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        Decoder d(bytes);
        if (what == 0)
            d.Variant();
        else if (what == 1)
            d.DataValue();
        else
            d.ExtensionObject();
        ::_exit(d.Ok() ? 0 : 3);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // WEXITSTATUS has a meaning only after a normal exit, hence the check before it is used.
    return ChildResult{WIFEXITED(st), WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

} // namespace

// Each case runs in a child of its own, so a decoder that dies on one input is reported as a
// failure and the remaining cases still run.
TEST(UaHostileBytes, DecoderRefusesWithoutAllocating) {
    // 0x18 is 24, the type id of Variant. The closing zero byte is a null Variant, so the bytes
    // are complete and only their depth gives a reason to refuse them.
    QByteArray deep(1000, '\x18'); // Variant in Variant, 1000 deep
    deep.append('\x00');
    QByteArray deepDataValue;
    // In each pair 0x01 is the mask bit for a value and 0x17 is 23, the type id of DataValue. The
    // closing zero is the mask of an empty DataValue.
    for (int i = 0; i < 1000; ++i)
        deepDataValue.append("\x01\x17", 2); // DataValue with a Variant holding a DataValue
    deepDataValue.append('\x00');
    // The leading byte of a Variant joins the type id with 0x80 for an array and 0x40 for
    // dimensions. So 0x0c is a String, 0x8b an array of Double, 0x98 an array of Variant, and 0xc3
    // an array of Byte with dimensions. A count of 2^31-1 Doubles would need about 16 GiB where 16
    // bytes follow, and 0x80000000 is negative when read as Int32. 0x1f is 31, above the highest
    // built-in id of 25.
    const std::vector<std::tuple<const char*, QByteArray, int>> cases = {
        {"string length past the end", QByteArray("\x0c", 1) + UaBinaryLe32(1000) + "abc", 0},
        {"string length 2 GiB", QByteArray("\x0c", 1) + UaBinaryLe32(0x7FFFFFFF) + "abc", 0},
        {"array count 2^31", QByteArray("\x8b", 1) + UaBinaryLe32(0x80000000u) + QByteArray(16, '\0'), 0},
        {"array count 2^31-1", QByteArray("\x8b", 1) + UaBinaryLe32(0x7FFFFFFF) + QByteArray(16, '\0'), 0},
        {"variant array of variants", QByteArray("\x98", 1) + UaBinaryLe32(0x7FFFFFFF) + QByteArray(16, '\0'), 0},
        {"dimensions past the end", QByteArray("\xc3", 1) + UaBinaryLe32(1) + "x" + UaBinaryLe32(0x40000000), 0},
        {"variants 1000 deep", deep, 0},
        {"data values 1000 deep", deepDataValue, 1},
        {"extension object body overruns", QByteArray("\x00\x10\x01", 3) + UaBinaryLe32(1 << 30) + "ab", 2},
        {"unknown built-in type", QByteArray("\x1f", 1), 0},
    };
    for (const auto& [name, bytes, what] : cases) {
        SCOPED_TRACE(name);
        const ChildResult r = DecodeLimited(bytes, what);
        EXPECT_TRUE(r.exited) << "the decoder died";
        EXPECT_EQ(r.code, 3) << "the message was taken as valid";
    }
}

TEST(UaHostileBytes, NestingUpToTheLimitDecodes) {
    // The wrappers number one less than the limit, and the Double inside (0x0b and eight zero
    // bytes) is the last level, so the total is exactly kMaxNestingDepth. This pins the limit as
    // inclusive: lowering it by one in the decoder would fail here.
    QByteArray ok(kMaxNestingDepth - 1, '\x18');
    ok.append("\x0b", 1).append(QByteArray(8, '\0'));
    Decoder d(ok);
    d.Variant();
    EXPECT_TRUE(d.Ok());
}

namespace {

// The size field counts the whole message: four bytes of type, four of size and five UInt32 fields
// make 28. The fields are protocol version, receive and send buffer sizes, maximum message size
// and maximum chunk count, where zero for the last two means no limit.
QByteArray Ack() {
    QByteArray b("ACKF");
    b += UaBinaryLe32(28) + UaBinaryLe32(0) + UaBinaryLe32(65535) + UaBinaryLe32(65535) + UaBinaryLe32(0) + UaBinaryLe32(0);
    return b;
}

// The header and security headers of an OPN response with policy None, then body.
QByteArray OpnChunk(const QByteArray& body, uint32_t claimedSize = 0) {
    // The two null strings stand for the sender certificate and the receiver thumbprint, which
    // policy None does not use. Sequence number 1 is the start from which later chunks of the
    // channel have to count on.
    Encoder e;
    e.UInt32(7); // channel
    e.String(QByteArray("http://opcfoundation.org/UA/SecurityPolicy#None"));
    e.String(QByteArray());
    e.String(QByteArray());
    e.UInt32(1); // sequence
    e.UInt32(1); // request id
    QByteArray out("OPNF");
    // A claimedSize of zero means the true size, where 8 covers the type and the size field
    // itself. Any other value is written unchanged, so a header can announce far more than is
    // sent.
    out += UaBinaryLe32(claimedSize ? claimedSize : uint32_t(8 + e.Bytes().size() + body.size()));
    out += e.Bytes() + body;
    return out;
}

} // namespace

// A peer that acknowledges the Hello and answers the OpenSecureChannel with hostile bytes:
// the connect ends with the decoder's or the transport's status and the socket is closed.
TEST(UaHostileBytes, ChannelClosesOnHostileResponse) {
    Encoder opnBody; // an OpenSecureChannelResponse whose header's string table overruns
    // The fields after the type id form the response header: timestamp, request handle, service
    // result, an empty diagnostics mask and then the string table, whose count is the forged part.
    opnBody.NodeId(NodeId::Numeric(0, id::OpenSecureChannelResponse));
    opnBody.Int64(0);
    opnBody.UInt32(1);
    opnBody.UInt32(0);
    opnBody.Byte(0);
    opnBody.Int32(0x7FFFFFFF);
    Encoder deepFault; // a ServiceFault whose diagnostics nest 1000 deep
    deepFault.NodeId(NodeId::Numeric(0, id::ServiceFault));
    deepFault.Int64(0);
    deepFault.UInt32(1);
    deepFault.UInt32(0x80000000);
    // In a DiagnosticInfo mask 0x40 says that another DiagnosticInfo follows, so each byte opens
    // one more level and the final zero is an empty innermost one.
    deepFault.Bytes().append(QByteArray(1000, '\x40')).append('\0');
    // The first case is decided by the size in the header, since only a few bytes follow it. The
    // error message is 16 bytes long: type, size, status and an empty reason. Its status has to
    // reach the caller unchanged.
    const std::vector<std::tuple<const char*, QByteArray, StatusCode>> cases = {
        {"chunk header claiming 2 GiB", OpnChunk(QByteArray(64, '\0'), 0x80000000u),
         status::BadTcpMessageTooLarge},
        {"string table count overruns", OpnChunk(opnBody.Bytes()), status::BadDecodingError},
        {"diagnostics 1000 deep", OpnChunk(deepFault.Bytes()), status::BadDecodingError},
        {"error message", QByteArray("ERRF") + UaBinaryLe32(16) + UaBinaryLe32(0x807E0000) + UaBinaryLe32(0), 0x807E0000},
    };
    for (const auto& [name, reply, expected] : cases) {
        SCOPED_TRACE(name);
        // Declared outside the inner block because the peer's handler writes it through a
        // reference. It is read only after the block has destroyed first the client and then the
        // peer, in reverse order of declaration.
        bool peerSawClose = false;
        {
            // The init capture gives the handler its own copy of the reply; a C++17 lambda cannot
            // capture a structured binding by name alone.
            RawPeer peer([&, reply = reply](int fd) {
                QByteArray head;
                if (!RawPeer::Read(fd, head, 8))
                    return;
                uint32_t size = 0;
                // The size is at offset 4 of the eight-byte header and includes that header, so
                // size - 8 bytes are still to be read.
                std::memcpy(&size, head.constData() + 4, 4);
                QByteArray rest;
                RawPeer::Read(fd, rest, size - 8);
                RawPeer::Write(fd, Ack());
                // The second message is the client's OpenSecureChannel request, which it sends
                // once it has the acknowledgement.
                if (!RawPeer::Read(fd, head, 8))
                    return;
                std::memcpy(&size, head.constData() + 4, 4);
                RawPeer::Read(fd, rest, size - 8);
                RawPeer::Write(fd, reply);
                char b;
                peerSawClose = ::recv(fd, &b, 1, 0) <= 0; // a FIN, or a reset for the bytes left unread
            });
            ASSERT_TRUE(peer.ok());
            ClientConfig config;
            config.timeoutMs = 2000;
            UaClient client(config);
            const StatusCode s = client.Connect("opc.tcp://127.0.0.1:" + QByteArray::number(peer.port()));
            EXPECT_EQ(s, expected) << std::hex << s;
            EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
            EXPECT_EQ(client.GetSessionState(), SessionState::Closed);
            // The reason for the failure must still be available after the channel has closed, and
            // must equal what Connect returned.
            EXPECT_EQ(client.GetConnectStatus(), expected);
        }
        EXPECT_TRUE(peerSawClose) << "the socket stayed open";
    }
}

// Pins the URL rules. A missing port gives 4840, but a colon with nothing after it is an error, as
// is 70000, which exceeds 65535. An IPv6 host needs brackets, since ::1:4840 does not tell address
// from port, and the brackets are removed from the result. The path is accepted and ignored;
// another scheme or an empty host is refused.
TEST(UaTransport, EndpointUrls) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        uint32_t port;
        bool ipv6;
    };
    const Case cases[] = {
        {"opc.tcp://localhost:4841/UA/Server", true, "localhost", 4841, false},
        {"opc.tcp://127.0.0.1", true, "127.0.0.1", 4840, false},
        {"opc.tcp://[::1]:4900/x", true, "::1", 4900, true},
        {"opc.tcp://[::1]/x", true, "::1", 4840, true},
        {"opc.tcp://host:/x", false, "", 0, false},
        {"opc.tcp://host:70000", false, "", 0, false},
        {"opc.tcp://::1:4840", false, "", 0, false},
        {"http://host:4840", false, "", 0, false},
        {"opc.tcp://:4840", false, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EndpointUrl u;
        ASSERT_EQ(ParseEndpointUrl(c.url, u), c.ok);
        // The output is compared only after success, so callers should not rely on its content
        // when parsing fails.
        if (c.ok) {
            EXPECT_EQ(u.host, QByteArray(c.host));
            EXPECT_EQ(u.port, c.port);
            EXPECT_EQ(u.ipv6, c.ipv6);
        }
    }
}

// Results decoded in place over the buffer of the last cycle keep nothing of what it held.
TEST(UaBinary, DataValuesDecodedInPlaceReplaceTheOldFields) {
    DataValue full;
    full.hasValue = full.hasStatus = full.hasSourceTimestamp = full.hasServerPicoseconds = true;
    full.value = Variant{Type::String, false, {QByteArray("old")}, {}, {}};
    full.status = 0x80340000;
    full.sourceTimestamp = 5;
    full.serverPicoseconds = 3;
    Encoder e;
    DataValue plain;
    plain.hasValue = true;
    plain.value = Variant::FromDouble(1.25);
    // Two values with nothing but a Double, then one with no fields at all, to be read into three
    // targets that hold other data.
    e.DataValue(plain);
    e.DataValue(plain);
    e.DataValue(DataValue{});
    Decoder d(e.Bytes());
    // The first target changes type from String to Double. The second already holds a Double, so
    // overwriting just the number would leave its old status behind. The third receives an empty
    // DataValue and must lose even its value.
    std::vector<DataValue> targets{full, DataValue{}, full};
    targets[1].hasStatus = true;
    targets[1].status = 0x80340000;
    targets[1].value = Variant::FromDouble(9);
    for (DataValue& t : targets)
        d.ReadDataValue(t);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.Remaining(), 0u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Encoder again;
        again.DataValue(targets[size_t(i)]);
        Encoder expected;
        expected.DataValue(plain);
        EXPECT_EQ(again.Bytes(), expected.Bytes());
        // Checked apart from the bytes, because the encoding carries a status only when its flag
        // is set and so would not show a stale one. An absent status has to read as Good.
        EXPECT_EQ(targets[size_t(i)].status, status::Good);
    }
    EXPECT_FALSE(targets[2].hasValue);
    EXPECT_TRUE(targets[2].value.IsEmpty());
    EXPECT_EQ(targets[2].sourceTimestamp, 0);
}

// A Read's results decoded as one array equal those decoded one by one, over fresh targets and
// over the targets of an earlier cycle; every cut of the bytes fails the array.
TEST(UaBinary, ReadResultsArrayMatchesOneByOne) {
    // Plain Doubles stand in several places between values with a status, a timestamp, another
    // type, an array or no fields, so a decoder that treats the common shape specially must switch
    // back and forth within one array.
    std::vector<DataValue> values;
    const auto plain = [](double x) {
        DataValue v;
        v.hasValue = true;
        v.value = Variant::FromDouble(x);
        return v;
    };
    values.push_back(plain(1.5));
    values.push_back(plain(-2));
    DataValue text;
    text.hasValue = text.hasStatus = true;
    text.value = Variant::FromString("hi");
    text.status = 0x80340000;
    values.push_back(text);
    values.push_back(plain(3));
    DataValue stamped = plain(4);
    stamped.hasSourceTimestamp = true;
    stamped.sourceTimestamp = 77;
    values.push_back(stamped);
    values.push_back(DataValue{});
    DataValue integer;
    integer.hasValue = true;
    integer.value = Variant::FromInt32(9);
    values.push_back(integer);
    DataValue array;
    array.hasValue = true;
    array.value = Variant{Type::Double, true, {Scalar(1.0), Scalar(2.0)}, {}, {}};
    values.push_back(array);
    values.push_back(plain(5));
    values.push_back(plain(6));
    Encoder e;
    // An array is its Int32 count followed by the elements, which is why the element-wise decoder
    // below takes the count first.
    e.Int32(int32_t(values.size()));
    for (const DataValue& v : values)
        e.DataValue(v);
    const QByteArray bytes = e.Bytes();
    const auto encoded = [](const std::vector<DataValue>& list) {
        Encoder out;
        for (const DataValue& v : list)
            out.DataValue(v);
        return out.Bytes();
    };

    // The targets of an earlier cycle hold other shapes at every place.
    std::vector<DataValue> earlier(values.rbegin(), values.rend());
    // Makes eleven old targets for ten results, so the array decoder has to shrink the vector; the
    // empty vector makes it grow.
    earlier.push_back(text);
    for (std::vector<DataValue> targets : {std::vector<DataValue>{}, earlier}) {
        // Copied before the array decoder changes targets, so both ways start from the same old
        // content.
        std::vector<DataValue> oneByOne = targets;
        oneByOne.resize(values.size());
        Decoder single(bytes);
        ASSERT_EQ(single.Count(1), values.size());
        for (DataValue& v : oneByOne)
            single.ReadDataValue(v);
        ASSERT_TRUE(single.Ok());
        Decoder d(bytes);
        d.ReadDataValueArray(targets);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.Remaining(), 0u);
        ASSERT_EQ(targets.size(), values.size());
        EXPECT_EQ(encoded(targets), encoded(values));
        EXPECT_EQ(encoded(targets), encoded(oneByOne));
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(targets[i].status, values[i].status);
            EXPECT_EQ(targets[i].sourceTimestamp, values[i].sourceTimestamp);
            // Compares how the value is held in memory, which the bytes cannot show: a numeric
            // scalar encodes alike with or without an entry in the list.
            EXPECT_EQ(targets[i].value.values.size(), values[i].value.values.size());
        }
    }

    // The cuts run from no bytes at all to one byte short of the full array, so they fall inside
    // the count, masks, strings and numbers alike.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<DataValue> targets(3, plain(8));
        Decoder d(bytes.constData(), size_t(cut));
        d.ReadDataValueArray(targets);
        EXPECT_FALSE(d.Ok());
        // A failed decoder reports nothing remaining, wherever the failure happened.
        EXPECT_EQ(d.Remaining(), 0u);
    }

    // A count that the bytes cannot hold fails before anything is allocated; null is empty.
    struct CountCase {
        int32_t count;
        bool ok;
    };
    // -1 is the null array and 0 the empty one; both succeed and must drop the two old targets. -2
    // is no valid count, and 11 asks for one element more than the ten that were encoded.
    for (const CountCase& c : {CountCase{-1, true}, CountCase{0, true}, CountCase{-2, false},
                               CountCase{int32_t(values.size()) + 1, false}, CountCase{0x7FFFFFFF, false}}) {
        SCOPED_TRACE(c.count);
        QByteArray changed = bytes;
        // The count occupies the first four bytes, so overwriting them leaves the elements as they
        // were.
        std::memcpy(changed.data(), &c.count, 4);
        std::vector<DataValue> targets(2, plain(8));
        Decoder d(changed);
        d.ReadDataValueArray(targets);
        EXPECT_EQ(d.Ok(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(targets.empty());
        }
    }
}

namespace {

// A MSG chunk of the None channel opened by the peer below (channel 7, token 9).
QByteArray MsgChunk(char chunkType, uint32_t sequence, const QByteArray& body) {
    // Builds the 16 bytes between header and body: channel, token, sequence number and request id.
    // With an eight-byte body the size field is 8 + 16 + 8 = 32.
    Encoder e;
    e.UInt32(7);
    e.UInt32(9);
    e.UInt32(sequence);
    e.UInt32(2); // the request id of the client's GetEndpoints
    QByteArray out("MSG");
    out.append(chunkType);
    out += UaBinaryLe32(uint32_t(8 + e.Bytes().size() + body.size()));
    return out + e.Bytes() + body;
}

} // namespace

// A peer that opens the channel properly and then answers GetEndpoints with one of the cases:
// an abort chunk ends the request with its status; a sequence number out of order or an
// unknown token closes the channel.
TEST(UaHostileBytes, AbortChunksAndSequenceChecks) {
    Encoder opn;
    opn.NodeId(NodeId::Numeric(0, id::OpenSecureChannelResponse));
    opn.Int64(0);
    opn.UInt32(1);
    opn.UInt32(0);
    opn.Byte(0);
    // A count of -1 is a null string table, and the empty ExtensionObject after it ends the
    // response header.
    opn.Int32(-1);
    opn.ExtensionObject(ExtensionObject{});
    opn.UInt32(0); // protocol version
    // Must match the channel number that OpnChunk writes in its security header, and like the
    // token below it is repeated in MsgChunk.
    opn.UInt32(7); // channel
    opn.UInt32(9); // token
    opn.Int64(0);
    // The channel lifetime in milliseconds: ten minutes, well beyond the two-second timeout of the
    // client, so the token does not run out during a case.
    opn.UInt32(600000);
    opn.String(QByteArray());
    QByteArray openResponse = OpnChunk(opn.Bytes());
    QByteArray wrongToken = MsgChunk('F', 2, QByteArray(8, '\0'));
    wrongToken[16] = 10;
    // The open response used sequence number 1, so 2 is the next one expected and 5 leaves a gap.
    // An abort body is a status followed by a reason, here with length 0, and that status becomes
    // the result of Connect. 'X' is none of the chunk types F, C and A.
    const std::vector<std::tuple<const char*, QByteArray, StatusCode>> cases = {
        {"abort chunk", MsgChunk('A', 2, UaBinaryLe32(0x80B90000) + UaBinaryLe32(0)), 0x80B90000},
        {"sequence number skipped", MsgChunk('F', 5, QByteArray(8, '\0')), status::BadSecurityChecksFailed},
        {"unknown token", wrongToken, status::BadSecurityChecksFailed},
        {"unknown chunk type", MsgChunk('X', 2, QByteArray(8, '\0')), status::BadTcpMessageTypeInvalid},
    };
    for (const auto& [name, reply, expected] : cases) {
        SCOPED_TRACE(name);
        RawPeer peer([&, reply = reply](int fd) {
            // Connect sends three requests in turn: Hello, OpenSecureChannel and GetEndpoints. The
            // first two get proper answers, and only the third gets the reply under test.
            for (int message = 0; message < 3; ++message) {
                QByteArray head, rest;
                if (!RawPeer::Read(fd, head, 8))
                    return;
                uint32_t size = 0;
                std::memcpy(&size, head.constData() + 4, 4);
                RawPeer::Read(fd, rest, size - 8);
                RawPeer::Write(fd, message == 0 ? Ack() : message == 1 ? openResponse : reply);
            }
            RawPeer::Drain(fd);
        });
        ASSERT_TRUE(peer.ok());
        ClientConfig config;
        config.timeoutMs = 2000;
        UaClient client(config);
        EXPECT_EQ(client.Connect("opc.tcp://127.0.0.1:" + QByteArray::number(peer.port())), expected);
        EXPECT_EQ(client.GetChannelState(), ChannelState::Closed);
    }
}
