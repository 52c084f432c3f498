/*
 * Shows a warning after a failed save if db is given and has something to tell, then returns saved
 * unchanged.
 */
#include "app/dbtools/InfoSaveMessage.h"

#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

bool TellInfoSave(QWidget* parent, I_Db* db, bool saved) {
    if (!saved && db && db->InfoNotSavedToTell())
        ShowMessageBox(parent, db->InfoNotSavedText(), g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return saved;
}
