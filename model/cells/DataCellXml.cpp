// The XML columns of a cell row; filled in as the cell's XML records exist.
#include "model/cells/DataCell.h"

void CDataCell::ApplyXmlColumnsFromRow(const CellRec& row) {
    (void)row;
}

void CDataCell::FillXmlColumnsOfRow(CellRec& row) const {
    (void)row;
}
