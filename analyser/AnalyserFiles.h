#pragma once

#include "analyser/AnalyserPaths.h"

#include <QString>

#include <cstdint>
#include <string>

// Copying and moving files with an error record and a progress receiver, and the existence and
// size queries under the file system layer's names.
namespace k220 {

// The source unit that the error records name.
inline constexpr char FileSystemSourceUnit[] = "Shared\\Zemo4\\K220_Filesystem";
inline constexpr int32_t CopyFileErrorLine = 458;
inline constexpr int32_t MoveFileErrorLine = 474;

// Filled only when an operation fails.
struct FileOpError {
    int32_t code = 0; // errno of the failed call; ECANCELED for a cancelled copy
    std::string function;
    int32_t line = 0;
    const char* file = nullptr;
    QString message; // source " -> " target
};

// Handed to a copy, which reports to it after every chunk.
class CopyProgress {
public:
    virtual ~CopyProgress();
    // Bytes of the file copied so far, the stream's size and its bytes copied so far.
    virtual void OnProgress(uint64_t copied, uint64_t streamSize, uint64_t streamCopied);
    // A whole file of a folder copy is done (the running total has grown).
    virtual void OnFileCopied();

    uint8_t cancel = 0;
    uint64_t fileBytesCopied = 0; // written by the copy
    uint64_t totalBytes = 0;      // running total of a folder copy
};

enum class CopyProgressResult { Continue, Cancel };

// The copy's progress callback: no receiver continues; a set cancel flag cancels; otherwise
// the bytes are stored in the receiver and OnProgress called.
CopyProgressResult CopyProgressRoutine(CopyProgress* receiver, uint64_t fileSize, uint64_t copied,
                                       uint64_t streamSize, uint64_t streamCopied);

// Copies in 1 MiB chunks; with failIfExists an existing target fails with EEXIST. A failed or
// cancelled copy leaves no target; a finished one keeps the source's mode and times.
bool copy_file(FileOpError* error, const QString& source, const QString& target, bool failIfExists,
               CopyProgress* progress);
// Renames, replacing the target; across file systems copies and then removes the source.
bool move_file(FileOpError* error, const QString& source, const QString& target);

inline bool FileExists(const QString& path) {
    return PathExists(path);
}
inline bool IsRegularFile(const QString& path) {
    return IsExistingFile(path);
}
inline uint64_t GetFileSize(const QString& path) {
    return GetPathFileSize(path);
}
inline bool FsCopyFile(FileOpError* error, const QString& source, const QString& target, bool failIfExists,
                       CopyProgress* progress) {
    return copy_file(error, source, target, failIfExists, progress);
}
inline bool MoveFileReplacing(FileOpError* error, const QString& source, const QString& target) {
    return move_file(error, source, target);
}
inline uint32_t CopyFileNoOverwrite(const QString& source, const QString& target) {
    return CopyFileWithProgress(source, target, nullptr, nullptr);
}

} // namespace k220
