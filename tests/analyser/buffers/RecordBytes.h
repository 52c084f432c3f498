#pragma once

#include "analyser/AnalyserPaths.h"
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "core/k220/PhysicalUnit.h"

#include "support/TestSupport.h"

#include <QByteArray>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Data files written byte by byte: the 131-byte record header, the 408-byte definition block,
// the channel-setup blocks and each class's data block, at the offsets of the stored layout.
namespace recordbytes {

template <typename T> void Put(QByteArray& bytes, int offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <typename T> void Append(QByteArray& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline QByteArray Doubles(const std::vector<double>& values) {
    QByteArray bytes;
    for (double v : values)
        Append(bytes, v);
    return bytes;
}

struct Fields {
    int32_t number = 7;
    uint64_t ticks = 0;
    uint32_t samples = 1;
    int64_t dataSize = -1; // the data block's length unless set
    double speed = DBL_MAX;
    int32_t status = 0;
    float lineFrequency = 0.0f;
    uint32_t elapsed = 0;
    uint8_t flags = 0;
};

inline QByteArray HeaderBytes(const Fields& f, uint32_t dataSize, bool definition, int channels) {
    QByteArray b(131, '\0');
    Put(b, 0, f.number);
    Put(b, 4, f.ticks);
    Put(b, 12, f.ticks);
    Put<uint8_t>(b, 29, definition ? 1 : 0);
    Put<uint8_t>(b, 30, channels >= 1 ? 1 : 0);
    Put<uint8_t>(b, 31, channels >= 2 ? 1 : 0);
    Put(b, 41, f.speed);
    Put(b, 53, f.samples);
    Put(b, 57, dataSize);
    Put(b, 61, f.status);
    Put(b, 91, f.lineFrequency);
    Put(b, 99, f.elapsed);
    Put(b, 103, f.flags);
    Put<int32_t>(b, 127, 1); // linear
    return b;
}

// The block length 408 in place of the size stamp, then bytes 4 to 407.
inline QByteArray DefinitionBytes(const k220::MeasDefinition& definition) {
    QByteArray b(reinterpret_cast<const char*>(definition.bytes), 408);
    Put<uint32_t>(b, 0, 408);
    return b;
}

// A 212-byte channel record's block: no name, no built-in sensor.
inline QByteArray ChannelBytes(const k220::PhysicalUnit& unit) {
    QByteArray b;
    Append<uint32_t>(b, 78); // block length
    Append<uint32_t>(b, 0);  // channel id
    Append<uint8_t>(b, 1);   // active
    Append<float>(b, 100.0f);
    Append<float>(b, FLT_MAX); // range
    Append<uint32_t>(b, 36);   // the unit's block
    Append<int32_t>(b, unit.unit);
    Append<int32_t>(b, unit.prefix);
    b.append(QByteArray(20, '\0'));
    Append<int32_t>(b, 0);   // code page
    Append<uint8_t>(b, 255); // selector
    Append<uint32_t>(b, 0);  // name length
    Append<uint32_t>(b, 0);
    Append<uint32_t>(b, 0); // built-in sensor
    Append<uint32_t>(b, 0);
    Append<uint32_t>(b, 0);
    Append<float>(b, 1.0f); // calibration
    return b;
}

// One record; the definition and channel blocks only when given.
inline QByteArray Record(const Fields& f, const QByteArray& data,
                         const k220::MeasDefinition* definition = nullptr,
                         const std::vector<k220::PhysicalUnit>& channels = {}) {
    const uint32_t size =
        f.dataSize >= 0 ? static_cast<uint32_t>(f.dataSize) : static_cast<uint32_t>(data.size());
    QByteArray b = HeaderBytes(f, size, definition != nullptr, static_cast<int>(channels.size()));
    if (definition != nullptr)
        b += DefinitionBytes(*definition);
    for (const k220::PhysicalUnit& unit : channels)
        b += ChannelBytes(unit);
    return b + data;
}

// The library's default definition under another data-type code.
inline k220::MeasDefinition DefinitionOf(int32_t code) {
    k220::MeasDefinition definition = k220::DefaultMeasDefinition();
    definition.SetDataType(code);
    return definition;
}

// n bytes counting up from `first`.
inline QByteArray Pattern(int n, int first) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>(first + i));
    return b;
}

inline k220::PhysicalUnit Unit(int32_t index, int32_t prefix = 4) {
    k220::PhysicalUnit unit;
    unit.unit = index;
    unit.prefix = prefix;
    return unit;
}

inline void MakeSetup(k220::MeasSetup& setup, const k220::MeasDefinition& definition, uint32_t number = 7) {
    k220::InitMeasSetup(setup);
    k220::InitDefaultMeasSetup(setup);
    setup.number = number;
    setup.body.measurement.params = definition;
}

// A buffer from the factory over the data file written into the folder.
inline std::unique_ptr<k220::DataBuffer> OpenOver(const testsupport::TempFolder& dir,
                                                  const k220::MeasSetup& setup, const QByteArray& file) {
    if (!testsupport::WriteBytes(k220::FormatDataFileName(dir.path(), static_cast<int32_t>(setup.number)),
                                 file))
        return nullptr;
    std::unique_ptr<k220::DataBuffer> buffer(k220::CreateDataBufferForSetup(&setup, nullptr));
    if (buffer)
        buffer->Open(dir.path(), dir.path());
    return buffer;
}

} // namespace recordbytes
