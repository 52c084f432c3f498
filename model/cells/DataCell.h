#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/MeasParamBlock.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class XmlRegulator;
struct MeasValue;

// The base of the data cells, the leaves of the machine tree: here only what the database
// object needs of every cell (its id and kind); the cell classes build on it.
class CDataCell : public I_DB_TreeItem {
public:
    explicit CDataCell(I_Db* db) : I_DB_TreeItem(db) {}

    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return nullptr; }

    // --- Kind and measurement queries: the answers of a cell without a leaf type ---
    virtual bool IsStatic() const { return false; }
    virtual bool IsDynamic() const { return false; }
    virtual bool IsVornic() const { return false; }
    virtual int32_t GetDataType() const { return 0; }
    virtual k220::PhysicalUnit GetUnit() const { return {}; }
    virtual int32_t GetStatExport() const { return 0; }
    virtual double GetLimitLevel() const { return 1.0; }
    virtual double GetLimitLevelAcc() const { return 1.0; }
    // The cell holds stored data in the time range; the stored-data layer answers it.
    virtual bool HasDataInRange(const FILETIME& from, const FILETIME& to) {
        (void)from;
        (void)to;
        return false;
    }
    // Sets the severities of the values by the cell's limits; 1.
    virtual int AssignValueSeverities(std::vector<MeasValue>& values) {
        (void)values;
        return 1;
    }

    // --- Measurement times ---
    // An unset time becomes 2000-01-01 00:00 and is kept.
    SYSTEMTIME GetLastMeasured();
    // Moves the time forward only: -1 moved, 1 the cell's time was later (kept), 0 equal.
    int SetLastMeasuredIfNewer(const SYSTEMTIME& t);
    SYSTEMTIME GetModified() const { return m_Modified; }
    void SetModified(const SYSTEMTIME& t) { m_Modified = t; }
    // Bit 0 of the cell's flags. A change saves the row (InsertIntoDb) and gives its answer;
    // no change saves nothing and answers true.
    bool SetHasData(bool hasData);
    bool HasData() const { return (m_DbFlags & 1) != 0; }
    int32_t GetDbFlags() const { return m_DbFlags; }
    void SetDbFlags(int32_t flags) { m_DbFlags = flags; }

    // --- The record index: record id to index entry, read on demand ---
    // True at once when loaded; otherwise reads the cell's record headers.
    bool LoadDataIndex(I_InfoWnd* progress, double from, double to);
    bool IsDataIndexLoaded() const { return m_bIndexLoaded; }
    void ResetDataCache(int mask);
    // Inserts or replaces the entry while the index is loaded; false when it is not.
    bool AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr);
    // Loads the index when needed; true when a record lies within 10 ms of the time (ticks).
    bool HasRecordAtTime(uint64_t fileTime);
    std::recursive_mutex& GetRecordLock() { return m_RecordLock; }
    // Under the record lock only.
    const std::map<int32_t, DynRecordIndexEntry>& GetRecordIndex() const { return m_RecordIndex; }

    // --- Acquisition parameters (DataCellParams.cpp) ---
    // --- End of acquisition parameters ---

    // --- Parameter XML, display and attachment XML, limit packs (DataCellXml.cpp) ---
    // Applies the XML columns of a stored row (GraphView, Labels, Bands, Limits, XmlParams).
    void ApplyXmlColumnsFromRow(const CellRec& row);
    // Writes the cell's XML texts into the row's XML columns.
    void FillXmlColumnsOfRow(CellRec& row) const;
    // --- End of parameter XML ---

protected:
    MeasParamBlock m_MeasParams{};
    SYSTEMTIME m_LastMeasured{};
    SYSTEMTIME m_Modified{};
    int32_t m_DbFlags = 0;
    std::map<int32_t, DynRecordIndexEntry> m_RecordIndex;
    bool m_bIndexLoaded = false;
    std::recursive_mutex m_RecordLock;
};
