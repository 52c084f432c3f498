#include "core/CompressedBlock.h"
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

QByteArray Compressible(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char("abcdefgh"[rng.bounded(8)]);
    return b;
}

QByteArray Pack(const QByteArray& data) {
    QByteArray block(qsizetype(CompressBlockBound(uint64_t(data.size()))), '\xEE');
    uint32_t size = uint32_t(block.size());
    EXPECT_TRUE(CompressBlock(data.constData(), uint64_t(data.size()), block.data(), size));
    block.truncate(size);
    return block;
}

// zlib's own stream of the data at its best compression.
QByteArray ZlibLevel9(const QByteArray& data) {
    QByteArray stream(qsizetype(compressBound(uLong(data.size()))), '\0');
    uLongf streamLen = uLongf(stream.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &streamLen,
                        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9),
              Z_OK);
    stream.truncate(qsizetype(streamLen));
    return stream;
}

QByteArray Header(uint32_t stored, uint8_t flags) {
    QByteArray h(kBlockHeaderSize, '\0');
    qToLittleEndian<uint32_t>(stored, h.data());
    h[4] = char(flags);
    return h;
}

// Decodes into exactly `room` bytes; empty on failure.
bool Unpack(const QByteArray& block, uint32_t room, QByteArray& out) {
    out = QByteArray(qsizetype(room), '\0');
    uint32_t size = room;
    if (!UncompressBlock(block.constData(), uint64_t(block.size()), out.data(), size))
        return false;
    out.truncate(size);
    return true;
}

class Doc : public XML_Node {
public:
    Doc() : XML_Node(QStringLiteral("Doc")) {
        AddItem(QStringLiteral("text"), &text, 0, XmlStringToText, XmlTextToString);
        AddItem(QStringLiteral("n"), &n, 4, XmlIntToText, XmlTextToInt);
    }
    void OnAfterRead() override { ++reads; }
    QString text;
    int32_t n = 0;
    int reads = 0;
};

} // namespace

TEST(CompressedBlock, WrittenBlocksReadBackAndArePlainZlibAfterTheHeader) {
    for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(1000), qsizetype(1 << 20)}) {
        const QByteArray data = Compressible(n);
        const QByteArray block = Pack(data);
        ASSERT_GE(block.size(), kBlockHeaderSize);
        uint32_t stored = 0;
        EXPECT_TRUE(GetBlockUncompressedSize(block.constData(), uint64_t(block.size()), stored));
        EXPECT_EQ(stored, uint32_t(n));
        EXPECT_EQ(block.mid(4, 64), QByteArray(64, '\0'));

        QByteArray back;
        ASSERT_TRUE(Unpack(block, uint32_t(n), back));
        EXPECT_EQ(back, data);

        // zlib alone reads what follows the header.
        QByteArray plain(n, '\0');
        uLongf plainLen = uLongf(n);
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainLen,
                             reinterpret_cast<const Bytef*>(block.constData()) + kBlockHeaderSize,
                             uLong(block.size() - kBlockHeaderSize)),
                  Z_OK);
        EXPECT_EQ(plain, data);
    }
}

TEST(CompressedBlock, HandMadeBlocksAreRead) {
    const QByteArray data = Compressible(5000);
    // A stream of another compression level behind a header of our own.
    const QByteArray stream = ZlibLevel9(data);
    QByteArray out;
    ASSERT_TRUE(Unpack(Header(uint32_t(data.size()), 0) + stream, uint32_t(data.size()), out));
    EXPECT_EQ(out, data);

    // Flag bit 0: the bytes after the header are the data; more room than needed is fine.
    const QByteArray raw("plain bytes");
    ASSERT_TRUE(Unpack(Header(uint32_t(raw.size()), 0x01) + raw + "extra", 100, out));
    EXPECT_EQ(out, raw);
    // ...but a stored block holding fewer bytes than its length is refused.
    EXPECT_FALSE(Unpack(Header(uint32_t(raw.size()) + 1, 0x01) + raw, 100, out));
}

TEST(CompressedBlock, ShortTruncatedAndCorruptedBlocksAreRefused) {
    const QByteArray data = Compressible(20000);
    const QByteArray block = Pack(data);
    QByteArray out;

    const QByteArray shortBlock = block.left(67);
    uint32_t stored = 123;
    EXPECT_FALSE(GetBlockUncompressedSize(shortBlock.constData(), 67, stored));
    EXPECT_EQ(stored, 0xFFFFFFFFu);
    EXPECT_FALSE(Unpack(shortBlock, 20000, out));

    EXPECT_FALSE(Unpack(block, 19999, out)) << "room under the stored length";
    EXPECT_FALSE(Unpack(block.left(block.size() - 10), 20000, out)) << "truncated";
    EXPECT_FALSE(Unpack(block.left(kBlockHeaderSize), 20000, out)) << "header only";
    QByteArray corrupt = block;
    const qsizetype mid = kBlockHeaderSize + (corrupt.size() - kBlockHeaderSize) / 2;
    corrupt[mid] = char(corrupt[mid] ^ 0x5A);
    EXPECT_FALSE(Unpack(corrupt, 20000, out)) << "corrupted";
    QByteArray trailer = block;
    trailer[trailer.size() - 1] = char(trailer[trailer.size() - 1] ^ 1);
    EXPECT_FALSE(Unpack(trailer, 20000, out)) << "checksum";
}

TEST(CompressedBlock, InputLimitIsOneGiB) {
    EXPECT_EQ(CompressBlockBound(kBlockMaxInput + 1), 0u);
    EXPECT_GT(CompressBlockBound(kBlockMaxInput), uint32_t(kBlockMaxInput));
    EXPECT_EQ(CompressBlockBound(0), uint32_t(compressBound(0) + 68));

    // Refused before the source is touched: nothing is written to the destination.
    char source = 'x';
    QByteArray dst(200, '\x77');
    uint32_t size = 200;
    EXPECT_FALSE(CompressBlock(&source, kBlockMaxInput + 1, dst.data(), size));
    EXPECT_EQ(dst, QByteArray(200, '\x77'));
}

TEST(CompressedBlock, NodeTextRoundTripsThroughABlock) {
    Doc src;
    src.text = QString(3000, u'\u00e9') + "<x>";
    src.n = 17;
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 0;
    ASSERT_TRUE(src.ToCompressedBlock(buffer, size));
    ASSERT_NE(buffer, nullptr);
    const QByteArray block(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);

    // The block holds the node text as UTF-16LE without terminator.
    QByteArray text;
    ASSERT_TRUE(Unpack(block, uint32_t(src.ToText().size() * 2), text));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2),
              src.ToText());

    Doc dst;
    dst.FromCompressedBlock(reinterpret_cast<const uint8_t*>(block.constData()), uint64_t(block.size()));
    EXPECT_EQ(dst.text, src.text);
    EXPECT_EQ(dst.n, 17);
    EXPECT_EQ(dst.reads, 1);
}

TEST(CompressedBlock, DamagedOrOversizedBlocksLeaveTheNodeUnchanged) {
    Doc src;
    src.n = 5;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(src.ToCompressedBlock(buffer, size));
    const QByteArray good(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);

    QByteArray flipped = good;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0xFF);
    const QByteArray cases[] = {
        good.left(67),
        good.left(good.size() - 4),
        flipped,
        // Stored lengths past the 1 GiB block limit are refused before anything is allocated.
        Header(0xFFFFFFFFu, 0x01) + QByteArray(16, 'a'),
        Header(0xFFFFFFFEu, 0x00) + good.mid(kBlockHeaderSize),
        Header(0x40000001u, 0x00) + good.mid(kBlockHeaderSize),
    };
    for (const QByteArray& block : cases) {
        Doc dst;
        dst.n = -1;
        dst.FromCompressedBlock(reinterpret_cast<const uint8_t*>(block.constData()), uint64_t(block.size()));
        EXPECT_EQ(dst.n, -1);
        EXPECT_EQ(dst.reads, 0);
    }
}

TEST(CompressedBlock, ClaimedLengthsAStreamCannotHoldAreDamaged) {
    // Deflate gives at most 1032 bytes a byte: a true block of zeros near that limit reads in
    // the one reservation of its stored length.
    const QByteArray zeros(16 << 20, '\0');
    const QByteArray stream = ZlibLevel9(zeros);
    const QByteArray dense = Header(uint32_t(zeros.size()), 0) + stream;
    ASSERT_GT(zeros.size(), 1000 * stream.size()) << "the stream is close to the limit";
    uint32_t stored = 0;
    EXPECT_TRUE(GetBlockUncompressedSize(dense.constData(), uint64_t(dense.size()), stored));
    EXPECT_EQ(stored, uint32_t(zeros.size()));
    QByteArray out;
    ASSERT_TRUE(Unpack(dense, stored, out));
    EXPECT_EQ(out, zeros);

    // The same stream behind headers claiming more than 1032 x its size, and a stored block
    // claiming more than its bytes: refused before a length is given out.
    const uint32_t limit = uint32_t(1032 * uint64_t(stream.size()));
    const QByteArray small = Pack("a few bytes");
    const struct {
        const char* what;
        QByteArray block;
    } damaged[] = {
        {"one past the limit", Header(limit + 1, 0) + stream},
        {"512 MiB from a short stream", Header(512u << 20, 0) + small.mid(kBlockHeaderSize)},
        {"header without data", Header(1, 0)},
        {"stored bytes", Header(100, 0x01) + QByteArray(99, 'a')},
    };
    for (const auto& c : damaged) {
        stored = 0;
        EXPECT_FALSE(GetBlockUncompressedSize(c.block.constData(), uint64_t(c.block.size()), stored))
            << c.what;
        EXPECT_EQ(stored, 0xFFFFFFFFu) << c.what;
    }
    EXPECT_FALSE(Unpack(damaged[0].block, limit + 1, out));
    EXPECT_FALSE(Unpack(damaged[3].block, 100, out));
    // At the limit the length is still believed; the stream then decides.
    const QByteArray atLimit = Header(limit, 0) + stream;
    EXPECT_TRUE(GetBlockUncompressedSize(atLimit.constData(), uint64_t(atLimit.size()), stored));
    EXPECT_EQ(stored, limit);
    EXPECT_TRUE(BlockLengthFits(0, kBlockHeaderSize));
    EXPECT_FALSE(BlockLengthFits(1, kBlockHeaderSize));
    EXPECT_FALSE(BlockLengthFits(0, kBlockHeaderSize - 1));
    EXPECT_TRUE(BlockLengthFits(UINT64_MAX, UINT64_MAX));

    // A node given a block claiming far more than its stream holds stays as it was.
    Doc src;
    src.n = 9;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(src.ToCompressedBlock(buffer, size));
    QByteArray block(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    qToLittleEndian<uint32_t>(512u << 20, block.data());
    Doc dst;
    dst.FromCompressedBlock(reinterpret_cast<const uint8_t*>(block.constData()), uint64_t(block.size()));
    EXPECT_EQ(dst.n, 0);
    EXPECT_EQ(dst.reads, 0);
}

TEST(CompressedBlock, BlocksOfOneThreadAreTheStreamsZlibWritesAlone) {
    // Each block is compressed on its own: a block written after others is the one zlib
    // writes at level 1 for its data alone, and a failed write or read leaves the next whole.
    const QByteArray first = Compressible(30000), second = Compressible(777);
    QByteArray tooSmall(kBlockHeaderSize + 10, '\0');
    uint32_t tooSmallSize = uint32_t(tooSmall.size());
    EXPECT_FALSE(CompressBlock(first.constData(), uint64_t(first.size()), tooSmall.data(), tooSmallSize));
    const QByteArray corrupt = Pack(first).left(200);
    QByteArray out;
    EXPECT_FALSE(Unpack(corrupt, 30000, out));
    for (const QByteArray& data : {first, second, first}) {
        const QByteArray block = Pack(data);
        QByteArray alone(int(compressBound(uLong(data.size()))), '\0');
        uLongf aloneLen = uLongf(alone.size());
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(alone.data()), &aloneLen,
                            reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 1),
                  Z_OK);
        EXPECT_EQ(block.mid(kBlockHeaderSize), alone.left(int(aloneLen)));
        ASSERT_TRUE(Unpack(block, uint32_t(data.size()), out));
        EXPECT_EQ(out, data);
    }
    // An empty block reads into no room at all; a block with data does not.
    const QByteArray empty = Pack(QByteArray());
    uint32_t none = 0;
    EXPECT_TRUE(UncompressBlock(empty.constData(), uint64_t(empty.size()), nullptr, none));
    EXPECT_EQ(none, 0u);
    const QByteArray full = Pack(second);
    EXPECT_FALSE(UncompressBlock(full.constData(), uint64_t(full.size()), nullptr, none));
}

// A growing block read back after each append by the block reader and by zlib alone; an end
// that is not the one its state wrote is refused with nothing changed.
TEST(CompressedBlock, AGrowingBlockReadsBackAfterEveryAppend) {
    QByteArray all;
    for (int i = 0; i < 60000; ++i)
        all.append(char((i * 7919) % 251 < 200 ? i % 13 : (i * 31) % 256));
    std::vector<uint8_t> block;
    GrowingBlockState state;
    ASSERT_TRUE(WriteGrowingBlock(all.constData(), 1000, block, state));
    qsizetype done = 1000;
    for (const qsizetype piece : {1, 64, 0, 5000, 20000, 33935}) {
        SCOPED_TRACE(piece);
        ASSERT_TRUE(AppendToGrowingBlock(block, state, all.constData() + done, uint64_t(piece)));
        done += piece;
        std::vector<char> back(size_t(done) + 1);
        uint32_t size = uint32_t(back.size());
        ASSERT_TRUE(UncompressBlock(block.data(), block.size(), back.data(), size));
        ASSERT_EQ(size, uint32_t(done));
        EXPECT_EQ(std::memcmp(back.data(), all.constData(), size_t(done)), 0);
        uLongf plain = uLongf(back.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &plain, block.data() + kBlockHeaderSize,
                             uLong(block.size() - kBlockHeaderSize)),
                  Z_OK);
        EXPECT_EQ(plain, uLongf(done));
    }
    ASSERT_EQ(done, all.size());
    // A block written whole by CompressBlock, or a changed end, is not extended.
    const std::vector<uint8_t> kept = block;
    const GrowingBlockState keptState = state;
    block.back() ^= 1;
    EXPECT_FALSE(AppendToGrowingBlock(block, state, "x", 1));
    block = kept;
    std::vector<uint8_t> whole(CompressBlockBound(uint64_t(all.size())));
    uint32_t wholeSize = uint32_t(whole.size());
    ASSERT_TRUE(CompressBlock(all.constData(), uint64_t(all.size()), whole.data(), wholeSize));
    whole.resize(wholeSize);
    EXPECT_FALSE(AppendToGrowingBlock(whole, state, "x", 1));
    EXPECT_EQ(state.adler, keptState.adler);
    EXPECT_EQ(state.length, keptState.length);
    EXPECT_TRUE(block == kept);
}
