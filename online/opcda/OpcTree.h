#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <vector>

class CBranch;
class COnlineUnitList;
class I_Db;
class IReadableOPCUnit;

// The branches, points and data cells that the OPC DA units dialog builds in one go from the
// measurements of a DataLoader project or from the generic OPC configuration, each cell bound
// to its OPC items.

// One OPC item of a generic unit.
struct OpcGenericLine {
    QString Tag; // item ID, branches joined with "."
    bool Enabled = false;
    k220::PhysicalUnit Unit = k220::UnitNone;
};

// The items chosen for one unit.
struct OpcGenericEntry {
    IReadableOPCUnit* Unit = nullptr; // not owned; a COpcDA_Unit
    std::vector<OpcGenericLine> Lines;
};

// The generic OPC configuration of the units dialog, in entry order.
using OpcGenericConfig = std::vector<OpcGenericEntry>;

// The DataLoader form: reads the project at the path, makes the top branch under the root and
// one point per OPC section line of the measurement definition file, with a cell per block.
// False with `message` when the project or the definition file can't be read (in the latter
// case the top branch stays and is given back). The refused lines and blocks are appended to
// `errors` in order, for the caller to show at the end.
bool CreateTreeFromDataLoader(I_Db* db, const QString& projectPath, const COnlineUnitList& units,
                              std::vector<QString>& errors, QString& message, CBranch*& top);

// The generic form: a machine under the root, a point per entry and a static-value cell per
// enabled line. False with "#Empty config read OPC first" for an empty configuration.
bool CreateTreeFromGenericConfig(I_Db* db, const OpcGenericConfig& config, QString& message, CBranch*& top);

// "_YYYYMMDD-HHMMSS" of the local time, the suffix of the top branches' names.
QString OpcTreeTimeText();
