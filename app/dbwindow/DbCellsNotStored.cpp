#include "app/dbwindow/DbCellsNotStored.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

CellLimitsBefore::CellLimitsBefore(const CDataCell* cell)
    : m_packs(cell->CloneLimitPacks()), m_bands(cell->GetBandsCopy()) {}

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

void TellCellsNotChanged(QWidget* parent, const std::vector<CDataCell*>& cells, bool busy) {
    if (cells.empty())
        return;
    // A long list would not fit the box: its first cells stand for it.
    constexpr size_t kShownPaths = 10;
    QString text = g_strTreeAction.CellsNotChanged;
    for (size_t i = 0; i < cells.size() && i < kShownPaths; ++i)
        text += QLatin1Char('\n') + GetTreeItemPath(cells[i], true);
    if (cells.size() > kShownPaths)
        text += QStringLiteral("\n...");
    if (busy)
        text += QStringLiteral("\n\n") + g_strDb.DataBusy;
    ShowMessageBox(parent, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}
