#pragma once

#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferScalar.h"

#include <cstdint>
#include <vector>

// The order tables: amplitude and phase of the first eleven orders of the running speed, for
// one channel (order analysis) or two (filtered orbit).
namespace k220 {

inline constexpr uint32_t OrderCount = 11;

class DataBufferOrda : public DataBuffer {
public:
    DataBufferOrda();
    ~DataBufferOrda() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return amplitudes; }
    void UpdateDerivedValues() override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    bool IsDynamic() const override { return true; }
    uint32_t GetCharacteristicCount() override { return 4 * OrderCount; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    bool LoadReference(const QString& folder) override;

    // Amplitudes and phases, then the first extra column and, after it, the second when set.
    void RebuildOrderLists();

    double amplitudes[OrderCount];
    double phases[OrderCount]; // degrees
    std::vector<double> firstExtra;
    std::vector<double> secondExtra;
    double scaleMaximum = 1.0;
};

class DataBufferFOrbit : public DataBuffer {
public:
    DataBufferFOrbit();
    ~DataBufferFOrbit() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return firstAmplitudes; }
    void UpdateDerivedValues() override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    bool IsDynamic() const override { return true; }
    uint32_t GetCharacteristicCount() override { return 8 * OrderCount; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    bool LoadReference(const QString& folder) override;

    double firstAmplitudes[OrderCount];
    double firstPhases[OrderCount];
    double secondAmplitudes[OrderCount];
    double secondPhases[OrderCount];
    double scaleMaximum = 1.0;
    SampleWindow secondWindow;
};

// The largest valid value, or 1 when none is valid or the largest is not above 0.
double OrderScaleMaximum(const double* values, size_t n);

} // namespace k220
