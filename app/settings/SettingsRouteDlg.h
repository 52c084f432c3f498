#pragma once

#include "app/settings/SettingsPage.h"

// The route page: what a new data cell takes over for routes, and how routes are exchanged
// with the portable instruments.
class CSettingsRouteDlg : public ISettingsDlg {
public:
    bool ApplySettings() override;
    bool BuildProperties() override;
};
