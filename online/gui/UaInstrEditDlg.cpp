/*
 * Builds the dialog for one OPC UA unit, fills it from the member fields and writes the fields
 * back when OK is accepted. The two constructors decide between adding and changing through
 * m_bNewUnit, which OnOK reads to choose whether the entries are checked against the parent's
 * list. OnInitDialog sets the check boxes first and then runs their click handlers, so the
 * dependent edits start out enabled or disabled to match. Enter is caught in eventFilter and
 * either completes the Net ID or ends in OnOK. The caller reads the results from the public
 * members.
 */
#include "online/gui/UaInstrEditDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/DbSecrets.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "online/gui/OpcUaInstrumentsDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <utility>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The four numbers are left, top, width and height. The English captions of the labels and check
// boxes are replaced in OnInitDialog, so a changed wording here does not reach the user.
constexpr DialogItem kItems17134[] = {
    {UAInstrEditDlg::IDC_NETID_LABEL, ControlKind::Static, kShown, 7, 7, 140, 8, "Net ID (IP/Network Name):"},
    {UAInstrEditDlg::IDC_NETID, ControlKind::Edit, kEdit, 7, 17, 141, 14, ""},
    {UAInstrEditDlg::IDC_NAME_LABEL, ControlKind::Static, kShown, 159, 7, 93, 8, "Name:"},
    {UAInstrEditDlg::IDC_NAME, ControlKind::Edit, kEdit, 159, 17, 93, 14, ""},
    {UAInstrEditDlg::IDC_SECONDARY, ControlKind::CheckBox, kCheck, 7, 33, 141, 10, "Secondary"},
    {UAInstrEditDlg::IDC_SECONDARY_NETID, ControlKind::Edit, kEdit, 6, 45, 141, 14, ""},
    {UAInstrEditDlg::IDC_COMMENT_LABEL, ControlKind::Static, kShown, 7, 77, 62, 8, "Comment:"},
    {UAInstrEditDlg::IDC_COMMENT, ControlKind::Edit, kEdit | ES_MULTILINE, 7, 87, 245, 39, ""},
    {UAInstrEditDlg::IDC_ANONYMOUS, ControlKind::CheckBox, kCheck, 7, 134, 81, 10, "Anonymous"},
    {UAInstrEditDlg::IDC_USE, ControlKind::CheckBox, kCheck, 135, 133, 74, 10, "Enable"},
    {UAInstrEditDlg::IDC_USER_LABEL, ControlKind::Static, kShown, 7, 146, 72, 8, "User"},
    {UAInstrEditDlg::IDC_USER, ControlKind::Edit, kEdit, 7, 156, 81, 14, ""},
    {UAInstrEditDlg::IDC_PASSWORD_LABEL, ControlKind::Static, kShown, 7, 172, 82, 8, "Password"},
    {UAInstrEditDlg::IDC_PASSWORD, ControlKind::Edit, kEdit | ES_PASSWORD, 7, 184, 81, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 148, 184, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 202, 184, 50, 14, "Cancel"},
};
// 259 by 205 leaves a margin of 7 beyond the Cancel button, which ends at 202 + 50 = 252 across
// and 184 + 14 = 198 down.
constexpr DialogTemplate kTemplate17134{"Dialog", 0, 259, 205, "MS Shell Dlg", 8, kItems17134};

// Six decimal digits: the serial number of a unit, from which its Net ID and name are made.
bool IsUnitSerial(const QString& text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// A widget that is null or not a QLineEdit is passed over, and the focus stays where it was.
void SelectAndFocus(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
        edit->setFocus();
    }
}

} // namespace

BEGIN_MESSAGE_MAP(UAInstrEditDlg, Dialog)
ON_BN_CLICKED(UAInstrEditDlg::IDC_ANONYMOUS, OnAnonymousClicked)
ON_BN_CLICKED(UAInstrEditDlg::IDC_SECONDARY, OnSecondaryClicked)
END_MESSAGE_MAP()

UAInstrEditDlg::UAInstrEditDlg(COPCUAInstrumentsDlg* parent, QString title, int unitType)
    : Dialog(&kTemplate17134, parent), m_Title(std::move(title)), m_UnitType(unitType), m_bNewUnit(true),
      m_pParent(parent) {}

// The flags backup, use and anonymous are all plain int and are told apart by position alone, so
// swapped arguments still compile.
UAInstrEditDlg::UAInstrEditDlg(int unitType, QString name, QString netId, int backup, QString backupNetId,
                               QString comment, int use, COPCUAInstrumentsDlg* parent, QString title,
                               int anonymous, QString user, QString password)
    : Dialog(&kTemplate17134, parent), m_Title(std::move(title)), m_UnitType(unitType), m_bNewUnit(false),
      m_pParent(parent), m_Name(std::move(name)), m_NetId(std::move(netId)), m_Comment(std::move(comment)),
      m_Use(use), m_Anonymous(anonymous), m_User(std::move(user)), m_Password(std::move(password)),
      m_Backup(backup), m_BackupNetId(std::move(backupNetId)) {}

bool UAInstrEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Title);
    const QString colon = QStringLiteral(":");
    SetWindowTextOf(GetDlgItem(IDC_NETID_LABEL), g_strCommon.NetworkId + colon);
    SetWindowTextOf(GetDlgItem(IDC_NAME_LABEL), g_strCommon.Name + colon);
    SetWindowTextOf(GetDlgItem(IDC_COMMENT_LABEL), g_strCommon.Comment + colon);
    SetWindowTextOf(GetDlgItem(IDC_USE), g_strCommon.Use);
    SetWindowTextOf(GetDlgItem(IDC_ANONYMOUS), g_strCommon.AnonymousUser);
    SetWindowTextOf(GetDlgItem(IDC_USER_LABEL), g_strCommon.User);
    SetWindowTextOf(GetDlgItem(IDC_PASSWORD_LABEL), g_strCommon.Password);
    SetWindowTextOf(GetDlgItem(IDC_SECONDARY), g_strCommon.BackupNetId);
    SetOkCancelTexts(*this);

    SetWindowTextOf(GetDlgItem(IDC_NETID), m_NetId);
    SetWindowTextOf(GetDlgItem(IDC_NAME), m_Name);
    SetWindowTextOf(GetDlgItem(IDC_COMMENT), m_Comment);
    if (auto* use = qobject_cast<QCheckBox*>(GetDlgItem(IDC_USE)))
        use->setChecked(m_Use != 0);

    SetWindowTextOf(GetDlgItem(IDC_USER), m_User);
    SetWindowTextOf(GetDlgItem(IDC_PASSWORD), m_Password);
    // Qt shows a placeholder only while the edit is empty, so the hint gives way to any password
    // text. Neither constructor sets the flag; it has to be set before the dialog opens.
    if (auto* password = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PASSWORD));
        password && m_bPasswordOfAnotherKey)
        password->setPlaceholderText(DbSecretKeys::OtherKeyHint());
    if (auto* anonymous = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ANONYMOUS)))
        anonymous->setChecked(m_Anonymous != 0);
    // Must follow setChecked, because the handler derives the state of the login edits from the
    // box.
    OnAnonymousClicked();

    SetWindowTextOf(GetDlgItem(IDC_SECONDARY_NETID), m_BackupNetId);
    if (auto* secondary = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SECONDARY)))
        secondary->setChecked(m_Backup != 0);
    OnSecondaryClicked();

    // Enter in the three edits is decided here before the edits see it.
    for (int id : {IDC_NETID, IDC_NAME, IDC_COMMENT})
        if (QWidget* edit = GetDlgItem(id))
            edit->installEventFilter(this);

    SelectAndFocus(GetDlgItem(IDC_NETID));
    // By the MFC convention, false tells the dialog that the focus has already been placed.
    return false;
}

bool UAInstrEditDlg::IsChecked(int id) const {
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
    return box && box->isChecked();
}

// Disabling keeps the text, and OnOK stores it all the same. User and password can therefore be
// filled while m_Anonymous is 1, so the flag decides, not the texts.
void UAInstrEditDlg::OnAnonymousClicked() {
    const bool login = !IsChecked(IDC_ANONYMOUS);
    for (int id : {IDC_USER, IDC_PASSWORD})
        if (QWidget* edit = GetDlgItem(id))
            edit->setEnabled(login);
}

// The backup Net ID likewise keeps its text while disabled; m_Backup tells whether it counts.
void UAInstrEditDlg::OnSecondaryClicked() {
    if (QWidget* edit = GetDlgItem(IDC_SECONDARY_NETID))
        edit->setEnabled(IsChecked(IDC_SECONDARY));
}

// Typing 012345 gives the T516 text followed by -012345 as Net ID and by _012345 as name,
// overwriting any name already there. A second Enter finds no bare serial any more and just moves
// on to the name. An empty edit keeps the focus.
void UAInstrEditDlg::OnEnterInNetId() {
    const QString netId = GetWindowTextOf(GetDlgItem(IDC_NETID));
    if (IsUnitSerial(netId)) {
        SetWindowTextOf(GetDlgItem(IDC_NETID), g_strCommon.T516 + '-' + netId);
        SetWindowTextOf(GetDlgItem(IDC_NAME), g_strCommon.T516 + '_' + netId);
        SelectAndFocus(GetDlgItem(IDC_NAME));
    } else if (!netId.isEmpty()) {
        SelectAndFocus(GetDlgItem(IDC_NAME));
    }
}

void UAInstrEditDlg::RefuseField(const QString& message, int fieldId) {
    ShowMessageBox(this, message, g_strCommon.Error, MB_OK | MB_ICONERROR);
    SelectAndFocus(GetDlgItem(fieldId));
}

// The first check that fails returns before EndDialog, so the dialog stays open with the members
// unchanged.
void UAInstrEditDlg::OnOK() {
    const QString name = GetWindowTextOf(GetDlgItem(IDC_NAME));
    const QString netId = GetWindowTextOf(GetDlgItem(IDC_NETID));
    // Emptiness is tested before the look-ups in the parent's list, so these never get an empty
    // text. An existing unit goes straight to storing.
    if (m_pParent && m_bNewUnit) {
        if (netId.isEmpty())
            return RefuseField(g_strT516InstrDlg.Msg_EnterNetID, IDC_NETID);
        if (name.isEmpty())
            return RefuseField(g_strT516InstrDlg.Msg_EnterUnitName, IDC_NAME);
        if (m_pParent->UnitNameExists(name))
            return RefuseField(g_strT516InstrDlg.Msg_UnitNameExistsAlready, IDC_NAME);
        if (m_pParent->UnitNetIdExists(netId))
            return RefuseField(g_strT516InstrDlg.Msg_UnitNetIDExistsAlready, IDC_NETID);
    }
    m_Name = name;
    m_NetId = netId;
    m_Comment = GetWindowTextOf(GetDlgItem(IDC_COMMENT));
    m_Use = IsChecked(IDC_USE) ? 1 : 0;
    m_Anonymous = IsChecked(IDC_ANONYMOUS) ? 1 : 0;
    m_Backup = IsChecked(IDC_SECONDARY) ? 1 : 0;
    m_User = GetWindowTextOf(GetDlgItem(IDC_USER));
    m_Password = GetWindowTextOf(GetDlgItem(IDC_PASSWORD));
    m_BackupNetId = GetWindowTextOf(GetDlgItem(IDC_SECONDARY_NETID));
    EndDialog(IDOK);
}

// Returning true consumes the key press, so neither the edit nor the dialog's default button acts
// on it as well.
bool UAInstrEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == GetDlgItem(IDC_NETID)) {
                OnEnterInNetId();
                return true;
            }
            // The name or the comment: the default button, unless the unit lacks a key field.
            // The multi-line comment takes no line breaks from Enter.
            if (!GetWindowTextOf(GetDlgItem(IDC_NAME)).isEmpty() &&
                !GetWindowTextOf(GetDlgItem(IDC_NETID)).isEmpty())
                OnOK();
            // Reached without OnOK too: Enter does nothing while the name or the Net ID is empty.
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}
