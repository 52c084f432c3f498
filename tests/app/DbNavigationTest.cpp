// The window's navigation and view commands on the plant file: the next machine with and
// without the interval, the two view modes, the reset of stored graph settings read back, the
// alarm dialog's refresh, the icons' row heights, expanding and collapsing, and the bearing
// library dialog.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/dbwindow/BearingUserDlg.h"
#include "app/tree/DBTree.h"
#include "model/cells/CellXml.h"

#include <QTableWidget>

#include <cfloat>

namespace {

using treetest::At;
using treetest::TreePlant;

// The window's services the commands call, counted.
class NavChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // The overrides that only count don't pass the call on, so a command here closes, builds or
    // refreshes nothing real and a test sees just how often each service was asked for.
    void CloseNonFixedPages() override { ++closedPages; }
    void CloseSummaryPages() override { ++closedSummaries; }
    void CloseFastviewPage() override { ++closedFastview; }
    void PrepareSummaryTabs() override { ++summaries; }
    // Only a call with clear set is counted, so an expected count of 1 also fixes the argument the
    // command passes.
    void UpdateTreeGraphsForSelection(bool clear) override {
        if (clear)
            ++fastviewBuilds;
    }
    void RereadGraphViews() override { ++rereads; }
    // Answers for the alarm dialog without opening it: alertsOk true acts as OK, false as Cancel.
    bool RunAlertsDialog() override { return alertsOk; }
    // Only the argument pair 1 and 1 counts. A command that passed other values would leave
    // graphUpdates at 0.
    void UpdateAllGraphs(int reload, int keepCursor) override {
        if (reload == 1 && keepCursor == 1)
            ++graphUpdates;
    }
    void RecomputeTreeSeverity() override { ++severities; }
    void RefreshDataList() override { ++listRefills; }
    void UpdateTabSeverityIcons() override { ++tabIcons; }
    int closedPages = 0, closedSummaries = 0, closedFastview = 0, summaries = 0, fastviewBuilds = 0,
        rereads = 0;
    int graphUpdates = 0, severities = 0, listRefills = 0, tabIcons = 0;
    bool alertsOk = true;
};

class DbNavigationTest : public treetest::TreeWindowTest<NavChild> {
protected:
    // The interval bounds are static members of CDBChild and outlive the window. They go back to
    // the full range of double even when a failed ASSERT leaves a test early, so a narrowed
    // interval can't change which machines a later test finds. The lower bound is -DBL_MAX because
    // DBL_MIN is the smallest positive value.
    void TearDown() override {
        CDBChild::s_dNextMachFrom = -DBL_MAX;
        CDBChild::s_dNextMachTo = DBL_MAX;
        treetest::TreeWindowTest<NavChild>::TearDown();
    }
};

TEST_F(DbNavigationTest, NextMachineWalksOnAndStopsAtTheLast) {
    ExpandAll();
    // The setting starts at 0, so the first walks ignore the bounds and the later command 33963
    // has to turn it to 1.
    treetest::ScopedSetting interval(g_UserGlobalSettings.EnableNextMachDateInt, 0);
    // The walk may start from any selected item: here it is a data cell, and the next machine
    // after it is the fan.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    child->RunCmdHandler(33879, 0);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.fan});
    ASSERT_TRUE(tree->SelectItem(plant.press));
    child->RunCmdHandler(33879, 0);
    // From the last machine the selection stays where it is; the walk doesn't wrap round to the
    // first.
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.press});

    // With the interval only a machine with data inside it counts: the fan has none there.
    CDataCell* later = plant.AddCell(plant.pP1, 1, QStringLiteral("Later"));
    auto* statics = dynamic_cast<CDataCellStatic*>(later);
    // The single value is made with 10000, between the bounds 5000 and 20000 set below. That gives
    // the press data inside the interval, so the walk from the pump passes over the fan and ends
    // on the press.
    std::vector<MeasValue> values{treetest::StaticValue(10000, 2.0)};
    ASSERT_TRUE(statics->StoreStaticValues(values, nullptr, 0, 100));
    CDBChild::s_dNextMachFrom = At(5000);
    CDBChild::s_dNextMachTo = At(20000);
    child->RunCmdHandler(33963, 0);
    EXPECT_EQ(g_UserGlobalSettings.EnableNextMachDateInt, 1);
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    child->RunCmdHandler(33879, 0);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.press});

    ASSERT_TRUE(tree->SelectItem(plant.p1H));
    child->RunCmdHandler(33880, 0);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.p2V});
}

TEST_F(DbNavigationTest, TheTwoViewModesExcludeEachOther) {
    // The pair keeps the order in which GetViewModes returns it. Starting with the second mode on
    // makes the first command do both halves of its work: close the summaries, then build the
    // other view.
    frame.SetViewModes(false, true);
    child->RunCmdHandler(33159, 0);
    EXPECT_EQ(child->closedSummaries, 1);
    EXPECT_EQ(child->fastviewBuilds, 1);
    EXPECT_EQ(frame.GetViewModes(), (std::array<bool, 2>{true, false}));

    child->RunCmdHandler(33882, 0);
    EXPECT_EQ(child->closedFastview, 1);
    EXPECT_EQ(child->summaries, 1);
    EXPECT_EQ(frame.GetViewModes(), (std::array<bool, 2>{false, true}));

    // The same command given while its mode is on switches it off, so closedSummaries goes from 1
    // to 2 and both flags end false. closedPages stays 0 because neither mode goes through
    // CloseNonFixedPages.
    child->RunCmdHandler(33882, 0);
    EXPECT_EQ(child->closedSummaries, 2);
    EXPECT_EQ(child->closedPages, 0);
    EXPECT_EQ(frame.GetViewModes(), (std::array<bool, 2>{false, false}));
    // One press on and one off: across the two, closedFastview rises from 1 to 2.
    child->RunCmdHandler(33159, 0);
    child->RunCmdHandler(33159, 0);
    EXPECT_EQ(child->closedFastview, 2);
    EXPECT_EQ(frame.GetViewModes(), (std::array<bool, 2>{false, false}));
}

TEST_F(DbNavigationTest, ResetOfUserGraphSettingsStoresDefaults) {
    ExpandAll();
    const GraphView defaults;
    for (CDataCell* cell : {plant.overall, plant.spec1H}) {
        // Adding 3 makes the value differ from the default whatever the default is, and saving it
        // means the reset has to change the file, not just the object in memory.
        cell->GetGraphView()->Grid = defaults.Grid + 3;
        ASSERT_TRUE(cell->SaveGraphView());
    }
    // A branch without cells: only the graphs read their settings again.
    CBranch* empty = plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("Empty"));
    tree->AddItem(empty);
    ASSERT_TRUE(tree->SelectItem(empty));
    child->RunCmdHandler(33387, 0);
    EXPECT_EQ(child->rereads, 1);
    // The selected branch has no cells, so a cell outside it keeps its changed value.
    EXPECT_EQ(plant.overall->GetGraphView()->Grid, defaults.Grid + 3);

    tree->SelectItems({plant.overall, plant.spec1H});
    child->RunCmdHandler(33387, 0);
    EXPECT_EQ(child->rereads, 2);
    // The file is opened a second time so that the values come from storage. The loop also reads
    // the wave cell, which was never changed and must still have the default.
    std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
    ASSERT_TRUE(again);
    for (CDataCell* cell : {plant.overall, plant.spec1H, plant.wave}) {
        CDataCell* stored = again->FindCell(cell->GetId());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetGraphView()->Grid, defaults.Grid) << cell->GetName().toStdString();
    }
}

TEST_F(DbNavigationTest, AlarmsOkRefreshesAndCancelDoesNot) {
    child->alertsOk = false;
    child->RunCmdHandler(33161, 0);
    // The counters only grow, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(child->graphUpdates + child->severities + child->listRefills + child->tabIcons, 0);
    child->alertsOk = true;
    child->RunCmdHandler(33161, 0);
    EXPECT_EQ(child->graphUpdates, 1);
    EXPECT_EQ(child->severities, 1);
    EXPECT_EQ(child->listRefills, 1);
    EXPECT_EQ(child->tabIcons, 1);
}

TEST_F(DbNavigationTest, IconsChangeTheRowHeights) {
    ExpandAll();
    treetest::ScopedSetting icons(g_UserGlobalSettings.DisplayTreeIcons, 0);
    const QRect before = RowRect(plant.overall);
    child->RunCmdHandler(33325, 0);
    EXPECT_EQ(g_UserGlobalSettings.DisplayTreeIcons, 1);
    // Pending events run before the row is measured, so that a layout change still waiting in the
    // queue is included.
    QCoreApplication::processEvents();
    const QRect after = RowRect(plant.overall);
    EXPECT_NE(after.height(), before.height());
    child->RunCmdHandler(33325, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(RowRect(plant.overall).height(), before.height());
}

TEST_F(DbNavigationTest, ExpandAndCollapse) {
    child->RunCmdHandler(33339, 0);
    // RowOfItem gives a negative number for an item that has no visible row, so the sign tells
    // shown from hidden.
    EXPECT_GE(tree->RowOfItem(plant.specP1), 0);
    child->RunCmdHandler(33340, 0);
    EXPECT_GE(tree->RowOfItem(plant.north), 0);
    EXPECT_LT(tree->RowOfItem(plant.pump), 0);

    // The context menu's expand and collapse of the current item: the keypad keys.
    ASSERT_TRUE(tree->SelectItem(plant.north));
    child->RunCmdHandler(34211, 0);
    EXPECT_GE(tree->RowOfItem(plant.p1H), 0);
    // The tree's own menu reaches the same command.
    tree->OnCommand(34210, 0);
    EXPECT_LT(tree->RowOfItem(plant.pump), 0);
    EXPECT_GE(tree->RowOfItem(plant.north), 0);
}

TEST_F(DbNavigationTest, BearingLibraryDialogListsTheTable) {
    BearingRec bearing;
    bearing.Name = QStringLiteral("6205-2RS");
    bearing.NB = 9;
    bearing.BD = 7.94;
    bearing.PD = 39.04;
    ASSERT_TRUE(plant.db->SaveBearing(bearing));
    // The starting values all fail the checks below. If no dialog comes, or one of another type,
    // the test fails instead of passing on defaults.
    int rows = -1;
    QString name, caption;
    bool owned = true;
    // The callback is set before the command runs, because the modal dialog holds the command
    // until it is closed, which the click at the callback's end does.
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<BearingUserDlg_New*>(modal);
        if (!dlg)
            return;
        caption = dlg->windowTitle();
        owned = dlg->parentWidget() != nullptr;
        QTableWidget* table = dlg->GetTable();
        rows = table->rowCount();
        for (int r = 0; r < rows; ++r)
            if (table->item(r, 1)->text() == bearing.Name)
                name = table->item(r, 1)->text() + "/" + table->item(r, 2)->text();
        treetest::SaveArtefact(dlg, QStringLiteral("bearing-library"));
        modaltest::Item<QPushButton>(dlg, 2)->click();
    });
    child->RunCmdHandler(32907, 0);
    EXPECT_EQ(caption, "Bearings Setting");
    EXPECT_FALSE(owned);
    // The row count is compared with the table in the file, so bearings that were there before the
    // new one don't matter.
    EXPECT_EQ(rows, treetest::CountRows(plant.path, QStringLiteral("Tbl_Bearings")));
    EXPECT_EQ(name, "6205-2RS/9");
}

} // namespace
