/*
 * Converts between bytes in a numbered Windows code page and UTF-16 text. A call first resolves
 * pseudo numbers such as CP_ACP to a real page, then gets that page's description from InfoOf,
 * which probes iconv on first use and keeps the result. The kind found there picks the path:
 * hand-written UTF-8, lookup tables for single-byte pages, or a per-thread iconv descriptor for
 * the rest. Malformed or unmappable input is replaced and does not fail the call; false means the
 * page is unknown or its descriptor could not be opened.
 */
#include "platform/CodePage.h"

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <unordered_map>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "char16_t buffers are handed to iconv as UTF-16LE");

namespace platform {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
const char* const kUtf16Name = "UTF-16LE";

// Shared by all threads; 1252 holds until SetAnsiCodePage accepts another page.
std::atomic<uint32_t> g_ansiCodePage{1252};

// Unknown also covers a page whose name iconv does not open; MultiByte is any page where some byte
// does not give exactly one UTF-16 unit by itself, shift-state encodings included.
enum class Kind { Unknown, Utf8, SingleByte, MultiByte };

// What a code page is and, for a single-byte one, both of its tables. Built once per code
// page and never freed, so threads may keep pointers to it.
struct CodePageInfo {
    Kind kind = Kind::Unknown;
    QByteArray iconvName;
    // An undefined byte holds its own value here, so decoding by table has an answer for all 256
    // bytes and cannot fail.
    char16_t toWide[256] = {};
    std::unordered_map<char16_t, uint8_t> fromWide;
    bool asciiIdentity = false; // bytes 0..0x7F are the characters 0..0x7F
    // Already encoded in this page, so it can be copied straight into the output; it may be longer
    // than one byte in a multi-byte page.
    QByteArray defaultChar = "?";
};

// The iconv name of a Windows code page number, empty when there is none.
QByteArray IconvNameOf(uint32_t codePage) {
    struct Named {
        uint32_t codePage;
        const char* name;
    };
    static const Named kNames[] = {
        {874, "WINDOWS-874"},   {932, "WINDOWS-31J"},    {936, "WINDOWS-936"},
        {949, "CP949"},         {950, "CP950"},          {1361, "JOHAB"},
        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
        {20127, "ASCII"},       {20866, "KOI8-R"},       {21866, "KOI8-U"},
        {20932, "EUC-JP"},      {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
        {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},
        {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"},
        {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},       {51936, "EUC-CN"},
        {51949, "EUC-KR"},      {54936, "GB18030"},      {65000, "UTF-7"},
    };
    for (const Named& n : kNames) {
        if (n.codePage == codePage) {
            return n.name;
        }
    }
    // The UTF-16 and UTF-32 identifiers are not 8-bit code pages.
    if (codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001 || codePage > 0xFFFF) {
        return {};
    }
    // IBM and Windows pages (37, 437, 850, 1250 ... 1258) carry their number in iconv.
    return QByteArray("CP") + QByteArray::number(codePage).rightJustified(3, '0');
}

// Converts one byte alone; the number of UTF-16 units it gave, -1 for an undefined byte,
// -2 when the byte does not stand on its own (a lead byte or a shift state).
int DecodeOneByte(iconv_t cd, uint8_t byte, char16_t out[4]) {
    // Clears the state left by the byte tried before, so that each byte is judged alone.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = 4 * sizeof(char16_t);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        // EILSEQ means that the byte is invalid in itself; another error, such as EINVAL for a
        // lead byte waiting for its second, shows that the page needs more than one byte.
        return errno == EILSEQ ? -1 : -2;
    }
    // Some converters hold a character back in case a combining one follows; the flush brings it
    // out so that it is counted. A byte that only changes the shift state still gives 0 units.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return -2;
    }
    return static_cast<int>((4 * sizeof(char16_t) - outLeft) / sizeof(char16_t));
}

// Works out the kind by trying all 256 bytes through iconv. A result is returned even on failure,
// with the kind left Unknown, so callers check the kind and not the pointer.
std::unique_ptr<CodePageInfo> ProbeCodePage(uint32_t codePage) {
    auto info = std::make_unique<CodePageInfo>();
    if (codePage == CP_UTF8) {
        info->kind = Kind::Utf8;
        return info;
    }
    info->iconvName = IconvNameOf(codePage);
    if (info->iconvName.isEmpty()) {
        return info;
    }
    iconv_t cd = iconv_open(kUtf16Name, info->iconvName.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return info;
    }
    // A code page is single-byte when every byte alone gives one character or is undefined;
    // those are converted by table, which is fast and keeps undefined bytes as Windows does.
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        char16_t out[4];
        const int n = DecodeOneByte(cd, static_cast<uint8_t>(b), out);
        if (n == -1) {
            // For example, a byte 0x81 that the page leaves undefined decodes to U+0081, and the
            // reverse table built below takes U+0081 back to 0x81.
            info->toWide[b] = static_cast<char16_t>(b);
        } else if (n == 1) {
            info->toWide[b] = out[0];
        } else {
            singleByte = false;
        }
    }
    iconv_close(cd);
    if (!singleByte) {
        info->kind = Kind::MultiByte;
        // The page must convert in both directions: if the encoder does not open, the page counts
        // as Unknown although its decoder worked.
        iconv_t enc = iconv_open(info->iconvName.constData(), kUtf16Name);
        if (enc == reinterpret_cast<iconv_t>(-1)) {
            info->kind = Kind::Unknown;
            return info;
        }
        char16_t question = u'?';
        char* inPtr = reinterpret_cast<char*>(&question);
        size_t inLeft = sizeof(question);
        char buffer[16];
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        // The second call flushes, so the stored bytes include any return to the initial shift
        // state and can be placed between other characters. If either call fails, the plain "?"
        // stays.
        if (iconv(enc, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            iconv(enc, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1) && outPtr > buffer) {
            info->defaultChar = QByteArray(buffer, outPtr - buffer);
        }
        iconv_close(enc);
        return info;
    }
    info->kind = Kind::SingleByte;
    // Assumed until a byte below 0x80 turns out to map elsewhere. It lets EncodeSingleByte skip
    // the hash lookup for ASCII characters.
    info->asciiIdentity = true;
    for (int b = 255; b >= 0; --b) { // the lowest byte wins where two give the same character
        info->fromWide[info->toWide[b]] = static_cast<uint8_t>(b);
        if (b < 0x80 && info->toWide[b] != b) {
            info->asciiIdentity = false;
        }
    }
    // The question mark is looked up because its byte differs between pages: in the EBCDIC page 37
    // it is 0x6F, not 0x3F.
    const auto question = info->fromWide.find(u'?');
    if (question != info->fromWide.end()) {
        info->defaultChar = QByteArray(1, static_cast<char>(question->second));
    }
    return info;
}

// The description of a real (resolved) code page; probed on first use.
const CodePageInfo& InfoOf(uint32_t codePage) {
    thread_local std::unordered_map<uint32_t, const CodePageInfo*> t_cache;
    const auto cached = t_cache.find(codePage);
    if (cached != t_cache.end()) {
        return *cached->second;
    }
    static std::mutex s_mutex;
    // The map holds pointers, so a rehash does not move the descriptions; the thread caches and
    // the converter keys rely on these addresses staying the same.
    static std::unordered_map<uint32_t, std::unique_ptr<CodePageInfo>> s_infos;
    std::lock_guard<std::mutex> lock(s_mutex);
    auto& slot = s_infos[codePage];
    // Probing under the lock keeps two threads from building the same page twice. Unknown pages
    // are stored too, so a number that failed is not probed again.
    if (!slot) {
        slot = ProbeCodePage(codePage);
    }
    t_cache.emplace(codePage, slot.get());
    return *slot;
}

// iconv descriptors are not thread-safe: each thread keeps its own, one per direction.
class ThreadConverters {
public:
    ~ThreadConverters() {
        for (auto& entry : m_converters) {
            iconv_close(entry.second);
        }
    }
    // A descriptor reset to its initial state, or (iconv_t)-1.
    iconv_t Get(const CodePageInfo& info, bool toWide) {
        // The description's address identifies the page, which works because InfoOf gives one
        // description per number.
        const auto key = std::make_pair(&info, toWide);
        auto it = m_converters.find(key);
        if (it == m_converters.end()) {
            iconv_t cd = toWide ? iconv_open(kUtf16Name, info.iconvName.constData())
                                : iconv_open(info.iconvName.constData(), kUtf16Name);
            if (cd == reinterpret_cast<iconv_t>(-1)) {
                // A failed open is not stored, so the next call tries again.
                return cd;
            }
            it = m_converters.emplace(key, cd).first;
        }
        // The previous conversion may have stopped in the middle of a shift state, which would
        // garble the start of this one.
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }

private:
    struct KeyHash {
        size_t operator()(const std::pair<const CodePageInfo*, bool>& key) const {
            // The direction flips the lowest bit of the pointer's hash, keeping the two converters
            // of one page apart.
            return std::hash<const void*>()(key.first) ^ static_cast<size_t>(key.second);
        }
    };
    std::unordered_map<std::pair<const CodePageInfo*, bool>, iconv_t, KeyHash> m_converters;
};

iconv_t ThreadConverter(const CodePageInfo& info, bool toWide) {
    thread_local ThreadConverters t_converters;
    return t_converters.Get(info, toWide);
}

void DecodeUtf8(QByteArrayView bytes, QString& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    // One unit per byte is enough: a four-byte sequence gives two units, and an invalid byte gives
    // one replacement.
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = d;
    qsizetype i = 0;
    while (i < n) {
        const uint8_t b = s[i];
        if (b < 0x80) {
            *d++ = b;
            ++i;
            continue;
        }
        int length = 0;
        // The narrowed ranges below keep out overlong forms (after E0 and F0), surrogates (after
        // ED) and values above U+10FFFF (after F4).
        uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            *d++ = kReplacementChar;
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3 and the mask 0x0F,
        // giving 2, then 0x82, then 0x20AC.
        uint32_t cp = b & (0x7F >> length);
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            const uint8_t c = j < n ? s[j] : 0;
            if (j >= n || c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // An ill-formed sequence gives one replacement for its longest valid beginning.
        if (!complete) {
            *d++ = kReplacementChar;
        } else if (cp >= 0x10000) {
            *d++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *d++ = static_cast<char16_t>(cp);
        }
        // After a broken sequence, j stands on the byte that did not fit, which is then read
        // afresh: E2 82 41 gives one U+FFFD and then "A".
        i = j;
    }
    out.truncate(d - begin);
    text = std::move(out);
}

void EncodeUtf8(QStringView text, QByteArray& bytes) {
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    // Three bytes per unit is the most needed, since a surrogate pair takes four bytes for its two
    // units.
    QByteArray out(n * 3, Qt::Uninitialized);
    auto* d = reinterpret_cast<uint8_t*>(out.data());
    auto* const begin = d;
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp < 0x80) {
            *d++ = static_cast<uint8_t>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i consumes
                // the low surrogate.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                // A surrogate without its partner is written as U+FFFD, the bytes EF BF BD, so the
                // output stays valid UTF-8.
                cp = kReplacementChar;
            }
        }
        if (cp < 0x800) {
            *d++ = static_cast<uint8_t>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *d++ = static_cast<uint8_t>(0xE0 | (cp >> 12));
            *d++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *d++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
            *d++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            *d++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        }
        *d++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    out.truncate(d - begin);
    bytes = std::move(out);
}

// Gives one unit per byte. The cast to uint8_t matters where char is signed: 0xE9 would otherwise
// index at -23.
void DecodeSingleByte(const CodePageInfo& info, QByteArrayView bytes, QString& text) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (const char c : bytes) {
        *d++ = info.toWide[static_cast<uint8_t>(c)];
    }
    text = std::move(out);
}

void EncodeSingleByte(const CodePageInfo& info, QStringView text, QByteArray& bytes) {
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    QByteArray out;
    // The output is never longer than n, as each unit gives at most one byte.
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80 && info.asciiIdentity) {
            out.append(static_cast<char>(c));
            continue;
        }
        const auto it = info.fromWide.find(c);
        if (it != info.fromWide.end()) {
            out.append(static_cast<char>(it->second));
            continue;
        }
        // A surrogate pair is one character and gets one default character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;
        }
        out.append(info.defaultChar);
    }
    bytes = std::move(out);
}

// Runs iconv until the input is used up, then once more without input to flush what the converter
// holds back. The text is assigned at the end, so it stays untouched when the result is false.
bool DecodeMultiByte(const CodePageInfo& info, QByteArrayView bytes, QString& text) {
    iconv_t cd = ThreadConverter(info, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    QString out((bytes.size() + 4), Qt::Uninitialized);
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    qsizetype used = 0;
    bool flushing = false;
    for (;;) {
        char* outStart = reinterpret_cast<char*>(out.data() + used);
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(out.size() - used) * sizeof(char16_t);
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Saved at once, before later calls can change errno.
        const int error = errno;
        // Counted before the result is looked at, because iconv also writes output in calls that
        // end in an error.
        used += (outPtr - outStart) / static_cast<qsizetype>(sizeof(char16_t));
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = true;
            continue;
        }
        // The test for fewer than two free units also guarantees room for the single unit stored
        // below. Input already converted is not repeated, since iconv has moved inPtr forward.
        if (error == E2BIG || out.size() - used < 2) {
            out.resize(out.size() * 2 + 8);
            continue;
        }
        if (flushing) {
            break; // an unfinished shift sequence at the end gives nothing more
        }
        // An undefined or incomplete byte stands for the control character of its value.
        out[used++] = QChar(static_cast<char16_t>(static_cast<uint8_t>(*inPtr)));
        ++inPtr;
        --inLeft;
        // Conversion goes on from the initial state at the next byte. A lead byte at the very end
        // of the input is handled here as well: 0x81 becomes U+0081.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(used);
    text = std::move(out);
    return true;
}

// Follows the same convert-then-flush loop as DecodeMultiByte, but puts the page's default
// character where a character has no encoding.
bool EncodeMultiByte(const CodePageInfo& info, QStringView text, QByteArray& bytes) {
    iconv_t cd = ThreadConverter(info, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    const char16_t* const s = text.utf16();
    const qsizetype n = text.size();
    QByteArray out(n * 2 + 8, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(s));
    size_t inLeft = static_cast<size_t>(n) * sizeof(char16_t);
    qsizetype used = 0;
    bool flushing = false;
    for (;;) {
        char* outStart = out.data() + used;
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(out.size() - used);
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used += outPtr - outStart;
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = true;
            continue;
        }
        // Ensures space for the shift sequence and the default character, which are written below
        // without another check of the size.
        if (error == E2BIG || out.size() - used < info.defaultChar.size() + 8) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        if (flushing) {
            break;
        }
        // A character the code page lacks (or a lone surrogate) becomes the default character.
        const qsizetype at = (inPtr - reinterpret_cast<const char*>(s)) / 2;
        // Both halves of a surrogate pair are skipped together, so a character outside the page
        // gives one default character and not two.
        qsizetype units = 1;
        if (s[at] >= 0xD800 && s[at] <= 0xDBFF && at + 1 < n && s[at + 1] >= 0xDC00 && s[at + 1] <= 0xDFFF) {
            units = 2;
        }
        // Return to the initial shift state before the plain default character.
        char* shiftPtr = out.data() + used;
        size_t shiftLeft = static_cast<size_t>(out.size() - used);
        // In ISO-2022-JP, for instance, a "?" written while a two-byte set is active would be read
        // as half of another character.
        iconv(cd, nullptr, nullptr, &shiftPtr, &shiftLeft);
        used = shiftPtr - out.data();
        memcpy(out.data() + used, info.defaultChar.constData(), static_cast<size_t>(info.defaultChar.size()));
        used += info.defaultChar.size();
        inPtr += units * 2;
        inLeft -= static_cast<size_t>(units) * 2;
    }
    out.truncate(used);
    bytes = std::move(out);
    return true;
}

} // namespace

uint32_t GetAnsiCodePage() {
    return g_ansiCodePage.load(std::memory_order_relaxed);
}

bool SetAnsiCodePage(uint32_t codePage) {
    // The pseudo numbers are refused because ResolveCodePage returns the stored value without
    // resolving it again. They are tested first, so InfoOf is not asked about them.
    if (codePage <= CP_THREAD_ACP || codePage == CP_UTF7 || InfoOf(codePage).kind == Kind::Unknown) {
        return false;
    }
    // Relaxed order is enough, as the number alone is shared; the page's description is reached
    // through the lock in InfoOf.
    g_ansiCodePage.store(codePage, std::memory_order_relaxed);
    return true;
}

// Derived from the ANSI page on each call and not stored, so it follows SetAnsiCodePage: 1250
// gives 852, and 1252 falls to the default 850.
uint32_t GetOemCodePage() {
    switch (GetAnsiCodePage()) {
    case 874:
        return 874;
    case 932:
        return 932;
    case 936:
        return 936;
    case 949:
        return 949;
    case 950:
        return 950;
    case 1250:
        return 852;
    case 1251:
        return 866;
    case 1253:
        return 737;
    case 1254:
        return 857;
    case 1255:
        return 862;
    case 1256:
        return 720;
    case 1257:
        return 775;
    case 1258:
        return 1258;
    case CP_UTF8:
        return CP_UTF8;
    default:
        return 850;
    }
}

uint32_t ResolveCodePage(uint32_t codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetAnsiCodePage();
    case CP_OEMCP:
        return GetOemCodePage();
    default:
        return codePage;
    }
}

// The first question about a page runs the full probe; later ones are answered from the cache.
bool IsValidCodePage(uint32_t codePage) {
    return InfoOf(ResolveCodePage(codePage)).kind != Kind::Unknown;
}

// When the result is false, the text keeps its former content.
bool DecodeCodePage(uint32_t codePage, QByteArrayView bytes, QString& text) {
    const CodePageInfo& info = InfoOf(ResolveCodePage(codePage));
    switch (info.kind) {
    case Kind::Utf8:
        DecodeUtf8(bytes, text);
        return true;
    case Kind::SingleByte:
        DecodeSingleByte(info, bytes, text);
        return true;
    case Kind::MultiByte:
        return DecodeMultiByte(info, bytes, text);
    case Kind::Unknown:
        break;
    }
    return false;
}

bool EncodeCodePage(uint32_t codePage, QStringView text, QByteArray& bytes) {
    const CodePageInfo& info = InfoOf(ResolveCodePage(codePage));
    switch (info.kind) {
    case Kind::Utf8:
        EncodeUtf8(text, bytes);
        return true;
    case Kind::SingleByte:
        EncodeSingleByte(info, text, bytes);
        return true;
    case Kind::MultiByte:
        return EncodeMultiByte(info, text, bytes);
    case Kind::Unknown:
        break;
    }
    return false;
}

} // namespace platform
