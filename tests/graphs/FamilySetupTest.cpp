// family.ini: the defaults of a missing file, the older acceleration key, the number scanning and
// the statistic floor's quantile, read from files of the test's own folder.
#include "FamilyTestSupport.h"

#include "platform/ProgramPath.h"

#include <QDir>

namespace {

using familytest::ScopedFamilySetup;

TEST(FamilySetup, MissingFileGivesEveryDefault) {
    ScopedFamilySetup setup;
    const CFamilySetup& s = setup.Setup();
    EXPECT_EQ(s.GetPath(), QDir(setup.Folder()).filePath(QStringLiteral("family.ini")));
    EXPECT_FLOAT_EQ(s.acc_g_rms, 0.1f);
    EXPECT_FLOAT_EQ(s.vel_daz_rms, 0.1f);
    EXPECT_FLOAT_EQ(s.disp_um_rms, 10.0f);
    EXPECT_FLOAT_EQ(s.volt_mV_rms, 10.0f);
    EXPECT_FLOAT_EQ(s.min_rel_pct, 1.0f);
    EXPECT_FLOAT_EQ(s.min_statistic_thold, 0.0f);
    EXPECT_FLOAT_EQ(s.max_dx_Hz, 100.0f);
    EXPECT_EQ(s.schemanmb, 5);
    EXPECT_EQ(s.DisplaySidebandSpd, 0);
    EXPECT_EQ(s.DisplaySidebandGMF, 0);
    EXPECT_EQ(s.SkipPeakJump, 0);
}

TEST(FamilySetup, KeysAreScannedLikeTheCRuntime) {
    struct Case {
        const char* ini;
        float acc;
        int32_t scheme;
        float maxDx;
    } cases[] = {
        // Only the older key: it fills the field.
        {"[noise]\nacc_min_g_rms=0.05\n", 0.05f, 5, 100.0f},
        // Both: the newer wins.
        {"[noise]\nacc_g_rms=0.2\nacc_min_g_rms=0.05\n", 0.2f, 5, 100.0f},
        // A newer key without a number counts as missing.
        {"[noise]\nacc_g_rms=abc\nacc_min_g_rms=0.05\n", 0.05f, 5, 100.0f},
        // Text after the number is ignored; letters alone give the default.
        {"[peak]\nschemanmb=5 lines\n[sideband]\nmax_dx_Hz=40Hz\n", 0.1f, 5, 40.0f},
        {"[peak]\nschemanmb=seven\n[sideband]\nmax_dx_Hz=\n", 0.1f, 5, 100.0f},
        {"[peak]\nschemanmb=-3\n[sideband]\nmax_dx_Hz=2.5e1\n", 0.1f, -3, 25.0f},
        // Keys are found in their own sections only.
        {"[noise]\nschemanmb=9\n", 0.1f, 5, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        ScopedFamilySetup setup(c.ini);
        EXPECT_FLOAT_EQ(g_FamilySetup.acc_g_rms, c.acc);
        EXPECT_EQ(g_FamilySetup.schemanmb, c.scheme);
        EXPECT_FLOAT_EQ(g_FamilySetup.max_dx_Hz, c.maxDx);
    }
    ScopedFamilySetup options("[options]\nDisplaySidebandSpd=1\nDisplaySidebandGMF=2\nSkipPeakJump=1\n"
                              "[noise]\nvel_daz_rms=0.3\ndisp_um_rms=4\nvolt_mV_rms=6\nmin_rel_pct=2\n");
    EXPECT_EQ(g_FamilySetup.DisplaySidebandSpd, 1);
    EXPECT_EQ(g_FamilySetup.DisplaySidebandGMF, 2);
    EXPECT_EQ(g_FamilySetup.SkipPeakJump, 1);
    EXPECT_FLOAT_EQ(g_FamilySetup.vel_daz_rms, 0.3f);
    EXPECT_FLOAT_EQ(g_FamilySetup.disp_um_rms, 4.0f);
    EXPECT_FLOAT_EQ(g_FamilySetup.volt_mV_rms, 6.0f);
    EXPECT_FLOAT_EQ(g_FamilySetup.min_rel_pct, 2.0f);
}

TEST(FamilySetup, StatisticQuantileTakesTheWidenedSettingsIndex) {
    // 400 distinct amplitudes in shuffled order; the sorted value at index k is k / 1000.
    std::vector<float> lines(400);
    for (int i = 0; i < 400; ++i)
        lines[size_t((i * 7) % 400)] = float(i) / 1000.0f;
    struct Case {
        const char* ini;
        int index;
    } cases[] = {
        {"[noise]\nmin_statistic_thold=0.5\n", 200},
        {"[noise]\nmin_statistic_thold=0.9\n", 359},
        {"[noise]\nmin_statistic_thold=1.5\n", 399},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        ScopedFamilySetup setup(c.ini);
        Family::CHarmFamilies set;
        set.SetUnitsNoConvert(1, k220::UnitG, 1, 25.0);
        set.SetSpectrum(lines.data(), 400, 1.0, 0.0, 1.5);
        EXPECT_FLOAT_EQ(set.GetStatisticNoiseLevel(), float(c.index) / 1000.0f);
        // The statistic floor replaces the relative one.
        double threshold = 0;
        ASSERT_TRUE(set.GetNoiseThreshold(&threshold));
        EXPECT_DOUBLE_EQ(threshold, std::max(double(float(c.index) / 1000.0f), double(0.1f)));
    }
}

TEST(FamilySetup, InitReadsTheFileOfTheProgramFolder) {
    ScopedFamilySetup restore;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("family.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[peak]\nschemanmb=3\n");
    file.close();
    platform::SetProgramFolderForTesting(folder.path());
    InitFamilySetup();
    platform::SetProgramFolderForTesting(QString());
    EXPECT_EQ(g_FamilySetup.GetPath(), folder.filePath(QStringLiteral("family.ini")));
    EXPECT_EQ(g_FamilySetup.schemanmb, 3);
}

} // namespace
