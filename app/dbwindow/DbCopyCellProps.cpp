// Copy Data Cell Properties: the modeless dialog for one source cell, and its completion
// (0x432), which copies the limits or the reference of the source into the selected cells of
// its kind.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/CopyCellPropDlg.h"
#include "app/dbwindow/DbCellsNotStored.h"
#include "app/tree/DBTree.h"
#include "database/DbTransaction.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCellBranches.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

// The copies into every selected cell of the source's kind; the cells whose limits changed
// are given back. A cell's reference and row store together or not at all: one whose reference
// or row did not store keeps its limits and reference as before and goes to notStored, one whose
// source reference could not be read the same to sourceNotRead. A source without a reference
// leaves the targets' references alone; a cell whose unit the source's does not convert into
// keeps its reference and goes to keptReference. A cell of another kind is left alone.
template <class Kind>
std::vector<CDataCell*> CopyIntoCellsOfKind(Kind* source, const std::vector<CDataCell*>& cells, bool limits,
                                            bool reference, std::vector<CDataCell*>& notStored,
                                            std::vector<CDataCell*>& sourceNotRead,
                                            std::vector<CDataCell*>& keptReference) {
    std::vector<CDataCell*> changed;
    for (CDataCell* cell : cells) {
        auto* target = dynamic_cast<Kind*>(cell);
        if (!target || target == source)
            continue;
        const CellLimitsBefore before(cell);
        const SYSTEMTIME modified = cell->GetModified();
        const bool limitsChanged = limits && target->CopyLimitsFrom(source);
        // The row's write comes first: it takes the write lock before the reference's reads, so
        // that no write of another program in between can refuse the transaction.
        CDbTransaction transaction(cell->GetDb());
        bool stored = cell->InsertIntoDb();
        int referenceCopy = 0;
        if (stored && reference) {
            referenceCopy = target->CopyReferenceFrom(source);
            stored = referenceCopy >= 0 || referenceCopy == CDataCell::kRefUnitNotConverted;
        }
        if (!stored || !transaction.Commit()) {
            // A failed commit has rolled back already.
            transaction.Rollback();
            before.PutBack(cell);
            cell->SetModified(modified);
            (referenceCopy == CDataCell::kRefSourceNotRead ? sourceNotRead : notStored).push_back(cell);
            continue;
        }
        if (referenceCopy == CDataCell::kRefUnitNotConverted)
            keptReference.push_back(cell);
        if (limitsChanged)
            changed.push_back(cell);
    }
    return changed;
}

} // namespace

void CDBChild::OnCopyCellProperties() {
    CDBTree* tree = GetTree();
    if (!tree)
        return;
    if (!CheckCanEditData(this))
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    auto* source = items.size() == 1 && items.front()->GetItemKind() == TREE_ITEM_DATA_CELL
                       ? dynamic_cast<CDataCell*>(items.front())
                       : nullptr;
    if (!source)
        return;
    // The window holds one dialog: an earlier one goes first.
    CloseCopyCellPropDlg();
    const QPoint topLeft = tree->mapToGlobal(QPoint(0, 0));
    const RECT rect{topLeft.x(), topLeft.y(), topLeft.x() + tree->width(), topLeft.y() + tree->height()};
    m_pCopySource = source;
    m_pCopyPropDlg = OpenCopyCellPropDlg(this, source, g_UserGlobalSettings.ClPropCpLim,
                                         g_UserGlobalSettings.ClPropCpRef, rect);
}

intptr_t CDBChild::OnCopyCellPropsMsg(uintptr_t, intptr_t) {
    if (!m_pCopyPropDlg || !GetTree())
        return 0;
    if (auto* dialog = dynamic_cast<CopyCellPropDlg*>(m_pCopyPropDlg.data())) {
        CDataCell* dialogSource = nullptr;
        dialog->GetChoices(m_bCopyLimits, m_bCopyReference, dialogSource);
    }
    CloseCopyCellPropDlg();
    if (!m_pCopySource || (!m_bCopyLimits && !m_bCopyReference))
        return 0;
    g_UserGlobalSettings.ClPropCpLim = m_bCopyLimits;
    g_UserGlobalSettings.ClPropCpRef = m_bCopyReference;
    g_UserGlobalSettings.WriteInt(QStringLiteral("Other_v2"), QStringLiteral("ClPropCpLim"), m_bCopyLimits);
    g_UserGlobalSettings.WriteInt(QStringLiteral("Other_v2"), QStringLiteral("ClPropCpRef"),
                                  m_bCopyReference);
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    if (cells.empty())
        return 0;
    std::vector<CDataCell*> changed;
    std::vector<CDataCell*> notStored;
    CellsNotRead notRead;
    EvaluatedNotStored stateNotStored;
    std::vector<CDataCell*> keptReference;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the stores and the evaluation.
        const SaveWaitBound lockWait(GetDb());
        {
            WaitCursor wait;
            const bool limits = m_bCopyLimits != 0;
            const bool reference = m_bCopyReference != 0;
            if (auto* statics = dynamic_cast<CDataCellStatic*>(m_pCopySource);
                statics && m_pCopySource->IsStatic())
                changed = CopyIntoCellsOfKind(statics, cells, limits, reference, notStored, notRead.source,
                                              keptReference);
            else if (auto* spectrum = dynamic_cast<CDataCellSpecType*>(m_pCopySource))
                changed = CopyIntoCellsOfKind(spectrum, cells, limits, reference, notStored, notRead.source,
                                              keptReference);
            else
                return 0;
            UpdateAllGraphs(1, 1);
        }
        if (!changed.empty()) {
            // The box below names the cells of an evaluation the file did not keep.
            const bool kept = RecalculateCellsWithProgress(GetDb(), &changed, false);
            StoreEvaluatedRows(changed, kept, stateNotStored);
        }
        busy = lockWait.RanOut();
    }
    if (!changed.empty()) {
        RecomputeTreeSeverity();
        UpdateAllGraphs(1, 1);
        UpdateTabSeverityIcons();
        RefreshDataList();
    }
    TellCellsNotChanged(this, notStored, busy, stateNotStored, keptReference, notRead);
    return 0;
}
