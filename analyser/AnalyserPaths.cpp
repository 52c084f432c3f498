/*
 * Builds and splits the paths of a project's files and does the disk work on them through POSIX
 * calls. The stat, access and mkdir calls here get their path through Native, whereas the joining
 * and splitting functions work on the text as given. Failed folder and copy operations come back
 * as FsResult codes, most of them derived from errno by MapLastError, which must therefore run
 * before another call overwrites that value. The data, reference, record and image paths are
 * numbered or timed names put under a folder with JoinPath.
 */
#include "analyser/AnalyserPaths.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/AnalyserFiles.h"
#include "core/FormatString.h"
#include "platform/FileSearch.h"
#include "platform/PathSeparators.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace k220 {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(platform::NormalizeSeparators(path));
}

// An empty path fails before stat is called, so errno then keeps its earlier value. Links are
// followed, so `st` describes the target.
bool Stat(const QString& path, struct stat& st) {
    return !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0;
}

// Gives -1 when neither separator occurs; for a\b/c it is max(3, 1) = 3.
qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

FILETIME ToFileTime(const timespec& t) {
    constexpr int64_t SecondsFrom1601To1970 = 11644473600LL;
    const int64_t seconds = static_cast<int64_t>(t.tv_sec) + SecondsFrom1601To1970;
    // A time before 1601 becomes zero, as the unsigned ticks cannot hold it.
    if (seconds < 0)
        return {};
    // Both parts become 100-ns ticks: 1970-01-01 plus 250 ns gives 116444736000000000 + 2, and the
    // last 50 ns are dropped.
    return platform::TicksToFileTime(static_cast<uint64_t>(seconds) * 10000000u +
                                     static_cast<uint64_t>(t.tv_nsec) / 100u);
}

QString Formatted(const char16_t* format, int32_t number) {
    return FormatString(QString::fromUtf16(format), number);
}

} // namespace

QString JoinPath(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    return first + u'/' + second;
}

// Joining from the right lets an empty middle part drop out: "a", "" and "c" give "a/c". An empty
// third part leaves a trailing "/".
QString JoinPath3(const QString& first, const QString& second, const QString& third) {
    return JoinPath(first, JoinPath(second, third));
}

// "/data" gives an empty parent, which keeps CreateFolderRecursive from climbing past the root.
QString ParentPath(const QString& path) {
    const qsizetype at = LastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

QString PathFileName(const QString& path) {
    const qsizetype at = LastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

bool PathExists(const QString& path) {
    return !path.isEmpty() && ::access(Native(path).constData(), F_OK) == 0;
}

bool PathExists(const char16_t* path) {
    return path && PathExists(QString::fromUtf16(path));
}

// Whatever stat reports as not a directory counts, devices and pipes included.
bool IsExistingFile(const QString& path) {
    struct stat st {};
    return Stat(path, st) && !S_ISDIR(st.st_mode);
}

uint64_t GetPathFileSize(const QString& path) {
    struct stat st {};
    if (!Stat(path, st) || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

uint32_t MapLastError(uint32_t defaultCode) {
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return FsPathNotFound;
    case EEXIST:
        return FsAlreadyExists;
    case ENOSPC:
    case EDQUOT:
        return FsDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return FsInvalidName;
    default:
        return defaultCode;
    }
}

// Tries the folder itself first and climbs only when mkdir reports a missing parent. For "a/b/c"
// with only "a" present, the first mkdir fails, "a/b" is created by the inner call, and "c" is
// then tried again. The check on the last character applies to each parent that has to be created
// too. A folder that already exists gives FsAlreadyExists, not FsOk.
uint32_t CreateFolderRecursive(const QString& path) {
    if (path.isEmpty() || path.back().isSpace() || path.back() == u'.')
        return FsInvalidName;
    if (::mkdir(Native(path).constData(), 0755) == 0)
        return FsOk;
    if (errno == ENOENT) {
        const QString parent = ParentPath(path);
        // The parent's own failure leaves its errno, which is then mapped.
        if (!parent.isEmpty() && CreateFolderRecursive(parent) == FsOk)
            return CreateFolderRecursive(path);
    }
    return MapLastError(FsFailed);
}

bool EnsureFolder(const QString& path) {
    // Existing folders must be caught here, since CreateFolderRecursive reports them as a failure.
    // An existing plain file goes on to mkdir and ends as false.
    if (PathExists(path) && !IsExistingFile(path))
        return true;
    return CreateFolderRecursive(path) == FsOk;
}

uint32_t CopyFileWithProgress(const QString& source, const QString& target, CopyProgress* progress,
                              FileOpError* error) {
    // The errno left by copy_file decides the result code, so nothing may come between the two
    // calls.
    if (!copy_file(error, source, target, true, progress))
        return MapLastError(FsFailed);
    if (progress) {
        progress->fileBytesCopied = 0;
        progress->totalBytes += GetPathFileSize(source);
        progress->OnFileCopied();
    }
    return FsOk;
}

uint32_t ListFolder(const QString& folder, const QString& pattern, std::vector<FolderEntry>& list) {
    if (!PathExists(folder))
        return FsFolderMissing;
    std::vector<platform::SearchEntry> found;
    platform::FindEntries(JoinPath(folder, pattern), found);
    const QString base = platform::NormalizeSeparators(folder);
    for (const platform::SearchEntry& e : found) {
        if (e.name == u"." || e.name == u"..")
            continue;
        FolderEntry entry;
        entry.fileName = e.name;
        struct stat st {};
        // An entry that stat cannot reach, such as a link without a target, is still listed, with
        // its times and size at their defaults.
        if (Stat(base + u'/' + e.name, st)) {
            entry.lastAccessTime = ToFileTime(st.st_atim);
            entry.lastWriteTime = ToFileTime(st.st_mtim);
            entry.creationTime = entry.lastWriteTime;
            if (!S_ISDIR(st.st_mode))
                entry.size = static_cast<uint64_t>(st.st_size);
        }
        // The kind comes from the search result and not from stat, so it is set even when stat
        // failed.
        entry.attributes = e.isFolder ? FolderEntryDirectory : FolderEntryNormal;
        list.push_back(std::move(entry));
    }
    return FsOk;
}

// Code unit order is neither alphabetical nor numeric: "B" (0x42) sorts before "a" (0x61), and
// "10" before "9".
void SortFolderListing(std::vector<FolderEntry>& list) {
    std::stable_sort(list.begin(), list.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const char16_t* pa = reinterpret_cast<const char16_t*>(a.fileName.utf16());
        const char16_t* pb = reinterpret_cast<const char16_t*>(b.fileName.utf16());
        return std::lexicographical_compare(pa, pa + a.fileName.size(), pb, pb + b.fileName.size());
    });
}

QString FormatNodeFileName(const char16_t* format, int32_t number, const QString& folder) {
    return JoinPath(folder, Formatted(format, number));
}

QString DataFilePath(const QString& folder, int32_t number) {
    return FormatNodeFileName(DataFilePattern, number, folder);
}

QString ProjectDataFilePath(const QString& projectFolder, int32_t number) {
    return JoinPath(JoinPath(projectFolder, QString::fromUtf16(DataFolderName)),
                    Formatted(DataFilePattern, number));
}

// Takes the number first, unlike DataFilePath; FormatReferenceFileName offers the other order.
QString ReferenceFilePath(int32_t number, const QString& folder) {
    return FormatNodeFileName(ReferenceFilePattern, number, folder);
}

QString RecordsFolderPath(const QString& projectFolder, int32_t number) {
    return JoinPath(JoinPath(projectFolder, QString::fromUtf16(RecordsFolderName)),
                    Formatted(RecordFolderPattern, number));
}

QString ImageFolderPath(const QString& projectFolder, int32_t number) {
    return JoinPath(JoinPath(projectFolder, QString::fromUtf16(ImagesFolderName)),
                    Formatted(ImageFolderPattern, number));
}

QString ImageFilePath(const QString& projectFolder, int32_t number, const FILETIME& time) {
    return JoinPath(ImageFolderPath(projectFolder, number), TimeFileName(time));
}

// Milliseconds are the finest field, so two times within the same millisecond give the same name.
QString TimeFileName(const FILETIME& time) {
    SYSTEMTIME st;
    platform::FileTimeToSystemTime(time, st);
    return FormatString(ImageFileNamePattern, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                        st.wMilliseconds);
}

} // namespace k220
