#include "graphs/windows/GraphWnd.h"
#include "app/controls/GraphHost.h"
#include "graphs/windows/GraphTabPage.h"
