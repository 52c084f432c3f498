#pragma once

#include <cstdint>
#include <vector>

// The carriers in which a buffer hands its current values out and takes them back; each class
// lays its items out packed in the payload.
namespace k220 {

class DataBufferOld {
public:
    virtual ~DataBufferOld() = default;

    uint32_t itemCount = 0;
    std::vector<uint8_t> payload;
};

// Adds the byte list that the Ryvel and density buffers attach to a memory stream.
class DataBufferOldBytes : public DataBufferOld {
public:
    std::vector<uint8_t> bytes;
};

} // namespace k220
