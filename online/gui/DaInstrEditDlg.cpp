/*
 * Lays out an entry form from a static template, fills its controls from the members at start-up
 * and writes them back to the same members at OK, so the caller reads the result from the dialog
 * object after it ends with IDOK. In add mode OnOK first checks the entries against the parent
 * dialog's list and refuses one field at a time, leaving the form open and the members as they
 * were. Enter in a text field arrives through the event filter, which ends in the same OnOK.
 */
#include "online/gui/DaInstrEditDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "online/gui/OpcDaInstrumentsDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// The captions are English defaults: OnInitDialog puts the translated texts over the labels, the
// Use box and the two buttons. The MPX box lacks WS_VISIBLE, so it starts hidden.
constexpr DialogItem kItems17123[] = {
    {DAInstrEditDlg::IDC_NETID_LABEL, ControlKind::Static, kShown, 7, 7, 140, 8, "Network ID:"},
    {DAInstrEditDlg::IDC_NETID, ControlKind::Edit, kEdit, 7, 17, 141, 14, ""},
    {DAInstrEditDlg::IDC_INSTANCE_LABEL, ControlKind::Static, kShown, 7, 36, 140, 8, "Instance"},
    {DAInstrEditDlg::IDC_INSTANCE, ControlKind::Edit, kEdit, 7, 47, 141, 14, ""},
    {DAInstrEditDlg::IDC_NAME_LABEL, ControlKind::Static, kShown, 159, 7, 93, 8, "Name:"},
    {DAInstrEditDlg::IDC_NAME, ControlKind::Edit, kEdit, 159, 17, 93, 14, ""},
    {DAInstrEditDlg::IDC_COMMENT_LABEL, ControlKind::Static, kShown, 7, 66, 62, 8, "Comment:"},
    {DAInstrEditDlg::IDC_COMMENT, ControlKind::Edit, kEdit | ES_MULTILINE, 7, 76, 245, 39, ""},
    {DAInstrEditDlg::IDC_USE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 120, 72, 10, "Use"},
    {DAInstrEditDlg::IDC_MPX, ControlKind::CheckBox, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 90, 120, 72, 10,
     "MPX"},
    {DAInstrEditDlg::IDC_CURRENT_DATA, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 132, 120, 10,
     "Enable Current Data"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 148, 142, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 202, 142, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17123{"Dialog", 0, 259, 163, "MS Shell Dlg", 8, kItems17123};

// The edits whose key presses pass through eventFilter; an edit missing here would handle Enter in
// its own way.
constexpr int kEditIds[] = {DAInstrEditDlg::IDC_NETID, DAInstrEditDlg::IDC_INSTANCE, DAInstrEditDlg::IDC_NAME,
                            DAInstrEditDlg::IDC_COMMENT};

// The conversion to the widget base needs the full class definition, so the parent dialog's header
// must stay included.
QWidget* ParentWidget(COPCDAInstrumentsDlg* parent) {
    return parent;
}

} // namespace

DAInstrEditDlg::DAInstrEditDlg(COPCDAInstrumentsDlg* parent, QString caption, int unitType)
    : Dialog(&kTemplate17123, ParentWidget(parent)), m_Caption(std::move(caption)), m_pParent(parent),
      m_bAddMode(true), m_UnitType(unitType) {}

// With m_bAddMode false OnOK skips its checks, so a unit's own unchanged name is not refused as a
// duplicate of itself.
DAInstrEditDlg::DAInstrEditDlg(int unitType, QString name, QString netId, QString instance, QString comment,
                               int enabled, int currentValues, COPCDAInstrumentsDlg* parent, QString caption)
    : Dialog(&kTemplate17123, ParentWidget(parent)), m_Caption(std::move(caption)), m_pParent(parent),
      m_bAddMode(false), m_UnitType(unitType), m_Name(std::move(name)), m_NetId(std::move(netId)),
      m_Instance(std::move(instance)), m_Comment(std::move(comment)), m_Enabled(enabled),
      m_CurrentValues(currentValues) {}

bool DAInstrEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    const QString colon = QStringLiteral(":");
    SetWindowTextOf(GetDlgItem(IDC_NETID_LABEL), g_strCommon.NetworkId + colon);
    SetWindowTextOf(GetDlgItem(IDC_INSTANCE_LABEL), g_strCommon.OPCDAInstance);
    SetWindowTextOf(GetDlgItem(IDC_NAME_LABEL), g_strCommon.Name + colon);
    SetWindowTextOf(GetDlgItem(IDC_COMMENT_LABEL), g_strCommon.Comment + colon);
    SetWindowTextOf(GetDlgItem(IDC_USE), g_strCommon.Use);
    SetOkCancelTexts(*this);

    SetWindowTextOf(GetDlgItem(IDC_NETID), m_NetId);
    SetWindowTextOf(GetDlgItem(IDC_INSTANCE), m_Instance);
    SetWindowTextOf(GetDlgItem(IDC_NAME), m_Name);
    SetWindowTextOf(GetDlgItem(IDC_COMMENT), m_Comment);
    // Any value but 0 ticks the box, while OnOK writes back only 0 or 1: a flag that came in as 2
    // leaves as 1.
    if (auto* use = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE)))
        use->setChecked(m_Enabled != 0);
    if (auto* current = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CURRENT_DATA)))
        current->setChecked(m_CurrentValues != 0);

    // Enter in the edits is decided by this dialog before the edits see it.
    for (int id : kEditIds)
        if (QWidget* edit = GetDlgItem(id))
            edit->installEventFilter(this);

    if (auto* netId = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NETID))) {
        netId->selectAll();
        netId->setFocus();
    }
    // False tells the dialog that the focus is already placed; true would let it choose the first
    // control itself.
    return false;
}

// The dialog stays open because nothing here ends it. The focus is set after the message box has
// closed, as the box takes the focus for itself.
void DAInstrEditDlg::RefuseField(const QString& message, int fieldId) {
    ShowMessageBox(this, message, g_strCommon.Error, MB_OK | MB_ICONERROR);
    if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(fieldId))) {
        field->selectAll();
        field->setFocus();
    }
}

void DAInstrEditDlg::OnOK() {
    const QString name = GetWindowTextOf(GetDlgItem(IDC_NAME));
    const QString netId = GetWindowTextOf(GetDlgItem(IDC_NETID));
    // Empty fields are refused before the lookups in the parent's list, so those never see an
    // empty text. Without a parent there is no list to compare with, and the entries are taken as
    // they are.
    if (m_bAddMode && m_pParent) {
        if (netId.isEmpty())
            return RefuseField(g_strT516InstrDlg.Msg_EnterNetID, IDC_NETID);
        if (name.isEmpty())
            return RefuseField(g_strT516InstrDlg.Msg_EnterUnitName, IDC_NAME);
        if (m_pParent->UnitNameExists(name))
            return RefuseField(g_strT516InstrDlg.Msg_UnitNameExistsAlready, IDC_NAME);
        if (m_pParent->UnitNetIdExists(netId))
            return RefuseField(g_strT516InstrDlg.Msg_UnitNetIDExistsAlready + QStringLiteral("\n") +
                                   g_strT516InstrDlg.Msg_NetIDIdentifiesDaUnit,
                               IDC_NETID);
    }
    // Members are written only after the last check, so a refused entry followed by Cancel leaves
    // the values the dialog was opened with.
    m_Name = name;
    m_NetId = netId;
    m_Comment = GetWindowTextOf(GetDlgItem(IDC_COMMENT));
    m_Instance = GetWindowTextOf(GetDlgItem(IDC_INSTANCE));
    auto* use = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE));
    auto* current = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CURRENT_DATA));
    m_Enabled = use && use->isChecked() ? 1 : 0;
    m_CurrentValues = current && current->isChecked() ? 1 : 0;
    EndDialog(IDOK);
}

// The condition for Enter, in edit mode as well as in add mode. The comment may stay empty.
bool DAInstrEditDlg::IsAnyKeyFieldEmpty() const {
    for (int id : {IDC_NAME, IDC_NETID, IDC_INSTANCE})
        if (GetWindowTextOf(GetDlgItem(id)).isEmpty())
            return true;
    return false;
}

// Sees the keys of the controls in kEditIds only. Returning true consumes the key, so neither the
// edit nor the dialog's default button acts on it a second time.
bool DAInstrEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Swallowed while a field the unit needs is empty; else it acts as OK, in the
            // multi-line comment too.
            if (!IsAnyKeyFieldEmpty())
                OnOK();
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}
