// The guard functions of the access checks: the check, and the denial message when it fails.

#include "app/accounts/UserAccounts.h"

#include "core/texts/StrCommon.h"
#include "platform/ui/MessageBox.h"

namespace {

bool Guard(bool granted, QWidget* window) {
    if (granted)
        return true;
    platform::ui::ShowMessageBox(window, g_strCommon.msgNoPremision, g_strCommon.Warning,
                                 platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    return false;
}

} // namespace

bool CheckCanEditData(QWidget* window) {
    return Guard(g_UserAccounts.CanEditData(), window);
}

bool CheckCanEditDatabase(QWidget* window) {
    return Guard(g_UserAccounts.CanEditDatabase(), window);
}

bool CheckCanEditTree(QWidget* window) {
    return Guard(g_UserAccounts.CanEditTree(), window);
}

bool CheckCanEditRoutes(QWidget* window) {
    return Guard(g_UserAccounts.CanEditRoutes(), window);
}
