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
    QByteArray stream(qsizetype(compressBound(uLong(data.size()))), '\0');
    uLongf streamLen = uLongf(stream.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &streamLen,
                        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9),
              Z_OK);
    stream.truncate(qsizetype(streamLen));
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
