// The Graph tab's cursor-type, graph-type and x-unit lists of a real main frame: their
// entries, a refill, and the favourites tab's copy that follows it; and the database window's
// paste condition over its tree.
#include "app/tree/DbTreeGraphMenus.h"
#include "TreeTestSupport.h"
#include "app/MainFrame.h"
#include "app/ribbon/RibbonFavorites.h"
#include "app/tree/TreeClipboard.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <QDir>
#include <QMenu>
#include <QTest>

namespace {

using platform::ui::RibbonElement;

// Compares the lists of three ribbon buttons with fixed tables of id, text and image, and checks
// when the database window allows a paste. The button contents are flattened into plain entries so
// that a whole list can be compared in one step, order included. A list is filled through the
// source button alone, and the copy on the favourites tab has to follow from that same call. The
// paste tests mark items on a global clipboard, which is cleared after each of them.
struct Entry {
    uint32_t id;
    QString text;
    int image;
    bool operator==(const Entry&) const = default;
};

// Keeps the order of the sub-items, so comparing two results checks position as well as content.
// The button must not be null.
std::vector<Entry> EntriesOf(const RibbonElement* button) {
    std::vector<Entry> out;
    for (int i = 0; i < button->GetSubItemCount(); ++i) {
        const RibbonElement* e = button->GetSubItem(i);
        out.push_back({e->GetID(), e->GetText(), e->GetImageIndex(false)});
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// failed comparison would print raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.id << " \"" << e.text.toStdString() << "\" " << e.image;
}

class DbTreeGraphMenusTest : public treetest::TreeWindowTest<CDBChild> {};

TEST_F(DbTreeGraphMenusTest, FillsGiveTheirTablesOnceAndTheFavouriteCopyFollows) {
    FrameRibbonPointers& ribbon = frame.GetRibbonPointers();
    ASSERT_NE(ribbon.cursorType, nullptr);
    ASSERT_NE(ribbon.graphType, nullptr);
    ASSERT_NE(ribbon.xUnit, nullptr);
    // The order is that of the list, not of the ids: 33579 stands before 33572.
    const std::vector<Entry> cursors = {
        {33555, "None", 0},        {33556, "Single", 1},     {33579, "Harmonic", 8}, {33572, "Sideband", 9},
        {33574, "Delta RMS", 4},   {33576, "Delta Max", 5},  {33578, "Band", 19},    {33697, "Periodic", 9},
        {33700, "Delta 0 - P", 6}, {33701, "Delta P - P", 7}};
    const std::vector<Entry> graphTypes = {{33734, "Amplitude", 0},
                                           {33736, "Amplitude + Phase", 1},
                                           {33740, "Amplitude + Trend", 8},
                                           {33741, "Amplitude Stacked", 9},
                                           {34064, "Y Unit Relation", 0},
                                           {33742, "Waterfall", 4},
                                           {34218, "Circular", 4},
                                           {34004, "Spectrograph", 4},
                                           {33796, "Orbit", 5},
                                           {33803, "Time A", 19},
                                           {33804, "Time B", 9},
                                           {33805, "A B", 6},
                                           {33807, "Orbit A B", 7},
                                           {33812, "Amplitude Phase Speed / Time", 7},
                                           {33816, "Amplitude Phase / Time", 7},
                                           {33819, "Amplitude Phase / Speed", 7},
                                           {33818, "Amplitude / Speed", 7},
                                           {33821, "Polar", 7},
                                           {33825, "Amplitude + Spectrum", 7},
                                           {34055, "Delvan", 7},
                                           {34057, "Delvan + Trend", 7}};
    const std::vector<Entry> units = {{33592, "Hz", -1},   {33594, "RPM", -1},     {33591, "CPS", -1},
                                      {33593, "CPM", -1},  {33595, "x Speed", -1}, {34046, "Date/Time", -1},
                                      {34469, "Speed", -1}};
    // Filled as the frame built its ribbon, and refilled once each.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass sees the lists as the frame built them, the second sees them after one
        // refill. A fill that appended instead of replacing would show 20 cursor entries instead
        // of 10 in the second pass.
        EXPECT_EQ(EntriesOf(ribbon.cursorType), cursors);
        EXPECT_EQ(EntriesOf(ribbon.graphType), graphTypes);
        EXPECT_EQ(EntriesOf(ribbon.xUnit), units);
        FillCursorTypeButton(ribbon.cursorType);
        FillGraphTypeButton(ribbon.graphType);
        FillUnitXButton(ribbon.xUnit);
    }
    // A null button must be accepted; getting past this call is the whole check.
    FillUnitXButton(nullptr);

    // The favourite copy of the cursor-type button is made again with the new list.
    ASSERT_NE(frame.FindFavTab(), nullptr);
    CRibbonFavTab& favourites = frame.GetFavTab();
    // Removed first so that the add starts without this command, whatever the favourites held
    // before.
    favourites.RemoveCommand(33229);
    ASSERT_TRUE(favourites.AddCommand(33229));
    // One stale entry makes the source differ from its table, so the full list found on the copy
    // later can only come from the fill.
    ribbon.cursorType->RemoveAllSubItems();
    ribbon.cursorType->AddSubItem(std::make_unique<CMyMFCRibbonButton>(1, QStringLiteral("stale")));
    ASSERT_TRUE(favourites.RefreshButtonCopy(ribbon.cursorType, true));
    // Looks the copy up again on each call, because a refresh makes the copy anew and a pointer
    // kept from before would no longer be the element on the tab.
    const auto copyOnTab = [&]() -> RibbonElement* {
        platform::ui::RibbonCategory* tab = favourites.FindCategory();
        return tab ? tab->FindByID(33229) : nullptr;
    };
    ASSERT_NE(copyOnTab(), nullptr);
    // The tab must hold an element of its own, not the source button itself.
    ASSERT_NE(copyOnTab(), ribbon.cursorType);
    EXPECT_EQ(copyOnTab()->GetSubItemCount(), 1);
    FillCursorTypeButton(ribbon.cursorType);
    ASSERT_NE(copyOnTab(), nullptr);
    // The fill was given only the source button, yet the copy has gone from one entry to all ten.
    EXPECT_EQ(EntriesOf(copyOnTab()), cursors);
    // The new copy must still lead back to its source button.
    EXPECT_EQ(copyOnTab()->GetOriginal(), ribbon.cursorType);
    favourites.RemoveCommand(33229);
}

// The cursor-type button's menu as the Graph tab opens it: the filled entries in their order,
// each entry's row drawn with its text.
TEST_F(DbTreeGraphMenusTest, CursorTypeMenuShowsTheFilledEntries) {
    FrameRibbonPointers& ribbon = frame.GetRibbonPointers();
    // The Graph tab has to be the active one, and pending events handled, before its button's menu
    // is opened.
    ASSERT_TRUE(frame.GetRibbonBar()->SetActiveCategory(ribbon.graph));
    QCoreApplication::processEvents();
    QMenu* menu = treetest::OpenRibbonMenu(ribbon.cursorType);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{"None", "Single", "Harmonic", "Sideband", "Delta RMS", "Delta Max", "Band",
                                  "Periodic", "Delta 0 - P", "Delta P - P"}));
    const QImage picture = menu->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graph-cursor-type-menu.png"));
    // Each entry's row holds text pixels right of its icon; grey, since no graph window takes
    // the commands yet.
    for (QAction* action : menu->actions()) {
        // The action's rectangle is in menu coordinates and is used directly to index the picture,
        // which fits a device pixel ratio of 1.
        const QRect r = menu->actionGeometry(action);
        // Counts pixels darker than grey 200, starting 30 pixels from the left edge to leave the
        // icon out. More than 5 of them count as drawn text.
        int text = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 30; x < r.right(); ++x)
                text += qGray(picture.pixel(x, y)) < 200;
        EXPECT_GT(text, 5) << action->text().toStdString();
    }
    menu->close();
}

} // namespace

namespace {

class DbTreeWindowPasteTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    // The clipboard is global and refers to items of this test's tree, so it is emptied before the
    // base class takes its window and data down.
    void TearDown() override {
        g_TreeClipboard.Clear();
        treetest::TreeWindowTest<CDBChild>::TearDown();
    }
};

// The window's paste condition is the tree's: marked items that every selected item takes.
TEST_F(DbTreeWindowPasteTest, WindowPastesOnlyWhereTheTreeCan) {
    ExpandAll();
    // Nothing is marked yet, so there is nothing to paste.
    EXPECT_FALSE(child->CanTreePaste());
    g_TreeClipboard.Mark(TreeClipboard::kCut, tree, {plant.fan});
    // A marked item alone is not enough: without a selected target the answer stays no.
    tree->ClearSelection();
    EXPECT_FALSE(child->CanTreePaste());
    tree->SetRowSelected(tree->RowOfItem(plant.south), true);
    EXPECT_TRUE(child->CanTreePaste());
    // Both rows are now selected. The first still takes the fan, but one item that does not is
    // enough to refuse the paste.
    tree->SetRowSelected(tree->RowOfItem(plant.w1), true);
    EXPECT_FALSE(child->CanTreePaste());
}

} // namespace
