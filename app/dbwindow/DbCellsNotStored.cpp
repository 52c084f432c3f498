/*
 * Keeps a cell's limits in memory in step with its stored row and reports the cells that were left
 * out. The snapshot has to be taken before the command changes the cell, since a failed store
 * restores exactly what it holds. The command gathers its failures in lists, which are joined into
 * one text at the end.
 */
#include "app/dbwindow/DbCellsNotStored.h"

#include "app/tree/TreeCopyEngine.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

CellLimitsBefore::CellLimitsBefore(const CDataCell* cell)
    : m_packs(cell->CloneLimitPacks()), m_bands(cell->GetBandsCopy()) {}

// Either copy may be null, so each is tested before it is dereferenced.
void CellLimitsBefore::PutBack(CDataCell* cell) const {
    if (m_bands)
        cell->SetBandsXml(*m_bands);
    if (m_packs)
        cell->SetLimitPacks(*m_packs);
}

bool StoreLimitsOrPutBack(CDataCell* cell, const CellLimitsBefore& before) {
    if (cell->InsertIntoDb())
        return true;
    before.PutBack(cell);
    return false;
}

void TellCellsNotChanged(QWidget* parent, const std::vector<CDataCell*>& cells, bool busy,
                         const EvaluatedNotStored& evaluated, const std::vector<CDataCell*>& keptReference,
                         const CellsNotRead& notRead) {
    QString text;
    AddCellList(text, g_strTreeAction.CellsNotChanged, cells);
    AddCellList(text, g_strTreeAction.CellsSourceNotRead, notRead.source);
    AddCellList(text, g_strTreeAction.CellsValuesNotRead, notRead.values);
    if (const QString states = EvaluatedNotStoredText(evaluated); !states.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + states;
    AddCellList(text, g_strTreeAction.CellsKeepReference, keptReference);
    // A busy database alone opens no box; the note about it only follows a list of cells.
    if (text.isEmpty())
        return;
    if (busy)
        text += QStringLiteral("\n\n") + g_strDb.DataBusy;
    ShowMessageBox(parent, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}
