/*
 * Converts OPC UA values to and from their binary wire form. The Encoder appends to m_out,
 * building composite values from the same few integer and string writers, and the Decoder walks
 * m_p towards m_end with matching methods, so the field order of each pair has to stay in step.
 * Decoding does not report errors per call: Fail marks the whole decoder, loops stop on m_ok, and
 * callers test the state once at the end. Variants, data values, extension objects and diagnostic
 * infos can contain one another, so their decoders bracket the work with Enter and Leave.
 */
#include "online/opcua/ua/UaBinary.h"

#include <algorithm>

namespace ua {

// ---- Encoder ----

void Encoder::String(const QByteArray& v) {
    // Null and empty are different values on the wire: a null array is the length -1 alone, an
    // empty one the length 0. Decoder::String restores the same distinction.
    if (v.isNull()) {
        Int32(-1);
        return;
    }
    Int32(int32_t(v.size()));
    m_out.append(v);
}

// The first three parts go through the integer writers, while the last eight bytes are copied in
// their stored order. Decoder::Guid relies on this split.
void Encoder::Guid(const ua::Guid& v) {
    UInt32(v.data1);
    UInt16(v.data2);
    UInt16(v.data3);
    Raw(v.data4.data(), 8);
}

void Encoder::NodeId(const ua::NodeId& v) {
    using K = ua::NodeId::Kind;
    switch (v.kind) {
    case K::Numeric:
        // Picks the shortest form that holds both numbers. Namespace 0 with id 255 takes two bytes
        // (00 FF); id 256 no longer fits and takes four (01 00 00 01); id 70000, or a namespace
        // above 255, takes the seven-byte form.
        if (v.ns == 0 && v.numeric <= 0xFF) {
            Byte(0x00);
            Byte(uint8_t(v.numeric));
        } else if (v.ns <= 0xFF && v.numeric <= 0xFFFF) {
            Byte(0x01);
            Byte(uint8_t(v.ns));
            UInt16(uint16_t(v.numeric));
        } else {
            Byte(0x02);
            UInt16(v.ns);
            UInt32(v.numeric);
        }
        return;
    case K::String:
        Byte(0x03);
        UInt16(v.ns);
        String(v.text);
        return;
    case K::Guid:
        Byte(0x04);
        UInt16(v.ns);
        Guid(v.guid);
        return;
    case K::ByteString:
        Byte(0x05);
        UInt16(v.ns);
        String(v.text);
        return;
    }
}

// The flags for the optional tail share the first byte with the form of the node id. That byte's
// position is remembered, NodeId writes it, and the flags are then merged in; the forms 0 to 5
// leave the two top bits free. The URI must precede the server index, as the decoder reads them in
// that order.
void Encoder::ExpandedNodeId(const ua::ExpandedNodeId& v) {
    const qsizetype at = m_out.size();
    NodeId(v.nodeId);
    uint8_t flags = 0;
    if (!v.namespaceUri.isNull())
        flags |= 0x80;
    if (v.serverIndex != 0)
        flags |= 0x40;
    m_out[at] = char(uint8_t(m_out[at]) | flags);
    if (!v.namespaceUri.isNull())
        String(v.namespaceUri);
    if (v.serverIndex != 0)
        UInt32(v.serverIndex);
}

void Encoder::QualifiedName(const ua::QualifiedName& v) {
    UInt16(v.ns);
    String(v.name);
}

// Only null parts are left out. An empty but non-null locale or text still sets its bit and is
// sent with length 0.
void Encoder::LocalizedText(const ua::LocalizedText& v) {
    uint8_t mask = 0;
    if (!v.locale.isNull())
        mask |= 0x01;
    if (!v.text.isNull())
        mask |= 0x02;
    Byte(mask);
    if (mask & 0x01)
        String(v.locale);
    if (mask & 0x02)
        String(v.text);
}

void Encoder::ExtensionObject(const ua::ExtensionObject& v) {
    NodeId(v.typeId);
    Byte(uint8_t(v.encoding));
    if (v.encoding != ua::ExtensionObject::Encoding::None)
        String(v.body);
}

// Writes an extension object around an already encoded body: the numeric type id in namespace 0,
// the encoding byte 1 for a byte string body, then the body with its length. Id 300, for example,
// gives 01 00 2C 01, then 01, then the length.
void Encoder::Extension(uint32_t encodingId, const QByteArray& body) {
    NodeId(ua::NodeId::Numeric(0, encodingId));
    Byte(1);
    String(body);
}

// A Scalar holds numbers widened to int64_t, uint64_t or double, and the type decides how far they
// are narrowed again: an Int16 of -2 is stored as int64_t and written in two bytes. The stored
// alternative must match the type, since std::get throws otherwise, and the shared pointers of the
// nested types must not be null.
void Encoder::ScalarOf(Type type, const Scalar& s) {
    switch (type) {
    case Type::Null:
        return;
    case Type::Boolean:
        Boolean(std::get<bool>(s));
        return;
    case Type::SByte:
        Byte(uint8_t(int8_t(std::get<int64_t>(s))));
        return;
    case Type::Byte:
        Byte(uint8_t(std::get<uint64_t>(s)));
        return;
    case Type::Int16:
        Int16(int16_t(std::get<int64_t>(s)));
        return;
    case Type::UInt16:
        UInt16(uint16_t(std::get<uint64_t>(s)));
        return;
    case Type::Int32:
        Int32(int32_t(std::get<int64_t>(s)));
        return;
    case Type::UInt32:
    case Type::StatusCode:
        UInt32(uint32_t(std::get<uint64_t>(s)));
        return;
    case Type::Int64:
    case Type::DateTime:
        Int64(std::get<int64_t>(s));
        return;
    case Type::UInt64:
        UInt64(std::get<uint64_t>(s));
        return;
    case Type::Float:
        Float(float(std::get<double>(s)));
        return;
    case Type::Double:
        Double(std::get<double>(s));
        return;
    case Type::String:
    case Type::ByteString:
    case Type::XmlElement:
        String(std::get<QByteArray>(s));
        return;
    case Type::Guid:
        Guid(std::get<ua::Guid>(s));
        return;
    case Type::NodeId:
        NodeId(std::get<ua::NodeId>(s));
        return;
    case Type::ExpandedNodeId:
        ExpandedNodeId(std::get<ua::ExpandedNodeId>(s));
        return;
    case Type::QualifiedName:
        QualifiedName(std::get<ua::QualifiedName>(s));
        return;
    case Type::LocalizedText:
        LocalizedText(std::get<ua::LocalizedText>(s));
        return;
    case Type::ExtensionObject:
        ExtensionObject(std::get<ua::ExtensionObject>(s));
        return;
    case Type::DataValue:
        DataValue(*std::get<std::shared_ptr<ua::DataValue>>(s));
        return;
    case Type::Variant:
        Variant(*std::get<std::shared_ptr<ua::Variant>>(s));
        return;
    case Type::DiagnosticInfo:
        DiagnosticInfo(*std::get<std::shared_ptr<ua::DiagnosticInfo>>(s));
        return;
    }
}

void Encoder::Variant(const ua::Variant& v) {
    // A Null variant is one zero byte, whatever the other members hold.
    if (v.type == Type::Null) {
        Byte(0);
        return;
    }
    // The low six bits carry the type id, 0x80 marks an array and 0x40 marks dimensions after the
    // elements. A Double (id 11) is 0x0B as a scalar, 0x8B as an array and 0xCB as an array with
    // dimensions.
    uint8_t mask = uint8_t(v.type);
    if (v.isArray)
        mask |= 0x80;
    if (v.isArray && !v.dimensions.empty())
        mask |= 0x40;
    Byte(mask);
    if (v.isArray) {
        Int32(int32_t(v.values.size()));
        for (const Scalar& s : v.values)
            ScalarOf(v.type, s);
        if (!v.dimensions.empty()) {
            Int32(int32_t(v.dimensions.size()));
            for (int32_t d : v.dimensions)
                Int32(d);
        }
    } else if (!v.values.empty()) {
        // A scalar may sit in values or in number, and an entry in values wins. A reused variant
        // therefore has to have its values cleared before number is set, which ReadVariant does.
        ScalarOf(v.type, v.values.front());
    } else {
        // The visit turns the numeric alternative into the equal Scalar alternative, so that
        // ScalarOf serves both storage places.
        ScalarOf(v.type, std::visit([](auto n) { return Scalar(n); }, v.number));
    }
}

void Encoder::DataValue(const ua::DataValue& v) {
    uint8_t mask = 0;
    if (v.hasValue)
        mask |= 0x01;
    if (v.hasStatus)
        mask |= 0x02;
    if (v.hasSourceTimestamp)
        mask |= 0x04;
    if (v.hasServerTimestamp)
        mask |= 0x08;
    if (v.hasSourcePicoseconds)
        mask |= 0x10;
    if (v.hasServerPicoseconds)
        mask |= 0x20;
    Byte(mask);
    if (v.hasValue)
        Variant(v.value);
    if (v.hasStatus)
        UInt32(v.status);
    // The fields do not follow the order of the mask bits: each picoseconds field comes directly
    // behind its own timestamp, although both timestamp bits are lower than both picoseconds bits.
    if (v.hasSourceTimestamp)
        Int64(v.sourceTimestamp);
    if (v.hasSourcePicoseconds)
        UInt16(v.sourcePicoseconds);
    if (v.hasServerTimestamp)
        Int64(v.serverTimestamp);
    if (v.hasServerPicoseconds)
        UInt16(v.serverPicoseconds);
}

void Encoder::DiagnosticInfo(const ua::DiagnosticInfo& v) {
    uint8_t mask = 0;
    if (v.hasSymbolicId)
        mask |= 0x01;
    if (v.hasNamespaceUri)
        mask |= 0x02;
    if (v.hasLocalizedText)
        mask |= 0x04;
    if (v.hasLocale)
        mask |= 0x08;
    if (v.hasAdditionalInfo)
        mask |= 0x10;
    if (v.hasInnerStatusCode)
        mask |= 0x20;
    if (v.inner)
        mask |= 0x40;
    Byte(mask);
    if (v.hasSymbolicId)
        Int32(v.symbolicId);
    if (v.hasNamespaceUri)
        Int32(v.namespaceUri);
    // The locale goes out before the localized text, although its mask bit is the higher one. The
    // decoder reads in this same order.
    if (v.hasLocale)
        Int32(v.locale);
    if (v.hasLocalizedText)
        Int32(v.localizedText);
    if (v.hasAdditionalInfo)
        String(v.additionalInfo);
    if (v.hasInnerStatusCode)
        UInt32(v.innerStatusCode);
    // The inner info is written by recursion, so the chain has to end in an info without an inner
    // one.
    if (v.inner)
        DiagnosticInfo(*v.inner);
}

void Encoder::StringArray(const std::vector<QByteArray>& v) {
    Int32(int32_t(v.size()));
    for (const QByteArray& s : v)
        String(s);
}

// ---- Decoder ----

void Decoder::Skip(size_t n) {
    // A skip past the end fails and leaves the position where it was.
    if (Remaining() < n)
        Fail();
    else
        m_p += n;
}

// Reads an array length and checks it before a caller reserves memory. A null array (-1) and an
// empty one both give 0; lower lengths fail. A claimed 100 elements of at least 8 bytes need 800
// bytes, so with 20 remaining the call fails and returns 0. The product is formed in 64 bits and
// cannot wrap for the element sizes used here.
uint32_t Decoder::Count(size_t minElementSize) {
    const int32_t n = Int32();
    if (!m_ok || n <= 0) {
        if (n < -1)
            Fail();
        return 0;
    }
    if (minElementSize == 0)
        minElementSize = 1;
    if (uint64_t(n) * minElementSize > Remaining()) {
        Fail();
        return 0;
    }
    return uint32_t(n);
}

QByteArray Decoder::String() {
    const int32_t n = Int32();
    if (!m_ok || n == -1)
        return QByteArray();
    // The sign is tested first, because a negative length cast to size_t would become a huge
    // number.
    if (n < -1 || size_t(n) > Remaining()) {
        Fail();
        return QByteArray();
    }
    QByteArray out(m_p, n);
    m_p += n;
    // A string of length 0 must not come back as null, which stands for length -1.
    if (out.isNull())
        out = QByteArray("", 0);
    return out;
}

Guid Decoder::Guid() {
    ua::Guid g;
    g.data1 = UInt32();
    g.data2 = UInt16();
    g.data3 = UInt16();
    if (Remaining() < 8) {
        Fail();
        return ua::Guid{};
    }
    std::memcpy(g.data4.data(), m_p, 8);
    m_p += 8;
    return g;
}

// Decodes what follows the form byte, which both callers have already read because the flags of an
// expanded id sit in it. The mask 0x3F drops those flags; a form above 5 fails. After any failure
// a default id is returned, not a half-filled one.
static NodeId DecodeNodeIdBody(Decoder& d, uint8_t form) {
    NodeId n;
    switch (form & 0x3F) {
    case 0x00:
        n.numeric = d.Byte();
        break;
    case 0x01:
        n.ns = d.Byte();
        n.numeric = d.UInt16();
        break;
    case 0x02:
        n.ns = d.UInt16();
        n.numeric = d.UInt32();
        break;
    case 0x03:
        n.ns = d.UInt16();
        n.kind = NodeId::Kind::String;
        n.text = d.String();
        break;
    case 0x04:
        n.ns = d.UInt16();
        n.kind = NodeId::Kind::Guid;
        n.guid = d.Guid();
        break;
    case 0x05:
        n.ns = d.UInt16();
        n.kind = NodeId::Kind::ByteString;
        n.text = d.String();
        break;
    default:
        d.Fail();
        break;
    }
    if (!d.Ok())
        return NodeId{};
    return n;
}

NodeId Decoder::NodeId() {
    const uint8_t form = Byte();
    if (!m_ok)
        return ua::NodeId{};
    if (form & 0xC0) { // the flags belong to ExpandedNodeId only
        Fail();
        return ua::NodeId{};
    }
    return DecodeNodeIdBody(*this, form);
}

ExpandedNodeId Decoder::ExpandedNodeId() {
    ua::ExpandedNodeId e;
    const uint8_t form = Byte();
    if (!m_ok)
        return e;
    e.nodeId = DecodeNodeIdBody(*this, form);
    // The flags come from the first byte, but their fields stand behind the complete node id, the
    // URI first.
    if (form & 0x80)
        e.namespaceUri = String();
    if (form & 0x40)
        e.serverIndex = UInt32();
    if (!m_ok)
        return ua::ExpandedNodeId{};
    return e;
}

QualifiedName Decoder::QualifiedName() {
    ua::QualifiedName q;
    q.ns = UInt16();
    q.name = String();
    return q;
}

LocalizedText Decoder::LocalizedText() {
    ua::LocalizedText t;
    const uint8_t mask = Byte();
    if (mask & 0x01)
        t.locale = String();
    if (mask & 0x02)
        t.text = String();
    return t;
}

ExtensionObject Decoder::ExtensionObject() {
    ua::ExtensionObject x;
    // When Enter returns false there is no Leave; once it has returned true, every path must reach
    // Leave. The other nested decoders keep the same pairing.
    if (!Enter())
        return x;
    x.typeId = NodeId();
    const uint8_t encoding = Byte();
    if (encoding > 2)
        Fail();
    x.encoding = ua::ExtensionObject::Encoding(encoding);
    // The body is kept as raw bytes and not interpreted here. With encoding 0 there is no length
    // field at all, so none may be read.
    if (m_ok && encoding != 0) {
        const int32_t n = Int32();
        if (n < 0 || size_t(n) > Remaining())
            Fail();
        else {
            x.body = QByteArray(m_p, n);
            m_p += n;
        }
    }
    Leave();
    if (!m_ok)
        return ua::ExtensionObject{};
    return x;
}

Scalar Decoder::ScalarOf(Type type) {
    // Numeric types share the one decoding in NumberOf; the visit only moves the result into the
    // wider Scalar type.
    if (IsNumericType(type))
        return std::visit([](auto n) { return Scalar(n); }, NumberOf(type));
    switch (type) {
    case Type::Null:
        return std::monostate{};
    case Type::String:
    case Type::ByteString:
    case Type::XmlElement:
        return String();
    case Type::Guid:
        return Guid();
    case Type::NodeId:
        return NodeId();
    case Type::ExpandedNodeId:
        return ExpandedNodeId();
    case Type::QualifiedName:
        return QualifiedName();
    case Type::LocalizedText:
        return LocalizedText();
    case Type::ExtensionObject:
        return ExtensionObject();
    case Type::DataValue:
        return std::make_shared<ua::DataValue>(DataValue());
    case Type::Variant:
        return std::make_shared<ua::Variant>(Variant());
    case Type::DiagnosticInfo:
        return std::make_shared<ua::DiagnosticInfo>(DiagnosticInfo());
    default:
        break;
    }
    Fail();
    return std::monostate{};
}

// Widens each number to the alternative that Encoder::ScalarOf expects for its type: signed
// integers and DateTime to int64_t, unsigned ones and StatusCode to uint64_t, Float to double.
// Changing one side alone would make std::get throw on encoding.
Number Decoder::NumberOf(Type type) {
    switch (type) {
    case Type::Boolean:
        return Boolean();
    case Type::SByte:
        return int64_t(SByte());
    case Type::Byte:
        return uint64_t(Byte());
    case Type::Int16:
        return int64_t(Int16());
    case Type::UInt16:
        return uint64_t(UInt16());
    case Type::Int32:
        return int64_t(Int32());
    case Type::UInt32:
    case Type::StatusCode:
        return uint64_t(UInt32());
    case Type::Int64:
    case Type::DateTime:
        return Int64();
    case Type::UInt64:
        return UInt64();
    case Type::Float:
        return double(Float());
    case Type::Double:
        return Double();
    default:
        Fail();
        return std::monostate{};
    }
}

// The fewest bytes one element of a type takes on the wire.
static size_t MinSize(Type type) {
    // These are lower bounds for Count. Too small a value only weakens the early length check,
    // while too large a value would reject valid arrays.
    switch (type) {
    case Type::Int16:
    case Type::UInt16:
    case Type::QualifiedName:
        return 2;
    case Type::Int32:
    case Type::UInt32:
    case Type::StatusCode:
    case Type::Float:
    case Type::String:
    case Type::ByteString:
    case Type::XmlElement:
        return 4;
    case Type::Int64:
    case Type::UInt64:
    case Type::Double:
    case Type::DateTime:
        return 8;
    case Type::Guid:
        return 16;
    case Type::NodeId:
    case Type::ExpandedNodeId:
    case Type::ExtensionObject:
        return 2;
    default:
        return 1;
    }
}

Variant Decoder::Variant() {
    ua::Variant v;
    ReadVariant(v);
    if (!m_ok)
        return ua::Variant{};
    return v;
}

// Fills a variant that may hold an earlier value, so both vectors are emptied first and the number
// is reset or overwritten. After a failure the contents may be partial; Variant() replaces them
// with a default one.
void Decoder::ReadVariant(ua::Variant& v) {
    v.isArray = false;
    if (!v.values.empty())
        v.values.clear();
    if (!v.dimensions.empty())
        v.dimensions.clear();
    const uint8_t mask = Byte();
    // Comparing the whole mask rather than the id keeps arrays out of the short path. That path
    // nests nothing, so it returns before Enter.
    const uint8_t id = mask & 0x3F;
    // The common case of a read: a Double scalar.
    if (mask == uint8_t(Type::Double) && Remaining() >= 8) {
        v.type = Type::Double;
        v.number.emplace<double>(Double());
        return;
    }
    v.number = std::monostate{};
    v.type = Type::Null;
    if (!m_ok || !Enter())
        return;
    // Type ids end at 25, so a larger id must be refused before the cast to Type.
    if (!m_ok || id > 25) {
        Fail();
        Leave();
        return;
    }
    v.type = Type(id);
    if (mask & 0x80) {
        v.isArray = true;
        const uint32_t n = Count(MinSize(v.type));
        v.values.reserve(n);
        // The count was checked against the minimum size only, so an element can still run out of
        // bytes; m_ok then ends the loop.
        for (uint32_t i = 0; i < n && m_ok; ++i)
            v.values.push_back(ScalarOf(v.type));
        if (mask & 0x40) {
            const uint32_t dims = Count(4);
            v.dimensions.reserve(dims);
            for (uint32_t i = 0; i < dims && m_ok; ++i)
                v.dimensions.push_back(Int32());
        }
    } else if (IsNumericType(v.type)) {
        v.number = NumberOf(v.type);
    } else if (v.type != Type::Null) {
        v.values.push_back(ScalarOf(v.type));
    }
    Leave();
}

DataValue Decoder::DataValue() {
    ua::DataValue v;
    ReadDataValue(v);
    if (!m_ok)
        return ua::DataValue{};
    return v;
}

// Existing elements of out are reused, so their old contents must be overwritten field by field.
// After a failure the vector still has n elements, of which the later ones are not decoded; the
// caller has to check the decoder's state before using them.
void Decoder::ReadDataValueArray(std::vector<ua::DataValue>& out) {
    const uint32_t n = Count(1);
    out.resize(n);
    ua::DataValue* v = out.data();
    ua::DataValue* const end = v + n;
    while (v != end && m_ok) {
        // The run of plain Double values, each with all ten bytes before the end, read with a
        // local cursor; what the run does not take goes through the whole decoding.
        const char* p = m_p;
        // Limits the run to whole ten-byte values: one mask byte, one type byte and eight bytes of
        // Double. With 25 bytes and five values left it covers two, so the run needs no end check
        // per value.
        ua::DataValue* const runEnd = v + std::min<size_t>(size_t(end - v), size_t(m_end - p) / 10);
        while (v != runEnd && IsPlainDouble(p, *v)) {
            SetPlainDouble(*v, p);
            p += 10;
            ++v;
        }
        // The member position must catch up with the local cursor before ReadDataValue continues
        // from it. After that one value the outer loop tries a fast run again.
        m_p = p;
        if (v != end)
            ReadDataValue(*v++);
    }
}

void Decoder::ReadDataValueFull(ua::DataValue& v) {
    if (!Enter())
        return;
    const uint8_t mask = Byte();
    v.hasValue = mask & 0x01;
    v.hasStatus = mask & 0x02;
    v.hasSourceTimestamp = mask & 0x04;
    v.hasServerTimestamp = mask & 0x08;
    v.hasSourcePicoseconds = mask & 0x10;
    v.hasServerPicoseconds = mask & 0x20;
    if (v.hasValue)
        ReadVariant(v.value);
    else if (v.value.type != Type::Null)
        v.value = ua::Variant{};
    // Absent fields get defaults for the same reason, and a missing status means Good. The reads
    // must stay in this sequence, with each picoseconds field behind its timestamp.
    v.status = v.hasStatus ? UInt32() : status::Good;
    v.sourceTimestamp = v.hasSourceTimestamp ? Int64() : 0;
    v.sourcePicoseconds = v.hasSourcePicoseconds ? UInt16() : 0;
    v.serverTimestamp = v.hasServerTimestamp ? Int64() : 0;
    v.serverPicoseconds = v.hasServerPicoseconds ? UInt16() : 0;
    Leave();
}

DiagnosticInfo Decoder::DiagnosticInfo() {
    ua::DiagnosticInfo d;
    if (!Enter())
        return d;
    const uint8_t mask = Byte();
    d.hasSymbolicId = mask & 0x01;
    d.hasNamespaceUri = mask & 0x02;
    d.hasLocalizedText = mask & 0x04;
    d.hasLocale = mask & 0x08;
    d.hasAdditionalInfo = mask & 0x10;
    d.hasInnerStatusCode = mask & 0x20;
    if (d.hasSymbolicId)
        d.symbolicId = Int32();
    if (d.hasNamespaceUri)
        d.namespaceUri = Int32();
    if (d.hasLocale)
        d.locale = Int32();
    if (d.hasLocalizedText)
        d.localizedText = Int32();
    if (d.hasAdditionalInfo)
        d.additionalInfo = String();
    if (d.hasInnerStatusCode)
        d.innerStatusCode = UInt32();
    // The m_ok test keeps a failed read from descending further into the chain.
    if ((mask & 0x40) && m_ok)
        d.inner = std::make_shared<ua::DiagnosticInfo>(DiagnosticInfo());
    Leave();
    if (!m_ok)
        return ua::DiagnosticInfo{};
    return d;
}

std::vector<QByteArray> Decoder::StringArray() {
    std::vector<QByteArray> out;
    // Each string takes at least its four length bytes, which bounds the reservation.
    const uint32_t n = Count(4);
    out.reserve(n);
    for (uint32_t i = 0; i < n && m_ok; ++i)
        out.push_back(String());
    return out;
}

std::vector<uint32_t> Decoder::UInt32Array() {
    std::vector<uint32_t> out;
    const uint32_t n = Count(4);
    out.reserve(n);
    for (uint32_t i = 0; i < n && m_ok; ++i)
        out.push_back(UInt32());
    return out;
}

std::vector<DiagnosticInfo> Decoder::DiagnosticInfoArray() {
    std::vector<ua::DiagnosticInfo> out;
    // A diagnostic info can be a lone mask byte of 0, so one byte is the minimum. As in the other
    // array readers, a failure ends the loop early and the vector comes back shorter or with a
    // default last element.
    const uint32_t n = Count(1);
    out.reserve(n);
    for (uint32_t i = 0; i < n && m_ok; ++i)
        out.push_back(DiagnosticInfo());
    return out;
}

} // namespace ua
