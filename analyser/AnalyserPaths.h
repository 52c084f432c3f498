#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <cstdint>
#include <vector>

// Paths of what an analyser project keeps on disk: joining and splitting, existence, folder
// creation with the library's result codes, folder listings and the names of a measurement's
// data, reference, record and image files. Paths are joined with "/"; a "\" in a stored or
// typed path counts as a separator too.
namespace k220 {

struct FileOpError;
class CopyProgress;

// Result codes of the folder and copy operations.
enum FsResult : uint32_t {
    FsOk = 0,
    FsAlreadyExists = 9,
    FsPathNotFound = 11,
    FsInvalidName = 12,
    FsFolderMissing = 14,
    FsDiskFull = 23,
    FsFailed = 24,
};

// One entry of a folder listing, in the shape of the Windows find data.
struct FolderEntry {
    uint32_t attributes = 0; // FolderEntryDirectory or FolderEntryNormal
    FILETIME creationTime;   // UTC; the last write time where the file system keeps none
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    uint64_t size = 0; // 0 for a folder
    QString fileName;
    QString alternateName; // always empty here
};
inline constexpr uint32_t FolderEntryDirectory = 0x10;
inline constexpr uint32_t FolderEntryNormal = 0x80;

// `second` when `first` is empty, else first + "/" + second, both unchanged.
QString JoinPath(const QString& first, const QString& second);
QString JoinPath3(const QString& first, const QString& second, const QString& third);
// Before the last separator; empty when there is none.
QString ParentPath(const QString& path);
// After the last separator; the whole path when there is none.
QString PathFileName(const QString& path);

// An existing file or folder.
bool PathExists(const QString& path);
bool PathExists(const char16_t* path);
// Exists and is not a folder.
bool IsExistingFile(const QString& path);
// 0 for a folder or when the path cannot be asked.
uint64_t GetPathFileSize(const QString& path);

// 12 for an empty path or one ending in white space or "."; creates missing parents.
uint32_t CreateFolderRecursive(const QString& path);
// True when the path is an existing folder or could be created.
bool EnsureFolder(const QString& path);
// Copies, failing when the target exists; on success the progress object's file counter is
// reset, the source's size added to its total and OnFileCopied called.
uint32_t CopyFileWithProgress(const QString& source, const QString& target, CopyProgress* progress,
                              FileOpError* error);
// The calling thread's errno as a result code, `defaultCode` for an errno without one.
uint32_t MapLastError(uint32_t defaultCode);

// Appends the entries of `folder` matching the wildcard `pattern` (never "." or ".."); 14 when
// the folder does not exist.
uint32_t ListFolder(const QString& folder, const QString& pattern, std::vector<FolderEntry>& list);
// By file name, UTF-16 code unit by code unit.
void SortFolderListing(std::vector<FolderEntry>& list);

// JoinPath(folder, the format applied to number).
QString FormatNodeFileName(const char16_t* format, int32_t number, const QString& folder);
QString DataFilePath(const QString& folder, int32_t number);
QString ProjectDataFilePath(const QString& projectFolder, int32_t number);
QString ReferenceFilePath(int32_t number, const QString& folder);
QString RecordsFolderPath(const QString& projectFolder, int32_t number);
QString ImageFolderPath(const QString& projectFolder, int32_t number);
QString ImageFilePath(const QString& projectFolder, int32_t number, const FILETIME& time);
// The time's calendar fields without zone conversion, "2024_01_31_13_45_07_250".
QString TimeFileName(const FILETIME& time);

// The names other parts of the library use for the same operations.
inline uint32_t CreateFolderPath(const QString& path) {
    return CreateFolderRecursive(path);
}
inline void SortFolderEntries(std::vector<FolderEntry>& list) {
    SortFolderListing(list);
}
inline QString FormatDataFileName(const QString& folder, int32_t number) {
    return DataFilePath(folder, number);
}
inline QString FormatReferenceFileName(const QString& folder, int32_t number) {
    return ReferenceFilePath(number, folder);
}
inline QString FormatImageFolder(const QString& folder, int32_t number, const FILETIME& time) {
    return ImageFilePath(folder, number, time);
}
inline bool FolderExists(const QString& path) {
    return PathExists(path);
}
inline bool FsExists(const QString& path) {
    return PathExists(path);
}
inline bool FsIsFile(const QString& path) {
    return IsExistingFile(path);
}
inline uint64_t FsFileSize(const QString& path) {
    return GetPathFileSize(path);
}

} // namespace k220
