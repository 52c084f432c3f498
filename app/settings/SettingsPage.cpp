#include "app/settings/SettingsPage.h"

#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/Dc.h"

#include <QPalette>
#include <QTabWidget>

using namespace platform::ui;

namespace {

// The empty page every settings page is made from.
constexpr DialogTemplate kPageTemplate{"", WS_CHILD, 115, 80, "MS Shell Dlg", 8, {}};

} // namespace

ISettingsDlg::ISettingsDlg() : Dialog(&kPageTemplate, nullptr) {}

ISettingsDlg::~ISettingsDlg() {
    delete m_pGrid;
    m_pGrid = nullptr;
}

bool ISettingsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_pTabCtrl && parentWidget() != m_pTabCtrl)
        setParent(m_pTabCtrl);
    setGeometry(m_rcPage);
    show();
    if (!m_pGrid) {
        const RECT rect{m_nMargin, m_nMargin, m_rcPage.width(), m_rcPage.height()};
        m_pGrid = new CPropertyGridCtrl(rect, this, 0, 0.5, 0.5);
    }
    BuildProperties();
    // The palette alone: the page repaints when it is shown.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromRef(g_GraphStyleSet.clrBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    return false;
}

bool ISettingsDlg::AddSeparator(const QString& title) {
    return AddRow(new CSeparatorProperty(m_pGrid, title)) != nullptr;
}

std::vector<TextDataOption> ISettingsDlg::YesNoOptions() {
    return {{g_strCommon.Yes, 1}, {g_strCommon.No, 0}};
}

CComboTextDataProperty* ISettingsDlg::AddChoiceRow(const QString& label, std::vector<TextDataOption> options,
                                                   int32_t value, ICallBack* callback) {
    if (!m_pGrid)
        return nullptr;
    return AddRow(new CComboTextDataProperty(m_pGrid, label, std::move(options), value, callback));
}

CComboTextDataProperty* ISettingsDlg::AddYesNoRow(const QString& label, int32_t value, ICallBack* callback) {
    return AddChoiceRow(label, YesNoOptions(), value, callback);
}

CEditIntProperty* ISettingsDlg::AddIntRow(const QString& label, int32_t value, int32_t minimum,
                                          int32_t maximum, ICallBack* callback) {
    if (!m_pGrid)
        return nullptr;
    return AddRow(new CEditIntProperty(m_pGrid, label, value, minimum, maximum, callback));
}

bool ISettingsDlg::ReadChoice(const QString& label, int32_t& setting) const {
    const auto* row = FindRow<CComboTextDataProperty>(label);
    if (!row)
        return false;
    setting = row->GetValue();
    return true;
}

bool ISettingsDlg::ReadYesNo(const QString& label, int32_t& setting) const {
    int32_t value = 0;
    if (!ReadChoice(label, value))
        return false;
    setting = value == 1 ? 1 : 0;
    return true;
}

bool ISettingsDlg::ReadInt(const QString& label, int32_t& setting) const {
    const auto* row = FindRow<CEditIntProperty>(label);
    if (!row)
        return false;
    setting = row->m_value;
    return true;
}
