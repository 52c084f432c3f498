#pragma once

#include "app/settings/SettingsPage.h"

// The page of the settings shared by all graphs: cursors, waterfall, display and the fixed Y
// scales, whose names show the units currently chosen on the units page.
class CSettingsAllGrphDlg : public ISettingsDlg, public ICallBack {
public:
    void OnPageActivated() override;
    bool ApplySettings() override;
    bool BuildProperties() override;
    void OnCallback(void* sender, int32_t code) override;

    // Shows the units of the units page's grid after the fixed-scale rows' names.
    void ShowUnitLabels(const ISettingsDlg& unitsPage);
};
