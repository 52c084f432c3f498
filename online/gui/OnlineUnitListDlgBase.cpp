#include "online/gui/OnlineUnitListDlgBase.h"

#include "controls/ListColourSet.h"
#include "controls/ZebraList.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <vector>

using namespace platform::ui;

namespace onlinegui {

namespace {

QIcon DiscIcon(const QColor& fill, const QColor& rim) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.end();
    return QIcon(picture);
}

} // namespace

const QIcon& ConnectedUnitIcon() {
    static const QIcon icon = DiscIcon(QColor(0, 176, 0), QColor(0, 110, 0));
    return icon;
}

const QIcon& OtherUnitIcon() {
    static const QIcon icon = DiscIcon(QColor(160, 160, 160), QColor(110, 110, 110));
    return icon;
}

} // namespace onlinegui

void OnlineUnitListModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    m_Columns = std::move(columns);
    endResetModel();
}

void OnlineUnitListModel::SetRowCount(int count) {
    beginResetModel();
    m_nRows = std::max(0, count);
    endResetModel();
}

void OnlineUnitListModel::Redraw() {
    if (m_nRows > 0 && !m_Columns.empty())
        emit dataChanged(index(0, 0), index(m_nRows - 1, int(m_Columns.size()) - 1));
}

int OnlineUnitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int OnlineUnitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Columns.size());
}

QVariant OnlineUnitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nRows || index.column() >= int(m_Columns.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_CellText ? m_CellText(index.row(), index.column()) : QString();
    case Qt::DecorationRole:
        if (index.column() == 0 && m_RowIcon) {
            QIcon icon = m_RowIcon(index.row());
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_Columns[size_t(index.column())].alignment | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const ListColourSet& colours = GetListColourSet();
        return index.row() % 2 == 0 ? colours.clrRowEven : colours.clrRowOdd;
    }
    default:
        return {};
    }
}

QVariant OnlineUnitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_Columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_Columns[size_t(section)].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_Columns[size_t(section)].alignment | Qt::AlignVCenter);
    return {};
}

void SetUpOwnerDataList(QTreeView* list) {
    auto* delegate = new ZebraCellDelegate(list, {});
    delegate->SetGridLines(true);
    list->setItemDelegate(delegate);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
}

void SetOwnerDataColumns(QTreeView* list, OnlineUnitListModel* model,
                         std::vector<OnlineUnitListModel::Column> columns) {
    if (!list || !model)
        return;
    // The viewport is laid out only when shown; the frame's inside is known at once.
    const int width = list->contentsRect().width();
    model->SetColumns(std::move(columns));
    const auto& set = model->GetColumns();
    // A share never narrower than its heading as the header draws it, nor than its cells' texts
    // as the view draws them (the first column with the row's icon).
    const QHeaderView* header = list->header();
    std::vector<int> widths(set.size()), least(set.size());
    int total = 0;
    for (size_t column = 0; column < set.size(); ++column) {
        least[column] = header->sectionSizeHint(int(column));
        QStyleOptionViewItem cell;
        cell.initFrom(list);
        cell.features = QStyleOptionViewItem::HasDisplay;
        if (column == 0) {
            cell.features |= QStyleOptionViewItem::HasDecoration;
            cell.decorationSize = list->iconSize();
        }
        for (const QString& text : set[column].texts) {
            cell.text = text;
            least[column] = std::max(
                least[column],
                list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), list).width());
        }
        widths[column] = std::max(int(set[column].widthShare * width), least[column]);
        total += widths[column];
    }
    // What the texts and headings took beyond their shares comes from the columns of free text,
    // the widest first, each down to its own least.
    std::vector<size_t> free;
    for (size_t column = 0; column < set.size(); ++column)
        if (set[column].texts.isEmpty())
            free.push_back(column);
    std::stable_sort(free.begin(), free.end(),
                     [&widths](size_t a, size_t b) { return widths[a] > widths[b]; });
    for (size_t column : free) {
        if (total <= width)
            break;
        const int taken = std::min(total - width, widths[column] - least[column]);
        widths[column] -= taken;
        total -= taken;
    }
    for (size_t column = 0; column < set.size(); ++column)
        list->setColumnWidth(int(column), widths[column]);
}

COnlineUnitListDlgBase::COnlineUnitListDlgBase(const DialogTemplate* dialogTemplate, I_Db* db, int unitType,
                                               QWidget* parent)
    : Dialog(dialogTemplate, parent), m_pDb(db), m_nUnitType(unitType) {}

COnlineUnitListDlgBase::~COnlineUnitListDlgBase() {
    // The list outlives this object while the widget tree is torn down, and a layout still
    // pending would ask the rows of a dialog that is gone.
    if (m_pModel) {
        m_pModel->SetCellText({});
        m_pModel->SetRowIcon({});
    }
    if (m_pList)
        m_pList->setModel(nullptr);
}

bool COnlineUnitListDlgBase::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_EDIT), g_strCommon.Edit);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_CANCEL), g_strCommon.Cancel);
    // Every control's key presses pass the hidden-functions key rule first.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    return true;
}

void COnlineUnitListDlgBase::SetUpList(std::vector<OnlineUnitListModel::Column> columns) {
    if (!m_pList) {
        QWidget* placeholder = GetDlgItem(onlinegui::IDC_UNIT_LIST);
        if (!placeholder)
            return;
        m_pList = ReplaceDialogControl(placeholder, new QTreeView);
        if (!m_pList)
            return;
        m_pModel = new OnlineUnitListModel(m_pList);
        m_pModel->SetCellText([this](int row, int column) {
            IOnlineUnit* unit = GetRowUnit(row);
            return unit ? GetCellText(unit, column) : QString();
        });
        m_pModel->SetRowIcon([this](int row) {
            IOnlineUnit* unit = GetRowUnit(row);
            return unit ? GetRowIcon(unit) : QIcon();
        });
        m_pList->setModel(m_pModel);
        SetUpOwnerDataList(m_pList);
        m_pList->setIconSize(QSize(16, 16));
        m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
        m_pList->installEventFilter(this);
        m_pList->viewport()->installEventFilter(this);
        connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this](const QItemSelection& selected, const QItemSelection&) {
                    if (!selected.isEmpty())
                        OnItemChanged();
                });
        connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnEdit(); });
        connect(m_pList, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& position) { OnListRightClick(position); });
    }
    SetOwnerDataColumns(m_pList, m_pModel, std::move(columns));
}

COnlineUnitList* COnlineUnitListDlgBase::RefreshUnitList() {
    m_pUnitList = m_pDb ? m_pDb->GetOnlineUnitManager() : nullptr;
    return m_pUnitList;
}

void COnlineUnitListDlgBase::ResetRowCount() {
    if (m_pModel)
        m_pModel->SetRowCount(m_pUnitList ? m_pUnitList->CountUnits(m_nUnitType) : 0);
}

std::vector<IOnlineUnit*> COnlineUnitListDlgBase::GetRowUnits() const {
    std::vector<IOnlineUnit*> units;
    if (m_pUnitList)
        m_pUnitList->GetUnits(&units, m_nUnitType);
    return units;
}

IOnlineUnit* COnlineUnitListDlgBase::GetRowUnit(int row) const {
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    return row >= 0 && size_t(row) < units.size() ? units[size_t(row)] : nullptr;
}

std::vector<int> COnlineUnitListDlgBase::GetSelectedRows() const {
    std::vector<int> rows;
    if (!m_pList)
        return rows;
    for (const QModelIndex& index : m_pList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

IOnlineUnit* COnlineUnitListDlgBase::GetSingleSelectedUnit() {
    if (!m_pUnitList)
        return nullptr;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, g_strT516InstrDlg.Msg_NoSelOnlnInstr, g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    return rows.size() == 1 ? GetRowUnit(rows.front()) : nullptr;
}

bool COnlineUnitListDlgBase::GetSelectedUnits(std::vector<IOnlineUnit*>& units) const {
    units.clear();
    if (!m_pDb || !m_pUnitList)
        return false;
    const std::vector<IOnlineUnit*> all = GetRowUnits();
    for (int row : GetSelectedRows())
        if (size_t(row) < all.size())
            units.push_back(all[size_t(row)]);
    return true;
}

void COnlineUnitListDlgBase::SelectRow(int row) {
    if (!m_pList || !m_pModel)
        return;
    QItemSelectionModel* selection = m_pList->selectionModel();
    selection->clearSelection();
    const int rows = m_pModel->rowCount();
    if (rows == 0)
        return;
    if (row < 0) {
        selection->select(QItemSelection(m_pModel->index(0, 0), m_pModel->index(rows - 1, 0)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
    }
    if (row >= rows)
        return;
    const QModelIndex index = m_pModel->index(row, 0);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_pList->scrollTo(index);
}

void COnlineUnitListDlgBase::UpdateButtons() {
    const size_t selected = GetSelectedRows().size();
    if (QWidget* edit = GetDlgItem(onlinegui::IDC_EDIT))
        edit->setEnabled(selected == 1);
    if (QWidget* erase = GetDlgItem(onlinegui::IDC_DELETE))
        erase->setEnabled(selected >= 1);
}

void COnlineUnitListDlgBase::OnItemChanged() {
    UpdateButtons();
}

void COnlineUnitListDlgBase::OnClick(int row) {
    if (row < 0)
        UpdateButtons();
}

bool COnlineUnitListDlgBase::UnitNameExists(const QString& name) {
    if (!RefreshUnitList())
        return false;
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    return std::any_of(units.begin(), units.end(),
                       [&](IOnlineUnit* unit) { return unit->GetName() == name; });
}

bool COnlineUnitListDlgBase::UnitNetIdExists(const QString& netId) {
    if (!RefreshUnitList())
        return false;
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    return std::any_of(units.begin(), units.end(),
                       [&](IOnlineUnit* unit) { return unit->GetNetId() == netId; });
}

void COnlineUnitListDlgBase::OnDelete() {
    if (!m_pUnitList)
        return;
    std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, g_strT516InstrDlg.Msg_NoSelOnlnInstr, g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<IOnlineUnit*> units;
    auto* root = m_pDb ? dynamic_cast<CBranch*>(m_pDb->GetTreeRoot()) : nullptr;
    int lastDeleted = 0;
    if (m_pUnitList->GetUnits(&units, m_nUnitType) && root) {
        QString message = g_strT516InstrDlg.Msg_InstrumentUsedInTree;
        bool kept = false;
        std::vector<int> toDelete;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (size_t(*row) >= units.size())
                continue;
            std::vector<CBranch*> points;
            root->FindByInstrumentGuid(units[size_t(*row)]->GetGuid(), points);
            if (points.empty()) {
                toDelete.push_back(*row);
                continue;
            }
            if (kept)
                message += '\n';
            message += units[size_t(*row)]->GetName();
            kept = true;
        }
        if (kept)
            ShowMessageBox(this, message, g_strCommon.Info, MB_OK | MB_ICONWARNING);
        for (int row : toDelete) {
            DeleteUnit(units[size_t(row)]->GetGuid());
            lastDeleted = std::max(lastDeleted, row);
        }
    }
    ResetRowCount();
    SelectRow(lastDeleted);
    if (m_pList)
        m_pList->setFocus();
    UpdateButtons();
}

void COnlineUnitListDlgBase::DeleteUnit(const QString& guid) {
    if (m_pUnitList)
        m_pUnitList->MarkDeleted(guid);
}

bool SaveUnitsOrTell(QWidget* parent, COnlineUnitList* list) {
    if (!list)
        return true;
    if (list->SaveAll())
        return true;
    if (list->UnitsNotSavedToTell())
        ShowMessageBox(parent, list->UnitsNotSavedText(), g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return false;
}

bool COnlineUnitListDlgBase::SaveUnitList() {
    return SaveUnitsOrTell(this, m_pUnitList);
}

QIcon COnlineUnitListDlgBase::GetRowIcon(IOnlineUnit* unit) const {
    (void)unit;
    return {};
}

void COnlineUnitListDlgBase::OnOK() {
    if (!SaveUnitList())
        return;
    EndDialog(IDOK);
}

void COnlineUnitListDlgBase::OnCancel() {
    if (m_pUnitList)
        m_pUnitList->LoadUnits();
    EndDialog(IDCANCEL);
}

bool COnlineUnitListDlgBase::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case onlinegui::IDC_ADD:
            OnAdd();
            return true;
        case onlinegui::IDC_EDIT:
            OnEdit();
            return true;
        case onlinegui::IDC_DELETE:
            OnDelete();
            return true;
        case onlinegui::IDC_OK:
            OnOK();
            return true;
        case onlinegui::IDC_CANCEL:
            OnCancel();
            return true;
        default:
            break;
        }
    }
    return Dialog::OnCommand(id, code);
}

bool COnlineUnitListDlgBase::IsHiddenKeyDown() const {
    return IsOem3KeyDown();
}

bool COnlineUnitListDlgBase::eventFilter(QObject* watched, QEvent* event) {
    // While the hidden-functions key is held no control takes a key press.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && IsHiddenKeyDown())
        return true;
    if (m_pList && watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            OnAdd();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            OnDelete();
            return true;
        }
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            SelectRow(-1);
            m_pModel->Redraw();
            return true;
        }
    }
    if (m_pList && watched == m_pList->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A plain press on no row drops the selection, as in the system's report lists.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pList->indexAt(mouse->position().toPoint()).isValid() &&
            !(mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            m_pList->selectionModel()->clearSelection();
    }
    if (m_pList && watched == m_pList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pList->indexAt(mouse->position().toPoint()).isValid())
            OnClick(-1);
    }
    return Dialog::eventFilter(watched, event);
}

void COnlineUnitListDlgBase::keyPressEvent(QKeyEvent* event) {
    // While the hidden-functions key is held its key presses reach no control.
    if (IsHiddenKeyDown()) {
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}
