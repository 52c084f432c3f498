// Pages described as stored page descriptions and rebuilt from them: the kind and format a
// description gets, the items' places, the kinds that show only a note, and a page stored in
// the database file, reopened and rebuilt item by item.
#include "TabPageTestSupport.h"
#include "TestWindowClasses.h"

#include "app/ModalDriver.h"
#include "graphs/tabs/TabImage.h"
#include "model/cells/GraphParams.h"
#include "support/TestSupport.h"

#include <QMessageBox>

namespace {

using tabpage_test::TabPageTest;
using tabpage_test::TestBox;

// BuildProtocol hands its result back through the pointer reference, and the caller here takes
// ownership. If nothing was built the result is null, so tests check it before use. With
// activeOnly set only the active page is described.
std::unique_ptr<Protocol> Describe(CGraphTabCtrl* ctrl, int kindBase, bool activeOnly) {
    Protocol* out = nullptr;
    ctrl->BuildProtocol(out, kindBase, activeOnly);
    return std::unique_ptr<Protocol>(out);
}

// Places and sizes are percentages of the page's content area, not pixels, and what the text and
// flags mean depends on the type.
ProtocolItem* NewItem(ProtocolTab& tab, int32_t type, double x, double y, double w, double h,
                      const QString& text = {}, int32_t flags = 0) {
    auto* item = new ProtocolItem;
    item->Type = type;
    item->x = x;
    item->y = y;
    item->w = w;
    item->h = h;
    item->text = text;
    item->Flags = flags;
    tab.Items.Add(item);
    return item;
}

TEST_F(TabPageTest, PageDescriptionTakesItsKindFromItsWindowsAndSkipsTheFixedPages) {
    CTab* empty = MakePage(CTab::kFormatGraph, {800, 600});
    // The kind starts from the base passed in: with base 1 the empty page stays 1 and the page
    // with a box below becomes 2, while with base 0 that same page gets 1.
    std::unique_ptr<Protocol> asTemplate = Describe(Ctrl(), 1, true);
    ASSERT_NE(asTemplate, nullptr);
    ASSERT_EQ(asTemplate->Tabs.GetCount(), 1);
    EXPECT_EQ(asTemplate->Tabs[0]->Name, empty->GetTitle());
    EXPECT_EQ(asTemplate->Tabs[0]->ProtocolType, 1);
    EXPECT_EQ(asTemplate->Tabs[0]->Items.GetCount(), 0);
    EXPECT_EQ(asTemplate->m_Name, empty->GetTitle());

    CTab* report = MakePage(CTab::kFormatA5, {800, 600}, 2);
    new TestBox(report, QRect(200, 150, 400, 300));
    asTemplate = Describe(Ctrl(), 1, true);
    ASSERT_EQ(asTemplate->Tabs.GetCount(), 1);
    // This pointer is borrowed from the description and is valid only until asTemplate is assigned
    // again.
    const ProtocolTab* tab = asTemplate->Tabs[0];
    EXPECT_EQ(tab->ProtocolType, 2);
    EXPECT_EQ(tab->TabType, CTab::kFormatA5);
    EXPECT_EQ(tab->PagesNo, 2);
    ASSERT_EQ(tab->Items.GetCount(), 1);
    platform::ui::RECT content;
    report->GetScrolledClientRect(content);
    // Pixels become percentages of the whole scrolled content, not of the visible client: a left
    // of 200 in a content 800 wide is stored as 25.
    EXPECT_DOUBLE_EQ(tab->Items[0]->x, 200.0 * 100 / content.Width());
    EXPECT_DOUBLE_EQ(tab->Items[0]->h, 300.0 * 100 / content.Height());

    // "Save All": every user page in tab order, never "+" or the preview.
    Ctrl()->ShowPreviewPage();
    std::unique_ptr<Protocol> all = Describe(Ctrl(), 0, false);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->Tabs.GetCount(), 2);
    EXPECT_EQ(all->Tabs[0]->Name, empty->GetTitle());
    EXPECT_EQ(all->Tabs[1]->Name, report->GetTitle());
    EXPECT_EQ(all->Tabs[1]->ProtocolType, 1);
    // A description of several pages takes its own name from the first of them.
    EXPECT_EQ(all->m_Name, empty->GetTitle());
}

TEST_F(TabPageTest, SavingAPageBuiltFromADescriptionKeepsTheDescriptionsFormat) {
    ProtocolTab stored;
    stored.Name = QStringLiteral("Stored");
    stored.TabType = CTab::kFormatA5;
    CTab* page = Ctrl()->CreatePageFromTemplate(stored.Name, 0, &stored);
    ASSERT_NE(page, nullptr);
    // Describe is asked for the active page only, so this page has to be the active one.
    Ctrl()->ActivatePage(page);
    EXPECT_EQ(page->GetPageFormat(), CTab::kFormatA5);
    // The page keeps its own copy of the description; its format, not the page's, is saved.
    ASSERT_NE(page->GetPageTemplate(), nullptr);
    EXPECT_NE(page->GetPageTemplate(), &stored);
    // Changing only the copy makes the two formats differ: the page stays A5 while its description
    // says Letter, so the saved value shows which one was used.
    page->GetPageTemplate()->TabType = CTab::kFormatLetter;
    std::unique_ptr<Protocol> saved = Describe(Ctrl(), 0, true);
    ASSERT_EQ(saved->Tabs.GetCount(), 1);
    EXPECT_EQ(saved->Tabs[0]->TabType, CTab::kFormatLetter);
    CTab* closing = page;
    Ctrl()->ClosePage(closing);
}

TEST_F(TabPageTest, KindsWithoutAWindowShowTheirWordInATodoBox) {
    ProtocolTab stored;
    stored.Name = QStringLiteral("Notes");
    stored.TabType = CTab::kFormatGraph;
    for (int32_t type : {7, 8, 9, 4})
        NewItem(stored, type, 0, 0, 10, 10);
    // There is one slot for each item, though only three boxes are expected; the last slot must
    // stay unused. The steps hold references to these elements, so the vector must not grow
    // afterwards.
    std::vector<modaltest::BoxSeen> seen(4);
    std::vector<std::function<void(QWidget*)>> steps;
    for (modaltest::BoxSeen& box : seen)
        steps.push_back([&box](QWidget* modal) {
            auto* message = qobject_cast<QMessageBox*>(modal);
            // A failed assertion here leaves only this step, not the whole test.
            ASSERT_NE(message, nullptr);
            box = {true, message->text(), message->windowTitle(), message->icon()};
            // The box is modal, so page creation goes on only after a button has been clicked.
            message->buttons().front()->click();
        });
    // The answers must be ready before the page is built, because the boxes open during that call.
    modaltest::ModalSteps answer(steps);
    CTab* page = Ctrl()->CreatePageFromTemplate(stored.Name, 0, &stored);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetWindows().empty());
    const char* words[] = {"missed", "lastMeas", "stats"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[size_t(i)].caption, QStringLiteral("TODO:"));
        EXPECT_EQ(seen[size_t(i)].text, QString::fromLatin1(words[i]));
    }
    // Kind 4 is no kind at all: nothing is shown for it.
    EXPECT_FALSE(seen[3].shown);
    CTab* closing = page;
    Ctrl()->ClosePage(closing);
}

// The boxes are windows of their own classes; without those built a rebuilt page holds boxes
// with no window on it.
bool TabProtocolBoxesBuilt(CTab* page) {
    // Graph windows are passed over, and a page without frame windows counts as built.
    for (ITabWnd* window : page->GetWindows())
        if (window->IsFrameWindow() && window->GetTabWidget()->parentWidget() != page)
            return false;
    return true;
}

TEST_F(TabPageTest, ItemsArePlacedAtTheirPercentagesOfTheContentArea) {
    // An A4 page over the control's page area: its content is one paper high.
    ProtocolTab stored;
    stored.Name = QStringLiteral("Places");
    stored.TabType = CTab::kFormatA4;
    NewItem(stored, 2, 50, 10, 50, 20, QStringLiteral("none"));
    CTab* page = Ctrl()->CreatePageFromTemplate(stored.Name, 0, &stored);
    ASSERT_EQ(page->GetWindows().size(), 1u);
    auto* image = dynamic_cast<CTabImage*>(page->GetWindows().front());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageName(), QStringLiteral("none"));
    // The item was stored with flags 0, so the ratio is not kept.
    EXPECT_FALSE(image->GetKeepRatio());
    ASSERT_TRUE(TabProtocolBoxesBuilt(page));
    platform::ui::RECT content;
    page->GetScrolledClientRect(content);
    const QRect placed = RectOf(image);
    EXPECT_EQ(placed.left(), content.Width() / 2);
    EXPECT_EQ(placed.right() + 1, content.Width());
    // The fraction of a pixel is dropped: 10 percent of a content 1414 high is 141.4, so the top
    // is at 141.
    EXPECT_EQ(placed.top(), int(content.Height() * 0.1));

    // Built again on the page scrolled by 100: the same half of the width, moved up by the scroll.
    page->OnVScroll(5, 100);
    page->BuildFromTemplate();
    // Building again adds to the windows already there instead of replacing them, so the new box
    // is the last of two.
    ASSERT_EQ(page->GetWindows().size(), 2u);
    page->GetScrolledClientRect(content);
    const QRect again = RectOf(page->GetWindows().back());
    EXPECT_EQ(again.left(), content.Width() / 2);
    EXPECT_EQ(again.right() + 1, content.Width());
    EXPECT_EQ(again.top(), int(content.Height() * 0.1) - 100);
    CTab* closing = page;
    Ctrl()->ClosePage(closing);
}

TEST_F(TabPageTest, PageStoredInTheFileIsRebuiltWithTheSameItems) {
    graphwnd_test::RegisterTestWindowClasses();
    // A graph of the spectrum cell, a text box, a new text box, a time box and an image box.
    GraphParams params;
    CDataCell* spectrum = Cell(graphpane_test::kSpectrumType);
    params.AddCell(spectrum->GetId(), spectrum->GetName(), graphpane_test::kSpectrumType);
    params.dataType = graphpane_test::kSpectrumType;
    auto* tab = new ProtocolTab;
    tab->Name = QStringLiteral("Stored page");
    tab->TabType = CTab::kFormatA4;
    NewItem(*tab, 3, 0, 0, 50, 25, params.ToText());
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs24 "
                       "Bearing \\b worn\\b0\\par}");
    // The next two items carry the same text and differ in type and place, so a rebuild that mixed
    // up their kinds would show in the type check.
    NewItem(*tab, 0, 50, 0, 40, 5, rtf);
    NewItem(*tab, 10, 50, 10, 40, 5, rtf);
    NewItem(*tab, 1, 50, 20, 30, 3, QStringLiteral("2024 2 29 13 45 7 321"));
    NewItem(*tab, 2, 0, 30, 40, 20, QStringLiteral("plan"), 1);
    // The database keeps a new description it stored in its list and owns it.
    auto* protocol = new Protocol;
    protocol->m_Name = QStringLiteral("Round trip");
    protocol->Tabs.Add(tab);
    ASSERT_TRUE(Db()->SaveProtocolPage(protocol));

    graphpane_test::QuietSink sink;
    // A second database object opens the same file, so the description below comes from what was
    // written and not from the first object's list in memory.
    DB_SQLite reopened(QStringLiteral("Reopened"), &sink);
    int code = 1;
    ASSERT_TRUE(reopened.SetDatabaseFile(graphpane_test::PaneDatabase::Get().path));
    ASSERT_TRUE(reopened.OpenAndCheck(&code, nullptr, nullptr));
    // The shared pointer keeps the description alive after the database it was read from is
    // closed.
    std::shared_ptr<Protocol> read;
    for (const std::shared_ptr<Protocol>& stored : reopened.GetTabTemplates())
        if (stored->m_Name == protocol->m_Name)
            read = stored;
    reopened.StopCloudWorker();
    reopened.CloseDatabase();
    // Checked only after the close, so that a missing description does not end the test with the
    // second database still open.
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Tabs.GetCount(), 1);
    ASSERT_EQ(read->Tabs[0]->Items.GetCount(), 5);

    CTab* page = Ctrl()->CreatePageFromTemplate(read->Tabs[0]->Name, 0, read->Tabs[0]);
    Ctrl()->ActivatePage(page);
    ASSERT_TRUE(TabProtocolBoxesBuilt(page));
    ASSERT_EQ(page->GetWindows().size(), 5u);
    std::unique_ptr<Protocol> again = Describe(Ctrl(), 0, true);
    ASSERT_EQ(again->Tabs.GetCount(), 1);
    const ProtocolTab* rebuilt = again->Tabs[0];
    EXPECT_EQ(rebuilt->TabType, CTab::kFormatA4);
    ASSERT_EQ(rebuilt->Items.GetCount(), 5);
    // Items are compared index by index, so their order has to survive the round trip as well.
    for (int i = 0; i < 5; ++i) {
        const ProtocolItem* want = tab->Items[i];
        const ProtocolItem* got = rebuilt->Items[i];
        EXPECT_EQ(got->Type, want->Type) << "item " << i;
        // Windows stand on whole pixels, so a percentage does not come back exactly: in a content
        // 1000 wide one pixel is 0.1, and the tolerance allows two.
        EXPECT_NEAR(got->x, want->x, 0.2) << "item " << i;
        EXPECT_NEAR(got->y, want->y, 0.2) << "item " << i;
        EXPECT_NEAR(got->w, want->w, 0.2) << "item " << i;
        EXPECT_NEAR(got->h, want->h, 0.2) << "item " << i;
        EXPECT_EQ(got->Flags, want->Flags) << "item " << i;
        // Only the time and image items must return the same string. The graph's text is parsed
        // and checked by its cell below, and the two rich text items are compared by type, place
        // and flags alone.
        if (want->Type == 1 || want->Type == 2) {
            EXPECT_EQ(got->text, want->text) << "item " << i;
        }
    }
    GraphParams back;
    back.FromText(rebuilt->Items[0]->text);
    ASSERT_EQ(back.Cells.GetCount(), 1);
    EXPECT_EQ(back.Cells[0]->DataCellId, spectrum->GetId());
    CTab* closing = page;
    Ctrl()->ClosePage(closing);
}

} // namespace
