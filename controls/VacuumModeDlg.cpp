/*
 * Shows the database's current vacuum mode as one of three radio buttons and writes the chosen one
 * back on OK. A mode is the same number as its position in kModeIds, and both methods depend on
 * that.
 */
#include "controls/VacuumModeDlg.h"

#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/GuiThread.h"

#include <QRadioButton>

using namespace platform::ui;

namespace {

// The radio buttons of the modes 0 (none), 1 (full) and 2 (incremental).
constexpr int kModeIds[] = {1265, 1266, 1564};

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// WS_GROUP on the first radio button starts the group that the other two belong to, and only that
// first one is a tab stop.
constexpr DialogItem kItems576[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 58, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 61, 58, 50, 14, "Cancel"},
    {kModeIds[0], ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 65, 10, "None"},
    {kModeIds[1], ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 22, 65, 10, "Full"},
    {kModeIds[2], ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 36, 65, 10, "Incremental"},
};
constexpr DialogTemplate kTemplate576{"Vacuum Mode", 0, 119, 79, "MS Shell Dlg", 8, kItems576};

} // namespace

VacuumModeDlg::VacuumModeDlg(DB_SQLite* db, QWidget* parent) : Dialog(&kTemplate576, parent), m_pDb(db) {}

bool VacuumModeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // Without a database the mode is -1, which falls outside 0 to 2 and disables the buttons, as
    // does any other mode out of that range.
    const int mode = m_pDb ? m_pDb->GetAutoVacuumMode() : -1;
    for (int i = 0; i < 3; ++i) {
        auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kModeIds[i]));
        if (!radio)
            continue;
        if (mode < 0 || mode > 2)
            radio->setEnabled(false);
        else if (mode == i)
            radio->setChecked(true);
    }
    return true;
}

void VacuumModeDlg::OnOK() {
    if (m_pDb) {
        int mode = -1;
        for (int i = 0; i < 3; ++i)
            if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kModeIds[i]));
                radio && radio->isChecked())
                mode = i;
        // Declared before the call so that the wait cursor stays in scope while the mode is
        // changed.
        WaitCursor wait;
        m_pDb->SetAutoVacuumMode(mode);
    }
    EndDialog(IDOK);
}
