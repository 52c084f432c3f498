/*
 * Checks the Delvan and Ryvel buffers against data files and definitions put together byte by
 * byte. The record tests open a file of three records, select them in turn and compare the
 * buffer's blocks with the bytes that went into the file; two of them also pass values through a
 * carrier and save them as a new record. Data shorter or longer than the block is the main
 * concern, since bytes of the record selected before must not show through. Order matters within a
 * test, because later steps start from the values that earlier ones left in the buffer.
 */
#include "BufferTestSupport.h"
#include "RecordBytes.h"

#include "analyser/buffers/DataBufferDelvan.h"

#include <gtest/gtest.h>

using namespace k220;
using namespace recordbytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;

namespace {

// Two condition records are compared through their written bytes, so one check covers every field
// that WriteRyvelResults puts out. The stream works directly on b's memory, so b must keep its
// size while it is attached. A failed write is reported by the EXPECT and the function still
// returns.
QByteArray ResultBytes(const SignalAnalysis::ConditionRecord& record) {
    QByteArray b(RyvelResultsSize, '\0');
    StreamMem memory;
    memory.Attach(b.data(), RyvelResultsSize);
    EXPECT_TRUE(WriteRyvelResults(record, memory));
    return b;
}

// The braces zero the record first, so a byte that InitConditionRecord did not set would still
// compare equal from call to call.
SignalAnalysis::ConditionRecord Initial() {
    SignalAnalysis::ConditionRecord record{};
    SignalAnalysis::InitConditionRecord(record);
    return record;
}

// The 4.5 and the state 2 are what the tests look for to tell a loaded result block from an
// initial one.
SignalAnalysis::ConditionRecord FaultSourceBufferMeasured() {
    SignalAnalysis::ConditionRecord record = Initial();
    record.values[1].value = 4.5;
    record.values[1].flags = 0;
    record.worstState = 2;
    return record;
}

// Takes a copy, so the result does not follow later changes of the block. The pointer must have
// DelvanBlockSize readable bytes behind it.
QByteArray FaultSourceBufferBlock(const uint8_t* block) {
    return QByteArray(reinterpret_cast<const char*>(block), DelvanBlockSize);
}

// The reset block with the first bytes of the data.
QByteArray ResetWith(const QByteArray& start) {
    QByteArray b(DelvanBlockSize, '\0');
    // The f64 covers bytes 70 to 77 and goes in before the data, so a start longer than 70 bytes
    // overwrites it. The replace below swaps equal lengths and keeps the block size; an empty
    // start gives the plain reset block.
    Put(b, 70, DBL_MAX);
    b.replace(0, start.size(), start);
    return b;
}

// Records of 40, 100 and 40 bytes; the Ryvel file's middle one holds a result block after 79.
QByteArray FaultSourceBufferFile(int32_t code) {
    const MeasDefinition definition = DefinitionOf(code);
    Fields f;
    f.ticks = 1000;
    // Only the first record carries the definition and the channel's unit. The patterns start at
    // 1, 0x80 and 0x40, so a block's bytes show which record they came from.
    QByteArray file = Record(f, Pattern(40, 1), &definition, {UnitG});
    f.ticks = 2000;
    file += Record(f, code == 52 ? Pattern(79, 0x80) + ResultBytes(FaultSourceBufferMeasured()) : Pattern(100, 0x80));
    f.ticks = 3000;
    file += Record(f, Pattern(40, 0x40));
    return file;
}

} // namespace

TEST(FaultSourceBuffer, ValueBlockByTheRecordsDataSize) {
    TempFolder dir;
    MeasSetup setup;
    MakeSetup(setup, DefinitionOf(23));
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, FaultSourceBufferFile(23));
    auto* delvan = dynamic_cast<DataBufferDelvan*>(buffer.get());
    ASSERT_NE(delvan, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 3u);
    // Opening the file selects no record: the block is still in its reset state.
    EXPECT_EQ(FaultSourceBufferBlock(delvan->valueBlock), ResetWith({}));
    ASSERT_EQ(delvan->blocks.size(), 1u);
    // The list holds the address of valueBlock itself, not of a copy, so writing through either
    // changes both.
    EXPECT_EQ(delvan->blocks[0], delvan->valueBlock);

    // 40 bytes: the f64 at 70 stays DBL_MAX.
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(FaultSourceBufferBlock(delvan->valueBlock), ResetWith(Pattern(40, 1)));
    // 100 bytes: 79 of them.
    ASSERT_TRUE(buffer->SelectRecord(1));
    // The last 21 bytes of the record are dropped. The f64 at 70 now comes from the data, so the
    // DBL_MAX seen for the first record is gone.
    EXPECT_EQ(FaultSourceBufferBlock(delvan->valueBlock), Pattern(79, 0x80));
    EXPECT_EQ(buffer->GetDataSize(0), 79u);

    DataBufferOld carrier;
    buffer->GetValues(carrier);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(carrier.payload.data()), int(carrier.payload.size())),
              Pattern(79, 0x80));
    // Clearing between the two calls makes sure that the pattern seen afterwards was put back by
    // SetValues and was not just left over.
    buffer->ClearValues();
    EXPECT_EQ(FaultSourceBufferBlock(delvan->valueBlock), ResetWith({}));
    buffer->SetValues(carrier);
    EXPECT_EQ(FaultSourceBufferBlock(delvan->valueBlock), Pattern(79, 0x80));

    // Saved: the 79 bytes after the head.
    const QString path = FormatDataFileName(dir.path(), 7);
    // The size is taken before the record is added and the file is read again only after Close, so
    // the difference is what saving wrote.
    const int64_t before = ReadBytes(path).size();
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(9000, 0, 1), true, false));
    buffer->Close();
    const QByteArray bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), before + 131 + 408 + 78 + 79);
    EXPECT_EQ(bytes.right(79), Pattern(79, 0x80));
}

TEST(FaultSourceBuffer, UnitsAndChannels) {
    DataBufferDelvan buffer;
    // Reduces each unit to its unit and prefix numbers, so that a whole list compares with ==. The
    // order of the entries counts too.
    const auto units = [](int32_t variant) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const PhysicalUnit& u : DataBufferDelvan::GetUnits(variant))
            out.emplace_back(u.unit, u.prefix);
        return out;
    };
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(units(0), (Pairs{{8, 4}, {19, 4}, {19, 5}, {18, 4}, {18, 3}, {26, 4}, {47, 4}}));
    EXPECT_EQ(units(1), (Pairs{{5, 5}, {5, 4}, {6, 4}, {9, 4}, {2, 6}, {2, 4}, {2, 5}}));
    // A variant other than 0 is tried with -7 and gets the list of variant 1, not an empty one.
    EXPECT_EQ(units(-7), units(1));
    PhysicalUnit first;
    // This overload takes a value index and fills one unit: g for value 0, mm/s for value 1.
    ASSERT_TRUE(buffer.GetUnits(0, first));
    EXPECT_TRUE(UnitsEqual(first, UnitG));
    ASSERT_TRUE(buffer.GetUnits(1, first));
    EXPECT_TRUE(UnitsEqual(first, UnitMmPerS));

    buffer.channelList.resize(3);
    using Values = std::vector<double>;
    // With two values the second serves every channel from the second on: 1.5 for channel 1, then
    // 2.5 twice.
    EXPECT_EQ(buffer.ExpandToChannels({1.5, 2.5}), (Values{1.5, 2.5, 2.5}));
    // A single value is not repeated; the result stays shorter than the channel list.
    EXPECT_EQ(buffer.ExpandToChannels({1.5}), (Values{1.5}));
    // Values after the second are ignored, so the third channel gets 2.5 and not 3.5.
    EXPECT_EQ(buffer.ExpandToChannels({1.5, 2.5, 3.5, 4.5}), (Values{1.5, 2.5, 2.5}));
    EXPECT_EQ(buffer.ExpandToChannels({}), Values{});
}

TEST(RyvelBuffer, ResultBlockOnlyFromARecordThatHoldsOne) {
    TempFolder dir;
    MeasSetup setup;
    MakeSetup(setup, DefinitionOf(52));
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, FaultSourceBufferFile(52));
    auto* ryvel = dynamic_cast<DataBufferRyvel*>(buffer.get());
    ASSERT_NE(ryvel, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 3u);
    // 79 bytes of value block plus 2244 of result block.
    EXPECT_EQ(buffer->GetDataSize(0), 2323u);
    EXPECT_EQ(ResultBytes(ryvel->results), ResultBytes(Initial()));

    // 40 bytes: the next record's header is not taken for a result block.
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(FaultSourceBufferBlock(ryvel->valueBlock), ResetWith(Pattern(40, 1)));
    EXPECT_EQ(ResultBytes(ryvel->results), ResultBytes(Initial()));
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(FaultSourceBufferBlock(ryvel->valueBlock), Pattern(79, 0x80));
    // EXPECT_EQ takes its arguments by reference, and a packed field may not be aligned for one;
    // the braces make an aligned temporary.
    EXPECT_EQ(double{ryvel->results.values[1].value}, 4.5); // packed: by value
    EXPECT_EQ(uint32_t{ryvel->results.worstState}, 2u);
    ASSERT_TRUE(buffer->SelectRecord(2));
    // Record 2 comes after the one with results, so this also shows that selecting it puts the
    // block back to its initial state and does not keep the 4.5.
    EXPECT_EQ(ResultBytes(ryvel->results), ResultBytes(Initial()));
}

TEST(RyvelBuffer, ResultsOnlyThroughAByteCarrier) {
    TempFolder dir;
    MeasSetup setup;
    MakeSetup(setup, DefinitionOf(52));
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, FaultSourceBufferFile(52));
    auto& ryvel = dynamic_cast<DataBufferRyvel&>(*buffer);
    ASSERT_TRUE(buffer->SelectRecord(1));

    DataBufferOld plain;
    plain.payload = {1, 2, 3};
    // A carrier that is no DataBufferOldBytes is left as it was, its payload and item count
    // included. The value block is not copied into it either.
    buffer->GetValues(plain);
    EXPECT_EQ(plain.payload, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(plain.itemCount, 0u);
    // The three bytes are ignored in the other direction as well: the state stays the 2 that
    // record 1 brought.
    buffer->SetValues(plain);
    EXPECT_EQ(uint32_t{ryvel.results.worstState}, 2u); // packed: by value

    DataBufferOldBytes carrier;
    buffer->GetValues(carrier);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(carrier.bytes.data()), int(carrier.bytes.size())),
              ResultBytes(FaultSourceBufferMeasured()));
    const QByteArray initial = ResultBytes(Initial());
    // The initial bytes differ from the loaded ones, so the comparison after SetValues shows that
    // the block was really replaced.
    carrier.bytes.assign(initial.begin(), initial.end());
    buffer->SetValues(carrier);
    EXPECT_EQ(ResultBytes(ryvel.results), initial);
    // Clearing leaves the block alone.
    ryvel.results.worstState = 3;
    buffer->ClearValues();
    EXPECT_EQ(uint32_t{ryvel.results.worstState}, 3u);

    // Saved: the value block, then the result block.
    ryvel.results = FaultSourceBufferMeasured();
    const QString path = FormatDataFileName(dir.path(), 7);
    const int64_t before = ReadBytes(path).size();
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(9000, 0, 1), true, false));
    buffer->Close();
    const QByteArray bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), before + 131 + 408 + 78 + 2323);
    EXPECT_EQ(bytes.right(2323), Pattern(79, 0x80) + ResultBytes(FaultSourceBufferMeasured()));
}

namespace {

// Bytes that replace those of a definition from offset on.
struct Patch {
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

MeasDefinition Patched(MeasDefinition definition, const std::vector<Patch>& patches) {
    // The patches go in one after the other, so a later one wins where two overlap. No bounds are
    // checked: offset plus length has to stay inside the definition's bytes. The definition is a
    // copy, so the caller's stays as it was.
    for (const Patch& p : patches)
        std::memcpy(definition.bytes + p.offset, p.bytes.data(), p.bytes.size());
    return definition;
}

// A unit record: size 36, table index, prefix index, no text, code page 0.
std::vector<uint8_t> UnitRecord(uint8_t index, uint8_t prefix) {
    // The fields are four bytes wide with the low byte first. Size, index and prefix are all below
    // 256, so setting the low byte is enough.
    std::vector<uint8_t> b(36, 0);
    b[0] = 36;
    b[4] = index;
    b[8] = prefix;
    return b;
}

} // namespace

TEST(FaultSourceBuffer, SubBuffersOfTheRawMeasurements) {
    MeasSetup setup;
    MakeSetup(setup, DefinitionOf(23));
    std::unique_ptr<DataBuffer> made(CreateDataBufferForSetup(&setup, nullptr));
    auto* delvan = dynamic_cast<DataBufferDelvan*>(made.get());
    ASSERT_NE(delvan, nullptr);
    for (const auto& sub : delvan->subBuffers)
        ASSERT_NE(sub, nullptr);

    // The floats are written as little-endian bytes: 00 00 20 41 is 0x41200000, which is 10.
    // Whatever is not patched must equal the default definition the entry starts from.
    const MeasDefinition expected[4] = {
        Patched(DefaultMeasDefinition(), {{20, {0, 0, 0, 0}},
                                          {24, {0x00, 0x00, 0x20, 0x41}},  // 10
                                          {36, {0x00, 0x10, 0x00, 0x00}},  // 4096
                                          {100, {0x00, 0x00, 0x7A, 0x44}}, // 1000
                                          {44, UnitRecord(5, 5)}}),
        Patched(DefaultMeasDefinition(), {{20, {0, 0, 0, 0}},
                                          {24, {0x00, 0x00, 0xFA, 0x43}},  // 500
                                          {36, {0x00, 0x00, 0x01, 0x00}},  // 65536
                                          {100, {0x00, 0x00, 0xC8, 0x46}}, // 25600
                                          {44, UnitRecord(8, 4)}}),
        Patched(DefaultSpectrumDefinition(), {{20, {0x00, 0x00, 0x20, 0x41}}, // 10
                                              {24, {0x00, 0x00, 0x48, 0x44}}, // 800
                                              {32, {0x20, 0x03, 0x00, 0x00}}, // 800 lines
                                              {44, {0, 0, 0, 0}},
                                              {132, {1, 0, 0, 0}},
                                              {60, UnitRecord(5, 5)}}),
        Patched(DefaultMeasDefinition(), {{4, {10, 0, 0, 0}},
                                          {72, {1, 0, 0, 0}},
                                          {76, {0x00, 0x00, 0x80, 0x3F}}, // 1
                                          {80, {8, 0, 0, 0}},
                                          {28, UnitRecord(5, 5)}}),
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(MeasParamsEqual(delvan->subBuffers[i]->OwnDefinition(), expected[i])) << i;
        // The definition function on its own must agree with the buffers built through the
        // factory.
        EXPECT_TRUE(MeasParamsEqual(DelvanSubDefinition(i), expected[i])) << i;
    }
    // The two made from a section: the default one, present, with its signal-unit record.
    EXPECT_EQ(delvan->subBuffers[2]->setup.body.measurement.keepWithoutData, 1);
    EXPECT_EQ(delvan->subBuffers[2]->setup.body.measurement.settings.s5, 1u);
    EXPECT_EQ(delvan->subBuffers[3]->setup.body.measurement.settings.s5, 0u);

    // Clearing resets the sub-buffers' records unless they are to be kept.
    delvan->subBuffers[1]->recordLoaded = 1;
    made->ClearValues();
    EXPECT_EQ(delvan->subBuffers[1]->recordLoaded, 0);
    // The clear above took the mark away; it is set again so that the last check can tell kept
    // from reset.
    delvan->subBuffers[1]->recordLoaded = 1;
    made->keepSubBuffers = 1;
    made->ClearValues();
    EXPECT_EQ(delvan->subBuffers[1]->recordLoaded, 1);
}
