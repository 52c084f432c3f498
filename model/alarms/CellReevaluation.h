#pragma once

#include "database/Progress.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CDataCell;
class I_Db;
struct SeverityRec;

// The re-evaluation of a set of cells after their limits or alarm settings changed: under a
// modal progress window (not cancellable) and inside one database transaction, each cell's
// stored severities are cleared and evaluated anew. And two look-ups on the severity levels.

// The progress object of one re-evaluation: the database and a copy of the cell list (the
// cells are not owned).
class CProgressEvaluator : public CProgress {
public:
    CProgressEvaluator(I_Db* db, std::vector<CDataCell*> cells, bool tellNotKept = true)
        : m_pDb(db), m_Cells(std::move(cells)), m_bTellNotKept(tellNotKept) {}

    I_Db* GetDb() const { return m_pDb; }
    const std::vector<CDataCell*>& GetCells() const { return m_Cells; }
    // The progress window names the cells when the file did not keep the evaluation.
    bool TellsNotKept() const { return m_bTellNotKept; }
    // False once the evaluation's commit failed.
    bool Kept() const { return m_bKept; }
    void SetKept(bool kept) { m_bKept = kept; }

private:
    I_Db* m_pDb;
    std::vector<CDataCell*> m_Cells;
    bool m_bTellNotKept;
    bool m_bKept = true;
};

// The worker of the re-evaluation; its job argument is the CProgressEvaluator. Each cell gets
// an equal share of the percent range: a tenth for the reset, the rest for the evaluation.
// A transaction is begun only when none is open, and only that one is committed. When its
// commit fails, the cells and the tree show again the states they had before, and, unless the
// caller tells it itself, the progress window tells which cells keep their state from before.
void EvaluateCellsWork(ProgressJob* job);

// After work on the cells that the file did not keep: each cell gets back the severity it had
// before, its record index is read again, and its branches roll up again.
void PutBackSeverities(const std::vector<std::pair<CDataCell*, int32_t>>& before);

// Re-evaluates the cells under the "Evaluating" progress window; nothing without a database
// or a list. False when the evaluation's commit failed: the cells show their states from before,
// named by the progress window unless tellNotKept is false (a caller that names them in a box
// of its own).
bool RecalculateCellsWithProgress(I_Db* db, const std::vector<CDataCell*>* cells, bool tellNotKept = true);

// The cells of an evaluation whose new alarm state the file does not hold: those given back the
// state their file holds, and those whose stored state could not be read either; and the cells
// evaluated and stored whose rows did not store again afterwards and whose stored state could
// not be read, which show the new state.
struct EvaluatedNotStored {
    std::vector<CDataCell*> keptState;
    std::vector<CDataCell*> notRead;
    std::vector<CDataCell*> unread;
};

// Stores the rows of cells evaluated again; `kept` is what the evaluation answered (false when
// its commit failed and it told nothing itself). A cell whose row did not store and whose file
// holds another alarm state than it shows (its evaluation did not store either) is given the
// stored state back and goes to keptState, one whose stored state could not be read to unread.
// After an evaluation the file did not keep, no row is written again: every cell gets the state
// its file holds and goes to keptState, or to notRead when that could not be read.
void StoreEvaluatedRows(const std::vector<CDataCell*>& cells, bool kept, EvaluatedNotStored& notStored);

// Appends the heading and the cells' paths, each on a line of its own, after a blank line when
// the text holds something already; nothing for no cells.
void AddCellList(QString& text, const QString& heading, const std::vector<CDataCell*>& cells);
// The lists of the cells whose new alarm state the file does not hold, as a box names them;
// empty for none.
QString EvaluatedNotStoredText(const EvaluatedNotStored& evaluated);

// The first level in list order more severe than the level of the id; false for a missing
// database, an id not above 0, no levels, an unknown id or no more severe level.
bool GetNextSeverityLevel(I_Db* db, int32_t severityId, SeverityRec& level);
// The id of the level of the severity value: -1 for no levels or a value not above 0; the
// first level below the first level's severity, the last above the last's; else the first
// level of exactly that severity, or the first level when there is none.
int32_t GetSeverityIdForValue(const std::vector<SeverityRec>* levels, int32_t severity);

// Name other parts of the program use.
inline bool FindNextSeverityLevel(I_Db* db, int32_t severityId, SeverityRec& level) {
    return GetNextSeverityLevel(db, severityId, level);
}
