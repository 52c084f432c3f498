// The save thread of the data cell dialog: the pages hand their edits to the cells, the cells
// are evaluated again where needed and every cell row is written in one transaction.
#include "dialogs/cell/DataCellDlg.h"

#include "controls/GraphHost.h"
#include "core/ProgramLog.h"
#include "database/DbTransaction.h"
#include "model/cells/DataCell.h"
#include "model/cells/RefSpec.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <optional>

namespace {

// Lines go to the program log only at log level 1 or less.
class SaveTrace {
public:
    explicit SaveTrace(int32_t level) : m_on(level <= 1) {}
    template <typename... Args> void operator()(const QString& format, const Args&... args) const {
        if (m_on)
            WriteLog(format, args...);
    }

private:
    bool m_on;
};

// The page's save step with its changed result logged under the member's name and ORed into
// evaluate; false when the page could not write what it holds.
bool LoggedSaveStep(const SaveTrace& log, ICellDlgPage* page, const char* name, I_InfoWnd* progress,
                    double from, double to, bool& evaluate) {
    int changed = 0;
    const bool written = page->SaveStep(changed, progress, from, to);
    log(QStringLiteral("%s (%d)"), QString::fromLatin1(name), changed);
    evaluate = evaluate || changed != 0;
    return written;
}

} // namespace

bool CDataCellDlg::SaveThread() {
    // 1: the pages' edits into the cells.
    for (ICellDlgPage* page : {m_paramsDlg.get(), m_routeDlg.get(), m_onlineDlg.get(), m_centerLineDlg.get()})
        if (page)
            page->ApplyToCells();

    // 2, 3
    const SaveTrace log(g_UserGlobalSettings.OrvexLogLevel);
    const bool skipEvaluation = g_UserGlobalSettings.DbgSkipEval != 0;
    const QString dbName = m_dbWindow ? m_dbWindow->GetDatabaseName() : QStringLiteral("-- no init --");
    log(QStringLiteral("Start Saving Thread. DB: %s, Cells count %d"), dbName, int(m_Cells.size()));
    I_InfoWnd* progress = GetProgressWindow();

    // A write that failed ends the save: the writes after it would wait for the same lock or
    // meet the same full disk, and the dialog stays open for another try.
    bool evaluate = false;
    // 4 to 8
    if (m_editDataDlg &&
        !LoggedSaveStep(log, m_editDataDlg.get(), "m_editDataDlg", progress, 0, 40, evaluate))
        return false;
    SetProgress(45);
    if (m_bandsDlg) {
        int changed = 0;
        int packsAffected = 0;
        m_bandsDlg->ApplyBands(changed, packsAffected);
        log(QStringLiteral("m_bandsDlg (%d)"), changed);
        evaluate = evaluate || packsAffected != 0;
    }
    if (m_delvanLimits &&
        !LoggedSaveStep(log, m_delvanLimits.get(), "m_delvanLimits", progress, 45, 50, evaluate))
        return false;
    SetProgress(50);

    // 9: cells whose states were never evaluated and that hold data (or are new) are evaluated;
    // an order analysis only when something else asks for it.
    for (CDataCell* cell : m_Cells) {
        if (!cell)
            continue;
        const bool qualifies =
            cell->GetSeverityId() == 0 && (cell->TestFlagRecursive() || cell->GetId() <= 0);
        if (qualifies) {
            if (!evaluate && cell->GetDataType() == 13)
                continue;
            evaluate = true;
        }
        log(QStringLiteral("m_Cells->eval (%d), ID: %d"), qualifies ? 1 : 0, cell->GetId());
    }
    SetProgress(55);

    // 11 to 16
    const std::pair<ICellDlgPage*, const char*> valueLimitPages[] = {
        {m_statLimits.get(), "m_statLimits"},
        {m_octLimits.get(), "m_octLimits"},
        {m_ultrasoundLimits.get(), "m_ultrasoundLimits"},
    };
    for (const auto& [page, name] : valueLimitPages)
        if (page && !LoggedSaveStep(log, page, name, progress, 55, 60, evaluate))
            return false;
    SetProgress(60);
    if (m_balanceDlg) {
        int changed = 0;
        if (!m_balanceDlg->SaveStep(changed, progress, 60, 65))
            return false;
    }
    SetProgress(65);
    CDataCell* first = m_Cells.empty() ? nullptr : m_Cells.front();
    // The reference page copied its controls into m_statRef before the thread started.
    if (m_statRefDlg && first && !first->SaveRefValues({m_statRef}))
        return false;
    if (m_specRefDlg && first && m_refSpec && !first->SaveRefXml(*m_refSpec))
        return false;
    SetProgress(70);
    if (m_specAbsLimDlg &&
        !LoggedSaveStep(log, m_specAbsLimDlg.get(), "m_specAbsLimDlg", progress, 70, 73, evaluate))
        return false;
    SetProgress(73);
    if (m_ordALim && !LoggedSaveStep(log, m_ordALim.get(), "m_ordALim", progress, 73, 75, evaluate))
        return false;
    SetProgress(75);

    // 17 to 20: every row in one transaction on the first cell's database. A row that could not
    // be written, or a commit that did not take, leaves none of them written.
    log(QStringLiteral("Start Cell Saving"));
    std::optional<CDbTransaction> transaction;
    if (first && first->GetDb())
        transaction.emplace(first->GetDb());
    const auto undo = [&transaction] {
        if (transaction)
            transaction->Rollback();
        return false;
    };
    // A throw ends the save as a refused write does; the scope's end would commit the rows.
    try {
        const bool evaluateCells = evaluate && !skipEvaluation;
        const double step = m_Cells.empty() ? 0.0 : 20.0 / double(m_Cells.size());
        for (size_t i = 0; i < m_Cells.size(); ++i) {
            CDataCell* cell = m_Cells[i];
            if (!cell)
                continue;
            const double p = 75.0 + double(i) * step;
            const QString path = GetTreeItemPath(cell, true);
            SetInfoTextF(QStringLiteral("%s"), path);
            SetProgress(p);
            if (evaluateCells) {
                log(QStringLiteral("Start Eval Cell (%d)"), cell->GetId());
                SetInfoTextF(QStringLiteral("%s ."), path);
                cell->ResetSeverities(progress, p, p + step / 3);
                SetInfoTextF(QStringLiteral("%s .."), path);
                cell->EvaluateAlarms(progress, p + step / 3, p + step);
                m_evaluatedCells.push_back(cell);
                SetInfoTextF(QStringLiteral("%s ..."), path);
                log(QStringLiteral("End Eval Cell (%d)"), cell->GetId());
            }
            // A new cell the database refuses stays without a row, and its caller leaves it out; a
            // stored cell's row that cannot be written fails the save.
            const bool isNew = !cell->IsStored();
            if (!cell->InsertIntoDb() && !isNew)
                return undo();
        }
        log(QStringLiteral("End Cell Saving"));

        // 21: images and files need the rows (and the new cells' ids); one that could not be
        // written fails the save as a row does.
        if (m_imageDlg && !m_imageDlg->SaveBinary())
            return undo();
        if (m_fileDlg && !m_fileDlg->SaveBinary())
            return undo();
        // The balancing page wrote its entries at its step; this second pass finds nothing left.
        if (m_balanceDlg && !m_balanceDlg->SaveBinary())
            return undo();

        // 22, 23
        SetProgress(100);
        log(QStringLiteral("End Saving Thread"));
        return !transaction || transaction->Commit();
    } catch (...) {
        undo();
        m_rowsRolledBack = true;
        throw;
    }
}
