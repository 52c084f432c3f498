#include "app/AiSettingsStore.h"

#include "app/ShellVerbs.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/MessageBox.h"
#include "settings/AiSettings.h"

namespace {

std::function<bool()> g_elevationQuery;

} // namespace

bool IsAiStoreElevated() {
    return g_elevationQuery ? g_elevationQuery() : IsProcessElevated();
}

void SetAiElevationQuery(std::function<bool()> query) {
    g_elevationQuery = std::move(query);
}

void StoreAiSettings(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level) {
    if ((enabled != 0) == IsAiEnabled() && (userChange != 0) == CanUserChangeAiContext())
        return;
    if (IsAiStoreElevated()) {
        SetAiEnabledKept(enabled != 0);
        WriteAiIni(settings, enabled, userChange, level);
        return;
    }
    if (platform::ui::ShowMessageBox(g_strCommon.Setup_PELLAN_ToChangeParamMustBeAdmin, g_strCommon.Info,
                                     platform::ui::MB_OKCANCEL,
                                     platform::ui::MB_ICONNONE) != platform::ui::IDOK)
        return;
    int exitCode = 0;
    int error = 0;
    if (!RunElevatedAndWait(GetModuleFilePath(), {FormatAiOption(enabled, userChange, level)}, exitCode,
                            error)) {
        if (error != kErrorCancelled)
            platform::ui::ShowMessageBox(FormatString("Err running Orvex.exe Error: %d", error), QString(),
                                         platform::ui::MB_OK, platform::ui::MB_ICONERROR);
        return;
    }
    if (exitCode == 0)
        SetAiEnabledKept(enabled != 0);
    else
        platform::ui::ShowMessageBox(FormatString("Err executing Orvex.exe %d", exitCode), g_strCommon.Error,
                                     platform::ui::MB_OK, platform::ui::MB_ICONNONE);
}
