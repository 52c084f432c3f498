// The spectrum buffer on a real file: the records each display mode shows, waterfall thinning,
// the view setters, the trend series over the records with their read-ahead, captions.
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/BandUnitCodes.h"
#include "model/tree/MeasValue.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <algorithm>
#include <map>

namespace {

using spectest::SpecRecordTest;

// Counts the batch reads the buffer asks for, and their sizes.
class SpecBufferCountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // The size is noted before the call is passed on, because the map goes to the base class by
    // non-const reference and its state afterwards is not what was asked for.
    bool ReadDynDataBatch(CDataCell* cell, std::map<int, DynRecordInfo>& batch) override {
        sizes.push_back(int(batch.size()));
        return DB_SQLite::ReadDynDataBatch(cell, batch);
    }
    // One entry per request, in call order, so that a test can compare the number of reads and
    // their sizes in one go.
    std::vector<int> sizes;
};

class SpecBufferTest : public SpecRecordTest {
protected:
    // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to be
    // asked for here before View() and the settings are used.
    void SetUp() override {
        SpecRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        // Entries in time order, the first record first.
        View().WaterfallAxeZ = 1;
        View().OrderType = 1;
        View().ViewType = 1;
        // The global settings outlive a single test, so the old limit is kept here and TearDown
        // puts it back.
        m_SavedLimit = g_UserGlobalSettings.WaterfallMaxGraphCnt;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        g_UserGlobalSettings.KeepViewType = 0;
    }
    void TearDown() override {
        g_UserGlobalSettings.WaterfallMaxGraphCnt = m_SavedLimit;
        SpecRecordTest::TearDown();
    }
    // The record ids of the shown list.
    static std::vector<int32_t> ShownIds(CBuffer_Spec& buffer) {
        // The list is walked in display order, so comparing two id vectors checks the order of the
        // records as well as which ones are shown.
        std::vector<int32_t> ids;
        for (CRecSpec* r : buffer.GetDisplayList())
            ids.push_back(r->GetId());
        return ids;
    }
    // The severity ids of the database by level.
    std::map<int32_t, int32_t> SeverityIdsByLevel() {
        // The map is sorted by level, so its last entry belongs to the highest one. When two
        // entries share a level, emplace keeps the id met first.
        std::map<int32_t, int32_t> ids;
        for (const SeverityRec& s : m_Db->GetSeverityLevels())
            ids.emplace(s.Severity, s.Id);
        return ids;
    }
    // Stores all the records as one series and keeps their ids in m_Ids under the returned cell. A
    // test that opens the file again takes the cell's id first and looks the cell up anew, since
    // this pointer belongs to the database that was open at the time.
    CDataCellSpec* SpecWithRecords(const QString& name, int count, int lines = 16,
                                   std::vector<std::unique_ptr<BandXml>> bands = {}) {
        auto* cell = AddSpec(name, k220::UnitMmPerS, std::move(bands));
        m_Ids[cell] = StoreSeries(cell, 0, count, lines);
        return cell;
    }

    // Opens the file again through a database that counts its batch reads.
    SpecBufferCountingDb* ReopenCounting() {
        // The old database is stopped and closed before the new object replaces it, so the two
        // never hold the file at the same time. The returned pointer is owned by m_Db and is valid
        // only until m_Db is reset again.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        auto* counting = new SpecBufferCountingDb(QStringLiteral("Test"), &m_Sink);
        m_Db.reset(counting);
        // EXPECT is used instead of ASSERT because this function returns a value, and the ASSERT
        // macros can only leave a void function.
        EXPECT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        EXPECT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        return counting;
    }

    // Record ids in the order they were stored, so a range of this vector is the expected shown
    // list while the order is oldest first.
    std::map<CDataCell*, std::vector<int32_t>> m_Ids;
    int32_t m_SavedLimit = 0;
};

TEST_F(SpecBufferTest, StackedModeShowsOneRecordPerCellOfThePageOrPagesOverOneCellsRecords) {
    auto* a = SpecWithRecords(QStringLiteral("A"), 3);
    auto* b = SpecWithRecords(QStringLiteral("B"), 2);
    View().ViewType = 6;
    // The second argument is the id of the cell whose vector becomes the active one, which is why
    // vb is expected below although a comes first.
    auto buffer = MakeSpecBuffer({a, b}, b->GetId());
    EXPECT_TRUE(buffer->IsStackedView());
    ASSERT_TRUE(buffer->CollectShownRecords());
    // The current record of each vector: the template's first entry.
    auto* va = buffer->GetVectors()[0];
    auto* vb = buffer->GetVectors()[1];
    std::vector<int32_t> expected = {va->GetActiveRecord()->GetId(), vb->GetActiveRecord()->GetId()};
    EXPECT_EQ(ShownIds(*buffer), expected);
    EXPECT_EQ(buffer->GetActiveVector(), vb);

    // One cell of twelve records with a page of 4: the page follows the current record.
    g_UserGlobalSettings.StackedGraphCnt = 4;
    auto* c = SpecWithRecords(QStringLiteral("C"), 12);
    auto single = MakeSpecBuffer({c});
    CSpecRecVector* vc = single->GetVectors()[0];
    // With record 0 as the current one, the page of 4 covers records 0 to 3.
    ASSERT_TRUE(vc->SetCurrentIndex(0));
    ASSERT_TRUE(single->CollectShownRecords());
    const auto& ids = m_Ids[c];
    EXPECT_EQ(ShownIds(*single), std::vector<int32_t>(ids.begin(), ids.begin() + 4));
    // Record 9 lies outside the page 0 to 3, so the page moves until it is the last entry: 9 - 4 +
    // 1 = 6, which gives records 6 to 9. The end iterator begin() + 10 is exclusive.
    ASSERT_TRUE(vc->SetCurrentIndex(9));
    ASSERT_TRUE(single->CollectShownRecords());
    EXPECT_EQ(ShownIds(*single), std::vector<int32_t>(ids.begin() + 6, ids.begin() + 10));
    EXPECT_EQ(single->GetFirstShownPosition(), 6);
}

TEST_F(SpecBufferTest, RecordWindowModeShowsFromTheCurrentRecordAndMovesTheWindowStart) {
    g_UserGlobalSettings.StackedGraphCnt = 8;
    auto* cell = SpecWithRecords(QStringLiteral("S"), 10);
    View().ViewType = 9;
    auto buffer = MakeSpecBuffer({cell});
    // Unlike the stacked page, the window starts at the current record. From record 5 a window of
    // 8 would reach to 12, but only records 5 to 9 exist, so five are shown and the start is not
    // pulled back to fill the window.
    ASSERT_TRUE(buffer->GetVectors()[0]->SetCurrentIndex(5));
    ASSERT_TRUE(buffer->CollectShownRecords());
    const auto& ids = m_Ids[cell];
    EXPECT_EQ(ShownIds(*buffer), std::vector<int32_t>(ids.begin() + 5, ids.end()));
    EXPECT_EQ(buffer->GetFirstShownPosition(), 5);
}

TEST_F(SpecBufferTest, WaterfallThinningKeepsBothEndsAndReplacesALostCurrentRecord) {
    auto* cell = AddSpec(QStringLiteral("W"));
    // 1000 records stored in one go keep the test fast.
    std::vector<int32_t> ids = StoreSeries(cell, 0, 1000, 2);
    View().ViewType = 4;
    auto buffer = MakeSpecBuffer({cell});
    CSpecRecVector* vector = buffer->GetVectors()[0];
    ASSERT_TRUE(vector->SetCurrentIndex(1)); // step 999/511 puts record 1 into the first bucket
    ASSERT_TRUE(buffer->CollectShownRecords());
    EXPECT_TRUE(buffer->IsShownListDecimated());
    const std::vector<int32_t> shown = ShownIds(*buffer);
    // The count is checked as a range because the step, about 1.955, is not a whole number and the
    // end records can come on top of the bucket winners.
    ASSERT_GE(shown.size(), 500u);
    EXPECT_LE(shown.size(), 514u);
    EXPECT_EQ(shown.front(), ids.front());
    EXPECT_EQ(shown.back(), ids.back());
    // The records were stored in time order with rising ids, so sorted ids mean that thinning did
    // not disturb the time order.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The current record is one of the shown ones, and the nearest in time to record 1.
    CRecSpec* current = vector->GetActiveRecord();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(std::find(shown.begin(), shown.end(), current->GetId()), shown.end());
    // Record 1 loses its bucket to record 0. Its neighbours 0 and 2 are equally far away in time,
    // so either may become the current record.
    EXPECT_TRUE(current->GetId() == ids[0] || current->GetId() == ids[2]) << current->GetId();

    // The limit itself shows everything.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 1000;
    // The limit is read again by each collection, so the same buffer can be used. With 1000
    // records and a limit of 1000 nothing is dropped; thinning starts only above the limit.
    ASSERT_TRUE(buffer->CollectShownRecords());
    EXPECT_FALSE(buffer->IsShownListDecimated());
    EXPECT_EQ(ShownIds(*buffer), ids);
}

TEST_F(SpecBufferTest, WaterfallBucketPrefersTheHighestSeverityThenTheLargestRedval) {
    // A record stores the id of a severity, not its level, so the levels in the table below have
    // to be translated through this map.
    const std::map<int32_t, int32_t> byLevel = SeverityIdsByLevel();
    ASSERT_TRUE(byLevel.count(2) && byLevel.count(3)) << "the new file has severity levels 2 and 3";
    auto* cell = AddSpec(QStringLiteral("W"));
    std::vector<int32_t> ids = StoreSeries(cell, 0, 7, 2);
    // Limit 3: step 3, buckets {0, 1, 2} and {3, 4, 5}; record 6 is the appended end.
    struct Mark {
        int index;
        int level;
        double redval;
    };
    // The step is (7 - 1) / (3 - 1) = 3. In the first bucket record 2 wins by its level although
    // its redval is only 1. In the second, record 4 has the largest redval but the lower level,
    // and between records 3 and 5 the redval decides, 7 against 5.
    const Mark marks[] = {
        {0, 2, 90}, {1, 2, 80}, {2, 3, 1}, // level 3 wins over any level 2 with a larger redval
        {3, 3, 5},  {4, 2, 99}, {5, 3, 7}, // among level 3, the larger redval
    };
    for (const Mark& m : marks) {
        ASSERT_TRUE(cell->SetDynRecordMaxSeverity(ids[size_t(m.index)], byLevel.at(m.level)));
        ASSERT_TRUE(cell->SetDynRecordRedval(ids[size_t(m.index)], m.redval));
    }
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 3;
    View().ViewType = 5;
    // The id is taken before the file is opened again, because the cell has to be found anew in
    // the reopened database.
    const int32_t id = cell->GetId();
    Reopen();
    auto buffer = MakeSpecBuffer({FindDynCell(id)});
    ASSERT_TRUE(buffer->CollectShownRecords());
    // A limit of 3 gives four records here. The first record is kept in addition to the winner of
    // its bucket, as that winner is record 2, and record 6 closes the list.
    EXPECT_EQ(ShownIds(*buffer), (std::vector<int32_t>{ids[0], ids[2], ids[5], ids[6]}));
}

TEST_F(SpecBufferTest, WaterfallLimitsBelowTwoFinish) {
    auto* cell = AddSpec(QStringLiteral("W"));
    std::vector<int32_t> ids = StoreSeries(cell, 0, 5, 2);
    View().ViewType = 7;
    auto buffer = MakeSpecBuffer({cell});
    // The step divides by the limit less one, so a limit of 1 would divide by zero and 0 or -3
    // would give a negative step. Treated as 2, each of them gives (5 - 1) / (2 - 1) = 4.
    for (int limit : {0, 1, -3}) {
        g_UserGlobalSettings.WaterfallMaxGraphCnt = limit;
        ASSERT_TRUE(buffer->CollectShownRecords()) << limit;
        EXPECT_TRUE(buffer->IsShownListDecimated());
        // As with a limit of 2: one bucket of records 0 to 3, then the last record.
        const std::vector<int32_t> shown = ShownIds(*buffer);
        ASSERT_EQ(shown.size(), 2u) << limit;
        // None of the records is marked with a severity or redval here, so record 0 wins the
        // bucket itself and is not listed a second time as the first record.
        EXPECT_EQ(shown.front(), ids.front());
        EXPECT_EQ(shown.back(), ids.back());
    }
}

TEST_F(SpecBufferTest, CancelledCollectionKeepsWhatWasCollected) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 5);
    View().ViewType = 3;
    auto buffer = MakeSpecBuffer({cell});
    // With the stop flag set beforehand, one record still gets into the list: the flag takes
    // effect after a record has been added, and the false result tells the caller that the list is
    // incomplete.
    m_Stop = 1;
    EXPECT_FALSE(buffer->CollectShownRecords());
    EXPECT_EQ(buffer->GetDisplayList().size(), 1u);
    m_Stop = 0;
    // The second run starts with an empty list. If it continued the cancelled one, the first
    // record would appear twice and the size would be 6.
    EXPECT_TRUE(buffer->CollectShownRecords());
    EXPECT_EQ(buffer->GetDisplayList().size(), 5u);
}

TEST_F(SpecBufferTest, ViewSettersStoreAcceptedValuesOrTheirFallback) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 1);
    auto buffer = MakeSpecBuffer({cell});
    // Pointers to the setter and to the view item it writes let one table cover setters of
    // different items.
    struct Case {
        void (CBuffer_Spec::*set)(int);
        int32_t GraphView::*item;
        int value;
        // Where this differs from the stored value, a setter that does nothing fails the row.
        int32_t before;
        int32_t stored;
    };
    // Rows with a value outside the accepted range show the fallback: view type 0 becomes 1, band
    // view type 7 becomes 2 and X unit 9 becomes 1. The other rows store the value as given.
    const Case cases[] = {
        {&CBuffer_Spec::SetViewType, &GraphView::ViewType, 0, 4, 1},
        {&CBuffer_Spec::SetViewType, &GraphView::ViewType, 9, 4, 9},
        {&CBuffer_Spec::SetBandViewType, &GraphView::BandViewType, 7, 1, 2},
        {&CBuffer_Spec::SetBandViewType, &GraphView::BandViewType, 3, 1, 3},
        {&CBuffer_Spec::SetAxisXUnit, &GraphView::AxeXUnit, 9, 3, 1},
        {&CBuffer_Spec::SetAxisXUnit, &GraphView::AxeXUnit, 6, 3, 6},
        {&CBuffer_Spec::SetAxisYType, &GraphView::SpecAxeTypeY, 9, 2, 2},
        {&CBuffer_Spec::SetAxisYType, &GraphView::SpecAxeTypeY, 3, 2, 3},
        {&CBuffer_Spec::SetRecordOrderDirection, &GraphView::OrderType, 2, 1, 2},
        {&CBuffer_Spec::SetRecordOrderKind, &GraphView::WaterfallAxeZ, 2, 1, 2},
    };
    for (const Case& c : cases) {
        // The start value is written straight into the view, past the setter, so that a row does
        // not depend on the one before it.
        View().*c.item = c.before;
        (buffer.get()->*c.set)(c.value);
        EXPECT_EQ(View().*c.item, c.stored) << c.value;
    }
}

TEST_F(SpecBufferTest, ReorderingTheRecordsReordersTheShownList) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 4);
    View().ViewType = 3;
    auto buffer = MakeSpecBuffer({cell});
    ASSERT_TRUE(buffer->CollectShownRecords());
    std::vector<int32_t> ids = m_Ids[cell];
    EXPECT_EQ(ShownIds(*buffer), ids);
    // The setter brings the shown list into the new order by itself; CollectShownRecords is
    // deliberately not called again before the comparison.
    buffer->SetRecordOrderDirection(2);
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(ShownIds(*buffer), ids);
}

TEST_F(SpecBufferTest, TrendCountFollowsTheCursorMode) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 2, 16);
    CCursorDynamic cursor;
    // A buffer made without a cursor has no trend at all.
    EXPECT_EQ(MakeSpecBuffer({cell})->GetTrendCount(), 0);
    auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
    // The buffer looks at the cursor's mode on each call, so changing the cursor is enough and the
    // buffer need not be made again. Mode 6 is left out because its count depends on the bands,
    // which the next test covers.
    for (int mode = 0; mode <= 5; ++mode) {
        cursor.SetMode(mode);
        EXPECT_EQ(buffer->GetTrendCount(), 1) << mode;
    }
    cursor.SetMode(7);
    EXPECT_EQ(buffer->GetTrendCount(), 0);
}

TEST_F(SpecBufferTest, TrendCountInBandModeIsTheNumberOfBandOverlays) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("Low"), 1, 5));
    bands.push_back(Band(QStringLiteral("g2"), QStringLiteral("Mid"), 5, 10));
    bands.push_back(Band(QStringLiteral("g3"), QStringLiteral("High"), 10, 15));
    auto* cell = SpecWithRecords(QStringLiteral("S"), 2, 16, std::move(bands));
    View().BandViewType = 2;
    CCursorDynamic cursor;
    cursor.SetMode(6);
    // In mode 6 each band overlay is a series of its own, so three bands give three trends where
    // the other cursor modes give one.
    auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
    EXPECT_EQ(buffer->GetTrendCount(), 3);
}

TEST_F(SpecBufferTest, CursorTrendHasOnePointPerShownRecordSortedByTime) {
    auto* cell = AddSpec(QStringLiteral("S"));
    // Stored out of time order, with speeds and a severity on one of them.
    const double seconds[] = {120, 0, 60};
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        spectest::SpecShape shape;
        shape.speedHz = 20.0 + i;
        spectest::SpecLines lines = spectest::RampLines(16);
        // The ramp would give this line the same value in each record. With 10, 20 and 30 instead,
        // a trend value tells which record it was read from. The lines are 1.25 Hz apart, so index
        // 4 is 5 Hz.
        lines.a[4] = float(10 * (i + 1)); // the line at 5 Hz
        ids.push_back(StoreSpectrum(cell, 0, At(seconds[i]), lines, shape));
    }
    // The last map entry is the highest level; the id stored with it is what the record and later
    // the trend point carry.
    const int32_t severity = SeverityIdsByLevel().rbegin()->second;
    ASSERT_TRUE(cell->SetDynRecordMaxSeverity(ids[2], severity));
    View().ViewType = 3;
    View().OrderType = 2; // newest first: the trend sorts the points itself
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(5.0, false);
    const int32_t id = cell->GetId();
    Reopen();
    auto buffer = MakeSpecBuffer({FindDynCell(id)}, 0, &cursor);
    std::vector<MeasValue> points;
    // The first argument picks the series and the last one the quantity: 0 is the amplitude, 1 the
    // phase and 2 the speed.
    ASSERT_TRUE(buffer->ReadTrendValues(0, points, 0));
    ASSERT_EQ(points.size(), 3u);
    // By time: the records stored second, third, first.
    const int order[] = {1, 2, 0};
    for (size_t k = 0; k < 3; ++k) {
        const int i = order[k];
        EXPECT_DOUBLE_EQ(GetRecordTimeMs(points[k]), At(seconds[i])) << k;
        EXPECT_DOUBLE_EQ(points[k].speed, 20.0 + i) << k;
        EXPECT_NEAR(points[k].value1, 10.0 * (i + 1), 1e-4) << k;
        // A record without a severity gives -1.
        EXPECT_EQ(points[k].severity, i == 2 ? severity : -1) << k;
        EXPECT_EQ(points[k].valueType, 1);
    }
    // A phase series marks its points as amplitude and phase.
    ASSERT_TRUE(buffer->ReadTrendValues(0, points, 1));
    EXPECT_EQ(points[0].valueType, 2);
    // Without a dynamic cursor there is no trend.
    CCursorStatic other;
    other.SetMode(1);
    auto noTrend = MakeSpecBuffer({FindDynCell(id)}, 0, &other);
    // The vector still holds the three points of the last call. A failed read has to empty it as
    // well, or a caller would go on drawing the old trend.
    EXPECT_FALSE(noTrend->ReadTrendValues(0, points, 0));
    EXPECT_TRUE(points.empty());
}

TEST_F(SpecBufferTest, BandTrendTakesTheNamedBandOfEveryShownRecord) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("Low"), 1, 3));
    bands.push_back(Band(QStringLiteral("g2"), QStringLiteral("Mid"), 5, 10));
    auto* cell = SpecWithRecords(QStringLiteral("S"), 3, 16, std::move(bands));
    View().ViewType = 3;
    View().BandViewType = 2;
    CCursorDynamic cursor;
    cursor.SetMode(6);
    auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
    CProviderSpecAmplitude* active = nullptr;
    // The overlays belong to the active record's amplitude provider, and their index is the series
    // number that ReadTrendValues expects.
    ASSERT_TRUE(buffer->GetActiveRecord()->GetAmplitudeProvider(active));
    std::vector<CMovableBand*>* overlays = active->GetBandOverlays();
    ASSERT_NE(overlays, nullptr);
    ASSERT_EQ(overlays->size(), 2u);
    // The test does not rely on the overlays having the order in which the bands were added, so
    // the series number is found by the title.
    const int series = (*overlays)[0]->m_Title == QStringLiteral("Mid") ? 0 : 1;
    CMovableBand* mid = (*overlays)[size_t(series)];
    std::vector<MeasValue> points;
    ASSERT_TRUE(buffer->ReadTrendValues(series, points, 0));
    ASSERT_EQ(points.size(), 3u);
    double expected = 0;
    // The expected value comes from the active record alone. That is enough because the three
    // records hold the same lines, so the RMS between the band's limits is the same for each of
    // them.
    ASSERT_TRUE(active->GetRmsBetween(mid->m_Low, mid->m_High, expected));
    EXPECT_GT(expected, 0);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(GetRecordTimeMs(points[k]), At(60.0 * double(k)));
        EXPECT_NEAR(points[k].value1, expected, 1e-9);
        EXPECT_DOUBLE_EQ(points[k].speed, 25.0);
    }
    // There are two series, 0 and 1, so 2 is the first number past the end and -1 lies before the
    // start. Both are refused.
    EXPECT_FALSE(buffer->ReadTrendValues(2, points, 0));
    EXPECT_FALSE(buffer->ReadTrendValues(-1, points, 0));
}

TEST_F(SpecBufferTest, RecordTrendKeepsTheShownOrder) {
    auto* cell = AddSpec(QStringLiteral("S"));
    for (int i = 0; i < 3; ++i) {
        spectest::SpecShape shape;
        // The speeds fall with time, 30, 29 and 28, so the newest record has the smallest one and
        // the order of the points can be read from the values.
        shape.speedHz = 30.0 - i;
        StoreSpectrum(cell, 0, At(60.0 * i), spectest::RampLines(16), shape);
    }
    View().ViewType = 8;
    View().OrderType = 2; // newest first
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(2.5, false); // line 2: 3
    auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
    EXPECT_EQ(buffer->GetTrendMainKind(), 3);
    std::vector<MeasValue> points;
    // When the speed is the wanted quantity, it arrives in value1, where the amplitude is
    // otherwise.
    ASSERT_TRUE(buffer->ReadTrendValues(0, points, 2)); // speeds
    ASSERT_EQ(points.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // View type 8 does not sort by time as view type 3 does. Newest first gives the times 120,
        // 60 and 0 seconds with the speeds 28, 29 and 30.
        EXPECT_DOUBLE_EQ(GetRecordTimeMs(points[k]), At(60.0 * double(2 - k)));
        EXPECT_DOUBLE_EQ(points[k].value1, 28.0 + double(k));
        EXPECT_EQ(points[k].severity, -1);
    }
    ASSERT_TRUE(buffer->ReadTrendValues(0, points, 0));
    for (const MeasValue& p : points)
        EXPECT_NEAR(p.value1, 3.0, 1e-4);
}

TEST_F(SpecBufferTest, TrendReadsTheSamplesTenRecordsAtATime) {
    const int32_t id = SpecWithRecords(QStringLiteral("S"), 25, 8)->GetId();
    // The counting database has to be in place before the buffer is made, since the buffer works
    // on the cell that is found in it.
    SpecBufferCountingDb* counting = ReopenCounting();
    View().ViewType = 3;
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(2.0, false);
    auto buffer = MakeSpecBuffer({FindDynCell(id)}, 0, &cursor);
    std::vector<MeasValue> points;
    ASSERT_TRUE(buffer->ReadTrendValues(0, points, 0));
    EXPECT_EQ(points.size(), 25u);
    // At shown index 0, 10, 20 and the last one.
    EXPECT_EQ(counting->sizes, (std::vector<int>{10, 10, 5, 1}));
    for (const MeasValue& p : points)
        EXPECT_NEAR(p.value1, 2.6, 1e-4); // 1.6 lines: between line 1 (2) and line 2 (3)
}

TEST_F(SpecBufferTest, TrendTextsNameTheCursorRangeAndTheDecibelReference) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("Mid"), 5, 10));
    auto* cell = SpecWithRecords(QStringLiteral("S"), 2, 16, std::move(bands));
    // Cursor positions are in the unit of the X axis. The band's limits are stored in Hz and are
    // converted for the text: 5 * 60 = 300 and 10 * 60 = 600.
    View().AxeXUnit = 2; // RPM
    CCursorDynamic cursor;
    auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
    cursor.SetPosition(300, false);
    // Mode 4 shows a range that starts at the cursor and is one spacing wide: 300 to 300 + 60 =
    // 360.
    cursor.SetSidebandSpacing(60, false);
    const QString rpm = GetXAxisUnitText(2);
    struct Case {
        int mode;
        QString label;
        QString text;
    };
    // In mode 6 the label chooses the band by its title, and a title that no band has gives an
    // empty text.
    const Case cases[] = {
        {0, QString(), g_strCommon.TOT},
        {1, QString(), QStringLiteral("f: 300 ") + rpm},
        {4, QString(), QStringLiteral("f: <300;360> ") + rpm},
        {6, QStringLiteral("Mid"), QStringLiteral("f: <300;600> ") + rpm}, // the band, 5 to 10 Hz
        {6, QStringLiteral("None"), QString()},
        {7, QString(), QString()},
    };
    for (const Case& c : cases) {
        cursor.SetMode(c.mode);
        cursor.SetLabelAndPosition(300, c.label, false);
        // The text starts as "x" so that rows expecting an empty result prove that the old content
        // is cleared and not just left alone.
        QString text = QStringLiteral("x");
        buffer->GetTrendInfoText(text);
        EXPECT_EQ(text, c.text) << c.mode << " " << c.label.toStdString();
    }
    // A static cursor gives no text.
    CCursorStatic other;
    other.SetMode(1);
    QString text = QStringLiteral("x");
    MakeSpecBuffer({cell}, 0, &other)->GetTrendInfoText(text);
    EXPECT_TRUE(text.isEmpty());

    View().SpecAxeTypeY = 1;
    buffer->GetTrendText(text);
    EXPECT_TRUE(text.isEmpty());
    // A reference is named only for the decibel axis, and it depends on the view unit: 1e-06 for
    // mm/s.
    View().SpecAxeTypeY = 3;
    View().ViewUnit = k220::UnitMmPerS;
    buffer->GetTrendText(text);
    EXPECT_EQ(text, QStringLiteral("dB/1e-06"));
}

TEST_F(SpecBufferTest, ReloadMakesTheVectorsAgainAndKeepsTheWindowStart) {
    auto* a = SpecWithRecords(QStringLiteral("A"), 3);
    auto* b = SpecWithRecords(QStringLiteral("B"), 3);
    View().ViewType = 6;
    auto buffer = MakeSpecBuffer({a, b}, b->GetId());
    ASSERT_TRUE(buffer->CollectShownRecords());
    const int start = buffer->GetFirstShownPosition();
    // Releasing drops the vectors but not the choice of the active cell or the window start, which
    // is why both can be checked after the rebuild.
    buffer->ReleaseRecordVectors();
    EXPECT_EQ(buffer->GetVectorCount(), 0u);
    EXPECT_EQ(buffer->GetActiveRecord(), nullptr);
    buffer->CreateSpecRecordVectors();
    ASSERT_EQ(buffer->GetVectorCount(), 2u);
    EXPECT_EQ(buffer->GetActiveVector(), buffer->GetVectors()[1]);
    EXPECT_EQ(buffer->GetFirstShownPosition(), start);
    // A second build without a release does not keep the old vectors twice.
    buffer->CreateSpecRecordVectors();
    EXPECT_EQ(buffer->GetVectorCount(), 2u);
    ASSERT_TRUE(buffer->CollectShownRecords());
    EXPECT_EQ(buffer->GetDisplayList().size(), 2u);
}

TEST_F(SpecBufferTest, RefreshingTheAmplitudeLinesShowsARewrittenRecord) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 2, 4);
    // The view unit equals the unit of the cell, so the values come back as stored, without a
    // conversion.
    View().ViewUnit = k220::UnitMmPerS;
    auto buffer = MakeSpecBuffer({cell});
    CRecSpec* record = buffer->GetActiveRecord();
    CProviderSpecAmplitude* line = nullptr;
    ASSERT_TRUE(record && record->GetAmplitudeProvider(line));
    std::vector<float> values;
    // This first read makes the provider load its lines, so that the later read would return the
    // old values without a refresh.
    ASSERT_TRUE(line->GetValues(values));
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4}));
    // The stored record changes behind the line's back.
    DynRecordHeader header{};
    std::vector<DynSample> items;
    int32_t id = record->GetId();
    ASSERT_TRUE(cell->LoadDynRecord(id, header, items));
    for (DynSample& item : items)
        item.value *= 10;
    // Storing under the id of an existing record rewrites it in place, so the record object in the
    // buffer still refers to the right data.
    ASSERT_TRUE(cell->StoreDynRecord(id, header, items.data()));
    buffer->RefreshAllAmplitudeProviders();
    // The provider fetched before the refresh is used again: refreshing renews its values and does
    // not replace the object.
    ASSERT_TRUE(line->GetValues(values));
    EXPECT_EQ(values, (std::vector<float>{10, 20, 30, 40}));
}

TEST_F(SpecBufferTest, CaptionsAndTitles) {
    auto* cell = SpecWithRecords(QStringLiteral("S"), 2);
    auto buffer = MakeSpecBuffer({cell});
    const QString path = GetTreeItemPath(cell, true);
    CRecSpec* record = buffer->GetActiveRecord();
    ASSERT_NE(record, nullptr);
    const QString time = FormatFileTimeMs(record->GetHeader().Header.Time);
    struct Case {
        int mode;
        QString caption, sub, title;
    };
    // View type 7 names only the cell, with an empty second caption. The other two add the time of
    // the active record, and the title joins both parts with five spaces.
    const Case cases[] = {
        {7, path, QString(), path},
        {1, path, time, path + QStringLiteral("     ") + time},
        {4, path, time, path + QStringLiteral("     ") + time},
    };
    for (const Case& c : cases) {
        View().ViewType = c.mode;
        QString caption = QStringLiteral("x"), sub = QStringLiteral("x");
        buffer->GetCaptionTexts(caption, sub);
        EXPECT_EQ(caption, c.caption) << c.mode;
        EXPECT_EQ(sub, c.sub) << c.mode;
        EXPECT_EQ(buffer->GetTitleText(), c.title) << c.mode;
    }
}

TEST_F(SpecBufferTest, SeveralRecordsPredicate) {
    auto* one = SpecWithRecords(QStringLiteral("One"), 1);
    auto* two = SpecWithRecords(QStringLiteral("Two"), 2);
    auto* cepstrum = AddCepstrum();
    StoreSeries(cepstrum, 0, 3, 4);
    EXPECT_FALSE(MakeSpecBuffer({one})->HasSeveralRecords());
    EXPECT_TRUE(MakeSpecBuffer({two})->HasSeveralRecords());
    // Records are counted over all vectors: the same cell given twice makes two vectors of one
    // record each, which is already several.
    EXPECT_TRUE(MakeSpecBuffer({one, one})->HasSeveralRecords());
    auto buffer = MakeSpecBuffer({cepstrum});
    EXPECT_TRUE(buffer->IsCepstrumBuffer());
    // The cepstrum cell holds three records and still gives false, so the kind of buffer counts
    // here and not the number of records.
    EXPECT_FALSE(buffer->HasSeveralRecords());
    EXPECT_EQ(buffer->GetXUnitCode(), 6);
    // No spectrum cell: no vector, nothing shown.
    auto none = MakeSpecBuffer({});
    EXPECT_FALSE(none->HasSeveralRecords());
    // An empty buffer is a complete collection with nothing in it; false is reserved for a
    // collection that did not finish.
    EXPECT_TRUE(none->CollectShownRecords());
    EXPECT_TRUE(none->GetDisplayList().empty());
}

} // namespace
