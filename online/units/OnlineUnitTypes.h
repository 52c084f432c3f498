#pragma once

#include <QString>

#include <functional>

class I_Db;
class IOnlineUnit;

// The unit classes by type code: each built unit class registers a maker that constructs it
// from the definition text and the database with its own constructor arguments.
using OnlineUnitMaker = std::function<IOnlineUnit*(const QString& definitionXml, I_Db* db)>;

// False when the code already has a maker (the first stays) or is no unit type (0, 3, 10 and
// any code outside 1 to 9).
bool RegisterOnlineUnitType(int typeCode, OnlineUnitMaker maker);
// The unit of the definition's Type, or null for an empty text, a null database or a Type
// without a maker.
IOnlineUnit* CreateRegisteredOnlineUnit(const QString& definitionXml, I_Db* db);
// Registers every unit class that is built and hands the table to the unit lists. Each program
// and test executable calls it once at its start.
void RegisterOnlineUnitTypes();
