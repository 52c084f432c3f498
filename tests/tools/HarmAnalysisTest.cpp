/*
 * Checks the harmonic search on hand-made spectra: which lines count as peaks, how they form
 * families, how wide a harmonic's window is, and what reaches the trace, the progress window and
 * the settings. A test usually writes harm2.ini into a program folder of its own, plants peaks in
 * a float array and runs Analyse, which reads the settings from that file itself. Results are then
 * read from the analysis object and the trace from the output attached to it, which has to be
 * detached before it is destroyed. The peak search is also called directly, with its limit set on
 * the object instead of in the file.
 */
#include "tools/HarmAnalysis.h"

#include "core/I_InfoWnd.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "platform/ProgramPath.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testsupport::RecordingShellLauncher;

// A program folder of the test's own, for harm2.ini, and the data folder's Temp for harm.txt.
class HarmTest : public ::testing::Test {
protected:
    // The program folder is switched before anything is read, so a harm2.ini of the real program
    // folder cannot change a result. Removing harm.txt here as well as in TearDown keeps a file
    // left by an aborted run from passing for this test's output.
    void SetUp() override {
        platform::SetProgramFolderForTesting(m_program.path());
        QDir().mkpath(GetTempFolder());
        QFile::remove(CHarmNotepadOutput::DefaultPath());
    }
    void TearDown() override {
        // An empty path takes the override back; m_program is deleted with the fixture, so the
        // override must not outlive it.
        platform::SetProgramFolderForTesting(QString());
        QFile::remove(CHarmNotepadOutput::DefaultPath());
    }
    // Replaces the whole file, so keys of an earlier call in the same test do not linger. The keys
    // must end in CR LF and come before the run that should see them. A failed write ends this
    // helper but not the calling test.
    void WriteIni(const QByteArray& keys) const {
        ASSERT_TRUE(
            testsupport::WriteBytes(m_program.file(QStringLiteral("harm2.ini")), "[setup]\r\n" + keys));
    }
    // Runs with an output that collects the lines.
    QString Trace(const std::vector<float>& a, double x0, double dx) {
        TextOutput out;
        // m_harm outlives the local output, so the pointer is cleared again before the function
        // returns; otherwise it would dangle into the next run.
        m_harm.output = &out;
        m_harm.Analyse(nullptr, a.data(), static_cast<int>(a.size()), x0, dx, 1.0);
        m_harm.output = nullptr;
        return out.text;
    }
    struct TextOutput : IHarmOutput {
        void Write(const QString& t) override { text += t; }
        QString text;
    };

    testsupport::TempFolder m_program;
    HarmAnalysis2 m_harm;
};

// A three-line symmetric peak, so that its interpolated frequency is its line's.
void AddPeak(std::vector<float>& a, double hz, double dx, float height) {
    const int j = static_cast<int>(std::lround(hz / dx));
    a[j] = height;
    a[j - 1] = a[j + 1] = height / 2;
}

// 0 .. 199.75 Hz at 0.25 Hz: 10 Hz with its harmonics to 100 Hz, a weaker 37 Hz family,
// a 45 Hz peak whose fifth harmonic lies beyond the last line and a weak 13 Hz peak. With
// kFamilyIni no window of the 13 Hz family reaches a 10 Hz harmonic.
const QByteArray kFamilyIni = "maxharm=6\r\n";
// Fourteen peaks in all: ten of the 10 Hz family, two of the 37 Hz family, 45 Hz and 13 Hz. The
// limit for a base frequency is 199.75 / 5 = 39.95 Hz, so 37 Hz is still tested and 45 Hz is not.
// Changing a peak here shifts the counts and sums that several tests expect.
std::vector<float> FamilySpectrum() {
    std::vector<float> a(800, 0.0f);
    for (int k = 1; k <= 10; ++k)
        AddPeak(a, 10.0 * k, 0.25, 1.0f);
    AddPeak(a, 37, 0.25, 0.5f);
    AddPeak(a, 74, 0.25, 0.5f);
    AddPeak(a, 45, 0.25, 0.3f);
    AddPeak(a, 13, 0.25, 0.1f);
    return a;
}

// One spectrum with its schema, its delta39 and the peaks it must give. An expected r.m.s. of 0
// marks a peak that must exist but whose values are not compared; the number of peaks is compared
// in every case.
struct PeakCase {
    const char* name;
    std::vector<float> a;
    int schema;
    double delta39;
    std::vector<HarmPeak> expected;
};

TEST_F(HarmTest, FindPeaksCases) {
    // Squares in single precision, as the search forms them.
    auto sq = [](float v) { return static_cast<double>(v * v); };
    const std::vector<float> bPlus = {0, 0, 0, 0.3f, 0.6f, 1, 0.8f, 0.2f, 0, 0, 0};
    const std::vector<float> bMinus = {0, 0, 0, 0.2f, 0.8f, 1, 0.6f, 0.3f, 0, 0, 0};
    const std::vector<PeakCase> cases = {
        {"five lines", {0, 0, 1, 0, 0}, 0, 1.25, {}},
        {"eight lines", {0, 0, 0.5f, 1, 0.5f, 0, 0, 0}, 0, 1.25, {}},
        {"q < c and s <= c, q = s",
         {0, 0, 0, 0.1f, 0.5f, 1, 0.5f, 0.1f, 0, 0, 0},
         0,
         1.25,
         {{5, std::sqrt(1.5)}}},
        {"s = c", {0, 0, 0, 0, 0.5f, 1, 1, 0.5f, 0, 0, 0, 0}, 0, 1.25, {{5.5, std::sqrt(2.25)}}},
        {"B above 0.5 adds p squared",
         bPlus,
         0,
         1.25,
         {{5.05, std::sqrt(sq(1) + sq(0.6f) + sq(0.8f) + sq(0.3f))}}},
        {"B below 0.5 adds u squared",
         bMinus,
         0,
         1.25,
         {{4.95, std::sqrt(sq(1) + sq(0.8f) + sq(0.6f) + sq(0.3f))}}},
        {"schema 0 rejects p = q with a falling right flank",
         {0, 0, 0, 0.5f, 0.5f, 1, 0.25f, 0.125f, 0, 0, 0},
         0,
         1.25,
         {}},
        {"schema 0 keeps p = q when s = u",
         {0, 0, 0, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0, 0, 0},
         0,
         1.25,
         {{0, 0}}},
        {"schema 3 has no shape rule", {0, 0, 0, 0.5f, 0.5f, 1, 0.25f, 0.125f, 0, 0, 0}, 3, 1.25, {{0, 0}}},
        {"schema 5 demands p < q", {0, 0, 0, 0.6f, 0.5f, 1, 0.5f, 0.1f, 0, 0, 0}, 5, 1.25, {}},
        {"schema 5 demands s > u", {0, 0, 0, 0.1f, 0.5f, 1, 0.5f, 0.5f, 0, 0, 0}, 5, 1.25, {}},
        {"schema 5 passes a clean peak", {0, 0, 0, 0.1f, 0.5f, 1, 0.5f, 0.1f, 0, 0, 0}, 5, 1.25, {{5, 0}}},
        {"wide peak refused", {0, 0, 0.9f, 0.95f, 0.98f, 1, 0.98f, 0.95f, 0.9f, 0, 0}, 0, 1.25, {}},
        {"wide peak under a looser limit",
         {0, 0, 0.9f, 0.95f, 0.98f, 1, 0.98f, 0.95f, 0.9f, 0, 0},
         0,
         1.5,
         {{5, 0}}},
        // Line 6 interpolates to 8, where line 8's symmetric peak lies: the stronger later one stays.
        {"same frequency, later stronger",
         {0, 0, 0, 0, 0, 0, 0.25f, 1, 0.5f, 3.75f, 0.5f, 0, 0, 0, 0, 0},
         3,
         10,
         {{9, std::sqrt(3.75 * 3.75 + 0.5)}}},
        // Line 8 interpolates back to 6: the earlier, stronger one stays.
        {"same frequency, later weaker",
         {0, 0, 0, 0, 0, 0.75f, 4, 0.75f, 1, 0.5f, 0.25f, 0, 0, 0, 0, 0},
         3,
         10,
         {{6, std::sqrt(16 + 2 * 0.5625)}}},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The search takes this limit from the object, not from its arguments, so it is set anew
        // for each case. The wide peak shows its effect: refused at 1.25, kept at 1.5.
        m_harm.delta39 = c.delta39;
        // A start of 0 and a spacing of 1 make a frequency equal to its line index, which is why
        // the expected values read as line numbers.
        const HarmPeakList list =
            m_harm.FindPeaks(nullptr, c.a.data(), static_cast<int>(c.a.size()), 0, 1, 1, 0.02, c.schema);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(list.peaks.size(), c.expected.size());
        // Five lines are too few to be searched, so even the total and the maximum stay 0. With
        // eight lines both are filled in although no peak is returned.
        if (c.a.size() <= 5) {
            EXPECT_EQ(list.tot, 0);
            EXPECT_EQ(list.max, 0);
        } else {
            EXPECT_GT(list.tot, 0);
            EXPECT_EQ(list.max, *std::max_element(c.a.begin(), c.a.end()));
        }
        for (size_t i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i].rms == 0) // only its presence matters
                continue;
            EXPECT_NEAR(list.peaks[i].frequency, c.expected[i].frequency, 1e-6);
            EXPECT_NEAR(list.peaks[i].rms, c.expected[i].rms, 1e-6);
            // The peaks are in rising order of frequency, so the highest one is that of the last
            // entry.
            EXPECT_EQ(list.highestFrequency, list.peaks.back().frequency);
        }
    }
}

TEST_F(HarmTest, FamiliesAreFoundAndMultiplesRemoved) {
    // With maxharm=6 a family is its base peak plus the harmonics 2 to 6, which fixes the sums
    // below.
    WriteIni("log_level=3\r\n" + kFamilyIni);
    const std::vector<float> a = FamilySpectrum();
    const QString trace = Trace(a, 0, 0.25);
    ASSERT_EQ(m_harm.results.size(), 2u) << trace.toStdString();
    EXPECT_DOUBLE_EQ(m_harm.results[0].frequency, 10);
    // Its own peak (1.5) and the five harmonic maxima of 1.
    EXPECT_NEAR(m_harm.results[0].rms, std::sqrt(6.5), 1e-9);
    EXPECT_DOUBLE_EQ(m_harm.results[1].frequency, 37);
    // The 37 Hz peak gives 0.25 + 2 * 0.0625 = 0.375 and the maximum at 74 Hz another 0.25. The
    // windows further up hold nothing.
    EXPECT_NEAR(m_harm.results[1].rms, std::sqrt(0.375 + 0.25), 1e-9);
    EXPECT_TRUE(trace.contains(QStringLiteral("20 is harm of 10 > removing\n")));
    EXPECT_TRUE(trace.contains(QStringLiteral("30 is harm of 10 > removing\n")));
    EXPECT_TRUE(trace.contains(QStringLiteral("45 - skip -> range(199.75) / 5;\n")));
    // The 13 Hz peak is tested, unlike the one at 45 Hz, but its family is dropped for being too
    // small a part of the total. It must therefore not show up as a result line either.
    EXPECT_TRUE(trace.contains(QStringLiteral("!!! 13 - RMS:")));
    EXPECT_TRUE(trace.contains(QStringLiteral("RMS too low < TOT(")));
    EXPECT_FALSE(trace.contains(QStringLiteral("F: 13;")));
    EXPECT_TRUE(trace.endsWith(QStringLiteral("========== final results ==========\nF: 10; RMS: 2.54951;;\n"
                                              "F: 37; RMS: 0.790569;;\n\n")));
}

// Version 1 takes the tolerance times the harmonic's own frequency, but at most half the base
// frequency: 0.1 gives 20 ± 2 and 30 ± 3, while 0.3 would give ± 6 and ± 9 and is held at ± 5.
// Version 2 takes the tolerance times the base frequency, so the window is ± 1 Hz at both
// harmonics.
TEST_F(HarmTest, HarmonicWindowsFollowTheToleranceVersion) {
    std::vector<float> a(800, 0.0f);
    for (int k = 1; k <= 4; ++k)
        AddPeak(a, 10.0 * k, 0.25, 1.0f);
    struct Case {
        const char* ini;
        const char* k2;
        const char* k3;
    };
    const Case cases[] = {
        {"harm_toler_ver=1\r\nharm_tolerance=0.1\r\n", "(2 : 18 - 22 :", "(3 : 27 - 33 :"},
        {"harm_toler_ver=1\r\nharm_tolerance=0.3\r\n", "(2 : 15 - 25 :", "(3 : 25 - 35 :"},
        {"harm_toler_ver=2\r\nharm_tolerance=0.1\r\n", "(2 : 19 - 21 :", "(3 : 29 - 31 :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(QByteArray("log_level=3\r\n") + c.ini);
        const QString trace = Trace(a, 0, 0.25);
        EXPECT_TRUE(trace.contains(QString::fromLatin1(c.k2))) << trace.toStdString();
        EXPECT_TRUE(trace.contains(QString::fromLatin1(c.k3))) << trace.toStdString();
    }
}

TEST_F(HarmTest, TheEndLineIsNeverSearched) {
    // 10 Hz at 1 Hz spacing, version 2 with 0.1: the 2nd harmonic's window is 19 .. 21 and
    // ends before line 21, which holds the spectrum's tallest value.
    std::vector<float> a(100, 0.0f);
    AddPeak(a, 10, 1, 1.0f);
    AddPeak(a, 40, 1, 1.0f);
    a[20] = 0.5f;
    // Placed exactly on the window's upper edge: were that line included, the trace would show 21
    // and 3 in place of 20 and 0.5.
    a[21] = 3.0f;
    a[22] = 0.0f;
    // A min_familyvstot of 0 lifts the demand on a family's share of the total, which the tall
    // line would otherwise raise.
    WriteIni("log_level=3\r\nharm_toler_ver=2\r\nharm_tolerance=0.1\r\nmin_familyvstot=0\r\n");
    QString trace = Trace(a, 0, 1);
    EXPECT_TRUE(trace.contains(QStringLiteral("(2 : 19 - 21 : maxf 20, max 0.5)"))) << trace.toStdString();

    // A window capped at the last line stops before it: 19 Hz, 5th harmonic window 89.3 .. 100.7.
    std::vector<float> b(100, 0.0f);
    AddPeak(b, 19, 1, 1.0f);
    AddPeak(b, 95, 1, 1.0f);
    // The window's upper edge of 95 + 0.3 * 19 = 100.7 Hz lies past the last line at 99 Hz. The
    // trace prints the edge as calculated, while the search still leaves out this last line.
    b[99] = 5.0f;
    WriteIni("log_level=3\r\nharm_toler_ver=2\r\nharm_tolerance=0.3\r\nmin_familyvstot=0\r\ndelta39=10\r\n");
    trace = Trace(b, 0, 1);
    EXPECT_TRUE(trace.contains(QStringLiteral("(5 : 89.3 - 100.7 : maxf 95, max 1)"))) << trace.toStdString();
}

TEST_F(HarmTest, AWindowStartingBeforeTheSpectrumIsClampedAtItsFirstLine) {
    // The spectrum starts at 100 Hz; 110 Hz with a tolerance of 1.5 reaches down to 55 Hz.
    std::vector<float> a(500, 0.0f);
    // AddPeak counts from the first line, so the 100 Hz start is not in its argument.
    AddPeak(a, 10, 1, 1.0f);  // 110 Hz
    AddPeak(a, 130, 1, 1.0f); // 230 Hz
    // Gives the first line a value of its own, lower than the peaks. The window is 220 ± 165 Hz,
    // so its lower edge would be 45 lines before the array; of the equal maxima at 110 and 230 Hz
    // the first is reported.
    a[0] = 0.75f;
    WriteIni("log_level=3\r\nharm_toler_ver=2\r\nharm_tolerance=1.5\r\n");
    const QString trace = Trace(a, 100, 1);
    EXPECT_TRUE(trace.contains(QStringLiteral("(2 : 55 - 385 : maxf 110, max 1)"))) << trace.toStdString();
}

TEST_F(HarmTest, SilentRunWritesNoFileButDeletesTheOldOne) {
    RecordingShellLauncher launcher;
    const QString path = CHarmNotepadOutput::DefaultPath();
    ASSERT_TRUE(testsupport::WriteBytes(path, "old"));
    WriteIni(kFamilyIni);
    const std::vector<float> a = FamilySpectrum();
    {
        CHarmNotepadOutput out;
        // The old file goes when the output is constructed, before any analysis has run.
        EXPECT_FALSE(QFile::exists(path));
        // The default log level is 0, so the analysis writes nothing to the output, and its
        // destructor neither creates the file nor opens a viewer. The results are worked out all
        // the same.
        m_harm.output = &out;
        m_harm.Analyse(nullptr, a.data(), static_cast<int>(a.size()), 0, 0.25, 1);
        m_harm.output = nullptr;
    }
    EXPECT_EQ(m_harm.results.size(), 2u);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(HarmTest, TraceFileHasTheSectionsInOrderWithCrLf) {
    RecordingShellLauncher launcher;
    WriteIni("log_level=2\r\n" + kFamilyIni);
    const std::vector<float> a = FamilySpectrum();
    const QString path = CHarmNotepadOutput::DefaultPath();
    {
        // The inner block matters: the file is handed to the shell by the output's destructor, so
        // the launcher is checked once inside the block and once after it.
        CHarmNotepadOutput out;
        m_harm.output = &out;
        m_harm.Analyse(nullptr, a.data(), static_cast<int>(a.size()), 0, 0.25, 1);
        m_harm.output = nullptr;
        EXPECT_TRUE(launcher.calls.empty()); // only when the output goes
    }
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{path});
    const QByteArray bytes = testsupport::ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith("log_level - 2\r\n========== Setup ==========\r\n"));
    const QList<QByteArray> headers = {"========== spec ==========\r\n",
                                       "TOT: ",
                                       "========== peaks (14) ==========\r\n",
                                       "========== testing ==========\r\n",
                                       "========== intermediate results ==========\r\n",
                                       "========== test results ==========\r\n",
                                       "========== final results ==========\r\n"};
    // Each search starts where the previous header was found, so a header out of order counts as
    // missing. After a miss, at keeps its place and the remaining headers are still checked.
    qsizetype at = 0;
    for (const QByteArray& h : headers) {
        const qsizetype next = bytes.indexOf(h, at);
        EXPECT_GE(next, at) << h.toStdString();
        at = std::max(at, next);
    }
    EXPECT_TRUE(bytes.contains("\r\n10(1.22474);13(0.122474);20(1.22474);"));
    EXPECT_FALSE(bytes.contains("== 10 ==")); // level 3
    // Equal counts mean that no line feed stands without its carriage return. The in-memory traces
    // of the other tests have bare line feeds, so the file output does the conversion.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

// Level 1 stops after the settings: the trace ends with the last of them and has no spectrum
// section.
TEST_F(HarmTest, LevelOneEchoesTheSettings) {
    WriteIni("log_level=1\r\nmaxharm=7\r\n");
    const std::vector<float> a = FamilySpectrum();
    const QString trace = Trace(a, 0, 0.25);
    EXPECT_TRUE(
        trace.startsWith(QStringLiteral("log_level - 1\n========== Setup ==========\ndelta39 - 1.25\n")))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("maxharm - 7\n")));
    EXPECT_TRUE(trace.endsWith(QStringLiteral("schema0_peak3_min_pcttot - 0.2\n")));
    EXPECT_FALSE(trace.contains(QStringLiteral("========== spec")));
}

struct RecordingInfo : I_InfoWnd {
    int SetInfoText(const QString& text) override {
        texts.push_back(text);
        return 0;
    }
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 0;
    }
    std::vector<QString> texts;
    std::vector<double> values;
};

TEST_F(HarmTest, ProgressCoversThePeakSearchThenEachPeak) {
    const std::vector<float> a = FamilySpectrum();
    RecordingInfo info;
    m_harm.Analyse(&info, a.data(), static_cast<int>(a.size()), 0, 0.25, 1);
    // Lines 10, 20 ... 790 of 800 fill 0 .. 9 %, then 10, then each of the 14 peaks.
    std::vector<double> expected;
    for (int j = 10; j < 796; j += 10)
        expected.push_back(j * 100 / 8000);
    expected.push_back(10);
    for (int i = 0; i < 14; ++i)
        expected.push_back(i * 100 / 14);
    EXPECT_EQ(info.values, expected);
    ASSERT_FALSE(info.texts.empty());
    EXPECT_EQ(info.texts.front(), QStringLiteral("L:10/800"));
    // The last 14 texts belong to the 14 peaks, so this is the first of them.
    EXPECT_EQ(info.texts[info.texts.size() - 14], QStringLiteral("S:0/14"));
    EXPECT_EQ(info.texts.back(), QStringLiteral("S:13/14"));
}

TEST_F(HarmTest, SettingsReadInTheCFormUnderEveryUserLocale) {
    struct Case {
        bool german;
        const char* noise;
    };
    // delta39 differs from its default 1.25, so a value that fails to read shows.
    for (const Case c : {Case{false, "0.05"}, Case{false, "0,05"}, Case{true, "0.05"}, Case{true, "0,05"}}) {
        SCOPED_TRACE(std::string(c.german ? "German " : "English ") + c.noise);
        const ScopedRegionalSettings user(c.german ? GermanSettings() : EnglishSettings());
        // Both decimal signs must be read as 0.05 whichever locale is set, and text that is no
        // number must fall back to the default of 0.02.
        WriteIni(QByteArray("delta39=1.75\r\nnoise_level=") + c.noise + "\r\nharm_tolerance=abc\r\n");
        m_harm.ReadSettings();
        EXPECT_DOUBLE_EQ(m_harm.delta39, 1.75);
        EXPECT_DOUBLE_EQ(m_harm.noiseLevel, 0.05);
        EXPECT_DOUBLE_EQ(m_harm.harmTolerance, 0.02);
    }
}

TEST_F(HarmTest, MissingIniGivesEveryDefault) {
    m_harm.ReadSettings();
    EXPECT_EQ(m_harm.logLevel, 0);
    EXPECT_DOUBLE_EQ(m_harm.delta39, 1.25);
    EXPECT_DOUBLE_EQ(m_harm.noiseLevel, 0.02);
    EXPECT_DOUBLE_EQ(m_harm.harmTolerance, 0.02);
    EXPECT_EQ(m_harm.harmTolerVer, 1);
    EXPECT_DOUBLE_EQ(m_harm.thold, 0.5);
    EXPECT_DOUBLE_EQ(m_harm.intToler, 0.03);
    EXPECT_EQ(m_harm.maxHarm, 20);
    EXPECT_DOUBLE_EQ(m_harm.minFamilyVsTot, 0.1);
    EXPECT_EQ(m_harm.peakSchema, 0);
    EXPECT_DOUBLE_EQ(m_harm.schema0Peak3MinPctMax, 0.2);
    EXPECT_DOUBLE_EQ(m_harm.schema0Peak3MinPctTot, 0.2);
}

// Five lines are below what the peak search takes, so the trace has no total and ends after the
// empty peak list, without a testing section.
TEST_F(HarmTest, ShortSpectrumLogsOnlyTheHeaders) {
    WriteIni("log_level=2\r\n");
    const std::vector<float> a = {1, 2, 3, 2, 1};
    EXPECT_TRUE(Trace(a, 0, 1).endsWith(QStringLiteral(
        "schema0_peak3_min_pcttot - 0.2\n========== spec ==========\n========== peaks (0) ==========\n\n")));
    EXPECT_TRUE(m_harm.results.empty());
}

} // namespace
