#pragma once

#include "database/DbRecords.h"
#include "dialogs/FailureFilterDlg.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CDataCellDelvan;
class I_TreeItem;
struct TreeNoteRec;

// The failure filter dialog's record, read by the failures report. Kinds are in the note
// coding (1 none, 2 user-defined, 3 unbalance, 4 looseness, 5 misalignment, 6 reading error);
// sources 2 fault-source cells, 3 notes, 4 both, anything else nothing.
using FailureFilter = FailureFilterRecord;
using SeverityLevel = SeverityRec;

// Level 1 the first entry, 2 the second, any other the third; the list holds at least three.
SeverityLevel SelectSeverityByLevel(const std::vector<SeverityLevel>& levels, int level);
// Above two thirds the highest of the three default levels, above one third the middle one,
// else the lowest.
SeverityLevel SelectSeverityByShare(const std::vector<SeverityLevel>& levels, double share);

// The fault kind of a result row: 1 machine, 2 bearing, 3 unbalance, 4 misalignment,
// 5 looseness, 6 other, 7 speed, 8 temperature, else "Undefined".
QString GetDelvanKindText(int32_t kind);
// The catalogue text of a note's failure kind; empty for a kind without one.
QString GetNoteKindText(int32_t kind);
// The note's own text for a user-defined failure, else the catalogue text of its kind.
QString GetNoteKindTextOfNote(const TreeNoteRec& note);

// One line of the failures report.
struct FailureRow {
    QString source;
    QString label;
    double time = 0; // program time
    QString kindText;
    QString noteText; // empty for fault-source rows
    float share = 0;  // 0 to 1
    int32_t colour = 0xFFFFFF;
};

// Newer first, then the larger share; rows equal in both keep their order.
void SortFailureRows(std::vector<FailureRow>& rows);

// The worst finding of one kind in one cell. Kinds 2 bearing, 3 unbalance, 4 misalignment,
// 5 looseness, 6 other.
struct DelvanFaultEntry {
    int32_t kind = 0;
    double time = -1.0;
    float share = -1.0f;
    SeverityLevel level;
};

class DelvanCellEntry {
public:
    explicit DelvanCellEntry(CDataCellDelvan* cell) : m_pCell(cell) {}
    // The worst share of each kind among the cell's records that pass the filter; none at all
    // when a record cannot be read or the database has fewer than three levels.
    void EvaluateFiltered(const FailureFilter& filter);

    CDataCellDelvan* m_pCell = nullptr; // not owned
    std::vector<DelvanFaultEntry> m_Faults;
};

class DelvanMachineGroup {
public:
    DelvanMachineGroup(CBranch* machine, const FailureFilter& filter)
        : m_pMachine(machine), m_Filter(filter) {}
    // 1 when the cell is new here and gave a finding.
    int AddCell(CDataCellDelvan* cell);

    std::vector<std::unique_ptr<DelvanCellEntry>> m_Cells;
    CBranch* m_pMachine = nullptr; // not owned
    FailureFilter m_Filter;
};

// One entry per kind over the group's cells, the one of the greatest share (the later on equal
// shares); always true.
bool MergeDelvanFaultEntries(const DelvanMachineGroup& group, std::vector<DelvanFaultEntry>& list);

class DelvanFaultCollection {
public:
    explicit DelvanFaultCollection(const FailureFilter& filter) : m_Filter(filter) {}
    // 1 when the cell was taken into its machine's group.
    int AddCell(CDataCellDelvan* cell);

    std::vector<std::unique_ptr<DelvanMachineGroup>> m_Groups;
    FailureFilter m_Filter;
};

// One note that passed the filter.
struct NoteFaultEntry {
    int32_t kind = 0;
    QString kindText; // the note's own failure text
    double time = 0;  // program time
    float share = 0;
    SeverityLevel level;
    QString noteText;
};

class BranchNoteEntry {
public:
    explicit BranchNoteEntry(CBranch* branch) : m_pBranch(branch) {}
    // The branch's own notes that pass the filter; 0 when they cannot be examined.
    int CollectFiltered(const FailureFilter& filter);

    CBranch* m_pBranch = nullptr; // not owned
    std::vector<NoteFaultEntry> m_Notes;
};

class BranchNoteCollection {
public:
    explicit BranchNoteCollection(const FailureFilter& filter) : m_Filter(filter) {}
    // The branch and its marked sub-branches, each an entry when it has qualifying notes; 0 for
    // a null, unmarked or already gathered branch.
    int AddBranch(CBranch* branch);
    // Appends the entry's notes (none for an entry without branch); false for a bad index.
    bool GetNotes(int index, std::vector<NoteFaultEntry>& out) const;
    // With reduce off the branch's path from the root; on, a machine's name or the path below
    // the machine above the branch. False for a bad index or an entry without branch.
    bool GetLabel(int index, QString& label, bool reduce) const;
    bool CopyBranchRecords(int index, std::vector<NoteFaultEntry>& out) const { return GetNotes(index, out); }
    bool GetBranchLabel(int index, QString& label, bool reduce) const {
        return GetLabel(index, label, reduce);
    }

    std::vector<std::unique_ptr<BranchNoteEntry>> m_Entries;
    FailureFilter m_Filter;
};
using FailureBranchList = BranchNoteCollection;

// The rows of one failures report, from the fault-source cells and from the tree notes.
class FailureReportData {
public:
    explicit FailureReportData(const FailureFilter& filter) : m_Delvan(filter), m_Notes(filter) {}
    // The fault-source cells of the list by machine, their worst findings as rows; 1.
    int BuildDelvanRows(std::vector<CDataCell*> cells);
    // The notes of the items that are branches and of their marked sub-branches as rows; 1.
    int BuildNoteRows(const std::vector<I_TreeItem*>& items);

    DelvanFaultCollection m_Delvan;
    BranchNoteCollection m_Notes;
    std::vector<FailureRow> m_DelvanRows;
    std::vector<FailureRow> m_NoteRows;
};
