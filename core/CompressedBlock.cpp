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
    // A deflate state set up by the given call.
    explicit StreamState(int (*init)(z_streamp)) : m_reset(deflateReset), m_end(deflateEnd) {
        m_ok = init(&m_stream) == Z_OK;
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

namespace {

constexpr size_t kWindowBytes = 8192;
constexpr size_t kTrailerBytes = 6; // the empty final block (03 00) and the Adler-32
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

// The data as raw deflate (level 1) after the window as dictionary, ending on a byte.
bool DeflatePiece(const std::vector<uint8_t>& window, const uint8_t* data, uint64_t n, std::vector<uint8_t>& out) {
    // One raw deflate state per thread (an 8 KiB window, as the dictionary), reset between pieces.
    thread_local StreamState state(
        [](z_streamp stream) { return deflateInit2(stream, 1, Z_DEFLATED, -13, 8, Z_DEFAULT_STRATEGY); });
    z_stream* z = state.Reset();
    if (!z || (!window.empty() && deflateSetDictionary(z, window.data(), uInt(window.size())) != Z_OK))
        return false;
    const size_t start = out.size();
    out.resize(start + deflateBound(z, uLong(n)) + 16);
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = uInt(n);
    z->next_out = out.data() + start;
    z->avail_out = uInt(out.size() - start);
    const bool ok = deflate(z, Z_SYNC_FLUSH) == Z_OK && z->avail_in == 0;
    out.resize(start + (out.size() - start - z->avail_out));
    return ok;
}

void PutTrailer(std::vector<uint8_t>& block, const GrowingBlockState& state) {
    const uint8_t end[kTrailerBytes] = {0x03,
                                        0x00,
                                        uint8_t(state.adler >> 24),
                                        uint8_t(state.adler >> 16),
                                        uint8_t(state.adler >> 8),
                                        uint8_t(state.adler)};
    block.insert(block.end(), end, end + kTrailerBytes);
    qToLittleEndian<uint32_t>(uint32_t(state.length), block.data());
}

void Advance(GrowingBlockState& state, const uint8_t* data, uint64_t n) {
    state.adler = uint32_t(adler32(state.adler, data, uInt(n)));
    state.length += n;
    if (n >= kWindowBytes) {
        state.window.assign(data + n - kWindowBytes, data + n);
        return;
    }
    state.window.insert(state.window.end(), data, data + n);
    if (state.window.size() > kWindowBytes)
        state.window.erase(state.window.begin(), state.window.end() - std::ptrdiff_t(kWindowBytes));
}

} // namespace

bool WriteGrowingBlock(const void* data, uint64_t n, std::vector<uint8_t>& block, GrowingBlockState& state) {
    if (n > kBlockMaxInput || (n && !data))
        return false;
    GrowingBlockState fresh;
    std::vector<uint8_t> out(kBlockHeaderSize, 0);
    out.insert(out.end(), kZlibHeader, kZlibHeader + 2);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (n && !DeflatePiece(fresh.window, bytes, n, out))
        return false;
    Advance(fresh, bytes, n);
    PutTrailer(out, fresh);
    block.swap(out);
    state = std::move(fresh);
    return true;
}

bool AppendToGrowingBlock(std::vector<uint8_t>& block, GrowingBlockState& state, const void* data, uint64_t n) {
    if (n == 0)
        return true;
    if (!data || state.length + n > kBlockMaxInput || block.size() < kBlockHeaderSize + 2 + kTrailerBytes)
        return false;
    // The end must be the one this state wrote: the final block, the checksum and the length.
    const uint8_t* end = block.data() + block.size() - kTrailerBytes;
    const uint32_t adler = uint32_t(end[2]) << 24 | uint32_t(end[3]) << 16 | uint32_t(end[4]) << 8 | end[5];
    if (end[0] != 0x03 || end[1] != 0x00 || adler != state.adler || block[4] != 0 ||
        qFromLittleEndian<uint32_t>(block.data()) != state.length || block[kBlockHeaderSize] != kZlibHeader[0] ||
        block[kBlockHeaderSize + 1] != kZlibHeader[1])
        return false;
    std::vector<uint8_t> piece;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!DeflatePiece(state.window, bytes, n, piece))
        return false;
    block.resize(block.size() - kTrailerBytes);
    block.insert(block.end(), piece.begin(), piece.end());
    Advance(state, bytes, n);
    PutTrailer(block, state);
    return true;
}
