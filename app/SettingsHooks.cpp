/*
 * Connects the settings storage to the live keyboard state and the graph styles' save.
 */
#include "app/SettingsHooks.h"

#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "settings/UserGlobalSettings.h"

void InstallSettingsHooks() {
    SetShiftCtrlKeyStateQuery([] { return IsShiftKeyDown() && IsCtrlKeyDown(); });
    InstallGraphStyleSaveHook();
}
