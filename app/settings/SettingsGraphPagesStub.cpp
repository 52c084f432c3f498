#include "app/settings/SettingsPage.h"

// Pages this build does not have yet: the dialog shows no tab for them.
ISettingsDlg* NewSettingsStaticGraphsPage() {
    return nullptr;
}
ISettingsDlg* NewSettingsDynamicGraphsPage() {
    return nullptr;
}
ISettingsDlg* NewSettingsSkinPage() {
    return nullptr;
}
