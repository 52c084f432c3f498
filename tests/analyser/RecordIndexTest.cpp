/*
 * Checks the scan that turns a file of records into an index of entries, and the writer of record
 * heads. Helpers build images byte by byte, ScanFile stores one in a temporary file and scans it,
 * and the tests compare the entries with the bytes put in. A record is a 131-byte header, the
 * parameter and channel blocks its flags announce, then the data; setups a record leaves out come
 * from the record before it or from the caller. A foreign record makes the scan return false,
 * while a cut or overlong one ends it with true and is left out of the index.
 */
#include "AnalyserTestSupport.h"

#include "analyser/project/RecordIndex.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace k220;
using namespace analysertest;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Needs more than 32 bits, so a time whose high and low halves were swapped or lost on the way
// would not compare equal.
constexpr uint64_t RecordIndexT = 133000000000000000ull;

// The header fields the tests vary, with defaults for a record of file 1 that brings no setups and
// no data. Whoever sets a flag must also append the matching block, and dataLength must match the
// bytes that follow unless a damaged record is wanted.
struct HeaderFields {
    int32_t fileNumber = 1;
    uint64_t time = RecordIndexT;
    uint8_t count8 = 0;
    uint8_t params = 0, channel1 = 0, channel2 = 0;
    uint32_t dataLength = 0;
    uint32_t count = 0;
};

// The 131-byte header with the fields of the table: file number 0, time 4, count byte 24,
// flags 29 to 31, data length 57, count 87, the 1 at 127.
QByteArray Header(const HeaderFields& f) {
    // Built by hand and not from DataHeader, so the tests check the stored layout independently.
    // The runs of zeros carry the offsets: 4 + 8 + 12 puts the count byte at 24, four more bytes
    // put the flags at 29, and 32 + 25 puts the data length at 57.
    Bytes b;
    b.i32(f.fileNumber)
        .put(f.time)
        .zeros(12)
        .u8(f.count8)
        .zeros(4)
        .u8(f.params)
        .u8(f.channel1)
        .u8(f.channel2);
    b.zeros(25).u32(f.dataLength).zeros(26).u32(f.count).zeros(36).i32(1);
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(b.size(), 131);
    return b.b;
}

// Uses the program's own writer, so the block follows that writer's format and the tests need not
// know its size.
QByteArray ParamsBlock(const MeasParams& p) {
    return WriteToBytes([&](Stream& s) { return WriteMeasParams(p, s); });
}

// The same for one channel's block, which follows the parameter block when a record carries both.
QByteArray ChannelBlock(const ChannelSetup& c) {
    return WriteToBytes([&](Stream& s) { return WriteChannelSetup(c, s); });
}

// One static value (type 1, one dynamic channel).
QByteArray StaticRecord(uint64_t time, double value, int32_t fileNumber = 1) {
    // No flag is set, so the record is 131 + 8 = 139 bytes long and its parameters must come from
    // the caller of the scan.
    HeaderFields f;
    f.time = time;
    f.fileNumber = fileNumber;
    f.dataLength = 8;
    return Bytes().raw(Header(f)).f64(value).b;
}

// Parameters of a type with one channel, for the tests that need channel setups stored or
// inherited.
MeasParams SpectrumParams() {
    return DefaultSpectrumDefinition();
}

// What a scan gave, kept after the file itself is gone: the index, the result of the scan and the
// number of bytes scanned, against which the ends of the entries are checked.
struct Scanned {
    RecordIndex index;
    bool ok = false;
    int64_t length = 0;
};

// Writes the bytes to a fresh folder and scans them from the start. The parameters and channel
// setups passed in apply until a record brings its own. The default file number matches the one in
// HeaderFields, so a test gets a foreign record only by asking for it.
Scanned ScanFile(const QByteArray& bytes, const MeasParams& params,
                 const std::vector<ChannelSetup>& channels = {}, const std::vector<DcChannelSetup>& dc = {},
                 int32_t fileNumber = 1) {
    // Declared before the stream, so it is destroyed after it: the file is let go before its
    // folder goes.
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Data_00001.bin"));
    EXPECT_TRUE(WriteBytes(path, bytes));
    StreamFile file;
    EXPECT_TRUE(file.OpenRead(path));
    Scanned s;
    s.ok = ScanRecordFile(s.index, file, params, channels, dc, fileNumber);
    s.length = bytes.size();
    return s;
}

// Joins the two 32-bit halves of the header's time into one number that can be compared with the
// value given to Header.
uint64_t TimeOf(const RecordIndexEntry& e) {
    return (uint64_t(e.header.recordTime.dwHighDateTime) << 32) | e.header.recordTime.dwLowDateTime;
}

} // namespace

// Entries come out in time order, not file order, and no two share a time: stored times T, T and T
// - 10 become T - 10, T and T + 1, the second of the equal ones moving up by one.
TEST(RecordIndex, EmptyFileAndTimeOrder) {
    const MeasParams params = DefaultMeasDefinition();
    Scanned empty = ScanFile(QByteArray(), params);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.index.entries.empty());

    const QByteArray file =
        Bytes().raw(StaticRecord(RecordIndexT, 1.0)).raw(StaticRecord(RecordIndexT, 2.0)).raw(StaticRecord(RecordIndexT - 10, 3.0)).b;
    Scanned s = ScanFile(file, params);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 3u);
    EXPECT_EQ(TimeOf(s.index.entries[0]), RecordIndexT - 10);
    EXPECT_EQ(TimeOf(s.index.entries[1]), RecordIndexT);
    EXPECT_EQ(TimeOf(s.index.entries[2]), RecordIndexT + 1);
    EXPECT_EQ(s.index.entries[0].values, std::vector<double>{3.0});
    // The third record in the file is now the first entry, but its offset still tells where it
    // lies: after two records of 139 bytes, at 278.
    EXPECT_EQ(s.index.entries[0].recordOffset, 2 * 139);
    // The two records with equal times lie at 0 and 139. The sum accepts them in either order, as
    // the test does not settle which of them keeps its time.
    EXPECT_EQ(s.index.entries[1].recordOffset + s.index.entries[2].recordOffset, 139);

    // Another file number ends the scan with false; the earlier entries stay.
    const QByteArray foreign = Bytes().raw(StaticRecord(RecordIndexT, 1.0)).raw(StaticRecord(RecordIndexT + 5, 2.0, 2)).b;
    Scanned f = ScanFile(foreign, params);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.index.entries.size(), 1u);

    // The count byte raises a smaller 32-bit count.
    HeaderFields h;
    h.count8 = 200;
    h.count = 3;
    h.dataLength = 8;
    Scanned raised = ScanFile(Bytes().raw(Header(h)).f64(0).b, params);
    ASSERT_EQ(raised.index.entries.size(), 1u);
    EXPECT_EQ(int32_t{raised.index.entries[0].header.averageCount}, 200); // packed: copied, not bound
}

// A record's setups replace those given to the scan and hold for the records after it, until
// another record brings new ones.
TEST(RecordIndex, ParametersAndChannelSetupsAreInherited) {
    MeasParams params = SpectrumParams();
    ASSERT_EQ(RecordChannelCount(params), 1);
    MeasParams stored = params;
    // Only the stored block is set to 800 lines here; the scan gets params as they are. The
    // comparison with stored below thus asks for the file's parameters, not the caller's.
    stored.Set(GetMeasDefinitionLayout(4)->lines.offset, int32_t{800});
    ChannelSetup channel;
    channel.sensitivity = 7.0f;
    HeaderFields first;
    first.params = first.channel1 = 1;
    first.dataLength = 12;
    // Sets no flags, so its header is followed directly by its four data bytes and both setups
    // must be inherited.
    HeaderFields second;
    second.time = RecordIndexT + 100;
    second.dataLength = 4;
    const QByteArray head1 = Bytes().raw(Header(first)).raw(ParamsBlock(stored)).raw(ChannelBlock(channel)).b;
    const QByteArray file = Bytes().raw(head1).zeros(12).raw(Header(second)).zeros(4).b;

    Scanned s = ScanFile(file, params, {ChannelSetup{}});
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 2u);
    for (const RecordIndexEntry& e : s.index.entries) {
        EXPECT_TRUE(MeasParamsEqual(e.parameters, stored));
        ASSERT_EQ(e.channelSetups.size(), 1u);
        EXPECT_EQ(e.channelSetups[0].sensitivity, 7.0f);
    }
    // The data starts after the header and both blocks. The second record starts 12 data bytes
    // further on, and having no blocks, its own data starts 131 bytes after that.
    EXPECT_EQ(s.index.entries[0].dataOffset, head1.size());
    EXPECT_EQ(s.index.entries[1].recordOffset, head1.size() + 12);
    EXPECT_EQ(s.index.entries[1].dataOffset, head1.size() + 12 + 131);

    // Stored parameters of another measurement type stop the scan.
    HeaderFields other;
    other.params = 1;
    const QByteArray foreign =
        Bytes().raw(Header(other)).raw(ParamsBlock(DefaultMeasDefinition())).zeros(8).b;
    EXPECT_FALSE(ScanFile(foreign, params).ok);

    // Copies of an entry are deep; a freed entry is a fresh one.
    RecordIndexEntry copy;
    // Works on a separate entry, so freeing the copy must leave the index's entry alone; the index
    // itself is emptied afterwards.
    CopyRecordEntry(copy, s.index.entries[0]);
    EXPECT_EQ(copy.channelSetups.size(), 1u);
    FreeRecordEntry(copy);
    EXPECT_TRUE(copy.channelSetups.empty());
    ClearRecordIndex(s.index);
    EXPECT_TRUE(s.index.entries.empty());
}

// Entries share setups that did not change, which saves a copy for each record, but a change made
// through one entry must not show in another. The file gives two groups, entries 0 and 1 with 800
// lines and entries 2 and 3 with 1600.
TEST(RecordIndex, NewSetupsReachLaterEntriesAndCopiesStayApart) {
    const MeasParams params = SpectrumParams();
    const uint32_t lines = GetMeasDefinitionLayout(4)->lines.offset;
    MeasParams first = params;
    first.Set(lines, int32_t{800});
    MeasParams later = params;
    later.Set(lines, int32_t{1600});
    ChannelSetup channel;
    channel.sensitivity = 7.0f;
    ChannelSetup changed;
    changed.sensitivity = 8.0f;
    // Four records: the first and the third bring parameters and a channel setup.
    Bytes file;
    for (int i = 0; i < 4; ++i) {
        HeaderFields h;
        h.time = RecordIndexT + uint64_t(i);
        h.dataLength = 4;
        // The flags must agree with the blocks appended below: a flag without its block would make
        // the scan read data or the next header as a setup.
        h.params = h.channel1 = (i % 2 == 0) ? 1 : 0;
        file.raw(Header(h));
        if (i == 0)
            file.raw(ParamsBlock(first)).raw(ChannelBlock(channel));
        if (i == 2)
            file.raw(ParamsBlock(later)).raw(ChannelBlock(changed));
        file.zeros(4);
    }
    Scanned s = ScanFile(file.b, params, {ChannelSetup{}});
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 4u);
    const std::vector<RecordIndexEntry>& e = s.index.entries;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(MeasParamsEqual(e[i].parameters, i < 2 ? first : later));
        ASSERT_EQ(e[i].channelSetups.size(), 1u);
        EXPECT_EQ(e[i].channelSetups[0].sensitivity, i < 2 ? 7.0f : 8.0f);
        EXPECT_TRUE(e[i].dcChannelSetups.empty());
    }
    // Entries whose records bring nothing new hold the setups of the record before.
    EXPECT_TRUE(e[1].parameters.SharesWith(e[0].parameters));
    EXPECT_TRUE(e[3].channelSetups.SharesWith(e[2].channelSetups));

    // Changing a copy, through either way of copying, leaves the original and its neighbours.
    RecordIndexEntry copied;
    // Both copies are taken from entries that share storage with their predecessor, so a write
    // that failed to detach would show in two entries of the index at once.
    CopyRecordEntry(copied, e[1]);
    RecordIndexEntry assigned = e[3];
    for (RecordIndexEntry* copy : {&copied, &assigned}) {
        // Edit gives access for writing and has to part the copy from the shared storage first;
        // reading goes through the arrow or the index operator and leaves the sharing as it is.
        copy->parameters.Edit().Set(lines, int32_t{3200});
        copy->channelSetups.Edit()[0].sensitivity = 99.0f;
        copy->dcChannelSetups.Edit().resize(2);
        copy->values.push_back(1.0);
        EXPECT_EQ(copy->parameters->Get<int32_t>(lines), 3200);
        EXPECT_EQ(copy->channelSetups[0].sensitivity, 99.0f);
    }
    // All four entries are checked again, as the damage from a missed detach could show in the
    // entry copied from or in the neighbour that shares with it.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(MeasParamsEqual(e[i].parameters, i < 2 ? first : later));
        EXPECT_EQ(e[i].channelSetups[0].sensitivity, i < 2 ? 7.0f : 8.0f);
        EXPECT_TRUE(e[i].dcChannelSetups.empty());
        EXPECT_TRUE(e[i].values.empty());
    }
    // A whole new list replaces the copy's alone.
    assigned.channelSetups = std::vector<ChannelSetup>{};
    EXPECT_TRUE(assigned.channelSetups.empty());
    EXPECT_EQ(e[3].channelSetups.size(), 1u);
}

// The parameters, not the data length, decide how many values an entry gets: missing ones become
// 0.0 and surplus ones are dropped. The data length still decides where the next record starts.
TEST(RecordIndex, ValueListsAndTheSingleByte) {
    const MeasParams params = DefaultPhaseShiftDefinition(); // three values
    ASSERT_EQ(MeasParamsValueCount(params), 3u);
    const int32_t channels = RecordChannelCount(params);
    HeaderFields shortData;
    // Two doubles where three values are expected, so the third has to be filled in. The second
    // record holds five doubles, 40 bytes, of which the last two are ignored.
    shortData.dataLength = 16;
    HeaderFields longData;
    longData.time = RecordIndexT + 1;
    longData.dataLength = 40;
    const QByteArray file = Bytes()
                                .raw(Header(shortData))
                                .f64(1.5)
                                .f64(2.5)
                                .raw(Header(longData))
                                .f64(4)
                                .f64(5)
                                .f64(6)
                                .f64(7)
                                .f64(8)
                                .b;
    Scanned s = ScanFile(file, params, std::vector<ChannelSetup>(size_t(channels)));
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 2u);
    EXPECT_EQ(s.index.entries[0].values, (std::vector<double>{1.5, 2.5, 0.0}));
    EXPECT_EQ(s.index.entries[1].values, (std::vector<double>{4, 5, 6}));
    // The step to the next record uses the 16 bytes stored, not the 24 that three values would
    // take.
    EXPECT_EQ(s.index.entries[1].recordOffset, 131 + 16);

    MeasParams byteType = DefaultMeasDefinition();
    // A type without channels whose data is a single byte; it lands in dataByte instead of the
    // value list.
    byteType.SetDataType(18);
    ASSERT_EQ(RecordChannelCount(byteType), 0);
    HeaderFields b1;
    b1.dataLength = 1;
    HeaderFields b2;
    b2.time = RecordIndexT + 1;
    b2.dataLength = 1;
    Scanned bytes = ScanFile(Bytes().raw(Header(b1)).u8(0x5A).raw(Header(b2)).u8(0xA5).b, byteType);
    ASSERT_TRUE(bytes.ok);
    ASSERT_EQ(bytes.index.entries.size(), 2u);
    EXPECT_EQ(bytes.index.entries[0].dataByte, 0x5A);
    EXPECT_EQ(bytes.index.entries[1].dataByte, 0xA5);
}

// A record is indexed only if its whole data lies in the file. Running out of data counts as the
// normal end, so the scan still returns true and keeps the entries found before.
TEST(RecordIndex, DataPastTheEndEndsTheScan) {
    const MeasParams params = SpectrumParams();
    HeaderFields good;
    good.dataLength = 8;
    HeaderFields damaged;
    damaged.time = RecordIndexT + 1;
    // About two thousand million bytes are declared and 100 are there, so the scan has to compare
    // the length with the file before it relies on it.
    damaged.dataLength = 0x7FFFFFF0;
    const QByteArray file = Bytes().raw(Header(good)).zeros(8).raw(Header(damaged)).zeros(100).b;
    Scanned s = ScanFile(file, params, {ChannelSetup{}});
    EXPECT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 1u);

    // A partial header at the end is a truncated record too.
    Scanned partial = ScanFile(Bytes().raw(Header(good)).zeros(8).raw(Header(good).left(60)).b, params);
    EXPECT_TRUE(partial.ok);
    EXPECT_EQ(partial.index.entries.size(), 1u);

    // The single byte's kind reads one byte, but its entry keeps the declared length: a record
    // that declares more than the file holds is refused as well.
    MeasParams byteType = DefaultMeasDefinition();
    byteType.SetDataType(18);
    HeaderFields one;
    one.dataLength = 1;
    HeaderFields beyond;
    beyond.time = RecordIndexT + 1;
    // Only 20 bytes follow the header, one and 19 zeros. Reading the one byte would succeed, so
    // the declared 6144 must be checked separately.
    beyond.dataLength = 6144;
    const QByteArray bytes = Bytes().raw(Header(one)).u8(0x5A).raw(Header(beyond)).u8(0xA5).zeros(19).b;
    Scanned single = ScanFile(bytes, byteType);
    EXPECT_TRUE(single.ok);
    ASSERT_EQ(single.index.entries.size(), 1u);
    EXPECT_EQ(single.index.entries[0].dataByte, 0x5A);
    for (const RecordIndexEntry& e : single.index.entries)
        EXPECT_LE(e.dataOffset + int64_t(e.header.dataLength), bytes.size());
}

// The head carries a setup only where it differs from the previous entry, or where there is no
// previous entry. The return value is the number of bytes written, 0 on failure.
TEST(RecordIndex, WriteRecordHead) {
    const MeasParams params = SpectrumParams();
    ChannelSetup channel;
    channel.sensitivity = 5.0f;
    const std::vector<ChannelSetup> channels = {channel};
    DataHeader header;
    InitDataHeader(header);
    header.fileNumber = 1;
    header.averageCount = 300;
    header.dataLength = 4;
    QByteArray first;
    {
        int64_t written = 0;
        first = WriteToBytes([&](Stream& s) {
            written = WriteRecordHead(s, header, params, channels, {}, nullptr);
            return written != 0;
        });
        EXPECT_EQ(written, first.size());
    }
    HeaderFields f;
    f.params = f.channel1 = 1;
    // The count byte cannot hold 300 and stops at 255, while the 32-bit count keeps the full
    // value. The scan takes the larger of the two, so 300 survives.
    f.count8 = 255;
    f.count = 300;
    f.dataLength = 4;
    f.time = 0;
    EXPECT_EQ(first, Bytes().raw(Header(f)).raw(ParamsBlock(params)).raw(ChannelBlock(channel)).b);

    // After an entry with the same setups: the header alone.
    RecordIndexEntry previous;
    // Stands for the entry written just before. Only its parameters and channel setups are filled
    // in.
    previous.parameters = params;
    previous.channelSetups = channels;
    const QByteArray again = WriteToBytes(
        [&](Stream& s) { return WriteRecordHead(s, header, params, channels, {}, &previous) == 131; });
    ASSERT_EQ(again.size(), 131);
    EXPECT_EQ(again.at(29), 0);
    EXPECT_EQ(again.at(30), 0);

    // A changed channel alone.
    ChannelSetup changed = channel;
    changed.sensitivity = 6.0f;
    const QByteArray channelOnly = WriteToBytes(
        [&](Stream& s) { return WriteRecordHead(s, header, params, {changed}, {}, &previous) > 131; });
    // The block written is the channel's alone: the parameters are unchanged, so the flag at 29
    // stays 0 and only the one at 30 is set.
    EXPECT_EQ(channelOnly.size(), 131 + ChannelBlock(changed).size());
    EXPECT_EQ(channelOnly.at(29), 0);
    EXPECT_EQ(channelOnly.at(30), 1);

    // What the writer wrote scans back.
    const QByteArray file = Bytes().raw(first).zeros(4).raw(again).zeros(4).b;
    // No channel setups are passed in, so the 5.0 found in the second entry can only have come
    // from the first record's block.
    Scanned s = ScanFile(file, DefaultSpectrumDefinition());
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.index.entries.size(), 2u);
    EXPECT_EQ(s.index.entries[1].channelSetups.at(0).sensitivity, 5.0f);

    // Two channels: both blocks without a previous entry.
    MeasParams twoChannels = DefaultPhaseShiftDefinition();
    ASSERT_EQ(RecordChannelCount(twoChannels), 2);
    ChannelSetup second;
    second.sensitivity = 9.0f;
    DataHeader h2;
    InitDataHeader(h2);
    const QByteArray both = WriteToBytes([&](Stream& s) {
        return WriteRecordHead(s, h2, twoChannels, {channel, second}, {}, nullptr) > 0;
    });
    // Expected head for a header fresh from InitDataHeader: file number, time, counts and data
    // length are all 0, and the three flags are set because there is nothing to inherit from.
    HeaderFields f2;
    f2.params = f2.channel1 = f2.channel2 = 1;
    f2.fileNumber = 0;
    f2.time = 0;
    EXPECT_EQ(both, Bytes()
                        .raw(Header(f2))
                        .raw(ParamsBlock(twoChannels))
                        .raw(ChannelBlock(channel))
                        .raw(ChannelBlock(second))
                        .b);

    // A full stream fails with 0.
    QByteArray small(100, '\0');
    StreamMem tiny;
    tiny.Attach(small.data(), 100);
    EXPECT_EQ(WriteRecordHead(tiny, header, params, channels, {}, nullptr), 0);
}

// Whatever bytes are missing or changed, an entry that gets into the index must end within the
// file, since readers rely on its offset and length. Whether the scan returns true or false is
// left open, as damage may lead to either.
TEST(RecordIndex, DamagedFilesNeverReachBeyondTheirEnd) {
    const MeasParams params = SpectrumParams();
    ChannelSetup channel;
    HeaderFields first;
    first.params = first.channel1 = 1;
    first.dataLength = 16;
    HeaderFields second;
    // Earlier than the first record, so sorting by time changes the order of the entries and the
    // check also covers entries that have been moved.
    second.time = RecordIndexT - 5;
    second.dataLength = 24;
    second.channel1 = 1;
    const QByteArray valid = Bytes()
                                 .raw(Header(first))
                                 .raw(ParamsBlock(params))
                                 .raw(ChannelBlock(channel))
                                 .zeros(16)
                                 .raw(Header(second))
                                 .raw(ChannelBlock(channel))
                                 .zeros(24)
                                 .b;
    ASSERT_TRUE(ScanFile(valid, params).ok);
    const auto check = [&](const QByteArray& bytes) {
        Scanned s = ScanFile(bytes, params);
        for (const RecordIndexEntry& e : s.index.entries)
            EXPECT_LE(e.dataOffset + int64_t(e.header.dataLength), s.length);
    };
    for (int cut = 0; cut < valid.size(); ++cut)
        check(valid.left(cut));
    // Each byte is inverted in turn, which reaches the flags, lengths and counts of both headers
    // as well as the contents of the blocks.
    for (int at = 0; at < valid.size(); ++at) {
        QByteArray flipped = valid;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        check(flipped);
    }
}

// The scan leaves the file where it stopped, seeking only when the read-ahead's reads did not
// leave it there: for a file cut at every length, at the end of the last whole record, past the
// header of a record whose data is cut, at a partial header; and the whole-file image is taken
// only when the scan read the file from its start in one piece.
TEST(RecordIndex, TheScanLeavesTheFileWhereItStopped) {
    const MeasParams params = DefaultMeasDefinition();
    const QByteArray file = Bytes()
                                .raw(StaticRecord(RecordIndexT, 1.0))
                                .raw(StaticRecord(RecordIndexT + 1, 2.0))
                                .raw(StaticRecord(RecordIndexT + 2, 3.0))
                                .b;
    constexpr int64_t RecordSize = 139;
    constexpr int64_t HeaderSize = 131;
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Data_00001.bin"));
    // Runs from the empty file up to the whole one of 417 bytes, so each possible cut within a
    // header, within the data and between records comes up.
    for (int64_t cut = 0; cut <= file.size(); ++cut) {
        ASSERT_TRUE(WriteBytes(path, file.left(cut)));
        const int64_t whole = cut / RecordSize;
        const int64_t rest = cut - whole * RecordSize;
        // For example, a cut at 275 leaves one whole record and 136 bytes, enough for a header, so
        // the scan stops at 139 + 131 = 270. A cut at 300 leaves two records and 22 bytes, so it
        // stops at 278.
        const int64_t expected = whole * RecordSize + (rest >= HeaderSize ? HeaderSize : 0);
        StreamFile stream;
        ASSERT_TRUE(stream.OpenReadWrite(path));
        RecordIndex index;
        ReadBuffer image;
        EXPECT_TRUE(ScanRecordFile(index, stream, params, {}, {}, 1, &image)) << cut;
        EXPECT_EQ(int64_t(index.entries.size()), whole) << cut;
        EXPECT_EQ(stream.Tell(), expected) << cut;
        // Asks the system for the descriptor's real position without moving it. Tell alone could
        // agree while the descriptor still stood where the read-ahead had left it.
        EXPECT_EQ(::lseek(stream.fd, 0, SEEK_CUR), expected) << cut;
        // A file shorter than a header is not read at all.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())),
                  cut >= HeaderSize ? file.left(cut) : QByteArray())
            << cut;

        // From a later start the image is not taken, and the scan ends at the same place.
        if (cut >= RecordSize) {
            // The same index and image are used again, so this also shows that a scan replaces the
            // old entries and empties an image left by the run before.
            ASSERT_TRUE(stream.Seek(RecordSize));
            EXPECT_TRUE(ScanRecordFile(index, stream, params, {}, {}, 1, &image)) << cut;
            EXPECT_EQ(int64_t(index.entries.size()), whole - 1) << cut;
            EXPECT_EQ(stream.Tell(), expected) << cut;
            EXPECT_TRUE(image.empty()) << cut;
        }
    }
}
