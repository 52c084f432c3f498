// The window's route services: cells that leave the routes (with the route window's rows) and
// cells that join the routes visiting their points or machines, also through a move of the tree.
#include "NewCellsTestSupport.h"

#include "app/route/RouteTree.h"
#include "app/tree/TreeClipboard.h"

namespace {

using namespace newcells;

// Fixture for the route services. It keeps the route list at hand and adds helpers that store
// routes and cells, so tests can compare routes in memory, the count of saves and, after Reopen,
// the content of the file.
class DbRouteServicesTest : public NewCellsFixture<CDBChild> {
protected:
    void SetUp() override {
        // The clipboard is global and could still hold items cut or copied in an earlier test, so
        // it is emptied before the new database is set up.
        g_TreeClipboard.Clear();
        NewCellsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        routes = child->GetRouteWnd()->GetRouteList();
        child->ShowRouteWnd();
        routes->ReloadRoutes();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Emptied before the base tears down the tree that the clipboard's items come from.
        g_TreeClipboard.Clear();
        NewCellsFixture::TearDown();
    }
    // The saved route has to outlive this helper, so the unique_ptr releases it and the caller
    // gets a plain pointer.
    CRoute* AddRoute(const QString& name, const std::vector<CDataCell*>& cells) {
        std::unique_ptr<CRoute> route = CreateNewRoute(db.get(), name);
        for (CDataCell* cell : cells)
            EXPECT_TRUE(route->AddItem(cell));
        EXPECT_TRUE(route->Save());
        routes->ReloadRoutes();
        return route.release();
    }
    CDataCell* RouteCell(CBranch* point, const QString& name) {
        CDataCell* cell = AddCell(point, 1, name);
        // Set before the insert, so the stored row carries it. A cell added without this step is
        // not taken into matching routes.
        cell->SetToRoute(1);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // Tests turn cells into ids before Reopen, because afterwards only ids can be compared with
    // the file.
    static std::vector<int32_t> Ids(std::initializer_list<const CDataCell*> cells) {
        std::vector<int32_t> ids;
        for (const CDataCell* cell : cells)
            ids.push_back(cell->GetId());
        return ids;
    }
    CNRouteList* routes = nullptr;
};

TEST_F(DbRouteServicesTest, AMemberLeavesEveryRouteEachStoredOnceAndTheShownRouteLosesItsRow) {
    CDataCell* other = RouteCell(p1, QStringLiteral("Other"));
    CDataCell* kept = RouteCell(t1, QStringLiteral("Kept"));
    CRoute* r2 = AddRoute(QStringLiteral("R2"), {ov, kept});
    // A second cell, so that the route still has a member and a row to show after the removal.
    ASSERT_TRUE(r1->AddItem(other));
    ASSERT_TRUE(db->StoreRoute(r1));
    // The cell that no route takes any more.
    kept->SetToRoute(2);
    routes->GetList()->SelectRoute(r1);
    QCoreApplication::processEvents();
    ASSERT_NE(routes->GetTree()->FindRowFor(ov), nullptr);
    // Setting up the routes stored them too; clearing the counts leaves just the saves of the call
    // under test.
    db->routeSaves.clear();

    child->RemoveCellsFromRoutes({ov, kept});
    EXPECT_FALSE(r1->ContainsItem(ov));
    EXPECT_FALSE(r2->ContainsItem(ov));
    // This cell was passed in as well, but with its route setting at 2 it keeps its place.
    EXPECT_TRUE(r2->ContainsItem(kept));
    EXPECT_EQ(routes->GetTree()->FindRowFor(ov), nullptr);
    EXPECT_NE(routes->GetTree()->FindRowFor(other), nullptr);
    // Saves counted by route id: one each, although two cells were passed in.
    EXPECT_EQ(db->routeSaves, (std::map<int32_t, int>{{r1->GetDbId(), 1}, {r2->GetDbId(), 1}}));
    const int32_t id1 = r1->GetDbId(), id2 = r2->GetDbId();
    const std::vector<int32_t> want1 = Ids({other}), want2 = Ids({kept});
    (void)Reopen();
    EXPECT_EQ(StoredRouteCells(path, id1), want1);
    EXPECT_EQ(StoredRouteCells(path, id2), want2);
}

TEST_F(DbRouteServicesTest, NewCellsJoinTheRoutesOfTheirMachineOnceAndOthersAreLeftAlone) {
    CDataCell* onT1 = RouteCell(t1, QStringLiteral("New 1"));
    CDataCell* onT2 = RouteCell(t2, QStringLiteral("New 2"));
    CDataCell* notMember = AddCell(t2, 1, QStringLiteral("Plain"));
    CDataCell* elsewhere = RouteCell(q1, QStringLiteral("Far"));
    CRoute* empty = AddRoute(QStringLiteral("Empty"), {});
    db->routeSaves.clear();
    // Five cells go in and two join. One lacks the route setting, one lies elsewhere, and the last
    // is already a member and must not be entered twice.
    child->AddCellsToMatchingRoutes({onT1, onT2, notMember, elsewhere, ov});
    EXPECT_EQ(r1->GetItems(), (std::vector<CDataCell*>{ov, onT1, onT2}));
    EXPECT_TRUE(empty->GetItems().empty());
    // Two cells joined but the route was stored once; the empty route matched nothing and was not
    // stored.
    EXPECT_EQ(db->routeSaves, (std::map<int32_t, int>{{r1->GetDbId(), 1}}));
    // Cells right under their machines have no point in common with each other.
    CDataCell* onM1 = RouteCell(m1, QStringLiteral("On M1"));
    CRoute* machineRoute = AddRoute(QStringLiteral("Machine"), {onM1});
    CDataCell* onM2 = RouteCell(m2, QStringLiteral("On M2"));
    db->routeSaves.clear();
    child->AddCellsToMatchingRoutes({onM2});
    EXPECT_EQ(machineRoute->GetItems(), std::vector<CDataCell*>{onM1});
    EXPECT_TRUE(db->routeSaves.empty());
    const int32_t id = r1->GetDbId();
    const std::vector<int32_t> want = Ids({ov, onT1, onT2});
    (void)Reopen();
    EXPECT_EQ(StoredRouteCells(path, id), want);
}

TEST_F(DbRouteServicesTest, APointCutAndPastedOnAnotherMachineChangesItsRoutes) {
    CDataCell* far = RouteCell(q1, QStringLiteral("Far"));
    CRoute* r2 = AddRoute(QStringLiteral("R2"), {far});
    Select({p1});
    // The cut only marks the point; the move happens at the paste, after the target has been
    // selected.
    tree->CutSelection();
    Select({m2});
    tree->Paste();
    QCoreApplication::processEvents();
    ASSERT_EQ(p1->GetParent(), m2);
    // The move alone changes the routes: the cell leaves its old route and is appended to the
    // other, after the cell already there.
    EXPECT_FALSE(r1->ContainsItem(ov));
    EXPECT_TRUE(r2->ContainsItem(ov));
    const int32_t id1 = r1->GetDbId(), id2 = r2->GetDbId();
    const std::vector<int32_t> want2 = Ids({far, ov});
    (void)Reopen();
    EXPECT_TRUE(StoredRouteCells(path, id1).empty());
    EXPECT_EQ(StoredRouteCells(path, id2), want2);
}

} // namespace
