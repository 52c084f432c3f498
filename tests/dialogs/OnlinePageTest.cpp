// The online page of the data cell dialog: its frame, its rows and the values they start with,
// on cells of a real online database.
#include "OnlinePageTestSupport.h"

using namespace onlinepage_test;

namespace {

class OnlinePageTest : public OnlinePageFixture {};

TEST_F(OnlinePageTest, TheOnlineTabHoldsThePageWithItsGrid) {
    CellOnline2* page = Show({Cell(Ids().wbT516)});
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->Grid(), nullptr);
    EXPECT_TRUE(page->IsBuilt());
}

} // namespace
