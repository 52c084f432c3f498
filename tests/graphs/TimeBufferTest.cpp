// The time record buffer on a real database: view settings, the shown records of each view
// type, the thinned waterfall, the samples as the records convert them, the overall-value
// series and the test for data.
#include "tests/graphs/TimeBufferSupport.h"

#include "graphs/data/TimeCircular.h"
#include "graphs/data/TimeLine.h"
#include "model/tree/MeasValue.h"

#include <cmath>
#include <set>

using namespace timetest;

namespace {

// Reads the list as the last collection left it and in its order, so CollectShownRecords or
// ListShownProviders has to run first.
std::vector<double> ShownTimes(CBuffer_Time& buffer) {
    std::vector<double> times;
    for (CRecTime* r : buffer.GetDisplayList())
        times.push_back(r->GetTime());
    return times;
}

} // namespace

// A view type outside 1 to 7 gives way to the program's setting, which is passed on unchecked.
// View 8 with setting 6 shows 6, while view 0 with setting 9 reports 9 and listing the providers
// fails.
TEST_P(TimeBufferTest, ViewSettingsFallBackAndSettersStoreOnlyTheirRange) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreSeries(cell, 2);
    CBuffer_Time& buffer = MakeTimeBuffer({cell});
    struct Case {
        int32_t view, setting, shown;
        bool listed;
    };
    for (const Case& c : {Case{0, 4, 4, true}, Case{8, 6, 6, true}, Case{3, 6, 3, true}, Case{0, 9, 9, false},
                          Case{8, 0, 0, false}}) {
        View().ViewType = c.view;
        g_UserGlobalSettings.TimedViewType = c.setting;
        EXPECT_EQ(buffer.GetViewType(), c.shown) << c.view << " " << c.setting;
        std::vector<IDataProvider*> providers;
        EXPECT_EQ(buffer.ListShownProviders(providers), c.listed) << c.view << " " << c.setting;
    }
    // The last case left ViewType at 8, so the 0 found here was written by the setter in place of
    // the rejected 9.
    buffer.SetViewType(9);
    EXPECT_EQ(View().ViewType, 0);
    buffer.SetViewType(7);
    EXPECT_EQ(View().ViewType, 7);
    buffer.SetDisplayLabelMode(1);
    EXPECT_EQ(View().DisplayLabel, 0);
    buffer.SetDisplayLabelMode(10);
    EXPECT_EQ(buffer.GetDisplayLabelMode(), 10);
    // Written past the setter, so this tests the getter's own check: 10 is accepted, 11 reads as
    // 0.
    View().DisplayLabel = 11;
    EXPECT_EQ(buffer.GetDisplayLabelMode(), 0);
    // Here the setter stores the value unchanged and the range applies on reading: 7 stays in the
    // view but reads as 0. The negative -1 passes through both.
    buffer.SetCorrelationMode(7);
    EXPECT_EQ(View().Cor, 7);
    EXPECT_EQ(buffer.GetCorrelationMode(), 0);
    buffer.SetCorrelationMode(-1);
    EXPECT_EQ(buffer.GetCorrelationMode(), -1);
    EXPECT_TRUE(buffer.IsStackedView() == false);
    buffer.SetViewType(3);
    EXPECT_TRUE(buffer.IsStackedView());
    // The stored user labels: the view's switch when set, else the program's.
    const int32_t keptDisplay = g_UserGlobalSettings.DisplayUserLabel;
    g_UserGlobalSettings.DisplayUserLabel = 1;
    // -1 means the view has no choice of its own and the program's 1 applies. A stored 0 is a real
    // choice and wins over that 1.
    View().DisplayUserLabel = -1;
    EXPECT_EQ(buffer.GetDisplayUserLabel(), 1);
    buffer.SetDisplayUserLabel(0);
    EXPECT_EQ(View().DisplayUserLabel, 0);
    EXPECT_EQ(buffer.GetDisplayUserLabel(), 0);
    // The fixture's TearDown doesn't put this global back, so the test does it itself.
    g_UserGlobalSettings.DisplayUserLabel = keptDisplay;
}

// 1000 records against the fixture's limit of 512 force thinning. The first pass collects from the
// oldest record and the second from the newest, and the two selections must mirror each other.
TEST_P(TimeBufferTest, WaterfallThinsBothWaysAndReplacesADroppedActiveRecord) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreSeries(cell, 1000);
    const int32_t cellId = cell->GetId();
    // Reopening destroys the cell objects, so only the id, taken beforehand, may be used from here
    // on.
    Reopen();
    std::vector<double> ascending;
    for (int32_t order : {1, 2}) {
        View().OrderType = order;
        View().ViewType = 4;
        CBuffer_Time& buffer = MakeTimeBuffer({Find(cellId)});
        CTimeRecVector* vector = buffer.GetActiveVector();
        ASSERT_NE(vector, nullptr);
        // Entry 1 lies one second past an end; it falls between two marks.
        ASSERT_TRUE(vector->SetCurrentIndex(1));
        ASSERT_TRUE(buffer.CollectShownRecords());
        EXPECT_TRUE(buffer.IsShownListDecimated());
        const std::vector<double> times = ShownTimes(buffer);
        // Stops the test on a wrong count, since the lines below take the front, the back and the
        // inner entries for granted.
        ASSERT_EQ(times.size(), 512u) << order;
        const double first = At(order == 1 ? 0 : 999);
        const double last = At(order == 1 ? 999 : 0);
        EXPECT_DOUBLE_EQ(times.front(), first);
        EXPECT_DOUBLE_EQ(times.back(), last);
        // Each inner record is the first to reach its mark: one step = 999 s / 511 apart.
        const double step = 999000.0 / 511.0;
        // The ends were checked above, so the loop covers the inner records. The first mark lies
        // at about 1954.99 ms, so the record at 2000 ms is taken and the one at 1000 ms is
        // dropped. The small 1e-6 absorbs rounding in the doubles.
        for (size_t k = 1; k + 1 < times.size(); ++k) {
            const double reached = std::fabs(times[k] - first);
            EXPECT_GE(reached + 1e-6, double(k) * step) << k;
            EXPECT_LT(reached - 1000.0, double(k) * step) << k;
        }
        // Equal distance to both neighbours: the first shown, the end record.
        EXPECT_EQ(vector->GetCurrentIndex(), 0);
        if (order == 1) {
            ascending = times;
        } else {
            // Reflects each time about the middle of the series: the record at 2 s corresponds to
            // the one at 997 s. Sets are compared because the second pass lists its records in the
            // opposite direction.
            std::set<double> mirrored;
            for (double t : ascending)
                mirrored.insert(At(0) + At(999) - t);
            EXPECT_EQ(std::set<double>(times.begin(), times.end()), mirrored);
        }
    }
}

TEST_P(TimeBufferTest, WaterfallAtTheLimitShowsAllAndSeveralCellsShowTheirCurrentRecord) {
    CDataCellTime* a = AddTimeCell(QStringLiteral("A"));
    CDataCellTime* b = AddTimeCell(QStringLiteral("B"));
    StoreSeries(a, 512);
    StoreSeries(b, 3);
    View().ViewType = 4;
    CBuffer_Time& one = MakeTimeBuffer({a});
    ASSERT_TRUE(one.CollectShownRecords());
    // 512 records against a limit of 512: thinning begins only above the limit.
    EXPECT_EQ(one.GetDisplayList().size(), 512u);
    EXPECT_FALSE(one.IsShownListDecimated());
    // A limit below 2 counts as 2: both ends only.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 0;
    // The same buffer follows the changed setting, so the limit is read at each collection. The
    // list is also rebuilt rather than extended: it shrinks from 512 to 2, and to 1 below.
    ASSERT_TRUE(one.CollectShownRecords());
    EXPECT_EQ(one.GetDisplayList().size(), 2u);
    EXPECT_TRUE(one.IsShownListDecimated());
    // Cancelled: false, with what was collected so far.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 100;
    // The buffer holds a pointer to this flag, so setting it cancels the next collection. It must
    // return to 0 because the buffer made below shares it.
    m_Stop = 1;
    EXPECT_FALSE(one.CollectShownRecords());
    EXPECT_EQ(one.GetDisplayList().size(), 1u);
    m_Stop = 0;

    // MakeTimeBuffer refills the m_Params that the first buffer also points to, so that buffer
    // isn't used after this call.
    CBuffer_Time& both = MakeTimeBuffer({a, b}, b->GetId());
    EXPECT_EQ(both.GetActiveVector()->GetCell(), b);
    ASSERT_TRUE(both.CollectShownRecords());
    // With two cells, each gives one record instead of its whole series. The order follows the
    // cell list, so a comes first although b is active.
    ASSERT_EQ(both.GetDisplayList().size(), 2u);
    EXPECT_EQ(both.GetDisplayList()[0]->GetDataCell(), a);
    EXPECT_EQ(both.GetDisplayList()[1]->GetDataCell(), b);
}

// Each view type has its own set of providers, in a fixed order. The single-record views are
// compared by pointer, which also requires a record to hand out the same provider object each
// time.
TEST_P(TimeBufferTest, ListsTheProvidersOfEachViewType) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreSeries(cell, 3);
    // Sets the stacked page to two records, hence the count of 2 for view 3. View 4 isn't paged
    // and lists all three.
    g_UserGlobalSettings.StackedGraphCnt = 2;
    CBuffer_Time& buffer = MakeTimeBuffer({cell});
    CRecTime* active = buffer.GetActiveRecord();
    ASSERT_NE(active, nullptr);
    IDataProvider* line = active->GetTimeLine();
    IDataProvider* circular = active->GetCircular();
    IProviderSpecLine* spectrum = nullptr;
    ASSERT_TRUE(active->GetTimeLine()->GetSpectrumProvider(spectrum));
    struct Case {
        int32_t view;
        std::vector<IDataProvider*> expected;
        size_t count; // for the pages and waterfalls
    };
    for (const Case& c : {Case{1, {line}, 0}, Case{2, {line, spectrum}, 0}, Case{5, {circular}, 0},
                          Case{6, {line}, 0}, Case{7, {line, circular}, 0}, Case{3, {}, 2}, Case{4, {}, 3}}) {
        View().ViewType = c.view;
        std::vector<IDataProvider*> providers;
        ASSERT_TRUE(buffer.ListShownProviders(providers)) << c.view;
        // A count of 0 marks the cases whose exact providers are given in expected.
        if (c.count == 0) {
            EXPECT_EQ(providers, c.expected) << c.view;
            continue;
        }
        ASSERT_EQ(providers.size(), c.count) << c.view;
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(providers[i], buffer.GetDisplayList()[i]->GetTimeLine()) << c.view;
    }

    // No time cell: nothing shown and no active vector, whatever the view.
    CDataCell* spec = AddSpectrumCell();
    CBuffer_Time& none = MakeTimeBuffer({spec});
    EXPECT_EQ(none.GetActiveVector(), nullptr);
    for (int32_t view : {1, 3, 4, 5, 7}) {
        View().ViewType = view;
        std::vector<IDataProvider*> providers;
        // An empty list counts as success here, whereas a view type out of range makes the same
        // call return false.
        EXPECT_TRUE(none.ListShownProviders(providers)) << view;
        EXPECT_TRUE(providers.empty()) << view;
    }
    int first = 0;
    int last = 0;
    EXPECT_FALSE(none.GetShownPage(first, last));
    std::vector<MeasValue> values;
    // Without an active vector this read fails. A time cell without records gives true and an
    // empty list instead, as the test of the fixed texts shows.
    EXPECT_FALSE(none.ReadTrendValues(0, values, 0));
}

TEST_P(TimeBufferTest, TimeAxisUnitIsFixedByTheFirstRecordThatAsks) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    // 4096 samples at 0.5 ms last 2048 ms, which asks for seconds. The next record, 100 samples at
    // 1 ms, lasts 100 ms and asks for milliseconds.
    StoreTime(cell, At(0), std::vector<float>(4096, 1.f), {0.5});
    StoreTime(cell, At(60), std::vector<float>(100, 1.f), {1.0});
    struct Case {
        int64_t firstAsking;
        k220::PhysicalUnit unit;
    };
    // Newest first: entry 0 is the 100 ms record.
    for (const Case& c : {Case{1, k220::UnitSecond}, Case{0, k220::UnitMillisecond}}) {
        // The choice is kept by the buffer, so each case needs a new one to start undecided.
        CBuffer_Time& buffer = MakeTimeBuffer({cell});
        // Asks the chosen record first and then the other one, 1 - firstAsking, which must take
        // over the same unit although its own length would suggest the other.
        for (int64_t i : {c.firstAsking, 1 - c.firstAsking}) {
            CRecTime* record = nullptr;
            ASSERT_TRUE(buffer.GetActiveVector()->GetRecord(i, record));
            k220::PhysicalUnit unit;
            ASSERT_TRUE(record->GetTimeUnit(unit));
            EXPECT_TRUE(k220::UnitsEqual(unit, c.unit)) << c.firstAsking << " " << i;
        }
    }
}

// Offset mode 1 leaves the stored offset out, while 0 and 2 add it: 1 + 10 = 11. The unit
// conversion covers the sum, so 11 mm/s becomes 0.011 m/s.
TEST_P(TimeBufferTest, SamplesAreConvertedWithOrWithoutTheOffsetAndKeyphasorFlags) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    TimeShape shape;
    shape.dcA = 10.f;
    // The flag bytes 1, 2 and 3 give marks at indexes 0 and 2: the lowest bit makes a mark, and
    // the 2 in the middle doesn't.
    StoreTime(cell, At(0), {1.f, -2.f, 3.f}, shape, {1, 2, 3});
    const int32_t cellId = cell->GetId();
    Reopen();
    struct Case {
        int32_t offset, cor;
        k220::PhysicalUnit unit;
        std::vector<float> expected;
    };
    for (const Case& c : {
             Case{1, 0, k220::UnitMmPerS, {1.f, -2.f, 3.f}},
             Case{0, 0, k220::UnitMmPerS, {11.f, 8.f, 13.f}},
             Case{2, 0, k220::UnitMmPerS, {11.f, 8.f, 13.f}},
             Case{1, 0, k220::UnitMPerS, {0.001f, -0.002f, 0.003f}},
             Case{2, 0, k220::UnitMPerS, {0.011f, 0.008f, 0.013f}},
             // A negative mode computes nothing; 6 and more read as none.
             Case{1, -1, k220::UnitMmPerS, {1.f, -2.f, 3.f}},
             Case{1, 7, k220::UnitMmPerS, {1.f, -2.f, 3.f}},
         }) {
        View().ViewOffset = c.offset;
        View().Cor = c.cor;
        View().ViewUnit = c.unit;
        // A new buffer for each case makes the record load under the settings just written, not
        // reuse samples converted for the case before.
        CBuffer_Time& buffer = MakeTimeBuffer({Find(cellId)});
        const std::vector<float> values = Loaded(buffer);
        ASSERT_EQ(values.size(), c.expected.size()) << c.offset;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], Tolerance(c.expected)) << c.offset << " " << i;
        CRecTime* record = buffer.GetActiveRecord();
        EXPECT_EQ(record->GetKeyphasorMarks(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(record->GetOffsetMode(), c.offset == 1 ? 1 : 2);
        // Compared with the loaded samples, not the expected ones, so the check stays tight even
        // when packing has shifted the values.
        EXPECT_FLOAT_EQ(record->GetMinValue(), *std::min_element(values.begin(), values.end()));
        EXPECT_FLOAT_EQ(record->GetMaxValue(), *std::max_element(values.begin(), values.end()));
        EXPECT_TRUE(k220::UnitsEqual(record->GetSampleUnit(), c.unit));
        // The cast relies on the factories that MakeTimeBuffer installs. The samples must have
        // been handed over exactly once.
        auto* circular = static_cast<FakeCircular*>(record->GetCircular());
        EXPECT_EQ(circular->m_Builds, 1);
        EXPECT_EQ(circular->m_Samples.KeyphasorMarks, (std::vector<int32_t>{0, 2}));
        // Releasing frees the display's data but keeps the object, so the pointer may still be
        // asked afterwards.
        buffer.ReleaseCircularData();
        EXPECT_FALSE(circular->IsLoaded());
    }
}

// For the samples 1, 2, 3 the lag sums are 1 + 4 + 9 = 14, 2 + 6 = 8 and 3. Mode 1 keeps them,
// mode 2 divides each by the sample count 3, and mode 3 divides by the number of overlapping
// pairs, 3, 2 and 1, giving 14 / 3, 4 and 3.
TEST_P(TimeBufferTest, AutocorrelationReplacesTheSamples) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreTime(cell, At(0), {1.f, 2.f, 3.f});
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewOffset = 1;
    struct Case {
        int32_t cor;
        std::vector<float> expected;
    };
    for (const Case& c :
         {Case{1, {14.f, 8.f, 3.f}}, Case{2, {14.f / 3, 8.f / 3, 1.f}}, Case{3, {14.f / 3, 4.f, 3.f}}}) {
        View().Cor = c.cor;
        CBuffer_Time& buffer = MakeTimeBuffer({cell});
        const std::vector<float> values = Loaded(buffer);
        ASSERT_EQ(values.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.expected[i], Tolerance(c.expected)) << c.cor << " " << i;
        EXPECT_EQ(buffer.GetActiveRecord()->GetCorrelationMode(), c.cor);
    }
}

TEST_P(TimeBufferTest, BearingTimeRecordOfTwoChannelsInterleavesFromTheLargerOne) {
    CDataCellVornic* cell = AddBearingTimeCell();
    // The second channel is the larger one, reaching 5 in magnitude against 4. The result starts
    // with it and then alternates: -5 from the second, 2 from the first, -1 from the second.
    const std::vector<OrbitSample> items = {{1.f, -5.f, 1}, {2.f, 3.f, 1}, {4.f, -1.f, 1}};
    ASSERT_TRUE(cell->StoreOrbitRecordValues(-1, MsToFileTime(At(0)), 3, 1.0, 25.0, 1, items.data(), 0.f, 0.f,
                                             0.f, 0.f, 3, 0, 0));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewOffset = 1;
    CBuffer_Time& buffer = MakeTimeBuffer({Find(cellId)});
    const std::vector<float> expected = {-5.f, 2.f, -1.f};
    const std::vector<float> values = Loaded(buffer);
    ASSERT_EQ(values.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(values[i], expected[i], Tolerance(expected)) << i;
    // Each sample was stored with flag 1, yet a record of two channels reports no marks.
    EXPECT_TRUE(buffer.GetActiveRecord()->GetKeyphasorMarks().empty());
}

TEST_P(TimeBufferTest, RecordStoredShorterThanItsLengthFailsToLoad) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreTime(cell, At(0), {1.f, 2.f, 3.f, 4.f});
    // Table name and id are taken while the cell object still exists, because the Reopen below
    // destroys it.
    const QString table = m_Db->GetDynTableName(cell);
    const int32_t cellId = cell->GetId();
    Reopen();
    graphtest::SqliteTool(m_Path, QStringLiteral("UPDATE %1 SET DataLength = 6;").arg(table));
    // Reads the column back, so that an edit that missed the row shows up here and not as a
    // puzzling load result.
    ASSERT_EQ(graphtest::SqliteTool(m_Path, QStringLiteral("SELECT DataLength FROM %1;").arg(table)),
              QStringLiteral("6"));
    // The file was changed from outside the data layer. Opening it again makes sure the row is
    // read with its new length.
    Reopen();
    CBuffer_Time& buffer = MakeTimeBuffer({Find(cellId)});
    CRecTime* record = buffer.GetActiveRecord();
    ASSERT_NE(record, nullptr);
    // Four samples were stored but the row now claims 6. The load must refuse the record as a
    // whole, leave the time line unloaded and give no overall value.
    EXPECT_FALSE(record->LoadSamples());
    EXPECT_FALSE(static_cast<FakeTimeLine*>(record->GetTimeLine())->IsLoaded());
    double overall = 0;
    EXPECT_FALSE(record->GetOverallValue(overall));
}

// Samples alternating between +a and -a have the overall value a, so the three records stand for
// 1, 2 and 3 and the results show which of them were read.
TEST_P(TimeBufferTest, TrendValuesSkipUnreadableRecordsAndTheFirstSetsTheUnit) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreTime(cell, At(0), {1.f, -1.f});
    StoreTime(cell, At(60), {2.f, -2.f});
    StoreTime(cell, At(120), {3.f, -3.f});
    const QString table = m_Db->GetDynTableName(cell);
    const int32_t cellId = cell->GetId();
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewOffset = 1;
    struct Case {
        QString breakWhere; // the record made unreadable
        std::vector<double> overall;
        bool unitSet;
    };
    // Newest first: the first entry is the record at 120 s; the breaks add up.
    for (const Case& c : {Case{QStringLiteral("Time = (SELECT MIN(Time) FROM %1)"), {3.0, 2.0}, true},
                          Case{QStringLiteral("Time = (SELECT MAX(Time) FROM %1)"), {2.0}, false}}) {
        Reopen();
        // The condition has its own %1 for the table, filled first by the inner arg. The outer
        // call then inserts table and finished condition together.
        graphtest::SqliteTool(
            m_Path,
            QStringLiteral("UPDATE %1 SET Data = x'00' WHERE %2;").arg(table, c.breakWhere.arg(table)));
        Reopen();
        CBuffer_Time& buffer = MakeTimeBuffer({Find(cellId)});
        std::vector<MeasValue> values;
        // Unreadable records are left out without failing the call.
        ASSERT_TRUE(buffer.ReadTrendValues(0, values, 0));
        std::vector<double> overall;
        for (const MeasValue& v : values) {
            double main = 0;
            EXPECT_TRUE(GetMeasValueComponent(v, 0, main));
            overall.push_back(main);
        }
        EXPECT_EQ(overall, c.overall);
        // Only the first entry can set the unit. In the second case the newest record is broken
        // too, so the unit stays undefined although the value 2 was read.
        EXPECT_EQ(!k220::IsUnitUndefined(buffer.GetTrendValueUnit()), c.unitSet);
    }
}

// One cell with records is enough, even behind an empty one. The answer must be the same whether
// or not the index is loaded.
TEST_P(TimeBufferTest, TestCellFlagAsksTheIndexOrTheCell) {
    CDataCellTime* empty = AddTimeCell(QStringLiteral("E"));
    CDataCellTime* full = AddTimeCell(QStringLiteral("F"));
    StoreSeries(full, 2);
    const int32_t emptyId = empty->GetId();
    const int32_t fullId = full->GetId();
    Reopen();
    struct Case {
        std::vector<int32_t> cells;
        bool loadFirst;
        bool expected;
    };
    for (const Case& c : {Case{{emptyId}, false, false}, Case{{emptyId}, true, false},
                          Case{{emptyId, fullId}, false, true}, Case{{emptyId, fullId}, true, true}}) {
        std::vector<CDataCell*> cells;
        for (int32_t id : c.cells)
            cells.push_back(Find(id));
        CBuffer_Time& buffer = MakeTimeBuffer(cells);
        if (c.loadFirst) {
            // Loading the indexes beforehand lets the test for data answer from them; otherwise it
            // has to turn to the cells.
            for (CTimeRecVector* v : buffer.GetVectors())
                v->LoadIndex();
        }
        EXPECT_EQ(buffer.TestCellFlag(), c.expected) << c.cells.size() << " " << c.loadFirst;
    }
}

TEST_P(TimeBufferTest, StackedPageOfOneCellAndOfSeveralCells) {
    CDataCellTime* a = AddTimeCell(QStringLiteral("A"));
    CDataCellTime* b = AddTimeCell(QStringLiteral("B"));
    CDataCellTime* c = AddTimeCell(QStringLiteral("C"));
    StoreSeries(a, 5);
    StoreSeries(b, 1);
    StoreSeries(c, 1);
    // Two records to a page, so neither the five records nor the three cells below fit on one.
    g_UserGlobalSettings.StackedGraphCnt = 2;
    View().ViewType = 3;
    CBuffer_Time& one = MakeTimeBuffer({a});
    ASSERT_TRUE(one.CollectShownRecords());
    EXPECT_EQ(ShownTimes(one), (std::vector<double>{At(4), At(3)}));
    // Entry 4 is the oldest of the five, off the first page, so the page has to move to keep the
    // current record visible.
    ASSERT_TRUE(one.GetActiveVector()->SetCurrentIndex(4));
    ASSERT_TRUE(one.CollectShownRecords());
    int first = -1;
    int last = -1;
    ASSERT_TRUE(one.GetShownPage(first, last));
    // Checks that the page contains the current entry, without fixing where it starts. Both bounds
    // are inclusive, hence the + 1 in the size below.
    EXPECT_LE(first, 4);
    EXPECT_GE(last, 4);
    EXPECT_EQ(one.GetDisplayList().size(), size_t(last - first + 1));

    // With several cells the page counts cells instead of records. The active c is entry 2, the
    // last one, so a page containing it must end with its record.
    CBuffer_Time& several = MakeTimeBuffer({a, b, c}, c->GetId());
    ASSERT_TRUE(several.CollectShownRecords());
    ASSERT_TRUE(several.GetShownPage(first, last));
    EXPECT_LE(first, 2);
    EXPECT_GE(last, 2);
    const std::vector<CRecTime*>& shown = several.GetDisplayList();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()->GetDataCell(), c);
}

TEST_P(TimeBufferTest, NTrendGeneratorAnswersItsFixedTexts) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    CBuffer_Time& buffer = MakeTimeBuffer({cell});
    QString text;
    EXPECT_EQ(buffer.GetTrendInfoText(text), QStringLiteral("GraphInfo"));
    EXPECT_EQ(buffer.GetTrendLegendText(text, nullptr, nullptr), QStringLiteral("GraphLegend"));
    k220::PhysicalUnit unit;
    EXPECT_TRUE(k220::UnitsEqual(buffer.GetTrendUnit(unit, nullptr), k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(buffer.GetAmplitudeUnit(unit, false, nullptr), k220::UnitMmPerS));
    EXPECT_EQ(buffer.GetTrendCount(), 1);
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(buffer.GetDetectionType(), 1);
    EXPECT_EQ(buffer.GetXAxisKind(), 1);
    std::vector<MeasValue> values;
    // The cell has no records, and reading still succeeds with nothing in the list.
    EXPECT_TRUE(buffer.ReadTrendValues(0, values, 0));
    EXPECT_TRUE(values.empty());
}

TEST_P(TimeBufferTest, ByDefaultRecordsFeedTheTimeLineAndTheCircularDisplay) {
    CDataCellTime* cell = AddTimeCell(QStringLiteral("T"));
    StoreTime(cell, At(0), {1.f, -1.f, 1.f, -1.f});
    const int32_t cellId = cell->GetId();
    Reopen();
    m_Params.Cells.RemoveAll();
    m_Params.AddCell(cellId, QStringLiteral("T"), 9);
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewOffset = 1;
    View().ViewType = 7;
    CBuffer_Time buffer(m_Db.get(), &m_Params, &m_Stop, nullptr);
    std::vector<IDataProvider*> providers;
    ASSERT_TRUE(buffer.ListShownProviders(providers));
    ASSERT_EQ(providers.size(), 2u);
    // The dynamic casts prove which classes were made and that view 7 lists the line before the
    // circular display.
    auto* line = dynamic_cast<CTimeRecLine*>(providers[0]);
    auto* circular = dynamic_cast<CTimeRecCircular*>(providers[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circular, nullptr);
    std::vector<float> values;
    ASSERT_TRUE(line->GetValues(values));
    const std::vector<float> expected = {1.f, -1.f, 1.f, -1.f};
    ASSERT_EQ(values.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], expected[i], Tolerance(expected)) << i;
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(circular->GetPolarPoints(points, nullptr));
    // One polar point for each of the four samples.
    EXPECT_EQ(points.size(), 4u);

    INTrendProvider* trend = nullptr;
    ASSERT_TRUE(buffer.GetOverallTrendProvider(trend));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(buffer.GetMainProvider(), trend);
    // The cell holds a single record, so its trend has one point.
    EXPECT_EQ(trend->GetPointCount(), 1);
    // From here on trend must not be used; the main provider reads as null again.
    buffer.DeleteOverallTrendProvider();
    EXPECT_EQ(buffer.GetMainProvider(), nullptr);
}

// Runs each test twice. SetUp passes the parameter to SetDynCompression, so false stores plain
// samples and true packed ones, for which Tolerance allows a wider margin.
INSTANTIATE_TEST_SUITE_P(PlainAndPacked, TimeBufferTest, ::testing::Bool());
