#pragma once

#include "core/StrSection.h"

// "Route": texts of the route tree, in the order of the language file.
// clang-format off
#define STR_ROUTE_TEXTS(X) \
    X(Route, "Route : '%s'") \
    X(Routes, "Routes") \
    X(RouteList, "Routes") \
    X(RouteAltNameApendix, "alternative names are displayed") \
    X(RouteNameExists, "Route with such name already exists!") \
    X(ConfirmDeleteRoutes, "Do you really want to delete following route(s)?") \
    X(ConfirmDeleteItems, "Do you really want to delete following item(s)?") \
    X(NoDataCells, "No data cells in selection!") \
    X(AddItemQuestion, "Add selected item(s) to route '%s'?") \
    X(AddSelectionQuestion, "Add '%s' to route '%s'?") \
    X(DataCellsAlreadyInRoute, "All data cells(%d) are allready in route.") \
    X(SortRoutesByName, "Sort routes by names") \
    X(SelectRouteFirst, "Select route first!") \
    X(SetAltName, "Set Route Alt. Name") \
    X(NewAltName, "New Route Alt. Name") \
    X(FilterItems, "Filter items...")
// clang-format on

class strRoute : public CStrSection {
public:
    strRoute();

    STR_ROUTE_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strRoute g_strRoute;
