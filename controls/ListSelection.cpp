#include "controls/ListSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

constexpr auto kRows = QItemSelectionModel::Rows;

QModelIndex RowIndex(const QAbstractItemView* list, int row) {
    return list->model() ? list->model()->index(row, 0, list->rootIndex()) : QModelIndex();
}

// The first two steps of selecting a row; its index, invalid for no row.
QModelIndex SelectAndMark(QAbstractItemView* list, int row) {
    const QModelIndex index = RowIndex(list, row);
    if (!index.isValid() || !list->selectionModel())
        return {};
    list->selectionModel()->select(index, QItemSelectionModel::Deselect | kRows);
    list->selectionModel()->select(index, QItemSelectionModel::Select | kRows);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return index;
}

} // namespace

void GetSelectedItems(const QAbstractItemView* list, std::vector<int>& rows) {
    rows.clear();
    if (!list || !list->selectionModel())
        return;
    // By ranges: a list with every row selected holds one range, not an index per cell.
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (range.parent() != list->rootIndex())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

int GetFirstSelectedRow(const QAbstractItemView* list) {
    if (!list || !list->selectionModel())
        return -1;
    int first = -1;
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (range.parent() == list->rootIndex() && (first < 0 || range.top() < first))
            first = range.top();
    }
    return first;
}

void SelectListRow(QAbstractItemView* list, int row) {
    if (!list || !list->selectionModel() || !list->model())
        return;
    if (row < 0) {
        const QAbstractItemModel* model = list->model();
        const int rows = model->rowCount(list->rootIndex());
        const int columns = model->columnCount(list->rootIndex());
        if (rows > 0 && columns > 0)
            list->selectionModel()->select(
                QItemSelection(model->index(0, 0, list->rootIndex()),
                               model->index(rows - 1, columns - 1, list->rootIndex())),
                QItemSelectionModel::ClearAndSelect);
        return;
    }
    const QModelIndex index = RowIndex(list, row);
    if (!index.isValid())
        return;
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | kRows);
    if (!list->visualRect(index).intersects(list->viewport()->rect()))
        list->scrollTo(index);
}

void SelectListItem(QAbstractItemView* list, int row) {
    if (!list)
        return;
    const QModelIndex index = SelectAndMark(list, row);
    if (index.isValid() && !list->visualRect(index).intersects(list->viewport()->rect()))
        list->scrollTo(index);
}

void SelectListItems(QAbstractItemView* list, const std::vector<int>& rows) {
    if (!list || rows.empty())
        return;
    for (int row : rows)
        SelectAndMark(list, row);
    const QModelIndex last = RowIndex(list, rows.back());
    if (last.isValid())
        list->scrollTo(last);
}

void ClearListSelection(QAbstractItemView* list) {
    if (!list || !list->selectionModel())
        return;
    list->selectionModel()->clearSelection();
    list->selectionModel()->clearCurrentIndex();
}

void SelectAllListItems(QAbstractItemView* list) {
    if (!list || !list->selectionModel() || !list->model())
        return;
    QItemSelectionModel* selection = list->selectionModel();
    selection->clearSelection();
    const QAbstractItemModel* model = list->model();
    const int rows = model->rowCount(list->rootIndex());
    const int columns = model->columnCount(list->rootIndex());
    if (rows > 0 && columns > 0)
        selection->select(QItemSelection(model->index(0, 0, list->rootIndex()),
                                         model->index(rows - 1, columns - 1, list->rootIndex())),
                          QItemSelectionModel::Select);
    selection->clearCurrentIndex();
}
