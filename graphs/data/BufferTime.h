#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SparseRecVector.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/DataCellBranches.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBuffer_Time;
class CRecTime;
class CTimeRecVector;
class ICCursor;
class INTrendProvider;
struct MeasValue;

// The samples of a time record as the graph shows them: in the display unit, with or without
// the DC offset, or their autocorrelation. Made by CRecTime::ReadConvertedSamples.
struct TimeRecordSamples {
    std::vector<float> Values;
    std::vector<int32_t> KeyphasorMarks; // sample indexes
    k220::PhysicalUnit Unit{};
    int32_t OffsetMode = 2;      // 1 without the DC offset, 2 with it
    int32_t CorrelationMode = 0; // "Cor" as it was read
};

// How a record gets its time line and its circular display, and how the circular display
// takes the converted samples. The window (or whoever builds the providers) sets them; a
// record without a factory has no such provider.
struct TimeRecordProviderFactories {
    std::function<IProviderTimeLine*(CRecTime*)> NewTimeLine;
    std::function<IDataProvider*(CRecTime*)> NewCircular;
    // Builds the circular display's points from the values and keyphasor marks.
    std::function<bool(IDataProvider*, const TimeRecordSamples&)> SetCircularSamples;
    // Resets the spectrum computed from the time line, when it has one.
    std::function<void(IProviderTimeLine*)> ResetSpectrum;
};

// One stored time record of a vector. It owns its time line and circular display; the
// samples are read and converted on demand (LoadSamples) and handed to both.
class CRecTime : public CDynRec, public IReleaseObj {
public:
    CRecTime(CTimeRecVector* vector, int64_t position, const DynRecordIndexEntry& header);
    // The record template's form; the cell and buffer are those of the vector.
    CRecTime(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Time* buffer,
             CTimeRecVector* vector, int64_t position)
        : CRecTime(vector, position, header) {
        (void)cell;
        (void)buffer;
    }
    ~CRecTime() override;

    // The time line's overall RMS; false when the samples cannot be read.
    virtual bool GetOverallValue(double& value);

    // Reads, converts and hands the samples to the time line and the circular display; false
    // (providers untouched) on a failed read, conversion or a read shorter than DataLength.
    bool LoadSamples();
    // The samples as LoadSamples makes them, without handing them on.
    bool ReadConvertedSamples(TimeRecordSamples& samples);
    // Hands the time line's samples to the circular display when they were loaded for the
    // buffer's present settings; false (nothing handed) otherwise.
    bool HandLineSamplesToCircular();
    // The buffer's time-axis unit, fixed by the first record that asks.
    bool GetTimeUnit(k220::PhysicalUnit& unit);
    // The depth coordinate: by record order kind 2 the position, 3 the speed, else the time.
    double GetZValue();

    IProviderTimeLine* GetTimeLine() const { return m_pLine.get(); }
    IDataProvider* GetCircular() const { return m_pCircular.get(); }
    CBuffer_Time* GetBuffer() const { return m_pBuffer; }
    CTimeRecVector* GetVector() const { return m_pVector; }
    CDataCellTimeType* GetTimeCell() const;
    int64_t GetPosition() const { return m_Position; }
    // The record's place in the index, the alignment key of the record order by number.
    int64_t GetSequence() const { return m_Position; }

    // What the last load stored.
    const k220::PhysicalUnit& GetSampleUnit() const { return m_SampleUnit; }
    int32_t GetOffsetMode() const { return m_OffsetMode; }
    int32_t GetCorrelationMode() const { return m_CorrelationMode; }
    const std::vector<int32_t>& GetKeyphasorMarks() const { return m_KeyphasorMarks; }
    float GetMinValue() const { return m_Min; }
    float GetMaxValue() const { return m_Max; }

private:
    std::unique_ptr<IProviderTimeLine> m_pLine;
    std::unique_ptr<IDataProvider> m_pCircular;
    CBuffer_Time* m_pBuffer = nullptr;
    CTimeRecVector* m_pVector = nullptr;
    int64_t m_Position = 0;
    k220::PhysicalUnit m_SampleUnit{};
    int32_t m_OffsetMode = 2;
    int32_t m_CorrelationMode = 0;
    std::vector<int32_t> m_KeyphasorMarks;
    float m_Min = FLT_MAX;
    float m_Max = -FLT_MAX;
};

// The records of one time cell of the time graph.
class CTimeRecVector : public CSparseRecVector<CRecTime, CBuffer_Time, CTimeRecVector> {
public:
    CTimeRecVector(CBuffer_Time* buffer, CDataCellTimeType* cell, int cellPosition);
    ~CTimeRecVector() override;

    CRecTime* NewRecord(const RecordIndexEntry& entry) override;
    // The record order of the view ("WaterfallAxeZ" and "OrderType").
    void Sort() override;
    // The depth coordinate of entry [index] (clamped to the last) without making its record.
    bool GetRecordZ(int64_t index, double& z);
    // 1 time, 2 record number, 3 speed.
    int RecordOrderKind() const;
    CDataCellTimeType* GetTimeCell() const;
};

// The data buffer of the time-signal graph: one vector per time cell of the graph, the
// records the view type shows, and an N-trend generator of one series: the overall value of
// every record. Lock order: buffer lock, vector lock, cell lock; the unit lock alone.
class CBuffer_Time : public CBuffer_Dyn<CRecTime, CTimeRecVector, CDataCellTimeType, CBuffer_Time>,
                     public INTrendGenerator,
                     public INTrendGen {
public:
    // stop: the window's cancel flag (may be null); cursor: the window's cursor (may be null).
    CBuffer_Time(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                 QWidget* window = nullptr);
    ~CBuffer_Time() override;

    // The record buffer template.
    bool BuildDisplayList() override;
    bool IsMultiRecordDisplay() override { return m_Decimated != 0; }
    bool IsAllRecordsView() override { return GetViewType() == 3; }
    virtual bool SelectRecords();
    // The key the records are sorted by (1 time, 2 number, 3 speed), the setting's where the
    // view has none.
    int GetRecordOrderKind();

    // The N-trend generator: one series, the overall value of the first vector's records.
    int GetTrendCount() override { return 1; }
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    QString GetTrendInfoText(QString& text) override;
    QString GetTrendLegendText(QString& text, INTrendProvider* asking, QWidget* window) override;

    // INTrendGen: one line, the overall-value series.
    int GetLineCount() override { return 1; }
    bool GetAmplitudeProvider(int line, INTrendProvider*& provider) override;
    bool IsActive(INTrendProvider* series) override;
    bool GetTimeRange(CScale& scale) override;
    bool GetXRange(CScale& scale) override;
    k220::PhysicalUnit GetDefaultAmplitudeUnit(k220::PhysicalUnit& unit, bool flag) override;
    int GetDefaultPhaseType() override;
    int GetPhaseType(bool keepZero) override;
    k220::PhysicalUnit GetDefaultSpeedUnit(k220::PhysicalUnit& unit, bool flag) override;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) override;
    int GetDefaultDetectionType(bool flag) override;
    int GetDetectionType() override { return 1; }
    bool SetAmplitudeUnit(const k220::PhysicalUnit& unit) override;
    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined,
                                        INTrendProvider* asking) override;
    bool ReadValues(int line, std::vector<MeasValue>& values, int kind) override;
    bool LoadLine(int line, const std::atomic<int>* cancel) override;
    // True when a vector has records, or (index not loaded) its cell reports data.
    bool TestCellFlag() override;
    INTrendProvider* GetMainProvider() override { return m_pTrend.get(); }
    int GetXAxisKind() override { return 1; }
    // The trend value unit as the first trend read set it; undefined before.
    k220::PhysicalUnit GetTrendValueUnit();

    void CreateTimeRecordVectors();

    int GetViewType();
    void SetViewType(int type);
    int GetCorrelationMode();
    void SetCorrelationMode(int mode);
    int GetDisplayLabelMode();
    void SetDisplayLabelMode(int mode);
    // 1 without the DC offset, 2 with it.
    int GetOffsetMode();

    bool GetShownPage(int& first, int& last);
    // The providers to draw for the view type.
    bool ListShownProviders(std::vector<IDataProvider*>& providers);

    // The overall-value trend provider, made on first request through the factory.
    bool GetOverallTrendProvider(INTrendProvider*& provider);
    void DeleteOverallTrendProvider();
    void SetOverallTrendFactory(std::function<INTrendProvider*(CBuffer_Time*)> factory) {
        m_TrendFactory = std::move(factory);
    }
    // Frees the circular displays' points so that the next request rebuilds them.
    void ReleaseCircularData();
    // Resets the spectra computed from the time lines.
    void ResetSpectra();

    // The time-axis unit: fixed from the first record's duration, kept until destruction.
    k220::PhysicalUnit FixTimeUnit(double durationMs);
    ICCursor* GetCursor() const { return m_pCursor; }
    const std::atomic<int>* GetCancelFlag() const { return m_pStop; }

    const TimeRecordProviderFactories& GetProviderFactories() const { return m_Factories; }
    void SetProviderFactories(TimeRecordProviderFactories factories) { m_Factories = std::move(factories); }

    // --- Record and cell stepping of the time window (BufferTimeStepping.cpp). Each takes the
    // buffer lock and answers whether it did its work.
    // The waterfall's shown list is a time-spaced selection of the records.
    bool IsRecordListThinned();
    // Rebuilds the shown-record list; false when the worker's stop flag is set.
    bool CollectRecords() { return BuildDisplayList(); }
    // MoveActiveRecord, except on a thinned list, which stays (true).
    bool StepRecords(int n);
    // The active vector's record n further, clamped; the record window follows outside the
    // stacked view.
    bool MoveActiveRecord(int n);
    // One record on: along the thinned list (false past its ends), else by MoveActiveRecord.
    bool SelectNextRecord();
    bool SelectPreviousRecord();
    // The record nearest in time, the lower index of equals.
    bool SelectRecordNearestTime(double time);
    // Every other vector to its record nearest by the sort key of the active record.
    bool AlignOtherVectors();
    bool AlignOtherLines() { return AlignOtherVectors(); }
    // The active vector step further, clamped; its cell becomes "ActiveCell".
    bool MoveActiveCell(int step) { return StepActiveLine(step); }

protected:
    // The waterfall of one vector thinned to about limit records.
    bool ThinWaterfall(CTimeRecVector* vector, int64_t count, int limit);
    // The thinned list's entry step places from the active record.
    bool SelectInThinnedList(int step);

    // Set by the worker as it builds the shown list, read by the GUI thread's captions.
    std::atomic<int> m_Decimated = 0;
    ICCursor* m_pCursor;
    std::unique_ptr<INTrendProvider> m_pTrend;
    std::function<INTrendProvider*(CBuffer_Time*)> m_TrendFactory;
    std::mutex m_UnitLock;
    k220::PhysicalUnit m_TimeUnit{};
    k220::PhysicalUnit m_TrendUnit{};
    TimeRecordProviderFactories m_Factories;
};
