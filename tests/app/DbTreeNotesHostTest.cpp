// The database tree as the notes page's host: the database window hands it to its graph
// pane, and it answers with the selected branches in row order and the user's tree right.
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "graphs/tabs/GraphPane.h"

#include <gtest/gtest.h>

namespace {

class DbTreeNotesHostTest : public treetest::TreeWindowTest<CDBChild> {};

TEST_F(DbTreeNotesHostTest, PaneReachesTheTreeForBranchesAndRight) {
    ASSERT_NE(child->GetGraphPane(), nullptr);
    EXPECT_EQ(child->GetGraphPane()->GetTreeHost(), static_cast<ITreeHost*>(tree));
    ExpandAll();
    // Chosen out of row order, with a data cell among them: the branches in row order.
    tree->SelectItemList({plant.fan, plant.overall, plant.p1H, plant.pump}, false);
    const std::vector<CBranch*> expected = {plant.pump, plant.p1H, plant.fan};
    EXPECT_EQ(tree->GetSelectedBranches(), expected);
    tree->SelectItemList({plant.overall}, false);
    EXPECT_TRUE(tree->GetSelectedBranches().empty());

    // The right follows the accounts: with them off everyone may change the tree.
    EXPECT_TRUE(tree->CanEditTree());
    g_UserAccounts.SetAccountsOn(true);
    EXPECT_EQ(tree->CanEditTree(), g_UserAccounts.CanEditTree());
    EXPECT_FALSE(tree->CanEditTree());
    g_UserAccounts.SetAccountsOn(false);
}

} // namespace
