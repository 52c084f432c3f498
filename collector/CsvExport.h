#pragma once

// The worker's scheduled CSV export: the export folder's previous content backed up into a
// dated folder or deleted, then the cells marked for export written for the last window.
class CDataCell;
class IDbError;
class QString;

// One export run, when the program time has passed the worker's next export time; moves that
// time forward, also after a stop during the run.
void exportCsv(IDbError* log);

// The cell's export folder below base when the machine tree's folder names are used: one safe
// folder name per level from the tree root down to the cell's parent. False (folder = base)
// when the cell has no path to the root or the path would leave base.
bool MakeCellExportFolder(const CDataCell* cell, const QString& base, QString& folder);
