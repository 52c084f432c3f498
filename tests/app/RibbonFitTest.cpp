// The main frame's ribbon as a frame of the default and of a maximised width lays it out: a
// panel collapses only when the row lacks its room, and a collapsed panel's pop-up stays on
// its screen with its texts whole.
#include "app/ribbon/MyRibbonBar.h"
#include "app/ribbon/RibbonTabs.h"
#include "core/ProgramFolders.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
    // labels on one line, and fits with its large buttons' labels on two.
    const Case cases[] = {{m_ctx.graph, "Sound"}, {m_ctx.tree, "Items"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel.toStdString());
        Activate(c.category);
        QToolButton* button = nullptr;
        for (QToolButton* b : CollapsedButtons())
            if (b->text() == c.panel)
                button = b;
        ASSERT_NE(button, nullptr);
        QWidget* popup = nullptr;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                popup = QApplication::activePopupWidget();
                return popup && popup->isVisible();
            },
            2000));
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
        QDir().mkpath(kArtefactDir);
        popup->grab().save(kArtefactDir + QStringLiteral("/ribbon-popup-%1.png").arg(c.panel.toLower()));
        popup->close();
        QApplication::processEvents();
    }
}

} // namespace
