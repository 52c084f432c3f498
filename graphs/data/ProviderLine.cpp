#include "graphs/data/ProviderLine.h"

#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"

QString IProviderLine::GetCellPathText() {
    CDataCell* cell = GetDataCell();
    return cell ? GetTreeItemPath(cell, true) : QString();
}
