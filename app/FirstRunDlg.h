#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace FSet {

// One language file of the language folder, with what it proposes.
struct LanguageFileEntry {
    QString Path;              // folder + "/" + file name
    QString FileName;          // "eng.lng"
    QString DisplayName;       // "ThisLang" of "strGSettings", else the base name
    QString BaseName;          // the file name without ".lng"
    QString IconPath;          // folder + "/" + base name + ".ico" when that file exists
    int32_t DefUnitSys = 2;    // 0 metric, 1 imperial, 2 both
    int32_t DefPowLnFreq = 50; // Hz
};

// The first-run settings: language, unit system and power-line frequency, shown in the
// language being picked. The button and Enter store the choices in the settings object and
// save it; Esc and the close box store nothing.
class InitSettingsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // The language folder is the program's unless given.
    explicit InitSettingsDlg(QWidget* parent = nullptr, const QString& languageFolder = QString());
    ~InitSettingsDlg() override;

    const std::vector<LanguageFileEntry>& GetRecords() const { return m_Records; }

    QTreeWidget* m_LangList = nullptr;
    QComboBox* m_UnitSys = nullptr;
    QComboBox* m_PowerFreq = nullptr;
    QPushButton* m_Ok = nullptr;
    QLabel* m_LangLabel = nullptr;
    QLabel* m_UnitLabel = nullptr;
    QLabel* m_FreqLabel = nullptr;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnUnitSystemChange();
    void OnPowerFrequencyChange();
    void OnLanguageChanged();

    bool BuildLanguageList();
    bool FillLanguageList();
    void ShowLanguageChoices();
    void ApplyLanguageTexts(const LanguageFileEntry& record);
    void FillUnitSystemCombo(const LanguageFileEntry& record);
    // The record of the first selected item when its file still exists, else null.
    LanguageFileEntry* SelectedRecord();

    QString m_strLanguageFolder;
    std::vector<LanguageFileEntry> m_Records;
};

} // namespace FSet
