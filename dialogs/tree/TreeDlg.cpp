/*
 * Runs the dialog that edits one or several tree items at once: their name, kind, picture and the
 * settings on the tab pages. OnInitDialog reads the items into the controls; after that the click
 * handlers keep the check states, m_Kind and m_ImageId in step and lay out the tabs again when the
 * kind changes. OnOkButton makes its checks first, then carries name, kind, sensors, pages and
 * picture to the items and, if a page asks for it, evaluates the stored alarms again. m_Sensors is
 * a working set that holds the sensors of one item at a time. The title of the last current page
 * is kept in a static, so that the next dialog can open there.
 */
#include "dialogs/tree/TreeDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/ImagePreview.h"
#include "controls/ImagesDlg.h"
#include "controls/MyTabCtrl.h"
#include "controls/TreeHost.h"
#include "core/FormatString.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrIconsDld.h"
#include "core/texts/StrTreeDlg.h"
#include "database/I_Db.h"
#include "database/SecretKeyTexts.h"
#include "dialogs/tree/TreeGenMarksDlg.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"
#include "graphs/base/DatabaseViews.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/IsoZoneLimits.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeLookups.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeWalk.h"

#include <QLineEdit>
#include <QTabBar>

#include <algorithm>
#include <set>

using namespace platform::ui;

namespace {

constexpr int IDC_NAME_LABEL = 1008;
constexpr int IDC_NAME = 1013;
constexpr int IDC_TYPE_GROUP = 1012;
constexpr int IDC_MACHINE = 1014;
constexpr int IDC_MEAS_POINT = 1015;
constexpr int IDC_RUNNING = 1016;
constexpr int IDC_DIM_1 = 1042;
constexpr int IDC_DIM_2 = 1043;
constexpr int IDC_DIM_3 = 1044;
// The template only reserves the place; OnInitDialog puts the real tab control there.
constexpr int IDC_TAB = 1027;
constexpr int IDC_IMAGE_FRAME = 1263;
// Not in the template: OnInitDialog creates this button over the image frame.
constexpr int ID_IMAGE_BUTTON = 256;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The check boxes and radio buttons have the styles without automatic toggling (BS_3STATE,
// BS_RADIOBUTTON). A click only reports, and the handlers decide on the new state.
constexpr DialogItem kItems[] = {
    {IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 10, 40, 8, "Name"},
    {IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 50, 8, 190, 14, ""},
    {IDC_IMAGE_FRAME, ControlKind::Static, kShown | SS_ETCHEDFRAME, 250, 5, 42, 42, ""},
    {IDC_TYPE_GROUP, ControlKind::GroupBox, kShown, 300, 3, 166, 46, "Type"},
    {IDC_MACHINE, ControlKind::CheckBox, kTab | BS_3STATE, 308, 15, 60, 10, "Machine"},
    {IDC_RUNNING, ControlKind::CheckBox, kTab | BS_3STATE, 308, 32, 60, 10, "Running"},
    {IDC_MEAS_POINT, ControlKind::CheckBox, kTab | BS_3STATE, 372, 15, 80, 10, "Meas.point"},
    {IDC_DIM_1, ControlKind::RadioButton, kTab | BS_RADIOBUTTON, 372, 32, 28, 10, "1D"},
    {IDC_DIM_2, ControlKind::RadioButton, kShown | BS_RADIOBUTTON, 402, 32, 28, 10, "2D"},
    {IDC_DIM_3, ControlKind::RadioButton, kShown | BS_RADIOBUTTON, 432, 32, 28, 10, "3D"},
    {IDC_TAB, ControlKind::Custom, kTab, 7, 54, 459, 212, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 362, 272, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 416, 272, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate136{"Tree", 0, 473, 291, "MS Shell Dlg", 8, kItems};

// The title of the page that was current when a dialog last closed; GUI thread only.
QString s_LastPageTitle;

// Reverse of SetState: the two translate between Qt's check states and the BST_ values that the
// rest of the dialog works with.
int StateOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return BST_CHECKED;
    case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
    default:
        return BST_UNCHECKED;
    }
}

void SetState(QCheckBox* box, int state) {
    box->setCheckState(state == BST_CHECKED         ? Qt::Checked
                       : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
}

// Relies on the three point kinds being consecutive, as does each BRANCH_POINT_1D + dimension - 1
// below.
bool IsPointKind(int32_t kind) {
    return kind >= BRANCH_POINT_1D && kind <= BRANCH_POINT_3D;
}

// The two passes over one cell's stored alarm states, each over half of the cell's share.
void ReevaluateCell(CDataCell* cell, CProgress& progress, double from, double step) {
    // With from = 50 and step = 25 the reset reports progress from 50 to 62.5 and the evaluation
    // from 62.5 to 75.
    I_InfoWnd* wnd = progress.GetProgressWindow();
    cell->ResetStoredSeverities(wnd, from, from + step / 2);
    cell->EvaluateAlarms(wnd, from + step / 2, from + step);
}

bool HasLimitPacks(const CDataCell* cell) {
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    return !packs.empty();
}

} // namespace

int32_t GetDefaultTreeImageId(I_Db* db, int32_t kind) {
    return GetDefaultBranchIcon(db, kind);
}

// IDOK leads to OnOkButton, which calls OnOK itself at its end, when the checks have passed and
// the items are written.
BEGIN_MESSAGE_MAP(CTreeDlg, Dialog)
ON_BN_CLICKED(IDC_MACHINE, OnMachineClicked)
ON_BN_CLICKED(IDC_MEAS_POINT, OnMeasPointClicked)
ON_BN_CLICKED(IDC_DIM_1, OnDimension1Clicked)
ON_BN_CLICKED(IDC_DIM_2, OnDimension2Clicked)
ON_BN_CLICKED(IDC_DIM_3, OnDimension3Clicked)
ON_BN_CLICKED(IDC_RUNNING, OnRunningClicked)
ON_BN_CLICKED(ID_IMAGE_BUTTON, OnImageClicked)
ON_BN_CLICKED(IDOK, OnOkButton)
END_MESSAGE_MAP()

const DialogTemplate* CTreeDlg::Template() {
    return &kTemplate136;
}

QString CTreeDlg::GetLastPageTitle() {
    return s_LastPageTitle;
}

void CTreeDlg::SetLastPageTitle(const QString& title) {
    s_LastPageTitle = title;
}

// Binds the pointers to the plain controls of the template. OnInitDialog swaps all but the name
// edit for its own kinds, so a pointer copied before that goes stale.
void CTreeDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MACHINE, m_pMachine);
    DDX_Control(dx, IDC_MEAS_POINT, m_pMeasPoint);
    DDX_Control(dx, IDC_RUNNING, m_pRunning);
    DDX_Control(dx, IDC_DIM_1, m_pDim[0]);
    DDX_Control(dx, IDC_DIM_2, m_pDim[1]);
    DDX_Control(dx, IDC_DIM_3, m_pDim[2]);
    DDX_Control(dx, IDC_NAME, m_pName);
}

// Null when there are no items or when they come from different databases, so callers have to be
// ready for it.
I_Db* CTreeDlg::GetCommonDb() const {
    if (m_Items.empty())
        return nullptr;
    I_Db* db = m_Items.front()->GetDb();
    for (const CBranch* item : m_Items)
        if (item->GetDb() != db)
            return nullptr;
    return db;
}

// A partially checked box does not count as checked, here and in IsMeasPointChecked.
bool CTreeDlg::IsMachineChecked() const {
    return m_pMachine && m_pMachine->checkState() == Qt::Checked;
}

bool CTreeDlg::IsMeasPointChecked() const {
    return m_pMeasPoint && m_pMeasPoint->checkState() == Qt::Checked;
}

// The three state getters read a control that is not there yet as unchecked, so they can be called
// before the dialog is set up.
int CTreeDlg::GetMachineState() const {
    return m_pMachine ? StateOf(m_pMachine) : BST_UNCHECKED;
}

int CTreeDlg::GetMeasPointState() const {
    return m_pMeasPoint ? StateOf(m_pMeasPoint) : BST_UNCHECKED;
}

int CTreeDlg::GetRunningState() const {
    return m_pRunning ? StateOf(m_pRunning) : BST_UNCHECKED;
}

// Returns 1 to 3, or 0 when no radio button is checked. With points of mixed dimensions several
// are checked, and the lowest one wins.
int CTreeDlg::CheckedDimension() const {
    for (int d = 0; d < 3; ++d)
        if (m_pDim[d] && m_pDim[d]->isChecked())
            return d + 1;
    return 0;
}

// Gives a kind only when the checks are unambiguous. A partially checked box, machine and point
// together, or several dimensions at once yield BRANCH_KIND_NONE. With only 2D checked on a point
// the result is BRANCH_POINT_1D + 2 - 1.
int32_t CTreeDlg::GetKindFromChecks() const {
    const int machine = GetMachineState();
    const int point = GetMeasPointState();
    if (machine == BST_CHECKED && point == BST_UNCHECKED)
        return BRANCH_MACHINE;
    if (machine == BST_UNCHECKED && point == BST_UNCHECKED)
        return BRANCH_GENERAL;
    if (machine == BST_UNCHECKED && point == BST_CHECKED) {
        int checked = 0, dimension = 0;
        for (int d = 0; d < 3; ++d)
            if (m_pDim[d] && m_pDim[d]->isChecked()) {
                ++checked;
                dimension = d + 1;
            }
        if (checked == 1)
            return BRANCH_POINT_1D + dimension - 1;
    }
    return BRANCH_KIND_NONE;
}

// Keeps one picture per kind, so that switching the kind back and forth brings the earlier picture
// back. Kinds outside 1 to 5 are ignored.
void CTreeDlg::RememberImage(int32_t kind, int32_t id) {
    if (kind >= 1 && kind <= 5)
        m_RememberedImages[kind - 1] = id;
}

// Callers read a negative result as "nothing remembered" and then take a default.
int32_t CTreeDlg::RememberedImage(int32_t kind) const {
    return kind >= 1 && kind <= 5 ? m_RememberedImages[kind - 1] : -1;
}

bool CTreeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // 1. The kind and the working sensors.
    m_Kind = m_Items.empty() ? BRANCH_GENERAL : m_Items.front()->GetType();
    // With several items the working sensors stay in the reset state; a single item's sensors are
    // loaded.
    ResetChannelSensors6(m_Sensors.data());
    if (m_Items.size() == 1)
        m_Items.front()->GetChannelSensors(m_Sensors.data(), false);
    // 2. The title.
    const bool bumpTest = std::any_of(m_Items.begin(), m_Items.end(),
                                      [](const CBranch* item) { return item->IsBumpTestPoint() != 0; });
    SetWindowText(bumpTest ? g_strTreeDlg.Title + QStringLiteral(" - ") + g_strCommon.BumpTest
                           : QString(g_strTreeDlg.Title));
    // 3. Texts and the controls that only the handlers change.
    SetDialogItemText(this, IDC_NAME_LABEL, g_strTreeDlg.TreeName);
    SetDialogItemText(this, IDC_TYPE_GROUP, g_strTreeDlg.TreeType);
    SetDialogItemText(this, IDC_MACHINE, g_strTreeDlg.Machine);
    SetDialogItemText(this, IDC_MEAS_POINT, g_strTreeDlg.MeasPoint);
    SetDialogItemText(this, IDC_RUNNING, g_strTreeDlg.Running);
    SetDialogItemText(this, IDC_DIM_1, g_strChannelSensors.Point_1D);
    SetDialogItemText(this, IDC_DIM_2, g_strChannelSensors.Point_2D);
    SetDialogItemText(this, IDC_DIM_3, g_strChannelSensors.Point_3D);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    // The texts have to be set before this, since the replacements copy them from the controls
    // they replace.
    m_pMachine = ReplaceDialogControl(m_pMachine, new CFixedCheckBox(m_pMachine->text()));
    m_pRunning = ReplaceDialogControl(m_pRunning, new CFixedCheckBox(m_pRunning->text()));
    m_pMeasPoint = ReplaceDialogControl(m_pMeasPoint, new CFixedCheckBox(m_pMeasPoint->text()));
    for (QCheckBox* box : {m_pMachine, m_pRunning, m_pMeasPoint})
        box->setTristate(true);
    // A reference to the pointer, so that m_pDim itself ends up with the new button.
    for (QRadioButton*& radio : m_pDim) {
        radio = ReplaceDialogControl(radio, new CFixedRadioButton(radio->text()));
        // Otherwise Qt would uncheck the neighbours, and a selection of 1D and 3D points could not
        // show both dimensions. The handlers have to keep the choice exclusive themselves.
        radio->setAutoExclusive(false);
    }
    m_pTab = ReplaceDialogControl(GetDlgItem(IDC_TAB), new CMyTabCtrl);
    // 4. The name.
    if (m_Items.size() == 1)
        m_pName->setText(m_Items.front()->GetName());
    else
        m_pName->setText(g_strTreeDlg.DefName);
    // 5. The kind controls.
    InitKindControls();
    // 6, 7, 8. The pages, their tabs and the start page.
    CreatePages();
    // Needs both the tab control and the pages made by CreatePages; the start page can only be
    // chosen once the tabs are there.
    LayoutPages();
    SelectStartPage();
    // 9. The name edit takes the focus.
    m_pName->setFocus(Qt::OtherFocusReason);
    m_pName->selectAll();
    // 10. The picture button over the frame.
    if (QWidget* frame = GetDlgItem(IDC_IMAGE_FRAME)) {
        m_pImageButton = new CMyImageButton(this);
        m_pImageButton->setObjectName(QString::number(ID_IMAGE_BUTTON));
        m_pImageButton->setGeometry(frame->geometry());
        m_pImageButton->show();
    }
    ShowItemImage();
    // 11.
    m_bInitialised = true;
    // By the Windows convention false says that the focus has already been set, here to the name
    // edit.
    return false;
}

// Sets the controls up as for a general item first, then adjusts them to the one item or to the
// mix of several. Later steps override earlier ones, so their order matters.
void CTreeDlg::InitKindControls() {
    m_pMachine->show();
    m_pMachine->setEnabled(CanBeMachine(nullptr));
    SetState(m_pMachine, BST_UNCHECKED);
    SetState(m_pRunning, BST_UNCHECKED);
    m_pRunning->setEnabled(false);
    m_pMeasPoint->show();
    m_pMeasPoint->setEnabled(CanBeMeasPoint(nullptr));
    SetState(m_pMeasPoint, BST_UNCHECKED);
    for (int d = 0; d < 3; ++d) {
        m_pDim[d]->setChecked(d == 0);
        m_pDim[d]->setEnabled(false);
    }
    if (m_Items.size() == 1) {
        CBranch* item = m_Items.front();
        const int32_t type = item->GetType();
        if (IsPointKind(type)) {
            SetMeasPointState(true);
            // SetMeasPointState has just set the kind to 1D, so the item's true kind and radio
            // button follow it.
            m_Kind = type;
            for (int d = 0; d < 3; ++d)
                m_pDim[d]->setChecked(d == type - BRANCH_POINT_1D);
            RememberImage(type, m_ImageId);
        } else if (type == BRANCH_MACHINE) {
            SetMachineState(true);
            RememberImage(BRANCH_MACHINE, m_ImageId);
        } else {
            RememberImage(BRANCH_GENERAL, m_ImageId);
        }
        // Has to come after SetMachineState, which checks Running for each machine.
        SetState(m_pRunning, item->IsRunning() ? BST_CHECKED : BST_UNCHECKED);
    } else if (m_Items.size() > 1) {
        // Counts how many items are of each sort; a box is checked when all are, partially checked
        // when some are, and unchecked when none is. Two machines among three items leave Machine
        // partially checked.
        int machines = 0, running = 0, points = 0;
        bool hasDim[3] = {false, false, false};
        std::set<int32_t> kinds;
        for (const CBranch* item : m_Items) {
            if (item->IsMachine()) {
                ++machines;
                running += item->IsRunning() ? 1 : 0;
            }
            if (item->IsMeasPoint()) {
                ++points;
                hasDim[item->GetType() - BRANCH_POINT_1D] = true;
            }
            if (item->GetType() >= BRANCH_GENERAL && item->GetType() <= BRANCH_POINT_3D)
                kinds.insert(item->GetType());
        }
        const int n = int(m_Items.size());
        SetState(m_pMachine, machines == n ? BST_CHECKED : machines > 0 ? BST_INDETERMINATE : BST_UNCHECKED);
        // Running is measured against the machines only: with two machines among three items, both
        // running, the box is fully checked.
        if (machines > 0)
            SetState(m_pRunning, running == machines ? BST_CHECKED
                                 : running == 0      ? BST_UNCHECKED
                                                     : BST_INDETERMINATE);
        if (points > 0) {
            // Here more than one radio button can be checked, one for each dimension that occurs.
            for (int d = 0; d < 3; ++d)
                m_pDim[d]->setChecked(hasDim[d]);
            SetState(m_pMeasPoint, points == n ? BST_CHECKED : BST_INDETERMINATE);
        }
        // Replaces the enabling made at the top. The click handlers ask CanBeMachine and
        // CanBeMeasPoint again before they change anything.
        m_pMachine->setEnabled(points != n);
        m_pRunning->setEnabled(points != n);
        m_pMeasPoint->setEnabled(machines != n);
        for (QRadioButton* radio : m_pDim)
            radio->setEnabled(machines != n);
        m_Kind = kinds.size() <= 1 ? m_Items.front()->GetType() : KIND_VARIOUS;
    }
    // Comes last, because a single bump test point among the items is enough to lock the kind,
    // whatever was enabled above.
    if (std::any_of(m_Items.begin(), m_Items.end(),
                    [](const CBranch* item) { return item->IsBumpTestPoint() != 0; })) {
        m_pMeasPoint->setEnabled(false);
        m_pMachine->setEnabled(false);
        for (QRadioButton* radio : m_pDim)
            radio->setEnabled(false);
    }
}

// Brings kind, boxes and sensor pages in line with each other. It leaves m_ImageId alone; choosing
// the picture is up to the caller.
void CTreeDlg::SetMachineState(bool on) {
    m_Kind = on ? BRANCH_MACHINE : BRANCH_GENERAL;
    SetState(m_pMachine, on ? BST_CHECKED : BST_UNCHECKED);
    SetState(m_pRunning, on ? BST_CHECKED : BST_UNCHECKED);
    m_pRunning->setEnabled(on);
    m_pMeasPoint->setEnabled(!on);
    SetState(m_pMeasPoint, BST_UNCHECKED);
    for (QRadioButton* radio : m_pDim)
        radio->setEnabled(false);
    RebuildSensorPages();
}

// Switching on starts with the 1D kind whichever radio button is checked; InitKindControls and
// ApplyDimension correct it afterwards. The radio buttons keep their checks when the point is
// switched off, so the dimension is still there when it is switched on again.
void CTreeDlg::SetMeasPointState(bool on) {
    m_Kind = on ? BRANCH_POINT_1D : BRANCH_GENERAL;
    SetState(m_pMeasPoint, on ? BST_CHECKED : BST_UNCHECKED);
    m_pMachine->setEnabled(!on);
    SetState(m_pMachine, BST_UNCHECKED);
    for (QRadioButton* radio : m_pDim)
        radio->setEnabled(on);
    m_pRunning->setEnabled(false);
    RebuildSensorPages();
}

void CTreeDlg::RebuildSensorPages() {
    // While OnInitDialog runs, the pages are not made yet; CreatePages and LayoutPages follow
    // there.
    if (!m_bInitialised)
        return;
    I_Db* db = GetCommonDb();
    if (db) {
        for (int dimension = 1; dimension <= 3; ++dimension)
            CreateSensorPage(dimension, db);
    }
    LayoutPages();
}

// Takes the kind from the radio buttons, so these must be set before the call. With none checked
// the kind falls back to general.
void CTreeDlg::ApplyDimension() {
    SetState(m_pMachine, BST_UNCHECKED);
    m_pMachine->setEnabled(false);
    m_pRunning->setEnabled(false);
    SetState(m_pMeasPoint, BST_CHECKED);
    const int dimension = CheckedDimension();
    m_Kind = dimension ? BRANCH_POINT_1D + dimension - 1 : BRANCH_GENERAL;
    if (m_bInitialised) {
        if (I_Db* db = GetCommonDb())
            for (int d = 1; d <= 3; ++d)
                CreateSensorPage(d, db);
    }
    LayoutPages();
    ShowItemImage();
}

bool CTreeDlg::CanBeMachine(QString* path) const {
    return CanBeKind(true, path);
}

bool CTreeDlg::CanBeMeasPoint(QString* path) const {
    return CanBeKind(false, path);
}

// Tests whether all items may become machines or points, none of which may lie above or below
// another of its sort. If path is given, it receives the place of the item in the way; it stays
// empty when the edited items stand in each other's way.
bool CTreeDlg::CanBeKind(bool machine, QString* path) const {
    if (path)
        path->clear();
    // Two edited items on one branch cannot both take the kind. Two entries with the same id are
    // not held against each other.
    for (const CBranch* a : m_Items)
        for (const CBranch* b : m_Items)
            if (a != b && a->GetId() != b->GetId() && IsSameOrDescendant(a, b))
                return false;
    for (CBranch* item : m_Items) {
        CBranch* found = nullptr;
        if (machine) {
            // An item that has the kind already needs no check of its surroundings.
            if (item->IsMachine())
                continue;
            // The search goes upwards first and downwards only if nothing was found, so the path
            // names the ancestor when both exist.
            if (!FindMachineAncestor(item, found) && !FindFirstMachineBelow(item, found))
                continue;
        } else {
            if (item->IsMeasPoint())
                continue;
            if (!FindPointAncestor(item, found) && !FindFirstPointBelow(item, found))
                continue;
        }
        if (path && found)
            *path = GetTreeItemPath(found, true);
        return false;
    }
    return true;
}

void CTreeDlg::LayoutPages() {
    if (!m_pTab)
        return;
    // Noted before the tabs are cleared. It is an index and not a page, so after a change of kind
    // another page may stand there.
    const int noted = m_pTab->GetCurrentPage() ? m_pTab->GetTabBar()->currentIndex() : -1;
    m_pTab->RemoveAllPages();
    std::vector<std::pair<QString, Dialog*>> pages;
    CollectPages(pages);
    for (const auto& [title, page] : pages)
        if (page)
            m_pTab->AddPage(title, page);
    const int count = m_pTab->GetPageCount();
    if (count > 0) {
        // A stored item goes back to the noted tab, or to the first if that index is gone: 4 noted
        // with 3 pages left gives 0. A new item keeps the current page and gets the first only if
        // there is none.
        if (!m_Items.empty() && m_Items.front()->GetId() > 0)
            m_pTab->SelectPage(noted >= 0 && noted < count ? noted : 0);
        else if (!m_pTab->GetCurrentPage())
            m_pTab->SelectPage(0);
    }
    // A page off the tab control keeps its state, hidden and disabled.
    Dialog* current = m_pTab->GetCurrentPage();
    for (Dialog* page : m_pTab->findChildren<Dialog*>(Qt::FindDirectChildrenOnly))
        if (page != current) {
            page->hide();
            page->setEnabled(false);
        }
    if (current)
        current->update();
}

void CTreeDlg::SelectStartPage() {
    if (!m_pTab)
        return;
    // A page asked for by the opener goes before the remembered title. If it cannot be selected,
    // the choice goes on below.
    if (m_StartSelector == 1 && IsPointKind(m_Kind)) {
        if (SelectSensorPage(m_Kind - BRANCH_POINT_1D + 1))
            return;
    }
    if (m_StartSelector == 2 && SelectAdvisorPage())
        return;
    if (!s_LastPageTitle.isEmpty())
        m_pTab->SelectPageByTitle(s_LastPageTitle);
    // A machine's sensor pages serve the points below it: the machine opens on its own first
    // page, whatever point page was current last.
    if (m_Kind != BRANCH_MACHINE)
        return;
    // Compares plain pointers with the three sensor pages held by the dialog.
    const auto isSensorPage = [this](const Dialog* page) {
        return std::any_of(std::begin(m_pSensors), std::end(m_pSensors),
                           [page](const auto& sensors) { return sensors.get() == page; });
    };
    // A machine that already stands on a page of its own stays there.
    if (const Dialog* current = m_pTab->GetCurrentPage(); current && !isSensorPage(current))
        return;
    std::vector<std::pair<QString, Dialog*>> pages;
    CollectPages(pages);
    for (const auto& [title, page] : pages)
        if (page && !isSensorPage(page) && m_pTab->HasPage(page)) {
            m_pTab->SelectPageByWindow(page);
            return;
        }
}

void CTreeDlg::ShowItemImage() {
    if (!m_pImageButton)
        return;
    I_Db* db = GetCommonDb();
    QByteArray bytes;
    std::unique_ptr<QImage> picture;
    // Without a picture id, a common database or readable data, picture stays null and the button
    // is shown empty.
    if (m_ImageId > 0 && db && db->ReadImageData(m_ImageId, bytes) && !bytes.isEmpty())
        LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                             picture);
    m_pImageButton->SetImage(picture && !picture->isNull() ? picture.get() : nullptr);
    m_pImageButton->update();
}

void CTreeDlg::OnImageClicked() {
    QString caption = g_strIconsDld.WndCpt_item;
    if (m_Items.size() == 1 && !m_Items.front()->GetName().isEmpty())
        caption = m_Items.front()->GetName() + QStringLiteral(" - ") + caption;
    // The dialog works on m_ImageId directly through the pointer; after OK only the display has to
    // follow.
    ImagesDlg dialog(this, GetCommonDb(), m_pHost ? m_pHost->GetIconTreeWindow() : nullptr, &m_ImageId, false,
                     caption, 0);
    if (dialog.DoModal() == IDOK)
        ShowItemImage();
}

void CTreeDlg::OnMachineClicked() {
    // The box does not toggle by itself, so this is still the state before the click. An unchecked
    // or partially checked box is to be switched on.
    if (GetMachineState() != BST_CHECKED) {
        QString path;
        if (!CanBeMachine(&path)) {
            ShowMessageBox(this, FormatString(g_strTreeDlg.MsgErrMachine, path), g_strCommon.Info,
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Stored under the general kind before m_ImageId may change, so that unchecking can bring
        // it back.
        RememberImage(BRANCH_GENERAL, m_ImageId);
        // A picture the item already has is kept. Only without one is the machine's remembered
        // picture taken or, failing that, the default for machines.
        if (m_ImageId <= 0) {
            m_ImageId = RememberedImage(BRANCH_MACHINE);
            if (m_ImageId < 0)
                m_ImageId = GetDefaultTreeImageId(GetCommonDb(), BRANCH_MACHINE);
        }
        SetMachineState(true);
    } else {
        RememberImage(BRANCH_MACHINE, m_ImageId);
        // With nothing remembered the result is 0, which ShowItemImage treats as no picture.
        m_ImageId = std::max<int32_t>(RememberedImage(BRANCH_GENERAL), 0);
        SetMachineState(false);
    }
    LayoutPages();
    ShowItemImage();
    NotifyMachineChanged();
}

void CTreeDlg::OnMeasPointClicked() {
    if (GetMeasPointState() != BST_CHECKED) {
        QString path;
        if (!CanBeMeasPoint(&path)) {
            ShowMessageBox(this, FormatString(g_strTreeDlg.MsgErrMeasPt, path), g_strCommon.Info,
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        SetMeasPointState(true);
        RememberImage(BRANCH_GENERAL, m_ImageId);
        if (m_ImageId <= 0) {
            // Switching on does not alter the radio buttons, so the dimension used last, or 1D at
            // first, decides which remembered picture is taken.
            const int dimension = CheckedDimension();
            m_ImageId = dimension ? RememberedImage(BRANCH_POINT_1D + dimension - 1) : -1;
            if (m_ImageId < 0)
                m_ImageId = GetDefaultTreeImageId(GetCommonDb(), BRANCH_POINT_1D);
        }
        // Corrects the kind: with 3D checked SetMeasPointState has left it at 1D, and this call
        // makes it 3D.
        ApplyDimension();
    } else {
        const int dimension = CheckedDimension();
        if (dimension)
            RememberImage(BRANCH_POINT_1D + dimension - 1, m_ImageId);
        m_ImageId = std::max<int32_t>(RememberedImage(BRANCH_GENERAL), 0);
        SetMeasPointState(false);
    }
    NotifyMeasPointChanged();
    LayoutPages();
    ShowItemImage();
    NotifyOtherOfMeasPoint();
}

void CTreeDlg::OnDimensionClicked(int dimension) {
    // Read before the buttons change, as the present picture belongs to the old dimension. Going
    // from 1D with picture 12 to 2D stores 12 under 1D, and a later click on 1D brings it back.
    const int old = CheckedDimension();
    if (old)
        RememberImage(BRANCH_POINT_1D + old - 1, m_ImageId);
    if (!CanBeMeasPoint(nullptr))
        return;
    const int32_t kind = BRANCH_POINT_1D + dimension - 1;
    // Unlike the check boxes, a change of dimension replaces the picture even if the item has one.
    m_ImageId = RememberedImage(kind);
    if (m_ImageId < 0)
        m_ImageId = GetDefaultTreeImageId(GetCommonDb(), kind);
    // The buttons do not exclude each other, so the others are cleared here, before ApplyDimension
    // reads them.
    for (int d = 0; d < 3; ++d)
        m_pDim[d]->setChecked(d == dimension - 1);
    m_Kind = kind;
    ApplyDimension();
}

void CTreeDlg::OnRunningClicked() {
    // A partially checked box becomes checked. No click leads back to the mixed state.
    SetState(m_pRunning, GetRunningState() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

void CTreeDlg::OnOkButton() {
    m_NotStored.clear();
    I_Db* db = GetCommonDb();
    // 1. A collector holds the database. A lock that could not be read for a lost connection is
    // no collector's: the one box says that nothing was saved and why.
    if (db && db->IsOnlineDatabase()) {
        int locked = 0;
        {
            // The inner block ends this guard's life before a message box can open.
            const InfoSaveBound told(*db);
            locked = db->IsOnlineLocked();
        }
        // Tested before the lock, whose answer means nothing once the connection is gone.
        if (db->ConnectionWasLost()) {
            db->ClaimLostNotice();
            QString text = g_strDb.ChangesNotSavedLost;
            if (const QString closed = db->LostClosedText(); !closed.isEmpty())
                text += QStringLiteral("\n\n") + closed;
            ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
            return;
        }
        if (locked) {
            ShowMessageBox(this, g_strCommon.msgNoModifyTreeRunKx, g_strCommon.Warning,
                           MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // 2.
    if (m_pTab && !m_pTab->CanLeaveCurrentPage())
        return;
    // 3. Only spaces are trimmed: other white space stays part of the name.
    QString name = m_pName->text();
    qsizetype first = 0, last = name.size();
    while (first < last && name[first] == QLatin1Char(' '))
        ++first;
    while (last > first && name[last - 1] == QLatin1Char(' '))
        --last;
    // "  Pump 1 " becomes "Pump 1". A result equal to DefName, which the edit shows for several
    // items, is not written below, so the items keep their own names.
    name = name.mid(first, last - first);
    // Strips all white space for the test only: a name made of nothing but tabs is refused, though
    // a tab in front of a real name stays.
    if (name.trimmed().isEmpty()) {
        ShowMessageBox(this, g_strTreeDlg.TreeNameEmpty, g_strCommon.Error, MB_OK | MB_ICONNONE);
        m_pName->setFocus(Qt::OtherFocusReason);
        m_pName->selectAll();
        return;
    }
    // The advisor's checks come before anything is applied, so that a refusal leaves the
    // items as they were.
    if (!ValidateAdvisorPage())
        return;
    // 4, 5.
    if (name != g_strTreeDlg.DefName)
        for (CBranch* item : m_Items)
            item->SetName(name);
    // With a kind outside this range each item keeps its own type.
    if (m_Kind >= BRANCH_GENERAL && m_Kind <= BRANCH_POINT_3D)
        for (CBranch* item : m_Items)
            item->SetType(m_Kind);
    // 6. The sensor pages, item by item, through the working set.
    for (CBranch* item : m_Items) {
        // Loading the item's own sensors first means that whatever the pages do not overwrite goes
        // back to it unchanged.
        item->GetChannelSensors(m_Sensors.data(), false);
        if (IsPointKind(m_Kind)) {
            // A point saves only the page of its own dimension. A failure is reported, and the
            // saving goes on.
            if (!SaveSensorPage(m_Kind - BRANCH_POINT_1D + 1))
                ShowMessageBox(this, QStringLiteral("Error during saving sensors!"), g_strCommon.Error,
                               MB_OK | MB_ICONERROR);
        } else {
            // A partially checked Running stands for machines that differ, and these keep their
            // own states.
            if (m_Kind == BRANCH_MACHINE && GetRunningState() != BST_INDETERMINATE)
                for (CBranch* each : m_Items)
                    each->SetRunning(GetRunningState() == BST_CHECKED);
            for (int dimension = 1; dimension <= 3; ++dimension)
                SaveSensorPage(dimension);
        }
        item->SetChannelSensors(m_Sensors.data(), false);
    }
    // 7 to 11: the pages.
    bool reevaluate = false;
    // A refusal by a page leaves the dialog open. Otherwise reevaluate tells whether the static
    // cells have to be evaluated again below.
    if (!SavePages(reevaluate))
        return;
    // 12.
    if (m_ImageId >= 0 || m_Items.size() == 1)
        for (CBranch* item : m_Items)
            item->SetIconId(m_ImageId);
    // 13. A new item's sensors are written as held in memory once it has its id.
    for (CBranch* item : m_Items) {
        // Has to be read before InsertIntoDb, after which a new item may have its id. If it still
        // has none, the sensors are not written.
        const bool isNew = item->GetId() <= 0;
        item->InsertIntoDb();
        if (isNew && item->GetId() > 0)
            item->SaveChannelSensors();
    }
    // 14.
    if (m_pMarks)
        m_pMarks->SaveMarks();
    // 15.
    if (reevaluate) {
        // The worker casts its data back to a vector of CBranch pointers, so exactly that type has
        // to be passed.
        RunReevaluation(&CTreeDlg::ReevaluateStaticCells, &m_Items);
        if (m_pHost)
            m_pHost->UpdateTabSeverityIcons();
    }
    // 16, 17.
    if (m_pHost)
        m_pHost->RepaintPanes();
    TellEvaluationNotStored(this, m_NotStored);
    OnOK();
}

void CTreeDlg::RunReevaluation(ProgressWorkerFn worker, void* data) {
    ++m_ReevaluationRuns;
    // Cleared before each run, since ReevaluateCells adds the cells it has worked on while the run
    // lasts.
    m_Evaluated.clear();
    const QString notStored = StoreRowsAfterEvaluation(GetCommonDb(), m_Evaluated, [&] {
        Run(worker, this, g_strCommon.Evaluation, data, false);
        return true;
    });
    // Texts from several runs add up, with a blank line between them, and OnOkButton shows them
    // together at its end.
    if (!notStored.isEmpty())
        m_NotStored += (m_NotStored.isEmpty() ? QString() : QStringLiteral("\n\n")) + notStored;
}

void CTreeDlg::ReevaluateCells(const std::vector<CDataCell*>& cells, bool spectrumOnly) {
    const size_t n = cells.size();
    // Guards the division below.
    if (n == 0)
        return;
    // Each cell gets an equal share of the bar, even one that is passed over: with four cells the
    // third runs from 50 to 75.
    const double step = 100.0 / double(n);
    for (size_t i = 0; i < n; ++i) {
        CDataCell* cell = cells[i];
        // The spectrum run shows every cell's start; the static run only the passes'.
        if (spectrumOnly)
            SetProgress(double(i) * step);
        // The spectrum run takes spectrum cells only, and both runs pass over cells without limit
        // packs.
        if ((!spectrumOnly || cell->IsSpecType()) && HasLimitPacks(cell)) {
            ReevaluateCell(cell, *this, double(i) * step, step);
            m_Evaluated.push_back(cell);
        }
    }
}

// The job carries untyped pointers: arg is the dialog that RunReevaluation passes, and userData
// must be a vector of CDataCell pointers here, unlike in ReevaluateStaticCells.
void CTreeDlg::ReevaluateSpectrumCells(ProgressJob* job) {
    auto* dialog = static_cast<CTreeDlg*>(job->arg);
    dialog->ReevaluateCells(*static_cast<std::vector<CDataCell*>*>(job->userData), true);
}

void CTreeDlg::ReevaluateStaticCells(ProgressJob* job) {
    auto* dialog = static_cast<CTreeDlg*>(job->arg);
    auto* items = static_cast<std::vector<CBranch*>*>(job->userData);
    std::vector<CDataCell*> cells;
    for (CBranch* item : *items)
        CollectTreeCells(item, &cells);
    // Runs backwards, so that an erase moves only cells already looked at. The test before the
    // decrement ends the loop at 0 without the unsigned index wrapping round.
    for (size_t i = cells.size(); i-- > 0;)
        if (!dynamic_cast<CDataCellStatic*>(cells[i]))
            cells.erase(cells.begin() + std::ptrdiff_t(i));
    dialog->ReevaluateCells(cells, false);
}

void CTreeDlg::OnOK() {
    // Read before the dialog ends, while the tab control still has its current page. Cancelling
    // remembers the page in the same way.
    s_LastPageTitle = m_pTab ? m_pTab->GetCurrentPageTitle() : QString();
    EndDialog(IDOK);
}

void CTreeDlg::OnCancel() {
    s_LastPageTitle = m_pTab ? m_pTab->GetCurrentPageTitle() : QString();
    Dialog::OnCancel();
}

bool CTreeDlg::IsoZoneLimits(int32_t groupCode, int32_t foundationCode, double& warning, double& alarm) {
    // The pair the advisor takes from a machine of the group, so that the page shows what the
    // advisor uses and OK keeps it.
    return GetIsoAdvisorVelLimits(groupCode, foundationCode, warning, alarm);
}
