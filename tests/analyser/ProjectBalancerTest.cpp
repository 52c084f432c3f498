#include "BalancingImages.h"

#include "analyser/project/ProjectBalancer.h"

#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <complex>

using namespace k220;
using namespace analysertest;

namespace {

using C = std::complex<double>;

// A run measured at 25 Hz (1500 RPM), amplitude and phase as given.
BalancingRun Measured(double amplitude, double phase) {
    BalancingRun run;
    run.values[0] = amplitude;
    run.values[1] = phase;
    run.values[2] = 1500.0;
    return run;
}

BalancingRun FromVector(const C& v) {
    return Measured(std::abs(v), std::atan2(v.imag(), v.real()) * 57.29577951308232);
}

BalancingData Config(uint32_t planeConfig) {
    BalancingData d;
    d.planeConfig = planeConfig;
    d.bal5 = 25.0;
    return d;
}

QByteArray ProjectImage(uint32_t version, const BalancingData& d, const std::vector<BalancingRun>& runs) {
    Bytes b;
    b.u32(version).raw(BalancingDataBlock(d));
    for (int i = 0; i < ProjectBalancer::PlaneCount(d); ++i)
        b.u32(5).u8(0);
    for (const BalancingRun& r : runs)
        b.raw(BalancingRunBlock(r));
    return b.b;
}

struct ProjectFile {
    QTemporaryDir dir;
    int32_t Load(ProjectBalancer& project, const QByteArray& image) {
        QFile f(dir.filePath("balance.bal"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
        f.close();
        return project.Open(dir.path(), "balance.bal");
    }
};

// The one-plane worked case: 2.0 mm/s at 0°, trial run 1.0 mm/s at 0° with 10 g at 0°.
std::vector<BalancingRun> OnePlaneRuns(double trialAmplitude = 1.0) {
    BalancingRun initial = Measured(2.0, 0.0);
    initial.values[3] = 10.0;
    initial.values[4] = 0.0;
    return {initial, Measured(trialAmplitude, 0.0)};
}

} // namespace

TEST(ProjectBalancer, OnePlaneWorkedCase) {
    ProjectFile file;
    ProjectBalancer project;
    ASSERT_EQ(file.Load(project, ProjectImage(5, Config(0), OnePlaneRuns())), 0);
    EXPECT_TRUE(project.isOpen);
    EXPECT_EQ(project.name, "balance.bal");
    ASSERT_EQ(project.GroupCount(), 2);
    double mass = 0, angle = 0;
    ASSERT_TRUE(project.GetCorrectionWeight(1, 0, mass, angle));
    EXPECT_NEAR(mass, 20.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-9);
    const BalancingRun& trial = *project.GetRun(1, 0);
    EXPECT_NEAR(trial.vector.amplitude, 100.0, 1e-9);
    EXPECT_NEAR(trial.vector.phase, 180.0, 1e-9);
    EXPECT_EQ(trial.vector.characteristic, 3u);
    EXPECT_EQ(trial.run3, 2u);
    EXPECT_EQ(project.GetRun(0, 0)->run3, 1u);
    EXPECT_TRUE(project.GetTrialWeight(0, mass, angle));
    EXPECT_EQ(mass, 10.0);

    // The trial weight kept: the trial run is the reference.
    BalancingData kept = Config(0);
    kept.bal9 = 1;
    ASSERT_EQ(file.Load(project, ProjectImage(3, kept, OnePlaneRuns())), 0);
    ASSERT_TRUE(project.GetCorrectionWeight(1, 0, mass, angle));
    EXPECT_NEAR(mass, 10.0, 1e-9);

    // Weight mode 1 reports the removal: 20 g at 30° becomes -20 g at -150°.
    BalancingData removed = Config(0);
    removed.bal11 = 1;
    std::vector<BalancingRun> runs = OnePlaneRuns();
    runs[1] = Measured(1.0, 0.0);
    // C = -P / alpha with alpha = (V1 - V0) / W; choose V1 so that C is 20 g at 30°.
    const C w(0.010, 0.0), v0(2.0, 0.0), c = std::polar(0.020, 30.0 * 0.017453292519943295);
    runs[1] = FromVector(v0 - v0 * w / c);
    ASSERT_EQ(file.Load(project, ProjectImage(5, removed, runs)), 0);
    ASSERT_TRUE(project.GetCorrectionWeight(1, 0, mass, angle));
    EXPECT_NEAR(mass, -20.0, 1e-9);
    EXPECT_NEAR(angle, -150.0, 1e-9);
}

TEST(ProjectBalancer, RunChecksSpeedAndWeightEffect) {
    ProjectFile file;
    ProjectBalancer project;
    // Speed: 0.005 Hz gives 16; at 25 Hz nominal, 26.5 Hz gives 2 and 26.2 Hz nothing.
    const struct {
        double rpm;
        uint8_t flags;
    } speeds[] = {{0.3, BalancingErrorSpeed}, {26.5 * 60, BalancingErrorSpeedDeviation}, {26.2 * 60, 0}};
    for (const auto& s : speeds) {
        std::vector<BalancingRun> runs = OnePlaneRuns();
        runs[1].values[2] = s.rpm;
        ASSERT_EQ(file.Load(project, ProjectImage(5, Config(0), runs)), 0);
        ASSERT_EQ(project.runs.size(), 2u);
        EXPECT_EQ(project.runs[1].disabled, s.flags) << s.rpm;
    }
    // A 0.5 % effect is error 8; a 10 % effect warning 8.
    ASSERT_EQ(file.Load(project, ProjectImage(5, Config(0), OnePlaneRuns(1.99))), 0);
    ASSERT_EQ(project.runs.size(), 2u);
    EXPECT_EQ(project.runs[1].disabled, BalancingErrorWeightEffect);
    EXPECT_EQ(project.GroupCount(), 2); // kept with its flag as the last, incomplete group
    ASSERT_EQ(file.Load(project, ProjectImage(5, Config(0), OnePlaneRuns(1.8))), 0);
    EXPECT_EQ(project.runs[1].disabled, 0);
    EXPECT_EQ(project.runs[1].run1, BalancingWarningWeightEffect);
}

TEST(ProjectBalancer, VersionsAndRunLimits) {
    ProjectFile file;
    ProjectBalancer project;
    EXPECT_EQ(file.Load(project, ProjectImage(2, Config(0), OnePlaneRuns())), 4);
    EXPECT_EQ(file.Load(project, ProjectImage(6, Config(0), OnePlaneRuns())), 3);
    EXPECT_FALSE(project.isOpen);
    EXPECT_TRUE(project.runs.empty());
    EXPECT_EQ(project.Open(file.dir.path(), "missing"), StreamErrorOpen);
    // A broken run block in the middle fails the load and leaves the project empty.
    QByteArray image = ProjectImage(5, Config(0), OnePlaneRuns());
    image.append(Bytes().u32(400).u8(0).b);
    EXPECT_EQ(file.Load(project, image), StreamErrorBlockBroken);
    EXPECT_TRUE(project.runs.empty());
}

namespace {

// A two-plane case from chosen influence coefficients (mm/s per kg) and initial vibration.
struct TwoPlaneCase {
    C a00{120.0, 40.0}, a01{-30.0, 55.0}, a10{25.0, -60.0}, a11{90.0, 80.0};
    C p0{3.0, 1.0}, p1{-1.5, 2.5};
    C w0 = std::polar(0.010, 30.0 * 0.017453292519943295);  // 10 g at 30°
    C w1 = std::polar(0.020, 120.0 * 0.017453292519943295); // 20 g at 120°

    std::vector<BalancingRun> Runs() const {
        BalancingRun i0 = FromVector(p0), i1 = FromVector(p1);
        i0.values[3] = std::abs(w0) * 1000.0, i0.values[4] = std::arg(w0) * 57.29577951308232;
        i1.values[3] = std::abs(w1) * 1000.0, i1.values[4] = std::arg(w1) * 57.29577951308232;
        // The trial weights are taken off again after their runs.
        return {i0,
                i1,
                FromVector(p0 + a00 * w0),
                FromVector(p1 + a01 * w0),
                FromVector(p0 + a10 * w1),
                FromVector(p1 + a11 * w1)};
    }
};

} // namespace

TEST(ProjectBalancer, TwoPlanesSolveAgainstCramersRule) {
    const TwoPlaneCase k;
    ProjectFile file;
    ProjectBalancer project;
    std::vector<BalancingRun> runs = k.Runs();
    runs.push_back(Measured(1.0, 0.0)); // a seventh run: no complete group
    ASSERT_EQ(file.Load(project, ProjectImage(5, Config(2), runs)), 0);
    ASSERT_EQ(project.runs.size(), 6u);
    ASSERT_EQ(project.GroupCount(), 3);

    const C d = k.a00 * k.a11 - k.a01 * k.a10;
    const C c0 = (-k.p0 * k.a11 + k.p1 * k.a10) / d;
    const C c1 = (-k.p1 * k.a00 + k.p0 * k.a01) / d;
    double m0 = 0, g0 = 0, m1 = 0, g1 = 0;
    ASSERT_TRUE(project.GetCorrectionWeight(2, 0, m0, g0));
    ASSERT_TRUE(project.GetCorrectionWeight(2, 1, m1, g1));
    EXPECT_NEAR(m0, std::abs(c0) * 1000.0, 1e-9);
    EXPECT_NEAR(g0, std::arg(c0) * 57.29577951308232, 1e-9);
    EXPECT_NEAR(m1, std::abs(c1) * 1000.0, 1e-9);
    EXPECT_NEAR(g1, std::arg(c1) * 57.29577951308232, 1e-9);
    // The weights cancel the initial vibration.
    const C s0 = std::polar(m0 / 1000.0, g0 * 0.017453292519943295);
    const C s1 = std::polar(m1 / 1000.0, g1 * 0.017453292519943295);
    EXPECT_LT(std::abs(k.a00 * s0 + k.a10 * s1 + k.p0), 1e-9);
    EXPECT_LT(std::abs(k.a01 * s0 + k.a11 * s1 + k.p1), 1e-9);
    // Each trial run holds its influence coefficient.
    EXPECT_NEAR(project.GetRun(2, 1)->vector.amplitude, std::abs(k.a11), 1e-9);
}

TEST(ProjectBalancer, SingularTwoPlaneMatrix) {
    // Real vectors only, so that every stored value and quotient is exact: plane 2's
    // coefficients are twice plane 1's.
    TwoPlaneCase k;
    k.p0 = 2.0, k.p1 = 1.0, k.a00 = 100.0, k.a01 = 50.0, k.a10 = 200.0, k.a11 = 100.0;
    k.w0 = 0.010, k.w1 = 0.020;
    ProjectFile file;
    ProjectBalancer project;
    ASSERT_EQ(file.Load(project, ProjectImage(5, Config(2), k.Runs())), 0);
    ASSERT_EQ(project.runs.size(), 6u);
    EXPECT_EQ(project.runs[4].disabled, BalancingErrorNoSolution);
    EXPECT_EQ(project.runs[5].disabled, BalancingErrorNoSolution);
    double m = 0, a = 0;
    EXPECT_FALSE(project.GetCorrectionWeight(2, 0, m, a));
}

TEST(ProjectBalancer, WeightDistributions) {
    ProjectFile file;
    ProjectBalancer project;
    // A correction of 10 g at 45° from the worked case's trial run: choose V1 accordingly.
    auto load = [&](BalancingData d, double grams, double degrees,
                    const std::function<void(BalancingRun&)>& edit) {
        std::vector<BalancingRun> runs = OnePlaneRuns();
        const C w(0.010, 0.0), v0(2.0, 0.0), c = std::polar(grams / 1000.0, degrees * 0.017453292519943295);
        // Fixed weights keep the trial weight: the trial run is the reference then.
        runs[1] = FromVector(d.bal11 == 2 ? v0 - v0 * w / (c + w) : v0 - v0 * w / c);
        if (edit)
            edit(runs[1]);
        return file.Load(project, ProjectImage(5, d, runs));
    };
    BalancingData positions = Config(0);
    positions.bal6 = 12;
    ASSERT_EQ(load(positions, 10.0, 45.0, nullptr), 0);
    WeightDistribution out;
    ASSERT_TRUE(project.ComputeWeightDistribution(1, 0, out));
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.position1, 2);
    EXPECT_EQ(out.position2, 3);
    EXPECT_NEAR(out.mass1, 10.0 * std::sin(-15.0 * M_PI / 180) / std::sin(-30.0 * M_PI / 180), 1e-9);
    EXPECT_NEAR(out.mass2, 5.176380902, 1e-6);

    // Two angles 180° apart give no finite split: the single weight.
    ASSERT_EQ(load(Config(0), 10.0, 45.0, [](BalancingRun& r) { r.w1 = 10.0, r.w2 = 190.0; }), 0);
    ASSERT_TRUE(project.ComputeWeightDistribution(1, 0, out));
    EXPECT_EQ(out.kind, 0);
    EXPECT_NEAR(out.mass, 10.0, 1e-9);
    EXPECT_EQ(out.mass1, DBL_MAX);

    // Fixed weights: three weights and a magnitude of one unit spread ±90° around the opposite.
    BalancingData fixed = Config(0);
    fixed.bal11 = 2;
    fixed.bal17 = 3;
    ASSERT_EQ(load(fixed, 1.0, 30.0, nullptr), 0);
    ASSERT_TRUE(project.ComputeWeightDistribution(1, 0, out));
    EXPECT_EQ(out.kind, 3);
    ASSERT_EQ(out.fixedAngles.size(), 3u);
    EXPECT_NEAR(out.fixedAngles[0], -60.0, 1e-6);
    EXPECT_NEAR(out.fixedAngles[1], 30.0, 1e-6);
    EXPECT_NEAR(out.fixedAngles[2], 120.0, 1e-6);
    EXPECT_EQ(out.remainder, 0.0);

    // Fewer than two fixed weights: no angles, the whole magnitude left over.
    fixed.bal17 = 1;
    ASSERT_EQ(load(fixed, 0.5, 30.0, nullptr), 0);
    ASSERT_TRUE(project.ComputeWeightDistribution(1, 0, out));
    EXPECT_EQ(out.kind, 3);
    EXPECT_TRUE(out.fixedAngles.empty());
    EXPECT_NEAR(out.remainder, 0.5, 1e-9);
}

// The count of equal fixed weights comes from the file: a count no rotor carries (the damaged
// file of 1,946,157,059 weights) is refused at loading, before anything is made of it.
TEST(ProjectBalancer, AFixedWeightCountNoRotorCarriesIsRefused) {
    ProjectFile file;
    ProjectBalancer project;
    struct Case {
        uint8_t mode;
        uint32_t weights;
        int32_t result;
    };
    const Case cases[] = {
        {2, MaxFixedWeights, 0},
        {2, MaxFixedWeights + 1, BalancingErrorTooManyFixedWeights},
        {2, 1946157059u, BalancingErrorTooManyFixedWeights},
        {2, 0xFFFFFFFFu, BalancingErrorTooManyFixedWeights},
        // Only the fixed weight mode uses the count.
        {0, 1946157059u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", " << c.weights << " weights");
        BalancingData d = Config(0);
        d.bal11 = c.mode;
        d.bal17 = c.weights;
        EXPECT_EQ(file.Load(project, ProjectImage(5, d, OnePlaneRuns())), c.result);
        EXPECT_EQ(project.isOpen != 0, c.result == 0);
        EXPECT_EQ(project.runs.empty(), c.result != 0);
    }

    // A count set on a project in memory gives no angles either: the whole mass is left over,
    // even one beyond the count, for which every weight would be placed.
    BalancingData d = Config(0);
    d.bal11 = 2;
    ASSERT_EQ(file.Load(project, ProjectImage(5, d, OnePlaneRuns())), 0);
    project.data.bal17 = 1000000;
    project.GetRun(1, 0)->values[3] = 2.5e6;
    WeightDistribution out;
    ASSERT_TRUE(project.ComputeWeightDistribution(1, 0, out));
    EXPECT_EQ(out.kind, 3);
    EXPECT_TRUE(out.fixedAngles.empty());
    EXPECT_EQ(out.fixedAngles.capacity(), 0u);
    EXPECT_NEAR(out.remainder, 2.5e6, 1e-6);
}

TEST(ProjectBalancer, ComplexDivisionByTheScaledMethod) {
    const C q = DivideComplex(C(1.0, 2.0), C(3.0, -4.0));
    EXPECT_NEAR(q.real(), -0.2, 1e-15);
    EXPECT_NEAR(q.imag(), 0.4, 1e-15);
    const C big = DivideComplex(C(1e300, 1e300), C(1e300, 1e300));
    EXPECT_NEAR(big.real(), 1.0, 1e-15);
    EXPECT_TRUE(std::isnan(DivideComplex(C(1, 1), C(0, 0)).real()));
    EXPECT_TRUE(std::isnan(DivideComplex(C(1, 1), C(INFINITY, 0)).imag()));
}

// A saved project reads back as the file it was loaded from: the configuration and plane items
// byte for byte, the runs with their measurements, and the same correction.
TEST(ProjectBalancer, SaveWritesWhatLoadReads) {
    const QByteArray image = ProjectImage(5, Config(0), OnePlaneRuns());
    StreamMem in;
    QByteArray source = image;
    ASSERT_TRUE(in.Attach(source.data(), uint32_t(source.size())));
    ProjectBalancer project;
    ASSERT_EQ(project.Load(in), 0);
    QByteArray saved(64 * 1024, '\0');
    StreamMem out;
    ASSERT_TRUE(out.Attach(saved.data(), uint32_t(saved.size())));
    ASSERT_TRUE(project.Save(out));
    saved.truncate(int(out.position));
    const int head = int(4 + BalancingDataBlock(Config(0)).size() + 5);
    EXPECT_EQ(saved.left(head), image.left(head));

    StreamMem again;
    ASSERT_TRUE(again.Attach(saved.data(), uint32_t(saved.size())));
    ProjectBalancer reread;
    ASSERT_EQ(reread.Load(again), 0);
    ASSERT_EQ(reread.GroupCount(), 2);
    for (int32_t group = 0; group < 2; ++group)
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(reread.GetRun(group, 0)->values[v], project.GetRun(group, 0)->values[v]) << group << v;
    double mass = 0, angle = 0;
    ASSERT_TRUE(reread.GetCorrectionWeight(1, 0, mass, angle));
    EXPECT_NEAR(mass, 20.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-9);
}
