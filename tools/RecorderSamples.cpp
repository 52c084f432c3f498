/*
 * Extracts one channel from a recorder data stream made of marked blocks. ReadRecorderChannel
 * reads the file piece by piece into a RecorderBlockDecoder, whose state survives between Feed
 * calls, so a marker or block may straddle two pieces. Finish has to follow the last Feed, because
 * the newest block is held back until then.
 */
#include "tools/RecorderSamples.h"

#include "analyser/project/ProjectRecorder.h"

#include <algorithm>

void DecodeRecorderPayload(const uint8_t* p, uint64_t size, uint32_t channel, uint32_t channelCount,
                           std::vector<double>& out) {
    out.clear();
    for (uint64_t k = 0;; ++k) {
        // With 2 channels, channel 1 has sample 7 at 3 + 42 + 0 = 45 and sample 8 at 3 + 48 + 1 =
        // 52: the extra step of 1 passes the byte that closes the group of eight.
        const uint64_t at = 3 * uint64_t{channel} + 3 * uint64_t{channelCount} * k + k / 8;
        if (at + 3 >= size)
            break;
        int32_t v = int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16);
        // Sign extension from 24 bits: 0xFFFFFF is 16777215, less 16777216 gives -1.
        if (v & 0x800000)
            v -= 0x1000000;
        out.push_back(double(v));
    }
}

RecorderBlockDecoder::RecorderBlockDecoder(uint32_t channel, uint32_t channelCount, uint64_t payload)
    : m_channel(channel), m_channelCount(channelCount), m_payload(payload) {}

void RecorderBlockDecoder::DecodeBlock() {
    // The previous block must be saved before the decode below overwrites m_last.
    m_samples.insert(m_samples.end(), m_last.begin(), m_last.end());
    // The marker was consumed by the search and never stored, so only 13 header bytes precede the
    // payload in m_block.
    const uint64_t skip = kRecorderBlockHeaderSize - 3;
    DecodeRecorderPayload(m_block.data() + skip, m_payload, m_channel, m_channelCount, m_last);
    m_block.clear();
}

void RecorderBlockDecoder::Feed(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        // While a block is being collected the marker search rests, so marker bytes inside a
        // payload can't start a new block.
        if (m_need > 0) {
            const size_t take = size_t(std::min<uint64_t>(m_need, count - i));
            m_block.insert(m_block.end(), bytes + i, bytes + i + take);
            i += take;
            m_need -= take;
            if (m_need == 0)
                DecodeBlock();
            continue;
        }
        const uint8_t b = bytes[i++];
        switch (m_state) {
        case 0:
            if (b == kRecorderBlockMarker[0])
                m_state = 1;
            else
                m_last.clear();
            break;
        case 1:
            m_state = b == kRecorderBlockMarker[1] ? 2 : 0;
            break;
        default:
            m_state = 0;
            if (b == kRecorderBlockMarker[2]) {
                m_need = kRecorderBlockHeaderSize - 3 + m_payload;
                m_block.reserve(size_t(m_need));
            }
            break;
        }
    }
}

void RecorderBlockDecoder::Finish() {
    // A block cut off by the end of the data is not read.
    m_block.clear();
    m_need = 0;
    m_samples.insert(m_samples.end(), m_last.begin(), m_last.end());
    m_last.clear();
}

int32_t ReadRecorderChannel(k220::ProjectRecorder& record, uint64_t dataLength, uint32_t channel,
                            uint32_t channelCount, uint64_t payload, std::vector<double>& out) {
    out.clear();
    if (const int32_t code = record.OpenData(); code != 0)
        return code;
    RecorderBlockDecoder decoder(channel, channelCount, payload);
    std::vector<uint8_t> piece(
        size_t(std::min<uint64_t>(kRecorderReadPiece, std::max<uint64_t>(dataLength, 1))));
    uint64_t left = dataLength;
    while (left > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(left, piece.size()));
        // A failed read ends the loop as the end of the data does: the samples decoded so far are
        // returned with 0.
        if (record.Read(piece.data(), n) != 0)
            break;
        decoder.Feed(piece.data(), n);
        left -= n;
    }
    decoder.Finish();
    out = decoder.Samples();
    return 0;
}
