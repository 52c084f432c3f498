#pragma once

// A user's click on a tab of the main frame's ribbon.
#include "app/MainFrame.h"
#include "platform/ui/RibbonBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

namespace ribbontest {

// Clicks the tab of the category; the category is the active one afterwards.
inline void ClickRibbonTab(CMainFrame& frame, platform::ui::RibbonCategory* category) {
    ASSERT_NE(category, nullptr);
    QTabBar* tabs = frame.GetRibbonBar()->GetTabBar();
    int index = -1;
    for (int i = 0; i < tabs->count() && index < 0; ++i)
        if (tabs->tabText(i) == category->GetName())
            index = i;
    ASSERT_GE(index, 0) << category->GetName().toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QApplication::processEvents();
    EXPECT_EQ(frame.GetRibbonBar()->GetActiveCategory(), category);
}

} // namespace ribbontest
