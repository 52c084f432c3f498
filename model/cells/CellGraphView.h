#pragma once

class CDataCell;

// "Use Globals as Default" for one cell: its graph view gets every default (so each option
// falls back on the program's graph settings) and the cell is written. Starts no transaction;
// the command wraps its loop over the cells in one. 1, or 0 for a null cell or a failed write.
int ResetCellGraphView(CDataCell* cell);
