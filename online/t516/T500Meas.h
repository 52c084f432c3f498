#pragma once

#include "analyser/MeasSetup.h"
#include "core/ReleaseGuards.h"
#include "platform/WinTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One measurement of a T500-family unit: its setup record and its latest value (the 131-byte
// value header and the data bytes), under a lock of its own.

inline constexpr size_t kT500ValueHeaderSize = 131;
inline constexpr size_t kT500NameFieldSize = 128;
using T500ValueHeader = std::array<uint8_t, kT500ValueHeaderSize>;
static_assert(sizeof(T500ValueHeader) == 131);

// The header of a new measurement: zeros, the i32 1 at 127 and the status word 0x2000.
T500ValueHeader DefaultT500ValueHeader();

class IT500Meas {
public:
    explicit IT500Meas(const k220::MeasSetup& setup);
    virtual ~IT500Meas();
    IT500Meas(const IT500Meas&) = delete;
    IT500Meas& operator=(const IT500Meas&) = delete;

    // The setup record as the analyser library writes it; false (empty) when that fails.
    virtual bool GetSetupBlob(QByteArray& blob);
    // The 128-byte name field followed by the value block; false without a value or for a name
    // that does not fit the field.
    virtual bool GetNamedValueBlob(QByteArray& blob);
    // i32 131, the header, i32 data size and the data; false (empty) without a value.
    virtual bool GetValueBlob(QByteArray& blob);
    // Stores a value block; every length is checked before anything changes, and a refused
    // block leaves no value.
    virtual bool SetValueBlob(QByteArrayView block);
    // The setup's name, 8-bit.
    virtual QByteArray GetName();

    bool HasValue();
    int32_t GetDataSize();
    QByteArray GetData();
    T500ValueHeader GetHeader();
    bool IsValid() const { return m_valid != 0; }
    void SetValid(bool valid) { m_valid = valid ? 1 : 0; }
    // A copy of the setup record.
    k220::MeasSetup GetSetup();

    // Header accessors: read without the lock, by the thread that owns the value.
    FILETIME GetMeasTime() const;
    FILETIME GetUtcMeasTime() const;
    bool IsTimeInvalid() const;
    double GetSpeedHz() const;
    uint32_t GetCountMax() const;
    float GetAux1() const;
    float GetAux2() const;
    uint32_t GetStatus() const;
    int32_t GetElementCount() const;
    bool HasStatus() const { return GetStatus() != 0; }
    bool IsLowSpeed() const { return Bit(7); }
    bool IsHighSpeed() const { return Bit(8); }
    bool IsStatusBit13() const { return Bit(13); }
    bool IsMachineNotRunning() const { return Bit(17); }
    bool IsConditionNotMet() const { return Bit(18); }
    bool IsWaitingForTrigger() const { return Bit(19); }
    bool IsWaitingForStart() const { return Bit(20); }
    bool IsSpeedOutOfBounds() const { return Bit(21); }
    bool IsControlCellError() const { return Bit(22); }
    bool IsInvalidSetup() const { return Bit(23); }
    bool HasIcpError() const { return (GetStatus() & 0x2Cu) != 0; }
    bool HasOverload() const { return (GetStatus() & 0x13u) != 0; }
    bool HasOnlyIcpError() const { return HasIcpError() && (GetStatus() & ~0x2Cu) == 0; }
    // The physical unit of the measurement's definition; false when it has none.
    bool GetSetupUnit(k220::PhysicalUnit& unit) const;

protected:
    bool Bit(int n) const { return (GetStatus() >> n) & 1u; }

    CMyCriticalSection m_lock;
    k220::MeasSetup m_setup;
    uint8_t m_hasValue = 0;
    T500ValueHeader m_header;
    std::vector<uint8_t> m_data;
    int32_t m_dataSize = 0;
    uint8_t m_valid = 1;
};

// The decoders of the data block by its size; N is the header's element count. Each leaves
// the object as it is and returns false when no size rule fits.
class CT500ClientMeas : public IT500Meas {
public:
    using IT500Meas::IT500Meas;

    QString GetNameW();

    // 8: the f64; 4: the f32 widened; 1: the byte.
    bool GetScalar(double& value);
    // f32 form: 8: two f32 widened; 4: one and the largest double. Otherwise 16: two f64;
    // 8: the f64 and the largest double are stored, yet the answer is false.
    bool GetValuePair(bool f32Form, double& first, double& second);
    bool GetThreeFloats(float& a, float& b, float& c);
    bool GetThreeFloatArrays(std::vector<float>& a, std::vector<float>& b, std::vector<float>& c, int32_t& n);
    bool GetWidenedPair(double& first, double& second);
    bool GetFloatsAndBytes(std::vector<float>& values, std::vector<uint8_t>& bytes, int32_t& n);
    bool GetByteDoublePairs(std::vector<double>& values, std::vector<uint8_t>& bytes, int32_t& n);
    bool GetFloatChannels(std::vector<float>& first, std::vector<float>& second, std::vector<float>& third,
                          std::vector<float>& fourth, int32_t& n, uint64_t& aux);
    bool GetTwoFloatsAndArray(float& a, float& b, std::vector<float>& values, int32_t& n);
    bool GetDoubleArray(std::vector<double>& values, int32_t& n, int32_t& complexFlag);
    bool GetTwoFloatArraysAndBytes(std::vector<float>& a, std::vector<float>& b, std::vector<uint8_t>& bytes,
                                   int32_t& n);
    bool GetTwoByteDoubleSeries(std::vector<double>& first, std::vector<double>& second,
                                std::vector<uint8_t>& bytes, int32_t& n);
    bool GetFloatQuad(std::vector<float>& first, std::vector<float>& second, std::vector<float>& third,
                      std::vector<float>& fourth, int32_t& n);
    bool GetDoublePairs(std::vector<double>& values, int32_t& n);
    bool GetRaw16(std::vector<uint8_t>& bytes, int32_t& n);
    bool GetRecord79(std::vector<uint8_t>& record, T500ValueHeader& header);
    // Copies the header out and hands a stream over the data block to the analyser library's
    // reader of the caller's record; the reader's result.
    bool ReadDataRecord(const std::function<bool(k220::Stream&)>& reader, T500ValueHeader& header);
};
