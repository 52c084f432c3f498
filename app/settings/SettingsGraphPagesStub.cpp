#include "app/settings/SettingsPage.h"

// Pages this build does not have yet: the dialog shows no tab for them.
ISettingsDlg* NewSettingsSkinPage() {
    return nullptr;
}
