/*
 * Checks series that are built from two other series: value pairs from two cells, joined by
 * nearness in time or by interpolation, and polar or centre-line plots. The pair tests put stored
 * values behind real generators, lay a combined series over two of them and read back points whose
 * z comes from the first series and y from the second. The plain polar tests feed fixed points
 * instead and need no cell. The interpolation direction is program-wide state, so the test that
 * changes it has to put it back.
 */
#include "NTrendSeriesSupport.h"

#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendPolar.h"
#include "graphs/data/NTrendSeriesPoints.h"

#include <cmath>

using namespace ntrendtest;

namespace {

// Holds the generators and amplitude series that a test's combined series points to. The combined
// series are locals of the test body, so they are gone before these members are destroyed.
class NTrendCombinedTest : public NTrendDbTest {
protected:
    // The amplitude series of a wideband cell with the values (in mm/s, stored as m/s).
    CNTrendProvider_Ampl& Series(const QString& name, const std::vector<Stored>& values) {
        // Stored in m/s but shown in mm/s, so a stored 0.001 appears as 1 in the expectations.
        auto* cell = AddStatic<CDataCellWideband>(name, values);
        cell->SetUnit(k220::UnitMPerS);
        m_Gens.push_back(std::make_unique<CellGen>(cell));
        m_Gens.back()->SetShownUnit(k220::UnitMmPerS);
        m_Series.push_back(std::make_unique<CNTrendProvider_Ampl>(m_Gens.back().get(), 0));
        // The generator and the series point at each other by raw pointer. Both live behind
        // unique_ptr, so the reference returned here stays valid when a later call makes the
        // vectors grow.
        m_Gens.back()->series.push_back(m_Series.back().get());
        return *m_Series.back();
    }
    // Reduces the points to (first series' value, second series' value). Rounding to six decimals
    // removes the noise of the unit conversion, so the result can be compared with literals by
    // exact equality.
    static std::vector<std::pair<double, double>> ZY(INTrendProvider& series) {
        std::vector<NTrendPoint> points;
        series.GetPointData(points, false, nullptr);
        std::vector<std::pair<double, double>> out;
        for (const NTrendPoint& p : points)
            out.emplace_back(std::round(p.z * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6);
        return out;
    }

    // Declared before the series: members are destroyed in reverse order, so each series goes
    // before the generator it was built on.
    std::vector<std::unique_ptr<CellGen>> m_Gens;
    std::vector<std::unique_ptr<CNTrendProvider_Ampl>> m_Series;
};

using Pairs = std::vector<std::pair<double, double>>;

// A's 0 meets B's 400 (400 apart) and A's 2000 meets B's 2300 (300 apart). A's 1000 is 600 from
// the nearest B value and gives no point.
TEST_F(NTrendCombinedTest, PairingJoinsValuesWithin500OfEachOther) {
    auto& a = Series(QStringLiteral("A"), {{0, 0.001}, {1000, 0.002}, {2000, 0.003}});
    auto& b = Series(QStringLiteral("B"), {{400, 0.010}, {2300, 0.030}});
    CNTrendProvider_Combined ab(nullptr, &a, &b, CNTrendProvider_Combined::kPairing);

    EXPECT_EQ(ZY(ab), (Pairs{{1, 10}, {3, 30}}));
    NTrendPoint p{};
    ASSERT_TRUE(ab.GetPointAt(0, p));
    EXPECT_DOUBLE_EQ(p.x, T(400)) << "the time of B's point";
    ASSERT_TRUE(ab.GetPointAt(1, p));
    EXPECT_DOUBLE_EQ(p.x, T(2300));
    CScale x;
    ASSERT_TRUE(ab.GetXRange(x));
    // The X axis of a pair plot carries the first series' values, here 1 to 3, although each
    // point's x field holds a time.
    EXPECT_NEAR(x.from, 1, 1e-9);
    EXPECT_NEAR(x.to, 3, 1e-9);
    EXPECT_EQ(ab.GetXAxisKind(), 2);

    // Only the points inside a time range, and none for a reversed one.
    std::vector<NTrendPoint> part;
    // The range is compared with the point times, 400 and 2300, and not with the values on the X
    // axis.
    CScale late(T(2000), T(3000));
    ASSERT_TRUE(ab.GetPointData(part, false, &late));
    ASSERT_EQ(part.size(), 1u);
    EXPECT_DOUBLE_EQ(part[0].x, T(2300));
    CScale reversed(T(3000), T(0));
    EXPECT_FALSE(ab.GetPointData(part, false, &reversed));
}

// A path's points for a drawing: its own array under its lock when the time range holds every
// point, else only those inside, as a copy gives them.
TEST_F(NTrendCombinedTest, APathIsLentWhenTheRangeHoldsAllOfItElseCopied) {
    auto& a = Series(QStringLiteral("A"), {{0, 0.001}, {1000, 0.002}, {2000, 0.003}});
    auto& b = Series(QStringLiteral("B"), {{0, 0.010}, {1000, 0.020}, {2000, 0.030}});
    CNTrendProvider_Combined ab(nullptr, &a, &b, CNTrendProvider_Combined::kPairing);
    const CScale all(T(0), T(2000));
    const CScale late(T(1000), T(3000));
    const CScale reversed(T(3000), T(1000));
    int count = 0;
    {
        // This block ends both borrowed views before the copying case. The second view is taken
        // while the first is still alive, so one thread must be able to borrow the same path
        // twice.
        const SeriesPoints lent(&ab, &all);
        ASSERT_TRUE(lent.Ok());
        ASSERT_EQ(lent.Count(), 3);
        // An equal address proves that the path's own array was handed out and nothing was copied.
        EXPECT_EQ(lent.Data(), ab.LendPoints(count));
        const SeriesPoints whole(&ab, nullptr);
        EXPECT_EQ(whole.Data(), lent.Data());
    }
    // The range 1000 to 3000 leaves out the point at 0, so two of the three points are copied.
    // That it ends beyond the last point does not matter.
    const SeriesPoints part(&ab, &late);
    ASSERT_TRUE(part.Ok());
    ASSERT_EQ(part.Count(), 2);
    EXPECT_NE(part.Data(), ab.LendPoints(count));
    EXPECT_DOUBLE_EQ(part.Data()[0].x, T(1000));
    EXPECT_DOUBLE_EQ(part.Data()[1].x, T(2000));
    EXPECT_FALSE(SeriesPoints(&ab, &reversed).Ok());
}

// At 501 the values are one past the limit. With no pair at all, Build fails and the count is -1
// and not 0, so a caller must test it before using it as a size.
TEST_F(NTrendCombinedTest, PairsFurtherApartThan500GiveNoPoint) {
    auto& a = Series(QStringLiteral("A"), {{0, 0.001}});
    auto& b = Series(QStringLiteral("B"), {{501, 0.010}});
    CNTrendProvider_Combined ab(nullptr, &a, &b, CNTrendProvider_Combined::kPairing);
    EXPECT_FALSE(ab.Build());
    EXPECT_EQ(ab.GetPointCount(), -1);
    CScale x;
    EXPECT_FALSE(ab.GetXRange(x));
}

// The second B value lies 5000 from A's only value and forms no pair, yet its presence moves the
// end of the range from 1 to 2.
TEST_F(NTrendCombinedTest, TheXRangeOfASinglePairWidensOnlyWithMorePoints) {
    struct Case {
        std::vector<Stored> b;
        double to;
    };
    for (const Case& c : {Case{{{0, 0.010}}, 1}, Case{{{0, 0.010}, {5000, 0.020}}, 2}}) {
        // Each round adds two more cells of the same names. The earlier ones stay in the fixture
        // until the test ends.
        auto& a = Series(QStringLiteral("A"), {{0, 0.001}});
        auto& b = Series(QStringLiteral("B"), c.b);
        CNTrendProvider_Combined ab(nullptr, &a, &b, CNTrendProvider_Combined::kPairing);
        CScale x;
        ASSERT_TRUE(ab.GetXRange(x));
        EXPECT_NEAR(x.from, 1, 1e-9);
        EXPECT_NEAR(x.to, c.to, 1e-9) << c.b.size();
    }
}

// A at 500 lies halfway between 0 and 10, giving (5, 100); B at 1000 lies halfway between 100 and
// 200, giving (10, 150). A's values at 0 and 2000 fall outside B's times and give no point, since
// nothing is extrapolated.
TEST_F(NTrendCombinedTest, InterpolatingPairsBothSeriesAtEachOthersTimes) {
    ASSERT_EQ(GetNTrendInterpolationDirection(), 1) << "the program starts in direction 1";
    auto& a = Series(QStringLiteral("A"), {{0, 0.000}, {1000, 0.010}, {2000, 0.020}});
    auto& b = Series(QStringLiteral("B"), {{500, 0.100}, {1500, 0.200}});
    CNTrendProvider_Combined ab(nullptr, &a, &b, CNTrendProvider_Combined::kInterpolating);
    // A at 500 and 1500 interpolated, B at 1000.
    EXPECT_EQ(ZY(ab), (Pairs{{5, 100}, {10, 150}, {15, 200}}));

    struct Case {
        int direction;
        Pairs points;
    };
    // 2: only the longer series (A) gets points; 3: only the shorter one (B).
    for (const Case& c : {Case{2, {{5, 100}, {15, 200}}}, Case{3, {{10, 150}}}, Case{0, {}}}) {
        // The direction is no member of the combined series, so the points built under the
        // previous direction are cleared before building again.
        SetNTrendInterpolationDirection(c.direction);
        ab.ClearPoints();
        // Direction 0 produces no points, which Build reports as a failure.
        EXPECT_EQ(ab.Build(), !c.points.empty()) << c.direction;
        EXPECT_EQ(ZY(ab), c.points) << c.direction;
    }
    // The loop above uses only EXPECT, which does not leave the function, so this reset is reached
    // even after a mismatch.
    SetNTrendInterpolationDirection(1);
}

// Amplitude 2 at 90 degrees gives z = 2 cos 90 = 0 and y = 2 sin 90 = 2.
TEST(NTrendPolar, AmplitudeAndPhaseBecomeXYAndSmaxSwapsThem) {
    FixedSeries amplitude({Pt(1000, 2)});
    FixedSeries phase({Pt(1000, 90)});
    CAPNTrendPolarProvider polar(nullptr, &amplitude, &phase);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(polar.GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].z, 0, 1e-12);
    EXPECT_NEAR(points[0].y, 2, 1e-12);
    EXPECT_EQ(polar.GetKind(), 10);
    IProviderPolar& asPolar = polar;
    CScale y;
    ASSERT_TRUE(asPolar.GetYRange(y));
    EXPECT_NEAR(y.to, 2, 1e-12);
}

TEST_F(NTrendCombinedTest, AnSmaxCellSwapsThePolarAxesAndTheLegendIsTheCellName) {
    struct Case {
        bool smax;
        double z, y;
    };
    for (const Case& c : {Case{false, 0, 2}, Case{true, 2, 0}}) {
        // The branches yield pointers to different classes; casting one to the common base gives
        // the conditional operator a single type.
        CDataCellStatic* cell =
            c.smax ? static_cast<CDataCellStatic*>(
                         AddCell<CDataCellSMAX>(CDataCellSMAX::kDataType, QStringLiteral("Pump DE Smax")))
                   : AddCell<CDataCellAPS>(CDataCellAPS::kDataType, QStringLiteral("Pump DE"));
        CINTrendGen_StaticDC gen(nullptr, cell);
        // Both inputs and the polar series name the same generator, which is how the plot reaches
        // its cell. The same input lands on (0, 2) for the ordinary cell and on (2, 0) for the
        // Smax cell.
        FixedSeries amplitude({Pt(1000, 2)}, &gen);
        FixedSeries phase({Pt(1000, 90)}, &gen);
        CAPNTrendPolarProvider polar(&gen, &amplitude, &phase);
        EXPECT_EQ(polar.GetDataCell(), cell);
        std::vector<NTrendPoint> points;
        ASSERT_TRUE(polar.GetPolarPoints(points, nullptr));
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].z, c.z, 1e-12) << c.smax;
        EXPECT_NEAR(points[0].y, c.y, 1e-12) << c.smax;
        QString legend;
        EXPECT_EQ(polar.GetLegendText(legend, nullptr), cell->GetName());
        EXPECT_EQ(static_cast<IProviderPolar&>(polar).GetLegendText(), cell->GetName());
    }
}

// A gap that shrinks by 1 at the 45 degree probe, with the 135 degree probe unchanged, means a
// move of 1 towards the first probe: (cos 45, sin 45), about (0.707, 0.707).
TEST(NTrendPolar, ProbeAnglesTurnGapChangesIntoShaftPositions) {
    FixedSeries a({Pt(0, 0)});
    FixedSeries b({Pt(0, 0)});
    CCLNTrendPolarProvider line(nullptr, &a, &b);
    line.SetSensorAngles(45, 135);
    double x = 0, y = 0;
    line.ProbesToXY(-1, 0, x, y);
    EXPECT_NEAR(x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(y, std::sqrt(0.5), 1e-6);
    // Two probes at the same angle measure one direction only, so no position can be solved and
    // the inputs come back unchanged.
    line.SetSensorAngles(30, 30);
    line.ProbesToXY(-1, 0.5, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0.5);
}

// The origin is (0, 0) until the mark, so the first two points are just the negated gaps. The mark
// sets x0 = 4 and y0 = 3, which puts its own point at (0, 0) and the next at (-(5 - 3), -(5 - 4))
// = (-2, -1).
TEST(NTrendPolar, AReferenceMarkMovesTheCentreLineOrigin) {
    // Gap A and gap B; the third measurement carries a reference mark.
    FixedSeries a({Pt(1000, 1), Pt(2000, 2), Pt(3000, 4, NTrendPoint::kMark8), Pt(4000, 5)});
    FixedSeries b({Pt(1000, 1), Pt(2000, 1), Pt(3000, 3, NTrendPoint::kMark8), Pt(4000, 5)});
    CCLNTrendPolarProvider line(nullptr, &a, &b);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(line.GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 4u);
    // Probes at 0 and 90 degrees: X = -(b - y0), Y = -(a - x0).
    struct Case {
        int index;
        double x, y;
    };
    for (Case c : {Case{0, -1, -1}, Case{1, -1, -2}, Case{2, 0, 0}, Case{3, -2, -1}}) {
        EXPECT_NEAR(points[size_t(c.index)].z, c.x, 1e-12) << c.index;
        EXPECT_NEAR(points[size_t(c.index)].y, c.y, 1e-12) << c.index;
    }
    double alpha = 0, beta = 0;
    EXPECT_FALSE(line.GetSensorAngles(alpha, beta)) << "no cell gives no probe angles";
    EXPECT_FALSE(line.HasBearingRect());
    EXPECT_EQ(line.GetRotationDirection(), 1);
}

} // namespace
