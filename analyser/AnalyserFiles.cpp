/*
 * Copies and moves files through POSIX calls and turns a failure into an error record plus errno.
 * A move is first tried as a rename and falls back to the same copy routine that serves plain
 * copies. The copy works on open descriptors, reports to an optional receiver after each chunk,
 * and transfers mode and times once the bytes are written.
 */
#include "analyser/AnalyserFiles.h"

#include "platform/FdIo.h"
#include "platform/PathSeparators.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace k220 {

namespace {

constexpr size_t CopyChunk = 1024 * 1024;

QByteArray Native(const QString& path) {
    return QFile::encodeName(platform::NormalizeSeparators(path));
}

void Fill(FileOpError* error, int code, const char* function, int32_t line, const QString& source,
          const QString& target) {
    // Callers may pass null when they need only the result and errno.
    if (!error)
        return;
    error->code = code;
    error->function = function;
    error->line = line;
    error->file = FileSystemSourceUnit;
    error->message = source + QStringLiteral(" -> ") + target;
}

// Copies the bytes; returns 0 or the errno of the failure (ECANCELED when the receiver asked).
int CopyBytes(int in, int out, uint64_t size, CopyProgress* progress) {
    std::unique_ptr<char[]> buffer(new char[CopyChunk]);
    uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), CopyChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        // Cleared first so that a write failure that sets no errno is told from a stale value and
        // becomes EIO.
        errno = 0;
        if (!platform::WriteFully(out, QByteArrayView(buffer.get(), n)))
            return errno != 0 ? errno : EIO;
        copied += static_cast<uint64_t>(n);
        // Asked after the chunk is written: with full reads, a file of 2.5 MiB reports at 1, 2 and
        // 2.5 MiB. An empty file never gets here, so it sends no report.
        if (CopyProgressRoutine(progress, size, copied, size, copied) == CopyProgressResult::Cancel)
            return ECANCELED;
    }
}

// The copy itself; 0 or the errno of the failure.
int CopyFileImpl(const QString& source, const QString& target, bool failIfExists, CopyProgress* progress) {
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    platform::UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return errno;
    // Opening a directory read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode))
        return EISDIR;

    // O_TRUNC is left out on purpose: the target must keep its content until the inode check below
    // has shown that it is not the source.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (failIfExists)
        flags |= O_EXCL;
    // A new target starts as owner-only, so a half-written copy of a private file is not exposed;
    // the source's mode follows at the end.
    platform::UniqueFd out(::open(to.constData(), flags, 0600));
    if (out.get() < 0)
        return errno;
    int result = 0;
    struct stat targetSt {};
    if (::fstat(out.get(), &targetSt) != 0)
        return errno;
    if (targetSt.st_dev == st.st_dev && targetSt.st_ino == st.st_ino)
        return EINVAL; // a copy onto itself would truncate the source; the target is the source
    if (::ftruncate(out.get(), 0) != 0)
        result = errno;
    if (result == 0)
        result = CopyBytes(in.get(), out.get(), static_cast<uint64_t>(st.st_size), progress);
    if (result == 0 && ::fchmod(out.get(), st.st_mode & 07777) != 0)
        result = errno;
    // Set after the last write, because writing would move the modification time again.
    if (result == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out.get(), times) != 0)
            result = errno;
    }
    // Close stands first in the condition so that it runs even after an earlier failure; its own
    // error counts only when nothing failed before.
    if (!out.Close() && result == 0)
        result = errno;
    // Reached only once truncation has been tried. The earlier returns leave an existing target as
    // it was.
    if (result != 0)
        ::unlink(to.constData());
    return result;
}

} // namespace

CopyProgress::~CopyProgress() = default;

void CopyProgress::OnProgress(uint64_t, uint64_t, uint64_t) {}

void CopyProgress::OnFileCopied() {}

CopyProgressResult CopyProgressRoutine(CopyProgress* receiver, uint64_t, uint64_t copied, uint64_t streamSize,
                                       uint64_t streamCopied) {
    if (!receiver)
        return CopyProgressResult::Continue;
    // Checked before anything is stored, so a cancelled copy keeps the count of the last reported
    // chunk. A flag set inside OnProgress takes effect after the next chunk.
    if (receiver->cancel)
        return CopyProgressResult::Cancel;
    receiver->fileBytesCopied = copied;
    receiver->OnProgress(copied, streamSize, streamCopied);
    return CopyProgressResult::Continue;
}

bool copy_file(FileOpError* error, const QString& source, const QString& target, bool failIfExists,
               CopyProgress* progress) {
    const int result = CopyFileImpl(source, target, failIfExists, progress);
    if (result == 0)
        return true;
    Fill(error, result, "k220::copy_file", CopyFileErrorLine, source, target);
    // Set last, since building the error record may itself change errno.
    errno = result;
    return false;
}

bool move_file(FileOpError* error, const QString& source, const QString& target) {
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    int result = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (result == EXDEV) {
        // An analyser's drive is a mount of its own.
        result = CopyFileImpl(source, target, false, nullptr);
        // The source goes only after a complete copy, so a failed copy leaves it in place.
        if (result == 0 && ::unlink(from.constData()) != 0)
            result = errno;
    }
    if (result == 0)
        return true;
    Fill(error, result, "k220::move_file", MoveFileErrorLine, source, target);
    errno = result;
    return false;
}

} // namespace k220
