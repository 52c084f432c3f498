// A multigraph of two of pump P2's cells in its "Y Unit Relation" view on the sample plant, while
// the tree changes under it (a bearing added in P2's Properties): the window draws its relation
// again, never an internal error.
#include "ModalDriver.h"
#include "SamplePlantWindow.h"
#include "support/TestSupport.h"

#include "app/MainFrame.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListColourSet.h"
#include "controls/MyTabCtrl.h"
#include "core/ProgramFolders.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "dialogs/tree/TreeBearings.h"
#include "dialogs/tree/TreeDlg.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Static2.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using sampleplant::FindByPath;

// A missing button ends only this function, because ASSERT_NE returns from the function it stands
// in. The caller runs on with nothing clicked, and the id is in the failure message.
void Click(QWidget* window, int id) {
    auto* button = modaltest::Item<QPushButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

class SamplePlantRelationViewTest : public sampleplant::SamplePlantWindowTest {
protected:
    // The settings, fonts and colours of a first start, with the trends of several cells in one
    // window; put back afterwards.
    void BeforeWindow() override {
        // Taken before the remove below, so that there is still a file to put back.
        m_keptFile = std::make_unique<testsupport::ScopedFileRestore>(GetCfgIniPath());
        m_kept = g_UserGlobalSettings;
        m_keptStyle = g_GraphStyleSet;
        QFile::remove(GetCfgIniPath());
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        g_GraphStyleSet.Load();
        // Set after Load, which would overwrite it. TrendWindows collects only GraphWnd_Static2,
        // the type the test expects with this value.
        g_UserGlobalSettings.StaticV2 = 1;
    }
    void TearDown() override {
        // The base fixture goes first, so that whatever its teardown writes to the settings or the
        // ini file is undone by the lines below.
        SamplePlantWindowTest::TearDown();
        g_UserGlobalSettings = m_kept;
        g_GraphStyleSet = m_keptStyle;
        m_keptFile.reset();
    }
    I_DB_TreeItem* Item(const QStringList& path) {
        return dynamic_cast<I_DB_TreeItem*>(FindByPath(m_tree->GetRootItem(), path));
    }
    // Looks the windows up anew at each call, as a change of the tree may replace them. The result
    // is empty without a tab control or an active page, and graph windows of other types are left
    // out.
    std::vector<GraphWnd_Static2*> TrendWindows() {
        std::vector<GraphWnd_Static2*> found;
        CTab* page = m_child->GetGraphTabCtrl() ? m_child->GetGraphTabCtrl()->GetActiveTab() : nullptr;
        std::vector<IGraphWnd*> graphs;
        if (page)
            page->GetGraphWindows(graphs);
        for (IGraphWnd* graph : graphs)
            if (auto* trend = dynamic_cast<GraphWnd_Static2*>(graph))
                found.push_back(trend);
        return found;
    }
    void Idle() {
        // Each wait runs the event loop, so that timers and queued results are delivered before
        // the windows are waited for. Work that one round starts is caught by the next. The window
        // list is read again in each round, since events may open or close windows.
        for (int round = 0; round < 4; ++round) {
            QTest::qWait(20);
            for (GraphWnd_Static2* w : TrendWindows())
                w->WaitUntilIdle();
        }
    }
    std::unique_ptr<testsupport::ScopedFileRestore> m_keptFile;
    cUserGlobalSettings m_kept;
    CGraphStyleSet m_keptStyle;
};

TEST_F(SamplePlantRelationViewTest, ARelationViewDrawsAgainAfterABearingIsAddedToItsMachine) {
    const QStringList point{"Pump station", "Pump P2", "Pump DE H"};
    I_DB_TreeItem* velocity = Item(point + QStringList{"Overall velocity"});
    I_DB_TreeItem* temperature = Item(point + QStringList{"Bearing temperature"});
    ASSERT_TRUE(velocity && temperature);
    m_tree->SelectItems({velocity, temperature});
    QCoreApplication::processEvents();
    m_tree->OnCreateMultigraph();
    Idle();
    std::vector<GraphWnd_Static2*> windows = TrendWindows();
    // Two cells in one window: the multigraph was made, not one graph per cell.
    ASSERT_EQ(windows.size(), 1u);
    // "Y Unit Relation" over the temperature, the second cell the chooser offers.
    modaltest::WhenModal([&](QWidget* modal) {
        auto* combo = modal->findChild<QComboBox*>();
        ASSERT_TRUE(combo && combo->count() == 2);
        combo->setCurrentIndex(1);
        Click(modal, platform::ui::IDOK);
    });
    // The handler above has to be in place before this call, because the chooser is modal and must
    // be answered while it is open.
    windows.front()->SetDisplayMode(4);
    Idle();
    ASSERT_EQ(windows.front()->GetViewType(), 4);
    // Gives -1 unless there is exactly one trend window with exactly one painter that is not null.
    // A lost window or painter therefore fails the comparison with 0 just as an error kind does.
    auto painterError = [&] {
        std::vector<GraphWnd_Static2*> now = TrendWindows();
        if (now.size() != 1 || now.front()->painters.size() != 1 || !now.front()->painters.front())
            return -1;
        return now.front()->painters.front()->GetErrorKind();
    };
    ASSERT_EQ(painterError(), 0);
    // Cells can be compared by pointer only here, before the tree changes. After the reload the
    // check goes by name.
    ASSERT_EQ(windows.front()->buffer->GetCurrentCell(), dynamic_cast<CDataCell*>(temperature));

    // P2's Properties -> Bearings -> Add: a bearing of the library, then OK.
    I_DB_TreeItem* machine = Item({"Pump station", "Pump P2"});
    ASSERT_NE(machine, nullptr);
    // Set by the inner handler once it has chosen a bearing and pressed OK. Without it, the checks
    // at the end could pass although the tree had never changed.
    bool added = false;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CTreeDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        dlg->GetTabCtrl()->SelectPageByTitle(QStringLiteral("Bearings"));
        CTreeBearings* page = dlg->GetBearingsPage();
        if (page) {
            // Registered before Add is pressed, since that click opens the chooser on top of the
            // Properties dialog and the click has to be answered from inside.
            modaltest::WhenModal(
                [&](QWidget* shown) {
                    auto* chooser = dynamic_cast<BearingImportDlg*>(shown);
                    ASSERT_NE(chooser, nullptr);
                    auto* list = chooser->GetList();
                    ASSERT_GT(list->topLevelItemCount(), 0);
                    list->topLevelItem(0)->setSelected(true);
                    Click(chooser, platform::ui::IDOK);
                    added = true;
                    // If OK leaves the chooser open, it is rejected here so that its modal loop
                    // ends and the test goes on.
                    if (chooser->isVisible())
                        chooser->reject();
                },
                dlg);
            Click(page, CTreeBearings::IDC_ADD);
        }
        Click(dlg, platform::ui::IDOK);
        if (dlg->isVisible())
            dlg->reject();
    });
    m_child->EditItemProperties({machine});
    Idle();
    EXPECT_TRUE(added);

    // The earlier pointers may belong to windows that the reload closed, so the list is fetched
    // again before use.
    windows = TrendWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front()->GetViewType(), 4);
    // The temperature is still the horizontal cell, found again among the reloaded cells.
    CDataCell* current = windows.front()->buffer->GetCurrentCell();
    EXPECT_TRUE(current && current->GetName() == QStringLiteral("Bearing temperature"));
    treetest::SaveArtefact(windows.front(), QStringLiteral("relation-view-after-tree-change"));
    EXPECT_EQ(painterError(), 0);
}

} // namespace
