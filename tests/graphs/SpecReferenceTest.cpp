// The reference spectrum of a spectrum cell: storing a record as the reference (read back
// after reopening), its tolerance curves and maximum in the display unit, detection and x unit,
// and the vector's cache of it.
#include "graphs/data/SpecAmplitude.h"
#include "model/cells/RefSpec.h"
#include "tests/graphs/SpecRecordTestSupport.h"

namespace {

using spectest::SpecLines;
using spectest::SpecRecordTest;
using spectest::SpecShape;

// Stores spectra in a real cell, makes one of them the reference and checks what comes back
// through the amplitude line and the vector. Line() stores a record, Reload() builds a new buffer
// over the cell and returns its newest amplitude line, and Limits() asks that line for its curves.
// The view settings are shared state that the tests change directly, calling Reload() afterwards
// so that a new buffer works with them. A returned line goes with the buffer it came from, so
// continue with the new pointer after Line() or Reload().
class SpecReferenceTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        // A failed ASSERT in the base SetUp() leaves just that function, so without this check the
        // code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // With these three settings the stored amplitudes come out unscaled and the x axis in Hz;
        // the first case of the display unit test relies on it.
        View().AxeXUnit = 1;
        View().ViewDetectTp = 1;
        View().SpecAxeTypeY = 1;
        m_Cell = AddSpec(QStringLiteral("Spec"));
        // Kept because the cell is looked up by id after Reopen(), where the old pointer can no
        // longer be used.
        m_CellId = m_Cell->GetId();
    }
    void TearDown() override {
        // The buffer was built over m_Cell, so it is released before the base class takes the
        // fixture down.
        m_Buffer.reset();
        SpecRecordTest::TearDown();
    }
    // Stores a record of the amplitudes and returns the amplitude line of the newest record.
    CProviderSpecAmplitude* Line(const std::vector<float>& amplitudes, double seconds = 0,
                                 const SpecShape& shape = {}) {
        // The ramp supplies the other value arrays at the same length; just the amplitudes are
        // replaced.
        SpecLines lines = spectest::RampLines(int(amplitudes.size()));
        lines.a = amplitudes;
        StoreSpectrum(m_Cell, 0, At(seconds), lines, shape);
        return Reload();
    }
    // A new buffer over the cell; the amplitude line of its latest record.
    CProviderSpecAmplitude* Reload() {
        m_Buffer = MakeSpecBuffer({m_Cell});
        CSpecRecVector* v = m_Buffer->GetVectors().front();
        CRecSpec* r = nullptr;
        CProviderSpecAmplitude* a = nullptr;
        // The records are loaded before record 0 is asked for, and a failing step skips the later
        // ones and gives nullptr.
        if (!v->LoadAllRecords() || !v->GetRecord(0, r) || !r->GetAmplitudeProvider(a))
            return nullptr;
        return a;
    }
    // The result flag is kept apart from the arrays because success with empty arrays is a valid
    // answer, as for an undefined reference.
    struct Curves {
        bool ok = false;
        std::vector<float> lower, upper;
        double step = 0, first = 0;
    };
    static Curves Limits(CProviderSpecAmplitude* line) {
        Curves c;
        c.ok = line->GetReferenceLimits(c.lower, c.upper, c.step, c.first);
        return c;
    }

    CDataCellSpec* m_Cell = nullptr;
    int32_t m_CellId = 0;
    std::unique_ptr<CBuffer_Spec> m_Buffer;
};

TEST_F(SpecReferenceTest, StoredReferenceIsTheRecordWithItsTolerances) {
    SpecShape shape;
    shape.stepHz = 0.5;
    shape.zoomHz = 10.f;
    shape.speedHz = 24.0;
    CProviderSpecAmplitude* line = Line({1.f, 2.f, 3.f}, 0, shape);
    ASSERT_NE(line, nullptr);
    double tol = -1, plus = -1;
    // Asked before the store as well, so that a remembered miss would make the second request
    // fail.
    EXPECT_FALSE(line->GetReferenceTolerances(tol, plus));
    ASSERT_TRUE(line->StoreAsReference(0.25, 200.0));
    ASSERT_TRUE(line->GetReferenceTolerances(tol, plus));
    EXPECT_EQ(tol, 0.25);
    EXPECT_EQ(plus, 200.0);

    m_Buffer.reset();
    Reopen();
    std::unique_ptr<RefSpec> ref;
    ASSERT_TRUE(m_Db->FindCell(m_CellId)->LoadRefSpec(ref));
    EXPECT_EQ(ref->Defined, 1);
    EXPECT_EQ(ref->StepHz, 0.5);
    EXPECT_EQ(ref->FirstLineHz, 10.0);
    EXPECT_EQ(ref->SpeedHz, 24.0);
    // The reference carries the time of its record, not the moment it was stored.
    EXPECT_EQ(ref->Time, MsToFileTime(At(0)));
    EXPECT_EQ(ref->Tol_Hor_Hz, 0.25);
    EXPECT_EQ(ref->TolVer_Plus, 200.0);
    // StoreAsReference() is given no minus tolerance; the next test shows the lower curve of zeros
    // that goes with it.
    EXPECT_EQ(ref->TolVer_Minus, 0.0);
    ASSERT_EQ(ref->lines.GetCount(), 3);
    EXPECT_EQ(ref->lines[2]->fVal, 3.f);
}

TEST_F(SpecReferenceTest, DefaultTolerancesGiveZeroAndOneAndAHalfTimes) {
    CProviderSpecAmplitude* line = Line({1.f, 4.f, 2.f});
    ASSERT_NE(line, nullptr);
    // Nothing stored yet: no reference, no curves.
    EXPECT_FALSE(Limits(line).ok);
    ASSERT_TRUE(line->StoreAsReference(0.0, 150.0));
    // The store dropped the cache: the next request loads the new reference.
    const Curves c = Limits(line);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.lower, (std::vector<float>{0.f, 0.f, 0.f}));
    // The vertical tolerance works as a percentage of the value: 4 × 150 / 100 = 6.
    EXPECT_EQ(c.upper, (std::vector<float>{1.5f, 6.f, 3.f}));
    EXPECT_EQ(c.step, 1.25);
    EXPECT_EQ(c.first, 0.0);

    // A later record stored as the reference replaces it at the next request.
    CProviderSpecAmplitude* later = Line({2.f, 2.f, 2.f}, 60);
    ASSERT_NE(later, nullptr);
    // Storing a newer record does not move the reference: the curves still come from 1, 4, 2 and
    // not from 2, 2, 2.
    EXPECT_EQ(Limits(later).upper, (std::vector<float>{1.5f, 6.f, 3.f})); // cached
    ASSERT_TRUE(later->StoreAsReference(0.0, 150.0));
    EXPECT_EQ(Limits(later).upper, (std::vector<float>{3.f, 3.f, 3.f}));
    // Output arrays that already hold values are refused.
    std::vector<float> lower{1.f}, upper;
    double step = 0, first = 0;
    // One filled array is enough for the refusal, although upper is still empty.
    EXPECT_FALSE(later->GetReferenceLimits(lower, upper, step, first));
}

TEST_F(SpecReferenceTest, HorizontalToleranceWidensOverTheLineWindow) {
    CProviderSpecAmplitude* line = Line({1.f, 1.f, 1.f, 9.f, 1.f, 1.f, 1.f, 1.f});
    ASSERT_NE(line, nullptr);
    struct Case {
        double toleranceSteps;
        std::vector<float> upper;
    };
    const Case cases[] = {
        {0.5, {1.5f, 1.5f, 1.5f, 13.5f, 1.5f, 1.5f, 1.5f, 1.5f}}, // below one step: unwidened
        // 2.5 steps: w = 2, line i's window is i - 2 .. i + 1.
        {2.5, {1.5f, 1.5f, 13.5f, 13.5f, 13.5f, 13.5f, 1.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toleranceSteps);
        // The tolerance is stored in Hz, so 2.5 steps of 1.25 Hz become 3.125 Hz.
        ASSERT_TRUE(line->StoreAsReference(c.toleranceSteps * 1.25, 150.0));
        const Curves got = Limits(line);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.upper, c.upper);
    }
}

TEST_F(SpecReferenceTest, CurvesAndMaximumInTheDisplayUnitDetectionAndAxis) {
    SpecShape shape;
    // A start other than 0 is needed to see that the first line's position is converted too.
    shape.zoomHz = 2.f;
    CProviderSpecAmplitude* line = Line({1.f, 4.f, 2.f}, 0, shape);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->StoreAsReference(0.0, 150.0));
    struct Case {
        int detection, xCode;
        k220::PhysicalUnit unit;
        double factor, step, first;
    };
    // Detection 2 multiplies by √2 and 3 by 2√2, and the inch unit divides by 25.4. X codes 2 and
    // 4 multiply the axis by 60 (1.25 becomes 75, 2 becomes 120), code 6 by 1000.
    const Case cases[] = {
        {1, 1, k220::UnitMmPerS, 1.0, 1.25, 2.0},
        {2, 2, k220::UnitMmPerS, 1.4142135623730951, 75.0, 120.0},
        {3, 4, k220::UnitMmPerS, 2.8284271247461903, 75.0, 120.0},
        {3, 1, k220::UnitIps, 2.8284271247461903 / 25.4, 1.25, 2.0},
        {5, 6, k220::UnitMmPerS, 1.0, 1250.0, 2000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.detection << "/" << c.xCode);
        View().ViewDetectTp = c.detection;
        View().AxeXUnit = c.xCode;
        View().ViewUnit = c.unit;
        line = Reload();
        ASSERT_NE(line, nullptr);
        const Curves got = Limits(line);
        ASSERT_TRUE(got.ok);
        EXPECT_DOUBLE_EQ(got.step, c.step);
        EXPECT_DOUBLE_EQ(got.first, c.first);
        ASSERT_EQ(got.upper.size(), 3u);
        EXPECT_NEAR(got.upper[1], 6.0 * c.factor, 1e-5);
        float maximum = 0;
        ASSERT_TRUE(line->GetReferenceMaximum(maximum));
        // The maximum belongs to the upper curve, so the tolerance is included: 4 × 1.5 = 6 before
        // the factor.
        EXPECT_NEAR(maximum, 4.0 * 1.5 * c.factor, 1e-5);
    }
}

TEST_F(SpecReferenceTest, NoCurvesInDecibelsOrForAnotherQuantity) {
    CProviderSpecAmplitude* line = Line({1.f, 4.f});
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->StoreAsReference(0.0, 150.0));
    View().SpecAxeTypeY = 3;
    line = Reload();
    Curves c = Limits(line);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.lower.empty());
    EXPECT_TRUE(c.upper.empty());
    float maximum = 0;
    EXPECT_FALSE(line->GetReferenceMaximum(maximum));

    // An acceleration view of a velocity cell integrates: no maximum of another quantity.
    View().SpecAxeTypeY = 1;
    View().ViewUnit = k220::UnitG;
    line = Reload();
    // Just the maximum is refused here; curves can be had in another quantity, as the displacement
    // test at the end shows.
    EXPECT_FALSE(line->GetReferenceMaximum(maximum));
}

TEST_F(SpecReferenceTest, UndefinedReferenceGivesNoCurvesWithoutFailing) {
    CProviderSpecAmplitude* line = Line({1.f, 4.f});
    ASSERT_NE(line, nullptr);
    RefSpec empty;
    ASSERT_TRUE(m_Cell->SaveRefXml(empty));
    line = Reload();
    const Curves c = Limits(line);
    // A saved but undefined reference counts as success with nothing to draw, unlike a cell with
    // no reference, where the request returns false.
    EXPECT_TRUE(c.ok);
    EXPECT_TRUE(c.upper.empty());
    float maximum = 0;
    EXPECT_FALSE(line->GetReferenceMaximum(maximum));
}

TEST_F(SpecReferenceTest, VectorCachesTheReferenceUntilDropped) {
    CProviderSpecAmplitude* line = Line({1.f, 4.f});
    ASSERT_NE(line, nullptr);
    CSpecRecVector* v = m_Buffer->GetVectors().front();
    // A pointer that is not null proves that a miss writes nullptr; it is compared but not
    // dereferenced.
    RefSpec* ref = reinterpret_cast<RefSpec*>(1);
    k220::PhysicalUnit unit;
    EXPECT_FALSE(v->GetCachedReference(ref, unit));
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitMmPerS));
    // Stored behind the vector's back: the looked-up miss stays until the cache is dropped.
    RefSpec stored;
    stored.Defined = 1;
    ASSERT_TRUE(m_Cell->SaveRefXml(stored));
    EXPECT_FALSE(v->GetCachedReference(ref, unit));
    v->DropCachedReference();
    ASSERT_TRUE(v->GetCachedReference(ref, unit));
    EXPECT_EQ(ref->Defined, 1);
    RefSpec* again = nullptr;
    ASSERT_TRUE(v->GetCachedReference(again, unit));
    // The same address shows that the second request returned the cached object instead of loading
    // another.
    EXPECT_EQ(again, ref);
}

} // namespace

namespace {

// Shown as displacement, each line is divided by its angular frequency in Hz, whatever unit the
// x axis shows.
TEST_F(SpecReferenceTest, IntegratedCurvesDoNotDependOnTheXUnit) {
    SpecShape shape;
    // The lines lie at 10, 15 and 20 Hz, which keeps the division by frequency away from 0.
    shape.zoomHz = 10.f;
    shape.stepHz = 5.0;
    CProviderSpecAmplitude* line = Line({2.f, 2.f, 2.f}, 0, shape);
    ASSERT_NE(line, nullptr);
    // At 100 percent the upper curve equals the reference, so the expected values show the
    // integration alone.
    ASSERT_TRUE(line->StoreAsReference(0.0, 100.0));
    View().ViewUnit = k220::UnitMicrometre;
    std::vector<float> inHz;
    for (int code : {1, 2, 4}) {
        SCOPED_TRACE(code);
        View().AxeXUnit = code;
        line = Reload();
        ASSERT_NE(line, nullptr);
        const Curves c = Limits(line);
        ASSERT_TRUE(c.ok);
        ASSERT_EQ(c.upper.size(), 3u);
        // 2 mm/s at 10 Hz is 2000 / (2π · 10) µm.
        EXPECT_NEAR(c.upper[0], 2000.0 / (6.283185307179586 * 10.0), 1e-3);
        EXPECT_NEAR(c.upper[2], 2000.0 / (6.283185307179586 * 20.0), 1e-3);
        if (inHz.empty())
            inHz = c.upper;
        // The first pass compares the curve with itself; the later ones would be off by a factor
        // of 60 if the shown axis were used for the division.
        EXPECT_EQ(c.upper, inHz);
    }
}

} // namespace
