#pragma once

#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "platform/ui/Dialog.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class GlobalSettingsDlg;
class QTabWidget;

// One page of the program settings dialog: a child dialog holding one property grid whose
// rows are bound to the settings object. A page builds its rows when its window is made and
// writes them back only in ApplySettings, which the dialog runs at OK.
class ISettingsDlg : public platform::ui::Dialog {
public:
    ISettingsDlg();
    ~ISettingsDlg() override;

    // The page's tab became the active tab.
    virtual void OnPageActivated() {}
    // Copies the rows into the settings object.
    virtual bool ApplySettings() { return false; }
    virtual bool BuildProperties() { return false; }
    virtual GlobalSettingsDlg* GetSettingsDlg() const { return m_pSettingsDlg; }
    // False and nothing added without a grid.
    virtual bool AddSeparator(const QString& title);

    // A row found by its label (the first one), null when missing or of another class.
    template <class T> T* FindRow(const QString& label) const {
        return m_pGrid ? dynamic_cast<T*>(m_pGrid->FindItemByName(label)) : nullptr;
    }

    // Row builders of the shared row kinds; each appends its row and gives it, null without
    // a grid.
    CComboTextDataProperty* AddChoiceRow(const QString& label, std::vector<TextDataOption> options,
                                         int32_t value, ICallBack* callback = nullptr);
    // "Yes" 1 and "No" 0.
    CComboTextDataProperty* AddYesNoRow(const QString& label, int32_t value, ICallBack* callback = nullptr);
    CEditIntProperty* AddIntRow(const QString& label, int32_t value, int32_t minimum, int32_t maximum,
                                ICallBack* callback = nullptr);
    // Appends an item made by the page; deletes it and gives null without a grid.
    template <class T> T* AddRow(T* item) {
        if (!m_pGrid || !m_pGrid->AddItem(item)) {
            delete item;
            return nullptr;
        }
        return item;
    }

    // Read-back of the shared row kinds: false leaves the setting as it was. A choice whose
    // value is none of its options reads 0, a yes/no row 1 or 0.
    bool ReadChoice(const QString& label, int32_t& setting) const;
    bool ReadYesNo(const QString& label, int32_t& setting) const;
    bool ReadInt(const QString& label, int32_t& setting) const;

    static std::vector<TextDataOption> YesNoOptions();

    // The page width at which every row's name is whole and the values keep the room the
    // page gave them; the page's own width when that is enough.
    int GetNeededWidth() const;
    // The page and its grid made that wide, the names' column as wide as its longest name.
    void FitToWidth(int width);

    IPropertyGridCtrl* m_pGrid = nullptr;
    // The page's rectangle in the tab widget's page area.
    QRect m_rcPage;
    QTabWidget* m_pTabCtrl = nullptr;
    int m_nMargin = 0;
    GlobalSettingsDlg* m_pSettingsDlg = nullptr;

protected:
    // Places the page, makes its grid, builds the rows and sets the page's background.
    bool OnInitDialog() override;
    // Escape inside the page (its grid sends it here) cancels the whole dialog; the page alone
    // would only hide, leaving its tab empty.
    void OnCancel() override;
    // The grid keeps to the page's height.
    void resizeEvent(QResizeEvent* event) override;
};

// The pages of the dialog in their fixed order.
enum class SettingsPageId {
    General,
    AllGraphs,
    StaticGraphs,
    DynamicGraphs,
    Units,
    Skin,
    Route,
    Online,
    Notify,
    Special,
};
constexpr int kSettingsPageCount = 10;

// One maker per page, each defined beside its page; null for a page this build does not have.
ISettingsDlg* NewSettingsGeneralPage();
ISettingsDlg* NewSettingsAllGraphsPage();
ISettingsDlg* NewSettingsStaticGraphsPage();
ISettingsDlg* NewSettingsDynamicGraphsPage();
ISettingsDlg* NewSettingsUnitsPage();
ISettingsDlg* NewSettingsSkinPage();
ISettingsDlg* NewSettingsRoutePage();
ISettingsDlg* NewSettingsOnlinePage();
ISettingsDlg* NewSettingsNotifyPage();
ISettingsDlg* NewSettingsSpecialPage();
