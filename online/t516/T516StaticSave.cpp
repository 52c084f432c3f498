/*
 * Grades each cell's collected values against the database's severity levels, saves them and
 * updates the cell's stored severities. Append gathers static values per cell; Save then refreshes
 * each cell, grades its list, raises the cell's level, queues a notice and appends the values.
 * Dynamic records take a second path: Record keeps the highest and last level per cell, and Apply
 * later turns them into row writes and notices. Both paths can route their writes through one
 * SeverityWrites, whose Undo restores the cells' levels if the pass is undone.
 */
#include "online/t516/T516StaticSave.h"

#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "model/alarms/AlarmNotifier.h"
#include "model/cells/CellPosition.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "online/units/SaveProgress.h"
#include "settings/UserGlobalSettings.h"

SeverityRec FindSeverityOrFresh(I_Db* db, int32_t id, bool* found) {
    SeverityRec level;
    const bool ok = db && db->FindSeverityLevel(id, level);
    // A failed lookup resets the record, so nothing a lookup may have left in it reaches the
    // caller. A null database counts as a failed lookup.
    if (!ok)
        level = SeverityRec{};
    if (found)
        *found = ok;
    return level;
}

bool SeverityWrites::Write(CDataCell* cell, int32_t id) {
    // Read before the write, because a successful write may change the cell's own level. A failed
    // write records nothing, so Undo leaves that cell alone.
    const int32_t before = cell->GetSeverityId();
    if (!cell->WriteMaxSeverity(id))
        return false;
    m_Before.emplace_back(cell, before);
    return true;
}

void SeverityWrites::Undo() {
    // Backwards: a cell written twice ends at its level before the first write.
    for (auto it = m_Before.rbegin(); it != m_Before.rend(); ++it)
        it->first->SetSeverityId(it->second);
    // Emptied so that a second Undo does not put old levels back over later changes.
    m_Before.clear();
}

namespace {

bool WriteSeverity(CDataCell* cell, int32_t id, SeverityWrites* writes) {
    return writes ? writes->Write(cell, id) : cell->WriteMaxSeverity(id);
}

} // namespace

void StaticValueBatch::Append(CDataCell* cell, const MeasValue& value) {
    m_Values[cell].push_back(value);
}

// The counters are in values, not cells: a cell with three values adds 3 to saved or to failed. On
// an early false they cover just the cells handled before the check failed.
bool StaticValueBatch::Save(int& saved, int& failed, int& exported, AlarmNotifier* notices) {
    saved = 0;
    failed = 0;
    exported = 0;
    const size_t n = m_Values.size();
    size_t i = 0;
    for (auto& [cell, values] : m_Values) {
        ++i;
        SetSaveProgressText(m_pUnit,
                            FormatString(QStringLiteral("stat %2.2f%%"), 100.0 * double(i) / double(n)));
        I_Db* db = cell->GetDb();
        int changed = 0;
        if (!cell->RefreshIfModifiedInDb(changed, 1))
            return false;
        if (changed) {
            const SeverityRec level = FindSeverityOrFresh(db, cell->GetSeverityId());
            ReportToDbSink(db, QStringLiteral("%s was modified/reload - (%d/%d/%s)"),
                           GetTreeItemPath(cell, true), level.Id, level.Severity, level.Name);
        }
        // When no severities are assigned, the grading and notices are skipped, but the values are
        // still appended below.
        if (cell->AssignValueSeverities(values)) {
            const SeverityRec current = FindSeverityOrFresh(db, cell->GetSeverityId());
            SeverityRec highest = current;
            SeverityRec highestOfValues;
            // Starts below zero so that even a level of severity 0 becomes the highest of the
            // values.
            highestOfValues.Severity = -1;
            const MeasValue* highestValue = nullptr;
            SeverityRec lastLevel;
            bool anyLevel = false;
            for (const MeasValue& v : values) {
                bool found = false;
                const SeverityRec level = FindSeverityOrFresh(db, v.severity, &found);
                if (!found)
                    continue;
                anyLevel = true;
                lastLevel = level;
                // Strictly greater, so the first of equal levels stays. With a current severity of
                // 2 and values graded 1, 3, 3, the cell goes to 3 and the second value is the one
                // reported.
                if (level.Severity > highest.Severity)
                    highest = level;
                if (level.Severity > highestOfValues.Severity) {
                    highestOfValues = level;
                    highestValue = &v;
                }
            }
            if (highest.Severity > current.Severity && WriteSeverity(cell, highest.Id, m_pWrites)) {
                ReportToDbSink(db, QStringLiteral("%s Severity increased - %s(%d) -> %s(%d)"),
                               GetTreeItemPath(cell, true), current.Name, current.Id, highest.Name,
                               highest.Id);
            }
            if (notices && highestValue && highestOfValues.Severity > 1 &&
                GetMeasValueType(*highestValue) != 0) {
                // Read before the new last level is written below. The notice depends on a rise
                // over the previous value: a stored 2 followed by 3 gives one, a stored 3 followed
                // by 3 does not.
                int32_t lastId = -1;
                const SeverityRec lastValueLevel =
                    cell->ReadLastValueSeverity(lastId) ? FindSeverityOrFresh(db, lastId) : SeverityRec{};
                if (lastValueLevel.Severity < highestOfValues.Severity)
                    notices->Add({cell, FileTimeToMs(highestValue->time), highestValue->value1,
                                  lastValueLevel, highestOfValues});
            }
            if (anyLevel)
                cell->WriteLastValueSeverity(lastLevel.Id);
        }
        const int count = int(values.size());
        if (db && db->AppendStatValues(cell, values, &exported))
            saved += count;
        else
            failed += count;
    }
    // True means that every cell was visited; values the database refused show up in failed alone.
    return true;
}

void SeverityTracker::Record(CDataCell* cell, double timeMs, const SeverityRec& level, double value) {
    auto it = m_Entries.find(cell);
    if (it == m_Entries.end()) {
        m_Entries.emplace(cell, DynSeverityEntry{level, timeMs, value, level});
        return;
    }
    DynSeverityEntry& e = it->second;
    e.last = level;
    // A tie keeps the earlier record's time and value, so the notice names the first moment the
    // highest level was reached.
    if (level.Severity > e.highest.Severity) {
        e.highest = level;
        e.highestTime = timeMs;
        e.highestValue = value;
    }
}

void SeverityTracker::Apply(AlarmNotifier* notices, SeverityWrites* writes) {
    const bool followLast = g_UserGlobalSettings.AlarmEvalType == 2;
    for (auto& [cell, e] : m_Entries) {
        I_Db* db = cell->GetDb();
        int changed = 0;
        cell->RefreshIfModifiedInDb(changed, 1);
        if (changed)
            ReportToDbSink(db, QStringLiteral("%s was modified"), GetTreeItemPath(cell, true));
        const SeverityRec current = FindSeverityOrFresh(db, cell->GetSeverityId());
        if (notices && e.highest.Severity > 1 && e.highest.Severity > current.Severity)
            notices->Add({cell, e.highestTime, e.highestValue, current, e.highest});
        // With a current severity of 2 and records of 3, then 1, evaluation type 2 picks the last
        // level (1) and any other type picks the highest (3). If neither applies, the cell's own
        // id is chosen and no row is written.
        const bool raise = !followLast && e.highest.Severity > current.Severity;
        const int32_t newId = followLast ? e.last.Id : raise ? e.highest.Id : cell->GetSeverityId();
        // The cell takes the level only once its row holds it: a row left as it was is raised
        // by the next pass that meets the level.
        if (newId != cell->GetSeverityId() && WriteSeverity(cell, newId, writes) && raise)
            ReportToDbSink(db, QStringLiteral("%s Severity increased - %s(%d) -> %s(%d)"),
                           GetTreeItemPath(cell, true), current.Name, current.Id, e.highest.Name,
                           e.highest.Id);
        // Stored even when the cell's level did not change, since Save compares later values with
        // it.
        cell->WriteLastValueSeverity(e.last.Id);
    }
}

double StaticValueBatch::TreeSpeedHz(CDataCell* cell) {
    I_TreeItem* parent = cell ? cell->GetParent() : nullptr;
    // A null cell or a missing parent shares the null key, so that result is cached as well.
    const auto it = m_TreeSpeed.find(parent);
    if (it != m_TreeSpeed.end())
        return it->second;
    const double speed = GetItemSpeedHz(parent);
    m_TreeSpeed.emplace(parent, speed);
    return speed;
}
