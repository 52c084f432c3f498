#pragma once

#include "app/settings/SettingsPage.h"

#include <cstdint>

// Read-back of the row kinds the graph, route and skin pages add to the shared ones: false
// leaves the setting as it was (row missing or of another class).

// An integer list (either combo variant): the integer it holds.
bool ReadIntList(const ISettingsDlg& page, const QString& label, int32_t& setting);
// A real row, narrowed to the single-precision setting.
bool ReadReal(const ISettingsDlg& page, const QString& label, float& setting);
