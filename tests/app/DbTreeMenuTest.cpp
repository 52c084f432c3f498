// The database tree's context menu and its command dispatch, in a real database window of a
// real main frame on the fixture plant: the menu built for selections, a real right click,
// the owner each command reaches, and the commands the tree carries out itself, checked in
// the database after reopening and, for the notification, in the mail a real SMTP server
// received.
#include "app/tree/DbTreeMenu.h"
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "controls/DialogDriving.h"
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/k220/PhysicalUnit.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"
#include "support/SmtpTestServer.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <set>

namespace {

using controlstest::ClickButton;
using controlstest::ModalSequence;
using controlstest::TypeInto;
using modaltest::BoxSeen;
using platform::ui::CmdRouter;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using treetest::ScopedSetting;
using treetest::TreePlant;

constexpr int IDC_TEXT_EDIT = 1023;  // the text prompt's box
constexpr int IDC_PARAM_EDIT = 1384; // the one-value dialog's box

// A database window whose table takes every command id and records it, as does its hook.
class RecordingChild : public CDBChild {
    // The table declared here stands in front of the one CDBChild has, so a test can see a command
    // arrive without the window's real work being done for it.
    DECLARE_CMD_MAP()
public:
    using CDBChild::CDBChild;
    // Notes the id first and then returns what the base hook returns, so dispatch goes on as in a
    // plain CDBChild. Comparing this record with the table's tells which way a command came:
    // through the hook and on to the table, or straight to the table.
    bool OnCommandHook(uint32_t id, intptr_t lParam) override {
        hooked.push_back(id);
        return CDBChild::OnCommandHook(id, lParam);
    }
    void Record(uint32_t id) { handled.push_back(id); }
    // Both records only grow, so a test calls this before each command it wants to look at alone.
    void Forget() {
        hooked.clear();
        handled.clear();
    }
    bool Hooked(uint32_t id) const { return std::count(hooked.begin(), hooked.end(), id) != 0; }
    bool Handled(uint32_t id) const { return std::count(handled.begin(), handled.end(), id) != 0; }
    // Ids stay in order of arrival with repeats kept, which lets a test compare the whole vector
    // and so also prove that nothing else arrived.
    std::vector<uint32_t> hooked, handled;
};

// The range starts at 1, so id 0, which entries that only open a sub-menu carry, is not recorded.
BEGIN_CMD_MAP(RecordingChild, CDBChild)
ON_CMD_RANGE(1, 0xFFFF, Record)
END_CMD_MAP()

// One menu entry as a line: text, command id, "off" when greyed, "[...]" for a sub-menu;
// a separator is "-".
QString Describe(const QAction* action) {
    // Leaves before the id is read, so a separator compares as "-" whatever command its action may
    // carry.
    if (action->isSeparator())
        return QStringLiteral("-");
    // The marks are appended in a fixed order, "off" before "[]": a greyed entry gives
    // "Paste|57637|off", a greyed one with a sub-menu "Templates|0|off|[]".
    QString line = QStringLiteral("%1|%2").arg(action->text()).arg(CmdRouter::GetActionCommand(action));
    if (!action->isEnabled())
        line += QStringLiteral("|off");
    if (action->menu())
        line += QStringLiteral("|[]");
    return line;
}

// Lists one level only; the contents of a sub-menu have to be asked for with that sub-menu's own
// QMenu.
QStringList DbTreeMenuLines(const QMenu* menu) {
    QStringList lines;
    for (const QAction* action : menu->actions())
        lines << Describe(action);
    return lines;
}

// Compares the whole text, including a tab and the shortcut behind it, so "Expand item" alone does
// not find "Expand item\t+". Sub-menus are not searched. A null result is what the tests take as
// proof that an entry is absent.
const QAction* FindText(const QMenu* menu, const QString& text) {
    for (const QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Looks at one level only, like FindText, and passes over separators so that none can match by its
// id.
const QAction* FindId(const QMenu* menu, uint32_t id) {
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && CmdRouter::GetActionCommand(action) == id)
            return action;
    }
    return nullptr;
}

// Every entry text of the menu and its sub-menus.
void AllTexts(const QMenu* menu, QStringList& out) {
    // Depth first: an entry's own text comes before the texts of its sub-menu. The list is
    // appended to, not cleared, which the recursion relies on.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        out << action->text();
        if (action->menu())
            AllTexts(action->menu(), out);
    }
}

class DbTreeMenuTest : public treetest::TreeWindowTest<RecordingChild> {
protected:
    void SetUp() override {
        treetest::TreeWindowTest<RecordingChild>::SetUp();
        // Items below a collapsed parent have no row. With everything expanded here, tests may
        // call RowOfItem directly; the check keeps a failed base set-up from dereferencing a null
        // tree.
        if (tree)
            ExpandAll();
    }
    // Replaces the selection. The ancestors are expanded before the row is asked for, because a
    // hidden item has a negative row and because expanding moves the rows below it. The order of
    // the arguments does not matter to the tree's row order.
    void Select(std::initializer_list<I_DB_TreeItem*> items) {
        tree->ClearSelection();
        for (I_DB_TreeItem* item : items) {
            tree->ExpandAncestors(item);
            tree->SetRowSelected(tree->RowOfItem(item), true);
        }
    }
    // Changes the tree's selection as a side effect. The caller has to keep the returned object
    // for as long as it uses the QMenu taken from it.
    CDBTree::ContextMenu MenuFor(std::initializer_list<I_DB_TreeItem*> items) {
        Select(items);
        return tree->BuildContextMenu();
    }
    // The database as another connection reads it from the file.
    std::unique_ptr<DB_SQLite> Reopened() const { return TreePlant::Open(plant.path); }
};

TEST_F(DbTreeMenuTest, OneMachineGetsTheEntriesInOrder) {
    // The exact list below holds for these two settings at 0 and for service mode off; all three
    // are fixed so that it does not depend on the state found.
    ScopedSetting txt(g_UserGlobalSettings.TxtCell, 0);
    ScopedSetting hidden(g_UserGlobalSettings.DispHidnFnc, 0);
    tree->SetServiceMode(false);
    CDBTree::ContextMenu m = MenuFor({plant.pump});
    ASSERT_TRUE(m.menu);
    // The whole list is compared, so a new, moved, renamed or newly greyed entry fails the test.
    // Paste and the point group are greyed in this state, and the sub-menu entry has id 0.
    const QStringList expected{
        "Add Item|32808",
        "Add Bump Test|34608",
        "Add Data Cell|0|[]",
        "Delete Data by Time|34326",
        "Delete|32776",
        "-",
        "Expand item\t+|34211",
        "Collapse item\t-|34210",
        "-",
        "Copy|57634",
        "Cut|57635",
        "Paste|57637|off",
        "-",
        "Create Group of Points|33750|off",
        "Set meas. interval|34354",
        "Item Summary|33183",
        "Export to CSV|34161",
        "Reset User Graph Settings|33387",
        "Insert speed defined in a tree|34500",
        "Multiply speeds in data|34582",
        "-",
        "Save Selection|34196",
        "-",
        "Properties|32779",
    };
    EXPECT_EQ(DbTreeMenuLines(m.menu->GetMenu()), expected);
    // The data-cell kinds a machine may hold are the ones any branch may hold; the templates
    // want measuring points.
    const QMenu* addCell = FindText(m.menu->GetMenu(), "Add Data Cell")->menu();
    ASSERT_NE(addCell, nullptr);
    // "Templates" has to come first and keeps its sub-menu even while greyed.
    EXPECT_EQ(Describe(addCell->actions().front()), "Templates|0|off|[]");
    EXPECT_EQ(Describe(FindId(addCell, 32894)), "DC|32894");
    EXPECT_EQ(Describe(FindId(addCell, 32888)), "Spectrum|32888|off");
    // Density is left out altogether here, not just greyed; the online test below finds it once
    // the database is an online one.
    EXPECT_EQ(FindText(addCell, "Density"), nullptr);
}

TEST_F(DbTreeMenuTest, SelectionsEnableAndOfferTheirEntries) {
    // A text under "enabled" must be in the menu and have the given flag. "shown" asks only that
    // the entry exists, greyed or not, and "absent" that it does not.
    struct Case {
        const char* name;
        std::vector<I_DB_TreeItem*> items;
        std::vector<std::pair<QString, bool>> enabled; // entry text and its enabled flag
        std::vector<QString> shown, absent;
    };
    const std::vector<Case> cases{
        {"one machine", {plant.pump}, {{"Add Bump Test", true}}, {"Item Summary"}, {}},
        {"one point", {plant.p1H}, {{"Add Bump Test", false}, {"Add Item", true}}, {}, {}},
        {"one cell",
         {plant.overall},
         {{"Add Item", false}, {"Add Bump Test", false}, {"Add Data Cell", false}, {"Delete", true}},
         {"Properties", "Import from CSV"},
         {"Item Summary", "Expand item\t+"}},
        {"two branches and a cell",
         {plant.pump, plant.fan, plant.overall},
         {{"Add Item", false}, {"Add Data Cell", false}},
         {},
         {"Properties"}},
        {"two branches", {plant.pump, plant.fan}, {}, {"Properties"}, {}},
        {"the root", {plant.root}, {{"Delete", false}}, {}, {}},
        {"a 3D point", {plant.w3}, {}, {"TXT Import"}, {}},
        {"a 3D point and another row", {plant.w3, plant.w1}, {}, {}, {"TXT Import"}},
        {"a waveform", {plant.wave}, {}, {"CSV Import", "TXT Import", "Convert Time to Spec"}, {}},
        {"two spectra", {plant.spec1H, plant.spec2V}, {}, {"Create Multigraph"}, {}},
        {"two points of one machine", {plant.w1, plant.w3}, {{"Create Group of Points", true}}, {}, {}},
        {"a point in a group", {plant.hit, plant.p1H}, {{"Create Group of Points", false}}, {}, {}},
        {"a point and a cell", {plant.w1, plant.env}, {{"Create Group of Points", false}}, {}, {}},
    };
    // One menu is built per case on the same tree, so each round starts by clearing the selection
    // the last one left.
    for (const Case& c : cases) {
        tree->ClearSelection();
        for (I_DB_TreeItem* item : c.items)
            tree->SetRowSelected(tree->RowOfItem(item), true);
        // Has to live to the end of the round, since the menu pointer below is taken from it.
        CDBTree::ContextMenu m = tree->BuildContextMenu();
        ASSERT_TRUE(m.menu) << c.name;
        const QMenu* menu = m.menu->GetMenu();
        for (const auto& [text, on] : c.enabled) {
            const QAction* action = FindText(menu, text);
            // A fatal check, because the next line dereferences the action; the case name in the
            // message tells which selection failed.
            ASSERT_NE(action, nullptr) << c.name << ": " << text.toStdString();
            EXPECT_EQ(action->isEnabled(), on) << c.name << ": " << text.toStdString();
        }
        for (const QString& text : c.shown)
            EXPECT_NE(FindText(menu, text), nullptr) << c.name << ": " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_EQ(FindText(menu, text), nullptr) << c.name << ": " << text.toStdString();
    }
    // No selection: no menu.
    tree->ClearSelection();
    // The result is then an object with an empty menu pointer, so code that builds a menu has to
    // test the pointer before showing it.
    EXPECT_FALSE(tree->BuildContextMenu().menu);
}

TEST_F(DbTreeMenuTest, TheFirstFiftyOfSixtyTemplatesAreListed) {
    // The plant may bring templates of its own, so only the difference to 60 is added. With 3
    // stored, for example, the loop would add T3 to T59.
    const size_t stored = plant.db->GetSubTypesCopy().size();
    uint8_t block[SubTypeRec::kDataSize] = {};
    for (size_t i = stored; i < 60; ++i) {
        // Starts at -1 again for every template. With that value each call adds a new one, as the
        // count of 60 below confirms.
        int id = -1;
        ASSERT_TRUE(plant.db->StoreSubType(id, QStringLiteral("T%1").arg(i), block));
    }
    const std::vector<SubTypeRec> templates = plant.db->GetSubTypesCopy();
    ASSERT_EQ(templates.size(), 60u);
    CDBTree::ContextMenu m = MenuFor({plant.p1H});
    const QMenu* addCell = FindText(m.menu->GetMenu(), "Add Data Cell")->menu();
    const QAction* entry = FindText(addCell, "Templates");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    const QList<QAction*> listed = entry->menu()->actions();
    // Fatal, because the loop indexes the list up to 49.
    ASSERT_EQ(listed.size(), 50);
    for (int i = 0; i < 50; ++i) {
        // The command id is 33452 plus the template's position, so the entries run from 33452 to
        // 33501 in the order GetSubTypesCopy returns. The other ten templates get no entry.
        EXPECT_EQ(CmdRouter::GetActionCommand(listed[i]), uint32_t(33452 + i));
        EXPECT_EQ(listed[i]->text(), templates[size_t(i)].Name);
        EXPECT_TRUE(listed[i]->isEnabled());
    }
}

TEST_F(DbTreeMenuTest, OnlineEntriesFollowTheDatabaseAndTheRight) {
    // Collects the ids of the top level only. Separators are not filtered out, which does no harm
    // as only certain ids are looked up.
    const auto ids = [](const QMenu* menu) {
        std::set<uint32_t> out;
        for (const QAction* a : menu->actions())
            out.insert(CmdRouter::GetActionCommand(a));
        return out;
    };
    // The menu is a temporary that lives until the end of this statement. That is long enough
    // because the set copies the ids out; a QMenu pointer kept from such a call would dangle.
    std::set<uint32_t> off = ids(MenuFor({plant.pump}).menu->GetMenu());
    for (uint32_t id : {34525u, 34369u, 34447u})
        EXPECT_EQ(off.count(id), 0u) << id;

    // From here the database counts as online. The two flags are set apart because 34525 and 34369
    // need only the first, while 34447 also needs the T516 configuration set below.
    ASSERT_EQ(plant.db->SetOnlineDatabase(1), 1);
    ASSERT_EQ(plant.db->SetUseT516Config(0), 1);
    CDBTree::ContextMenu m = MenuFor({plant.p1H});
    std::set<uint32_t> on = ids(m.menu->GetMenu());
    EXPECT_EQ(on.count(34525), 1u);
    EXPECT_EQ(on.count(34369), 1u);
    EXPECT_EQ(on.count(34447), 0u);
    // The density and min/max kinds, enabled on a measuring point.
    const QMenu* addCell = FindText(m.menu->GetMenu(), "Add Data Cell")->menu();
    // Both groups were tied to measuring points and an online database, so they are checked on a
    // point and not on the machine used above.
    for (const char* group : {"Density", "MinMax"}) {
        const QAction* entry = FindText(addCell, group);
        ASSERT_NE(entry, nullptr) << group;
        EXPECT_TRUE(entry->isEnabled()) << group;
        EXPECT_EQ(entry->menu()->actions().size(), 4) << group;
    }

    // In service mode the unit assignment wants a branch among the selected rows.
    tree->SetServiceMode(true);
    // A cell alone leaves the entry greyed. Adding the point p1H to the same cell enables it, so
    // one branch is enough and the cell beside it does not spoil it.
    EXPECT_FALSE(FindText(MenuFor({plant.overall}).menu->GetMenu(), "Assign Online Unit")->isEnabled());
    EXPECT_TRUE(
        FindText(MenuFor({plant.overall, plant.p1H}).menu->GetMenu(), "Assign Online Unit")->isEnabled());
    tree->SetServiceMode(false);
    ASSERT_EQ(plant.db->SetUseT516Config(1), 1);
    EXPECT_EQ(ids(MenuFor({plant.p1H}).menu->GetMenu()).count(34447), 1u);
    // A user who may not change the database does not get it.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanEditDatabase());
    EXPECT_EQ(ids(MenuFor({plant.p1H}).menu->GetMenu()).count(34447), 0u);
}

// A real right click on the row's text with the popup's entries read and then closed by
// the action; the key left of 1 held while it opens when asked.
QStringList RightClickTexts(CDBTree* tree, QPoint at, bool holdServiceKey,
                            const std::function<void(QMenu*)>& action = {}) {
    QStringList texts;
    // Turns true once the popup has been handled. It makes later ticks do nothing and tells at the
    // end whether a popup came at all.
    bool opened = false;
    (void)IsOem3KeyDown(); // the key tracker follows from now on
    // The key has to be down before the click, because the menu is built while the click is being
    // handled, and it is let go only after the popup has closed.
    if (holdServiceKey)
        QTest::keyPress(tree, Qt::Key_QuoteLeft);
    // The popup keeps the click call below busy until it closes, so its entries can only be read
    // from an event that fires meanwhile.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible() || opened)
            return;
        // Set before the action runs, because an action that sends keys or saves a picture may let
        // events through, and the next tick would then handle the same popup again.
        opened = true;
        AllTexts(popup, texts);
        if (action)
            action(popup);
        else
            popup->close();
    });
    poll.start(10);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    if (holdServiceKey)
        QTest::keyRelease(tree, Qt::Key_QuoteLeft);
    // Without this check a popup that never opened would give an empty list, and every test for an
    // absent text would pass.
    EXPECT_TRUE(opened);
    return texts;
}

TEST_F(DbTreeMenuTest, ServiceEntriesOnlyWithTheKeyLeftOfOneOrTheSetting) {
    ScopedSetting hidden(g_UserGlobalSettings.DispHidnFnc, 0);
    const auto hasHash = [](const QStringList& texts) {
        return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith('#'); });
    };
    // Nothing is selected beforehand; the right click itself selects the row it hits, and the menu
    // is built for that row.
    tree->ClearSelection();
    const QStringList plain = RightClickTexts(tree, TextPoint(plant.spec1H), false);
    EXPECT_FALSE(hasHash(plain));
    EXPECT_FALSE(plain.contains("Advanced Features"));

    // The entry names the change on offer, not the state: with conversion at 0 the menu has
    // "Enable DB Conversion", with 1 "Disable DB Conversion".
    ASSERT_EQ(plant.db->SetConversionEnabled(0), 1);
    const QStringList service = RightClickTexts(tree, TextPoint(plant.spec1H), true);
    EXPECT_TRUE(service.contains("Advanced Features"));
    for (const char* text : {"Copy IDs to Clipboard", "Unlock Online DB", "Select Meas. Points",
                             "Median spec", "Check DB Tables", "Import from file"})
        EXPECT_TRUE(service.contains(text)) << text;
    EXPECT_TRUE(service.contains("Enable DB Conversion"));
    EXPECT_FALSE(service.contains("Disable DB Conversion"));
    // The spectrum commands follow only a spectrum.
    EXPECT_FALSE(RightClickTexts(tree, TextPoint(plant.overall), true).contains("Median spec"));

    ASSERT_EQ(plant.db->SetConversionEnabled(1), 1);
    // Now the setting alone has to bring the service entries, since this click is made without the
    // key held.
    g_UserGlobalSettings.DispHidnFnc = 1;
    const QStringList bySetting = RightClickTexts(tree, TextPoint(plant.spec1H), false);
    EXPECT_TRUE(bySetting.contains("Disable DB Conversion"));
    EXPECT_TRUE(bySetting.contains("Copy IDs to Clipboard"));
}

// A tree of its own that counts its selection changes.
class DbTreeMenuCountingTree : public CDBTree {
public:
    using CDBTree::CDBTree;
    // Counts every call before passing it on, so the tree still reacts as a plain CDBTree does.
    void OnSelectionChanged() override {
        ++changes;
        CDBTree::OnSelectionChanged();
    }
    int changes = 0;
};

TEST_F(DbTreeMenuTest, ARightClickFirstBringsTheGraphsToTheSelection) {
    // Stands outside the database window and shares only the plant's items, so its counter is not
    // touched by the fixture's own tree.
    DbTreeMenuCountingTree own(plant.root, nullptr);
    // The tree needs a size, has to be shown and must have its rows loaded and expanded, with
    // events processed, before GetItemRect can give a usable place to click.
    own.resize(400, 600);
    own.show();
    own.ReloadRows();
    own.ExpandItemFully(plant.root);
    QCoreApplication::processEvents();
    const platform::ui::RECT r = own.GetItemRect(own.RowOfItem(plant.overall));
    // The click must land on the row's text, which starts further right the deeper the item is: 20
    // pixels for each step of GetAuxIntA plus 40, so a value of 3 gives x = 100. The height is the
    // middle of the row.
    const QPoint at(20 * plant.overall->GetAuxIntA() + 40, (r.top + r.bottom) / 2);
    {
        ScopedSetting follow(g_UserGlobalSettings.TreeRbtnPrev, 1);
        RightClickTexts(&own, at, false);
        // The counter has run since the tree was made, so the 1 covers loading, expanding and the
        // click together: a right click must report its new selection exactly once.
        EXPECT_EQ(own.changes, 1);
    }
    std::vector<I_DB_TreeItem*> items;
    own.GetSelectedDbItems(items);
    EXPECT_EQ(items, std::vector<I_DB_TreeItem*>{plant.overall});
}

TEST_F(DbTreeMenuTest, ARightClickShowsThePopupAndTheChosenEntryArrives) {
    ScopedSetting hidden(g_UserGlobalSettings.DispHidnFnc, 0);
    tree->ClearSelection();
    child->Forget();
    // This action replaces the plain close. Making the entry active and pressing Return chooses it
    // as a user would, which also closes the popup.
    RightClickTexts(tree, TextPoint(plant.pump), false, [](QMenu* popup) {
        treetest::SaveArtefact(popup, QStringLiteral("tree-context-menu"));
        const QAction* expand = FindId(popup, 34211);
        ASSERT_NE(expand, nullptr);
        popup->setActiveAction(const_cast<QAction*>(expand));
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // The right click selected the row; the command comes back as a posted message.
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.pump});
    // The command is not there yet when the click returns, so the test waits up to five seconds
    // for the event loop to deliver it.
    EXPECT_WITHIN_MS(5000, child->Handled(34211));
    // 34211 goes straight to the window's table; it is also among the handlers in the routing test
    // below.
    EXPECT_FALSE(child->Hooked(34211));
}

TEST_F(DbTreeMenuTest, EachCommandReachesTheOwnerOfItsRow) {
    // These ids pass the window's hook first and then reach its table; both records must hold
    // them.
    const std::vector<uint32_t> routed{
        32808, 32886, 32888, 32890, 32892, 32894, 32895, 32896, 32897, 32898, 32899, 32900, 32901,
        32902, 32903, 32904, 32905, 33775, 33843, 33918, 33966, 33976, 34053, 34058, 34149, 34167,
        34168, 34176, 34264, 34360, 34380, 34425, 34429, 34433, 34435, 34437, 34438, 34439, 34440,
        34441, 34485, 34486, 34526, 34527, 34550, 34559, 34608, 34613, 57634, 57635, 57637};
    // These ids go to the window's table directly. An id moved between the two lists changes
    // whether the hook gets to see it.
    const std::vector<uint32_t> handlers{33387, 34161, 34185, 34196, 34201, 34204, 34210, 34211, 34232, 34237,
                                         34238, 34240, 34242, 34245, 34249, 34252, 34259, 34260, 34261, 34273,
                                         34369, 34427, 34454, 34464, 34466, 34492, 34497, 34513, 34519, 34523,
                                         34525, 34532, 34536, 34539, 34540, 34542, 34547, 34597, 34604};
    for (uint32_t id : routed) {
        child->Forget();
        EXPECT_TRUE(tree->OnCommand(int(id), 0)) << id;
        EXPECT_TRUE(child->Hooked(id) && child->Handled(id)) << id;
    }
    for (uint32_t id : handlers) {
        child->Forget();
        EXPECT_TRUE(tree->OnCommand(int(id), 0)) << id;
        EXPECT_FALSE(child->Hooked(id)) << id;
        EXPECT_TRUE(child->Handled(id)) << id;
    }
    // The tree's own commands reach neither; two of them show what they did.
    tree->ClearSelection();
    child->Forget();
    // The sequence must be in place before the commands run, because each modal window blocks its
    // command until it is answered. The steps follow the order of the ids below: first the message
    // box, then the search dialog.
    BoxSeen none;
    QString dialog;
    ModalSequence steps({controlstest::AnswerBox(none), [&](QWidget* modal) {
                             dialog = modal->windowTitle();
                             ClickButton(modal, IDCANCEL);
                         }});
    for (uint32_t id : {33750u, 34335u, 34452u, 34544u})
        EXPECT_TRUE(tree->OnCommand(int(id), 0)) << id;
    // The text comes from the empty selection made above; with points selected below, no such box
    // would appear.
    EXPECT_EQ(none.text, "No points found");
    EXPECT_EQ(dialog, "Search");
    EXPECT_TRUE(child->hooked.empty());
    EXPECT_TRUE(child->handled.empty());
    // The predefined measurements and the tree's own table.
    EXPECT_FALSE(tree->OnCommand(34071, 0));
    EXPECT_TRUE(child->Handled(34071));
    child->Forget();
    // The opposite case: the tree's own table takes the command and the window sees nothing.
    EXPECT_TRUE(tree->OnCommand(33262, 0));
    EXPECT_TRUE(child->handled.empty());
}

TEST_F(DbTreeMenuTest, TemplateCommandsNeedTheRightAndAListedTemplate) {
    const size_t count = plant.db->GetSubTypesCopy().size();
    ASSERT_GT(count, 0u);
    // Keeps the last stored template within the fifty that are listed. With 51, the id 33452 + 50
    // sent below would already lie beyond the menu.
    ASSERT_LT(count, 51u);
    Select({plant.p1H});
    child->Forget();
    tree->OnCommand(33452, 0);
    tree->OnCommand(int(33452 + count - 1), 0);
    tree->OnCommand(int(33452 + count), 0); // beyond the list
    // Comparing the whole vector shows the first and the last template arriving in order and the
    // id one past the end being dropped.
    EXPECT_EQ(child->handled, (std::vector<uint32_t>{33452, uint32_t(33452 + count - 1)}));

    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    child->Forget();
    BoxSeen seen;
    // Has to be prepared before the command, since the box is modal and the command does not
    // return until it is answered.
    modaltest::AnswerNextBox(seen, nullptr);
    tree->OnCommand(33452, 0);
    EXPECT_EQ(seen.text, "Access denied! Insufficient access rights.");
    EXPECT_EQ(seen.caption, "Warning");
    // The right is checked before anything is passed on, so the refused command does not reach the
    // window.
    EXPECT_TRUE(child->handled.empty());
}

TEST_F(DbTreeMenuTest, MultigraphNeedsCellsOneGraphCanHold) {
    CDataCell* envSpec = plant.AddCell(plant.p1H, 8, QStringLiteral("EnvSpec"));
    CDataCell* orbit2 = plant.AddCell(plant.p2V, 12, QStringLiteral("Orbit2"));
    // Speed and DC have different type numbers, 6 and 4, and still fit one graph. The rule is
    // therefore not simply that types must be equal.
    CDataCell* speed = plant.AddCell(plant.p1H, 6, QStringLiteral("Speed"));
    CDataCell* dc = plant.AddCell(plant.p1H, 4, QStringLiteral("DC"));
    CDataCell* cl1 = plant.AddCell(plant.p2V, 17, QStringLiteral("CL1"));
    CDataCell* cl2 = plant.AddCell(plant.p2V, 17, QStringLiteral("CL2"));
    k220::PhysicalUnit other = cl1->GetUnit();
    // Picks a prefix that is sure to differ from the present one: 4 becomes 5, and anything else
    // becomes 4.
    other.prefix = other.prefix == 4 ? 5 : 4;
    cl2->SetUnit(other);
    // Without a unit, or with equal units, the centre-line case below could come out right or
    // wrong for another reason, so both are made sure of first.
    ASSERT_TRUE(cl1->HasUnit());
    ASSERT_TRUE(k220::UnitsDiffer(cl1->GetUnit(), cl2->GetUnit()));
    struct Case {
        const char* name;
        std::vector<I_DB_TreeItem*> items;
        bool can;
    };
    // The items are handed over directly, so the tree's selection plays no part. Two orbits are
    // refused although they are of one type, and a point does not count as the second cell.
    for (const Case& c :
         {Case{"two spectra", {plant.spec1H, plant.spec2V}, true},
          Case{"spectrum and envelope spectrum", {plant.spec1H, envSpec}, false},
          Case{"two orbits", {plant.orbit, orbit2}, false}, Case{"speed and DC", {speed, dc}, true},
          Case{"centre lines of two units", {cl1, cl2}, false},
          Case{"one spectrum and a point", {plant.spec1H, plant.p2V}, false}})
        EXPECT_EQ(CanCreateMultigraph(c.items), c.can) << c.name;
}

// The database window's command conditions ask the tree about its selection.
TEST_F(DbTreeMenuTest, TheWindowsMultigraphAndCopyPropertiesConditionsReadTheSelection) {
    // Each condition is asked right after a new selection, with no refresh between, so the window
    // has to read the tree at the time of the call.
    Select({plant.spec1H, plant.spec2V});
    EXPECT_TRUE(child->CanTreeMultigraph());
    Select({plant.spec1H});
    EXPECT_FALSE(child->CanTreeMultigraph());
    // Copying properties wants a single cell: one spectrum will do, while two spectra or a machine
    // will not.
    EXPECT_TRUE(child->CanTreeCopyProperties());
    Select({plant.spec1H, plant.spec2V});
    EXPECT_FALSE(child->CanTreeCopyProperties());
    Select({plant.pump});
    EXPECT_FALSE(child->CanTreeCopyProperties());
    tree->ClearSelection();
    EXPECT_FALSE(child->CanTreeMultigraph());
}

TEST_F(DbTreeMenuTest, AddCellEntriesFollowTheSelection) {
    ScopedSetting special(g_UserGlobalSettings.SpecialFnAllowed, 1);
    std::vector<AddCellEntry> list;
    FillAddCellTypeList(list, false);
    // Reads the list anew on each call, as it captures it by reference, so it shows the flags as
    // the last call left them.
    const auto enabledIds = [&list] {
        std::set<uint32_t> ids;
        for (const AddCellEntry& e : list)
            if (e.enabled)
                ids.insert(e.id);
        return ids;
    };
    // A fresh list has every entry enabled and no id twice, since a repeated id would make the set
    // smaller than the list.
    ASSERT_EQ(enabledIds().size(), list.size());
    // Missing list, missing or empty selection: false, the list as it was.
    std::vector<I_DB_TreeItem*> none;
    EXPECT_FALSE(SetAddCellEntriesEnabled(child, nullptr, &none));
    EXPECT_FALSE(SetAddCellEntriesEnabled(child, &list, nullptr));
    EXPECT_FALSE(SetAddCellEntriesEnabled(child, &list, &none));
    EXPECT_EQ(enabledIds().size(), list.size());

    struct Case {
        const char* name;
        std::vector<I_DB_TreeItem*> items;
        std::set<uint32_t> enabled;
    };
    // The expected set for a 1D point is every id in the list except the eight taken out below, so
    // a kind added to the list later counts as allowed until it is taken out here too.
    std::set<uint32_t> oneAxis;
    for (const AddCellEntry& e : list)
        oneAxis.insert(e.id);
    for (uint32_t twoChannel : {32892, 32899, 32900, 32905, 33843, 34168, 34425, 34613})
        oneAxis.erase(twoChannel);
    const std::vector<Case> cases{
        {"a branch and a cell", {plant.pump, plant.overall}, {}},
        {"points of types 4 and 5", {plant.p2V, plant.w3}, {32894, 32895, 33918, 34149, 34264}},
        {"one 1D point", {plant.p1H}, oneAxis},
    };
    // The same list is used for every case without being filled again. The first case turns all
    // entries off, so the later ones pass only if flags are also turned back on.
    for (const Case& c : cases) {
        tree->ClearSelection();
        for (I_DB_TreeItem* item : c.items)
            tree->SetRowSelected(tree->RowOfItem(item), true);
        // True means that the flags were worked out, not that something is allowed: the branch
        // with a cell returns true and leaves nothing enabled.
        EXPECT_TRUE(SetAddCellEntriesEnabled(child, &list, &c.items)) << c.name;
        EXPECT_EQ(enabledIds(), c.enabled) << c.name;
    }
    EXPECT_TRUE(enabledIds().count(32888)); // the spectrum on the 1D point
}

TEST_F(DbTreeMenuTest, PointGroupAsksForAFreeNameAndIsStored) {
    // Points of two machines: nothing, not even the question.
    {
        Select({plant.hit, plant.w1});
        // The step is there only to close a prompt should one appear after all; Done() at 0 shows
        // that it was not needed.
        ModalSequence steps({[](QWidget* modal) { ClickButton(modal, IDCANCEL); }});
        tree->CreatePointGroup();
        EXPECT_EQ(steps.Done(), 0u);
    }
    // The fan's first proposal is taken already.
    std::unique_ptr<GroupsXml> groups = plant.fan->GetGroupsCopy();
    auto* taken = new GroupXml;
    taken->GroupName = QStringLiteral("Group of Points 1");
    groups->GroupVect.Add(taken);
    plant.fan->SetGroups(*groups);
    ASSERT_TRUE(plant.fan->InsertIntoDb());

    // Selected in reverse on purpose of the last check: the stored group must list w1 first, as
    // the rows do.
    Select({plant.w3, plant.w1});
    QString proposal, again, afterBlank;
    BoxSeen exists;
    // Four windows in turn: the prompt answered with a taken name, the error box, the prompt
    // answered with blanks, and the prompt that gets a good name. The sequence must be set up
    // before CreatePointGroup, which does not return until the last is closed.
    ModalSequence steps({[&](QWidget* modal) {
                             proposal = modaltest::Item<QLineEdit>(modal, IDC_TEXT_EDIT)->text();
                             TypeInto(modal, IDC_TEXT_EDIT, "Group of Points 1");
                             ClickButton(modal, IDOK);
                         },
                         controlstest::AnswerBox(exists),
                         [&](QWidget* modal) {
                             // After a refused name the prompt opens again with that name, not
                             // with a new proposal.
                             again = modaltest::Item<QLineEdit>(modal, IDC_TEXT_EDIT)->text();
                             // Only spaces and a tab. No box follows this time; the next window is
                             // the prompt itself, which its title confirms.
                             TypeInto(modal, IDC_TEXT_EDIT, " \t ");
                             ClickButton(modal, IDOK);
                         },
                         [&](QWidget* modal) {
                             afterBlank = modal->windowTitle();
                             TypeInto(modal, IDC_TEXT_EDIT, "Fan pair");
                             ClickButton(modal, IDOK);
                         }});
    tree->CreatePointGroup();
    EXPECT_EQ(steps.Done(), 4u);
    // Number 1 was stored for the fan above, so the proposal moves on to the next free number.
    EXPECT_EQ(proposal, "Group of Points 2");
    EXPECT_EQ(exists.text, "Group of Points 'Group of Points 1' exists already!");
    EXPECT_EQ(exists.caption, "Error");
    EXPECT_EQ(again, "Group of Points 1");
    EXPECT_EQ(afterBlank, "Create Group of Points");

    std::unique_ptr<DB_SQLite> reopened = Reopened();
    ASSERT_TRUE(reopened);
    auto* fan = dynamic_cast<CBranch*>(reopened->FindTreeItem(plant.fan->GetId()));
    ASSERT_NE(fan, nullptr);
    std::unique_ptr<GroupsXml> stored = fan->GetGroupsCopy();
    // The group stored at the start keeps index 0 and the new one is added behind it at index 1;
    // the refused attempts leave nothing.
    ASSERT_EQ(stored->GroupVect.GetCount(), 2);
    const GroupXml* made = stored->GroupVect.GetAt(1);
    EXPECT_EQ(made->GroupName, "Fan pair");
    ASSERT_EQ(made->MPoints.GetCount(), 2);
    // In row order.
    EXPECT_EQ(made->MPoints.GetAt(0)->iVal, plant.w1->GetId());
    EXPECT_EQ(made->MPoints.GetAt(1)->iVal, plant.w3->GetId());
}

TEST_F(DbTreeMenuTest, SelectMeasPointsTakesThePointsBelowOrSaysThereAreNone) {
    CBranch* empty = plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("Empty"));
    // The branch was added to the plant after the tree had loaded its rows, so the tree must be
    // told before the branch can be selected.
    tree->AddItem(empty);
    Select({empty});
    BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    tree->SelectMeasPoints();
    EXPECT_EQ(seen.text, "No points found");
    EXPECT_EQ(seen.caption, "Info");
    // With no points found, the selection stays as it was and is not cleared.
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{empty});

    // A collapsed machine is opened to show its points.
    tree->CollapseItem(plant.fan, true);
    // Makes sure that w1 is really hidden; otherwise the test would not show that the machine gets
    // opened.
    ASSERT_LT(tree->RowOfItem(plant.w1), 0);
    Select({plant.north, plant.overall});
    // Moves the focus away from the tree, so that finding it there at the end shows
    // SelectMeasPoints brought it back.
    child->GetDataList()->setFocus();
    tree->SelectMeasPoints();
    // The points replace the old selection: neither the branch north nor the overall cell stays
    // selected.
    EXPECT_EQ(Selected(), (std::vector<I_DB_TreeItem*>{plant.p1H, plant.p2V, plant.hit, plant.w1, plant.w3}));
    // The window may be inactive after the box: the tree is its focus widget.
    EXPECT_EQ(tree->window()->focusWidget(), tree);
}

TEST_F(DbTreeMenuTest, RenameByNameTakesOnlyWholeEqualNamesAndStoresThem) {
    // Begins with the searched name but is longer, so a search for a part of the name would
    // wrongly rename it.
    CDataCell* longer = plant.AddCell(plant.p2V, 7, QStringLiteral("Spectrum 2"));
    Select({plant.root});
    // The first dialog asks for the name to look for, the second for the new one; both use the
    // same box id, so only their order tells them apart.
    ModalSequence steps({[](QWidget* modal) {
                             TypeInto(modal, IDC_PARAM_EDIT, "Spectrum");
                             ClickButton(modal, IDOK);
                         },
                         [](QWidget* modal) {
                             TypeInto(modal, IDC_PARAM_EDIT, "Spektrum");
                             ClickButton(modal, IDOK);
                         }});
    tree->RenameByName();
    EXPECT_EQ(steps.Done(), 2u);
    std::unique_ptr<DB_SQLite> reopened = Reopened();
    ASSERT_TRUE(reopened);
    // Looks the cell up by id in the reopened database, because the name is the very thing that
    // changes.
    const auto storedName = [&](const CDataCell* cell) {
        return reopened->FindCell(cell->GetId())->GetName();
    };
    for (const CDataCell* renamed : {plant.spec1H, plant.spec2V, plant.specP1})
        EXPECT_EQ(storedName(renamed), "Spektrum");
    // Differs from the searched name only in its first letter's case and is left alone, so the
    // comparison is case sensitive.
    EXPECT_EQ(storedName(plant.specW1), "spectrum");
    EXPECT_EQ(storedName(longer), "Spectrum 2");
}

class DbTreeNotifyTest : public DbTreeMenuTest {
protected:
    void SetUp() override {
        DbTreeMenuTest::SetUp();
        // The server must be running before its address is put into the settings below.
        ASSERT_TRUE(server.ready());
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // TearDown puts these back by index, so a field added or moved here has to be changed
        // there in the same place.
        m_saved = {s.Sender, s.Recipient, s.Subject, s.SmtpUrl, s.SmtpUser, s.SmtpPswdHash};
        m_savedSsl = s.UseSsl;
        g_UserGlobalSettings.Sender = QStringLiteral("alarms@plant.example.org");
        g_UserGlobalSettings.Recipient = QStringLiteral("one@example.org");
        g_UserGlobalSettings.Subject = QStringLiteral("Test notification");
        g_UserGlobalSettings.SmtpUrl = server.url();
        // With no user, no password and no SSL, the mail goes to the local test server over a
        // plain connection without a login.
        g_UserGlobalSettings.SmtpUser.clear();
        g_UserGlobalSettings.SmtpPswdHash.clear();
        g_UserGlobalSettings.UseSsl = 0;
        // The last value of the overall is an alert, the envelope's is fine.
        StoreLast(plant.overall, plant.Level(2));
        StoreLast(plant.env, plant.Level(0));
    }
    void TearDown() override {
        // The settings are global and outlive the test, so they are put back here, before the base
        // class takes down the window.
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.Sender = m_saved[0];
        s.Recipient = m_saved[1];
        s.Subject = m_saved[2];
        s.SmtpUrl = m_saved[3];
        s.SmtpUser = m_saved[4];
        s.SmtpPswdHash = m_saved[5];
        s.UseSsl = m_savedSsl;
        DbTreeMenuTest::TearDown();
    }
    // Stores a single value of 7.5 whose severity is given directly, so the level does not depend
    // on any limits set for the cell. The cell must be a CDataCellStatic.
    void StoreLast(CDataCell* cell, int32_t severityId) {
        MeasValue v = treetest::StaticValue(3600, 7.5);
        SetMeasValueSeverity(v, severityId);
        std::vector<MeasValue> values{v};
        ASSERT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
    }

    testsupport::SmtpTestServer server;
    std::array<QString, 6> m_saved;
    int32_t m_savedSsl = 0;
};

TEST_F(DbTreeNotifyTest, TheMailListsTheCellsAboveLevelOne) {
    // The selected row is a branch above the machines; the cells for the mail are gathered from
    // below it.
    Select({plant.north});
    BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    tree->SendTestNotification();
    EXPECT_EQ(seen.text, "Notification was send :)");
    EXPECT_EQ(seen.caption, "Info");
    const auto mails = server.Mails();
    // One mail for the whole selection, not one for each cell.
    ASSERT_EQ(mails.size(), 1u);
    const QString body = QString::fromUtf8(mails.front().message);
    EXPECT_TRUE(body.contains("Overall"));
    // The envelope cell also has a stored value, but at level 0, so it is the level that keeps it
    // out and not missing data.
    EXPECT_FALSE(body.contains("Env"));
}

TEST_F(DbTreeNotifyTest, AFailedSendShowsTheSendersText) {
    // The settings still hold the stopped server's address, so the send fails when connecting.
    server.Stop();
    Select({plant.pump});
    BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    tree->SendTestNotification();
    EXPECT_TRUE(seen.text.startsWith("Send notification error: ")) << seen.text.toStdString();
    // The box must say more than the fixed beginning: the reason given by the sender has to follow
    // it. Its wording is not compared.
    EXPECT_GT(seen.text.size(), QString("Send notification error: ").size());
    EXPECT_EQ(seen.caption, "Error");
}

} // namespace
