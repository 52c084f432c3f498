#pragma once

class CDataCell;
class IGraphWnd;

// After a graph changed what is stored for a cell (limits, bands, alarm states): the record
// list and the tree states of the database window that shows the window's tab page are
// refreshed and the tree is repainted. Nothing for a null window or one outside a tab page.
// The cell is the one that changed, null for several.
void RefreshDatabaseViews(IGraphWnd* window, CDataCell* cell);
