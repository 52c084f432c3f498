#include "OrdARecordSupport.h"

#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"

using namespace ordatest;

namespace {

class StaticTrendOrdATest : public OrdATest {
protected:
    void TearDown() override {
        OrdAOlderTrendFactoryDefault() = MakeOrdAOlderTrendData;
        OrdATest::TearDown();
    }
};

// The older trend of the order at the cursor, over the stored order records.
TEST_F(StaticTrendOrdATest, OrderBufferOffersTheTrendOfTheCursorOrder) {
    OrdAOlderTrendFactoryDefault() = MakeOrdAOlderTrendData;
    const int32_t id = [&] {
        CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
        StoreRun(cell, 4);
        return cell->GetId();
    }();
    Reopen();
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(2, false);
    m_Params.ViewParams->ViewType = 3;
    CBuffer_OrdA& b = MakeOrdABuffer({id}, 0, &cursor);
    b.CollectShownRecords();
    std::vector<IProviderTrend*> providers;
    ASSERT_TRUE(b.GetOlderTrendProviders(providers));
    ASSERT_EQ(providers.size(), 1u);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(providers[0]->GetPoints(points));
    ASSERT_EQ(points.size(), 4u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].z, At(double(i)));
        EXPECT_NEAR(points[i].y, double(i) + 2, 1e-6); // record i stores i + k at order k
    }
    QString text;
    EXPECT_FALSE(providers[0]->GetLegendText(text).isEmpty());
    // No phase series: the older family offers none for record series.
    m_Params.ViewParams->ViewType = 10;
    EXPECT_FALSE(b.GetOlderTrendProviders(providers));
    EXPECT_TRUE(providers.empty());
}

} // namespace
