#pragma once

#include "app/settings/SettingsPage.h"

// The program-wide settings that belong to no graph: language, virtual unit folders, update
// check, reports, numbers, databases, previews, the favourites tab, the limit multipliers and
// the AI assistant's access switches.
class CSettingsGeneralDlg : public ISettingsDlg, public ICallBack {
public:
    bool BuildProperties() override;
    bool ApplySettings() override;
    void OnCallback(void* sender, int32_t code) override;
    void OnLanguageChanged();
    void UpdatePellanRowsEnabled();

private:
    bool ApplyRows();
};

// The report page formats (text, value); the graph format only when asked.
std::vector<TextDataOption> FillReportPageFormatList(bool withGraph);
