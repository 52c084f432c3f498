#pragma once

#include <functional>
#include <memory>
#include <vector>

class GraphParams;
class I_Db;
class IGraphWnd;

// The graph window classes the pages make, chosen by the data-cell type code of the cells a
// window shows. None: the type has no window.
enum class GraphWndClass {
    None,
    GraphWnd_Empty,
    GraphWnd_Static,
    GraphWnd_Spec,
    GraphWnd_Time,
    GraphWnd_Orbit,
    GraphWnd_OrdA,
    GraphWnd_APS,
    GraphWnd_Record,
    GraphWnd_CenterLine,
    GraphWnd_PShift,
    GraphWnd_Img,
    GraphWnd_FResp,
    GraphWnd_Delvan,
    GraphWnd_Txt,
    GraphWnd_Usound,
    GraphWnd_FOrbit,
    GraphWnd_OctSpec,
    GraphWnd_Thermo,
    GraphWnd_SMAX,
    GraphWnd_Density,
    GraphWnd_Static_Actual,
    GraphWnd_Static2,
};

// Every class, in the order above (without None).
const std::vector<GraphWndClass>& AllGraphWndClasses();
// The class's own name ("GraphWnd_Spec"); "None" for None.
const char* GraphWndClassName(GraphWndClass cls);

// The class of a type code: 0 the empty window, 21, 32 and codes outside 0 to 50 none. The
// static row gives GraphWnd_Static2 when staticV2 is on.
GraphWndClass GraphWndClassOfType(int typeCode, bool staticV2);
// The same with "StaticV2" of the program settings.
GraphWndClass GraphWndClassOfType(int typeCode);

// Makes a window of a class from its parameters (which the window takes) and the database of
// its page; the window is not created yet.
using GraphWndCreator = std::function<IGraphWnd*(std::unique_ptr<GraphParams> params, I_Db* db)>;
// Sets the creator of a class (an empty one removes it).
void RegisterGraphWindowClass(GraphWndClass cls, GraphWndCreator creator);
bool HasGraphWindowCreator(GraphWndClass cls);
// A window of the class, which takes the parameters; null, with the parameters left to the
// caller, when the class has no creator.
IGraphWnd* MakeGraphWindow(GraphWndClass cls, std::unique_ptr<GraphParams>& params, I_Db* db);

// Registers the creator of every window class the program has. The program and the graphs
// tests call it once at start.
void RegisterGraphWindowClasses();
