#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel's samples out of a recorder record's data file: blocks that start with the
// format's three-byte marker "KQX", the rest of the 16-byte block header, then groups of
// eight frames (one 24-bit little-endian sample per recorded channel each) and one extra
// byte per group.

namespace k220 {
class ProjectRecorder;
}

// The fixed block marker of the recorder data format.
inline constexpr uint8_t kRecorderBlockMarker[3] = {'K', 'Q', 'X'};
inline constexpr uint32_t kRecorderBlockHeaderSize = 16; // the marker included
// The data file is read in pieces of this size.
inline constexpr uint32_t kRecorderReadPiece = 1 << 20;

// The marker search over the bytes as they come, carried across the pieces: a complete
// marker collects its block, a byte between blocks that does not start a marker drops the
// block decoded before it, and each block's samples join the sound once the next one is
// found (the last one at Finish).
class RecorderBlockDecoder {
public:
    // channel: its place among the recorded channels; payload: block size - 16 bytes.
    RecorderBlockDecoder(uint32_t channel, uint32_t channelCount, uint64_t payload);

    void Feed(const uint8_t* bytes, size_t count);
    // The data ended: the last decoded block joins the sound.
    void Finish();

    const std::vector<double>& Samples() const { return m_samples; }

private:
    void DecodeBlock();

    uint32_t m_channel;
    uint32_t m_channelCount;
    uint64_t m_payload;
    int m_state = 0;
    uint64_t m_need = 0;          // block bytes still to collect after a marker
    std::vector<uint8_t> m_block; // header rest and payload of the block being collected
    std::vector<double> m_last;   // the samples of the last decoded block
    std::vector<double> m_samples;
};

// Sample k of the channel lies at 3c + 3Mk + floor(k / 8) of the payload; samples are taken
// while that position + 3 lies below the payload size.
void DecodeRecorderPayload(const uint8_t* payload, uint64_t size, uint32_t channel, uint32_t channelCount,
                           std::vector<double>& out);

// Reads the opened record's data file (dataLength bytes) in pieces through the record's
// reader and decodes the channel; 0, or the code of a data file that cannot be opened.
int32_t ReadRecorderChannel(k220::ProjectRecorder& record, uint64_t dataLength, uint32_t channel,
                            uint32_t channelCount, uint64_t payload, std::vector<double>& out);
