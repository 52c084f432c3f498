// The favourites tab on a real ribbon in a frame, offscreen, with its file in a temporary
// folder: copies and their panels, the exact file text, reading back, the file's faults,
// removal, position and title, and the right-click menu on the program's ribbon.
#include "app/ribbon/RibbonFavorites.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/ribbon/RibbonTabs.h"
#include "platform/ui/RibbonBar.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace platform::ui;

namespace {

// Elements pass to the ribbon as unique_ptr, so a test keeps only the raw pointer that Add,
// AddSubItem or AddToTabs hands back, and that pointer is good only while the ribbon holds the
// element.
std::unique_ptr<RibbonElement> Make(RibbonElementKind kind, uint32_t id, const QString& text, int small = -1,
                                    int large = -1) {
    return std::make_unique<RibbonElement>(kind, id, text, small, large);
}

const QString kTitle = QStringLiteral("- Favorites -");
const QString kSoundPanel = QString::fromUtf8("Größe Ansicht");

// A ribbon with panels of one name on two tabs, a drop-down, a check box, a combo box, a
// panel with a non-ASCII name and the tab row's "Style" menu.
class Ribbon {
public:
    Ribbon() {
        // The frame takes the bar over through setMenuWidget, so nothing here deletes it and it
        // goes when the frame does.
        bar = new RibbonBar;
        frame.setMenuWidget(bar);
        frame.setCentralWidget(new QWidget);
        frame.resize(1200, 300);
        RibbonCategory* tree = bar->AddCategory("Tree", 387, 386);
        RibbonPanel* panel = tree->AddPanel("Tree");
        open = panel->Add(Make(RibbonElementKind::Button, 33747, "&Open", 1, 1));
        // One drop-down item, so that a copy of the button can be checked for its sub-items as
        // well.
        open->AddSubItem(Make(RibbonElementKind::Button, 57616, "First database"));
        panel->Add(Make(RibbonElementKind::Button, 33339, "Expand All", 10, 10));
        panel->Add(Make(RibbonElementKind::CheckBox, 33159, "Preview"));
        RibbonPanel* window = tree->AddPanel("Window");
        tile = window->Add(Make(RibbonElementKind::CombinedButton, 33834, "Tile", 19, 19));
        // The first item repeats the button's own id 33834, while 33833 belongs to the second item
        // alone. Tests that want a pure drop-down item therefore use 33833.
        tile->AddSubItem(Make(RibbonElementKind::Button, 33834, "Tile Vertical", 19, -1));
        tile->AddSubItem(Make(RibbonElementKind::Button, 33833, "Tile Horizontal", 18, -1));
        RibbonCategory* graph = bar->AddCategory("Graph", 381, 380);
        // The second panel named "Window". Its command has to land in the same favourites panel as
        // those from Tree's "Window".
        graph->AddPanel("Window")->Add(Make(RibbonElementKind::Button, 34000, "Graph Window", 5, 5));
        RibbonPanel* sound = graph->AddPanel(kSoundPanel);
        sound->Add(Make(RibbonElementKind::Button, 34011, "Play", 42, -1));
        // A kind that cannot become a favourite, placed next to one that can.
        sound->Add(Make(RibbonElementKind::ComboBox, 34150, ""))->AddItem("1X");
        bar->AddCategory("Help", 473, 472)
            ->AddPanel("Help")
            ->Add(Make(RibbonElementKind::Button, 33314, "Help", 1, 1));
        // Sits in the tab row and so belongs to no category or panel. Neither its id nor that of
        // its item 215 may be accepted as a favourite.
        RibbonElement* style = bar->AddToTabs(Make(RibbonElementKind::MenuButton, uint32_t(-1), "Style"));
        style->AddSubItem(Make(RibbonElementKind::Button, 215, "Blue"));
        bar->RecalcLayout();
        frame.show();
    }

    QMainWindow frame;
    RibbonBar* bar = nullptr;
    // Kept to compare identity: a copy must be a different element from these, yet lead back to
    // them through GetOriginal.
    RibbonElement* open = nullptr;
    RibbonElement* tile = nullptr;
};

// Panel names and the ids of their elements, in order.
using TabLayout = std::vector<std::pair<QString, std::vector<uint32_t>>>;
// A null tab gives an empty layout, so a comparison fails instead of crashing. A panel without
// elements still appears, with an empty id list, so an empty panel left behind after a removal
// shows up as a difference.
TabLayout LayoutOf(const RibbonCategory* tab) {
    TabLayout layout;
    for (int p = 0; tab && p < tab->GetPanelCount(); ++p) {
        const RibbonPanel* panel = tab->GetPanel(p);
        std::vector<uint32_t> ids;
        for (int e = 0; e < panel->GetCount(); ++e)
            ids.push_back(panel->GetElement(e)->GetID());
        layout.emplace_back(panel->GetName(), ids);
    }
    return layout;
}

class RibbonFavoritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("ribbon.fav");
        favorites = std::make_unique<CRibbonFavorites>(kTitle, path);
        // Position 1 puts the tab in front of the others, at index 0; position 2 puts it last.
        favorites->SetPosition(1);
        favorites->SetRibbonBar(ribbon.bar);
    }

    // Reads the store's list, not the tab. The two are checked apart because they can differ, as
    // after a removal of a command that was listed twice.
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const FavoriteCommand& f : favorites->GetFavorites())
            ids.push_back(uint32_t(f.cmd_id));
        return ids;
    }

    // Members are destroyed in reverse order: the store goes first, while the ribbon it points to
    // and the folder with its file still exist.
    testsupport::TempFolder folder;
    QString path;
    Ribbon ribbon;
    std::unique_ptr<CRibbonFavorites> favorites;
};

TEST_F(RibbonFavoritesTest, AddingCopiesTheButtonIntoAPanelNamedAfterItsSourceAndWritesTheFile) {
    ASSERT_TRUE(favorites->AddFavorite(33747));
    RibbonCategory* tab = favorites->FindCategory();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ribbon.bar->GetCategoryIndex(tab), 0);
    RibbonElement* copy = tab->GetPanel(0)->GetElement(0);
    EXPECT_NE(copy, ribbon.open);
    EXPECT_EQ(copy->GetKind(), RibbonElementKind::Button);
    EXPECT_EQ(copy->GetText(), "&Open");
    EXPECT_EQ(copy->GetImageIndex(false), 1);
    EXPECT_EQ(copy->GetImageIndex(true), 1);
    ASSERT_EQ(copy->GetSubItemCount(), 1);
    // The copy of a ribbon button knows its source, but the copied drop-down items carry no such
    // link.
    EXPECT_EQ(copy->GetOriginal(), ribbon.open);
    EXPECT_EQ(copy->GetSubItem(0)->GetOriginal(), nullptr);

    // Twice changes nothing.
    EXPECT_FALSE(favorites->AddFavorite(33747));
    // A drop-down item is filed under its button's panel with its own text; a panel of the
    // same name on another tab shares the favourites' panel.
    ASSERT_TRUE(favorites->AddFavorite(33833));
    ASSERT_TRUE(favorites->AddFavorite(34000));
    ASSERT_TRUE(favorites->AddFavorite(34011));
    // No copy of a combo box, the tab row's menu, or an unknown command.
    EXPECT_FALSE(favorites->AddFavorite(34150));
    // 215 does exist on the ribbon, inside the tab row's menu, so being found is not enough to be
    // accepted.
    EXPECT_FALSE(favorites->AddFavorite(215));
    EXPECT_FALSE(favorites->AddFavorite(uint32_t(-1)));
    EXPECT_FALSE(favorites->AddFavorite(99999));

    // Panels stand in the order of first use: 33747 opens "Tree", 33833 opens "Window", 34000
    // joins it although it comes from Graph, and 34011 opens the last one. The four refused
    // commands leave no trace.
    const TabLayout expected = {{"Tree", {33747}}, {"Window", {33833, 34000}}, {kSoundPanel, {34011}}};
    EXPECT_EQ(LayoutOf(tab), expected);
    EXPECT_EQ(tab->GetPanel(1)->GetElement(0)->GetText(), "Tile Horizontal");
    // The source was a drop-down item, and its copy has no original even though it now stands in a
    // panel of its own right.
    EXPECT_EQ(tab->GetPanel(1)->GetElement(0)->GetOriginal(), nullptr);
    // Source and copy share the id 34000. The favourites tab stands first, so the end of the list
    // gives the source on Graph.
    EXPECT_EQ(tab->GetPanel(1)->GetElement(1)->GetOriginal(), ribbon.bar->FindAllByID(34000).back());

    const QByteArray text = "{\n"
                            "\t\"favorits\" : \n"
                            "\t[\n"
                            "\t\t{\n"
                            "\t\t\t\"cmd_id\" : 33747,\n"
                            "\t\t\t\"menu_path\" : \"Tree/Tree/&Open\"\n"
                            "\t\t},\n"
                            "\t\t{\n"
                            "\t\t\t\"cmd_id\" : 33833,\n"
                            "\t\t\t\"menu_path\" : \"Tree/Window/Tile Horizontal\"\n"
                            "\t\t},\n"
                            "\t\t{\n"
                            "\t\t\t\"cmd_id\" : 34000,\n"
                            "\t\t\t\"menu_path\" : \"Graph/Window/Graph Window\"\n"
                            "\t\t},\n"
                            "\t\t{\n"
                            "\t\t\t\"cmd_id\" : 34011,\n"
                            "\t\t\t\"menu_path\" : \"Graph/Gr\\u00f6\\u00dfe Ansicht/Play\"\n"
                            "\t\t}\n"
                            "\t]\n"
                            "}";
    EXPECT_EQ(testsupport::ReadBytes(path), text);

    // The next start builds the same tab from the file.
    Ribbon again;
    CRibbonFavorites read(kTitle, path);
    read.SetPosition(1);
    read.SetRibbonBar(again.bar);
    // No Load comes before this, because BuildCategory reads the file itself.
    ASSERT_TRUE(read.BuildCategory());
    EXPECT_EQ(LayoutOf(read.FindCategory()), expected);
    ASSERT_EQ(read.GetFavorites().size(), 4u);
    EXPECT_EQ(read.GetFavorites()[3].menu_path, "Graph/" + kSoundPanel + "/Play");
    // The link leads to the second ribbon's button, so originals are found anew by id on whichever
    // ribbon the store is bound to.
    EXPECT_EQ(read.FindCategory()->GetPanel(0)->GetElement(0)->GetOriginal(), again.open);
}

TEST_F(RibbonFavoritesTest, LoadReadsWellFormedFilesAndFailsOnOthersWithAnEmptyList) {
    struct Case {
        const char* name;
        const char* content; // null: no file
        bool loads;
        // The ids expected in the list afterwards; empty for each case that fails.
        std::vector<uint32_t> ids;
        // True only where the text is not valid JSON. Valid JSON of the wrong shape, such as [1,
        // 2], fails without printing anything.
        bool parseMessage;
    };
    // A null or absent member counts as an empty list and loads. This matters because saving an
    // empty list writes null.
    const Case cases[] = {
        {"missing file", nullptr, false, {}, false},
        {"null", R"({"favorits": null})", true, {}, false},
        {"no member", R"({"other": 1})", true, {}, false},
        {"object", R"({"favorits": {"cmd_id": 1}})", false, {}, false},
        {"number", R"({"favorits": 5})", false, {}, false},
        {"no object", "[1, 2]", false, {}, false},
        {"empty file", "", false, {}, true},
        {"cut short", R"({"favorits": [{"cmd_id": 1)", false, {}, true},
        // A cmd_id that is no number is skipped; a missing one reads as 0.
        {"bad entry",
         R"({"favorits": [{"cmd_id": "x", "menu_path": "a"}, {"cmd_id": 33339, "menu_path": "Tree/Tree/Expand All"},)"
         R"( {"menu_path": "p"}, {"cmd_id": 33159, "menu_path": {}}]})",
         true,
         {33339, 0},
         false},
    };
    // Loaded before each case so that the list holds 34000. A failing load that kept the old
    // entries would then be noticed.
    const QByteArray good = R"({"favorits": [{"cmd_id": 34000, "menu_path": "Graph/Window/Graph Window"}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteBytes(path, good));
        ASSERT_TRUE(favorites->Load());
        ASSERT_EQ(favorites->GetFavorites().size(), 1u);
        // Without this the "missing file" case would read the good file again.
        QFile::remove(path);
        if (c.content) {
            ASSERT_TRUE(testsupport::WriteBytes(path, c.content));
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(favorites->Load(), c.loads);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Ids(), c.ids);
        if (c.parseMessage) {
            // The prefix has 18 characters and the newline is one more, so a size above 20 demands
            // at least two characters of actual error text.
            EXPECT_TRUE(out.starts_with("JSON parse error: ") && out.ends_with("\n") && out.size() > 20)
                << out;
        } else {
            EXPECT_EQ(out, "");
        }
        // The build ends with the load's answer and makes no tab without favourites.
        testing::internal::CaptureStdout();
        EXPECT_EQ(favorites->BuildCategory(), c.loads);
        // Building reads the file again, so a broken one prints the same message a second time.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), out);
        EXPECT_EQ(favorites->FindCategory() != nullptr, !c.ids.empty());
        // The next case's build would return false if this tab were still there.
        favorites->RemoveCategory();
    }
    // The list is the one left by the last case, so "bad entry" must stay at the end of the table.
    // Of its four entries, the first goes because of the id "x" and the fourth because its
    // menu_path is an object, leaving 33339 and the entry without an id.
    const std::vector<FavoriteCommand>& read = favorites->GetFavorites();
    EXPECT_EQ(read[0].menu_path, "Tree/Tree/Expand All");
    EXPECT_EQ(read[1].menu_path, "p");
}

TEST_F(RibbonFavoritesTest, ACommandTwiceInTheFileBuildsTwoCopiesAndIsRemovedOnceFromTheTab) {
    // Written by hand because AddFavorite refuses a command that is already listed.
    ASSERT_TRUE(testsupport::WriteBytes(path, R"({"favorits": [{"cmd_id": 33339, "menu_path": "a"},
        {"cmd_id": 33747, "menu_path": "b"}, {"cmd_id": 33339, "menu_path": "c"}]})"));
    ASSERT_TRUE(favorites->BuildCategory());
    RibbonCategory* tab = favorites->FindCategory();
    // The paths "a", "b" and "c" play no part in the build: the panel name comes from the source
    // found by its id, and both commands sit in Tree's "Tree" panel.
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{"Tree", {33339, 33747, 33339}}}));
    // While the tab exists, building again only reads the list.
    EXPECT_FALSE(favorites->BuildCategory());
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{"Tree", {33339, 33747, 33339}}}));

    // The list drops both entries of 33339, while the tab loses only the first copy. From {33339,
    // 33747, 33339} the tab keeps {33747, 33339} and the list {33747}.
    ASSERT_TRUE(favorites->RemoveFavorite(33339));
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{"Tree", {33747, 33339}}}));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{33747}));
    // The list decides the answer, so the copy still in the tab does not count.
    EXPECT_FALSE(favorites->RemoveFavorite(33339));
    CRibbonFavorites read(kTitle, path);
    ASSERT_TRUE(read.Load());
    ASSERT_EQ(read.GetFavorites().size(), 1u);
    EXPECT_EQ(read.GetFavorites()[0].menu_path, "b");
}

TEST_F(RibbonFavoritesTest, RemovingTheLastFavouritesRemovesThePanelThenTheTab) {
    // Taken before the first favourite, so it does not include the favourites tab.
    const int tabs = ribbon.bar->GetCategoryCount();
    ASSERT_TRUE(favorites->AddFavorite(33747));
    ASSERT_TRUE(favorites->AddFavorite(34011));
    RibbonCategory* tab = favorites->FindCategory();
    // Makes the tab active, so that its removal has to leave another one active.
    ribbon.bar->SetActiveCategory(tab);
    ASSERT_TRUE(favorites->RemoveFavorite(34011));
    // The panel of 34011 went with its last element, or it would appear here with no ids.
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{"Tree", {33747}}}));
    ASSERT_TRUE(favorites->RemoveFavorite(33747));
    EXPECT_EQ(favorites->FindCategory(), nullptr);
    EXPECT_EQ(ribbon.bar->GetCategoryCount(), tabs);
    EXPECT_NE(ribbon.bar->GetActiveCategory(), nullptr);
    // An empty list is saved as null, not as [], and the file itself stays.
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("{\n\t\"favorits\" : null\n}"));
    EXPECT_FALSE(favorites->RemoveFavorite(33747));
    // The sources are untouched.
    EXPECT_EQ(ribbon.bar->FindByID(33747), ribbon.open);
}

TEST_F(RibbonFavoritesTest, AppliedSettingsMoveTheTabRenameItInPlaceAndTakeItAway) {
    ASSERT_TRUE(favorites->AddFavorite(33747));
    EXPECT_EQ(favorites->GetPositionSetting(), 1);
    EXPECT_EQ(ribbon.bar->GetCategoryIndex(favorites->FindCategory()), 0);
    EXPECT_EQ(ribbon.bar->GetTabBar()->tabText(0), kTitle);

    // Unchanged settings add no copies.
    favorites->ApplySettings(true, kTitle, 1);
    EXPECT_EQ(LayoutOf(favorites->FindCategory()), (TabLayout{{"Tree", {33747}}}));

    favorites->ApplySettings(true, kTitle, 2);
    EXPECT_EQ(favorites->GetPositionSetting(), 2);
    RibbonCategory* tab = favorites->FindCategory();
    // The favourites tab counts too, so the last index is the count minus one.
    EXPECT_EQ(ribbon.bar->GetCategoryIndex(tab), ribbon.bar->GetCategoryCount() - 1);
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{"Tree", {33747}}}));

    // A new title renames the same tab with the same copies.
    RibbonElement* copy = tab->GetPanel(0)->GetElement(0);
    favorites->ApplySettings(true, "Mine", 2);
    EXPECT_EQ(favorites->FindCategory(), tab);
    EXPECT_EQ(tab->GetName(), "Mine");
    // The same pointer proves a rename in place; a rebuilt tab would hold a new copy.
    EXPECT_EQ(tab->GetPanel(0)->GetElement(0), copy);
    EXPECT_EQ(ribbon.bar->GetTabBar()->tabText(ribbon.bar->GetTabBar()->count() - 1), "Mine");

    // Switching off takes the tab away but not the favourites, so switching on again brings it
    // back, here at the front because the position changes in the same call.
    favorites->ApplySettings(false, "Mine", 2);
    EXPECT_FALSE(favorites->IsEnabled());
    EXPECT_EQ(favorites->FindCategory(), nullptr);
    favorites->ApplySettings(true, "Mine", 1);
    ASSERT_NE(favorites->FindCategory(), nullptr);
    EXPECT_EQ(ribbon.bar->GetCategoryIndex(favorites->FindCategory()), 0);
    favorites->ActivateCategory();
    EXPECT_EQ(ribbon.bar->GetActiveCategory(), favorites->FindCategory());

    // No tab without a title.
    CRibbonFavorites untitled(QString(), path);
    // The path is that of the file saved above, so it is the empty title that stops the tab and
    // not a lack of favourites.
    untitled.SetRibbonBar(ribbon.bar);
    EXPECT_EQ(untitled.CreateCategory(), nullptr);
    EXPECT_FALSE(untitled.BuildCategory());
}

TEST_F(RibbonFavoritesTest, AFailedWriteLeavesTheOldFileByteIdentical) {
    ASSERT_TRUE(favorites->AddFavorite(33747));
    const QByteArray before = testsupport::ReadBytes(path);
    // Guards the comparison below, which would prove nothing if both sides were empty.
    ASSERT_FALSE(before.isEmpty());
    {
        // 16 bytes are too few for even one entry, so each save in this block fails. The block
        // ends the limit before the checks.
        testsupport::ScopedFileSizeLimit limit(16);
        // The list and the tab change; the file does not.
        EXPECT_TRUE(favorites->AddFavorite(33339));
        EXPECT_FALSE(favorites->Save());
    }
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{33747, 33339}));
    EXPECT_EQ(LayoutOf(favorites->FindCategory()), (TabLayout{{"Tree", {33747, 33339}}}));
    EXPECT_EQ(testsupport::ReadBytes(path), before);
    // Hidden files are listed as well, so a temporary file left by the failed write would be
    // found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ribbon.fav"});

    // The folder "gone" does not exist, and Save fails rather than creating it.
    CRibbonFavorites nowhere(kTitle, folder.file("gone/ribbon.fav"));
    EXPECT_FALSE(nowhere.Save());
}

TEST_F(RibbonFavoritesTest, RefreshingAButtonCopiesItsNewDropDownIntoItsCopy) {
    ASSERT_TRUE(favorites->AddFavorite(33747));
    // The button stays the same element and only its items change, so the copy made earlier is out
    // of date until it is refreshed.
    ribbon.open->RemoveAllSubItems();
    ribbon.open->AddSubItem(Make(RibbonElementKind::Button, 57617, "Second"));
    ribbon.open->AddSubItem(Make(RibbonElementKind::Button, 57618, "Third"));
    ASSERT_TRUE(favorites->RefreshButtonCopy(ribbon.open, true));
    // Fetched from the tab after the refresh, so the checks hold for the element that is shown
    // now.
    RibbonElement* copy = favorites->FindCategory()->GetPanel(0)->GetElement(0);
    ASSERT_EQ(copy->GetSubItemCount(), 2);
    EXPECT_EQ(copy->GetSubItem(1)->GetText(), "Third");
    EXPECT_EQ(copy->GetSubItem(1)->GetOriginal(), nullptr);
    EXPECT_EQ(copy->GetOriginal(), ribbon.open);
    EXPECT_EQ(copy->GetID(), 33747u);

    // The copy itself and a button without a copy: nothing to do.
    EXPECT_TRUE(favorites->RefreshButtonCopy(copy, true));
    EXPECT_EQ(favorites->FindCategory()->GetPanel(0)->GetElement(0), copy);
    EXPECT_TRUE(favorites->RefreshButtonCopy(ribbon.tile, false));
    // Having nothing to refresh counts as success; a null button or a store without a ribbon does
    // not.
    EXPECT_FALSE(favorites->RefreshButtonCopy(nullptr, true));
    CRibbonFavorites unbound(kTitle, path);
    EXPECT_FALSE(unbound.RefreshButtonCopy(ribbon.open, true));
}

// The program's ribbon as the frame builds it, with the store attached; the chosen entry
// reaches the store as the frame's commands 34584 and 34586 do.
class RibbonFavoritesMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = new CMyMFCRibbonBar;
        frame.setMenuWidget(bar);
        frame.setCentralWidget(new QWidget);
        frame.resize(1400, 400);
        RibbonBuildContext ctx;
        // The tabs are built before the store is attached, so the store meets a complete ribbon.
        BuildRibbonTabs(*bar, ctx);
        favorites = std::make_unique<CRibbonFavorites>(kTitle, folder.file("ribbon.fav"));
        favorites->SetPosition(1);
        favorites->AttachTo(*bar);
        // Takes the frame's place: the menu only sends a command with the element's id, and the
        // sink turns it into a call on the store. Without it a chosen entry would change nothing.
        bar->SetCommandSink([this](uint32_t command, intptr_t id) {
            if (command == CRibbonFavorites::kCmdAdd)
                favorites->AddFavorite(uint32_t(id));
            else if (command == CRibbonFavorites::kCmdRemove)
                favorites->RemoveFavorite(uint32_t(id));
        });
        frame.show();
        // The tests send real mouse events, which need a window that is on screen; a failure here
        // skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // Right-clicks the widget (at `at` in a drop-down menu) and picks the context menu's
    // first entry; what the menu offered, empty when none showed.
    QStringList RightClick(QWidget* widget, QPoint at = QPoint(5, 5)) {
        // Filled by the timer's callback while the event is still being handled, since the context
        // menu runs inside sendEvent. If no menu opens, sendEvent returns, the timer is destroyed
        // with this scope and the list stays empty.
        QStringList offered;
        if (!widget) {
            ADD_FAILURE() << "no widget";
            return offered;
        }
        // The popup already open before the click, or null. It is also a QMenu and must not be
        // mistaken for the context menu.
        QPointer<QWidget> dropDown = QApplication::activePopupWidget();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu == dropDown || !menu->isVisible() || menu->actions().isEmpty())
                return;
            // Stopped before the click, which can process further events and would otherwise let
            // the callback run again.
            poll.stop();
            // The texts are collected first because the click closes the menu.
            for (QAction* action : menu->actions())
                offered << action->text();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
        });
        poll.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        return offered;
    }

    // Ribbon widgets carry their command id in decimal as object name. The result is null when no
    // widget has that name, which RightClick reports as a failure.
    QWidget* Widget(uint32_t id) const { return bar->findChild<QWidget*>(QString::number(id)); }

    testsupport::TempFolder folder;
    QMainWindow frame;
    CMyMFCRibbonBar* bar = nullptr;
    std::unique_ptr<CRibbonFavorites> favorites;
};

TEST_F(RibbonFavoritesMenuTest, ARightClickOnAProgramButtonAddsItAndOnItsCopyRemovesIt) {
    const uint32_t expandAll = 33339;
    RibbonElement* source = bar->FindByID(expandAll);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(Widget(expandAll), nullptr);
    // The list holds one entry, and RightClick has already picked it, so the command has reached
    // the store by the time this compares.
    EXPECT_EQ(RightClick(Widget(expandAll)), QStringList{"Add to Fav Tab"});
    RibbonCategory* tab = favorites->FindCategory();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(bar->GetCategoryIndex(tab), 0);
    // The panel name is taken from the source, so the test does not depend on how the program
    // names it.
    EXPECT_EQ(LayoutOf(tab), (TabLayout{{source->GetParentPanel()->GetName(), {expandAll}}}));
    EXPECT_FALSE(source->IsHighlighted());

    // Again on the source: the favourite can be removed.
    EXPECT_EQ(RightClick(Widget(expandAll)), QStringList{"Remove from Fav Tab"});
    // It was the only favourite, so the tab goes with it.
    EXPECT_EQ(favorites->FindCategory(), nullptr);
    EXPECT_TRUE(favorites->GetFavorites().empty());
}

TEST_F(RibbonFavoritesMenuTest, StyleTheComboBoxAndAFavouriteWithoutItsTabShowNoMenu) {
    ASSERT_TRUE(favorites->AddFavorite(33339));
    // Removes only the tab and keeps the list, leaving a command that is already a favourite but
    // has no copy to remove.
    ASSERT_TRUE(favorites->RemoveCategory());
    EXPECT_EQ(RightClick(Widget(33339)), QStringList{});
    // The frame's "Style" menu at the tab row's end is a stock element.
    RibbonElement* style =
        bar->AddToTabs(std::make_unique<RibbonElement>(RibbonElementKind::MenuButton, 0, "Style"));
    style->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::Button, 215, "Blue"));
    bar->RecalcLayout();
    ASSERT_NE(style->GetWidget(), nullptr);
    EXPECT_EQ(RightClick(style->GetWidget()), QStringList{});
    RibbonElement* combo = bar->FindByID(34150);
    ASSERT_NE(combo, nullptr);
    // The combo box's tab is brought to the front before its widget is looked up and clicked.
    bar->SetActiveCategory(combo->GetParentCategory());
    ASSERT_NE(Widget(34150), nullptr);
    EXPECT_EQ(RightClick(Widget(34150)), QStringList{});
    // Switched off: no menu either.
    favorites->SetEnabled(false);
    // 33747 is no favourite and would be offered for adding if the store were enabled.
    EXPECT_EQ(RightClick(Widget(33747)), QStringList{});
    // Still the one entry from the start: none of the clicks added or removed anything.
    EXPECT_EQ(favorites->GetFavorites().size(), 1u);
}

TEST_F(RibbonFavoritesMenuTest, ADropDownItemIsFiledUnderItsButtonsPanelAndTheDropDownCloses) {
    RibbonElement* tile = bar->FindByID(33834);
    ASSERT_NE(tile, nullptr);
    RibbonElement* horizontal = tile->FindByID(33833);
    ASSERT_NE(horizontal, nullptr);
    auto* button = qobject_cast<QToolButton*>(Widget(33834));
    ASSERT_NE(button, nullptr);
    // A QPointer turns null if the menu is deleted on closing, so the later check can accept
    // either a hidden or a deleted menu.
    QPointer<QMenu> dropDown;
    QStringList offered;
    QTimer poll;
    poll.setInterval(5);
    // Has to be set up before the click, because the drop-down may hold the click's call until it
    // closes. The callback then works from inside the open menu.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        dropDown = menu;
        QAction* item = menu->findChild<QAction*>("33833");
        // A failure here only leaves the callback; the test itself then stops at the wait below,
        // with nothing offered.
        ASSERT_NE(item, nullptr);
        // The drop-down is the active popup at this moment, so RightClick remembers it and waits
        // for a different menu on top of it.
        offered = RightClick(menu, menu->actionGeometry(item).center());
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }, 2000));
    EXPECT_EQ(offered, QStringList{"Add to Fav Tab"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dropDown || !dropDown->isVisible(); }, 2000));

    const QString panel = tile->GetParentPanel()->GetName();
    // 33833 is in no panel itself, so the panel is that of its button 33834.
    EXPECT_EQ(LayoutOf(favorites->FindCategory()), (TabLayout{{panel, {33833}}}));
    ASSERT_EQ(favorites->GetFavorites().size(), 1u);
    // Tab and panel come from the button, only the last part from the item.
    EXPECT_EQ(favorites->GetFavorites()[0].menu_path,
              tile->GetParentCategory()->GetName() + "/" + panel + "/" + horizontal->GetText());
}

} // namespace
