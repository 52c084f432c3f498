/*
 * Supplies small concrete buffers and setup helpers for tests of the DataBuffer base class.
 * ArrayBuffer stores one double per sample and implements the hooks through which the base
 * allocates, writes and reads records, while ByteBuffer covers just the byte limit check. A test
 * fills a setup with SpectrumSetup, attaches it with Bind, and then opens the buffer and adds
 * records whose headers come from Header.
 */
#pragma once

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBuffer.h"

#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

namespace buffertest {

// A buffer of one f64 per sample, the shape of the array classes, for the base's behaviour.
class ArrayBuffer : public k220::DataBuffer {
public:
    ArrayBuffer() {
        dataClass = 2;
        allocatesSamples = true;
        // Creates slot 0, which AllocateSamples later assigns without checking that it exists.
        primaryArrays.push_back(nullptr);
    }
    ~ArrayBuffer() override { Close(); } // saves a pending record while WriteData still works

    // Storage only grows, and growing may move the vector, so the base's array pointer is
    // refreshed each time. The largest request is noted for tests that limit allocation.
    void AllocateSamples(uint32_t count) override {
        largestAllocation = std::max(largestAllocation, count);
        if (count > samples.size())
            samples.resize(count, 0.0);
        primaryArrays[0] = samples.data();
    }
    uint32_t GetDataSize(uint32_t count) override { return count * 8; }
    // Makes sure the vector holds sampleCount values before they are written. A writeAnswer of 0
    // or more replaces the returned size after the bytes have gone out, which lets a test imitate
    // a short or failed write.
    uint32_t WriteData(k220::Stream& out) override {
        AllocateSamples(header.sampleCount);
        const uint32_t size = header.sampleCount * 8;
        const bool ok = size == 0 || out.Write(samples.data(), size);
        return writeAnswer >= 0 ? static_cast<uint32_t>(writeAnswer) : (ok ? size : 0);
    }
    bool ReadRecordData(uint32_t index) override {
        const k220::RecordEntry& entry = records.entries[index];
        const uint32_t length = entry.header.dataLength; // packed: by value
        const uint32_t size = std::min<uint32_t>(length, entry.header.sampleCount * 8);
        // Clears old values first, so a record shorter than its sample count ends in zeros and not
        // in samples of the record read before. The vector must already be large enough, as
        // nothing is allocated here.
        std::fill(samples.begin(), samples.end(), 0.0);
        return stream.Seek(entry.dataOffset) && (size == 0 || stream.Read(samples.data(), size));
    }
    uint32_t GetCharacteristicCount() override { return 1; }
    void FillCharacteristics() override {
        currentTable->AppendPoint(header.recordTime, samples.empty() ? DBL_MAX : samples[0]);
    }
    void GetCurrentStaticValue(k220::StaticValueRecord& out) override {
        k220::InitStaticValueRecord(out, header.recordTime, header.speed, value, value, value,
                                    static_cast<uint32_t>(header.status));
    }
    bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) override {
        return CheckValueLimits(ignoreA, ignoreB, flags, value);
    }
    void ClearValues() override { ++clears; }
    void SetWriteCountRule(bool any) { anyWriteCountSaves = any; }

    std::vector<double> samples;
    double value = 1.0;
    uint32_t largestAllocation = 0;
    int clears = 0;
    int64_t writeAnswer = -1; // what WriteData answers instead of the bytes written
};

// The binary buffer's shape for the byte limit rules.
class ByteBuffer : public k220::DataBuffer {
public:
    bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) override {
        return CheckByteLimits(ignoreA, ignoreB, flags, byte);
    }
    uint8_t byte = 0;
};

// A measurement setup of number 7 with a spectrum of `lines` lines, one channel.
inline void SpectrumSetup(k220::MeasSetup& setup, int32_t lines, uint32_t number = 7) {
    k220::InitMeasSetup(setup);
    k220::InitDefaultMeasSetup(setup);
    setup.number = number;
    setup.body.measurement.params = k220::DefaultSpectrumDefinition();
    // Has to follow the assignment of params, which would overwrite the line count.
    setup.body.measurement.params.Set(32, lines);
}

inline void Bind(k220::DataBuffer& buffer, const k220::MeasSetup& setup) {
    k220::CopyMeasSetup(buffer.setup, setup);
    buffer.UseOwnRecord();
    buffer.ResetRecordState();
    buffer.ResetSignalUnitLists();
}

inline k220::DataHeader Header(int64_t ticks, int32_t status = 0, uint32_t samples = 5, int32_t number = 7) {
    k220::DataHeader h;
    k220::InitDataHeader(h);
    h.fileNumber = number;
    // Splits the 64-bit tick count into the two halves of a FILETIME: 2^32 + 5 becomes high 1 and
    // low 5.
    h.recordTime.dwLowDateTime = static_cast<uint32_t>(ticks);
    h.recordTime.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    h.status = status;
    h.sampleCount = samples;
    h.speed = 25.0;
    return h;
}

// Answers -1 for a missing file, so that it differs from an empty one with length 0.
inline int64_t FileLength(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

} // namespace buffertest
