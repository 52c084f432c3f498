// The shaft position tools: probe readings into x and y, gap references, probe angles and
// bearing boxes from a real file's tree, unit conversion, ranges and time trimming of lists.
#include "tests/dataviewer/DvPolarTestSupport.h"

#include "controls/Scale.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/polar/DvToolFuncs.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/Branch.h"

#include <cfloat>
#include <cmath>
#include <vector>

using namespace dbtest;

namespace {

// Type 3 holds x and y directly and type 2 holds an amplitude and a phase in degrees; the default
// suits the tests that need plain positions.
MeasValue Pair(double a, double b, double ms = 0, int type = 3) {
    return dvtest::ProbeReading(a, b, ms, type);
}

// XY is looked up where the macro is used, so its definition may follow. Being a macro, it reports
// a failure at the line of the check. It evaluates v twice.
#define EXPECT_XY(v, ex, ey)                                                                                 \
    do {                                                                                                     \
        EXPECT_NEAR(XY(v).first, ex, 1e-9);                                                                  \
        EXPECT_NEAR(XY(v).second, ey, 1e-9);                                                                 \
    } while (0)

std::pair<double, double> XY(const MeasValue& v) {
    double x = 0, y = 0;
    GetMeasValueComponent(v, 0, x);
    GetMeasValueComponent(v, 1, y);
    return {x, y};
}

TEST(DvToolFuncs, ProbeReadingsIntoShaftPositions) {
    struct Case {
        double a, b, angleA, angleB, x, y;
    };
    // In the second row a reading of 1 on probe A alone gives -0.70711 on both axes, which is
    // -1/sqrt(2). The first row less the second gives probe B's share, -0.70711 and +0.70711. Two
    // probes on one line cannot fix a point in the plane, so equal or opposite angles pass the
    // readings through.
    const Case cases[] = {
        {1, 1, 45, 135, -1.41421, 0},
        {1, 0, 45, 135, -0.70711, -0.70711},
        {2, 3, 30, 30, 2, 3},  // equal angles: the plain readings
        {2, 3, 30, 210, 2, 3}, // opposite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " at " << c.angleA << "/" << c.angleB);
        double x = 0, y = 0;
        DVToolFuncs::ProbesToXY(c.a, c.b, c.angleA, c.angleB, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        // The offsets added to the readings are handed over as the gap references and must cancel:
        // the second row stores 1.5 and 0.25, which become 1 and 0 again.
        MeasValue v = Pair(c.a + 0.5, c.b + 0.25);
        EXPECT_TRUE(DVToolFuncs::ProbeValueToXY(v, 0.5, 0.25, c.angleA, c.angleB));
        EXPECT_NEAR(XY(v).first, c.x, 1e-4);
        EXPECT_NEAR(XY(v).second, c.y, 1e-4);
    }
    // A gap-reference record is its own origin.
    MeasValue marked = Pair(7, 9);
    SetMeasValueFlag5(marked, true);
    DVToolFuncs::ProbeValueToXY(marked, 1, 1, 0, 90);
    EXPECT_XY(marked, 0.0, 0.0);
}

TEST(DvToolFuncs, AMarkedRecordIsTheReferenceOfItselfAndTheLaterOnes) {
    std::vector<MeasValue> values{Pair(11, 12), Pair(13, 14), Pair(20, 30), Pair(21, 33)};
    // Records ahead of the mark use the references passed in: 11 - 10 = 1 and 14 - 10 = 4. From
    // the mark on, its own readings 20 and 30 take over, so the last record gives 21 - 20 = 1 and
    // 33 - 30 = 3.
    SetMeasValueFlag5(values[2], true);
    ASSERT_TRUE(DVToolFuncs::ProbeValuesToXY(values, 10, 10, 0, 0)); // equal angles: plain
    EXPECT_XY(values[0], 1.0, 2.0);
    EXPECT_XY(values[1], 3.0, 4.0);
    EXPECT_XY(values[2], 0.0, 0.0);
    EXPECT_XY(values[3], 1.0, 3.0);
    std::vector<MeasValue> none;
    EXPECT_TRUE(DVToolFuncs::ProbeValuesToXY(none, 0, 0, 0, 90));
}

TEST(DvToolFuncs, ReadingsInTheAmplitudePhaseFormBecomePositions) {
    // Readings whose second value was set as a phase, as a store of x and y can leave them.
    std::vector<MeasValue> values{Pair(-12, 48, 0, 2), Pair(-10, 50, 0, 2)};
    ASSERT_TRUE(DVToolFuncs::ProbeValuesToXY(values, 0, 0, 30, 30)); // equal angles: plain
    for (const MeasValue& v : values)
        EXPECT_EQ(GetMeasValueType(v), 3);
    CScale ranges[2];
    // The type matters here: ScalesFromValues turns a type 2 record into x and y through its
    // phase, so records left in that form would not give -12 to -10 and 48 to 50.
    ASSERT_TRUE(DVToolFuncs::ScalesFromValues(ranges, values));
    EXPECT_EQ(ranges[0].GetFrom(), -12);
    EXPECT_EQ(ranges[0].GetMax(), -10);
    EXPECT_EQ(ranges[1].GetFrom(), 48);
    EXPECT_EQ(ranges[1].GetMax(), 50);
    MeasValue one = Pair(3, 4, 0, 2);
    DVToolFuncs::ProbeValueToXY(one, 1, 1, 30, 30);
    EXPECT_EQ(GetMeasValueType(one), 3);
    EXPECT_XY(one, 2.0, 3.0);
}

TEST(DvToolFuncs, UnitsRangesAndTimeWindowsOfLists) {
    std::vector<MeasValue> values{Pair(1, 2), Pair(-0.5, 0.25)};
    EXPECT_TRUE(DVToolFuncs::ConvertValuesUnit(values, k220::UnitMillimetre, k220::UnitMicrometre));
    EXPECT_XY(values[0], 1000.0, 2000.0);
    EXPECT_XY(values[1], -500.0, 250.0);
    EXPECT_FALSE(DVToolFuncs::ConvertValueUnit(values[0], k220::UnitMillimetre, k220::UnitCelsius));
    EXPECT_XY(values[0], 1000.0, 2000.0);

    CScale ranges[2] = {CScale(5, 6), CScale(7, 8)};
    EXPECT_TRUE(DVToolFuncs::ScalesFromValues(ranges, {Pair(1, 2, 0, 1)}));
    EXPECT_EQ(ranges[0].GetFrom(), 5); // type 1 sets no extremes
    EXPECT_EQ(ranges[1].GetMax(), 8);
    // Amplitude 2 at 90 degrees and the x-y point (-1, 0.5).
    EXPECT_TRUE(DVToolFuncs::ScalesFromValues(ranges, {Pair(2, 90, 0, 2), Pair(-1, 0.5)}));
    // The polar record is x = 2 cos 90 = 0 and y = 2 sin 90 = 2. With (-1, 0.5) beside it, x runs
    // from -1 to 0 and y from 0.5 to 2.
    EXPECT_NEAR(ranges[0].GetFrom(), -1, 1e-9);
    EXPECT_NEAR(ranges[0].GetMax(), 0, 1e-9);
    EXPECT_NEAR(ranges[1].GetFrom(), 0.5, 1e-9);
    EXPECT_NEAR(ranges[1].GetMax(), 2, 1e-9);
    // Unlike a list of type 1 values, an empty list fails and also resets the range, whose span
    // was 1 until now.
    EXPECT_FALSE(DVToolFuncs::ScalesFromValues(ranges, {}));
    EXPECT_EQ(ranges[0].GetSpan(), 0);

    std::vector<MeasValue> timed;
    for (int i = 0; i < 10; ++i)
        timed.push_back(Pair(i, i, 1000.0 * i));
    std::vector<MeasValue> window = timed;
    // The upper end belongs to the window: 3000, 4000, 5000 and 6000 stay.
    DVToolFuncs::TrimValuesToWindow(window, 2500, 6000);
    ASSERT_EQ(window.size(), 4u);
    EXPECT_EQ(GetRecordTimeMs(window.front()), 3000);
    EXPECT_EQ(GetRecordTimeMs(window.back()), 6000);
    window = timed;
    DVToolFuncs::TrimValuesToWindow(window, 20000, 30000);
    EXPECT_TRUE(window.empty());
    window = timed;
    // A record exactly at the limit is kept, so 8000 and 9000 remain.
    DVToolFuncs::DropValuesBefore(window, 8000);
    EXPECT_EQ(window.size(), 2u);
    DVToolFuncs::DropValuesBefore(window, 1e9);
    EXPECT_TRUE(window.empty());
}

TEST(DvToolFuncs, AmplitudesConvertBetweenUnitsAndDetections) {
    struct Case {
        k220::PhysicalUnit from, to;
        int fromDetection, toDetection;
        bool ok;
        double value;
    };
    // Going from detection 1 to 2 multiplies by sqrt(2), from 1 to 3 by 2 * sqrt(2). The second
    // row also changes the unit: 2 mm/s is 0.002 m/s, which becomes about 0.00566. The third row
    // fails on the detection after the unit has been converted, so the value is left at 0.002; the
    // fourth fails on the unit and keeps 2. A false result therefore does not mean an unchanged
    // value.
    const Case cases[] = {
        {k220::UnitMmPerS, k220::UnitMmPerS, 1, 2, true, 2 * std::sqrt(2.0)},
        {k220::UnitMmPerS, k220::UnitMPerS, 1, 3, true, 0.002 * 2 * std::sqrt(2.0)},
        {k220::UnitMmPerS, k220::UnitMPerS, 1, 4, false, 0.002},
        {k220::UnitMmPerS, k220::UnitCelsius, 1, 1, false, 2},
    };
    for (const Case& c : cases) {
        double v = 2;
        EXPECT_EQ(ConvertAmplitude(v, c.from, c.to, c.fromDetection, c.toDetection), c.ok);
        EXPECT_NEAR(v, c.value, 1e-12);
    }
    double xy[2] = {};
    EXPECT_TRUE(GetMeasValueXY(Pair(2, 90, 0, 2), xy));
    EXPECT_NEAR(xy[0], 0, 1e-12);
    EXPECT_NEAR(xy[1], 2, 1e-12);
    EXPECT_FALSE(GetMeasValueXY(Pair(2, 90, 0, 3), xy));
}

// The tree items of a real file: a point under a machine, an orbit cell under the point.
class DvToolFuncsTree : public OnlineUnitFileTest {
protected:
    // The file's own cell is the way into the tree: its parent is the point, and the point's
    // parent is the machine. The orbit cell gets its unit and inputs before it is inserted and
    // stored.
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile({});
        CDataCell* stat = CellOf(QString());
        ASSERT_NE(stat, nullptr);
        m_Point = dynamic_cast<CBranch*>(stat->GetParent());
        ASSERT_NE(m_Point, nullptr);
        m_Machine = dynamic_cast<CBranch*>(m_Point->GetParent());
        m_Orbit = CreateNewDataCell(CDataCellOrbit::kDataType, m_Db.get(), m_Point);
        m_Orbit->SetUnit(k220::UnitMillimetre);
        m_Orbit->SetInput(1, 0); // probe A on input 1
        m_Orbit->SetInput(2, 1); // probe B on input 2
        m_Point->InsertChildSorted(m_Orbit);
        ASSERT_TRUE(m_Db->AddCell(m_Orbit));
    }
    // Writes a whole fresh sensor block, so nothing an earlier case left on the branch remains.
    // Positions count from 1; 0 stores a block without a sensor.
    static void SetSensor(CBranch* branch, uint32_t position, double angle) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        if (position != 0) {
            block[position - 1].SensorId = 5;
            block[position - 1].Angle = angle;
        }
        ASSERT_TRUE(branch->SetChannelSensors(block, false));
    }
    CBranch* m_Point = nullptr;
    CBranch* m_Machine = nullptr;
    CDataCell* m_Orbit = nullptr;
};

TEST_F(DvToolFuncsTree, ProbeAnglesGapReferencesAndTheBearingBox) {
    const uint32_t a = uint32_t(m_Orbit->GetSensorPosition(0));
    const uint32_t b = uint32_t(m_Orbit->GetSensorPosition(1));
    ASSERT_NE(a, b);
    struct Case {
        const char* name;
        double angleA; // on the point
        double angleB; // on the machine; 0 puts no sensor there
        bool ok;
        double outA, outB;
    };
    // Angle A is put on the point and angle B on the machine above it, so the first row needs a
    // lookup that goes on from the point to its parent. DBL_MAX marks an angle that is not set.
    // The failing rows expect 0 in both outputs, even for the probe whose angle was found.
    const Case cases[] = {
        {"both set", 45, 135, true, 45, 135},
        {"equal", 45, 45, false, 0, 0},
        {"one unset", DBL_MAX, 135, false, 0, 0},
        {"one missing", 45, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSensor(m_Point, a, c.angleA);
        SetSensor(m_Machine, c.angleB == 0 ? 0 : b, c.angleB);
        // Starting from -1 shows that a failing call writes the zeros itself.
        double outA = -1, outB = -1;
        EXPECT_EQ(DVToolFuncs::GetProbeAngles(m_Orbit, &outA, &outB), c.ok);
        EXPECT_EQ(outA, c.outA);
        EXPECT_EQ(outB, c.outB);
    }
    double outA = -1, outB = -1;
    EXPECT_FALSE(DVToolFuncs::GetProbeAngles(nullptr, &outA, &outB));

    // Gap references in the cell's mm, asked in µm; none set stay the no-value mark.
    XmlCellParams* params = m_Orbit->GetParams();
    ASSERT_NE(params, nullptr);
    // 0.5 mm must come back as 500 µm. DBL_MAX must pass unscaled, because multiplying it by 1000
    // would overflow to infinity and lose the mark.
    params->GapA = 0.5;
    params->GapB = DBL_MAX;
    params->GapDt = 1234;
    double gapA = 0, gapB = 0, time = 0;
    ASSERT_TRUE(DVToolFuncs::GetGapReference(m_Orbit, &gapA, &gapB, k220::UnitMicrometre, &time));
    EXPECT_DOUBLE_EQ(gapA, 500);
    EXPECT_EQ(gapB, DBL_MAX);
    EXPECT_EQ(time, 1234);
    EXPECT_FALSE(DVToolFuncs::GetGapReferenceValues(m_Orbit, &gapA, &gapB, k220::UnitCelsius));

    // The point's bearing box, in another unit; none on a point without values.
    int enabled = 0;
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_Point->SetBrgRect(1, k220::UnitMillimetre, 0.1, 0.2, 0.3, 0.4));
    ASSERT_TRUE(DVToolFuncs::GetBearingRect(m_Orbit, k220::UnitMicrometre, &enabled, &x, &y, &w, &h));
    EXPECT_EQ(enabled, 1);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(h, 400, 1e-9);
    // A default-constructed unit makes the call fail although the point has a box.
    EXPECT_FALSE(DVToolFuncs::GetBearingRect(m_Orbit, k220::PhysicalUnit{}, &enabled, &x, &y, &w, &h));
}

} // namespace
