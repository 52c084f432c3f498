// Order-analysis records on a real SQLite file: the stored points converted into the display
// unit and detection, the phases shifted and folded, the three blocks filled in one read.
#include "tests/graphs/OrdARecordSupport.h"

#include <cfloat>
#include <cmath>

namespace ordatest {
namespace {

// Stores order records with known amplitudes and phases and compares the converted amplitude,
// phase and polar blocks with hand-computed values. The file is reopened after storing, and a
// buffer over the cell id hands the record back; reading the points of one block makes the record
// load all three. View unit, detection and phase type come from the shared m_Params, so a test
// sets them before the load and releases a block to see a later change. The GetLoaded values
// describe the last load.
constexpr double kTwoPi = 6.283185307179586;

class OrdARecordTest : public OrdATest {
protected:
    // The first record of a cell holding one record of the points, after a reopen.
    CRecOrdA* OneRecord(const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& viewUnit,
                        const std::vector<OrderPoint>& points, double speed = 25.0, uint8_t reversed = 0,
                        int32_t type = CDataCellOrder::kDataType) {
        CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"), type, cellUnit);
        StoreOrder(cell, At(0), points, speed, reversed);
        const int32_t id = cell->GetId();
        Reopen();
        m_Params.ViewParams->ViewUnit = viewUnit;
        CBuffer_OrdA& buffer = MakeOrdABuffer({id});
        CRecOrdA* record = nullptr;
        EXPECT_TRUE(buffer.GetActiveVector() && buffer.GetActiveVector()->GetRecord(0, record));
        return record;
    }
};

// Stored amplitudes are RMS: detection 1 shows them unchanged, 2 multiplies by the square root of
// 2 and 3 by twice that root, while the phase is left alone.
TEST_F(OrdARecordTest, DetectionScalesTheStoredRmsAmplitude) {
    const struct {
        int detection;
        float amplitude;
    } cases[] = {{1, 1.f}, {2, 1.4142135f}, {3, 2.828427f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detection);
        m_Params.ViewParams->ViewDetectTp = c.detection;
        CRecOrdA* r = OneRecord(k220::UnitMmPerS, k220::UnitMmPerS, {{1.f, 1.f, 30.f}});
        ASSERT_NE(r, nullptr);
        const std::vector<OrdALinePoint> a = Amplitude(r)->Points();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_FLOAT_EQ(a[0].Value, c.amplitude);
        EXPECT_FLOAT_EQ(r->GetLoadedMax(), c.amplitude);
        EXPECT_EQ(r->GetLoadedDetection(), c.detection);
        EXPECT_FLOAT_EQ(Phase(r)->Points()[0].Value, 30.f);
    }
}

// With w = 2 * 25 * 2 pi, about 314.16, one integration divides by w and turns 30 degrees back by
// 90 to -60, given as 300. Two divide by w squared and give 210; a derivation multiplies by w and
// gives 120. The reversed flag turns the shift round, 30 + 90 = 120, with the same amplitude.
TEST_F(OrdARecordTest, IntegrationAndDerivationScaleByTheOrderFrequencyAndShiftThePhase) {
    const double w2 = 2 * 25.0 * kTwoPi; // order 2 at 25 Hz
    const struct {
        const char* name;
        k220::PhysicalUnit cell, view;
        uint8_t reversed;
        float order;
        double speed;
        double amplitude; // of a stored 1.0
        float phase;      // of a stored 30 degrees
    } cases[] = {
        {"acceleration as velocity", k220::UnitMPerS2, k220::UnitMPerS, 0, 2.f, 25.0, 1 / w2, 300.f},
        {"reversed flag", k220::UnitMPerS2, k220::UnitMPerS, 1, 2.f, 25.0, 1 / w2, 120.f},
        {"acceleration as displacement", k220::UnitMPerS2, k220::UnitMetre, 0, 2.f, 25.0, 1 / (w2 * w2),
         210.f},
        {"velocity as acceleration", k220::UnitMmPerS, k220::UnitMPerS2, 0, 2.f, 25.0, 0.001 * w2, 120.f},
        {"order 0", k220::UnitMPerS2, k220::UnitMPerS, 0, 0.f, 25.0, 0, 300.f},
        {"no speed", k220::UnitMPerS2, k220::UnitMPerS, 0, 2.f, DBL_MAX, 0, 300.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecOrdA* r = OneRecord(c.cell, c.view, {{c.order, 1.f, 30.f}}, c.speed, c.reversed);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->IsPhaseReversed(), c.reversed == 1);
        const std::vector<OrdALinePoint> a = Amplitude(r)->Points();
        ASSERT_EQ(a.size(), 1u);
        // Order 0 and a speed of DBL_MAX leave no frequency to divide by: the amplitude becomes 0
        // while the phase is still shifted.
        EXPECT_FLOAT_EQ(a[0].Value, float(c.amplitude));
        EXPECT_FLOAT_EQ(Phase(r)->Points()[0].Value, c.phase);
        const std::vector<OrdAPolarPoint> p = Polar(r)->Points();
        ASSERT_EQ(p.size(), 1u);
        const double rad = double(c.phase) * kTwoPi / 360;
        EXPECT_NEAR(p[0].X, double(float(c.amplitude)) * std::cos(rad), 1e-6 * (1 + c.amplitude));
        EXPECT_NEAR(p[0].Y, double(float(c.amplitude)) * std::sin(rad), 1e-6 * (1 + c.amplitude));
        EXPECT_EQ(p[0].Order, double(c.order));
        EXPECT_TRUE(k220::UnitsEqual(r->GetValueUnit(), c.view));
    }
}

// Type 2 moves 270 to 270 - 360 = -90; types 1 and 3 keep it.
TEST_F(OrdARecordTest, PhaseTypeTwoFoldsIntoPlusMinus180) {
    const struct {
        int type;
        float phase;
    } cases[] = {{1, 270.f}, {2, -90.f}, {3, 270.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        m_Params.ViewParams->PhaseType = c.type;
        CRecOrdA* r = OneRecord(k220::UnitMmPerS, k220::UnitMmPerS, {{1.f, 2.f, 270.f}});
        ASSERT_NE(r, nullptr);
        const std::vector<OrdALinePoint> ph = Phase(r)->Points();
        ASSERT_EQ(ph.size(), 1u);
        EXPECT_FLOAT_EQ(ph[0].Value, c.phase);
        EXPECT_EQ(ph[0].Lower, -1.f);
        EXPECT_EQ(ph[0].Upper, 0.f);
        EXPECT_EQ(r->GetLoadedPhaseType(), c.type);
        // The polar point keeps the unfolded angle.
        EXPECT_NEAR(Polar(r)->Points()[0].Y, -2.0, 1e-9);
    }
}

// The last field of a point decides whether its limits count: with 2 they are scaled like the
// amplitude, 1 to 1.414 and 9 to 12.73; with 0 both come out as -1. The largest value is thus
// 12.73, an upper limit, rather than 141.4 from the stored 100.
TEST_F(OrdARecordTest, MinMaxCellKeepsBothLimitsAndPointsWithoutThemGiveMinusOne) {
    m_Params.ViewParams->ViewDetectTp = 2;
    CRecOrdA* r = OneRecord(k220::UnitMmPerS, k220::UnitMmPerS,
                            {{1.f, 2.f, 0.f, 1.f, 9.f, 2}, {2.f, 3.f, 0.f, 50.f, 100.f, 0}}, 25.0, 0,
                            CDataCellMinMax_Order::kDataType);
    ASSERT_NE(r, nullptr);
    const std::vector<OrdALinePoint> a = Amplitude(r)->Points();
    ASSERT_EQ(a.size(), 2u);
    const float k = 1.4142135f;
    EXPECT_FLOAT_EQ(a[0].Lower, 1.f * k);
    EXPECT_FLOAT_EQ(a[0].Upper, 9.f * k);
    EXPECT_EQ(a[1].Lower, -1.f);
    EXPECT_EQ(a[1].Upper, -1.f);
    // The second point's stored upper value is not a limit and stays out of the largest.
    EXPECT_FLOAT_EQ(r->GetLoadedMax(), 9.f * k);
    EXPECT_TRUE(r->HasMinMax());
}

// Zero points are a successful load: the blocks count as loaded but are empty, unlike after a load
// that fails. The maximum is then -FLT_MAX.
TEST_F(OrdARecordTest, EmptyRecordGivesEmptyBlocks) {
    CRecOrdA* r = OneRecord(k220::UnitMmPerS, k220::UnitMmPerS, {});
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->LoadData());
    EXPECT_TRUE(Amplitude(r)->IsLoaded());
    EXPECT_TRUE(Phase(r)->IsLoaded());
    EXPECT_TRUE(Polar(r)->IsLoaded());
    EXPECT_TRUE(Amplitude(r)->Points().empty());
    EXPECT_EQ(r->GetLoadedMax(), -FLT_MAX);
    EXPECT_FALSE(r->HasMinMax());
}

// The header promises three items but the blob holds two. LoadData returns false with the blocks
// still unloaded, and reading the points afterwards gives nothing.
TEST_F(OrdARecordTest, BlobShorterThanTheHeaderFailsAndChangesNothing) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    DynRecordHeader h{};
    h.Time = MsToFileTime(At(0));
    h.ItemCount = 3;
    h.Speed = 25;
    const OrderLineSample two[2] = {{1.f, 0.f, 0.f, 0.f, 1.f, 0}, {2.f, 0.f, 0.f, 0.f, 2.f, 0}};
    int id = 0;
    // StoreOrder takes its count from the samples and so cannot produce this mismatch; the record
    // is written directly.
    ASSERT_TRUE(m_Db->SaveDynRecord(cell, id, h, reinterpret_cast<const uint8_t*>(two), sizeof two, 0));
    const int32_t cellId = cell->GetId();
    Reopen();
    CBuffer_OrdA& buffer = MakeOrdABuffer({cellId});
    CRecOrdA* r = buffer.GetActiveRecord();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetDataLength(), 3);
    EXPECT_FALSE(r->LoadData());
    EXPECT_FALSE(Amplitude(r)->IsLoaded());
    EXPECT_FALSE(Phase(r)->IsLoaded());
    EXPECT_TRUE(Amplitude(r)->Points().empty());
    EXPECT_EQ(r->GetLoadedMax(), -FLT_MAX);
}

// A load asked for by one block goes through the record, which fills the other two as well, so the
// three counts add up to 1.
TEST_F(OrdARecordTest, OneLoadFillsAllThreeBlocksAndAReleaseReloadsInTheNewUnit) {
    CRecOrdA* r = OneRecord(k220::UnitMmPerS, k220::UnitMmPerS, {{1.f, 4.f, 10.f}, {2.f, 6.f, 20.f}});
    ASSERT_NE(r, nullptr);
    // Made with the active cell's unit, before any load.
    EXPECT_TRUE(k220::UnitsEqual(r->GetValueUnit(), k220::UnitMmPerS));
    EXPECT_EQ(Phase(r)->Points().size(), 2u);
    EXPECT_TRUE(Amplitude(r)->IsLoaded());
    EXPECT_TRUE(Polar(r)->IsLoaded());
    EXPECT_EQ(Amplitude(r)->m_Loads + Phase(r)->m_Loads + Polar(r)->m_Loads, 1);

    m_Params.ViewParams->ViewUnit = k220::UnitMPerS;
    // Releasing one block is enough: reading it again converts the whole record with the unit now
    // set, so 6 mm/s becomes 0.006 m/s and the amplitude 4 becomes 0.004 without a load of its
    // own.
    ASSERT_TRUE(Polar(r)->Release());
    EXPECT_FLOAT_EQ(float(Polar(r)->Points()[1].X), 0.006f * float(std::cos(20 * kTwoPi / 360)));
    // The amplitude block came with the polar block's reload.
    EXPECT_EQ(Amplitude(r)->m_Loads, 0);
    EXPECT_FLOAT_EQ(Amplitude(r)->Points()[0].Value, 0.004f);
    EXPECT_TRUE(k220::UnitsEqual(r->GetValueUnit(), k220::UnitMPerS));
}

// A null factory makes GetOrCreateAmplitudeProvider return false with a null line. Once the buffer
// has working factories, the same record makes its provider and keeps it, so GetAmplitudeProvider
// returns the same pointer.
TEST_F(OrdARecordTest, MissingProviderIsMadeOnDemand) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
    StoreOrder(cell, At(0), {{1.f, 1.f}});
    const int32_t id = cell->GetId();
    Reopen();
    CBuffer_OrdA& buffer = MakeOrdABuffer({id});
    OrdAProviderFactories f = FakeFactories();
    f.NewAmplitude = nullptr;
    f.NewPhase = nullptr;
    // The null factories go in before the record is fetched, so that it starts without line
    // providers.
    buffer.SetProviderFactories(f);
    CRecOrdA* r = buffer.GetActiveRecord();
    ASSERT_NE(r, nullptr);
    IProviderOrdALine* line = nullptr;
    EXPECT_FALSE(r->GetOrCreateAmplitudeProvider(line));
    EXPECT_EQ(line, nullptr);
    buffer.SetProviderFactories(FakeFactories());
    ASSERT_TRUE(r->GetOrCreateAmplitudeProvider(line));
    EXPECT_EQ(line, r->GetAmplitudeProvider());
    ASSERT_TRUE(r->GetOrCreatePhaseProvider(line));
    EXPECT_EQ(line->GetValueAt(1.0), 0.0); // phase 0 at order 1
}

} // namespace
} // namespace ordatest
