/*
 * Builds a dialog at run time from a list of items, each a label with an editor, laid out in a
 * grid and read back by index. A Fill method adds the items in a fixed order, the dialog runs, and
 * the matching ReadBack method fetches them by the same indexes, so the two must be changed
 * together. OK validates all items before it stores them, and each store notes in m_bModified
 * whether the item differs. The read-back methods write to the record on the strength of these
 * flags. Items hold their values apart from their controls and can be read after the window is
 * gone.
 */
#include "dialogs/EditValueDlg.h"

#include "controls/DataListRow.h"
#include "controls/DlgItemUtils.h"
#include "controls/SmallDialogParts.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "dialogs/SystemTimeClipboard.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cfloat>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_PROTO_LABEL = 1855;
constexpr int IDC_PROTO_EDIT = 1220;
// Ids for run-time controls count up from here, two for each item that creates controls: first the
// label or check box, then the editor.
constexpr int kFirstItemId = 115;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The two prototypes are hidden: they only measure the grid's cells.
constexpr DialogItem kItems676[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 62, 120, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 116, 120, 50, 14, "Cancel"},
    {IDC_PROTO_LABEL, ControlKind::CheckBox, WS_CHILD | BS_AUTOCHECKBOX, 7, 7, 67, 10, "Check"},
    {IDC_PROTO_EDIT, ControlKind::Edit, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 7, 18, 67, 14, ""},
};
constexpr DialogTemplate kTemplate676{"Caption", 0, 173, 141, "MS Shell Dlg", 8, kItems676};

// ItemAt compares these numbers with GetKind(), so they have to match what the item classes
// return.
enum ItemKind { kBase = 0, kDate = 1, kTime = 2, kValue = 3, kCheckValue = 4 };

// The user's precision can cut digits from a shown value. That is why an item's text is written
// back only when it was modified: an untouched value keeps its full precision.
int Precision() {
    return g_UserGlobalSettings.ValPrec;
}

void Place(QWidget* control, const RECT& rect, int id) {
    control->setObjectName(QString::number(id));
    control->setGeometry(rect.ToQRect());
    control->show();
}

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A text that reads as a number, not merely one that starts like one.
bool IsNumberText(const QString& text) {
    double value = 0;
    return !text.isEmpty() && ParseDoubleText(text, value);
}

// Only the date fields are replaced; the time of day comes from base, so a comparison with the
// item's old value sees nothing but a change of date.
SYSTEMTIME DateOf(const QDate& date, SYSTEMTIME base) {
    base.wYear = uint16_t(date.year());
    base.wMonth = uint16_t(date.month());
    base.wDay = uint16_t(date.day());
    // Qt counts Monday 1 to Sunday 7, SYSTEMTIME counts Sunday 0 to Saturday 6. The remainder
    // turns 7 into 0 and leaves the other days as they are.
    base.wDayOfWeek = uint16_t(date.dayOfWeek() % 7);
    return base;
}

// The counterpart of DateOf: the date fields of base stay, and the picker gives the time of day.
SYSTEMTIME TimeOf(const QTime& time, SYSTEMTIME base) {
    base.wHour = uint16_t(time.hour());
    base.wMinute = uint16_t(time.minute());
    base.wSecond = uint16_t(time.second());
    base.wMilliseconds = uint16_t(time.msec());
    return base;
}

SYSTEMTIME TicksToSystemTime(uint64_t ticks) {
    SYSTEMTIME st{};
    return FileTimeToSystemTimeValue(ticks, st);
}

// ConvertUnitValue works in place; taking the value by copy lets the conversion stand inside an
// expression and leaves the caller's number alone.
double Converted(double value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    ConvertUnitValue(value, from, to);
    return value;
}

} // namespace

// --- Controls --------------------------------------------------------------------------------

CCheckBox::CCheckBox(const QString& text, QWidget* parent) : Wnd<QCheckBox>(text, parent) {
    // Qt emits clicked for user actions, not for SetCheck. Whoever sets the state in code
    // therefore has to enable or disable the edit field too, as CEICheckValue::CreateControls
    // does.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (m_pOwner)
            m_pOwner->OnCheckClicked();
    });
}

// The two sets of codes differ in order, so a cast would not do: BST_CHECKED is 1 where
// Qt::Checked is 2.
int CCheckBox::GetCheck() const {
    switch (checkState()) {
    case Qt::Checked:
        return BST_CHECKED;
    case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
    default:
        return BST_UNCHECKED;
    }
}

void CCheckBox::SetCheck(int state) {
    setCheckState(state == BST_CHECKED         ? Qt::Checked
                  : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
}

void CCheckBox::nextCheckState() {
    if (!isTristate())
        return QCheckBox::nextCheckState();
    // A three-state box steps from unchecked (0) to checked (1) to indeterminate (2) and back to
    // 0. Qt's own step would visit the partial state before the checked one.
    SetCheck((GetCheck() + 1) % 3);
}

// --- Items -----------------------------------------------------------------------------------

CEItem::CEItem(QString label) : m_Label(std::move(label)) {}

CEItem::~CEItem() {
    DestroyControls();
}

QWidget* CEItem::CreateControls(const RECT& labelRect, const RECT& editRect, QWidget* parent, int& nextId,
                                RECT& unionRect) {
    (void)labelRect;
    (void)editRect;
    (void)parent;
    (void)nextId;
    (void)unionRect;
    return nullptr;
}

// The pointers are nulled after the delete, so the call can be repeated: OnDestroy makes it for
// every item and the item's destructor makes it again.
void CEItem::DestroyControls() {
    delete m_pLabelCtrl.data();
    m_pLabelCtrl = nullptr;
    delete m_pEditCtrl.data();
    m_pEditCtrl = nullptr;
}

bool CEItem::StoreFromControls() {
    return false;
}

// An item type that keeps this default makes OnOK refuse, as false stands for an invalid entry.
bool CEItem::Validate() {
    return false;
}

QLabel* CEItem::CreateLabel(const RECT& rect, QWidget* parent, int id) {
    auto* label = new QLabel(m_Label, parent);
    Place(label, rect, id);
    return label;
}

// False from this getter and the three below means that the item's kind holds no such value; the
// outputs are then left as they were. The read methods of the dialog pass this on as a failure.
bool CEItem::GetDate(SYSTEMTIME& out) const {
    (void)out;
    return false;
}

bool CEItem::GetTime(SYSTEMTIME& out) const {
    (void)out;
    return false;
}

bool CEItem::GetValueText(QString& out) const {
    (void)out;
    return false;
}

bool CEItem::GetCheckValue(QString& text, int& checkState) const {
    (void)text;
    (void)checkState;
    return false;
}

// Both controls must exist already, as neither pointer is checked.
RECT CEItem::ControlsUnion() const {
    const RECT label = RECT::FromQRect(m_pLabelCtrl->geometry());
    const RECT edit = RECT::FromQRect(m_pEditCtrl->geometry());
    return Union(label, edit);
}

QLineEdit* CEItem::CreateValueEdit(const RECT& rect, QWidget* parent, int id, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    Place(edit, rect, id);
    return edit;
}

// A picker of the item's time; the item drops its milliseconds, which the picker cannot show,
// so that an untouched picker reads back unchanged.
template <class Picker>
QWidget* CreatePickerControls(CEItem& item, SYSTEMTIME& value, const RECT& labelRect, const RECT& editRect,
                              QWidget* parent, int& nextId, RECT& unionRect) {
    // Without a parent nothing is created and no id is used up; the null result makes the dialog
    // leave the item out of its layout.
    if (!parent)
        return nullptr;
    item.m_pLabelCtrl = item.CreateLabel(labelRect, parent, nextId++);
    auto* picker = new CDateTimeCtrlEx<Picker>(parent);
    if constexpr (std::is_same_v<Picker, QTimeEdit>)
        SetDateTimePickerFormats(nullptr, picker);
    else
        SetDateTimePickerFormats(picker, nullptr);
    value.wMilliseconds = 0;
    if constexpr (std::is_same_v<Picker, QTimeEdit>)
        picker->setTime(QTime(value.wHour, value.wMinute, value.wSecond));
    else
        picker->setDate(QDate(value.wYear, value.wMonth, value.wDay));
    Place(picker, editRect, nextId++);
    item.m_pEditCtrl = picker;
    unionRect = Union(RECT::FromQRect(item.m_pLabelCtrl->geometry()), RECT::FromQRect(picker->geometry()));
    return picker;
}

QWidget* CEIDate::CreateControls(const RECT& labelRect, const RECT& editRect, QWidget* parent, int& nextId,
                                 RECT& unionRect) {
    return CreatePickerControls<QDateEdit>(*this, m_Value, labelRect, editRect, parent, nextId, unionRect);
}

bool CEIDate::StoreFromControls() {
    auto* picker = qobject_cast<QDateEdit*>(m_pEditCtrl.data());
    if (!picker)
        return false;
    const SYSTEMTIME shown = DateOf(picker->date(), m_Value);
    // The flag is set here but not reset, so a later store that finds no further change does not
    // hide an earlier one.
    if (CompareSystemTimes(shown, m_Value) != 0)
        m_bModified = true;
    m_Value = shown;
    return true;
}

bool CEIDate::GetDate(SYSTEMTIME& out) const {
    out = m_Value;
    return true;
}

QWidget* CEITime::CreateControls(const RECT& labelRect, const RECT& editRect, QWidget* parent, int& nextId,
                                 RECT& unionRect) {
    return CreatePickerControls<QTimeEdit>(*this, m_Value, labelRect, editRect, parent, nextId, unionRect);
}

bool CEITime::StoreFromControls() {
    auto* picker = qobject_cast<QTimeEdit*>(m_pEditCtrl.data());
    if (!picker)
        return false;
    const SYSTEMTIME shown = TimeOf(picker->time(), m_Value);
    if (CompareSystemTimes(shown, m_Value) != 0)
        m_bModified = true;
    m_Value = shown;
    return true;
}

bool CEITime::GetTime(SYSTEMTIME& out) const {
    out = m_Value;
    return true;
}

QWidget* CEIValue::CreateControls(const RECT& labelRect, const RECT& editRect, QWidget* parent, int& nextId,
                                  RECT& unionRect) {
    if (!parent)
        return nullptr;
    m_pLabelCtrl = CreateLabel(labelRect, parent, nextId++);
    m_pEditCtrl = CreateValueEdit(editRect, parent, nextId++, m_Value);
    unionRect = ControlsUnion();
    return m_pEditCtrl;
}

bool CEIValue::StoreFromControls() {
    auto* edit = qobject_cast<QLineEdit*>(m_pEditCtrl.data());
    if (!edit)
        return false;
    // The texts are compared, not the numbers: "1.50" typed over "1.5" counts as a modification.
    if (edit->text() != m_Value)
        m_bModified = true;
    m_Value = edit->text();
    return true;
}

bool CEIValue::Validate() {
    auto* edit = qobject_cast<QLineEdit*>(m_pEditCtrl.data());
    // An item without controls passes, so it cannot block OK. An empty text fails: a plain value
    // must be a number, and only a check item can stand for "no value".
    return !edit || IsNumberText(edit->text());
}

bool CEIValue::GetValueText(QString& out) const {
    out = m_Value;
    return true;
}

QWidget* CEICheckValue::CreateControls(const RECT& labelRect, const RECT& editRect, QWidget* parent,
                                       int& nextId, RECT& unionRect) {
    if (!parent)
        return nullptr;
    m_pLabelCtrl = CreateCheckBox(labelRect, parent, nextId++);
    QLineEdit* edit = CreateValueEdit(editRect, parent, nextId++, m_Value);
    // The field is open only for a ticked box; the indeterminate state locks it like the unticked
    // one. OnCheckClicked keeps the same rule after each click.
    edit->setEnabled(m_nCheck == BST_CHECKED);
    m_pEditCtrl = edit;
    unionRect = ControlsUnion();
    return edit;
}

CCheckBox* CEICheckValue::CreateCheckBox(const RECT& rect, QWidget* parent, int id) {
    auto* box = new CCheckBox(m_Label, parent);
    box->setTristate(m_nThreeState != 0);
    box->SetCheck(m_nCheck);
    // The box holds a plain pointer to this item. The item has to outlive it, which the deletion
    // of the controls in CEItem's destructor ensures.
    box->m_pOwner = this;
    Place(box, rect, id);
    return box;
}

void CEICheckValue::OnCheckClicked() {
    auto* box = dynamic_cast<CCheckBox*>(m_pLabelCtrl.data());
    if (box && m_pEditCtrl)
        m_pEditCtrl->setEnabled(box->GetCheck() == BST_CHECKED);
}

bool CEICheckValue::StoreFromControls() {
    auto* box = dynamic_cast<CCheckBox*>(m_pLabelCtrl.data());
    auto* edit = qobject_cast<QLineEdit*>(m_pEditCtrl.data());
    if (!box || !edit)
        return false;
    // A change of either part marks the item. Unticking a box beside "50" leaves the text in
    // place, yet the item counts as modified with the state BST_UNCHECKED.
    if (box->GetCheck() != m_nCheck || edit->text() != m_Value)
        m_bModified = true;
    m_nCheck = box->GetCheck();
    m_Value = edit->text();
    return true;
}

bool CEICheckValue::Validate() {
    auto* box = dynamic_cast<CCheckBox*>(m_pLabelCtrl.data());
    auto* edit = qobject_cast<QLineEdit*>(m_pEditCtrl.data());
    // The text is judged only while the box is ticked. An unknown speed, shown as an empty field
    // with a clear box, thus does not stop OK.
    if (!box || box->GetCheck() != BST_CHECKED || !edit)
        return true;
    return IsNumberText(edit->text());
}

bool CEICheckValue::GetCheckValue(QString& text, int& checkState) const {
    text = m_Value;
    checkState = m_nCheck;
    return true;
}

// --- The dialog ------------------------------------------------------------------------------

QString MakeUnitLabel(const QString& text, const k220::PhysicalUnit& unit, const QString& channel) {
    // With the text "DC", the channel "A" and a unit written as "V" the label becomes "DC A [V]";
    // without a channel it is "DC [V]".
    const QString open =
        channel.isEmpty() ? QStringLiteral(" [") : QLatin1Char(' ') + channel + QStringLiteral(" [");
    return text + open + UnitToText(unit) + QLatin1Char(']');
}

// At least one column is kept because OnInitDialog divides by this number.
EditValueDlg::EditValueDlg(QString caption, int columns, QWidget* parent)
    : Dialog(&kTemplate676, parent), m_Caption(std::move(caption)), m_nColumns(std::max(columns, 1)) {}

EditValueDlg::~EditValueDlg() = default;

BEGIN_MESSAGE_MAP(EditValueDlg, Dialog)
ON_MESSAGE(WM_COPY, OnCopyMsg)
END_MESSAGE_MAP()

int EditValueDlg::Add(std::unique_ptr<CEItem> item) {
    // The returned index is the item's position in the list. Items are only appended here, so an
    // index handed out earlier stays right.
    m_Items.push_back(std::move(item));
    return int(m_Items.size()) - 1;
}

int EditValueDlg::AddDateItem(const SYSTEMTIME& value, const QString& label) {
    return Add(std::make_unique<CEIDate>(value, label));
}

int EditValueDlg::AddTimeItem(const SYSTEMTIME& value, const QString& label) {
    return Add(std::make_unique<CEITime>(value, label));
}

int EditValueDlg::AddValueTextItem(const QString& value, const QString& label) {
    return Add(std::make_unique<CEIValue>(value, label));
}

int EditValueDlg::AddValueItem(double value, const QString& label) {
    return AddValueTextItem(FormatValueText(value, Precision()), label);
}

int EditValueDlg::AddCheckValueItem(const QString& value, int checkState, int threeState,
                                    const QString& label) {
    return Add(std::make_unique<CEICheckValue>(value, checkState, threeState, label));
}

// A bad index and an item of another kind both give null, so reading with an order that does not
// match the filling fails instead of taking the wrong field.
CEItem* EditValueDlg::ItemAt(int index, int kind) const {
    if (index < 0 || index >= int(m_Items.size()) || !m_Items[size_t(index)])
        return nullptr;
    CEItem* item = m_Items[size_t(index)].get();
    return item->GetKind() == kind ? item : nullptr;
}

bool EditValueDlg::ReadValueItem(int index, double& value, bool& changed) const {
    CEItem* item = ItemAt(index, kValue);
    QString text;
    if (!item || !item->GetValueText(text))
        return false;
    // The outputs value and changed are set only on success; a caller must not use them after
    // false.
    changed = item->m_bModified;
    value = TextToDouble(text);
    return true;
}

bool EditValueDlg::ReadCheckValueItem(int index, double& value, int& checkState, bool& changed) const {
    CEItem* item = ItemAt(index, kCheckValue);
    QString text;
    if (!item || !item->GetCheckValue(text, checkState))
        return false;
    changed = item->m_bModified;
    value = TextToDouble(text);
    return true;
}

bool EditValueDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetOkCancelTexts(*this);

    RECT L;
    RECT E;
    if (!GetDialogItemRect(this, IDC_PROTO_LABEL, L) || !GetDialogItemRect(this, IDC_PROTO_EDIT, E))
        return false;
    // The distance of the first label from the top edge also serves as the gap between columns and
    // between rows.
    const int m = L.top;
    const int n = int(m_Items.size());
    const int columnPitch = L.Width() + m;
    const int rowPitch = (E.bottom - L.top) + m;

    int nextId = kFirstItemId;
    int R = 0;
    int B = 0;
    QLineEdit* focus = nullptr;
    for (int k = 0; k < n; ++k) {
        // Items run along the rows. In template units m is 7, a column step 67 + 7 = 74 and a row
        // step 32 - 7 + 7 = 32; with two columns item 3 lands in row 1, column 1, its label at 81,
        // 39 and its edit at 81, 50.
        const int r = k / m_nColumns;
        const int c = k % m_nColumns;
        const int left = L.left + c * columnPitch;
        const RECT labelRect{left, L.top + r * rowPitch, left + L.Width(), L.top + r * rowPitch + L.Height()};
        const RECT editRect{left, E.top + r * rowPitch, left + E.Width(), E.top + r * rowPitch + E.Height()};
        RECT unionRect;
        CEItem& item = *m_Items[size_t(k)];
        QWidget* editor = item.CreateControls(labelRect, editRect, this, nextId, unionRect);
        // An item without an editor leaves its grid cell empty and does not widen the extent R, B
        // that places the buttons.
        if (!editor)
            continue;
        R = std::max(R, unionRect.right);
        B = std::max(B, unionRect.bottom);
        // The first plain value gets the focus; dates, times and check items are passed over.
        if (!focus && item.GetKind() == kValue)
            focus = qobject_cast<QLineEdit*>(editor);
    }

    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    // A single column is narrower than the two buttons side by side, so the width comes from them:
    // in template units OK starts at 62 and Cancel ends at 166, which gives R = 7 + 104 = 111.
    if (n < 2 && ok && cancel) {
        R = L.left + (RECT::FromQRect(cancel->geometry()).right - ok->geometry().left());
        B = E.bottom;
    }
    if (R > 0 && B > 0 && ok && cancel) {
        // Cancel has to move first: OK is placed from its new position, and the window is then
        // fitted to it.
        MoveWindowTo(cancel, R + 1, B + 2 * m - 1, true);
        MoveWindowTo(ok, cancel->x() - cancel->width() - m + 2, cancel->y(), false);
        FitWindowToControl(this, cancel, m);
    }
    if (focus)
        SelectAllAndFocus(focus);
    return false;
}

void EditValueDlg::OnOK() {
    // All items are checked before any is stored. A refusal at the last item therefore leaves the
    // earlier ones with their old values and flags, and the dialog stays open.
    for (const auto& item : m_Items) {
        if (!item->Validate()) {
            ShowWarning(*this, g_strCommon.msgInvalidVal + QLatin1Char(' ') + item->m_Label);
            return;
        }
    }
    for (const auto& item : m_Items)
        item->StoreFromControls();
    EndDialog(IDOK);
}

// The controls go before the base class takes the window down. The items themselves stay, so the
// read-back methods work after the dialog has closed.
void EditValueDlg::OnDestroy() {
    for (const auto& item : m_Items)
        item->DestroyControls();
    Dialog::OnDestroy();
}

intptr_t EditValueDlg::OnCopyMsg(uintptr_t wParam, intptr_t lParam) {
    (void)wParam;
    (void)lParam;
    CEItem* date = nullptr;
    CEItem* time = nullptr;
    // The first date and the first time count; in the form for a range these are its start.
    for (const auto& item : m_Items) {
        if (!date && item->GetKind() == kDate)
            date = item.get();
        if (!time && item->GetKind() == kTime)
            time = item.get();
    }
    QWidget* focused = QApplication::focusWidget();
    const bool onPicker =
        focused && ((date && focused == date->GetEditor()) || (time && focused == time->GetEditor()));
    // With the focus on neither of these pickers, such as in a value field, the message takes its
    // default course.
    if (!onPicker)
        return DefWindowProc(WM_COPY, wParam, lParam);
    if (!date || !time)
        return 1;
    // What the items hold (as filled, or stored by an earlier OK), not what the pickers show.
    SYSTEMTIME d;
    SYSTEMTIME t;
    date->GetDate(d);
    time->GetTime(t);
    const SYSTEMTIME combined = CombineDateAndTime(d, t);
    const QString text = FormatSystemTime(combined, false);
    // The second copy is tried only after the first has succeeded, and the message appears only
    // when both have.
    if (CopyTextToClipboard(text, true) && CopySystemTimeToClipboard(combined, false))
        ShowMessageBox(this, FormatString(g_strCommon.msgCopyDateTime, text), g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
    return 1;
}

// --- Fill and read back ----------------------------------------------------------------------

void EditValueDlg::AddSpeedItem(double speed, const k220::PhysicalUnit& unit, bool convertFromHz) {
    // A speed that is not valid becomes an empty field with a clear box. With convertFromHz the
    // number is converted first, so 50 Hz reads 3000 in revolutions per minute; without it the
    // speed must already be in the given unit.
    const bool valid = IsValidNonNegative(speed);
    const QString text =
        valid ? FormatValueText(convertFromHz ? Converted(speed, k220::UnitHz, unit) : speed, Precision())
              : QString();
    AddCheckValueItem(text, valid ? BST_CHECKED : BST_UNCHECKED, 0, MakeUnitLabel(g_strCommon.Speed, unit));
}

// The order here is the contract with ReadBackMeasValue. A range has its start at 0 and 1, its end
// at 2 and 3, minimum and maximum at 4 and 5, and for a pair type the phases at 6 and 7. Otherwise
// date and time are followed by two DC values, by an amplitude with or without a phase, or, for a
// dynamic cell that is not of type 3, by nothing. The speed comes last in each case.
bool EditValueDlg::FillFromMeasValue(const MeasValue& value, const CDataCell* cell) {
    if (!cell)
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, cell);
    const k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
    const SYSTEMTIME stamp = TicksToSystemTime(value.time);
    double component = 0;
    if (HasMeasValueRange(value)) {
        // For a range, the value's UTC time supplies the end and its time field the start.
        const SYSTEMTIME end = TicksToSystemTime(GetMeasValueUtcTime(value));
        AddDateItem(stamp, g_strCommon.DateFrom);
        AddTimeItem(stamp, g_strCommon.TimeFtom);
        AddDateItem(end, g_strCommon.DateTo);
        AddTimeItem(end, g_strCommon.TimeTo);
        // GetMeasValueRangeEnd supplies the minimum and GetMeasValueRangeStart the maximum; both
        // are shown in the display unit, while the phases below stay in degrees without
        // conversion.
        AddValueItem(Converted(GetMeasValueRangeEnd(value), cellUnit, display),
                     MakeUnitLabel(g_strCommon.AmplMin, display));
        AddValueItem(Converted(GetMeasValueRangeStart(value), cellUnit, display),
                     MakeUnitLabel(g_strCommon.AmplMax, display));
        if (IsMeasValuePairType(value)) {
            // The phases at the minimum and at the maximum, under their amplitudes.
            const QString phase = MakeUnitLabel(g_strCommon.Phase, k220::UnitDegree);
            AddValueItem(GetMeasValueRangeMinPhase(value), phase);
            GetMeasValueComponent(value, 1, component);
            AddValueItem(component, phase);
        }
    } else {
        AddDateItem(stamp, g_strCommon.Date);
        AddTimeItem(stamp, g_strCommon.Time);
        if (IsMeasValueType3(value)) {
            GetMeasValueComponent(value, 0, component);
            AddValueItem(Converted(component, cellUnit, display),
                         MakeUnitLabel(g_strCommon.DC, display, "A"));
            GetMeasValueComponent(value, 1, component);
            AddValueItem(Converted(component, cellUnit, display),
                         MakeUnitLabel(g_strCommon.DC, display, "B"));
        } else if (!cell->IsDynamic()) {
            GetMeasValueComponent(value, 0, component);
            AddValueItem(Converted(component, cellUnit, display),
                         MakeUnitLabel(g_strCommon.Amplitude, display));
            if (IsMeasValuePairType(value)) {
                GetMeasValueComponent(value, 1, component);
                AddValueItem(component, MakeUnitLabel(g_strCommon.Phase, k220::UnitDegree));
            }
        }
    }
    AddSpeedItem(value.speed, speedUnit, true);
    return true;
}

bool EditValueDlg::ReadDateTime(int index, SYSTEMTIME& combined, bool& changed) const {
    CEItem* date = ItemAt(index, kDate);
    // A time has to follow its date directly, as the Fill methods add them. A change of either
    // half marks the whole stamp as changed.
    CEItem* time = ItemAt(index + 1, kTime);
    SYSTEMTIME d;
    SYSTEMTIME t;
    if (!date || !time || !date->GetDate(d) || !time->GetTime(t))
        return false;
    combined = CombineDateAndTime(d, t);
    changed = date->m_bModified || time->m_bModified;
    return true;
}

bool EditValueDlg::ReadSpeedItem(int index, double& speedHz, bool& changed) const {
    double number = 0;
    int state = BST_UNCHECKED;
    if (!ReadCheckValueItem(index, number, state, changed))
        return false;
    // DBL_MAX stands for "no speed". It stays when the box is not ticked and also when the number
    // is 0 or negative, so a ticked 0 clears the speed.
    speedHz = DBL_MAX;
    if (state == BST_CHECKED && number > 0 && number < DBL_MAX)
        speedHz = Converted(number, g_UserGlobalSettings.Speed, k220::UnitHz);
    return true;
}

bool EditValueDlg::ReadBackMeasValue(MeasValue& value, const CDataCell* cell, bool& changed) const {
    if (!cell)
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, cell);
    changed = false;
    SYSTEMTIME stamp;
    bool stampChanged = false;
    if (!ReadDateTime(0, stamp, stampChanged))
        return false;
    int speedIndex = 0;
    if (HasMeasValueRange(value)) {
        SYSTEMTIME end;
        bool endChanged = false;
        double minimum = 0;
        double maximum = 0;
        bool minChanged = false;
        bool maxChanged = false;
        // Everything about the range is read before the first setter runs, so a missing item or an
        // unusable number returns with the record untouched.
        if (!ReadDateTime(2, end, endChanged) || !ReadValueItem(4, minimum, minChanged) ||
            !ReadValueItem(5, maximum, maxChanged) || minimum >= DBL_MAX || maximum >= DBL_MAX)
            return false;
        ConvertUnitValue(minimum, display, cellUnit);
        ConvertUnitValue(maximum, display, cellUnit);
        speedIndex = 6;
        double minPhase = 0;
        double maxPhase = 0;
        bool minPhaseChanged = false;
        bool maxPhaseChanged = false;
        if (IsMeasValuePairType(value)) {
            if (!ReadValueItem(6, minPhase, minPhaseChanged) ||
                !ReadValueItem(7, maxPhase, maxPhaseChanged) || minPhase >= DBL_MAX || maxPhase >= DBL_MAX)
                return false;
            speedIndex = 8;
        }
        // Reversed ends are put in order instead of being refused: a start moved to 12:00 with the
        // end at 11:00 is stored as 11:00 to 12:00. Because such a swap moves both, a change of
        // one end writes both.
        if (SystemTimeToMs(stamp) > SystemTimeToMs(end))
            std::swap(stamp, end);
        // The limits are treated the same way, after conversion to the cell's unit: 8 and 5 become
        // minimum 5 and maximum 8.
        if (minimum > maximum)
            std::swap(minimum, maximum);
        if (stampChanged || endChanged) {
            SetMeasValueTimeFromSystemTime(value, stamp);
            SetMeasValueUtcTimeFromSystemTime(value, end);
        }
        if (minChanged || maxChanged) {
            SetMeasValueRangeMin(value, minimum);
            SetMeasValueRangeMax(value, maximum);
        }
        if (minPhaseChanged)
            SetMeasValueRangeMinPhase(value, minPhase);
        if (maxPhaseChanged)
            SetMeasValueRangeMaxPhase(value, maxPhase);
        changed =
            stampChanged || endChanged || minChanged || maxChanged || minPhaseChanged || maxPhaseChanged;
    } else {
        if (IsMeasValueType3(value)) {
            double a = 0;
            double b = 0;
            bool aChanged = false;
            bool bChanged = false;
            if (!ReadValueItem(2, a, aChanged) || !ReadValueItem(3, b, bChanged) || a >= DBL_MAX ||
                b >= DBL_MAX)
                return false;
            // Each component is written only if its own text changed; otherwise the stored number
            // would be replaced by its rounded display.
            if (aChanged)
                SetMeasValueComponent(value, 0, Converted(a, display, cellUnit));
            if (bChanged)
                SetMeasValueComponent(value, 1, Converted(b, display, cellUnit));
            changed = aChanged || bChanged;
            speedIndex = 4;
        } else if (!cell->IsDynamic()) {
            double main = 0;
            bool mainChanged = false;
            if (!ReadValueItem(2, main, mainChanged) || main >= DBL_MAX)
                return false;
            speedIndex = 3;
            double second = 0;
            bool secondChanged = false;
            if (IsMeasValuePairType(value)) {
                if (!ReadValueItem(3, second, secondChanged) || second >= DBL_MAX)
                    return false;
                speedIndex = 4;
            }
            if (mainChanged)
                SetMeasValueMain(value, Converted(main, display, cellUnit));
            // The phase is stored as typed, in degrees, and entering one also marks the value as
            // valid.
            if (secondChanged) {
                SetMeasValueSecond(value, second);
                SetMeasValueValid(value, true);
            }
            changed = mainChanged || secondChanged;
        } else {
            // A dynamic cell has no value items, so the speed follows directly after date and
            // time.
            speedIndex = 2;
        }
        if (stampChanged)
            SetMeasValueTimeFromSystemTime(value, stamp);
        changed = changed || stampChanged;
    }
    double speed = DBL_MAX;
    bool speedChanged = false;
    if (!ReadSpeedItem(speedIndex, speed, speedChanged))
        return false;
    // Clearing the box counts as a change too and stores DBL_MAX, which removes the speed.
    if (speedChanged)
        SetMeasValueSpeed(value, speed);
    changed = changed || speedChanged;
    return true;
}

bool EditValueDlg::FillFromRecordRow(const DataListRow& row, const CDataCell* cell,
                                     const k220::PhysicalUnit& speedUnit) {
    if (!cell || k220::IsUnitUndefined(speedUnit))
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, cell);
    const SYSTEMTIME stamp = MsToSystemTime(row.time);
    AddDateItem(stamp, g_strCommon.Date);
    AddTimeItem(stamp, g_strCommon.Time);
    // A missing DC is shown as 0 because a plain value field must hold a number to pass OK. Left
    // untouched it is not written back, and the row keeps its DBL_MAX.
    const auto shown = [](double dc) { return dc >= DBL_MAX ? 0.0 : dc; };
    if (cell->IsOrbit() || cell->IsTimeType()) {
        // The DC values go in and come back without conversion, so the row has to hold them in the
        // display unit that the label names.
        if (cell->IsTwoChannel()) {
            AddValueItem(shown(row.dcA), MakeUnitLabel(g_strCommon.DC, display, "A"));
            AddValueItem(shown(row.dcB), MakeUnitLabel(g_strCommon.DC, display, "B"));
        } else {
            AddValueItem(shown(row.dcA), MakeUnitLabel(g_strCommon.DC, display));
        }
    }
    // A negative speed is treated as missing. The row's speed is already in speedUnit, hence no
    // conversion from Hz.
    AddSpeedItem(row.speed < 0 ? DBL_MAX : row.speed, speedUnit, false);
    return true;
}

bool EditValueDlg::ReadBackRecordRow(DataListRow& row, const CDataCell* cell, bool& changed) const {
    if (!cell)
        return false;
    changed = false;
    SYSTEMTIME stamp;
    bool stampChanged = false;
    if (!ReadDateTime(0, stamp, stampChanged))
        return false;
    int speedIndex = 2;
    double a = 0;
    double b = 0;
    bool aChanged = false;
    bool bChanged = false;
    // These conditions mirror FillFromRecordRow: the speed sits at index 2 without DC values, at 3
    // with one and at 4 with two.
    if (cell->IsOrbit() || cell->IsTimeType()) {
        if (!ReadValueItem(2, a, aChanged))
            return false;
        speedIndex = 3;
        if (cell->IsTwoChannel()) {
            if (!ReadValueItem(3, b, bChanged))
                return false;
            speedIndex = 4;
        }
    }
    double number = 0;
    int state = BST_UNCHECKED;
    bool speedChanged = false;
    if (!ReadCheckValueItem(speedIndex, number, state, speedChanged))
        return false;
    // The row is written only from here on, after all items were read, so a false result leaves it
    // as it was.
    if (stampChanged)
        row.time = SystemTimeToMs(stamp);
    if (aChanged)
        row.dcA = a;
    if (bChanged)
        row.dcB = b;
    // The number is stored in the unit it was shown in, and a clear box stores DBL_MAX.
    if (speedChanged)
        row.speed = state == BST_CHECKED ? number : DBL_MAX;
    changed = stampChanged || aChanged || bChanged || speedChanged;
    return true;
}

bool EditValueDlg::FillSpeedForSelection(double speedHz, const k220::PhysicalUnit& speedUnit, bool several) {
    if (k220::IsUnitUndefined(speedUnit))
        return false;
    const bool valid = IsValidNonNegative(speedHz);
    const QString text =
        valid ? FormatValueText(Converted(speedHz, k220::UnitHz, speedUnit), Precision()) : QString();
    // For several records the box starts indeterminate, which means "leave each speed as it is",
    // and has three states so that the user can return to that. The proposed speed is still shown,
    // but locked until the box is ticked.
    const int state = several ? BST_INDETERMINATE : valid ? BST_CHECKED : BST_UNCHECKED;
    AddCheckValueItem(text, state, several ? 1 : 0, MakeUnitLabel(g_strCommon.Speed, speedUnit));
    return true;
}

bool EditValueDlg::ReadBackSpeedForSelection(double& speed, bool& changed) const {
    // Set ahead of everything else, so the caller finds DBL_MAX on failure, without a change and
    // when the box was cleared; in the last case changed is true and the speed is to be removed.
    speed = DBL_MAX;
    double number = 0;
    int state = BST_UNCHECKED;
    if (!ReadCheckValueItem(0, number, state, changed))
        return false;
    if (!changed)
        return true;
    switch (state) {
    case BST_UNCHECKED:
        return true;
    case BST_CHECKED:
        // The number comes back in the unit of the label, not converted to Hz.
        speed = number;
        return true;
    case BST_INDETERMINATE:
        // Ticking the box, typing a number and then clicking on to the indeterminate state leaves
        // a differing text and a set flag. The state outweighs the text, so no change is reported.
        changed = false;
        return true;
    default:
        return false;
    }
}
