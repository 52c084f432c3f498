#pragma once

#include "core/BlobList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The ZDS0 block: a float array quantised to codes of 1 to 16 bits with a power law,
// and the piece blob that joins several such columns. The codec reports through
// results and never throws; nothing read from a block is allocated before the block is
// known to hold it.

enum class Zds0Result {
    Ok = 0,
    ShortInt,      // a 32-bit field runs past the end
    BadMagic,      // the block does not begin with "ZDS0"
    ShortBits,     // the nibbles or the codes run past the end
    InvalidLimits, // the minimum or the maximum is infinite or not a number
    BadArgument,   // a width or exponent outside 1 to 16, or too many values
    NonFinite,     // a value to pack is infinite or not a number
    NoMemory,
    BadBlob,        // a piece blob whose count, a length or a piece runs past the end
    BadPieceCount,  // not the piece count of the record kind
    BadCountPiece,  // the first piece is not the 4-byte sample count
    CountMismatch,  // a column does not hold the sample count
    BadPlainLength, // a plain array that is no whole number of items
};

inline constexpr uint8_t kZds0Magic[4] = {0x5A, 0x44, 0x53, 0x30};
inline constexpr size_t kZds0HeaderSize = 17;

// Packs count values at width bits per code and the exponent (each 1 to 16). The minimum
// and the maximum are those of 0 and all values; a value that is not finite is refused.
Zds0Result PackZds0Floats(const float* values, size_t count, int width, int exponent,
                          std::vector<uint8_t>& block);
// values receives the decoded array; on failure it is left empty.
Zds0Result UnpackZds0Floats(const uint8_t* bytes, size_t length, std::vector<float>& values);

// Piece blobs are blob lists (core/BlobList.h).
inline bool JoinBlobPieces(std::span<const std::span<const uint8_t>> pieces, std::vector<uint8_t>& blob) {
    return WriteBlobList(pieces, blob);
}
inline bool SplitBlobPieces(const uint8_t* bytes, size_t length, std::vector<std::vector<uint8_t>>& pieces) {
    return ParseBlobList(bytes, length, pieces);
}
inline bool SplitBlobPieceViews(const uint8_t* bytes, size_t length,
                                std::vector<std::span<const uint8_t>>& pieces) {
    return ParseBlobListViews(bytes, length, pieces);
}
