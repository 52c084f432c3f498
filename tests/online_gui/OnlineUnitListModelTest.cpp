#include "online/gui/OnlineUnitListDlgBase.h"

#include <gtest/gtest.h>

// Setting the row count of the owner-data list is a reset to that many rows.
TEST(OnlineUnitListModelTest, RowCountIsSetByReset) {
    OnlineUnitListModel model;
    model.SetColumns({{"Name", 0.5, Qt::AlignLeft}, {"State", 0.5, Qt::AlignHCenter}});
    model.SetRowCount(3);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
}
