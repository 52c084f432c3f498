/*
 * Turns data cells into graph windows on a page. A cell's type code picks a window class from a
 * table, the class picks a registered creator, and the creator builds the window, which is then
 * created as a child of the page and listed there. The CTab methods are the entry points: two of
 * them prepare parameters and pass through CreateGraphWindow, which settles the class, while
 * CreateActualValueWindow fixes the class itself. The creators sit in a map guarded by one mutex
 * and must be registered before the first window is made.
 */
#include "graphs/tabs/GraphWindowFactory.h"

#include "controls/GraphHost.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {

using C = GraphWndClass;

// The window class of each data-cell type code 0 to 50; the rest have none.
constexpr C kClassOfType[51] = {
    /* 0 */ C::GraphWnd_Empty,
    /* 1 */ C::GraphWnd_Static,
    /* 2 */ C::GraphWnd_Static,
    /* 3 */ C::GraphWnd_Static,
    /* 4 */ C::GraphWnd_Static,
    /* 5 */ C::GraphWnd_Static,
    /* 6 */ C::GraphWnd_Static,
    /* 7 */ C::GraphWnd_Spec,
    /* 8 */ C::GraphWnd_Spec,
    /* 9 */ C::GraphWnd_Time,
    /* 10 */ C::GraphWnd_Time,
    /* 11 */ C::GraphWnd_Static,
    /* 12 */ C::GraphWnd_Orbit,
    /* 13 */ C::GraphWnd_OrdA,
    /* 14 */ C::GraphWnd_APS,
    /* 15 */ C::GraphWnd_Time,
    /* 16 */ C::GraphWnd_Record,
    /* 17 */ C::GraphWnd_CenterLine,
    /* 18 */ C::GraphWnd_PShift,
    /* 19 */ C::GraphWnd_Img,
    /* 20 */ C::GraphWnd_Static,
    /* 21 */ C::None, // balancing
    /* 22 */ C::GraphWnd_FResp,
    /* 23 */ C::GraphWnd_Delvan,
    /* 24 */ C::GraphWnd_Static,
    /* 25 */ C::GraphWnd_Txt,
    /* 26 */ C::GraphWnd_Usound,
    /* 27 */ C::GraphWnd_FOrbit,
    /* 28 */ C::GraphWnd_CenterLine,
    /* 29 */ C::GraphWnd_Spec,
    /* 30 */ C::GraphWnd_OctSpec,
    /* 31 */ C::GraphWnd_Thermo,
    /* 32 */ C::None, // file
    /* 33 */ C::GraphWnd_Static,
    /* 34 */ C::GraphWnd_SMAX,
    /* 35 */ C::GraphWnd_Density,
    /* 36 */ C::GraphWnd_Spec,
    /* 37 */ C::GraphWnd_Spec,
    /* 38 */ C::GraphWnd_Spec,
    /* 39 */ C::GraphWnd_OrdA,
    /* 40 */ C::GraphWnd_Density,
    /* 41 */ C::GraphWnd_Density,
    /* 42 */ C::GraphWnd_Density,
    /* 43 */ C::GraphWnd_Density,
    /* 44 */ C::GraphWnd_Time,
    /* 45 */ C::GraphWnd_Spec,
    /* 46 */ C::GraphWnd_Static,
    /* 47 */ C::GraphWnd_Spec,
    /* 48 */ C::GraphWnd_Static,
    /* 49 */ C::GraphWnd_Spec,
    /* 50 */ C::GraphWnd_Spec,
};

// Pairs a class with its name; the table below feeds both AllGraphWndClasses and
// GraphWndClassName, so a new class needs an entry here to be listed and named.
struct ClassName {
    C cls;
    const char* name;
};
// Keep the entries in the order of the enum, since AllGraphWndClasses promises that order and
// copies this one.
constexpr ClassName kClassNames[] = {
    {C::GraphWnd_Empty, "GraphWnd_Empty"},
    {C::GraphWnd_Static, "GraphWnd_Static"},
    {C::GraphWnd_Spec, "GraphWnd_Spec"},
    {C::GraphWnd_Time, "GraphWnd_Time"},
    {C::GraphWnd_Orbit, "GraphWnd_Orbit"},
    {C::GraphWnd_OrdA, "GraphWnd_OrdA"},
    {C::GraphWnd_APS, "GraphWnd_APS"},
    {C::GraphWnd_Record, "GraphWnd_Record"},
    {C::GraphWnd_CenterLine, "GraphWnd_CenterLine"},
    {C::GraphWnd_PShift, "GraphWnd_PShift"},
    {C::GraphWnd_Img, "GraphWnd_Img"},
    {C::GraphWnd_FResp, "GraphWnd_FResp"},
    {C::GraphWnd_Delvan, "GraphWnd_Delvan"},
    {C::GraphWnd_Txt, "GraphWnd_Txt"},
    {C::GraphWnd_Usound, "GraphWnd_Usound"},
    {C::GraphWnd_FOrbit, "GraphWnd_FOrbit"},
    {C::GraphWnd_OctSpec, "GraphWnd_OctSpec"},
    {C::GraphWnd_Thermo, "GraphWnd_Thermo"},
    {C::GraphWnd_SMAX, "GraphWnd_SMAX"},
    {C::GraphWnd_Density, "GraphWnd_Density"},
    {C::GraphWnd_Static_Actual, "GraphWnd_Static_Actual"},
    {C::GraphWnd_Static2, "GraphWnd_Static2"},
};

// Registered at start on the GUI thread, read there later; the lock keeps a test's late
// registration safe all the same.
QMutex g_creatorsLock;
// The map is built on the first call. Callers must hold g_creatorsLock for as long as they use the
// reference or an iterator into the map.
std::map<C, GraphWndCreator>& Creators() {
    static std::map<C, GraphWndCreator> creators;
    return creators;
}

} // namespace

// The list is built once, on the first call, and the returned reference stays valid until the
// program ends.
const std::vector<GraphWndClass>& AllGraphWndClasses() {
    static const std::vector<GraphWndClass> all = [] {
        std::vector<GraphWndClass> list;
        for (const ClassName& entry : kClassNames)
            list.push_back(entry.cls);
        return list;
    }();
    return all;
}

const char* GraphWndClassName(GraphWndClass cls) {
    for (const ClassName& entry : kClassNames)
        if (entry.cls == cls)
            return entry.name;
    return "None";
}

// The range test guards the table index, so its limit 50 and the table size 51 must change
// together. With staticV2 on, code 5 gives GraphWnd_Static2, code 7 still gives GraphWnd_Spec, and
// 51 or -1 gives None.
GraphWndClass GraphWndClassOfType(int typeCode, bool staticV2) {
    if (typeCode < 0 || typeCode > 50)
        return C::None;
    const C cls = kClassOfType[typeCode];
    return cls == C::GraphWnd_Static && staticV2 ? C::GraphWnd_Static2 : cls;
}

// The setting is read at each call, so a change applies to windows made afterwards.
GraphWndClass GraphWndClassOfType(int typeCode) {
    return GraphWndClassOfType(typeCode, g_UserGlobalSettings.StaticV2 != 0);
}

void RegisterGraphWindowClass(GraphWndClass cls, GraphWndCreator creator) {
    QMutexLocker guard(&g_creatorsLock);
    // An empty creator is erased rather than stored, so the map holds only callable entries;
    // MakeGraphWindow relies on this and calls without a test.
    if (creator)
        Creators()[cls] = std::move(creator);
    else
        Creators().erase(cls);
}

bool HasGraphWindowCreator(GraphWndClass cls) {
    QMutexLocker guard(&g_creatorsLock);
    return Creators().count(cls) != 0;
}

IGraphWnd* MakeGraphWindow(GraphWndClass cls, std::unique_ptr<GraphParams>& params, I_Db* db) {
    GraphWndCreator creator;
    {
        QMutexLocker guard(&g_creatorsLock);
        auto it = Creators().find(cls);
        if (it == Creators().end())
            return nullptr;
        // The creator is copied so that it can run after the lock is released. QMutex is not
        // recursive by default, so a window constructor that used the registry under the lock
        // would block itself.
        creator = it->second;
    }
    // From here the caller's params is null, even if creating the window on the page fails later.
    return creator(std::move(params), db);
}

// ======== The page's window creation ========

namespace {

// A small-captioned, sizable child frame (WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS,
// WS_CLIPCHILDREN, WS_CAPTION, WS_THICKFRAME); the window draws its tool caption itself.
constexpr uint32_t kGraphWindowStyle = 0x56C40000;

// The node's record of the cell, the cell's own view and its type.
std::unique_ptr<GraphParams> NewParamsOfCell(CDataCell* cell) {
    auto params = std::make_unique<GraphParams>();
    params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    // A cell without a view leaves ViewParams as GraphParams set it up.
    if (GraphView* view = cell->GetGraphView())
        view->CopyTo(params->ViewParams);
    return params;
}

// Created over the rectangle as a child of the page, placed by fractions and listed.
bool CreateOnPage(CTab* page, IGraphWnd* window, const platform::ui::RECT& rect) {
    // On failure the window is deleted here, so callers must not touch their pointer after a false
    // answer.
    if (!window->Create(page, rect, kGraphWindowStyle, 0)) {
        delete window;
        return false;
    }
    window->SaveRelativeRect();
    page->AppendWindow(window);
    return true;
}

} // namespace

// On false, out is null. The params are still the caller's if no class or creator was found, but
// are gone if the window was made and could not be created on the page.
bool CTab::CreateGraphWindow(const RECT& rect, std::unique_ptr<GraphParams>& params, IGraphWnd*& out) {
    out = nullptr;
    if (!params)
        return false;
    I_Db* db = GetDatabase();
    int type = 0;
    int matched = 0;
    const int count = params->Cells.GetCount();
    if (isTemplatePage) {
        type = params->dataType;
        IGraphHost* host = GetOwnerWindow();
        // Binds each template record to a selected cell of the host, or to id 0 if there is none.
        // The last match decides the type: records matching types 7 and then 9 give a
        // GraphWnd_Time.
        for (int i = 0; i < count; ++i) {
            SDSDCRec* record = params->Cells[i];
            CDataCell* cell = nullptr;
            if (host && host->FindSelectedCellForRecord(params.get(), i, cell) && cell) {
                record->DataCellId = cell->GetId();
                type = cell->GetDataType();
                ++matched;
            } else {
                record->DataCellId = 0;
            }
        }
    } else {
        // An ordinary page takes the first non-zero type among the cells found in its database.
        // With no database or no cell found, the type stays 0 and gives the empty window.
        for (int i = 0; i < count && type == 0; ++i)
            if (CDataCell* cell = db ? db->FindCell(params->Cells[i]->DataCellId) : nullptr)
                type = cell->GetDataType();
    }
    // The test for no match comes first, so an unmatched template page gets the empty window even
    // if its stored type, such as 21, has no class.
    const GraphWndClass cls =
        isTemplatePage && matched == 0 ? GraphWndClass::GraphWnd_Empty : GraphWndClassOfType(type);
    if (cls == GraphWndClass::None)
        return false;
    IGraphWnd* window = MakeGraphWindow(cls, params, db);
    if (!window || !CreateOnPage(this, window, rect))
        return false;
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    // From the second window on, the new one is raised above its siblings, except on the preview
    // page.
    if (windows.size() >= 2 && !(control && control->GetPreviewTab() == this))
        window->raise();
    out = window;
    return true;
}

bool CTab::CreateGraphForCell(const RECT& rect, CDataCell* cell, IGraphWnd*& out) {
    out = nullptr;
    if (!cell)
        return false;
    std::unique_ptr<GraphParams> params = NewParamsOfCell(cell);
    params->dataType = cell->GetDataType();
    // A property the cell lacks is passed as 0, or UnitNone for the unit, so the window cannot
    // tell a missing value from a real zero.
    params->dataLen = cell->HasDuration() ? cell->GetDuration() : 0.0f;
    params->hipass = cell->HasFreqMin() ? cell->GetFreqMin() : 0.0;
    params->lopass = cell->HasFreqMax() ? cell->GetFreqMax() : 0.0;
    params->lines = cell->HasLines() ? cell->GetLines() : 0;
    params->range = cell->HasBandRange() ? cell->GetBandRange() : 0.0;
    params->EnvFmax = cell->HasEnvFreqMax() ? cell->GetEnvFreqMax() : 0.0;
    params->EnvFmin = cell->HasEnvFreqMin() ? cell->GetEnvFreqMin() : 0.0;
    params->detect = cell->HasDetectType() ? cell->GetDetectType() : 0;
    params->unit = cell->HasUnit() ? cell->GetUnit() : k220::UnitNone;
    return CreateGraphWindow(rect, params, out);
}

bool CTab::CreateGraphForCells(const RECT& rect, std::vector<CDataCell*> cells, IGraphWnd*& out) {
    out = nullptr;
    // Drops null cells and those failing TestFlagRecursive. Going backwards keeps the remaining
    // indexes valid after an erase, and cells is a by-value copy, so the caller's list is
    // unchanged.
    for (size_t i = cells.size(); i-- > 0;)
        if (!cells[i] || !cells[i]->TestFlagRecursive())
            cells.erase(cells.begin() + std::ptrdiff_t(i));
    if (cells.empty())
        return false;
    auto params = std::make_unique<GraphParams>();
    for (CDataCell* cell : cells)
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    // The first remaining cell alone sets the view type for the whole window; codes not listed
    // keep the default view.
    CDataCell* first = cells.front();
    GraphView* view = params->ViewParams;
    switch (first->GetDataType()) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 15:
    case 24:
    case 34:
    case 48:
        view->ViewType = 3;
        break;
    case 7:
    case 8:
    case 47:
    case 49:
    case 50:
        view->ViewType = g_UserGlobalSettings.ViewTypeMulti;
        // Only the label setting is taken from the first cell's own view; the rest of that view is
        // not carried over.
        if (GraphView* own = first->GetGraphView())
            view->DisplayLabel = own->DisplayLabel;
        break;
    case 13:
        view->ViewType = 6;
        break;
    case 14:
    case 18:
    case 22:
    case 26:
        view->ViewType = 1;
        break;
    case 17:
        view->ViewType = 2;
        break;
    default:
        break;
    }
    return CreateGraphWindow(rect, params, out);
}

bool CTab::CreateActualValueWindow(const RECT& rect, CDataCell* cell, IGraphWnd*& out) {
    out = nullptr;
    if (!cell)
        return false;
    std::unique_ptr<GraphParams> params = NewParamsOfCell(cell);
    // The class is fixed, so the cell's type code is not consulted and even types without a class,
    // such as 32, can be shown. The database is the cell's own, not the page's.
    IGraphWnd* window = MakeGraphWindow(GraphWndClass::GraphWnd_Static_Actual, params, cell->GetDb());
    if (!window || !CreateOnPage(this, window, rect))
        return false;
    out = window;
    return true;
}
