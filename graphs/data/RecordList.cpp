/*
 * Shows a table of many rows in a tree view whose cell texts come from a callback when the view
 * asks for them. The list passes headings, row count and callback to its nested model, which
 * announces each change as a full reset. A reset drops the view's selection, so rows are to be
 * selected after the columns and rows are set. Selection goes by row number through the selection
 * model.
 */
#include "graphs/data/RecordList.h"

#include "controls/ZebraList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

class CRecordList::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Only the invisible root has rows; a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_Rows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_Headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_Rows || !m_Text)
            return QVariant();
        // Counts the requests that reach the callback; mutable because data is const.
        ++m_Requests;
        return m_Text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_Headings.size())
            return m_Headings[section];
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    void SetHeadings(const QStringList& headings) {
        beginResetModel();
        m_Headings = headings;
        endResetModel();
    }
    void SetRows(int rows, CellText text) {
        // Count and callback change inside one reset, so the view cannot ask the new callback for
        // a row of the old count.
        beginResetModel();
        m_Rows = rows;
        m_Text = std::move(text);
        endResetModel();
    }

    QStringList m_Headings;
    int m_Rows = 0;
    CellText m_Text;
    mutable int m_Requests = 0;
};

// The model is a child of the list, which deletes it.
CRecordList::CRecordList(QWidget* parent) : Wnd<QTreeView>(parent), m_pModel(new Model(this)) {
    setModel(m_pModel);
    setRootIsDecorated(false);
    // Lets the view take one row's height for all instead of measuring each, which would ask for
    // the texts of rows off screen.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    viewport()->setAttribute(Qt::WA_Hover, false);
    setItemDelegate(new ZebraCellDelegate(
        this, [](int row, int, QStyleOptionViewItem& option) { StripeListCell(row, option); }));
}

void CRecordList::PreSubclassWindow() {
    // The template's list asks for several selected rows; keep that whatever it said.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CRecordList::SetColumns(const QStringList& headings, const std::vector<int>& widths) {
    // The headings go first, since a header section must exist before it can be resized.
    m_pModel->SetHeadings(headings);
    for (size_t i = 0; i < widths.size(); ++i)
        header()->resizeSection(int(i), widths[i]);
}

// The callback is kept until the next call, so whatever it captures must live as long.
void CRecordList::SetRowCount(int rows, CellText text) {
    m_pModel->SetRows(rows, std::move(text));
}

int CRecordList::GetRowCount() const {
    return m_pModel->m_Rows;
}

void CRecordList::SetGridLines(bool on) {
    if (auto* delegate = dynamic_cast<ZebraCellDelegate*>(itemDelegate()))
        delegate->SetGridLines(on);
}

void CRecordList::SelectAll() {
    selectAll();
    // Clears the current cell but, with NoUpdate, leaves the selection as it is.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CRecordList::DeselectAll() {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Adds to the present selection instead of replacing it. Rows out of range are skipped: with 10
// rows, {3, 50} selects row 3 and scrolls nowhere, because only the last number given is looked at
// for the scrolling.
void CRecordList::SelectItems(const std::vector<int>& rows) {
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_pModel->m_Rows)
            selection.select(m_pModel->index(row, 0), m_pModel->index(row, m_pModel->columnCount({}) - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
    if (!rows.empty() && rows.back() >= 0 && rows.back() < m_pModel->m_Rows) {
        const QModelIndex last = m_pModel->index(rows.back(), 0);
        selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        scrollTo(last);
    }
}

std::vector<int> CRecordList::GetSelectedItems() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives the rows in no promised order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool CRecordList::IsRowSelected(int row) const {
    return selectionModel()->isRowSelected(row, QModelIndex());
}

int CRecordList::GetTextRequests() const {
    return m_pModel->m_Requests;
}

void CRecordList::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class, whose own select-all would leave the current cell set.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        SelectAll();
        event->accept();
        return;
    }
    Wnd<QTreeView>::keyPressEvent(event);
}
