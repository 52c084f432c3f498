#pragma once

#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>

#include <cstring>
#include <variant>
#include <vector>

// The binary encoding of the built-in types. The decoder checks every length and count that
// the peer sends against the bytes that remain before it allocates anything, and limits the
// nesting of Variants, DataValues, ExtensionObjects and DiagnosticInfos; the first fault
// stops it (Ok() false) and everything read afterwards is empty.
namespace ua {

inline constexpr int kMaxNestingDepth = 100;

class Encoder {
public:
    QByteArray& Bytes() { return m_out; }
    const QByteArray& Bytes() const { return m_out; }

    void Boolean(bool v) { Byte(v ? 1 : 0); }
    void Byte(uint8_t v) { m_out.append(char(v)); }
    void UInt16(uint16_t v) { Raw(&v, 2); }
    void Int16(int16_t v) { Raw(&v, 2); }
    void UInt32(uint32_t v) { Raw(&v, 4); }
    void Int32(int32_t v) { Raw(&v, 4); }
    void UInt64(uint64_t v) { Raw(&v, 8); }
    void Int64(int64_t v) { Raw(&v, 8); }
    void Float(float v) { Raw(&v, 4); }
    void Double(double v) { Raw(&v, 8); }
    void String(const QByteArray& v); // also ByteString and XmlElement
    void Guid(const ua::Guid& v);
    void NodeId(const ua::NodeId& v);
    void ExpandedNodeId(const ua::ExpandedNodeId& v);
    void QualifiedName(const ua::QualifiedName& v);
    void LocalizedText(const ua::LocalizedText& v);
    void ExtensionObject(const ua::ExtensionObject& v);
    void Variant(const ua::Variant& v);
    void DataValue(const ua::DataValue& v);
    void DiagnosticInfo(const ua::DiagnosticInfo& v);
    void StringArray(const std::vector<QByteArray>& v);
    // An array count with -1 for null.
    void Count(int32_t n) { Int32(n); }

    // A structure of a known type as an ExtensionObject with a binary body.
    void Extension(uint32_t encodingId, const QByteArray& body);

private:
    void Raw(const void* p, size_t n) { m_out.append(static_cast<const char*>(p), qsizetype(n)); }
    void ScalarOf(Type type, const Scalar& s);
    QByteArray m_out;
};

class Decoder {
public:
    Decoder(const char* data, size_t size) : m_p(data), m_end(data + size) {}
    explicit Decoder(const QByteArray& bytes) : Decoder(bytes.constData(), size_t(bytes.size())) {}

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return size_t(m_end - m_p); }
    const char* Position() const { return m_p; }
    // Marks the message as not decodable.
    void Fail() {
        m_ok = false;
        m_p = m_end;
    }

    bool Boolean() { return Byte() != 0; }
    uint8_t Byte() { return Fixed<uint8_t>(); }
    int8_t SByte() { return Fixed<int8_t>(); }
    uint16_t UInt16() { return Fixed<uint16_t>(); }
    int16_t Int16() { return Fixed<int16_t>(); }
    uint32_t UInt32() { return Fixed<uint32_t>(); }
    int32_t Int32() { return Fixed<int32_t>(); }
    uint64_t UInt64() { return Fixed<uint64_t>(); }
    int64_t Int64() { return Fixed<int64_t>(); }
    float Float() { return Fixed<float>(); }
    double Double() { return Fixed<double>(); }
    QByteArray String();
    ua::Guid Guid();
    ua::NodeId NodeId();
    ua::ExpandedNodeId ExpandedNodeId();
    ua::QualifiedName QualifiedName();
    ua::LocalizedText LocalizedText();
    ua::ExtensionObject ExtensionObject();
    ua::Variant Variant();
    ua::DataValue DataValue();
    ua::DiagnosticInfo DiagnosticInfo();
    // In place, reusing what the target holds (a fault leaves it unspecified, Ok() false).
    void ReadVariant(ua::Variant& v);
    void ReadDataValue(ua::DataValue& v) {
        // The common case of a read: a value only, a Double scalar, over a target that held one.
        if (Remaining() >= 10 && IsPlainDouble(m_p, v)) {
            SetPlainDouble(v, m_p);
            m_p += 10;
            return;
        }
        ReadDataValueFull(v);
    }
    // A Read's results: the count, then each DataValue in place over out's elements, which
    // is resized to the count (a fault leaves it unspecified, Ok() false).
    void ReadDataValueArray(std::vector<ua::DataValue>& out);
    std::vector<QByteArray> StringArray();
    std::vector<uint32_t> UInt32Array();
    std::vector<ua::DiagnosticInfo> DiagnosticInfoArray();

    // An array count: -1 (null) reads as 0; a count that cannot fit in the bytes that remain,
    // at minElementSize bytes an element, fails the message.
    uint32_t Count(size_t minElementSize = 1);
    // Skips n bytes.
    void Skip(size_t n);

private:
    template <typename T> T Fixed() {
        T v{};
        if (Remaining() < sizeof(T)) {
            Fail();
            return v;
        }
        std::memcpy(&v, m_p, sizeof(T));
        m_p += sizeof(T);
        return v;
    }
    bool Enter() {
        if (++m_depth > kMaxNestingDepth) {
            Fail();
            return false;
        }
        return true;
    }
    void Leave() { --m_depth; }
    // A value-only DataValue of a Double scalar at p, over a target without elements.
    static bool IsPlainDouble(const char* p, const ua::DataValue& v) {
        return p[0] == 0x01 && p[1] == char(Type::Double) && v.value.values.empty() &&
               v.value.dimensions.empty();
    }
    static void SetPlainDouble(ua::DataValue& v, const char* p) {
        v.hasValue = true;
        v.hasStatus = v.hasSourceTimestamp = v.hasServerTimestamp = false;
        v.hasSourcePicoseconds = v.hasServerPicoseconds = false;
        v.status = status::Good;
        v.sourceTimestamp = v.serverTimestamp = 0;
        v.sourcePicoseconds = v.serverPicoseconds = 0;
        v.value.type = Type::Double;
        v.value.isArray = false;
        double d;
        std::memcpy(&d, p + 2, 8);
        if (double* held = std::get_if<double>(&v.value.number))
            *held = d;
        else
            v.value.number = d;
    }
    Scalar ScalarOf(Type type);
    Number NumberOf(Type type);
    void ReadDataValueFull(ua::DataValue& v);

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
    int m_depth = 0;
};

} // namespace ua
