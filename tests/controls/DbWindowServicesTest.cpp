/*
 * Checks how a database pointer is resolved to its window and to the IGraphHost interface that
 * window may implement. One finder callback serves both lookups: FindDbWindow gives the QObject
 * the callback returns, and FindDbWindowServices gives that object's interface, or null when it
 * has none. The callback stays installed until it is replaced and refers to locals of the test, so
 * the test removes it before they go.
 */
#include "controls/GraphHost.h"
#include "database/DbHelpers.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

// A database window as the dialogs see it: counts what it is asked.
class HostStandIn : public QObject, public IGraphHost {
public:
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override { ++refreshed; }
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    // Both arguments go into one running total: UpdateAllGraphs(1, 1) adds 1 * 10 + 1 = 11, so a
    // lost argument or a second call changes it.
    void UpdateAllGraphs(int reload, int keepCursor) override { graphs += reload * 10 + keepCursor; }
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return nullptr; }
    void InvalidateTree(bool) override {}
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}

    int refreshed = 0;
    int graphs = 0;
};

} // namespace

// The registered finder's window of the database, as the interface it implements; a window
// without it, another database or no finder gives nothing to call.
TEST(DbWindowServicesTest, FindsTheRegisteredWindowOfTheDatabase) {
    HostStandIn window;
    QObject plain;
    // Made-up addresses that serve only as keys for the finder to compare; nothing here
    // dereferences them.
    auto* shown = reinterpret_cast<I_Db*>(uintptr_t(0x1000));
    auto* plainDb = reinterpret_cast<I_Db*>(uintptr_t(0x2000));
    SetDbWindowFinder([&](I_Db* db) -> QObject* {
        return db == shown ? static_cast<QObject*>(&window) : db == plainDb ? &plain : nullptr;
    });
    EXPECT_EQ(FindDbWindow(shown), &window);
    IGraphHost* host = FindDbWindowServices(shown);
    // The window's IGraphHost base lies at another address than its QObject base, hence the cast
    // before comparing.
    ASSERT_EQ(host, static_cast<IGraphHost*>(&window));
    host->RefreshDataList();
    host->UpdateAllGraphs(1, 1);
    EXPECT_EQ(window.refreshed, 1);
    EXPECT_EQ(window.graphs, 11);

    EXPECT_EQ(FindDbWindow(plainDb), &plain);
    EXPECT_EQ(FindDbWindowServices(plainDb), nullptr);
    EXPECT_EQ(FindDbWindowServices(nullptr), nullptr);

    SetDbWindowFinder(nullptr);
    EXPECT_EQ(FindDbWindow(shown), nullptr);
    EXPECT_EQ(FindDbWindowServices(shown), nullptr);
}
