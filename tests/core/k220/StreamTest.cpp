/*
 * Checks three byte streams that share one way of working: over a block of memory, over a file
 * descriptor and over a buffered C file. A call returns false on failure and leaves the reason in
 * the stream's error field, while Tell shows where the position ended up. The file tests write
 * through one stream, close it, and compare the bytes on disk before reading them back through
 * another. Expected positions and contents build on the steps before them, so the order of calls
 * inside a test matters.
 */
#include "core/k220/Stream.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

using namespace k220;

namespace {

struct MemStreamFixture : ::testing::Test {
    // Each byte holds its own index, so a value that was read also tells where it came from.
    std::array<uint8_t, 10> block{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    StreamMem s;
    void SetUp() override { ASSERT_TRUE(s.Attach(block.data(), block.size())); }
};

} // namespace

TEST_F(MemStreamFixture, ShortReadCopiesWhatIsLeftAndSetsEndOfData) {
    ASSERT_TRUE(s.Seek(8));
    // The filler 0xEE does not occur in the block, so it shows which elements a short read left
    // alone. From position 8 only the bytes 8 and 9 remain of the four asked for.
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(s.Read(buffer, 4));
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[1], 9);
    EXPECT_EQ(buffer[2], 0xEE);
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_EQ(s.error, StreamErrorEndOfData);

    // At the end nothing is left to copy: the read fails and the buffer stays as it was.
    buffer[0] = 0xEE;
    EXPECT_FALSE(s.Read(buffer, 1));
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(s.error, StreamErrorEndOfData);
}

TEST_F(MemStreamFixture, PositionsOutsideTheBlockFailAtTheEnd) {
    struct Case {
        const char* what;
        int from;
        int kind; // 0 Seek, 1 Skip, 2 SeekFromEnd
        int64_t arg;
        bool ok;
        int64_t position;
    };
    // Skip counts from the current position and SeekFromEnd from the length: -3 from the end of 10
    // bytes gives 7, and skipping 5 from 2 gives 7 too. Position 10 is still valid, as the place
    // just after the last byte. A refused move does not stay where it was but goes to 10, even
    // when the target lay before the start.
    const Case cases[] = {
        {"seek to the end", 0, 0, 10, true, 10},
        {"seek past the end", 0, 0, 11, false, 10},
        {"seek negative", 3, 0, -1, false, 10},
        {"from end -3", 0, 2, -3, true, 7},
        {"from end +1", 0, 2, 1, false, 10},
        {"skip forward", 2, 1, 5, true, 7},
        {"skip before 0", 2, 1, -3, false, 10},
        {"skip to the end", 4, 1, 6, true, 10},
        // Offsets of damaged files: the sum must not overflow.
        {"skip by the largest offset", 4, 1, INT64_MAX, false, 10},
        {"from end by the largest offset", 0, 2, INT64_MAX, false, 10},
        {"skip by the smallest offset", 4, 1, INT64_MIN, false, 10},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so that an error left by one case cannot show up in the
        // next.
        StreamMem m;
        ASSERT_TRUE(m.Attach(block.data(), block.size()));
        ASSERT_TRUE(m.Seek(c.from));
        const bool ok = c.kind == 0 ? m.Seek(c.arg) : c.kind == 1 ? m.Skip(c.arg) : m.SeekFromEnd(c.arg);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(m.Tell(), c.position) << c.what;
        // A successful move leaves the error at 0, which also covers the first Seek to c.from.
        EXPECT_EQ(m.error, c.ok ? 0 : StreamErrorEndOfData) << c.what;
    }
}

TEST_F(MemStreamFixture, WritesNeverGrowTheBlock) {
    const uint8_t bytes[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    // Three of the four bytes fit, at 7, 8 and 9. They are stored although the call as a whole
    // fails.
    ASSERT_TRUE(s.Seek(7));
    EXPECT_FALSE(s.Write(bytes, 4));
    EXPECT_EQ(block[7], 0xA1);
    EXPECT_EQ(block[9], 0xA3);
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_EQ(s.error, StreamErrorEndOfData);
    EXPECT_EQ(s.GetLength(), 10);

    // The failed write does not block the stream: after a rewind it takes bytes again.
    ASSERT_TRUE(s.Rewind());
    EXPECT_TRUE(s.Write(bytes, 2));
    EXPECT_EQ(block[0], 0xA1);
    EXPECT_EQ(s.Tell(), 2);
}

TEST_F(MemStreamFixture, SetLengthOnlyPullsThePositionBack) {
    ASSERT_TRUE(s.Seek(7));
    // The position 7 lies beyond 4 and is pulled back to it, but the block keeps its 10 bytes. The
    // later SetLength(8) finds the position 4 already inside and moves nothing.
    EXPECT_TRUE(s.SetLength(4));
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_TRUE(s.SetLength(8));
    EXPECT_EQ(s.Tell(), 4);
}

TEST(StreamMem, WithoutABlockEveryTransferFails) {
    uint8_t block[4] = {};
    StreamMem s;
    // An empty block is refused like a null one, and the stream stays without data.
    EXPECT_FALSE(s.Attach(block, 0));
    EXPECT_EQ(s.error, StreamErrorOpen);
    uint8_t b = 0;
    EXPECT_FALSE(s.Read(&b, 1));
    // A read without a block reports the same error number as a write does, not the one for the
    // end of the data.
    EXPECT_EQ(s.error, StreamErrorWrite);

    StreamMem t;
    EXPECT_FALSE(t.Attach(nullptr, 4));
    EXPECT_EQ(t.error, StreamErrorOpen);
    EXPECT_FALSE(t.Write(&b, 1));
    EXPECT_EQ(t.error, StreamErrorWrite);

    // A later successful attach keeps the error number.
    EXPECT_TRUE(t.Attach(block, 4));
    EXPECT_EQ(t.error, StreamErrorWrite);
    // Detach leaves a null data pointer and the length 0, the state in which transfers fail.
    EXPECT_TRUE(t.Detach());
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.GetLength(), 0);
}

TEST(StreamFile, WritesReadsAndReopens) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("data.bin"));
    {
        StreamFile f;
        ASSERT_TRUE(f.Create(path));
        ASSERT_TRUE(f.Write("0123456789", 10));
        EXPECT_EQ(f.GetLength(), 10);
        // Overwrites the bytes at 4 and 5, giving "0123ab6789"; the cut to 8 bytes then leaves
        // "0123ab67".
        EXPECT_TRUE(f.Seek(4));
        EXPECT_TRUE(f.Write("ab", 2));
        EXPECT_EQ(f.Tell(), 6);
        EXPECT_TRUE(f.SetLength(8));
        EXPECT_EQ(f.GetLength(), 8);
        EXPECT_TRUE(f.Close());
        // A closed stream reports the length 0, whatever the file on disk holds.
        EXPECT_EQ(f.GetLength(), 0);
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("0123ab67"));

    StreamFile f;
    ASSERT_TRUE(f.OpenRead(path));
    char buffer[8] = {};
    // Three before the end of 8 bytes is position 5, where "b67" starts.
    EXPECT_TRUE(f.SeekFromEnd(-3));
    EXPECT_TRUE(f.Read(buffer, 3));
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("b67"));
    EXPECT_TRUE(f.Rewind());
    EXPECT_TRUE(f.Skip(5));
    // 8 bytes asked 3 before the end.
    EXPECT_FALSE(f.Read(buffer, 8));
    EXPECT_EQ(f.error, StreamErrorEndOfData);
    // lseek's failure value must not read as a seek to -1.
    EXPECT_FALSE(f.Seek(-1));
    EXPECT_EQ(f.error, StreamErrorSeekRead);
    // A read-only descriptor refuses writes.
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_EQ(f.error, StreamErrorWrite);

    StreamFile rw;
    ASSERT_TRUE(rw.OpenReadWrite(path));
    // OpenReadWrite keeps the contents, so a write at the end makes the file one byte longer.
    EXPECT_TRUE(rw.SeekFromEnd(0));
    EXPECT_TRUE(rw.Write("Z", 1));
    rw.Close();
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("0123ab67Z"));
}

TEST(StreamFile, OpeningAMissingFileFails) {
    testsupport::TempFolder dir;
    StreamFile f;
    EXPECT_EQ(f.GetLength(), 0);
    EXPECT_FALSE(f.OpenRead(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(f.error, StreamErrorOpen);
    // A failed open leaves the descriptor at -1, the value for no file.
    EXPECT_EQ(f.fd, -1);
    StreamFile g;
    EXPECT_FALSE(g.OpenReadWrite(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(g.error, StreamErrorOpen);
    StreamFile h;
    // Create makes the file but not the folders above it.
    EXPECT_FALSE(h.Create(dir.file(QStringLiteral("no/such/folder/file"))));
    EXPECT_EQ(h.error, StreamErrorOpen);
}

TEST(StreamFileBuffered, WriteAppendAndRead) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("buffered.bin"));
    {
        // The block ends the stream's life without a call to Close. The bytes still have to reach
        // the disk, because the next stream appends to them.
        StreamFileBuffered f;
        ASSERT_TRUE(f.OpenWrite(path));
        ASSERT_TRUE(f.Write("abcdef", 6));
        // Still in the write buffer: the file itself is empty.
        EXPECT_EQ(f.GetLength(), 0);
        EXPECT_EQ(f.Tell(), 6);
    }
    {
        StreamFileBuffered f;
        ASSERT_TRUE(f.OpenAppend(path));
        // In appending mode the seek to 0 does not decide where the write lands: "gh" follows
        // "abcdef" instead of replacing "ab".
        ASSERT_TRUE(f.Seek(0));
        ASSERT_TRUE(f.Write("gh", 2));
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("abcdefgh"));

    StreamFileBuffered f;
    ASSERT_TRUE(f.OpenRead(path));
    EXPECT_EQ(f.GetLength(), 8);
    char buffer[8] = {};
    EXPECT_TRUE(f.SeekFromEnd(-2));
    EXPECT_TRUE(f.Read(buffer, 2));
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("gh"));
    // Seek to 2 and skip 1 lead to position 3, the letter d. After reading it four bytes are left,
    // so the read of 8 fails.
    EXPECT_TRUE(f.Seek(2));
    EXPECT_TRUE(f.Skip(1));
    EXPECT_TRUE(f.Read(buffer, 1));
    EXPECT_EQ(buffer[0], 'd');
    EXPECT_FALSE(f.Read(buffer, 8));
    EXPECT_EQ(f.error, StreamErrorEndOfData);
    EXPECT_FALSE(f.Seek(-1));
    EXPECT_EQ(f.error, StreamErrorSeekRead);

    StreamFileBuffered missing;
    EXPECT_FALSE(missing.OpenRead(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(missing.error, StreamErrorOpen);
    EXPECT_EQ(missing.GetLength(), 0);
}

// Tell follows the stream's own moves without asking the C runtime, and gives what the C
// runtime gives after each of them, also after failed moves and in appending mode.
TEST(StreamFileBuffered, TellAgreesWithTheFileAfterEveryMove) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("positions.bin"));
    StreamFileBuffered f;
    // Compares Tell with ftello on the same FILE and returns the position, so that a step can also
    // check the number. Tell is asked first, so its answer cannot depend on the ftello call of
    // that step.
    const auto agrees = [&](const char* step) {
        SCOPED_TRACE(step);
        const int64_t told = f.Tell();
        EXPECT_EQ(told, int64_t(::ftello(f.file)));
        return told;
    };
    ASSERT_TRUE(f.OpenWrite(path));
    EXPECT_EQ(agrees("opened"), 0);
    ASSERT_TRUE(f.Write("abcdefghij", 10));
    EXPECT_EQ(agrees("written"), 10);
    ASSERT_TRUE(f.Seek(4));
    EXPECT_EQ(agrees("seek"), 4);
    ASSERT_TRUE(f.Write("XY", 2));
    EXPECT_EQ(agrees("overwritten"), 6);
    // From 6 back by 3 gives 3; one before the end of 10 bytes then gives 9.
    ASSERT_TRUE(f.Skip(-3));
    EXPECT_EQ(agrees("skipped back"), 3);
    ASSERT_TRUE(f.SeekFromEnd(-1));
    EXPECT_EQ(agrees("from the end"), 9);
    EXPECT_FALSE(f.Seek(-5));
    // No position is demanded after the failed seek, only that both sides name the same one.
    agrees("failed seek");
    ASSERT_TRUE(f.Close());

    ASSERT_TRUE(f.OpenRead(path));
    char buffer[16] = {};
    ASSERT_TRUE(f.Read(buffer, 3));
    EXPECT_EQ(agrees("read"), 3);
    // From 3 only seven bytes are left, so the short read stops at 10.
    EXPECT_FALSE(f.Read(buffer, 16));
    EXPECT_EQ(agrees("short read"), 10);
    ASSERT_TRUE(f.Rewind());
    EXPECT_EQ(agrees("rewound"), 0);

    // Appended writes go to the end wherever the position was.
    ASSERT_TRUE(f.OpenAppend(path));
    // The two bytes land behind the ten present, so the position is 12 and not 4. Tell therefore
    // cannot just add the written length to the position of the last seek.
    ASSERT_TRUE(f.Seek(2));
    ASSERT_TRUE(f.Write("kl", 2));
    EXPECT_EQ(agrees("appended"), 12);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("abcdXYghijkl"));
}

// A seek to where the stream stands, and reads of a few bytes, keep the bytes in order; a short
// small read copies what is left and ends the data, as a long one does.
TEST(StreamFileBuffered, SeeksInPlaceAndSmallReadsKeepTheBytesInOrder) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("small.bin"));
    StreamFileBuffered f;
    ASSERT_TRUE(f.OpenWrite(path));
    ASSERT_TRUE(f.Write("abc", 3));
    // The stream already stands at 3, with "abc" just written. The seek must neither lose those
    // bytes nor shift the ones that follow.
    ASSERT_TRUE(f.Seek(3));
    ASSERT_TRUE(f.Write("defghij", 7));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("abcdefghij"));

    ASSERT_TRUE(f.OpenRead(path));
    char buffer[8] = {};
    ASSERT_TRUE(f.Read(buffer, 3));
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
    // Here the seek in place comes between reads; the next byte has to be d, neither repeated nor
    // skipped.
    ASSERT_TRUE(f.Seek(3));
    EXPECT_EQ(f.Tell(), int64_t(::ftello(f.file)));
    ASSERT_TRUE(f.Read(buffer, 1));
    EXPECT_EQ(buffer[0], 'd');
    ASSERT_TRUE(f.Read(buffer, 4));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("efgh"));
    ASSERT_TRUE(f.Seek(8));
    // Only i and j are left from position 8, so the filler must survive in the last two of the
    // four elements.
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    EXPECT_FALSE(f.Read(buffer, 4));
    EXPECT_EQ(f.error, StreamErrorEndOfData);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("ijzz"));
    EXPECT_EQ(f.Tell(), 10);
    // The end of the data is left by a real seek.
    ASSERT_TRUE(f.Seek(9));
    ASSERT_TRUE(f.Read(buffer, 1));
    EXPECT_EQ(buffer[0], 'j');
}

// Bytes still in the write buffer that the disk refuses at the close make the close fail.
TEST(StreamFileBuffered, AFailedFlushAtTheCloseIsAFailure) {
    testsupport::TempFolder dir;
    StreamFileBuffered f;
    ASSERT_TRUE(f.OpenWrite(dir.file(QStringLiteral("full.bin"))));
    ASSERT_TRUE(f.Write("0123456789", 10));
    {
        // With files limited to 4 bytes the ten buffered ones cannot all be written. The limit
        // holds only inside this block, so it covers the close and nothing after it.
        testsupport::ScopedFileSizeLimit limit(4);
        EXPECT_FALSE(f.Close());
    }
    EXPECT_EQ(f.error, StreamErrorWrite);
    // The file is given up even when its last bytes could not be written, so a second Close has
    // nothing to do and succeeds, while the first one has already reported the loss.
    EXPECT_EQ(f.file, nullptr);
    EXPECT_TRUE(f.Close());
}
