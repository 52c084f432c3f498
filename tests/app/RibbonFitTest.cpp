// The main frame's ribbon as a frame of the default and of a maximised width lays it out: a
// panel collapses only when the row lacks its room, and a collapsed panel's pop-up stays on
// its screen with its texts whole.
#include "OffscreenScreen.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/ribbon/RibbonTabs.h"
#include "core/ProgramFolders.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using platform::ui::RibbonCategory;

namespace {

const QString kArtefactDir = QStringLiteral(ORVEX_ARTEFACT_DIR);

class RibbonFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
        m_bar = new CMyMFCRibbonBar;
        BuildRibbonTabs(*m_bar, m_ctx);
        m_frame.setMenuWidget(m_bar);
        m_frame.setCentralWidget(new QWidget);
    }
    void TearDown() override { QFile::remove(GetCfgIniPath()); }

    void ShowAt(int width) {
        m_frame.resize(width, 700);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        (void)QTest::qWaitFor([&] { return m_bar->width() == width; }, 2000);
        ASSERT_EQ(m_bar->width(), width);
    }
    void Activate(RibbonCategory* category) {
        m_bar->SetActiveCategory(category);
        QApplication::processEvents();
    }

    // The shown collapsed-panel buttons of the active page.
    QList<QToolButton*> CollapsedButtons() const {
        QList<QToolButton*> shown;
        if (QWidget* page = m_bar->GetPageWidget(m_bar->GetActiveCategory()))
            for (QToolButton* b : page->findChildren<QToolButton*>("collapsedPanel"))
                if (!b->isHidden())
                    shown << b;
        return shown;
    }
    QToolButton* CollapsedButton(const QString& panel) const {
        for (QToolButton* b : CollapsedButtons())
            if (b->text() == panel)
                return b;
        return nullptr;
    }
    // The pop-up a click on the collapsed panel's button opens; null when none shows.
    static QWidget* OpenPopup(QToolButton* button) {
        QWidget* popup = nullptr;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        const bool shown = QTest::qWaitFor(
            [&] {
                popup = QApplication::activePopupWidget();
                return popup && popup->isVisible();
            },
            2000);
        return shown ? popup : nullptr;
    }
    QStringList CollapsedNames() const {
        QStringList names;
        for (QToolButton* b : CollapsedButtons())
            names << b->text();
        return names;
    }

    // The page's row is laid out whole, and no collapsed panel would fit expanded.
    void ExpectRowFitsAndCollapsesNoMore() {
        QWidget* page = m_bar->GetPageWidget(m_bar->GetActiveCategory());
        ASSERT_NE(page, nullptr);
        const QMargins margins = page->layout()->contentsMargins();
        const int spacing = page->layout()->spacing();
        int row = margins.left() + margins.right();
        std::vector<std::pair<int, int>> collapsed; // shown width, expanded width
        QList<QWidget*> panels = page->findChildren<QWidget*>("ribbonPanel", Qt::FindDirectChildrenOnly);
        QList<QToolButton*> buttons =
            page->findChildren<QToolButton*>("collapsedPanel", Qt::FindDirectChildrenOnly);
        ASSERT_EQ(panels.size(), buttons.size());
        for (qsizetype i = 0; i < panels.size(); ++i) {
            QWidget* shown = buttons[i]->isHidden() ? static_cast<QWidget*>(panels[i]) : buttons[i];
            row += shown->sizeHint().width() + spacing;
            EXPECT_GE(shown->width(), shown->sizeHint().width()) << shown->objectName().toStdString();
            if (!buttons[i]->isHidden())
                collapsed.push_back({shown->sizeHint().width(), panels[i]->sizeHint().width()});
        }
        EXPECT_LE(row, m_bar->width());
        for (const auto& [shown, expanded] : collapsed)
            EXPECT_GT(row - shown + expanded, m_bar->width());
    }

    void SaveShot(const QString& name) {
        QDir().mkpath(kArtefactDir);
        m_frame.grab(QRect(QPoint(0, 0), QSize(m_frame.width(), m_bar->height())))
            .save(kArtefactDir + u'/' + name);
    }

    QMainWindow m_frame;
    CMyMFCRibbonBar* m_bar = nullptr;
    RibbonBuildContext m_ctx;
};

TEST_F(RibbonFitTest, PanelsCollapseOnlyWhereTheRowLacksRoom) {
    struct Case {
        int width;
        QStringList tree;  // the Tree tab's collapsed panels
        QStringList graph; // the Graph tab's
    };
    const Case cases[] = {
        // The wide panels alone: the small ones right of them stay whole.
        {1600, {"Items"}, {"Setting"}},
        {1024, {"Items"}, {"Setting", "Sound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ShowAt(c.width);
        Activate(m_ctx.tree);
        EXPECT_EQ(CollapsedNames(), c.tree);
        ExpectRowFitsAndCollapsesNoMore();
        SaveShot(QStringLiteral("ribbon-tree-%1.png").arg(c.width));
        Activate(m_ctx.graph);
        EXPECT_EQ(CollapsedNames(), c.graph);
        ExpectRowFitsAndCollapsesNoMore();
        SaveShot(QStringLiteral("ribbon-graph-%1.png").arg(c.width));
    }
}

TEST_F(RibbonFitTest, CollapsedPanelPopupStaysOnItsScreenWithItsTextsWhole) {
    ShowAt(1024);
    struct Case {
        RibbonCategory* category;
        QString panel;
    };
    // "Sound" sits right of the screen's middle; "Items" is wider than the test screen with its
    // labels on one line, and even with its large buttons' labels on two: it fits wrapped.
    const Case cases[] = {{m_ctx.graph, "Sound"}, {m_ctx.tree, "Items"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel.toStdString());
        Activate(c.category);
        QToolButton* button = CollapsedButton(c.panel);
        ASSERT_NE(button, nullptr);
        QWidget* popup = OpenPopup(button);
        ASSERT_NE(popup, nullptr);
        const QRect area = button->screen()->availableGeometry();
        if (popup->sizeHint().width() < area.width())
            EXPECT_TRUE(area.contains(popup->frameGeometry()))
                << popup->frameGeometry().x() << "+" << popup->frameGeometry().width();
        else // wider than the test's screen: cut to it
            EXPECT_EQ(popup->width(), area.width());
        // Where the screen holds it, every element is as wide as its text needs.
        if (popup->sizeHint().width() <= area.width()) {
            EXPECT_GE(popup->width(), popup->sizeHint().width());
            int elements = 0;
            for (QWidget* w : popup->findChildren<QWidget*>())
                if (w->inherits("QAbstractButton")) {
                    ++elements;
                    EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
                }
            EXPECT_GT(elements, 1);
        }
        // No label elided: each line of a large button's label is within its button.
        int twoLines = 0;
        for (QToolButton* b : popup->findChildren<QToolButton*>()) {
            if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
                continue;
            const QStringList lines = b->text().split(QLatin1Char('\n'));
            twoLines += lines.size() == 2;
            for (const QString& line : lines)
                EXPECT_LE(b->fontMetrics().horizontalAdvance(line), b->width()) << line.toStdString();
        }
        EXPECT_EQ(twoLines > 0, c.panel == QStringLiteral("Items"));
        // Wrapped: some element stands below the first row's large buttons.
        int lowest = 0;
        for (QWidget* w : popup->findChildren<QWidget*>())
            if (w->inherits("QAbstractButton"))
                lowest = std::max(lowest, w->mapTo(popup, QPoint(0, 0)).y());
        const int rowHeight =
            platform::ui::RibbonBar::kSmallRowHeight * platform::ui::RibbonBar::kRowsPerColumn;
        EXPECT_EQ(lowest >= rowHeight, c.panel == QStringLiteral("Items")) << lowest;
        QDir().mkpath(kArtefactDir);
        popup->grab().save(kArtefactDir + QStringLiteral("/ribbon-popup-%1.png").arg(c.panel.toLower()));
        popup->close();
        QApplication::processEvents();
    }
}

// On a 1024 x 768 screen the Graph tab's Setting panel, collapsed, opens a pop-up that is too
// wide with one-line labels: measured again once they are on two lines, it lies inside the
// screen, and so does every element of it, inside the pop-up and as wide as its text needs.
// Run as a child on such a screen.
TEST_F(RibbonFitTest, TheSettingPopupFitsA1024By768Screen) {
    if (!qEnvironmentVariableIsSet("ORVEX_TEST_RIBBON_SCREEN_CHILD")) {
        apptest::RunTestOnScreen(QStringLiteral("RibbonFitTest.TheSettingPopupFitsA1024By768Screen"),
                                 {1024, 768}, "ORVEX_TEST_RIBBON_SCREEN_CHILD");
        return;
    }
    ShowAt(1024);
    Activate(m_ctx.graph);
    QToolButton* button = CollapsedButton(QStringLiteral("Setting"));
    ASSERT_NE(button, nullptr);
    const QRect area = button->screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1024, 768));
    QWidget* popup = OpenPopup(button);
    ASSERT_NE(popup, nullptr);
    QApplication::processEvents();
    QDir().mkpath(kArtefactDir);
    popup->grab().save(kArtefactDir + QStringLiteral("/ribbon-popup-setting-1024x768.png"));
    EXPECT_TRUE(area.contains(popup->frameGeometry()))
        << popup->frameGeometry().x() << "+" << popup->frameGeometry().width();
    EXPECT_GE(popup->width(), popup->sizeHint().width());
    const QRect shown = popup->geometry();
    QStringList texts;
    for (QWidget* w : popup->findChildren<QWidget*>()) {
        if (!w->inherits("QAbstractButton") && !w->inherits("QComboBox"))
            continue;
        const QString text =
            w->inherits("QAbstractButton") ? static_cast<QAbstractButton*>(w)->text() : QString();
        texts << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->isVisible()) << text.toStdString();
        EXPECT_TRUE(area.contains(at)) << text.toStdString() << " at " << at.x() << "+" << at.width();
        EXPECT_TRUE(shown.contains(at)) << text.toStdString() << " at " << at.x() << "+" << at.width();
        EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
    }
    // The last items of the panel are among them.
    EXPECT_TRUE(texts.contains(QStringLiteral("Data Selection"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("View Reference"))) << texts.join(u'|').toStdString();
    popup->close();
    QApplication::processEvents();
}

} // namespace
