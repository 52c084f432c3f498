#pragma once

#include "core/k220/DensityHistogram.h"
#include "model/cells/DataCell.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

class CsvWriter;
class IActionProgressObj;

// Packed spectra store 3 bytes a line instead of 2 while this is on; nothing turns it on yet.
extern std::atomic<bool> g_bPackedLinesThreeBytes;

// How reports, exports and cloud descriptions read a cell's stored values.
class IReportStaticDataIf {
public:
    virtual ~IReportStaticDataIf() = default;
    // The values to show; the further arguments of the callers are not used.
    virtual bool GetReportValues(std::vector<MeasValue>& values) = 0;
    // The unit the values are in, where the cell fixes one.
    virtual bool GetReportUnit(k220::PhysicalUnit& unit) = 0;
    bool GetStaticValues(std::vector<MeasValue>& values, int32_t filter) {
        (void)filter;
        return GetReportValues(values);
    }
};

// Scalar readings over time, one MeasValue a reading.
class CDataCellStatic : public CDataCell, public IReportStaticDataIf {
public:
    using CDataCell::CDataCell;

    bool IsStatic() const override { return true; }
    // Every static kind writes its values into one CSV file.
    bool CanExportCsv() const override { return true; }
    bool CanMergeData() const override { return true; }
    bool IsDataIndexCurrent() const override { return true; }
    // --- Copying cell properties (CellCommandOps.cpp) ---
    // The source's limit packs, only where they differ from this cell's; true when changed.
    bool CopyLimitsFrom(CDataCellStatic* source);
    // The source's reference values: 1 when written, -1 when the write failed,
    // kRefSourceNotRead when they could not be read, 0 when the source has none to give,
    // kRefUnitNotConverted when its unit does not convert into this cell's.
    int CopyReferenceFrom(CDataCellStatic* source);
    // --- End of copying cell properties ---
    // Static values need no index: the path goes to the progress object, and true.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to) override;

    // Every stored value of a stored cell.
    bool GetReportValues(std::vector<MeasValue>& values) override;
    bool GetReportUnit(k220::PhysicalUnit& unit) override {
        (void)unit;
        return false;
    }

    bool GetLimitThresholds(LimitThresholdSet& out) const override { return BuildOwnLimitThresholds(out); }

    // --- Stored data as a whole (CellStoredData.cpp) ---
    bool HasDataInRange(const FILETIME& from, const FILETIME& to) override;
    bool HasDataInRangeEx(const FILETIME& from, const FILETIME& to) override;
    bool HasDataInRangeMs(double from, double to, bool refresh) override;
    // --- End of stored data as a whole ---

    // --- CSV export (model/cells/csv/CsvStaticExport.cpp) ---
    // The selected values into the cell's one file in the folder, written by WriteCsvValues.
    int ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                  float progressFrom, float progressTo, uint32_t& count) override;
    // The whole file content in the leaf's format: a comment line, a column line and one row per
    // index, each item followed by the separator. 0 when the file, the indices or the progress
    // is missing; 1 when written or cancelled (and when a write failed: see the file). The base
    // has no format and answers 0.
    virtual int WriteCsvValues(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                               IActionProgressObj* progress, float progressStart, float progressEnd,
                               float progressStep, const std::vector<MeasValue>& values);
    // Amplitude (with the detection of an APS cell), phase and speed.
    int WriteCsvAmplitudePhase(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                               IActionProgressObj* progress, float progressStart, float progressEnd,
                               float progressStep, const std::vector<MeasValue>& values);
    int WriteCsvValueAndSpeed(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                              IActionProgressObj* progress, float progressStart, float progressEnd,
                              float progressStep, const std::vector<MeasValue>& values);
    int WriteCsvSingleValue(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                            IActionProgressObj* progress, float progressStart, float progressEnd,
                            float progressStep, const std::vector<MeasValue>& values);
    int WriteStaticCsvLines(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,
                            IActionProgressObj* progress, float progressStart, float progressEnd,
                            float progressStep, const std::vector<MeasValue>& values) {
        return WriteCsvValues(file, separator, indices, progress, progressStart, progressEnd, progressStep,
                              values);
    }
    // --- End of CSV export ---

    virtual bool ConvertLegacyStaticValues() { return false; }
    // The value types whose moved values are evaluated again (CellCopyMove.cpp).
    virtual bool HasValueAlarms() const;

    // --- Static values and legacy values (CellStatics.cpp, LegacyData.cpp) ---
    // The array replaces the stored values as a whole; the database first cleans it in place.
    bool StoreStaticValues(std::vector<MeasValue>& values, I_InfoWnd* progress, double from, double to);
    // Appends one value per whole 64-byte legacy record; non-zero on success. The classes
    // without a legacy form answer 0.
    // The value kind follows the data type.
    virtual int ConvertLegacyStaticValues(const uint8_t* block, int64_t size, std::vector<MeasValue>& out);
    int ConvertOldValueRecords(const uint8_t* block, int64_t size, std::vector<MeasValue>& out) {
        return ConvertLegacyStaticValues(block, size, out);
    }
    // --- End of static values and legacy values ---

    // --- Advisor and cloud descriptions (CellAdvisorJson.cpp, CellCloudJson.cpp) ---
    // The newest 20 values, oldest first.
    bool GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection) override;
    // Adds "measureKind" "static".
    bool GetMeasurementJson(Json::Value& out) override;
    // The "items" of a single-valued cell's first pack, over the database's severity list.
    bool GetLimitsJson(Json::Value& out) override;
    // --- End of advisor and cloud descriptions ---

    // --- Merging and filling gaps (CellMerge.cpp, CellGapFill.cpp) ---
    // The values the target lacks, one a millisecond: the stored rule of value lists holds, so
    // the count may be negative when stored values fall outside the years it keeps.
    bool MergeDataFrom(CDataCell* target, bool countOnly, int& count) override;
    // Overall-value and DC cells (types 1 and 4): values drawn around the stored ones with a
    // fixed seed, so that a repeated call gives the same values. False for the other types.
    bool FillDataGaps(double intervalMs, double tolerance, int reserved) override;
    // --- End of merging and filling gaps ---

    // --- Copying, moving and deleting values (CellCopyMove.cpp, CellDelete.cpp) ---
    int CopyDataTo(CDataCell* target, const CopyDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int MoveDataTo(CDataCell* target, const MoveDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int DeleteAllData() override;
    int DeleteDataInRange(double from, double to) override;
    int DecimateData(uint32_t n) override;
    // Deletes (or with countOnly only counts) the values in [from, to] whose main value lies in
    // [minimum, maximum], the bounds given in `unit`. Throws OrvexException code 1 when the unit
    // does not convert into the cell's, code 2 when a bound does not convert.
    virtual int DeleteStaticValuesInBounds(double from, double to, double minimum, double maximum,
                                           const k220::PhysicalUnit& unit, int64_t& count, bool countOnly);
    bool DeleteValuesInRange(double from, double to, double minimum, double maximum,
                             const k220::PhysicalUnit& unit, int64_t& count, bool countOnly) {
        return DeleteStaticValuesInBounds(from, to, minimum, maximum, unit, count, countOnly) != 0;
    }
    // --- End of copying, moving and deleting values ---

    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationAlarms.cpp) ---
    bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to) override;
    // Values whose severity is not 0 get 0; the list is written only when one changed.
    bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to) override;
    // The cell's severity from its values; true except for a read that gave no answer to choice
    // 1 without a database.
    bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) override;
    // The values' states by the first limit pack, then the cell's own.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---
};

// The static cells that describe themselves to the cloud.
class CDataCellCloudStatic : public CDataCellStatic {
public:
    using CDataCellStatic::CDataCellStatic;

    // --- Cloud readings (CellCloudJson.cpp) ---
    // The readings of the six cloud types, thinned by the saving interval once the cell holds
    // the kept count; false for the other leaves.
    bool GetValuesJson(int32_t maxCount, Json::Value& out) override;
    // --- End of cloud readings ---
};

// Records with sample arrays, with an index of the stored records read on demand.
class CDataCellDynamic : public CDataCell {
public:
    using CDataCell::CDataCell;

    bool IsDynamic() const override { return true; }
    CDataCellDynamic* AsDynamic() override { return this; }
    bool CanMergeData() const override { return true; }
    bool IsDataIndexCurrent() const override;
    // True at once when current; otherwise reads the cell's record headers.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to) override;
    void ResetDataCache(int mask) override;

    // Under the record lock only.
    const std::map<int32_t, DynRecordIndexEntry>& GetRecordIndex() const { return m_RecordIndex; }
    bool IsDataIndexLoaded() const { return m_bIndexLoaded; }
    // Inserts or replaces the entry while the index is loaded; false when it is not.
    bool AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr);
    // Loads the index when needed; true when a record lies within 10 ms of the time (ticks).
    bool HasRecordAtTime(uint64_t fileTime);
    std::recursive_mutex& GetRecordLock() { return m_RecordLock; }

    virtual bool CanEvaluateRecord() const { return false; }
    // The most severe level of one stored record; non-zero when one was found.
    virtual bool EvaluateRecord(int32_t recordId, SeverityRec& level) {
        (void)recordId;
        (void)level;
        return false;
    }
    // Appends the record as text for the AI assistant; false, the text unchanged, for a cell
    // that cannot describe its records and for a record that cannot be read.
    virtual bool GetAiPromptText(uint32_t recordId, QString& text) {
        (void)recordId;
        (void)text;
        return false;
    }
    // --- CSV export (model/cells/csv) ---
    // The records in the range, one file each, in the cell's sub-folder of the folder.
    int ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                  float progressFrom, float progressTo, uint32_t& count) override;
    // One record's file in the folder; the kinds without a writer answer 0.
    virtual int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress,
                              float progressFrom, float progressTo) {
        (void)folder;
        (void)recordId;
        (void)progress;
        (void)progressFrom;
        (void)progressTo;
        return 0;
    }
    // --- End of CSV export ---
    // Copies one record into a dynamic cell of the same data type with its amplitudes times the
    // unit factor between the cells (spectrum and time-waveform cells; the others answer 0);
    // clearSeverity stores it as not yet evaluated (CellCopyMove.cpp).
    virtual int CopyRecordConverted(CDataCell* target, int32_t recordId, bool clearSeverity = false);

    // --- Record storage (CellRecords.cpp, CellStoredData.cpp) ---
    // The index size while current, else the database's count.
    bool GetDataCount(uint64_t& count) override;
    // A copy of the index in id order, loading it when it is not current; an empty index
    // gives no array, count 0 and true.
    bool GetRecordIndex(std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& count, I_InfoWnd* progress,
                        double from, double to);
    // The same copy by record time, ascending.
    bool GetRecordIndexByTime(std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& count);
    // The smallest id whose time lies in [from, to] (program time).
    bool FindRecordInTimeRange(double from, double to, int32_t& id);
    bool ReadDynRecordHeader(int32_t id, DynRecordHeader& hdr);
    bool FindRecordHeader(int32_t id, DynRecordHeader& hdr) { return ReadDynRecordHeader(id, hdr); }
    // The cached header of the record; false when the id is not in the index.
    bool ReadRecordInfo(int32_t id, DynRecordHeader& hdr) { return ReadDynRecordHeader(id, hdr); }
    bool CopyRecordIndex(std::vector<DynRecordIndexEntry>& entries);
    // Writes the updatable columns, then the cached header while the index is current.
    bool WriteRecordHeader(int32_t id, const DynRecordHeader& hdr);
    // flags: the six record flags.
    bool UpdateDynRecordInfo(int32_t id, double speed, float dcA, float dcB, int32_t instrument,
                             const uint8_t flags[6]);
    bool SetDynRecordSpeed(int32_t id, double speed);
    bool SetDynRecordRedval(int32_t id, double value);
    // True without a write when the severity is already stored.
    bool SetDynRecordMaxSeverity(int32_t id, int32_t severity);
    bool SetRecordSeverity(int32_t id, int32_t severity) { return SetDynRecordMaxSeverity(id, severity); }
    bool SetDynRecordTimeMs(int32_t id, double ms);
    bool SetDynRecordTime(int32_t id, uint64_t fileTime);
    bool SetDynRecordSeverities(const std::vector<DynSeverityPair>& pairs);
    bool SetRecordSeverities(const std::vector<DynSeverityPair>& pairs) {
        return SetDynRecordSeverities(pairs);
    }
    void ClearCachedSeverities();

    // Stores: id 0 or below stores a new record and receives its id.
    bool StoreDynRecord(int32_t& id, DynRecordHeader& hdr, const DynSample* samples);
    bool StoreDynRecordValues(int32_t& id, uint64_t time, int32_t count, double step, double speed,
                              int32_t window, int32_t averages, const DynSample* samples, float zoom,
                              int32_t instrument, uint8_t flag6);
    bool StoreSpecPhaseRecord(int32_t& id, DynRecordHeader& hdr, const PhaseSample* samples);
    bool StoreSpecPhaseRecordValues(int32_t& id, uint64_t time, int32_t count, double step, double speed,
                                    int32_t window, int32_t averages, const PhaseSample* samples, float zoom,
                                    int32_t instrument, uint8_t flag6, uint8_t flag1);
    bool StoreSpecTripleRecord(int32_t& id, DynRecordHeader& hdr, const SpecTripleSample* samples);
    bool StoreSpecTripleRecordValues(int32_t& id, uint64_t time, int32_t count, double step, double speed,
                                     int32_t window, int32_t averages, const SpecTripleSample* samples,
                                     float zoom, int32_t instrument, uint8_t flag6, uint8_t flag1);
    // The phase is dropped; averages 0.
    bool StoreDynRecordFromPhase(int32_t& id, uint64_t time, int32_t count, double step, double speed,
                                 int32_t window, const PhaseSample* samples, float zoom, int32_t instrument,
                                 uint8_t flag6);
    bool StoreOrbitRecord(int32_t id, DynRecordHeader& hdr, const OrbitSample* samples);
    bool StoreOrbitRecordValues(int32_t id, uint64_t time, int32_t count, double step, double speed,
                                int32_t averages, const OrbitSample* samples, float channel1, float channel2,
                                float dcA, float dcB, int32_t instrument, uint8_t flag6, uint8_t flag1);
    bool StoreFOrbitRecord(int32_t& id, DynRecordHeader& hdr, const uint8_t* items);
    bool StoreFOrbitRecordValues(int32_t& id, uint64_t time, int32_t count, double speed, int32_t averages,
                                 const uint8_t* items, int32_t instrument, uint8_t flag6, uint8_t flag1);
    bool StoreOrderRecord(int32_t& id, DynRecordHeader& hdr, const OrderLineSample* items);
    bool StoreOrderRecordValues(int32_t& id, uint64_t time, int32_t count, double speed, int32_t averages,
                                const OrderLineSample* items, int32_t instrument, int32_t maxSeverityId,
                                uint8_t flag6, uint8_t flag1);
    bool StoreOctaveRecord(int32_t& id, DynRecordHeader& hdr, const uint8_t* items, double a, double b,
                           int32_t c);
    bool StoreUltrasoundRecordValues(int32_t id, uint64_t time, int32_t maxSeverityId, double value1,
                                     double value2, int32_t count, const float* samples, double step,
                                     int32_t instrument, uint8_t flag6, uint8_t flag1);
    bool StoreDelvanRecord(int32_t& id, DynRecordHeader& hdr, const DelvanResults& results);

    // Loads; the header handed out has the sample type of the form returned.
    bool LoadDynRecord(int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples);
    bool LoadSpecPhaseRecord(int32_t id, DynRecordHeader& hdr, std::vector<PhaseSample>& samples);
    bool LoadSpecTripleRecord(int32_t id, DynRecordHeader& hdr, std::vector<SpecTripleSample>& samples);
    bool LoadOrbitRecord(int32_t id, DynRecordHeader& hdr, std::vector<OrbitSample>& samples);
    bool LoadOctaveRecord(int32_t id, DynRecordHeader& hdr, double& a, double& b, int32_t& c,
                          std::vector<uint8_t>& items);
    // An empty blob is accepted (hasData false).
    bool LoadDelvanRecord(int32_t id, DynRecordHeader& hdr, DelvanResults& results, bool& hasData);
    // Plain records of sample type 0 only.
    bool LoadDynRecordBlob(int32_t id, DynRecordHeader& hdr, std::vector<uint8_t>& blob);

    bool HasDataInRange(const FILETIME& from, const FILETIME& to) override;
    bool HasDataInRangeEx(const FILETIME& from, const FILETIME& to) override;
    bool HasDataInRangeMs(double from, double to, bool refresh) override;
    bool GetLastRecordId(int& id) override { return GetLastDynRecordId(id); }
    // --- End of record storage ---

    // --- Merging (CellMerge.cpp) ---
    // Records the target has no record within 50 ms of, with their graph labels.
    bool MergeDataFrom(CDataCell* target, bool countOnly, int& count) override;
    // --- End of merging ---

    // --- Record operations (CellRecordOps.cpp) ---
    bool DeleteRecords(const std::vector<int32_t>& ids) { return DeleteRecordsById(ids); }
    // --- End of record operations ---

    // --- Copying, moving and deleting records (CellCopyMove.cpp, CellDelete.cpp) ---
    int CopyDataTo(CDataCell* target, const CopyDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int MoveDataTo(CDataCell* target, const MoveDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int DeleteAllData() override;
    int DeleteDataInRange(double from, double to) override;
    int DecimateData(uint32_t n) override;
    // Deletes the records from the database (which refreshes the has-data flag and saves the
    // row); on success the ids leave the loaded index.
    bool DeleteRecordsById(const std::vector<int32_t>& ids);
    // --- End of copying, moving and deleting records ---

    // --- Record states of the alarm evaluation (EvalAlarmsSpectrum.cpp) ---
    bool SetRecordMaxSeverity(int32_t id, int32_t severity) { return SetDynRecordMaxSeverity(id, severity); }
    bool WriteRecordsMaxSeverity(const std::vector<DynSeverityPair>& pairs) {
        return SetDynRecordSeverities(pairs);
    }
    // --- End of record states of the alarm evaluation ---

    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationRecords.cpp) ---
    // Records: the speed goes into each chosen record's header; cells that evaluate single
    // records store a level that differs from the stored one.
    bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to) override;
    // The level of the value stored with the record; non-zero when found.
    int FindRecordValueSeverity(const LimitThresholdSet& set, int32_t recordId, SeverityRec& out);
    // --- End of evaluation of stored data ---

protected:
    // --- Evaluation of stored data (CellEvaluation.cpp) ---
    // The records' severities cleared in the file and the index.
    bool ResetRecordSeverities(I_InfoWnd* progress, double from, double to);
    // The cell's severity by the records rule; false in every case.
    bool EvaluateRecordSeverities();
    // --- End of evaluation of stored data ---

    std::map<int32_t, DynRecordIndexEntry> m_RecordIndex;
    bool m_bIndexLoaded = false;
    std::recursive_mutex m_RecordLock;
};

class CDataCellSpecType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsSpecType() const override { return true; }
    // --- Copying cell properties (CellCommandOps.cpp) ---
    // The source's bands and limit packs, only where the packs differ; true when changed.
    bool CopyLimitsFrom(CDataCellSpecType* source);
    // The source's reference spectrum: 1 when written, -1 when the write failed,
    // kRefSourceNotRead when it could not be read, 0 when the source has none to give,
    // kRefUnitNotConverted when its unit does not convert into this cell's.
    int CopyReferenceFrom(CDataCellSpecType* source);
    // --- End of copying cell properties ---
    // The record's amplitudes (and phases) by its sample type (CsvSpectrumExport.cpp).
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    // --- Display units (CellDisplay.cpp) ---
    // ViewDetectTp within 1 to 9, else the setting of the display unit's quantity, else 1.
    virtual int32_t GetDisplayDetectType() const;
    bool CanExportCsv() const override { return true; }
    bool CanEvaluateRecord() const override { return true; }
    // Lines of 2 bytes packed (3 while the program-wide switch is on) or 5 plain, less the share
    // the storage saves, plus one row of the dynamic data table.
    bool EstimateRecordSize(int64_t& bytes, bool packed) override;

    // --- Advisor and cloud descriptions (CellAdvisorJson.cpp) ---
    // The selected record, else the last one, else the base form.
    bool GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection) override;
    // --- End of advisor and cloud descriptions ---

    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationAlarms.cpp) ---
    bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to) override;
    bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) override;
    // The pending records against the packs of their bands, then the cell's severity from all
    // of its records.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    // The record's level by the band limits, as the evaluation of all records gives it: -1 when
    // no band gives one. False when no band is in force or the record cannot be read.
    bool EvaluateRecord(int32_t recordId, SeverityRec& level) override;
    // --- End of evaluation of stored data ---

    // --- Assistant prompt texts (CellPrompts.cpp) ---
    // Plain amplitude spectra only: frequencies in the frequency unit, amplitudes in the
    // display unit and their stored detection.
    bool GetAiPromptText(uint32_t recordId, QString& text) override;

    // --- Filling gaps (CellGapFill.cpp) ---
    // Copies of randomly chosen records whose positive amplitudes vary by up to 70 %.
    bool FillDataGaps(double intervalMs, double tolerance, int reserved) override;
    // --- End of filling gaps ---

    // --- CSV import (csv/CsvImport.cpp) ---
    // A new phase spectrum from lines of frequency, amplitude and phase after a first line
    // that is skipped; true when it was stored.
    bool ImportCsv(const QString& path) override;
};

class CDataCellTimeType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsTimeType() const override { return true; }
    // The record's samples over time (CsvSpectrumExport.cpp).
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    bool CanExportCsv() const override { return true; }
    // The samples of one record (2 bytes packed, 5 plain), as for spectra.
    bool EstimateRecordSize(int64_t& bytes, bool packed) override;
    // The samples a record of the cell's settings holds: the sample rate for 2.56 times the
    // upper frequency and the duration, each a power of two; -1 without an upper frequency or
    // a positive duration.
    virtual int64_t EstimateSampleCount();
    int64_t GetSampleCount() { return EstimateSampleCount(); }
    // --- Assistant prompt texts (CellPrompts.cpp) ---
    // Any stored form: times as stored, amplitudes in the display unit and the default
    // detection of its quantity.
    bool GetAiPromptText(uint32_t recordId, QString& text) override;

    // --- Time records and filling gaps (CellRecordOps.cpp, CellGapFill.cpp) ---
    // The database's time record read. A Vornic cell reads a two-channel record (any sample
    // type but 1) as one series interleaving both channels, beginning with the channel that is
    // larger in the first sample (y on a tie).
    virtual bool ReadTimeRecord(int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples);
    // A header from the values (zoom through DoubleToFloatSafe, every other field 0) written by
    // WriteTimeRecord; the argument before the flag is not used.
    virtual bool StoreTimeRecordValues(int32_t& id, uint64_t time, int32_t count, double step, double speed,
                                       int32_t averages, const DynSample* samples, float dcA,
                                       int32_t instrument, double zoom, int32_t ignored, uint8_t flag1);
    // The database's time record store; a Vornic cell's records get the sample type 1.
    virtual bool WriteTimeRecord(int32_t& id, DynRecordHeader& hdr, const DynSample* samples);
    // Copies of randomly chosen records whose samples become noise of up to 1.7 times their size.
    bool FillDataGaps(double intervalMs, double tolerance, int reserved) override;
    // --- End of time records and filling gaps ---

    // --- CSV import (csv/CsvImport.cpp) ---
    // A new record from lines of time (s) and value after a first line that is skipped; true
    // when it was stored.
    bool ImportCsv(const QString& path) override;
    // One record from a file of the time export's form (or its data lines alone), stored under
    // the id given (0 or -1 for a new one), which receives the stored id. Refusals and a failed
    // store give their message to the progress object; true when the record was stored.
    virtual bool ImportCsvRecords(const QString& path, int32_t& recordId, IActionProgressObj* progress,
                                  double from, double to);
    // New records of n samples each, cut from a file of lines of time (s) and value, timed from
    // the start (program time) on; a last incomplete record is dropped. True at the end of the
    // file, false for n of 2 or less, a line of one field and a failed store.
    virtual bool ParseCsvColumns(const QString& path, double startMs, int32_t samplesPerRecord,
                                 IActionProgressObj* progress, double from, double to);
};

class CDataCellOrderType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsOrderType() const override { return true; }
    // --- CSV export (csv/CsvOrderExport.cpp) ---
    // One row per order line: order, amplitude in the display unit, phase (empty when flagged
    // as not valid) and the record's speed.
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    // The file at the path (replaced) with one row per record holding a line of exactly that
    // order, the last such line of each. 1 also for an empty index (no file written); 0 for an
    // index that cannot be read, a file that cannot be written and at a record that cannot be
    // read (the rows before it stay).
    virtual int ExportOrderTrendCsv(QString path, float order);
    int ExportOrderCsv(QString path, float order) { return ExportOrderTrendCsv(std::move(path), order); }
    // --- Display units (CellDisplay.cpp) ---
    // ViewDetectTp when set, else the setting of the display unit's quantity, else 1.
    virtual int32_t GetDisplayDetectType() const;
    bool CanExportCsv() const override { return true; }
    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationRecords.cpp) ---
    bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to) override;
    // By the records rule, over all records, so that an evaluation without clearing keeps the
    // severities stored earlier.
    bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) override;
    // Only records never evaluated are read, 50 at a time.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---

    // --- Order trend (CellRecordOps.cpp) ---
    // One value (type 2: amplitude converted from the cell's unit and r.m.s. into the unit and
    // detection type, the phase, the record's speed and time) per record whose items hold the
    // order exactly, the last such item of each; false when a record cannot be read or a
    // value converted.
    virtual bool CollectOrderTrend(double order, std::vector<MeasValue>& values,
                                   const k220::PhysicalUnit& unit, int32_t detection);
    // --- End of order trend ---
};

class CDataCellDensity : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsDensityBranch() const override { return true; }
    bool IsRouteMeasurable() const override { return false; }
    bool IsDensityCell() const override { return true; }
    bool IsNotAccumulating() const override { return false; }

    // --- Density records (CellRecordOps.cpp) ---
    virtual bool ReadDensityRecord(int32_t id, DynRecordHeader& hdr, k220::DensityHistogram& density);
    // A header of the time, the instrument and the flag (redval -1, no speed) whose Min1 and Max1
    // are the outer bin edges and Max2 the largest count, then the database's density store.
    virtual bool WriteDensityRecord(int32_t& id, uint64_t time, int32_t instrument,
                                    const k220::DensityHistogram& density, uint8_t flag1);
    // Only the wideband density cell joins records.
    virtual bool JoinRecordsByCount(int32_t n) {
        (void)n;
        return false;
    }
    // --- End of density records ---
};

// Cells whose data are binary items.
class CDataCellBinType : public CDataCell {
public:
    using CDataCell::CDataCell;
    bool IsBinType() const override { return true; }
    bool HasDataInRange(const FILETIME& from, const FILETIME& to) override {
        (void)from;
        (void)to;
        return false;
    }

    // --- Copying and deleting binary items (CellCopyMove.cpp, CellDelete.cpp) ---
    int CopyDataTo(CDataCell* target, const CopyDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    // Not offered: images and the base answer 0, balancing, file and text cells 1, nothing moved.
    int MoveDataTo(CDataCell* target, const MoveDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int DeleteAllData() override;
    int DeleteDataInRange(double from, double to) override;
    int DecimateData(uint32_t n) override;
    // --- End of copying and deleting binary items ---

    // --- Evaluation of stored data (CellEvaluation.cpp) ---
    bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---
};

class CDataCellImgType : public CDataCellBinType {
public:
    using CDataCellBinType::CDataCellBinType;
};
