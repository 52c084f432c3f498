#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

// The value types of the OPC UA binary client: the built-in types (ids 1 to 25) with copy and
// clear by value semantics. Strings, ByteStrings and XmlElements are QByteArrays whose null
// state is the wire's null (length -1); strings are UTF-8.
namespace ua {

using StatusCode = uint32_t;

namespace status {
inline constexpr StatusCode Good = 0x00000000;
inline constexpr StatusCode GoodNoData = 0x00A50000;
inline constexpr StatusCode BadUnexpectedError = 0x80010000;
inline constexpr StatusCode BadInternalError = 0x80020000;
inline constexpr StatusCode BadOutOfMemory = 0x80030000;
inline constexpr StatusCode BadCommunicationError = 0x80050000;
inline constexpr StatusCode BadUnknownResponse = 0x80090000;
inline constexpr StatusCode BadSecurityPolicyRejected = 0x80550000;
inline constexpr StatusCode BadUserAccessDenied = 0x801F0000;
inline constexpr StatusCode BadEncodingError = 0x80060000;
inline constexpr StatusCode BadDecodingError = 0x80070000;
inline constexpr StatusCode BadTimeout = 0x800A0000;
inline constexpr StatusCode BadServiceUnsupported = 0x800B0000;
inline constexpr StatusCode BadShutdown = 0x800C0000;
inline constexpr StatusCode BadServerNotConnected = 0x800D0000;
inline constexpr StatusCode BadNothingToDo = 0x800F0000;
inline constexpr StatusCode BadTooManyOperations = 0x80100000;
inline constexpr StatusCode BadCertificateInvalid = 0x80120000;
inline constexpr StatusCode BadSecurityChecksFailed = 0x80130000;
inline constexpr StatusCode BadCertificateTimeInvalid = 0x80140000;
inline constexpr StatusCode BadCertificateHostNameInvalid = 0x80160000;
inline constexpr StatusCode BadCertificateUntrusted = 0x801A0000;
inline constexpr StatusCode BadIdentityTokenInvalid = 0x80200000;
inline constexpr StatusCode BadIdentityTokenRejected = 0x80210000;
inline constexpr StatusCode BadSecureChannelIdInvalid = 0x80220000;
inline constexpr StatusCode BadSessionIdInvalid = 0x80250000;
inline constexpr StatusCode BadSessionClosed = 0x80260000;
inline constexpr StatusCode BadSessionNotActivated = 0x80270000;
inline constexpr StatusCode BadSubscriptionIdInvalid = 0x80280000;
inline constexpr StatusCode BadNodeIdUnknown = 0x80340000;
inline constexpr StatusCode BadTooManySubscriptions = 0x80770000;
inline constexpr StatusCode BadNoSubscription = 0x80790000;
inline constexpr StatusCode BadTcpMessageTypeInvalid = 0x807E0000;
inline constexpr StatusCode BadTcpMessageTooLarge = 0x80800000;
inline constexpr StatusCode BadTcpEndpointUrlInvalid = 0x80830000;
inline constexpr StatusCode BadSecureChannelClosed = 0x80860000;
inline constexpr StatusCode BadSecureChannelTokenUnknown = 0x80870000;
inline constexpr StatusCode BadSequenceNumberInvalid = 0x80880000;
inline constexpr StatusCode BadConnectionRejected = 0x80AC0000;
inline constexpr StatusCode BadDisconnect = 0x80AD0000;
inline constexpr StatusCode BadConnectionClosed = 0x80AE0000;
inline constexpr StatusCode BadInvalidState = 0x80AF0000;
inline constexpr StatusCode BadRequestTooLarge = 0x80B80000;
inline constexpr StatusCode BadResponseTooLarge = 0x80B90000;
} // namespace status

inline bool IsBad(StatusCode s) {
    return (s & 0x80000000u) != 0;
}
inline bool IsGood(StatusCode s) {
    return (s & 0xC0000000u) == 0;
}

// The built-in type ids of the binary encoding.
enum class Type : uint8_t {
    Null = 0,
    Boolean = 1,
    SByte = 2,
    Byte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    DateTime = 13,
    Guid = 14,
    ByteString = 15,
    XmlElement = 16,
    NodeId = 17,
    ExpandedNodeId = 18,
    StatusCode = 19,
    QualifiedName = 20,
    LocalizedText = 21,
    ExtensionObject = 22,
    DataValue = 23,
    Variant = 24,
    DiagnosticInfo = 25,
};

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

struct NodeId {
    enum class Kind : uint8_t { Numeric, String, Guid, ByteString };
    uint16_t ns = 0;
    Kind kind = Kind::Numeric;
    uint32_t numeric = 0;
    QByteArray text; // the String or ByteString identifier
    Guid guid;

    static NodeId Numeric(uint16_t ns, uint32_t id) {
        NodeId n;
        n.ns = ns;
        n.numeric = id;
        return n;
    }
    static NodeId String(uint16_t ns, const QByteArray& s) {
        NodeId n;
        n.ns = ns;
        n.kind = Kind::String;
        n.text = s;
        return n;
    }
    bool IsNull() const;
    friend bool operator==(const NodeId& a, const NodeId& b) {
        return a.ns == b.ns && a.kind == b.kind && a.numeric == b.numeric && a.text == b.text &&
               a.guid == b.guid;
    }
};

struct ExpandedNodeId {
    NodeId nodeId;
    QByteArray namespaceUri; // null when absent
    uint32_t serverIndex = 0;
    friend bool operator==(const ExpandedNodeId&, const ExpandedNodeId&) = default;
};

struct QualifiedName {
    uint16_t ns = 0;
    QByteArray name;
    friend bool operator==(const QualifiedName&, const QualifiedName&) = default;
};

struct LocalizedText {
    QByteArray locale; // null when absent
    QByteArray text;   // null when absent
    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

// The body of a type this client does not know is kept as its bytes.
struct ExtensionObject {
    enum class Encoding : uint8_t { None = 0, Binary = 1, Xml = 2 };
    NodeId typeId;
    Encoding encoding = Encoding::None;
    QByteArray body;
    friend bool operator==(const ExtensionObject&, const ExtensionObject&) = default;
};

struct Variant;
struct DataValue;
struct DiagnosticInfo;

// One value of a Variant; the Variant's type says how it is encoded (all signed integers are
// held as int64_t, unsigned ones and StatusCode as uint64_t, Float and Double as double,
// DateTime as int64_t, String, ByteString and XmlElement as QByteArray).
using Scalar =
    std::variant<std::monostate, bool, int64_t, uint64_t, double, QByteArray, Guid, NodeId, ExpandedNodeId,
                 QualifiedName, LocalizedText, ExtensionObject, std::shared_ptr<DataValue>,
                 std::shared_ptr<Variant>, std::shared_ptr<DiagnosticInfo>>;

// Boolean to Double, StatusCode and DateTime: the types whose scalars a Variant holds without
// an allocation.
bool IsNumericType(Type type);
using Number = std::variant<std::monostate, bool, int64_t, uint64_t, double>;

struct Variant {
    Type type = Type::Null;
    bool isArray = false;
    // The elements of an array, or the one value of a scalar of another than a numeric type
    // (a numeric scalar may stand here too, as built by hand; the decoder puts it in number).
    std::vector<Scalar> values;
    std::vector<int32_t> dimensions;
    Number number; // a decoded numeric scalar

    bool IsEmpty() const { return type == Type::Null; }
    bool IsScalar() const { return !isArray && type != Type::Null; }
    // A numeric element as a double (Boolean as 0 or 1); false when it is not numeric.
    bool ToDouble(size_t index, double& out) const;

    static Variant FromDouble(double v) { return Variant{Type::Double, false, {}, {}, Number(v)}; }
    static Variant FromInt32(int32_t v) { return Variant{Type::Int32, false, {}, {}, Number(int64_t(v))}; }
    static Variant FromString(const QByteArray& v) {
        return Variant{Type::String, false, {Scalar(v)}, {}, {}};
    }
    static Variant FromBool(bool v) { return Variant{Type::Boolean, false, {}, {}, Number(v)}; }
};

struct DataValue {
    bool hasValue = false, hasStatus = false, hasSourceTimestamp = false, hasServerTimestamp = false;
    bool hasSourcePicoseconds = false, hasServerPicoseconds = false;
    Variant value;
    StatusCode status = status::Good;
    int64_t sourceTimestamp = 0, serverTimestamp = 0;
    uint16_t sourcePicoseconds = 0, serverPicoseconds = 0;
};

struct DiagnosticInfo {
    bool hasSymbolicId = false, hasNamespaceUri = false, hasLocalizedText = false, hasLocale = false;
    bool hasAdditionalInfo = false, hasInnerStatusCode = false;
    int32_t symbolicId = 0, namespaceUri = 0, localizedText = 0, locale = 0;
    QByteArray additionalInfo;
    StatusCode innerStatusCode = status::Good;
    std::shared_ptr<DiagnosticInfo> inner;
};

// The current time as an OPC UA DateTime (100 ns ticks since 1601-01-01 UTC).
int64_t DateTimeNow();

} // namespace ua
