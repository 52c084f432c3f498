// A Data Viewer page in the database window of the sample plant, with the page makers the
// program registers at its start: opened from a layout file through the tab control, saved with
// the page commands into the database file and reopened from there by its path.
#include "DataViewerPlantWindow.h"
#include "support/TestSupport.h"

#include "app/MainFrame.h"
#include "database/DbXmlBlobs.h"
#include "dataviewer/layout/DvTab.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"

#include <QFile>

namespace {

constexpr uint32_t kSavePageCommand = 33392;

using DataViewerPageTest = sampleplant::DataViewerPlantTest;

TEST_F(DataViewerPageTest, ALayoutPageIsSavedAndReopenedByItsPath) {
    const QString path = WriteLayout(sampleplant::kBoardLayout);
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    CTab* page = tabs->CreateLayoutPage(path, -1, true);
    auto* tab = dynamic_cast<DvLayoutTab*>(page);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetTitle(), QStringLiteral("Board"));
    ASSERT_NE(tab->GetRootElement(), nullptr);
    tabs->ActivatePage(tab);
    // The database window sees its active page as a Data Viewer page.
    EXPECT_TRUE(m_child->IsActivePageDataViewer());

    ASSERT_TRUE(m_child->RunCmdHandler(kSavePageCommand, 0));
    tabs->ClosePage(page);
    EXPECT_EQ(tabs->FindPageByTitle(QStringLiteral("Board")), nullptr);

    // From the file again: the stored set names the layout by its path.
    ASSERT_TRUE(m_db->ReadTabTemplates());
    std::shared_ptr<Protocol> stored;
    for (const std::shared_ptr<Protocol>& set : m_db->GetTabTemplates())
        if (set->m_Name == QStringLiteral("Board"))
            stored = set;
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Tabs.GetCount(), 1);
    EXPECT_EQ(stored->Tabs[0]->ProtocolType, 3);
    EXPECT_EQ(stored->Tabs[0]->FilePath, path);
    ASSERT_TRUE(m_child->OpenPageSet(stored.get()));
    auto* reopened = dynamic_cast<DvLayoutTab*>(tabs->FindPageByTitle(QStringLiteral("Board")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetLayoutPath(), path);
    EXPECT_NE(reopened->GetRootElement(), nullptr);
}

TEST_F(DataViewerPageTest, ABrokenLayoutShowsItsSyntaxError) {
    const QString path = WriteLayout(R"({"type": "layout", "content": [})");
    QString error;
    EXPECT_EQ(MakeLayoutPage(path, m_child->GetGraphTabCtrl()->GetPane(), error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Syntax error in json file board:"))) << error.toStdString();
}

} // namespace
