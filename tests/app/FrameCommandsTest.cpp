// The frame's own commands: the looks with their profile value and palette, tiling,
// cascading and the window list through the router and the ribbon, the filter drop-down, the
// route-name button and the playback speed.
#include "ModalDriver.h"
#include "app/MainFrame.h"
#include "app/controls/ChildFrame.h"
#include "core/texts/StrMenu.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/WindowListDlg.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace platform::ui;

namespace {

class InProcessApp : public App {};

struct Frame {
    CMainFrame frame;
    explicit Frame(bool show = true) {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 800);
        if (show) {
            frame.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        }
    }
    CMyChildFrame* Add(const QRect& rect) {
        auto* child = new CMyChildFrame;
        frame.AddChild(child);
        child->setWidget(new QWidget);
        child->show();
        child->setGeometry(rect);
        return child;
    }
};

// Turns the event loop until the condition holds, at most two seconds.
void WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000)
        QTest::qWait(10);
}

QToolButton* StyleButton(CMainFrame& frame) {
    for (QToolButton* button : frame.GetRibbonBar()->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("Style"))
            return button;
    return nullptr;
}

} // namespace

TEST(FrameCommandsTest, StyleBlueRecolorsTheRibbonAndIsStoredInTheProfile) {
    InProcessApp app;
    app.WriteProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 219);
    {
        Frame f;
        f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Tree"), 386, 387);
        f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Graph"), 380, 381);
        QApplication::processEvents();
        QToolButton* style = StyleButton(f.frame);
        ASSERT_NE(style, nullptr);
        QMenu* menu = style->menu();
        ASSERT_NE(menu, nullptr);
        QTimer::singleShot(50, menu, [menu] {
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Blue"))
                    action->trigger();
            menu->close();
        });
        QTest::mouseClick(style, Qt::LeftButton);
        WaitUntil([&] { return f.frame.GetAppLook().GetLook() == 215; });
        ASSERT_EQ(f.frame.GetAppLook().GetLook(), 215);
        EXPECT_EQ(app.GetProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 0), 215);

        // The tab row paints in the blue palette.
        const QColor blue = AppLook::PaletteOf(215).color(RibbonRoles::kTabRow);
        const QImage grab = f.frame.GetRibbonBar()->grab().toImage();
        // Just right of the last tab: the tab row's own background.
        QTabBar* tabBar = f.frame.GetRibbonBar()->GetTabBar();
        const QRect last = tabBar->tabRect(tabBar->count() - 1);
        const QPoint probe =
            tabBar->mapTo(f.frame.GetRibbonBar(), QPoint(last.right() + 3, last.center().y()));
        EXPECT_EQ(grab.pixelColor(probe * grab.devicePixelRatio()).rgb(), blue.rgb());

        // The radio mark sits on 215.
        RibbonElement* blueItem = f.frame.GetRibbonBar()->FindByID(215);
        ASSERT_NE(blueItem, nullptr);
        f.frame.GetRibbonBar()->UpdateElement(*blueItem);
        EXPECT_TRUE(blueItem->IsChecked());
        EXPECT_TRUE(blueItem->IsRadio());
        RibbonElement* defaultItem = f.frame.GetRibbonBar()->FindByID(219);
        f.frame.GetRibbonBar()->UpdateElement(*defaultItem);
        EXPECT_FALSE(defaultItem->IsChecked());

        // 210 has no palette of its own: the current 2007 one stays.
        EXPECT_TRUE(f.frame.GetRouter().Dispatch(210));
        EXPECT_EQ(f.frame.GetAppLook().GetLook(), 210);
        EXPECT_EQ(f.frame.GetAppLook().GetPaletteLook(), 215);
        EXPECT_EQ(f.frame.GetRibbonBar()->GetLookPalette().color(RibbonRoles::kTabRow).rgb(), blue.rgb());
        EXPECT_TRUE(f.frame.GetRouter().Dispatch(215));
    }
    Frame again(false);
    EXPECT_EQ(again.frame.GetAppLook().GetLook(), 215) << "a frame made again reads the look back";
}

TEST(FrameCommandsTest, TileAndCascadeThroughTheRouterWithMoreThanOneChild) {
    Frame f;
    CmdRouter& router = f.frame.GetRouter();
    CMyChildFrame* a = f.Add(QRect(10, 10, 200, 150));
    EXPECT_FALSE(router.IsCommandEnabled(CMainFrame::ID_WINDOW_TILE_VERT)) << "one child: disabled";
    EXPECT_FALSE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_VERT));
    EXPECT_EQ(a->geometry(), QRect(10, 10, 200, 150));

    CMyChildFrame* b = f.Add(QRect(30, 30, 200, 150));
    f.frame.MDIActivate(b);
    const QSize area = f.frame.GetMdiArea()->viewport()->size();
    ASSERT_TRUE(router.IsCommandEnabled(CMainFrame::ID_WINDOW_TILE_VERT));

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_VERT));
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(a->geometry().left(), area.width() / 2);

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_HORZ));
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(a->geometry().top(), area.height() / 2);

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_CASCADE));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GT(b->geometry().top(), 0) << "the top child last, offset by a title bar";
    EXPECT_EQ(b->geometry().left(), b->geometry().top());
}

TEST(FrameCommandsTest, WindowListActivatesTheChosenChild) {
    Frame f;
    CMyChildFrame* a = f.Add(QRect(10, 10, 200, 150));
    a->setWindowTitle(QStringLiteral("A"));
    CMyChildFrame* b = f.Add(QRect(30, 30, 200, 150));
    b->setWindowTitle(QStringLiteral("B"));
    f.frame.MDIActivate(b);
    QStringList listed;
    modaltest::WhenModal([&listed](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("list"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        list->setCurrentRow(1);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("activate")), Qt::LeftButton);
    });
    EXPECT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_WINDOW_MANAGER));
    EXPECT_EQ(listed, QStringList({QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(f.frame.MDIGetActive(), a);
}

TEST(FrameCommandsTest, FilterMenuHoldsWhatIsAsked) {
    Frame f(false);
    RibbonElement* filter = f.frame.GetRibbonPointers().filter;
    ASSERT_NE(filter, nullptr);
    f.frame.GetRibbonPointers().filter = nullptr;
    EXPECT_EQ(f.frame.RebuildFilterMenu(true, true), 0) << "no Filter button";
    f.frame.GetRibbonPointers().filter = filter;
    struct Case {
        bool keep, cancel;
        std::vector<uint32_t> ids;
    };
    for (const Case& c : {Case{true, true, {34130, 34142}}, Case{true, false, {34130}},
                          Case{false, true, {34142}}, Case{false, false, {}}}) {
        EXPECT_EQ(f.frame.RebuildFilterMenu(c.keep, c.cancel), 1);
        std::vector<uint32_t> ids;
        for (int i = 0; i < filter->GetSubItemCount(); ++i)
            ids.push_back(filter->GetSubItem(i)->GetID());
        EXPECT_EQ(ids, c.ids);
    }
    f.frame.RebuildFilterMenu(true, true);
    EXPECT_EQ(filter->GetSubItem(0)->GetKind(), RibbonElementKind::CheckBox);
    EXPECT_EQ(filter->GetSubItem(0)->GetText(), QStringLiteral("Keep Original Selection"));
    EXPECT_EQ(filter->GetSubItem(1)->GetText(), QStringLiteral("Turn Off Filter"));
    EXPECT_EQ(filter->GetSubItem(1)->GetImageIndex(false), 15);
}

TEST(FrameCommandsTest, AltNameButtonOffersTheOtherView) {
    Frame f(false);
    f.frame.SetAltNameButton(true); // no button yet: nothing
    RibbonCategory* route = f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Route"), 488, 489);
    RibbonElement* button = route->AddPanel(QStringLiteral("Route"))
                                ->Add(std::make_unique<RibbonElement>(RibbonElementKind::Button, 34556,
                                                                      g_strMenu.Route_ShowAltName, 11, 11));
    f.frame.GetRibbonPointers().altName = button;
    f.frame.SetAltNameButton(true);
    EXPECT_EQ(button->GetText(), QStringLiteral("Orig. Name"));
    EXPECT_EQ(button->GetImageIndex(false), 12);
    EXPECT_EQ(button->GetImageIndex(true), 12);
    f.frame.SetAltNameButton(false);
    EXPECT_EQ(button->GetText(), QStringLiteral("Alt. Name"));
    EXPECT_EQ(button->GetImageIndex(false), 11);
    EXPECT_EQ(button->GetImageIndex(true), 11);
}

TEST(FrameCommandsTest, PlaybackSpeedFollowsTheSelection) {
    Frame f(false);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 1.0) << "no box";
    RibbonCategory* graph = f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Graph"), 380, 381);
    RibbonElement* combo = graph->AddPanel(QStringLiteral("Sound"))
                               ->Add(std::make_unique<RibbonElement>(RibbonElementKind::ComboBox, 34150,
                                                                     QStringLiteral("Speed")));
    for (double factor : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0})
        combo->AddItem(QString::number(factor) + QStringLiteral("X"), factor);
    f.frame.GetRibbonPointers().speedCombo = combo;
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 1.0) << "nothing selected";
    combo->SelectItem(1);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 0.25);
    combo->SelectItem(6);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 10.0);
}
