#pragma once

// What the main window's pixels must show: every large button of the Tree tab's first panel
// with a drawn image, and the active tab drawn apart from the others.
#include "app/MainFrame.h"
#include "platform/ui/RibbonBar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTabBar>

inline void ExpectTreePanelImagesAndActiveTab(CMainFrame& frame, const QImage& shot) {
    ASSERT_FALSE(shot.isNull());
    const qreal ratio = shot.devicePixelRatio();
    // A large button's icon area holds a good number of pixels that differ from the
    // button's background.
    platform::ui::RibbonPanel* panel = frame.GetRibbonPointers().treePanel;
    ASSERT_NE(panel, nullptr);
    int large = 0;
    for (int i = 0; i < panel->GetCount(); ++i) {
        platform::ui::RibbonElement* element = panel->GetElement(i);
        if (element->GetImageIndex(true) < 0 || !element->GetWidget())
            continue;
        ++large;
        QWidget* widget = element->GetWidget();
        const QRect rect(widget->mapTo(&frame, QPoint(0, 0)), widget->size());
        const QRect icon(rect.center().x() - 16, rect.top() + 2, 32, 32);
        const QRgb background = shot.pixel(int((rect.left() + 1) * ratio), int((rect.top() + 1) * ratio));
        int drawn = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                drawn += shot.pixel(int(x * ratio), int(y * ratio)) != background ? 1 : 0;
        EXPECT_GT(drawn, 20) << element->GetText().toStdString();
    }
    EXPECT_GT(large, 0);

    QTabBar* tabs = frame.GetRibbonBar()->GetTabBar();
    ASSERT_GT(tabs->count(), 1);
    const int active = tabs->currentIndex();
    const int other = active == 0 ? 1 : 0;
    auto sample = [&](int index) {
        const QRect r = tabs->tabRect(index);
        const QPoint p = tabs->mapTo(&frame, QPoint(r.left() + 3, r.bottom() - 3));
        return shot.pixel(int(p.x() * ratio), int(p.y() * ratio));
    };
    EXPECT_NE(sample(active), sample(other));
}
