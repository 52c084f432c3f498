/*
 * Passes a database error text on to the platform's message box.
 */
#include "model/gui/DbErrorMB.h"

#include "platform/ui/MessageBox.h"

void CDbErrorMB::OutputText(const QString& text) {
    platform::ui::ShowMessageBox(text, QStringLiteral("Error"), platform::ui::MB_OK,
                                 platform::ui::MB_ICONERROR);
}
