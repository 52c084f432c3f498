#pragma once

#include "platform/ui/Dialog.h"

class QLineEdit;

// Steps that the small value and choice dialogs share.

// OK and Cancel get the texts of the common section.
void SetOkCancelTexts(platform::ui::Dialog& dialog);
// Enables OK while the text is not empty.
void EnableOkWhileFilled(platform::ui::Dialog& dialog, const QString& text);
// Selects the whole text, scrolls it into view and gives the box the focus.
void SelectAllAndFocus(QLineEdit* edit);
// The "Warning" box with the warning icon, owned by the dialog.
void ShowWarning(platform::ui::Dialog& dialog, const QString& text);
