#include "core/FileUtils.h"

#include "core/ProgramTime.h"
#include "core/ProgramVersionConfig.h"
#include "platform/FileSearch.h"
#include "platform/FileVersionStamp.h"
#include "platform/KnownFolders.h"
#include "platform/MountedVolumes.h"
#include "platform/PathSeparators.h"
#include "platform/ProgramPath.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace {

ORVEX_DEFINE_FILE_VERSION_STAMP(kFileVersionStamp, ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR,
                                ORVEX_VERSION_PATCH, ORVEX_VERSION_TWEAK);

// Shared data: everyone reads, the owner writes.
constexpr mode_t kSharedFileMode = 0644;
constexpr mode_t kSharedFolderMode = 0755;

constexpr qsizetype kMaxFolderLength = PATH_MAX - 1;
constexpr qsizetype kMaxNameLength = NAME_MAX;

QString Native(const QString& path) {
    return platform::NormalizeSeparators(path);
}

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(Native(path));
}

// An empty text stays empty: no folder is not the root.
QString WithTrailingSlash(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// A path beginning with "./" means the same without it.
QString WithoutDotSlash(const QString& path) {
    const QString native = Native(path);
    return native.startsWith(QStringLiteral("./")) ? native.mid(2) : native;
}

bool StatPath(const QString& path, struct stat& st) {
    return !path.isEmpty() && ::stat(Encoded(path).constData(), &st) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsRootFolder(const struct stat& st) {
    struct stat root {};
    return S_ISDIR(st.st_mode) && ::stat("/", &root) == 0 && SameFile(st, root);
}

QString TrimRightRun(QString text, QChar c) {
    while (text.endsWith(c))
        text.chop(1);
    return text;
}

QString TrimLeftRun(QString text, QChar c) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == c)
        ++i;
    return text.mid(i);
}

// Removes the entry name inside the open folder dirFd, with all it holds when it is a
// folder. Links are removed as links and never entered; an error does not stop the
// deletion of the other entries.
bool RemoveEntryAt(int dirFd, const QByteArray& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0;

    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names first: removing entries while reading the folder may skip some.
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..")
            names.push_back(child);
    }
    bool ok = true;
    for (const QByteArray& child : names)
        ok = RemoveEntryAt(::dirfd(dir), child) && ok;
    ::closedir(dir);
    return ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0 && ok;
}

bool RemovePath(const QString& folder, const QString& name) {
    const int dirFd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const bool ok = RemoveEntryAt(dirFd, QFile::encodeName(name));
    ::close(dirFd);
    return ok;
}

using FolderChain = std::vector<std::pair<dev_t, ino_t>>;

void AppendFolderTree(const QString& folder, std::vector<FolderTreeEntry>& out, FolderChain& chain) {
    std::vector<QString> names;
    ListFilesInFolder(folder, QStringLiteral("*.*"), names);
    for (const QString& name : names)
        out.push_back({folder + u'/' + name, false});
    ListSubfolders(folder, names);
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        out.push_back({path, true});
        struct stat st {};
        if (!StatPath(path, st))
            continue;
        const std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            continue;
        chain.push_back(id);
        AppendFolderTree(path, out, chain);
        chain.pop_back();
    }
}

// Hands every file name that folder/mask matches to add; false when the search found
// nothing at all.
template <typename Add>
bool ForEachFileName(const QString& folder, const QString& mask, Add add, bool sorted = true) {
    std::vector<platform::SearchEntry> entries;
    if (platform::FindEntries(folder + u'/' + mask, entries, sorted) != platform::SearchStatus::Found)
        return false;
    for (const platform::SearchEntry& entry : entries) {
        if (!entry.isFolder)
            add(entry.name);
    }
    return true;
}

} // namespace

// --- Paths ---

bool SplitPath(const QString& path, QString& drive, QString& folder, QString& title, QString& extension) {
    const QString native = Native(path);
    const qsizetype slash = native.lastIndexOf(u'/');
    const QString name = native.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    drive.clear();
    folder = native.left(slash + 1);
    title = dot < 0 ? name : name.left(dot);
    extension = dot < 0 ? QString() : name.mid(dot);
    return folder.size() <= kMaxFolderLength && title.size() <= kMaxNameLength &&
           extension.size() <= kMaxNameLength;
}

bool GetPathFolder(const QString& path, QString& out) {
    out.clear();
    QString drive, folder, title, extension;
    if (!SplitPath(path, drive, folder, title, extension))
        return false;
    out = drive + folder;
    return true;
}

bool GetPathFileName(const QString& path, QString& out) {
    QString drive, folder, title, extension;
    if (!SplitPath(path, drive, folder, title, extension))
        return false;
    out = title + extension;
    return true;
}

bool GetPathFileTitle(const QString& path, QString& out) {
    out.clear();
    QString drive, folder, extension;
    return SplitPath(path, drive, folder, out, extension);
}

bool GetFileExtension(const QString& path, QString& out) {
    if (path.size() <= 3)
        return false;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 >= path.size())
        return false;
    out = path.mid(dot + 1);
    return true;
}

bool JoinPath(const QString& base, const QString& relative, QString& out) {
    const QString left = TrimRightRun(TrimRightRun(Native(base), u'/'), u' ');
    const QString right = TrimLeftRun(TrimLeftRun(Native(relative), u'/'), u' ');
    out = left + u'/' + right;
    return true;
}

QString MakeSafeFileName(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    QString out = text.mid(start);
    // Longer runs first, so "::", "->" and "//" each give a single "_".
    static const char16_t* const kReplaced[] = {u"::", u":", u",", u"\\\\", u"\\", u"////", u"//", u"/",
                                                u"*",  u"?", u".", u"->",   u"<",  u">",    u"|"};
    for (const char16_t* what : kReplaced)
        out.replace(QString::fromUtf16(what), QStringLiteral("_"));
    return out;
}

// --- The running program and the standard folders ---

QString GetModuleFilePath() {
    return platform::GetProgramPath();
}

QString GetModuleFolder() {
    return WithTrailingSlash(platform::GetProgramFolder());
}

QString GetModuleFileTitle() {
    return platform::GetProgramFileTitle();
}

QString GetSystemTempPath() {
    return WithTrailingSlash(platform::GetTempLocation());
}

bool GetShellFolderPath(int csidl, QString& out) {
    out.clear();
    QString path;
    switch (csidl) {
    case CSIDL_PERSONAL:
        path = platform::GetDocumentsLocation();
        break;
    case CSIDL_STARTUP:
        path = platform::GetAutostartLocation();
        break;
    case CSIDL_COMMON_STARTUP:
        path = platform::GetCommonAutostartLocation();
        break;
    case CSIDL_APPDATA:
        path = platform::GetUserAppDataLocation();
        break;
    case CSIDL_COMMON_APPDATA:
        path = platform::GetCommonAppDataLocation();
        break;
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86:
        path = platform::GetProgramFilesLocation();
        break;
    default:
        return false;
    }
    if (path.size() > 1)
        path = TrimRightRun(path, u'/');
    if (path.isEmpty())
        return false;
    out = path;
    return true;
}

bool GetMyDocumentsFolder(QString& out) {
    return GetShellFolderPath(CSIDL_PERSONAL, out);
}

bool GetStartupFolder(QString& out) {
    return GetShellFolderPath(CSIDL_STARTUP, out);
}

bool GetCommonStartupFolder(QString& out) {
    return GetShellFolderPath(CSIDL_COMMON_STARTUP, out);
}

bool GetUserAppDataFolder(QString& out) {
    return GetShellFolderPath(CSIDL_APPDATA, out);
}

bool GetCommonAppDataFolder(QString& out) {
    return GetShellFolderPath(CSIDL_COMMON_APPDATA, out);
}

bool GetProgramFilesFolder(QString& out) {
    return GetShellFolderPath(CSIDL_PROGRAM_FILES, out);
}

bool GetProgramFilesX86Folder(QString& out) {
    return GetShellFolderPath(CSIDL_PROGRAM_FILESX86, out);
}

// --- Existence and creation ---

bool PathExists(const QString& path) {
    struct stat st {};
    return StatPath(path, st);
}

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    std::vector<platform::SearchEntry> entries;
    if (platform::FindEntries(path, entries) != platform::SearchStatus::Found)
        return false;
    for (const platform::SearchEntry& entry : entries) {
        if (!entry.isFolder)
            return true;
    }
    return false;
}

bool EnsureFileExists(const QString& path) {
    if (FileExists(path))
        return true;
    const QString file = WithoutDotSlash(path);
    if (file.isEmpty())
        return false;
    // No O_TRUNC: a file that another thread made meanwhile keeps what it has been given.
    const int fd = ::open(Encoded(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kSharedFileMode);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool CreateFolderForEveryone(const QString& path) {
    const QString folder = WithoutDotSlash(path);
    return !folder.isEmpty() && ::mkdir(Encoded(folder).constData(), kSharedFolderMode) == 0;
}

bool EnsureFolderExists(const QString& path) {
    return PathExists(path) || CreateFolderForEveryone(path);
}

bool CreateFolderPath(const QString& path) {
    const QString full = TrimRightRun(Native(path), u'/') + u'/';
    QString drive, folder, title, extension;
    if (!SplitPath(full, drive, folder, title, extension))
        return false;
    // A relative path stays relative to the current folder.
    const bool absolute = folder.startsWith(u'/');
    const QStringList names = folder.split(u'/', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return false;
    QString current = drive;
    for (const QString& name : names) {
        current =
            current.isEmpty() ? (absolute ? QStringLiteral("/") : QString()) + name : current + u'/' + name;
        // A file of the level's name is no folder: nothing can be made below it.
        struct stat st {};
        if (StatPath(current, st)) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        // Another process may have made the folder meanwhile; only its absence is a failure.
        CreateFolderForEveryone(current);
        if (!StatPath(current, st) || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// --- Copying and deleting ---

bool CopyFileContents(const QString& source, const QString& target) {
    if (!EnsureFileExists(target))
        return false;
    struct stat from {
    }, to{};
    // Opening the target for writing would empty a source that is the same file.
    if (StatPath(source, from) && StatPath(WithoutDotSlash(target), to) && SameFile(from, to))
        return true;
    QFile in(Native(source));
    QFile out(WithoutDotSlash(target));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
    return out.flush();
}

bool CopyFileComplete(const QString& source, const QString& target) {
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!CopyFileContents(source, partial) ||
        ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool DeletePathSilently(const QString& path) {
    const QString native = Native(path);
    if (!native.startsWith(u'/'))
        return false;
    const qsizetype slash = native.lastIndexOf(u'/');
    const QString name = native.mid(slash + 1);

    if (platform::HasWildcards(name)) {
        const QString folder = slash == 0 ? QStringLiteral("/") : native.left(slash);
        struct stat st {};
        if (!StatPath(folder, st) || IsRootFolder(st))
            return false;
        std::vector<platform::SearchEntry> entries;
        const platform::SearchStatus status = platform::FindEntries(native, entries);
        if (status == platform::SearchStatus::Failed)
            return false;
        bool ok = true;
        for (const platform::SearchEntry& entry : entries) {
            if (entry.name != u"." && entry.name != u"..")
                ok = RemovePath(folder, entry.name) && ok;
        }
        return ok;
    }

    const QString clean = QDir::cleanPath(native);
    struct stat st {};
    if (clean == u"/" || ::lstat(Encoded(clean).constData(), &st) != 0 || IsRootFolder(st))
        return false;
    const qsizetype cut = clean.lastIndexOf(u'/');
    return RemovePath(cut == 0 ? QStringLiteral("/") : clean.left(cut), clean.mid(cut + 1));
}

bool DeleteFolderContents(const QString& folder) {
    if (folder.isEmpty())
        return false;
    QString pattern = Native(folder);
    if (!pattern.endsWith(u'/'))
        pattern += u'/';
    return DeletePathSilently(pattern + QStringLiteral("*.*"));
}

// --- Listing ---

bool ListFilesInFolder(const QString& folder, const QString& mask, std::vector<QString>& out) {
    out.clear();
    return ForEachFileName(folder, mask, [&out](const QString& name) { out.push_back(name); });
}

bool CollectFileNames(const QString& folder, const QString& mask, std::set<QString>& out) {
    out.clear();
    // The set orders the names: the search need not.
    return ForEachFileName(
        folder, mask, [&out](const QString& name) { out.insert(name); }, false);
}

bool ListSubfolders(const QString& folder, std::vector<QString>& out) {
    out.clear();
    const QString native = Native(folder);
    const QString pattern = native.isEmpty() || native.endsWith(u'/') ? native + QStringLiteral("*.*")
                                                                      : native + QStringLiteral("/*.*");
    std::vector<platform::SearchEntry> entries;
    const platform::SearchStatus status = platform::FindEntries(pattern, entries);
    if (status != platform::SearchStatus::Found)
        return status == platform::SearchStatus::NothingFound;
    for (const platform::SearchEntry& entry : entries) {
        if (entry.isFolder && entry.name != u"." && entry.name != u"..")
            out.push_back(entry.name);
    }
    return true;
}

bool ListFolderTree(const QString& folder, std::vector<FolderTreeEntry>& out) {
    const QString native = Native(folder);
    FolderChain chain;
    struct stat st {};
    if (StatPath(native, st))
        chain.emplace_back(st.st_dev, st.st_ino);
    AppendFolderTree(native, out, chain);
    return true;
}

bool ListDrives(std::vector<DriveInfo>& out) {
    for (const platform::MountedVolume& volume : platform::ListMountedVolumes())
        out.push_back({volume.mountPoint, volume.label, volume.removable});
    return true;
}

// --- Facts about a file ---

bool GetFileSize64(const QString& path, uint64_t& out) {
    out = 0;
    struct stat st {};
    if (!StatPath(path, st))
        return false;
    if (S_ISREG(st.st_mode))
        out = static_cast<uint64_t>(st.st_size);
    return true;
}

bool GetFileLastWriteTime(const QString& path, FILETIME& out) {
    struct stat st {};
    if (!StatPath(path, st))
        return false;
    // FILETIME counts 100-ns ticks from 1601-01-01 UTC, 11644473600 s before 1970.
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
    if (seconds < 0)
        return false;
    out = platform::TicksToFileTime(static_cast<uint64_t>(seconds) * 10000000u +
                                    static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u);
    return true;
}

bool GetFileWriteSystemTime(const QString& path, SYSTEMTIME& out) {
    FILETIME utc;
    FILETIME local;
    if (!GetFileLastWriteTime(path, utc) || !platform::FileTimeToLocalFileTime(utc, local))
        return false;
    FileTimeToSystemTimeValue(platform::FileTimeToTicks(local), out);
    return true;
}

bool GetFileVersionNumbers(const QString& path, uint16_t& major, uint16_t& minor, uint16_t& build,
                           uint16_t& revision) {
    major = minor = build = revision = 0;
    uint16_t numbers[4] = {};
    if (!platform::ReadFileVersionStamp(Native(path), numbers))
        return false;
    major = numbers[0];
    minor = numbers[1];
    build = numbers[2];
    revision = numbers[3];
    return true;
}
