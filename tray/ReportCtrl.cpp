/*
 * Shows keyed rows in a table: CReportCtrl handles selection and mouse, and passes columns and
 * rows to ReportModel, which answers the view's questions from its own vectors. Columns have to be
 * added before rows, because AddRow compares the number of cells with the number of columns. A
 * refill resets the model and so drops the selection; RestoreSelection then finds the row again by
 * the remembered key. The model's begin and end calls must enclose each change, or the view's
 * indexes no longer match the data.
 */
#include "tray/ReportCtrl.h"

#include <QColor>
#include <QHeaderView>
#include <QMouseEvent>

// Qt also asks for the children of a cell by passing a valid parent; a flat table must answer 0
// there.
int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ReportRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < row.cells.size() ? row.cells[index.column()] : QVariant();
    case Qt::DecorationRole:
        if (index.column() == 0 && row.image >= 0 && row.image < int(m_icons.size()))
            return m_icons[size_t(row.image)];
        return {};
    case Qt::BackgroundRole:
        // The colour follows the position, not the key: rows 0, 2, 4 are light yellow and the
        // others white, so the stripes still alternate after a refill.
        return index.row() % 2 == 0 ? QColor(255, 255, 224) : QColor(255, 255, 255);
    default:
        return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles[section];
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ReportModel::AddColumn(const QString& title) {
    // First and last are the same index, the old count: with two titles the new column is 2.
    beginInsertColumns(QModelIndex(), int(m_titles.size()), int(m_titles.size()));
    m_titles.append(title);
    endInsertColumns();
}

void ReportModel::SetRows(std::vector<ReportRow> rows) {
    // The reset clears the view's selection without a selectionChanged signal, so the control's
    // remembered key outlives the refill.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ReportModel::AppendRow(ReportRow row) {
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

CReportCtrl::CReportCtrl(QWidget* parent, int id)
    : QTableView(parent), m_id(id), m_model(new ReportModel(this)) {
    setObjectName(QString::number(id));
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::Box);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would not hear this one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
}

CReportCtrl* CReportCtrl::Create(QWidget* parent, int id) {
    if (!parent)
        return nullptr;
    QWidget* placeholder = parent->findChild<QWidget*>(QString::number(id));
    if (!placeholder)
        return nullptr;
    // mapTo turns the placeholder's position into the parent's coordinates, which matters when it
    // sits inside a nested widget, since the list becomes a direct child of parent.
    const QRect rect(placeholder->mapTo(parent, QPoint(0, 0)), placeholder->size());
    placeholder->hide();
    // The placeholder keeps its name under another one, so the id finds the list.
    placeholder->setObjectName(QString::number(id) + QStringLiteral("-placeholder"));
    auto* control = new CReportCtrl(parent, id);
    control->setGeometry(rect);
    control->show();
    return control;
}

bool CReportCtrl::AddColumn(const QString& title, int width) {
    m_model->AddColumn(title);
    // Before the increment m_columns is the index of the new column. The model must have the
    // column by now, or there is no section to give a width to.
    setColumnWidth(m_columns, width);
    ++m_columns;
    return true;
}

bool CReportCtrl::AddRow(const QString& key, const QStringList& cells, int image) {
    if (cells.size() != m_columns || key.isEmpty())
        return false;
    m_model->AppendRow({key, image, cells});
    return true;
}

void CReportCtrl::ClearRows() {
    m_model->SetRows({});
}

// Tries the remembered key, then the first row. With "b" remembered and rows "a" and "c", it
// selects "a" and remembers that. An empty list keeps the old key, so a later refill can still
// return to it.
bool CReportCtrl::RestoreSelection() {
    if (GetRowCount() == 0) {
        clearSelection();
        return false;
    }
    if (!m_rememberedKey.isEmpty() && SelectByKey(m_rememberedKey))
        return true;
    const QString first = m_model->Rows().front().key;
    if (!SelectByKey(first))
        return false;
    m_rememberedKey = first;
    return true;
}

// Clears first, so a key that is not found leaves nothing selected. With duplicate keys the first
// row wins.
bool CReportCtrl::SelectByKey(const QString& key) {
    clearSelection();
    const std::vector<ReportRow>& rows = m_model->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key != key)
            continue;
        const QModelIndex index = m_model->index(int(i), 0);
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index, QAbstractItemView::EnsureVisible);
        return true;
    }
    return false;
}

QString CReportCtrl::GetSelectedKey() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.front().row() >= GetRowCount())
        return {};
    return m_model->Rows()[size_t(selected.front().row())].key;
}

void CReportCtrl::SetIcons(const std::vector<QIcon>& icons) {
    m_model->SetIcons(icons);
}

void CReportCtrl::BeginUpdate() {
    setUpdatesEnabled(false);
}

void CReportCtrl::EndUpdate() {
    setUpdatesEnabled(true);
}

void CReportCtrl::OnSelectionChanged() {
    // An emptied selection must not touch the remembered key: RestoreSelection passes that member
    // by reference to SelectByKey, whose clearSelection can lead here before the search starts.
    if (selectionModel()->selectedRows().isEmpty())
        return;
    // Queued, so the listeners run after the key below has been stored. With this as the context,
    // the call is dropped if the control is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit selectionChangedTo(m_id); }, Qt::QueuedConnection);
    m_rememberedKey = GetSelectedKey();
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The base class goes first, so the row under the pointer is selected before the signal.
        // rightClicked is emitted directly and thus arrives ahead of the queued
        // selectionChangedTo.
        QTableView::mousePressEvent(event);
        emit rightClicked(m_id);
        return;
    }
    if (!indexAt(event->position().toPoint()).isValid()) {
        // The empty area below the rows: the selection stays.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    // Other buttons get the base handling but send no signal.
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked(m_id, index.row());
}
