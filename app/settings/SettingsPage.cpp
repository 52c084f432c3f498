#include "app/settings/SettingsPage.h"

#include "app/settings/GlobalSettingsDlg.h"

#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/Dc.h"

#include <QFontMetrics>
#include <QPalette>
#include <QResizeEvent>
#include <QTabWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

// The empty page every settings page is made from.
constexpr DialogTemplate kPageTemplate{"", WS_CHILD, 115, 80, "MS Shell Dlg", 8, {}};

// The width the grid's name column needs for its longest name, as the grid places a name:
// 12 pixels in, and a little room before the value.
int NameColumnTextWidth(const CPropertyGridCtrl& grid) {
    const QFontMetrics metrics(grid.viewport()->font());
    int widest = 0;
    for (const IPropertyItem* item : grid.Items())
        if (item && !dynamic_cast<const CSeparatorProperty*>(item))
            widest = std::max(widest, metrics.horizontalAdvance(item->GetName() + item->GetNameSuffix()));
    return widest > 0 ? 12 + widest + 6 : 0;
}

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

void ISettingsDlg::OnCancel() {
    if (m_pSettingsDlg)
        m_pSettingsDlg->reject();
}

void ISettingsDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    // The tab widget gives the page the room under its tab bar, whose height is known only
    // once the tabs are in: the grid's bottom follows the page's.
    if (m_pGrid)
        m_pGrid->resize(m_pGrid->width(), std::max(0, height() - m_pGrid->y()));
}

int ISettingsDlg::GetNeededWidth() const {
    auto* grid = dynamic_cast<CPropertyGridCtrl*>(m_pGrid);
    if (!grid)
        return m_rcPage.width();
    const int names = NameColumnTextWidth(*grid);
    const int shortBy = names - grid->GetColumnWidth(0);
    return shortBy > 0 ? m_rcPage.width() + shortBy : m_rcPage.width();
}

void ISettingsDlg::FitToWidth(int width) {
    auto* grid = dynamic_cast<CPropertyGridCtrl*>(m_pGrid);
    if (!grid)
        return;
    const int grown = std::max(0, width - m_rcPage.width());
    if (grown > 0) {
        m_rcPage.setWidth(width);
        setGeometry(m_rcPage);
        grid->resize(grid->width() + grown, grid->height());
    }
    // Both columns inside the frame beside a vertical scroll bar: no horizontal scroll bar
    // for a pixel or two.
    const int room = grid->width() - 2 * grid->frameWidth() - GetSystemMetrics(SM_CXVSCROLL);
    const int total = std::min(grid->GetColumnWidth(0) + grid->GetColumnWidth(1) + grown, room);
    const int names = std::max(grid->GetColumnWidth(0), NameColumnTextWidth(*grid));
    grid->SetColumnWidth(0, names);
    grid->SetColumnWidth(1, std::max(0, total - names));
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
