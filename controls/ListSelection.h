#pragma once

#include <vector>

class QAbstractItemView;

// Selection of any list of ours by row. The selection mark is the current index, which
// these set without changing the selection themselves.

// Clears the out list, then gives the selected rows in ascending order.
void GetSelectedItems(const QAbstractItemView* list, std::vector<int>& rows);
inline void GetSelectedRows(const QAbstractItemView* list, std::vector<int>& rows) {
    GetSelectedItems(list, rows);
}
// The first selected row, -1 for none.
int GetFirstSelectedRow(const QAbstractItemView* list);
// Only the row selected, marked and scrolled into view unless already partly visible; -1
// selects every row and leaves the mark.
void SelectListRow(QAbstractItemView* list, int row);
// Selects the row (deselected first, so both changes notify), makes it the mark and scrolls
// it into view unless it is already partly visible; other rows keep their state.
void SelectListItem(QAbstractItemView* list, int row);
// Each row as SelectListItem without its scrolling, then the last one scrolled into view;
// nothing for no rows.
void SelectListItems(QAbstractItemView* list, const std::vector<int>& rows);
// Mark -1 after both.
void ClearListSelection(QAbstractItemView* list);
void SelectAllListItems(QAbstractItemView* list);
