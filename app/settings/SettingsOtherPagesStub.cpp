#include "app/settings/SettingsPage.h"

// Pages this build does not have yet: the dialog shows no tab for them.
ISettingsDlg* NewSettingsGeneralPage() {
    return nullptr;
}
ISettingsDlg* NewSettingsUnitsPage() {
    return nullptr;
}
ISettingsDlg* NewSettingsOnlinePage() {
    return nullptr;
}
ISettingsDlg* NewSettingsNotifyPage() {
    return nullptr;
}
ISettingsDlg* NewSettingsSpecialPage() {
    return nullptr;
}
