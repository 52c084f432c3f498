/*
 * Asks whether tree items are copied or moved, under which name, with or without readings, and
 * whether their properties are to be displayed. OnInitDialog turns the preset members into control
 * states, and the handlers write the user's choices back to the same members. Name, action and
 * readings choice are written while the dialog is open, the properties choice on OK. In the paste
 * form the choice between copy and move is fixed.
 */
#include "app/tree/CopyMoveDtCellDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/texts/StrTreeCopy.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// WS_GROUP on Copy and again on the readings box puts Copy and Move into one radio group, as in
// Win32 dialog templates, so the order of these entries matters. The English texts are replaced in
// OnInitDialog.
constexpr DialogItem kItems419[] = {
    {CCopyMoveDtCellDlg::IDC_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 167, 8, "New Name"},
    {CCopyMoveDtCellDlg::IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 17, 167, 14, ""},
    {CCopyMoveDtCellDlg::IDC_ACTION_GROUP, ControlKind::GroupBox, kShown, 7, 36, 167, 44, ""},
    {CCopyMoveDtCellDlg::IDC_COPY, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 15, 48, 70,
     10, "Copy"},
    {CCopyMoveDtCellDlg::IDC_MOVE, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 95, 48, 70, 10,
     "Move"},
    {CCopyMoveDtCellDlg::IDC_WITH_READINGS, ControlKind::CheckBox, kTab | WS_GROUP | BS_AUTOCHECKBOX, 15, 64,
     150, 10, "With Readings"},
    {CCopyMoveDtCellDlg::IDC_OPEN_PROPERTIES, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 84, 167, 10,
     "Display item(s) properties"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 70, 98, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 124, 98, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate419{"Copy/move tree item(s)", 0, 181, 117, "MS Shell Dlg", 8, kItems419};

// Gives null when the control is missing or of another class, so callers must test the result.
template <class T> T* Item(const Dialog& dialog, int id) {
    return qobject_cast<T*>(dialog.GetDlgItem(id));
}

void Check(const Dialog& dialog, int id, bool on) {
    // QAbstractButton is the common base of Qt's radio buttons and check boxes, so one helper
    // serves both.
    if (auto* button = Item<QAbstractButton>(dialog, id))
        button->setChecked(on);
}

void Enable(const Dialog& dialog, int id, bool on) {
    if (QWidget* item = dialog.GetDlgItem(id))
        item->setEnabled(on);
}

void SetText(const Dialog& dialog, int id, const QString& text) {
    if (QWidget* item = dialog.GetDlgItem(id))
        SetWindowTextOf(item, text);
}

} // namespace

BEGIN_MESSAGE_MAP(CCopyMoveDtCellDlg, Dialog)
ON_BN_CLICKED(IDC_COPY, OnCopy)
ON_BN_CLICKED(IDC_MOVE, OnMove)
ON_BN_CLICKED(IDC_WITH_READINGS, OnWithReadings)
END_MESSAGE_MAP()

CCopyMoveDtCellDlg::CCopyMoveDtCellDlg(QWidget* parent) : Dialog(&kTemplate419, parent) {}

bool CCopyMoveDtCellDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_bPasteForm ? g_strTreeCopy.Paste_cpt : g_strTreeCopy.CopyMove_cpt);
    SetText(*this, IDC_COPY, g_strTreeCopy.CopyMove_copy);
    SetText(*this, IDC_MOVE, g_strTreeCopy.CopyMove_move);
    SetText(*this, IDC_WITH_READINGS, g_strTreeCopy.CopyMove_with_data);
    SetText(*this, IDC_NAME_LABEL, g_strTreeCopy.CopyMove_itemName);
    SetText(*this, IDC_OPEN_PROPERTIES, g_strTreeCopy.CopyMove_OpenProp);
    SetOkCancelTexts(*this);
    if (auto* edit = Item<QLineEdit>(*this, IDC_NAME)) {
        edit->setText(m_Name);
        // Lets eventFilter see the name box lose the focus, which is how a typed name reaches
        // m_Name before OK.
        edit->installEventFilter(this);
    }
    // Action 1 is a copy; any other value is shown as a move.
    if (m_Action == 1) {
        // In the paste form an empty name disables the box, so a name can be edited there only if
        // one was given.
        Enable(*this, IDC_NAME, !(m_bPasteForm && m_Name.isEmpty()));
        Check(*this, IDC_COPY, true);
        Check(*this, IDC_MOVE, false);
        Enable(*this, IDC_WITH_READINGS, m_bReadingsAvailable);
        Check(*this, IDC_WITH_READINGS, m_bReadingsAvailable);
        // The member is set here as well because OnWithReadings reacts to clicks, not to this
        // initial state.
        m_bWithReadings = m_bReadingsAvailable;
    } else {
        Enable(*this, IDC_NAME, false);
        Check(*this, IDC_MOVE, true);
        Check(*this, IDC_COPY, false);
        Enable(*this, IDC_WITH_READINGS, false);
        // The disabled box shows whether there are readings at all, while the member below becomes
        // true in either case.
        Check(*this, IDC_WITH_READINGS, m_bReadingsAvailable);
        // A move always keeps the readings.
        m_bWithReadings = true;
    }
    if (m_bPasteForm) {
        // The radio buttons go on showing the preset action but can no longer be clicked, so
        // SetAction is not reached from them.
        Enable(*this, IDC_COPY, false);
        Enable(*this, IDC_MOVE, false);
    }
    if (QWidget* box = GetDlgItem(IDC_OPEN_PROPERTIES))
        box->setVisible(m_bShowOpenProperties);
    Check(*this, IDC_OPEN_PROPERTIES, m_bOpenProperties);
    return true;
}

// Keeps the member and the controls in step after a click: the name and readings controls are
// enabled for a copy (1) and disabled for a move (2). Both radio buttons are set explicitly.
void CCopyMoveDtCellDlg::SetAction(int action) {
    m_Action = action;
    Enable(*this, IDC_NAME, action == 1);
    Enable(*this, IDC_WITH_READINGS, action == 1);
    Check(*this, IDC_COPY, action == 1);
    Check(*this, IDC_MOVE, action == 2);
}

void CCopyMoveDtCellDlg::OnCopy() {
    SetAction(1);
}

void CCopyMoveDtCellDlg::OnMove() {
    SetAction(2);
}

void CCopyMoveDtCellDlg::OnWithReadings() {
    if (auto* box = Item<QCheckBox>(*this, IDC_WITH_READINGS))
        m_bWithReadings = box->isChecked();
}

void CCopyMoveDtCellDlg::OnKillFocusName() {
    // Shared by the event filter and OnOK. The text is taken as typed, without trimming and even
    // when empty; a missing box leaves m_Name alone.
    if (auto* edit = Item<QLineEdit>(*this, IDC_NAME))
        m_Name = edit->text();
}

bool CCopyMoveDtCellDlg::eventFilter(QObject* watched, QEvent* event) {
    // The focus moving to another control of the dialog; the dialog closing or losing the
    // active window is not the user leaving the box.
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(IDC_NAME)) {
        // The cast relies on the type test above, since Qt delivers FocusOut as a QFocusEvent.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            OnKillFocusName();
    }
    // The filter only watches: the event goes on to the base class whether or not the name was
    // taken.
    return Dialog::eventFilter(watched, event);
}

void CCopyMoveDtCellDlg::OnOK() {
    // Enter in the name box ends the dialog while the box still has the focus.
    OnKillFocusName();
    // A hidden box still has the state preset in OnInitDialog, so the member then keeps its value.
    if (auto* box = Item<QCheckBox>(*this, IDC_OPEN_PROPERTIES))
        m_bOpenProperties = box->isChecked();
    // Comes last so that the members are complete when the dialog ends.
    EndDialog(IDOK);
}
