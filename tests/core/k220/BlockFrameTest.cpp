/*
 * Checks the framing that lets records grow between format versions: a block starts with a 32-bit
 * length that counts itself, and its fields follow without tags. A reader keeps its defaults for
 * fields behind the block's end and skips bytes it does not know, while a writer declares the
 * length first and is checked against it at the end. Small sample records go through memory and
 * file streams, and byte images built by hand supply older, newer and damaged blocks. The last two
 * tests compare a faster way of reading with a plain one over many block ends and data ends.
 */
#include "core/k220/BlockFrame.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace k220;

namespace {

// A small record in the library's shape: a 32-bit value, a flag, a wide text, a nested pair of
// 32-bit values and a trailing optional 32-bit value.
struct Inner {
    // The defaults are not zero, so a field that was left alone can be told from one that was read
    // as 0.
    int32_t x = 11;
    int32_t y = 12;
};

struct Sample {
    uint32_t a = 1;
    uint8_t flag = 0;
    QString name = QStringLiteral("default");
    Inner inner;
    float tail = 2.5f;
};

// The record is reset first, so fields the block does not contain get the defaults and not values
// from an earlier read. The chain stops at the first failure, and End is reached only if the
// fields before it succeeded.
bool ReadInner(Inner& r, Stream& s) {
    r = Inner{};
    BlockReader reader;
    return reader.Begin(s) && reader.ReadField(r.x) && reader.ReadField(r.y) && reader.End();
}

bool WriteInner(const Inner& r, Stream& s) {
    BlockWriter writer;
    // 12 is 4 for the length itself plus two fields of 4. The declared length must match what is
    // written, or End fails.
    return writer.Begin(s, 12) && writer.WriteField(r.x) && writer.WriteField(r.y) && writer.End();
}

// In order: length, `a`, flag, text, nested block, tail. WideTextSize includes the 4-byte count,
// so a name of 5 code units takes 14 bytes and the record 4 + 4 + 1 + 14 + 12 + 4 = 39. A new
// field has to be added here, in ReadSample and in WriteSample, at the same place in the order.
uint32_t SampleSize(const Sample& r) {
    return 4 + 4 + 1 + WideTextSize(r.name) + 12 + 4;
}

// The order of the calls is the format, since the fields carry no names. The nested record reads
// its own length from the stream it is handed, and it is passed over when the outer block has
// already ended.
bool ReadSample(Sample& r, Stream& s) {
    r = Sample{};
    BlockReader reader;
    return reader.Begin(s) && reader.ReadField(r.a) && reader.ReadFlag(r.flag) &&
           reader.ReadWideText(r.name) &&
           reader.ReadNestedRecord([&](Stream& n) { return ReadInner(r.inner, n); }) &&
           ReadOptional32(reader, r.tail) && reader.End();
}

// WriteInner writes straight to the same stream while the outer block is open; the 12 in
// SampleSize accounts for those bytes.
bool WriteSample(const Sample& r, Stream& s) {
    BlockWriter writer;
    return writer.Begin(s, SampleSize(r)) && writer.WriteField(r.a) && writer.WriteField(r.flag) &&
           writer.WriteWideText(r.name) && WriteInner(r.inner, s) && writer.WriteField(r.tail) &&
           writer.End();
}

// Little-endian byte image builder.
struct BlockFrameBytes {
    // The calls return the builder itself, so a chain can end in `.b`. That copies or uses the
    // bytes before the temporary builder goes away at the end of the statement.
    QByteArray b;
    BlockFrameBytes& u32(uint32_t v) {
        // Appends the value as it lies in memory, so the image is little-endian on a little-endian
        // host.
        b.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    BlockFrameBytes& u8(uint8_t v) {
        b.append(static_cast<char>(v));
        return *this;
    }
    BlockFrameBytes& raw(const QByteArray& r) {
        b.append(r);
        return *this;
    }
};

// A memory stream over a private copy of the bytes.
struct MemReader {
    // The stream points into this array, so the array must neither be resized nor go away while
    // the stream is in use. Calling data() on it detaches it from the caller's copy.
    QByteArray bytes;
    StreamMem s;
    explicit MemReader(const QByteArray& b) : bytes(b) { s.Attach(bytes.data(), bytes.size()); }
};

// No field equals its default, so a field that was skipped by mistake shows up. The name has a
// character outside ASCII, and -1.25 is exact in binary, so it can be compared with plain
// equality.
Sample FilledSample() {
    Sample r;
    r.a = 0xDEADBEEF;
    r.flag = 1;
    r.name = QStringLiteral("P\u00F8ump");
    r.inner = {-7, 42};
    r.tail = -1.25f;
    return r;
}

// Compares field by field; a field added to Sample needs a line here, or the tests will not notice
// its loss.
void ExpectSamplesEqual(const Sample& a, const Sample& b) {
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.inner.x, b.inner.x);
    EXPECT_EQ(a.inner.y, b.inner.y);
    EXPECT_EQ(a.tail, b.tail);
}

} // namespace

TEST(BlockFrame, RoundTripInMemoryAndThroughAFile) {
    const Sample written = FilledSample();
    // The five spare bytes show that the writer stops by itself: the position must be 39 in a
    // buffer of 44.
    QByteArray block(SampleSize(written) + 5, '\0');
    StreamMem out;
    ASSERT_TRUE(out.Attach(block.data(), block.size()));
    ASSERT_TRUE(WriteSample(written, out));
    EXPECT_EQ(out.Tell(), SampleSize(written));
    // The length counts itself.
    uint32_t length = 0;
    std::memcpy(&length, block.constData(), 4);
    EXPECT_EQ(length, SampleSize(written));

    MemReader in(block);
    Sample read;
    ASSERT_TRUE(ReadSample(read, in.s));
    ExpectSamplesEqual(read, written);
    EXPECT_EQ(in.s.Tell(), SampleSize(written));

    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("records.bin"));
    {
        // The inner scope closes the file, so all of it is on disk before it is opened for
        // reading.
        StreamFile f;
        ASSERT_TRUE(f.Create(path));
        ASSERT_TRUE(WriteSample(written, f));
        ASSERT_TRUE(WriteSample(Sample{}, f));
    }
    StreamFileBuffered f;
    ASSERT_TRUE(f.OpenRead(path));
    ASSERT_TRUE(ReadSample(read, f));
    ExpectSamplesEqual(read, written);
    // Reads into the same object on purpose. The second record holds the defaults, so nothing of
    // the first may remain, and it starts where the End of the first left the stream.
    ASSERT_TRUE(ReadSample(read, f));
    ExpectSamplesEqual(read, Sample{});
    EXPECT_EQ(f.error, 0);
}

TEST(BlockFrame, OlderShorterBlocksKeepTheDefaults) {
    // Only `a` and the flag (stored as 7); the record after it must still read.
    const QByteArray older = BlockFrameBytes().u32(9).u32(5).u8(7).b;
    const QByteArray image = older + BlockFrameBytes().u32(8).u32(3).b;
    MemReader in(image);
    Sample r;
    ASSERT_TRUE(ReadSample(r, in.s));
    EXPECT_EQ(r.a, 5u);
    // ReadFlag turns any nonzero byte into 1, so the stored 7 does not come through.
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.name, QStringLiteral("default"));
    EXPECT_EQ(r.inner.x, 11);
    EXPECT_EQ(r.tail, 2.5f);
    ASSERT_TRUE(ReadSample(r, in.s));
    EXPECT_EQ(r.a, 3u);
    // The flag was 1 after the first record; the reset in ReadSample brings it back to 0, because
    // this block of 8 bytes ends after `a`.
    EXPECT_EQ(r.flag, 0);
}

TEST(BlockFrame, NewerLongerBlocksAreSkippedAtTheEnd) {
    Sample written = FilledSample();
    QByteArray block(SampleSize(written), '\0');
    StreamMem out;
    out.Attach(block.data(), block.size());
    ASSERT_TRUE(WriteSample(written, out));
    // Six more bytes of a newer format, then a following record.
    uint32_t longer = SampleSize(written) + 6;
    // Only the length changes, from 39 to 45. The known fields stay where they are, and End has to
    // move over the six bytes after them.
    std::memcpy(block.data(), &longer, 4);
    const QByteArray image = block + QByteArray(6, 'x') + BlockFrameBytes().u32(8).u32(77).b;
    MemReader in(image);
    Sample r;
    ASSERT_TRUE(ReadSample(r, in.s));
    ExpectSamplesEqual(r, written);
    ASSERT_TRUE(ReadSample(r, in.s));
    // 77 can be read only if the stream stood exactly at the end of the longer block.
    EXPECT_EQ(r.a, 77u);
}

TEST(BlockFrame, BrokenBlocksAreRefused) {
    struct Case {
        const char* what;
        QByteArray image;
        int32_t error;
    };
    // The error tells where the bytes ran out. A field or a text's count cut short, or a length
    // that cannot be right, gives StreamErrorBlockBroken; a cut inside the text itself or in the
    // block's own length gives StreamErrorEndOfData. In the first case the nested block starts at
    // offset 13 and ends at 25, beyond the outer end at 16.
    const Case cases[] = {
        // The nested block claims 12 bytes inside an outer block of 16: the reader ends past it.
        {"reader consumes more than the length",
         BlockFrameBytes().u32(16).u32(1).u8(0).u32(0).u32(12).u32(1).u32(2).u32(0).b, StreamErrorBlockBroken},
        {"truncated inside a field", BlockFrameBytes().u32(9).u32(5).b, StreamErrorBlockBroken},
        {"truncated inside the wide-text count", BlockFrameBytes().u32(20).u32(5).u8(0).u8(4).b,
         StreamErrorBlockBroken},
        {"truncated inside the text", BlockFrameBytes().u32(20).u32(5).u8(0).u32(8).raw("ab").b, StreamErrorEndOfData},
        {"no room for the length", BlockFrameBytes().u8(9).u8(0).b, StreamErrorEndOfData},
        {"length below 4", BlockFrameBytes().u32(2).u32(5).b, StreamErrorBlockBroken},
    };
    for (const Case& c : cases) {
        MemReader in(c.image);
        Sample r;
        EXPECT_FALSE(ReadSample(r, in.s)) << c.what;
        EXPECT_EQ(in.s.error, c.error) << c.what;
    }
    // Fields read before the failure keep their values.
    MemReader in(BlockFrameBytes().u32(20).u32(5).u8(1).u8(4).b);
    Sample r;
    // The chain stops inside the text's count, after `a` and the flag were stored. A caller
    // therefore has to go by the return value and not by the look of the record.
    EXPECT_FALSE(ReadSample(r, in.s));
    EXPECT_EQ(r.a, 5u);
    EXPECT_EQ(r.flag, 1);
}

TEST(BlockFrame, AWrongDeclaredLengthFailsAtTheEndAndKeepsTheBytes) {
    QByteArray block(16, '\0');
    StreamMem s;
    s.Attach(block.data(), block.size());
    BlockWriter writer;
    // The writer holds no stream until Begin gives it one.
    EXPECT_EQ(writer.stream, nullptr);
    // 12 bytes are declared but only 4 + 4 = 8 get written, which End notices.
    ASSERT_TRUE(writer.Begin(s, 12));
    ASSERT_TRUE(writer.WriteField(int32_t{7}));
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(s.error, StreamErrorBlockBroken);
    // The declared 12 stays in the buffer; a failing End neither corrects the length nor removes
    // the field.
    EXPECT_EQ(block.left(8), BlockFrameBytes().u32(12).u32(7).b);
}

TEST(BlockFrame, WideTexts) {
    QByteArray block(32, '\0');
    StreamMem s;
    s.Attach(block.data(), block.size());
    BlockWriter writer;
    // 4 for the length, 4 + 6 for "abc" and 4 for the empty text, 18 in total.
    ASSERT_TRUE(writer.Begin(s, 4 + WideTextSize(QStringLiteral("abc")) + WideTextSize(QString())));
    ASSERT_TRUE(writer.WriteWideText(QStringLiteral("abc")));
    ASSERT_TRUE(writer.WriteWideText(QString()));
    ASSERT_TRUE(writer.End());
    // The count is in bytes, so three code units are stored as 6. The explicit size of the array
    // is needed because the text contains zero bytes.
    EXPECT_EQ(block.left(18), BlockFrameBytes().u32(18).u32(6).raw(QByteArray("a\0b\0c\0", 6)).u32(0).b);

    s.Rewind();
    BlockReader reader;
    QString first, second = QStringLiteral("kept");
    ASSERT_TRUE(reader.Begin(s));
    ASSERT_TRUE(reader.ReadWideText(first));
    ASSERT_TRUE(reader.ReadWideText(second));
    ASSERT_TRUE(reader.End());
    EXPECT_EQ(first, QStringLiteral("abc"));
    // A count of 0 leaves the target as it was instead of clearing it, so a caller who wants an
    // empty text has to start with one.
    EXPECT_EQ(second, QStringLiteral("kept"));

    const char16_t array[6] = {u'x', u'y', 0, u'z', u'w', u'v'};
    // Counting stops at the first zero: two units give 4 + 4 = 8. The second call finds no zero
    // among its three units and stops at the capacity, which gives 4 + 6 = 10.
    EXPECT_EQ(WideCharArraySize(array, 6), 8u);
    EXPECT_EQ(WideCharArraySize(array + 3, 3), 10u);
}

TEST(BlockFrame, AnOddWideTextCountNeverWritesPastTheText) {
    // A count of 5 (no writer stores one) reads two code units and passes over the fifth byte.
    const QByteArray image = BlockFrameBytes().u32(4 + 4 + 5 + 4).u32(5).raw(QByteArray("a\0b\0!", 5)).u32(99).b;
    MemReader in(image);
    BlockReader reader;
    QString text;
    uint32_t after = 0;
    ASSERT_TRUE(reader.Begin(in.s));
    ASSERT_TRUE(reader.ReadWideText(text));
    ASSERT_TRUE(reader.ReadField(after));
    ASSERT_TRUE(reader.End());
    EXPECT_EQ(text, QStringLiteral("ab"));
    // The terminator behind the two code units is still 0, so the odd fifth byte was not stored
    // over it.
    EXPECT_EQ(text.utf16()[2], 0);
    // The next field starts after all five bytes, not after the four that made it into the text.
    EXPECT_EQ(after, 99u);
}

TEST(BlockFrame, ADamagedWideTextCountFailsBeforeAllocating) {
    // A count of nearly 4 GB in a 14-byte file: the read fails at the end of the data, the
    // text stays as it was and nothing of that size is allocated.
    const QByteArray image = BlockFrameBytes().u32(14).u32(0xFFFFFFFEu).raw(QByteArray("a\0b\0c\0", 6)).b;
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("damaged.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(path, image));
    MemReader mem(image);
    StreamFile file;
    ASSERT_TRUE(file.OpenRead(path));
    // The same checks run on a memory stream and on a file. The casts give the list a single
    // element type.
    for (Stream* s : {static_cast<Stream*>(&mem.s), static_cast<Stream*>(&file)}) {
        BlockReader reader;
        QString text = QStringLiteral("kept");
        // Begin succeeds, since the block's length of 14 is right; only the count inside the block
        // is damaged.
        ASSERT_TRUE(reader.Begin(*s));
        EXPECT_FALSE(reader.ReadWideText(text));
        EXPECT_EQ(s->error, StreamErrorEndOfData);
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
}

TEST(BlockFrame, NarrowTexts) {
    // Exactly 128 characters and a terminator, so the text fills the capacity used below.
    char source[129] = {};
    std::memset(source, 'q', 128);
    QByteArray block(200, '\0');
    StreamMem s;
    s.Attach(block.data(), block.size());
    BlockWriter writer;
    // The stored form is a 4-byte count and the characters, without a terminator: 4 + 7 + 132 =
    // 143 bytes.
    ASSERT_TRUE(writer.Begin(s, 4 + NarrowTextSize("abc", 128) + NarrowTextSize(source, 128)));
    ASSERT_TRUE(writer.WriteNarrowText("abc", 128));
    ASSERT_TRUE(writer.WriteNarrowText(source, 128));
    ASSERT_TRUE(writer.End());
    EXPECT_EQ(block.mid(4, 7), BlockFrameBytes().u32(3).raw("abc").b);
    EXPECT_EQ(s.Tell(), 4 + 7 + 132);

    s.Rewind();
    BlockReader reader;
    // One byte more than the capacity passed to the reader, which leaves room for the terminator
    // it adds.
    char a[129], b[129];
    ASSERT_TRUE(reader.Begin(s));
    ASSERT_TRUE(reader.ReadNarrowText(a, 128));
    ASSERT_TRUE(reader.ReadNarrowText(b, 128));
    ASSERT_TRUE(reader.End());
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(strlen(b), 128u);

    // A count beyond the capacity: the first bytes are kept, the rest passed over.
    const QByteArray image = BlockFrameBytes().u32(4 + 4 + 6 + 4).u32(6).raw("abcdef").u32(5).b;
    MemReader in(image);
    char small[5];
    uint32_t after = 0;
    ASSERT_TRUE(reader.Begin(in.s));
    ASSERT_TRUE(reader.ReadNarrowText(small, 4));
    ASSERT_TRUE(reader.ReadField(after));
    EXPECT_STREQ(small, "abcd");
    EXPECT_EQ(after, 5u);
}

TEST(BlockFrame, NestedBlocks) {
    QByteArray block(12, '\0');
    StreamMem s;
    s.Attach(block.data(), block.size());
    BlockWriter writer;
    // An empty nested block is nothing but its own length, which is 4, so the outer length is 8.
    ASSERT_TRUE(writer.Begin(s, 8));
    ASSERT_TRUE(writer.WriteEmptyNestedBlock());
    ASSERT_TRUE(writer.End());
    EXPECT_EQ(block.left(8), BlockFrameBytes().u32(8).u32(4).b);

    struct Case {
        const char* what;
        QByteArray image;
        bool ok;
        int32_t error;
        uint32_t after; // the field behind the nested block
    };
    // A nested length counts itself, so 8 means 4 more bytes to skip. An absent block is no
    // failure, and the field after it is then absent too and keeps its 0. A length of 2 would
    // point back into the length itself and is refused as a seek error, as is a length cut off
    // after one byte.
    const Case cases[] = {
        {"length 4 skips nothing", BlockFrameBytes().u32(12).u32(4).u32(6).b, true, 0, 6},
        {"length 8 skips 4 bytes", BlockFrameBytes().u32(16).u32(8).u32(1).u32(6).b, true, 0, 6},
        {"absent", BlockFrameBytes().u32(4).b, true, 0, 0},
        {"length 2", BlockFrameBytes().u32(12).u32(2).u32(6).b, false, StreamErrorSeekRead, 0},
        {"truncated length", BlockFrameBytes().u32(12).u8(8).b, false, StreamErrorSeekRead, 0},
    };
    for (const Case& c : cases) {
        MemReader in(c.image);
        BlockReader reader;
        uint32_t after = 0;
        ASSERT_TRUE(reader.Begin(in.s)) << c.what;
        EXPECT_EQ(reader.SkipNestedBlock(), c.ok) << c.what;
        EXPECT_EQ(in.s.error, c.error) << c.what;
        // After a refusal the position says nothing about the next field, so reading goes on only
        // in the good cases.
        if (c.ok) {
            EXPECT_TRUE(reader.ReadField(after)) << c.what;
            EXPECT_EQ(after, c.after) << c.what;
            EXPECT_TRUE(reader.End()) << c.what;
        }
    }

    // A nested record behind the block's end is not read at all.
    MemReader in(BlockFrameBytes().u32(4).u32(12).u32(1).u32(2).b);
    BlockReader reader;
    bool called = false;
    ASSERT_TRUE(reader.Begin(in.s));
    // The assignment both records the call and returns true. ReadNestedRecord has to report
    // success without running it.
    EXPECT_TRUE(reader.ReadNestedRecord([&](Stream&) { return called = true; }));
    EXPECT_FALSE(called);
}

TEST(BlockFrame, ReadCountChecksTheElementsAgainstTheBytesLeft) {
    struct Case {
        const char* what;
        QByteArray image;
        // The fewest bytes one element can take; the count times this must fit in what is left.
        uint32_t minSize;
        bool ok;
        uint32_t count;
        int32_t error;
    };
    // 24 is 4 + 4 + 16, and two elements of 8 need just those 16 bytes. The next case declares 24
    // as well, but its data stops 13 bytes after the count, so the bytes really present matter and
    // not only the declared length. With a size of 0 there is nothing to compare, so the caller
    // has to limit the count itself.
    const Case cases[] = {
        {"absent count reads 0", BlockFrameBytes().u32(4).b, 8, true, 0, 0},
        {"fits exactly", BlockFrameBytes().u32(24).u32(2).u32(1).u32(2).u32(3).u32(4).b, 8, true, 2, 0},
        {"one byte short", BlockFrameBytes().u32(24).u32(2).u32(1).u32(2).u32(3).u8(4).b, 8, false, 2,
         StreamErrorBlockBroken},
        {"four billion", BlockFrameBytes().u32(8).u32(0xFFFFFFFFu).b, 4, false, 0xFFFFFFFFu, StreamErrorBlockBroken},
        {"size 0 elements never fail", BlockFrameBytes().u32(8).u32(0xFFFFFFFFu).b, 0, true, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        MemReader in(c.image);
        BlockReader reader;
        ASSERT_TRUE(reader.Begin(in.s)) << c.what;
        // 77 shows that an absent count is set to 0 and not left alone. After a refusal the
        // variable holds the count from the data, so it must not be used without looking at the
        // result.
        uint32_t count = 77;
        EXPECT_EQ(reader.ReadCount(count, c.minSize), c.ok) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(in.s.error, c.error) << c.what;
    }
}

// A byte array read in one call against the same bytes read as one-byte fields, in memory and
// from a file: for a block ending at every offset inside and after the array, and the data
// ending at every offset too, the same bytes, answer, error and position.
TEST(BlockFrame, ByteArraysReadAtOnceAsByteByByte) {
    constexpr uint32_t Size = 20;
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("bytes.bin"));
    struct Outcome {
        bool ok = false;
        int32_t error = 0;
        int64_t position = 0;
        QByteArray bytes;
    };
    const auto read = [&](Stream& s, bool atOnce) {
        Outcome o;
        // Filled with a value that does not occur in the image, whose bytes run from 4 to 27 after
        // the length. Bytes the reader left alone can thus be told from bytes it stored.
        o.bytes = QByteArray(Size, '\x77');
        BlockReader reader;
        o.ok = reader.Begin(s);
        if (o.ok && atOnce) {
            o.ok = reader.ReadBytes(o.bytes.data(), Size);
        } else {
            // Stops at the first failure, so the error and the position are those of the byte that
            // failed.
            for (uint32_t i = 0; o.ok && i < Size; ++i)
                o.ok = reader.ReadField(o.bytes.data()[i]);
        }
        o.error = s.error;
        o.position = s.Tell();
        return o;
    };
    // From a block that ends before the array, through each offset inside it, to one with 4 bytes
    // behind it.
    for (uint32_t blockBytes = 0; blockBytes <= Size + 4; ++blockBytes) {
        QByteArray image(4 + Size + 4, '\0');
        const uint32_t length = 4 + blockBytes;
        std::memcpy(image.data(), &length, 4);
        for (int i = 4; i < image.size(); ++i)
            image[i] = char(i);
        // The cut starts at 4, so the length is complete in each run and only the array or the
        // bytes after it are missing.
        for (int cut = 4; cut <= image.size(); ++cut) {
            const QByteArray bytes = image.left(cut);
            const std::string where = std::to_string(blockBytes) + "/" + std::to_string(cut);
            ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
            Outcome outcomes[4];
            for (int k = 0; k < 4; ++k) {
                // Odd runs read the array at once and even runs byte by byte; the first two use
                // memory and the last two a file.
                const bool atOnce = k % 2 == 1;
                if (k < 2) {
                    MemReader in(bytes);
                    outcomes[k] = read(in.s, atOnce);
                } else {
                    StreamFileBuffered f;
                    ASSERT_TRUE(f.OpenRead(path));
                    outcomes[k] = read(f, atOnce);
                }
            }
            // Compares 1 with 0 and 3 with 2, so each pair shares a kind of stream. Memory and
            // file are not compared with each other.
            for (int k : {1, 3}) {
                EXPECT_EQ(outcomes[k].ok, outcomes[k - 1].ok) << where << " " << k;
                EXPECT_EQ(outcomes[k].error, outcomes[k - 1].error) << where << " " << k;
                EXPECT_EQ(outcomes[k].position, outcomes[k - 1].position) << where << " " << k;
                EXPECT_EQ(outcomes[k].bytes, outcomes[k - 1].bytes) << where << " " << k;
            }
        }
    }
}

// Fields read through a read-ahead, whose buffered ones the reader takes itself, against the
// buffered file stream: for a block placed so that every field in turn straddles the end of the
// read-ahead's first piece, and for blocks ending inside the fields and files ending there too:
// the same answer, and of a whole read the same values and position.
TEST(BlockFrame, FieldsThroughAReadAheadAsFromTheFile) {
    constexpr int Piece = 256 * 1024;
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("fields.bin"));
    struct Fields {
        bool ok = false;
        int32_t error = 0;
        int64_t position = 0;
        // Starting values that differ from the stored ones, so a field the block does not reach
        // can be told from one that was read.
        uint32_t a = 1;
        uint8_t flag = 1;
        double d = 2.5;
        uint16_t w = 7;
        float tail = 3.0f;
    };
    const auto read = [](Stream& s, int64_t at) {
        Fields f;
        BlockReader reader;
        // The Seek is part of the chain: if it fails, nothing is read and the defaults stay.
        f.ok = s.Seek(at) && reader.Begin(s) && reader.ReadField(f.a) && reader.ReadFlag(f.flag) &&
               reader.ReadField(f.d) && reader.ReadField(f.w) && ReadOptional32(reader, f.tail) &&
               reader.End();
        f.error = s.error;
        f.position = s.Tell();
        return f;
    };
    const QByteArray fields = QByteArray::fromHex("11223344"
                                                  "05"
                                                  "000000000000f03f"
                                                  "9988"
                                                  "0000c03f");
    // With its length the block is 4 + 19 = 23 bytes. At Piece - 24 it ends one byte before the
    // edge and at Piece + 2 it starts behind it; the steps of one between them put the edge at
    // each byte of the block.
    for (int at = Piece - 24; at <= Piece + 2; at += 1) {
        // The fields end at 4, 5, 13, 15 and 19 bytes. 3 and 6 end the block inside a field, 0
        // leaves it empty, and 23 and 40 reach past the last field, so End has to skip bytes or
        // finds too few.
        for (const uint32_t blockBytes : {0u, 3u, 4u, 6u, 13u, 15u, 19u, 23u, 40u}) {
            for (const int more : {-3, 0, 8}) {
                QByteArray image(at, '\0');
                const uint32_t length = 4 + blockBytes;
                image.append(reinterpret_cast<const char*>(&length), 4).append(fields);
                // -3 cuts the file inside the last field, 0 ends it right behind that field, and 8
                // adds bytes that a longer block can skip.
                image = more < 0 ? image.left(image.size() + more) : image + QByteArray(more, '\x55');
                const std::string where =
                    std::to_string(at) + "/" + std::to_string(blockBytes) + "/" + std::to_string(more);
                ASSERT_TRUE(testsupport::WriteBytes(path, image));
                StreamFileBuffered buffered;
                ASSERT_TRUE(buffered.OpenRead(path));
                StreamFile file;
                ASSERT_TRUE(file.OpenRead(path));
                // The read-ahead draws on `file`, which is declared before it and so outlives it.
                StreamReadAhead ahead(file);
                // The first piece read from the start, as a reader of the whole file fills it.
                uint8_t first = 0;
                // Reading at offset 0 makes the first piece cover the bytes up to Piece, which is
                // the edge that the positions in `at` are chosen around.
                ASSERT_TRUE(ahead.Read(&first, 1)) << where;
                const Fields expected = read(buffered, at);
                const Fields got = read(ahead, at);
                EXPECT_EQ(got.ok, expected.ok) << where;
                // Only whether an error is set has to agree; the two streams may report different
                // codes.
                EXPECT_EQ(got.error != 0, expected.error != 0) << where;
                // A failed read leaves the file at its end and the read-ahead before the field.
                if (expected.ok) {
                    EXPECT_EQ(got.position, expected.position) << where;
                    EXPECT_EQ(got.a, expected.a) << where;
                    EXPECT_EQ(got.flag, expected.flag) << where;
                    EXPECT_EQ(got.d, expected.d) << where;
                    EXPECT_EQ(got.w, expected.w) << where;
                    EXPECT_EQ(got.tail, expected.tail) << where;
                }
            }
        }
    }
}
