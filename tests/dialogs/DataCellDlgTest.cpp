#include "CellDlgTestSupport.h"

using namespace celldlg_test;

namespace {

class DataCellDlgTest : public CellDlgFixture {};

TEST_F(DataCellDlgTest, Smoke) {
    RecordingPages pages(log);
    auto dlg = Show({Stored(7)});
    EXPECT_FALSE(Tabs(*dlg).empty());
    speedtest::SaveArtefact(dlg.get(), QStringLiteral("cell-dialog-frame"));
}

} // namespace
