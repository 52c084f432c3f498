#include "graphs/base/DatabaseViews.h"

#include "controls/GraphHost.h"
#include "graphs/base/GraphWnd.h"

void RefreshDatabaseViews(IGraphWnd* window, CDataCell*) {
    IGraphHost* host = window ? window->GetOwnerTab() : nullptr;
    if (!host)
        return;
    // The list shows the window's active cell; the tree's states change with any cell.
    host->RefreshDataList();
    host->RefreshTreeStates();
    host->InvalidateTree(true);
}
