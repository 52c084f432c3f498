#pragma once

// The online measuring-point navigation and unit assignment of the database window: the
// handlers are members of CDBChild (app/dbwindow/DbOnlinePoints.cpp).
#include <vector>

class CBranch;
class I_DB_TreeItem;

// The measuring points among the items (branches of type 3 to 5), in their order.
std::vector<CBranch*> KeepMeasuringPoints(const std::vector<I_DB_TreeItem*>& items);
