/*
 * Checks the unit setup stream: a version word, a header block, then the channel and measurement
 * records, whose counts stand in the header. The image builders lay out the same bytes from a
 * T516Setup and are compared with the product's writer; nested setups, sections and relays are
 * taken from that writer, so here their position is checked and not their inner layout. The write
 * must come before StreamImage, because it sets the counts that the image uses. Later tests
 * shorten or damage such images and check defaults, error codes and emptied lists.
 */
#include "AnalyserTestSupport.h"

#include "analyser/project/UnitSetupStream.h"
#include "core/k220/NoValue.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

using namespace k220;
using namespace analysertest;

namespace {

// The length is 4 + 4 + 4 + 1 + 4 + 1 + 1 + 4 + 200 = 223. The count is fixed at 200 and does not
// come from the record's byteCount.
QByteArray BlockRecordImage(const T516SetupBlock& r) {
    Bytes b;
    b.u32(223).i32(r.value1).i32(r.value2).u8(r.byte1).i32(r.value3).u8(r.byte2).u8(r.byte3).i32(200);
    b.b.append(reinterpret_cast<const char*>(r.bytes), 200);
    return b.b;
}

// The fixed part with six values is 4 + 1 + 4 + 4 + 48 = 61 bytes; the text adds its 4-byte count
// and two bytes per character.
QByteArray LoopImage(const T516Loop& l) {
    Bytes c;
    c.u8(l.flag).i32(l.number).i32(l.value);
    for (double v : l.values)
        c.f64(v);
    c.wide(l.text);
    return Bytes().block(c.b).b;
}

QByteArray SetupImage(const MeasSetup& setup) {
    return WriteToBytes([&](Stream& s) { return WriteMeasSetup(setup, s); });
}

// The name and the values sit in an inner block of their own after the setup, so a record can end
// before that block and still be read.
QByteArray ConditionImage(const T516Condition& c) {
    const QByteArray inner =
        Bytes().block(Bytes().wide(c.name).f64(c.value3).i32(c.value4).f64(c.value5).b).b;
    return Bytes().block(SetupImage(c.setup) + inner).b;
}

QByteArray ChannelImage(const T516Channel& ch) {
    Bytes c;
    c.raw(WriteToBytes([&](Stream& s) { return WriteMeasSetupSection1(ch.section, s); }));
    c.b.append(reinterpret_cast<const char*>(ch.bytesA), 4);
    c.b.append(reinterpret_cast<const char*>(ch.bytesB), 4);
    c.u8(ch.byteC);
    c.b.append(reinterpret_cast<const char*>(ch.bytesD), 32);
    return Bytes().block(c.b).b;
}

// The two counts come from the fields and not from the lists, so they are right only after a write
// or a resize has set them. Relays, loops and conditions are each preceded by their own count
// instead.
QByteArray HeaderContent(const T516Setup& s) {
    Bytes c;
    c.u32(s.channelCount).u32(s.measurementCount).u32(s.setting);
    c.b.append(reinterpret_cast<const char*>(s.flags), 4);
    c.b.append(reinterpret_cast<const char*>(s.settings), 32);
    c.raw(BlockRecordImage(s.block)).u32(uint32_t(s.relays.size()));
    for (const T516Relay& r : s.relays)
        c.raw(WriteToBytes([&](Stream& st) { return WriteNamedEntry(r, st); }));
    c.u32(uint32_t(s.loops.size()));
    for (const T516Loop& l : s.loops)
        c.raw(LoopImage(l));
    c.u32(uint32_t(s.conditions.size()));
    for (const T516Condition& cond : s.conditions)
        c.raw(ConditionImage(cond));
    return c.u8(s.flag).wide(s.title).u8(s.lastFlag).b;
}

// The channel and measurement records follow the header block without counts of their own; a
// reader has to take the numbers from the header.
QByteArray StreamImage(const T516Setup& s) {
    Bytes b;
    b.u32(1).block(HeaderContent(s));
    for (const T516Channel& ch : s.channels)
        b.raw(ChannelImage(ch));
    for (const T516Measurement& m : s.measurements)
        b.block(SetupImage(m.setup));
    return b.b;
}

// Several values sit at the very end of their arrays, such as settings[31], bytes[199] and
// values[5], so a copy that stops too early changes the result. The second loop keeps its defaults
// and has an empty text.
T516Setup SampleSetup() {
    T516Setup s;
    s.setting = 7;
    s.flags[2] = 1;
    s.settings[31] = 0xAB;
    s.block.value2 = 12;
    s.block.bytes[199] = 3;
    for (int i = 0; i < 2; ++i) {
        NamedEntry relay;
        relay.entryA = uint32_t(i + 1);
        relay.name = QString("relay %1").arg(i);
        s.relays.push_back(relay);
    }
    T516Loop loop;
    loop.number = 1;
    loop.flag = 1;
    loop.values[5] = 25.0;
    loop.text = "abc";
    s.loops.push_back(loop);
    s.loops.push_back(T516Loop{});
    T516Condition condition;
    InitNamedMeasurementItem(condition);
    condition.setup.number = 40;
    condition.name = "limit";
    condition.value3 = 2.5;
    condition.value4 = 3;
    s.conditions.push_back(condition);
    s.flag = 1;
    s.title = "Plant A";
    s.lastFlag = 1;
    s.channels.resize(2);
    s.channels[0].section.setting6 = 22;
    s.channels[1].bytesA[3] = 9;
    s.channels[1].byteC = 5;
    s.channels[1].bytesD[0] = 0xEE;
    s.measurements.resize(2);
    InitMeasurementNode(s.measurements[0].setup);
    s.measurements[0].setup.number = 3;
    InitMeasurementNode(s.measurements[1].setup);
    std::strcpy(s.measurements[1].setup.name, "overall");
    return s;
}

// The setup is not const, because writing updates its channel and measurement counts. The buffer
// of 1 MiB is an upper bound, and the stream position tells how much of it was used.
QByteArray Written(T516Setup& s) {
    QByteArray block(1 << 20, '\0');
    StreamMem out;
    out.Attach(block.data(), uint32_t(block.size()));
    EXPECT_EQ(WriteUnitSetup(s, out), 0);
    return block.left(int(out.Tell()));
}

int32_t ReadImage(T516Setup& s, const QByteArray& image) {
    MemReader in(image);
    return ReadT516Setup(s, in.s);
}

} // namespace

TEST(UnitSetupStream, WritesTheLayoutAndReadsItBack) {
    T516Setup setup = SampleSetup();
    const QByteArray written = Written(setup);
    EXPECT_EQ(setup.channelCount, 2u); // set from the lists
    EXPECT_EQ(setup.measurementCount, 2u);
    EXPECT_EQ(written, StreamImage(setup));
    EXPECT_EQ(LoopImage(setup.loops[0]).size(), 71); // 61 + 4 + 3 x 2
    EXPECT_EQ(T516LoopStreamSize(setup.loops[0]), 71u);
    uint32_t headerLength = 0;
    // The header's length word follows the 4-byte version, and it counts itself, as
    // GetUnitSetupHeaderSize does.
    std::memcpy(&headerLength, written.constData() + 4, 4);
    EXPECT_EQ(headerLength, GetUnitSetupHeaderSize(setup));

    T516Setup back;
    ASSERT_EQ(ReadImage(back, written), 0);
    EXPECT_EQ(back.channels.size(), 2u);
    EXPECT_EQ(back.measurements.size(), 2u);
    EXPECT_EQ(back.title, "Plant A");
    EXPECT_EQ(back.loops[0].text, "abc");
    EXPECT_EQ(back.relays[1].name, "relay 1");
    EXPECT_EQ(back.conditions[0].name, "limit");
    EXPECT_EQ(back.conditions[0].value3, 2.5);
    EXPECT_EQ(back.channels[1].bytesD[0], 0xEE);
    EXPECT_STREQ(back.measurements[1].setup.name, "overall");
    EXPECT_TRUE(MeasSetupEqual(back.measurements[0].setup, setup.measurements[0].setup));
    // Writing the setup that was read and comparing all bytes also covers stored fields that have
    // no check of their own above.
    EXPECT_EQ(Written(back), written);

    T516Channel copy;
    // The index starts at 0, so 1 is the second channel, the one whose byteC was set to 5.
    GetChannelGroup(back, 1, copy);
    EXPECT_EQ(copy.byteC, 5);
    T516Measurement measurement;
    GetMeasurementRecord(back, 5, measurement); // out of range: nothing happens
    EXPECT_EQ(measurement.setup.number, 0u);
}

TEST(UnitSetupStream, EmptySetupAndBlockRecordCount) {
    T516Setup empty;
    const QByteArray image = Written(empty);
    EXPECT_EQ(image, StreamImage(empty));
    // The header's own part is 54 bytes: 4 for the length, 12 for three words, 4 flags, 32
    // settings and the two single flag bytes. The 12 are the counts of relays, loops and
    // conditions.
    EXPECT_EQ(image.size(), 4 + 54 + 223 + 12 + 4); // the empty title is its count
    T516SetupBlock block;
    block.byteCount = 17; // written with 200 bytes whatever the field holds
    const QByteArray written = WriteToBytes([&](Stream& s) { return WriteBlockRecord(block, s); });
    EXPECT_EQ(written.size(), 223);
    EXPECT_EQ(written, BlockRecordImage(block));
    QByteArray stored = written;
    // The stored byte count begins at 4 + 4 + 4 + 1 + 4 + 1 + 1 = 19. Its value of 200 fits in the
    // low byte, so changing that byte makes it 17, while the record keeps its length of 223.
    stored[19] = 17;
    ASSERT_TRUE(ReadAll(stored, [&](Stream& s) { return ReadBlockRecord(block, s); }));
    EXPECT_EQ(block.byteCount, 17);
    EXPECT_EQ(block.value1, -1);
}

TEST(UnitSetupStream, OlderShorterRecords) {
    // A short header (an older writer): the defaults, and the channel records after it.
    T516Setup setup;
    const QByteArray channel = ChannelImage(T516Channel{});
    // The header block ends after the two counts, 12 bytes with its length. One channel is
    // announced, and its record must be found right behind the short block.
    const QByteArray image = Bytes().u32(1).block(Bytes().u32(1).u32(0).b).raw(channel).b;
    ASSERT_EQ(ReadImage(setup, image), 0);
    EXPECT_EQ(setup.channels.size(), 1u);
    EXPECT_EQ(setup.flags[0], 1);
    EXPECT_EQ(setup.block.value1, -1);
    EXPECT_TRUE(setup.title.isEmpty());

    // A loop that ends before its text.
    T516Loop loop;
    loop.text = "xyz";
    QByteArray cut = LoopImage(loop).left(61);
    // The length word must shrink with the data, or the block would claim bytes that are gone. The
    // old length of 71 fits in one byte, so changing the low byte is enough.
    cut[0] = 61;
    T516Loop read;
    ASSERT_TRUE(ReadAll(cut, [&](Stream& s) { return ReadT516Loop(read, s); }));
    EXPECT_TRUE(read.text.isEmpty());
    EXPECT_EQ(read.values[1], 32.0);

    // A pair record of length 12 keeps the flag 0.
    PairRecord pair;
    ASSERT_TRUE(ReadAll(Bytes().u32(12).i32(7).i32(8).b, [&](Stream& s) { return ReadPairRecord(pair, s); }));
    EXPECT_EQ(pair.first, 7);
    EXPECT_EQ(pair.second, 8);
    EXPECT_EQ(pair.enabled, 0);

    // A named item without its inner chunk.
    T516Condition item;
    InitNamedMeasurementItem(item);
    item.setup.number = 5;
    T516Condition back;
    // The block holds the setup alone, so name, value3, value4 and value5 must come from the
    // defaults; for value5 that is the no-value mark and not zero.
    ASSERT_TRUE(ReadAll(Bytes().block(SetupImage(item.setup)).b,
                        [&](Stream& s) { return ReadNamedMeasurementItem(back, s); }));
    EXPECT_EQ(back.setup.number, 5u);
    EXPECT_TRUE(back.name.isEmpty());
    EXPECT_EQ(back.value3, 0.0);
    EXPECT_EQ(back.value4, 0);
    EXPECT_TRUE(IsNoValue(back.value5));
    // The default item: a static measurement in the ANSI code page.
    EXPECT_EQ(item.setup.body.kind, Measurement);
    EXPECT_EQ(item.setup.body.measurement.params.DataType(), 1);
    EXPECT_EQ(item.setup.body.measurement.params.ParameterBlockSize(), 88u);
    EXPECT_EQ(item.setup.codePage, platform::GetAnsiCodePage());
}

TEST(UnitSetupStream, FailuresLeaveNoRecords) {
    QTemporaryDir dir;
    // The file is opened for writing and so truncated on each call, which means a shorter image
    // leaves no bytes of the one before it.
    auto load = [&](const QByteArray& bytes, T516Setup& setup) {
        QFile f(dir.filePath("unit.qtx"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return LoadT516Setup(setup, dir.filePath("unit.qtx"));
    };
    T516Setup sample = SampleSetup();
    const QByteArray image = Written(sample);
    T516Setup setup;
    // The setup is given records first, so the empty lists after the failed load show that they
    // were cleared.
    ResizeT516Setup(setup, 2, 3);
    EXPECT_EQ(setup.channels.size(), 2u);
    EXPECT_EQ(setup.measurementCount, 3u);

    QByteArray v2 = image;
    // The low byte of the version word becomes 2. The load returns 3 and the header is not used,
    // so the counts are 0 as well.
    v2[0] = 2;
    EXPECT_EQ(load(v2, setup), 3);
    EXPECT_TRUE(setup.channels.empty() && setup.measurements.empty());
    EXPECT_EQ(setup.channelCount, 0u);

    // The file ends inside the first channel.
    const int channelStart = 4 + int(GetUnitSetupHeaderSize(sample));
    // The header is complete in this file and only the channel is cut, so the header's values
    // survive while the record lists are emptied.
    EXPECT_EQ(load(image.left(channelStart + 20), setup), StreamErrorBlockBroken);
    EXPECT_TRUE(setup.channels.empty() && setup.measurements.empty());
    EXPECT_EQ(setup.title, "Plant A"); // the header keeps what was read

    EXPECT_EQ(LoadT516Setup(setup, dir.filePath("missing.qtx")), StreamErrorOpen);
    // The same object loads fully after the failures, so nothing left over from them gets in the
    // way.
    ASSERT_EQ(load(image, setup), 0);
    EXPECT_EQ(setup.measurements.size(), 2u);
}

TEST(UnitSetupStream, CountsTheBytesCannotHoldAreRefused) {
    T516Setup sample = SampleSetup();
    const QByteArray image = Written(sample);
    // The version and the header length take 8 bytes, so the channel count is at 8 and the
    // measurement count at 12. The relay count follows the 52 bytes of fixed header and the
    // 223-byte block record, at 279.
    const struct {
        int offset; // of the count in the image
        const char* what;
    } counts[] = {{8, "channels"}, {12, "measurements"}, {4 + 52 + 223, "relays"}};
    for (const auto& c : counts) {
        QByteArray damaged = image;
        // Multiplied by 4 in 32-bit arithmetic this count would wrap to 0, so a size check done
        // that way would let it through.
        const uint32_t huge = 0x40000000u;
        std::memcpy(damaged.data() + c.offset, &huge, 4);
        T516Setup setup;
        EXPECT_EQ(ReadImage(setup, damaged), StreamErrorBlockBroken) << c.what;
        EXPECT_TRUE(setup.channels.empty()) << c.what;
    }
    // The loop and condition counts follow the relays.
    int offset = 4 + 52 + 223 + 4;
    for (const T516Relay& r : sample.relays)
        offset += int(NamedEntryBlockLength(r));
    QByteArray damaged = image;
    const uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(damaged.data() + offset, &huge, 4);
    T516Setup setup;
    EXPECT_EQ(ReadImage(setup, damaged), StreamErrorBlockBroken);
    // The loop count takes 4 bytes and the loops 71 and 65, the second having no text, so the
    // condition count is at 369 + 4 + 136 = 509.
    offset += 4 + int(T516LoopStreamSize(sample.loops[0]) + T516LoopStreamSize(sample.loops[1]));
    // The image is restored first, so that the condition count is the only damaged place and the
    // error must come from it.
    damaged = image;
    std::memcpy(damaged.data() + offset, &huge, 4);
    EXPECT_EQ(ReadImage(setup, damaged), StreamErrorBlockBroken);
}

TEST(UnitSetupStream, CopiesAreDeep) {
    T516Condition source;
    InitNamedMeasurementItem(source);
    source.name = "first";
    source.setup.hasList = 1;
    source.setup.list.items.resize(2);
    T516Condition copy;
    CopyT516Condition(copy, source);
    // The source is changed only after the copy; a copy that shared its name or list with the
    // source would change too.
    source.name = "changed";
    source.setup.list.items[0].code = 9;
    source.setup.body.measurement.speedSource.reset();
    EXPECT_EQ(copy.name, "first");
    ASSERT_EQ(copy.setup.list.items.size(), 2u);
    EXPECT_EQ(copy.setup.list.items[0].code, 0u);

    T516Channel channel;
    channel.section.setting6 = 31;
    channel.section.bumpTest = std::make_unique<BumpTestRecord>();
    channel.bytesD[5] = 4;
    T516Channel target;
    AssignT516Channel(target, channel);
    // The bump test record is held through a pointer. The target must own a record of its own,
    // which keeps the default 25 while the source's value becomes 99.
    channel.section.bumpTest->first = 99;
    ASSERT_NE(target.section.bumpTest, nullptr);
    EXPECT_EQ(target.section.bumpTest->first, 25);
    EXPECT_EQ(target.section.setting6, 31u);
    EXPECT_EQ(target.bytesD[5], 4);
}
