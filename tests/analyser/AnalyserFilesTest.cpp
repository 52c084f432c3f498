/*
 * Runs the copy, move, size and existence functions on real files and checks both what they report
 * and what is left on disk. POSIX calls set up and read back what matters below the Qt level:
 * permission bits, nanosecond times, sparse sizes and device numbers. RecordingProgress stands in
 * for the receiver of a copy's progress; it notes the calls and can raise the cancel flag from
 * inside one, as a user would in the middle of a copy. The tests that touch the disk work in
 * temporary folders of their own, so they do not depend on each other.
 */
#include "analyser/AnalyserFiles.h"
#include "analyser/AnalyserTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace k220;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// The i / 4096 term shifts the values by one per block of 4096 bytes. Without it the blocks would
// all be alike, since 4096 * 7 is a multiple of 256; with it, byte 0 is 0 and byte 4096 is 1.
// Blocks that are swapped or lost within one MiB therefore change the content.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

// The word struct is required, because the function stat hides the type of the same name. The
// result of the call is not checked; the structure starts out zeroed.
struct stat StatOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

class RecordingProgress : public CopyProgress {
public:
    void OnProgress(uint64_t copied, uint64_t streamSize, uint64_t streamCopied) override {
        calls.push_back({copied, streamSize, streamCopied});
        // The flag is raised during the first call, so the copy finds it set with one chunk
        // already written.
        if (cancelAfterFirst)
            cancel = 1;
    }
    void OnFileCopied() override { ++filesDone; }

    struct Call {
        uint64_t copied, streamSize, streamCopied;
    };
    std::vector<Call> calls;
    bool cancelAfterFirst = false;
    int filesDone = 0;
};

// Also the step in which copy_file() reports progress, as the chunk counts below rely on.
constexpr uint64_t MiB = 1024 * 1024;

} // namespace

TEST(AnalyserFiles, CopyOntoExistingTargetFailsWithTheErrorRecord) {
    TempFolder dir;
    const QString source = dir.file("a.bin"), target = dir.file("b.bin");
    ASSERT_TRUE(WriteBytes(source, "new"));
    ASSERT_TRUE(WriteBytes(target, "old"));
    FileOpError error;
    EXPECT_FALSE(copy_file(&error, source, target, true, nullptr));
    // The whole record is compared literally, including function, line and file, so a change to
    // one of them in the tested code has to be repeated here.
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(error.function, "k220::copy_file");
    EXPECT_EQ(error.line, 458);
    EXPECT_STREQ(error.file, "Shared\\Zemo4\\K220_Filesystem");
    EXPECT_EQ(error.message, source + " -> " + target);
    EXPECT_EQ(ReadBytes(target), "old") << "the existing target is left alone";

    // Without the flag the target is replaced; no error record is needed.
    EXPECT_TRUE(copy_file(nullptr, source, target, false, nullptr));
    EXPECT_EQ(ReadBytes(target), "new");
}

TEST(AnalyserFiles, CopyReportsEveryChunkAndKeepsModeAndTime) {
    TempFolder dir;
    const QString source = dir.file("a.bin"), target = dir.file("b.bin");
    // Two full chunks and a rest of 5 bytes, which makes three progress calls: 1 MiB, 2 MiB and 2
    // MiB + 5 copied.
    const QByteArray content = Pattern(2 * MiB + 5);
    ASSERT_TRUE(WriteBytes(source, content));
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0640), 0);
    // The first entry is the access time, the second the modification time, and only the second is
    // checked. Its nanoseconds are a multiple of 100, so they also survive a clock that counts in
    // steps of 100 ns.
    const timespec times[2] = {{1600000000, 0}, {1500000000, 123456700}};
    // Must come after the content is written, because writing sets the modification time anew.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);

    RecordingProgress progress;
    ASSERT_TRUE(copy_file(nullptr, source, target, true, &progress));
    EXPECT_EQ(ReadBytes(target), content);
    ASSERT_EQ(progress.calls.size(), 3u);
    EXPECT_EQ(progress.calls[0].copied, MiB);
    EXPECT_EQ(progress.calls[2].copied, 2 * MiB + 5);
    EXPECT_EQ(progress.calls[2].streamSize, 2 * MiB + 5);
    EXPECT_EQ(progress.calls[2].streamCopied, 2 * MiB + 5);
    EXPECT_EQ(progress.fileBytesCopied, 2 * MiB + 5);
    const struct stat st = StatOf(target);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
}

TEST(AnalyserFiles, CancelledCopyLeavesNoTarget) {
    TempFolder dir;
    const QString source = dir.file("a.bin"), target = dir.file("b.bin");
    ASSERT_TRUE(WriteBytes(source, Pattern(3 * MiB)));
    RecordingProgress progress;
    progress.cancelAfterFirst = true;
    FileOpError error;
    EXPECT_FALSE(copy_file(&error, source, target, true, &progress));
    EXPECT_EQ(error.code, ECANCELED);
    // Three chunks were due, but the flag raised in the first call stops the copy before a second
    // report, and the partly written target is removed.
    EXPECT_EQ(progress.calls.size(), 1u);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(AnalyserFiles, CopyFailuresLeaveTheSourceAndNoTarget) {
    TempFolder dir;
    const QString source = dir.file("a.bin");
    ASSERT_TRUE(WriteBytes(source, "data"));
    FileOpError error;
    // Overwriting is allowed here, so the failure can only come from the missing source.
    EXPECT_FALSE(copy_file(&error, dir.file("missing"), dir.file("b.bin"), false, nullptr));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(QFile::exists(dir.file("b.bin")));
    // Onto itself: refused rather than truncating the source.
    EXPECT_FALSE(copy_file(&error, source, source, false, nullptr));
    EXPECT_EQ(ReadBytes(source), "data");
    EXPECT_FALSE(copy_file(&error, dir.path(), dir.file("b.bin"), false, nullptr)) << "a folder is no file";
    EXPECT_FALSE(QFile::exists(dir.file("b.bin")));
}

TEST(AnalyserFiles, MoveReplacesTheTarget) {
    TempFolder dir;
    const QString source = dir.file("a.bin"), target = dir.file("b.bin");
    ASSERT_TRUE(WriteBytes(source, "new"));
    ASSERT_TRUE(WriteBytes(target, "old"));
    EXPECT_TRUE(move_file(nullptr, source, target));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(QFile::exists(source));

    FileOpError error;
    // The first move took the source away, so repeating it fails with ENOENT.
    EXPECT_FALSE(move_file(&error, source, target));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(error.function, "k220::move_file");
    EXPECT_EQ(error.line, 474);
    EXPECT_EQ(error.message, source + " -> " + target);
}

// A plain rename cannot cross file systems, so the move has to copy the content and then delete
// the source. The test needs two devices and is skipped when no second one is found.
TEST(AnalyserFiles, MoveAcrossFileSystemsCopiesAndRemoves) {
    TempFolder local;
    const dev_t localDevice = StatOf(local.path()).st_dev;
    std::unique_ptr<QTemporaryDir> other;
    for (const QString& base : {QStringLiteral("/dev/shm"), QStringLiteral(ORVEX_SOURCE_DIR "/build")}) {
        auto candidate = std::make_unique<QTemporaryDir>(base + "/analyser-move-XXXXXX");
        if (candidate->isValid() && StatOf(candidate->path()).st_dev != localDevice) {
            // Moving the folder to the outer pointer keeps it beyond the loop; a rejected
            // candidate is deleted from disk when its pass ends.
            other = std::move(candidate);
            break;
        }
    }
    if (!other)
        GTEST_SKIP() << "no second file system to move across";

    const QString source = local.file("a.bin");
    const QString target = other->path() + "/b.bin";
    const QByteArray content = Pattern(MiB + 17);
    ASSERT_TRUE(WriteBytes(source, content));
    ASSERT_TRUE(WriteBytes(target, "old"));
    FileOpError error;
    ASSERT_TRUE(move_file(&error, source, target)) << error.code;
    EXPECT_EQ(ReadBytes(target), content);
    EXPECT_FALSE(QFile::exists(source));
}

TEST(AnalyserFiles, ExistenceAndSizeQueries) {
    TempFolder dir;
    const QString file = dir.file("big.bin");
    // Sparse: no disk space is used.
    ASSERT_TRUE(WriteBytes(file, {}));
    // 5000000000 does not fit in 32 bits: a size cut to that width would come out as 705032704.
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 5000000000LL), 0);
    EXPECT_EQ(GetFileSize(file), 5000000000ull);
    EXPECT_EQ(FsFileSize(file), 5000000000ull);
    // 0 is also the answer for a missing file and for a folder, so it does not prove that an empty
    // file exists.
    EXPECT_EQ(GetFileSize(dir.file("missing")), 0u);
    EXPECT_EQ(GetFileSize(dir.path()), 0u);

    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(IsRegularFile(dir.path()));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(IsRegularFile(file));
    EXPECT_FALSE(FileExists(dir.file("missing")));
    EXPECT_FALSE(IsRegularFile(dir.file("missing")));
    EXPECT_TRUE(FsExists(dir.path()));
    EXPECT_FALSE(FsIsFile(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path()));
    // Stored paths may use "\".
    QString backslashed = file;
    backslashed.replace(u'/', u'\\');
    EXPECT_TRUE(FileExists(backslashed));
}

TEST(AnalyserFiles, CopyNoOverwriteAndWithProgressKeepATotal) {
    TempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.file("a.bin"), "12345"));
    ASSERT_TRUE(WriteBytes(dir.file("c.bin"), "123"));
    RecordingProgress progress;
    progress.totalBytes = 100;
    FileOpError error;
    EXPECT_EQ(CopyFileWithProgress(dir.file("a.bin"), dir.file("b.bin"), &progress, &error), 0u);
    EXPECT_EQ(CopyFileWithProgress(dir.file("c.bin"), dir.file("d.bin"), &progress, &error), 0u);
    // Each finished copy adds its size to the total, 100 + 5 + 3, and sets the count of the
    // current file back to 0.
    EXPECT_EQ(progress.totalBytes, 108u);
    EXPECT_EQ(progress.fileBytesCopied, 0u);
    EXPECT_EQ(progress.filesDone, 2);
    // The return value is 0 for success and otherwise a code of its own, not errno: 9 for an
    // existing target, where error.code holds EEXIST, and 11 for a missing source.
    EXPECT_EQ(CopyFileWithProgress(dir.file("a.bin"), dir.file("b.bin"), &progress, &error), 9u);
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(CopyFileNoOverwrite(dir.file("a.bin"), dir.file("d.bin")), 9u);
    EXPECT_EQ(CopyFileNoOverwrite(dir.file("missing"), dir.file("e.bin")), 11u);
    EXPECT_EQ(CopyFileNoOverwrite(dir.file("a.bin"), dir.file("e.bin")), 0u);
    EXPECT_EQ(ReadBytes(dir.file("e.bin")), "12345");
}

TEST(AnalyserFiles, ProgressRoutineWithoutReceiverOrWhenCancelled) {
    EXPECT_EQ(CopyProgressRoutine(nullptr, 10, 5, 10, 5), CopyProgressResult::Continue);
    RecordingProgress progress;
    EXPECT_EQ(CopyProgressRoutine(&progress, 10, 5, 10, 5), CopyProgressResult::Continue);
    EXPECT_EQ(progress.fileBytesCopied, 5u);
    progress.cancel = 1;
    // The flag is looked at before anything is stored or passed on, so the 7 is dropped and the
    // receiver is not called a second time.
    EXPECT_EQ(CopyProgressRoutine(&progress, 10, 7, 10, 7), CopyProgressResult::Cancel);
    EXPECT_EQ(progress.fileBytesCopied, 5u) << "a cancelled step stores nothing";
    EXPECT_EQ(progress.calls.size(), 1u);
}
