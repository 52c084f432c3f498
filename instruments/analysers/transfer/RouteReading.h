#pragma once

// The helpers of reading a walked route (`CZemo4InstrumentRoute::ReadMeasuredRoute`).
#include <QString>

#include <vector>

class CZemo4RouteItem;

// Appends the item and, unless it is a measurement, its descendants in pre-order; measurements
// only when asked for, their children never.
void CollectRouteItems(CZemo4RouteItem* item, std::vector<CZemo4RouteItem*>& items, bool withMeasurements);
// 1 and the database name for a root named "<text> '<database>'" (exactly one quoted part after
// a blank), else 0 and an empty name.
int ParseRouteRootDatabaseName(const QString& name, QString& out);
