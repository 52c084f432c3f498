#include "online/gui/OnlineInstrumentsDlg.h"

#include "app/controls/SimpleMenu.h"

using namespace platform::ui;

COnlineInstrumentsDlg::COnlineInstrumentsDlg(I_Db* db, int unitType, QWidget* parent)
    : COnlineUnitListDlgBase(nullptr, db, unitType, parent) {}

COnlineInstrumentsDlg::~COnlineInstrumentsDlg() = default;

void COnlineInstrumentsDlg::OnAdd() {}
void COnlineInstrumentsDlg::OnEdit() {}
void COnlineInstrumentsDlg::OnRefresh() {}
void COnlineInstrumentsDlg::OnAnalyze() {}
std::vector<CT516_Unit*> COnlineInstrumentsDlg::GetSelectedT516Units() const {
    return {};
}
bool COnlineInstrumentsDlg::UnitNameExists(const QString& name) {
    (void)name;
    return false;
}
bool COnlineInstrumentsDlg::UnitNetIdExists(const QString& netId) {
    (void)netId;
    return false;
}
int COnlineInstrumentsDlg::HasUnitListChanged() const {
    return 0;
}
void COnlineInstrumentsDlg::CheckUnitVersion(const QString& guid) {
    (void)guid;
}
std::unique_ptr<CPopupMenu> COnlineInstrumentsDlg::BuildContextMenu() {
    return {};
}
bool COnlineInstrumentsDlg::OnInitDialog() {
    return COnlineUnitListDlgBase::OnInitDialog();
}
void COnlineInstrumentsDlg::OnOK() {
    COnlineUnitListDlgBase::OnOK();
}
bool COnlineInstrumentsDlg::OnCommand(int id, int code) {
    return COnlineUnitListDlgBase::OnCommand(id, code);
}
QString COnlineInstrumentsDlg::GetCellText(IOnlineUnit* unit, int column) const {
    (void)unit;
    (void)column;
    return {};
}
QIcon COnlineInstrumentsDlg::GetRowIcon(IOnlineUnit* unit) const {
    (void)unit;
    return {};
}
void COnlineInstrumentsDlg::OnListRightClick(const QPoint& position) {
    (void)position;
}
void COnlineInstrumentsDlg::UpdateUnitStates(bool onlyConnected) {
    (void)onlyConnected;
}
bool COnlineInstrumentsDlg::RunMenuCommand(uint32_t id) {
    (void)id;
    return false;
}
