#pragma once

#include "database/DbRecords.h"

#include <vector>

class CDataCell;
class CBranch;

// One measured value whose alarm level rose.
struct AlarmNotifyRecord {
    CDataCell* cell = nullptr; // not owned
    double time = 0;           // program time, ms
    double value = 0;          // main component, in the cell's unit
    SeverityRec previousLevel;
    SeverityRec newLevel;
};

// The records of one measuring point, oldest first.
struct AlarmNotifyPoint {
    CBranch* point = nullptr; // may be null; not owned
    std::vector<AlarmNotifyRecord> records;
};

// The points of one machine in order of first appearance.
struct AlarmNotifyMachine {
    CBranch* machine = nullptr; // may be null; not owned
    std::vector<AlarmNotifyPoint> points;
    int32_t lastMailedSeverity = -1;
};

// Collects the values whose alarm level rose, grouped by machine and measuring point, for the
// notification mail. Not locked: one thread at a time.
class AlarmNotifier {
public:
    // Files a copy; for one cell and one alarm level the latest value is kept, placed last.
    // False for a record without a cell.
    bool Add(const AlarmNotifyRecord& record);
    // Any point of any machine holds a record.
    bool HasPending() const;

    const std::vector<AlarmNotifyMachine>& Machines() const { return m_Machines; }

private:
    std::vector<AlarmNotifyMachine> m_Machines;
};

// Other names of the same things.
using AlarmNotice = AlarmNotifyRecord;
using AlarmNoticeCollector = AlarmNotifier;
inline bool AddNotice(AlarmNotifier& notifier, const AlarmNotifyRecord& record) {
    return notifier.Add(record);
}
