// The item summary and the multigraph: tabs of graphs of the selected cells.
#include "app/tree/DBTree.h"
#include "model/cells/DataCell.h"

void CDBTree::OnItemSummary() {}
void CDBTree::OnCreateMultigraph() {}
std::vector<CDBTree::SummaryGroup> CDBTree::GroupSummaryCells(const std::vector<CDataCell*>& cells,
                                                              int summaryType) {
    (void)cells, (void)summaryType;
    return {};
}
std::vector<CDataCell*> CDBTree::FilterMultigraphCells(const std::vector<CDataCell*>& cells,
                                                       bool filterActive) {
    (void)cells, (void)filterActive;
    return {};
}
