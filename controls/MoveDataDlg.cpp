/*
 * Lets the user pick source, destination and readings for a move or copy, and hands the choice
 * back in public members. OnInitDialog fetches the controls, fills both lists with the same two
 * items and shows the values given to the constructor. Choosing an item in one list sets the other
 * list to the remaining one, and the radio buttons decide which inputs are enabled. OnOK writes
 * the controls back into the members and ends with IDOK only when one mode is set and the count
 * suits it.
 */
#include "controls/MoveDataDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_MOVE_SOURCE_LABEL = 1733;
constexpr int IDC_MOVE_SOURCE = 2022;
constexpr int IDC_MOVE_DESTINATION_LABEL = 1734;
constexpr int IDC_MOVE_DESTINATION = 2023;
constexpr int IDC_MOVE_SELECTION = 1989;
constexpr int IDC_MOVE_LAST_N = 1266;
constexpr int IDC_MOVE_COUNT = 1723;
constexpr int IDC_MOVE_DATE_INTERVAL = 1795;
constexpr int IDC_MOVE_COPY = 2025;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

constexpr DialogItem kItems721[] = {
    {IDC_MOVE_SOURCE_LABEL, ControlKind::Static, kShown, 7, 7, 205, 8, "Source"},
    {IDC_MOVE_SOURCE, ControlKind::ComboBox, kList, 7, 17, 205, 60, ""},
    {IDC_MOVE_DESTINATION_LABEL, ControlKind::Static, kShown, 7, 36, 205, 8, "Destination"},
    {IDC_MOVE_DESTINATION, ControlKind::ComboBox, kList, 7, 46, 205, 60, ""},
    {IDC_MOVE_SELECTION, ControlKind::GroupBox, kShown, 7, 68, 205, 100, "Readings Selection"},
    {IDC_MOVE_LAST_N, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 82, 100, 10,
     "Last N"},
    {IDC_MOVE_COUNT, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 120, 80, 60, 14, ""},
    {IDC_MOVE_DATE_INTERVAL, ControlKind::RadioButton, kTab | BS_AUTORADIOBUTTON, 14, 100, 100, 10, "Date"},
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck | WS_GROUP, 21, 115, 85, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 21, 128, 85, 14, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 21, 145, 85, 14, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 116, 115, 85, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 116, 128, 85, 14, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 116, 145, 85, 14, ""},
    {IDC_MOVE_COPY, ControlKind::CheckBox, kCheck, 7, 178, 205, 10, "Make Copy"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 108, 222, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 162, 222, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate721{"Move Data", 0, 219, 243, "MS Shell Dlg", 8, kItems721};

// The id kept as list data; 0 stands for null and for an item that is no database item.
int32_t ItemId(const I_TreeItem* item) {
    const I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
    return dbItem ? dbItem->GetId() : 0;
}

// The ancestor's name and a backslash, unless it is missing or the item itself.
QString LabelPrefix(const I_TreeItem* ancestor, const I_TreeItem* item) {
    if (!ancestor || ancestor == item)
        return QString();
    return ancestor->GetName() + QLatin1Char('\\');
}

} // namespace

// Cells are asked for their machine and point, branches are searched for theirs, and other items
// show their name alone. A cell Speed at point Bearing of machine Pump gives Pump\Bearing\Speed; a
// branch that is itself the machine gives just Pump.
QString GetMoveItemLabel(const I_TreeItem* item) {
    if (!item)
        return QString();
    if (auto* cell = dynamic_cast<const CDataCell*>(item))
        return LabelPrefix(cell->GetMachine(), item) + LabelPrefix(cell->GetMeasPoint(), item) +
               item->GetName();
    if (dynamic_cast<const CBranch*>(item))
        return LabelPrefix(FindMachineBranch(item), item) + LabelPrefix(FindMeasPointBranch(item), item) +
               item->GetName();
    return item->GetName();
}

// m_pItems keeps the two pointers as handed in, because OnOK overwrites m_pSource and
// m_pDestination with what SelectedItem finds in it.
MoveDataDlg::MoveDataDlg(I_TreeItem* source, I_TreeItem* destination, int mode, int count, double from,
                         double to, bool makeCopy, QWidget* parent)
    : Dialog(&kTemplate721, parent), m_pSource(source), m_pDestination(destination), m_Mode(mode),
      m_Count(count), m_From(from), m_To(to), m_MakeCopy(makeCopy), m_pItems{source, destination} {}

MoveDataDlg::~MoveDataDlg() = default;

BEGIN_MESSAGE_MAP(MoveDataDlg, Dialog)
ON_BN_CLICKED(IDC_MOVE_LAST_N, OnLastN)
ON_BN_CLICKED(IDC_MOVE_DATE_INTERVAL, OnDateInterval)
ON_BN_CLICKED(IDC_FROM_CHECK, OnFromCheck)
ON_BN_CLICKED(IDC_TO_CHECK, OnToCheck)
ON_CBN_SELCHANGE(IDC_MOVE_SOURCE, OnSourceChange)
ON_CBN_SELCHANGE(IDC_MOVE_DESTINATION, OnDestinationChange)
END_MESSAGE_MAP()

bool MoveDataDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The controls are looked up by id and then used without a null test. Each id must therefore
    // stand in kItems721 with a control of the matching type, as qobject_cast gives null for
    // another.
    m_SourceList = qobject_cast<QComboBox*>(GetDlgItem(IDC_MOVE_SOURCE));
    m_DestinationList = qobject_cast<QComboBox*>(GetDlgItem(IDC_MOVE_DESTINATION));
    m_LastN = qobject_cast<QRadioButton*>(GetDlgItem(IDC_MOVE_LAST_N));
    m_DateInterval = qobject_cast<QRadioButton*>(GetDlgItem(IDC_MOVE_DATE_INTERVAL));
    m_CountEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_MOVE_COUNT));
    m_Copy = qobject_cast<QCheckBox*>(GetDlgItem(IDC_MOVE_COPY));
    m_FromBound = DateBound::From(this);
    m_ToBound = DateBound::To(this);

    SetWindowText(g_strExpImp.MoveData);
    SetDialogItemText(this, IDC_MOVE_SOURCE_LABEL, g_strCommon.Source);
    SetDialogItemText(this, IDC_MOVE_DESTINATION_LABEL, g_strCommon.Destination);
    SetDialogItemText(this, IDC_MOVE_SELECTION, g_strCommon.ReadSel);
    m_LastN->setText(g_strExpImp.LastRecCnt);
    m_DateInterval->setText(g_strExpImp.DateInt);
    m_FromBound.check->setText(g_strCommon.From);
    m_ToBound.check->setText(g_strCommon.To);
    m_Copy->setText(g_strExpImp.MakeCopyKpSrc);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    // Both lists hold the two items, or nothing when one is missing.
    if (m_pSource && m_pDestination) {
        for (QComboBox* list : {m_SourceList, m_DestinationList})
            for (I_TreeItem* item : m_pItems)
                list->addItem(GetMoveItemLabel(item), ItemId(item));
    }
    // An index of -1 leaves the list without a selection: for a missing item, and for the other
    // one too, since the lists are then empty.
    SetComboSelection(m_SourceList, m_pSource ? m_SourceList->findData(ItemId(m_pSource)) : -1);
    SetComboSelection(m_DestinationList,
                      m_pDestination ? m_DestinationList->findData(ItemId(m_pDestination)) : -1);

    SetButtonChecked(m_Copy, m_MakeCopy);
    m_CountEdit->setText(FormatIntGrouped(m_Count));
    // -DBL_MAX and DBL_MAX mean an open side. With m_From at -DBL_MAX and m_To at 45000.5, From
    // stays unchecked and only the To side is given a value.
    const bool fromGiven = m_From > -DBL_MAX;
    m_FromBound.SetChecked(fromGiven);
    if (fromGiven)
        m_FromBound.Show(m_From);
    const bool toGiven = m_To < DBL_MAX;
    m_ToBound.SetChecked(toGiven);
    if (toGiven)
        m_ToBound.Show(m_To);
    // Comes last because both handlers enable inputs by the check boxes set above. Any mode other
    // than 2 shows as the last N readings.
    if (m_Mode == 2)
        OnDateInterval();
    else
        OnLastN();
    return true;
}

void MoveDataDlg::OnLastN() {
    SetButtonChecked(m_LastN, true);
    SetButtonChecked(m_DateInterval, false);
    UpdateControls();
}

void MoveDataDlg::OnDateInterval() {
    SetButtonChecked(m_DateInterval, true);
    SetButtonChecked(m_LastN, false);
    UpdateControls();
}

void MoveDataDlg::UpdateControls() {
    m_CountEdit->setEnabled(IsButtonChecked(m_LastN));
    UpdateBound(m_FromBound);
    UpdateBound(m_ToBound);
}

void MoveDataDlg::UpdateBound(const DateBound& bound) {
    // The pickers need both the date mode and their own check box. Leaving the date mode only
    // disables the box, so its tick is still there on return.
    const bool interval = IsButtonChecked(m_DateInterval);
    bound.check->setEnabled(interval);
    bound.EnablePickers(interval && bound.IsChecked());
}

// Takes the first entry whose id differs from the chosen one. With entries 11 and 12 in both
// lists, choosing 12 as the source sets the destination to 11. Empty lists or equal ids change
// nothing.
void MoveDataDlg::SelectOtherItem(QComboBox* chosen, QComboBox* other) {
    if (chosen->currentIndex() < 0)
        return;
    const QVariant id = chosen->currentData();
    for (int i = 0; i < other->count(); ++i) {
        if (other->itemData(i) != id) {
            SetComboSelection(other, i);
            return;
        }
    }
}

// Turns the list's id back into one of the two pointers; null when nothing is selected.
I_TreeItem* MoveDataDlg::SelectedItem(const QComboBox* list) const {
    if (list->currentIndex() < 0)
        return nullptr;
    const int32_t id = list->currentData().toInt();
    for (I_TreeItem* item : m_pItems)
        if (item && ItemId(item) == id)
            return item;
    return nullptr;
}

void MoveDataDlg::OnOK() {
    m_pSource = SelectedItem(m_SourceList);
    m_pDestination = SelectedItem(m_DestinationList);
    const bool lastN = IsButtonChecked(m_LastN);
    const bool interval = IsButtonChecked(m_DateInterval);
    // Equal means neither or both are set, which gives no mode to report, so the dialog ends as
    // cancelled.
    if (lastN == interval) {
        EndDialog(IDCANCEL);
        return;
    }
    m_Mode = lastN ? 1 : 2;
    m_Count = TextToInt(m_CountEdit->text());
    // The bounds are read in both modes.
    m_From = m_FromBound.Read(-DBL_MAX);
    m_To = m_ToBound.Read(DBL_MAX);
    m_MakeCopy = IsButtonChecked(m_Copy);
    // The count matters only for the last N: a 0 there brings the message and keeps the dialog
    // open, while the date mode accepts it. The members are already overwritten at this point, so
    // they count only after IDOK.
    if (m_Mode == 1 && m_Count <= 0) {
        ShowMessageBox(
            this,
            FormatString(g_strCommon.InvalidPropertyValue_Fmt, QStringLiteral("<=0"), g_strExpImp.LastRecCnt),
            g_strCommon.Error, MB_TASKMODAL);
        m_CountEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndDialog(IDOK);
}
