// The time-signal window over a waveform of the build's sample database: the time axis from the
// stored sample step and the first sample's time, and a cursor stepped sample by sample.
#include "tests/graphs/GraphWndTimeSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"

#include "core/texts/StrCommon.h"

#include <QTest>

#include <cmath>

using namespace timewnd_test;

namespace {

using sampleplant_test::SamplePlantDb;

class SamplePlantTimeWndTest : public timefamily_test::WindowFixture<SamplePlantDb, RecordingTimeWnd> {
protected:
    RecordingTimeWnd* MakeWindow(CDataCell* cell) {
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        params->ViewParams->ViewType = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->ViewUnit = k220::UnitG;
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 450));
    }
    // The bar's value items: label, value and unit.
    std::vector<CCurbarEditItemOD*> BarItems() {
        std::vector<CCurbarEditItemOD*> out;
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        if (bar && bar->Exists())
            for (ICurbarItem* item : bar->GetItems())
                if (auto* edit = dynamic_cast<CCurbarEditItemOD*>(item))
                    out.push_back(edit);
        return out;
    }
};

// P2's acceleration waveform: 4,096 samples at 2,560 per second, 1.6 s from the first sample.
TEST_F(SamplePlantTimeWndTest, PumpWaveformAxisRunsFromZeroOverTheRecordsDuration) {
    auto* cell = dynamic_cast<CDataCellTimeType*>(
        Item({"Pump station", "Pump P2", "Pump DE H", "Acceleration waveform"}));
    ASSERT_NE(cell, nullptr);
    MakeWindow(cell);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    auto* painter = dynamic_cast<CGraphTime*>(m_Window->painters[0]);
    ASSERT_NE(painter, nullptr);
    EXPECT_FALSE(painter->IsNoData());
    // Records shorter than 2 s are shown in milliseconds: 0 to 1,600 ms.
    const CScale& t = m_Window->timeScale;
    EXPECT_DOUBLE_EQ(t.GetFrom(), 0.0);
    EXPECT_DOUBLE_EQ(t.GetMax(), 1600.0);
    QImage image = Grab();
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-time-sample-plant-waveform.png"));

    // A cursor moved from the first sample by n samples sits at n times the step.
    const double step = 1000.0 / 2560.0;
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    CCursorDynamic& cursor = m_Window->timeCursor;
    cursor.SetPosition(0.0, false);
    QWidget* pane = painter;
    pane->setFocus();
    constexpr int kSamples = 12;
    for (int n = 0; n < kSamples; ++n)
        QTest::keyClick(pane, Qt::Key_Right);
    Idle();
    EXPECT_NEAR(cursor.GetPosition(), kSamples * step, 1e-9);
    const std::vector<CCurbarEditItemOD*> items = BarItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0]->label, g_strCommon.TimeShort + ":");
    EXPECT_EQ(items[0]->unitText, QStringLiteral("ms"));
    // The readout to its three significant digits.
    EXPECT_NEAR(items[0]->valueText.toDouble(), kSamples * step, 0.005);
    // The records of the cell hold that step.
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    ASSERT_TRUE(cell->GetRecordIndexByTime(index, count));
    ASSERT_GT(count, 0u);
    for (uint64_t i = 0; i < count; ++i)
        EXPECT_DOUBLE_EQ(index[i].Header.DataStep, step);
    image = Grab();
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-time-sample-plant-cursor.png"));
}

} // namespace
