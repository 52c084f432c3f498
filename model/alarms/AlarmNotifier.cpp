#include "model/alarms/AlarmNotifier.h"

#include "model/cells/DataCell.h"

#include <algorithm>

bool AlarmNotifier::Add(const AlarmNotifyRecord& record) {
    if (!record.cell)
        return false;
    CBranch* machine = record.cell->GetMachine();
    CBranch* point = record.cell->GetMeasPoint();
    auto group = std::find_if(m_Machines.begin(), m_Machines.end(),
                              [&](const AlarmNotifyMachine& m) { return m.machine == machine; });
    if (group == m_Machines.end()) {
        m_Machines.push_back({machine, {}, -1});
        group = std::prev(m_Machines.end());
    }
    auto entry = std::find_if(group->points.begin(), group->points.end(),
                              [&](const AlarmNotifyPoint& p) { return p.point == point; });
    if (entry == group->points.end()) {
        group->points.push_back({point, {}});
        entry = std::prev(group->points.end());
    }
    std::vector<AlarmNotifyRecord>& records = entry->records;
    for (size_t i = records.size(); i-- > 0;) {
        const AlarmNotifyRecord& r = records[i];
        if (r.cell == record.cell && r.newLevel.Severity == record.newLevel.Severity &&
            r.time <= record.time) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    records.push_back(record);
    return true;
}

bool AlarmNotifier::HasPending() const {
    for (const AlarmNotifyMachine& m : m_Machines)
        for (const AlarmNotifyPoint& p : m.points)
            if (!p.records.empty())
                return true;
    return false;
}
