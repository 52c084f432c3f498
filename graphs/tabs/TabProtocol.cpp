// Stored page descriptions (placeholder bodies until they are built).
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

void CTab::BuildFromTemplate() {}

void CGraphTabCtrl::BuildProtocol(Protocol*& out, int, bool) {
    out = nullptr;
}
