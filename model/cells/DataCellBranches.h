#pragma once

#include "model/cells/DataCell.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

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
    bool CanMergeData() const override { return true; }
    bool IsDataIndexCurrent() const override { return true; }
    // Static values need no index: the path goes to the progress object, and true.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to) override;

    // Every stored value of a stored cell.
    bool GetReportValues(std::vector<MeasValue>& values) override;
    bool GetReportUnit(k220::PhysicalUnit& unit) override {
        (void)unit;
        return false;
    }

    bool GetLimitThresholds(LimitThresholdSet& out) const override { return BuildOwnLimitThresholds(out); }

    virtual bool ConvertLegacyStaticValues() { return false; }
    virtual bool HasValueAlarms() const { return false; }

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
};

// The static cells that describe themselves to the cloud.
class CDataCellCloudStatic : public CDataCellStatic {
public:
    using CDataCellStatic::CDataCellStatic;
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
    virtual bool EvaluateRecord(int32_t recordId) {
        (void)recordId;
        return false;
    }
    virtual bool GetAiPromptText(QString& text) {
        (void)text;
        return false;
    }
    virtual int ExportCsvFile(const QString& path) {
        (void)path;
        return 0;
    }
    virtual bool CopyRecordConverted(CDataCell* target, int32_t recordId) {
        (void)target;
        (void)recordId;
        return false;
    }

protected:
    std::map<int32_t, DynRecordIndexEntry> m_RecordIndex;
    bool m_bIndexLoaded = false;
    std::recursive_mutex m_RecordLock;
};

class CDataCellSpecType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsSpecType() const override { return true; }
    // --- Display units (CellDisplay.cpp) ---
    // ViewDetectTp within 1 to 9, else the setting of the display unit's quantity, else 1.
    virtual int32_t GetDisplayDetectType() const;
    bool CanExportCsv() const override { return true; }
    bool CanEvaluateRecord() const override { return true; }
    // Lines of 2 bytes packed (3 while the program-wide switch is on) or 5 plain, less the share
    // the storage saves, plus one row of the dynamic data table.
    bool EstimateRecordSize(int64_t& bytes, bool packed) override;
};

class CDataCellTimeType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsTimeType() const override { return true; }
    bool CanExportCsv() const override { return true; }
    // The samples of one record (2 bytes packed, 5 plain), as for spectra.
    bool EstimateRecordSize(int64_t& bytes, bool packed) override;
    // The samples a record of the cell's settings holds: the sample rate for 2.56 times the
    // upper frequency and the duration, each a power of two; -1 without an upper frequency or
    // a positive duration.
    virtual int64_t EstimateSampleCount();
    int64_t GetSampleCount() { return EstimateSampleCount(); }
};

class CDataCellOrderType : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsOrderType() const override { return true; }
    // --- Display units (CellDisplay.cpp) ---
    // ViewDetectTp when set, else the setting of the display unit's quantity, else 1.
    virtual int32_t GetDisplayDetectType() const;
    bool CanExportCsv() const override { return true; }
};

class CDataCellDensity : public CDataCellDynamic {
public:
    using CDataCellDynamic::CDataCellDynamic;
    bool IsDensityBranch() const override { return true; }
    bool IsDensityCell() const override { return true; }
    bool IsNotAccumulating() const override { return false; }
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
};

class CDataCellImgType : public CDataCellBinType {
public:
    using CDataCellBinType::CDataCellBinType;
};
