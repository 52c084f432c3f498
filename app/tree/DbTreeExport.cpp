// The tree's export of a static cell's values.
#include "app/tree/DBTree.h"
#include "importexport/gui/ExportDataDlg.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"

void CDBTree::OnExportCell() {
    auto* cell = dynamic_cast<CDataCell*>(GetCurrentDbItem());
    if (!cell || !cell->IsStatic())
        return;
    ExportDataDlg dialog(this, cell, GetCellDisplayUnit(cell));
    dialog.DoModal();
}
