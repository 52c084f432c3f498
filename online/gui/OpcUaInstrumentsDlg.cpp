#include "online/gui/OpcUaInstrumentsDlg.h"

#include "controls/GraphHost.h"
#include "controls/MyTree.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/TreeItem.h"
#include "online/gui/OpcGenericDlg.h"
#include "online/gui/UaInstrEditDlg.h"
#include "online/opcua/OpcUaClientCert.h"
#include "online/opcua/OpcUaGenericTree.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QPointer>
#include <QTreeView>

#include <memory>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17119[] = {
    {onlinegui::IDC_UNIT_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 272, 162, ""},
    {onlinegui::IDC_ADD, ControlKind::PushButton, kTab, 286, 7, 50, 14, "#Add"},
    {onlinegui::IDC_EDIT, ControlKind::PushButton, kTab, 286, 24, 50, 14, "Edit"},
    {onlinegui::IDC_DELETE, ControlKind::PushButton, kTab, 286, 41, 50, 14, "Delete"},
    {COPCUAInstrumentsDlg::IDC_CREATE_TREE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 286, 73, 50, 14,
     "Create tree"},
    {COPCUAInstrumentsDlg::IDC_CERT, ControlKind::PushButton, kTab, 286, 90, 50, 14, "Cert"},
    {onlinegui::IDC_OK, ControlKind::PushButton, kTab, 286, 134, 50, 14, "OK"},
    {onlinegui::IDC_CANCEL, ControlKind::PushButton, kTab, 286, 155, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17119{"Online Instauments", 0, 343, 176, "MS Shell Dlg", 8, kItems17119};

constexpr int kOstrelType = 2;

// The tree window as the worker of the Ostrel build reaches it: each call is run on the GUI
// thread and waited for.
class TreeWindowSink : public ITreeWindowSink {
public:
    explicit TreeWindowSink(CMyTree* tree) : m_Tree(tree) {}
    void AddItemAndRedraw(I_DB_TreeItem* item) override {
        OnTree([item](CMyTree& tree) {
            tree.AddItem(item);
            tree.viewport()->update();
        });
    }
    void ExpandItem(I_DB_TreeItem* item) override {
        OnTree([item](CMyTree& tree) { tree.ExpandItem(item, false, false); });
    }
    void AddItemTree(I_DB_TreeItem* item) override {
        OnTree([item](CMyTree& tree) { tree.AddItemTree(item); });
    }
    void Repaint() override {
        OnTree([](CMyTree& tree) { tree.viewport()->update(); });
    }

private:
    void OnTree(const std::function<void(CMyTree&)>& action) {
        RunOnGui(
            [this, &action] {
                if (m_Tree)
                    action(*m_Tree);
            },
            true);
    }
    QPointer<CMyTree> m_Tree;
};

// The certificate's question and results as message boxes without an owner window.
class CertificateAsker : public IClientCertAsker {
public:
    bool AskOverwrite(const QString& text, const QString& caption) override {
        return ShowMessageBox(nullptr, text, caption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
    }
    void ShowCreated(const QString& text, const QString& caption) override {
        ShowMessageBox(nullptr, text, caption, MB_OK);
    }
    void ShowFailed(const QString& text, const QString& caption) override {
        ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
    }
};

SYSTEMTIME CurrentUtcTime() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SYSTEMTIME st;
    st.wYear = uint16_t(now.date().year());
    st.wMonth = uint16_t(now.date().month());
    st.wDayOfWeek = uint16_t(now.date().dayOfWeek() % 7);
    st.wDay = uint16_t(now.date().day());
    st.wHour = uint16_t(now.time().hour());
    st.wMinute = uint16_t(now.time().minute());
    st.wSecond = uint16_t(now.time().second());
    st.wMilliseconds = uint16_t(now.time().msec());
    return st;
}

// A password not typed anew keeps the unit's stored one under its key, also one whose key is
// not held here; one typed anew is under no key yet.
QString LoginParamsText(const UAInstrEditDlg& dlg, const COPCUA_Unit* unit = nullptr) {
    OPCUATypeParams params;
    params.Anonymous = dlg.m_Anonymous;
    params.User = dlg.m_User;
    params.Password = dlg.m_Password;
    if (unit && dlg.m_Password == unit->Password) {
        params.PasswordKeyId = unit->PasswordKeyId;
        params.PasswordUnread = unit->PasswordUnread;
    }
    params.Secondary = dlg.m_Backup;
    params.SecondaryNetId = dlg.m_BackupNetId;
    return params.ToText();
}

CMyTree* TreeWindowOf(I_Db* db) {
    IGraphHost* window = FindDbWindowServices(db);
    return window ? window->GetTreeWindow() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(COPCUAInstrumentsDlg, COnlineUnitListDlgBase)
ON_BN_CLICKED(COPCUAInstrumentsDlg::IDC_CREATE_TREE, OnCreateTree)
ON_BN_CLICKED(COPCUAInstrumentsDlg::IDC_CERT, OnGenerateCertificate)
END_MESSAGE_MAP()

COPCUAInstrumentsDlg::COPCUAInstrumentsDlg(I_Db* db, int unitType, QWidget* parent)
    : COnlineUnitListDlgBase(&kTemplate17119, db, unitType, parent) {}

COPCUAInstrumentsDlg::~COPCUAInstrumentsDlg() {
    m_Selection.clear();
}

bool COPCUAInstrumentsDlg::OnInitDialog() {
    COnlineUnitListDlgBase::OnInitDialog();
    SetWindowText(m_nUnitType == kOstrelType ? g_strCommon.OPCUA_Ostrel : g_strCommon.OPCUA_GENERIC);
    SetWindowTextOf(GetDlgItem(IDC_CERT), g_strCommon.GenerateCert);
    SetUpList({{g_strCommon.Name, 0.13},
               {g_strCommon.NetworkId, 0.13},
               {g_strCommon.Comment, 0.2},
               {g_strCommon.Use, 0.08, Qt::AlignHCenter}});
    if (RefreshUnitList()) {
        WaitCursor wait;
        for (IOnlineUnit* unit : GetRowUnits())
            unit->TestConnection();
    }
    ResetRowCount();
    if (GetList())
        GetList()->setFocus();
    SelectRow(0);
    UpdateButtons();
    if (QWidget* create = GetDlgItem(IDC_CREATE_TREE)) {
        SetWindowTextOf(create, g_strT516InstrDlg.BtnCreateTree);
        create->show();
    }
    return false;
}

QString COPCUAInstrumentsDlg::GetCellText(IOnlineUnit* unit, int column) const {
    switch (column) {
    case 0:
        return unit->GetName();
    case 1:
        return unit->GetNetId();
    case 2:
        return unit->GetComment();
    case 3:
        return unit->IsEnabled() ? g_strCommon.Yes : g_strCommon.No;
    default:
        return QString();
    }
}

COPCUA_Unit* COPCUAInstrumentsDlg::GetSelectedUnit() const {
    const std::vector<COPCUA_Unit*> units = GetSelectedUnits();
    return units.empty() ? nullptr : units.front();
}

std::vector<COPCUA_Unit*> COPCUAInstrumentsDlg::GetSelectedUnits() const {
    std::vector<COPCUA_Unit*> result;
    std::vector<IOnlineUnit*> units;
    GetSelectedUnits(units);
    for (IOnlineUnit* unit : units)
        if (auto* ua = dynamic_cast<COPCUA_Unit*>(unit))
            result.push_back(ua);
    return result;
}

void COPCUAInstrumentsDlg::OnAdd() {
    if (!m_pUnitList)
        return;
    UAInstrEditDlg dlg(this, g_strCommon.Add, m_nUnitType);
    if (dlg.DoModal() != IDOK)
        return;
    m_pUnitList->AddOrUpdateUnit(QString(), dlg.m_Name, m_nUnitType, dlg.m_NetId, dlg.m_Use, 1, dlg.m_Comment,
                                 0, LoginParamsText(dlg));
    ResetRowCount();
}

void COPCUAInstrumentsDlg::OnEdit() {
    auto* unit = dynamic_cast<COPCUA_Unit*>(GetSingleSelectedUnit());
    if (!unit)
        return;
    UAInstrEditDlg dlg(unit->GetUnitType(), unit->GetName(), unit->GetNetId(), unit->Secondary,
                       unit->SecondaryNetId, unit->GetComment(), unit->IsEnabled() ? 1 : 0, this,
                       g_strCommon.Edit, unit->Anonymous, unit->User, unit->Password);
    dlg.m_bPasswordOfAnotherKey = unit->IsPasswordOfAnotherKey();
    if (dlg.DoModal() != IDOK)
        return;
    unit->Anonymous = dlg.m_Anonymous;
    unit->User = dlg.m_User;
    unit->Password = dlg.m_Password;
    unit->Secondary = dlg.m_Backup;
    unit->SecondaryNetId = dlg.m_BackupNetId;
    m_pUnitList->AddOrUpdateUnit(unit->GetGuid(), dlg.m_Name, dlg.m_UnitType, dlg.m_NetId, dlg.m_Use, 1,
                                 dlg.m_Comment, 0, LoginParamsText(dlg, unit));
    {
        WaitCursor wait;
        unit->TestAndGetState();
    }
    ResetRowCount();
}

void COPCUAInstrumentsDlg::OnCreateTree() {
    if (m_nUnitType == kOstrelType)
        CreateOstrelTree();
    else
        CreateGenericTree();
}

void COPCUAInstrumentsDlg::CreateGenericTree() {
    m_Selection.clear();
    std::vector<IOnlineUnit*> rows;
    if (!m_pUnitList || !m_pUnitList->GetUnits(&rows, m_nUnitType))
        return;
    std::vector<IReadableOPCUnit*> units;
    for (IOnlineUnit* unit : rows)
        if (auto* ua = dynamic_cast<COPCUA_Unit*>(unit))
            units.push_back(ua);
    COPCGenericDlg dlg(&m_Selection, std::move(units), 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    CreateUaGenericTree(m_pDb, m_Selection);
    CMyTree* tree = TreeWindowOf(m_pDb);
    I_DB_TreeItem* root = m_pDb ? m_pDb->GetTreeRoot() : nullptr;
    if (tree && root) {
        tree->CollapseItem(root, false);
        tree->ExpandItem(root, false, false);
    }
}

void COPCUAInstrumentsDlg::CreateOstrelTree() {
    // The worker reads no widget: the unit is taken here.
    m_pOstrelUnit = GetSelectedUnit();
    CMyTree* tree = TreeWindowOf(m_pDb);
    std::unique_ptr<TreeWindowSink> sink = tree ? std::make_unique<TreeWindowSink>(tree) : nullptr;
    Run(&COPCUAInstrumentsDlg::CreateOstrelTreeTask, this, QString(), sink.get(), false);
    m_pOstrelUnit = nullptr;
}

void COPCUAInstrumentsDlg::CreateOstrelTreeTask(ProgressJob* job) {
    auto* dlg = job ? static_cast<COPCUAInstrumentsDlg*>(job->arg) : nullptr;
    if (!dlg || !dlg->m_pOstrelUnit || !dlg->m_pDb)
        return;
    dlg->m_pOstrelUnit->CreateOstrelTree(dlg->m_pDb->GetTreeRoot(), dlg->GetProgressWindow(),
                                         static_cast<ITreeWindowSink*>(job->userData));
}

void COPCUAInstrumentsDlg::OnGenerateCertificate() {
    const SYSTEMTIME start = CurrentUtcTime();
    CertificateAsker asker;
    CreateClientCertificate(start, ClientCertificateEnd(start), &asker);
}
