// The window's route services for cells that come into or leave the tree.
#include "app/DbChild.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>

namespace {

// Appends the route once.
void Remember(std::vector<CRoute*>& routes, CRoute* route) {
    if (std::find(routes.begin(), routes.end(), route) == routes.end())
        routes.push_back(route);
}

// Whether the route visits the cell's measuring point or machine through another cell.
bool VisitsPlaceOf(const CRoute* route, const CDataCell* cell) {
    const CBranch* point = cell->GetMeasPoint();
    const CBranch* machine = cell->GetMachine();
    return (point && route->ContainsMeasPoint(point)) || (machine && route->ContainsMachine(machine));
}

} // namespace

void CDBChild::AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) {
    if (!m_pDb)
        return;
    CNRouteList* list = m_pRouteWnd ? m_pRouteWnd->GetRouteList() : nullptr;
    std::vector<CRoute*> changed;
    for (CDataCell* cell : cells) {
        if (!cell || cell->GetToRoute() != 1)
            continue;
        for (const auto& owned : m_pDb->GetRoutes()) {
            CRoute* route = owned.get();
            if (!route || route->ContainsItem(cell) || !VisitsPlaceOf(route, cell) || !route->AddItem(cell))
                continue;
            if (list)
                list->AddCellToShownRoute(route, cell);
            Remember(changed, route);
        }
    }
    for (CRoute* route : changed)
        m_pDb->StoreRoute(route);
}

void CDBChild::RemoveCellsFromRoutes(const std::vector<CDataCell*>& cells) {
    if (!m_pDb)
        return;
    std::vector<CRoute*> changed;
    for (CDataCell* cell : cells) {
        if (!cell || cell->GetToRoute() != 1)
            continue;
        bool held = false;
        for (const auto& owned : m_pDb->GetRoutes()) {
            CRoute* route = owned.get();
            if (route && route->RemoveItem(cell)) {
                held = true;
                Remember(changed, route);
            }
        }
        // The route window's rows of the cell go too; every route it still took the cell out
        // of is stored as well, or the stored route would keep it.
        if (held)
            for (CRoute* route : RemoveItemFromRouteWnd(cell))
                Remember(changed, route);
    }
    for (CRoute* route : changed)
        m_pDb->StoreRoute(route);
}
