#include "online/gui/OnlineUnitListDlgBase.h"

#include <QTreeView>

using namespace platform::ui;

namespace onlinegui {
const QIcon& ConnectedUnitIcon() {
    static const QIcon icon;
    return icon;
}
const QIcon& OtherUnitIcon() {
    static const QIcon icon;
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
    m_nRows = count;
    endResetModel();
}

void OnlineUnitListModel::Redraw() {}

int OnlineUnitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int OnlineUnitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Columns.size());
}

QVariant OnlineUnitListModel::data(const QModelIndex& index, int role) const {
    (void)index;
    (void)role;
    return {};
}

QVariant OnlineUnitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    (void)section;
    (void)orientation;
    (void)role;
    return {};
}

COnlineUnitListDlgBase::COnlineUnitListDlgBase(const DialogTemplate* dialogTemplate, I_Db* db, int unitType,
                                               QWidget* parent)
    : Dialog(dialogTemplate, parent), m_pDb(db), m_nUnitType(unitType) {}

COnlineUnitListDlgBase::~COnlineUnitListDlgBase() = default;

std::vector<int> COnlineUnitListDlgBase::GetSelectedRows() const {
    return {};
}
void COnlineUnitListDlgBase::SelectRow(int row) {
    (void)row;
}
void COnlineUnitListDlgBase::UpdateButtons() {}
std::vector<IOnlineUnit*> COnlineUnitListDlgBase::GetRowUnits() const {
    return {};
}
IOnlineUnit* COnlineUnitListDlgBase::GetRowUnit(int row) const {
    (void)row;
    return nullptr;
}
bool COnlineUnitListDlgBase::GetSelectedUnits(std::vector<IOnlineUnit*>& units) const {
    units.clear();
    return false;
}
bool COnlineUnitListDlgBase::UnitNameExists(const QString& name) {
    (void)name;
    return false;
}
bool COnlineUnitListDlgBase::UnitNetIdExists(const QString& netId) {
    (void)netId;
    return false;
}
void COnlineUnitListDlgBase::OnDelete() {}
void COnlineUnitListDlgBase::OnItemChanged() {}
void COnlineUnitListDlgBase::OnClick(int row) {
    (void)row;
}
bool COnlineUnitListDlgBase::OnInitDialog() {
    return Dialog::OnInitDialog();
}
void COnlineUnitListDlgBase::OnOK() {
    EndDialog(IDOK);
}
void COnlineUnitListDlgBase::OnCancel() {
    EndDialog(IDCANCEL);
}
bool COnlineUnitListDlgBase::OnCommand(int id, int code) {
    return Dialog::OnCommand(id, code);
}
bool COnlineUnitListDlgBase::eventFilter(QObject* watched, QEvent* event) {
    return Dialog::eventFilter(watched, event);
}
void COnlineUnitListDlgBase::keyPressEvent(QKeyEvent* event) {
    Dialog::keyPressEvent(event);
}
void COnlineUnitListDlgBase::SetUpList(std::vector<OnlineUnitListModel::Column> columns) {
    (void)columns;
}
COnlineUnitList* COnlineUnitListDlgBase::RefreshUnitList() {
    return m_pUnitList;
}
void COnlineUnitListDlgBase::ResetRowCount() {}
QIcon COnlineUnitListDlgBase::GetRowIcon(IOnlineUnit* unit) const {
    (void)unit;
    return {};
}
void COnlineUnitListDlgBase::SaveUnitList() {}
void COnlineUnitListDlgBase::DeleteUnit(const QString& guid) {
    (void)guid;
}
