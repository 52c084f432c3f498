/*
 * Stores a density histogram as one block: three 32-bit values, then the positive and the negative
 * map, each as a count followed by index and value pairs. Reading and writing use the same field
 * order, and GetChunkSize must match what WriteChunk puts out, since BlockWriter::End refuses a
 * difference.
 */
#include "core/k220/DensityHistogram.h"

#include "core/k220/BlockFrame.h"

namespace k220 {

namespace {

bool ReadBandMap(BlockReader& reader, std::map<int32_t, uint32_t>& bands) {
    uint32_t count = 0;
    if (!reader.ReadField(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // A count beyond the chunk stops at its end instead of repeating the last entry.
        const int64_t position = reader.stream->Tell();
        if (position < 0)
            return false;
        if (position >= reader.end)
            break;
        int32_t index = 0;
        uint32_t value = 0;
        if (!reader.ReadField(index) || !reader.ReadField(value))
            return false;
        // A repeated index keeps the value read last.
        bands[index] = value;
    }
    return true;
}

bool WriteBandMap(BlockWriter& writer, const std::map<int32_t, uint32_t>& bands) {
    if (!writer.WriteField(uint32_t(bands.size())))
        return false;
    for (const auto& [index, value] : bands) {
        if (!writer.WriteField(index) || !writer.WriteField(value))
            return false;
    }
    return true;
}

} // namespace

uint32_t DensityHistogram::GetChunkSize() const {
    // The 24 bytes are the length, three values and two counts, 4 each. Two positive bands and one
    // negative make 24 + 8 x 3 = 48.
    return uint32_t(24 + 8 * (positiveBands.size() + negativeBands.size()));
}

bool DensityHistogram::ReadChunk(Stream& s) {
    *this = DensityHistogram{};
    BlockReader reader;
    const bool ok = reader.Begin(s) && reader.ReadField(interval) && reader.ReadField(bandsPerInterval) &&
                    reader.ReadField(zeroCount) && ReadBandMap(reader, positiveBands) &&
                    ReadBandMap(reader, negativeBands) && reader.End();
    // Data that ends even within the length field is reported as a broken block.
    if (!ok && s.error == StreamErrorEndOfData)
        s.error = StreamErrorBlockBroken;
    return ok;
}

bool DensityHistogram::WriteChunk(Stream& s) const {
    BlockWriter writer;
    return writer.Begin(s, GetChunkSize()) && writer.WriteField(interval) &&
           writer.WriteField(bandsPerInterval) && writer.WriteField(zeroCount) &&
           WriteBandMap(writer, positiveBands) && WriteBandMap(writer, negativeBands) && writer.End();
}

} // namespace k220
