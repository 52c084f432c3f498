#pragma once

#include "analyser/MeasDefinition.h"
#include "analyser/SmallRecords.h"
#include "analyser/SpeedSource.h"
#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// The measurement section of a measurement setup: the measurement definition, a settings block,
// the stamped records of the last results, an optional extension, a speed source and trailing
// values, with a run-time attachment that is never stored.
namespace k220 {

struct MeasSettingsBlock {
    uint32_t recordSize = 264; // not stored
    uint8_t f0 = 1;
    uint32_t s1 = 3, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    double d1 = 1.0, d2 = 1.0;
    uint32_t s6 = 0, s7 = 0;
    uint8_t f1 = 0; // not compared
    uint32_t s8 = 0;
    double d3 = 100.0;
    uint8_t f2 = 0;
    uint8_t b1 = 0;
    uint32_t s9 = 0, s10 = 0;
    uint8_t f3 = 0;
    uint32_t s11 = 0, s12 = 0;
    uint8_t f4 = 0, f5 = 0;
    double d4 = 120.0;
    uint8_t flagsA[6] = {};
    uint32_t words[7] = {};
    uint8_t flagsB[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    PhysicalUnit unit = UnitNone;
    uint32_t s13 = 0, s14 = 0;
    double d5 = 1.0, d6 = 1.0;
    uint32_t s15 = 0, s16 = 2, s17 = 0;
    // Moving takes the vector and leaves the source's empty.
    std::vector<uint32_t> items;
};

struct StampedRecord {
    uint32_t recordSize = 0;
    uint8_t flags = 1;
    FILETIME time;
    double values[4] = {};
    uint32_t tag = 0;
};

struct MeasExtension {
    uint32_t recordSize = 0;
    uint8_t e1 = 0, e2 = 0;
    uint32_t e3 = 21600;
    std::vector<double> listA, listB, listC;
    uint8_t e4 = 0;
    uint32_t e5 = 0, e6 = 0;
    uint8_t e7 = 0;
    uint32_t e8 = 0;
    uint32_t e9 = 86400;
    uint8_t e10 = 0;
};

// The section's values; the owned records are in MeasSetupSection2.
struct MeasSetupSection2Values {
    uint32_t recordSize = 0;
    uint8_t keepWithoutData = 1;
    uint8_t measOption = 0;
    MeasParams params = DefaultMeasDefinition();
    MeasSettingsBlock settings;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    StampedRecord stamp;
    uint8_t optionFlag = 0;
    uint32_t optionValue = 0; // meaningful only while optionFlag is set
    uint32_t word3 = 0;
    uint8_t hasExtension = 0;
    MeasExtension extension;
    double tailValue1 = -std::numeric_limits<double>::infinity();
    uint32_t tailWord1 = 0;
    uint8_t tailFlag = 1;
    uint32_t tailWord2 = 0, tailWord3 = 0, tailWord4 = 0;
    double tailValue2 = 1.0;
    double tailValue3 = 0.0;
    double tailValue4 = std::numeric_limits<double>::infinity();
    uint32_t tailWord5 = 1;
};

struct MeasSetupSection2 : MeasSetupSection2Values {
    MeasSetupSection2() = default;
    MeasSetupSection2(const MeasSetupSection2& other);
    MeasSetupSection2& operator=(const MeasSetupSection2& other);
    MeasSetupSection2(MeasSetupSection2&& other) noexcept = default;
    MeasSetupSection2& operator=(MeasSetupSection2&& other) noexcept = default;
    ~MeasSetupSection2() = default;

    std::unique_ptr<StampedRecord> stampA;
    std::unique_ptr<StampedRecord> stampB;
    std::unique_ptr<SpeedSourceParam> speedSource;
    std::unique_ptr<AttachmentRecord> attachment; // run time only
};

MeasSetupSection2& InitMeasSetupSection2(MeasSetupSection2& section);
// The default section, its parts released: what assigning a default-constructed section leaves
// (unlike InitMeasSetupSection2, optionValue too).
void ResetMeasSetupSection2(MeasSetupSection2& section);
// Releases the attachment, the speed source, stampB, stampA, the lists and the items.
void FreeMeasSetupSection2(MeasSetupSection2& section);
MeasSetupSection2& CopyMeasSetupSection2(MeasSetupSection2& target, const MeasSetupSection2& source);
void SwapMeasSetupSection2(MeasSetupSection2& a, MeasSetupSection2& b);
MeasSetupSection2& MoveMeasSetupSection2(MeasSetupSection2& target, MeasSetupSection2& source);
bool MeasSetupSection2Equal(const MeasSetupSection2& a, const MeasSetupSection2& b);
// Every field but f1.
bool MeasSettingsBlockEqual(const MeasSettingsBlock& a, const MeasSettingsBlock& b);
bool StampedRecordEqual(const StampedRecord& a, const StampedRecord& b);

bool ReadMeasSetupSection2(MeasSetupSection2& section, Stream& stream);
bool WriteMeasSetupSection2(const MeasSetupSection2& section, Stream& stream);
uint32_t MeasSetupSection2Size(const MeasSetupSection2& section);

bool ReadMeasSettingsBlock(MeasSettingsBlock& block, Stream& stream);
bool WriteMeasSettingsBlock(const MeasSettingsBlock& block, Stream& stream);
uint32_t MeasSettingsBlockSize(const MeasSettingsBlock& block);
bool ReadStampedRecord(StampedRecord& record, Stream& stream);
bool WriteStampedRecord(const StampedRecord& record, Stream& stream);
// Replaces `record` by a zero-filled one read from the block when it has bytes; a failed read
// leaves none.
bool ReadOptionalStampedRecord(std::unique_ptr<StampedRecord>& record, BlockReader& enclosing);
bool ReadMeasExtension(MeasExtension& extension, Stream& stream);
bool WriteMeasExtension(const MeasExtension& extension, Stream& stream);
uint32_t MeasExtensionSize(const MeasExtension& extension);

// measOption 0, the stamp's flags 1 and tag 0, stampA and stampB dropped.
void ResetMeasurementStamps(MeasSetupSection2& section);
// flags 3 and the given values.
void FillStampedRecord(StampedRecord& record, const FILETIME& time, double value1, double value2,
                       double value3, double value4, uint32_t tag);
// Kept only when the record's flags hold bits 0 and 1 and its second value is a value.
void SetStampA(MeasSetupSection2& section, const StampedRecord& record);
void SetStampB(MeasSetupSection2& section, const StampedRecord& record);

} // namespace k220
