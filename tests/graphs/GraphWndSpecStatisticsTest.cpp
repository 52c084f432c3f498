// The spectrum window's sideband peak test and its line and peak statistics, on spectra stored
// in a real file and on a provider of known lines.
#include "controls/OneParamDlg.h"
#include "core/I_InfoWnd.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "database/DbRecords.h"
#include "database/Progress.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecordEdit.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SpecToolsTestSupport.h"
#include "tools/HarmAnalysis.h"

#include "support/ModalDriver.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace {

using spectools_test::AnswerValue;
using spectools_test::LinesOf;
using spectools_test::ValueAnswer;
using specwnd_test::SpecWndTest;

// Lines of known values at a known spacing and start.
class FixedLines : public IProviderSpecLine {
public:
    std::vector<float> values;
    double spacing = 1.0;
    double start = 0.0;
    bool GetValues(std::vector<float>& out) override {
        out = values;
        return true;
    }
    bool GetXSpacing(double& d) override {
        d = spacing;
        return true;
    }
    bool GetXStart(double& x) override {
        x = start;
        return true;
    }
};

class CollectingTrace : public IHarmOutput {
public:
    void Write(const QString& text) override { lines += text; }
    QString lines;
};

std::vector<DynSample> GraphWndSpecStatisticsSamples(const std::vector<float>& v) {
    std::vector<DynSample> s;
    for (float x : v)
        s.push_back({x, 0});
    return s;
}

// A triangle peak of height a at line c (a / 2 on each neighbour).
void AddPeak(std::vector<float>& v, int c, float a) {
    v[size_t(c)] = a;
    v[size_t(c - 1)] = a / 2;
    v[size_t(c + 1)] = a / 2;
}

class SpecStatisticsTest : public SpecWndTest {
protected:
    // A window over one spectrum cell whose single record holds the lines.
    GraphWnd_Spec* WindowWith(const std::vector<float>& lines) {
        CDataCellSpec* cell = AddSpec(QStringLiteral("Stats"));
        EXPECT_NE(cell, nullptr);
        StoreInto(cell->GetId(), 0, 0, LinesOf(lines));
        return MakeWindow({cell->GetId()});
    }
    std::vector<double> RunSideband(FixedLines& lines, double spacing, CollectingTrace* trace = nullptr) {
        m_Window->sidebandSource = &lines;
        m_Window->sidebandSpacing = spacing;
        m_Window->sidebandPositions.clear();
        m_Window->FindSidebandPeaks(trace);
        return m_Window->sidebandPositions;
    }
};

TEST(SpecFlankWidth, WidthsCountsAndNarrowPeaks) {
    struct Case {
        std::vector<float> lines;
        double threshold;
        std::map<int32_t, int32_t> counts;
    };
    const Case cases[] = {
        {{0, 1, 5, 1, 0}, 0.5, {{1, 1}}},
        {{0, 1, 2, 5, 2, 1, 0}, 0.5, {{2, 1}}},
        // A plateau stops both runs: no peak.
        {{0, 2, 2, 0}, 0.5, {}},
        // Everything below the threshold.
        {{0, 1, 5, 1, 0}, 6.0, {}},
        // Two peaks of width 1 and one of width 2; a line beside one below the threshold has none.
        {{0, 1, 3, 1, 0, 1, 4, 1, 0, 1, 2, 6, 2, 1, 0}, 0.5, {{1, 2}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        std::map<int32_t, int32_t> counts;
        ASSERT_TRUE(CountPeaksByFlankWidth(GraphWndSpecStatisticsSamples(c.lines), DynRecordHeader{}, c.threshold, counts));
        EXPECT_EQ(counts, c.counts);
    }
    const std::vector<DynSample> wide = GraphWndSpecStatisticsSamples({0, 1, 2, 5, 2, 1, 0});
    EXPECT_EQ(FlankWidthAt(wide.data(), 7, 3, 0.5), 2);
    EXPECT_EQ(FlankWidthAt(wide.data(), 7, 2, 0.5), 0);
    std::map<int32_t, int32_t> none;
    EXPECT_FALSE(CountPeaksByFlankWidth({}, DynRecordHeader{}, 0.5, none));

    // The narrow peaks and their neighbours become 0; widths are read on the input, so the
    // second peak (width 1 as read) goes too although the first one zeroed its neighbour.
    const std::vector<DynSample> in = GraphWndSpecStatisticsSamples({0, 1, 5, 1, 4, 1, 0});
    DynRecordHeader header{};
    header.ItemCount = 7;
    std::vector<DynSample> out;
    DynRecordHeader outHeader{};
    ASSERT_TRUE(CopyRecordSamples(in, header, out, outHeader));
    int32_t count = 0;
    ASSERT_TRUE(ZeroNarrowPeaks(in, header, out, outHeader, 0.5, count));
    EXPECT_EQ(count, 2);
    for (const DynSample& s : out)
        EXPECT_EQ(float(s.value), 0.f);
    outHeader.ItemCount = 6;
    EXPECT_FALSE(ZeroNarrowPeaks(in, header, out, outHeader, 0.5, count));
}

TEST_F(SpecStatisticsTest, CandidatesThresholdAndTrace) {
    WindowWith({1, 2, 3});
    ASSERT_NE(m_Window, nullptr);
    FixedLines lines;
    // Five lines: only line 2 lies two lines from both ends, and the threshold is their largest,
    // so none passes.
    lines.values = {1, 2, 9, 2, 1};
    CollectingTrace trace;
    RunSideband(lines, 1.0, &trace);
    EXPECT_TRUE(trace.lines.startsWith(QStringLiteral("Thold : 9\n============\n0 (f:1) is not a peak\n"
                                                      "1 (f:2) is not a peak\n2 (f:9) is not a peak\n")))
        << trace.lines.toStdString();
    EXPECT_EQ(trace.lines.count(QStringLiteral("is not a peak")), 5);
    // A maximum one line from either end is no candidate; two lines in, it is.
    for (const auto& [values, found] :
         std::vector<std::pair<std::vector<float>, bool>>{{{5, 10, 5, 1, 1, 1, 1, 1, 1, 1}, false},
                                                          {{1, 1, 1, 1, 1, 1, 1, 5, 10, 5}, false},
                                                          {{1, 1, 1, 1, 5, 10, 5, 1, 1, 1}, true}}) {
        CollectingTrace t;
        lines.values = values;
        RunSideband(lines, 1.0, &t);
        EXPECT_EQ(t.lines.contains(QStringLiteral("Peak Found : f:5 ")), found) << t.lines.toStdString();
    }

    // Ten lines: the ninth-smallest is the threshold; three lines: the largest.
    for (const auto& [values, expected] : std::vector<std::pair<std::vector<float>, QString>>{
             {{5, 1, 9, 3, 7, 2, 8, 4, 6, 10}, "Thold : 9\n"}, {{3, 1, 2}, "Thold : 3\n"}}) {
        CollectingTrace t;
        lines.values = values;
        RunSideband(lines, 1.0, &t);
        EXPECT_TRUE(t.lines.startsWith(expected)) << t.lines.toStdString();
    }

    // A small case text for text: one peak of two lines each side, no sidebands.
    lines.values = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AddPeak(lines.values, 10, 4);
    CollectingTrace small;
    EXPECT_TRUE(RunSideband(lines, 3.0, &small).empty());
    QString expected = QStringLiteral("Thold : 0\n============\n");
    for (int i = 0; i < 20; ++i)
        if (i != 9 && i != 10 && i != 11)
            expected += QStringLiteral("%1 (f:0) is not a peak\n").arg(i);
        else if (i != 10)
            expected += QStringLiteral("%1 (f:2) is not a peak\n").arg(i);
        else
            expected += FormatString(QStringLiteral("Peak Found : f:10 a:%g\n"), std::sqrt(16.0 + 4.0 + 4.0));
    expected +=
        FormatString(QStringLiteral("TEST\n============\nTesting peak - f:10 a:%g sb 1 +- f:3 - peak 7 "
                                    "not found\n"),
                     std::sqrt(24.0));
    EXPECT_EQ(small.lines, expected);
}

TEST_F(SpecStatisticsTest, SidebandRules) {
    WindowWith({1, 2, 3});
    ASSERT_NE(m_Window, nullptr);
    FixedLines lines;
    auto spectrum = [](int lower, float lowerAmp) {
        // Mostly empty lines: the threshold is 0.
        std::vector<float> v(101, 0.f);
        AddPeak(v, 20, 4);
        if (lower > 0)
            AddPeak(v, lower, lowerAmp);
        AddPeak(v, 25, 2);
        AddPeak(v, 10, 1.5f);
        AddPeak(v, 30, 1.5f);
        return v;
    };
    struct Case {
        const char* what;
        int lower;
        float lowerAmp;
        double spacing;
        bool passes;
    };
    const Case cases[] = {
        {"both orders present", 15, 2, 5.0, true},
        {"lower at s missing, both at 2 s present", 0, 0, 5.0, false},
        {"sideband as high as the peak", 15, 4, 5.0, true},
        {"sideband higher than the peak", 15, 4.5f, 5.0, false},
        {"sideband 1.0 d away", 16, 2, 5.0, true},
        {"sideband 1.01 d away", 16, 2, 5.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.values = spectrum(c.lower, c.lowerAmp);
        const std::vector<double> passed = RunSideband(lines, c.spacing);
        if (c.passes) {
            ASSERT_EQ(passed.size(), 1u);
            EXPECT_NEAR(passed[0], 20.0, 1e-9);
        } else {
            EXPECT_TRUE(passed.empty());
        }
    }
    // The spacing and start are the provider's: at 0.5 Hz from 100 Hz the peak stands at 110.
    lines.values = spectrum(15, 2);
    lines.spacing = 0.5;
    lines.start = 100.0;
    const std::vector<double> shifted = RunSideband(lines, 2.5);
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_NEAR(shifted[0], 110.0, 1e-9);
    // The test appends: it never empties the list itself.
    m_Window->sidebandPositions = {1.0};
    m_Window->FindSidebandPeaks(nullptr);
    EXPECT_EQ(m_Window->sidebandPositions.size(), 2u);
}

// The progress window of the runner: the shares the worker reported, from its thread.
class RecordingProgress : public I_InfoWnd {
public:
    int SetInfoValue(double percent) override {
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(percent);
        return 1;
    }
    std::mutex lock;
    std::vector<double> values;
};

TEST_F(SpecStatisticsTest, WorkerRunsUnderTheProgressRunner) {
    WindowWith({1, 2, 3});
    ASSERT_NE(m_Window, nullptr);
    RecordingProgress progress;
    bool otherThread = false;
    const std::thread::id gui = std::this_thread::get_id();
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        owner.SetProgressWindow(&progress);
        std::thread worker([&] {
            otherThread = std::this_thread::get_id() != gui;
            job.worker(&job);
        });
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    FixedLines lines;
    lines.values.assign(40, 0.f);
    AddPeak(lines.values, 20, 4);
    AddPeak(lines.values, 15, 2);
    AddPeak(lines.values, 25, 2);
    AddPeak(lines.values, 10, 1.5f);
    AddPeak(lines.values, 30, 1.5f);
    m_Window->sidebandSource = &lines;
    m_Window->sidebandSpacing = 5.0;
    m_Window->sidebandPositions.clear();
    EXPECT_TRUE(m_Window->Run(&SidebandPeakWorker, m_Window, QStringLiteral("Sidebands"), nullptr, false));
    SetProgressRunner(nullptr);
    EXPECT_TRUE(otherThread);
    ASSERT_EQ(m_Window->sidebandPositions.size(), 1u);
    EXPECT_NEAR(m_Window->sidebandPositions[0], 20.0, 1e-9);
    // One share before each line: 0, 2.5, ... 97.5.
    ASSERT_EQ(progress.values.size(), 40u);
    EXPECT_EQ(progress.values.front(), 0.0);
    EXPECT_EQ(progress.values.back(), 97.5);
}

TEST_F(SpecStatisticsTest, NoLinesOrTooFewLeaveNoPositions) {
    WindowWith({1, 2, 3});
    ASSERT_NE(m_Window, nullptr);
    FixedLines lines;
    for (const std::vector<float>& values : {std::vector<float>{}, std::vector<float>{1, 5, 5, 1}}) {
        lines.values = values;
        CollectingTrace trace;
        EXPECT_TRUE(RunSideband(lines, 1.0, &trace).empty());
        // No value gives no threshold: the test stops before it.
        EXPECT_EQ(trace.lines.isEmpty(), values.empty());
    }
}

TEST_F(SpecStatisticsTest, LineStatisticsMessage) {
    WindowWith({0, 1, 5, 1, 0, 2, 3, 0.25f});
    ASSERT_NE(m_Window->GetActiveAmplitudeProvider(), nullptr);
    struct Case {
        QString typed;
        QString threshold, share, count;
    };
    const Case cases[] = {
        {QStringLiteral("1"), FormatValueText(1.0, 5), FormatValueText(62.5, 2), QStringLiteral("5")},
        // 0 counts every non-negative line.
        {QStringLiteral("0"), FormatValueText(0.0, 5), FormatValueText(100.0, 2), QStringLiteral("8")},
        // Above every line.
        {QStringLiteral("10"), FormatValueText(10.0, 5), FormatValueText(0.0, 2), QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ValueAnswer asked;
        AnswerValue(c.typed, &asked);
        modaltest::BoxSeen box;
        modaltest::AnswerNextBox(box, nullptr);
        m_Window->ShowLinesAboveThreshold();
        EXPECT_EQ(asked.caption, QStringLiteral("Thld. [mm/s]"));
        EXPECT_EQ(asked.proposed, QStringLiteral("0"));
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.caption, QStringLiteral("Count"));
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.text, QStringLiteral("Thld.: ") + c.threshold +
                                QStringLiteral(" mm/s RMS\nLines: 8\n\n"
                                               "Lines above thld.: ") +
                                c.share + QStringLiteral("%\nLines above thld.: ") + c.count);
    }
}

TEST_F(SpecStatisticsTest, UnreadableRecordSaysErrorAndChangesNothing) {
    WindowWith({0, 1, 5, 1, 0});
    auto* provider = dynamic_cast<CProvideSpecLine*>(m_Window->GetActiveAmplitudeProvider());
    ASSERT_NE(provider, nullptr);
    auto* cell = dynamic_cast<CDataCellDynamic*>(provider->GetDataCell());
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->DeleteRecords({provider->GetRecordId()}));
    AnswerValue(QStringLiteral("1"));
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    m_Window->ShowLinesAboveThreshold();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("ERROR"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    // The peak statistics show nothing at all: no dialog, no box.
    bool shown = false;
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        shown = true;
        QMetaObject::invokeMethod(modal, "reject");
    });
    m_Window->ShowPeakWidthStatistics();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    delete poll;
}

TEST_F(SpecStatisticsTest, PeakStatisticsMessage) {
    WindowWith({0, 1, 5, 1, 0, 1, 2, 5, 2, 1, 0, 1, 4, 1, 0});
    ASSERT_NE(m_Window->GetActiveAmplitudeProvider(), nullptr);
    ValueAnswer asked;
    AnswerValue(QStringLiteral("0.5"), &asked);
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    m_Window->ShowPeakWidthStatistics();
    EXPECT_EQ(asked.caption, QStringLiteral("Threashold (mm/s)"));
    EXPECT_EQ(asked.proposed, FormatValueText(0.1, 3));
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, QStringLiteral("Info"));
    // Ascending width: two of width 1, one of width 2.
    EXPECT_EQ(box.text, QStringLiteral("True peak count:\n1: 2\n2: 1\n"));

    // A threshold above every line: no width lines.
    AnswerValue(QStringLiteral("50"), &asked);
    modaltest::BoxSeen empty;
    modaltest::AnswerNextBox(empty, nullptr);
    m_Window->ShowPeakWidthStatistics();
    ASSERT_TRUE(empty.shown);
    EXPECT_EQ(empty.text, QStringLiteral("True peak count:\n"));
}

} // namespace
