#pragma once

#include "analyser/buffers/DataBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The buffers of the measurements with one to three values a record, kept in the record index
// itself, and the two-sensor geometry that turns two readings into X and Y.
namespace k220 {

// The value that stands for none.
inline constexpr double BufferNoValue = 1.7976931348623157e308;

// (amplitude cos p, amplitude sin p) for a phase in degrees; none for both when either input is
// not a value.
void AmplitudePhaseToCartesian(double amplitude, double phase, double& x, double& y);

// ---- shared by the buffer classes ----
// The carrier holds `count` items of f64 one after the other.
void PackDoubles(DataBufferOld& out, uint32_t count, const double* values, size_t n);
// Up to n f64 from the carrier's payload; the rest of `values` becomes 0.
void UnpackDoubles(const DataBufferOld& in, double* values, size_t n);
// n f64 (or bytes) at the stream's position, read or written in pieces a 32-bit count can give.
bool ReadArray(Stream& stream, void* data, uint64_t bytes);
bool WriteArray(Stream& stream, const void* data, uint64_t bytes);
// The entry's first n stored values, its list extended with zeros first when shorter.
const double* StoredValues(RecordEntry& entry, size_t n);
// A trend point of the record: its time and speed.
void AppendTrendPoint(TrendTable& table, const DataHeader& header);
// The unit of the definition, or the library's default unit when it has none.
PhysicalUnit DefinitionUnitOrDefault(const MeasDefinition& definition);

// Two sensors mounted at angles A and B (degrees) that see one movement.
struct SensorPairGeometry {
    double angleA = 0.0;
    double angleB = 0.0;
    double sinA = 0.0;
    double sinB = 0.0;
    double cosA = 1.0;
    double cosB = 1.0;
    double sinAB = 0.0; // sin(A - B)

    // True when both angles are values and the sensors are at least 30 degrees apart.
    bool SetAngles(double a, double b);
    // X and Y of the readings a (sensor A) and b (sensor B); none without a valid geometry.
    void ToCartesian(double a, double b, double& x, double& y) const;
    bool Valid() const;
};

class DataBufferStatic : public DataBuffer {
public:
    DataBufferStatic();
    ~DataBufferStatic() override;

    bool IsBinary() const override { return false; }
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    uint32_t GetCharacteristicCount() override { return 1; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    bool SetLimits(const LimitCondition* condition) override;
    bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return true; }

    // The value of a dB record of types 20 and 21 in the definition's linear unit.
    static double ConvertFromDecibel(double value, const DataHeader& header,
                                     const MeasDefinition& definition);

    double value = BufferNoValue;
    double spare[2] = {BufferNoValue, BufferNoValue};
};

class DataBufferBinary : public DataBuffer {
public:
    DataBufferBinary();
    ~DataBufferBinary() override;

    bool IsBinary() const override { return true; }
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    bool SetLimits(const LimitCondition* condition) override;
    bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return false; }

    uint8_t state = 0;
};

class DataBufferAps : public DataBuffer {
public:
    DataBufferAps();
    ~DataBufferAps() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    uint32_t GetCharacteristicCount() override { return 4; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    bool SetLimits(const LimitCondition* condition) override;
    bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return true; }
    bool IsPolar() const override { return true; }
    virtual void AmplitudePhaseToXY(double amplitudeIn, double phaseIn, double& x, double& y);

    double amplitude = BufferNoValue;
    double phase = BufferNoValue; // degrees
    double X = BufferNoValue;
    double Y = BufferNoValue;
};

// The amplitude and phase with the phase counted from the other axis.
class DataBufferSmax : public DataBufferAps {
public:
    ~DataBufferSmax() override;
    void AmplitudePhaseToXY(double amplitudeIn, double phaseIn, double& x, double& y) override;
};

class DataBufferGaps : public DataBuffer {
public:
    DataBufferGaps();
    ~DataBufferGaps() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override {}
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    void UpdateDerivedValues() override;
    uint32_t GetCharacteristicCount() override { return 4; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return true; }

    double first = BufferNoValue;
    double second = BufferNoValue;
    double X = BufferNoValue;
    double Y = BufferNoValue;
};

class DataBufferPhaseShift : public DataBuffer {
public:
    DataBufferPhaseShift();
    ~DataBufferPhaseShift() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    uint32_t GetCharacteristicCount() override { return 5; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return true; }

    double values[3] = {BufferNoValue, BufferNoValue, BufferNoValue}; // amplitude, phase, third
};

class DataBufferUltrasound : public DataBuffer {
public:
    DataBufferUltrasound();
    ~DataBufferUltrasound() override;

    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    uint32_t GetCharacteristicCount() override { return 2; }
    void FillCharacteristics() override;
    void FillTrendCharacteristics() override;
    void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) override;
    void GetCurrentStaticValue(StaticValueRecord& out) override;
    bool IsScalar() const override { return true; }

    double levels[2] = {BufferNoValue, BufferNoValue};
    std::unique_ptr<DataBuffer> subBuffers[2];
};

} // namespace k220
