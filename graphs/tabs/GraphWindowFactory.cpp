// The graph-window factory (placeholder bodies until it is built).
#include "graphs/tabs/Tab.h"
#include "model/cells/GraphParams.h"

bool CTab::CreateGraphWindow(const RECT&, std::unique_ptr<GraphParams>&, IGraphWnd*& out) {
    out = nullptr;
    return false;
}

bool CTab::CreateGraphForCell(const RECT&, CDataCell*, IGraphWnd*& out) {
    out = nullptr;
    return false;
}

bool CTab::CreateGraphForCells(const RECT&, std::vector<CDataCell*>, IGraphWnd*& out) {
    out = nullptr;
    return false;
}

bool CTab::CreateActualValueWindow(const RECT&, CDataCell*, IGraphWnd*& out) {
    out = nullptr;
    return false;
}
