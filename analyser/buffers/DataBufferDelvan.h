#pragma once

#include "analyser/analysis/ConditionRecord.h"
#include "analyser/buffers/DataBuffer.h"

#include <array>
#include <cstdint>
#include <memory>

// The fault-source results: a compact 79-byte value block per record, and for the related
// measurement system (code 52) a larger condition result block after it.
namespace k220 {

inline constexpr uint32_t DelvanBlockSize = 79;
inline constexpr uint32_t RyvelResultsSize = 2244;

// The shared base: holds the value block; never made on its own.
class DataBufferDelvanVal : public DataBuffer {
public:
    DataBufferDelvanVal();

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;

    // Bytes 0 to 69 zero, DBL_MAX at 70, 0 at 78.
    void ResetBlock();

    uint8_t valueBlock[DelvanBlockSize] = {};

protected:
    // Seeks to the record's data and reads at most the value block; false when the seek fails.
    bool ReadValueBlock(uint32_t index);
};

class DataBufferDelvan : public DataBufferDelvanVal {
public:
    DataBufferDelvan();
    ~DataBufferDelvan() override;

    // The first of the variant's seven units.
    bool GetUnits(int32_t variant, PhysicalUnit& unit) override;
    // All seven units of a variant: variant 0 and any other.
    static std::array<PhysicalUnit, 7> GetUnits(int32_t variant);
    std::vector<double> ExpandToChannels(const std::vector<double>& values) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    void ClearValues() override;

    // The raw measurements the analysis rests on.
    std::unique_ptr<DataBuffer> subBuffers[4];
};

class DataBufferRyvel : public DataBufferDelvanVal {
public:
    DataBufferRyvel();
    ~DataBufferRyvel() override;

    uint32_t GetDataSize(uint32_t count) override;
    // Only through a byte-list carrier: the result block.
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;

    // The result block's initial content.
    void ResetResults();

    SignalAnalysis::ConditionRecord results{};
};

// The definitions of the fault-source buffer's four sub-buffers.
MeasDefinition DelvanSubDefinition(int index);
MeasSetupSection2 DelvanSubSection(int index);

} // namespace k220
