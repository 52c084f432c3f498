// The filtered-orbit buffer on a real SQLite file: records stored through the data layer, the
// file reopened, then the orbit and the order lines read through the buffer's providers.
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "graphs/data/BufferFOrbit.h"
#include "model/cells/DefaultDetectType.h"
#include "model/tree/SensorSettings.h"
#include "tests/graphs/GraphDataFixture.h"

#include <cmath>
#include <cstring>

namespace {

// Local copy of pi, used only to build the expected values in the tests below.
constexpr double kFOrbitBufferPi = 3.141592653589793;

// One order component as the tests write it: two amplitudes in the cell's unit, two phases in
// degrees, and the order as a multiple of the running speed. Store lays these floats out in the
// record's binary form, so the order of the members here doesn't matter to the file.
struct Comp {
    float ampA, ampB, phaseA, phaseB, order;
};

// Each test stores through the inherited data layer, then calls Buffer, which closes and reopens
// the file. What is checked has therefore been read back from disk, not left over in memory.
class FOrbitBufferTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // Same unit as the AddFO default, so amplitudes pass through with factor 1 unless a test
        // picks another cell unit. Detection type 1 leaves them unscaled and phase type 1 folds
        // phases into 0 to 360 degrees.
        m_Params.ViewParams->ViewUnit = k220::UnitMicrometre;
        m_Params.ViewParams->ViewDetectTp = 1;
        m_Params.ViewParams->PhaseType = 1;
    }
    // The cell goes into the database at once, because records are stored against it and Buffer
    // later finds it by its id. It hangs under the current m_Point, so a test that needs another
    // point must set that first.
    CDataCellFO* AddFO(k220::PhysicalUnit unit = k220::UnitMicrometre,
                       const QString& name = QStringLiteral("FO")) {
        auto* cell = AddCell<CDataCellFO>(27, name);
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // Stores the components; bytes < 0 stores all of them, else only that many data bytes.
    int32_t Store(CDataCellFO* cell, double seconds, double speedHz, const std::vector<Comp>& comps,
                  bool againstRotation = false, int bytes = -1) {
        // One item takes 37 bytes. The four floats fill bytes 0 to 15 and the order sits at bytes
        // 32 to 35; what lies between and after stays zero.
        std::vector<uint8_t> items(comps.size() * 37, 0);
        for (size_t i = 0; i < comps.size(); ++i) {
            const float f[4] = {comps[i].ampA, comps[i].ampB, comps[i].phaseA, comps[i].phaseB};
            std::memcpy(items.data() + i * 37, f, sizeof f);
            // Offsets are in bytes and an item has an odd size, so the second item's order starts
            // at 37 + 32 = 69. Such an address is unaligned, which is why memcpy is used instead
            // of a float pointer.
            std::memcpy(items.data() + i * 37 + 32, &comps[i].order, 4);
        }
        DynRecordHeader hdr;
        hdr.Time = MsToFileTime(At(seconds));
        // This count comes from the component list even if fewer bytes are stored, which lets a
        // test make header and blob disagree.
        hdr.ItemCount = int32_t(comps.size());
        hdr.Speed = speedHz;
        // Marks a record measured against the rotation; the integration test shows that it turns
        // the sign of a single integration's phase shift.
        hdr.Flags[5] = againstRotation ? 1 : 0;
        int id = 0;
        // The first path takes no length. The second takes an explicit byte count, so it can write
        // a blob shorter than the header promises.
        if (bytes < 0)
            EXPECT_TRUE(m_Db->SaveFilteredOrbitRecord(cell, id, hdr, items.data()));
        else
            EXPECT_TRUE(m_Db->SaveDynRecord(cell, id, hdr, items.data(), uint64_t(bytes), 0));
        return id;
    }
    // firstPosition counts from 1 and the second sensor takes the next slot, so it must stay below
    // kChannelSensorCount. With 2, the sensors land in block[1] and block[2].
    void SetSensors(CBranch* point, int firstPosition, double a, double b) {
        ChannelSensorRec block[kChannelSensorCount];
        // Puts the whole block into its reset state first, since all of its slots are handed to
        // the point and only two are filled here.
        ResetChannelSensors6(block);
        block[firstPosition - 1].SensorId = 5;
        block[firstPosition - 1].Angle = a;
        block[firstPosition].SensorId = 6;
        block[firstPosition].Angle = b;
        ASSERT_TRUE(point->SetChannelSensors(block, false));
    }
    // The order matters: ids are read while the old tree still exists, the buffer goes before the
    // database it points to, and the worker stops before the file closes. Afterwards m_Machine and
    // m_Point refer to the new tree, while cell pointers obtained earlier must not be used any
    // more.
    void Reopen() {
        const int32_t machine = m_Machine->GetId(), point = m_Point->GetId();
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        m_Machine = dynamic_cast<CBranch*>(m_Db->FindTreeItem(machine));
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }
    // Reopens the file and makes the buffer over the cells.
    CBuffer_FOrbit& Buffer(const std::vector<int32_t>& ids) {
        // Must come before the buffer is made, because it replaces m_Db. Calling Buffer again also
        // destroys the previous buffer, so references and records taken from that one end here.
        Reopen();
        SetParamsCells(ids, 0);
        m_Buffer = std::make_unique<CBuffer_FOrbit>(m_Db.get(), &m_Params, &m_Stop);
        return *m_Buffer;
    }
    // Goes through the orbit providers rather than the vectors, so it yields the record the buffer
    // would display. The result is null if there is none, and callers check for that before using
    // it.
    CRecFOrbit* Active(CBuffer_FOrbit& b) {
        std::vector<CProviderFOrbit*> orbits;
        EXPECT_TRUE(b.GetOrbitProviders(orbits));
        return orbits.empty() ? nullptr : orbits.front()->GetRecord();
    }
    static std::vector<NTrendPoint> Points(CProviderFOrbit* orbit) {
        std::vector<NTrendPoint> points;
        EXPECT_TRUE(orbit->GetPolarPoints(points, nullptr));
        return points;
    }
    // A line holds four floats per order: the order, its value, then -1 and 0. The value of order
    // number i is therefore at index 4 * i + 1, which is where the tests read 1 and 5.
    static std::vector<float> Line(CProviderFOOrd* line) {
        std::vector<float> points;
        size_t count = 0;
        EXPECT_TRUE(line->GetLine(points, count));
        EXPECT_EQ(points.size(), count * 4);
        return points;
    }

    // Holds a raw pointer to m_Db. Reopen resets it before the database for that reason.
    std::unique_ptr<CBuffer_FOrbit> m_Buffer;
};

// At 25 Hz and 512 steps per revolution there are 12800 points per second. Two revolutions give
// 1024 steps, and the closing point makes 1025.
TEST_F(FOrbitBufferTest, OrbitCoversTwoRevolutionsWithMarksAndFallbackAngles) {
    CDataCellFO* cell = AddFO();
    Store(cell, 0, 25.0, {{2.f, 3.f, 0.f, 90.f, 1.f}});
    CRecFOrbit* rec = Active(Buffer({cell->GetId()}));
    ASSERT_NE(rec, nullptr);
    CProviderFOrbit* orbit = rec->GetOrbitProvider();
    const std::vector<NTrendPoint> p = Points(orbit);
    ASSERT_EQ(p.size(), 1025u);
    EXPECT_DOUBLE_EQ(p[1].x, 1.0 / 12800);
    EXPECT_DOUBLE_EQ(p[1024].x, 1024.0 / 12800);
    std::vector<int32_t> marks;
    EXPECT_TRUE(orbit->GetRevolutionMarks(marks));
    EXPECT_EQ(marks, (std::vector<int32_t>{0, 512, 1024}));
    // Sensors at 0 and 90 degrees (the fallback): x = -Y, y = -X.
    for (int j : {0, 100, 128, 512, 777}) {
        // One revolution is 512 steps, so j = 128 is a quarter turn: z = -3 * cos(180 degrees) = 3
        // and y = -2 * cos(90 degrees) = 0. The index 777 repeats 265 of the first revolution.
        const double w = 2 * kFOrbitBufferPi * j / 512;
        EXPECT_NEAR(p[j].z, -3 * std::cos(w + kFOrbitBufferPi / 2), 1e-9) << j;
        EXPECT_NEAR(p[j].y, -2 * std::cos(w), 1e-9) << j;
        // For orbit points the severity field carries the running index, which goes on counting
        // through the second revolution.
        EXPECT_EQ(p[j].severity, j);
        EXPECT_EQ(p[j].colour, 0x00FFFFFFu);
    }
    double a = 0, b = 0;
    EXPECT_TRUE(orbit->GetSensorAngles(a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 90);
    CScale x, y, third;
    EXPECT_TRUE(orbit->GetOrbitXRange(x));
    EXPECT_TRUE(orbit->GetOrbitYRange(y));
    // The horizontal range follows sensor B's amplitude of 3 and the vertical one sensor A's 2,
    // because the fallback angles map x to -Y and y to -X.
    EXPECT_NEAR(x.GetFrom(), -3, 1e-9);
    EXPECT_NEAR(x.GetMax(), 3, 1e-9);
    EXPECT_NEAR(y.GetFrom(), -2, 1e-9);
    EXPECT_NEAR(y.GetMax(), 2, 1e-9);
    EXPECT_TRUE(orbit->GetThirdRange(third));
    EXPECT_EQ(third.GetFrom(), 0);
    EXPECT_EQ(third.GetMax(), 1);
    // The nearest point in time, the later one of two equally near.
    std::pair<double, double> zy;
    // Halfway between point 0 at time 0 and point 1, so both are equally near and point 1 wins.
    // The call at 2.9 steps rounds up to point 3.
    ASSERT_TRUE(orbit->GetPointNearTime(p[1].x / 2, zy));
    EXPECT_DOUBLE_EQ(zy.first, p[1].z);
    EXPECT_DOUBLE_EQ(zy.second, p[1].y);
    ASSERT_TRUE(orbit->GetPointNearTime(2.9 / 12800, zy));
    EXPECT_DOUBLE_EQ(zy.first, p[3].z);
    // Preset to 1 so that the zeros below prove the call writes its outputs even though it returns
    // false.
    double cx = 1, cy = 1;
    EXPECT_FALSE(orbit->GetPolarDefaults(cx, cy));
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(orbit->GetKind(), 9);
    EXPECT_EQ(orbit->GetRotationDirection(), 1);
}

// Going from velocity to displacement is one integration and turns the phase by -90 degrees, or
// +90 against the rotation. From acceleration it is two, and since -180 and +180 are the same
// angle the direction makes no difference there.
TEST_F(FOrbitBufferTest, IntegrationShiftsThePhases) {
    struct Case {
        k220::PhysicalUnit cellUnit;
        bool againstRotation;
        double shiftDeg;
    };
    const Case cases[] = {{k220::UnitMmPerS, false, -90},
                          {k220::UnitMmPerS, true, 90},
                          {k220::UnitMPerS2, false, 180},
                          {k220::UnitMPerS2, true, 180},
                          {k220::UnitMicrometre, true, 0}};
    int n = 0;
    // Each pass reopens the file, and the next cell is added under the m_Point that Reopen
    // refreshed.
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CDataCellFO* cell = AddFO(c.cellUnit, QStringLiteral("FO%1").arg(n++));
        // Order 2 turns twice per revolution, so the expected angle below advances by 2 * j / 512
        // of a turn.
        Store(cell, 0, 10.0, {{1.f, 0.f, 30.f, 0.f, 2.f}}, c.againstRotation);
        double k = 1, o = 0;
        int32_t order = 0;
        ASSERT_TRUE(k220::GetUnitConversionWithIntegration(c.cellUnit, k220::UnitMicrometre, k, o, order));
        CRecFOrbit* rec = Active(Buffer({cell->GetId()}));
        ASSERT_NE(rec, nullptr);
        const std::vector<NTrendPoint> p = Points(rec->GetOrbitProvider());
        ASSERT_EQ(p.size(), 1025u);
        for (int j : {0, 64, 200}) {
            // For mm/s along the rotation, 30 degrees becomes -60: at j = 0, X = 0.5 * k. At j =
            // 64 the order has advanced 90 degrees, so the angle is 30 and X is about 0.866 * k.
            const double X = k * std::cos(2 * kFOrbitBufferPi * 2 * j / 512 + (30 + c.shiftDeg) * kFOrbitBufferPi / 180);
            // The tolerance grows with k because the points do; a fixed one would be too strict or
            // too loose depending on the unit.
            EXPECT_NEAR(p[j].y, -X, 1e-6 * std::fabs(k)) << j;
        }
        // The phase lines keep the stored phase.
        EXPECT_FLOAT_EQ(Line(rec->GetPhaseA())[1], 30.f);
    }
}

TEST_F(FOrbitBufferTest, SensorAnglesComeFromTheChannelSensors) {
    struct Case {
        bool point2D;
        int keyA, keyB; // 0: none stored
        int position;   // where the sensors sit
        double angleA, angleB;
        bool found;
        double expectA, expectB;
    };
    // Input keys 1 and 2 find the sensors on a 1D point. Equal angles span no plane and DBL_MAX
    // stands for an angle that isn't set, so both fall back to 0 and 90. Without keys, a 2D point
    // still finds the pair in slots 2 and 3, while a 1D point falls back.
    const Case cases[] = {
        {false, 1, 2, 1, 45, 135, true, 45, 135},    {false, 1, 2, 1, 30, 30, false, 0, 90},
        {false, 1, 2, 1, 30, DBL_MAX, false, 0, 90}, {true, 0, 0, 2, 10, 100, true, 10, 100},
        {false, 0, 0, 2, 10, 100, false, 0, 90},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Replaces the fixture's point, since AddFO adds under m_Point and Reopen looks up that
        // same point again.
        m_Point =
            AddBranch(m_Machine, c.point2D ? BRANCH_POINT_2D : BRANCH_POINT_1D, QStringLiteral("P%1").arg(n));
        SetSensors(m_Point, c.position, c.angleA, c.angleB);
        CDataCellFO* cell = AddFO(k220::UnitMicrometre, QStringLiteral("FO%1").arg(n++));
        cell->SetInput(c.keyA, 0);
        cell->SetInput(c.keyB, 1);
        // AddFO has already stored the cell once; the input keys were set after that and would be
        // lost on reopening without this second store.
        ASSERT_TRUE(cell->InsertIntoDb());
        Store(cell, 0, 10.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
        CRecFOrbit* rec = Active(Buffer({cell->GetId()}));
        ASSERT_NE(rec, nullptr);
        // The return value only says whether usable sensors were found. GetSensorAngles gives a
        // pair either way, the fallback one on false.
        EXPECT_EQ(rec->ComputeSensorAngles(), c.found);
        double a = -1, b = -1;
        rec->GetSensorAngles(a, b);
        EXPECT_DOUBLE_EQ(a, c.expectA);
        EXPECT_DOUBLE_EQ(b, c.expectB);
    }
}

TEST_F(FOrbitBufferTest, NonOrthogonalSensorsRebuildTheMachinePlane) {
    CDataCellFO* cell = AddFO();
    cell->SetInput(1, 0);
    cell->SetInput(2, 1);
    ASSERT_TRUE(cell->InsertIntoDb());
    SetSensors(m_Point, 1, 45, 135);
    Store(cell, 0, 10.0, {{1.f, 2.f, 0.f, 40.f, 1.f}});
    CRecFOrbit* rec = Active(Buffer({cell->GetId()}));
    ASSERT_NE(rec, nullptr);
    const std::vector<NTrendPoint> p = Points(rec->GetOrbitProvider());
    ASSERT_EQ(p.size(), 1025u);
    // The sine of the angle between the sensors divides both coordinates, so it must not be zero.
    // Here it is sin(-90 degrees) = -1; putting in 0 and 90 degrees gives z = -Y and y = -X, the
    // fallback mapping.
    const double al = kFOrbitBufferPi / 4, be = 3 * kFOrbitBufferPi / 4, s = std::sin(al - be);
    for (int j : {0, 50, 300}) {
        const double w = 2 * kFOrbitBufferPi * j / 512;
        // At j = 0, X = 1 and Y = 2 * cos(40 degrees), about 1.532, which gives z of about -1.790
        // and y of about 0.376.
        const double X = std::cos(w), Y = 2 * std::cos(w + 40 * kFOrbitBufferPi / 180);
        EXPECT_NEAR(p[j].z, (Y * std::cos(al) - X * std::cos(be)) / s, 1e-9);
        EXPECT_NEAR(p[j].y, (X * std::sin(be) - Y * std::sin(al)) / s, 1e-9);
    }
}

TEST_F(FOrbitBufferTest, RecordOrderFollowsTheKeyAndDirection) {
    CDataCellFO* cell = AddFO();
    const int32_t first = Store(cell, 0, 20.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
    const int32_t second = Store(cell, 10, 30.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
    const int32_t third = Store(cell, 20, 10.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
    struct Case {
        int key, order;
        std::vector<int32_t> ids;
    };
    // Key 3 sorts by speed: 20, 30 and 10 Hz descending give second, first, third. The records are
    // stored in rising time, so keys 1 and 2 show them as stored with order 1 and reversed with
    // order 2.
    const Case cases[] = {{3, 2, {second, first, third}},
                          {3, 1, {third, first, second}},
                          {2, 1, {first, second, third}},
                          {1, 2, {third, second, first}}};
    // One buffer serves all the cases, so the setters have to re-sort records that are already
    // loaded.
    CBuffer_FOrbit& b = Buffer({cell->GetId()});
    for (const Case& c : cases) {
        b.SetSortKey(c.key);
        b.SetRecordOrder(c.order);
        EXPECT_EQ(b.GetSortKey(), c.key);
        EXPECT_EQ(b.GetRecordOrder(), c.order);
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : b.GetActiveVector()->CopyEntries())
            ids.push_back(e.Header.Id);
        EXPECT_EQ(ids, c.ids) << c.key << " " << c.order;
    }
    // Speed key: the record's key value is its speed.
    b.SetSortKey(3);
    // Descending speed puts the 30 Hz record in front, and that is the one Active returns.
    b.SetRecordOrder(2);
    double z = 0;
    ASSERT_TRUE(Active(b)->GetAmplitudeA()->GetZValue(z));
    EXPECT_DOUBLE_EQ(z, 30.0);
}

TEST_F(FOrbitBufferTest, OrderLinesFoldThePhasesAndGiveTheirTexts) {
    // A global setting, not one of the view's; the speed legend checked further down is written in
    // this unit.
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    CDataCellFO* cell = AddFO(k220::UnitMicrometre);
    const int32_t id = cell->GetId();
    Store(cell, 0, 25.0, {{1.f, 4.f, 270.f, -30.f, 1.f}, {2.f, 0.5f, 180.f, 400.f, 2.f}}, true);
    CBuffer_FOrbit& b = Buffer({id});
    CRecFOrbit* rec = Active(b);
    ASSERT_NE(rec, nullptr);
    struct Case {
        int phaseType;
        float a0, a1, b0, b1;
    };
    // Type 1 folds into 0 to 360: -30 becomes 330 and 400 becomes 40. Type 2 folds into -180 to
    // 180 with 180 itself going to -180, so 270 becomes -90.
    const Case cases[] = {{1, 270, 180, 330, 40}, {2, -90, -180, -30, 40}};
    for (const Case& c : cases) {
        b.SetPhaseType(c.phaseType);
        const std::vector<float> a = Line(rec->GetPhaseA());
        const std::vector<float> bl = Line(rec->GetPhaseB());
        ASSERT_EQ(a.size(), 8u);
        EXPECT_EQ(a[1], c.a0);
        EXPECT_EQ(a[5], c.a1);
        EXPECT_FLOAT_EQ(bl[1], c.b0);
        EXPECT_FLOAT_EQ(bl[5], c.b1);
        CScale range;
        EXPECT_TRUE(rec->GetPhaseA()->GetYRange(range));
        // The range asked of phase A spans both phase lines, so the two can share an axis: 40 to
        // 330 for type 1 and -180 to 40 for type 2.
        EXPECT_FLOAT_EQ(float(range.GetFrom()), std::min({c.a0, c.a1, c.b0, c.b1}));
        EXPECT_FLOAT_EQ(float(range.GetMax()), std::max({c.a0, c.a1, c.b0, c.b1}));
    }
    // A stored phase type outside 1 and 2 reads back as 1.
    m_Params.ViewParams->PhaseType = 7;
    EXPECT_EQ(b.GetPhaseType(), 1);
    EXPECT_EQ(m_Params.ViewParams->PhaseType, 1);

    const std::vector<float> amp = Line(rec->GetAmplitudeB());
    EXPECT_EQ(amp, (std::vector<float>{1.f, 4.f, -1.f, 0.f, 2.f, 0.5f, -1.f, 0.f}));
    CScale x, y;
    EXPECT_TRUE(rec->GetAmplitudeA()->GetXRange(x));
    EXPECT_EQ(x.GetFrom(), 0);
    EXPECT_EQ(x.GetMax(), 3);
    EXPECT_TRUE(rec->GetAmplitudeA()->GetYRange(y));
    // Likewise shared by both amplitude lines: 0.5 and 4 both come from sensor B although the
    // range is asked of A.
    EXPECT_EQ(y.GetFrom(), 0.5);
    EXPECT_EQ(y.GetMax(), 4);

    // The nearest order, the earlier of two equally near; snap moves onto it.
    struct Near {
        double x;
        double value;
    };
    // Order 1.5 lies midway and gives order 1, unlike the orbit's time lookup, which takes the
    // later point. A position past the end, such as 9, gives the last order.
    for (const Near& n : {Near{0.2, 1.0}, Near{1.5, 1.0}, Near{1.6, 2.0}, Near{9, 2.0}})
        EXPECT_EQ(rec->GetAmplitudeA()->GetValueAt(n.x), n.value) << n.x;
    double snapped = 1.7;
    EXPECT_TRUE(rec->GetAmplitudeA()->SnapX(CScale(0, 3), snapped));
    EXPECT_EQ(snapped, 2.0);

    const QString detection = GetDetectionText(1);
    EXPECT_EQ(rec->GetAmplitudeA()->GetUnitText(), QString::fromUtf8("µm [") + detection + "]");
    EXPECT_EQ(rec->GetOrbitProvider()->GetAxisTitle(), QString::fromUtf8("µm [") + detection + "]");
    EXPECT_EQ(rec->GetPhaseA()->GetUnitText(), QString::fromUtf8("\u00B0\u1D2C\u1D3F"));
    EXPECT_EQ(rec->GetAmplitudeA()->GetXUnitText(), QStringLiteral("x Speed"));
    // 25 Hz in the RPM speed unit.
    const QString legend =
        QStringLiteral("Speed ") + FormatValueText(1500, 3) + " " + UnitToText(k220::UnitRpm);
    EXPECT_EQ(rec->GetOrbitProvider()->GetSpeedLegend(), legend);
    EXPECT_EQ(rec->GetAmplitudeA()->GetSpeedText(),
              QStringLiteral("Amplitude A; ") + rec->GetOrbitProvider()->GetSpeedLegend());
    EXPECT_EQ(rec->GetAmplitudeB()->GetSpeedText().left(13), QStringLiteral("Amplitude B; "));
    EXPECT_EQ(rec->GetPhaseB()->GetSpeedText(), QStringLiteral("Phase B"));
    EXPECT_TRUE(rec->GetPhaseB()->IsActiveRecord());
    // Looked up by id in the reopened database, because the pointer from AddFO belongs to the
    // closed one.
    EXPECT_EQ(rec->GetPhaseB()->GetCell(), m_Db->FindCell(id));
}

// The selection belongs to the cell's vector and not to a single record, so a choice made on one
// record also decides the orbit of the next. Both components have phase 0, so the first point's y
// is minus the sum of the selected amplitudes.
TEST_F(FOrbitBufferTest, OrderSelectionDecidesTheOrbit) {
    CDataCellFO* cell = AddFO();
    Store(cell, 0, 10.0, {{1.f, 1.f, 0.f, 0.f, 1.f}, {0.5f, 0.5f, 0.f, 0.f, 2.f}});
    Store(cell, 10, 10.0, {{3.f, 3.f, 0.f, 0.f, 3.f}});
    CBuffer_FOrbit& b = Buffer({cell->GetId()});
    b.SetRecordOrder(1); // the older record first, the latest one current
    b.GetActiveVector()->SetCurrentIndex(0);
    CRecFOrbit* older = Active(b);
    ASSERT_NE(older, nullptr);
    CProviderFOrbit* orbit = older->GetOrbitProvider();
    std::vector<FOrbitOrderItem> list;
    ASSERT_TRUE(orbit->GetOrderSelection(list));
    ASSERT_EQ(list.size(), 2u);
    // Orders found in the record start out offered and selected, hence 1 + 0.5 = 1.5 below.
    EXPECT_EQ(list[1].Order, 2.0);
    EXPECT_EQ(list[1].Offered, 1);
    EXPECT_EQ(list[1].Selected, 1);
    EXPECT_NEAR(Points(orbit)[0].y, -1.5, 1e-9);

    // Replaced without the stale flag the orbit stays; with it the orbit follows.
    list[1].Selected = 0;
    orbit->SetOrderSelection(list);
    EXPECT_NEAR(Points(orbit)[0].y, -1.5, 1e-9);
    orbit->MarkStale();
    EXPECT_NEAR(Points(orbit)[0].y, -1.0, 1e-9);
    // Unselected orders stay in the lines.
    EXPECT_EQ(Line(older->GetAmplitudeA()).size(), 8u);

    // With nothing selected the orbit is still computed, but all its points sit at the origin. The
    // range then becomes -1 to 1 instead of collapsing to zero width.
    list[0].Selected = 0;
    orbit->SetOrderSelection(list);
    orbit->MarkStale();
    for (const NTrendPoint& p : Points(orbit))
        ASSERT_TRUE(p.z == 0 && p.y == 0);
    CScale x;
    EXPECT_TRUE(orbit->GetOrbitXRange(x));
    EXPECT_EQ(x.GetFrom(), -1);
    EXPECT_EQ(x.GetMax(), 1);

    // The other record keeps the vector's selection: its order 3 is not in it.
    b.GetActiveVector()->SetCurrentIndex(1);
    CRecFOrbit* later = Active(b);
    ASSERT_NE(later, older);
    // Order 3 adds nothing to the orbit while it is missing from the selection, and computing this
    // record doesn't append it: the list still has two entries.
    EXPECT_EQ(Points(later->GetOrbitProvider())[0].y, 0);
    ASSERT_TRUE(later->GetOrbitProvider()->GetOrderSelection(list));
    EXPECT_EQ(list.size(), 2u);

    // A reload starts with an empty selection, filled by the next computed record.
    b.ReloadRecords();
    EXPECT_TRUE(b.GetActiveVector()->GetOrderSelection().empty());
    // The current index is set again and the record fetched anew; the pointers taken before the
    // reload aren't used from here on.
    b.GetActiveVector()->SetCurrentIndex(1);
    CRecFOrbit* fresh = Active(b);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->GetOrbitProvider()->GetOrderSelection(list));
    // Only order 3, the single component of this record, since the emptied selection is filled
    // from whichever record is computed first.
    EXPECT_EQ(list.size(), 1u);
}

// Separates two cases. A record with zero components is valid and yields a full orbit at the
// origin, though its lines have nothing to return. A record whose blob is too short fails in every
// provider call made here.
TEST_F(FOrbitBufferTest, RecordsWithoutUsableComponents) {
    CDataCellFO* cell = AddFO();
    Store(cell, 0, 25.0, {});
    CDataCellFO* damaged = AddFO(k220::UnitMicrometre, QStringLiteral("Damaged"));
    // The header counts three components, the blob holds two.
    Store(damaged, 0, 25.0, {{1.f, 1.f, 0.f, 0.f, 1.f}, {1.f, 1.f, 0.f, 0.f, 2.f}, {1.f, 1.f, 0.f, 0.f, 3.f}},
          false, 2 * 37);
    // Read now, because the first Buffer call reopens the file and the cell pointer can't be used
    // after it.
    const int32_t damagedId = damaged->GetId();
    CBuffer_FOrbit& b = Buffer({cell->GetId()});
    CRecFOrbit* rec = Active(b);
    ASSERT_NE(rec, nullptr);
    const std::vector<NTrendPoint> p = Points(rec->GetOrbitProvider());
    ASSERT_EQ(p.size(), 1025u);
    for (const NTrendPoint& point : p)
        ASSERT_TRUE(point.z == 0 && point.y == 0);
    CScale x, y;
    EXPECT_TRUE(rec->GetOrbitProvider()->GetOrbitXRange(x));
    EXPECT_TRUE(rec->GetOrbitProvider()->GetOrbitYRange(y));
    EXPECT_EQ(x.GetFrom(), -1);
    EXPECT_EQ(y.GetMax(), 1);
    std::vector<float> line;
    size_t count = 7;
    EXPECT_FALSE(rec->GetAmplitudeA()->GetLine(line, count));
    EXPECT_TRUE(line.empty());

    // Replaces the first buffer, so b and rec are finished at this point.
    CBuffer_FOrbit& bd = Buffer({damagedId});
    CRecFOrbit* bad = Active(bd);
    ASSERT_NE(bad, nullptr);
    CProviderFOrbit* orbit = bad->GetOrbitProvider();
    std::vector<NTrendPoint> none;
    EXPECT_FALSE(orbit->GetPolarPoints(none, nullptr));
    EXPECT_TRUE(none.empty());
    // Preset to 5 and 6 to show that a failing range call still overwrites its argument with -1 to
    // 1.
    CScale bx{5, 6}, third;
    EXPECT_FALSE(orbit->GetOrbitXRange(bx));
    EXPECT_EQ(bx.GetFrom(), -1);
    EXPECT_EQ(bx.GetMax(), 1);
    EXPECT_FALSE(orbit->GetThirdRange(third));
    EXPECT_EQ(third.GetFrom(), -DBL_MAX);
    EXPECT_FALSE(bad->GetAmplitudeA()->GetXRange(bx));
    EXPECT_FALSE(bad->GetAmplitudeA()->GetLine(line, count));
    // The damaged record must not fill the shared selection with the two orders that could be
    // read.
    EXPECT_TRUE(bd.GetActiveVector()->GetOrderSelection().empty());
}

TEST_F(FOrbitBufferTest, ViewSettingsFallBackAndStore) {
    CDataCellFO* cell = AddFO(k220::UnitMmPerS);
    Store(cell, 0, 25.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
    CBuffer_FOrbit& b = Buffer({cell->GetId()});
    // The same settings object the buffer reads, so writing here bypasses the checks in the
    // setters and can plant values they would refuse.
    GraphView& view = *m_Params.ViewParams;
    view.ViewType = 9;
    EXPECT_EQ(b.GetViewType(), 1);
    b.SetViewType(3);
    // Out of range, so the setter ignores it and 3 stays; detection type 12 is refused in the same
    // way.
    b.SetViewType(4);
    EXPECT_EQ(b.GetViewType(), 3);
    b.SetDetectionType(12);
    EXPECT_EQ(view.ViewDetectTp, 1);
    // Zero means not set. The detection type then comes from the record's value unit, and below
    // the sort key and order come from the user's global settings.
    view.ViewDetectTp = 0;
    view.ViewUnit = k220::PhysicalUnit{};
    EXPECT_EQ(b.GetDetectionType(), GetDefaultDetectTypeForUnit(b.GetRecordValueUnit()));
    view.WaterfallAxeZ = 0;
    view.OrderType = 0;
    g_UserGlobalSettings.SortMeasBy = 3;
    g_UserGlobalSettings.OrderType = 1;
    EXPECT_EQ(b.GetSortKey(), 3);
    EXPECT_EQ(b.GetRecordOrder(), 1);

    // A detection change recomputes the lines: peak-to-peak of an RMS amplitude.
    view.ViewUnit = k220::UnitMmPerS;
    view.ViewDetectTp = 1;
    CRecFOrbit* rec = Active(b);
    ASSERT_NE(rec, nullptr);
    EXPECT_FLOAT_EQ(Line(rec->GetAmplitudeA())[1], 1.f);
    // The record pointer stays valid across the change; only its lines are recomputed, from 1 to 2
    // * sqrt(2), about 2.828.
    b.SetDetectionType(3);
    EXPECT_FLOAT_EQ(Line(rec->GetAmplitudeA())[1], float(2 * std::sqrt(2.0)));
}

} // namespace

namespace {

// Both cells have a record, but the display follows the active cell, at first the first one given,
// even though the second cell's record is newer.
TEST_F(FOrbitBufferTest, TwoCellsShowTheActiveRecordAndALineActivatesItsCell) {
    ASSERT_TRUE(m_Point->SetDirRot(2));
    // Buffer reopens the file, so a rotation direction set only in memory would be gone by the
    // time the orbit reads it.
    ASSERT_TRUE(m_Db->StoreBranch(m_Point));
    CDataCellFO* first = AddFO(k220::UnitMicrometre, QStringLiteral("FO1"));
    CDataCellFO* second = AddFO(k220::UnitMicrometre, QStringLiteral("FO2"));
    CDataCellFO* empty = AddFO(k220::UnitMicrometre, QStringLiteral("FO3"));
    const int32_t a = first->GetId(), b = second->GetId(), e = empty->GetId();
    Store(first, 0, 10.0, {{1.f, 1.f, 0.f, 0.f, 1.f}});
    Store(second, 5, 10.0, {{2.f, 2.f, 0.f, 0.f, 1.f}});
    CBuffer_FOrbit& buffer = Buffer({a, b});
    EXPECT_EQ(buffer.GetVectorCount(), 2u);
    CRecFOrbit* shown = Active(buffer);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDataCell()->GetId(), a);
    EXPECT_EQ(shown->GetOrbitProvider()->GetRotationDirection(), 2);

    CRecFOrbit* other = nullptr;
    // Taken straight from the second vector, because the providers return only the active cell's
    // record.
    ASSERT_TRUE(buffer.GetVectors()[1]->GetRecord(0, other));
    EXPECT_FALSE(other->GetAmplitudeA()->IsActiveRecord());
    // Activating a line writes its cell into the shared view parameters. From then on the provider
    // lists and the display list hold this record alone.
    ASSERT_TRUE(other->GetAmplitudeA()->MakeActiveRecord());
    EXPECT_EQ(m_Params.ActiveCell, b);
    EXPECT_TRUE(other->GetAmplitudeA()->IsActiveRecord());
    std::vector<CProviderFOOrdPhase*> phases;
    ASSERT_TRUE(buffer.GetPhaseBProviders(phases));
    ASSERT_EQ(phases.size(), 1u);
    EXPECT_EQ(phases[0], other->GetPhaseB());
    EXPECT_EQ(buffer.GetDisplayList(), (std::vector<CRecFOrbit*>{other}));

    // A cell without records shows nothing.
    CBuffer_FOrbit& none = Buffer({e});
    std::vector<CProviderFOrbit*> orbits;
    EXPECT_FALSE(none.GetOrbitProviders(orbits));
    EXPECT_TRUE(orbits.empty());
}

} // namespace
