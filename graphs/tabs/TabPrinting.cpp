// Page printing (placeholder bodies until it is built).
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

void CTab::PrintPage(platform::ui::Dc*, int, const RECT&) {}

void CGraphTabCtrl::PrintActivePage() {}
