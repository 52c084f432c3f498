#pragma once

// The ISO settings, advisor and machine pages' tests: the plant file with the machines' ISO
// codes and advisor limits set as each case needs, the pages found on their tabs, their
// drop-downs chosen as a user would, and grid cells typed or chosen through their editors.
#include "TreeSensorsTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "dialogs/tree/TreeAdvisor.h"
#include "dialogs/tree/TreeISOSettingsDlg.h"
#include "dialogs/tree/TreeMachine.h"
#include "model/tree/TreeXml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

namespace isotest {

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

inline void PressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
}
inline void PressCancel(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDCANCEL), Qt::LeftButton);
}
inline QStringList TabTitles(CTreeDlg& dlg) {
    QStringList titles;
    QTabBar* bar = dlg.GetTabCtrl()->GetTabBar();
    for (int i = 0; i < bar->count(); ++i)
        titles << bar->tabText(i);
    return titles;
}
inline void ShowTab(CTreeDlg& dlg, const QString& title) {
    dlg.GetTabCtrl()->SelectPageByTitle(title);
    sensortest::Settle();
}

// The entry of the text picked as a user picks it; false without it.
inline bool Pick(QComboBox* list, const QString& text) {
    const int index = list ? list->findText(text) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    emit list->activated(index);
    sensortest::Settle();
    return true;
}
inline QStringList Entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The shown text of a grid value item of any kind.
inline QString Shown(CPropertyGridMultiColCtrl* grid, const QString& name) {
    IPropertyItem* item = grid->FindItemByName(name);
    if (auto* edit = dynamic_cast<CEditTextProperty*>(item))
        return edit->GetText();
    if (auto* data = dynamic_cast<CComboTextDataProperty*>(item))
        return data->GetValueText();
    if (auto* text = dynamic_cast<CComboTextProperty*>(item))
        return text->GetText();
    if (auto* number = dynamic_cast<CComboDblTextProperty*>(item))
        return number->GetValueText();
    return QStringLiteral("<missing>");
}
inline QStringList OptionTexts(CPropertyGridMultiColCtrl* grid, const QString& name) {
    QStringList texts;
    IPropertyItem* item = grid->FindItemByName(name);
    if (auto* data = dynamic_cast<CComboTextDataProperty*>(item))
        for (const auto& o : data->m_options)
            texts << o.text;
    if (auto* text = dynamic_cast<CComboTextProperty*>(item))
        for (const auto& o : text->m_options)
            texts << o.text;
    if (auto* number = dynamic_cast<CComboDblTextProperty*>(item))
        for (const auto& o : number->m_options)
            texts << o.text;
    return texts;
}
// Whether the row holding the item takes edits.
inline bool RowEnabled(CPropertyGridMultiColCtrl* grid, const QString& name) {
    return sensortest::FlagsOf(grid, name).row;
}

// Typed into a free-text cell and ended with Enter; false when no editor opened.
inline bool TypeText(CPropertyGridMultiColCtrl* grid, const QString& name, const QString& text) {
    int r = 0, c = 0;
    if (!sensortest::Locate(grid, name, r, c))
        return false;
    platform::ui::RECT rect;
    if (!GetSubItemRectFromHeader(grid, r, c, rect))
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    for (auto* edit : grid->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible() && !qobject_cast<QComboBox*>(edit->parentWidget())) {
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
            sensortest::Settle();
            return true;
        }
    return false;
}

class IsoPagesFixture : public TreeDlgFixture {
protected:
    void SetUp() override {
        TreeDlgFixture::SetUp();
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Power = k220::UnitKilowatt;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
    }
    // The branch's parameters changed and stored.
    void Edit(const char* name, const std::function<void(CBranch*)>& edit) {
        CBranch* b = B(name);
        ASSERT_NE(b, nullptr);
        edit(b);
        ASSERT_TRUE(m_Db->StoreBranch(b));
    }
    void SetIso(const char* name, int32_t group, int32_t foundation) {
        Edit(name, [&](CBranch* b) {
            b->SetIsoGroup(group);
            b->SetIsoFoundation(foundation);
        });
    }
    int32_t Group(const char* name) {
        int32_t g = 0;
        B(name)->GetIsoGroup(g);
        return g;
    }
    int32_t Foundation(const char* name) {
        int32_t f = 0;
        B(name)->GetIsoFoundation(f);
        return f;
    }
    XmlTreeParams& Params(const char* name) { return *B(name)->GetParams(); }
};

} // namespace isotest
