#pragma once

#include "model/cells/DataCellBranches.h"

#include <new>

// The 50 leaf classes of the cell family, one per type code 1 to 50 (stored in every database).

// A new empty cell of the class; null when memory runs out.
template <class Cell> CDataCell* NewEmptyCell(I_Db* db, I_TreeItem* parent) {
    try {
        return new Cell(db, parent);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// What every leaf has: its code, a new cell with the type's default record, a cell from a row
// with the row's record, and CloneEmpty.
#define ORVEX_DATA_CELL_LEAF(Class, Base, Code)                                                              \
public:                                                                                                      \
    static constexpr int32_t kDataType = Code;                                                               \
    Class(I_Db* db, I_TreeItem* parent) : Base(db, parent) {                                                 \
        TakeParamRecord(Code, GetDefaultMeasParamBlock(Code));                                               \
    }                                                                                                        \
    Class(I_Db* db, const CellRec& row) : Base(db, row) {                                                    \
        TakeParamRecord(Code, row.MeasConditions);                                                           \
    }                                                                                                        \
    int32_t GetDataType() const override {                                                                   \
        return Code;                                                                                         \
    }                                                                                                        \
    CDataCell* CloneEmpty(I_Db* db, I_TreeItem* parent) const override {                                     \
        return NewEmptyCell<Class>(db, parent);                                                              \
    }

// The CSV file content of a static leaf: its own writer, or one of the shared formats.
#define ORVEX_CSV_VALUES_OWN                                                                                 \
    int WriteCsvValues(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,       \
                       IActionProgressObj* progress, float progressStart, float progressEnd,                 \
                       float progressStep, const std::vector<MeasValue>& values) override;
#define ORVEX_CSV_VALUES_AS(Format)                                                                          \
    int WriteCsvValues(CsvWriter* file, const QString& separator, const std::vector<int32_t>* indices,       \
                       IActionProgressObj* progress, float progressStart, float progressEnd,                 \
                       float progressStep, const std::vector<MeasValue>& values) override {                  \
        return Format(file, separator, indices, progress, progressStart, progressEnd, progressStep, values); \
    }

class CDataCellWideband : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellWideband, CDataCellCloudStatic, 1)
    ORVEX_CSV_VALUES_AS(WriteCsvValueAndSpeed)
    // Crest factor and kurtosis have no unit to convert.
    bool HasConvertibleUnit() const override {
        return CDataCell::HasConvertibleUnit() && GetDetectType() != 4 && GetDetectType() != 5;
    }
    bool IsSingleValue() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellEnvWideband : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellEnvWideband, CDataCellCloudStatic, 2)
    ORVEX_CSV_VALUES_AS(WriteCsvValueAndSpeed)
    bool IsSingleValue() const override { return true; }
    bool IsEnvelope() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellManual : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellManual, CDataCellStatic, 3)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
};

class CDataCellDC : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellDC, CDataCellCloudStatic, 4)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
    bool IsDC() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellSMAX : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellSMAX, CDataCellStatic, 5)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
    bool IsSMAX() const override { return true; }
};

class CDataCellSpeed : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellSpeed, CDataCellCloudStatic, 6)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
    bool IsSpeed() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellSpec, CDataCellSpecType, 7)
};

class CDataCellEnvSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellEnvSpec, CDataCellSpecType, 8)
    bool IsEnvelope() const override { return true; }
};

class CDataCellTime : public CDataCellTimeType {
    ORVEX_DATA_CELL_LEAF(CDataCellTime, CDataCellTimeType, 9)
};

class CDataCellEnvTime : public CDataCellTimeType {
    ORVEX_DATA_CELL_LEAF(CDataCellEnvTime, CDataCellTimeType, 10)
    bool IsEnvelope() const override { return true; }
};

class CDataCellSpeedProc : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellSpeedProc, CDataCellStatic, 11)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
};

class CDataCellOrbit : public CDataCellDynamic {
    ORVEX_DATA_CELL_LEAF(CDataCellOrbit, CDataCellDynamic, 12)
    // --- CSV export (csv/CsvOrbitExport.cpp) ---
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    bool CanExportCsv() const override { return true; }
    bool IsOrbit() const override { return true; }
    // --- Position (CellPosition.cpp) ---
    // The mounting angles of the sensors of both channels, found on the measuring point or its
    // ancestors; false, with 0 and 90, when either is missing or unset or both are equal.
    bool GetSensorAngles(float& angle1, float& angle2) const;
    bool GetProbeAngles(float& angle1, float& angle2) const { return GetSensorAngles(angle1, angle2); }
    // --- Record operations (CellRecordOps.cpp) ---
    // Multiplies x and y of every sample of every record; a record that cannot be read is
    // skipped, one that cannot be stored takes back all of them (false). The cell row is saved
    // when it has records.
    virtual bool ScaleRecords(double factor);
    // Both coordinates of every stored sample multiplied, the row stored (CellCommandOps.cpp).
    bool MultiplyData(double coefficient) { return ScaleRecords(coefficient); }
    // --- End of record operations ---
};

class CDataCellOrder : public CDataCellOrderType {
    ORVEX_DATA_CELL_LEAF(CDataCellOrder, CDataCellOrderType, 13)
};

class CDataCellAPS : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellAPS, CDataCellCloudStatic, 14)
    ORVEX_CSV_VALUES_AS(WriteCsvAmplitudePhase)
    bool IsAPS() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellVornic : public CDataCellTimeType {
    ORVEX_DATA_CELL_LEAF(CDataCellVornic, CDataCellTimeType, 15)
    bool IsVornic() const override { return true; }
};

class CDataCellRecord : public CDataCell {
    ORVEX_DATA_CELL_LEAF(CDataCellRecord, CDataCell, 16)
    bool IsRecord() const override { return true; }
    bool SupportsOnline() const override { return false; }
    bool CanMergeData() const override { return true; }
    bool IsDataIndexCurrent() const override { return true; }
    // --- Merging (CellMerge.cpp) ---
    // Recordings the target has none within 2 ms of, through a private working folder.
    bool MergeDataFrom(CDataCell* target, bool countOnly, int& count) override;
    // --- End of merging ---

    // --- Copying, moving and deleting recordings (CellCopyMove.cpp, CellDelete.cpp) ---
    int CopyDataTo(CDataCell* target, const CopyDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int MoveDataTo(CDataCell* target, const MoveDataSelection* selection, I_InfoWnd* progress, double from,
                   double to) override;
    int DeleteAllData() override;
    int DeleteDataInRange(double from, double to) override;
    int DecimateData(uint32_t n) override;
    // --- End of copying, moving and deleting recordings ---

    // --- Evaluation of stored data (CellEvaluation.cpp) ---
    bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---
};

class CDataCellCL : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellCL, CDataCellStatic, 17)
    ORVEX_CSV_VALUES_OWN
    bool IsCenterLine() const override { return true; }
    // --- Static values (CellStatics.cpp) ---
    // The gap reference from the stored value nearest at or after t (program time) within the
    // tolerance (ms); true when set and the cell saved.
    bool SetCenterLineReferenceAt(double timeMs, double toleranceMs);
    bool SetGapRefByTime(double timeMs, double toleranceMs) {
        return SetCenterLineReferenceAt(timeMs, toleranceMs);
    }
    // --- End of static values ---
};

class CDataCellPhaseShift : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellPhaseShift, CDataCellStatic, 18)
    ORVEX_CSV_VALUES_OWN
    bool IsPhaseShift() const override { return true; }
};

class CDataCellImg : public CDataCellImgType {
    ORVEX_DATA_CELL_LEAF(CDataCellImg, CDataCellImgType, 19)
    bool IsImage() const override { return true; }
    bool SupportsOnline() const override { return false; }
};

class CDataCellBinInput : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellBinInput, CDataCellStatic, 20)
    bool IsRouteMeasurable() const override { return false; }
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
    bool IsBinaryInput() const override { return true; }
};

class CDataCellBalancing : public CDataCellBinType {
    ORVEX_DATA_CELL_LEAF(CDataCellBalancing, CDataCellBinType, 21)
    bool IsRouteMeasurable() const override { return false; }
    bool IsBalancing() const override { return true; }
    bool SupportsOnline() const override { return false; }
    bool GetBalancingFiles(std::vector<BalancingFileInfo>& files) const { return ListBalancingFiles(files); }
    bool ReadBalancingFile(int itemId, uint8_t*& data, int& size) const {
        return ReadBalancingFileData(itemId, data, size);
    }
};

class CDataCellFResp : public CDataCellDynamic {
    ORVEX_DATA_CELL_LEAF(CDataCellFResp, CDataCellDynamic, 22)
    // --- CSV export (csv/CsvFrespOctaveExport.cpp) ---
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    bool CanExportCsv() const override { return true; }
    bool IsNotAccumulating() const override { return false; }
    bool IsFreqResponse() const override { return true; }
    // One stored record: header, the 328-byte parameter block and the samples
    // (CellStoredData.cpp).
    bool ReadFRespRecord(int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& params,
                         std::vector<FRespSample>& samples);
};

class CDataCellDelvan : public CDataCellDynamic {
    ORVEX_DATA_CELL_LEAF(CDataCellDelvan, CDataCellDynamic, 23)
    // --- CSV export (csv/CsvDelvanExport.cpp) ---
    // One file in the folder itself with a row per readable selected record; line 1 counts every
    // selected record.
    int ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                  float progressFrom, float progressTo, uint32_t& count) override;
    bool CanExportCsv() const override { return true; }
    // Both level factors of another Delvan cell.
    void CopySpecificSettingsFrom(CDataCell* source, bool withData) override {
        (void)withData;
        CopyLevelFactorsFrom(source);
    }
    bool IsNotAccumulating() const override { return false; }
    bool IsDelvan() const override { return true; }
    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationAlarms.cpp) ---
    bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) override;
    // The records' states from their speed-dependent limits.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---
};

class CDataCellIRTemp : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellIRTemp, CDataCellStatic, 24)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
};

class CDataCellTxt : public CDataCellBinType {
    ORVEX_DATA_CELL_LEAF(CDataCellTxt, CDataCellBinType, 25)
    bool IsRouteMeasurable() const override { return false; }
    bool IsText() const override { return true; }
    // The note text (the first item); false when it cannot be read.
    bool GetText(QString& out) { return LoadTextItem(out); }
};

class CDataCellUltrasound : public CDataCellDynamic, public IReportStaticDataIf {
    ORVEX_DATA_CELL_LEAF(CDataCellUltrasound, CDataCellDynamic, 26)
    // One file of the level and the shock factor of each selected record (CsvSpectrumExport.cpp).
    int ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                  float progressFrom, float progressTo, uint32_t& count) override;
    bool IsUltrasound() const override { return true; }
    // One value a stored record, by record time (CellStoredData.cpp).
    bool GetReportValues(std::vector<MeasValue>& values) override;
    // Ultrasound levels are in dB.
    bool GetReportUnit(k220::PhysicalUnit& unit) override;
    // The fields of one stored record; false when it cannot be read (CellStoredData.cpp).
    bool ReadUltrasoundRecord(int recordId, uint64_t& time, int32_t& maxSeverityId, double& value1,
                              double& value2, int32_t& sampleCount, double& speed, int32_t& instrument);
    // The ultrasound evaluation reads the thresholds as the static cells do.
    bool GetLimitThresholds(LimitThresholdSet& out) const override { return BuildOwnLimitThresholds(out); }
    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationRecords.cpp) ---
    bool CanEvaluateRecord() const override { return true; }
    bool ResetStoredSeverities(I_InfoWnd* progress, double from, double to) override;
    // The cell's severity follows "AlarmEvalType": the most severe record since the confirmation
    // or the last record.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    bool EvaluateRecord(int32_t recordId, SeverityRec& level) override;
    // --- End of evaluation of stored data ---
};

class CDataCellFO : public CDataCellDynamic {
    ORVEX_DATA_CELL_LEAF(CDataCellFO, CDataCellDynamic, 27)
    // --- CSV export (csv/CsvOrbitExport.cpp) ---
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    bool CanExportCsv() const override { return true; }
    bool IsFilteredOrbit() const override { return true; }
};

class CDataCellEccentricity_DA : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellEccentricity_DA, CDataCellStatic, 28)
    bool IsRouteMeasurable() const override { return false; }
    ORVEX_CSV_VALUES_OWN
    bool IsEccentricity() const override { return true; }
};

class CDataCellOrderSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellOrderSpec, CDataCellSpecType, 29)
};

class CDataCellOctaveSpec : public CDataCellDynamic {
    ORVEX_DATA_CELL_LEAF(CDataCellOctaveSpec, CDataCellDynamic, 30)
    // --- CSV export (csv/CsvFrespOctaveExport.cpp) ---
    int ExportCsvFile(QString folder, uint32_t recordId, IActionProgressObj* progress, float progressFrom,
                      float progressTo) override;
    bool CanExportCsv() const override { return true; }
    void GetOctaveBandList(std::vector<int32_t>& bands) const override { bands = {1, 2}; }
    bool IsOctaveSpec() const override { return true; }
    // --- Evaluation of stored data (CellEvaluation.cpp, CellEvaluationRecords.cpp) ---
    bool EvaluateStoredData(I_InfoWnd* progress, double from, double to) override;
    // Every record against the zones of the one threshold pack; without zones nothing happens
    // and the row is not saved.
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override;
    // --- End of evaluation of stored data ---

    // --- Online settings (CellOnline.cpp) ---
    // The octave spectrum saves its online readings through a quantifier, by default TOT.
    bool HasQuantifier() const override { return true; }
    int32_t GetDefaultQuantifierType() const override { return 1; }
};

class CDataCellIRImg : public CDataCellBinType {
    ORVEX_DATA_CELL_LEAF(CDataCellIRImg, CDataCellBinType, 31)
    bool IsThermalImage() const override { return true; }
    bool SupportsOnline() const override { return false; }
};

class CDataCellFile : public CDataCellBinType {
    ORVEX_DATA_CELL_LEAF(CDataCellFile, CDataCellBinType, 32)
    bool IsRouteMeasurable() const override { return false; }
    bool SupportsOnline() const override { return false; }
    // Writes the item's data into the file at the path; false on failure.
    bool ExportFileItem(int32_t itemId, const QString& path) { return SaveItemDataToFile(itemId, path); }
    // The file (at most 100000000 bytes) as a new item named and stamped by the item.
    bool StoreFile(FileItemInfo& item, const QString& path) { return AddFileItem(item, path); }
};

class CDataCellSoundLevel : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellSoundLevel, CDataCellStatic, 33)
    ORVEX_CSV_VALUES_AS(WriteCsvSingleValue)
    bool IsSingleValue() const override { return true; }
};

class CDataCellSMAX_Complex : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellSMAX_Complex, CDataCellStatic, 34)
    ORVEX_CSV_VALUES_AS(WriteCsvAmplitudePhase)
    bool IsSingleValue() const override { return true; }
    bool IsSMAXComplex() const override { return true; }
};

class CDataCellDensity_WB : public CDataCellDensity {
    ORVEX_DATA_CELL_LEAF(CDataCellDensity_WB, CDataCellDensity, 35)
    bool IsDensity() const override { return true; }
    // --- Record operations (CellRecordOps.cpp) ---
    // Joins the records in groups of n by index order into one record each at the time of the
    // group's first: the bin counts and zero counts are added. A group whose sum cannot be
    // stored, or whose records cannot be deleted, stays as it was; false then.
    bool JoinRecordsByCount(int32_t n) override;
    // --- End of record operations ---
};

class CDataCellMinMax_Spec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellMinMax_Spec, CDataCellSpecType, 36)
};

class CDataCellMinMax_EnvSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellMinMax_EnvSpec, CDataCellSpecType, 37)
    bool IsEnvelope() const override { return true; }
};

class CDataCellMinMax_OrderSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellMinMax_OrderSpec, CDataCellSpecType, 38)
};

class CDataCellMinMax_Order : public CDataCellOrderType {
    ORVEX_DATA_CELL_LEAF(CDataCellMinMax_Order, CDataCellOrderType, 39)
};

class CDataCellDensity_EnvWB : public CDataCellDensity {
    ORVEX_DATA_CELL_LEAF(CDataCellDensity_EnvWB, CDataCellDensity, 40)
    bool IsEnvelope() const override { return true; }
    bool IsDensity() const override { return true; }
};

class CDataCellDensity_Speed : public CDataCellDensity {
    ORVEX_DATA_CELL_LEAF(CDataCellDensity_Speed, CDataCellDensity, 41)
    bool IsSpeed() const override { return true; }
    bool IsDensity() const override { return true; }
};

class CDataCellDensity_SMAX : public CDataCellDensity {
    ORVEX_DATA_CELL_LEAF(CDataCellDensity_SMAX, CDataCellDensity, 42)
    bool IsDensity() const override { return true; }
};

class CDataCellDensity_DC : public CDataCellDensity {
    ORVEX_DATA_CELL_LEAF(CDataCellDensity_DC, CDataCellDensity, 43)
    bool IsDensity() const override { return true; }
};

class CDataCellEnvVornicTime : public CDataCellTimeType {
    ORVEX_DATA_CELL_LEAF(CDataCellEnvVornicTime, CDataCellTimeType, 44)
};

class CDataCellEnvVornicSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellEnvVornicSpec, CDataCellSpecType, 45)
};

class CDataCellEccentricity_Ostrel : public CDataCellStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellEccentricity_Ostrel, CDataCellStatic, 46)
    bool IsRouteMeasurable() const override { return false; }
    ORVEX_CSV_VALUES_OWN
    bool IsSingleValue() const override { return true; }
};

class CDataCellCepstrum : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellCepstrum, CDataCellSpecType, 47)
    bool SupportsOnline() const override { return false; }
};

class CDataCellVFDBearing : public CDataCellCloudStatic {
    ORVEX_DATA_CELL_LEAF(CDataCellVFDBearing, CDataCellCloudStatic, 48)
    ORVEX_CSV_VALUES_AS(WriteCsvValueAndSpeed)
    bool IsSingleValue() const override { return true; }
    bool CanDescribeMeasurement() const override { return true; }
};

class CDataCellSpec_VFD : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellSpec_VFD, CDataCellSpecType, 49)
};

class CDataCellFullSpec : public CDataCellSpecType {
    ORVEX_DATA_CELL_LEAF(CDataCellFullSpec, CDataCellSpecType, 50)
};

#undef ORVEX_DATA_CELL_LEAF

// A new cell of the type under the parent, with the type's defaults; null outside 1 to 50 and
// when memory runs out.
CDataCell* CreateNewDataCell(int32_t dataType, I_Db* db, I_TreeItem* parent);
// The cell of a stored row, of the leaf class its DataType selects, holding the first N bytes
// after the row block's type field; null outside 1 to 50 and when memory runs out.
CDataCell* CreateDataCellFromRow(I_Db* db, const CellRec& row);
