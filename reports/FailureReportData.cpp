/*
 * Turns marked tree items into sorted rows for the failures report along two separate paths.
 * Fault-source cells are grouped by machine, each cell is reduced to its worst share per kind, and
 * the cells of a machine are then merged to one row per kind. Notes are gathered branch by branch
 * down the marked part of the tree, and each one that passes the filter becomes its own row.
 * Groups, entries and rows add up in the FailureReportData object, so a new report needs a new
 * object. Cells and branches are held as bare pointers and must outlive the building of the rows.
 */
#include "reports/FailureReportData.h"

#include "core/CodeTexts.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

// A null item counts as unmarked, which lets AddBranch take the result of a failed dynamic_cast
// directly.
bool IsMarked(const I_TreeItem* item) {
    return item && item->GetAuxIntC() != 0;
}

bool ReadsDelvanCells(const FailureFilter& filter) {
    return filter.sources == 2 || filter.sources == 4;
}

bool ReadsNotes(const FailureFilter& filter) {
    return filter.sources == 3 || filter.sources == 4;
}

// The running worst of one kind while a cell's records are read; the share is kept in full
// precision so that a share of exactly one third is not raised by the float of the row.
struct RunningBest {
    int32_t kind = 0;
    double time = -1.0;
    double share = -1.0;
};

} // namespace

SeverityLevel SelectSeverityByLevel(const std::vector<SeverityLevel>& levels, int level) {
    return levels[level == 1 ? 0 : level == 2 ? 1 : 2];
}

// Reads levels[2] without a size check, so callers first refuse a list with fewer than three
// levels. Both limits are exclusive: 0.33 gives the lowest level, 0.34 and 0.66 the middle one,
// 0.67 the highest.
SeverityLevel SelectSeverityByShare(const std::vector<SeverityLevel>& levels, double share) {
    if (share > 2.0 / 3.0)
        return levels[2];
    if (share > 1.0 / 3.0)
        return levels[1];
    return levels[0];
}

// This numbering is not the note coding: 4 is misalignment here but looseness there, and 5 the
// reverse. A note's kind must go through GetNoteKindText instead.
QString GetDelvanKindText(int32_t kind) {
    const strCommon& c = g_strCommon;
    switch (kind) {
    case 1:
        return c.Machine;
    case 2:
        return c.Bearing;
    case 3:
        return c.Unbalance;
    case 4:
        return c.Misalignment;
    case 5:
        return c.Looseness;
    case 6:
        return c.Other;
    case 7:
        return c.Speed;
    case 8:
        return c.Temp;
    default:
        return c.Undefined;
    }
}

QString GetNoteKindText(int32_t kind) {
    return GetFailureTypeText(kind);
}

QString GetNoteKindTextOfNote(const TreeNoteRec& note) {
    return GetFailureTypeText(note);
}

void SortFailureRows(std::vector<FailureRow>& rows) {
    // For example, (time 100, share 0.9), (200, 0.1), (200, 0.5) come out as (200, 0.5), (200,
    // 0.1), (100, 0.9): the share decides only between equal times.
    std::stable_sort(rows.begin(), rows.end(), [](const FailureRow& a, const FailureRow& b) {
        if (a.time != b.time)
            return a.time > b.time;
        return a.share > b.share;
    });
}

// --- Fault-source cells ---

void DelvanCellEntry::EvaluateFiltered(const FailureFilter& filter) {
    m_Faults.clear();
    if (!m_pCell || !ReadsDelvanCells(filter))
        return;
    // Only the note kinds 3 to 5 have a counterpart among the cell kinds. A filter on another kind
    // therefore gives no cell findings, and bearing or other faults show up only with the kind
    // check off.
    if (filter.failureOn && (filter.failureCode < 3 || filter.failureCode > 5))
        return;
    const double confirmed = m_pCell->GetConfirmTime();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!m_pCell->GetRecordIndex(index, count, nullptr, 0, 0) || !index)
        return;
    std::vector<SeverityLevel> levels;
    if (!m_pCell->GetDefaultAlarmStates(levels) || levels.size() < 3)
        return;
    const double level = m_pCell->GetLimitLevel();
    const double levelAcc = m_pCell->GetLimitLevelAcc();
    const double threshold = filter.severity / 100.0;

    // Only the kinds are set here; time and share start at -1, so a first share of 0 still
    // replaces the start value. The order must match that of the shares array below, since both
    // are read with the same index.
    RunningBest best[5] = {{2}, {3}, {4}, {5}, {6}};
    for (uint64_t i = 0; i < count; ++i) {
        DynRecordHeader header;
        DelvanResults result;
        bool hasData = false;
        // Findings are stored only after the loop, so leaving here drops the whole cell rather
        // than reporting a worst value from part of its records.
        if (!m_pCell->LoadDelvanRecord(index[i].Id, header, result, hasData))
            return;
        if (!hasData)
            continue; // an empty block holds no finding
        const double t = GetRecordTimeMs(header);
        if (t < filter.from || t > filter.to)
            continue;
        // A record at or before the cell's confirm time counts as confirmed. With a confirm time
        // of 100, a record at 100 passes a filter for confirmed findings and one at 101 passes a
        // filter for unconfirmed ones.
        if (filter.confirmationOn && (t <= confirmed) != (filter.confirmed != 0))
            continue;
        const double speed = header.Speed;
        // Percentages become fractions to match the threshold. Bearing is measured against the
        // acceleration limit alone, the other four against the general limit and the record's own
        // speed.
        const double shares[5] = {
            GetDelvanBearingPercent(result, levelAcc) / 100,
            GetDelvanUnbalancePercent(result, level, speed) / 100,
            GetDelvanMisalignmentPercent(result, level, speed) / 100,
            GetDelvanLoosenessPercent(result, level, speed) / 100,
            GetDelvanOtherPercent(result, level, speed) / 100,
        };
        for (int k = 0; k < 5; ++k) {
            // The kind check names a kind in the note coding: 3 unbalance, 4 looseness,
            // 5 misalignment.
            if (filter.failureOn) {
                // Translates the note code to an index into shares: 3 to 1 (unbalance), 5 to 2
                // (misalignment), 4 to 3 (looseness).
                const int wanted = filter.failureCode == 3 ? 1 : filter.failureCode == 5 ? 2 : 3;
                if (k != wanted)
                    continue;
            }
            const double s = shares[k];
            // On equal shares the record read later wins. With a threshold of 0.4 and shares 0.5,
            // 0.3, 0.5 read in that order, the third record's time is kept.
            if ((!filter.severityOn || s >= threshold) && s >= best[k].share) {
                best[k].time = t;
                best[k].share = s;
            }
        }
    }
    // A share still at -1 means that no record passed for this kind. A share of 0 is a finding
    // when the severity check is off.
    for (const RunningBest& b : best) {
        if (b.share < 0)
            continue;
        m_Faults.push_back(
            DelvanFaultEntry{b.kind, b.time, float(b.share), SelectSeverityByShare(levels, b.share)});
    }
}

int DelvanMachineGroup::AddCell(CDataCellDelvan* cell) {
    if (!cell)
        return 0;
    // Only cells with findings are stored, so a cell without any is evaluated again when it is
    // offered again, with the same empty outcome.
    for (const auto& entry : m_Cells)
        if (entry->m_pCell == cell)
            return 0;
    auto entry = std::make_unique<DelvanCellEntry>(cell);
    entry->EvaluateFiltered(m_Filter);
    if (entry->m_Faults.empty())
        return 0;
    m_Cells.push_back(std::move(entry));
    return 1;
}

bool MergeDelvanFaultEntries(const DelvanMachineGroup& group, std::vector<DelvanFaultEntry>& list) {
    list.clear();
    for (const auto& entry : group.m_Cells) {
        if (!entry->m_pCell)
            continue;
        for (const DelvanFaultEntry& fault : entry->m_Faults) {
            // Each entry is replaced as a whole, so time and level stay those of the winning
            // share. Bearing at 0.4 in one cell and 0.7 in the next leaves one entry with 0.7 and
            // the second cell's time.
            auto same = std::find_if(list.begin(), list.end(),
                                     [&](const DelvanFaultEntry& e) { return e.kind == fault.kind; });
            if (same == list.end())
                list.push_back(fault);
            else if (!(same->share > fault.share))
                *same = fault;
        }
    }
    return true;
}

int DelvanFaultCollection::AddCell(CDataCellDelvan* cell) {
    if (!cell)
        return 0;
    CBranch* machine = cell->GetMachine();
    if (!machine)
        return 0;
    for (const auto& group : m_Groups)
        if (group->m_pMachine == machine)
            return group->AddCell(cell);
    // The group is kept only once its first cell has given a finding, so no stored group is empty.
    auto group = std::make_unique<DelvanMachineGroup>(machine, m_Filter);
    if (!group->AddCell(cell))
        return 0;
    m_Groups.push_back(std::move(group));
    return 1;
}

int FailureReportData::BuildDelvanRows(std::vector<CDataCell*> cells) {
    // Cells of another type become null in the cast and are skipped by AddCell.
    for (CDataCell* cell : cells)
        m_Delvan.AddCell(dynamic_cast<CDataCellDelvan*>(cell));
    cells.clear();
    for (const auto& group : m_Delvan.m_Groups) {
        std::vector<DelvanFaultEntry> merged;
        MergeDelvanFaultEntries(*group, merged);
        const QString label = g_UserGlobalSettings.ReportReducePath
                                  ? group->m_pMachine->GetName()
                                  : GetTreeItemPath(group->m_pMachine, true);
        for (const DelvanFaultEntry& entry : merged)
            m_DelvanRows.push_back(FailureRow{g_strDelvan.DelvanCell, label, entry.time,
                                              GetDelvanKindText(entry.kind), QString(), entry.share,
                                              entry.level.Color});
    }
    SortFailureRows(m_DelvanRows);
    return 1;
}

// --- Tree notes ---

int BranchNoteEntry::CollectFiltered(const FailureFilter& filter) {
    m_Notes.clear();
    if (!ReadsNotes(filter) || !m_pBranch || !m_pBranch->GetDb())
        return 0;
    std::vector<SeverityLevel> levels;
    if (!CDataCell::GetDefaultAlarmStatesOfDb(m_pBranch->GetDb(), levels) || levels.size() < 3)
        return 0;
    std::vector<TreeNoteRec> notes;
    if (!m_pBranch->ReadOwnNotes(notes))
        return 0;
    for (const TreeNoteRec& note : notes) {
        // For user-defined failures the code 2 alone is not enough: the note's own text must also
        // equal the filter's text exactly.
        if (filter.failureOn &&
            (note.failureType != filter.failureCode ||
             (note.failureType == 2 && GetNoteKindTextOfNote(note) != filter.failureText)))
            continue;
        // Both sides are whole percentages here, unlike the fractions used for cells; a note
        // exactly at the limit stays.
        if (filter.severityOn && note.failureSeverity < filter.severity)
            continue;
        const double time = FileTimeToMs(note.time);
        if (time < filter.from || time > filter.to)
            continue;
        if (filter.noteOn && !note.text.contains(filter.noteText, Qt::CaseSensitive))
            continue;
        if (filter.confirmationOn && (note.confirm != 0) != (filter.confirmed != 0))
            continue;
        NoteFaultEntry entry;
        entry.kind = note.failureType;
        entry.kindText = note.failureUserText;
        entry.time = time;
        entry.share = float(note.failureSeverity / 100.0);
        // A note without severity gets white instead of the lowest level's colour.
        if (note.failureSeverity < 1)
            entry.level.Color = 0xFFFFFF;
        else
            entry.level = SelectSeverityByShare(levels, note.failureSeverity / 100.0);
        entry.noteText = note.text;
        m_Notes.push_back(std::move(entry));
    }
    return 1;
}

int BranchNoteCollection::AddBranch(CBranch* branch) {
    if (!IsMarked(branch))
        return 0;
    // Finds only branches that have an entry, meaning those with qualifying notes. A branch found
    // here is not descended into again, as its marked children were visited when it was added.
    for (const auto& entry : m_Entries)
        if (entry && entry->m_pBranch == branch)
            return 0;
    auto entry = std::make_unique<BranchNoteEntry>(branch);
    entry->CollectFiltered(m_Filter);
    if (!entry->m_Notes.empty())
        m_Entries.push_back(std::move(entry));
    // The descent stops at an unmarked child, so a marked branch below it is not reached from
    // here. Children that are not branches fail the cast and are passed over.
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        auto* child = dynamic_cast<CBranch*>(branch->GetChild(i));
        if (IsMarked(child))
            AddBranch(child);
    }
    return 1;
}

bool BranchNoteCollection::GetNotes(int index, std::vector<NoteFaultEntry>& out) const {
    if (index < 0 || size_t(index) >= m_Entries.size() || !m_Entries[size_t(index)])
        return false;
    const BranchNoteEntry& entry = *m_Entries[size_t(index)];
    if (entry.m_pBranch)
        out.insert(out.end(), entry.m_Notes.begin(), entry.m_Notes.end());
    return true;
}

bool BranchNoteCollection::GetLabel(int index, QString& label, bool reduce) const {
    if (index < 0 || size_t(index) >= m_Entries.size() || !m_Entries[size_t(index)])
        return false;
    CBranch* branch = m_Entries[size_t(index)]->m_pBranch;
    if (!branch)
        return false;
    // The reduced label leaves out what lies above the machine. A branch that is no machine and
    // has none above it falls back to the full path, so the row can still be located.
    if (!reduce) {
        label = GetTreeItemPath(branch, true);
    } else if (branch->IsMachine()) {
        label = branch->GetName();
    } else if (CBranch* machine = FindMachineBranch(branch)) {
        label = branch->GetRelativePath(machine);
    } else {
        label = GetTreeItemPath(branch, true);
    }
    return true;
}

int FailureReportData::BuildNoteRows(const std::vector<I_TreeItem*>& items) {
    for (I_TreeItem* item : items)
        m_Notes.AddBranch(dynamic_cast<CBranch*>(item));
    for (size_t j = 0; j < m_Notes.m_Entries.size(); ++j) {
        std::vector<NoteFaultEntry> notes;
        if (!m_Notes.GetNotes(int(j), notes))
            continue;
        QString label;
        m_Notes.GetLabel(int(j), label, g_UserGlobalSettings.ReportReducePath != 0);
        // Kind 2 has its text in the note itself; the other kinds take it from the catalogue.
        for (const NoteFaultEntry& note : notes)
            m_NoteRows.push_back(FailureRow{g_strCommon.Note, label, note.time,
                                            note.kind == 2 ? note.kindText : GetNoteKindText(note.kind),
                                            note.noteText, note.share, note.level.Color});
    }
    SortFailureRows(m_NoteRows);
    return 1;
}
