#pragma once

#include "app/settings/SettingsPage.h"

// The page of the graphs' and trees' look: colours, colour lists, the limit bars' alpha, the
// cursor drawing mode, the signal widths and four fonts. Applied, it changes the shared
// style set at once and writes the set to cfg.ini.
class CSettingsSkinDlg : public ISettingsDlg {
public:
    bool ApplySettings() override;
    bool BuildProperties() override;
};
