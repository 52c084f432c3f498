/*
 * Lets the user browse, add, edit and delete sensor definitions, working on m_Sensors, a copy
 * taken from the database in the constructor. FillLists turns that vector into tree items spread
 * over four tabs, and each item carries the address of its vector element. A button or a double
 * click resolves the selection to such an address through SelectedSensor, and the vector changes
 * after the database call has succeeded. Because adding or erasing can move the elements,
 * FillLists has to run again before an item is resolved once more.
 */
#include "dialogs/SensorsMain.h"

#include "controls/DlgItemUtils.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSensorDlg.h"
#include "database/I_Db.h"
#include "dialogs/SensorsDlgG2.h"
#include "model/tree/SensorText.h"

#include <QHeaderView>
#include <QTabWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_TAB_FRAME = 1505;
constexpr int IDC_ADD = 1044;
constexpr int IDC_EDIT = 1220;
constexpr int IDC_REMOVE = 1012;
constexpr int IDC_CLOSE = 8;
constexpr int IDC_LIST = 1001;
// The columns' first widths.
constexpr int kNameWidth = 110;
constexpr int kSettingsWidth = 150;

// Tab numbers also index m_pLists and the titles in OnInitDialog, so the three must keep the same
// order.
constexpr int kWirelessTab = 3;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The etched frame marks the area of the tabs and is replaced in OnInitDialog, which also
// overwrites the English captions.
constexpr DialogItem kItems[] = {
    {IDC_TAB_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 0, 0, 198, 150, ""},
    {IDC_ADD, ControlKind::PushButton, kTab, 207, 7, 50, 14, "New"},
    {IDC_EDIT, ControlKind::PushButton, kTab, 207, 24, 50, 14, "Edit"},
    {IDC_REMOVE, ControlKind::PushButton, kTab, 207, 41, 50, 14, "Delete"},
    {IDC_CLOSE, ControlKind::PushButton, kTab, 207, 129, 50, 14, "Close"},
};
constexpr DialogTemplate kTemplate{"Sensors", 0, 264, 150, "MS Shell Dlg", 8, kItems};

// The tab of a sensor: wireless, else by its axes (an unknown dimension counts as one axis).
int TabOfSensor(const SensorSettings& sensor) {
    if (sensor.Type == 1)
        return kWirelessTab;
    // Dimension 1 goes to tab 1 (2D), 2 to tab 2 (3D) and any other value, 0 included, to tab 0
    // (1D). OnAdd presets the same values for a new sensor, so the two switches must change
    // together.
    switch (GetSensorDimension(sensor)) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// The address is stored as a plain integer and nothing keeps it valid: it is good until m_Sensors
// next grows or loses an element.
SensorSettings* SensorOfItem(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<SensorSettings*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

MyMFCListCtrlZebra::MyMFCListCtrlZebra(CSensorsMain* owner, QWidget* parent)
    : MFCListCtrlZebra(parent), m_pOwner(owner) {
    SetDoubleClickHandler([this](int) { m_pOwner->OnListDoubleClick(); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { m_pOwner->OnListItemChanged(); });
}

void MyMFCListCtrlZebra::FitColumns() {
    const int room = viewport()->width();
    const int settingsText = sizeHintForColumn(1);
    int name = std::max(kNameWidth, sizeHintForColumn(0));
    int settings = kSettingsWidth;
    // With room 300, a longest name of 200 and settings texts of 130, 200 + 150 does not fit: the
    // name shrinks to min(200, 300 - 130) = 170 and the settings get 130. In a very narrow list
    // both minimums hold and the columns run past the edge.
    if (room > 0 && name + settings > room) {
        name = std::max(kNameWidth, std::min(name, room - settingsText));
        settings = std::max(settingsText, room - name);
    }
    setColumnWidth(0, name);
    setColumnWidth(1, settings);
}

void MyMFCListCtrlZebra::resizeEvent(QResizeEvent* event) {
    MFCListCtrlZebra::resizeEvent(event);
    FitColumns();
}

CSensorsMain::CSensorsMain(I_Db* db, QWidget* parent) : Dialog(&kTemplate, parent), m_pDb(db) {
    // Without a database the dialog still opens with empty lists, and the add, edit and delete
    // handlers return early.
    if (m_pDb)
        m_Sensors = m_pDb->GetSensorsCopy();
}

CSensorsMain::~CSensorsMain() = default;

BEGIN_MESSAGE_MAP(CSensorsMain, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_EDIT, OnEdit)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_CLOSE, OnClose)
END_MESSAGE_MAP()

bool CSensorsMain::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strSensorDlg.Title);
    SetDialogItemText(this, IDC_ADD, g_strSensorDlg.Add);
    SetDialogItemText(this, IDC_EDIT, g_strCommon.Edit);
    SetDialogItemText(this, IDC_REMOVE, g_strSensorDlg.Remove);
    SetDialogItemText(this, IDC_CLOSE, g_strCommon.Close);

    m_pTabs = ReplaceDialogControl(GetDlgItem(IDC_TAB_FRAME), new QTabWidget);
    if (!m_pTabs)
        return true;
    // The frame's template entry lacks WS_VISIBLE, so the tabs are shown explicitly.
    m_pTabs->show();
    const QString titles[] = {g_strChannelSensors.Point_1D, g_strChannelSensors.Point_2D,
                              g_strChannelSensors.Point_3D, g_strChannelSensors.Wireless};
    for (int i = 0; i < 4; ++i) {
        auto* list = new MyMFCListCtrlZebra(this, m_pTabs);
        // The four lists share one object name; code that needs a particular list goes through
        // m_pLists.
        list->setObjectName(QString::number(IDC_LIST));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setSectionsClickable(false);
        list->setSortingEnabled(false);
        list->SetGridLines(true);
        list->setHeaderLabels({g_strSensorDlg.Name, g_strSensorDlg.Settings});
        list->header()->setStretchLastSection(false);
        list->setColumnWidth(0, kNameWidth);
        list->setColumnWidth(1, kSettingsWidth);
        m_pLists[i] = list;
        m_pTabs->addTab(list, titles[i]);
    }
    // The buttons follow the list of the tab in front.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
    FillLists();
    UpdateButtons();
    return true;
}

// Clearing drops the selection, so callers run UpdateButtons afterwards. A selection change during
// the clearing reaches no more than UpdateButtons, which counts items and does not follow their
// possibly outdated addresses.
void CSensorsMain::FillLists() {
    for (MyMFCListCtrlZebra* list : m_pLists)
        if (list)
            list->clear();
    // The loop variable must be a reference: the address stored below has to be that of the vector
    // element, not of a copy.
    for (SensorSettings& sensor : m_Sensors) {
        MyMFCListCtrlZebra* list = m_pLists[TabOfSensor(sensor)];
        if (!list)
            continue;
        auto* item = new QTreeWidgetItem({sensor.Name, FormatSensorSummary(sensor)});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&sensor)));
        // The newest sensor on top.
        list->insertTopLevelItem(0, item);
    }
    for (MyMFCListCtrlZebra* list : m_pLists)
        if (list)
            list->FitColumns();
}

MyMFCListCtrlZebra* CSensorsMain::ActiveList() const {
    if (!m_pTabs)
        return nullptr;
    // QTabWidget reports -1 when it has no current tab.
    const int tab = m_pTabs->currentIndex();
    return tab >= 0 && tab < 4 ? m_pLists[tab] : nullptr;
}

void CSensorsMain::UpdateButtons() {
    const MyMFCListCtrlZebra* list = ActiveList();
    const qsizetype selected = list ? list->selectedItems().size() : 0;
    EnableDialogItem(this, IDC_ADD, list != nullptr);
    EnableDialogItem(this, IDC_EDIT, selected == 1);
    EnableDialogItem(this, IDC_REMOVE, selected >= 1);
}

void CSensorsMain::OnListDoubleClick() {
    OnEdit();
}

void CSensorsMain::OnListItemChanged() {
    UpdateButtons();
}

SensorSettings* CSensorsMain::SelectedSensor() const {
    const MyMFCListCtrlZebra* list = ActiveList();
    if (!list)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.size() == 1 ? SensorOfItem(selected.front()) : nullptr;
}

bool CSensorsMain::EditSensor(const SensorSettings& sensor, SensorSettings& edited) {
    CSensorsDlgG2 dialog(sensor, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The output is written after OK alone, so a cancelled dialog leaves the caller's object as it
    // was.
    edited = dialog.GetSensor();
    return true;
}

void CSensorsMain::OnAdd() {
    if (!m_pDb || !ActiveList())
        return;
    SensorSettings sensor;
    // The tab in front presets the kind of the new sensor; the 1D tab keeps the defaults. Where it
    // is finally listed depends on the edited values, through TabOfSensor.
    switch (m_pTabs->currentIndex()) {
    case 1:
        sensor.Dimension = 1;
        break;
    case 2:
        sensor.Dimension = 2;
        break;
    case kWirelessTab:
        sensor.Type = 1;
        break;
    default:
        break;
    }
    SensorSettings edited;
    if (!EditSensor(sensor, edited))
        return;
    // If the store fails, the vector stays as it is. Growing it may move the elements, which makes
    // the refill below necessary.
    if (m_pDb->StoreSensor(edited))
        m_Sensors.push_back(edited);
    FillLists();
    UpdateButtons();
}

void CSensorsMain::OnEdit() {
    SensorSettings* sensor = SelectedSensor();
    if (!m_pDb || !sensor)
        return;
    SensorSettings edited;
    if (!EditSensor(*sensor, edited))
        return;
    // Assigning in place keeps the sensor's position in the vector and so its order in the list.
    if (m_pDb->StoreSensor(edited))
        *sensor = edited;
    FillLists();
    UpdateButtons();
}

void CSensorsMain::OnRemove() {
    SensorSettings* sensor = SelectedSensor();
    if (!m_pDb || !sensor)
        return;
    if (m_pDb->RemoveSensor(*sensor)) {
        // The id is copied out first because erasing shifts the elements, after which the sensor
        // pointer no longer refers to the removed one.
        const int32_t id = sensor->Id;
        const auto it = std::find_if(m_Sensors.begin(), m_Sensors.end(),
                                     [id](const SensorSettings& s) { return s.Id == id; });
        if (it != m_Sensors.end())
            m_Sensors.erase(it);
    }
    FillLists();
    UpdateButtons();
}

void CSensorsMain::OnClose() {
    EndDialog(IDOK);
}
