#pragma once

#include "analyser/buffers/DataBuffer.h"

#include <QString>

#include <cstdint>
#include <vector>

// Measurements whose data lies outside the record's data block: recordings, whose buffer holds
// per-channel settings that the instrument code fills, and images, whose files lie in a folder
// per record beside the data file.
namespace k220 {

// One channel's settings of a recording; the instrument code gives the fields their meaning.
struct RecordItem {
    uint8_t first = 0;
    uint8_t second = 0;
    std::vector<double> values;
    uint8_t blockA[16] = {};
    uint8_t blockB[16] = {};
    int32_t number = 0;
    uint8_t blockC[16] = {};
    uint8_t flags[4] = {};
};

class DataBufferRecord : public DataBuffer {
public:
    DataBufferRecord() = default;

    bool UsesDataFile() const override;
    uint32_t GetDataSize(uint32_t count) override;
    bool ReadRecordData(uint32_t index) override;
    uint32_t WriteData(Stream& out) override;
    void ClearValues() override;

    RecordItem items[4];
    uint8_t itemBlocks[4][64] = {};
    uint64_t value1 = 0;
    int16_t value2 = 0;
    uint64_t value3 = 0;
    uint8_t value4 = 0;
};

class DataBufferImage : public DataBuffer {
public:
    DataBufferImage();
    ~DataBufferImage() override;

    uint32_t GetDataSize(uint32_t count) override;
    // Lists the record's image files; a record without a folder has none.
    bool ReadRecordData(uint32_t index) override;
    // Copies the listed files into the folder of the buffer's own record, never over a file
    // already there: 1 when every copy succeeded (also for no files), else 0.
    uint32_t WriteData(Stream& out) override;
    void ClearValues() override;

    // Full paths of the current record's image files.
    std::vector<QString> imageFiles;
};

} // namespace k220
