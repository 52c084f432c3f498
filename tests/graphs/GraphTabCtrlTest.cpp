// The graph pane's tab control over a recording host and a real database: page names and
// their dialogs, closing and activation, the fixed pages, the colour dots, the tab menu and
// the mouse on the bar, and the reopening of stored pages.
#include "GraphPaneTestSupport.h"

#include "controls/SimpleMenu.h"
#include "database/DbXmlBlobs.h"
#include "graphs/tabs/PageFactories.h"
#include "graphs/tabs/Tab.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace graphpane_test;
using modaltest::ModalSteps;

namespace {

constexpr int IDC_EDIT = 1023;

// A page of another subsystem: made by its creator, it counts its reloads.
class TestOtherPage : public CTab {
public:
    TestOtherPage(const QString& title, CGraphPane* pane, bool html) : CTab(title), html(html) {
        this->pane = pane;
        Create(pane->GetTabCtrl(), platform::ui::RECT{0, 0, 100, 100},
               platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0);
    }
    bool IsHtmlPage() override { return html; }
    void ReloadNotes() override { ++reloads; }
    bool html;
    int reloads = 0;
};

// Types the text into the name dialog and presses OK (or Cancel); the field's text before.
std::function<void(QWidget*)> Answer(QString* seen, const QString& text, bool ok = true) {
    return [=](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QString::number(IDC_EDIT));
        ASSERT_NE(edit, nullptr);
        if (seen)
            *seen = edit->text();
        if (!text.isNull())
            edit->setText(text);
        QTest::mouseClick(
            modal->findChild<QPushButton*>(QString::number(ok ? platform::ui::IDOK : platform::ui::IDCANCEL)),
            Qt::LeftButton);
    };
}

// Records the message box and presses the button of the role.
std::function<void(QWidget*)> GraphTabCtrlBox(modaltest::BoxSeen* seen,
                                              QMessageBox::StandardButton role = QMessageBox::Ok) {
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen->shown = true;
        seen->text = box->text();
        seen->caption = box->windowTitle();
        box->button(role)->click();
    };
}

class GraphTabCtrlTest : public PaneTest {
protected:
    void TearDown() override {
        SetNotesPageFactory({});
        SetHtmlPageFactory({});
        PaneTest::TearDown();
    }
    void RegisterOtherPages() {
        SetNotesPageFactory(
            [](CGraphPane* p) { return new TestOtherPage(QStringLiteral("Notes"), p, false); });
        SetHtmlPageFactory(
            [](const QString& title, CGraphPane* p) { return new TestOtherPage(title, p, true); });
    }
    void Click(int index, Qt::MouseButton button = Qt::LeftButton) {
        QTabBar* bar = Ctrl()->GetTabBar();
        QTest::mouseClick(bar, button, {}, bar->tabRect(index).center());
    }
    // A right click whose menu is closed without a choice; whether a menu showed.
    bool RightClickWithoutChoice(int index) {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                popup->close();
            }
        });
        poll.start(5);
        Click(index, Qt::RightButton);
        return shown;
    }
    // The menu's texts for the tab; empty when it has none.
    QStringList MenuOf(int index) {
        CSubMenu menu(Ctrl());
        QStringList texts;
        if (Ctrl()->FillTabMenu(menu, index))
            for (QAction* action : menu.GetMenu()->actions())
                texts << action->text();
        return texts;
    }
};

} // namespace

TEST_F(GraphTabCtrlTest, DefaultNamesTakeTheSmallestFreeNumber) {
    CGraphTabCtrl* ctrl = MakePane();
    EXPECT_EQ(ctrl->GetDefaultPageName(1), "Plot_1");
    CTab* first = ctrl->CreateNewPage(false, 1);
    ctrl->CreateNewPage(false, 1);
    EXPECT_EQ(ctrl->GetDefaultPageName(1), "Plot_3");
    ctrl->ClosePage(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(ctrl->GetDefaultPageName(1), "Plot_1");
    EXPECT_EQ(ctrl->GetDefaultPageName(2), "Report_1");
    EXPECT_EQ(Titles(), (std::vector<QString>{"Plot_2", "+"}));
}

TEST_F(GraphTabCtrlTest, PlusAsksForTheNameAndCancelCreatesNothing) {
    CGraphTabCtrl* ctrl = MakePane();
    QString field;
    {
        ModalSteps steps({Answer(&field, {}, false)});
        Click(ctrl->GetPlusTabIndex());
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(field, "Plot_1");
    EXPECT_EQ(Titles(), (std::vector<QString>{"+"}));
    EXPECT_EQ(ctrl->GetActiveTab(), ctrl->GetPlusTab()); // the only tab

    // OK makes the page before "+" and shows it; "+" never becomes current.
    {
        ModalSteps steps({Answer(nullptr, "Pumps")});
        Click(ctrl->GetPlusTabIndex());
    }
    EXPECT_EQ(Titles(), (std::vector<QString>{"Pumps", "+"}));
    EXPECT_EQ(ctrl->GetActivePageIndex(), 0);
    EXPECT_EQ(ctrl->GetTabBar()->currentIndex(), 0);
    EXPECT_TRUE(ctrl->GetActiveTab()->isVisible());
    EXPECT_FALSE(ctrl->GetPlusTab()->isVisible());
}

TEST_F(GraphTabCtrlTest, TakenNamesAreRefusedAndAskedAgain) {
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->CreateNewPage(false, 1); // Plot_1
    QString second;
    modaltest::BoxSeen box;
    {
        ModalSteps steps({Answer(nullptr, "Plot_1"), GraphTabCtrlBox(&box), Answer(&second, {}, false)});
        EXPECT_EQ(ctrl->CreateNewPage(true, 1), nullptr);
        EXPECT_EQ(steps.done, 3u);
    }
    EXPECT_EQ(box.text, "Page with this name exists!");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(second, "Plot_2");
    EXPECT_EQ(Titles(), (std::vector<QString>{"Plot_1", "+"}));

    // Renaming: the field holds the title, again after a taken name; blank is asked again.
    CTab* other = ctrl->CreateNewPage(false, 1); // Plot_2, active
    QString first, afterTaken, afterBlank;
    modaltest::BoxSeen renameBox;
    {
        ModalSteps steps({Answer(&first, "Plot_1"), GraphTabCtrlBox(&renameBox), Answer(&afterTaken, " \t "),
                          Answer(&afterBlank, "Fans")});
        ctrl->RenameActivePage();
        EXPECT_EQ(steps.done, 4u);
    }
    EXPECT_EQ(first, "Plot_2");
    EXPECT_EQ(renameBox.text, "Page with this name exists!");
    EXPECT_EQ(afterTaken, "Plot_2");
    EXPECT_EQ(other->GetTitle(), "Fans");
    EXPECT_EQ(ctrl->GetTabBar()->tabText(1), "Fans");
}

TEST_F(GraphTabCtrlTest, ClosingTheActiveLastPageActivatesThePageBeforeIt) {
    CGraphTabCtrl* ctrl = MakePane();
    CTab* first = ctrl->CreateNewPage(false, 1);
    CTab* last = ctrl->CreateNewPage(false, 1);
    ASSERT_EQ(ctrl->GetActiveTab(), last);
    ctrl->ClosePage(last);
    EXPECT_EQ(ctrl->GetActiveTab(), first);
    EXPECT_TRUE(first->isVisible());

    // Closing an inactive page keeps the active one.
    CTab* second = ctrl->CreateNewPage(false, 1);
    ctrl->ActivatePage(first);
    ctrl->ClosePage(second);
    EXPECT_EQ(ctrl->GetActiveTab(), first);

    // The last user page closed leaves "+" only, and it is shown rather than nothing.
    ctrl->ClosePage(first);
    EXPECT_EQ(ctrl->GetActiveTab(), ctrl->GetPlusTab());
}

TEST_F(GraphTabCtrlTest, TemplatePageLabelCarriesItsMark) {
    CGraphTabCtrl* ctrl = MakePane();
    ProtocolTab stored;
    stored.Name = QStringLiteral("Bearings");
    stored.ProtocolType = 2;
    stored.TabType = 1;
    CTab* page = ctrl->CreatePageFromTemplate(stored.Name, 0, &stored);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsTemplatePage());
    EXPECT_EQ(ctrl->GetTabBar()->tabText(0), "Bearings (T)");
    ctrl->SetPageTitle(page, QStringLiteral("Shafts"));
    EXPECT_EQ(ctrl->GetTabBar()->tabText(0), "Shafts (*)");
    EXPECT_EQ(page->GetTitle(), "Shafts");

    // A stored page of kind 1 is a plain page with the description's format and paper pages.
    ProtocolTab report;
    report.ProtocolType = 1;
    report.TabType = 2;
    report.PagesNo = 3;
    CTab* plain = ctrl->CreatePageFromTemplate(QStringLiteral("Monthly"), 1, &report);
    EXPECT_FALSE(plain->IsTemplatePage());
    EXPECT_EQ(plain->GetPageFormat(), 2);
    EXPECT_EQ(plain->GetPageCount(), 3);
    EXPECT_EQ(ctrl->GetTabBar()->tabText(1), "Monthly");
}

TEST_F(GraphTabCtrlTest, CloseAllKeepsTheFixedPagesAndCloseAllReportsOnlyReports) {
    RegisterOtherPages();
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->ShowPreviewPage();
    ctrl->ShowCurrentPage();
    ctrl->ShowNotesPage();
    ctrl->CreateNewPage(false, 1);
    ctrl->CreateHtmlPage(QStringLiteral("Report A"));
    ctrl->CreateNewPage(false, 2);
    ctrl->CreateHtmlPage(QStringLiteral("Report B"));
    EXPECT_EQ(Titles(), (std::vector<QString>{"Current", "Preview", "Notes", "Plot_1", "Report A", "Report_1",
                                              "Report B", "+"}));
    EXPECT_EQ(ctrl->CountPagesTitled(QStringLiteral("Report")), 3);

    ctrl->SendMessage(platform::ui::WM_COMMAND, CGraphTabCtrl::ID_TAB_CLOSE_ALL_REPORTS);
    EXPECT_EQ(Titles(), (std::vector<QString>{"Current", "Preview", "Notes", "Plot_1", "Report_1", "+"}));
    EXPECT_EQ(ctrl->GetActiveTab(), ctrl->GetPreviewTab());

    ctrl->SendMessage(platform::ui::WM_COMMAND, CGraphTabCtrl::ID_TAB_CLOSE_ALL);
    EXPECT_EQ(Titles(), (std::vector<QString>{"Current", "Preview", "Notes", "+"}));
    EXPECT_EQ(ctrl->GetActiveTab(), ctrl->GetPreviewTab());
}

TEST_F(GraphTabCtrlTest, DotShowsTheHighestSeverityColourOfThePage) {
    CGraphTabCtrl* ctrl = MakePane();
    const PaneDatabase& data = PaneDatabase::Get();
    CTab* alarmed = ctrl->CreateNewPage(false, 1);
    AddTestWindow(alarmed, QRect(0, 0, 200, 150), data.warningId);
    AddTestWindow(alarmed, QRect(200, 0, 200, 150), data.alarmId);
    CTab* unknown = ctrl->CreateNewPage(false, 1);
    AddTestWindow(unknown, QRect(0, 0, 200, 150), data.alarmId + 100); // a level the file lacks
    CTab* report = ctrl->CreateNewPage(false, 2);
    AddTestWindow(report, QRect(0, 0, 200, 150), data.alarmId);
    ctrl->UpdateAllTabPages();

    QTabBar* bar = ctrl->GetTabBar();
    const QSize size = bar->iconSize();
    auto centre = [&](CTab* page) {
        const QIcon icon = bar->tabIcon(ctrl->GetPageIndex(page));
        return icon.isNull() ? QColor()
                             : icon.pixmap(size).toImage().pixelColor(size.width() / 2, size.height() / 2);
    };
    // The higher of the two levels the windows report gives the dot.
    const bool alarmHigher = data.alarmId > data.warningId;
    EXPECT_EQ(centre(alarmed), alarmHigher ? QColor(255, 0, 0) : QColor(255, 255, 0));
    EXPECT_EQ(alarmed->GetColorValue(), alarmHigher ? kAlarmColor : kWarningColor);
    EXPECT_FALSE(centre(unknown).isValid());
    EXPECT_EQ(unknown->GetColorValue(), CTab::kNoColor);
    EXPECT_FALSE(centre(report).isValid());
    EXPECT_TRUE(report->IsColorValid());

    // The dot follows the windows: all removed, it is gone.
    alarmed->RemoveAllWindows();
    EXPECT_FALSE(centre(alarmed).isValid());
}

TEST_F(GraphTabCtrlTest, ReopeningStoredPagesAsksOncePerClash) {
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->CreateNewPage(false, 1); // Plot_1
    ctrl->CreateNewPage(false, 1); // Plot_2
    Protocol stored;
    for (const char* name : {"Plot_1", "Plot_2", "Fans"}) {
        auto* tab = new ProtocolTab;
        tab->Name = QString::fromLatin1(name);
        tab->TabType = 1;
        stored.Tabs.Add(tab);
    }
    modaltest::BoxSeen first, second;
    {
        ModalSteps steps(
            {GraphTabCtrlBox(&first, QMessageBox::Yes), GraphTabCtrlBox(&second, QMessageBox::No)});
        pane->OpenStoredPages(&stored);
        EXPECT_EQ(steps.done, 2u);
    }
    EXPECT_EQ(first.text, "Page 'Plot_1' opened already.\nDo you want to close it?");
    EXPECT_EQ(first.caption, "Warning");
    EXPECT_EQ(second.text, "Page 'Plot_2' opened already.\nDo you want to close it?");
    // Plot_1 was closed and made again; No left two pages titled Plot_2.
    EXPECT_EQ(Titles(), (std::vector<QString>{"Plot_1", "Plot_2", "Fans", "Plot_2", "+"}));
    EXPECT_EQ(ctrl->GetActiveTab()->GetTitle(), "Fans");
    ASSERT_NE(ctrl->GetActiveTab()->GetPageTemplate(), nullptr);
    EXPECT_EQ(ctrl->GetActiveTab()->GetPageTemplate()->Name, "Fans");
}

// The database's list may drop a stored set while a page opened from it is open (a save that
// overwrites it, a delete): the page is described as it was opened, from what it kept.
TEST_F(GraphTabCtrlTest, PagesOutliveTheSetTheyWereOpenedFrom) {
    CGraphTabCtrl* ctrl = MakePane();
    auto stored = std::make_unique<Protocol>();
    auto* tab = new ProtocolTab;
    tab->Name = QStringLiteral("Fans");
    tab->TabType = CTab::kFormatA4;
    tab->PagesNo = 2;
    stored->Tabs.Add(tab);
    pane->OpenStoredPages(stored.get());
    CTab* page = ctrl->FindPageByTitle(QStringLiteral("Fans"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetPageTemplate(), nullptr);
    EXPECT_NE(page->GetPageTemplate(), tab) << "the page keeps a copy of its own";
    stored.reset();
    for (int round = 0; round < 2; ++round) {
        Protocol* described = nullptr;
        ctrl->BuildProtocol(described, 0, true);
        std::unique_ptr<Protocol> built(described);
        ASSERT_NE(built, nullptr);
        ASSERT_EQ(built->Tabs.GetCount(), 1);
        EXPECT_EQ(built->Tabs[0]->Name, "Fans");
        EXPECT_EQ(built->Tabs[0]->TabType, CTab::kFormatA4);
        EXPECT_EQ(built->Tabs[0]->PagesNo, 2);
    }
}

TEST_F(GraphTabCtrlTest, MenuEntriesByPageKindAndTheMiddleButton) {
    RegisterOtherPages();
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->ShowPreviewPage();
    ctrl->ShowCurrentPage();
    ctrl->ShowNotesPage();
    CTab* user = ctrl->CreateNewPage(false, 1);
    CTab* html = ctrl->CreateHtmlPage(QStringLiteral("Report A"));
    auto index = [&](CTab* page) { return ctrl->GetPageIndex(page); };

    const QStringList userMenu{"Rename", "Print", "Clear", "Properties", "Close All", "Close"};
    EXPECT_EQ(MenuOf(index(user)), userMenu);
    EXPECT_EQ(MenuOf(index(html)), (QStringList{"Print", "Clear", "Close All Reports", "Close"}));
    EXPECT_EQ(MenuOf(index(ctrl->GetPreviewTab())), (QStringList{"Print", "Clear"}));
    EXPECT_EQ(MenuOf(index(ctrl->GetNotesTab())), userMenu);
    EXPECT_TRUE(MenuOf(index(ctrl->GetCurrentTab())).isEmpty());
    EXPECT_TRUE(MenuOf(ctrl->GetPlusTabIndex()).isEmpty());
    EXPECT_TRUE(MenuOf(99).isEmpty());

    // "Close" leaves the notes page; the middle button closes it and a user page, not the preview.
    EXPECT_TRUE(RightClickWithoutChoice(index(ctrl->GetNotesTab())));
    EXPECT_EQ(ctrl->GetMenuTabIndex(), index(ctrl->GetNotesTab()));
    ctrl->SendMessage(platform::ui::WM_COMMAND, CGraphTabCtrl::ID_TAB_CLOSE);
    EXPECT_NE(ctrl->GetNotesTab(), nullptr);
    Click(index(ctrl->GetPreviewTab()), Qt::MiddleButton);
    EXPECT_NE(ctrl->GetPreviewTab(), nullptr);
    Click(index(ctrl->GetNotesTab()), Qt::MiddleButton);
    EXPECT_EQ(ctrl->GetNotesTab(), nullptr);
    Click(index(user), Qt::MiddleButton);
    EXPECT_EQ(Titles(), (std::vector<QString>{"Current", "Preview", "Report A", "+"}));
}

// The bar's closes ask the host first: a page it keeps stays, and Close All ends at it; the
// fixed pages are neither asked about nor closed.
TEST_F(GraphTabCtrlTest, TheBarAsksTheHostBeforeClosingAPage) {
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->ShowPreviewPage();
    CTab* first = ctrl->CreateNewPage(false, 1);
    CTab* second = ctrl->CreateNewPage(false, 1);
    ctrl->CreateNewPage(false, 1);
    host->keptPages = {second};
    const auto asked = [&] {
        std::vector<std::string> pages;
        for (const std::string& event : log->Events())
            if (event.rfind("KeepOrDropPage", 0) == 0)
                pages.push_back(event);
        log->Clear();
        return pages;
    };
    log->Clear();
    const auto chooseOnTab = [&](CTab* page, const QString& entry) {
        modaltest::MenuEntryChooser choice(entry);
        Click(ctrl->GetPageIndex(page), Qt::RightButton);
        EXPECT_TRUE(SpinUntil([&] { return choice.chosen; })) << entry.toStdString();
        QTest::qWait(20); // the posted command
    };
    chooseOnTab(first, QStringLiteral("Close All"));
    EXPECT_EQ(asked(), (std::vector<std::string>{"KeepOrDropPage Plot_3", "KeepOrDropPage Plot_2"}));
    EXPECT_EQ(Titles(), (std::vector<QString>{"Preview", "Plot_1", "Plot_2", "+"}));
    SaveArtefact(host->grab().toImage(), QStringLiteral("tab-bar-close-all-kept.png"));
    chooseOnTab(second, QStringLiteral("Close"));
    Click(ctrl->GetPageIndex(second), Qt::MiddleButton);
    EXPECT_EQ(asked(), (std::vector<std::string>{"KeepOrDropPage Plot_2", "KeepOrDropPage Plot_2"}));
    EXPECT_EQ(Titles(), (std::vector<QString>{"Preview", "Plot_1", "Plot_2", "+"}));
    host->keptPages.clear();
    Click(ctrl->GetPageIndex(first), Qt::MiddleButton);
    chooseOnTab(second, QStringLiteral("Close"));
    EXPECT_EQ(asked(), (std::vector<std::string>{"KeepOrDropPage Plot_1", "KeepOrDropPage Plot_2"}));
    EXPECT_EQ(Titles(), (std::vector<QString>{"Preview", "+"}));
}

TEST_F(GraphTabCtrlTest, PropertiesFromTheTabMenuShowThePageFormat) {
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->CreateNewPage(false, 2);
    modaltest::BoxSeen box;
    // The menu pops up at the right click; its "Properties" is chosen, and the box answered.
    modaltest::MenuEntryChooser choice(QStringLiteral("Properties"));
    ModalSteps steps({GraphTabCtrlBox(&box)});
    Click(0, Qt::RightButton);
    EXPECT_TRUE(SpinUntil([&] { return choice.chosen; }));
    EXPECT_EQ(ctrl->GetMenuTabIndex(), 0);
    EXPECT_TRUE(SpinUntil([&] { return steps.done == 1; }));
    EXPECT_EQ(box.text, "Page Format - A4");
    EXPECT_EQ(box.caption, "Info");
}

TEST_F(GraphTabCtrlTest, NextAndPreviousStopAtTheEnds) {
    CGraphTabCtrl* ctrl = MakePane();
    CTab* first = ctrl->CreateNewPage(false, 1);
    CTab* second = ctrl->CreateNewPage(false, 1);
    ctrl->ActivatePage(first);
    ctrl->ActivateNextPage();
    EXPECT_EQ(ctrl->GetActiveTab(), second);
    ctrl->ActivateNextPage();
    EXPECT_EQ(ctrl->GetActiveTab(), second);
    ctrl->ActivatePreviousPage();
    ctrl->ActivatePreviousPage();
    EXPECT_EQ(ctrl->GetActiveTab(), first);

    // The focus goes to the page's first graph window unless one holds it.
    auto* a = AddTestWindow(second, QRect(0, 0, 200, 150));
    auto* b = AddTestWindow(second, QRect(200, 0, 200, 150));
    host->activateWindow();
    ctrl->ActivateNextPage();
    EXPECT_TRUE(SpinUntil([&] { return a->HasFocus(); }));
    b->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return b->HasFocus(); }));
    ctrl->FocusActiveGraph();
    EXPECT_TRUE(b->HasFocus());
}

TEST_F(GraphTabCtrlTest, ActivatingThePreviewRebuildsItForTheSelection) {
    CGraphTabCtrl* ctrl = MakePane();
    ctrl->CreateNewPage(false, 1);
    log->Clear();
    ctrl->ShowPreviewPage();
    EXPECT_EQ(ctrl->GetPageIndex(ctrl->GetPreviewTab()), 0);
    EXPECT_EQ(log->Events(),
              (std::vector<std::string>{"UpdateGraphsForSelection 1", "UpdateRecordListForActiveGraph"}));
    // Shown again while active: nothing is asked.
    log->Clear();
    ctrl->ActivatePageIndex(0);
    EXPECT_TRUE(log->Events().empty());
    EXPECT_TRUE(ctrl->GetPreviewTab()->IsAutoCreatedTab());
    EXPECT_FALSE(ctrl->GetPreviewTab()->IsUserPage());
}

TEST_F(GraphTabCtrlTest, CreationMakesTheNotesPageAndThePreviewByTheSettings) {
    RegisterOtherPages();
    g_UserGlobalSettings.NotesTab = 1;
    host->fastView = true;
    CGraphTabCtrl* ctrl = MakePane();
    EXPECT_EQ(Titles(), (std::vector<QString>{"Preview", "Notes", "+"}));
    EXPECT_EQ(static_cast<TestOtherPage*>(ctrl->GetNotesTab())->reloads, 1);
    EXPECT_EQ(ctrl->GetActiveTab(), ctrl->GetPreviewTab());
    EXPECT_TRUE(ctrl->GetPreviewTab()->isVisible());

    // Without the creators and the settings: the "+" page alone, and no notes page on demand.
    SetNotesPageFactory({});
    SetHtmlPageFactory({});
    g_UserGlobalSettings.NotesTab = 0;
    host->fastView = false;
    pane.reset();
    ctrl = MakePane();
    EXPECT_EQ(Titles(), (std::vector<QString>{"+"}));
    ctrl->ShowNotesPage();
    EXPECT_EQ(ctrl->GetNotesTab(), nullptr);
    EXPECT_EQ(ctrl->CreateHtmlPage(QStringLiteral("R")), nullptr);
    EXPECT_EQ(ctrl->CreateLayoutPage(QStringLiteral("Layout"), -1, true), nullptr); // no box: empty error
}

TEST_F(GraphTabCtrlTest, PanePictureShowsPagesDotsAndWindows) {
    CGraphTabCtrl* ctrl = MakePane();
    const PaneDatabase& data = PaneDatabase::Get();
    ctrl->ShowPreviewPage();
    CTab* plot = ctrl->CreateNewPage(false, 1);
    CTab* watched = ctrl->CreateNewPage(false, 1);
    ctrl->CreateNewPage(false, 2);
    AddTestWindow(watched, QRect(0, 0, 100, 100), data.warningId);
    const QRect area = plot->rect();
    auto* left = AddTestWindow(plot, QRect(0, 0, area.width() / 2, area.height()), data.alarmId);
    auto* right = AddTestWindow(plot, QRect(area.width() / 2, 0, area.width() / 2, area.height()));
    // A text, a time and an image box over the lower part of the right window.
    const int x0 = area.width() / 2 + 20;
    const int y0 = area.height() / 2;
    ProtocolItem text{};
    text.text = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 "
                               "Bearing \\b worn\\b0\\par}");
    ASSERT_TRUE(plot->AddTextBox(platform::ui::RECT{x0, y0, x0 + 160, y0 + 50}, &text));
    ASSERT_TRUE(plot->AddTimeBox(platform::ui::RECT{x0, y0 + 60, x0 + 160, y0 + 90}, nullptr));
    ProtocolItem picture{};
    picture.text = QStringLiteral("none");
    picture.Flags = 1;
    ASSERT_TRUE(plot->AddImageBox(platform::ui::RECT{x0 + 170, y0, x0 + 300, y0 + 90}, &picture));
    ASSERT_EQ(plot->GetWindows().size(), 5u);
    ctrl->ActivatePage(plot);
    plot->UpdateTabColor();
    watched->UpdateTabColor();
    ASSERT_TRUE(SpinUntil([&] { return left->isVisible() && right->isVisible(); }));
    QApplication::processEvents();
    const QImage image = host->grab().toImage();
    SaveArtefact(image, QStringLiteral("graph-pane.png"));

    // Each dot's colour (within the tab's shading) lies inside its tab, and no other tab has it.
    QTabBar* bar = ctrl->GetTabBar();
    auto holds = [&](int index, const QColor& colour) {
        const QRect tab = bar->tabRect(index).translated(bar->mapTo(host.get(), QPoint(0, 0)));
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left(); x <= tab.right(); ++x)
                if (const QColor c = image.pixelColor(x, y); std::abs(c.red() - colour.red()) < 8 &&
                                                             std::abs(c.green() - colour.green()) < 8 &&
                                                             std::abs(c.blue() - colour.blue()) < 8)
                    return true;
        return false;
    };
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    EXPECT_TRUE(holds(ctrl->GetPageIndex(plot), red));
    EXPECT_TRUE(holds(ctrl->GetPageIndex(watched), yellow));
    for (int i : {0, 3, 4}) {
        EXPECT_FALSE(holds(i, red)) << i;
        EXPECT_FALSE(holds(i, yellow)) << i;
    }
    // The page covers the area above the bar and its two windows split it.
    EXPECT_EQ(plot->geometry(), ctrl->GetPageArea());
    EXPECT_EQ(left->geometry().right() + 1, right->geometry().left());
    EXPECT_LE(ctrl->GetPageArea().bottom(), bar->geometry().top());
}

TEST_F(GraphTabCtrlTest, PaneIsFoundFromItsHost) {
    EXPECT_EQ(FindGraphPane(host.get()), nullptr);
    MakePane();
    EXPECT_EQ(FindGraphPane(host.get()), pane.get());
    EXPECT_EQ(FindGraphPane(nullptr), nullptr);
    graphwnd_test::RecordingHost bare; // a host that is no window
    EXPECT_EQ(FindGraphPane(&bare), nullptr);
    EXPECT_EQ(Ctrl()->GetPlusTab()->GetOwnerWindow(), static_cast<IGraphHost*>(host.get()));
}

TEST_F(GraphTabCtrlTest, PreparingTabsEmptiesAndClosesScratchPages) {
    CGraphTabCtrl* ctrl = MakePane();
    CTab* kept = ctrl->CreateNewPage(false, 1);
    AddTestWindow(kept, QRect(0, 0, 100, 100));
    CTab* scratch = ctrl->CreateScratchPage(QStringLiteral("Selection"), 0);
    EXPECT_TRUE(scratch->IsSummaryTab());
    auto* window = AddTestWindow(scratch, QRect(0, 0, 100, 100));
    QPointer<QWidget> watched(window);
    ctrl->ClearSummaryTabs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(scratch->GetWindows().empty());
    EXPECT_EQ(kept->GetWindows().size(), 1u);
    EXPECT_FALSE(Db()->IsInTransaction()); // the page's own transaction ended

    ctrl->ActivatePage(kept);
    ctrl->SelectFirstSummaryTab();
    EXPECT_EQ(ctrl->GetActiveTab(), scratch);
    ctrl->RemoveEmptySummaryTabs();
    EXPECT_EQ(Titles(), (std::vector<QString>{"Plot_1", "+"}));
}

namespace {

// A window of a class derived once more, as the program's windows are: its destructor notes
// whether the worker still ran when it started.
class DerivedTestWindow : public SeverityGraphWnd {
public:
    using SeverityGraphWnd::SeverityGraphWnd;
    ~DerivedTestWindow() override { *workerRanAtDestruction = workerThread.joinable(); }
    std::shared_ptr<bool> workerRanAtDestruction = std::make_shared<bool>(true);
};

} // namespace

// A pane deleted as a widget deletes its pages without DestroyWindow; each page ends its windows'
// workers before the windows' derived destructors run, also while a worker is inside a draw.
TEST_F(GraphTabCtrlTest, ADeletedPaneEndsTheWindowsWorkersBeforeTheirDestructors) {
    CGraphTabCtrl* ctrl = MakePane();
    CTab* page = ctrl->CreateNewPage(false, 1);
    ASSERT_NE(page, nullptr);
    std::vector<std::shared_ptr<bool>> ran;
    std::vector<DerivedTestWindow*> windows;
    for (int i = 0; i < 2; ++i) {
        auto* w = new DerivedTestWindow(nullptr, page->GetDatabase());
        w->BlockLevel(4, true);
        w->Create(page, platform::ui::RECT{200 * i, 0, 200 * i + 200, 150},
                  platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0);
        w->SaveRelativeRect();
        page->AppendWindow(w);
        w->StartGraph();
        ran.push_back(w->workerRanAtDestruction);
        windows.push_back(w);
    }
    for (DerivedTestWindow* w : windows)
        ASSERT_TRUE(w->WaitUntilBlocked());
    pane.reset();
    for (const auto& r : ran)
        EXPECT_FALSE(*r);
}
