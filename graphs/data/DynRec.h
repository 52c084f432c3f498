#pragma once

#include "core/MemoryLimiter.h"
#include "database/DbRecords.h"
#include "graphs/data/DataProvider.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class CDynRec;
class GraphView;

// One kept record of a record vector: the header copied from the cell's index, the record
// (null until first asked for; owned by the entry until the vector's Clear queues it), the
// owning vector and the entry's place among the kept headers at load time, which stays with
// the entry when the entries are reordered.
struct RecordIndexEntry {
    DynRecordIndexEntry Header;
    CDynRec* Record = nullptr;
    IReleaseObj* Owner = nullptr;
    int64_t Position = 0;
};

// The base of every record object. A record class derives from it and then IReleaseObj, and
// is destroyed only through the delayed release queue.
class CDynRec {
public:
    CDynRec(const DynRecordIndexEntry& header, CDataCell* cell) : m_Header(header), m_pDataCell(cell) {}
    virtual ~CDynRec() = default;
    CDynRec(const CDynRec&) = delete;
    CDynRec& operator=(const CDynRec&) = delete;

    // Measurement time as program time.
    double GetTime() const;
    // The speed in Hz; DBL_MAX means none.
    double GetSpeed() const { return m_Header.Header.Speed; }
    double GetStoredSpeed() const { return m_Header.Header.Speed; }
    int32_t GetDataLength() const { return m_Header.Header.ItemCount; }
    double GetDataStep() const { return m_Header.Header.DataStep; }
    double GetMin1() const { return m_Header.Header.Min1; }
    double GetMax1() const { return m_Header.Header.Max1; }
    double GetZoom() const { return m_Header.Header.Zoom; }
    double GetRedVal() const { return m_Header.Header.RedVal; }
    int32_t GetMaxSeverityId() const { return m_Header.Header.MaxSeverityId; }
    int32_t GetId() const { return m_Header.Id; }
    const DynRecordIndexEntry& GetHeader() const { return m_Header; }
    CDataCell* GetDataCell() const { return m_pDataCell; }

    // The surface speed of the roller of the measuring point, "LS <value> <unit>" in the
    // linear-speed display unit; false, the text untouched, when a fact is missing.
    bool GetLinearSpeedText(QString& text) const;
    // Stores the speed (DBL_MAX for a negative one or DBL_MAX) in the row and the cell's
    // cached index; false only without a data cell.
    bool UpdateSpeed(double speed);

    // The providers that use this record.
    void AddUser(IRecUser* user) { m_Users.push_back(user); }
    // Removes the first matching user.
    void RemoveUser(IRecUser* user);
    const std::vector<IRecUser*>& GetUsers() const { return m_Users; }

protected:
    DynRecordIndexEntry m_Header;
    CDataCell* m_pDataCell;         // not owned
    std::vector<IRecUser*> m_Users; // not owned
};

// --- The record index rules that every record vector shares ---

// The span of the display window in milliseconds: unit 7 minutes, 6 hours, 2 weeks, 3 months
// (30 days), 4 years (365 days), every other unit days. Formed in 64 bits, so that a
// hand-edited size cannot overflow into a wrong window.
int64_t DisplayWindowSpanMs(int32_t unit, int32_t size);
// Keeps, in index order, the headers that the display window settings ("DispTimeIntType",
// "DispTimeIntSize") let through, positions from 0.
void KeepDisplayWindow(const DynRecordIndexEntry* headers, uint64_t count, IReleaseObj* owner,
                       std::vector<RecordIndexEntry>& kept);

// Entry comparisons: negative when a goes first. By time (millisecond resolution), by record
// id, by speed (the record's speed when it exists); a speed that is not a number goes last.
int CompareEntriesByTime(const RecordIndexEntry& a, const RecordIndexEntry& b);
int CompareEntriesById(const RecordIndexEntry& a, const RecordIndexEntry& b);
int CompareEntriesBySpeed(const RecordIndexEntry& a, const RecordIndexEntry& b);

// The template order: by time, then reversed, so that the latest record comes first.
void SortEntriesLatestFirst(std::vector<RecordIndexEntry>& entries);
// The record order of the record families: the kind from the view's "WaterfallAxeZ" (1 time,
// 2 record id, 3 speed) or, outside 1 to 3, from "SortMeasBy" (or time when
// settingFallback is false); reversed when the view's "OrderType" (else the setting) is 2.
int GetRecordOrderKind(const GraphView* view, bool settingFallback);
int GetRecordOrderDirection(const GraphView* view);
void SortEntriesByRecordOrder(std::vector<RecordIndexEntry>& entries, const GraphView* view,
                              bool settingFallback = true);

// The page of a stacked display: "StackedGraphCntOverride" when positive, else
// "StackedGraphCnt".
int GetStackedGraphWidth();
// Moves the cursor by step among count records and scrolls the page [first, last] of the
// stacked width by the least amount that shows it.
void MoveCursorInRecordWindow(int& cursor, int step, int count, int& first, int& last);
