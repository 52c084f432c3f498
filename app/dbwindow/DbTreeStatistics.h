#pragma once

#include "database/DbStatistics.h"

#include <QString>

class I_TreeItem;

// The counts of one run of the tree statistics are the database statistics' tallies.
using TreeStatistics = DbStatistics;

// Adds the item and everything below it: every branch (the item included), the machines and
// measuring points among them, and each cell whose count of stored data could be read, in
// exactly one kind. False for an item that is neither a branch nor a counted data cell.
bool CountTreeStatistics(I_TreeItem* item, TreeStatistics& stats);

// The text the command shows: a line per count, each ending with CR LF, the kinds of cells
// only where there are some.
QString FormatTreeStatistics(const TreeStatistics& stats);
