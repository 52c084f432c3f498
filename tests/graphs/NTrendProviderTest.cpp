/*
 * Tests the trend series that turn a cell's stored records into points, and the lookups, unit
 * changes, colours and cursor steps that work on those points. Most tests store records, wrap the
 * cell with Amplitude and may Add further series to the same generator. The points are built when
 * a series is first asked and then kept; after a change of the shown unit the next question loads
 * them again, which the tests follow through the generator's load counter. The later tests add
 * reader threads, the generator of a real buffer and a cursor.
 */
#include "NTrendSeriesSupport.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendLimitOverlay.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

#include <chrono>
#include <thread>

using namespace ntrendtest;

namespace {

class NTrendProviderTest : public NTrendDbTest {
protected:
    // The cell's generator with its amplitude series, shown in mm/s.
    CNTrendProvider_Ampl& Amplitude(CDataCellStatic* cell) {
        // The stored and the shown unit differ on purpose, so a stored 0.002 must read as 2 and a
        // forgotten conversion shows up at once.
        cell->SetUnit(k220::UnitMPerS);
        m_Gen = std::make_unique<CellGen>(cell);
        m_Gen->SetShownUnit(k220::UnitMmPerS);
        m_Ampl = std::make_unique<CNTrendProvider_Ampl>(m_Gen.get(), 0);
        // The generator fills the series in this list in one load. It gets plain pointers; the
        // fixture keeps the ownership.
        m_Gen->series.push_back(m_Ampl.get());
        return *m_Ampl;
    }
    // Amplitude must have run before, because the new series is built on the generator made there.
    // The returned reference stays valid when more series are added: m_Extra may move its
    // pointers, but not the series they point to.
    template <class Series> Series& Add() {
        m_Extra.push_back(std::make_unique<Series>(m_Gen.get(), 0));
        m_Gen->series.push_back(m_Extra.back().get());
        return static_cast<Series&>(*m_Extra.back());
    }

    // Comes first so that it is destroyed last, after the series that point to it.
    std::unique_ptr<CellGen> m_Gen;
    std::unique_ptr<CNTrendProvider_Ampl> m_Ampl;
    std::vector<std::unique_ptr<CNTrendProvider>> m_Extra;
};

TEST_F(NTrendProviderTest, TimeLookupsWalkTheStoredValuesInOrder) {
    auto& ampl = Amplitude(
        AddStatic<CDataCellWideband>(QStringLiteral("Overall"), {{10, 0.001}, {20, 0.002}, {30, 0.003}}));

    NTrendPoint p{};
    int index = -1;
    // 24 lies 4 from the point at 20 and 6 from the one at 30, hence index 1. Times beyond the
    // ends give the end points: 100 gives index 2 and -50 gives index 0.
    struct Case {
        double at;
        int index;
    };
    // At 25 the distance to 20 and 30 is equal and the walk goes on.
    for (Case c : {Case{24, 1}, Case{25, 2}, Case{100, 2}, Case{-50, 0}}) {
        ASSERT_TRUE(ampl.FindPointByTime(T(c.at), p, index)) << c.at;
        EXPECT_EQ(index, c.index) << c.at;
        EXPECT_DOUBLE_EQ(p.x, T(10 + 10 * c.index)) << c.at;
    }
    double z = 0, y = 0, time = 0;
    // This lookup settles the tie at 25 the other way: it stays with the earlier point at 20,
    // where FindPointByTime goes on to 30.
    ASSERT_TRUE(ampl.GetNearestValues(T(25), z, y, time));
    EXPECT_DOUBLE_EQ(time, T(20));
    EXPECT_NEAR(y, 2.0, 1e-9); // stored in m/s, shown in mm/s
    EXPECT_DOUBLE_EQ(z, T(20));

    // GetValuesAt clamps an index outside the points to the first or last one, while GetPointAt
    // below refuses 3 and -1 for the same three points.
    ASSERT_TRUE(ampl.GetValuesAt(-5, z, y, &time));
    EXPECT_DOUBLE_EQ(time, T(10));
    ASSERT_TRUE(ampl.GetValuesAt(99, z, y, &time));
    EXPECT_DOUBLE_EQ(time, T(30));
    EXPECT_FALSE(ampl.GetPointAt(3, p));
    EXPECT_FALSE(ampl.GetPointAt(-1, p));

    CScale range;
    ASSERT_TRUE(ampl.GetYRange(range));
    EXPECT_NEAR(range.from, 1.0, 1e-9);
    EXPECT_NEAR(range.to, 3.0, 1e-9);
    ASSERT_TRUE(ampl.GetTimeRange(range));
    EXPECT_DOUBLE_EQ(range.from, T(10));
    EXPECT_DOUBLE_EQ(range.to, T(30));
    EXPECT_EQ(m_Gen->loads.load(), 1) << "the points are kept once built";
}

TEST_F(NTrendProviderTest, AnEmptyCellGivesNoLookupAndAnIndexOfMinusOne) {
    auto& ampl = Amplitude(AddStatic<CDataCellWideband>(QStringLiteral("Empty"), {}));
    double z = 0, y = 0;
    // Starts at a value no lookup would give, so that the -1 shows the index is written even when
    // the lookup fails.
    int index = 7;
    EXPECT_FALSE(ampl.GetNearestIndex(T(0), z, y, &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ampl.GetPointCount(), 0);
    std::pair<double, double> zy;
    EXPECT_FALSE(ampl.GetPointAtTime(T(0), zy));
}

TEST(NTrendLookups, ScreenTiesGoToTheLaterPointAndValueTiesToTheEarlier) {
    // Two points at one place, measured at different times.
    FixedSeries series({Pt(1000, 5), Pt(2000, 5)});
    // The axes send 0..10 to 0..100, the vertical one upside down, so a point with z 3 and y 5
    // lands at (30, 50), the very place asked for below. Both points are then at distance 0 and
    // only the tie rule decides.
    CLinearTransform x(0, 10, 0, 100);
    CLinearTransform yt(0, 10, 100, 0);
    // Both points have z = their time; give them one z so that they meet on the screen.
    FixedSeries same({[] {
                          NTrendPoint p = Pt(1000, 5);
                          p.z = 3;
                          return p;
                      }(),
                      [] {
                          NTrendPoint p = Pt(2000, 5);
                          p.z = 3;
                          return p;
                      }()});
    double time = 0;
    ASSERT_TRUE(same.FindNearestOnScreen(nullptr, &x, &yt, 30, 50, time));
    EXPECT_EQ(time, 2000);
    ASSERT_TRUE(same.FindNearestByValue(nullptr, 3, 5, time));
    EXPECT_EQ(time, 1000);
    EXPECT_FALSE(same.FindNearestOnScreen(nullptr, nullptr, &yt, 30, 50, time));
    std::pair<double, double> zy;
    // 1600 is 600 away from the first point and 400 from the second, so the second wins; there is
    // no tie here.
    ASSERT_TRUE(series.GetPointAtTime(1600, zy));
    EXPECT_EQ(zy.first, 2000);
}

TEST_F(NTrendProviderTest, RecordsWithoutSpeedGiveNoSpeedAndTheRollerGivesNoneEither) {
    // Only the second record has a speed, 25, as its fourth value.
    auto* cell = AddStatic<CDataCellAPS>(QStringLiteral("AP"), {{10, 0.002, 45}, {20, 0.004, 90, 25}});
    auto& ampl = Amplitude(cell);
    auto& phase = Add<CNTrendProvider_Phase>();
    auto& speed = Add<CNTrendProvider_Speed>();
    // With this kind z carries the speed and not the time. It is set before the first question to
    // a series, since that question builds the points.
    m_Gen->xKind = 4;

    NTrendPoint p{};
    ASSERT_TRUE(ampl.GetPointAt(0, p));
    // DBL_MAX marks a missing value. A test on 0 would not find it.
    EXPECT_EQ(p.speed, DBL_MAX);
    EXPECT_EQ(p.surfaceSpeed, DBL_MAX);
    EXPECT_EQ(p.z, DBL_MAX) << "no place on the speed axis";
    EXPECT_TRUE(p.yMissing) << "left out of the speed axis";
    EXPECT_EQ(p.severity, -1);
    EXPECT_EQ(p.colour, g_GraphStyleSet.clrBackground);
    ASSERT_TRUE(ampl.GetPointAt(1, p));
    EXPECT_DOUBLE_EQ(p.speed, 25);
    EXPECT_DOUBLE_EQ(p.z, 25);

    ASSERT_TRUE(phase.GetPointAt(0, p));
    EXPECT_EQ(p.speed, DBL_MAX);
    EXPECT_EQ(p.z, DBL_MAX);
    EXPECT_DOUBLE_EQ(p.y, 45);
    ASSERT_TRUE(speed.GetPointAt(0, p));
    // The speed series itself shows a missing speed as 0, unlike the speed field of the points in
    // the other series.
    EXPECT_EQ(p.y, 0);
    ASSERT_TRUE(speed.GetPointAt(1, p));
    EXPECT_DOUBLE_EQ(p.y, 25);
    EXPECT_EQ(m_Gen->loads.load(), 1) << "one load builds every series of the line";
}

TEST_F(NTrendProviderTest, PhaseTypesFoldTheStoredPhases) {
    struct Case {
        int type;
        std::vector<double> phases;
        std::vector<double> shown;
    };
    // Type 3 continues from the point before: after 170, -170 becomes 190 and -160 becomes 200.
    // For {170, 10} neither 10 nor 370 lies within 100 degrees of 170, so 10 stays. Type 2 brings
    // 190 to -170 by taking off 360, and type 1 brings -10 to 350 and 370 to 10.
    const std::vector<Case> cases = {
        {3, {170, -170, -160}, {170, 190, 200}},
        {3, {170, 10}, {170, 10}}, // a jump of more than 100 degrees starts again
        {2, {190, -10}, {-170, -10}},
        {1, {-10, 370}, {350, 10}},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<Stored> values;
        for (size_t i = 0; i < c.phases.size(); ++i)
            values.push_back({double(10 * (i + 1)), 1.0, c.phases[i]});
        Amplitude(AddStatic<CDataCellAPS>(QStringLiteral("AP%1").arg(n++), values));
        // The phase series of the previous case belongs to the generator that Amplitude has just
        // replaced, so it must go before a new one is added.
        m_Extra.clear();
        auto& phase = Add<CNTrendProvider_Phase>();
        // Has to be set before GetPointAt, which builds the points with the type found at that
        // moment.
        m_Gen->phaseType = c.type;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            NTrendPoint p{};
            ASSERT_TRUE(phase.GetPointAt(int(i), p)) << c.type;
            EXPECT_NEAR(p.y, c.shown[i], 1e-9) << "type " << c.type << " point " << i;
        }
    }
    // A phase type outside 1..3 builds nothing.
    m_Gen->phaseType = 0;
    auto& last = static_cast<CNTrendProvider_Phase&>(*m_Extra.back());
    EXPECT_EQ(last.GetPointCount(), 0);
}

TEST_F(NTrendProviderTest, AUnitChangeClearsTheAmplitudeAndItsDependants) {
    auto& ampl =
        Amplitude(AddStatic<CDataCellWideband>(QStringLiteral("Overall"), {{10, 0.003}, {20, 0.005}}));
    auto& speed = Add<CNTrendProvider_Speed>();
    // Takes its y from the amplitude, so it must follow that series' unit. It is a local that
    // points to the two fixture series and is gone before they are.
    CNTrendProvider_Combined overSpeed(m_Gen.get(), &speed, &ampl, CNTrendProvider_Combined::kPairing);

    NTrendPoint p{};
    ASSERT_TRUE(overSpeed.GetPointAt(0, p));
    EXPECT_NEAR(p.y, 3, 1e-9);
    EXPECT_EQ(m_Gen->loads.load(), 1);

    m_Gen->SetShownUnit(k220::UnitMPerS);
    ASSERT_TRUE(overSpeed.GetPointAt(0, p)) << "the combined series asks A and B, which reload";
    EXPECT_NEAR(p.y, 0.003, 1e-12);
    // Two series are asked again, yet the unit change costs one further load.
    EXPECT_EQ(m_Gen->loads.load(), 2);
    ASSERT_TRUE(ampl.GetPointAt(1, p));
    EXPECT_NEAR(p.y, 0.005, 1e-12);
    k220::PhysicalUnit recorded;
    EXPECT_TRUE(k220::UnitsEqual(ampl.GetRecordedUnit(recorded), k220::UnitMPerS));

    // The amplitude validating alone clears the combined series too.
    m_Gen->SetShownUnit(k220::UnitMmPerS);
    // Nothing may ask overSpeed between the switch and LendPoints, since a lookup would rebuild
    // it. LendPoints only lends what is already there, so null with a count of 0 means that the
    // amplitude's Validate did the clearing.
    ampl.Validate();
    int count = 0;
    EXPECT_EQ(overSpeed.LendPoints(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(NTrendProviderTest, ARangeRecordGivesAPairPoint) {
    auto* cell = AddCell<CDataCellWideband>(CDataCellWideband::kDataType, QStringLiteral("Range"));
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    // The record time becomes the start of the range and the UTC time below its end: x is T(1000)
    // and xSecond is T(5000).
    SetRecordTimeMs(m, T(1000));
    SetMeasValueUtcTime(m, MsToFileTime(T(5000)));
    SetMeasValueRangeMax(m, 0.009);
    SetMeasValueRangeMin(m, 0.002);
    // Guards the setup: if the fields set above did not make a range, the checks on the pair would
    // fail for a misleading reason.
    ASSERT_TRUE(HasMeasValueRange(m));
    std::vector<MeasValue> records{m};
    ASSERT_TRUE(cell->StoreStaticValues(records, nullptr, 0, DBL_MAX));
    auto& ampl = Amplitude(cell);

    NTrendPoint p{};
    ASSERT_TRUE(ampl.GetPointAt(0, p));
    EXPECT_TRUE(p.IsPair());
    EXPECT_DOUBLE_EQ(p.x, T(1000));
    EXPECT_DOUBLE_EQ(p.xSecond, T(5000));
    EXPECT_DOUBLE_EQ(p.z, p.x);
    EXPECT_DOUBLE_EQ(p.zSecond, p.xSecond);
    // Stored as read: the minimum first (the range's end), then the maximum.
    EXPECT_NEAR(p.y, 2, 1e-9);
    EXPECT_NEAR(p.ySecond, 9, 1e-9);
    CScale time;
    ASSERT_TRUE(ampl.GetTimeRange(time));
    // There is one record, so this end can only come from the second half of the pair. A range
    // taken from x alone would stop at T(1000).
    EXPECT_DOUBLE_EQ(time.to, T(5000));
}

TEST_F(NTrendProviderTest, ColoursGoOnEveryPointOnlyWhenTheCountMatches) {
    auto& ampl =
        Amplitude(AddStatic<CDataCellWideband>(QStringLiteral("Overall"), {{10, 0.003}, {20, 0.005}}));
    ASSERT_EQ(ampl.GetPointCount(), 2);
    // One colour for two points: nothing is applied, and the severity stays at -1.
    EXPECT_FALSE(ampl.SetPointColours({0x0000FF}));
    NTrendPoint p{};
    ASSERT_TRUE(ampl.GetPointAt(0, p));
    EXPECT_EQ(p.severity, -1);
    // The result is false here too although the colours are taken, so it does not tell whether the
    // count matched; the points do. INT_MAX as severity marks a point coloured this way.
    EXPECT_FALSE(ampl.SetPointColours({0x0000FF, 0x00FF00}));
    ASSERT_TRUE(ampl.GetPointAt(1, p));
    EXPECT_EQ(p.colour, COLORREF(0x00FF00));
    EXPECT_EQ(p.severity, INT_MAX);
}

// The window's update worker reads while the user switches units: the lookups hold the
// series' lock while they read, so a clear and rebuild never frees the array under them.
TEST_F(NTrendProviderTest, AReaderThreadSurvivesUnitSwitching) {
    // The times run from 0 to 19990 in steps of 10, so the readers' question for T(19990) must
    // give index 1999. A shorter or half-built array would give another index. The values are
    // equal, so y depends on the unit alone.
    std::vector<Stored> values;
    for (int i = 0; i < 2000; ++i)
        values.push_back({double(i * 10), 0.004});
    auto& ampl = Amplitude(AddStatic<CDataCellWideband>(QStringLiteral("Overall"), values));
    auto& speed = Add<CNTrendProvider_Speed>();
    // A series built on the amplitude, which the amplitude clears from whichever thread.
    CNTrendProvider_Combined overSpeed(m_Gen.get(), &speed, &ampl, CNTrendProvider_Combined::kPairing);
    ASSERT_EQ(ampl.GetPointCount(), 2000);

    std::atomic<bool> stop{false};
    std::atomic<bool> wrong{false};
    std::atomic<int> reads{0};
    auto read = [&](INTrendProvider& series) {
        while (!stop) {
            double z = 0, y = 0;
            int index = -1;
            // A lookup that finds nothing is neither counted nor taken as wrong; only a successful
            // one with a wrong index or value is.
            if (series.GetNearestIndex(T(19990), z, y, &index)) {
                ++reads;
                // One value of one build: 4 mm/s or 0.004 m/s.
                if (index != 1999 || (std::fabs(y - 4) > 1e-9 && std::fabs(y - 0.004) > 1e-12))
                    wrong = true;
            }
        }
    };
    std::thread reader([&] { read(ampl); });
    std::thread pairReader([&] { read(overSpeed); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    bool mm = false;
    // Runs for at least 600 ms and then on until 20 lookups have succeeded. Without the second
    // condition a slow machine could pass the test with hardly a read.
    while (std::chrono::steady_clock::now() < end || reads < 20) {
        m_Gen->SetShownUnit(mm ? k220::UnitMmPerS : k220::UnitMPerS);
        mm = !mm;
        // Makes this thread notice the new unit as well, so that clearing and rebuilding also
        // happen here while the readers look things up.
        ampl.GetPointCount();
    }
    // Must come before the joins, as the readers loop until it is set. Both joins come before the
    // end of the test because the threads use its locals by reference.
    stop = true;
    reader.join();
    pairReader.join();
    EXPECT_FALSE(wrong.load());
    // Shows that the points really were rebuilt during the run; without reloads the readers would
    // have proved nothing.
    EXPECT_GT(m_Gen->loads.load(), 2);
}

} // namespace

namespace {

// Through the static-cell generator of a buffer: colours from the file's severity levels, and
// the limit overlay rebuilt in the unit the amplitude series shows.
TEST_F(NTrendProviderTest, TheCellGeneratorColoursBySeverityAndRebuildsItsLimits) {
    const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
    ASSERT_FALSE(levels.empty());
    auto* cell = AddCell<CDataCellWideband>(CDataCellWideband::kDataType, QStringLiteral("Pump DE"));
    cell->SetUnit(k220::UnitMPerS);
    auto* pack = new LimitsPack;
    pack->type = 4;
    pack->unit = k220::UnitMPerS;
    pack->ignore = 0;
    pack->limits.Add(new SDS_DOUBLE(0.0045));
    pack->alarmId.Add(new SDS_INT(levels.front().Id));
    pack->alarmId.Add(new SDS_INT(levels.back().Id));
    LimPackVect packs;
    packs.limVect.Add(pack);
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    std::vector<MeasValue> records;
    // One record has a level the file knows, the other an id that is expected to match none, to
    // cover both ways of choosing a colour.
    for (int32_t severity : {levels.back().Id, 987654}) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, T(1000.0 * double(records.size() + 1)));
        // The record is not in the vector yet, so the size gives 0 and then 1, and the times are
        // T(1000) and T(2000).
        SetMeasValueMain(m, 0.004);
        SetMeasValueSeverity(m, severity);
        records.push_back(m);
    }
    ASSERT_TRUE(cell->StoreStaticValues(records, nullptr, 0, DBL_MAX));
    // Set before the buffer is rebuilt, since the user's velocity unit is to be in force when its
    // series and limits are made.
    g_UserGlobalSettings.Velocity = k220::UnitMmPerS;

    m_Params.Cells.RemoveAll();
    m_Params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    m_Params.ActiveCell = 0;
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    buffer.Rebuild();
    CINTrendGen_StaticDC* gen = buffer.GetGenerator();
    ASSERT_NE(gen, nullptr);
    INTrendProvider* ampl = nullptr;
    ASSERT_TRUE(gen->GetAmplitudeProvider(0, ampl));
    ASSERT_NE(dynamic_cast<CNTrendProvider_Ampl*>(ampl), nullptr);

    NTrendPoint p{};
    ASSERT_TRUE(ampl->GetPointAt(0, p));
    EXPECT_EQ(p.severity, levels.back().Id);
    EXPECT_EQ(int32_t(p.colour), levels.back().Color);
    ASSERT_TRUE(ampl->GetPointAt(1, p));
    EXPECT_EQ(p.severity, 987654);
    EXPECT_EQ(p.colour, g_GraphStyleSet.clrBackground) << "an unknown level keeps the background";

    auto* overlay = dynamic_cast<CNTrendLimitOverlay*>(gen->GetLimitOverlay());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->Limits().thresholds.size(), 1u);
    k220::PhysicalUnit shown;
    ampl->GetUnit(shown);
    // Converted to whatever unit the series reports, so the check holds for any velocity unit. In
    // mm/s the limit 0.0045 becomes 4.5, and the point below must be 0.004 * 4.5 / 0.0045 = 4.
    double expected = 0.0045;
    ASSERT_TRUE(ConvertUnitValue(expected, k220::UnitMPerS, shown));
    EXPECT_NEAR(overlay->Limits().thresholds[0], expected, 1e-9);
    EXPECT_NEAR(p.y, 0.004 * expected / 0.0045, 1e-9) << "the points and the limits in one unit";
}

} // namespace

// The cursor comes with the graph cursors; these run once it is there.
#include "graphs/data/Cursor.h"

namespace {

TEST_F(NTrendProviderTest, TheCursorStepsThroughThePointsAndStopsAtTheLast) {
    // Only the first record has a speed, 25, which the text check further down relies on.
    auto& ampl = Amplitude(AddStatic<CDataCellWideband>(
        QStringLiteral("Overall"), {{10, 0.001, DBL_MAX, 25}, {20, 0.002}, {30, 0.003}}));
    CCursorStatic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(T(30), false);
    EXPECT_TRUE(ampl.MoveCursorToNext(&cursor)) << "found, though nothing follows";
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), T(30));
    EXPECT_TRUE(ampl.MoveCursorToPrevious(&cursor));
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), T(20));
    int index = -1;
    ASSERT_TRUE(ampl.GetIndexAtCursor(&cursor, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(ampl.MoveCursorToNext(nullptr));

    // The steps above left the cursor at T(20), where there is no speed to show, so it goes back
    // to the first point.
    cursor.SetPosition(T(10), false);
    QString text;
    EXPECT_EQ(ampl.GetCursorInfoText(text, &cursor),
              g_strUnits.SpeedShort + ' ' + FormatValueText(25, 4) + ' ' + UnitToText(k220::UnitHz));
    // The position is unchanged, so the mode alone makes the text empty.
    cursor.SetMode(2);
    EXPECT_TRUE(ampl.GetCursorInfoText(text, &cursor).isEmpty());
}

} // namespace
