#pragma once

#include "analyser/ChannelSetup.h"
#include "analyser/DataHeader.h"
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"
#include "analyser/SmallRecords.h"
#include "analyser/ValueFunctions.h"
#include "analyser/buffers/TrendStore.h"
#include "analyser/buffers/ValueCarriers.h"
#include "analyser/project/RecordIndex.h"
#include "analyser/project/Reference.h"
#include "analyser/signals/SampleWindow.h"
#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <QString>
#include <QTextStream>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The in-memory view of one analyser measurement: a copy of its setup, its open data file with
// the index of its records, the values of one record at a time in the shape of the subclass,
// the reference, limits and the two trend tables.
namespace k220 {

class ProjectAnalyser;
class Signal;

// The buffer's own channel records: the 212-byte kind and the 184-byte kind.
struct SignalUnitLists {
    std::vector<ChannelSetup> channelSetups;
    std::vector<DcChannelSetup> dcChannelSetups;
};

// The last-value record of the setup.
using StaticValueRecord = StampedRecord;
void InitStaticValueRecord(StaticValueRecord& out, const FILETIME& time, double speed, double value1,
                           double value2, double value3, uint32_t status);

// The mounting angle of a channel record (its range field; the default records carry FLT_MAX).
float GetChannelAngle(const ChannelSetup& channel);
float GetChannelAngle(const DcChannelSetup& channel);

class DataBuffer {
public:
    using Listener = std::function<void(DataBuffer&)>;
    struct ArrayView {
        double* data = nullptr;
        uint64_t count = 0;
    };

    DataBuffer();
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    // ---- the virtual operations, in their fixed order ----
    virtual bool IsFrequencyResponse() const;
    virtual std::vector<std::shared_ptr<Signal>> GetSignals();
    virtual std::vector<std::shared_ptr<Signal>> GetDisplaySignals();
    // Closes, saving a pending record. A class's own WriteData is gone by then, so every class
    // that writes data calls Close in its own destructor first.
    virtual ~DataBuffer();
    virtual bool IsBinary() const;
    virtual std::vector<double*> GetValueArrays();
    virtual uint32_t GetExtraDataSize();
    virtual void WriteExtraData(Stream& stream);
    // False when the definition has no unit.
    virtual bool GetUnits(int32_t variant, PhysicalUnit& unit);
    virtual std::vector<double> ExpandToChannels(const std::vector<double>& values);
    virtual void AllocateSamples(uint32_t count);
    virtual uint32_t GetDataSize(uint32_t count);
    virtual void GetValues(DataBufferOld& out);
    virtual void SetValues(const DataBufferOld& in);
    virtual uint32_t QueryItemSize(DataBufferOld& item);
    virtual double* GetData();
    virtual void UpdateDerivedValues();
    virtual void ClearValues();
    // The bytes written, 0 on failure.
    virtual uint32_t WriteData(Stream& stream);
    virtual bool ReadRecordData(uint32_t index);
    virtual void CopySettingsFrom(const DataBuffer* other);
    virtual void BuildSignalUnits();
    virtual void BuildDisplayUnits();
    virtual bool UsesDataFile() const;
    virtual uint32_t GetCharacteristicCount();
    virtual void FillCharacteristics();
    virtual uint32_t GetValueCount();
    virtual void FillTrendCharacteristics();
    virtual bool LoadReference(const QString& folder);
    virtual bool SetReference(Stream& stream, bool fromProject);
    virtual std::shared_ptr<Signal> GetMainSignal();
    virtual bool SetLimits(const LimitCondition* limits);
    virtual bool CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags);
    virtual void GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry);
    virtual void GetCurrentStaticValue(StaticValueRecord& out);
    virtual double* GetLineData();
    virtual uint32_t GetLineCount();
    virtual bool IsDynamic() const;
    virtual uint32_t GetSampleCount();
    virtual std::pair<double, double> GetAbscissaStep();
    virtual std::pair<double, double> GetRecordLevel();
    virtual bool HasTextExport() const;
    virtual void WriteTextExport(QTextStream& text);
    // Appends a record for every text export of the source folder, or for one of them, to the
    // measurement's data file (targetFolder/data when the buffer has none open).
    virtual void ImportTextFolder(const QString& targetFolder, const QString& sourceFolder);
    virtual void ParseTextExport(const QString& targetFolder, const QString& sourceFolder,
                                 const QString& fileName);
    virtual bool IsScalar() const;
    virtual uint32_t GetTrendPointCount();
    virtual const double* GetTrendTimes();
    virtual bool IsTimeSignal() const;
    virtual std::pair<double, double> GetMinimum();
    virtual std::pair<double, double> GetMaximum();
    virtual std::pair<double, double> GetMeasurementDuration();
    virtual double GetAcquisitionTimeFor(const MeasDefinition& item);
    virtual double GetAcquisitionTime(int32_t averagingMode);
    virtual double GetAverageStep(int32_t averagingMode);
    virtual bool IsPolar() const;

    // ---- the common operations ----
    // With keepFileImage, a data file small enough to be scanned in one read is kept in memory
    // and its records' blocks are read from there: for a buffer of one short task, which takes
    // the file as it was at the open.
    bool Open(const QString& dataFolder, const QString& baseFolder, bool keepFileImage = false);
    bool Close();
    bool SelectRecord(uint32_t index);
    bool SaveRecord(bool now);
    bool AddRecord(const DataHeader& header, bool valuesValid, bool atLeastOneAverage);
    bool SaveToFolder(const QString& dataFolder, const FILETIME& time, const QString& baseFolder);
    void ResetRecordState();
    void ResetSignalUnitLists();
    void UpdateSetupState();
    uint32_t RecordCount() const { return static_cast<uint32_t>(records.entries.size()); }
    void AddListener(Listener listener) { listeners.push_back(std::move(listener)); }
    // The tables become the buffer's.
    void SetCurrentTable(std::unique_ptr<TrendTable> table) { currentTable = std::move(table); }
    void SetTrendTable(std::unique_ptr<TrendTable> table) { trendTable = std::move(table); }
    // Points the current header, definition and unit lists at the buffer's own.
    void UseOwnRecord();
    MeasDefinition& OwnDefinition() { return setup.body.measurement.params; }
    const MeasDefinition& CurrentDefinition() const { return *currentDefinition; }

    // ---- members read straight by the instrument code ----
    uint32_t dataClass = 0; // 0 scalar, 1 time, 2 spectrum, 3 order table, 4 octave, 5 cepstrum
    std::vector<int32_t> signalKinds;
    std::vector<double*> primaryArrays;
    std::vector<double*> secondaryArrays;
    std::vector<uint8_t*> flagArrays;
    std::vector<void*> blocks;
    std::vector<void*> secondBlocks;
    uint32_t extraRows = 0;
    std::map<int32_t, FrequencyMarkerList> frequencyMarkers;
    std::map<int32_t, LevelLineList> levelLines;
    uint8_t recordLoaded = 0;
    uint8_t recordUnsaved = 0;
    uint8_t savePending = 0;
    uint8_t reservedFlag = 1;
    uint8_t keepSubBuffers = 0;
    uint8_t valuesValid = 0;
    int32_t recordsAdded = 0;
    uint8_t subBufferFlag = 0;
    std::vector<std::array<uint8_t, 16>> channelList;
    ArrayView arrayViews[2];
    std::mutex lock;                        // guards CheckLimits
    const LimitCondition* limits = nullptr; // not owned
    uint8_t definitionWritten = 0;
    StreamFile stream;
    // The data file's bytes as the open read them, or empty (see Open).
    ReadBuffer fileImage;
    RecordList records;
    std::unique_ptr<Reference> reference;
    std::unique_ptr<std::vector<void*>> ownedList; // always null here
    uint8_t tableResetByte = 0;
    std::unique_ptr<TrendTable> currentTable;
    std::unique_ptr<TrendTable> trendTable;
    ProjectAnalyser* project = nullptr; // not owned
    DataHeader header;
    MeasSetup setup;
    SignalUnitLists unitLists;
    DataHeader* currentHeader = nullptr;
    const MeasDefinition* currentDefinition = nullptr;
    // The current unit lists: the buffer's own or the selected entry's.
    std::vector<ChannelSetup>* currentChannelSetups = nullptr;
    std::vector<DcChannelSetup>* currentDcChannelSetups = nullptr;
    QString folder;
    SampleWindow sampleWindow;
    uint8_t streamBorrowed = 0;
    std::vector<Listener> listeners;

protected:
    // The limit test of the scalar classes over their current value: the record state first,
    // then the value (a byte for the binary buffer) by the limits' mode.
    bool CheckValueLimits(bool ignoreA, bool ignoreB, uint32_t& flags, double value);
    bool CheckByteLimits(bool ignoreA, bool ignoreB, uint32_t& flags, uint8_t value);
    bool LimitStateAllows(bool ignoreA, bool ignoreB, uint32_t& flags);

    // Set by the classes that size arrays by a record's sample count: a record whose count
    // exceeds its data length in bytes (no class stores less than a byte a sample) is damaged
    // and refused before anything is allocated.
    bool allocatesSamples = false;

    // Set by a class without a data block whose WriteData answers any non-zero count on success
    // (the images): SaveToFolder then accepts that answer instead of the exact data size.
    bool anyWriteCountSaves = false;
};

} // namespace k220
