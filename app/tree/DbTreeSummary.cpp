// The item summary and the multigraph: tabs of graphs of the selected cells.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/controls/MessageBoxCheck.h"
#include "app/tree/DBTree.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrTreePopup.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd.h"
#include "graphs/windows/GraphWndHelpers.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <map>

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
