#include "core/CompressedBlock.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
constexpr uint8_t kFlagStored = 0x01;

// One deflate and one inflate state per thread, reset between blocks: setting a state up
// costs more than a small block's compression. A reset state writes the same stream as a
// new one.
class StreamState {
public:
    explicit StreamState(bool deflating)
        : m_reset(deflating ? deflateReset : inflateReset), m_end(deflating ? deflateEnd : inflateEnd) {
        m_ok = (deflating ? deflateInit(&m_stream, 1) : inflateInit(&m_stream)) == Z_OK;
    }
    ~StreamState() {
        if (m_ok)
            m_end(&m_stream);
    }
    StreamState(const StreamState&) = delete;
    StreamState& operator=(const StreamState&) = delete;
    z_stream* Reset() { return m_ok && m_reset(&m_stream) == Z_OK ? &m_stream : nullptr; }

private:
    z_stream m_stream{};
    int (*m_reset)(z_streamp);
    int (*m_end)(z_streamp);
    bool m_ok = false;
};
} // namespace

bool CompressBlock(const void* source, uint64_t sourceLength, void* destination, uint32_t& destinationSize) {
    if (sourceLength > kBlockMaxInput || destinationSize < kBlockHeaderSize)
        return false;
    auto* out = static_cast<uint8_t*>(destination);
    qToLittleEndian<uint32_t>(uint32_t(sourceLength), out);
    std::memset(out + 4, 0, kBlockHeaderSize - 4);
    thread_local StreamState state(true);
    z_stream* z = state.Reset();
    if (!z)
        return false;
    // Both sizes fit: the input is at most 1 GiB and the room a 32-bit size.
    z->next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
    z->avail_in = uInt(sourceLength);
    z->next_out = out + kBlockHeaderSize;
    z->avail_out = uInt(destinationSize - kBlockHeaderSize);
    const int rc = deflate(z, Z_FINISH);
    destinationSize = uint32_t(z->total_out + kBlockHeaderSize);
    return rc == Z_STREAM_END;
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
    thread_local StreamState state(false);
    z_stream* z = state.Reset();
    if (!z)
        return false;
    // The room is a 32-bit size, and a stream that fills it is barely longer: a longer
    // payload is cut to 4 GiB, and a stream that does not end there is refused.
    z->next_in = const_cast<Bytef*>(in + kBlockHeaderSize);
    z->avail_in = uInt(std::min<uint64_t>(payload, UINT32_MAX));
    // An empty block has no room to point at: zlib still needs somewhere to write.
    Bytef none = 0;
    z->next_out = destinationSize ? static_cast<Bytef*>(destination) : &none;
    z->avail_out = destinationSize ? destinationSize : 1;
    const int rc = inflate(z, Z_FINISH);
    if (!destinationSize)
        return rc == Z_STREAM_END && z->total_out == 0;
    destinationSize = uint32_t(z->total_out);
    return rc == Z_STREAM_END;
}
