#pragma once

#include "app/settings/SettingsPage.h"
#include "platform/ui/Dialog.h"

#include <array>

class QPushButton;
class QTabWidget;

// The program settings dialog: a tab widget of up to ten pages, each a property grid over the
// settings object. OK applies every page and saves cfg.ini; Cancel writes nothing.
class GlobalSettingsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit GlobalSettingsDlg(QWidget* parent = nullptr);
    ~GlobalSettingsDlg() override;

    // Null until made and for a page not shown. Pages reach their siblings through it.
    ISettingsDlg* GetPage(SettingsPageId id) const { return m_pages[size_t(id)]; }
    QTabWidget* GetTabCtrl() const { return m_wndTabCtrl; }

    // The active-tab notice: runs the page's OnPageActivated; 1 when the tab is a page.
    intptr_t OnChangeActiveTab(uintptr_t index, intptr_t tabCtrl);

    void OnGenerateEnglishFile();
    void OnOpenSettingsFile();
    void OnUpdateLanguageFile();
    void OnUpdateAllLanguageFiles();
    void OnCompareLanguageFiles();
    void OnCleanLanguageFile();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void DeletePages();
    // Every page as wide as the widest one needs for its texts, the dialog grown to match.
    void FitPagesToTheirTexts(int pageWidth);

    QTabWidget* m_wndTabCtrl = nullptr;
    std::array<ISettingsDlg*, kSettingsPageCount> m_pages{};
};
