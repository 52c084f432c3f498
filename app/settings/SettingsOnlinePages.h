#pragma once

#include "app/settings/SettingsPage.h"

// The online collection's intervals and trigger switch, and the main frame's auto-refresh.
class CSettingsOnlineDlg : public ISettingsDlg {
public:
    bool BuildProperties() override;
    bool ApplySettings() override;
};

// The one switch of the hidden options: the window placements of the Route tab.
class CSettingsSpecialDlg : public ISettingsDlg {
public:
    bool BuildProperties() override;
    bool ApplySettings() override;
};

// The main frame's refresh interval derived from the transfer interval.
int32_t DerivedRefreshInterval(int32_t transfer);
