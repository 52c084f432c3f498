/*
 * Sets up the parts that small dialogs have in common, finding OK and Cancel by id and skipping a
 * button that is absent.
 */
#include "controls/SmallDialogParts.h"

#include "core/texts/StrCommon.h"

#include <QLineEdit>

using namespace platform::ui;

void SetOkCancelTexts(Dialog& dialog) {
    if (QWidget* ok = dialog.GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = dialog.GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);
}

// Sets the state once and connects nothing, so it has to be called again whenever the text
// changes.
void EnableOkWhileFilled(Dialog& dialog, const QString& text) {
    if (QWidget* ok = dialog.GetDlgItem(IDOK))
        ok->setEnabled(!text.isEmpty());
}

void SelectAllAndFocus(QLineEdit* edit) {
    if (!edit)
        return;
    edit->setCursorPosition(0);
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

void ShowWarning(Dialog& dialog, const QString& text) {
    ShowMessageBox(&dialog, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}
