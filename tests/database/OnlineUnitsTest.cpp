// The online units of a database: one unit list loaded once through the factory, look-ups,
// starting for live views, and stopping in parallel.
#include "OnlineUnitSupport.h"

#include "model/cells/DataCell.h"

#include <chrono>
#include <set>
#include <thread>

using namespace dbtest;

namespace {

class OnlineUnitsTest : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile({{QStringLiteral("A"), kFakeUnitType, 1, 1, 0},
                  {QStringLiteral("B"), kFakeUnitType, 0, 1, 0}, // disabled
                  {QStringLiteral("C"), kFakeUnitType, 1, 0, 0}, // no current values
                  {QStringLiteral("X"), 3, 1, 1, 0}});           // a type no unit answers
        FakeUnitRegistry::Get().Reset();
    }
};

TEST_F(OnlineUnitsTest, ConcurrentFirstCallsShareOneListLoadedOnce) {
    std::vector<std::thread> threads;
    std::vector<COnlineUnitList*> seen(8, nullptr);
    std::atomic<int> ready{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < 8) {
            }
            seen[i] = m_Db->GetOnlineUnitManager();
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(std::set<COnlineUnitList*>(seen.begin(), seen.end()).size(), 1u);
    // One factory call a stored row, the unknown type's included.
    EXPECT_EQ(FakeUnitRegistry::Get().factoryCalls.load(), 4);

    std::vector<IOnlineUnit*> units;
    m_Db->GetOnlineUnits(units);
    QStringList guids;
    for (IOnlineUnit* u : units)
        guids << u->GetGuid();
    EXPECT_EQ(guids, QStringList({"A", "B", "C"}));
    EXPECT_EQ(m_Db->FindOnlineUnit(QStringLiteral("X")), nullptr);
    EXPECT_EQ(m_Db->FindOnlineUnit(QStringLiteral("a")), nullptr); // case counts
    EXPECT_EQ(m_Db->FindOnlineUnit(QStringLiteral("B")), Unit(QStringLiteral("B")));
    QString name;
    EXPECT_TRUE(m_Db->GetOnlineUnitName(QStringLiteral("C"), name));
    EXPECT_EQ(name, QStringLiteral("Unit C"));
    EXPECT_FALSE(m_Db->GetOnlineUnitName(QStringLiteral("X"), name));

    // A cell finds its unit through its point; the point of the unknown type has none.
    EXPECT_EQ(CellOf(QStringLiteral("A"))->GetPointSensor(), Unit(QStringLiteral("A")));
    EXPECT_EQ(CellOf(QStringLiteral("X"))->GetPointSensor(), nullptr);
    EXPECT_EQ(CellOf(QString())->GetPointSensor(), nullptr);

    // A unit marked deleted is left out of the list of units, and still found by guid.
    ASSERT_TRUE(m_Db->GetOnlineUnitManager()->MarkDeleted(QStringLiteral("B")));
    m_Db->GetOnlineUnits(units);
    EXPECT_EQ(units.size(), 2u);
    EXPECT_EQ(m_Db->GetOnlineUnitManager()->CountUnits(0), 2);
    EXPECT_EQ(m_Db->FindOnlineUnit(QStringLiteral("B")), Unit(QStringLiteral("B")));
    EXPECT_EQ(FakeUnitRegistry::Get().factoryCalls.load(), 4);
}

TEST_F(OnlineUnitsTest, LoadingReportsTheUnitsItCouldNotMake) {
    COnlineUnitList list(m_Db.get());
    EXPECT_FALSE(list.LoadUnits()); // the unknown type
    EXPECT_EQ(list.CountUnits(0), 3);
    EXPECT_EQ(list.GetUnitsOfType(kFakeUnitType).size(), 3u);
    EXPECT_TRUE(list.GetUnitsOfType(0).empty());
    EXPECT_TRUE(list.GetUnitsOfType(10).empty());
    EXPECT_EQ(list.FindUnitByName(QStringLiteral("Unit C")), list.FindUnit(QStringLiteral("C")));
    const int before = FakeUnitRegistry::Get().destroyed.load();
    list.DeleteAllUnits();
    EXPECT_EQ(FakeUnitRegistry::Get().destroyed.load() - before, 3);

    // Without a factory no unit is made at all.
    COnlineUnitList::SetUnitFactory(nullptr);
    EXPECT_FALSE(list.LoadUnits());
    EXPECT_EQ(list.CountUnits(0), 0);
    EXPECT_EQ(COnlineUnitList::CreateUnit(UnitXml(QStringLiteral("N"), kFakeUnitType), m_Db.get()), nullptr);
}

TEST_F(OnlineUnitsTest, LiveViewsStartTheUnitsOnceUntilTheyAreStopped) {
    FakeUnit* a = nullptr;
    ASSERT_NE(m_Db->GetOnlineUnitManager(), nullptr);
    a = Unit(QStringLiteral("A"));
    FakeUnit* b = Unit(QStringLiteral("B"));
    FakeUnit* c = Unit(QStringLiteral("C"));
    ASSERT_TRUE(a && b && c);

    // Suspended, nothing starts and nothing is cleared.
    CDataCell* cell = CellOf(QStringLiteral("A"));
    m_Db->SetCellMeasureNowState(cell, 3, QStringLiteral("busy"), kUndefinedUnit);
    m_Db->SetLiveSuspended(true);
    m_Db->ResetLiveBuffersOnce();
    EXPECT_FALSE(m_Db->AreUnitsStarted());
    EXPECT_EQ(a->restarts.load(), 0);
    double ms = 0;
    EXPECT_TRUE(m_Db->GetMeasureNowStateTime(cell, ms));
    m_Db->SetLiveSuspended(false);

    m_Db->ResetLiveBuffersOnce();
    m_Db->ResetLiveBuffersOnce();
    EXPECT_TRUE(m_Db->AreUnitsStarted());
    EXPECT_EQ(a->restarts.load(), 1);
    EXPECT_EQ(b->restarts.load(), 0);                     // disabled
    EXPECT_EQ(c->restarts.load(), 0);                     // no current values
    EXPECT_FALSE(m_Db->GetMeasureNowStateTime(cell, ms)); // the cells' results were cleared

    m_Db->StopOnlineUnitThreads();
    EXPECT_FALSE(m_Db->AreUnitsStarted());
    EXPECT_EQ(a->stops.load(), 1);
    m_Db->StopOnlineUnitThreads(); // not started: nothing to stop
    EXPECT_EQ(a->stops.load(), 1);
    m_Db->ResetLiveBuffersOnce();
    EXPECT_EQ(a->restarts.load(), 2);
    EXPECT_EQ(b->restarts.load(), 0);
    EXPECT_EQ(c->restarts.load(), 0);

    // Closing stops the started units, then destroys the list with them.
    const int destroyedBefore = FakeUnitRegistry::Get().destroyed.load();
    const int stopsBefore = FakeUnit::StopsOfAllUnits().load();
    ASSERT_TRUE(m_Db->CloseDatabase());
    // Every unit of the list gets its stop; they are gone now, so their own counters can't be
    // read any more.
    EXPECT_EQ(FakeUnit::StopsOfAllUnits().load() - stopsBefore, 3);
    EXPECT_EQ(FakeUnitRegistry::Get().destroyed.load() - destroyedBefore, 3);
    EXPECT_EQ(Unit(QStringLiteral("A")), nullptr);
}

TEST_F(OnlineUnitsTest, ClosingUnitsThatNeverStartedStopsNone) {
    ASSERT_NE(m_Db->GetOnlineUnitManager(), nullptr);
    const int stopsBefore = FakeUnit::StopsOfAllUnits().load();
    ASSERT_TRUE(m_Db->CloseDatabase());
    EXPECT_EQ(FakeUnit::StopsOfAllUnits().load(), stopsBefore);
    EXPECT_EQ(FakeUnitRegistry::Get().destroyed.load(), 3);
    // A second close finds nothing to free.
    EXPECT_TRUE(m_Db->CloseDatabase());
    EXPECT_EQ(FakeUnitRegistry::Get().destroyed.load(), 3);
}

class SlowStopTest : public OnlineUnitFileTest {};

TEST_F(SlowStopTest, UnitsStopTogether) {
    MakeFile(
        {{QStringLiteral("S1"), kFakeUnitType, 1, 1, 300}, {QStringLiteral("S2"), kFakeUnitType, 1, 1, 300}});
    m_Db->ResetLiveBuffersOnce();
    ASSERT_EQ(Unit(QStringLiteral("S1"))->restarts.load(), 1);
    ASSERT_EQ(Unit(QStringLiteral("S2"))->restarts.load(), 1);
    const auto start = std::chrono::steady_clock::now();
    m_Db->StopOnlineUnitThreads();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Unit(QStringLiteral("S1"))->stops.load(), 1);
    EXPECT_EQ(Unit(QStringLiteral("S2"))->stops.load(), 1);
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::milliseconds(550)); // in turn they would take 600 ms
}

} // namespace
