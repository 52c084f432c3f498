#include "graphs/tabs/GraphWindowFactory.h"

// One line per window class the program has, each registering its creator:
//     RegisterGraphWindowClass(GraphWndClass::GraphWnd_Spec, [](std::unique_ptr<GraphParams> p, I_Db* db)
//                              -> IGraphWnd* { return new GraphWnd_Spec(p.release(), db); });
// A class without a line makes no window: the factory answers false for its cells.
void RegisterGraphWindowClasses() {}
