#include "app/AiSettingsStore.h"

#include "app/AppMessageBox.h"
#include "app/ShellVerbs.h"
#include "core/FileUtils.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "settings/AiSettings.h"

namespace {

std::function<bool()> g_elevationQuery;

bool IsElevated() {
    return g_elevationQuery ? g_elevationQuery() : IsProcessElevated();
}

} // namespace

void SetAiElevationQuery(std::function<bool()> query) {
    g_elevationQuery = std::move(query);
}

void StoreAiSettings(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level) {
    if ((enabled != 0) == IsAiEnabled() && (userChange != 0) == CanUserChangeAiContext())
        return;
    if (IsElevated()) {
        SetAiEnabledKept(enabled != 0);
        WriteAiIni(settings, enabled, userChange, level);
        return;
    }
    if (AppMessageBox(g_strCommon.Setup_PELLAN_ToChangeParamMustBeAdmin, g_strCommon.Info, kMbOkCancel) !=
        kIdOk)
        return;
    int exitCode = 0;
    int error = 0;
    if (!RunElevatedAndWait(GetModuleFilePath(), {FormatAiOption(enabled, userChange, level)}, exitCode,
                            error)) {
        if (error != kErrorCancelled)
            AppMessageBox(QString::asprintf("Err running Orvex.exe Error: %d", error), QString(),
                          kMbIconError);
        return;
    }
    if (exitCode == 0)
        SetAiEnabledKept(enabled != 0);
    else
        AppMessageBox(QString::asprintf("Err executing Orvex.exe %d", exitCode), g_strCommon.Error, kMbOk);
}
