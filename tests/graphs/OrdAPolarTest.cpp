// The polar plot of one order and the filtered orbit of two order-analysis cells on a real
// SQLite file, built through the buffer's collections.
#include "tests/graphs/OrdAProviderSupport.h"

#include "controls/AxisTransform.h"
#include "core/DateTimeText.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"

#include <cmath>

namespace ordatest {
namespace {

// Checks the polar plot of one order and the filtered orbit of two cells against values worked out
// by hand. Records are written to the file, which most tests then reopen, and a buffer over the
// cell ids hands out the provider under test. View type, unit and detection sit in the shared
// m_Params and are read from there, so they are set before the provider loads. The helpers return
// null when the buffer gives no provider of the expected class.
class OrdAPolarTest : public OrdAProviderTest {
protected:
    void SetUp() override {
        OrdAProviderTest::SetUp();
        m_Params.ViewParams->ViewUnit = k220::UnitMmPerS;
    }
    // The polar plot that view 8 collects over the cell's records.
    CProviderPolarByOrd* Plot(int32_t id) {
        m_Params.ViewParams->ViewType = 8;
        CBuffer_OrdA& b = MakeRealBuffer({id});
        IProviderPolar* p = nullptr;
        EXPECT_TRUE(b.GetPolarByOrderProvider(p));
        return dynamic_cast<CProviderPolarByOrd*>(p);
    }
    // The filtered orbit that view 7 collects over two cells of one record each.
    CProviderOrdFOrbit* Orbit(const std::vector<OrderPoint>& a, const std::vector<OrderPoint>& b,
                              double speedA = 25.0, double speedB = 25.0, double secondsB = 0) {
        CDataCellOrderType* ca = AddOrderCell(QStringLiteral("OrdA"));
        CDataCellOrderType* cb = AddOrderCell(QStringLiteral("OrdB"));
        StoreOrder(ca, At(0), a, speedA);
        StoreOrder(cb, At(secondsB), b, speedB);
        // The ids are read now because ReopenWithLabels destroys the database these cells were
        // added to; the buffer is then built from the ids.
        const int32_t ia = ca->GetId(), ib = cb->GetId();
        ReopenWithLabels();
        m_Params.ViewParams->ViewType = 7;
        CBuffer_OrdA& buffer = MakeRealBuffer({ia, ib});
        IProviderPolar* p = nullptr;
        EXPECT_TRUE(buffer.GetFilteredOrbitProvider(p));
        return dynamic_cast<CProviderOrdFOrbit*>(p);
    }
};

// z is the amplitude times the cosine of the phase and y the amplitude times its sine, so
// amplitude 2 at 90 degrees becomes z 0, y 2.
TEST_F(OrdAPolarTest, PointsOfOneOrderMatchOnlyNearlyEqualOrders) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    StoreOrder(cell, At(0), {{1.0000001f, 2.f, 0.f}, {0.5f, 1.f, 90.f}, {0.f, 1.f, 0.f}}, 25.0);
    StoreOrder(cell, At(1), {{1.f, 2.f, 90.f}, {0.5f, 1.f, 0.f}}, 25.4);
    const int32_t id = cell->GetId();
    ReopenWithLabels();
    CProviderPolarByOrd* plot = Plot(id);
    ASSERT_NE(plot, nullptr);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(plot->GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 1u); // the stored 1.0000001 is not order 1
    EXPECT_NEAR(points[0].z, 0, 1e-12);
    EXPECT_NEAR(points[0].y, 2, 1e-12);
    EXPECT_DOUBLE_EQ(points[0].x, At(1));
    EXPECT_NEAR(points[0].speed, 25.4, 1e-12);
    EXPECT_EQ(plot->GetInfoText(), QStringLiteral("1 x Speed"));
    EXPECT_EQ(plot->GetUnitText(), QStringLiteral("mm/s"));

    // No record holds order 7, so it is refused and the plot stays on order 1.
    EXPECT_FALSE(plot->SetOrder(7));
    EXPECT_DOUBLE_EQ(plot->GetOrder(), 1);
    ASSERT_TRUE(plot->SetOrder(0.5));
    EXPECT_EQ(plot->GetInfoText(), QStringLiteral("0.5 x Speed"));
    ASSERT_TRUE(plot->GetPolarPoints(points, nullptr));
    // Both records hold order 0.5 with amplitude 1: the first, at 90 degrees, gives (0, 1) and the
    // second, at 0 degrees, gives (1, 0). The range and search checks below rest on these two
    // points.
    ASSERT_EQ(points.size(), 2u);
    CScale x, t;
    EXPECT_TRUE(plot->GetXRange(x));
    EXPECT_NEAR(x.GetFrom(), 0, 1e-12);
    EXPECT_NEAR(x.GetMax(), 1, 1e-12);
    EXPECT_TRUE(plot->GetRecordTimeRange(t));
    EXPECT_DOUBLE_EQ(t.GetFrom(), At(0));
    EXPECT_DOUBLE_EQ(t.GetMax(), At(1));
    // The nearest time; the earlier of two equally near values.
    std::pair<double, double> zy;
    ASSERT_TRUE(plot->GetPointAtTime(At(0.8), zy));
    EXPECT_NEAR(zy.first, 1, 1e-12);
    double found = 0;
    // (0.5, 0.5) is equally far from both points, about 0.707, so the tie goes to the earlier
    // record.
    ASSERT_TRUE(plot->FindNearestByValue(nullptr, 0.5, 0.5, found));
    EXPECT_DOUBLE_EQ(found, At(0));
    // Values 0 to 1 cover 100 pixels with y running downwards, which puts the second point at
    // (100, 100) and the first at (0, 0). Pixel (95, 98) is therefore nearest to the second.
    const CLinearTransform tx(0, 1, 0, 100), ty(0, 1, 100, 0);
    EXPECT_FALSE(
        plot->FindNearestOnScreen(nullptr, nullptr, const_cast<CLinearTransform*>(&ty), 0, 0, found));
    ASSERT_TRUE(plot->FindNearestOnScreen(nullptr, const_cast<CLinearTransform*>(&tx),
                                          const_cast<CLinearTransform*>(&ty), 95, 98, found));
    EXPECT_DOUBLE_EQ(found, At(1));
    // One millisecond either side of the first record leaves out the second; the result vector is
    // refilled, not appended to.
    const CScale first(At(0) - 1, At(0) + 1);
    ASSERT_TRUE(plot->GetPolarPoints(points, &first));
    EXPECT_EQ(points.size(), 1u);
    // Order 0 is accepted although no record holds it, unlike 7, and it leaves the info text
    // empty.
    ASSERT_TRUE(plot->SetOrder(0.0));
    EXPECT_TRUE(plot->GetInfoText().isEmpty());
}

// Conversion to the view unit happens when record data is loaded, not when points are read. A unit
// change therefore has no effect until ReleaseRecordData drops the loaded data; the next read
// turns 2 mm/s into 0.002 m/s.
TEST_F(OrdAPolarTest, ReleasedRecordDataReloadsInTheNewUnit) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    StoreOrder(cell, At(0), {{1.f, 2.f, 0.f}});
    const int32_t id = cell->GetId();
    ReopenWithLabels();
    CProviderPolarByOrd* plot = Plot(id);
    ASSERT_NE(plot, nullptr);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(plot->GetPolarPoints(points, nullptr));
    EXPECT_NEAR(points.at(0).z, 2, 1e-9);
    m_Params.ViewParams->ViewUnit = k220::UnitMPerS;
    ASSERT_TRUE(plot->GetPolarPoints(points, nullptr));
    EXPECT_NEAR(points.at(0).z, 2, 1e-9); // still the block of the last load
    plot->ReleaseRecordData();
    ASSERT_TRUE(plot->GetPolarPoints(points, nullptr));
    EXPECT_NEAR(points.at(0).z, 0.002, 1e-9);
    EXPECT_EQ(plot->GetUnitText(), QStringLiteral("m/s"));
}

// Limits are scaled to the detection of the view as amplitudes are: detection 2 multiplies by the
// square root of 2, so 2 and 4 become 2.828 and 5.657.
TEST_F(OrdAPolarTest, OrderLimitLevelsInTheShownDetection) {
    std::vector<SeverityRec> levels(3);
    for (int i = 0; i < 3; ++i) {
        levels[size_t(i)].Name = QStringLiteral("L%1").arg(i);
        levels[size_t(i)].Color = 0x101010 * (i + 1);
        levels[size_t(i)].Severity = i + 1;
    }
    ASSERT_TRUE(m_Db->StoreSeverities(levels));
    m_Db->ReadSeverities();
    std::vector<int32_t> ids;
    for (const SeverityRec& l : m_Db->GetSeverityLevels())
        if (l.Name.startsWith(QLatin1Char('L')))
            ids.push_back(l.Id);
    ASSERT_EQ(ids.size(), 3u);
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    LimPackVect packs;
    const struct {
        int32_t type;
        double order;
    } specs[] = {{2, 1.0}, {4, 2.0}, {4, 1.0}};
    for (const auto& s : specs) {
        auto* pack = new LimitsPack;
        pack->type = s.type;
        pack->ord_o = s.order;
        pack->ord_a = 1.0;
        pack->ord_p = 90.0;
        pack->limits.Add(new SDS_DOUBLE(2));
        pack->limits.Add(new SDS_DOUBLE(4));
        for (int32_t level : ids)
            pack->alarmId.Add(new SDS_INT(level));
        packs.limVect.Add(pack);
    }
    // AddOrderCell has already inserted the cell without packs, so it is written again here,
    // before the reopen that reads it back from the file.
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    StoreOrder(cell, At(0), {{1.f, 2.f, 0.f}});
    const int32_t id = cell->GetId();
    ReopenWithLabels();
    m_Params.ViewParams->ViewDetectTp = 2;
    CProviderPolarByOrd* plot = Plot(id);
    ASSERT_NE(plot, nullptr);
    double x = 0, y = 0;
    std::vector<IProviderPolar::OrderLimitLevel> out;
    ASSERT_TRUE(plot->GetOrderLimit(x, y, out));
    // Two levels, not four or six, mean that a single pack was used. It has two limits but three
    // alarm ids, and the colours show the pairing: limit 2 goes with the second id, limit 4 with
    // the third.
    ASSERT_EQ(out.size(), 2u);
    int32_t c2 = 0, c3 = 0;
    ASSERT_TRUE(m_Db->GetSeverityColor(ids[1], c2));
    ASSERT_TRUE(m_Db->GetSeverityColor(ids[2], c3));
    EXPECT_EQ(out[0].colour, COLORREF(c2));
    EXPECT_NEAR(out[0].value, 2.8284271247461903, 1e-12);
    EXPECT_EQ(out[1].colour, COLORREF(c3));
    EXPECT_NEAR(out[1].value, 5.656854249492381, 1e-12);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1.4142135623730951, 1e-12);
    // Another order has no pack of type 4: true, nothing listed.
    ASSERT_TRUE(plot->SetOrder(1.0));
    CProviderPolarByOrd empty(nullptr, {});
    // out still holds the earlier levels, so the next check shows that a plot without records also
    // empties the list.
    EXPECT_FALSE(empty.GetOrderLimit(x, y, out));
    EXPECT_TRUE(out.empty());
}

// B may differ from A by 0.4 Hz and still form an orbit, but not by 0.6 Hz. GetComponents returns
// true either way; a refused pair shows as an empty list and as false from GetPolarPoints.
TEST_F(OrdAPolarTest, FilteredOrbitBuildsOnlyAtTheSameSpeed) {
    const struct {
        double speedB;
        size_t components;
    } cases[] = {{25.0, 1}, {25.4, 1}, {25.6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speedB);
        CProviderOrdFOrbit* orbit = Orbit({{1.f, 1.f, 0.f}}, {{1.f, 1.f, -90.f}}, 25.0, c.speedB);
        ASSERT_NE(orbit, nullptr);
        std::vector<CProviderOrdFOrbit::Component> comps;
        ASSERT_TRUE(orbit->GetComponents(comps));
        EXPECT_EQ(comps.size(), c.components);
        std::vector<NTrendPoint> points;
        EXPECT_EQ(orbit->GetPolarPoints(points, nullptr), c.components > 0);
        if (c.components == 0) {
            EXPECT_TRUE(points.empty());
            CScale x, y;
            // Without components both axes fall back to -1 to 1. GetXRange returns false here and
            // for a built orbit too, so its result does not tell whether the range was filled.
            EXPECT_FALSE(orbit->GetXRange(x));
            EXPECT_TRUE(orbit->GetYRange(y));
            EXPECT_DOUBLE_EQ(x.GetFrom(), -1);
            EXPECT_DOUBLE_EQ(y.GetMax(), 1);
            continue;
        }
        EXPECT_DOUBLE_EQ(orbit->GetBaseFrequency(), 25.0);
    }
}

// With the default angles 0 and 90, A follows the cosine and B, 90 degrees behind, the sine; their
// squares add up to 1 at each point.
TEST_F(OrdAPolarTest, OneOrderOnTheDefaultAnglesIsTheUnitCircle) {
    CProviderOrdFOrbit* orbit =
        Orbit({{1.f, 1.f, 0.f}, {2.f, 0.5f, 0.f}}, {{1.f, 1.f, -90.f}, {2.f, 0.5f, 0.f}});
    ASSERT_NE(orbit, nullptr);
    orbit->SetEnabledOrders({1.0});
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(orbit->GetPolarPoints(points, nullptr));
    // Two turns of 512 steps plus the closing point make 1025, in line with the marks at 0 and 512
    // further down.
    ASSERT_EQ(points.size(), 1025u);
    for (const NTrendPoint& p : points)
        ASSERT_NEAR(std::hypot(p.z, p.y), 1.0, 1e-9);
    EXPECT_EQ(points[7].severity, 7);
    CScale x, y;
    EXPECT_FALSE(orbit->GetXRange(x));
    EXPECT_TRUE(orbit->GetYRange(y));
    EXPECT_NEAR(x.GetFrom(), -1.1, 1e-9);
    EXPECT_NEAR(x.GetMax(), 1.1, 1e-9);
    EXPECT_NEAR(y.GetFrom(), -1.1, 1e-9);
    EXPECT_NEAR(y.GetMax(), 1.1, 1e-9);
    // Both orders: the second harmonic takes the points off the circle.
    orbit->SetEnabledOrders({1.0, 2.0});
    ASSERT_TRUE(orbit->GetPolarPoints(points, nullptr));
    // At the first point A adds up to 1 + 0.5 and B to 0 + 0.5, a radius of about 1.58.
    EXPECT_GT(std::fabs(std::hypot(points[0].z, points[0].y) - 1.0), 0.1);
    std::vector<int32_t> marks;
    EXPECT_TRUE(orbit->GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{0, 512}));
    EXPECT_EQ(orbit->GetLegendText(), QStringLiteral("legend"));
    EXPECT_EQ(orbit->GetUnitText(), QStringLiteral("mm/s (RMS)"));
    EXPECT_EQ(orbit->GetInfoText(), QStringLiteral("Speed 25Hz"));
}

// A difference of 0.2 Hz is small enough for an orbit, yet the info text still lists both speeds.
// The caption likewise gives one time when the records share it and two otherwise.
TEST_F(OrdAPolarTest, CaptionsAndSpeedTexts) {
    const struct {
        double secondsB, speedB;
        bool sameTime;
        const char* info;
    } cases[] = {{0, 25.0, true, "Speed 25Hz"}, {5, 25.2, false, "Speed A:25Hz B:25.2Hz"}};
    for (const auto& c : cases) {
        CProviderOrdFOrbit* orbit = Orbit({{1.f, 1.f, 0.f}}, {{1.f, 1.f, 0.f}}, 25.0, c.speedB, c.secondsB);
        ASSERT_NE(orbit, nullptr);
        const QString tA = FormatFileTimeMs(MsToFileTime(At(0)));
        const QString tB = FormatFileTimeMs(MsToFileTime(At(c.secondsB)));
        const QString expected =
            c.sameTime ? QStringLiteral("A: OrdA B: OrdB   ") + tA
                       : QStringLiteral("A: OrdA   ") + tA + QStringLiteral("   B: OrdB   ") + tB;
        EXPECT_EQ(orbit->GetCaptionText(), expected);
        EXPECT_EQ(orbit->GetInfoText(), QString::fromLatin1(c.info));
    }
}

// The pair 30 and 120 is returned as stored; two equal angles, or DBL_MAX on channel A, give false
// and the default pair 0 and 90.
TEST_F(OrdAPolarTest, SensorAnglesOfTheTwoPoints) {
    const struct {
        double a, b;
        bool found;
        double outA, outB;
    } cases[] = {{30, 120, true, 30, 120}, {45, 45, false, 0, 90}, {DBL_MAX, 45, false, 0, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        block[1].SensorId = 5;
        block[1].Angle = c.a;
        block[2].SensorId = 6;
        block[2].Angle = c.b;
        // A 2D point: channel A on position 2, channel B on position 3.
        m_Point = AddBranch(m_Machine, BRANCH_POINT_2D, QStringLiteral("P2D"));
        // The sensors are stored before Orbit runs, since its reopen replaces the database and
        // finds the point again by id.
        ASSERT_TRUE(m_Point->SetChannelSensors(block, false));
        CProviderOrdFOrbit* orbit = Orbit({{1.f, 1.f, 0.f}}, {{1.f, 1.f, 0.f}});
        ASSERT_NE(orbit, nullptr);
        double a = -1, b = -1;
        EXPECT_EQ(orbit->GetSensorAngles(a, b), c.found);
        EXPECT_DOUBLE_EQ(a, c.outA);
        EXPECT_DOUBLE_EQ(b, c.outB);
        // Cached: the same pair again, whatever was found.
        EXPECT_TRUE(orbit->GetSensorAngles(a, b));
        EXPECT_DOUBLE_EQ(b, c.outB);
    }
}

} // namespace
} // namespace ordatest

namespace ordatest {
namespace {

// Leaves the factories of the buffer untouched. MakeRealBuffer would install the counting lines,
// and as these derive from the real ones the dynamic_casts below could not tell them apart.
TEST_F(OrdAProviderTest, BuffersMakeTheRealProvidersByDefault) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    StoreOrder(cell, At(0), {{1.f, 2.f, 0.f}});
    m_Params.Cells.RemoveAll();
    m_Params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
    m_Params.ViewParams->ViewType = 8;
    CBuffer_OrdA buffer(m_Db.get(), &m_Params, &m_Stop, nullptr);
    IProviderPolar* plot = nullptr;
    ASSERT_TRUE(buffer.GetPolarByOrderProvider(plot));
    EXPECT_NE(dynamic_cast<CProviderPolarByOrd*>(plot), nullptr);
    CRecOrdA* r = nullptr;
    ASSERT_TRUE(buffer.GetActiveVector()->GetRecord(0, r));
    EXPECT_NE(dynamic_cast<CProviderOrdAAmplitude*>(r->GetAmplitudeProvider()), nullptr);
    EXPECT_NE(dynamic_cast<CProviderOrdAPhase*>(r->GetPhaseProvider()), nullptr);
    EXPECT_NE(dynamic_cast<CProviderOrdAPolar*>(r->GetPolarProvider()), nullptr);
    EXPECT_EQ(plot->GetKind(), 11);
}

} // namespace
} // namespace ordatest
