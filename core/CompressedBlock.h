#pragma once

#include <cstdint>
#include <vector>

// The one container for compressed bytes: a 68-byte header (the uncompressed length as
// 4 bytes little-endian, a flag byte whose bit 0 marks data stored uncompressed, 63
// reserved bytes), then a zlib stream or, with that flag, the bytes themselves. The
// block's own size is not in it; whoever stores a block keeps its size beside it.

constexpr uint32_t kBlockHeaderSize = 68;
// At most this much input per block (1 GiB).
constexpr uint64_t kBlockMaxInput = 0x40000000;
// Deflate never expands its data more than this (a 258-byte match in two bits).
constexpr uint64_t kDeflateMaxRatio = 1032;

// Writes the header (flags 0) and the zlib stream (level 1) of `source` into `destination`
// of `destinationSize` bytes; the size becomes 68 + the stream length. False, with nothing
// written, for an input over 1 GiB or a destination smaller than the header.
bool CompressBlock(const void* source, uint64_t sourceLength, void* destination, uint32_t& destinationSize);
// The destination size CompressBlock needs for n input bytes; 0 for n over 1 GiB.
uint32_t CompressBlockBound(uint64_t n);
// Decodes a block into `destination`; the size goes in as the room there and comes out
// as the bytes produced. False for a block under 68 bytes, a stored length its data
// cannot hold, room under the stored length, or data that does not decode.
bool UncompressBlock(const void* block, uint64_t blockSize, void* destination, uint32_t& destinationSize);
// The stored length of a block; false and 0xFFFFFFFF for a block under 68 bytes or one
// whose data cannot hold the stored length (see BlockLengthFits), which is damaged. So a
// length it gives may be reserved: a block of n bytes never claims more than 1032 x n.
bool GetBlockUncompressedSize(const void* block, uint64_t blockSize, uint32_t& length);
// Whether a block of `blockSize` bytes can hold `length` bytes before compression: at most
// 1032 x the data after the header (deflate's limit). For a block read from outside,
// checked before its length is reserved.
bool BlockLengthFits(uint64_t length, uint64_t blockSize);

// A block that grows at its end: its zlib stream is written in pieces that each end on a byte
// (a sync flush) and see the last 8 KiB of data before them, then an empty final block and the
// checksum. Appending replaces only that end, so it costs the appended bytes, not the block;
// the block decodes as any other.
struct GrowingBlockState {
    std::vector<uint8_t> window; // the last 8 KiB of the data
    uint32_t adler = 1;          // of all the data
    uint64_t length = 0;
};
// The block of the data in that shape, and its state for the appends. False for more than
// 1 GiB or when zlib fails.
bool WriteGrowingBlock(const void* data, uint64_t n, std::vector<uint8_t>& block, GrowingBlockState& state);
// Appends to a block written by WriteGrowingBlock (and appended to) with its state. False, with
// block and state as they were, when the block does not end as that state says or would pass
// 1 GiB.
bool AppendToGrowingBlock(std::vector<uint8_t>& block, GrowingBlockState& state, const void* data, uint64_t n);
