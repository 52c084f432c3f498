#include "platform/PrivateProfile.h"

#include "platform/CodePage.h"
#include "platform/FdIo.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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

struct Line {
    QByteArray raw; // as stored, line end included
    QString text;   // decoded, without the line end
    bool ended = false;
};

struct Entry {
    QString key;   // text before the first "=", trimmed
    QString value; // text after it, trimmed, one pair of enclosing quotes removed
    QString text;  // the whole line, trimmed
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
    QByteArray lineEnd; // encoded line end used for lines we add
    std::vector<Line> lines;
    std::vector<Section> sections;
    QHash<QString, int> sectionIndex; // folded name -> first section with that name
    QByteArray bytes;                 // the whole file as read or written
};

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
    return TrimBlanks(name).toString().toCaseFolded();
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
    entry.text = t.toString();
    const qsizetype eq = t.indexOf(u'=');
    entry.hasEquals = eq >= 0;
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
    bool crlf = true, seenEnd = false;
    while (pos < size) {
        qsizetype nl = pos;
        while (nl < size && !(d[nl] == '\n' && (unit == 1 || d[nl + 1] == 0)))
            nl += unit;
        Line line;
        line.ended = nl < size;
        const qsizetype next = line.ended ? nl + unit : size;
        qsizetype textEnd = nl;
        if (line.ended && textEnd - unit >= pos && d[textEnd - unit] == '\r' &&
            (unit == 1 || d[textEnd - 1] == 0))
            textEnd -= unit;
        if (line.ended && !seenEnd) {
            seenEnd = true;
            crlf = textEnd != nl;
        }
        line.raw = bytes.mid(pos, next - pos);
        line.text = DecodeText(p.encoding, d + pos, textEnd - pos);
        p.lines.push_back(std::move(line));
        pos = next;
    }
    p.lineEnd = EncodeText(p.encoding, crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    p.bytes = bytes;
    BuildIndex(p);
    return p;
}

QByteArray Serialise(const Profile& p) {
    QByteArray out = BomOf(p.encoding);
    for (const Line& l : p.lines)
        out += l.raw;
    return out;
}

const Section* FindSection(const Profile& p, const QString& section) {
    const auto it = p.sectionIndex.constFind(Fold(section));
    return it == p.sectionIndex.cend() ? nullptr : &p.sections[*it];
}

const Entry* FindEntry(const Profile& p, const QString& section, const QString& key) {
    const Section* s = FindSection(p, section);
    if (!s)
        return nullptr;
    const auto it = s->keys.constFind(Fold(key));
    return it == s->keys.cend() ? nullptr : &s->entries[*it];
}

// --- editing ----------------------------------------------------------------------

Line MakeLine(const Profile& p, const QString& text) {
    return Line{EncodeText(p.encoding, text) + p.lineEnd, text, true};
}

// A line that gets a successor needs its line end.
void EndLine(Profile& p, int index) {
    Line& l = p.lines[index];
    if (!l.ended) {
        l.raw += p.lineEnd;
        l.ended = true;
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
        const bool ended = p.lines[at].ended;
        p.lines[at] = MakeLine(p, text);
        if (!ended) { // keep a last line without line end as it was
            p.lines[at].raw.chop(p.lineEnd.size());
            p.lines[at].ended = false;
        }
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
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        p.lines.erase(p.lines.begin() + *it);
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
        changed = true;
    }
    if (changed)
        BuildIndex(p);
    return changed;
}

// --- file access and the cache ------------------------------------------------------

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return FileId{st.st_dev, st.st_ino, st.st_size,
                  int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// File times advance in coarse steps (up to 2 s on some file systems): a file whose
// modification time is this close to the moment it was read may change again without
// a new time, so such an entry is confirmed by its bytes until it is old enough.
constexpr int64_t kTimeGranularityNs = 2'100'000'000;
constexpr qsizetype kCacheCapacity = 64;

struct CacheEntry {
    FileId id;
    std::shared_ptr<const Profile> profile;
    int64_t verifiedNs = 0; // the bytes were known to be current at this time
    uint64_t lastUse = 0;
};

// Built on first use, so that reads during static initialisation find it.
struct Cache {
    std::mutex mutex;
    QHash<QString, CacheEntry> entries;
    uint64_t useCounter = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The cached profile when it certainly matches the file with this id; otherwise null.
std::shared_ptr<const Profile> CachedTrusted(const QString& file, const FileId& id) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || !(it->id == id) || id.mtimeNs + kTimeGranularityNs >= it->verifiedNs)
        return nullptr;
    it->lastUse = ++c.useCounter;
    return it->profile;
}

// The cached profile when its bytes are these; the entry then counts as verified now.
std::shared_ptr<const Profile> CachedSame(const QString& file, const FileId& id, const QByteArray& bytes,
                                          int64_t readNs) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    const auto it = c.entries.find(file);
    if (it == c.entries.end() || it->profile->bytes != bytes)
        return nullptr;
    it->id = id;
    it->verifiedNs = readNs;
    it->lastUse = ++c.useCounter;
    return it->profile;
}

void Remember(const QString& file, const FileId& id, std::shared_ptr<const Profile> profile, int64_t readNs) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    if (c.entries.size() >= kCacheCapacity && !c.entries.contains(file)) {
        auto oldest = c.entries.begin();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        c.entries.erase(oldest);
    }
    c.entries.insert(file, CacheEntry{id, std::move(profile), readNs, ++c.useCounter});
}

void Forget(const QString& file) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.entries.remove(file);
}

// The parsed file; null when it is missing or unreadable.
std::shared_ptr<const Profile> LoadProfile(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (auto p = CachedTrusted(file, IdOf(st)))
        return p;
    const int64_t readNs = NowNs();
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    QByteArray bytes;
    const bool ok = ::fstat(fd, &st) == 0 && platform::ReadFully(fd, bytes);
    ::close(fd);
    if (!ok)
        return nullptr;
    const FileId id = IdOf(st);
    if (auto p = CachedSame(file, id, bytes, readNs))
        return p;
    auto p = std::make_shared<const Profile>(Parse(bytes, FileEncoding::Ansi));
    Remember(file, id, p, readNs);
    return p;
}

// Opens and locks the file itself (creating it when asked), making sure that the lock
// is on the file the path names now: a writer that waited may find the file replaced.
// -1 when the file cannot be opened; -2 when it is missing and must not be created.
int OpenLocked(const QByteArray& native, bool create, bool& created) {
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
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held {
        }, named{};
        if (rc == 0 && ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
        if (rc != 0)
            return -1;
    }
}

// Reads, edits and atomically replaces the file under its lock. The edit returns
// whether it changed anything; an unchanged file is not rewritten.
template <class Edit>
bool ModifyProfile(const QString& file, bool create, FileEncoding newFileEncoding, Edit edit) {
    QString target = file;
    const QFileInfo info(file);
    if (info.isSymLink()) // write the file the link names, keep the link
        target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray native = QFile::encodeName(target);

    bool created = false;
    const int fd = OpenLocked(native, create, created);
    if (fd == -2)
        return true; // nothing to delete
    if (fd < 0)
        return false;
    platform::UniqueFd guard(fd);
    const auto dropCreated = [&] {
        if (created)
            ::unlink(native.constData());
    };

    struct stat st {};
    QByteArray bytes;
    const int64_t readNs = NowNs();
    if (::fstat(fd, &st) != 0 || !platform::ReadFully(fd, bytes)) {
        dropCreated();
        return false;
    }
    const auto cached = CachedSame(file, IdOf(st), bytes, readNs);
    Profile p = cached ? *cached : Parse(bytes, newFileEncoding);
    if (!edit(p)) {
        dropCreated();
        return true;
    }
    p.bytes = Serialise(p);

    QByteArray tmpl = native + ".XXXXXX";
    const int tfd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (tfd < 0) {
        dropCreated();
        return false;
    }
    const int64_t writeNs = NowNs();
    struct stat written {};
    bool ok = ::fchmod(tfd, st.st_mode & 07777) == 0;
    if (ok && ::geteuid() == 0)
        (void)!::fchown(tfd, st.st_uid, st.st_gid); // keep the owner when root writes a user's file
    ok = ok && WriteFully(tfd, p.bytes) && ::fdatasync(tfd) == 0 && ::fstat(tfd, &written) == 0;
    ok = ::close(tfd) == 0 && ok;
    ok = ok && ::rename(tmpl.constData(), native.constData()) == 0;
    if (!ok) {
        ::unlink(tmpl.constData());
        dropCreated();
        Forget(file);
        return false;
    }
    Remember(file, IdOf(written), std::make_shared<const Profile>(std::move(p)), writeNs);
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

QString ValueOrDefault(const Profile* p, const QString& section, const QString& key,
                       const QString& defaultText, qsizetype bufferChars) {
    const Entry* e = p ? FindEntry(*p, section, key) : nullptr;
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

class ProfileEditor final : public PrivateProfileEditor {
public:
    explicit ProfileEditor(Profile& p) : m_p(p) {}
    QString Get(const QString& section, const QString& key, const QString& defaultText,
                qsizetype bufferChars) const override {
        return ValueOrDefault(&m_p, section, key, defaultText, bufferChars);
    }
    void Set(const QString& section, const QString& key, const QString& value) override {
        m_changed = SetValue(m_p, section, key, value) || m_changed;
    }
    bool changed() const { return m_changed; }

private:
    Profile& m_p;
    bool m_changed = false;
};

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultText,
                                const QString& file, qsizetype bufferChars) {
    const auto p = LoadProfile(file);
    return ValueOrDefault(p.get(), section, key, defaultText, bufferChars);
}

bool EditPrivateProfile(const QString& file, ProfileEncoding newFileEncoding,
                        const std::function<void(PrivateProfileEditor&)>& edit) {
    return ModifyProfile(file, true, ToFileEncoding(newFileEncoding), [&](Profile& p) {
        ProfileEditor editor(p);
        edit(editor);
        return editor.changed();
    });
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
    return ModifyProfile(file, true, ToFileEncoding(newFileEncoding),
                         [&](Profile& p) { return SetValue(p, section, key, value); });
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& file) {
    return ModifyProfile(file, false, FileEncoding::Ansi,
                         [&](Profile& p) { return DeleteKey(p, section, key); });
}

bool DeletePrivateProfileSection(const QString& section, const QString& file) {
    return ModifyProfile(file, false, FileEncoding::Ansi,
                         [&](Profile& p) { return DeleteSection(p, section); });
}

} // namespace platform
