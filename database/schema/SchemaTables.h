#pragma once

#include "database/schema/TblDef.h"

#include <QStringList>

#include <vector>

// The schema of every database: one constant table definition per table, built before main.
// Tables, columns, codes and index flags are those every back-end creates and copies.

// The schema version this program creates and upgrades to.
constexpr int32_t CURRENT_SCHEMA_VERSION = 25;

// Infix in the names of the partition databases of a server database.
extern const QString PARTITION_NAME_INFIX; // "_part_"

// Information and tree tables.
extern const t_TblDef Tbl_Info;
extern const t_TblDef Tbl_Tree;
extern const t_TblDef Tbl_TreeNotes;
extern const t_TblDef Tbl_TreeMarks;
extern const t_TblDef Tbl_Tree_Sensors;
extern const t_TblDef Tbl_Tree_Bearings;
extern const t_TblDef Tbl_TreeSel;
extern const t_TblDef Tbl_TreeFilter;

// Cell definition and limit tables.
extern const t_TblDef Tbl_Cell;
extern const t_TblDef Tbl_CellStates;
extern const t_TblDef Tbl_CellBands;
extern const t_TblDef Tbl_CellNotes;
extern const t_TblDef Tbl_SubTypes;
extern const t_TblDef Tbl_GraphMarks;
extern const t_TblDef Tbl_LimitGroups;
extern const t_TblDef Tbl_LimitLevels;

// Measurement data tables: the shared layout (rows keyed by CellId) and the per-cell
// templates, whose names hold one "%d" for the cell's id.
extern const t_TblDef Tbl_Cell_Stats;
extern const t_TblDef Tbl_Cell_Dyns;
extern const t_TblDef Tbl_Cell_Stat_Template; // "Tbl_Cell_Stat_%d"
extern const t_TblDef Tbl_Cell_Dyn_Template;  // "Tbl_Cell_Dyn_%d"
extern const t_TblDef Tbl_Images;
extern const t_TblDef Tbl_Records;
extern const t_TblDef Tbl_Cell_Bin;
extern const t_TblDef Tbl_StaticData_Readable;

// Catalogue and configuration tables.
extern const t_TblDef Tbl_Severity;
extern const t_TblDef Tbl_Routes;
extern const t_TblDef Tbl_Sensors;
extern const t_TblDef Tbl_Bearings;
extern const t_TblDef Tbl_TabTempl;
extern const t_TblDef Tbl_AlertNames;
extern const t_TblDef Tbl_OnlineUnits;
extern const t_TblDef Tbl_Vigilo;
extern const t_TblDef Tbl_User_Failure;

// The 31 fixed tables in creation order (the templates are not among them).
const std::vector<const t_TblDef*>& GetFixedSchemaTables();

// An index by which a table's rows are found for their owner (a tree item, a cell, a limit
// group, a parent): the indexes above lead with ID and serve no such lookup.
struct t_OwnerIndex {
    const t_TblDef* table;
    QStringList columns; // the owner column first
    // The name's suffix after "<table>_": the owner column in lower case.
    QString Suffix() const { return columns.front().toLower(); }
};

// Every owner lookup's index, Tbl_Cell_Dyns' CellId first.
const std::vector<t_OwnerIndex>& GetOwnerIndexes();
