/*
 * Runs three nested dialogs: the list of CTC units, the setup of one unit with its sensors, and a
 * prompt for a new sensor's type and serial. Both lists are owner-data: their model gets a row
 * count and a callback for cell text, so the count has to be reset when rows come or go. The setup
 * dialog edits its own copy of the sensor map and writes it to the unit on OK. The unit dialog
 * then passes the unit's values to the database's unit list, which it saves on OK and loads again
 * on Cancel.
 */
#include "online/gui/CtcDlg.h"

#include "controls/MyTree.h"
#include "controls/ZebraList.h"
#include "core/DbSecrets.h"
#include "core/DurationText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCTCInstrDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrInstrType.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/TreeItem.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "online/wireless/WirelessTree.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

using namespace platform::ui;

namespace {

// The setup dialog's drop-down is the one template item without WS_VISIBLE, since it appears only
// while a sensor cell is being edited.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The list view is a placeholder that OnInitDialog replaces with a tree view, and the English
// captions are overwritten there with the language texts. An item added here needs its caption set
// there too.
constexpr DialogItem kItems17140[] = {
    {CCTCDlg::IDC_UNITS, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 272, 162, ""},
    {CCTCDlg::IDC_ADD, ControlKind::PushButton, kTab, 283, 7, 63, 14, "Add"},
    {CCTCDlg::IDC_EDIT, ControlKind::PushButton, kTab, 284, 24, 62, 14, "Edit"},
    {CCTCDlg::IDC_DELETE, ControlKind::PushButton, kTab, 284, 41, 62, 14, "Delete"},
    {CCTCDlg::IDC_OK, ControlKind::PushButton, kTab, 285, 137, 61, 14, "OK"},
    {CCTCDlg::IDC_CANCEL, ControlKind::PushButton, kTab, 285, 155, 61, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17140{"CTC", 0, 353, 176, "MS Shell Dlg", 8, kItems17140};

// The labels carry bare numbers as ids, and OnInitDialog sets their texts by the same numbers, so
// a change has to be made in both places.
constexpr DialogItem kItems17141[] = {
    {1342, ControlKind::Static, kShown, 7, 7, 71, 8, "Name:"},
    {CCTCSensorsDlg::IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 19, 78, 14, ""},
    {2238, ControlKind::Static, kShown, 93, 7, 115, 8, "Network ID (IP/Computer Name):"},
    {CCTCSensorsDlg::IDC_ADDRESS, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 90, 19, 115, 14, ""},
    {2239, ControlKind::Static, kShown, 215, 7, 69, 8, "Login:"},
    {CCTCSensorsDlg::IDC_LOGIN, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 212, 19, 78, 14, ""},
    {2240, ControlKind::Static, kShown, 298, 7, 69, 8, "Password:"},
    {CCTCSensorsDlg::IDC_PASSWORD, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 295,
     19, 78, 14, ""},
    {2011, ControlKind::Static, kShown, 7, 38, 62, 8, "Comment:"},
    {CCTCSensorsDlg::IDC_COMMENT, ControlKind::Edit, kTab | WS_BORDER | ES_MULTILINE, 7, 48, 245, 39, ""},
    {CCTCSensorsDlg::IDC_ENABLED, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 262, 40, 72, 10, "Enabled"},
    {CCTCSensorsDlg::IDC_LOG, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 262, 52, 65, 10, "Log"},
    {2244, ControlKind::Static, kShown, 7, 94, 70, 8, "Sensors"},
    {CCTCSensorsDlg::IDC_SENSORS, ControlKind::ListView, kTab | WS_BORDER, 7, 105, 325, 139, ""},
    {CCTCSensorsDlg::IDC_ADD, ControlKind::PushButton, kTab, 338, 104, 63, 14, "Add"},
    {CCTCSensorsDlg::IDC_DELETE, ControlKind::PushButton, kTab, 339, 125, 62, 14, "Delete"},
    {CCTCSensorsDlg::IDC_READ_SENSORS, ControlKind::PushButton, kTab, 339, 144, 62, 14, "Read Sensors"},
    {CCTCSensorsDlg::IDC_CREATE_TREE, ControlKind::PushButton, kTab, 339, 162, 62, 14, "Create Tree"},
    {CCTCSensorsDlg::IDC_OK, ControlKind::PushButton, kTab, 340, 212, 61, 14, "OK"},
    {CCTCSensorsDlg::IDC_CANCEL, ControlKind::PushButton, kTab, 340, 230, 61, 14, "Cancel"},
    {CCTCSensorsDlg::IDC_DROPDOWN, ControlKind::ComboBox, WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, 353, 76,
     48, 30, ""},
};
constexpr DialogTemplate kTemplate17141{"Unit Setup", 0, 408, 251, "MS Shell Dlg", 8, kItems17141};

// The buttons use the standard IDOK and IDCANCEL ids, so the work of OK sits in OnOK rather than
// in a switch over command ids.
constexpr DialogItem kItems17151[] = {
    {2310, ControlKind::Static, kShown, 7, 7, 126, 8, "Type"},
    {CCTCDlg_AddSensor::IDC_TYPE, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 7, 19, 126, 30, ""},
    {2314, ControlKind::Static, kShown, 8, 35, 126, 8, "Serial"},
    {CCTCDlg_AddSensor::IDC_SERIAL, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, 7, 46,
     126, 14, "0"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 72, 78, 61, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 7, 78, 61, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17151{"CTC Sensor", 0, 140, 99, "MS Shell Dlg", 8, kItems17151};

// Counting units, fetching them and storing them all have to use this one type, or the row numbers
// of the unit list would no longer match the units behind them.
constexpr int kCtcUnitType = OnlineUnitType::Ctc;

// The sampling frequencies, g ranges and hour codes the in-place drop-down offers.
constexpr int32_t kFrequencies[] = {400, 800, 1600, 3200, 6400, 12800, 25600};
constexpr int32_t kGRanges[] = {8, 16, 32, 64};
// Negative codes are minutes, so -5 means every 5 minutes. EditCell offers these below 12800 Hz
// and generates the hour codes, 1 to 23, itself.
constexpr int32_t kMinuteCodes[] = {-1, -2, -5, -10, -20, -30};

// An owner-data list in the template list's place: striped, with grid lines, full rows and
// headings that cannot be clicked.
QTreeView* MakeOwnerDataList(QWidget* placeholder, OnlineUnitListModel*& model,
                             std::vector<OnlineUnitListModel::Column> columns,
                             OnlineUnitListModel::CellText cellText) {
    if (!placeholder)
        return nullptr;
    // When the placeholder is missing or cannot be replaced, null is returned and the caller's
    // model pointer is left as it was. That is why the dialogs test both pointers before use.
    auto* list = ReplaceDialogControl(placeholder, new QTreeView);
    if (!list)
        return nullptr;
    // The list is the model's parent, so Qt deletes the model together with the list.
    model = new OnlineUnitListModel(list);
    // The text callback is set before the view gets the model, so the view cannot ask for a cell
    // that has no source yet.
    model->SetCellText(std::move(cellText));
    list->setModel(model);
    SetUpOwnerDataList(list);
    SetOwnerDataColumns(list, model, std::move(columns));
    return list;
}

// Returns the selected row numbers in ascending order, which Qt does not promise by itself. A
// missing list, or one without a model, counts as having no selection.
std::vector<int> SelectedRowsOf(const QTreeView* list) {
    std::vector<int> rows;
    if (!list || !list->selectionModel())
        return rows;
    // Qt reports a row here only when all its columns are selected, so code that selects a row
    // must select the whole line, as SelectRow does.
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The tree window as the tree build reaches it; the build runs on the GUI thread.
class TreeWindowRows : public ITreeWindowSink {
public:
    explicit TreeWindowRows(CMyTree* tree) : m_Tree(tree) {}
    void AddItemAndRedraw(I_DB_TreeItem* item) override {
        if (m_Tree)
            m_Tree->AddItemAndRedraw(item);
    }
    void ExpandItem(I_DB_TreeItem* item) override {
        if (m_Tree)
            m_Tree->ExpandItem(item, false, false);
    }

private:
    // QPointer becomes null when the tree window is destroyed, and the calls above then do nothing
    // instead of reaching a dead widget.
    QPointer<CMyTree> m_Tree;
};

// The drop-down over a sensor cell: its closing is reported after the choice that closed it
// has been taken, as the list's close-up follows the selection's end.
class CtcDropDown : public QComboBox {
public:
    std::function<void()> onClosed;
    // The report is put off with a zero timer because the popup closes before the choice is
    // handled. Reported at once, HideDropDown would clear the edited cell and CommitDropDown would
    // find nothing to change. With the combo box as the timer's context, the call is dropped if
    // the box is deleted first.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (onClosed)
            QTimer::singleShot(0, this, [this] {
                if (onClosed)
                    onClosed();
            });
    }
};

QString Labelled(const QString& text) {
    return text + QStringLiteral(":");
}

// The database is reached through the tree's root item. Without a tree window or a root item the
// result is null, and the unit dialog then has no unit list to work on.
I_Db* DatabaseOf(const CMyTree* tree) {
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    return root ? root->GetDb() : nullptr;
}

// Gives null when there is no database or when its root is not a CBranch. OnDelete and
// OnCreateTree both have to cope with that.
CBranch* TreeRootOf(const CMyTree* tree) {
    I_Db* db = DatabaseOf(tree);
    return db ? dynamic_cast<CBranch*>(db->GetTreeRoot()) : nullptr;
}

} // namespace

// --- Small functions ---

std::vector<uint32_t> GetCtcSampleCountChoices(const QString& partNumber, int32_t samplingFrequency) {
    struct Row {
        bool ws200, ws300;
        int32_t fs;
        std::vector<uint32_t> counts;
    };
    // Both parts share the rows up to 3200 Hz and have rows of their own from 6400 Hz. At 12800
    // Hz, for example, CtcPartWs200 goes up to 64000 samples and CtcPartWs300 up to 25600. Keep
    // the counts ascending: CommitDropDown takes the first one that is large enough and treats the
    // last as the largest.
    static const Row kRows[] = {
        {true, true, 400, {1600, 3200}},
        {true, true, 800, {1600, 3200, 6400}},
        {true, true, 1600, {1600, 3200, 6400, 12800}},
        {true, true, 3200, {1600, 3200, 6400, 12800, 25600}},
        {true, false, 6400, {1600, 3200, 6400, 12800, 25600, 51200}},
        {true, false, 12800, {3200, 6400, 12800, 25600, 51200, 64000}},
        {true, false, 25600, {6400, 12800, 25600, 51200, 64000}},
        {false, true, 6400, {1600, 3200, 6400, 12800, 25600}},
        {false, true, 12800, {3200, 6400, 12800, 25600}},
        {false, true, 25600, {6400, 12800, 25600}},
    };
    const bool ws200 = partNumber == CtcPartWs200;
    const bool ws300 = partNumber == CtcPartWs300;
    for (const Row& row : kRows)
        if (row.fs == samplingFrequency && ((ws200 && row.ws200) || (ws300 && row.ws300)))
            return row.counts;
    // An unknown part number or frequency gets this single choice. The result is therefore never
    // empty, which CommitDropDown relies on when it calls back().
    return {6400};
}

// Positive codes are hours and negative ones minutes: 2 becomes 7,200,000 ms and -10 becomes
// 600,000 ms. Zero gives an empty text, and codes below -58 show as question marks. CommitDropDown
// does the reverse, so the two have to change together.
QString FormatCtcReadInterval(int32_t code) {
    if (code >= 1)
        return DurationToText(DurationPartsFromMs(double(code) * 3600000.0), false);
    if (code == 0)
        return {};
    if (code >= -58)
        return DurationToText(DurationPartsFromMs(double(-code) * 60000.0), false);
    return QStringLiteral("??");
}

// A plain text edit, such as the multi-line comment box, is read through its own call; other
// controls go through GetWindowTextOf.
QString GetControlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->toPlainText();
    return GetWindowTextOf(control);
}

// --- CCTCDlg ---

CCTCDlg::CCTCDlg(CMyTree* treeWindow, QWidget* parent)
    : Dialog(&kTemplate17140, parent), m_pTree(treeWindow), m_pDb(DatabaseOf(treeWindow)) {}

// The list and its model come first, then the unit list, then the row count, because ResetRowCount
// needs both of them.
bool CCTCDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strInstrType.CTC);
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(IDC_EDIT), g_strCommon.Edit);
    SetWindowTextOf(GetDlgItem(IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(IDC_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDC_CANCEL), g_strCommon.Cancel);
    // The order of the columns must match the cases 0 to 3 in GetUnitCellText.
    m_pList = MakeOwnerDataList(GetDlgItem(IDC_UNITS), m_pModel,
                                {{g_strCommon.Name, 0.25, Qt::AlignLeft},
                                 {g_strCommon.NetworkId, 0.25, Qt::AlignLeft},
                                 {g_strCommon.Comment, 0.25, Qt::AlignLeft},
                                 {g_strCommon.Use, 0.1, Qt::AlignHCenter}},
                                [this](int row, int column) { return GetUnitCellText(row, column); });
    // Without a database the unit list stays null: the list then shows no rows, and Add, Edit and
    // Delete return at once.
    m_pUnitList = m_pDb ? m_pDb->GetOnlineUnitManager() : nullptr;
    ResetRowCount();
    if (m_pList)
        m_pList->setFocus();
    // False follows the usual dialog convention that the focus has already been set here.
    return false;
}

bool CCTCDlg::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ADD:
            OnAdd();
            return true;
        case IDC_EDIT:
            OnEdit();
            return true;
        case IDC_DELETE:
            OnDelete();
            return true;
        case IDC_OK:
            OnOkButton();
            return true;
        case IDC_CANCEL:
            OnCancelButton();
            return true;
        default:
            break;
        }
    }
    return Dialog::OnCommand(id, code);
}

// Asks the unit list afresh on each call. A row number is an index into this vector, so it holds
// only until units are added or removed.
std::vector<IOnlineUnit*> CCTCDlg::GetRowUnits() const {
    std::vector<IOnlineUnit*> units;
    if (m_pUnitList)
        m_pUnitList->GetUnits(&units, kCtcUnitType);
    return units;
}

int CCTCDlg::GetRowCount() const {
    return m_pModel ? m_pModel->rowCount() : 0;
}

// Call this after each change to the units, as the model does not learn of it by itself. Without a
// unit list the count is 0.
void CCTCDlg::ResetRowCount() {
    if (m_pModel)
        m_pModel->SetRowCount(m_pUnitList ? m_pUnitList->CountUnits(kCtcUnitType) : 0);
}

QString CCTCDlg::GetUnitCellText(int row, int column) const {
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    // The model's row count is a snapshot, so a repaint may ask for a row whose unit has gone.
    // Such a cell is left empty.
    if (row < 0 || size_t(row) >= units.size())
        return {};
    IOnlineUnit* unit = units[size_t(row)];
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
        return {};
    }
}

std::vector<int> CCTCDlg::GetSelectedRows() const {
    return SelectedRowsOf(m_pList);
}

// Drops the old selection first, so a row out of range leaves nothing selected. OnDelete uses this
// by passing -1 when no unit was deleted.
void CCTCDlg::SelectRow(int row) {
    if (!m_pList || !m_pModel)
        return;
    QItemSelectionModel* selection = m_pList->selectionModel();
    selection->clearSelection();
    if (row < 0 || row >= m_pModel->rowCount())
        return;
    const QModelIndex index = m_pModel->index(row, 0);
    // The Rows flag extends the selection over all columns, without which SelectedRowsOf would not
    // see the row.
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index, from which keyboard movement starts, without touching the
    // selection just made.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_pList->scrollTo(index);
}

// When this returns IDOK, the dialog has already written its fields and sensors into the unit.
// What is left to the caller is passing the unit's values on to the unit list.
int CCTCDlg::RunSensorsDialog(CCTC_Unit* unit) {
    CCTCSensorsDlg dlg(m_pTree, unit, this);
    return dlg.DoModal();
}

void CCTCDlg::OnAdd() {
    if (!m_pUnitList)
        return;
    // A new unit starts from a definition with just a fresh GUID and the CTC type, handed to the
    // unit's constructor as text. The user fills in the rest in the setup dialog.
    OnlineStruct definition;
    definition.GUID = CreateGuidString();
    definition.Type = kCtcUnitType;
    // Deleting the temporary unit also closes a link that Read Sensors opened.
    auto unit = std::make_unique<CCTC_Unit>(definition.ToText(), m_pDb);
    if (RunSensorsDialog(unit.get()) == IDOK) {
        unit->SetConfiguredSensors(unit->GetConfiguredSensors());
        unit->SaveSensorsToParams();
        // The unit list receives the values, not the object, so the temporary unit can be deleted
        // right after. On Cancel nothing is passed on and the unit simply goes out of scope.
        m_pUnitList->AddOrUpdateUnit(unit->GetGuid(), unit->GetName(), kCtcUnitType, unit->GetNetId(),
                                     unit->IsEnabled(), 0, unit->GetComment(), 0, unit->BuildTypeParams());
        unit.reset();
        ResetRowCount();
    }
}

void CCTCDlg::OnEdit() {
    if (!m_pUnitList)
        return;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, g_strCTCInstrDlg.OnlineUnitWasNotSelected, g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The setup dialog takes one unit at a time, so a selection of several rows is ignored without
    // a message.
    if (rows.size() != 1)
        return;
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    // The row is checked against the freshly fetched units, and the cast gives null for a unit of
    // another class. In both cases the edit ends quietly.
    auto* unit = size_t(rows[0]) < units.size() ? dynamic_cast<CCTC_Unit*>(units[size_t(rows[0])]) : nullptr;
    if (!unit || RunSensorsDialog(unit) != IDOK)
        return;
    // The unit keeps its GUID, which ties these values to the entry already in the list.
    m_pUnitList->AddOrUpdateUnit(unit->GetGuid(), unit->GetName(), kCtcUnitType, unit->GetNetId(),
                                 unit->IsEnabled(), 0, unit->GetComment(), 0, unit->BuildTypeParams());
    WaitCursor wait;
    ResetRowCount();
}

void CCTCDlg::OnDelete() {
    if (!m_pUnitList)
        return;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, g_strCTCInstrDlg.OnlineUnitWasNotSelected, g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The units are fetched once and none is removed until the loop below has sorted them into
    // kept and deleted. The selected row numbers therefore stay valid throughout the loop.
    const std::vector<IOnlineUnit*> units = GetRowUnits();
    CBranch* root = TreeRootOf(m_pTree);
    QString message = g_strCTCInstrDlg.UnitIsUsedInTree;
    bool kept = false;
    std::vector<IOnlineUnit*> toDelete;
    int lastDeleted = -1;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (size_t(*row) >= units.size())
            continue;
        IOnlineUnit* unit = units[size_t(*row)];
        std::vector<CBranch*> points;
        // Collects the tree branches that refer to this unit. A unit with at least one is kept and
        // named in the message; without a tree root no unit counts as used.
        if (root)
            root->FindByInstrumentGuid(unit->GetGuid(), points);
        if (!points.empty()) {
            message += unit->GetName();
            kept = true;
            continue;
        }
        toDelete.push_back(unit);
        // Remembers the highest deleted row, which SelectRow gets after the removal. With rows 1
        // and 3 deleted out of 6, four remain and row 3 is selected; out of 5, three remain and
        // nothing is selected.
        lastDeleted = std::max(lastDeleted, *row);
    }
    if (kept)
        ShowMessageBox(this, message, g_strCommon.Info, MB_OK | MB_ICONWARNING);
    // Removal goes by GUID, so the shrinking list does not disturb the units still to be removed.
    for (IOnlineUnit* unit : toDelete)
        m_pUnitList->RemoveUnit(unit->GetGuid());
    ResetRowCount();
    SelectRow(lastDeleted);
    if (m_pList)
        m_pList->setFocus();
}

void CCTCDlg::OnOkButton() {
    // When saving fails the dialog stays open, so the user's changes are not lost and OK can be
    // tried again.
    if (!SaveUnitsOrTell(this, m_pUnitList))
        return;
    EndDialog(IDOK);
}

void CCTCDlg::OnCancelButton() {
    // Add, Edit and Delete have already changed the unit list by now, so cancelling loads the
    // units again to drop what was not saved.
    if (m_pUnitList)
        m_pUnitList->LoadUnits();
    EndDialog(IDCANCEL);
}

// --- CCTCSensorsDlg ---

CCTCSensorsDlg::CCTCSensorsDlg(CMyTree* treeWindow, CCTC_Unit* unit, QWidget* parent)
    : Dialog(&kTemplate17141, parent), m_pTree(treeWindow), m_pUnit(unit) {
    // The sensors are copied, so adding, deleting, reading and cell edits leave the unit's own
    // table alone until OnOkButton writes it back.
    if (m_pUnit)
        m_Sensors = m_pUnit->GetConfiguredSensors();
}

bool CCTCSensorsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCTCInstrDlg.UnitSetup);
    SetWindowTextOf(GetDlgItem(1342), Labelled(g_strCommon.Name));
    SetWindowTextOf(GetDlgItem(2238), Labelled(g_strCommon.NetworkId));
    SetWindowTextOf(GetDlgItem(2239), Labelled(g_strCTCInstrDlg.Login));
    SetWindowTextOf(GetDlgItem(2240), Labelled(g_strCTCInstrDlg.Password));
    SetWindowTextOf(GetDlgItem(2011), Labelled(g_strCommon.Comment));
    SetWindowTextOf(GetDlgItem(IDC_ENABLED), g_strCommon.Enabled);
    SetWindowTextOf(GetDlgItem(IDC_LOG), g_strCTCInstrDlg.Log);
    SetWindowTextOf(GetDlgItem(2244), g_strCTCInstrDlg.Sensors);
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(IDC_READ_SENSORS), g_strCTCInstrDlg.ReadSensorsBtn);
    SetWindowTextOf(GetDlgItem(IDC_CREATE_TREE), g_strCTCInstrDlg.CreateTreeBtn);
    SetWindowTextOf(GetDlgItem(IDC_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDC_CANCEL), g_strCommon.Cancel);
    if (m_pUnit) {
        SetWindowTextOf(GetDlgItem(IDC_NAME), m_pUnit->GetName());
        SetWindowTextOf(GetDlgItem(IDC_ADDRESS), m_pUnit->GetNetId());
        if (CTCTypeParams* params = m_pUnit->GetTypeParams()) {
            SetWindowTextOf(GetDlgItem(IDC_LOGIN), params->Login);
            SetWindowTextOf(GetDlgItem(IDC_PASSWORD), params->Password);
            // The hint is set as placeholder text because OnOkButton takes the field's text as the
            // password. A placeholder is not part of that text, so the hint cannot be stored by
            // mistake.
            if (auto* password = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PASSWORD));
                password && params->IsPasswordOfAnotherKey())
                password->setPlaceholderText(DbSecretKeys::OtherKeyHint());
            if (auto* log = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_LOG)))
                log->setChecked(params->LogComm != 0);
        }
        if (auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_COMMENT)))
            comment->setPlainText(m_pUnit->GetComment());
        if (auto* enabled = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_ENABLED)))
            enabled->setChecked(m_pUnit->IsEnabled() != 0);
    }
    // The filter lets eventFilter decide what Enter does before the text box handles the key.
    if (QWidget* comment = GetDlgItem(IDC_COMMENT))
        comment->installEventFilter(this);
    if (QWidget* placeholder = GetDlgItem(IDC_DROPDOWN)) {
        // The template's plain combo box gives way to one that reports its closing. Closing the
        // popup without a choice thus ends the edit too, and the box does not stay behind over the
        // cell.
        auto* dropDown = ReplaceDialogControl(placeholder, new CtcDropDown);
        dropDown->onClosed = [this] { HideDropDown(); };
        dropDown->installEventFilter(this);
        dropDown->hide();
        m_pDropDown = dropDown;
    }
    // The column numbers are shared with GetSensorCellText, EditCell and CommitDropDown, so a
    // column moved here has to move in all three.
    m_pList = MakeOwnerDataList(GetDlgItem(IDC_SENSORS), m_pModel,
                                {{g_strCommon.SerialNum, 0.25, Qt::AlignLeft},
                                 {g_strCTCInstrDlg.SensorType, 0.1, Qt::AlignLeft},
                                 {g_strCTCInstrDlg.SensorSamplingFreq, 0.15, Qt::AlignLeft},
                                 {g_strCTCInstrDlg.SensorSamples, 0.15, Qt::AlignLeft},
                                 {g_strCTCInstrDlg.SensorReadingInterval, 0.15, Qt::AlignLeft},
                                 {g_strCTCInstrDlg.SensorDynamicRange, 0.15, Qt::AlignLeft}},
                                [this](int row, int column) { return GetSensorCellText(row, column); });
    if (m_pList) {
        connect(m_pList, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { EditCell(index.row(), index.column()); });
        m_pList->setFocus();
    }
    ResetRowCount();
    return false;
}

bool CCTCSensorsDlg::OnCommand(int id, int code) {
    // Picking an entry commits it at once, without a further confirmation.
    if (id == IDC_DROPDOWN && code == CBN_SELCHANGE) {
        CommitDropDown();
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ADD:
            OnAddSensor();
            return true;
        case IDC_DELETE:
            OnDeleteSensors();
            return true;
        case IDC_READ_SENSORS:
            OnReadSensors();
            return true;
        case IDC_CREATE_TREE:
            OnCreateTree();
            return true;
        case IDC_OK:
            OnOkButton();
            return true;
        case IDC_CANCEL:
            EndDialog(IDCANCEL);
            return true;
        default:
            break;
        }
    }
    return Dialog::OnCommand(id, code);
}

bool CCTCSensorsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Escape on the open drop-down commit or drop the cell's edit; neither reaches
    // the dialog.
    if (watched == m_pDropDown && event->type() == QEvent::KeyPress && IsEditing()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitDropDown();
            return true;
        }
        if (key == Qt::Key_Escape) {
            HideDropDown();
            return true;
        }
    }
    // The comment box takes no Enter of its own (Ctrl+Enter starts a new line): Enter is the
    // dialog's, as in every other field.
    if (event->type() == QEvent::KeyPress && watched == GetDlgItem(IDC_COMMENT)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* comment = qobject_cast<QPlainTextEdit*>(watched);
            // Calls OnOK rather than OnOkButton, so that an open cell edit is committed first
            // instead of the whole dialog being closed.
            if (!(key->modifiers() & Qt::ControlModifier))
                OnOK();
            else if (comment)
                comment->insertPlainText(QStringLiteral("\n"));
            // The key counts as handled, or the text box would process it as well.
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

// Enter during a cell edit takes the value and leaves the dialog open; a further Enter then works
// as the OK button.
void CCTCSensorsDlg::OnOK() {
    if (IsEditing())
        CommitDropDown();
    else
        OnOkButton();
}

// Escape works the same way: it first gives up an open cell edit, and closes the dialog when there
// is none.
void CCTCSensorsDlg::OnCancel() {
    if (IsEditing())
        HideDropDown();
    else
        EndDialog(IDCANCEL);
}

// Rows number the map's entries in iteration order, so an insertion or removal can shift the rows
// behind it. The pointer refers to the entry inside the map and dangles once that entry is erased.
CTCSensorEntry* CCTCSensorsDlg::EntryAt(int row) {
    if (row < 0 || size_t(row) >= m_Sensors.size())
        return nullptr;
    return &std::next(m_Sensors.begin(), row)->second;
}

const CTCSensorEntry* CCTCSensorsDlg::EntryAt(int row) const {
    // Shares the lookup with the version above. Casting const away is harmless because that
    // version changes nothing, and the result is const again.
    return const_cast<CCTCSensorsDlg*>(this)->EntryAt(row);
}

QString CCTCSensorsDlg::GetSensorCellText(int row, int column) const {
    const CTCSensorEntry* entry = EntryAt(row);
    if (!entry)
        return FormatString(QStringLiteral("Item ? %d"), row);
    switch (column) {
    case 0:
        return FormatString(QStringLiteral("%d"), int32_t(entry->Serial));
    case 1:
        return entry->PartNum;
    case 2:
        // The unit is added for display only. The drop-down lists bare numbers, which
        // CommitDropDown can parse back.
        return FormatIntGrouped(entry->FreqMode) + QStringLiteral(" Hz");
    case 3:
        return FormatIntGrouped(entry->Samples);
    case 4:
        return FormatCtcReadInterval(entry->ReadInterval);
    case 5:
        return FormatIntGrouped(entry->GRange);
    default:
        return FormatString(QStringLiteral("Item ? %d - %d"), row, column);
    }
}

std::vector<int> CCTCSensorsDlg::GetSelectedRows() const {
    return SelectedRowsOf(m_pList);
}

void CCTCSensorsDlg::ResetRowCount() {
    if (m_pModel)
        m_pModel->SetRowCount(int(m_Sensors.size()));
}

// For changes of value that leave the number of rows as it was, such as a committed cell edit.
// When rows come or go, ResetRowCount is the one to call.
void CCTCSensorsDlg::Redraw() {
    if (m_pModel)
        m_pModel->Redraw();
    if (m_pList)
        m_pList->viewport()->update();
}

QString CCTCSensorsDlg::FieldText(int id) const {
    return GetControlText(GetDlgItem(id));
}

// Opens the drop-down over one cell and returns whether it did. Serial and type, columns 0 and 1,
// cannot be edited. The choice is stored later by CommitDropDown, or dropped by HideDropDown.
bool CCTCSensorsDlg::EditCell(int row, int column) {
    const CTCSensorEntry* entry = EntryAt(row);
    if (!entry || !m_pDropDown || !m_pList || column < 2 || column > 5)
        return false;
    std::vector<QString> texts;
    QString current;
    switch (column) {
    case 2:
        for (int32_t fs : kFrequencies)
            texts.push_back(FormatUIntGrouped(uint32_t(fs)));
        current = FormatUIntGrouped(uint32_t(entry->FreqMode));
        break;
    case 3:
        // The counts depend on the sensor's part number and current frequency, so the list is
        // built anew for each edit.
        for (uint32_t count : GetCtcSampleCountChoices(entry->PartNum, entry->FreqMode))
            texts.push_back(FormatUIntGrouped(count));
        current = FormatUIntGrouped(uint32_t(entry->Samples));
        break;
    case 4:
        // From 12800 Hz on the minute intervals are left out and the list starts at one hour.
        if (entry->FreqMode < 12800)
            for (int32_t code : kMinuteCodes)
                texts.push_back(FormatCtcReadInterval(code));
        for (int32_t hours = 1; hours <= 23; ++hours)
            texts.push_back(FormatCtcReadInterval(hours));
        current = FormatCtcReadInterval(entry->ReadInterval);
        break;
    default:
        for (int32_t range : kGRanges)
            texts.push_back(FormatUIntGrouped(uint32_t(range)));
        current = FormatUIntGrouped(uint32_t(entry->GRange));
        break;
    }
    // The edited cell is noted before the popup opens, because committing, closing and the key
    // handling all depend on it.
    m_nEditRow = row;
    m_nEditColumn = column;
    m_pDropDown->clear();
    for (const QString& text : texts)
        m_pDropDown->addItem(text);
    // The current value is formatted like the choices, so an exact match finds it. A value that is
    // not offered, such as a read interval of 0 with its empty text, gives -1 and leaves no entry
    // chosen.
    m_pDropDown->setCurrentIndex(m_pDropDown->findText(current, Qt::MatchExactly));
    const QRect cell = m_pList->visualRect(m_pModel->index(row, column));
    // The cell's rectangle is relative to the list's viewport, while the drop-down is placed in
    // the dialog's coordinates.
    const QPoint topLeft = m_pList->viewport()->mapTo(this, cell.topLeft());
    m_pDropDown->setGeometry(topLeft.x(), topLeft.y(), cell.width(), m_pDropDown->sizeHint().height());
    m_pDropDown->show();
    // The list and the drop-down overlap here, so the drop-down has to be brought to the front.
    m_pDropDown->raise();
    m_pDropDown->setFocus();
    m_pDropDown->showPopup();
    return true;
}

// Turns the chosen text back into the entry's value and ends the edit. If no edit is open or the
// row has gone, nothing is stored.
void CCTCSensorsDlg::CommitDropDown() {
    CTCSensorEntry* entry = IsEditing() && m_pDropDown ? EntryAt(m_nEditRow) : nullptr;
    if (entry) {
        const QString text = m_pDropDown->currentText();
        int32_t number = 0;
        switch (m_nEditColumn) {
        case 2: {
            ParseIntText(text, number);
            entry->FreqMode = number;
            // The sample count moves to the first choice of the new frequency that is not
            // smaller, or to the largest one.
            const std::vector<uint32_t> choices = GetCtcSampleCountChoices(entry->PartNum, entry->FreqMode);
            // At 25600 Hz a CtcPartWs200 sensor with 1600 samples moves up to 6400. At 400 Hz one
            // with 51200 finds no count that large and drops to 3200.
            auto choice = std::find_if(choices.begin(), choices.end(),
                                       [&](uint32_t count) { return count >= uint32_t(entry->Samples); });
            entry->Samples = int32_t(choice != choices.end() ? *choice : choices.back());
            // Readings of 2 to 9 minutes are not offered from 12800 Hz on.
            if (entry->FreqMode >= 12800 && entry->ReadInterval >= -9 && entry->ReadInterval <= -2)
                entry->ReadInterval = -10;
            break;
        }
        case 3:
            ParseIntText(text, number);
            entry->Samples = number;
            break;
        case 4: {
            int32_t code = 0;
            // An empty text keeps the code 0, matching FormatCtcReadInterval, which shows 0 as
            // empty.
            if (!text.isEmpty() && IsValidDurationText(text)) {
                DurationParts parts;
                ParseDurationText(text, parts);
                // Hours take precedence over minutes: 3 hours give 3, 10 minutes give -10, and a
                // duration with neither gives 0.
                code = parts.hours > 0 ? parts.hours : parts.minutes > 0 ? -parts.minutes : 0;
            }
            entry->ReadInterval = code;
            break;
        }
        case 5:
            ParseIntText(text, number);
            entry->GRange = number;
            break;
        default:
            break;
        }
    }
    HideDropDown();
}

void CCTCSensorsDlg::HideDropDown() {
    // A commit closes the edit here, and the drop-down's own delayed report may call again
    // afterwards. With no edit open, that second call returns at once.
    if (!IsEditing())
        return;
    // The edit state is cleared before the box is hidden, so a call that hiding sets off already
    // finds the edit closed.
    m_nEditColumn = kNoColumn;
    m_nEditRow = -1;
    if (m_pDropDown)
        m_pDropDown->hide();
    // The cell may hold a new value, and a new frequency can change the sample count and read
    // interval beside it, so the whole list is repainted.
    Redraw();
}

// On Cancel it returns false and leaves both output values untouched.
bool CCTCSensorsDlg::RunAddSensorDialog(uint32_t& serial, QString& partNumber) {
    CCTCDlg_AddSensor dlg(this);
    if (dlg.DoModal() != IDOK)
        return false;
    serial = dlg.m_Serial;
    partNumber = dlg.m_PartNum;
    return true;
}

void CCTCSensorsDlg::OnAddSensor() {
    // A serial already in the table brings a message and a new prompt, until the serial is free or
    // the user cancels. Each round makes a new dialog, so type and serial start from their
    // defaults again.
    for (;;) {
        uint32_t serial = 0;
        QString partNumber;
        if (!RunAddSensorDialog(serial, partNumber))
            return;
        if (m_Sensors.count(serial) == 0) {
            CTCSensorEntry entry(serial);
            entry.PartNum = partNumber;
            m_Sensors[serial] = entry;
            ResetRowCount();
            return;
        }
        ShowMessageBox(this, g_strCTCInstrDlg.ErrSensorIdExists, g_strCommon.Error, MB_OK);
    }
}

void CCTCSensorsDlg::OnDeleteSensors() {
    std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, g_strCTCInstrDlg.NoSensorsWereSelected, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // Erasing goes from the highest row down, because a removal shifts the rows behind it. For
    // rows 1 and 3, erasing 1 first would move the other sensor to row 2.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        if (size_t(row) < m_Sensors.size())
            m_Sensors.erase(std::next(m_Sensors.begin(), row));
    ResetRowCount();
}

void CCTCSensorsDlg::OnReadSensors() {
    if (!m_pUnit)
        return;
    CTCSensorTable read;
    bool ok = false;
    // The fields are read here, on the GUI thread, because widgets must not be touched from the
    // work below. The connection uses what is typed now, so it can be tried before OK stores it.
    const QString address = FieldText(IDC_ADDRESS);
    const QString login = FieldText(IDC_LOGIN);
    const QString password = FieldText(IDC_PASSWORD);
    // The system's answers are waited for away from the window, which keeps answering: a close
    // or the program's end cuts the wait short.
    RunAwayFromGui(
        [&] { ok = m_pUnit->ConnectAndLogin(address, login, password) && m_pUnit->ReadSystemSensors(read); });
    // A wait cut short by closing the window or ending the program is not a connection error, so
    // no message is shown.
    if (!ok && platform::WaitsCutAsked())
        return;
    if (!ok) {
        ShowMessageBox(this, g_strCTCInstrDlg.ErrConnectingToUnit, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // What was read is merged into the table. With sensors 1 and 2 configured and 2 and 3 read,
    // all three remain, and 2 takes the values just read.
    for (const auto& [serial, entry] : read)
        m_Sensors[serial] = entry;
    ResetRowCount();
}

void CCTCSensorsDlg::OnCreateTree() {
    CBranch* root = TreeRootOf(m_pTree);
    if (!m_pUnit || !root)
        return;
    TreeWindowRows rows(m_pTree);
    WaitCursor wait;
    // The tree is built from the dialog's current sensors and the name as typed, whether or not
    // they have been stored in the unit yet.
    BuildCtcTree(m_pUnit, m_Sensors, FieldText(IDC_NAME), root, &rows);
}

void CCTCSensorsDlg::OnOkButton() {
    if (m_pUnit) {
        m_pUnit->SetName(FieldText(IDC_NAME));
        m_pUnit->SetNetId(FieldText(IDC_ADDRESS));
        if (CTCTypeParams* params = m_pUnit->GetTypeParams()) {
            params->Login = FieldText(IDC_LOGIN);
            // An untouched password field still equals the stored text, so the key id and the
            // unread text stay with it. They are cleared only when the text differs.
            if (const QString typed = FieldText(IDC_PASSWORD); typed != params->Password) {
                // Typed anew: under no key yet, and no longer the stored text.
                params->Password = typed;
                params->PasswordKeyId.clear();
                params->PasswordUnread.clear();
            }
            auto* log = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_LOG));
            params->LogComm = log && log->isChecked() ? 1 : 0;
        }
        m_pUnit->SetComment(FieldText(IDC_COMMENT));
        auto* enabled = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_ENABLED));
        m_pUnit->SetEnabled(enabled && enabled->isChecked() ? 1 : 0);
        m_pUnit->SetConfiguredSensors(m_Sensors);
        // Has to follow SetConfiguredSensors, since it carries the unit's table into the
        // parameters that CCTCDlg later passes to the unit list.
        m_pUnit->SaveSensorsToParams();
    }
    // The unit list itself is not updated here: IDOK tells CCTCDlg to do that.
    EndDialog(IDOK);
}

// --- CCTCDlg_AddSensor ---

CCTCDlg_AddSensor::CCTCDlg_AddSensor(QWidget* parent) : Dialog(&kTemplate17151, parent) {}

bool CCTCDlg_AddSensor::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowTextOf(GetDlgItem(2310), g_strCTCInstrDlg.SensorType);
    SetWindowTextOf(GetDlgItem(2314), g_strCTCInstrDlg.SensorSerial);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    SetWindowTextOf(GetDlgItem(IDC_SERIAL), FormatIntGrouped(0));
    if (auto* type = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE))) {
        type->clear();
        // The entries are the part numbers themselves, because OnOK stores the chosen text and
        // GetCtcSampleCountChoices compares it with these same constants. A translated caption
        // here would match no row of its table.
        type->addItem(CtcPartWs200);
        type->addItem(CtcPartWs300);
        type->setCurrentIndex(0);
    }
    return true;
}

void CCTCDlg_AddSensor::OnOK() {
    m_Serial = 0xFFFFFFFFu;
    uint32_t serial = 0;
    // A serial that cannot be parsed, such as an empty field, counts as 0.
    if (!ParseUIntText(GetControlText(GetDlgItem(IDC_SERIAL)), serial))
        serial = 0;
    m_Serial = serial;
    auto* type = qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    m_PartNum = type ? type->currentText() : QString();
    // Both members are set before the dialog ends, as RunAddSensorDialog reads them once DoModal
    // has returned IDOK.
    EndDialog(IDOK);
}
