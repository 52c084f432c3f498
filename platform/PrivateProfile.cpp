#include "platform/PrivateProfile.h"

#include "platform/CodePage.h"
#include "platform/FdIo.h"
#include "platform/FileLock.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <linux/magic.h>
#include <sys/epoll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

enum class FileEncoding { Ansi, Utf8, Utf16LE };

// 8-bit files are in the ANSI code page.
QString DecodeAnsi(const QByteArray& bytes) {
    QString text;
    DecodeCodePage(CP_ACP, bytes, text);
    return text;
}

QByteArray EncodeAnsi(const QString& text) {
    QByteArray bytes;
    EncodeCodePage(CP_ACP, text, bytes);
    return bytes;
}

// CR, LF and CR LF each end a line; every line keeps its own end when it is rewritten.
struct Line {
    QByteArray raw;         // as stored, line end included
    QString text;           // decoded, without the line end
    qsizetype endBytes = 0; // size of the line end at the end of raw; 0 for a last line without one
    qsizetype at = -1;      // where the line starts in the profile's bytes; -1 for a new line
};

struct Entry {
    QString key;   // text before the first "=", trimmed
    QString value; // text after it, trimmed, one pair of enclosing quotes removed
    QString text;  // the whole line, trimmed, for a line without "="
    bool hasEquals = false;
    int line = 0;
};

struct Section {
    QString name;
    int header = 0;    // line of "[name]"
    int lastEntry = 0; // last non-blank line of the section (the header when it has none)
    int end = 0;       // first line after the section
    std::vector<Entry> entries;
    QHash<QString, int> keys; // folded key -> first entry with that key
};

struct Profile {
    FileEncoding encoding = FileEncoding::Ansi;
    QByteArray lineEnd; // encoded line end for lines we add: the file's first one
    std::vector<Line> lines;
    std::vector<Section> sections;
    QHash<QString, int> sectionIndex; // folded name -> first section with that name
    QByteArray bytes;                 // the whole file as read or written
    // Lines at the start and at the end whose bytes are still those in `bytes`, so that a
    // write of one key copies the rest of the file in two pieces.
    int keptHead = 0, keptTail = 0;
    qsizetype trailing = 0; // bytes at the end that no line holds (an odd byte of UTF-16)
    // After Serialise: the bytes [changedFrom, changedTo) are all that differ from the
    // bytes before, the size kept; changedFrom is -1 when the size or more changed.
    qsizetype changedFrom = -1, changedTo = -1;
};

// Line i (as the lines are now) is new or changed.
void Touched(Profile& p, int i) {
    p.keptHead = std::min(p.keptHead, i);
    p.keptTail = std::min(p.keptTail, static_cast<int>(p.lines.size()) - 1 - i);
}

// Lines were removed before line i (as the lines are now).
void Removed(Profile& p, int i) {
    p.keptHead = std::min(p.keptHead, i);
    p.keptTail = std::min(p.keptTail, static_cast<int>(p.lines.size()) - i);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

QStringView TrimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QStringView Unquote(QStringView s) {
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

QString Fold(QStringView name) {
    const QStringView t = TrimBlanks(name);
    // Names are nearly always ASCII, where folding only lowers A to Z; Unicode's folding
    // costs many times more and runs for every key a file indexes or a read asks for.
    QString folded(t.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return t.toString().toCaseFolded();
        *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    return folded;
}

QByteArray BomOf(FileEncoding e) {
    switch (e) {
    case FileEncoding::Utf16LE:
        return kUtf16LeBom.toByteArray();
    case FileEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case FileEncoding::Ansi:
        break;
    }
    return {};
}

QString DecodeText(FileEncoding e, const char* data, qsizetype n) {
    switch (e) {
    case FileEncoding::Utf16LE:
        return FromUtf16Le(data, n);
    case FileEncoding::Utf8:
        return QString::fromUtf8(data, n);
    case FileEncoding::Ansi:
        break;
    }
    return DecodeAnsi(QByteArray(data, n));
}

QByteArray EncodeText(FileEncoding e, const QString& text) {
    switch (e) {
    case FileEncoding::Utf16LE:
        return ToUtf16Le(text);
    case FileEncoding::Utf8:
        return text.toUtf8();
    case FileEncoding::Ansi:
        break;
    }
    return EncodeAnsi(text);
}

// What the index makes of one line: a section header (its name), an entry, or nothing.
enum class LineKind { Blank, Header, Entry };

LineKind ReadLine(QStringView text, QString& headerName, Entry& entry) {
    const QStringView t = TrimBlanks(text);
    if (t.isEmpty())
        return LineKind::Blank;
    if (t.front() == u'[') {
        const qsizetype close = t.indexOf(u']');
        // The name keeps its blanks ("strTreePage " is a section of its own name);
        // matching ignores them.
        headerName = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).toString();
        return LineKind::Header;
    }
    const qsizetype eq = t.indexOf(u'=');
    entry.hasEquals = eq >= 0;
    if (!entry.hasEquals)
        entry.text = t.toString();
    if (entry.hasEquals) {
        entry.key = TrimBlanks(t.left(eq)).toString();
        entry.value = Unquote(TrimBlanks(t.mid(eq + 1))).toString();
    }
    return LineKind::Entry;
}

void AddSection(Profile& p, QString name, int header, int end) {
    Section s;
    s.name = std::move(name);
    s.header = s.lastEntry = header;
    s.end = end;
    if (const QString f = Fold(s.name); !p.sectionIndex.contains(f))
        p.sectionIndex.insert(f, static_cast<int>(p.sections.size()));
    p.sections.push_back(std::move(s));
}

void AddEntry(Section& s, Entry e) {
    if (e.hasEquals) {
        if (const QString f = Fold(e.key); !s.keys.contains(f))
            s.keys.insert(f, static_cast<int>(s.entries.size()));
    }
    s.lastEntry = e.line;
    s.entries.push_back(std::move(e));
}

void BuildIndex(Profile& p) {
    p.sections.clear();
    p.sectionIndex.clear();
    const int count = static_cast<int>(p.lines.size());
    for (int i = 0; i < count; ++i) {
        QString name;
        Entry e;
        const LineKind kind = ReadLine(p.lines[i].text, name, e);
        if (kind == LineKind::Header) {
            if (!p.sections.empty())
                p.sections.back().end = i;
            AddSection(p, std::move(name), i, count);
        } else if (kind == LineKind::Entry &&
                   !p.sections.empty()) { // lines before the first section belong to none
            e.line = i;
            AddEntry(p.sections.back(), std::move(e));
        }
    }
}

Profile NewProfile(FileEncoding e) {
    Profile p;
    p.encoding = e;
    p.lineEnd = EncodeText(e, QStringLiteral("\r\n"));
    p.bytes = BomOf(e);
    return p;
}

Profile Parse(const QByteArray& bytes, FileEncoding newFileEncoding) {
    if (bytes.isEmpty())
        return NewProfile(newFileEncoding);
    Profile p;
    qsizetype pos = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        p.encoding = FileEncoding::Utf16LE;
        pos = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        p.encoding = FileEncoding::Utf8;
        pos = 3;
    }
    const int unit = p.encoding == FileEncoding::Utf16LE ? 2 : 1;
    const qsizetype size = bytes.size() - (bytes.size() - pos) % unit; // an odd last byte is no character
    const char* d = bytes.constData();
    // A code unit that is this character (a UTF-16 unit has a zero high byte).
    const auto is = [&](qsizetype at, char c) { return d[at] == c && (unit == 1 || d[at + 1] == 0); };
    bool seenEnd = false;
    p.lineEnd = EncodeText(p.encoding, QStringLiteral("\r\n"));
    while (pos < size) {
        qsizetype nl = pos;
        while (nl < size && !is(nl, '\n') && !is(nl, '\r'))
            nl += unit;
        Line line;
        if (nl < size)
            line.endBytes = is(nl, '\r') && nl + unit < size && is(nl + unit, '\n') ? 2 * unit : unit;
        if (line.endBytes && !seenEnd) {
            seenEnd = true;
            p.lineEnd = bytes.mid(nl, line.endBytes);
        }
        const qsizetype next = nl + line.endBytes;
        line.raw = bytes.mid(pos, next - pos);
        line.text = DecodeText(p.encoding, d + pos, nl - pos);
        line.at = pos;
        p.lines.push_back(std::move(line));
        pos = next;
    }
    p.bytes = bytes;
    p.trailing = bytes.size() - size;
    p.keptHead = p.keptTail = static_cast<int>(p.lines.size());
    BuildIndex(p);
    return p;
}

// Makes p.bytes what the lines now hold: the kept lines at both ends stay where they are in
// the old bytes, only the lines between them are put in one by one. The kept lines next to
// the changed ones tell where those stood, so a write of one key touches only its line.
void Serialise(Profile& p) {
    p.changedFrom = p.changedTo = -1;
    const int n = static_cast<int>(p.lines.size());
    const int head = std::clamp(p.keptHead, 0, n), tail = std::clamp(p.keptTail, 0, n - head);
    const qsizetype bom = BomOf(p.encoding).size();
    QByteArray& bytes = p.bytes;
    const qsizetype oldEnd = bytes.size() - p.trailing;
    // Where the changed lines start and end in the old bytes.
    const qsizetype from =
        head == 0 ? bom : p.lines[size_t(head - 1)].at + p.lines[size_t(head - 1)].raw.size();
    const qsizetype to = tail == 0 ? oldEnd : p.lines[size_t(n - tail)].at;
    const bool reuse = (head == 0 || p.lines[size_t(head - 1)].at >= 0) && (tail == 0 || to >= 0) &&
                       from <= to && to <= oldEnd && (head > 0 || bytes.startsWith(BomOf(p.encoding)));
    if (!reuse) {
        qsizetype total = bom;
        for (const Line& line : p.lines)
            total += line.raw.size();
        QByteArray out(total, Qt::Uninitialized);
        char* w = out.data();
        std::memcpy(w, BomOf(p.encoding).constData(), size_t(bom));
        qsizetype at = bom;
        for (Line& line : p.lines) {
            std::memcpy(w + at, line.raw.constData(), size_t(line.raw.size()));
            line.at = at;
            at += line.raw.size();
        }
        bytes = std::move(out);
    } else {
        qsizetype middleBytes = 0;
        for (int i = head; i < n - tail; ++i)
            middleBytes += p.lines[size_t(i)].raw.size();
        bytes.truncate(oldEnd);
        if (middleBytes != to - from) {
            QByteArray middle;
            middle.reserve(middleBytes);
            for (int i = head; i < n - tail; ++i) {
                p.lines[size_t(i)].at = from + middle.size();
                middle += p.lines[size_t(i)].raw;
            }
            bytes.replace(from, to - from, middle);
            const qsizetype shift = middleBytes - (to - from);
            for (int i = n - tail; i < n; ++i)
                p.lines[size_t(i)].at += shift;
        } else {
            // The size stays: note which bytes differ, so that a write may change just those.
            char* const start = bytes.data();
            qsizetype at = from, first = -1, last = -1;
            for (int i = head; i < n - tail; ++i) {
                Line& line = p.lines[size_t(i)];
                const char* r = line.raw.constData();
                char* w = start + at;
                qsizetype a = 0, b = line.raw.size();
                while (a < b && w[a] == r[a])
                    ++a;
                if (a < b) {
                    while (w[b - 1] == r[b - 1])
                        --b;
                    std::memcpy(w + a, r + a, size_t(b - a));
                    if (first < 0)
                        first = at + a;
                    last = at + b;
                }
                line.at = at;
                at += line.raw.size();
            }
            if (p.trailing == 0) {
                p.changedFrom = first < 0 ? from : first;
                p.changedTo = first < 0 ? from : last;
            }
        }
    }
    p.keptHead = p.keptTail = n;
    p.trailing = 0;
}

const Section* FindSection(const Profile& p, const QString& section) {
    const auto it = p.sectionIndex.constFind(Fold(section));
    return it == p.sectionIndex.cend() ? nullptr : &p.sections[*it];
}

const Entry* FindKey(const Section* s, const QString& key) {
    if (!s)
        return nullptr;
    const auto it = s->keys.constFind(Fold(key));
    return it == s->keys.cend() ? nullptr : &s->entries[*it];
}

const Entry* FindEntry(const Profile& p, const QString& section, const QString& key) {
    return FindKey(FindSection(p, section), key);
}

// --- editing ----------------------------------------------------------------------

Line MakeLine(const Profile& p, const QString& text) {
    return Line{EncodeText(p.encoding, text) + p.lineEnd, text, p.lineEnd.size()};
}

// A line that gets a successor needs its line end.
void EndLine(Profile& p, int index) {
    Line& l = p.lines[index];
    if (l.endBytes == 0) {
        l.raw += p.lineEnd;
        l.endBytes = p.lineEnd.size();
        Touched(p, index);
    }
}

// Index of a section in p.sections.
int SectionNumber(const Profile& p, const Section* s) {
    return static_cast<int>(s - p.sections.data());
}

// Sets the value, keeping the index up to date without reading every line again (an
// editor that writes a whole language file sets thousands of keys). A line that would
// read back as something else than the entry it is meant to be (a key beginning with
// "[") has the whole index rebuilt, so the index always says what the file will say.
bool SetValue(Profile& p, const QString& section, const QString& key, const QString& value) {
    const QString sectionName = TrimBlanks(section).toString();
    const QString keyName = TrimBlanks(key).toString();
    const Section* s = FindSection(p, sectionName);
    QString headerName;
    Entry entry;
    if (!s) {
        if (!p.lines.empty())
            EndLine(p, static_cast<int>(p.lines.size()) - 1);
        const int header = static_cast<int>(p.lines.size());
        p.lines.push_back(MakeLine(p, u'[' + section + u']'));
        p.lines.push_back(MakeLine(p, keyName + u'=' + value));
        Touched(p, header);
        Touched(p, header + 1);
        if (ReadLine(p.lines[header].text, headerName, entry) != LineKind::Header ||
            ReadLine(p.lines[header + 1].text, headerName, entry) != LineKind::Entry) {
            BuildIndex(p);
            return true;
        }
        ReadLine(p.lines[header].text, headerName, entry);
        if (!p.sections.empty())
            p.sections.back().end = header;
        AddSection(p, std::move(headerName), header, header + 2);
        entry.line = header + 1;
        AddEntry(p.sections.back(), std::move(entry));
    } else if (const Entry* e = FindEntry(p, sectionName, keyName)) {
        const QString text = e->key + u'=' + value;
        const int at = e->line;
        if (p.lines[at].text == text)
            return false;
        // The line keeps its own line end (or its lack of one, as the last line).
        Line& line = p.lines[at];
        line.raw = EncodeText(p.encoding, text) + line.raw.right(line.endBytes);
        line.text = text;
        Touched(p, at);
        // The key (the trimmed text before the first "=") and so the key table stay.
        if (ReadLine(text, headerName, entry) != LineKind::Entry) {
            BuildIndex(p);
            return true;
        }
        Entry& target = p.sections[size_t(SectionNumber(p, s))].entries[size_t(e - s->entries.data())];
        entry.line = at;
        target = std::move(entry);
    } else {
        const int number = SectionNumber(p, s);
        const int at = s->lastEntry + 1;
        EndLine(p, s->lastEntry);
        p.lines.insert(p.lines.begin() + at, MakeLine(p, keyName + u'=' + value));
        Touched(p, at);
        if (ReadLine(p.lines[at].text, headerName, entry) != LineKind::Entry) {
            BuildIndex(p);
            return true;
        }
        // Every line from the new one on moves down by one.
        for (size_t i = size_t(number) + 1; i < p.sections.size(); ++i) {
            Section& later = p.sections[i];
            ++later.header;
            ++later.lastEntry;
            ++later.end;
            for (Entry& e : later.entries)
                ++e.line;
        }
        Section& target = p.sections[size_t(number)];
        ++target.end;
        entry.line = at;
        AddEntry(target, std::move(entry));
    }
    return true;
}

bool DeleteKey(Profile& p, const QString& section, const QString& key) {
    const Section* s = FindSection(p, section);
    if (!s)
        return false;
    const QString folded = Fold(key);
    std::vector<int> doomed;
    for (const Entry& e : s->entries)
        if (e.hasEquals && Fold(e.key) == folded)
            doomed.push_back(e.line);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        p.lines.erase(p.lines.begin() + *it);
        Removed(p, *it);
    }
    if (doomed.empty())
        return false;
    BuildIndex(p);
    return true;
}

bool DeleteSection(Profile& p, const QString& section) {
    const QString folded = Fold(section);
    bool changed = false;
    for (auto s = p.sections.rbegin(); s != p.sections.rend(); ++s) {
        if (Fold(s->name) != folded)
            continue;
        p.lines.erase(p.lines.begin() + s->header, p.lines.begin() + s->end);
        Removed(p, s->header);
        changed = true;
    }
    if (changed)
        BuildIndex(p);
    return changed;
}

// Makes the first section of that name hold exactly these lines (later ones of the name go):
// in its place, or at the end of the file when there is none. Blank lines after its last entry
// stay, as they belong to the layout between sections.
bool ReplaceSection(Profile& p, const QString& section, const QStringList& entries) {
    const QString folded = Fold(section);
    bool changed = false;
    if (const int first = p.sectionIndex.value(folded, -1); first >= 0) {
        for (int i = static_cast<int>(p.sections.size()) - 1; i > first; --i) {
            const Section& later = p.sections[size_t(i)];
            if (Fold(later.name) != folded)
                continue;
            p.lines.erase(p.lines.begin() + later.header, p.lines.begin() + later.end);
            Removed(p, later.header);
            changed = true;
        }
        if (changed)
            BuildIndex(p);
    }
    const Section* s = FindSection(p, section);
    int from = 0;
    if (!s) {
        if (!p.lines.empty())
            EndLine(p, static_cast<int>(p.lines.size()) - 1);
        from = static_cast<int>(p.lines.size());
        p.lines.push_back(MakeLine(p, u'[' + section + u']'));
        Touched(p, from);
        ++from;
    } else {
        from = s->header + 1;
        const int to = s->lastEntry + 1;
        bool same = to - from == entries.size();
        for (int i = from; same && i < to; ++i)
            same = p.lines[size_t(i)].text == entries[i - from];
        if (same)
            return changed;
        EndLine(p, s->header);
        if (to > from) {
            p.lines.erase(p.lines.begin() + from, p.lines.begin() + to);
            Removed(p, from);
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        p.lines.insert(p.lines.begin() + from + i, MakeLine(p, entries[i]));
        Touched(p, from + i);
    }
    BuildIndex(p);
    return true;
}

// --- file access and the cache ------------------------------------------------------

using FdGuard = platform::UniqueFd;

int64_t ToNs(const timespec& ts) {
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

timespec FromNs(int64_t ns) {
    timespec ts{};
    ts.tv_sec = time_t(ns / 1000000000);
    ts.tv_nsec = long(ns % 1000000000);
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        --ts.tv_sec;
    }
    return ts;
}

int64_t NowNs(clockid_t clock = CLOCK_REALTIME) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ToNs(ts);
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return FileId{st.st_dev, st.st_ino, st.st_size, ToNs(st.st_mtim)};
}

// How finely a file system keeps modification times.
enum class Stamps { Fine, Fat, Unknown };

// Local file systems: every change passes through this kernel (network and FUSE file
// systems change behind its back), and a changed piece of a file is written where it
// stands, so that a piece within one disk sector is on the disk whole or not at all.
bool IsLocalFileSystem(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

Stamps StampsOf(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3, whose times may be whole seconds
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return Stamps::Fine;
    case MSDOS_SUPER_MAGIC:
    case 0x2011BAB0: // exFAT
        return Stamps::Fat;
    default:
        return Stamps::Unknown;
    }
}

Stamps StampsOf(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? StampsOf(fs) : Stamps::Unknown;
}

// The kernel stamps file times from a clock that advances once a tick, so on a file
// system with nanosecond times two changes within one tick may still share a stamp.
int64_t CoarseTickNs() {
    static const int64_t tick = [] {
        timespec res{};
        const int64_t ns = clock_getres(CLOCK_REALTIME_COARSE, &res) == 0 ? ToNs(res) : 0;
        return std::max<int64_t>(ns, 1'000'000);
    }();
    return tick;
}

// Once this long has passed after a file's modification time, a later change of the file
// can no longer carry the same time: the step in which its file system keeps times, with
// some margin (FAT keeps 2 s steps; a time of whole seconds on a file system that could
// keep nanoseconds, or an unknown file system, counts as 1 s).
int64_t TimeStepNs(Stamps stamps, int64_t mtimeNs) {
    if (stamps == Stamps::Fine && mtimeNs % 1000000000 != 0)
        return 2 * CoarseTickNs();
    return stamps == Stamps::Fat ? 2'100'000'000 : 1'100'000'000;
}

constexpr qsizetype kCacheCapacity = 64;

struct CacheEntry {
    FileId id;
    std::shared_ptr<Profile> profile;
    int64_t verifiedNs = 0; // the bytes were known to be current at this time
    int64_t stepNs = 0;     // see TimeStepNs
    // A file this process wrote, stamped with a time that no later change can carry, held
    // open so that its inode cannot come back as another file: it needs no re-read.
    std::shared_ptr<FdGuard> own;
    uint64_t lastUse = 0;
    // The process that opened `own` (see ProcessGeneration): a child made by fork shares that
    // open file, and with it any lock taken through it, with its parent.
    uint64_t ownProcess = 0;
    // The change watch's epoch in which the bytes were known current; 0 when not watched.
    uint64_t watchEpoch = 0;
    // `own` is open for writing on a file system where a small change may be made in place.
    bool ownInPlace = false;
};

// Whether the entry certainly holds the bytes of the file with this id: a change after
// the entry was verified carries another time once the file's time step has passed, and
// a change of a file we wrote carries another time at once. Past the time step an own
// file is vouched for by the time rule and need not be held any longer.
uint64_t ProcessGeneration();

bool IsCurrent(CacheEntry& e, const FileId& id) {
    if (!(e.id == id))
        return false;
    if (id.mtimeNs + e.stepNs < e.verifiedNs)
        return true;
    // Only its writer trusts its stamp: the writer's later changes in place, within the same
    // clock tick, carry it too (a child made by fork holds a copy of the entry).
    if (!e.own || e.ownProcess != ProcessGeneration())
        return false;
    if (const int64_t now = NowNs(); now > id.mtimeNs + e.stepNs) {
        e.verifiedNs = now;
        e.own.reset();
    }
    return true;
}

// A number of this process that no process it was forked from holds, read without a system
// call: it lives in a page that the kernel hands a child made by fork emptied.
uint64_t ProcessGeneration() {
    static std::atomic<uint64_t> counter{0};
    static std::atomic<uint64_t>* const word = []() -> std::atomic<uint64_t>* {
        const size_t size = size_t(::sysconf(_SC_PAGESIZE));
        void* page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return nullptr;
        if (::madvise(page, size, MADV_WIPEONFORK) != 0) {
            ::munmap(page, size);
            return nullptr;
        }
        return new (page) std::atomic<uint64_t>(0);
    }();
    if (!word)
        return uint64_t(::getpid()); // a kernel that cannot empty the page
    uint64_t g = word->load(std::memory_order_acquire);
    if (g == 0) {
        const uint64_t fresh = counter.fetch_add(1) + 1;
        g = word->compare_exchange_strong(g, fresh) ? fresh : g;
    }
    return g;
}

// Tells with one system call whether a file verified before may have changed since, where
// its stat would cost a walk of its path. inotify watches the file's inode (written, rights
// changed, moved, or a link to it removed or renamed over: whatever makes its name name
// something else shows on the inode it named), fanotify every folder from the root down to it
// (moved, removed, rights changed), and the mount table is polled, all through one epoll set.
// The folders are not inotify's: its watch of a folder's rights is also one of every entry in
// the folder, which costs the kernel a walk of all the entries of "/" or "/tmp" at each start
// and an event at every change of one of them. Where fanotify is not to be had, inotify
// watches the folders.
// Only for plain absolute paths on local file systems, where every change passes through this
// kernel and so reaches the queue before the call that made it returns. Used with the cache's
// mutex held, but for the static helpers.
class FileWatch {
public:
    // Begin's answer for a path that names nothing.
    static constexpr uint64_t kMissing = ~uint64_t(0);

    // What the file system says about a folder not watched yet, asked before the cache's lock
    // is taken: a folder on a network share that stopped answering then holds up the read of
    // its own file, not every reader and writer of the process.
    struct FolderProbe {
        int error = 0; // of statfs
        bool local = false;
        dev_t dev = 0;
    };
    static FolderProbe ProbeFolder(const QByteArray& folder) {
        FolderProbe probe;
        struct statfs fs {};
        if (::statfs(folder.constData(), &fs) != 0) {
            probe.error = errno;
            return probe;
        }
        struct stat st {};
        probe.local = IsLocalFileSystem(fs) && ::stat(folder.constData(), &st) == 0;
        probe.dev = st.st_dev;
        return probe;
    }
    static QByteArray FolderOf(const QByteArray& native) {
        const qsizetype slash = native.lastIndexOf('/');
        return slash == 0 ? QByteArray("/") : native.left(slash);
    }
    // Whether Begin needs a probe of the path's folder first.
    bool NeedsProbe(const QByteArray& native) {
        Adopt();
        return IsPlainAbsolute(native) && !m_folders.contains(FolderOf(native));
    }

    FileWatch() = default;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch() { Close(); }

    // Whether nothing that may concern the files verified in this epoch has happened since.
    bool Unchanged(uint64_t epoch) {
        Adopt();
        if (epoch != m_epoch || m_epoll < 0)
            return false;
        epoll_event ready[kSources];
        const int n = ::epoll_wait(m_epoll, ready, kSources, 0);
        if (n == 0)
            return true;
        Collect(n, ready);
        return epoch == m_epoch;
    }

    // Before a file is verified: watches its folders, empties the queue and then watches the
    // inode the path names. The epoch the verification belongs to (changes
    // from now on reach the queue), 0 when the file cannot be watched, kMissing when the
    // path names nothing. folderDev receives the device of the file's folder. A folder not
    // watched yet is watched only with its probe, taken just before.
    uint64_t Begin(const QByteArray& native, dev_t& folderDev, const FolderProbe* probe) {
        Adopt();
        if (!IsPlainAbsolute(native))
            return 0;
        const QByteArray folder = FolderOf(native);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_files.size() >= kMaxFiles)
                Close();
            if (!Open())
                return 0;
            // After the mounts changed the probe may tell of another file system.
            const Folder* f = WatchFolder(folder, attempt == 0 ? probe : nullptr);
            if (f == &m_gone)
                return kMissing;
            if (!f || !f->watched)
                return 0;
            folderDev = f->dev;
            epoll_event ready[kSources];
            if (const int n = ::epoll_wait(m_epoll, ready, kSources, 0); n != 0)
                Collect(n, ready);
            if (m_epoll < 0)
                continue; // a folder above moved or the mounts changed: watch afresh
            const int wd = ::inotify_add_watch(m_inotify, native.constData(), kFileMask);
            if (wd < 0)
                return errno == ENOENT ? kMissing : 0;
            m_files.insert(wd);
            return m_epoch;
        }
        return 0;
    }

private:
    struct Folder {
        bool watched = false; // false: cannot be watched
        dev_t dev = 0;
    };
    static constexpr uint32_t kCommon =
        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_MASK_ADD;
    static constexpr uint32_t kFolderMask = kCommon | IN_ONLYDIR;
    static constexpr uint32_t kFileMask = kCommon | IN_MODIFY | IN_CLOSE_WRITE;
    // A folder's own events only: without FAN_EVENT_ON_CHILD the kernel leaves its entries be.
    static constexpr uint64_t kFolderEvents = FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF | FAN_ONDIR;
    static constexpr uint32_t kQueue = 1, kMountTable = 2, kFolderQueue = 3;
    static constexpr int kSources = 3; // what the epoll set holds
    // Bounds on what one process asks of the user's inotify watches.
    static constexpr qsizetype kMaxFolders = 64, kMaxFiles = 256;

    // Absolute, without "." or ".." parts, doubled or trailing slashes: the path names what its
    // folders name, which the watches on them keep true.
    static bool IsPlainAbsolute(const QByteArray& p) {
        if (!p.startsWith('/') || p.endsWith('/') || p.contains("//") || p.contains("/./") ||
            p.contains("/../") || p.endsWith("/.") || p.endsWith("/.."))
            return false;
        return true;
    }

    // A child made by fork holds its parent's queue: reading it would take the parent's
    // events, so the child starts its own. It leaves the inherited descriptors open (they
    // close at exec): their numbers may name other files by now, after a child closed all.
    void Adopt() {
        if (const uint64_t g = ProcessGeneration(); g != m_generation) {
            Close(false);
            m_generation = g;
            m_failed = false;
        }
    }

    bool Open() {
        if (m_epoll >= 0)
            return true;
        if (m_failed)
            return false;
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event queue{}, mounts{};
        queue.events = EPOLLIN;
        queue.data.u32 = kQueue;
        mounts.events = EPOLLPRI;
        mounts.data.u32 = kMountTable;
        if (m_inotify >= 0 && m_mounts >= 0 && m_epoll >= 0 &&
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_inotify, &queue) == 0 &&
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_mounts, &mounts) == 0) {
            OpenFolderQueue();
            return true;
        }
        Close();
        m_failed = true; // reads stat their files
        return false;
    }

    // The fanotify group of the folders; without one (an older kernel, the user's groups used
    // up) inotify watches them.
    void OpenFolderQueue() {
        m_folderQueue = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_FID | FAN_NONBLOCK | FAN_CLOEXEC,
                                        O_RDONLY | O_CLOEXEC);
        if (m_folderQueue < 0)
            return;
        epoll_event folders{};
        folders.events = EPOLLIN;
        folders.data.u32 = kFolderQueue;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_folderQueue, &folders) != 0) {
            ::close(m_folderQueue);
            m_folderQueue = -1;
        }
    }

    // Drops every watch; every verified file counts as changed.
    void Close(bool closeDescriptors = true) {
        for (int* fd : {&m_epoll, &m_inotify, &m_mounts, &m_folderQueue}) {
            if (*fd >= 0 && closeDescriptors)
                ::close(*fd);
            *fd = -1;
        }
        m_folders.clear();
        m_watched.clear();
        m_dirs.clear();
        m_files.clear();
        ++m_epoch;
    }

    // The folder's watch, set up with the folders above it; null when the folder cannot be
    // watched now (&m_gone when it does not exist).
    const Folder* WatchFolder(const QByteArray& folder, const FolderProbe* probe) {
        if (const auto it = m_folders.constFind(folder); it != m_folders.cend())
            return &*it;
        if (!probe)
            return nullptr;
        if (probe->error != 0)
            return probe->error == ENOENT || probe->error == ENOTDIR ? &m_gone : nullptr;
        if (m_folders.size() >= kMaxFolders)
            return nullptr;
        Folder f;
        if (probe->local) {
            // From the root down: a folder above that moves once it is watched is seen. Each
            // folder is watched once, however many files below it are read.
            bool ok = folder == "/" || Watch("/");
            for (qsizetype i = 1; ok && i < folder.size(); ++i)
                if (folder[i] == '/')
                    ok = Watch(folder.left(i));
            f.watched = ok && Watch(folder);
            f.dev = probe->dev;
        }
        return &*m_folders.insert(folder, f);
    }

    bool Watch(const QByteArray& path) {
        if (m_watched.contains(path))
            return true;
        if (AddFolder(path) < 0)
            return false;
        m_watched.insert(path);
        return true;
    }

    // Not below 0 when the folder is watched.
    int AddFolder(const QByteArray& path) {
        if (m_folderQueue >= 0) {
            if (::fanotify_mark(m_folderQueue, FAN_MARK_ADD | FAN_MARK_DONT_FOLLOW | FAN_MARK_ONLYDIR,
                                kFolderEvents, AT_FDCWD, path.constData()) == 0)
                return 0;
            if (errno == ENOENT || errno == ENOTDIR || errno == EACCES)
                return -1;
            // A file system that fanotify cannot name (no file handles, another fsid) keeps inotify.
        }
        const int wd = ::inotify_add_watch(m_inotify, path.constData(), kFolderMask);
        if (wd >= 0)
            m_dirs.insert(wd);
        return wd;
    }

    // Reads what has arrived; anything that may concern a verified file starts a new epoch.
    void Collect(int n, const epoll_event* ready) {
        if (n < 0) {
            ++m_epoch; // interrupted: nothing is known
            return;
        }
        // The mounts changed, or a watched folder moved, went, changed rights or was unmounted
        // (or its queue overflowed): watch afresh.
        for (int i = 0; i < n; ++i)
            if (ready[i].data.u32 == kMountTable || ready[i].data.u32 == kFolderQueue) {
                Close();
                return;
            }
        bool again = false;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno != EAGAIN) {
                Close(); // what is queued is not known
                return;
            }
            if (got <= 0)
                break; // emptied
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW)
                    ++m_epoch;
                if (m_files.contains(e->wd)) {
                    ++m_epoch;
                    if (e->mask & IN_IGNORED)
                        m_files.remove(e->wd);
                }
                // A folder's own change; one of a file in it (named) shows on the file's inode.
                if (e->len == 0 && m_dirs.contains(e->wd))
                    again = true; // moved, removed, rights changed or unmounted
            }
        }
        if (again)
            Close();
    }

    int m_epoll = -1, m_inotify = -1, m_mounts = -1, m_folderQueue = -1;
    bool m_failed = false;
    const Folder m_gone{};
    uint64_t m_generation = 0;
    uint64_t m_epoch = 1;
    QHash<QByteArray, Folder> m_folders; // folder path -> its watch
    QSet<QByteArray> m_watched;          // those and the folders above them that are watched
    QSet<int> m_dirs;                    // every folder inotify watches
    QSet<int> m_files;                   // watched files' inodes
};

// The smallest piece a disk writes whole.
constexpr qsizetype kSectorBytes = 512;

// A byte far past any profile's end whose lock guards the bytes of a change made in place:
// the writer holds it for writing while it puts them in, a reader of ours for reading while
// it reads the file. Held only around those calls, never while an edit runs, so a reader
// never waits for more than one write.
constexpr off_t kPatchLockAt = off_t(1) << 62;

// The patch byte's lock is held only around one write of a sector at most: a wait longer than
// the logs' is someone else's hold.
constexpr int kPatchLockWaitMs = 50;

// A reader's hold of the lock above for the scope, waited for at most waitMs. A file system that
// keeps no such locks is read without it; while someone else keeps it past the wait, busy()
// tells and the file is not to be read as it stands.
class PatchReadLock {
public:
    PatchReadLock(int fd, int waitMs) {
        const FileLockResult result = LockFileRange(fd, FileLockKind::Shared, kPatchLockAt, 1, waitMs);
        m_fd = result == FileLockResult::Locked ? fd : -1;
        m_busy = result == FileLockResult::Busy;
    }
    ~PatchReadLock() {
        if (m_fd >= 0)
            UnlockFileRange(m_fd, kPatchLockAt, 1);
    }
    PatchReadLock(const PatchReadLock&) = delete;
    PatchReadLock& operator=(const PatchReadLock&) = delete;
    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

// Puts the changed bytes of p into the open file with this id where they stand, stamps it
// and syncs it. False when any step fails: the caller then replaces the
// file, which writes every byte again.
bool PatchInPlace(int fd, const Profile& p, const FileId& id, int64_t ownStampNs, FileId& writtenId) {
    if (LockFileRange(fd, FileLockKind::Exclusive, kPatchLockAt, 1, kPatchLockWaitMs) !=
        FileLockResult::Locked)
        return false;
    const qsizetype size = p.changedTo - p.changedFrom;
    ssize_t put;
    while ((put = ::pwrite(fd, p.bytes.constData() + p.changedFrom, size_t(size), off_t(p.changedFrom))) <
               0 &&
           errno == EINTR) {
    }
    UnlockFileRange(fd, kPatchLockAt, 1);
    if (put != ssize_t(size))
        return false;
    // Without the stamp the file is only re-read more often. An own file showed when it was
    // made that its file system keeps the stamp as given.
    const timespec times[2] = {{0, UTIME_OMIT}, FromNs(ownStampNs)};
    const bool stamped = ::futimens(fd, times) == 0;
    if (::fdatasync(fd) != 0)
        return false;
    writtenId = id;
    writtenId.mtimeNs = ownStampNs;
    struct stat st {};
    if (!stamped) {
        if (::fstat(fd, &st) != 0)
            return false;
        writtenId = IdOf(st);
    }
    return true;
}

// Built on first use, so that reads during static initialisation find it.
struct Cache {
    std::mutex mutex;
    QHash<QString, CacheEntry> entries;
    uint64_t useCounter = 0;
    FileWatch watch;
    // Files whose lock a write of ours found held by someone else: until then their writes try
    // it once only, so that writes in a row never add their waits up. Cleared by a write that
    // gets it.
    QHash<QString, FileLockClock::time_point> heldUntil;
    // The same for the patch byte and the reads: a program that reads a file again and again
    // while someone else keeps its patch byte waits once, not at every read.
    QHash<QString, FileLockClock::time_point> patchHeldUntil;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The cached profile when the change watch vouches for it; otherwise null.
std::shared_ptr<const Profile> CachedUnchanged(const QString& file) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || it->watchEpoch == 0 || !c.watch.Unchanged(it->watchEpoch))
        return nullptr;
    it->lastUse = ++c.useCounter;
    return it->profile;
}

// See FileWatch::Begin.
uint64_t BeginVerification(const QByteArray& native, dev_t& folderDev) {
    Cache& c = TheCache();
    {
        std::lock_guard lock(c.mutex);
        if (!c.watch.NeedsProbe(native))
            return c.watch.Begin(native, folderDev, nullptr);
    }
    const FileWatch::FolderProbe probe = FileWatch::ProbeFolder(FileWatch::FolderOf(native));
    std::lock_guard lock(c.mutex);
    return c.watch.Begin(native, folderDev, &probe);
}

// The cached profile when it certainly matches the file with this id; otherwise null. A
// verification of the watch's epoch marks it.
std::shared_ptr<const Profile> CachedCurrent(const QString& file, const FileId& id, uint64_t epoch) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || !IsCurrent(*it, id))
        return nullptr;
    it->lastUse = ++c.useCounter;
    it->watchEpoch = epoch;
    return it->profile;
}

// The cached profile when its bytes are these; the entry then counts as verified now.
std::shared_ptr<const Profile> CachedSame(const QString& file, const FileId& id, int64_t stepNs,
                                          const QByteArray& bytes, int64_t readNs, uint64_t epoch) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || it->profile->bytes != bytes)
        return nullptr;
    it->id = id;
    it->stepNs = stepNs;
    it->verifiedNs = readNs;
    it->own.reset();
    it->lastUse = ++c.useCounter;
    it->watchEpoch = epoch;
    return it->profile;
}

// Whether the open file holds exactly these bytes, compared piece by piece from its start
// without a copy of the whole file.
bool FileHolds(int fd, const QByteArray& bytes) {
    thread_local std::vector<char> piece(size_t(1) << 16);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const size_t want = size_t(std::min<qsizetype>(bytes.size() - at, qsizetype(piece.size())));
        const ssize_t got = ::pread(fd, piece.data(), want, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || std::memcmp(piece.data(), bytes.constData() + at, size_t(got)) != 0)
            return false;
        at += got;
    }
    char extra = 0;
    return ::pread(fd, &extra, 1, off_t(at)) == 0; // nothing more
}

// CachedSame for a file that is open, when the cached bytes have its size: the comparison
// reads the file in pieces, so a file read again and again within its time step costs no
// copy of it. The file is read without the cache's lock: one on a network share that stops
// answering holds up its own reader only.
std::shared_ptr<const Profile> CachedSameFile(const QString& file, const FileId& id, int64_t stepNs, int fd,
                                              int64_t readNs, uint64_t epoch) {
    Cache& c = TheCache();
    std::shared_ptr<const Profile> compared;
    {
        std::lock_guard lock(c.mutex);
        const auto it = c.entries.find(file);
        if (it == c.entries.end() || it->profile->bytes.size() != id.size)
            return nullptr;
        compared = it->profile;
    }
    if (!FileHolds(fd, compared->bytes))
        return nullptr;
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || it->profile != compared) // written or read anew meanwhile
        return nullptr;
    it->id = id;
    it->stepNs = stepNs;
    it->verifiedNs = readNs;
    it->own.reset();
    it->lastUse = ++c.useCounter;
    it->watchEpoch = epoch;
    return it->profile;
}

void Remember(const QString& file, CacheEntry entry) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    // Own files past their time step need not stay open.
    const int64_t now = NowNs();
    for (CacheEntry& e : c.entries)
        if (e.own && now > e.id.mtimeNs + e.stepNs)
            e.own.reset();
    if (c.entries.size() >= kCacheCapacity && !c.entries.contains(file)) {
        auto oldest = c.entries.begin();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        c.entries.erase(oldest);
    }
    entry.lastUse = ++c.useCounter;
    c.entries.insert(file, std::move(entry));
}

// The deadline of a write's wait for the file's lock: the whole wait, or none while the lock was
// found held a moment ago.
FileLockClock::time_point WriteLockDeadline(const QString& file) {
    const FileLockClock::time_point now = FileLockClock::now();
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.heldUntil.constFind(file);
    if (it != c.heldUntil.constEnd() && now < *it)
        return now;
    return now + std::chrono::milliseconds(kProfileLockWaitMs);
}

void NoteWriteLockHeld(const QString& file, bool held) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    if (held)
        c.heldUntil.insert(file, FileLockClock::now() + std::chrono::milliseconds(kProfileLockWaitMs));
    else
        c.heldUntil.remove(file);
}

// A read's wait for the patch byte: the whole wait, or none while it was found held a moment ago.
int PatchReadWaitMs(const QString& file) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.patchHeldUntil.constFind(file);
    return it != c.patchHeldUntil.constEnd() && FileLockClock::now() < *it ? 0 : kPatchLockWaitMs;
}

void NotePatchByteHeld(const QString& file, bool held) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    if (held)
        c.patchHeldUntil.insert(file, FileLockClock::now() + std::chrono::milliseconds(kProfileLockWaitMs));
    else if (!c.patchHeldUntil.isEmpty())
        c.patchHeldUntil.remove(file);
}

// Removes the file's entry from the cache and hands it over, for a writer to change.
bool Take(const QString& file, CacheEntry& entry) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end())
        return false;
    entry = std::move(*it);
    c.entries.erase(it);
    return true;
}

// The cached profile whatever the file holds now; null when there is none.
std::shared_ptr<const Profile> CachedLastRead(const QString& file) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end())
        return nullptr;
    it->lastUse = ++c.useCounter;
    return it->profile;
}

// The file read from its start until two readings in a row are the same (a change made in place
// is one short write of a sector, which two readings that agree are not taken inside); false when no two
// agree.
bool ReadSettled(int fd, QByteArray& bytes) {
    constexpr int kReadings = 5;
    QByteArray previous;
    for (int i = 0; i < kReadings; ++i) {
        bytes.clear();
        if (::lseek(fd, 0, SEEK_SET) != 0 || !platform::ReadFully(fd, bytes))
            return false;
        if (i > 0 && bytes == previous)
            return true;
        previous = bytes;
    }
    return false;
}

// The parsed file; null when it is missing or unreadable.
std::shared_ptr<const Profile> LoadProfile(const QString& file) {
    if (auto p = CachedUnchanged(file))
        return p;
    const QByteArray native = QFile::encodeName(file);
    dev_t folderDev = 0;
    uint64_t epoch = BeginVerification(native, folderDev);
    if (epoch == FileWatch::kMissing)
        return nullptr;
    struct stat st {};
    if (::fstatat(AT_FDCWD, native.constData(), &st, epoch ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return nullptr;
    if (epoch && (!S_ISREG(st.st_mode) || st.st_dev != folderDev)) {
        // A link, or a file mounted over the path, is checked by its stat at every read.
        epoch = 0;
        if (::stat(native.constData(), &st) != 0)
            return nullptr;
    }
    if (!S_ISREG(st.st_mode))
        return nullptr;
    if (auto p = CachedCurrent(file, IdOf(st), epoch))
        return p;
    const int64_t readNs = NowNs();
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FdGuard guard(fd);
    if (::fstat(fd, &st) != 0)
        return nullptr;
    const FileId id = IdOf(st);
    const int64_t stepNs = TimeStepNs(StampsOf(fd), id.mtimeNs);
    QByteArray bytes;
    {
        const PatchReadLock patchLock(fd, PatchReadWaitMs(file)); // a change made in place is read whole
        NotePatchByteHeld(file, patchLock.busy());
        if (patchLock.busy()) {
            // Whoever keeps it may be writing a change in place: the file as last read whole,
            // else a reading that two in a row agree on.
            if (auto p = CachedLastRead(file))
                return p;
            if (!ReadSettled(fd, bytes))
                return nullptr;
            return std::make_shared<Profile>(Parse(bytes, FileEncoding::Ansi));
        }
        if (auto p = CachedSameFile(file, id, stepNs, fd, readNs, epoch))
            return p;
        if (!platform::ReadFully(fd, bytes))
            return nullptr;
    }
    if (auto p = CachedSame(file, id, stepNs, bytes, readNs, epoch))
        return p;
    auto p = std::make_shared<Profile>(Parse(bytes, FileEncoding::Ansi));
    CacheEntry entry{id, p, readNs, stepNs, nullptr, 0};
    entry.watchEpoch = epoch;
    Remember(file, std::move(entry));
    return p;
}

// Opens and locks the file itself (creating it when asked) by the deadline, making sure that
// the lock is on the file the path names now: a writer that waited may find the file replaced.
// -1 when the file cannot be opened; -2 when it is missing and must not be created; -3 when
// someone else kept its lock past the deadline.
int OpenLocked(const QByteArray& native, bool create, bool& created, struct stat& held,
               FileLockClock::time_point deadline) {
    for (;;) {
        created = false;
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (!create)
                return -2;
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            created = fd >= 0;
        }
        if (fd < 0)
            return -1;
        const FileLockResult result = LockWholeFile(fd, FileLockKind::Exclusive, deadline);
        struct stat named {};
        if (result == FileLockResult::Locked && ::fstat(fd, &held) == 0 &&
            ::stat(native.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        if (result == FileLockResult::Busy)
            return -3;
        if (result != FileLockResult::Locked)
            return -1;
    }
}

// A file's lock taken through the open file this process wrote it with; given up when it
// ends, since that open file may stay in the cache.
class OwnFileLock {
public:
    OwnFileLock() = default;
    explicit OwnFileLock(std::shared_ptr<FdGuard> fd) : m_fd(std::move(fd)) {}
    OwnFileLock(OwnFileLock&&) = default;
    OwnFileLock(const OwnFileLock&) = delete;
    OwnFileLock& operator=(const OwnFileLock&) = delete;
    OwnFileLock& operator=(OwnFileLock&&) = delete;
    ~OwnFileLock() {
        // Given up in so many words: a close would not, while a child made by fork still
        // holds the open file.
        if (m_fd)
            UnlockWholeFile(m_fd->get());
    }
    explicit operator bool() const { return m_fd != nullptr; }
    int get() const { return m_fd->get(); }

private:
    std::shared_ptr<FdGuard> m_fd;
};

// Locks the own file the entry holds open, when this process opened it, and checks that the
// path still names it, without a link between; an empty lock otherwise, with busy set when
// someone else kept the lock past the deadline.
OwnFileLock LockOwnFile(const CacheEntry& entry, const QByteArray& native, struct stat& st,
                        FileLockClock::time_point deadline, bool& busy) {
    busy = false;
    if (entry.ownProcess != ProcessGeneration())
        return {};
    std::shared_ptr<FdGuard> own = entry.own;
    const FileLockResult result = LockWholeFile(own->get(), FileLockKind::Exclusive, deadline);
    busy = result == FileLockResult::Busy;
    if (result != FileLockResult::Locked)
        return {};
    OwnFileLock lock(std::move(own));
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == entry.id.dev &&
        st.st_ino == entry.id.ino)
        return lock;
    return {};
}

// Makes a rename in the folder of this path durable.
void SyncFolder(const QByteArray& native) {
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // some file systems cannot sync a folder; the file is written anyway
        ::close(fd);
    }
}

// A new empty file beside the path, "<path>.XXXXXX" with six random letters, made with the
// mode given (less the umask) and open for writing; -1 when none can be made.
int CreateTemporary(const QByteArray& native, mode_t mode, QByteArray& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = native + ".XXXXXX";
        uint64_t bits = random();
        for (qsizetype i = name.size() - 6; i < name.size(); ++i, bits /= 62)
            name[i] = kLetters[bits % 62];
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What a replacement of the file is made to survive (docs/architecture.md): every write
// survives a crash whole or not at all; a batch edit also survives a power loss once it
// has returned.
enum class Durability { Atomic, Durable };

// Reads, edits and atomically replaces the file under its lock, waited for at most
// kProfileLockWaitMs: held by someone else past that, nothing is written and errno is
// EWOULDBLOCK. The edit returns whether it changed anything; an unchanged file is not rewritten.
template <class Edit>
bool ModifyProfile(const QString& file, bool create, FileEncoding newFileEncoding, Durability durability,
                   Edit edit) {
    QByteArray native = QFile::encodeName(file);
    bool created = false;
    struct stat st {};
    CacheEntry entry;
    const bool cached = Take(file, entry);
    // Held by someone else past the wait: nothing is written, and the cache keeps what it had.
    const auto busy = [&] {
        if (cached)
            Remember(file, std::move(entry));
        NoteWriteLockHeld(file, true);
        errno = EWOULDBLOCK;
        return false;
    };
    const FileLockClock::time_point deadline = WriteLockDeadline(file);
    // A file this process wrote last is still open: locked through that open file, it needs
    // no new open when its path still names it (a link or a replaced file does not).
    bool ownBusy = false;
    const OwnFileLock locked =
        cached && entry.own ? LockOwnFile(entry, native, st, deadline, ownBusy) : OwnFileLock();
    if (ownBusy)
        return busy();
    std::unique_ptr<FdGuard> opened;
    if (!locked) {
        if (struct stat link{}; ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            const QFileInfo info(file); // write the file the link names, keep the link
            native = QFile::encodeName(info.exists() ? info.canonicalFilePath() : info.symLinkTarget());
        }
        const int fd = OpenLocked(native, create, created, st, deadline);
        if (fd == -3)
            return busy();
        if (fd == -2) {
            if (cached)
                Remember(file, std::move(entry));
            return true; // nothing to delete
        }
        if (fd < 0)
            return false;
        opened = std::make_unique<FdGuard>(fd);
    }
    NoteWriteLockHeld(file, false);
    const auto dropCreated = [&] {
        if (created)
            ::unlink(native.constData());
    };

    // The cached copy when it is known to be current, else what the file holds now. An
    // empty file is a new one, in the encoding asked for. Only a file system with fine
    // times keeps own files open.
    const int fd = locked ? locked.get() : opened->get();
    Stamps stamps = Stamps::Fine;
    bool inPlaceFs = locked && entry.ownInPlace;
    if (!locked) {
        struct statfs fs {};
        const bool known = ::fstatfs(fd, &fs) == 0;
        stamps = known ? StampsOf(fs) : Stamps::Unknown;
        inPlaceFs = known && IsLocalFileSystem(fs);
    }
    const FileId id = IdOf(st);
    if (!cached || id.size == 0 || !IsCurrent(entry, id)) {
        QByteArray bytes;
        const int64_t readNs = NowNs();
        // An own file is open behind what this process wrote into it.
        if ((locked && ::lseek(fd, 0, SEEK_SET) != 0) || !platform::ReadFully(fd, bytes)) {
            dropCreated();
            return false;
        }
        if (entry.profile && !bytes.isEmpty() && entry.profile->bytes == bytes) {
            entry.id = id;
            entry.verifiedNs = readNs;
            entry.own.reset();
        } else {
            entry = CacheEntry{
                id, std::make_shared<Profile>(Parse(bytes, newFileEncoding)), readNs, 0, nullptr, 0};
        }
        entry.stepNs = TimeStepNs(stamps, id.mtimeNs);
    }
    if (entry.profile.use_count() > 1) // a reader still holds it
        entry.profile = std::make_shared<Profile>(*entry.profile);
    Profile& p = *entry.profile;
    if (!edit(p)) {
        dropCreated();
        if (!created)
            Remember(file, std::move(entry));
        return true;
    }
    Serialise(p);
    // Every time the kernel gives from now on is later than this one.
    const int64_t ownStampNs = NowNs(CLOCK_REALTIME_COARSE) - 1;
    const int64_t writeNs = NowNs();

    // A single-key change of a file this process made, that keeps the size and lies within one
    // disk sector, is written where it stands (what the replacement below costs is mostly the
    // new file's pages): a crash or a power loss leaves that sector old or new, and readers of
    // ours wait for the write. Only the process that made the file writes it in place, so its
    // stamp stays its own: two processes' stamps within one clock tick are the same time.
    if (locked && durability == Durability::Atomic && inPlaceFs && st.st_nlink == 1 && p.changedFrom >= 0 &&
        p.bytes.size() == qsizetype(st.st_size)) {
        if (p.changedTo == p.changedFrom) { // the same bytes
            Remember(file, std::move(entry));
            return true;
        }
        FileId writtenId{};
        if (p.changedFrom / kSectorBytes == (p.changedTo - 1) / kSectorBytes &&
            PatchInPlace(fd, p, id, ownStampNs, writtenId)) {
            const bool own = writtenId.mtimeNs == ownStampNs;
            const std::shared_ptr<FdGuard> keep = own ? entry.own : nullptr;
            CacheEntry written{writtenId,
                               std::move(entry.profile),
                               writeNs,
                               TimeStepNs(stamps, writtenId.mtimeNs),
                               keep,
                               0,
                               keep ? ProcessGeneration() : 0};
            written.ownInPlace = keep != nullptr;
            Remember(file, std::move(written));
            return true;
        }
    }

    QByteArray tmpl;
    const int tfd = CreateTemporary(native, st.st_mode & 07777, tmpl);
    if (tfd < 0) {
        dropCreated();
        return false;
    }
    auto written = std::make_shared<FdGuard>(tfd);
    struct stat wst {};
    bool ok = WriteFully(tfd, p.bytes);
    if (ok && stamps == Stamps::Fine) {
        const timespec times[2] = {{0, UTIME_OMIT}, FromNs(ownStampNs)};
        (void)::futimens(tfd, times); // without it the file is only re-read more often
    }
    // The data reach the disk before the new name does, so that even a power loss leaves
    // the old file or the new one.
    ok = ok && ::fdatasync(tfd) == 0 && ::fstat(tfd, &wst) == 0;
    // The mode the umask took away, and the owner when root writes a user's file, are set
    // only where they differ: most writes need neither call.
    if (ok && (wst.st_mode & 07777) != (st.st_mode & 07777))
        ok = ::fchmod(tfd, st.st_mode & 07777) == 0;
    if (ok && (wst.st_uid != st.st_uid || wst.st_gid != st.st_gid) && ::geteuid() == 0)
        (void)!::fchown(tfd, st.st_uid, st.st_gid);
    const FileId writtenId = IdOf(wst);
    const bool own = ok && stamps == Stamps::Fine && writtenId.mtimeNs == ownStampNs;
    if (!own)
        ok = written->Close() && ok;
    ok = ok && ::rename(tmpl.constData(), native.constData()) == 0;
    if (!ok) {
        ::unlink(tmpl.constData());
        dropCreated();
        return false;
    }
    if (durability == Durability::Durable)
        SyncFolder(native);
    CacheEntry replaced{writtenId,
                        std::move(entry.profile),
                        writeNs,
                        TimeStepNs(stamps, writtenId.mtimeNs),
                        own ? std::move(written) : nullptr,
                        0,
                        own ? ProcessGeneration() : 0};
    replaced.ownInPlace = own && inPlaceFs;
    Remember(file, std::move(replaced));
    return true;
}

FileEncoding ToFileEncoding(ProfileEncoding e) {
    return e == ProfileEncoding::Utf16LE ? FileEncoding::Utf16LE : FileEncoding::Ansi;
}

int32_t ParseProfileInt(QStringView v) {
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-'))
        negative = v[i++] == u'-';
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
        n = n * 10u + uint32_t(v[i].unicode() - u'0');
    return static_cast<int32_t>(negative ? 0u - n : n);
}

// The entry's value, else the default without its trailing blanks; cut to the buffer.
QString ValueOf(const Entry* e, const QString& defaultText, qsizetype bufferChars) {
    QString result;
    if (e) {
        result = e->value;
    } else {
        qsizetype n = defaultText.size();
        while (n > 0 && defaultText[n - 1] == u' ')
            --n;
        result = defaultText.left(n);
    }
    if (bufferChars > 0 && result.size() > bufferChars - 1)
        result.truncate(bufferChars - 1);
    return result;
}

QString ValueOrDefault(const Profile* p, const QString& section, const QString& key,
                       const QString& defaultText, qsizetype bufferChars) {
    return ValueOf(p ? FindEntry(*p, section, key) : nullptr, defaultText, bufferChars);
}

// A line end inside a section name, key or value would end its line in the file and start
// another there, which every reader would take for an entry of its own: such a write is refused.
bool IsWritable(const QString& section, const QString& key, const QString& value) {
    return !HoldsLineEnd(section) && !HoldsLineEnd(key) && !HoldsLineEnd(value);
}

class ProfileEditor final : public PrivateProfileEditor {
public:
    explicit ProfileEditor(Profile& p) : m_p(p) {}
    QString Get(const QString& section, const QString& key, const QString& defaultText,
                qsizetype bufferChars) const override {
        return ValueOrDefault(&m_p, section, key, defaultText, bufferChars);
    }
    void Set(const QString& section, const QString& key, const QString& value) override {
        if (!IsWritable(section, key, value)) {
            m_refused.append(QStringLiteral("[%1] %2").arg(section, key));
            return;
        }
        m_changed = SetValue(m_p, section, key, value) || m_changed;
    }
    void Delete(const QString& section, const QString& key) override {
        m_changed = DeleteKey(m_p, section, key) || m_changed;
    }
    bool changed() const { return m_changed; }
    const QStringList& refused() const { return m_refused; }

private:
    Profile& m_p;
    bool m_changed = false;
    QStringList m_refused; // "[section] key" of each refused Set
};

class ProfileReader final : public PrivateProfileReader {
public:
    explicit ProfileReader(const Profile* p) : m_p(p) {}
    QString Get(const QString& section, const QString& key, const QString& defaultText,
                qsizetype bufferChars) const override {
        if (!m_p)
            return ValueOf(nullptr, defaultText, bufferChars);
        // A reader asks for many keys of one section in a row: the section is looked up once.
        if (!m_sectionKnown || section != m_sectionName) {
            m_sectionName = section;
            m_section = FindSection(*m_p, section);
            m_sectionKnown = true;
        }
        return ValueOf(FindKey(m_section, key), defaultText, bufferChars);
    }

private:
    const Profile* m_p;
    mutable QString m_sectionName;
    mutable const Section* m_section = nullptr;
    mutable bool m_sectionKnown = false;
};

} // namespace

void ReadPrivateProfile(const QString& file, const std::function<void(const PrivateProfileReader&)>& read) {
    const auto p = LoadProfile(file);
    const ProfileReader reader(p.get());
    read(reader);
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultText,
                                const QString& file, qsizetype bufferChars) {
    const auto p = LoadProfile(file);
    return ValueOrDefault(p.get(), section, key, defaultText, bufferChars);
}

bool EditPrivateProfile(const QString& file, ProfileEncoding newFileEncoding,
                        const std::function<void(PrivateProfileEditor&)>& edit, QStringList* refusedKeys) {
    QStringList refused;
    const bool written =
        ModifyProfile(file, true, ToFileEncoding(newFileEncoding), Durability::Durable, [&](Profile& p) {
            ProfileEditor editor(p);
            edit(editor);
            refused = editor.refused();
            return editor.changed();
        });
    if (refusedKeys) {
        *refusedKeys = refused;
        return written;
    }
    return written && refused.isEmpty();
}

void EditPrivateProfileCopy(const QString& file, const std::function<void(PrivateProfileEditor&)>& edit) {
    const auto loaded = LoadProfile(file);
    Profile copy = loaded ? *loaded : Profile{};
    ProfileEditor editor(copy);
    edit(editor);
}

int32_t GetPrivateProfileInt(const QString& section, const QString& key, int32_t defaultValue,
                             const QString& file) {
    const auto p = LoadProfile(file);
    const Entry* e = p ? FindEntry(*p, section, key) : nullptr;
    if (!e || e->value.isEmpty())
        return defaultValue;
    return ParseProfileInt(e->value);
}

QStringList GetPrivateProfileSectionNames(const QString& file) {
    QStringList names;
    if (const auto p = LoadProfile(file))
        for (size_t i = 0; i < p->sections.size(); ++i)
            if (p->sectionIndex.value(Fold(p->sections[i].name)) == int(i))
                names.append(p->sections[i].name);
    return names;
}

QStringList GetPrivateProfileSection(const QString& section, const QString& file) {
    QStringList lines;
    const auto p = LoadProfile(file);
    if (const Section* s = p ? FindSection(*p, section) : nullptr)
        for (const Entry& e : s->entries)
            lines.append(e.hasEquals ? e.key + u'=' + e.value : e.text);
    return lines;
}

QStringList GetPrivateProfileKeyNames(const QString& section, const QString& file) {
    QStringList keys;
    const auto p = LoadProfile(file);
    if (const Section* s = p ? FindSection(*p, section) : nullptr)
        for (size_t i = 0; i < s->entries.size(); ++i)
            if (s->entries[i].hasEquals && s->keys.value(Fold(s->entries[i].key)) == int(i))
                keys.append(s->entries[i].key);
    return keys;
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file, ProfileEncoding newFileEncoding) {
    if (!IsWritable(section, key, value))
        return false;
    return ModifyProfile(file, true, ToFileEncoding(newFileEncoding), Durability::Atomic,
                         [&](Profile& p) { return SetValue(p, section, key, value); });
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& file) {
    return ModifyProfile(file, false, FileEncoding::Ansi, Durability::Atomic,
                         [&](Profile& p) { return DeleteKey(p, section, key); });
}

bool DeletePrivateProfileSection(const QString& section, const QString& file) {
    return ModifyProfile(file, false, FileEncoding::Ansi, Durability::Atomic,
                         [&](Profile& p) { return DeleteSection(p, section); });
}

bool WritePrivateProfileSection(const QString& section, const QStringList& entries, const QString& file,
                                ProfileEncoding newFileEncoding) {
    if (HoldsLineEnd(section) || std::any_of(entries.begin(), entries.end(), HoldsLineEnd)) {
        errno = EINVAL;
        return false;
    }
    return ModifyProfile(file, true, ToFileEncoding(newFileEncoding), Durability::Durable,
                         [&](Profile& p) { return ReplaceSection(p, section, entries); });
}

bool HoldsLineEnd(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace platform
