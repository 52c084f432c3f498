#include "app/settings/SettingsPageRows.h"

bool ReadIntList(const ISettingsDlg& page, const QString& label, int32_t& setting) {
    const auto* row = page.FindRow<CComboIntTextProperty>(label);
    if (!row)
        return false;
    setting = row->GetValue();
    return true;
}

bool ReadReal(const ISettingsDlg& page, const QString& label, float& setting) {
    const auto* row = page.FindRow<CEditDblProperty>(label);
    if (!row)
        return false;
    setting = float(row->GetValue());
    return true;
}
