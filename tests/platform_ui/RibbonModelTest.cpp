// The ribbon's element model without widgets: ownership, parents, look-up and copies.
#include "platform/ui/RibbonBar.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The small index comes before the large one, and an index left out is passed as -1. The caller is
// the sole owner until Add or AddSubItem takes the pointer over, so the tests keep the raw pointer
// those calls return.
std::unique_ptr<RibbonElement> Button(uint32_t id, const QString& text, int small = -1, int large = -1) {
    return std::make_unique<RibbonElement>(RibbonElementKind::Button, id, text, small, large);
}

} // namespace

TEST(RibbonModelTest, FindByIdSearchesHiddenCategoriesAndSubItemsFirstMatchWins) {
    RibbonBar bar;
    RibbonCategory* tree = bar.AddCategory("Tree", 387, 386);
    RibbonCategory* online = bar.AddCategory("Online", 567, 564);
    RibbonPanel* items = tree->AddPanel("Items");
    RibbonElement* add = items->Add(
        std::make_unique<RibbonElement>(RibbonElementKind::CombinedButton, 32809, "Add Data Cell", 3, 3));
    // Density and MinMax share id 34490, so the look-ups below can tell the first match from the
    // list of matches.
    RibbonElement* density = add->AddSubItem(Button(34490, "Density"));
    RibbonElement* minMax = add->AddSubItem(Button(34490, "MinMax"));
    // Deep sits two levels under the panel's element, so only a look-up that descends through
    // sub-items of sub-items finds it.
    RibbonElement* deep = density->AddSubItem(Button(40100, "Deep"));
    RibbonElement* start = online->AddPanel("Data Collection")->Add(Button(33837, "Start", 0, 0));
    // A tab-row element belongs to the bar but to no category or panel. Its id is the largest
    // uint32_t, 4294967295, and is looked up like any other id.
    RibbonElement* style =
        bar.AddToTabs(std::make_unique<RibbonElement>(RibbonElementKind::MenuButton, uint32_t(-1), "Style"));
    // Index 1 is Online, the second category added. Hiding it must not take its elements out of
    // the look-up.
    ASSERT_TRUE(bar.ShowCategory(1, false));
    EXPECT_EQ(bar.GetVisibleCategoryCount(), 1);

    EXPECT_EQ(bar.FindByID(33837), start);
    EXPECT_EQ(bar.FindByID(34490), density);
    EXPECT_EQ(bar.FindByID(40100), deep);
    EXPECT_EQ(bar.FindByID(uint32_t(-1)), style);
    EXPECT_EQ(bar.FindByID(1), nullptr);
    // Matches come in search order, so Density, added first, precedes MinMax.
    EXPECT_EQ(bar.FindAllByID(34490), (std::vector<RibbonElement*>{density, minMax}));

    // Parents: a sub-item's panel is its top element's.
    EXPECT_EQ(deep->GetParentElement(), density);
    EXPECT_EQ(deep->GetParentPanel(), items);
    EXPECT_EQ(deep->GetParentCategory(), tree);
    EXPECT_EQ(deep->GetParentRibbonBar(), &bar);
    EXPECT_EQ(style->GetParentPanel(), nullptr);
    EXPECT_EQ(style->GetParentRibbonBar(), &bar);
    EXPECT_FALSE(style->IsDefaultCommand());
    EXPECT_TRUE(add->IsDefaultCommand());

    // The pointers density, minMax and deep belong to the removed sub-items, so from here on only
    // their ids are used.
    add->RemoveAllSubItems();
    EXPECT_EQ(add->GetSubItemCount(), 0);
    EXPECT_EQ(bar.FindByID(40100), nullptr);
    // The index still counts the hidden category, so 1 is Online again, and its Start button
    // leaves the look-up with it.
    EXPECT_TRUE(bar.RemoveCategory(1));
    EXPECT_EQ(bar.FindByID(33837), nullptr);
}

TEST(RibbonModelTest, CloneCopiesEverySettingAndSubItemsAtEveryDepth) {
    RibbonBar bar;
    RibbonPanel* panel = bar.AddCategory("Graph", 381, 380)->AddPanel("Setting");
    RibbonElement* grid =
        panel->Add(std::make_unique<RibbonElement>(RibbonElementKind::CombinedButton, 33551, "Grid", 31, 31));
    grid->SetToolTip("Grid");
    grid->SetCheck(1);
    grid->SetEnabled(false);
    // The sub-item has the same id as its parent but no large image, so the check on
    // GetImageIndex(true) below tells the two sizes apart.
    RibbonElement* complete = grid->AddSubItem(Button(33551, "Horizontal + Vertical", 31, -1));
    complete->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::CheckBox, 33549, "Horizontal"));
    // Check state 2 differs from the 1 on the top element, so a value copied from the wrong level
    // would show.
    complete->GetSubItem(0)->SetCheck(2);
    RibbonElement* combo =
        panel->Add(std::make_unique<RibbonElement>(RibbonElementKind::ComboBox, 34150, ""));
    combo->AddItem("0.5X", 0.5);
    combo->AddItem("1X", 1.0);
    combo->SelectItem(1);
    combo->SetWidth(35);

    std::unique_ptr<RibbonElement> copy = grid->Clone();
    EXPECT_EQ(copy->GetKind(), RibbonElementKind::CombinedButton);
    EXPECT_EQ(copy->GetID(), 33551u);
    EXPECT_EQ(copy->GetText(), "Grid");
    EXPECT_EQ(copy->GetImageIndex(false), 31);
    EXPECT_EQ(copy->GetImageIndex(true), 31);
    EXPECT_EQ(copy->GetToolTip(), "Grid");
    EXPECT_EQ(copy->GetCheck(), 1);
    EXPECT_FALSE(copy->IsEnabled());
    // A clone comes back detached, with neither a panel nor a link to its source. Whoever adds it
    // to a panel sets the link with SetOriginal.
    EXPECT_EQ(copy->GetParentPanel(), nullptr);
    EXPECT_EQ(copy->GetOriginal(), nullptr);
    ASSERT_EQ(copy->GetSubItemCount(), 1);
    RibbonElement* copiedSub = copy->GetSubItem(0);
    // The sub-items are new objects whose parent is the copy. Sharing them, or keeping the old
    // parent, would tie the copy to the source's lifetime.
    EXPECT_NE(copiedSub, complete);
    EXPECT_EQ(copiedSub->GetParentElement(), copy.get());
    EXPECT_EQ(copiedSub->GetText(), "Horizontal + Vertical");
    EXPECT_EQ(copiedSub->GetImageIndex(true), -1);
    ASSERT_EQ(copiedSub->GetSubItemCount(), 1);
    EXPECT_EQ(copiedSub->GetSubItem(0)->GetKind(), RibbonElementKind::CheckBox);
    EXPECT_EQ(copiedSub->GetSubItem(0)->GetCheck(), 2);
    // The copy is separate: changing it leaves the source.
    copiedSub->SetText("Changed");
    EXPECT_EQ(complete->GetText(), "Horizontal + Vertical");

    std::unique_ptr<RibbonElement> comboCopy = combo->Clone();
    EXPECT_EQ(comboCopy->GetCount(), 2);
    EXPECT_EQ(comboCopy->GetItem(0), "0.5X");
    EXPECT_EQ(comboCopy->GetItemData(1).toDouble(), 1.0);
    EXPECT_EQ(comboCopy->GetCurSel(), 1);
    EXPECT_EQ(comboCopy->GetWidth(), 35);
}

TEST(RibbonModelTest, SourceLinkIsClearedWhenTheSourceGoes) {
    RibbonBar bar;
    RibbonPanel* panel = bar.AddCategory("Tree", 387, 386)->AddPanel("Edit");
    RibbonElement* copyButton = panel->Add(Button(57634, "Copy", 7, 7));
    // The last argument puts Favourites at index 0 and moves Tree to 1. The panel pointer taken
    // before the insertion stays in use afterwards.
    RibbonPanel* fav = bar.AddCategory("Favourites", -1, -1, 0)->AddPanel("Edit");
    RibbonElement* copy = fav->Add(copyButton->Clone());
    copy->SetOriginal(copyButton);
    EXPECT_EQ(copy->GetOriginal(), copyButton);
    EXPECT_EQ(bar.GetCategory(0)->GetName(), "Favourites");
    // Copy is the panel's sole element, so index 0 removes it and copyButton must not be
    // dereferenced again. The clone lives in the other panel and would keep a dangling link if the
    // removal did not reset it.
    ASSERT_TRUE(panel->Remove(0));
    EXPECT_EQ(copy->GetOriginal(), nullptr);
    // And a copy that goes first leaves its source sound.
    RibbonElement* paste = panel->Add(Button(57637, "Paste", 9, 9));
    RibbonElement* pasteCopy = fav->Add(paste->Clone());
    pasteCopy->SetOriginal(paste);
    // The first clone still holds index 0 of this panel, so the index of the paste clone is asked
    // for. Once it is gone, removing its source must not write to the freed clone.
    ASSERT_TRUE(fav->Remove(fav->IndexOf(pasteCopy)));
    ASSERT_TRUE(panel->Remove(panel->IndexOf(paste)));
    EXPECT_EQ(panel->GetCount(), 0);
}
