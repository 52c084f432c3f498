// Stand-ins until the common controls' dialogs take their place.
#include "app/StartupHooks.h"

void FSet::InitSettingsDlg(QWidget*) {}
void ShowInfoDialog(int) {}
int ShowMessageWithCheck(QWidget*, const QString&, const QString&, const QString&, bool&) {
    return 2;
}
