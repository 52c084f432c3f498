// The tree window's own filter and named selections: the filter marks of the rows, the
// ribbon's filter commands and the selection entries of the context menu.
#include "TreeTestSupport.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeFilter.h"
#include "app/tree/TreeSelectionList.h"
#include "controls/SimpleMenu.h"
#include "platform/ui/RibbonElement.h"

#include <QAction>
#include <QMenu>

namespace {

// Checks how the tree marks filtered branches, hides and restores rows, and offers stored
// selections. The fixture reads the ribbon's filter entries and the context menu's texts back as
// plain lists, which the tests compare before and after a change. The tests write the filter's
// fields directly; to hide rows they run the search, switch the filter on and then sync the rows,
// in that order. The keep flag is a global, so the test that changes it saves it first and puts it
// back at its end.
class FilterChild : public CDBChild {
public:
    using CDBChild::CDBChild;
};

class DbTreeFilterTest : public treetest::TreeWindowTest<FilterChild> {
protected:
    // Ids come in the order of the sub-items. A missing filter button gives an empty list, just
    // like a button without entries.
    std::vector<uint32_t> FilterMenuIds() {
        std::vector<uint32_t> ids;
        platform::ui::RibbonElement* filter = frame.GetRibbonPointers().filter;
        for (int i = 0; filter && i < filter->GetSubItemCount(); ++i)
            ids.push_back(filter->GetSubItem(i)->GetID());
        return ids;
    }
    // Builds the menu anew on each call, so the texts show the state at that moment.
    QStringList MenuTexts() {
        QStringList texts;
        CDBTree::ContextMenu menu = tree->BuildContextMenu();
        if (menu.menu)
            for (const QAction* action : menu.menu->GetMenu()->actions())
                texts << action->text();
        return texts;
    }
};

TEST_F(DbTreeFilterTest, FilterMarksShowOnlyWhileTheFilterIsOn) {
    TreeFilter* filter = tree->GetTreeFilter();
    ASSERT_NE(filter, nullptr);
    auto* root = dynamic_cast<CBranch*>(plant.root);
    QString text;
    EXPECT_FALSE(tree->BuildBranchInfoText(root, text));
    // The search root decides the marks: the root above it reads as filtered, the pump itself gets
    // the short mark, and the fan beside it gets none.
    filter->m_SearchRoot.Set(tree, plant.pump);
    filter->m_bFilterOn = 1;
    ASSERT_TRUE(tree->IsFilterActive());
    EXPECT_TRUE(tree->BuildBranchInfoText(root, text));
    EXPECT_EQ(text, " [Filtered]");
    EXPECT_TRUE(tree->BuildBranchInfoText(plant.pump, text));
    EXPECT_EQ(text, " [F]");
    EXPECT_FALSE(tree->BuildBranchInfoText(plant.fan, text));
    // With the information on, the marks come before it.
    treetest::ScopedSetting info(g_UserGlobalSettings.DisplayTreeExtInfo, 1);
    EXPECT_TRUE(tree->BuildBranchInfoText(plant.pump, text));
    EXPECT_TRUE(text.startsWith(" [F] [")) << text.toStdString();
    ExpandAll();
    treetest::SaveArtefact(tree, "tree-filter-marks");
}

TEST_F(DbTreeFilterTest, TurningTheFilterOffShowsEveryItemAndRebuildsTheMenu) {
    TreeFilter* filter = tree->GetTreeFilter();
    filter->m_SearchRoot.Set(tree, plant.root);
    filter->m_strTreeItemText = QStringLiteral("Pump");
    filter->m_nItemScope = TreeFilter::kScopeTreeItems;
    ExpandAll();
    const int rows = tree->GetRowCount();
    ASSERT_TRUE(filter->RunSearch(plant.root, false));
    filter->m_bFilterOn = 1;
    tree->SyncFilterRows(plant.root);
    // The filter must really hide rows here, or the equal count at the end would prove nothing.
    ASSERT_LT(tree->GetRowCount(), rows);
    const int savedKeep = g_bKeepItem;
    // With the keep flag set, one entry stays in the ribbon menu after the filter goes off;
    // clearing the flag then empties the menu.
    g_bKeepItem = 1;
    frame.RebuildFilterMenu(true, true);
    EXPECT_TRUE(tree->TurnOffFilter());
    EXPECT_FALSE(tree->IsFilterActive());
    EXPECT_EQ(FilterMenuIds(), std::vector<uint32_t>{34130});
    ExpandAll();
    EXPECT_EQ(tree->GetRowCount(), rows);
    EXPECT_TRUE(tree->ClearKeepSelection());
    EXPECT_EQ(g_bKeepItem, 0);
    EXPECT_TRUE(FilterMenuIds().empty());
    g_bKeepItem = savedKeep;
}

TEST_F(DbTreeFilterTest, TheMenuOffersTheSavedSelections) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    QStringList texts = MenuTexts();
    EXPECT_TRUE(texts.contains("Save Selection"));
    EXPECT_FALSE(texts.contains("Use Selection"));
    TreeSelectionList* selections = tree->GetTreeSelections();
    ASSERT_NE(selections, nullptr);
    ASSERT_TRUE(selections->AddFromTree(QStringLiteral("Mine"), 1));
    ASSERT_TRUE(selections->SaveAllSelections());
    texts = MenuTexts();
    ASSERT_TRUE(texts.contains("Use Selection"));
    // The new entry must stand directly behind the save entry, not just somewhere in the menu.
    EXPECT_EQ(texts.indexOf("Use Selection"), texts.indexOf("Save Selection") + 1);

    // A new window reads the stored selections at once.
    auto* second = new FilterChild(plant.db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(second));
    ASSERT_NE(second->GetTree()->GetTreeSelections(), nullptr);
    EXPECT_EQ(second->GetTree()->GetTreeSelections()->GetSelectionCount(), 1);
    second->close();
}

} // namespace
