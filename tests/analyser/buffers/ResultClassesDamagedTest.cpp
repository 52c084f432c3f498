/*
 * Builds small data files for the result classes and passes each to classfiles::WalkDamaged,
 * together with its definition and a callback that measures the arrays of an opened buffer. That
 * measure is what gets held against the file's size, so a damaged count that leads to a huge array
 * shows up. The files have three records, often with a middle or last block shorter or longer than
 * the first, so that uneven lengths are walked even before any damage. Classes without measured
 * arrays share a callback that returns 0.
 */
#include "DataBufferWaveFiles.h"
#include "RecordBytes.h"

#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "analyser/buffers/DataBufferMca.h"
#include "analyser/buffers/DataBufferRecordImage.h"

#include <gtest/gtest.h>

using namespace k220;
using namespace recordbytes;

// Every cut and single-byte flip of a valid file of each class opens and walks record by record;
// nothing crashes and no array grows beyond the file.
namespace {

// Three records: the first with the definition and the channels given.
QByteArray ResultClassesDamagedThreeRecords(const MeasDefinition& definition, const std::vector<QByteArray>& data,
                        const std::vector<PhysicalUnit>& channels, Fields f = {}) {
    // The fields are a copy, so only the ticks differ between records: 1000, 2000, 3000 for three
    // blocks. The data size is left at -1 by the callers, which makes each header carry the length
    // of its own block.
    QByteArray file;
    for (size_t i = 0; i < data.size(); ++i) {
        f.ticks = 1000 * (i + 1);
        file += i == 0 ? Record(f, data[i], &definition, channels) : Record(f, data[i]);
    }
    return file;
}

// Zero is within any file size, so for these classes the walk tests only opening and reading.
uint64_t NoArrays(DataBuffer&) {
    return 0;
}

} // namespace

TEST(ResultClassesDamaged, DensityFile) {
    MeasDefinition definition = DefinitionOf(DataTypeDensity);
    definition.SetInnerType(1);
    QByteArray chunk;
    // Twelve 32-bit values make 48 bytes, the same number as the first value. The cast of -1
    // stores four 0xFF bytes.
    for (uint32_t v : {48u, 2u, 5u, 4u, 2u, uint32_t(-1), 1u, 0u, 2u, 1u, 0u, 3u})
        Append(chunk, v);
    // The middle record keeps 16 bytes, four of the twelve values, while its first value still
    // says 48. The reader must cope with a block that ends before its own count does.
    classfiles::WalkDamaged(definition, ResultClassesDamagedThreeRecords(definition, {chunk, chunk.left(16), chunk}, {UnitG}),
                            [](DataBuffer& buffer) -> uint64_t {
                                const DensityHistogram& h =
                                    dynamic_cast<DataBufferDensity&>(buffer).histogram;
                                // Both band arrays are added up at 8 bytes an element, so growth
                                // in either one counts.
                                return 8 * (h.positiveBands.size() + h.negativeBands.size());
                            });
}

TEST(ResultClassesDamaged, FaultSourceFiles) {
    // The blocks of 40 and 100 bytes lie below and above the first one's 79, so a short and an
    // overlong record are both walked.
    classfiles::WalkDamaged(
        DefinitionOf(23),
        ResultClassesDamagedThreeRecords(DefinitionOf(23), {Pattern(79, 1), Pattern(40, 2), Pattern(100, 3)}, {UnitG}), NoArrays);
    QByteArray results(RyvelResultsSize, '\0');
    StreamMem memory;
    // The stream works on the array's own memory, so the results written below land in it
    // directly. The array must keep its size and stay alive while the stream is in use.
    memory.Attach(results.data(), RyvelResultsSize);
    SignalAnalysis::ConditionRecord record{};
    SignalAnalysis::InitConditionRecord(record);
    ASSERT_TRUE(WriteRyvelResults(record, memory));
    classfiles::WalkDamaged(DefinitionOf(52),
                            ResultClassesDamagedThreeRecords(DefinitionOf(52),
                                         {Pattern(79, 1) + results, Pattern(40, 2), Pattern(79, 3) + results},
                                         {UnitG}),
                            NoArrays);
}

TEST(ResultClassesDamaged, RecordAndImageFiles) {
    // Neither class takes data from the file, yet the middle record carries ten bytes that have to
    // be skipped to reach the third.
    for (int32_t code : {25, 30})
        classfiles::WalkDamaged(DefinitionOf(code),
                                ResultClassesDamagedThreeRecords(DefinitionOf(code), {{}, Pattern(10, 1), {}}, {}), NoArrays);
}

TEST(ResultClassesDamaged, MotorCurrentFile) {
    MeasDefinition definition = DefinitionOf(32);
    definition.Set(21, uint8_t{1});
    definition.Set(22, uint8_t{2});
    definition.Set(23, uint8_t{3});
    definition.Set(24, uint16_t{2});
    definition.Set(26, uint16_t{28});
    Fields f;
    // Speed and line frequency go into all three headers, since the helper changes nothing but the
    // ticks.
    f.speed = 24.5;
    f.lineFrequency = 50.0f;
    classfiles::WalkDamaged(definition,
                            ResultClassesDamagedThreeRecords(definition, {Pattern(56, 1), Pattern(20, 2), Pattern(60, 3)}, {}, f),
                            NoArrays);
}

TEST(ResultClassesDamaged, FrequencyResponseFiles) {
    // Mode 3 makes a different class from mode 0, and both must pass the same cast to
    // DataBufferFresp below.
    for (int32_t mode : {0, 3}) {
        MeasDefinition definition = DefinitionOf(11);
        definition.Set(20, uint8_t{1});
        definition.Set(21, uint8_t{2});
        definition.Set(24, 1000.0f);
        definition.Set(28, int32_t{4});
        definition.Set(36, mode);
        Fields f;
        f.samples = 5;
        // Fifteen doubles for 5 samples, three a sample, or 120 bytes a record.
        const QByteArray data = Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        // The stored arrays stay within the file; the time signals follow the lines (2.56 samples a line).
        classfiles::WalkDamaged(definition,
                                ResultClassesDamagedThreeRecords(definition, {data, data, data}, {Unit(21), UnitG}, f),
                                [](DataBuffer& buffer) -> uint64_t {
                                    auto& response = dynamic_cast<DataBufferFresp&>(buffer);
                                    const uint64_t stored = response.GetReSignal()->FindValues(0).size();
                                    const uint64_t time = response.GetTinSignal()->FindValues(0).size();
                                    // Time values are divided by 8 because they outnumber the
                                    // lines: 1000 lines give 2560 time values, counted as 320, so
                                    // the stored arrays set the limit.
                                    return std::max(stored, time / 8);
                                });
    }
}
