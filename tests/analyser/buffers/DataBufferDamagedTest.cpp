/*
 * Opens damaged data files and checks that reading them neither crashes nor allocates far beyond
 * the file's size. ThreeRecords writes an intact file and returns its bytes; the tests cut, flip
 * or overwrite that image, store it under the same name and read it back with a new ArrayBuffer.
 * Cases with huge counts run in a child process with limited address space.
 */
#include "BufferTestSupport.h"

#include "analyser/buffers/DataBufferFactory.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

using namespace k220;
using namespace buffertest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

using testsupport::AddressSpaceInUse;
using testsupport::SanitizerBuild;

// Runs the step in a child whose address space may grow by at most 256 MiB; true when the
// child exited normally with the step's answer true.
bool HoldsWithinMemoryLimit(const std::function<bool()>& step) {
    // The limit applies to the child alone, so the remaining tests keep their memory.
    const pid_t pid = fork();
    if (pid == 0) {
        const rlim_t limit = AddressSpaceInUse() + (rlim_t(256) << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        // _exit skips the exit handlers and stream flushing inherited from the test process.
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, for instance the abort after an uncaught bad_alloc, counts as a
    // failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A data file of three records (the first with its definition and channel setup).
QByteArray ThreeRecords(const TempFolder& dir, const MeasSetup& setup) {
    ArrayBuffer writer;
    Bind(writer, setup);
    const QString path = FormatDataFileName(dir.path(), 7);
    EXPECT_TRUE(WriteBytes(path, QByteArray()));
    EXPECT_TRUE(writer.Open(dir.path(), dir.path()));
    for (int i = 0; i < 3; ++i) {
        writer.AllocateSamples(5);
        // Gives each record its own value, 0.5, 1.5 and 2.5, so a reader can tell which one it
        // got.
        writer.samples.assign(5, i + 0.5);
        EXPECT_TRUE(writer.AddRecord(Header(1000 * (i + 1)), true, false));
    }
    writer.Close();
    return ReadBytes(path);
}

// Opens the file and walks every record; no array grows beyond the file.
void Walk(const TempFolder& dir, const MeasSetup& setup, const QByteArray& image, const char* what, int at) {
    ASSERT_TRUE(WriteBytes(FormatDataFileName(dir.path(), 7), image));
    ArrayBuffer reader;
    Bind(reader, setup);
    // The answer is ignored, since a damaged file may be refused. The walk must hold either way.
    reader.Open(dir.path(), dir.path());
    // Runs one index past the last record on purpose, so an invalid index is tried as well.
    for (uint32_t i = 0; i <= reader.RecordCount(); ++i)
        reader.SelectRecord(i);
    // Compares samples requested with bytes in the file; the floor of 5 covers images shorter than
    // that.
    EXPECT_LE(static_cast<int64_t>(reader.largestAllocation) * 1, std::max<int64_t>(image.size(), 5))
        << what << " " << at;
    reader.Close();
}

} // namespace

TEST(DataBufferDamaged, CutAndFlippedFilesWalk) {
    TempFolder dir;
    MeasSetup setup;
    SpectrumSetup(setup, 4);
    const QByteArray image = ThreeRecords(dir, setup);
    ASSERT_GT(image.size(), 600);
    for (int cut = 0; cut < image.size(); ++cut)
        Walk(dir, setup, image.left(cut), "cut", cut);
    for (int at = 0; at < image.size(); ++at) {
        QByteArray flipped = image;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        Walk(dir, setup, flipped, "flip", at);
    }
}

TEST(DataBufferDamaged, HugeCountsWithinAMemoryLimit) {
    if (SanitizerBuild)
        GTEST_SKIP() << "the address-space limit does not fit the sanitizers' shadow memory";
    TempFolder dir;
    MeasSetup setup;
    SpectrumSetup(setup, 4);
    QByteArray image = ThreeRecords(dir, setup);
    const uint32_t huge = 0xFFFFFFFFu;
    // Damages the first record only: all three must still be found, the first refused and the
    // second read as 1.5. This many samples of 8 bytes would need about 32 GiB, far above the
    // limit.
    std::memcpy(image.data() + 53, &huge, 4);
    ASSERT_TRUE(WriteBytes(FormatDataFileName(dir.path(), 7), image));
    EXPECT_TRUE(HoldsWithinMemoryLimit([&] {
        ArrayBuffer reader;
        Bind(reader, setup);
        return reader.Open(dir.path(), dir.path()) && reader.RecordCount() == 3 && !reader.SelectRecord(0) &&
               reader.SelectRecord(1) && reader.samples[0] == 1.5;
    }));

    MeasSetup damaged;
    SpectrumSetup(damaged, INT32_MIN); // 2^31 lines
    EXPECT_TRUE(
        HoldsWithinMemoryLimit([&] { return CreateDataBufferForSetup(&damaged, nullptr) == nullptr; }));
}
