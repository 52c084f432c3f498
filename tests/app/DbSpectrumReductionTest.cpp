// The spectrum reduction engine and the commands built on it (the single-cell test, the
// threshold sweep, the averaging test) on spectra stored by the tests into the plant's file.
#include "ReductionTestSupport.h"

#include "app/dbwindow/DbReductionTests.h"
#include "app/dbwindow/DbSpectrumAveraging.h"
#include "app/dbwindow/DbSpectrumReduction.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/ValueText.h"
#include "model/cells/CellBinaries.h"
#include "model/tree/TreePaths.h"
#include "support/RecordingShellLauncher.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

using namespace cmdtest;
using namespace modaltest;
using namespace redtest;
using namespace treetest;

namespace {

// 1600 Hz at 2 Hz with one peak at 200 Hz.
std::vector<DynSample> PeakAt200(float amplitude) {
    return Lines(801, {{100, amplitude}});
}

// The tests fill one cell with records and read the engine's verdicts from the result map, whose
// key is the record's position in the cell.
class ReductionEngineTest : public ReductionWindowTest {
protected:
    void SetUp() override {
        ReductionWindowTest::SetUp();
        cell = NewSpectrumCell(plant.p1H, QStringLiteral("Test"));
    }
    // Fixes the arguments these tests do not vary and expects an empty error text, so it suits
    // runs that should not fail. The engine's return value is passed on: 1 for a finished run, 0
    // for a cancelled one, -1 for an error.
    int Reduce(float rel, float abs, float thr, ReductionResultMap& results, bool makeCell = false,
               CDataCell** made = nullptr) {
        QString error;
        const int r = ReduceSpectrumRecords(child, cell, rel, abs, thr, false, false, {0, 100}, results,
                                            makeCell, true, &error, made);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return r;
    }
    CDataCell* cell = nullptr;
};

TEST_F(ReductionEngineTest, OneRecordGivesTheFirstEntryAndAResultCellHoldingIt) {
    StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 0);
    ReductionResultMap results;
    CDataCell* made = nullptr;
    // The arguments go in as relative change, absolute change and threshold, while the cell name
    // below lists the absolute change first.
    ASSERT_EQ(Reduce(0.5f, 0.1f, 0.2f, results, true, &made), 1);
    ASSERT_EQ(results.size(), 1u);
    const ReductionResult& first = results.at(0);
    EXPECT_TRUE(first.kept);
    EXPECT_EQ(first.reason, QStringLiteral("I"));
    // The first record has nothing to be compared with, so no line is named as the cause; it is
    // kept with reason "I".
    EXPECT_EQ(first.line, -1);
    EXPECT_FLOAT_EQ(first.overall, 1.0f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("[RED]_Test_abs_0.10_rel_0.50_thld_0.20_red_1"));
    EXPECT_EQ(made->GetParent(), plant.p1H);
    EXPECT_EQ(made->GetToRoute(), 2);
    // The count is read after reopening the file, so it proves that the record was stored and not
    // just held in memory.
    EXPECT_EQ(CountAfterReopening(made), 1u);
    EXPECT_GE(tree->RowOfItem(made), 0) << "shown in the tree";
}

TEST_F(ReductionEngineTest, IdenticalRecordsAreKeptOnlyWithoutAnyMinimumChange) {
    StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 0);
    StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 60);
    ReductionResultMap results;
    ASSERT_EQ(Reduce(0.5f, 0.1f, 0.2f, results), 1);
    ASSERT_EQ(results.size(), 2u);
    // A dropped record still gets its entry, with position and overall value but without a line or
    // a reason.
    EXPECT_FALSE(results.at(1).kept);
    EXPECT_EQ(results.at(1).line, -1);
    EXPECT_EQ(results.at(1).position, 1);
    EXPECT_FLOAT_EQ(results.at(1).overall, 1.0f);
    EXPECT_TRUE(results.at(1).reason.isEmpty());

    results.clear();
    // With both minimum changes at 0, a difference of 0 is already enough. The peak of 1.0 lies
    // above the 0.2 threshold, so the second record is kept for its 200 Hz peak.
    ASSERT_EQ(Reduce(0.f, 0.f, 0.2f, results), 1);
    ASSERT_TRUE(results.at(1).kept);
    EXPECT_EQ(results.at(1).reason, QStringLiteral("SMA"));
    EXPECT_FLOAT_EQ(results.at(1).frequency, 200.0f);
}

TEST_F(ReductionEngineTest, ABigRecordDoublesOnlyItsOwnPeakThreshold) {
    // A big reference (Max1 1.5 > 5 x 0.2) keeps its threshold to itself: the small record's
    // new 0.3 peak lies above the plain 0.2 and is a finding.
    StoreSpectrum(cell, PeakAt200(1.5f), 2.0, 0);
    StoreSpectrum(cell, Lines(801, {{300, 0.3f}}), 2.0, 60);
    ReductionResultMap results;
    ASSERT_EQ(Reduce(0.5f, 0.1f, 0.2f, results), 1);
    ASSERT_TRUE(results.at(1).kept);
    EXPECT_EQ(results.at(1).reason, QStringLiteral("SMC"));
    EXPECT_FLOAT_EQ(results.at(1).frequency, 600.0f);

    // A big current record: the same new 0.3 peak lies below its own doubled threshold.
    cell = NewSpectrumCell(plant.p1H, QStringLiteral("Big"));
    StoreSpectrum(cell, PeakAt200(1.5f), 2.0, 0);
    // The record's largest peak, 1.5, exceeds 5 x 0.2 = 1.0, so its threshold doubles to 0.4 and
    // the 0.3 peak falls below it. The 200 Hz peak is unchanged and gives no finding either.
    StoreSpectrum(cell, Lines(801, {{300, 0.3f}, {100, 1.5f}}), 2.0, 60);
    results.clear();
    ASSERT_EQ(Reduce(0.5f, 0.1f, 0.2f, results), 1);
    EXPECT_FALSE(results.at(1).kept);
}

TEST_F(ReductionEngineTest, CancelMidRunKeepsThePositionsDone) {
    for (int i = 0; i < 5; ++i)
        StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 60.0 * i);
    ProgressProbe probe;
    // The flag is raised from inside the third progress report, while the engine is running.
    probe.onValue = [this](int calls) {
        if (calls == 3)
            child->SetCancelled(true);
    };
    child->SetProgressWindow(&probe);
    ReductionResultMap results;
    const int r = Reduce(0.5f, 0.1f, 0.2f, results);
    // The probe is a local object, so the window must let go of it before the test ends; the
    // cancel flag is also taken back.
    child->SetProgressWindow(nullptr);
    child->SetCancelled(false);
    EXPECT_EQ(r, 0);
    std::vector<int> positions;
    for (const auto& entry : results)
        positions.push_back(entry.first);
    // Position 3 is complete and position 4 was not begun, so a cancelled run leaves whole entries
    // only.
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NEAR(probe.values.front(), 20.0, 1e-9) << "from + (to - from) x 1 / 5";
}

TEST_F(ReductionEngineTest, ErrorsComeBackAsText) {
    ReductionResultMap results;
    QString error;
    // Called directly, because the Reduce helper would report the expected error text as a
    // failure.
    EXPECT_EQ(ReduceSpectrumRecords(child, cell, 0.5f, 0.1f, 0.2f, false, false, {0, 1}, results, false, true,
                                    &error),
              -1);
    EXPECT_EQ(error, QStringLiteral("ERROR")) << "no records";
    // Spectra of other line counts cannot be compared peak by peak.
    StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 0);
    // The 401 lines meet the 801 of the first record. The run ends with -1 and a text instead of
    // comparing the part both have in common.
    StoreSpectrum(cell, Lines(401, {{50, 1.0f}}), 2.0, 60);
    EXPECT_EQ(ReduceSpectrumRecords(child, cell, 0.5f, 0.1f, 0.2f, true, true, {0, 1}, results, false, true,
                                    &error),
              -1);
    EXPECT_EQ(error, QStringLiteral("Length conflict"));
}

// --- The single-cell test, 34532 ---

TEST(ReductionDefaultsText, OnlyLinesWithAllThreeNonNegativeItemsCount) {
    // The cases in order: a complete line, a missing item, a negative item, foreign words and
    // double spaces between items on two lines, and a key in capitals, which does not match.
    const std::pair<QString, size_t> cases[] = {
        {QStringLiteral("abs:0.05 rel:0.3 thl:0.1"), 1},
        {QStringLiteral("abs:0.05 rel:0.3"), 0},
        {QStringLiteral("abs:0.05 rel:-0.3 thl:0.1"), 0},
        {QStringLiteral("x:1 abs:1  rel:2 thl:3 other\r\nabs:4 rel:5 thl:6"), 2},
        {QStringLiteral("ABS:1 rel:2 thl:3"), 0},
    };
    for (const auto& [text, count] : cases) {
        // A new vector for each text, so that one case's count cannot depend on the entries of the
        // case before.
        std::vector<ReductionDefaults> out;
        ParseReductionDefaults(text, out);
        EXPECT_EQ(out.size(), count) << text.toStdString();
    }
    std::vector<ReductionDefaults> out;
    // A bare LF ends a line as CR LF does. The incomplete first line adds no entry and lends none
    // of its values to the second, whose abs is 1 and not 0.05.
    ParseReductionDefaults(QStringLiteral("abs:0.05 rel:0.3\nabs:1 rel:2 thl:3\r\n"), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].abs, 1.0);
    EXPECT_EQ(out[0].thl, 3.0);
}

// The cell holds three records chosen for three outcomes: the first is kept as the start, the
// identical second is dropped, and the third is kept because its peak grows from 1 to 3.
class SingleCellTestTest : public ReductionWindowTest {
protected:
    void SetUp() override {
        ReductionWindowTest::SetUp();
        // The press's point has a text note and a file cell; its spectrum gets a name that
        // would climb out of the export folder.
        cell = plant.specP1;
        cell->SetName(QStringLiteral("a/../b"));
        ASSERT_TRUE(cell->InsertIntoDb());
        StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 0);
        StoreSpectrum(cell, PeakAt200(1.0f), 2.0, 60);
        StoreSpectrum(cell, PeakAt200(3.0f), 2.0, 120);
        // The note's second line supplies the first three prompt values; its first line has no
        // items and is passed over.
        ASSERT_TRUE(plant.txt->SaveTextItem(QStringLiteral("note\nabs:0.05 rel:0.3 thl:0.1\n"), At(0)));
        tree->ReloadRows();
        ExpandAll();
        // The tests compare the folder's whole file list, so files left by an earlier run would
        // make them fail.
        QDir(GetExportFolder()).removeRecursively();
    }
    // Records the prompt's initial text, then answers with it.
    std::function<void(QWidget*)> Keep(QStringList& seen) {
        // The handler keeps a reference to the list, so the list must outlive the Run call that
        // uses it.
        return [&seen](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            seen << edit->text();
            PressOk(modal);
        };
    }
    CDataCell* cell = nullptr;
};

TEST_F(SingleCellTestTest, WritesTheReportInsideTheExportFolderAndAttachesIt) {
    // Calls to the shell are recorded here, which lets the test check what would have been shown.
    testsupport::RecordingShellLauncher launcher;
    launcher.runExitCode = 0;
    tree->SelectItems({cell});
    QStringList seen;
    // Five prompts follow one another. The first three start with the note's abs, rel and thl
    // values and the last two with 1; each is accepted unchanged.
    Run(34532, {Keep(seen), Keep(seen), Keep(seen), Keep(seen), Keep(seen)});
    ASSERT_EQ(shownDialogs, 5u);
    EXPECT_EQ(seen, (QStringList{FormatValueText(0.05, 3), FormatValueText(0.3, 3), FormatValueText(0.1, 3),
                                 QStringLiteral("1"), QStringLiteral("1")}));

    // "a/../b" becomes one safe name: the files lie in the export folder itself.
    const QStringList files = QDir(GetExportFolder()).entryList(QDir::Files, QDir::Name);
    // The expected name is built by the program's own function, so the test depends on the absence
    // of a slash and not on the replacement character.
    const QString safe = MakeSafeFileName(QStringLiteral("a/../b"));
    EXPECT_FALSE(safe.contains(u'/'));
    const QString reportName = safe + QStringLiteral("_RED_abs_0.05_rel_0.30_thld_0.10_red_1.txt");
    EXPECT_EQ(files, (QStringList{reportName, safe + QStringLiteral("_superlog.txt")}));
    QString report;
    ASSERT_TRUE(ReadUnicodeTextFile(GetExportFolder() + u'/' + reportName, report));
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // the file's line ends are CR LF
    EXPECT_TRUE(report.startsWith(QStringLiteral("Date/Time: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nSPEC. COUNT 3\n")));
    // The two saved records split into one kept for a spectrum change, the third, and one kept for
    // another reason, the starting record.
    EXPECT_TRUE(report.contains(QStringLiteral("SAVE COUNT = 2\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("SAVE by SPEC COUNT = 1\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("SAVE by OTHER COUNT = 1\n")));
    // A row begins with the record number counted from 1, the kept flag and the reason. Dashes
    // fill the columns of a record that has no line as its cause.
    EXPECT_TRUE(report.contains(QStringLiteral("001 1 I ------- ------ ------ 1.0000 \n")));
    EXPECT_TRUE(report.contains(QStringLiteral("002 0 - ------- ------ ------ 1.0000 \n")));
    EXPECT_TRUE(report.contains(QStringLiteral("003 1 S 00200.0 3.0000 1.0000 3.0000 \n")));
    QString superlog;
    ASSERT_TRUE(
        ReadUnicodeTextFile(GetExportFolder() + u'/' + safe + QStringLiteral("_superlog.txt"), superlog));
    superlog.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One kept flag per record in stored order, the same 1, 0, 1 as in the second column of the
    // report.
    EXPECT_EQ(superlog, QStringLiteral("1\n0\n1\n"));

    // The report became an item of the point's file cell.
    Reopened again(plant.path);
    std::vector<FileItemInfo> items;
    ASSERT_TRUE(again.Item(plant.pic2)->LoadFileInfoList(items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, reportName);
    // The red cell beside the source holds the two kept records.
    const std::vector<CDataCell*> red = ChildrenNamed(plant.pP1, QStringLiteral("[RED]_"));
    ASSERT_EQ(red.size(), 1u);
    // Records one and three were kept, which matches SAVE COUNT in the report.
    EXPECT_EQ(CountAfterReopening(red.front()), 2u);
    // The folder was shown with the report selected.
    ASSERT_FALSE(launcher.calls.empty());
    EXPECT_TRUE(launcher.calls.back().arguments.join(u' ').contains(reportName))
        << launcher.calls.back().arguments.join(u' ').toStdString();
}

TEST_F(SingleCellTestTest, TwoCellsOrACancelledPromptDoNothing) {
    tree->SelectItems({cell, plant.spec2V});
    // A handler is supplied although no dialog is expected; the count of 0 shows that the command
    // ended before its first prompt.
    Run(34532, {PressOk});
    EXPECT_EQ(shownDialogs, 0u);
    tree->SelectItems({cell});
    // The second prompt is cancelled after the first was accepted. No cell and no file may exist
    // then, so the command must collect its answers before it writes.
    Run(34532, {PressOk, Cancel});
    EXPECT_EQ(shownDialogs, 2u);
    EXPECT_TRUE(ChildrenNamed(plant.pP1, QStringLiteral("[RED]_")).empty());
    EXPECT_TRUE(QDir(GetExportFolder()).entryList(QDir::Files).isEmpty());
}

// --- The threshold sweep, 34547 ---

class SweepTest : public ReductionWindowTest {
protected:
    // A cell of ten records whose peak grows by 0.1 each time, so that higher thresholds keep fewer.
    CDataCell* GrowingCell(CBranch* point, const QString& name, int records, k220::PhysicalUnit unit) {
        CDataCell* c = NewSpectrumCell(point, name, unit);
        // Record i gets a peak of 1 + 0.5 x i, so ten records run from 1.0 to 5.5.
        for (int i = 0; i < records; ++i)
            StoreSpectrum(c, PeakAt200(1.0f + 0.5f * float(i)), 2.0, 60.0 * i);
        return c;
    }
};

TEST_F(SweepTest, ProtocolLogsEachCellsStepsAndProblems) {
    testsupport::RecordingShellLauncher launcher;
    CDataCell* good = GrowingCell(plant.p1H, QStringLiteral("Good"), 10, k220::UnitMmPerS);
    // Nine records in an accepted unit can be refused for their number alone, while the ten
    // records in volts below can be refused for the unit alone. Each error line thus has one
    // possible cause.
    CDataCell* few = GrowingCell(plant.p1H, QStringLiteral("Few"), 9, k220::UnitG);
    CDataCell* volts = GrowingCell(plant.p1H, QStringLiteral("Volts"), 10, k220::UnitVolt);
    tree->SelectItems({good, few, volts});
    // Collects any message box that appears; the sweep must write a cell's problem into the
    // protocol and go on to the next cell, so the list has to stay empty.
    BoxAnswerer boxes;
    // Step 0.5 from 0.5, keep share above 1: the first threshold already fails.
    Run(34547, {TypeAndOk(QStringLiteral("0.5")), TypeAndOk(QStringLiteral("0.5")),
                TypeAndOk(QStringLiteral("2")), TypeAndOk(QStringLiteral("0.5"))});
    ASSERT_EQ(shownDialogs, 4u);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join(u'|').toStdString();
    ASSERT_FALSE(launcher.calls.empty());
    // The protocol's path is taken from the last argument of the recorded shell call; the test
    // checks just the fixed part of its name.
    const QString path = launcher.calls.back().arguments.last();
    EXPECT_TRUE(path.contains(QStringLiteral("/reduce_test_"))) << path.toStdString();
    QString protocol;
    ASSERT_TRUE(ReadUnicodeTextFile(path, protocol));
    // The protocol's own CR LF became CR CR LF in the file. One replacement turns that back into
    // CR LF, which is why the texts expected below still contain it.
    protocol.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // every LF was written as CR LF
    SCOPED_TRACE(protocol.toStdString());
    const QString goodPath = GetTreeItemPath(good, false);
    EXPECT_TRUE(protocol.contains(QStringLiteral("==========\r\n") + goodPath +
                                  QStringLiteral("\r\nCount : 10\r\n")));
    // The absolute minimum change is the threshold times the factor typed last: 0.5 x 0.5 = 0.25.
    EXPECT_TRUE(protocol.contains(QStringLiteral("intThold : 0.5 [mm/s]; abs 0.25 [mm/s]; saved : ")));
    // The result is the last threshold before the failing one, a step lower: 0.5 - 0.5 = 0.
    EXPECT_TRUE(protocol.contains(QStringLiteral("RESULT intThold : 0 [mm/s]; \r\n")));
    EXPECT_TRUE(protocol.contains(
        QStringLiteral("Count : 9\r\nError algorithm require at least 10 readings!!!\r\n")));
    EXPECT_TRUE(
        protocol.contains(GetTreeItemPath(volts, false) +
                          QStringLiteral("\r\nError algorithm require readings in g or mm/s!!!\r\n")));
    // The two refused cells end with their error line and get no RESULT.
    EXPECT_EQ(protocol.count(QStringLiteral("RESULT")), 1);
}

TEST_F(SweepTest, KeepShareStopsAtTheFirstThresholdKeepingTooFew) {
    CDataCell* good = GrowingCell(plant.p1H, QStringLiteral("Good"), 10, k220::UnitMmPerS);
    // The parameters are filled in directly and the sweep is called without its prompts; the
    // protocol comes back in the same structure.
    SweepParams params;
    params.cells = {good};
    params.step = 1;
    params.start = 0.5f;
    params.keepShare = 0.5f;
    params.absFactor = 0.1f;
    // With a share of 0.5, five of the ten records would have to be kept for the sweep to go on to
    // the threshold 1.5.
    RunThresholdSweep(child, params);
    // The peaks grow by 0.5 from 1 and a change of 50 % is needed: 1, 1.5, 2.5 and 4 are kept,
    // 4 of 10, below half already at the start.
    EXPECT_TRUE(params.protocol.contains(QStringLiteral("intThold : 0.5 [mm/s]")))
        << params.protocol.toStdString();
    // The result is one step below the failing start, 0.5 - 1 = -0.5; the value is not raised to
    // zero.
    EXPECT_TRUE(params.protocol.contains(QStringLiteral("RESULT intThold : -0.5 [mm/s]; \r\n")))
        << params.protocol.toStdString();
}

// --- The averaging test, 34539 ---

class AveragingTest : public ReductionWindowTest {};

TEST_F(AveragingTest, StatisticsTakeTheThresholdAtItsSortedPosition) {
    DynRecordHeader hdr;
    hdr.ItemCount = 1601;
    // At 0.5 Hz the last of the 1601 lines lies at 800 Hz, so the frequency limit removes nothing
    // in the first checks.
    hdr.DataStep = 0.5;
    std::vector<DynSample> lines(1601);
    // The values fall from 1601 to 1, the reverse of the sorted order, so the function has to sort
    // them itself to give the expected thresholds.
    for (int i = 0; i < 1601; ++i)
        lines[size_t(i)].value = float(1601 - i); // sorted ascending, position p holds p + 1
    // 0.97 x 1601 = 1552.97, so the position is 1552 and the value there is 1553.
    EXPECT_EQ(ComputeAverageSpectrumStatistics(hdr, lines, 0.03).threshold, 1553.0f) << "floor(0.97 x 1601)";
    // A share of 2.0 gives 1 - 2 = -1 and therefore a negative position, which must not be used as
    // an index.
    EXPECT_EQ(ComputeAverageSpectrumStatistics(hdr, lines, 2.0).threshold, 1.0f)
        << "200 % clamps to position 0";
    const SpectrumStatistics all = ComputeAverageSpectrumStatistics(hdr, lines, 0.03);
    EXPECT_EQ(all.lineCount, 1601);
    EXPECT_EQ(all.largest, 1601.0f);
    // Lines above 1600 Hz are left out.
    hdr.DataStep = 2;
    EXPECT_EQ(ComputeAverageSpectrumStatistics(hdr, lines, 0.03).lineCount, 800);
}

TEST_F(AveragingTest, NineRecordsStopWithTheMessageAndTenMakeTwoCells) {
    CDataCell* nine = NewSpectrumCell(plant.p1H, QStringLiteral("Nine"));
    for (int i = 0; i < 9; ++i)
        StoreSpectrum(nine, PeakAt200(1.0f + i), 2.0, 60.0 * i);
    tree->SelectItems({nine});
    {
        // The block ends this answerer before the second half creates its own, so the boxes of the
        // two runs are not mixed.
        BoxAnswerer boxes;
        Run(34539, {PressOk, PressOk, PressOk, PressOk, PressOk});
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Algorithm requires at least 10 readings\r\n") +
                                           GetTreeItemPath(nine, false));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Error"));
    }
    // The run stopped before it made any result cell, although the prompts had all been accepted.
    EXPECT_TRUE(ChildrenNamed(plant.p1H, QStringLiteral("[RED]_")).empty());

    // Ten records of 3201 lines at 2 Hz; band mode 0 averages sorted positions 6 and 7 (peaks 7
    // and 8 at 200 Hz).
    CDataCell* ten = NewSpectrumCell(plant.p1H, QStringLiteral("Ten"));
    for (int i = 0; i < 10; ++i)
        StoreSpectrum(ten, Lines(3201, {{100, 1.0f + float(i)}, {2000, 0.5f}}), 2.0, 60.0 * i);
    tree->SelectItems({ten});
    BoxAnswerer boxes;
    Run(34539, {PressOk, PressOk, PressOk, PressOk, PressOk});
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().join(u'|').toStdString();
    const std::vector<CDataCell*> red = ChildrenNamed(plant.p1H, QStringLiteral("[RED]_Ten"));
    ASSERT_EQ(red.size(), 1u);
    // The name carries the number of averaged records, so finding the cell by this beginning also
    // checks that two records went in.
    const std::vector<CDataCell*> avg = ChildrenNamed(plant.p1H, QStringLiteral("Ten_avg 2 - "));
    ASSERT_EQ(avg.size(), 1u) << "two records averaged";
    EXPECT_TRUE(avg.front()->GetName().contains(QStringLiteral("pctOf:int")))
        << avg.front()->GetName().toStdString();
    EXPECT_GE(CountAfterReopening(red.front()), 1u);
    // The average is read back from a second opening of the file: first the index, which must hold
    // one record, then the record by its id.
    Reopened again(plant.path);
    CDataCell* stored = again.Item(avg.front());
    ASSERT_NE(stored, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    ASSERT_TRUE(stored->AsDynamic()->GetRecordIndex(index, n, nullptr, 0, 0));
    ASSERT_EQ(n, 1u);
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    ASSERT_TRUE(stored->AsDynamic()->LoadDynRecord(index[0].Id, hdr, lines));
    EXPECT_EQ(hdr.ItemCount, 800) << "cut at 1600 Hz";
    EXPECT_FLOAT_EQ(lines[100].value, 7.5f) << "the mean of 7 and 8";
}

TEST_F(AveragingTest, DifferentLineCountsInTheBandStopTheRun) {
    CDataCell* mixed = NewSpectrumCell(plant.p1H, QStringLiteral("Mixed"));
    // The record with 401 lines is number 7 on purpose. The peaks grow with i, so it sits at
    // sorted position 7, inside the pair 6 and 7 that band mode 0 averages.
    for (int i = 0; i < 10; ++i)
        StoreSpectrum(mixed, Lines(i == 7 ? 401 : 801, {{100, 1.0f + float(i)}}), 2.0, 60.0 * i);
    tree->SelectItems({mixed});
    BoxAnswerer boxes;
    Run(34539, {PressOk, PressOk, PressOk, PressOk, PressOk});
    // The error comes as a message box that names both line counts, the smaller one first here.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Cant create average - different number of lines 401 - 801"));
}

TEST_F(AveragingTest, BandModeOneTakesTheTopTenPercent) {
    CDataCell* ten = NewSpectrumCell(plant.p1H, QStringLiteral("Top"));
    for (int i = 0; i < 10; ++i)
        StoreSpectrum(ten, PeakAt200(1.0f + float(i)), 2.0, 60.0 * i);
    tree->SelectItems({ten});
    BoxAnswerer boxes;
    // The fifth prompt is the band mode; the first four keep their proposed values.
    Run(34539, {PressOk, PressOk, PressOk, PressOk, TypeAndOk(QStringLiteral("1"))});
    // Again two records are averaged, so the two band modes differ here in the position of the
    // pair and not in its size.
    const std::vector<CDataCell*> avg = ChildrenNamed(plant.p1H, QStringLiteral("Top_avg 2 - "));
    ASSERT_EQ(avg.size(), 1u);
    Reopened again(plant.path);
    CDataCell* stored = again.Item(avg.front());
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    ASSERT_TRUE(stored->AsDynamic()->GetRecordIndex(index, n, nullptr, 0, 0));
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    ASSERT_TRUE(stored->AsDynamic()->LoadDynRecord(index[0].Id, hdr, lines));
    // Positions 8 and 9 hold the peaks 9 and 10, the two largest, so their mean is 9.5 where band
    // mode 0 would give 7.5.
    EXPECT_FLOAT_EQ(lines[100].value, 9.5f) << "the mean of positions 8 and 9";
}

} // namespace
