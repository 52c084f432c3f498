/*
 * Fills the registry in GraphWindowFactory.cpp with one creator per window class, so
 * MakeGraphWindow can build a window from a GraphWndClass value without the factory knowing the
 * concrete types. The creators capture nothing: whatever a window needs comes in as its parameters
 * and the page's database. The registration must run before a page makes its first window, because
 * an unregistered class yields null. The registry is keyed by class, so the order of the calls is
 * free and a second run just replaces each creator with an equal one.
 */
#include "graphs/tabs/GraphWindowFactory.h"

#include "graphs/windows/GraphWnd_CenterLine.h"
#include "graphs/density/GraphWnd_Density.h"
#include "graphs/windows/GraphWnd_Empty.h"
#include "graphs/windows/GraphWnd_OctSpec.h"
#include "graphs/windows/GraphWnd_OrdA.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "graphs/windows/GraphWnd_Static_Actual.h"
#include "graphs/windows/GraphWnd_Thermo.h"
#include "graphs/windows/GraphWnd_Txt.h"
#include "graphs/windows/GraphWnd_APS.h"
#include "graphs/windows/GraphWnd_PShift.h"
#include "graphs/windows/GraphWnd_SMAX.h"
#include "graphs/windows/GraphWnd_Delvan.h"
#include "graphs/windows/GraphWnd_Img.h"
#include "graphs/windows/GraphWnd_Record.h"
#include "graphs/windows/GraphWnd_FResp.h"
#include "graphs/windows/GraphWnd_Usound.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "graphs/windows/GraphWnd_FOrbit.h"

// One line per window class the program has, each registering its creator:
//     RegisterGraphWindowClass(GraphWndClass::GraphWnd_Spec, [](std::unique_ptr<GraphParams> p, I_Db* db)
//                              -> IGraphWnd* { return new GraphWnd_Spec(p.release(), db); });
// A class without a line makes no window: the factory answers false for its cells.
void RegisterGraphWindowClasses() {
    // Serves type code 16 alone in the factory's type table.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Record,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 // release() ends the unique_ptr's ownership, so the window takes
                                 // over the GraphParams. Passing p.get() instead would let p
                                 // delete the object when the lambda returns, while the window may
                                 // still point at it.
                                 return new GraphWnd_Record(p.release(), db);
                             });
    // Serves type codes 17 and 28. Of these, only 17 gets a view type of its own in
    // CTab::CreateGraphForCells.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_CenterLine,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_CenterLine(p.release(), db);
                             });
    // Serves type code 0, which is also what an ordinary page ends with when none of its cells is
    // found, and template pages where no record matched a cell. Without this line those cases
    // would get no window at all.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Empty,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Empty(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_OctSpec,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_OctSpec(p.release(), db);
                             });
    // Serves type codes 13 and 39.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_OrdA,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_OrdA(p.release(), db);
                             });
    // Serves ten type codes: 7, 8, 29, 36 to 38, 45, 47, 49 and 50.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Spec,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Spec(p.release(), db);
                             });
    // Serves the static row, codes 1 to 6, 11, 20, 24, 33, 46 and 48, as long as the StaticV2
    // setting is off.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Static,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Static(p.release(), db);
                             });
    // Serves type codes 9, 10, 15 and 44.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Time,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Time(p.release(), db);
                             });
    // Has no row in the type table: GraphWndClassOfType puts it in place of GraphWnd_Static when
    // StaticV2 is on, so both classes need a creator.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Static2,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 // This constructor takes a third argument that the creator
                                 // signature has no place for, so each window made through the
                                 // registry gets 0.
                                 return new GraphWnd_Static2(p.release(), db, 0);
                             });
    // Has no type code either: CTab::CreateActualValueWindow asks for this class directly.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Static_Actual,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Static_Actual(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Thermo,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Thermo(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Txt,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Txt(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_APS,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_APS(p.release(), db);
                             });
    // Serves type codes 35 and 40 to 43.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Density,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Density(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_PShift,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_PShift(p.release(), db);
                             });
    // Serves type code 34, which shares view type 3 with many static and time codes when several
    // cells are shown together.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_SMAX,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_SMAX(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Delvan,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Delvan(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Img,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Img(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_FResp,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_FResp(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Usound,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Usound(p.release(), db);
                             });
    // Serves type code 12; code 27 goes to the separate class GraphWnd_FOrbit, registered next.
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_Orbit,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_Orbit(p.release(), db);
                             });
    RegisterGraphWindowClass(GraphWndClass::GraphWnd_FOrbit,
                             [](std::unique_ptr<GraphParams> p, I_Db* db) -> IGraphWnd* {
                                 return new GraphWnd_FOrbit(p.release(), db);
                             });
}
