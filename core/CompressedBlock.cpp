#include "core/CompressedBlock.h"

#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {
constexpr uint8_t kFlagStored = 0x01;
}

bool CompressBlock(const void* source, uint64_t sourceLength, void* destination, uint32_t& destinationSize) {
    if (sourceLength > kBlockMaxInput || destinationSize < kBlockHeaderSize)
        return false;
    auto* out = static_cast<uint8_t*>(destination);
    qToLittleEndian<uint32_t>(uint32_t(sourceLength), out);
    std::memset(out + 4, 0, kBlockHeaderSize - 4);
    uLongf streamLength = destinationSize - kBlockHeaderSize;
    const int rc = compress2(out + kBlockHeaderSize, &streamLength, static_cast<const Bytef*>(source),
                             uLong(sourceLength), 1);
    destinationSize = uint32_t(streamLength + kBlockHeaderSize);
    return rc == Z_OK;
}

uint32_t CompressBlockBound(uint64_t n) {
    if (n > kBlockMaxInput)
        return 0;
    return uint32_t(compressBound(uLong(n)) + kBlockHeaderSize);
}

bool BlockLengthFits(uint64_t length, uint64_t blockSize) {
    if (blockSize < kBlockHeaderSize)
        return false;
    const uint64_t data = blockSize - kBlockHeaderSize;
    return data > UINT64_MAX / kDeflateMaxRatio || length <= data * kDeflateMaxRatio;
}

bool GetBlockUncompressedSize(const void* block, uint64_t blockSize, uint32_t& length) {
    length = 0xFFFFFFFFu;
    if (blockSize < kBlockHeaderSize)
        return false;
    const auto* in = static_cast<const uint8_t*>(block);
    const uint32_t stored = qFromLittleEndian<uint32_t>(in);
    // Stored data holds its bytes themselves; a zlib stream at most 1032 times its size.
    const bool fits =
        (in[4] & kFlagStored) ? stored <= blockSize - kBlockHeaderSize : BlockLengthFits(stored, blockSize);
    if (!fits)
        return false;
    length = stored;
    return true;
}

bool UncompressBlock(const void* block, uint64_t blockSize, void* destination, uint32_t& destinationSize) {
    uint32_t stored = 0;
    if (!GetBlockUncompressedSize(block, blockSize, stored) || destinationSize < stored)
        return false;
    const auto* in = static_cast<const uint8_t*>(block);
    const uint64_t payload = blockSize - kBlockHeaderSize;
    if (in[4] & kFlagStored) {
        std::memcpy(destination, in + kBlockHeaderSize, stored);
        destinationSize = stored;
        return true;
    }
    uLongf produced = destinationSize;
    const int rc =
        uncompress(static_cast<Bytef*>(destination), &produced, in + kBlockHeaderSize, uLong(payload));
    destinationSize = uint32_t(produced);
    return rc == Z_OK;
}
