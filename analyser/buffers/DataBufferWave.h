/*
 * Declares DataBuffer subclasses that own their samples as heap arrays of double and hand them out
 * as raw pointers through GetData and, except for orbits, GetLineData. The usable length comes
 * from currentHeader->sampleCount, not from the array, which may be larger because storage is kept
 * between records. A header must therefore be current before a count is asked for, and room must
 * be made with AllocateSamples before samples are filled in. A raw pointer goes stale once its
 * array is replaced, so fetch it again after the arrays have grown.
 */
#pragma once

#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferScalar.h"

#include <cstdint>
#include <memory>
#include <vector>

// The array measurements: spectra, time waveforms (with the low-speed bearing signal), cepstra,
// octave-band spectra and orbits. Each record's samples lie in a data block of the data file;
// the arrays grow on demand, are zero-filled when they grow and are reused between records.
namespace k220 {

class DataBufferSpec : public DataBuffer {
public:
    DataBufferSpec();
    ~DataBufferSpec() override;

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return amplitudes.get(); }
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    void CopySettingsFrom(const DataBuffer* other) override;
    double* GetLineData() override { return amplitudes.get(); }
    // Dereferences currentHeader, so a header must be current before this call. The result can be
    // smaller than capacity when a long record was followed by a shorter one.
    uint32_t GetLineCount() override { return currentHeader->sampleCount; }
    bool IsDynamic() const override { return true; }
    uint32_t GetSampleCount() override { return currentHeader->sampleCount; }
    std::pair<double, double> GetRecordLevel() override;
    bool SetReference(Stream& stream, bool fromProject) override;

    // Amplitudes and phases, then each extra column that is not empty.
    void RebuildArrayLists();

    // A unique_ptr array does not know its own length, so the size has to be tracked beside it.
    int32_t capacity = 0;
    int32_t workCapacity = 0;
    int32_t lineCount = 0;
    int32_t blockSize = 0;
    std::unique_ptr<double[]> amplitudes;
    // A column left empty stays out of the lists made by RebuildArrayLists. Resizing a vector can
    // move its data, so lists of raw pointers must be rebuilt afterwards.
    std::vector<double> thirdColumn;
    std::vector<double> fourthColumn;
    std::unique_ptr<double[]> phases;
    // Zeroed when it grows and written by nothing: a select need not clear it again.
    std::unique_ptr<double[]> work;
    SampleWindow secondWindow;
    double spare[7] = {};
};

class DataBufferTime : public DataBuffer {
public:
    DataBufferTime();
    ~DataBufferTime() override;

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return samples.get(); }
    void UpdateDerivedValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    double* GetLineData() override { return samples.get(); }
    uint32_t GetLineCount() override { return currentHeader->sampleCount; }
    bool IsDynamic() const override { return true; }
    uint32_t GetSampleCount() override { return currentHeader->sampleCount; }
    bool IsTimeSignal() const override { return true; }
    // The second value is a constant 0.0, as one signal has one minimum. The first is the stored
    // member, not a scan of the samples, so it can lag behind samples changed directly through
    // GetData.
    std::pair<double, double> GetMinimum() override { return {minimum, 0.0}; }
    std::pair<double, double> GetMaximum() override { return {maximum, 0.0}; }
    bool LoadReference(const QString& folder) override;

    int32_t capacity = 0;
    std::unique_ptr<double[]> samples;
    std::unique_ptr<uint8_t[]> flags;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The low-speed bearing method's time signal: stored plain, or as two half-signals.
class DataBufferVornicNew : public DataBufferTime {
public:
    ~DataBufferVornicNew() override;
    // GetData, the counts and the extremes are inherited and still answer from the base class
    // members, so what callers are to see through them must end up in samples.
    bool ReadRecordData(uint32_t index) override;

    std::vector<double> firstHalf;
    std::vector<double> secondHalf;
    std::vector<double> spareList;
};

class DataBufferCeps : public DataBuffer {
public:
    DataBufferCeps();
    ~DataBufferCeps() override;

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return samples.get(); }
    void UpdateDerivedValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    double* GetLineData() override { return samples.get(); }
    uint32_t GetLineCount() override { return currentHeader->sampleCount; }
    bool IsDynamic() const override { return true; }
    uint32_t GetSampleCount() override { return currentHeader->sampleCount; }
    std::pair<double, double> GetMinimum() override { return {minimum, 0.0}; }
    std::pair<double, double> GetMaximum() override { return {maximum, 0.0}; }
    bool LoadReference(const QString& folder) override;

    int32_t capacity = 0;
    std::unique_ptr<double[]> samples;
    double minimum = 0.0;
    double maximum = 0.0;
};

// Only block owns memory; bands and leading are plain pointers into it and must be set again
// whenever block is replaced. The unique_ptr member and the declared destructor leave the class
// neither copyable nor movable, which keeps these pointers from being carried over to another
// object.
class DataBufferOctave : public DataBuffer {
public:
    DataBufferOctave();
    ~DataBufferOctave() override;

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    double* GetData() override { return bands; }
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    void CopySettingsFrom(const DataBuffer* other) override;
    double* GetLineData() override { return bands; }
    // GetSampleCount is not overridden here, unlike in the other classes deriving straight from
    // DataBuffer, so that call gets the base class answer.
    uint32_t GetLineCount() override { return currentHeader->sampleCount; }
    bool IsDynamic() const override { return true; }
    // Octave bands widen with frequency, so no single step can describe the abscissa and both
    // values are 0.
    std::pair<double, double> GetAbscissaStep() override { return {0.0, 0.0}; }
    bool LoadReference(const QString& folder) override;

    int32_t capacity = 0;
    std::unique_ptr<double[]> block; // three leading values, then the bands
    // With 10 bands, block needs 13 doubles and bands starts at index 3.
    double* bands = nullptr;
    double* leading[3] = {};
    uint64_t viewSetting = 0;
    int32_t viewMode = 0;
};

class DataBufferOrbit : public DataBuffer {
public:
    DataBufferOrbit();
    ~DataBufferOrbit() override;

    void AllocateSamples(uint32_t count) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    // Callers get X, not x: the names differ only in case and are separate arrays. GetLineData and
    // GetLineCount are not overridden, so the base class answers those for an orbit.
    double* GetData() override { return X.get(); }
    void UpdateDerivedValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    bool IsDynamic() const override { return true; }
    uint32_t GetSampleCount() override { return currentHeader->sampleCount; }
    bool IsTimeSignal() const override { return true; }
    std::pair<double, double> GetMinimum() override { return {minimum, 0.0}; }
    std::pair<double, double> GetMaximum() override { return {maximum, 0.0}; }
    bool LoadReference(const QString& folder) override;

    int32_t capacity = 0;
    std::unique_ptr<double[]> x;
    std::unique_ptr<double[]> y;
    std::unique_ptr<double[]> X;
    std::unique_ptr<double[]> Y;
    std::unique_ptr<uint8_t[]> flags;
    double minimum = 0.0;
    double maximum = 0.0;
};

} // namespace k220
