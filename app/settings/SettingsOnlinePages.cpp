#include "app/settings/SettingsOnlinePages.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxInterval = 2000000;

} // namespace

int32_t DerivedRefreshInterval(int32_t transfer) {
    if (transfer < 1)
        return 1;
    int32_t r = 0;
    if (transfer >= 28800)
        r = transfer / 6;
    else if (transfer >= 3600)
        r = transfer / 4;
    else if (transfer >= 1800)
        r = transfer / 3;
    else
        r = transfer / 2;
    return std::max(r, 1);
}

bool CSettingsOnlineDlg::BuildProperties() {
    if (!m_pGrid)
        return false;
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    const bool limited = s.LimitOnlineInt != 0;
    const int32_t minTransfer = limited ? 30 : 1;
    const int32_t minSync = limited ? 60 : 1;
    AddSeparator(g_strCommon.General);
    AddYesNoRow(g_strGlobalSettings.AutoRefresh, s.AutoResfresh);
    AddIntRow(g_strGlobalSettings.DataTransferInt, std::clamp(s.Transfer, minTransfer, kMaxInterval),
              minTransfer, kMaxInterval);
    AddIntRow(g_strGlobalSettings.TimeSynchroInt, std::clamp(s.SetTime, minSync, kMaxInterval), minSync,
              kMaxInterval);
    AddYesNoRow(g_strGlobalSettings.TxxxTrigCompat, s.TrexoTriggerCompat);
    return true;
}

bool CSettingsOnlineDlg::ApplySettings() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    ReadYesNo(g_strGlobalSettings.AutoRefresh, s.AutoResfresh);
    int32_t transfer = 0;
    if (ReadInt(g_strGlobalSettings.DataTransferInt, transfer)) {
        s.Transfer = std::max(transfer, 1);
        s.AutoRefreshInt = DerivedRefreshInterval(transfer);
        // A length in seconds: the pause's length, never its on/off switch.
        s.PauseRefreshInt = std::max(s.AutoRefreshInt, 10);
    }
    ReadInt(g_strGlobalSettings.TimeSynchroInt, s.SetTime);
    ReadYesNo(g_strGlobalSettings.TxxxTrigCompat, s.TrexoTriggerCompat);
    return true;
}

bool CSettingsSpecialDlg::BuildProperties() {
    if (!m_pGrid)
        return false;
    AddChoiceRow(g_strGlobalSettings.SetRouteWndPositions, {{g_strCommon.Yes, 1}, {g_strCommon.No, 0}},
                 g_UserGlobalSettings.SetInstrumentWindowPos);
    return true;
}

bool CSettingsSpecialDlg::ApplySettings() {
    ReadChoice(g_strGlobalSettings.SetRouteWndPositions, g_UserGlobalSettings.SetInstrumentWindowPos);
    return true;
}

ISettingsDlg* NewSettingsOnlinePage() {
    return new CSettingsOnlineDlg;
}

ISettingsDlg* NewSettingsSpecialPage() {
    return new CSettingsSpecialDlg;
}
