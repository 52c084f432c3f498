#pragma once

#include "app/settings/SettingsPage.h"

// The page of how static cells' graphs open: their view types and the static trend's
// options, among them its default time scale.
class CSettingsStaticGrphDlg : public ISettingsDlg, public ICallBack {
public:
    bool ApplySettings() override;
    bool BuildProperties() override;
    void OnCallback(void* sender, int32_t code) override;
};
