/*
 * Lists the OPC DA units of one type, lets the user add and edit them, and turns their OPC items
 * into branches of the database's tree. The base class keeps the unit list, the selection and the
 * buttons; this code supplies the columns, the cell texts and the edit dialogs, and calls
 * ResetRowCount after a change so that the rows match the list again. The unit type decides what
 * the two extra buttons do. For generic units, OnReadOpc fills m_GenericConfig and OnCreateTree
 * builds from it, so reading comes first; for type 5, both work through the data loader's project
 * files.
 */
#include "online/gui/OpcDaInstrumentsDlg.h"

#include "controls/GraphHost.h"
#include "controls/MyTree.h"
#include "core/NumericUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "online/gui/DaInstrEditDlg.h"
#include "online/gui/OpcGenericDlg.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/OpcDataLoader.h"
#include "platform/ui/GuiThread.h"

#include <QTreeView>

#include <utility>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The three buttons without WS_VISIBLE start hidden. OnInitDialog shows the first two once they
// have their texts; IDC_HIDDEN gets neither there.
constexpr DialogItem kItems17122[] = {
    {onlinegui::IDC_UNIT_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 272, 162, ""},
    {onlinegui::IDC_ADD, ControlKind::PushButton, kTab, 283, 7, 63, 14, "Add"},
    {onlinegui::IDC_EDIT, ControlKind::PushButton, kTab, 284, 24, 62, 14, "Edit"},
    {onlinegui::IDC_DELETE, ControlKind::PushButton, kTab, 284, 41, 62, 14, "Delete"},
    {COPCDAInstrumentsDlg::IDC_READ_OPC, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 284, 69, 62, 14,
     "Read OPC Setup"},
    {COPCDAInstrumentsDlg::IDC_CREATE_TREE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 284, 86, 62, 14,
     "Create tree"},
    {COPCDAInstrumentsDlg::IDC_HIDDEN, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 284, 103, 62, 14,
     "Button"},
    {onlinegui::IDC_OK, ControlKind::PushButton, kTab, 285, 137, 61, 14, "OK"},
    {onlinegui::IDC_CANCEL, ControlKind::PushButton, kTab, 285, 155, 61, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17122{"Dialog", 0, 353, 176, "MS Shell Dlg", 8, kItems17122};

// Sends OnCreateTree and OnReadOpc down the data loader path; any other type takes the generic
// configuration.
constexpr int kDazUnitType = 5;
// OnCreateTree compares the end of CreateTreeFromDataLoader's message with this text, so the two
// must stay identical or the reader's own message is no longer split off.
const QString kReadDmiFailed = QStringLiteral("Can't read dmi file ???");

} // namespace

BEGIN_MESSAGE_MAP(COPCDAInstrumentsDlg, COnlineUnitListDlgBase)
ON_BN_CLICKED(COPCDAInstrumentsDlg::IDC_CREATE_TREE, OnCreateTree)
ON_BN_CLICKED(COPCDAInstrumentsDlg::IDC_READ_OPC, OnReadOpc)
END_MESSAGE_MAP()

COPCDAInstrumentsDlg::COPCDAInstrumentsDlg(I_Db* db, QWidget* parent, int unitType, QString caption)
    : COnlineUnitListDlgBase(&kTemplate17122, db, unitType, parent), m_Caption(std::move(caption)) {}

COPCDAInstrumentsDlg::~COPCDAInstrumentsDlg() = default;

bool COPCDAInstrumentsDlg::OnInitDialog() {
    // The order of the columns is the numbering GetCellText switches on; change both together. The
    // shares add up to 0.67 of the list's width, which leaves room for columns that their headings
    // make wider.
    SetUpList({{g_strCommon.Name, 0.13},
               {g_strCommon.NetworkId, 0.13},
               {g_strCommon.OPCDAInstance, 0.13},
               {g_strCommon.Comment, 0.20},
               {g_strCommon.Use, 0.08, Qt::AlignHCenter}});
    COnlineUnitListDlgBase::OnInitDialog();
    SetWindowText(m_Caption);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_EDIT), g_strCommon.Edit);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(onlinegui::IDC_CANCEL), g_strCommon.Cancel);
    if (QWidget* read = GetDlgItem(IDC_READ_OPC)) {
        SetWindowTextOf(read, g_strT516InstrDlg.BtnReadOPCSetup);
        read->show();
    }
    if (QWidget* create = GetDlgItem(IDC_CREATE_TREE)) {
        SetWindowTextOf(create, g_strT516InstrDlg.BtnCreateTree);
        create->show();
    }

    std::vector<IOnlineUnit*> units;
    // RefreshUnitList must run first, since it sets the m_pUnitList used right after it. The
    // states are updated before the rows are counted and shown.
    if (RefreshUnitList() && m_pUnitList->GetUnits(&units, m_nUnitType)) {
        WaitCursor wait;
        for (IOnlineUnit* unit : units)
            unit->UpdateConnectionState();
    }
    ResetRowCount();
    if (GetList())
        GetList()->setFocus();
    // Selecting comes after ResetRowCount because a model reset drops the selection, and before
    // UpdateButtons, which goes by the selected rows.
    SelectRow(0);
    UpdateButtons();
    // False because the focus has already been put on the list, as MFC dialogs report it.
    return false;
}

QString COPCDAInstrumentsDlg::GetCellText(IOnlineUnit* unit, int column) const {
    // A unit of another class, or null, gives a row of blank cells.
    auto* opc = dynamic_cast<COpcDA_Unit*>(unit);
    if (!opc)
        return QString();
    switch (column) {
    case 0:
        return opc->GetName();
    case 1:
        return opc->GetNetId();
    case 2:
        return opc->GetTypeParams() ? opc->GetTypeParams()->Instance : QString();
    case 3:
        return opc->GetComment();
    case 4:
        return opc->IsEnabled() ? g_strCommon.Yes : g_strCommon.No;
    default:
        return QString();
    }
}

void COPCDAInstrumentsDlg::OnAdd() {
    if (!m_pUnitList)
        return;
    DAInstrEditDlg dlg(this, g_strCommon.Add, m_nUnitType);
    if (dlg.DoModal() != IDOK)
        return;
    // The new unit's guid is made here, so that the unit is found again by it.
    const QString guid = CreateGuidString();
    // The type parameters go in empty, and the instance is set on the stored unit afterwards. That
    // step is skipped when the add reports failure or the guid leads to no COpcDA_Unit.
    if (m_pUnitList->AddOrUpdateUnit(guid, dlg.m_Name, m_nUnitType, dlg.m_NetId, dlg.m_Enabled,
                                     dlg.m_CurrentValues, dlg.m_Comment, 0, QString()))
        if (auto* unit = dynamic_cast<COpcDA_Unit*>(m_pUnitList->FindUnit(guid)))
            unit->SetInstance(dlg.m_Instance);
    ResetRowCount();
}

void COPCDAInstrumentsDlg::OnEdit() {
    // Null also when no row or several rows are selected; GetSingleSelectedUnit has by then told
    // the user what it has to tell.
    auto* unit = dynamic_cast<COpcDA_Unit*>(GetSingleSelectedUnit());
    if (!unit)
        return;
    DAInstrEditDlg dlg(unit->GetUnitType(), unit->GetName(), unit->GetNetId(),
                       unit->GetTypeParams() ? unit->GetTypeParams()->Instance : QString(),
                       unit->GetComment(), unit->IsEnabled() ? 1 : 0, unit->GetCurrentValuesAvailable(), this,
                       g_strCommon.Edit);
    if (dlg.DoModal() != IDOK)
        return;
    // The instance is set before BuildTypeParams so that the text passed on below is built from
    // the unit with its new instance. Nothing is written to the unit here until the dialog has
    // ended with IDOK.
    unit->SetInstance(dlg.m_Instance);
    const QString typeParams = unit->BuildTypeParams();
    // The unit's own guid makes this an update of the existing entry; OnAdd passes a new one.
    m_pUnitList->AddOrUpdateUnit(unit->GetGuid(), dlg.m_Name, dlg.m_UnitType, dlg.m_NetId, dlg.m_Enabled,
                                 dlg.m_CurrentValues, dlg.m_Comment, 0, typeParams);
    {
        WaitCursor wait;
        unit->UpdateAndGetConnectionState();
    }
    ResetRowCount();
}

void COPCDAInstrumentsDlg::ShowNewBranch(CMyTree* tree, CBranch* top) {
    if (!tree || !top)
        return;
    // The branch is added before the root is collapsed and expanded again, so that the expansion
    // already finds it.
    tree->AddItem(top);
    if (I_DB_TreeItem* root = m_pDb ? m_pDb->GetTreeRoot() : nullptr) {
        tree->CollapseItem(root, true);
        tree->ExpandItem(root, false, true);
    }
}

void COPCDAInstrumentsDlg::OnCreateTree() {
    IGraphHost* window = FindDbWindowServices(m_pDb);
    if (!window) {
        ShowMessageBox(this, QStringLiteral("Tree ???"), g_strCommon.Error, MB_OK);
        return;
    }
    CMyTree* tree = window->GetTreeWindow();
    CBranch* top = nullptr;
    QString message;
    if (m_nUnitType != kDazUnitType) {
        // The configuration lives in this dialog object, so what OnReadOpc gathered is lost when
        // the dialog is destroyed.
        if (!CreateTreeFromGenericConfig(m_pDb, m_GenericConfig, message, top)) {
            const bool empty = m_GenericConfig.empty();
            ShowMessageBox(this, message, empty ? QStringLiteral("Error") : g_strCommon.Error, MB_OK);
            return;
        }
        ShowNewBranch(tree, top);
        return;
    }

    QStringList paths;
    // Cancelling, choosing several files or having no unit list ends the command without a
    // message.
    if (!ShowOpenFilesDialog({QStringLiteral("dmi")}, paths, this) || paths.size() != 1 || !m_pUnitList)
        return;
    std::vector<QString> errors;
    const bool built = CreateTreeFromDataLoader(m_pDb, paths.front(), *m_pUnitList, errors, message, top);
    if (!built) {
        // The message may carry the reader's text in front of the fixed one: "Bad header", a line
        // break and kReadDmiFailed give a first box with "Bad header" and a second with the fixed
        // text. With the fixed text alone, the remainder is empty and one box appears.
        if (message.endsWith(kReadDmiFailed)) {
            // The project reader's own message comes first, without an owner.
            const QString reader = message.left(message.size() - kReadDmiFailed.size()).trimmed();
            if (!reader.isEmpty())
                ShowMessageBox(nullptr, reader, g_strCommon.Error, MB_OK);
            ShowMessageBox(this, kReadDmiFailed, g_strCommon.Error, MB_OK);
            return;
        }
        // The top branch stays when only the measurement definition file could not be read.
        if (top && tree)
            tree->AddItem(top);
        ShowMessageBox(this, message, top ? QStringLiteral("Error") : g_strCommon.Error, MB_OK);
        return;
    }
    // A successful build can still have collected errors. They are joined into one box, one per
    // line, and the new branch is shown all the same.
    if (!errors.empty()) {
        QString text;
        for (const QString& error : errors)
            text += error + QStringLiteral("\r\n");
        ShowMessageBox(this, text, g_strCommon.Error, MB_OK | MB_ICONINFORMATION);
    }
    ShowNewBranch(tree, top);
}

void COPCDAInstrumentsDlg::OnReadOpc() {
    if (!m_pUnitList)
        return;
    if (m_nUnitType == kDazUnitType) {
        QString message;
        {
            // The inner block ends the wait cursor before the message box opens.
            WaitCursor wait;
            WriteDataLoaderProject(m_pDb, *m_pUnitList, m_nUnitType, message);
        }
        // Success is judged by the message alone: an empty one means nothing to tell.
        if (!message.isEmpty())
            ShowMessageBox(this, message, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<IReadableOPCUnit*> units;
    // GetRowUnits leaves out units marked deleted, so the items are read from the units the list
    // shows.
    for (IOnlineUnit* unit : GetRowUnits())
        if (auto* opc = dynamic_cast<COpcDA_Unit*>(unit))
            units.push_back(opc);
    if (units.empty()) {
        ShowMessageBox(this, QStringLiteral("No OPCDA Units defined !!"), g_strCommon.Error, MB_OK);
        return;
    }
    // The generic dialog works directly on m_GenericConfig, and its Read button empties it first.
    // The copy brings the former lines back when the dialog ends with anything but IDOK.
    const OpcGenericConfig copy = m_GenericConfig;
    // The 1 makes the dialog show its "Add tag" button.
    COPCGenericDlg dlg(&m_GenericConfig, std::move(units), 1, this);
    if (dlg.DoModal() != IDOK)
        m_GenericConfig = copy;
}
