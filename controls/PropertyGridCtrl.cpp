#include "controls/PropertyGridCtrl.h"

#include "controls/GraphStyleSet.h"
#include "controls/PropertyItems.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/Dialog.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;

// Every row as high as the view's font + 4 pixels.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(0, option.fontMetrics.height() + 4);
    }
};

QColor SysColor(int index) {
    return ColorFromRef(GetSysColor(index));
}

const QColor kLightYellow(255, 250, 205);
const QColor kWhite(255, 255, 255);

constexpr uint32_t kCellTextFlags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;

} // namespace

QVariant PropertyRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return {};
}

void PropertyRowModel::InsertRowAt(int index) {
    beginInsertRows({}, index, index);
    ++m_rows;
    endInsertRows();
}

void PropertyRowModel::RemoveRowAt(int index) {
    beginRemoveRows({}, index, index);
    --m_rows;
    endRemoveRows();
}

void PropertyRowModel::RemoveAllRows() {
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

void PropertyRowModel::InsertColumn(int index, const QString& text) {
    index = std::clamp(index, 0, int(m_headers.size()));
    beginInsertColumns({}, index, index);
    m_headers.insert(index, text);
    endInsertColumns();
}

void PropertyRowModel::RemoveAllColumns() {
    if (m_headers.isEmpty())
        return;
    beginRemoveColumns({}, 0, int(m_headers.size()) - 1);
    m_headers.clear();
    endRemoveColumns();
}

bool PropertyRowModel::SetColumnText(int index, const QString& text) {
    if (index < 0 || index >= m_headers.size())
        return false;
    m_headers[index] = text;
    emit headerDataChanged(Qt::Horizontal, index, index);
    return true;
}

OwnerDrawListView::OwnerDrawListView(QWidget* parent)
    : Wnd<QTreeView>(parent), m_model(new PropertyRowModel(this)) {
    setModel(m_model);
    setItemDelegate(new FixedRowDelegate(this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int OwnerDrawListView::GetColumnWidth(int column) const {
    return (column >= 0 && column < GetHeaderItemCount()) ? header()->sectionSize(column) : 0;
}

void OwnerDrawListView::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < GetHeaderItemCount())
        header()->resizeSection(column, width);
}

int OwnerDrawListView::HitTestRow(const QPoint& viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

int OwnerDrawListView::HitTestColumn(const QPoint& viewportPoint) const {
    return header()->logicalIndexAt(viewportPoint.x());
}

bool OwnerDrawListView::GetRowRect(int row, RECT& rect) const {
    if (row < 0 || row >= GetItemCount())
        return false;
    const QRect r = visualRect(m_model->index(row, 0));
    if (!r.isValid())
        return false;
    rect = {-horizontalOffset(), r.top(), header()->length() - horizontalOffset(), r.bottom() + 1};
    return true;
}

bool OwnerDrawListView::IsRowSelectedInView(int row) const {
    return row >= 0 && row < GetItemCount() && selectionModel()->isRowSelected(row, {});
}

std::vector<int> OwnerDrawListView::GetSelectedRowsInView() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void OwnerDrawListView::SetRedraw(bool redraw) {
    setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

void OwnerDrawListView::RedrawRow(int row) {
    RECT rect;
    if (GetRowRect(row, rect))
        viewport()->update(rect.ToQRect());
}

void OwnerDrawListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setFont(font());
    Dc dc(*painter);
    dc.SelectFont(font());
    PropDrawItem item;
    item.dc = &dc;
    item.row = index.row();
    item.rect = {-horizontalOffset(), option.rect.top(), header()->length() - horizontalOffset(),
                 option.rect.bottom() + 1};
    item.selected = IsRowSelectedInView(index.row());
    const_cast<OwnerDrawListView*>(this)->DrawItem(item);
    painter->restore();
    if (!m_gridLines)
        return;
    painter->save();
    painter->setPen(QPen(SysColor(COLOR_BTNFACE), 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int bottom = item.rect.bottom - 1;
    painter->drawLine(item.rect.left, bottom, item.rect.right - 1, bottom);
    for (int c = 0; c < GetHeaderItemCount(); ++c) {
        const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
        painter->drawLine(x, item.rect.top, x, item.rect.bottom - 1);
    }
    painter->restore();
}

bool GetSubItemRectFromHeader(const QTreeView* view, int row, int column, RECT& rect) {
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount())
        return false;
    const QHeaderView* header = view->header();
    if (column < 0 || column >= header->count())
        return false;
    const QRect rowRect = view->visualRect(view->model()->index(row, 0));
    if (!rowRect.isValid())
        return false;
    // sectionViewportPosition already has the horizontal scroll taken off.
    const int left = header->sectionViewportPosition(column);
    rect = {left, rowRect.top(), left + header->sectionSize(column), rowRect.bottom() + 1};
    return true;
}

PropertyGridRow::~PropertyGridRow() {
    for (IPropertyItem* item : m_cells)
        delete item;
}

// --- the base ---

bool IPropertyGridCtrl::AddItem(IPropertyItem* item) {
    if (!item)
        return false;
    m_items.push_back(item);
    RowModel()->InsertRowAt(int(m_items.size()) - 1);
    return true;
}

bool IPropertyGridCtrl::AddItemWithId(IPropertyItem* item, int id, int enabled, const QString& description) {
    if (!item)
        return false;
    item->SetId(id);
    item->SetEnabled(enabled);
    item->SetDescription(description);
    return AddItem(item);
}

IPropertyItem* IPropertyGridCtrl::FindItemById(int id) const {
    for (IPropertyItem* item : m_items)
        if (item && item->GetId() == id)
            return item;
    return nullptr;
}

IPropertyItem* IPropertyGridCtrl::FindItemByName(const QString& name) const {
    for (IPropertyItem* item : m_items)
        if (item && item->GetName() == name)
            return item;
    return nullptr;
}

int IPropertyGridCtrl::IndexOfItem(const IPropertyItem* item) const {
    if (!item)
        return -1;
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

bool IPropertyGridCtrl::SetItemEnabledById(int id, int enabled) {
    IPropertyItem* item = FindItemById(id);
    if (!item)
        return false;
    item->SetEnabled(enabled);
    return true;
}

bool IPropertyGridCtrl::SetItemNameById(int id, const QString& name) {
    IPropertyItem* item = FindItemById(id);
    if (!item)
        return false;
    item->SetName(name);
    return true;
}

bool IPropertyGridCtrl::InsertItem(PropertyGridRow* row, int index) {
    if (!row)
        return false;
    index = std::clamp(index, 0, int(m_gridRows.size()));
    m_gridRows.insert(m_gridRows.begin() + index, row);
    for (size_t i = size_t(index); i < m_gridRows.size(); ++i)
        if (m_gridRows[i])
            m_gridRows[i]->m_index = int32_t(i);
    RowModel()->InsertRowAt(index);
    return true;
}

bool IPropertyGridCtrl::SetColumnText(int column, const QString& text) {
    return RowModel()->SetColumnText(column, text);
}

void IPropertyGridCtrl::FillRow(Dc& dc, const RECT& rect, const QColor& color) const {
    dc.FillSolidRect(rect, color);
}

void IPropertyGridCtrl::DrawSeparatorRow(Dc& dc, const RECT& rect, const QString& text) const {
    dc.FillSolidRect(rect, SysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Qt::black);
    QFont bold = dc.Painter().font();
    bold.setWeight(QFont::Weight(700));
    const QFont previous = dc.SelectFont(bold);
    RECT textRect = rect;
    textRect.left += 4;
    dc.DrawText(text, textRect, kCellTextFlags);
    dc.SelectFont(previous);
}

// --- the two-column grid ---

BEGIN_MESSAGE_MAP(CPropertyGridCtrl, IPropertyGridCtrl)
ON_MESSAGE(WM_PROPGRID_COMMIT_EDITOR, OnCommitMessage)
ON_MESSAGE(WM_PROPGRID_CLOSE_EDITOR, OnCloseMessage)
END_MESSAGE_MAP()

CPropertyGridCtrl::CPropertyGridCtrl(const RECT& rect, QWidget* parent, int withHeader, double fraction0,
                                     double fraction1)
    : IPropertyGridCtrl(parent) {
    header()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (!withHeader)
        header()->hide();
    Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0);
    RowModel()->InsertColumn(0, g_strCommon.Property);
    RowModel()->InsertColumn(1, g_strCommon.Value);
    SetColumnWidth(0, int(rect.Width() * fraction0));
    SetColumnWidth(1, int(rect.Width() * fraction1) - GetSystemMetrics(SM_CXVSCROLL));
}

CPropertyGridCtrl::~CPropertyGridCtrl() {
    RemoveAll();
}

void CPropertyGridCtrl::RemoveAll() {
    std::vector<IPropertyItem*> items = std::move(m_items);
    m_items.clear();
    RowModel()->RemoveAllRows();
    // Each item closes its open editors as it goes.
    for (IPropertyItem* item : items)
        delete item;
}

void CPropertyGridCtrl::OnItemChanged(IPropertyItem* item) {
    const int row = IndexOfItem(item);
    if (row >= 0)
        RedrawRow(row);
}

int32_t CPropertyGridCtrl::IsItemSelected(const IPropertyItem* item) const {
    const int row = IndexOfItem(item);
    if (row < 0)
        return 0;
    const std::vector<int> selected = GetSelectedRowsInView();
    return (!selected.empty() && selected.front() == row) ? 1 : 0;
}

bool CPropertyGridCtrl::HoldsItem(const IPropertyItem* item) const {
    return IndexOfItem(item) >= 0;
}

void CPropertyGridCtrl::OnEditorCommit(IPropertyItem* item, QWidget* editor) {
    if (item && editor && HoldsItem(item))
        item->CommitEditor(editor);
}

void CPropertyGridCtrl::OnEditorClose(IPropertyItem* item, QWidget* editor) {
    if (item && editor && HoldsItem(item))
        item->CloseEditor(editor);
}

intptr_t CPropertyGridCtrl::OnCommitMessage(uintptr_t wParam, intptr_t lParam) {
    // Only pointers that name one of the grid's own items are followed.
    auto* item = reinterpret_cast<IPropertyItem*>(wParam);
    OnEditorCommit(HoldsItem(item) ? item : nullptr, reinterpret_cast<QWidget*>(lParam));
    return 0;
}

intptr_t CPropertyGridCtrl::OnCloseMessage(uintptr_t wParam, intptr_t lParam) {
    auto* item = reinterpret_cast<IPropertyItem*>(wParam);
    OnEditorClose(HoldsItem(item) ? item : nullptr, reinterpret_cast<QWidget*>(lParam));
    return 0;
}

void CPropertyGridCtrl::DrawItem(const PropDrawItem& draw) {
    if (GetHeaderItemCount() != 2 || draw.row < 0 || draw.row >= int(m_items.size()) || !m_items[draw.row])
        return;
    IPropertyItem* item = m_items[draw.row];
    Dc& dc = *draw.dc;
    QPainter& painter = dc.Painter();
    painter.save();
    if (dynamic_cast<CSeparatorProperty*>(item)) {
        DrawSeparatorRow(dc, draw.rect, item->GetName());
        painter.restore();
        return;
    }
    const bool editable = item->CanEdit() != 0;
    const QColor nameColour = editable ? (draw.selected ? Qt::white : Qt::black)
                                       : (draw.selected ? QColor(160, 160, 160) : QColor(128, 128, 128));
    QColor background;
    if (draw.selected) {
        background = SysColor(COLOR_HIGHLIGHT);
    } else {
        int separator = -1;
        for (int r = draw.row - 1; r >= 0; --r)
            if (dynamic_cast<CSeparatorProperty*>(m_items[r])) {
                separator = r;
                break;
            }
        const bool yellow = separator < 0 ? (draw.row % 2 == 0) : ((draw.row - separator) % 2 == 1);
        background = yellow ? kLightYellow : kWhite;
    }
    FillRow(dc, draw.rect, background);
    dc.SetBkMode(TRANSPARENT);

    RECT valueCell;
    const bool haveValue = GetSubItemRectFromHeader(this, draw.row, 1, valueCell);
    RECT nameCell = draw.rect;
    if (haveValue && valueCell.Width() >= 1)
        nameCell.right = valueCell.left;
    nameCell.left += 12;
    const QColor previous = dc.SetTextColor(nameColour);
    dc.DrawText(item->GetName() + item->GetNameSuffix(), nameCell, kCellTextFlags);
    if (haveValue)
        item->DrawValue(&dc, valueCell);
    dc.SetTextColor(previous);
    painter.restore();
}

void CPropertyGridCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int row = HitTestRow(event->position().toPoint());
        RECT cell;
        if (row >= 0 && row < int(m_items.size()) && m_items[row] &&
            GetSubItemRectFromHeader(this, row, 1, cell)) {
            cell.top -= 2;
            cell.bottom -= 2;
            if (cell.Width() > 0 && cell.Height() > 0) {
                m_items[row]->BeginEdit(cell);
                return;
            }
        }
    }
    IPropertyGridCtrl::mousePressEvent(event);
}

void CPropertyGridCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (auto* dialog = dynamic_cast<Dialog*>(parentWidget()))
            dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        IPropertyGridCtrl::keyPressEvent(event);
        event->accept();
        return;
    }
    IPropertyGridCtrl::keyPressEvent(event);
}

bool CPropertyGridCtrl::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return IPropertyGridCtrl::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = HitTestRow(help->pos());
    IPropertyItem* item = (row >= 0 && row < int(m_items.size())) ? m_items[row] : nullptr;
    if (!item || item->GetDescription().isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    m_toolTipText = item->GetDescription();
    RECT rowRect;
    GetRowRect(row, rowRect);
    // Plain text keeps the description's own line ends as the only breaks.
    QToolTip::showText(help->globalPos(), m_toolTipText, viewport(), rowRect.ToQRect());
    return true;
}

// --- the multi-column grid ---

CPropertyGridMultiColCtrl::CPropertyGridMultiColCtrl(const RECT& rect, QWidget* parent,
                                                     std::vector<PropertyGridColumn> columns,
                                                     int singleSelection)
    : IPropertyGridCtrl(parent) {
    if (columns.size() < 2) {
        // No window: the object stays a hidden child so that the parent still frees it.
        if (parent)
            setParent(parent);
        hide();
        return;
    }
    header()->setSectionsClickable(false);
    setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::ExtendedSelection);
    Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0);
    for (size_t i = 0; i < columns.size(); ++i)
        RowModel()->InsertColumn(int(i), columns[i].header);
    const int available = rect.Width() - GetSystemMetrics(SM_CXVSCROLL);
    for (size_t i = 0; i < columns.size(); ++i)
        SetColumnWidth(int(i), int(available * columns[i].widthFraction));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { NotifySelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { NotifySelection(); });
}

CPropertyGridMultiColCtrl::~CPropertyGridMultiColCtrl() {
    m_pListener = nullptr;
    RemoveAll();
}

void CPropertyGridMultiColCtrl::NotifySelection() {
    if (m_pListener)
        m_pListener->OnSelectionChanged();
}

void CPropertyGridMultiColCtrl::AddRow(const QString& key, IPropertyItem* item) {
    if (!item)
        return;
    auto* row = new PropertyGridRow(int32_t(m_gridRows.size()), QStringLiteral("row_") + key, 0, 1);
    row->AddCell(new CStaticProperty(this, QStringLiteral("static_") + key, item->GetName(), 0, 1));
    row->AddCell(item);
    InsertItem(row, int(m_gridRows.size()));
}

PropertyGridRow* CPropertyGridMultiColCtrl::GetRowItem(int index) const {
    return (index >= 0 && index < int(m_gridRows.size())) ? m_gridRows[index] : nullptr;
}

PropertyGridRow* CPropertyGridMultiColCtrl::FindRow(int index) const {
    for (PropertyGridRow* row : m_gridRows)
        if (row && row->m_index == index)
            return row;
    return nullptr;
}

IPropertyItem* CPropertyGridMultiColCtrl::FindItemByName(const QString& name) const {
    for (PropertyGridRow* row : m_gridRows)
        if (row)
            for (IPropertyItem* item : row->m_cells)
                if (item && item->GetName() == name)
                    return item;
    return nullptr;
}

int CPropertyGridMultiColCtrl::GetColumnCount() const {
    return GetHeaderItemCount();
}

bool CPropertyGridMultiColCtrl::IsRowSelected(int index) const {
    return IsRowSelectedInView(index);
}

bool CPropertyGridMultiColCtrl::AnySelectedRowEnabled() const {
    for (int row : GetSelectedRowsInView())
        if (PropertyGridRow* record = GetRowItem(row); record && record->m_enabled)
            return true;
    return false;
}

void CPropertyGridMultiColCtrl::SetRowSelected(int index, bool select) {
    if (index < 0 || index >= GetItemCount())
        return;
    const QModelIndex cell = RowModel()->index(index, 0);
    if (select) {
        selectionModel()->select(cell, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->select(cell, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void CPropertyGridMultiColCtrl::SetRowsSelectedByKey(const QString& key, bool select) {
    for (size_t i = 0; i < m_gridRows.size(); ++i)
        if (m_gridRows[i] && m_gridRows[i]->m_key == key)
            SetRowSelected(int(i), select);
}

void CPropertyGridMultiColCtrl::ClearSelection() {
    selectionModel()->clearSelection();
}

void CPropertyGridMultiColCtrl::DeleteSelectedRows() {
    SetRedraw(false);
    const std::vector<int> selected = GetSelectedRowsInView();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int index = *it;
        PropertyGridRow* row = GetRowItem(index);
        if (!row || !row->m_enabled)
            continue;
        m_gridRows.erase(m_gridRows.begin() + index);
        RowModel()->RemoveRowAt(index);
        delete row;
    }
    for (size_t i = 0; i < m_gridRows.size(); ++i)
        if (m_gridRows[i])
            m_gridRows[i]->m_index = int32_t(i);
    if (!selected.empty()) {
        selectionModel()->clearSelection();
        const int lowest = selected.front();
        if (lowest < GetItemCount()) {
            const QModelIndex cell = RowModel()->index(lowest, 0);
            selectionModel()->select(cell, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
            scrollTo(cell);
        }
    }
    SetRedraw(true);
}

void CPropertyGridMultiColCtrl::UpdateRowsEnabled() {
    for (PropertyGridRow* row : m_gridRows) {
        if (!row)
            continue;
        row->m_enabled = 0;
        for (size_t c = 1; c < row->m_cells.size(); ++c)
            if (row->m_cells[c] && row->m_cells[c]->IsEnabled())
                row->m_enabled = 1;
    }
    viewport()->update();
}

void CPropertyGridMultiColCtrl::RemoveAll() {
    std::vector<PropertyGridRow*> rows = std::move(m_gridRows);
    m_gridRows.clear();
    RowModel()->RemoveAllRows();
    for (PropertyGridRow* row : rows)
        delete row;
}

bool CPropertyGridMultiColCtrl::Locate(const IPropertyItem* item, int& row, int& column) const {
    if (!item)
        return false;
    for (size_t r = 0; r < m_gridRows.size(); ++r) {
        if (!m_gridRows[r])
            continue;
        const auto& cells = m_gridRows[r]->m_cells;
        const auto it = std::find(cells.begin(), cells.end(), item);
        if (it != cells.end()) {
            row = int(r);
            column = int(it - cells.begin());
            return true;
        }
    }
    return false;
}

void CPropertyGridMultiColCtrl::OnItemChanged(IPropertyItem* item) {
    int row = -1, column = -1;
    if (Locate(item, row, column))
        RedrawRow(row);
}

int32_t CPropertyGridMultiColCtrl::CanEditItem(const IPropertyItem* item) const {
    if (!item)
        return 0;
    int row = -1, column = -1;
    if (!Locate(item, row, column))
        return 1;
    return m_gridRows[row]->m_enabled;
}

int32_t CPropertyGridMultiColCtrl::IsItemSelected(const IPropertyItem* item) const {
    int row = -1, column = -1;
    return (Locate(item, row, column) && IsRowSelectedInView(row)) ? 1 : 0;
}

int32_t CPropertyGridMultiColCtrl::CanChangeItem(const IPropertyItem* item) const {
    int row = -1, column = -1;
    if (!m_pListener || !Locate(item, row, column))
        return 1;
    return m_pListener->CanChangeCell(row, column);
}

bool CPropertyGridMultiColCtrl::GetCellRect(int row, int column, RECT& rect) const {
    return GetSubItemRectFromHeader(this, row, column, rect);
}

void CPropertyGridMultiColCtrl::DrawItem(const PropDrawItem& draw) {
    PropertyGridRow* row = GetRowItem(draw.row);
    if (GetHeaderItemCount() < 2 || !row)
        return;
    Dc& dc = *draw.dc;
    QPainter& painter = dc.Painter();
    painter.save();
    if (row->m_separator) {
        DrawSeparatorRow(dc, draw.rect, row->m_key);
        painter.restore();
        return;
    }
    const QColor text = row->m_enabled ? SysColor(draw.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)
                                       : (draw.selected ? QColor(160, 160, 160) : SysColor(COLOR_GRAYTEXT));
    const QColor background =
        draw.selected ? SysColor(COLOR_HIGHLIGHT) : (draw.row % 2 ? kWhite : kLightYellow);
    FillRow(dc, draw.rect, background);
    dc.SetBkMode(TRANSPARENT);
    const QColor previous = dc.SetTextColor(text);
    for (size_t c = 0; c < row->m_cells.size(); ++c) {
        RECT cell;
        if (row->m_cells[c] && GetCellRect(draw.row, int(c), cell))
            row->m_cells[c]->DrawValue(&dc, cell);
    }
    dc.SetTextColor(previous);
    painter.restore();
}

void CPropertyGridMultiColCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        const int rowIndex = HitTestRow(point);
        if (PropertyGridRow* row = GetRowItem(rowIndex)) {
            for (size_t c = 0; c < row->m_cells.size(); ++c) {
                RECT cell;
                if (!row->m_cells[c] || !GetCellRect(rowIndex, int(c), cell) ||
                    !cell.ToQRect().contains(point))
                    continue;
                if (row->m_cells[c]->BeginEdit(cell))
                    return;
            }
        }
    }
    IPropertyGridCtrl::mousePressEvent(event);
}

void CPropertyGridMultiColCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_pListener) {
        const int rowIndex = HitTestRow(event->position().toPoint());
        PropertyGridRow* row = GetRowItem(rowIndex);
        if (!(row && !row->m_enabled))
            m_pListener->OnDoubleClickRow(rowIndex);
    }
    IPropertyGridCtrl::mouseDoubleClickEvent(event);
}

void CPropertyGridMultiColCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) {
        if (m_pListener)
            m_pListener->OnKey(event->key() == Qt::Key_Insert ? VK_INSERT : VK_DELETE,
                               uint32_t(std::max(1, event->count())), 0);
    } else if (event->key() == Qt::Key_A && IsCtrlKeyDown()) {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->clearSelection();
        selectAll();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        viewport()->update();
        NotifySelection();
    }
    IPropertyGridCtrl::keyPressEvent(event);
}
