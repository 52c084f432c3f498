#pragma once

#include "app/settings/SettingsPage.h"

// The page of how dynamic cells' graphs open and draw: view and axis types, sorting,
// detection, labels, peaks, the decibel range and the bearing displays.
class CSettingsDynamicGrphDlg : public ISettingsDlg {
public:
    bool ApplySettings() override;
    bool BuildProperties() override;
};
