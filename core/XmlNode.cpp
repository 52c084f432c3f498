#include "core/XmlNode.h"

#include "core/CLocaleNumbers.h"
#include "core/CompressedBlock.h"
#include "core/JsonUtils.h"
#include "core/ParallelFor.h"
#include "core/XmlItemVect.h"
#include "platform/Utf16Le.h"

#include <QHash>
#include <QMutexLocker>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Below this many characters of item content a node is read in the calling thread:
// handing small items to other threads costs more than reading them.
constexpr qsizetype kParallelMinChars = 32 * 1024;
// Items are handed to the pool in runs of about this many characters (each item counted
// at least kItemChars), so that a node of many small items does not pay a hand-off each.
constexpr qsizetype kRunChars = 8 * 1024;
constexpr qsizetype kItemChars = 16;
// Node contents nest by recursion: a crafted text of a few dozen kilobytes would otherwise
// overflow the stack. No stored parameter object comes near this depth.
constexpr int kMaxNodeDepth = 256;
thread_local int t_nodeDepth = 0;

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
constexpr QStringView kEscLt = u"&$&lt##";
constexpr QStringView kEscGt = u"&$&gt##";

// True when "<name>", or with `closing` "</name>", starts at text[p] (a "<").
bool TagAt(QStringView text, qsizetype p, QStringView name, bool closing) {
    qsizetype q = p + 1;
    if (closing) {
        if (q >= text.size() || text[q] != u'/')
            return false;
        ++q;
    }
    const qsizetype end = q + name.size();
    return end < text.size() && text[end] == u'>' && text.mid(q, name.size()) == name;
}

// Position of the first such tag at or after `from`, or -1. Tags are found by their "<",
// which is rare in stored texts (text values escape it).
qsizetype FindTag(QStringView text, qsizetype from, QStringView name, bool closing) {
    for (;;) {
        const qsizetype p = text.indexOf(u'<', from);
        if (p < 0 || TagAt(text, p, name, closing))
            return p;
        from = p + 1;
    }
}

qsizetype FindLastTag(QStringView text, QStringView name, bool closing) {
    for (qsizetype from = text.size() - 1; from >= 0;) {
        const qsizetype p = text.lastIndexOf(u'<', from);
        if (p < 0 || TagAt(text, p, name, closing))
            return p;
        from = p - 1;
    }
    return -1;
}

// An LF right after a closing tag is one the writer put between elements; any other LF belongs
// to an element's text.
bool IsElementBreak(QStringView text, qsizetype lf) {
    if (lf == 0 || text[lf - 1] != u'>')
        return false;
    const qsizetype open = text.lastIndexOf(u'<', lf - 1);
    return open >= 0 && open + 1 < lf && text[open + 1] == u'/';
}

// Drops the LFs between elements, copying the text once when it holds any; the LFs of element
// texts stay for their readers.
void RemoveLineFeeds(QString& text) {
    qsizetype i = text.indexOf(u'\n');
    if (i < 0)
        return;
    const qsizetype n = text.size();
    const QStringView src(text);
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype w = 0;
    qsizetype from = 0;
    for (; i >= 0; i = src.indexOf(u'\n', from)) {
        const qsizetype keep = IsElementBreak(src, i) ? i : i + 1;
        std::memcpy(d + w, src.utf16() + from, size_t(keep - from) * 2);
        w += keep - from;
        from = i + 1;
    }
    std::memcpy(d + w, src.utf16() + from, size_t(n - from) * 2);
    w += n - from;
    out.truncate(w);
    text = std::move(out);
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// One byte from the hexadecimal digits at text[pos], at most two of them; 0 without any.
uint8_t ReadHexPair(QStringView text, qsizetype pos) {
    unsigned value = 0;
    for (qsizetype i = pos; i < pos + 2 && i < text.size(); ++i) {
        const int h = HexValue(text[i].unicode());
        if (h < 0)
            break;
        value = value * 16 + unsigned(h);
    }
    return uint8_t(value);
}

// The node writer's output: characters go straight into the string's storage, which grows
// only when full; the string takes its final length when the writer is done with it.
class TextOut {
public:
    explicit TextOut(QString& s) : m_s(s), m_n(s.size()), m_cap(s.size()) {}
    ~TextOut() { Flush(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    void Put(char16_t c) {
        if (m_n == m_cap)
            Grow(1);
        m_d[m_n++] = c;
    }
    void Put(QStringView v) { Put(v.utf16(), v.size()); }
    void Put(const char16_t* p, qsizetype k) {
        if (k <= 0)
            return;
        if (m_cap - m_n < k)
            Grow(k);
        std::memcpy(m_d + m_n, p, size_t(k) * sizeof(char16_t));
        m_n += k;
    }
    // "<name>", or with `closing` "</name>" and a line feed, with one test of the room.
    void PutTag(QStringView name, bool closing) {
        const qsizetype k = name.size();
        const qsizetype n = k + (closing ? 4 : 2);
        if (m_cap - m_n < n)
            Grow(n);
        char16_t* d = m_d + m_n;
        *d++ = u'<';
        if (closing)
            *d++ = u'/';
        if (k > 0)
            std::memcpy(d, name.utf16(), size_t(k) * sizeof(char16_t));
        d += k;
        *d++ = u'>';
        if (closing)
            *d = u'\n';
        m_n += n;
    }
    // The string as written so far, for a writer that appends to it itself; Resume afterwards.
    QString& Flush() {
        if (m_s.size() != m_n)
            m_s.resize(m_n);
        m_cap = m_n;
        return m_s;
    }
    void Resume() {
        m_n = m_s.size();
        m_cap = m_n;
    }

private:
    void Grow(qsizetype k) {
        const qsizetype need = m_n + k;
        const qsizetype room = m_s.capacity();
        m_s.resize(need <= room ? room : std::max(need, 2 * room));
        m_d = reinterpret_cast<char16_t*>(m_s.data());
        m_cap = m_s.size();
    }

    QString& m_s;
    char16_t* m_d = nullptr;
    qsizetype m_n;
    qsizetype m_cap;
};

// The same calls appending to a plain string, for the single-value writers.
struct StringOut {
    QString& s;
    void Put(char16_t c) { s.append(QChar(c)); }
    void Put(QStringView v) { s.append(v); }
    void Put(const char16_t* p, qsizetype k) { s.append(QStringView(p, k)); }
};

// The two digits of every byte value, high digit first.
struct HexPairs {
    char16_t digits[256][2];
    constexpr HexPairs() : digits() {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = kHexDigits[b >> 4];
            digits[b][1] = kHexDigits[b & 15];
        }
    }
};
constexpr HexPairs kHexPairs;

template <class Out> void AppendHexBytes(Out&& out, const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    QVarLengthArray<char16_t, 64> buf(qsizetype(n * 2));
    for (size_t i = 0; i < n; ++i)
        std::memcpy(buf.data() + 2 * i, kHexPairs.digits[bytes[i]], sizeof kHexPairs.digits[0]);
    out.Put(buf.constData(), buf.size());
}

// Decimal digits of a value, optionally zero-padded to `width`.
template <class Out> void AppendDecimal(Out&& out, int64_t value, int width = 0) {
    char16_t buf[24];
    char16_t* end = buf + 24;
    char16_t* p = end;
    uint64_t u = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    const int sign = value < 0 ? 1 : 0;
    while (end - p + sign < width)
        *--p = u'0';
    if (sign)
        *--p = u'-';
    out.Put(p, end - p);
}

template <class Out> void AppendEscaped(Out&& out, const QString& s) {
    const qsizetype n = s.size();
    const char16_t* d = reinterpret_cast<const char16_t*>(s.utf16());
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'<' || c == u'>') {
            out.Put(d + from, i - from);
            out.Put(c == u'<' ? kEscLt : kEscGt);
            from = i + 1;
        }
    }
    out.Put(d + from, n - from);
}

void AppendItemValue(TextOut& out, const XmlItem& item) {
    const XmlWriterFn w = item.writer;
    const void* m = item.member;
    if (w == &XmlIntToText)
        AppendDecimal(out, *static_cast<const int32_t*>(m));
    else if (w == &XmlDoubleToText) {
        const double v = *static_cast<const double*>(m);
        if (v == DBL_MAX)
            out.Put(u"MAX");
        else {
            out.Put(u"DX");
            AppendHexBytes(out, m, 8);
        }
    } else if (w == &XmlStringToText)
        AppendEscaped(out, *static_cast<const QString*>(m));
    else if (w == &XmlNodeToText) {
        if (const XML_Node* child = *static_cast<const XML_Node* const*>(m)) {
            AppendNodeText(out.Flush(), *child);
            out.Resume();
        }
    } else if (w == &XmlItemVectToText) {
        AppendItemVectText(out.Flush(), *static_cast<const XML_ItemVectBase*>(m));
        out.Resume();
    } else if (w == &XmlInt64ToText)
        AppendDecimal(out, *static_cast<const int64_t*>(m));
    else
        out.Put(QStringView(w(m, item.size)));
}

} // namespace

// ---- XML_Node ----

XML_Node::XML_Node(const QString& name) : m_name(name) {}

XML_Node::~XML_Node() {
    // The derived members are already gone as objects, but an owned child's pointer is a
    // plain value still held in the object's storage.
    for (const XmlItem& item : m_items) {
        if (item.owned)
            delete *static_cast<XML_Node**>(item.member);
    }
}

void XML_Node::AddItem(const QString& name, void* member, uint32_t size, XmlWriterFn writer,
                       XmlReaderFn reader, bool owned) {
    // Most nodes declare a handful of items: one allocation instead of growing step by step.
    if (m_items.empty())
        m_items.reserve(8);
    m_items.push_back(XmlItem{name, member, size, uint8_t(owned ? 1 : 0), writer, reader});
}

QString XML_Node::ToText() const {
    QString out;
    // Room for a usual node: the text is appended item by item.
    out.reserve(512);
    AppendNodeText(out, *this);
    // A text that is kept holds no more than it needs.
    if (out.capacity() - out.size() > 256)
        out.squeeze();
    return out;
}

void XML_Node::FromText(QString text) {
    QMutexLocker lock(&m_cs);
    XML_Node* self = this;
    XmlParseNode(text, &self, 0);
    OnAfterRead();
}

void XML_Node::FromElementContent(QStringView content) {
    QMutexLocker lock(&m_cs);
    if (content.contains(u'\n')) {
        QString copy = content.toString();
        RemoveLineFeeds(copy);
        ReadContent(copy);
    } else {
        ReadContent(content);
    }
    OnAfterRead();
}

void XML_Node::CopyTo(XML_Node* target) const {
    if (target)
        target->FromText(ToText());
}

bool XML_Node::ToCompressedBlock(uint8_t*& buffer, uint32_t& size) const {
    QMutexLocker lock(&m_cs);
    buffer = nullptr;
    size = 0;
    const QString text = ToText();
    const uint64_t bytes = uint64_t(text.size()) * 2;
    const uint32_t bound = CompressBlockBound(bytes);
    // A text over the block limit has no block: refused rather than handed back unfilled.
    if (bound == 0)
        return false;
    auto* out = static_cast<uint8_t*>(std::malloc(bound));
    if (!out)
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const void* utf16le = text.utf16();
#else
    QByteArray swapped(qsizetype(bytes), Qt::Uninitialized);
    qToLittleEndian<uint16_t>(text.utf16(), text.size(), swapped.data());
    const void* utf16le = swapped.constData();
#endif
    uint32_t blockSize = bound;
    if (!CompressBlock(utf16le, bytes, out, blockSize)) {
        std::free(out);
        return false;
    }
    buffer = out;
    size = blockSize;
    return true;
}

void XML_Node::FromCompressedBlock(const uint8_t* block, uint64_t blockSize) {
    QMutexLocker lock(&m_cs);
    uint32_t stored = 0;
    if (!GetBlockUncompressedSize(block, blockSize, stored) || stored > kBlockMaxInput)
        return;
    // Room for the text plus a terminating zero character, counted in 64 bits.
    const uint64_t room = uint64_t(stored) + 2;
    auto* data = static_cast<uint8_t*>(std::calloc(size_t(room), 1));
    if (!data)
        return;
    uint32_t produced = stored;
    const bool decoded = UncompressBlock(block, blockSize, data, produced);
    QString text;
    if (decoded) {
        // UTF-16LE up to the first zero character.
        const auto* units = reinterpret_cast<const char16_t*>(data);
        const qsizetype maxUnits = qsizetype(produced / 2);
        qsizetype n = 0;
        while (n < maxUnits && units[n] != 0)
            ++n;
        text = platform::FromUtf16Le(reinterpret_cast<const char*>(data), n * 2);
    }
    std::free(data);
    if (decoded)
        FromText(std::move(text));
}

namespace {

// The first element of each name, found in one pass over the elements: an open-addressed
// table of element indexes. Names are hashed with the process's QHash seed, so names
// crafted to collide cannot make a text of many elements slow to read.
class ElementIndex {
public:
    explicit ElementIndex(const std::vector<XmlElement>& pairs) : m_pairs(pairs) {
        const size_t n = pairs.size();
        size_t capacity = 16;
        while (capacity < 2 * n)
            capacity <<= 1;
        m_mask = capacity - 1;
        m_slots.resize(qsizetype(capacity));
        std::fill(m_slots.begin(), m_slots.end(), kEmpty);
        m_first.resize(qsizetype(n));
        m_seed = size_t(QHashSeed::globalSeed());
        for (size_t j = 0; j < n; ++j) {
            uint32_t& slot = SlotOf(pairs[j].name);
            if (slot == kEmpty)
                slot = uint32_t(j);
            m_first[qsizetype(j)] = slot;
        }
    }
    // Index of the first element of the name of element j.
    size_t FirstLike(size_t j) const { return m_first[qsizetype(j)]; }
    // Index of the first element of `name`; false when there is none.
    bool Find(QStringView name, size_t& index) {
        const uint32_t slot = SlotOf(name);
        index = slot;
        return slot != kEmpty;
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    // The slot holding the first element of `name`, or the empty slot where it would go.
    uint32_t& SlotOf(QStringView name) {
        for (size_t s = qHash(name, m_seed) & m_mask;; s = (s + 1) & m_mask) {
            uint32_t& slot = m_slots[qsizetype(s)];
            if (slot == kEmpty || m_pairs[slot].name == name)
                return slot;
        }
    }

    const std::vector<XmlElement>& m_pairs;
    QVarLengthArray<uint32_t, 128> m_slots;
    QVarLengthArray<uint32_t, 64> m_first;
    size_t m_mask = 0;
    size_t m_seed = 0;
};

} // namespace

void XML_Node::ReadContent(QStringView content) {
    if (m_items.empty() || t_nodeDepth >= kMaxNodeDepth)
        return; // nested too deep: the node keeps its defaults
    struct DepthScope {
        DepthScope() { ++t_nodeDepth; }
        ~DepthScope() { --t_nodeDepth; }
    } depth;
    std::vector<XmlElement> pairs;
    pairs.reserve(m_items.size());
    QStringView rest;
    XmlSplitElements(content, pairs, rest); // on failure the pairs found so far are used

    struct Job {
        const XmlItem* item;
        QStringView text;
    };
    QVarLengthArray<Job, 64> jobs;
    qsizetype total = 0;

    // Each item takes the first element of its name. Texts we wrote list the elements in
    // item order, so element i is tried first: the index already knows its name's first.
    ElementIndex index(pairs);
    const size_t nPairs = pairs.size();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const XmlItem& item = m_items[i];
        if (!item.reader)
            continue;
        size_t found = 0;
        if (i < nPairs && pairs[i].name == item.name)
            found = index.FirstLike(i);
        else if (!index.Find(item.name, found))
            continue;
        jobs.append(Job{&item, pairs[found].content});
        total += pairs[found].content.size();
    }

    const auto run = [&jobs](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            jobs[k].item->reader(jobs[k].text, jobs[k].item->member, jobs[k].item->size);
    };
    if (jobs.size() >= 2 && total >= kParallelMinChars) {
        QVarLengthArray<qsizetype, 64> starts{0};
        qsizetype chars = 0;
        for (qsizetype k = 0; k + 1 < jobs.size(); ++k) {
            chars += std::max(kItemChars, jobs[k].text.size());
            if (chars >= kRunChars) {
                starts.append(k + 1);
                chars = 0;
            }
        }
        starts.append(jobs.size());
        // Readers touch only their own members; the node's lock stays with the caller.
        ParallelFor(starts.size() - 1, [&](qsizetype r) { run(starts[r], starts[r + 1]); });
    } else {
        run(0, jobs.size());
    }
}

void AppendNodeText(QString& out, const XML_Node& node) {
    TextOut w(out);
    w.PutTag(node.m_name, false);
    for (const XmlItem& item : node.m_items) {
        w.PutTag(item.name, false);
        AppendItemValue(w, item);
        w.PutTag(item.name, true);
    }
    w.PutTag(node.m_name, true);
}

// ---- child nodes ----

QString XmlNodeToText(const void* member, uint32_t /*size*/) {
    QString out;
    if (const XML_Node* node = *static_cast<const XML_Node* const*>(member))
        AppendNodeText(out, *node);
    return out;
}

namespace {

// Content between the first "<name>" and the last "</name>": false when either is missing.
bool FindNodeContent(QStringView text, QStringView name, qsizetype& from, qsizetype& to) {
    const qsizetype openPos = FindTag(text, 0, name, false);
    if (openPos < 0)
        return false;
    const qsizetype closePos = FindLastTag(text, name, true);
    if (closePos < 0)
        return false;
    from = openPos + name.size() + 2;
    to = std::max(from, closePos);
    return true;
}

} // namespace

void XmlParseNode(QString& text, void* member, uint32_t /*size*/) {
    XML_Node* node = *static_cast<XML_Node**>(member);
    if (!node)
        return;
    RemoveLineFeeds(text);
    qsizetype from = 0, to = 0;
    if (!FindNodeContent(text, node->m_name, from, to))
        return;
    text.truncate(to);
    text.remove(0, from);
    node->ReadContent(text);
}

void XmlParseNode(QStringView text, void* member, uint32_t size) {
    XML_Node* node = *static_cast<XML_Node**>(member);
    if (!node)
        return;
    if (text.contains(u'\n')) {
        QString copy = text.toString();
        XmlParseNode(copy, member, size);
        return;
    }
    qsizetype from = 0, to = 0;
    if (FindNodeContent(text, node->m_name, from, to))
        node->ReadContent(text.mid(from, to - from));
}

bool XmlSplitElements(QStringView text, std::vector<XmlElement>& pairs, QStringView& rest) {
    rest = QStringView();
    const qsizetype n = text.size();
    if (n == 0)
        return true;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', pos);
        if (lt < 0) {
            rest = text.mid(pos);
            return true;
        }
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0)
            return true; // the unterminated remainder is dropped
        const QStringView name = text.mid(lt + 1, gt - lt - 1);
        if (name.isEmpty())
            return false;

        // Whichever of "<name>" and "</name>" comes next from the scan position decides:
        // both begin with "<" and never at the same place, so walking the "<"s finds it.
        const qsizetype contentStart = gt + 1;
        qsizetype scan = contentStart;
        qsizetype depth = 1;
        qsizetype closePos = -1;
        for (;;) {
            const qsizetype p = text.indexOf(u'<', scan);
            if (p < 0)
                return false; // no closing tag left (or the scan reached the end)
            if (TagAt(text, p, name, true)) {
                if (--depth == 0) {
                    closePos = p;
                    break;
                }
                scan = p + name.size() + 3;
            } else if (TagAt(text, p, name, false)) {
                ++depth;
                scan = p + name.size() + 2;
            } else {
                scan = p + 1;
            }
        }
        const qsizetype closeEnd = closePos + name.size() + 3;
        pairs.push_back(XmlElement{name, text.mid(contentStart, closePos - contentStart)});
        pos = closeEnd;
        if (pos == n)
            return true;
    }
}

// ---- scalar kinds ----

QString XmlIntToText(const void* member, uint32_t /*size*/) {
    QString out;
    AppendDecimal(StringOut{out}, *static_cast<const int32_t*>(member));
    return out;
}

void XmlTextToInt(QStringView text, void* member, uint32_t /*size*/) {
    *static_cast<int32_t*>(member) = CLocaleStrtol32(text);
}

QString XmlInt64ToText(const void* member, uint32_t /*size*/) {
    QString out;
    AppendDecimal(StringOut{out}, *static_cast<const int64_t*>(member));
    return out;
}

void XmlTextToInt64(QStringView text, void* member, uint32_t /*size*/) {
    *static_cast<int64_t*>(member) = CLocaleAtoi64(text);
}

QString XmlDoubleToText(const void* member, uint32_t /*size*/) {
    if (*static_cast<const double*>(member) == DBL_MAX)
        return QStringLiteral("MAX");
    QString out = QStringLiteral("DX");
    AppendHexBytes(StringOut{out}, member, 8);
    return out;
}

void XmlTextToDouble(QStringView text, void* member, uint32_t /*size*/) {
    if (text == u"MAX") {
        *static_cast<double*>(member) = DBL_MAX;
    } else if (text.startsWith(u"DX")) {
        auto* bytes = static_cast<uint8_t*>(member);
        const qsizetype pairs = std::min<qsizetype>(8, (text.size() - 2) / 2);
        for (qsizetype i = 0; i < pairs; ++i)
            bytes[i] = ReadHexPair(text, 2 + 2 * i);
    } else {
        *static_cast<double*>(member) = CLocaleAtof(text);
    }
}

QString XmlFloatToText(const void* member, uint32_t /*size*/) {
    if (*static_cast<const float*>(member) == FLT_MAX)
        return QStringLiteral("MAX");
    QString out;
    AppendHexBytes(StringOut{out}, member, 4);
    return out;
}

void XmlTextToFloat(QStringView text, void* member, uint32_t /*size*/) {
    if (text == u"MAX") {
        *static_cast<float*>(member) = FLT_MAX;
        return;
    }
    auto* bytes = static_cast<uint8_t*>(member);
    const qsizetype pairs = std::min<qsizetype>(4, text.size() / 2);
    for (qsizetype i = 0; i < pairs; ++i)
        bytes[i] = ReadHexPair(text, 2 * i);
}

QString XmlBinaryToText(const void* member, uint32_t size) {
    QString out;
    out.reserve(9 + 2 * qsizetype(size));
    AppendDecimal(StringOut{out}, size, 9);
    AppendHexBytes(StringOut{out}, member, size);
    return out;
}

void XmlTextToBinary(QStringView text, void* member, uint32_t size) {
    if (text.size() < 9)
        throw XmlException("Bin Size ERR");
    auto* bytes = static_cast<uint8_t*>(member);
    std::memset(bytes, 0, size);
    const int32_t count = CLocaleStrtol32(text.first(9));
    // A lone last digit is read as a byte of its own.
    for (int64_t i = 0, pos = 9; pos < text.size() && i < count && i < int64_t(size); ++i, pos += 2)
        bytes[i] = ReadHexPair(text, pos);
}

QString XmlStringToText(const void* member, uint32_t /*size*/) {
    const QString& s = *static_cast<const QString*>(member);
    if (!s.contains(u'<') && !s.contains(u'>'))
        return s;
    QString out;
    out.reserve(s.size() + 16);
    AppendEscaped(StringOut{out}, s);
    return out;
}

void XmlTextToStringKeepingLineFeeds(QStringView text, void* member, uint32_t /*size*/) {
    QString& s = *static_cast<QString*>(member);
    s = text.toString();
    if (!text.contains(u'&'))
        return;
    s.replace(QLatin1String("&$&lt##"), QLatin1String("<"));
    s.replace(QLatin1String("&$&gt##"), QLatin1String(">"));
}

void XmlTextToString(QStringView text, void* member, uint32_t size) {
    XmlTextToStringKeepingLineFeeds(text, member, size);
    static_cast<QString*>(member)->remove(u'\n');
}

QString XmlJsonToText(const void* member, uint32_t /*size*/) {
    return JsonValueToStyledText(*static_cast<const Json::Value*>(member));
}

void XmlTextToJson(QStringView text, void* member, uint32_t /*size*/) {
    auto* value = static_cast<Json::Value*>(member);
    *value = Json::Value();
    if (!text.isEmpty())
        JsonParseText(text.toString(), value);
}
