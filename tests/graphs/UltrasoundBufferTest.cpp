// The ultrasound record buffer and its two trend generators on a real file: records of two
// stored values each, the file reopened, then the trends, their points, view settings, the
// limit line and the rebuild after a cell leaves the window.
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "graphs/overlays/USTrendLimit.h"
#include "graphs/trend/BufferUsound.h"
#include "graphs/trend/USNTrendGenerator.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using graphtest::GraphDbTest;
using graphtest::SqliteTool;

// A stored record: its second, level, shock factor and severity.
struct UltrasoundBufferUsRecord {
    double seconds;
    double level;
    double shock;
    int32_t severity;
};

// Tests first store cells through AddWith, then call Make, which reopens the file and builds the
// buffer over it, so what the trends show has been read back from storage.
class UltrasoundBufferTest : public GraphDbTest {
protected:
    // The buffer holds raw pointers to the database, the parameters and the stop flag of the
    // fixture, so it has to go before the base class tears those down.
    void TearDown() override {
        m_Buffer.reset();
        GraphDbTest::TearDown();
    }
    // A cell with the records, its id.
    int32_t AddWith(const std::vector<UltrasoundBufferUsRecord>& records) {
        // The count of cells added so far makes each name distinct: US0, US1, US2.
        auto* cell = AddCell<CDataCellUltrasound>(CDataCellUltrasound::kDataType,
                                                  QStringLiteral("US%1").arg(m_Cells.size()));
        EXPECT_NE(cell, nullptr);
        // Every record gets the same two samples; tests tell records apart by time, level, shock
        // factor and severity.
        const float samples[2] = {0.5f, 0.25f};
        for (const UltrasoundBufferUsRecord& r : records)
            EXPECT_TRUE(cell->StoreUltrasoundRecordValues(0, MsToFileTime(At(r.seconds)), r.severity, r.level,
                                                          r.shock, 2, samples, 1.0, 3, 0, 0));
        // Ids are kept rather than pointers because Make closes and reopens the database, and an
        // id still finds the cell afterwards.
        m_Cells.push_back(cell->GetId());
        return cell->GetId();
    }
    // Three cells of two records each.
    void AddThree() {
        // Cell k has its records at k and 10 + k seconds with levels 40 + 10k and 42 + 10k, so a
        // level read back names both its cell and its record. Only the first cell has severities
        // other than 0.
        AddWith({{0, 40, 2.5, 7}, {10, 42, 3.5, 8}});
        AddWith({{1, 50, 4.5, 0}, {11, 52, 5.5, 0}});
        AddWith({{2, 60, 6.5, 0}, {12, 62, 7.5, 0}});
    }
    // Every call destroys the previous buffer, so a reference from an earlier call must not be
    // used after it. An active id of 0 is the default for tests that don't choose a cell.
    CBuffer_Usound& Make(const std::vector<int32_t>& cells, int32_t active = 0) {
        // The id is read while the point's object still exists; after the reopening it is the key
        // for finding the point again.
        const int32_t point = m_Point->GetId();
        // The old buffer refers to the database about to be closed, so it is dropped first; the
        // cloud worker is stopped before the closing as well.
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        // The cells go into the parameters before the buffer is constructed, since tests ask for
        // trends straight after Make without another build call.
        SetParamsCells(cells, active);
        m_Buffer = std::make_unique<CBuffer_Usound>(m_Db.get(), &m_Params, &m_Stop);
        return *m_Buffer;
    }
    // The flag is passed on to the generator and decides the kind the points carry: 0 gives kind 1
    // and 1 gives kind 2. A failed read is reported but does not stop the test, and whatever was
    // filled in is returned.
    std::vector<MeasValue> Points(CUSNTrendGenerator* g, int series, int flag = 0) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(g->ReadTrendValues(series, values, flag));
        return values;
    }
    // Reduces points to their main value in the order received, so one comparison checks both
    // numbers and sorting.
    static std::vector<double> Mains(const std::vector<MeasValue>& values) {
        std::vector<double> mains;
        for (const MeasValue& v : values)
            mains.push_back(v.value1);
        return mains;
    }
    GraphView& View() { return *m_Params.ViewParams; }

    std::unique_ptr<CBuffer_Usound> m_Buffer;
    std::vector<int32_t> m_Cells;
};

// With three cells the valid series are 0 to 2. The indexes just outside, 3 and -1, must be
// refused and leave the vector empty.
TEST_F(UltrasoundBufferTest, EachGeneratorOffersATrendPerCell) {
    AddThree();
    auto& b = Make(m_Cells);
    for (CUSNTrendGenerator* g : {b.GetLevelGenerator(), b.GetShockGenerator()}) {
        EXPECT_EQ(g->GetTrendCount(), 3);
        EXPECT_EQ(g->GetTrendData()->GetCount(), 3);
        std::vector<MeasValue> values;
        EXPECT_FALSE(g->ReadTrendValues(3, values, 0));
        EXPECT_FALSE(g->ReadTrendValues(-1, values, 0));
        EXPECT_TRUE(values.empty());
    }
    std::vector<INTrendProvider*> level, shock;
    EXPECT_TRUE(b.GetLevelTrendProviders(level));
    EXPECT_TRUE(b.GetShockTrendProviders(shock));
    EXPECT_EQ(level.size(), 3u);
    EXPECT_EQ(shock.size(), 3u);
}

// Points in vector order (latest first by default): time, value, kind by the flag, and the
// severity on the level trend only.
TEST_F(UltrasoundBufferTest, TrendPointsCarryValuesKindsAndSeverities) {
    AddThree();
    auto& b = Make(m_Cells);
    // A freshly initialised value supplies the severity of an untouched point, against which the
    // shock trend is compared below.
    MeasValue reset;
    InitMeasValue(reset);
    const std::vector<MeasValue> level = Points(b.GetLevelGenerator(), 0);
    const std::vector<MeasValue> shock = Points(b.GetShockGenerator(), 0, 1);
    ASSERT_EQ(level.size(), 2u);
    ASSERT_EQ(shock.size(), 2u);
    EXPECT_EQ(Mains(level), (std::vector<double>{42, 40}));
    EXPECT_EQ(Mains(shock), (std::vector<double>{3.5, 2.5}));
    EXPECT_DOUBLE_EQ(GetRecordTimeMs(level[0]), At(10));
    EXPECT_DOUBLE_EQ(GetRecordTimeMs(shock[1]), At(0));
    EXPECT_EQ(level[0].severity, 8);
    EXPECT_EQ(level[1].severity, 7);
    for (const MeasValue& v : level)
        EXPECT_EQ(GetMeasValueType(v), 1);
    for (const MeasValue& v : shock) {
        EXPECT_EQ(GetMeasValueType(v), 2);
        EXPECT_EQ(v.severity, reset.severity);
    }
    // Series 2 is the third cell, stored with shock factors 6.5 and then 7.5, which come back
    // latest first.
    EXPECT_EQ(Mains(Points(b.GetShockGenerator(), 2)), (std::vector<double>{7.5, 6.5}));
}

// A record whose stored row is gone gives -1; once the row is back the next request reads it.
TEST_F(UltrasoundBufferTest, AnUnreadableRecordGivesMinusOneAndIsReadAgain) {
    const int32_t cell = AddWith({{0, 40, 2.5, 0}, {10, 42, 3.5, 0}});
    auto& b = Make({cell});
    int64_t count = 0;
    ASSERT_TRUE(b.GetActiveVector()->GetCount(count));
    ASSERT_EQ(count, 2);
    CRecUsound* latest = nullptr;
    // Position 0 is the latest record, the one at 10 seconds with level 42. The pointer is used to
    // the end of the test, so the buffer must not be rebuilt in between.
    ASSERT_TRUE(b.GetActiveVector()->GetRecordAt(0, latest));
    const QString table = m_Db->GetDynTableName(m_Db->FindCell(cell));
    const QString id = QString::number(latest->GetId());
    // The row is moved aside directly in the file, before any trend has asked for its values. The
    // record stays in the buffer's vector, but its later read finds nothing.
    SqliteTool(
        m_Path,
        QStringLiteral("CREATE TABLE kept AS SELECT * FROM %1 WHERE Id = %2; DELETE FROM %1 WHERE Id = %2;")
            .arg(table, id));
    ASSERT_EQ(SqliteTool(m_Path, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)), QStringLiteral("1"));
    EXPECT_EQ(Mains(Points(b.GetLevelGenerator(), 0)), (std::vector<double>{-1, 40}));
    // The failed read must not mark the record as loaded; otherwise -1 would stay after the row
    // returns.
    EXPECT_FALSE(latest->AreValuesLoaded());
    SqliteTool(m_Path, QStringLiteral("INSERT INTO %1 SELECT * FROM kept; DROP TABLE kept;").arg(table));
    // The shock trend reads first after the row is back, and the level trend then shows 42 from
    // the same record.
    EXPECT_EQ(Mains(Points(b.GetShockGenerator(), 0)), (std::vector<double>{3.5, 2.5}));
    EXPECT_EQ(Mains(Points(b.GetLevelGenerator(), 0)), (std::vector<double>{42, 40}));
    EXPECT_TRUE(latest->AreValuesLoaded());
}

// The second cell is active, so types 0 to 2 list its two records, while 3 and also 4 leave the
// list empty although the rebuild succeeds.
TEST_F(UltrasoundBufferTest, ViewTypeThreeShowsNoRecords) {
    AddThree();
    auto& b = Make(m_Cells, m_Cells[1]);
    for (int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        View().ViewType = type;
        ASSERT_TRUE(b.RebuildDisplayedRecords());
        std::vector<int32_t> ids;
        for (CRecUsound* r : b.GetDisplayList())
            ids.push_back(r->GetId());
        if (type >= 3) {
            EXPECT_TRUE(ids.empty());
        } else {
            ASSERT_EQ(ids.size(), 2u);
            EXPECT_EQ(b.GetDisplayList()[0]->GetDataCell()->GetId(), m_Cells[1]);
        }
    }
    // A stop request ends the list.
    View().ViewType = 1;
    // The buffer was given the address of this flag, so setting it takes effect without a new
    // Make. It is set back to 0 afterwards.
    m_Stop = 1;
    EXPECT_FALSE(b.RebuildDisplayedRecords());
    m_Stop = 0;
}

// One number is written to all three settings at once to show how differently they read it. A
// stored 7 stays 7 as view type, becomes 1 as x axis unit and 2 as limit view; of the numbers
// tried, only 3 reads as limit view 3.
TEST_F(UltrasoundBufferTest, ViewSettingsReadAndStoreTheirRanges) {
    const int32_t cell = AddWith({{0, 40, 2.5, 0}});
    auto& b = Make({cell});
    struct Getter {
        int stored;
        int viewType;
        int xUnit;
        int limitView;
    } getters[] = {{0, 1, 1, 2}, {1, 1, 1, 2}, {2, 1, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 2}, {7, 7, 1, 2}};
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.stored);
        View().ViewType = View().AxeXUnit = View().LimitViewType = g.stored;
        EXPECT_EQ(b.GetViewType(), g.viewType);
        EXPECT_EQ(b.GetXAxisUnitKind(), g.xUnit);
        EXPECT_EQ(b.GetLimitViewType(), g.limitView);
        EXPECT_EQ(b.GetLevelGenerator()->GetTrendXAxisKind(), g.xUnit);
    }
    struct Setter {
        int value;
        bool accepted;
        int storedLimit;
        // The value 4 separates the two setters: the limit view refuses it and stores 0, while the
        // x axis unit keeps it. For 0 and 7 the x axis unit falls back to 1.
        int storedX;
    } setters[] = {{1, true, 1, 1}, {3, true, 3, 3}, {4, false, 0, 4}, {0, false, 0, 1}, {7, false, 0, 1}};
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.value);
        // A refused value does not leave the previous setting in place: after 3 was stored, 4
        // returns false and the setting becomes 0.
        EXPECT_EQ(b.SetLimitViewType(s.value), s.accepted);
        EXPECT_EQ(View().LimitViewType, s.storedLimit);
        b.SetXAxisUnitKind(s.value);
        EXPECT_EQ(View().AxeXUnit, s.storedX);
    }
    // Without a view every getter gives 0 and nothing is stored.
    GraphView* view = m_Params.ViewParams;
    // The buffer sees the change at once through its pointer to the parameters. View() would
    // dereference null here, so the view is kept in a local and put back at the end.
    m_Params.ViewParams = nullptr;
    EXPECT_EQ(b.GetViewType(), 0);
    EXPECT_EQ(b.GetXAxisUnitKind(), 0);
    EXPECT_EQ(b.GetLimitViewType(), 0);
    EXPECT_FALSE(b.SetLimitViewType(2));
    m_Params.ViewParams = view;
}

TEST_F(UltrasoundBufferTest, TitlesUnitsAndTheActiveCell) {
    const int32_t cell = AddWith({{0, 40, 2.5, 0}});
    auto& b = Make({cell});
    QString text;
    EXPECT_EQ(b.GetLevelGenerator()->GetTrendAxisText(text, nullptr, nullptr),
              QStringLiteral("[") + g_strCommon.Level + QStringLiteral("]"));
    EXPECT_EQ(b.GetShockGenerator()->GetTrendAxisText(text, nullptr, nullptr),
              QStringLiteral("[") + g_strCommon.ShockFactor + QStringLiteral("]"));
    // The title is both returned and written to the argument, which now holds the one from the
    // last call.
    EXPECT_EQ(text, QStringLiteral("[Shock Factor]"));
    k220::PhysicalUnit unit{};
    EXPECT_EQ(UnitToText(b.GetLevelGenerator()->GetTrendUnit(unit, nullptr)), QStringLiteral("dB"));
    // The shock factor has no unit, so its text is empty, unlike the dB of the level.
    EXPECT_EQ(UnitToText(b.GetShockGenerator()->GetTrendUnit(unit, nullptr)), QString());
    ASSERT_NE(b.GetLevelGenerator()->GetActiveCell(), nullptr);
    EXPECT_EQ(b.GetLevelGenerator()->GetActiveCell()->GetId(), cell);
    EXPECT_EQ(b.GetLevelGenerator()->GetTrendDatabase(), m_Db.get());
}

TEST_F(UltrasoundBufferTest, TheLimitLineIsForTheLevelOfOneCellOnly) {
    const int32_t one = AddWith({{0, 40, 2.5, 0}});
    const int32_t two = AddWith({{1, 50, 4.5, 0}});
    {
        // The block ends the life of this reference and of the limit pointer before the second
        // Make destroys the buffer behind them.
        auto& b = Make({one});
        CUSNTrendGen_GenData* level = b.GetLevelGenerator()->GetTrendData()->GetTrendAt(0);
        ASSERT_NE(level, nullptr);
        CUSTrendLimit* limit = level->GetTrendLimit();
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->m_pCell, m_Db->FindCell(one));
        // A second request gives the same object, so the limit is created once and kept.
        EXPECT_EQ(level->GetTrendLimit(), limit);
        EXPECT_EQ(b.GetShockGenerator()->GetTrendData()->GetTrendAt(0)->GetTrendLimit(), nullptr);
    }
    // With two cells in the window even the level trend has no limit line.
    auto& b = Make({one, two});
    EXPECT_EQ(b.GetLevelGenerator()->GetTrendData()->GetTrendAt(0)->GetTrendLimit(), nullptr);
}

TEST_F(UltrasoundBufferTest, ClearAfterACellLeftRebuildsTheTrends) {
    AddThree();
    auto& b = Make(m_Cells);
    ASSERT_EQ(b.GetLevelGenerator()->GetTrendData()->GetCount(), 3);
    // Only the window's cell list loses the third cell; its records stay in the database.
    m_Params.Cells.RemoveAt(2);
    // Clear empties the record vectors but still leaves trend data to ask for. The vectors are
    // created again by the separate call below, after which both generators count two trends.
    b.Clear();
    EXPECT_NE(b.GetLevelGenerator()->GetTrendData(), nullptr);
    EXPECT_EQ(b.GetVectorCount(), 0u);
    b.CreateRecordVectors();
    for (CUSNTrendGenerator* g : {b.GetLevelGenerator(), b.GetShockGenerator()}) {
        EXPECT_EQ(g->GetTrendCount(), 2);
        std::vector<INTrendProvider*> providers;
        ASSERT_TRUE(g == b.GetLevelGenerator() ? b.GetLevelTrendProviders(providers)
                                               : b.GetShockTrendProviders(providers));
        EXPECT_EQ(providers.size(), 2u);
        EXPECT_EQ(g->GetTrendData()->GetCount(), 2);
    }
    // Series 1 is still the second cell, with levels 52 and 50, so the removal did not shift the
    // trends before it.
    EXPECT_EQ(Mains(Points(b.GetLevelGenerator(), 1)), (std::vector<double>{52, 50}));
}

// The records follow the view's order; without a view they go by time, not reversed.
TEST_F(UltrasoundBufferTest, RecordsFollowTheViewOrderOrTimeWithoutAView) {
    // Stored out of time order, at 20, 0 and 10 seconds with levels 1, 2 and 3. By time, order 1
    // gives 2, 3, 1 and order 2 gives 1, 3, 2; key 2 with order 2 gives 3, 2, 1.
    const int32_t cell = AddWith({{20, 1, 1, 0}, {0, 2, 2, 0}, {10, 3, 3, 0}});
    // A view key outside 1 to 3 is time, not the program's record order.
    g_UserGlobalSettings.SortMeasBy = 2;
    struct Case {
        bool view;
        int axeZ;
        int order;
        std::vector<double> levels;
    } cases[] = {{true, 1, 2, {1, 3, 2}},
                 {true, 1, 1, {2, 3, 1}},
                 {true, 2, 2, {3, 2, 1}},
                 {true, 7, 1, {2, 3, 1}},
                 {false, 0, 0, {2, 3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " axe " << c.axeZ << " order " << c.order);
        View().WaterfallAxeZ = c.axeZ;
        View().OrderType = c.order;
        GraphView* view = m_Params.ViewParams;
        // The view is removed before Make, so the records are already sorted without one when the
        // vectors are built.
        if (!c.view)
            m_Params.ViewParams = nullptr;
        auto& b = Make({cell});
        EXPECT_EQ(Mains(Points(b.GetLevelGenerator(), 0)), c.levels);
        m_Buffer.reset();
        // The next round writes its sort settings through View(), so the pointer must be back by
        // then.
        m_Params.ViewParams = view;
    }
}

// A window without ultrasound cells has no trend and no record.
TEST_F(UltrasoundBufferTest, NoUltrasoundCellGivesNothing) {
    // The window does have a cell with a stored record, but a spectrum one, so the buffer has to
    // pass over it by its type.
    CDataCellSpecType* spectrum = AddSpectrumCell();
    Store(spectrum, At(0));
    auto& b = Make({spectrum->GetId()});
    EXPECT_EQ(b.GetVectorCount(), 0u);
    EXPECT_EQ(b.GetActiveRecord(), nullptr);
    EXPECT_TRUE(b.RebuildDisplayedRecords());
    EXPECT_TRUE(b.GetDisplayList().empty());
    std::vector<INTrendProvider*> providers;
    // Asking for the providers succeeds with an empty list, whereas reading series 0 fails because
    // no such trend exists.
    EXPECT_TRUE(b.GetLevelTrendProviders(providers));
    EXPECT_TRUE(providers.empty());
    std::vector<MeasValue> values;
    EXPECT_FALSE(b.GetLevelGenerator()->ReadTrendValues(0, values, 0));
    EXPECT_EQ(b.GetLevelGenerator()->GetActiveCell(), nullptr);
    // The generator gives no database here, although the fixture's database is open.
    EXPECT_EQ(b.GetLevelGenerator()->GetTrendDatabase(), nullptr);
    k220::PhysicalUnit unit{};
    EXPECT_TRUE(k220::IsUnitUndefined(b.GetLevelGenerator()->GetTrendUnit(unit, nullptr)));
    EXPECT_EQ(b.GetCaption(), QString());
}

} // namespace
