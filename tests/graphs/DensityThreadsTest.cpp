#include "DensityTestSupport.h"

#include "model/tree/MeasValue.h"

#include <thread>

using namespace graphtest;

namespace {

constexpr int kRecords = 2000;

class DensityThreadsTest : public DensityTest {
protected:
    void SetUp() override {
        DensityTest::SetUp();
        CDataCellDensity* cell = AddDensity();
        WriteSeries(cell, kRecords);
        m_CellId = cell->GetId();
        Reopen();
        View().ViewType = 2;
        View().OrderType = 1;
        StartMemoryLimiter();
        StartDelayedMemoryRelease();
        // Room for about a hundred class tables of three classes: most are freed at once.
        SetMemoryLimitsForTesting(100 * 3 * 32, 50 * 3 * 32);
    }
    void TearDown() override {
        m_Buffer.reset();
        StopDelayedMemoryRelease();
        StopMemoryLimiter();
        SetMemoryLimitsForTesting(kMemoryUpperLimit, kMemoryLowerLimit);
        DensityTest::TearDown();
    }
    int32_t m_CellId = 0;
};

} // namespace

// A worker rebuilds the shown records and takes trend points while this thread steps the
// records and frees the class tables; every point reads its record's table, loaded again.
TEST_F(DensityThreadsTest, TrendPointsReloadFreedBlocksWhileRecordsAreStepped) {
    CBuffer_Density& b = MakeDensity({m_CellId});
    CDensityRecVector& v = *b.GetVectors().front();
    int64_t count = 0;
    ASSERT_TRUE(v.GetCount(count));
    ASSERT_EQ(count, kRecords);
    std::vector<CRecDensity*> records;
    for (int64_t i = 0; i < count; ++i) {
        CRecDensity* r = nullptr;
        ASSERT_TRUE(v.GetRecordAt(i, r));
        records.push_back(r);
    }
    m_Cursor.SetMode(1);
    m_Cursor.SetPosition((1 + Edge(1)) / 2, false);

    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        for (int pass = 0; pass < 3; ++pass) {
            if (!b.RebuildDisplayedRecords()) {
                ++wrong;
                continue;
            }
            std::vector<MeasValue> points;
            if (!b.ReadTrendValues(0, points, 0) || points.size() != size_t(kRecords)) {
                ++wrong;
                continue;
            }
            for (const MeasValue& p : points) {
                double value = 0;
                // Class 0 holds one of four values in every record.
                if (!GetMeasValueComponent(p, 0, value) || value != 25.0)
                    ++wrong;
            }
            ++passes;
        }
        done = true;
    });
    int64_t step = 0;
    while (!done) {
        const int64_t index = (step * 37) % kRecords;
        if (step % 2)
            v.SetCurrentIndex(index);
        else
            records[size_t(index)]->GetProvider()->SetActive();
        records[size_t((step * 101) % kRecords)]->GetProvider()->Release();
        ++step;
    }
    worker.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(passes, 3);
    EXPECT_GT(step, 0);
    // Every table can be had again.
    for (CRecDensity* r : records) {
        std::vector<DensityClass> classes;
        ASSERT_TRUE(r->GetProvider()->GetClasses(classes));
        ASSERT_EQ(classes.size(), 3u);
    }
    EXPECT_LE(GetTotalLoadedBytes(), 100 * 3 * 32);
}
