#include "model/alarms/CellReevaluation.h"

#include "core/I_InfoWnd.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"

#include <utility>

namespace {

// An OK box with the warning icon.
constexpr uint32_t kStyleWarningOk = 48;

} // namespace

void PutBackSeverities(const std::vector<std::pair<CDataCell*, int32_t>>& before) {
    for (const auto& [cell, id] : before) {
        cell->SetSeverityId(id);
        cell->ResetDataCache(-1);
    }
    for (const auto& [cell, id] : before)
        cell->RefreshParentSeverity();
}

void EvaluateCellsWork(ProgressJob* job) {
    auto* evaluator = job ? static_cast<CProgressEvaluator*>(job->arg) : nullptr;
    if (!evaluator || !evaluator->GetDb())
        return;
    I_InfoWnd* progress = evaluator->GetProgressWindow();
    const std::vector<CDataCell*>& cells = evaluator->GetCells();
    if (cells.empty())
        return;
    std::vector<std::pair<CDataCell*, int32_t>> before;
    // Commits at the end only a transaction it began itself.
    CDbTransaction transaction(evaluator->GetDb());
    const bool began = evaluator->GetDb()->IsInTransaction();
    bool ended = false;
    const double share = 100.0 / double(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        if (!cell)
            continue;
        before.emplace_back(cell, cell->GetSeverityId());
        const double from = double(i) * share;
        cell->ResetSeverities(progress, from, from + 0.1 * share);
        cell->EvaluateAlarms(progress, from + 0.1 * share, double(i + 1) * share);
        // The server rolled the transaction back: every later write would be refused.
        if (evaluator->GetDb()->TransactionRolledBackByServer())
            break;
        // SQLite ended it itself (a full disk, an I/O error, a trigger's rollback): the cells
        // after would be written outside any transaction, each statement kept at once, and
        // then put back in memory with the rest.
        if (began && !evaluator->GetDb()->IsInTransaction()) {
            ended = true;
            break;
        }
    }
    if (transaction.Commit() && !ended)
        return;
    evaluator->SetKept(false);
    PutBackSeverities(before);
    if (!progress || !evaluator->TellsNotKept())
        return;
    // The cells not reached keep theirs as well.
    std::vector<QString> paths;
    for (CDataCell* cell : cells)
        if (cell)
            paths.push_back(GetTreeItemPath(cell, true));
    progress->ShowMessageBox(g_strTreeAction.CellsKeepAlarmState + CellPathLines(paths), g_strCommon.Warning,
                             kStyleWarningOk);
}

bool RecalculateCellsWithProgress(I_Db* db, const std::vector<CDataCell*>* cells, bool tellNotKept) {
    if (!db || !cells)
        return true;
    CProgressEvaluator evaluator(db, *cells, tellNotKept);
    evaluator.Run(&EvaluateCellsWork, &evaluator, g_strCommon.Evaluation, nullptr, false);
    return evaluator.Kept();
}

void StoreEvaluatedRows(const std::vector<CDataCell*>& cells, bool kept, EvaluatedNotStored& notStored) {
    for (CDataCell* cell : cells) {
        // A failed evaluation's rows hold nothing new to write again.
        if (kept && cell->InsertIntoDb())
            continue;
        // A kept evaluation stored the row itself: only a state the file does not hold is told.
        const int32_t shown = cell->GetSeverityId();
        int32_t stored = -1;
        if (!cell->ReadMaxSeverity(stored)) {
            (kept ? notStored.unread : notStored.notRead).push_back(cell);
        } else if (stored != shown || !kept) {
            cell->RefreshParentSeverity();
            notStored.keptState.push_back(cell);
        }
    }
}

void AddCellList(QString& text, const QString& heading, const std::vector<CDataCell*>& cells) {
    if (cells.empty())
        return;
    std::vector<QString> paths;
    paths.reserve(cells.size());
    for (const CDataCell* cell : cells)
        paths.push_back(GetTreeItemPath(cell, true));
    text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + heading + CellPathLines(paths);
}

QString EvaluatedNotStoredText(const EvaluatedNotStored& evaluated) {
    QString text;
    AddCellList(text, g_strTreeAction.CellsKeepAlarmState, evaluated.keptState);
    AddCellList(text, g_strTreeAction.CellsAlarmStateNotRead, evaluated.notRead);
    AddCellList(text, g_strTreeAction.CellsAlarmStateUnread, evaluated.unread);
    return text;
}

bool GetNextSeverityLevel(I_Db* db, int32_t severityId, SeverityRec& level) {
    if (!db || severityId <= 0)
        return false;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    const SeverityRec* found = nullptr;
    for (const SeverityRec& l : levels)
        if (l.Id == severityId) {
            found = &l;
            break;
        }
    if (!found)
        return false;
    for (const SeverityRec& l : levels)
        if (l.Severity > found->Severity) {
            level = l;
            return true;
        }
    return false;
}

int32_t GetSeverityIdForValue(const std::vector<SeverityRec>* levels, int32_t severity) {
    if (!levels || levels->empty() || severity <= 0)
        return -1;
    if (severity < levels->front().Severity)
        return levels->front().Id;
    if (severity > levels->back().Severity)
        return levels->back().Id;
    for (const SeverityRec& l : *levels)
        if (l.Severity == severity)
            return l.Id;
    return levels->front().Id;
}
