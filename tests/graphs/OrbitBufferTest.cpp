// The orbit buffer, its record vectors and the orbit record on a real SQLite file.
#include "tests/graphs/OrbitRecordSupport.h"

#include "core/DateTimeText.h"
#include "model/tree/TreePaths.h"
#include "support/TestSupport.h"

#include <cmath>

using orbittest::OrbitRecordTest;
using orbittest::OrbitShape;

namespace {
// Reports a missing record but still returns null, so callers assert on the result before using
// it.
CRecOrbit* Active(CBuffer_Orbit& buffer) {
    CRecOrbit* r = buffer.GetActiveRecord();
    EXPECT_NE(r, nullptr);
    return r;
}
// Fetches a line's values, computing them if needed. On failure the vector may be empty, so
// indexing it presumes that the record loaded.
std::vector<float> Values(COrbitTimeLine* line) {
    std::vector<float> v;
    EXPECT_TRUE(line->GetValues(v));
    return v;
}
} // namespace

// A spectrum cell stands first in the list and the orbit cell second. The buffer makes a vector
// for the orbit cell alone, yet the vector keeps the list position 1, and the active cell moves
// from the spectrum to the orbit.
TEST_F(OrbitRecordTest, OneVectorPerOrbitCellAtItsListPlace) {
    CDataCellSpecType* spec = AddSpectrumCell();
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t specId = spec->GetId(), orbitId = orbit->GetId();
    StoreOrbit(orbit, At(0), Ramp(4));
    Reopen();
    auto buffer = MakeOrbitBuffer({specId, orbitId}, specId);
    ASSERT_EQ(buffer->GetVectorCount(), 1u);
    CRecOrbitVector* v = buffer->GetActiveVector();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetCellPosition(), 1);
    EXPECT_EQ(m_Params.ActiveCell, orbitId);
    std::vector<CProviderCellOrbit*> orbits;
    std::vector<COrbitTimeLine*> a, b;
    EXPECT_TRUE(buffer->GetShownOrbitProviders(orbits));
    EXPECT_TRUE(buffer->GetShownLineA(a));
    EXPECT_TRUE(buffer->GetShownLineB(b));
    // One orbit provider, one line A and one line B make three; the first elements are read below.
    ASSERT_EQ(orbits.size() + a.size() + b.size(), 3u);
    EXPECT_EQ(a[0]->GetChannel(), 4);
    EXPECT_EQ(b[0]->GetChannel(), 5);

    // Without an orbit cell there is nothing to show.
    auto none = MakeOrbitBuffer({specId});
    EXPECT_EQ(none->GetActiveVector(), nullptr);
    EXPECT_FALSE(none->GetShownOrbitProviders(orbits));
    EXPECT_TRUE(none->GetTitleText().isEmpty());
}

// Walks one vector through its orders and selections. The steps build on each other: direction and
// kind set earlier still hold when the records are filtered.
TEST_F(OrbitRecordTest, RecordOrderAndSelection) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t cellId = orbit->GetId();
    // Times 10 s, 5 s, 20 s with speeds falling in time, so that a speed order differs.
    const int32_t r10 = StoreOrbit(orbit, At(10), Ramp(3), OrbitShape{1.0, 0, 0, 20.0});
    const int32_t r5 = StoreOrbit(orbit, At(5), Ramp(3), OrbitShape{1.0, 0, 0, 30.0});
    const int32_t r20 = StoreOrbit(orbit, At(20), Ramp(3), OrbitShape{1.0, 0, 0, 10.0});
    Reopen();
    // The global settings ask for speed order (3) and direction 2. The view's own zeros leave the
    // direction to the global value, but the order is by time all the same.
    g_UserGlobalSettings.SortMeasBy = 3;
    g_UserGlobalSettings.OrderType = 2;
    m_Params.ViewParams->WaterfallAxeZ = 0;
    m_Params.ViewParams->OrderType = 0;
    auto buffer = MakeOrbitBuffer({cellId});
    CRecOrbitVector& v = *buffer->GetActiveVector();
    int64_t count = 0;
    ASSERT_TRUE(v.GetEntryCount(count));
    // By time despite the speed setting; newest first.
    EXPECT_EQ(OrbitIds(v), (std::vector<int32_t>{r20, r10, r5}));
    buffer->SetRecordOrderDirection(1);
    EXPECT_EQ(OrbitIds(v), (std::vector<int32_t>{r5, r10, r20}));
    // Rising speed is 10, 20, 30, which gives r20, r10, r5. The list equals the newest-first one
    // only because the speeds fall with time.
    buffer->SetRecordOrderKind(3);
    EXPECT_EQ(OrbitIds(v), (std::vector<int32_t>{r20, r10, r5}));
    // An unknown kind is stored as 0, which reads back as kind 1, the order by time.
    buffer->SetRecordOrderKind(9);
    EXPECT_EQ(m_Params.ViewParams->WaterfallAxeZ, 0);
    EXPECT_EQ(buffer->GetRecordOrderKind(), 1);

    // Exact milliseconds only.
    ASSERT_TRUE(v.FilterRecordsByTimes({At(5), At(10) + 1, At(20)}));
    EXPECT_EQ(OrbitIds(v), (std::vector<int32_t>{r5, r20}));
    EXPECT_EQ(v.GetCurrentIndex(), 0);
    ASSERT_TRUE(v.LoadAllRecords());
    EXPECT_EQ(v.GetCurrentIndex(), 2);
    // An index past the end is accepted and limited to the last entry, here 2 of three.
    EXPECT_TRUE(v.SetCurrentIndex(100));
    EXPECT_EQ(v.GetCurrentIndex(), 2);
}

// Each case sets a value, then checks both the stored field and what the getter makes of it. They
// differ for values out of range: the field becomes 0, and the getter answers with the fallback.
TEST_F(OrbitRecordTest, ViewSettingsStoreZeroOutsideTheirRange) {
    CDataCellOrbit* orbit = AddOrbit();
    auto buffer = MakeOrbitBuffer({orbit->GetId()});
    // This is the fallback of the view type, so the rejected 7 reads back as 4. It differs from 5,
    // the accepted value in the table.
    g_UserGlobalSettings.OrbitViewType = 4;
    // Member pointers let one loop serve three settings: setter, getter and the GraphView field
    // behind them.
    struct Case {
        const char* name;
        void (CBuffer_Orbit::*set)(int);
        int (CBuffer_Orbit::*get)();
        int32_t GraphView::*item;
        int value, stored, read;
    };
    const Case cases[] = {
        {"view type 7", &CBuffer_Orbit::SetViewType, &CBuffer_Orbit::GetViewType, &GraphView::ViewType, 7, 0,
         4},
        {"view type 5", &CBuffer_Orbit::SetViewType, &CBuffer_Orbit::GetViewType, &GraphView::ViewType, 5, 5,
         5},
        {"offset 3", &CBuffer_Orbit::SetViewOffset, &CBuffer_Orbit::GetViewOffset, &GraphView::ViewOffset, 3,
         0, 2},
        {"offset 1", &CBuffer_Orbit::SetViewOffset, &CBuffer_Orbit::GetViewOffset, &GraphView::ViewOffset, 1,
         1, 1},
        {"shape 0", &CBuffer_Orbit::SetBearingShapeMode, &CBuffer_Orbit::GetBearingShapeMode,
         &GraphView::ViewBS, 0, 0, 2}, // the setting's default 1 shows it
        {"shape 2", &CBuffer_Orbit::SetBearingShapeMode, &CBuffer_Orbit::GetBearingShapeMode,
         &GraphView::ViewBS, 2, 2, 2},
    };
    // One buffer serves all cases; each case overwrites its field before reading it.
    for (const Case& c : cases) {
        ((*buffer).*c.set)(c.value);
        EXPECT_EQ(m_Params.ViewParams->*c.item, c.stored) << c.name;
        EXPECT_EQ(((*buffer).*c.get)(), c.read) << c.name;
    }
}

TEST_F(OrbitRecordTest, TitleIsPathFiveBlanksAndTime) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    StoreOrbit(orbit, At(7), Ramp(2));
    Reopen();
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbit* r = Active(*buffer);
    ASSERT_NE(r, nullptr);
    // The path is taken from the cell of the reopened database, since the pointer from AddOrbit is
    // stale by now.
    const QString path = GetTreeItemPath(m_Db->FindCell(id), true);
    EXPECT_EQ(buffer->GetTitleText(), path + QStringLiteral("     ") + FormatFileTimeMs(MsToFileTime(At(7))));
}

// The probe values a = 3 and b = 5 become plane coordinates solving x sin(angle) + y cos(angle) =
// -value for both probes. With the default angles 0 and 90 this gives y = -3 and x = -5. For 45
// and 135 the sum of the equations gives 2hx = -8, so x = -8h, and their difference gives y = 2h.
TEST_F(OrbitRecordTest, ProbeAnglesTurnTheSeriesIntoTheMachinePlane) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    StoreOrbit(orbit, At(0), {{3.f, 5.f, 0}});
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        double a, b; // DBL_MAX: no sensors
        double x, y;
    };
    // The case without sensors has to come first: the angles set by later cases are stored on the
    // point and stay there. Equal angles can't separate x from y, so 30/30 gives the default
    // result.
    const Case cases[] = {
        {"default", DBL_MAX, DBL_MAX, -5, -3},
        {"45/135", 45, 135, -h * 8, h * 2},
        {"equal fall back", 30, 30, -5, -3},
        // Fold to the same angle: s = 0, divided by 1 instead.
        {"10/370", 10, 370, 5 * std::cos(10 * M_PI / 180) - 3 * std::cos(10 * M_PI / 180),
         3 * std::sin(10 * M_PI / 180) - 5 * std::sin(10 * M_PI / 180)},
    };
    for (const Case& c : cases) {
        if (c.a != DBL_MAX)
            SetAngles(c.a, c.b);
        // Angles are set before the reopening, so the record works with those read from the file.
        Reopen();
        auto buffer = MakeOrbitBuffer({id});
        CRecOrbit* r = Active(*buffer);
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(Values(r->GetLineX())[0], c.x, 1e-5) << c.name;
        EXPECT_NEAR(Values(r->GetLineY())[0], c.y, 1e-5) << c.name;
        // Turning affects only X and Y; line A keeps the probe's own value.
        EXPECT_EQ(Values(r->GetLineA())[0], 3.f) << c.name;
        std::vector<NTrendPoint> points;
        ASSERT_TRUE(r->GetOrbitProvider()->GetPoints(points));
        ASSERT_EQ(points.size(), 1u);
        // A point carries the horizontal coordinate in z and the vertical one in y.
        EXPECT_NEAR(points[0].z, c.x, 1e-5) << c.name;
        EXPECT_NEAR(points[0].y, c.y, 1e-5) << c.name;
        // A severity of -1 and a speed of DBL_MAX stand for values that are not set.
        EXPECT_EQ(points[0].severity, -1) << c.name;
        EXPECT_EQ(points[0].speed, DBL_MAX) << c.name;
    }
}

// Converts (3, 5) to (-5, -3) and back again. The way back must give the starting pair, so the two
// conversions have to change together.
TEST_F(OrbitRecordTest, ConversionsBetweenProbeAndMachineFrames) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    StoreOrbit(orbit, At(0), Ramp(2));
    Reopen();
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbit* r = Active(*buffer);
    ASSERT_NE(r, nullptr);
    double x = 0, y = 0, a = 0, b = 0;
    r->ConvertAbToXy(3, 5, x, y);
    EXPECT_NEAR(x, -5, 1e-12);
    EXPECT_NEAR(y, -3, 1e-12);
    r->ConvertXyToAb(x, y, a, b);
    EXPECT_NEAR(a, 3, 1e-12);
    EXPECT_NEAR(b, 5, 1e-12);
    // The defaults are cached, and then count as a cached pair.
    EXPECT_TRUE(r->GetCachedSensorAngles(a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 90);
}

// Uses 1000 samples at 0.5 ms with constant parts of 100 for A and -20 for B. It follows the view
// offset from on to off, and checks when the computed series counts as outdated.
TEST_F(OrbitRecordTest, TimeRangeOffsetAndMarks) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    // Only bit 0x01 makes a mark: sample 3 carries it along with 0x02, while sample 4 has 0x02
    // alone and must not appear.
    auto flags = [](int i) -> uint8_t { return i == 3 ? 0x03 : i == 4 ? 0x02 : 0; };
    StoreOrbit(orbit, At(0), Ramp(1000, flags), OrbitShape{0.5, 100.f, -20.f});
    Reopen();
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbit* r = Active(*buffer);
    ASSERT_NE(r, nullptr);
    for (COrbitTimeLine* line : {r->GetLineA(), r->GetLineB(), r->GetLineX(), r->GetLineY()}) {
        CScale x;
        ASSERT_TRUE(line->GetXRange(x));
        EXPECT_EQ(x.from, 0);
        // The last sample has index 999, so the range ends at 999 * 0.5 = 499.5, not at 500.
        EXPECT_EQ(x.to, 499.5);
    }
    CScale time;
    ASSERT_TRUE(r->GetOrbitProvider()->GetTimeRange(time));
    EXPECT_EQ(time.from, 0);
    EXPECT_EQ(time.to, 499.5);
    double lo = -1, hi = -1;
    EXPECT_EQ(r->GetMarks(), std::vector<int32_t>{3});

    // The view offset is on by default: the line holds DC + a.
    std::vector<float> a = Values(r->GetLineA());
    double offset = 0;
    ASSERT_TRUE(r->GetLineA()->GetOffset(offset));
    EXPECT_EQ(offset, 100);
    // Sample 7 of the ramp is 7, and the constant part of 100 is added to it. In the same way the
    // bounds run from 100 + 0 to 100 + 999.
    EXPECT_EQ(a[7], 107.f);
    ASSERT_TRUE(r->GetLineA()->GetYBounds(lo, hi));
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 1099);
    double cx = 0, cy = 0;
    ASSERT_TRUE(r->GetOrbitProvider()->GetCentre(cx, cy));
    EXPECT_EQ(cx, 20); // X = -B, Y = -A with the default angles
    EXPECT_EQ(cy, -100);

    // 0 over 2 still reads as on; 1 recomputes.
    buffer->SetViewOffset(0);
    EXPECT_TRUE(r->IsDataCurrent());
    buffer->SetViewOffset(1);
    EXPECT_FALSE(r->IsDataCurrent());
    // Reading the values recomputes the series, after which it is current again and holds the bare
    // ramp without the 100.
    a = Values(r->GetLineA());
    EXPECT_TRUE(r->IsDataCurrent());
    EXPECT_EQ(a[7], 7.f);
    ASSERT_TRUE(r->GetLineA()->GetOffset(offset));
    EXPECT_EQ(offset, 0);

    // A block freed by the memory limiter is computed again.
    EXPECT_TRUE(r->GetLineB()->Release());
    // Line B holds twice the index, so sample 7 is 14 with the offset switched off.
    EXPECT_EQ(Values(r->GetLineB())[7], 14.f);
}

// Stores the same samples raw and packed. Packing may change values slightly, so the packed record
// is compared with a direct pack and unpack of the samples rather than with the originals.
TEST_F(OrbitRecordTest, PackedRecordReadsAsTheRawOne) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    std::vector<OrbitSample> s;
    for (int i = 0; i < 64; ++i)
        s.push_back({float(std::cos(i * 0.3)), float(2 * std::sin(i * 0.3)), uint8_t(i % 16 == 0 ? 1 : 0)});
    StoreOrbit(orbit, At(0), s, {}, false);
    StoreOrbit(orbit, At(1), s, {}, true);
    Reopen();
    // The value 1 switches the offset off, so the lines hold the bare samples.
    m_Params.ViewParams->ViewOffset = 1;
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbitVector& v = *buffer->GetActiveVector();
    ASSERT_TRUE(v.LoadAllRecords());
    CRecOrbit* plain = nullptr;
    CRecOrbit* packed = nullptr;
    // The raw record was stored at 0 s and the packed one at 1 s. With the newest first, the raw
    // one has index 1.
    ASSERT_TRUE(v.GetRecord(1, plain)); // oldest last
    ASSERT_TRUE(v.GetRecord(0, packed));
    // The packed form keeps what the data layer's packing keeps.
    int32_t packFlags = 0;
    std::vector<uint8_t> bytes;
    std::vector<OrbitSample> kept;
    ASSERT_EQ(PackOrbitSamples(s.data(), s.size(), packFlags, bytes), Zds0Result::Ok);
    ASSERT_EQ(UnpackOrbitSamples(bytes.data(), bytes.size(), packFlags, kept), Zds0Result::Ok);
    const std::vector<float> a0 = Values(plain->GetLineA()), a1 = Values(packed->GetLineA());
    const std::vector<float> b1 = Values(packed->GetLineB());
    ASSERT_EQ(a1.size(), 64u);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(a0[i], float(s[i].x));
        EXPECT_EQ(a1[i], float(kept[i].x));
        EXPECT_EQ(b1[i], float(kept[i].y));
    }
    // Every sixteenth of the 64 samples is marked, and the marks must come through packing
    // unchanged.
    EXPECT_EQ(packed->GetMarks(), (std::vector<int32_t>{0, 16, 32, 48}));
    EXPECT_EQ(plain->GetMarks(), packed->GetMarks());
}

// Shortens the stored length of a record and checks that loading fails without upsetting the
// callers: values and bounds report false, while ranges and single values still answer with
// defaults.
TEST_F(OrbitRecordTest, ShortRecordFailsToLoad) {
    CDataCellOrbit* orbit = AddOrbit();
    const int32_t id = orbit->GetId();
    const int32_t rec = StoreOrbit(orbit, At(0), Ramp(10));
    Reopen();
    // The database is closed first, because the tool changes the file from outside.
    m_Db->StopCloudWorker();
    m_Db->CloseDatabase();
    m_Db.reset();
    graphtest::SqliteTool(m_Path,
                          QStringLiteral("UPDATE Tbl_Cell_Dyns SET DataLength = 11 WHERE ID = %1;").arg(rec));
    // Reading the length back proves that the update hit the row; otherwise the failures below
    // could have another cause.
    ASSERT_EQ(graphtest::SqliteTool(
                  m_Path, QStringLiteral("SELECT DataLength FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(rec)),
              QStringLiteral("11"));
    Open();
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbit* r = Active(*buffer);
    // The record is still listed with its shortened length; it is reading its samples that fails.
    ASSERT_NE(r, nullptr);
    std::vector<float> a;
    EXPECT_FALSE(r->GetLineA()->GetValues(a));
    EXPECT_FALSE(r->ComputeSeries());
    double lo = 0, hi = 0;
    EXPECT_FALSE(r->GetOrbitProvider()->GetXBounds(lo, hi));
    // No current data: the ranges stay at (-1, 1), the values at 0.
    CScale x;
    EXPECT_TRUE(r->GetOrbitProvider()->GetXRange(x));
    EXPECT_EQ(x.from, -1);
    EXPECT_EQ(x.to, 1);
    EXPECT_EQ(r->GetLineA()->GetValueAt(1.0), 0.0);
}
