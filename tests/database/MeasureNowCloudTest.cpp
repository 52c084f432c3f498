// The cloud service's measure-now requests on a real file: one task a unit, the bounded wait,
// the log lines, the retry timer, the time map, and a close while the requests are grouped.
#include "OnlineUnitSupport.h"

#include "database/cloud/CloudUpload.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

using namespace dbtest;

namespace {

class MeasureNowCloudTest : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile(
            {{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}, {QStringLiteral("D"), kFakeUnitType, 1, 1, 0}});
        ASSERT_NE(m_Db->GetOnlineUnitManager(), nullptr);
        // Two more cells under A's point, so that A serves three.
        CBranch* point = CellOf(QStringLiteral("A"))->GetMeasPoint();
        ASSERT_NE(point, nullptr);
        m_A2 = AddCellUnder(point, QStringLiteral("A2"));
        m_A3 = AddCellUnder(point, QStringLiteral("A3"));
        m_Sink.Clear();
    }
    // The cloud lines without their time prefix, which every line must carry.
    QStringList CloudLines() const {
        static const QRegularExpression prefix(
            QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - cloud:"));
        QStringList lines;
        for (const QString& t : m_Sink.Texts()) {
            const QRegularExpressionMatch m = prefix.match(t);
            EXPECT_TRUE(m.hasMatch()) << t.toStdString();
            lines << t.mid(m.capturedLength());
        }
        return lines;
    }

    int32_t m_A2 = 0;
    int32_t m_A3 = 0;
};

TEST_F(MeasureNowCloudTest, OneTaskPerUnitWithItsCellsInRequestOrder) {
    const int32_t a = m_Cells.at(QStringLiteral("A"));
    const int32_t d = m_Cells.at(QStringLiteral("D"));
    const int32_t none = m_Cells.at(QString());
    m_Db->ProcessMeasureNowRequests({m_A3, d, a, 999999, none, m_A2});
    EXPECT_EQ(Unit(QStringLiteral("A"))->Calls(), std::vector<std::vector<int32_t>>({{m_A3, a, m_A2}}));
    EXPECT_EQ(Unit(QStringLiteral("D"))->Calls(), std::vector<std::vector<int32_t>>({{d}}));
    EXPECT_EQ(CloudLines(), QStringList({"MeasureNow", "MeasureNow ended(2/2)"}));
}

TEST_F(MeasureNowCloudTest, NoLoadedCellEndsAtOnceAndSetsTheRetryTimer) {
    std::atomic<uint64_t> tick{100000};
    m_Db->I_Db::SetTickSource([&] { return tick.load(); });
    EXPECT_FALSE(m_Db->IsRetryDue());
    const auto start = std::chrono::steady_clock::now();
    m_Db->ProcessMeasureNowRequests({999998, 999999});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)); // no wait
    EXPECT_EQ(CloudLines(), QStringList({"MeasureNow", "MeasureNow ended(0/0)"}));
    tick += 4999;
    EXPECT_FALSE(m_Db->IsRetryDue());
    tick += 1;
    EXPECT_TRUE(m_Db->IsRetryDue());
    EXPECT_FALSE(m_Db->IsRetryDue());
}

TEST_F(MeasureNowCloudTest, AHangingUnitIsWaitedForAtTheEndOnly) {
    // Each look at the clock is a second later, so the 5 s limit passes after a few polls.
    std::atomic<uint64_t> tick{1000};
    m_Db->I_Db::SetTickSource([&] { return tick.fetch_add(1000); });
    std::atomic<bool> release{false};
    Unit(QStringLiteral("D"))->onMeasureNow = [&](const std::vector<int32_t>&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::thread releaser([&] {
        // Until the ended line is out, the unit hangs.
        while (m_Sink.Texts().size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    m_Db->ProcessMeasureNowRequests({m_Cells.at(QStringLiteral("A")), m_Cells.at(QStringLiteral("D"))});
    // The call returned only after the hanging unit had ended.
    EXPECT_TRUE(release.load());
    EXPECT_TRUE(Unit(QStringLiteral("D"))->measured.load());
    releaser.join();
    EXPECT_EQ(CloudLines(), QStringList({"MeasureNow", "MeasureNow ended(1/2)"}));
}

TEST_F(MeasureNowCloudTest, ARequestMovesTheCellsUploadTimeBackByItsSaveInterval) {
    CDataCell* cell = CellOf(QStringLiteral("A"));
    ASSERT_NE(cell->GetParams(), nullptr);
    ASSERT_NE(cell->GetParams()->Regulator, nullptr);
    cell->GetParams()->Regulator->saveIntervalSec = 21600;
    CDataCell* other = CellOf(QStringLiteral("D"));
    m_Db->CellTimes()[cell->GetId()].lastTime = 1;
    // The send records hold the values' UTC times.
    const double before = FileTimeToMs(GetUtcFileTimeNow());
    m_Db->ProcessMeasureNowRequests({cell->GetId(), other->GetId()});
    const double after = FileTimeToMs(GetUtcFileTimeNow());
    const double moved = FileTimeToMs(m_Db->CellTimes().at(cell->GetId()).lastTime);
    EXPECT_GE(moved, before - 21600000.0 - 1);
    EXPECT_LE(moved, after - 21600000.0 + 1);
    // A cell without an entry gets none.
    EXPECT_EQ(m_Db->CellTimes().count(other->GetId()), 0u);
}

TEST_F(MeasureNowCloudTest, ClosingWaitsForTheGroupingNotForTheUnits) {
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::condition_variable cv;
    bool grouping = false;
    Clock::time_point lastLookup{};
    Clock::time_point closed{};
    m_Db->onFindUnit = [&](const QString&) {
        {
            std::lock_guard guard(lock);
            grouping = true;
        }
        cv.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard guard(lock);
        lastLookup = Clock::now();
    };
    // The unit is still measuring when the database closes; it must stay alive until then.
    std::atomic<bool> unitRunning{false};
    Unit(QStringLiteral("A"))->onMeasureNow = [&](const std::vector<int32_t>&) {
        unitRunning = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    const int destroyedBefore = FakeUnitRegistry::Get().destroyed.load();
    std::thread closer([&] {
        {
            std::unique_lock guard(lock);
            cv.wait(guard, [&] { return grouping; });
        }
        EXPECT_TRUE(m_Db->CloseDatabase());
        std::lock_guard guard(lock);
        closed = Clock::now();
    });
    m_Db->ProcessMeasureNowRequests({m_Cells.at(QStringLiteral("A")), m_A2, m_A3});
    closer.join();
    m_Db->onFindUnit = nullptr;
    EXPECT_GT(closed, lastLookup);
    EXPECT_TRUE(unitRunning.load());
    EXPECT_EQ(m_Db->GetTreeRoot(), nullptr);
    EXPECT_EQ(m_Db->FindCell(m_A2), nullptr);
    // Both units are gone now, the measuring one after its task.
    EXPECT_EQ(FakeUnitRegistry::Get().destroyed.load() - destroyedBefore, 2);
    EXPECT_EQ(CloudLines(), QStringList({"MeasureNow", "MeasureNow ended(1/1)"}));
}

} // namespace
