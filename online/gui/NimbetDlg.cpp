/*
 * Shows a database's Nimbet gateways in one list and the selected gateway's sensors in another,
 * with a drop-down and an edit box laid over the cells for editing. Gateway cells are read live
 * from the database's unit list, while sensor cells come from m_Sensors, a copy of the gateway's
 * table that RefreshSensorList must renew after a change. Edits go straight into the unit objects
 * in memory; OK writes the unit list to the database and Cancel reloads it. A sensor's settings
 * reach the gateway itself only through the Set command.
 */
#include "online/gui/NimbetDlg.h"

#include "controls/ListColourSet.h"
#include "controls/MyTree.h"
#include "controls/ZebraList.h"
#include "core/DurationText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrNimbetDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeItem.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "online/wireless/WirelessTree.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/GuiThread.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTreeView>

#include <array>
#include <memory>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The two lists and the combo box are placeholders that OnInitDialog replaces with its own
// controls. The edit box starts hidden for want of WS_VISIBLE; the positions of both editors here
// do not matter, as PlaceOverCell moves them over a cell.
constexpr DialogItem kItems17149[] = {
    {NimbetDlg::IDC_GATEWAYS_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 91, 9, "Gateways"},
    {NimbetDlg::IDC_GATEWAY_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 16, 272, 75, ""},
    {NimbetDlg::IDC_SENSORS_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 98, 91, 9, "Sensors"},
    {NimbetDlg::IDC_SENSOR_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 107, 273, 129, ""},
    {NimbetDlg::IDC_ADD, ControlKind::PushButton, kTab, 283, 16, 63, 14, "Add"},
    {NimbetDlg::IDC_DELETE, ControlKind::PushButton, kTab, 284, 34, 62, 14, "Delete"},
    {NimbetDlg::IDC_FIND, ControlKind::PushButton, kTab, 284, 107, 62, 14, "Find"},
    {NimbetDlg::IDC_SET, ControlKind::PushButton, kTab, 284, 124, 62, 14, "Set"},
    {NimbetDlg::IDC_REMOVE, ControlKind::PushButton, kTab, 284, 141, 62, 14, "Remove"},
    {NimbetDlg::IDC_ADD_TO_TREE, ControlKind::PushButton, kTab, 284, 158, 62, 14, "Add to Tree"},
    {NimbetDlg::IDC_OK_BUTTON, ControlKind::PushButton, kTab, 285, 222, 61, 14, "OK"},
    {NimbetDlg::IDC_COMBO, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 298, 83, 48, 30, ""},
    {NimbetDlg::IDC_EDIT_BOX, ControlKind::Edit, WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 306, 65,
     40, 14, ""},
};

constexpr DialogTemplate kTemplate17149{"Nimbet", 0, 353, 243, "MS Shell Dlg", 8, kItems17149};

// The choices of the sample rate drop-down, in Hz and in the order shown.
constexpr std::array<uint32_t, 7> kSampleRates = {256, 512, 1280, 2560, 5120, 12800, 25600};

// The rows the tree build adds go straight to the tree window: the build runs on the GUI thread.
class TreeWindowSink : public ITreeWindowSink {
public:
    explicit TreeWindowSink(CMyTree* tree) : m_pTree(tree) {}
    void AddItemAndRedraw(I_DB_TreeItem* item) override {
        if (m_pTree)
            m_pTree->AddItemAndRedraw(item);
    }
    void ExpandItem(I_DB_TreeItem* item) override {
        if (m_pTree)
            m_pTree->ExpandItem(item, false, false);
    }

private:
    // Not owned; with a null tree both calls do nothing.
    CMyTree* m_pTree;
};

// A duration text of the wake-up column. The empty text, which the duration rule lets pass,
// is no interval.
bool IsDurationText(const QString& text) {
    return !text.trimmed().isEmpty() && IsValidDurationText(text.trimmed());
}

// The drop-down's entries are written with digit grouping, so the text has to be read back with
// it. On false OnComboCommit leaves the sensor's value alone.
bool ParseGroupedInt(const QString& text, int32_t& value) {
    return ParseIntText(text, value);
}

// Shared by Delete, Find and Add to Tree; Set and Remove return silently when no gateway is
// selected.
void ShowNotSelected(QWidget* owner) {
    ShowMessageBox(owner, g_strNimbetDlg.OnlineUnitWasNotSelected, g_strCommon.Error,
                   MB_OK | MB_ICONINFORMATION);
}

} // namespace

// --- the lists ---

void NimbetListModel::SetRowCount(int count) {
    // A model reset makes the view drop its selection and current row, which is why
    // NimbetDlg::SetRowCount saves both beforehand and puts them back.
    beginResetModel();
    m_nRows = std::max(0, count);
    endResetModel();
}

// Makes the view ask for every cell again without a reset, so the selection stays. The test keeps
// index() from being asked for row or column -1 in an empty table.
void NimbetListModel::Redraw() {
    if (m_nRows > 0 && !m_Headings.isEmpty())
        emit dataChanged(index(0, 0), index(m_nRows - 1, int(m_Headings.size()) - 1));
}

// The table is flat: a row has no children, so a valid parent gets 0. Otherwise the tree view
// would show the whole table again under each row.
int NimbetListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int NimbetListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Headings.size());
}

QVariant NimbetListModel::data(const QModelIndex& index, int role) const {
    // An index may outlive a lower row count, so the row is checked against the present count
    // before the text function is called.
    if (!index.isValid() || index.row() >= m_nRows || index.column() >= int(m_Headings.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tool tip repeats the cell's text, so a text cut off by a narrow column can still be
    // read.
    case Qt::ToolTipRole:
        return m_CellText ? m_CellText(index.row(), index.column()) : QString();
    case Qt::BackgroundRole: {
        const ListColourSet& colours = GetListColourSet();
        return index.row() % 2 == 0 ? colours.clrRowEven : colours.clrRowOdd;
    }
    default:
        return {};
    }
}

QVariant NimbetListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_Headings.size())
        return m_Headings[section];
    return {};
}

// The signal comes on each close, with or without a choice, and after the base class has closed
// the list. HideDropDown blocks it.
void NimbetDropDown::hidePopup() {
    QComboBox::hidePopup();
    emit closedUp();
}

// --- the dialog ---

NimbetDlg::NimbetDlg(CMyTree* tree, QWidget* parent) : Dialog(&kTemplate17149, parent), m_pTree(tree) {
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    if (root) {
        m_pDb = root->GetDb();
        // Null when the root is not a CBranch; OnInitDialog then stops before it fills the lists.
        m_pRoot = dynamic_cast<CBranch*>(root);
    }
}

NimbetDlg::~NimbetDlg() = default;

// Replaces the placeholder of the id with an owner-data list and hands the model back through the
// pointer. Without a placeholder it returns null and leaves the model pointer as it was. The model
// is a child of the list and is deleted with it.
QTreeView* NimbetDlg::MakeList(int id, QStringList headings, NimbetListModel** model,
                               NimbetListModel::CellText text) {
    QWidget* placeholder = GetDlgItem(id);
    if (!placeholder)
        return nullptr;
    auto* list = ReplaceDialogControl(placeholder, new QTreeView);
    *model = new NimbetListModel(std::move(headings), std::move(text), list);
    list->setModel(*model);
    SetUpOwnerDataList(list);
    const int width = list->contentsRect().width();
    const int columns = (*model)->columnCount();
    for (int column = 0; column < columns; ++column)
        list->setColumnWidth(column, width / columns);
    return list;
}

// The order matters: the placeholders are replaced first, then the base class starts up, and only
// then are the button members used and the signals connected.
bool NimbetDlg::OnInitDialog() {
    m_pGatewayList = MakeList(IDC_GATEWAY_LIST, {g_strCommon.Name, g_strCommon.NetworkId}, &m_pGatewayModel,
                              [this](int row, int column) { return GatewayCellText(row, column); });
    m_pSensorList =
        MakeList(IDC_SENSOR_LIST,
                 {g_strCommon.Name, g_strNimbetDlg.FsHz, g_strNimbetDlg.Samples, g_strNimbetDlg.WakeupSec},
                 &m_pSensorModel, [this](int row, int column) { return SensorCellText(row, column); });
    if (QWidget* placeholder = GetDlgItem(IDC_COMBO))
        ReplaceDialogControl(placeholder, new NimbetDropDown);
    Dialog::OnInitDialog();

    // Enter away from a push button is the dialog's OK, never the button last clicked.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    SetWindowText(g_strInstrType.Nimbet);
    SetWindowTextOf(GetDlgItem(IDC_GATEWAYS_LABEL), g_strNimbetDlg.Gateways);
    SetWindowTextOf(GetDlgItem(IDC_SENSORS_LABEL), g_strNimbetDlg.Sensors);
    SetWindowTextOf(m_pAdd, g_strCommon.Add);
    SetWindowTextOf(m_pDelete, g_strCommon.Delete);
    SetWindowTextOf(m_pOk, g_strCommon.OK);
    SetWindowTextOf(m_pFind, g_strNimbetDlg.Find);
    SetWindowTextOf(m_pSet, g_strNimbetDlg.Set);
    SetWindowTextOf(m_pRemove, g_strNimbetDlg.Remove);
    SetWindowTextOf(m_pAddToTree, g_strNimbetDlg.AddToTree);

    if (m_pGatewayList) {
        // The sensors shown belong to the selected gateway, so a new selection reloads them and
        // decides anew whether Delete and Find are enabled.
        connect(m_pGatewayList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            RefreshSensorList();
            UpdateGatewayButtons();
        });
        connect(m_pGatewayList, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { OnGatewayDoubleClick(index); });
    }
    if (m_pSensorList) {
        connect(m_pSensorList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { UpdateSensorButtons(); });
        connect(m_pSensorList, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { OnSensorDoubleClick(index); });
    }
    if (m_pCombo) {
        // Qt sends activated only for a choice by the user, so filling the combo and setting its
        // index in OnSensorDoubleClick does not commit anything.
        connect(m_pCombo, &QComboBox::activated, this, [this](int) { OnComboCommit(); });
        connect(m_pCombo, &NimbetDropDown::closedUp, this, [this] { OnComboCloseUp(); });
        // Lets eventFilter take Enter and Escape from an open editor before they reach the dialog,
        // where they would close it.
        m_pCombo->installEventFilter(this);
    }
    if (m_pEdit)
        m_pEdit->installEventFilter(this);

    // Without a database or a root branch there is nothing to list; true leaves the first focus to
    // the dialog.
    if (!m_pDb || !m_pRoot)
        return true;
    SetGatewayRowCount();
    if (m_pGatewayList) {
        m_pGatewayList->setFocus();
        // At most one gateway can be selected, which GetSelectedGateway and the commands on its
        // sensors depend on.
        m_pGatewayList->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    SetSensorRowCount(0);
    if (m_pCombo)
        m_pCombo->hide();
    UpdateGatewayButtons();
    UpdateSensorButtons();
    // False because the gateway list already has the focus.
    return false;
}

// Has to run after the replacements in OnInitDialog, so that the lists and the combo members point
// to the new controls and not to the placeholders.
void NimbetDlg::DoDataExchange(DataExchange* dx) {
    DDX_Control(dx, IDC_GATEWAY_LIST, m_pGatewayList);
    DDX_Control(dx, IDC_SENSOR_LIST, m_pSensorList);
    DDX_Control(dx, IDC_DELETE, m_pDelete);
    DDX_Control(dx, IDC_ADD, m_pAdd);
    DDX_Control(dx, IDC_OK_BUTTON, m_pOk);
    DDX_Control(dx, IDC_FIND, m_pFind);
    DDX_Control(dx, IDC_SET, m_pSet);
    DDX_Control(dx, IDC_REMOVE, m_pRemove);
    DDX_Control(dx, IDC_ADD_TO_TREE, m_pAddToTree);
    DDX_Control(dx, IDC_COMBO, m_pCombo);
    DDX_Control(dx, IDC_EDIT_BOX, m_pEdit);
}

// True ends the handling of a click; other ids and notification codes go on to the base class.
bool NimbetDlg::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ADD:
            OnAddGateway();
            return true;
        case IDC_DELETE:
            OnDeleteGateways();
            return true;
        case IDC_OK_BUTTON:
            OnOkButton();
            return true;
        case IDC_FIND:
            OnFindSensors();
            return true;
        case IDC_SET:
            OnSetSensors();
            return true;
        case IDC_REMOVE:
            OnRemoveSensors();
            return true;
        case IDC_ADD_TO_TREE:
            OnAddToTree();
            return true;
        default:
            break;
        }
    }
    return Dialog::OnCommand(id, code);
}

void NimbetDlg::OnOK() {
    // The dialog's own OK button writes the unit list; the plain OK would end without it.
    OnOkButton();
}

// The reload comes before the end of the dialog, so the caller finds the stored units again as
// soon as the dialog returns.
void NimbetDlg::OnCancel() {
    // Without a Cancel button the edits would otherwise live on in memory as if stored.
    if (COnlineUnitList* list = GetUnitList())
        list->LoadUnits();
    EndDialog(IDCANCEL);
}

bool NimbetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_pCombo || watched == m_pEdit)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter || key == Qt::Key_Escape) {
            // The open flags decide, not the watched control: with both at 0 the key goes on to
            // the dialog and acts as its OK or Cancel. With an editor open, Enter commits and
            // Escape drops the entry, and the dialog stays.
            if (m_bComboOpen) {
                if (enter)
                    OnComboCommit();
                else
                    HideDropDown();
                return true;
            }
            if (m_bEditOpen) {
                if (enter)
                    OnEditCommit();
                else
                    HideEditBox();
                return true;
            }
        }
    }
    // Clicking elsewhere commits the text. The flag test stops a second commit: OnEditCommit hides
    // the box, which takes its focus away and leads here again, but HideEditBox has cleared the
    // flag by then.
    if (event->type() == QEvent::FocusOut && watched == m_pEdit && m_bEditOpen)
        OnEditCommit();
    return Dialog::eventFilter(watched, event);
}

// --- rows ---

COnlineUnitList* NimbetDlg::GetUnitList() const {
    // Null without a database, so callers test the result.
    return m_pDb ? m_pDb->GetOnlineUnitManager() : nullptr;
}

// A list row is a position in this vector. The pointers belong to the unit list, so neither they
// nor the row numbers may be kept once units are removed or reloaded.
std::vector<IOnlineUnit*> NimbetDlg::GetGateways() const {
    std::vector<IOnlineUnit*> units;
    if (COnlineUnitList* list = GetUnitList())
        list->GetUnits(&units, int(OnlineUnitType::Nimbet));
    return units;
}

QString NimbetDlg::GatewayCellText(int row, int column) const {
    // Fetched again for each cell, so a changed name shows at the next repaint with no copy to
    // renew.
    const std::vector<IOnlineUnit*> units = GetGateways();
    if (row < 0 || size_t(row) >= units.size())
        return {};
    return column == 0   ? units[size_t(row)]->GetName()
           : column == 1 ? units[size_t(row)]->GetNetId()
                         : QString();
}

QString NimbetDlg::SensorCellText(int row, int column) const {
    if (row < 0 || size_t(row) >= m_Sensors.size())
        return {};
    // Row n is the n-th entry of the table in its own order; the same rule maps rows to sensors in
    // GetSelectedSensors and OnSensorDoubleClick.
    const NimbetSensorConfig& sensor = std::next(m_Sensors.begin(), row)->second;
    switch (column) {
    case 0:
        return Utf8ToCString(sensor.Name);
    case 1:
        return FormatIntGrouped(sensor.SampleRate);
    case 2:
        return FormatIntGrouped(sensor.TraceLen);
    case 3:
        // WakeupInterval is in seconds and the duration parts are made from milliseconds: 90
        // becomes 90000. Multiplying as double avoids the int32_t overflow that 3,000,000 seconds
        // would cause.
        return DurationToText(DurationPartsFromMs(double(sensor.WakeupInterval) * 1000.0), false);
    default:
        return {};
    }
}

// Sets a new row count and keeps the selected and current rows by number, whatever the rows now
// contain. Null list or model is let pass.
void NimbetDlg::SetRowCount(QTreeView* list, NimbetListModel* model, int count) {
    if (!list || !model)
        return;
    std::vector<QModelIndex> kept;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        kept.push_back(index);
    const int current = list->currentIndex().row();
    // Taken as plain numbers before the reset, which makes the indexes invalid. Rows beyond the
    // new end are dropped: with rows 1 and 4 selected and a count of 3, only row 1 stays.
    std::vector<int> rows;
    for (const QModelIndex& index : kept)
        if (index.row() < count)
            rows.push_back(index.row());
    model->SetRowCount(count);
    // An owner-data list keeps the selection state of its rows by index across a new count;
    // the handlers are not told, as the list does not notify either.
    QItemSelectionModel* selection = list->selectionModel();
    // For the gateway list the signal would run RefreshSensorList in the middle of a count change.
    const QSignalBlocker quiet(selection);
    for (int row : rows)
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection just restored.
    if (current >= 0 && current < count)
        selection->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
    // With its signals blocked the selection model cannot tell the view what changed, so the
    // repaint is asked for here.
    list->viewport()->update();
}

void NimbetDlg::SetGatewayRowCount() {
    COnlineUnitList* list = GetUnitList();
    // The count has to match what GetGateways returns, as the cells are looked up there by row.
    SetRowCount(m_pGatewayList, m_pGatewayModel, list ? list->CountUnits(int(OnlineUnitType::Nimbet)) : 0);
}

void NimbetDlg::SetSensorRowCount(int count) {
    SetRowCount(m_pSensorList, m_pSensorModel, count);
}

// For changes that leave the row counts alone, such as a new name: the models are not told when a
// unit changes.
void NimbetDlg::RedrawLists() {
    if (m_pGatewayModel)
        m_pGatewayModel->Redraw();
    if (m_pSensorModel)
        m_pSensorModel->Redraw();
}

// --- the seven operations ---

void NimbetDlg::GetSelectedRows(QTreeView* list, std::vector<int32_t>& rows) const {
    // Cleared first, so a missing list gives an empty result and not the caller's old rows.
    rows.clear();
    if (!list || !list->selectionModel())
        return;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise the rows in ascending order, and GetSelectedSensors relies on it.
    std::sort(rows.begin(), rows.end());
}

// Maps the selected row back to its unit. Null for no row, for more than one, for a row past the
// end and for a unit of another class, so callers need only this one test.
Nimbet_Unit* NimbetDlg::GetSelectedGateway() const {
    if (!m_pDb || !GetUnitList())
        return nullptr;
    std::vector<int32_t> rows;
    GetSelectedRows(m_pGatewayList, rows);
    if (rows.size() != 1)
        return nullptr;
    const std::vector<IOnlineUnit*> units = GetGateways();
    if (rows[0] < 0 || size_t(rows[0]) >= units.size())
        return nullptr;
    return dynamic_cast<Nimbet_Unit*>(units[size_t(rows[0])]);
}

// Returns copies, so the caller may change the gateway's own table while it goes through the
// result.
NimbetSensorTable NimbetDlg::GetSelectedSensors() const {
    NimbetSensorTable result;
    std::vector<int32_t> rows;
    GetSelectedRows(m_pSensorList, rows);
    for (int32_t row : rows) {
        // The rows ascend, so once one lies past the end, the later ones do too.
        if (row < 0 || size_t(row) >= m_Sensors.size())
            break;
        const auto entry = std::next(m_Sensors.begin(), row);
        result.emplace(entry->first, entry->second);
    }
    return result;
}

// Renews the copy behind the sensor list; call it after any change to the gateway's table. Without
// a selected gateway the old copy stays in m_Sensors, but the count of 0 hides it.
void NimbetDlg::RefreshSensorList() {
    int count = 0;
    if (Nimbet_Unit* gateway = GetSelectedGateway()) {
        m_Sensors = gateway->Sensors;
        count = int(m_Sensors.size());
    }
    SetSensorRowCount(count);
}

// Delete needs a selected row, Find a row that leads to a Nimbet unit.
void NimbetDlg::UpdateGatewayButtons() {
    std::vector<int32_t> rows;
    GetSelectedRows(m_pGatewayList, rows);
    if (m_pDelete)
        m_pDelete->setEnabled(!rows.empty());
    if (m_pFind)
        m_pFind->setEnabled(GetSelectedGateway() != nullptr);
}

void NimbetDlg::UpdateSensorButtons() {
    const bool gateway = GetSelectedGateway() != nullptr;
    std::vector<int32_t> rows;
    GetSelectedRows(m_pSensorList, rows);
    // Set, Remove and Add to Tree need both a gateway and at least one selected sensor.
    const bool enable = gateway && !rows.empty();
    for (QPushButton* button : {m_pSet, m_pRemove, m_pAddToTree})
        if (button)
            button->setEnabled(enable);
}

// Enters a sensor record in the database for each sensor of all gateways, not just the selected
// one, unless a record with the same wireless id is there.
void NimbetDlg::AddGatewaySensorsToSensorList() {
    if (!m_pDb || !GetUnitList())
        return;
    for (IOnlineUnit* unit : GetGateways()) {
        auto* gateway = dynamic_cast<Nimbet_Unit*>(unit);
        if (!gateway)
            continue;
        for (const auto& [key, sensor] : gateway->Sensors) {
            // Read afresh for each entry: a sensor two gateways report is entered once.
            const std::vector<SensorRec> known = m_pDb->GetSensorsCopy();
            // The key is copied into the lambda by name because C++17 does not allow a structured
            // binding to be captured directly.
            const bool listed = std::any_of(known.begin(), known.end(), [key = key](const SensorRec& s) {
                return s.Type == 1 && GetSensorWirelessId(s) == key;
            });
            if (listed)
                continue;
            SensorRec record;
            // The reset comes first; run later it would undo the fields set below.
            ResetSensorSettings(record);
            record.Type = 1;
            record.Input = 1;
            record.Name = Utf8ToCString(sensor.Name);
            // Together with Type this is what the search above compares, so the next run finds
            // this record and adds no second one.
            SetSensorWirelessId(record, key);
            SetSensorComment(record, Utf8ToCString(sensor.Uuid));
            m_pDb->SaveSensorCached(record);
        }
    }
}

// --- the commands ---

void NimbetDlg::OnAddGateway() {
    COnlineUnitList* list = GetUnitList();
    if (!list)
        return;
    OnlineStruct definition;
    definition.Type = OnlineUnitType::Nimbet;
    // The temporary unit only supplies default values and the type parameters. The list receives
    // its fields, not the object, which is dropped afterwards.
    auto temporary = std::make_unique<Nimbet_Unit>(definition.ToText(), m_pDb);
    // A fresh GUID makes AddOrUpdateUnit add a unit; an existing one would mean an update.
    temporary->SetGuid(CreateGuidString());
    // Name and address are sample texts that the user replaces by double-clicking the cells of the
    // new row.
    temporary->SetName(QStringLiteral("name"));
    temporary->SetNetId(QStringLiteral("http://ip:8080"));
    list->AddOrUpdateUnit(temporary->GetGuid(), temporary->GetName(), int(OnlineUnitType::Nimbet),
                          temporary->GetNetId(), temporary->IsEnabled(), 0, temporary->GetComment(), 0,
                          temporary->BuildTypeParams());
    temporary.reset();
    SetGatewayRowCount();
    RedrawLists();
}

void NimbetDlg::OnDeleteGateways() {
    COnlineUnitList* list = GetUnitList();
    if (!list)
        return;
    std::vector<int32_t> rows;
    GetSelectedRows(m_pGatewayList, rows);
    if (rows.empty()) {
        ShowNotSelected(this);
        return;
    }
    // One snapshot serves the whole method: row numbers refer to it and do not shift while units
    // are removed from the list below.
    const std::vector<IOnlineUnit*> units = GetGateways();
    QItemSelectionModel* selection = m_pGatewayList->selectionModel();
    QString message = g_strNimbetDlg.UnitIsUsedInTree;
    bool kept = false;
    std::vector<int32_t> toDelete;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row < 0 || size_t(*row) >= units.size())
            continue;
        // Collects the tree's branches that use this unit. One is enough to keep the gateway, as
        // its removal would leave them pointing to a unit that is gone.
        std::vector<CBranch*> points;
        if (m_pRoot)
            m_pRoot->FindByInstrumentGuid(units[size_t(*row)]->GetGuid(), points);
        if (!points.empty()) {
            message += units[size_t(*row)]->GetName();
            kept = true;
            continue;
        }
        toDelete.push_back(*row);
    }
    if (kept)
        ShowMessageBox(this, message, g_strCommon.Info, MB_OK | MB_ICONWARNING);
    int32_t lastDeleted = -1;
    for (int32_t row : toDelete) {
        list->RemoveUnit(units[size_t(row)]->GetGuid());
        // The row to select afterwards. Deleting row 1 of 3 leaves 2 rows, and the former row 2,
        // now row 1, is selected. Deleting row 2 of 3 selects nothing, as row 2 no longer exists.
        lastDeleted = std::max(lastDeleted, row);
    }
    SetGatewayRowCount();
    selection->clearSelection();
    if (lastDeleted >= 0 && lastDeleted < m_pGatewayModel->rowCount()) {
        const QModelIndex index = m_pGatewayModel->index(lastDeleted, 0);
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_pGatewayList->scrollTo(index);
    }
    m_pGatewayList->setFocus();
    RedrawLists();
    // The row count changes without signals, so the sensor list and the buttons are brought up to
    // date explicitly.
    RefreshSensorList();
    UpdateGatewayButtons();
    UpdateSensorButtons();
}

void NimbetDlg::OnFindSensors() {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!gateway) {
        ShowNotSelected(this);
        return;
    }
    // Needed for the call only; the list is filled from the gateway's own table by
    // RefreshSensorList.
    NimbetSensorTable found;
    // The gateway's new sensors join its table there; known ones keep their settings.
    if (!gateway->ReadGatewaySensors(found)) {
        ShowMessageBox(this, QStringLiteral("Err get sensors"), QStringLiteral("Error"), MB_OK);
        return;
    }
    RefreshSensorList();
    CreateMissingDbSensors();
}

// Sends the selected sensors' settings to the gateway one by one and then reports the outcome.
void NimbetDlg::OnSetSensors() {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!gateway)
        return;
    // The copies are made on the GUI thread before the work starts, so the loop does not touch the
    // list or its selection.
    const NimbetSensorTable chosen = GetSelectedSensors();
    bool allSet = true;
    bool gone = false;
    QStringList notSet;
    // The gateway's answers are waited for away from the window, which keeps answering.
    RunAwayFromGui([&] {
        for (const auto& [key, sensor] : chosen) {
            (void)key;
            // A gateway that did not answer for one sensor is not asked again for the next:
            // each ask would wait the request time-out.
            bool noAnswer = gone || platform::WaitsCutAsked();
            // When noAnswer is already true the request is skipped and the sensor counts as not
            // set. With three sensors and no answer for the second, the first is set and the
            // second and third are listed. A refusal that was answered leaves gone false, so the
            // next sensor is still tried.
            if (noAnswer || !gateway->ConfigureSensor(sensor, &noAnswer)) {
                allSet = false;
                notSet << QString::fromStdString(sensor.Name);
                gone = gone || noAnswer;
            }
        }
    });
    RefreshSensorList();
    // No message box while the process is ending: it would wait for a click and hold up the end.
    if (platform::WaitsCutAsked())
        return;
    if (allSet)
        ShowMessageBox(this, g_strNimbetDlg.SensorsWereSet, g_strCommon.Info, MB_OK);
    else if (gone)
        ShowMessageBox(this,
                       g_strNimbetDlg.GatewayDidNotAnswerSensorsNotSet + QStringLiteral("\r\n") +
                           notSet.join(QStringLiteral("\r\n")),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
}

// Takes the selected sensors out of the gateway's table in memory. It goes through a copy, so
// erasing does not disturb the loop, and it leaves the database's sensor records alone.
void NimbetDlg::OnRemoveSensors() {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!gateway)
        return;
    for (const auto& [key, sensor] : GetSelectedSensors()) {
        (void)sensor;
        gateway->Sensors.erase(key);
    }
    RefreshSensorList();
}

void NimbetDlg::OnAddToTree() {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!gateway) {
        ShowNotSelected(this);
        return;
    }
    // Lives on the stack, which is enough as the build runs within this call.
    TreeWindowSink sink(m_pTree);
    const WirelessTreeResult result = BuildNimbetTree(gateway, m_pRoot, &sink);
    if (!result.ok && !result.error.isEmpty())
        ShowMessageBox(this, result.error, QStringLiteral("Error"), MB_OK);
}

// When the save fails the dialog stays open with the edits still in memory, so the user can try
// again or cancel.
void NimbetDlg::OnOkButton() {
    if (!SaveUnitsOrTell(this, GetUnitList()))
        return;
    EndDialog(IDOK);
}

// --- the in-place editors ---

void NimbetDlg::PlaceOverCell(QWidget* editor, QTreeView* list, const QModelIndex& index) {
    // The cell's rectangle is relative to the list's viewport, while the editors are children of
    // the dialog, hence the mapping.
    const QRect cell = list->visualRect(index);
    const QPoint topLeft = list->viewport()->mapTo(this, cell.topLeft());
    QRect place(topLeft, cell.size());
    // A row may be lower than a combo box needs, so the combo gets at least its preferred height;
    // the edit box takes the cell's exact size.
    if (editor == m_pCombo)
        place.setHeight(std::max(cell.height(), editor->sizeHint().height()));
    editor->setGeometry(place);
    // Puts the editor above the list, which would otherwise cover it.
    editor->raise();
}

void NimbetDlg::OnGatewayDoubleClick(const QModelIndex& index) {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!index.isValid() || !gateway || !m_pEdit || (index.column() != 0 && index.column() != 1))
        return;
    // Kept for the commit, which may come from a loss of focus after another gateway has been
    // selected: the text still goes to the gateway it was opened for.
    m_pEditGateway = gateway;
    m_nEditMode = index.column() == 0 ? EDIT_NAME : EDIT_ADDRESS;
    PlaceOverCell(m_pEdit, m_pGatewayList, index);
    m_pEdit->setText(index.column() == 0 ? gateway->GetName() : gateway->GetNetId());
    m_pEdit->setCursorPosition(int(m_pEdit->text().size()));
    m_pEdit->show();
    m_pEdit->setFocus();
    // Set last, so focus changes during opening are not taken for a commit.
    m_bEditOpen = 1;
}

// Opens the drop-down for the sample rate or sample count and the edit box for the wake-up
// interval; the name in column 0 cannot be edited.
void NimbetDlg::OnSensorDoubleClick(const QModelIndex& index) {
    Nimbet_Unit* gateway = GetSelectedGateway();
    if (!index.isValid() || !gateway || index.row() >= int(m_Sensors.size()))
        return;
    const auto entry = std::next(m_Sensors.begin(), index.row());
    // The key is kept and not the row, as the row may belong to another sensor after a refresh.
    m_nEditKey = entry->first;
    m_pEditGateway = gateway;
    if (index.column() == 1 || index.column() == 2) {
        if (!m_pCombo)
            return;
        m_nComboColumn = index.column();
        m_pCombo->clear();
        if (m_nComboColumn == 1) {
            for (uint32_t rate : kSampleRates)
                m_pCombo->addItem(FormatUIntGrouped(rate));
        } else {
            // The powers of two from 64 to 2,097,152, 16 choices in all.
            for (int power = 6; power <= 21; ++power)
                m_pCombo->addItem(FormatUIntGrouped(1u << power));
        }
        const int32_t value = m_nComboColumn == 1 ? entry->second.SampleRate : entry->second.TraceLen;
        // Finds the present value by its text, so both number formats must give the same digits
        // and grouping. A value outside the choices gives index -1 and an empty combo, and
        // OnComboCommit ignores an empty text.
        m_pCombo->setCurrentIndex(m_pCombo->findText(FormatIntGrouped(value)));
        PlaceOverCell(m_pCombo, m_pSensorList, index);
        m_bComboOpen = 1;
        m_pCombo->show();
        m_pCombo->setFocus();
        m_pCombo->showPopup();
    } else if (index.column() == 3 && m_pEdit) {
        m_nEditMode = EDIT_WAKEUP;
        PlaceOverCell(m_pEdit, m_pSensorList, index);
        // Starts from the text the cell shows, so an unchanged commit goes through the same
        // duration format.
        m_pEdit->setText(SensorCellText(index.row(), 3));
        m_pEdit->setCursorPosition(int(m_pEdit->text().size()));
        m_pEdit->show();
        m_pEdit->setFocus();
        m_bEditOpen = 1;
    }
}

void NimbetDlg::HideDropDown() {
    m_bComboOpen = 0;
    if (m_pCombo) {
        // hidePopup would otherwise send closedUp and run OnComboCloseUp from within this method.
        const QSignalBlocker quiet(m_pCombo);
        m_pCombo->hidePopup();
        m_pCombo->hide();
    }
}

void NimbetDlg::HideEditBox() {
    // Cleared first: hiding takes the focus away, which must not commit.
    m_bEditOpen = 0;
    if (m_pEdit)
        m_pEdit->hide();
}

// Writes the choice into the gateway's table, in memory only; nothing is sent to the gateway
// before Set.
void NimbetDlg::OnComboCommit() {
    if (!m_pCombo || !m_pEditGateway)
        return;
    int32_t value = 0;
    const QString text = m_pCombo->currentText();
    // Looked up again by key, since the sensor may have left the table after the editor was
    // opened; then nothing is written.
    const auto entry = m_pEditGateway->Sensors.find(m_nEditKey);
    if (!text.isEmpty() && ParseGroupedInt(text, value) && entry != m_pEditGateway->Sensors.end()) {
        if (m_nComboColumn == 1)
            entry->second.SampleRate = value;
        else if (m_nComboColumn == 2)
            entry->second.TraceLen = value;
    }
    HideDropDown();
    // The list shows the copy in m_Sensors, so the new value appears only after this refresh.
    RefreshSensorList();
}

void NimbetDlg::OnComboCloseUp() {
    // The list closes before the chosen entry is reported: the commit comes after the hide and
    // reads the combo's own text, so only the flag and the control go.
    m_bComboOpen = 0;
    if (m_pCombo)
        m_pCombo->hide();
}

// Reached by Enter and by loss of focus; the flag lets only the first of them through.
void NimbetDlg::OnEditCommit() {
    if (!m_bEditOpen || !m_pEdit)
        return;
    const QString text = m_pEdit->text();
    // Hidden before anything else happens: the warning below takes the focus, and an edit box
    // still open would commit again.
    HideEditBox();
    if (m_nEditMode == EDIT_NAME || m_nEditMode == EDIT_ADDRESS) {
        if (m_pEditGateway) {
            if (m_nEditMode == EDIT_NAME)
                m_pEditGateway->SetName(text);
            else
                m_pEditGateway->SetNetId(text);
        }
    } else if (m_nEditMode == EDIT_WAKEUP && m_pEditGateway) {
        if (IsDurationText(text)) {
            DurationParts parts;
            // Trimmed just as in the check, so the text that is parsed is the one that passed.
            ParseDurationText(text.trimmed(), parts);
            const auto entry = m_pEditGateway->Sensors.find(m_nEditKey);
            // Back from milliseconds to whole seconds, with the fraction cut off: 90000 is stored
            // as 90 and 1500 as 1.
            if (entry != m_pEditGateway->Sensors.end())
                entry->second.WakeupInterval = int32_t(DurationPartsToMs(parts) / 1000.0);
            RefreshSensorList();
        } else {
            // The sensor keeps its former interval, and the edit box is already closed.
            ShowMessageBox(this, g_strCommon.InvalidValue, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        }
    }
    // Gateway names and addresses are read live, so a repaint is enough to show them.
    RedrawLists();
}
