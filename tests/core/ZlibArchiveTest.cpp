/*
 * Drives CZlibArchive through real files in temporary folders and pins down what it writes, what
 * it extracts and what it refuses. An archive here is a run of compressed blocks from offset 0,
 * then a UTF-16 directory of the entries, then 8 bytes with the offset of that directory. Some
 * tests save an archive and extract it again, while others assemble one from a directory with
 * freely chosen sizes, positions and paths. The refusal tests look at the disk as well as at the
 * return value, because a refused archive must leave no partial output.
 */
#include "core/ZlibArchive.h"

#include "core/CompressedBlock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Two bytes per UTF-16 code unit, low byte first, with no byte order mark and no terminator: "ab"
// becomes 61 00 62 00.
QByteArray ZlibArchiveUtf16Le(const QString& s) {
    QByteArray b(s.size() * 2, Qt::Uninitialized);
    qToLittleEndian<uint16_t>(s.utf16(), s.size(), b.data());
    return b;
}

// Low byte first on any host. For a value below 2^32 the first four bytes are also its 32-bit
// form, which the stored format test uses for the block's length field.
QByteArray Le64(uint64_t v) {
    QByteArray b(8, Qt::Uninitialized);
    qToLittleEndian<uint64_t>(v, b.data());
    return b;
}

// The buffer starts at the upper bound for this input. CompressBlock takes that capacity in `size`
// and leaves the length it used there, so the truncate gives the exact block. EXPECT is used
// because the ASSERT macros need a function that returns void.
QByteArray Block(const QByteArray& data) {
    QByteArray block(qsizetype(CompressBlockBound(uint64_t(data.size()))), '\0');
    uint32_t size = uint32_t(block.size());
    EXPECT_TRUE(CompressBlock(data.constData(), uint64_t(data.size()), block.data(), size));
    block.truncate(size);
    return block;
}

// One directory line in the making. In these tests type 0 is a file and type 1 a folder; `pos`
// counts from the start of the archive, and `compSize` covers the whole block including its 68
// header bytes.
struct Entry {
    int32_t type;
    QString path;
    int64_t size, pos, compSize;
};

// An archive file made by hand: the given block bytes, then a directory of the entries.
QByteArray HandMade(const QByteArray& blocks, const std::vector<Entry>& entries, int32_t version = 1) {
    // Nothing is checked here, so a test can claim sizes and positions that do not match `blocks`.
    CZlibArchive::Items dir;
    for (const Entry& e : entries) {
        auto* item = new CZlibArchive::Item;
        item->ItemType = e.type;
        item->Path = e.path;
        item->_Size = e.size;
        item->_Pos = e.pos;
        item->_CompSize = e.compSize;
        dir.array.Add(item);
    }
    dir.Version = version;
    // The blocks start at offset 0, so their total size is also the offset of the directory: after
    // 80 bytes of blocks the last 8 bytes hold 80.
    return blocks + ZlibArchiveUtf16Le(dir.ToText()) + Le64(uint64_t(blocks.size()));
}

// The directory stored in an archive file.
void ReadDirectory(const QByteArray& file, CZlibArchive::Items& dir) {
    // Needs a complete archive of at least 8 bytes. With 300 bytes and a stored offset of 80, the
    // directory is the 300 - 8 - 80 = 212 bytes from 80 on, which are 106 code units.
    const uint64_t pos = qFromLittleEndian<uint64_t>(file.constData() + file.size() - 8);
    const QByteArray raw = file.mid(qsizetype(pos), file.size() - 8 - qsizetype(pos));
    dir.FromText(QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2));
}

QByteArray RandomBytes(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated. Random bytes
    // hardly compress, which exercises blocks about as large as their input.
    QRandomGenerator rng(3);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}

} // namespace

TEST(ZlibArchive, FilesExtractByteForByte) {
    TempFolder src, out;
    const QByteArray big = RandomBytes(200000);
    const QByteArray text = QByteArray("{\\rtf1 comment}\r\n").repeated(500);
    ASSERT_TRUE(WriteBytes(src.file("big.bin"), big));
    ASSERT_TRUE(WriteBytes(src.file("db.rtf"), text));
    ASSERT_TRUE(WriteBytes(src.file("empty"), QByteArray()));

    // Three sources that behave differently: repetitive text that shrinks well, an empty file, and
    // 200000 random bytes that do not shrink.
    CZlibArchive archive;
    EXPECT_TRUE(archive.AddFile(src.file("db.rtf"), "db.rtf"));
    EXPECT_TRUE(archive.AddFile(src.file("empty"), "sub/empty.txt"));
    EXPECT_TRUE(archive.AddFile(src.file("big.bin"), "sub/deeper/big.bin"));
    // A missing file and a folder are both turned down, and the count of 3 further down shows that
    // neither left an entry behind.
    EXPECT_FALSE(archive.AddFile(src.file("missing"), "missing"));
    EXPECT_FALSE(archive.AddFile(src.path(), "folder"));
    const QString az = src.file("export.az");
    ASSERT_TRUE(archive.Save(az));

    // The empty file has no block, and the other blocks follow one another.
    CZlibArchive::Items dir;
    ReadDirectory(ReadBytes(az), dir);
    ASSERT_EQ(dir.array.GetCount(), 3);
    EXPECT_EQ(dir.Version, 1);
    EXPECT_EQ(dir.array[0]->_Pos, 0);
    EXPECT_EQ(dir.array[0]->_Size, text.size());
    EXPECT_EQ(dir.array[1]->_Size, 0);
    EXPECT_EQ(dir.array[1]->_Pos, 0);
    EXPECT_EQ(dir.array[1]->_CompSize, 0);
    // The third entry starts where the first block ends, because the empty entry between them
    // takes no bytes in the file.
    EXPECT_EQ(dir.array[2]->_Pos, dir.array[0]->_CompSize);
    EXPECT_EQ(dir.array[2]->_Size, big.size());

    // A separate object does the extracting, so what it knows can come only from the file and not
    // from the entries added above.
    CZlibArchive reader;
    ASSERT_TRUE(reader.ExtractTo(az, out.path() + "/"));
    EXPECT_EQ(ReadBytes(out.file("db.rtf")), text);
    EXPECT_EQ(ReadBytes(out.file("sub/deeper/big.bin")), big);
    // The empty entry has no block to decompress, yet its file and the folder `sub` must still be
    // created.
    EXPECT_TRUE(QFileInfo(out.file("sub/empty.txt")).isFile());
    EXPECT_EQ(QFileInfo(out.file("sub/empty.txt")).size(), 0);

    // The same object saves again, and an existing archive file is replaced.
    ASSERT_TRUE(archive.Save(az));
    CZlibArchive again;
    TempFolder out2;
    ASSERT_TRUE(again.ExtractTo(az, out2.path() + "/"));
    EXPECT_EQ(ReadBytes(out2.file("sub/deeper/big.bin")), big);
}

TEST(ZlibArchive, StoredFormatOfEmptyAndOneEntryArchives) {
    TempFolder dir;
    CZlibArchive empty;
    ASSERT_TRUE(empty.Save(dir.file("empty.az")));
    // Without blocks the directory starts at offset 0, so the trailer is eight zero bytes.
    EXPECT_EQ(ReadBytes(dir.file("empty.az")),
              ZlibArchiveUtf16Le("<Items><array></array>\n<Version>1</Version>\n</Items>\n") + Le64(0));

    const QByteArray content("{\\rtf1 hello}");
    ASSERT_TRUE(WriteBytes(dir.file("c.rtf"), content));
    CZlibArchive one;
    ASSERT_TRUE(one.AddFile(dir.file("c.rtf"), "db.rtf"));
    ASSERT_TRUE(one.Save(dir.file("one.az")));

    // The block: stored length, 64 zero bytes, then zlib's own level-1 stream.
    QByteArray stream(qsizetype(compressBound(uLong(content.size()))), '\0');
    // zlib reads the capacity from `streamLen` and writes the real length back to it, hence the
    // truncate below.
    uLongf streamLen = uLongf(stream.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &streamLen,
                        reinterpret_cast<const Bytef*>(content.constData()), uLong(content.size()), 1),
              Z_OK);
    stream.truncate(qsizetype(streamLen));
    // The header is 4 + 64 = 68 bytes. The 13 bytes of content give the length field 0D 00 00 00.
    QByteArray block = Le64(uint64_t(content.size())).left(4) + QByteArray(64, '\0') + stream;
    // The text is compared byte for byte: a line feed follows each closing tag and none follows an
    // opening tag, and the order of the fields is fixed too. `_CompSize` is the size with the
    // header, not that of the zlib stream alone.
    const QString directory =
        QString("<Items><array><Item><ItemType>0</ItemType>\n<Path>db.rtf</Path>\n"
                "<_Size>%1</_Size>\n<_Pos>0</_Pos>\n<_CompSize>%2</_CompSize>\n</Item>\n"
                "</array>\n<Version>1</Version>\n</Items>\n")
            .arg(content.size())
            .arg(block.size());
    EXPECT_EQ(ReadBytes(dir.file("one.az")), block + ZlibArchiveUtf16Le(directory) + Le64(uint64_t(block.size())));
}

TEST(ZlibArchive, SavingFailsForAMissingSource) {
    TempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.file("gone"), "x"));
    CZlibArchive archive;
    ASSERT_TRUE(archive.AddFile(dir.file("gone"), "gone"));
    // AddFile has already succeeded. That Save fails now shows that it goes back to the source
    // file instead of using bytes kept from AddFile.
    ASSERT_TRUE(QFile::remove(dir.file("gone")));
    EXPECT_FALSE(archive.Save(dir.file("a.az")));
    EXPECT_FALSE(archive.Save(dir.file("no/such/folder/a.az")));
}

TEST(ZlibArchive, HandMadeEntriesOfBothKinds) {
    TempFolder dir, out;
    const QByteArray data("data of the file");
    const QByteArray block = Block(data);
    const QString az = dir.file("h.az");
    // The folder and the empty file carry zero for size, position and block size, so only the
    // third entry refers to the block.
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{1, "emptyfolder", 0, 0, 0},
                                                {0, "zero.txt", 0, 0, 0},
                                                {0, "win\\style\\f.txt", data.size(), 0, block.size()}})));
    CZlibArchive archive;
    ASSERT_TRUE(archive.ExtractTo(az, out.path() + "/"));
    EXPECT_TRUE(QFileInfo(out.file("emptyfolder")).isDir());
    EXPECT_EQ(ReadBytes(out.file("zero.txt")), QByteArray());
    // An entry of size 0 must still create its file, which the comparison with an empty array does
    // not show by itself.
    EXPECT_TRUE(QFileInfo(out.file("zero.txt")).exists());
    // Backslashes of archives made on Windows are separators.
    EXPECT_EQ(ReadBytes(out.file("win/style/f.txt")), data);
}

TEST(ZlibArchive, DamagedFilesAreRefused) {
    TempFolder dir, out;
    const QString target = out.path() + "/";
    const QByteArray block = Block("abc");
    struct Case {
        const char* what;
        QByteArray file;
    };
    // The folder entry needs no block, so creating `made` would be the first visible effect if one
    // of these files were accepted.
    QByteArray pastEnd = HandMade(block, {{1, "made", 0, 0, 0}});
    // The highest offset that leaves room for the trailer is size - 8, which means an empty
    // directory. This stores size - 7, one byte too far: 293 in a file of 300 bytes.
    pastEnd.replace(pastEnd.size() - 8, 8, Le64(uint64_t(pastEnd.size() - 7)));
    // Seven bytes cannot hold the 8-byte trailer. The last two cases have a sound layout and fail
    // on the content of the directory.
    const Case cases[] = {
        {"seven bytes", QByteArray(7, '\0')},
        {"directory position past the file", pastEnd},
        {"version 2", HandMade(block, {{1, "made", 0, 0, 0}}, 2)},
        {"unknown type", HandMade(QByteArray(), {{7, "made", 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        const QString az = dir.file("bad.az");
        ASSERT_TRUE(WriteBytes(az, c.file));
        CZlibArchive archive;
        EXPECT_FALSE(archive.ExtractTo(az, target)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(out.file("made"))) << c.what;
    }
    CZlibArchive archive;
    EXPECT_FALSE(archive.ExtractTo(dir.file("missing.az"), target));
}

TEST(ZlibArchive, EntriesLeavingTheTargetAreRefusedBeforeAnythingIsWritten) {
    TempFolder dir, parent;
    // The target is one level below a temporary folder, so a path that climbs out with ".." would
    // land in `parent`, where the test can look for it.
    const QString target = parent.file("target") + "/";
    ASSERT_TRUE(QDir().mkpath(target));
    const QByteArray data("payload");
    const QByteArray block = Block(data);
    // The paths cover climbing directly, climbing after first going down, the same with
    // backslashes, a path that resolves to the target itself, absolute paths, and drive letters
    // with and without a separator. They must be refused on this platform too, even where a
    // backslash or a colon is an ordinary character in a name.
    const char* paths[] = {
        "../evil.txt",   "sub/../../evil.txt", "..\\evil.txt", "sub/..",
        "/abs/evil.txt", "\\abs\\evil.txt",    "C:evil.txt",   "C:\\evil.txt",
    };
    for (const char* path : paths) {
        const QString az = dir.file("evil.az");
        // A good entry first: it must not be written either.
        ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "good.txt", data.size(), 0, block.size()},
                                                    {0, path, data.size(), 0, block.size()}})));
        CZlibArchive archive;
        EXPECT_FALSE(archive.ExtractTo(az, target)) << path;
        EXPECT_FALSE(QFileInfo::exists(target + "good.txt")) << path;
        EXPECT_FALSE(QFileInfo::exists(parent.file("evil.txt"))) << path;
        EXPECT_FALSE(QFileInfo::exists("/abs/evil.txt")) << path;
    }
    // A target without its closing separator: the join itself leaves the folder.
    const QString az = dir.file("plain.az");
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "x.txt", data.size(), 0, block.size()}})));
    CZlibArchive archive;
    // The target and the entry are joined as plain text, so "target" and "x.txt" would give
    // "targetx.txt" beside the folder. Callers must pass the closing separator.
    EXPECT_FALSE(archive.ExtractTo(az, parent.file("target")));
    EXPECT_FALSE(QFileInfo::exists(parent.file("targetx.txt")));
    // Names that merely contain dots are fine.
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "a..b/..c.txt", data.size(), 0, block.size()}})));
    // Only a whole path part equal to ".." climbs, so "a..b" and "..c.txt" pass. The same object
    // has just refused an archive, and that must not affect this call.
    EXPECT_TRUE(archive.ExtractTo(az, target));
    EXPECT_EQ(ReadBytes(target + "a..b/..c.txt"), data);
}

TEST(ZlibArchive, SizesFromTheFileAreCheckedBeforeAllocating) {
    TempFolder dir, out;
    const QString target = out.path() + "/";
    const QByteArray data("payload");
    const QByteArray block = Block(data);
    const int64_t n = data.size(), c = block.size();
    struct Case {
        const char* what;
        Entry entry;
    };
    // Each case breaks one rule. At position 1 the block would end one byte inside the directory.
    // INT64_MAX + INT64_MAX wraps to -2, which a check on the plain sum would accept. 2^40 cut to
    // 32 bits is 0, so the size has to be checked before it is narrowed. Deflate expands at most
    // 1032 times, so a block of 83 bytes, 15 of them stream, can hold no more than 15480 bytes,
    // and 15481 is refused.
    const Case cases[] = {
        {"negative size", {0, "f", -1, 0, c}},
        {"negative position", {0, "f", n, -1, c}},
        {"negative block size", {0, "f", n, 0, -5}},
        {"block past the directory", {0, "f", n, 1, c}},
        {"huge block size", {0, "f", n, 0, int64_t(1) << 62}},
        {"position and size overflowing", {0, "f", n, INT64_MAX, INT64_MAX}},
        {"size over 1 GiB", {0, "f", int64_t(kBlockMaxInput) + 1, 0, c}},
        {"size beyond 32 bits", {0, "f", int64_t(1) << 40, 0, c}},
        {"size more than the block can hold", {0, "f", 1032 * (c - 68) + 1, 0, c}},
        {"size with a block shorter than its header", {0, "f", n, 0, 67}},
        {"negative sizes of a folder", {1, "d", -1, 0, 0}},
    };
    for (const Case& k : cases) {
        const QString az = dir.file("sizes.az");
        ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "good.txt", n, 0, c}, k.entry})));
        CZlibArchive archive;
        EXPECT_FALSE(archive.ExtractTo(az, target)) << k.what;
        // The good entry comes first in the directory, so its absence shows that all the entries
        // were checked before the first write.
        EXPECT_FALSE(QFileInfo::exists(out.file("good.txt"))) << k.what;
    }
    // A stored length that disagrees with "_Size" is refused by the block itself.
    const QString az = dir.file("short.az");
    // A size of 6 passes the checks on the directory, as 6 bytes could well come from this block,
    // but the block's own header says 7.
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "f", n - 1, 0, c}})));
    CZlibArchive archive;
    EXPECT_FALSE(archive.ExtractTo(az, target));
}

TEST(ZlibArchive, LinksInsideTheTargetAreNotFollowed) {
    TempFolder dir, outside, out;
    const QString target = out.path() + "/";
    ASSERT_TRUE(WriteBytes(outside.file("kept.txt"), "outside"));
    ASSERT_TRUE(QFile::link(outside.path(), out.file("link")));
    ASSERT_TRUE(QFile::link(outside.file("kept.txt"), out.file("filelink")));
    // The file this link points to does not exist. Writing through the link would create it
    // outside the target, where the listing would show it.
    ASSERT_TRUE(QFile::link(outside.file("new.txt"), out.file("dangling")));
    ASSERT_TRUE(QDir().mkpath(out.file("real/sub")));
    // This link lies below two real folders, so a check of the first path part alone would miss
    // it.
    ASSERT_TRUE(QFile::link(outside.path(), out.file("real/sub/deep")));
    // Hidden and system entries are included, because Qt lists broken links and special files only
    // with the System filter.
    const auto listing = [&] {
        return QDir(outside.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = listing();

    const QByteArray data("payload");
    const QByteArray block = Block(data);
    // The entries reach a link as a parent folder, as the last part, with either separator and
    // through a "." part. The "dangling" entry of size 0 is there because a file without a block
    // must obey the same rule.
    const Entry cases[] = {
        {0, "link/x.txt", data.size(), 0, block.size()},
        {0, "link\\x.txt", data.size(), 0, block.size()},
        {0, "link/new/x.txt", data.size(), 0, block.size()},
        {1, "link/newfolder", 0, 0, 0},
        {1, "link", 0, 0, 0},
        {0, "filelink", data.size(), 0, block.size()},
        {0, "dangling", data.size(), 0, block.size()},
        {0, "dangling", 0, 0, 0},
        {0, "real/./sub/deep/x.txt", data.size(), 0, block.size()},
        // A file where a folder is, and a folder where the archive itself puts a file.
        {0, "real/sub", data.size(), 0, block.size()},
        {1, "good.txt/x", 0, 0, 0},
    };
    for (const Entry& e : cases) {
        const QString az = dir.file("link.az");
        // A good entry first: nothing of the archive is written.
        ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "good.txt", data.size(), 0, block.size()}, e})));
        CZlibArchive archive;
        EXPECT_FALSE(archive.ExtractTo(az, target)) << qPrintable(e.path);
        // The refused path is reported exactly as the directory stores it, with backslashes
        // unchanged.
        EXPECT_EQ(archive.RefusedEntry(), e.path);
        EXPECT_FALSE(QFileInfo::exists(out.file("good.txt"))) << qPrintable(e.path);
        EXPECT_EQ(listing(), before) << qPrintable(e.path);
        EXPECT_EQ(ReadBytes(outside.file("kept.txt")), "outside") << qPrintable(e.path);
    }
    EXPECT_TRUE(QFileInfo(out.file("filelink")).isSymLink());

    // A link above the target, in the caller's own path, is followed as before.
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("via")));
    const QString az = dir.file("fine.az");
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "in/x.txt", data.size(), 0, block.size()}})));
    CZlibArchive archive;
    // The check for links starts below the target, so the target itself may be reached through
    // one. This writes into `outside` and therefore has to come after the last comparison with
    // `before`.
    EXPECT_TRUE(archive.ExtractTo(az, dir.file("via") + "/"));
    EXPECT_TRUE(archive.RefusedEntry().isEmpty());
    EXPECT_EQ(ReadBytes(outside.file("in/x.txt")), data);
}

TEST(ZlibArchive, AnExistingFileIsReplacedNotWrittenThrough) {
    TempFolder dir, outside, out;
    const QByteArray data("new content");
    const QByteArray block = Block(data);
    // A second name of a file outside the target, and a plain file with more bytes.
    ASSERT_TRUE(WriteBytes(outside.file("shared.txt"), "outside"));
    // Both names now refer to the same file data. Opening hard.txt and truncating it would change
    // shared.txt as well, so the entry has to arrive as a new file that takes over the name.
    ASSERT_EQ(::link(QFile::encodeName(outside.file("shared.txt")).constData(),
                     QFile::encodeName(out.file("hard.txt")).constData()),
              0);
    // The old file is much longer than the 11 new bytes, so any leftover tail would show in the
    // comparison.
    ASSERT_TRUE(WriteBytes(out.file("old.txt"), QByteArray(1000, 'o')));
    const QString az = dir.file("r.az");
    ASSERT_TRUE(WriteBytes(az, HandMade(block, {{0, "hard.txt", data.size(), 0, block.size()},
                                                {0, "old.txt", data.size(), 0, block.size()},
                                                {0, "gone.txt", 0, 0, 0}})));
    ASSERT_TRUE(WriteBytes(out.file("gone.txt"), "will be emptied"));
    CZlibArchive archive;
    ASSERT_TRUE(archive.ExtractTo(az, out.path() + "/"));
    EXPECT_EQ(ReadBytes(out.file("hard.txt")), data);
    EXPECT_EQ(ReadBytes(out.file("old.txt")), data);
    EXPECT_EQ(ReadBytes(out.file("gone.txt")), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(out.file("gone.txt")));
    EXPECT_EQ(ReadBytes(outside.file("shared.txt")), "outside");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
