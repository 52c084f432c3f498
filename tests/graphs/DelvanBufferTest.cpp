// The fault-source buffer over a real SQLite file whose records are stored through the cell and
// read back after the file is reopened.
#include "core/PhysicalUnitUtils.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/BufferDelvan.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using graphtest::GraphDbTest;

// What one stored record holds; the references are 0.15 (the stored minimum) unless given.
struct DelvanShape {
    double machineMmS = 2.0; // first double and the share functions' machine value
    double bearingG = 0.3;   // second double and the bearing value
    // The velocity scale reaches at least three times this reference, so 1.0 gives 0 to 3 mm/s.
    double velocityRef = 1.0;
    double accelerationRef = 0.5;
    // Bearing shares are taken against three times this value: with 0.15 and level 1.0, a bearing
    // value of 0.45 is 100 %.
    double bearingRef = 0.15;
    // Stored in Hz, while the tests read it in rpm: 25 Hz is 1500 rpm.
    double speedHz = 25.0;
    double unbalance = 1.0;
};

// Fixture for buffers over reopened files. The usual order is to add a cell, store records, note
// the ids, reopen and then make the buffer, because Reopen replaces the database object and the
// cell pointers taken before it must not be used again.
class DelvanBufferTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The display units are pinned because the expected numbers depend on them. They do not
        // change what StoreDelvan writes, which is in mm/s, g and °C; conversion happens on
        // loading.
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.DelvanViewType = 1;
        g_UserGlobalSettings.PhaseType = 1;
    }
    CDataCellDelvan* AddDelvan(const QString& name = QStringLiteral("FS")) {
        auto* cell = AddCell<CDataCellDelvan>(CDataCellDelvan::kDataType, name);
        EXPECT_NE(cell, nullptr);
        if (cell) {
            // The levels are set before the insert so that they are in the row that is read back
            // after the file is reopened. With 1.0 they leave the share formula at value / (3 x
            // reference).
            cell->SetLimitLevel(1.0);
            cell->SetLimitLevelAcc(1.0);
            EXPECT_TRUE(cell->InsertIntoDb());
        }
        return cell;
    }
    static int32_t StoreDelvan(CDataCellDelvan* cell, double ms, const DelvanShape& s = {}) {
        DelvanResults res{};
        // The reset has to come before the assignments, since it would otherwise overwrite the
        // values of the shape.
        ResetDelvanValues(res);
        res.results[0] = s.machineMmS;
        res.results[1] = s.bearingG;
        res.results[2] = s.velocityRef;
        res.results[3] = s.accelerationRef;
        res.results[4] = 20.0;
        // Machine and bearing are stored twice. The entries in results are converted into the
        // display units on loading, while the bearing field used for the shares keeps its stored
        // value.
        res.machine = s.machineMmS;
        res.bearing = s.bearingG;
        res.secondRef = 0.15;
        res.bearingRef = s.bearingRef;
        res.unbalance = s.unbalance;
        DynRecordHeader hdr{};
        hdr.Time = MsToFileTime(ms);
        hdr.Speed = s.speedHz;
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreDelvanRecord(id, hdr, res));
        return id;
    }
    void Reopen() {
        // The id is taken while the old tree still exists; m_Point is looked up again by it in the
        // new database. The worker is stopped before the file is closed.
        const int32_t point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        m_Point = m_Db->FindTreeItem(point);
        ASSERT_NE(m_Point, nullptr);
    }
    std::unique_ptr<CBuffer_Delvan> MakeDelvanBuffer(const std::vector<int32_t>& ids, int view) {
        SetParamsCells(ids, 0);
        m_Params.ViewParams->ViewType = view;
        // The buffer gets the addresses of the parameters and of the stop flag, so a test can
        // change the view type or cancel after the buffer is made and the buffer sees it.
        auto buffer = std::make_unique<CBuffer_Delvan>(m_Db.get(), &m_Params, &m_Stop);
        return buffer;
    }
    // A cell with the shapes stored a minute apart (the last one latest), the file reopened and
    // the buffer over it with its display list built.
    std::unique_ptr<CBuffer_Delvan> BufferWith(const std::vector<DelvanShape>& shapes, int view) {
        CDataCellDelvan* cell = AddDelvan();
        for (size_t i = 0; i < shapes.size(); ++i)
            StoreDelvan(cell, At(60.0 * double(i)), shapes[i]);
        // The id has to be read before Reopen, because the cell belongs to the database object
        // that is destroyed there.
        const int32_t id = cell->GetId();
        Reopen();
        auto buffer = MakeDelvanBuffer({id}, view);
        EXPECT_TRUE(buffer->BuildDisplayList());
        return buffer;
    }
    static std::vector<double> Mains(const std::vector<MeasValue>& values) {
        std::vector<double> out;
        for (const MeasValue& v : values) {
            // The component starts at 0, so a value from which none can be read counts as 0 in the
            // result.
            double d = 0;
            GetMeasValueComponent(v, 0, d);
            out.push_back(d);
        }
        return out;
    }
};

TEST_F(DelvanBufferTest, SpeedSeriesOfViewTwoIsInRpmWithoutColours) {
    // The second shape is the later record, so 10 Hz x 60 = 600 comes before 25 Hz x 60 = 1500.
    auto buffer = BufferWith({{.speedHz = 25.0}, {.speedHz = 10.0}}, 2);
    // View two has a single series that follows the shown kind; kind 7 is the speed. Speed has no
    // share of a limit, so the request for point colours returns false and leaves the list empty.
    buffer->SetShownKind(7);
    EXPECT_EQ(buffer->GetSeriesCount(), 1);
    std::vector<MeasValue> values;
    ASSERT_TRUE(buffer->GetSeriesValues(0, values, 0));
    // Latest first.
    EXPECT_EQ(Mains(values), (std::vector<double>{600.0, 1500.0}));
    std::vector<COLORREF> colours;
    EXPECT_FALSE(buffer->GetSeriesPointColours(0, colours, 0));
    EXPECT_TRUE(colours.empty());
    k220::PhysicalUnit unit{};
    EXPECT_TRUE(k220::UnitsEqual(buffer->GetSeriesUnitOf(0), k220::UnitRpm));
    (void)unit;
}

TEST_F(DelvanBufferTest, ShareThresholdsPickTheLimitColours) {
    // Bearing shares: value / (3 x reference x level) x 100, exactly on the thresholds.
    DelvanResults probe{};
    probe.bearingRef = 0.15;
    probe.bearing = 0.3;
    // Compared with == on purpose: the test needs values that land exactly on two thirds and one
    // third. 0.3 / (3 x 0.15 x 1.0) x 100 gives the first, 0.15 the second.
    ASSERT_EQ(GetDelvanBearingPercent(probe, 1.0), 66.66666666666667);
    probe.bearing = 0.15;
    ASSERT_EQ(GetDelvanBearingPercent(probe, 1.0), 33.333333333333336);

    // Stored from oldest to latest, with shares of 100, 66.7, 33.3 and 22.2 %.
    auto buffer =
        BufferWith({{.bearingG = 0.45}, {.bearingG = 0.3}, {.bearingG = 0.15}, {.bearingG = 0.1}}, 3);
    std::vector<COLORREF> limits;
    ASSERT_TRUE(buffer->GetLimitColours(limits));
    ASSERT_EQ(limits.size(), 3u);
    std::vector<COLORREF> colours;
    // Series 1 is the bearing. A share exactly on a threshold belongs to the lower band: one third
    // still takes the first colour and two thirds the second.
    ASSERT_TRUE(buffer->GetSeriesPointColours(1, colours, 0));
    // Latest first: 0.1, 0.15 (exactly a third), 0.3 (exactly two thirds), 0.45.
    EXPECT_EQ(colours, (std::vector<COLORREF>{limits[0], limits[0], limits[1], limits[2]}));
}

TEST_F(DelvanBufferTest, TwoSeverityStatesOrFewerGiveTheFixedColours) {
    std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
    // The local list is shortened together with the table, so its size tells when two states are
    // left.
    while (levels.size() > 2) {
        ASSERT_TRUE(m_Db->DeleteSeverity(levels.back().Id));
        levels.pop_back();
    }
    // The shares are 100, 44.4 and 22.2 % in stored order. Read latest first they fall into the
    // low, middle and high band, so the colours come out in the order of the fixed list.
    auto buffer = BufferWith({{.bearingG = 0.45}, {.bearingG = 0.2}, {.bearingG = 0.1}}, 3);
    ASSERT_LE(m_Db->GetSeverityLevels().size(), 2u);
    const std::vector<COLORREF> fixed{MakeColorRef(121, 178, 32), MakeColorRef(255, 255, 0),
                                      MakeColorRef(255, 0, 0)};
    std::vector<COLORREF> colours;
    ASSERT_TRUE(buffer->GetLimitColours(colours));
    EXPECT_EQ(colours, fixed);
    ASSERT_TRUE(buffer->GetSeriesPointColours(1, colours, 0));
    EXPECT_EQ(colours, (std::vector<COLORREF>{fixed[0], fixed[1], fixed[2]}));
}

TEST_F(DelvanBufferTest, UnitScalesNeedARecordWithValues) {
    CNUnitScales scales;
    CScale kept;
    kept.SetRange(5, 7);
    // A scale of 5 to 7 is registered beforehand so that the test can see whether a failed setup
    // touches it. Without a record the call returns false, keeps that scale and adds none for
    // percent.
    scales.SetScaleForUnit(k220::UnitMmPerS, kept, false);
    auto empty = BufferWith({}, 3);
    EXPECT_FALSE(empty->SetupUnitScales(&scales));
    EXPECT_FALSE(empty->SetupUnitScales(nullptr));
    CScale now;
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitMmPerS, now));
    EXPECT_EQ(now.GetFrom(), 5);
    EXPECT_EQ(now.GetMax(), 7);
    EXPECT_EQ(scales.FindScale(k220::UnitPercent), nullptr);
}

TEST_F(DelvanBufferTest, UnitScalesTakeThreeReferencesOrTheLargestValue) {
    // Machine 2 below 3 x 1; bearing 3 above 3 x 0.5.
    auto buffer = BufferWith({{.machineMmS = 2.0, .bearingG = 3.0, .speedHz = 20.0}}, 3);
    CNUnitScales scales;
    ASSERT_TRUE(buffer->SetupUnitScales(&scales));
    CScale s;
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitMmPerS, s));
    EXPECT_EQ(s.GetFrom(), 0);
    EXPECT_EQ(s.GetMax(), 3.0);
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitG, s));
    EXPECT_EQ(s.GetFrom(), 0);
    EXPECT_GT(s.GetMax(), 3.0); // with a margin
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitRpm, s));
    EXPECT_GE(s.GetMax(), 1200.0);
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitPercent, s));
    EXPECT_EQ(s.GetMax(), 100.0);
}

TEST_F(DelvanBufferTest, KindsStepThroughTheirCycle) {
    auto buffer = BufferWith({}, 2);
    struct Case {
        int from;
        bool next;
        int to;
    };
    // Forward the order runs 1, 2, 7, 3 and on to 6, then back to 1, so the speed, kind 7, sits
    // between 2 and 3. Kinds outside the cycle, such as 0 and 9, go to 1 in either direction.
    const Case cases[] = {{2, true, 7},  {7, true, 3},  {6, true, 1}, {3, false, 7},
                          {2, false, 1}, {1, false, 6}, {0, true, 1}, {9, false, 1}};
    for (const Case& c : cases) {
        buffer->SetShownKind(c.from);
        c.next ? buffer->NextKind() : buffer->PreviousKind();
        EXPECT_EQ(buffer->GetShownKind(), c.to) << c.from << (c.next ? " next" : " previous");
    }
}

TEST_F(DelvanBufferTest, TrendsOfTwoCellsComeFromTheFirst) {
    CDataCellDelvan* first = AddDelvan(QStringLiteral("A"));
    CDataCellDelvan* second = AddDelvan(QStringLiteral("B"));
    StoreDelvan(first, At(0), {.machineMmS = 1.0});
    StoreDelvan(first, At(60), {.machineMmS = 1.5});
    // The second cell has more records, at times that overlap the first. Its 9.0 must not turn up
    // in the series, which holds the two values of the first cell.
    for (int i = 0; i < 3; ++i)
        StoreDelvan(second, At(i), {.machineMmS = 9.0});
    const int32_t a = first->GetId(), b = second->GetId();
    Reopen();
    auto buffer = MakeDelvanBuffer({a, b}, 3);
    ASSERT_TRUE(buffer->BuildDisplayList());
    std::vector<MeasValue> values;
    ASSERT_TRUE(buffer->GetSeriesValues(0, values, 0));
    EXPECT_EQ(Mains(values), (std::vector<double>{1.5, 1.0}));
}

TEST_F(DelvanBufferTest, ValueUnitConvertsLoadedBlocksAndRegistersTheScale) {
    // 25.4 mm/s is 1 inch per second, so the two records convert to 1 and 2.
    auto buffer = BufferWith({{.machineMmS = 25.4}, {.machineMmS = 50.8}}, 3);
    std::vector<MeasValue> values;
    // The blocks are loaded before the unit changes, so SetValueUnit has to convert values already
    // in memory and cannot rely on a later load in the new unit.
    ASSERT_TRUE(buffer->GetSeriesValues(0, values, 0)); // loads both blocks in mm/s
    buffer->SetValueUnit(k220::UnitIps);
    EXPECT_TRUE(k220::UnitsEqual(m_Params.ViewParams->ViewUnit, k220::UnitIps));
    for (CRecDelvan* record : buffer->GetDisplayList()) {
        EXPECT_TRUE(k220::UnitsEqual(record->GetVelocityUnit(), k220::UnitIps));
        const auto res = record->GetProvider()->GetValues();
        ASSERT_TRUE(res);
        // The front of the display list is the latest record, the one stored with 50.8 mm/s, hence
        // 2.0 there and 1.0 for the other.
        EXPECT_NEAR(res->results[0], record == buffer->GetDisplayList().front() ? 2.0 : 1.0, 1e-9);
        EXPECT_EQ(record->GetProvider()->GetVelocityUnitText(),
                  UnitToText(k220::UnitIps) + QStringLiteral(" RMS"));
    }
    CNUnitScales scales;
    ASSERT_TRUE(buffer->SetupUnitScales(&scales));
    EXPECT_NE(scales.FindScale(k220::UnitIps), nullptr);
    // Scales are registered under the new unit alone; a scale left under mm/s would belong to no
    // series.
    EXPECT_EQ(scales.FindScale(k220::UnitMmPerS), nullptr);
}

TEST_F(DelvanBufferTest, AxisTitlesAndSeriesNames) {
    // One record with the default shape, in contrast to the empty list below. The titles need a
    // displayed record for their units. Series run from 0 to 6, and an index outside gives an
    // empty text or false.
    auto buffer = BufferWith({{}}, 3);
    EXPECT_EQ(buffer->GetAxisTitleOf(0), QStringLiteral("Machine [mm/s]"));
    EXPECT_EQ(buffer->GetAxisTitleOf(1), QStringLiteral("Bearing [g]"));
    EXPECT_EQ(buffer->GetAxisTitleOf(2), QStringLiteral("Unbalance [%]"));
    EXPECT_EQ(buffer->GetAxisTitleOf(6), QStringLiteral("Speed [RPM]"));
    EXPECT_EQ(buffer->GetAxisTitleOf(7), QString());
    EXPECT_EQ(buffer->GetSeriesNameOf(0), QStringLiteral("[Machine]"));
    EXPECT_EQ(buffer->GetSeriesNameOf(-1), QString());
    COLORREF colour = 0;
    ASSERT_TRUE(buffer->GetSeriesColour(6, colour));
    EXPECT_EQ(colour, MakeColorRef(128, 0, 64));
    EXPECT_FALSE(buffer->GetSeriesColour(7, colour));
    // Without a displayed record there is no title.
    auto empty = BufferWith({}, 3);
    EXPECT_EQ(empty->GetAxisTitleOf(0), QString());
}

TEST_F(DelvanBufferTest, ProvidersOfTheThreeViewTypes) {
    CDataCellDelvan* cell = AddDelvan();
    StoreDelvan(cell, At(0));
    StoreDelvan(cell, At(60));
    const int32_t id = cell->GetId();
    Reopen();
    struct Case {
        int view;
        int bars;
        int series;
    };
    // View 1 shows one bar for the active record, view 2 a bar and the trend of the shown kind,
    // view 3 the seven trends without a bar.
    for (const Case c : {Case{1, 1, 0}, Case{2, 1, 1}, Case{3, 0, 7}}) {
        auto buffer = MakeDelvanBuffer({id}, c.view);
        std::vector<IDataProvider*> providers;
        // BuildDisplayList is not called beforehand: GetProviders fills the display list itself,
        // as the size check below relies on. View 1 lists one record, the others both.
        ASSERT_TRUE(buffer->GetProviders(providers));
        int bars = 0, series = 0;
        for (IDataProvider* p : providers) {
            if (p->GetKind() == 8)
                ++bars;
            else if (dynamic_cast<INTrendProvider*>(p))
                ++series;
        }
        EXPECT_EQ(bars, c.bars) << c.view;
        EXPECT_EQ(series, c.series) << c.view;
        EXPECT_EQ(buffer->GetDisplayList().size(), c.view == 1 ? 1u : 2u);
        if (c.view == 1) {
            auto* bar = dynamic_cast<CProviderDelvan*>(providers.front());
            ASSERT_NE(bar, nullptr);
            EXPECT_TRUE(bar->IsBarView());
            EXPECT_TRUE(bar->IsActiveRecord());
            EXPECT_TRUE(bar->GetValues());
            double rpm = 0;
            ASSERT_TRUE(bar->GetSpeedIn(k220::UnitRpm, rpm));
            EXPECT_DOUBLE_EQ(rpm, 1500.0);
            EXPECT_EQ(bar->GetVelocityUnitText(), QStringLiteral("mm/s RMS"));
            EXPECT_EQ(bar->GetTemperatureUnitText(), QStringLiteral("°C"));
        }
    }
}

TEST_F(DelvanBufferTest, CancelEndsTheSeriesWithoutData) {
    auto buffer = BufferWith({{}, {}, {}}, 3);
    // The flag is raised after the display list was built, so the series and the colours have to
    // check it themselves. They return false with empty output, and a new build of the list fails
    // as well.
    m_Stop = 1;
    std::vector<MeasValue> values;
    EXPECT_FALSE(buffer->GetSeriesValues(0, values, 0));
    EXPECT_TRUE(values.empty());
    std::vector<COLORREF> colours;
    EXPECT_FALSE(buffer->GetSeriesPointColours(0, colours, 0));
    EXPECT_TRUE(colours.empty());
    EXPECT_FALSE(buffer->BuildDisplayList());
    m_Stop = 0;
}

TEST_F(DelvanBufferTest, GeneratedTrendsGiveSevenSeriesWithPoints) {
    auto buffer = BufferWith({{.machineMmS = 1.0}, {.machineMmS = 2.0}}, 3);
    std::vector<IDataProvider*> providers;
    // Asking for the providers comes first, and the trend data is read from the buffer afterwards.
    ASSERT_TRUE(buffer->GetProviders(providers));
    CBufferNTrendGenData* trends = buffer->GetNTrendData();
    EXPECT_EQ(trends->GetCount(), 7);
    std::vector<INTrendProvider*> series;
    ASSERT_TRUE(trends->GetSeriesProviders(series));
    ASSERT_EQ(series.size(), 7u);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(series[0]->GetPointData(points, false, nullptr));
    EXPECT_EQ(points.size(), 2u);
    // Series selection walks the seven and stops at the ends.
    EXPECT_TRUE(series[0]->IsActiveSeries());
    EXPECT_FALSE(buffer->HasPreviousSeries());
    buffer->SelectNextSeries();
    EXPECT_TRUE(series[1]->IsActiveSeries());
    // Eight more steps from series 1 would lead to 9; the selection stops at the last, 6, and does
    // not wrap round.
    for (int i = 0; i < 8; ++i)
        buffer->SelectNextSeries();
    EXPECT_TRUE(series[6]->IsActiveSeries());
    EXPECT_FALSE(buffer->HasNextSeries());
    buffer->SelectPreviousSeries();
    EXPECT_TRUE(series[5]->IsActiveSeries());
    EXPECT_TRUE(buffer->InvalidateSeries());
    // Asked again after the invalidation, the series still reports one point per record.
    EXPECT_EQ(series[0]->GetPointCount(), 2);
}

} // namespace

namespace {

TEST_F(DelvanBufferTest, RecordsWithoutAReadableBlockGiveNoValues) {
    CDataCellDelvan* cell = AddDelvan();
    StoreDelvan(cell, At(0), {.machineMmS = 2.0, .velocityRef = 0.5});
    DynRecordHeader hdr{};
    hdr.Time = MsToFileTime(At(60));
    int32_t emptyId = -1, shortId = -1;
    // One record is saved with no block at all and the next with 40 zero bytes, too short to be
    // read as results. Both are valid rows, so they stay in the display list, but their providers
    // give no values.
    ASSERT_TRUE(m_Db->SaveDynRecord(cell, emptyId, hdr, nullptr, 0, 0));
    hdr.Time = MsToFileTime(At(120));
    const uint8_t shortBlock[40] = {};
    ASSERT_TRUE(m_Db->SaveDynRecord(cell, shortId, hdr, shortBlock, sizeof shortBlock, 0));
    const int32_t id = cell->GetId();
    Reopen();
    auto buffer = MakeDelvanBuffer({id}, 3);
    ASSERT_TRUE(buffer->BuildDisplayList());
    ASSERT_EQ(buffer->GetDisplayList().size(), 3u);
    // Latest first: the short block, the empty one, the readable record.
    EXPECT_FALSE(buffer->GetDisplayList()[0]->GetProvider()->GetValues());
    EXPECT_FALSE(buffer->GetDisplayList()[1]->GetProvider()->GetValues());
    EXPECT_TRUE(buffer->GetDisplayList()[2]->GetProvider()->GetValues());
    std::vector<MeasValue> values;
    ASSERT_TRUE(buffer->GetSeriesValues(0, values, 0));
    // Unreadable records count as 0 and are not dropped, which keeps the series at one value per
    // displayed record.
    EXPECT_EQ(Mains(values), (std::vector<double>{0, 0, 2.0}));
    CNUnitScales scales;
    // The two latest records have no values, so the scale must come from the oldest. Its reference
    // gives 3 x 0.5 = 1.5, less than its value of 2.0, so the value with a margin decides.
    ASSERT_TRUE(buffer->SetupUnitScales(&scales));
    CScale s;
    ASSERT_TRUE(scales.GetScaleForUnit(k220::UnitMmPerS, s));
    EXPECT_GT(s.GetMax(), 2.0); // the readable record's value, with a margin
}

TEST_F(DelvanBufferTest, LoadingConvertsIntoTheDisplayUnits) {
    // The units are set before the buffer is built because the block is converted while it loads:
    // 1 g becomes 9.80665 m/s², and 20 °C becomes 20 x 1.8 + 32 = 68 °F.
    g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
    g_UserGlobalSettings.Temperature = k220::UnitFahrenheit;
    auto buffer = BufferWith({{.bearingG = 1.0}}, 1);
    CProviderDelvan* provider = buffer->GetDisplayList().front()->GetProvider();
    const auto res = provider->GetValues();
    ASSERT_TRUE(res);
    EXPECT_NEAR(res->results[1], 9.80665, 1e-9);
    EXPECT_NEAR(res->results[4], 68.0, 1e-9); // 20 °C
    EXPECT_EQ(double(res->bearing), 1.0);             // the share functions' value stays as stored
    EXPECT_EQ(provider->GetTemperatureUnitText(), UnitToText(k220::UnitFahrenheit));
    EXPECT_EQ(provider->GetStandardText(), QStringLiteral("20816"));
    EXPECT_EQ(provider->GetLimitLevel(), 1.0);
}

TEST_F(DelvanBufferTest, ViewTypeFromTheViewOrTheSetting) {
    auto buffer = BufferWith({}, 0);
    struct Case {
        int stored;
        int setting;
        int view;
    };
    // A stored type from 1 to 3 wins over the setting; 0 and 4 fall back to it. The buffer is not
    // rebuilt between the cases, so the type is worked out at the time of the call.
    for (const Case c : {Case{0, 2, 2}, Case{3, 1, 3}, Case{4, 3, 3}, Case{1, 3, 1}}) {
        m_Params.ViewParams->ViewType = c.stored;
        g_UserGlobalSettings.DelvanViewType = c.setting;
        EXPECT_EQ(buffer->GetViewType(), c.view) << c.stored;
    }
    // Setting a type outside the range, such as 5, stores 0, which hands the choice back to the
    // global setting.
    for (const auto& [set, stored] : {std::pair{2, 2}, std::pair{5, 0}, std::pair{0, 0}}) {
        buffer->SetViewType(set);
        EXPECT_EQ(m_Params.ViewParams->ViewType, stored) << set;
    }
}

TEST_F(DelvanBufferTest, ShownKindIsTheProvidersOnlyInViewTwo) {
    auto buffer = BufferWith({{}, {}}, 2);
    CProviderDelvan* provider = buffer->GetDisplayList().front()->GetProvider();
    // In view two the provider passes the kind on to the buffer and reads it back. After the
    // change to view 3 it answers 0, although nothing reset it.
    provider->SetShownKind(5);
    EXPECT_EQ(provider->GetShownKind(), 5);
    buffer->SetViewType(3);
    EXPECT_EQ(provider->GetShownKind(), 0);
    std::vector<INTrendProvider*> series;
    ASSERT_TRUE(buffer->GetNTrendData()->GetSeriesProviders(series));
    ASSERT_EQ(series.size(), 7u);
    // Kinds count from 1 and series from 0, so series 6, the speed, sets kind 7.
    buffer->SetKindFromSeries(series[6]);
    EXPECT_EQ(buffer->GetShownKind(), 7);
}

TEST_F(DelvanBufferTest, MakeActiveMovesTheCurrentRecord) {
    CDataCellDelvan* first = AddDelvan(QStringLiteral("A"));
    CDataCellDelvan* second = AddDelvan(QStringLiteral("B"));
    StoreDelvan(first, At(0));
    StoreDelvan(second, At(0));
    const int32_t older = StoreDelvan(second, At(60), {.machineMmS = 3.0});
    StoreDelvan(second, At(120));
    const int32_t a = first->GetId(), b = second->GetId();
    Reopen();
    auto buffer = MakeDelvanBuffer({a, b}, 1);
    ASSERT_EQ(buffer->GetVectorCount(), 2u);
    CDelvanRecVector* vector = buffer->GetVectors()[1];
    CRecDelvan* record = nullptr;
    // The second cell has three records, and index 1 is the middle one, stored at 60 s, whichever
    // end the count starts from. It is neither in the first cell nor the latest of its own, so it
    // is not active at the start.
    ASSERT_TRUE(vector->GetRecord(1, record));
    ASSERT_EQ(record->GetId(), older);
    EXPECT_FALSE(record->GetProvider()->IsActiveRecord());
    // Activating a record moves three things together: the active vector, the active cell in the
    // shared parameters and the current record of the vector. The null case at the end has to
    // return false.
    ASSERT_TRUE(record->GetProvider()->MakeActive());
    EXPECT_EQ(buffer->GetActiveVector(), vector);
    EXPECT_EQ(m_Params.ActiveCell, b);
    EXPECT_EQ(buffer->GetActiveRecord(), record);
    EXPECT_TRUE(record->GetProvider()->IsActiveRecord());
    EXPECT_FALSE(buffer->MakeActive(nullptr));
}

} // namespace
