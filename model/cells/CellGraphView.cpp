/*
 * Resets a cell's graph view in place from a default-built one and then stores the cell; a cell
 * without a graph view yields 0.
 */
#include "model/cells/CellGraphView.h"

#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"

int ResetCellGraphView(CDataCell* cell) {
    if (!cell || !cell->GetGraphView())
        return 0;
    const GraphView defaults;
    defaults.CopyTo(cell->GetGraphView());
    return cell->InsertIntoDb() ? 1 : 0;
}
