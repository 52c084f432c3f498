// A Data Viewer page in the database window of the sample plant, with the page makers the
// program registers at its start: opened from a layout file through the tab control, saved with
// the page commands into the database file and reopened from there by its path.
#include "SamplePlantWindow.h"
#include "support/TestSupport.h"

#include "app/MainFrame.h"
#include "dataviewer/layout/DvTab.h"
#include "database/DbXmlBlobs.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"

#include <QFile>

namespace {

constexpr uint32_t kSavePageCommand = 33392;

class DataViewerPageTest : public sampleplant::SamplePlantWindowTest {
protected:
    void SetUp() override {
        RegisterDataViewerPages();
        SamplePlantWindowTest::SetUp();
    }
    void TearDown() override {
        SamplePlantWindowTest::TearDown();
        SetLayoutPageFactory({});
    }
    QString WriteLayout(const QByteArray& text) {
        const QString path = m_folder.file(QStringLiteral("board.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
};

TEST_F(DataViewerPageTest, ALayoutPageIsSavedAndReopenedByItsPath) {
    const QString path = WriteLayout(R"({"type": "layout", "name": "Board", "version": "0.2",
        "content": [{"class": "graph_text", "text": "Pumps"}]})");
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
