#pragma once

#include "app/settings/SettingsPage.h"

// The unit system and the default unit of each quantity. A new unit system warns about the
// units outside it and rebuilds the page at once.
class CSettingsUnitDlg : public ISettingsDlg, public ICallBack {
public:
    static constexpr int32_t kSpeedId = 38452;
    static constexpr int32_t kFrequencyId = 64528;
    static constexpr int32_t kVelocityId = 81235;

    bool BuildProperties() override;
    bool ApplySettings() override;
    void OnCallback(void* sender, int32_t code) override;
    void OnUnitSystemChanged();
};
