// The time buffer's record stepping on a real file: records stored through the data layer, the
// file reopened, then the active record moved by steps, along the waterfall's thinned list, to
// the record nearest a time, and the other cells' records lined up with it.
#include "tests/graphs/TimeBufferSupport.h"

using namespace timetest;

namespace {

class TimeSteppingTest : public TimeBufferTest {
protected:
    void SetUp() override {
        TimeBufferTest::SetUp();
        m_KeptWidth = g_UserGlobalSettings.StackedGraphCnt;
        m_KeptOverride = g_UserGlobalSettings.StackedGraphCntOverride;
        g_UserGlobalSettings.StackedGraphCnt = 10;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        // Ascending by time: a record's index is the order of storing.
        View().OrderType = 1;
        View().WaterfallAxeZ = 1;
    }
    void TearDown() override {
        g_UserGlobalSettings.StackedGraphCnt = m_KeptWidth;
        g_UserGlobalSettings.StackedGraphCntOverride = m_KeptOverride;
        TimeBufferTest::TearDown();
    }
    // A cell with a record a second from At(0) for each speed, reopened; its id.
    int32_t AddCell(const QString& name, const std::vector<double>& speeds, double startSecond = 0) {
        CDataCellTime* cell = AddTimeCell(name);
        for (size_t i = 0; i < speeds.size(); ++i) {
            TimeShape shape;
            shape.speedHz = speeds[i];
            m_Ids.push_back(StoreTime(cell, At(startSecond + double(i)), {1.f, 2.f, 3.f, 4.f}, shape));
        }
        return cell->GetId();
    }
    CBuffer_Time& Make(const std::vector<int32_t>& ids, int32_t active = 0) {
        Reopen();
        std::vector<CDataCell*> cells;
        for (int32_t id : ids)
            cells.push_back(Find(id));
        return MakeTimeBuffer(cells, active);
    }
    static CTimeRecVector* Line(CBuffer_Time& buffer, size_t i) { return buffer.GetVectors().at(i); }
    static int32_t CurrentId(CBuffer_Time& buffer, size_t line) {
        CRecTime* r = Line(buffer, line)->GetCurrentRecord();
        return r ? r->GetId() : -1;
    }

    std::vector<int32_t> m_Ids;
    int32_t m_KeptWidth = 0;
    int32_t m_KeptOverride = -1;
};

// The step is clamped to the records and the record window (10 wide) follows the active
// record, except in the stacked view, where the window stays.
TEST_P(TimeSteppingTest, StepsAreClampedAndTheRecordWindowFollows) {
    const int32_t cell = AddCell(QStringLiteral("T"), std::vector<double>(25, 25.0));
    CBuffer_Time& buffer = Make({cell});
    ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(0));
    buffer.SetFirstShownPosition(0);
    struct Step {
        int n;
        int64_t index;
        int first;
    } steps[] = {{+10, 10, 1}, {+10, 20, 11}, {+10, 24, 15}, {-1, 23, 15}, {-30, 0, 0}, {-1, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << s.n);
        ASSERT_TRUE(buffer.StepRecords(s.n));
        EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), s.index);
        EXPECT_EQ(buffer.GetFirstShownPosition(), s.first);
        // The shown record is the new one.
        ASSERT_EQ(buffer.GetDisplayList().size(), 1u);
        EXPECT_EQ(buffer.GetDisplayList().front()->GetId(), m_Ids[size_t(s.index)]);
    }
    // The first record has no previous one: it stays, still with success.
    EXPECT_TRUE(buffer.SelectPreviousRecord());
    EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), 0);
    EXPECT_TRUE(buffer.SelectNextRecord());
    EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), 1);

    // The stacked view shows the page that holds the active record.
    View().ViewType = 3;
    ASSERT_TRUE(buffer.MoveActiveRecord(+20));
    EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), 21);
    EXPECT_EQ(buffer.GetFirstShownPosition(), 12);
    ASSERT_EQ(buffer.GetDisplayList().size(), 10u);
    EXPECT_EQ(buffer.GetDisplayList().back()->GetId(), m_Ids[21]);
}

TEST_P(TimeSteppingTest, NothingToStepWithoutRecords) {
    const int32_t empty = AddCell(QStringLiteral("E"), {});
    CBuffer_Time& buffer = Make({empty});
    EXPECT_FALSE(buffer.MoveActiveRecord(1));
    EXPECT_FALSE(buffer.SelectNextRecord());
    EXPECT_FALSE(buffer.SelectRecordNearestTime(At(0)));
    EXPECT_FALSE(buffer.AlignOtherVectors());
}

// The waterfall thinned to 5 of 21 records steps along its list; past either end it answers
// false and keeps the record, and a page step changes nothing.
TEST_P(TimeSteppingTest, ThinnedWaterfallStepsAlongItsList) {
    const int32_t cell = AddCell(QStringLiteral("T"), std::vector<double>(21, 25.0));
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 5;
    View().ViewType = 4;
    CBuffer_Time& buffer = Make({cell});
    ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(0));
    ASSERT_TRUE(buffer.CollectRecords());
    ASSERT_TRUE(buffer.IsRecordListThinned());
    std::vector<int32_t> listed;
    for (CRecTime* r : buffer.GetDisplayList())
        listed.push_back(r->GetId());
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed.front(), m_Ids.front());
    EXPECT_EQ(listed.back(), m_Ids.back());

    for (size_t i = 1; i < listed.size(); ++i) {
        ASSERT_TRUE(buffer.SelectNextRecord());
        EXPECT_EQ(CurrentId(buffer, 0), listed[i]);
    }
    EXPECT_FALSE(buffer.SelectNextRecord());
    EXPECT_EQ(CurrentId(buffer, 0), listed.back());
    EXPECT_TRUE(buffer.StepRecords(-10));
    EXPECT_EQ(CurrentId(buffer, 0), listed.back());
    ASSERT_TRUE(buffer.SelectPreviousRecord());
    EXPECT_EQ(CurrentId(buffer, 0), listed[3]);

    ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(0));
    EXPECT_FALSE(buffer.SelectPreviousRecord());
    EXPECT_EQ(CurrentId(buffer, 0), listed.front());
    // A record the list does not hold: nothing happens, with success.
    ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(1));
    ASSERT_EQ(std::count(listed.begin(), listed.end(), m_Ids[1]), 0);
    EXPECT_TRUE(buffer.SelectNextRecord());
    EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), 1);

    // The nearest time among the listed records only.
    ASSERT_TRUE(buffer.SelectRecordNearestTime(At(1)));
    EXPECT_EQ(CurrentId(buffer, 0), listed.front());
}

// A time exactly between two records takes the lower index, whichever way they are ordered.
TEST_P(TimeSteppingTest, NearestTimeTakesTheLowerIndexOfEquals) {
    const int32_t cell = AddCell(QStringLiteral("T"), {25, 25, 25, 25});
    for (int order : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        View().OrderType = order;
        CBuffer_Time& buffer = Make({cell});
        ASSERT_TRUE(buffer.SelectRecordNearestTime(At(1.5)));
        EXPECT_EQ(Line(buffer, 0)->GetCurrentIndex(), 1);
        EXPECT_EQ(CurrentId(buffer, 0), m_Ids[order == 1 ? 1 : 2]);
        ASSERT_TRUE(buffer.SelectRecordNearestTime(At(99)));
        EXPECT_EQ(CurrentId(buffer, 0), m_Ids[3]);
    }
}

// The other cells follow the active record by the waterfall's depth key: time, record number
// or speed; any other key is time.
TEST_P(TimeSteppingTest, OtherCellsFollowBySortKey) {
    // Active: its record 1 is second 1, number 1, 20 Hz.
    const int32_t a = AddCell(QStringLiteral("A"), {10, 20, 30});
    // Of B, record 0 lies nearest in time, 1 by number, 2 by speed.
    const int32_t b = AddCell(QStringLiteral("B"), {40, 60, 21}, 0.9);
    const int32_t b0 = m_Ids[3], b1 = m_Ids[4], b2 = m_Ids[5];
    struct Case {
        int axeZ;
        int32_t expected;
    } cases[] = {{1, b0}, {2, b1}, {3, b2}, {0, b0}, {7, b0}};
    const int32_t keptSort = g_UserGlobalSettings.SortMeasBy;
    g_UserGlobalSettings.SortMeasBy = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WaterfallAxeZ " << c.axeZ);
        View().WaterfallAxeZ = c.axeZ;
        CBuffer_Time& buffer = Make({a, b});
        ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(1));
        ASSERT_TRUE(buffer.AlignOtherVectors());
        EXPECT_EQ(CurrentId(buffer, 1), c.expected);
    }
    g_UserGlobalSettings.SortMeasBy = keptSort;
    // A step aligns too: second 2 is nearest to B's second 1.9.
    View().WaterfallAxeZ = 1;
    CBuffer_Time& buffer = Make({a, b});
    ASSERT_TRUE(Line(buffer, 0)->SetActiveIndex(0));
    ASSERT_TRUE(buffer.MoveActiveRecord(+2));
    EXPECT_EQ(CurrentId(buffer, 1), b1);
    // One cell: nothing to align.
    EXPECT_FALSE(Make({a}).AlignOtherVectors());
}

TEST_P(TimeSteppingTest, CellStepIsClampedAndStoresTheActiveCell) {
    const std::vector<int32_t> cells{AddCell(QStringLiteral("A"), {25}), AddCell(QStringLiteral("B"), {25}),
                                     AddCell(QStringLiteral("C"), {25})};
    CBuffer_Time& buffer = Make(cells, cells[1]);
    struct Step {
        int step;
        size_t line;
    } steps[] = {{+1, 2}, {+1, 2}, {-10, 0}, {-1, 0}, {+1, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << s.step);
        ASSERT_TRUE(buffer.MoveActiveCell(s.step));
        EXPECT_EQ(buffer.GetActiveVector(), Line(buffer, s.line));
        EXPECT_EQ(m_Params.ActiveCell, cells[s.line]);
    }
}

INSTANTIATE_TEST_SUITE_P(Plain, TimeSteppingTest, ::testing::Values(false));

} // namespace
