// The graph pane's tab control over a recording host and a real database: page names and
// their dialogs, closing and activation, the fixed pages, the colour dots and the tab menu.
#include "GraphPaneTestSupport.h"

using namespace graphpane_test;

namespace {

class GraphTabCtrlTest : public PaneTest {};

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
