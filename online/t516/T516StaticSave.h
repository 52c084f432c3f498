#pragma once

#include "database/DbRecords.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "model/tree/MeasValue.h"

#include <map>
#include <utility>
#include <vector>

class AlarmNotifier;
class CDataCell;
class IOnlineUnit;

// A formatted line to the database's message sink; nothing without one.
template <typename... Args> void ReportToDbSink(I_Db* db, const QString& format, const Args&... args) {
    if (db && db->GetErrorSink())
        db->GetErrorSink()->ReportFormat(format, args...);
}

// The level of a severity id in the database's list; a fresh level when it has none.
SeverityRec FindSeverityOrFresh(I_Db* db, int32_t id, bool* found = nullptr);

// The severities a pass wrote to the cells' rows, with each cell's level before the first write:
// a pass undone gives the cells back the levels their rows hold again.
class SeverityWrites {
public:
    // The row's severity; the cell takes it only once the row holds it.
    bool Write(CDataCell* cell, int32_t id);
    void Undo();

private:
    std::vector<std::pair<CDataCell*, int32_t>> m_Before;
};

// The static values of one pass of the data collection, per data cell in arrival order,
// graded and saved together at the end of the pass.
class StaticValueBatch {
public:
    explicit StaticValueBatch(const IOnlineUnit* unit, SeverityWrites* writes = nullptr)
        : m_pUnit(unit), m_pWrites(writes) {}

    void Append(CDataCell* cell, const MeasValue& value);
    // Saves every cell's list; false when a modification check ended the saving early.
    bool Save(int& saved, int& failed, int& exported, AlarmNotifier* notices);
    size_t GetCellCount() const { return m_Values.size(); }
    const std::map<CDataCell*, std::vector<MeasValue>>& Values() const { return m_Values; }
    // The tree's speed at the cell's parent (GetItemSpeedHz), looked up once a pass for each
    // parent: the branches' speeds do not change while the unit saves, and the lookup walks the
    // machine's whole subtree.
    double TreeSpeedHz(CDataCell* cell);

private:
    const IOnlineUnit* m_pUnit; // not owned
    SeverityWrites* m_pWrites;  // not owned; may be null
    std::map<CDataCell*, std::vector<MeasValue>> m_Values;
    std::map<I_TreeItem*, double> m_TreeSpeed;
};

// The highest and the last severity level of each cell's dynamic records over one call.
struct DynSeverityEntry {
    SeverityRec highest;
    double highestTime = 0; // program time, ms
    double highestValue = 0;
    SeverityRec last;
};

class SeverityTracker {
public:
    void Record(CDataCell* cell, double timeMs, const SeverityRec& level, double value);
    // Applies every cell's entry to the cell's stored severities.
    void Apply(AlarmNotifier* notices, SeverityWrites* writes = nullptr);
    const std::map<CDataCell*, DynSeverityEntry>& Entries() const { return m_Entries; }

private:
    std::map<CDataCell*, DynSeverityEntry> m_Entries;
};
