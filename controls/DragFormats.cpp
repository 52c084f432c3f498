/*
 * Turns drag payloads into bytes and back, and stores or fetches those bytes under a private
 * format, which has to be registered first. Encoders write their fields in a fixed order through
 * Writer; decoders read the same order through Reader into a local value and hand it out only when
 * the length fits exactly, so a failed decode leaves the caller's payload as it was.
 */
#include "controls/DragFormats.h"

#include "core/gui/ClipboardUtils.h"

#include <QString>

#include <bit>
#include <type_traits>

void RegisterDragFormats() {
    for (const char* name : kDragFormatNames)
        RegisterPrivateClipboardFormat(QString::fromLatin1(name));
}

namespace {

// Floating-point values keep their bit pattern; the bit_cast needs an 8-byte type, so double
// compiles and a 4-byte float does not. Integers are zero-extended: int32_t -2 becomes 0xFFFFFFFE.
template <class T> uint64_t ToBits(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<uint64_t>(value);
    else
        return uint64_t(std::make_unsigned_t<T>(value));
}
template <class T> T FromBits(uint64_t bits) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(bits);
    else
        return T(std::make_unsigned_t<T>(bits));
}

class Writer {
public:
    // Lowest byte first whatever the host's byte order: int32_t 258 is stored as 02 01 00 00.
    template <class T> void Put(T value) {
        const uint64_t bits = ToBits(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            m_bytes.append(char(uint8_t(bits >> (8 * i))));
    }
    QByteArray Take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Keeps a reference, so the byte array must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    qsizetype Left() const { return m_bytes.size() - m_pos; }
    // Too few bytes leave value and position unchanged. The width comes from the variable's type,
    // which must match the width the encoder gave to Put.
    template <class T> bool Get(T& value) {
        if (Left() < qsizetype(sizeof(T)))
            return false;
        uint64_t bits = 0;
        // Through uint8_t because char may be signed: byte FE would otherwise widen with its high
        // bits set and spoil the bytes above it.
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= uint64_t(uint8_t(m_bytes[m_pos + qsizetype(i)])) << (8 * i);
        m_pos += qsizetype(sizeof(T));
        value = FromBits<T>(bits);
        return true;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

QByteArray EncodeIdList(const IdListPayload& payload) {
    Writer w;
    w.Put<uint64_t>(payload.window);
    w.Put<uint64_t>(payload.ids.size());
    for (int32_t id : payload.ids)
        w.Put<int32_t>(id);
    return w.Take();
}

bool DecodeIdList(const QByteArray& bytes, IdListPayload& payload) {
    Reader r(bytes);
    IdListPayload out;
    uint64_t count = 0;
    // After the 16-byte header three ids leave 12 bytes, and 12 / 4 must equal the count. The
    // remainder test refuses 14 bytes, which would also divide to 3. Dividing instead of
    // multiplying keeps a huge count from wrapping, and the resize below is bounded by the bytes
    // present.
    if (!r.Get(out.window) || !r.Get(count) || uint64_t(r.Left()) % 4 != 0 || count != uint64_t(r.Left()) / 4)
        return false;
    out.ids.resize(size_t(count));
    for (int32_t& id : out.ids)
        r.Get(id);
    payload = std::move(out);
    return true;
}

} // namespace

QByteArray EncodeTreeLB(const TreeLBPayload& payload) {
    Writer w;
    w.Put<uint64_t>(payload.sourceTree);
    w.Put<int32_t>(int32_t(payload.items.size()));
    w.Put<int32_t>(payload.flags);
    for (const TreeDragItem& item : payload.items) {
        w.Put<uint8_t>(item.kind);
        w.Put<int32_t>(item.treeId);
    }
    return w.Take();
}

bool DecodeTreeLB(const QByteArray& bytes, TreeLBPayload& payload) {
    // One byte of kind and four of treeId, as EncodeTreeLB writes them; two items make 16 + 2 * 5
    // = 26 bytes.
    constexpr qsizetype kEntry = 5;
    Reader r(bytes);
    TreeLBPayload out;
    int32_t count = 0;
    if (!r.Get(out.sourceTree) || !r.Get(count) || !r.Get(out.flags) || count < 0 || r.Left() % kEntry != 0 ||
        qsizetype(count) != r.Left() / kEntry)
        return false;
    out.items.resize(size_t(count));
    for (TreeDragItem& item : out.items)
        r.Get(item.kind), r.Get(item.treeId);
    payload = std::move(out);
    return true;
}

QByteArray EncodeDataList(const DataListPayload& payload) {
    Writer w;
    w.Put<uint64_t>(payload.dataList);
    w.Put<int32_t>(payload.cellId);
    w.Put<double>(payload.time);
    return w.Take();
}

// Takes exactly 8 + 4 + 8 = 20 bytes; trailing bytes are refused.
bool DecodeDataList(const QByteArray& bytes, DataListPayload& payload) {
    Reader r(bytes);
    DataListPayload out;
    if (!r.Get(out.dataList) || !r.Get(out.cellId) || !r.Get(out.time) || r.Left() != 0)
        return false;
    payload = out;
    return true;
}

// This pair and the two below share the id-list layout. The bytes do not say which kind they are,
// so the format name has to tell them apart.
QByteArray EncodeInstrProj(const IdListPayload& payload) {
    return EncodeIdList(payload);
}
bool DecodeInstrProj(const QByteArray& bytes, IdListPayload& payload) {
    return DecodeIdList(bytes, payload);
}
QByteArray EncodeRoute(const IdListPayload& payload) {
    return EncodeIdList(payload);
}
bool DecodeRoute(const QByteArray& bytes, IdListPayload& payload) {
    return DecodeIdList(bytes, payload);
}
QByteArray EncodeRouteMachine(const IdListPayload& payload) {
    return EncodeIdList(payload);
}
bool DecodeRouteMachine(const QByteArray& bytes, IdListPayload& payload) {
    return DecodeIdList(bytes, payload);
}

QByteArray EncodeWindowPayload(uint64_t window) {
    Writer w;
    w.Put<uint64_t>(window);
    return w.Take();
}

bool DecodeWindowPayload(const QByteArray& bytes, uint64_t& window) {
    Reader r(bytes);
    uint64_t out = 0;
    if (!r.Get(out) || r.Left() != 0)
        return false;
    window = out;
    return true;
}

// Number 0 counts as not registered and skips the data access.
bool GetDragPayload(const QMimeData* data, const QString& format, QByteArray& payload) {
    const uint16_t number = GetPrivateClipboardFormat(format);
    return number != 0 && GetPrivateClipboardData(data, number, payload);
}

bool SetDragPayload(QMimeData& data, const QString& format, const QByteArray& payload) {
    const uint16_t number = GetPrivateClipboardFormat(format);
    return number != 0 && SetPrivateClipboardData(data, number, payload);
}
