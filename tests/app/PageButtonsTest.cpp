// The page buttons of the ribbon on a copy of the sample plant, as the router enables and runs
// them: the boxes on a new report page without a graph window, the saving of a Data Viewer page,
// and the Data Viewer's Screenshot, grey without a Data Viewer page.
#include "DataViewerPlantWindow.h"
#include "NewCellsTestSupport.h"

#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabImage.h"
#include "platform/ui/CmdRouter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr uint32_t kTextBox = 33212, kTextBoxNew = 33864, kTimeBox = 33213, kImageBox = 33350;
constexpr uint32_t kSavePage = 33392, kScreenshot = 34351;

int NoPicture(I_Db*, int, QWidget*) {
    return -1;
}

class PageButtonsTest : public sampleplant::DataViewerPlantTest {
protected:
    void SetUp() override {
        CTabImage::SetImageChooser(&NoPicture);
        DataViewerPlantTest::SetUp();
    }
    void TearDown() override {
        DataViewerPlantTest::TearDown();
        CTabImage::SetImageChooser(nullptr);
    }
    platform::ui::CmdRouter& Router() { return m_frame.GetRouter(); }
    CGraphTabCtrl* Tabs() const { return m_child->GetGraphTabCtrl(); }
    CTab* DataViewerPage() {
        const QString layout = WriteLayout(sampleplant::kBoardLayout);
        CTab* page = Tabs()->CreateLayoutPage(layout, -1, true);
        if (page)
            Tabs()->ActivatePage(page);
        return page;
    }
};

} // namespace

TEST_F(PageButtonsTest, TheBoxesAreOnAndAddTheirBoxToANewReportPage) {
    CTab* report = Tabs()->CreateNewPage(false, CTab::kFormatA4);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Tabs()->GetActiveTab(), report);
    ASSERT_TRUE(report->GetWindows().empty());
    size_t boxes = 0;
    for (uint32_t id : {kTextBox, kTextBoxNew, kTimeBox, kImageBox}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Router().IsCommandEnabled(id));
        EXPECT_TRUE(Router().Dispatch(id));
        EXPECT_EQ(report->GetWindows().size(), ++boxes);
    }
    // The "+" page takes none.
    Tabs()->ActivatePage(Tabs()->GetPlusTab());
    for (uint32_t id : {kTextBox, kTimeBox, kImageBox})
        EXPECT_FALSE(Router().IsCommandEnabled(id)) << id;
}

TEST_F(PageButtonsTest, ADataViewerPageIsSavedFromTheRibbon) {
    ASSERT_NE(DataViewerPage(), nullptr);
    ASSERT_TRUE(Router().IsCommandEnabled(kSavePage));
    ASSERT_TRUE(Router().Dispatch(kSavePage));
    const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
    EXPECT_EQ(
        newcells::Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_TabTempl WHERE Name = 'Board' AND "
                                              "Params LIKE '%<ProtocolType>3</ProtocolType>%';")),
        QStringLiteral("1"));
}

TEST_F(PageButtonsTest, ScreenshotIsGreyWithoutADataViewerPageAndCopiesOne) {
    EXPECT_FALSE(Router().IsCommandEnabled(kScreenshot));
    CTab* graphs = Tabs()->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(graphs, nullptr);
    EXPECT_FALSE(Router().IsCommandEnabled(kScreenshot));

    CTab* board = DataViewerPage();
    ASSERT_NE(board, nullptr);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Router().IsCommandEnabled(kScreenshot));
    ASSERT_TRUE(Router().Dispatch(kScreenshot));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), board->size());
}
