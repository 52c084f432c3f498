// The tree's spectrum service commands and the spectra derived from stored records, run through
// the tree's dispatch with their prompts answered, the new cells and records read back after
// reopening the file.
#include "TreeCommandSupport.h"
#include "TreeTestSupport.h"

#include "app/tree/DbTreeSpectra.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/SeriesHelpers.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <cmath>

using namespace treetest;
using treecmdtest::Answerer;
using treecmdtest::CountingChild;
using treecmdtest::RecordingWindow;
using treecmdtest::ScopedRecordingRunner;

namespace {

// The prompts a command showed: their titles and initial texts.
struct TreeSpectraSeen {
    std::vector<QString> titles;
    std::vector<QString> shown;
};

// A stored record read back: its header and line values.
struct Record {
    DynRecordHeader hdr{};
    std::vector<float> values;
};

// Acts on the plant's live tree, then judges results mostly through a second DB_SQLite opened on
// the same file, so that a change held in memory alone does not pass. The 2V spectrum cell is the
// source for the median, sum, test-series and peak-free commands; the bump cell is the source for
// the frequency-response export.
class TreeSpectraTest : public TreeWindowTest<CountingChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CountingChild>::SetUp();
        // The plant gives this cell no unit of its own. A known one is set and written here so
        // that the tests can tell whether a derived cell took over its source's unit.
        plant.spec2V->SetUnit(k220::UnitMmPerS);
        ASSERT_TRUE(plant.spec2V->InsertIntoDb());
        ExpandAll();
    }
    // Calls the handler directly, so the command has finished when this returns and its effects
    // can be checked on the next line. Where a command prompts, the Answerer has to exist before
    // the call.
    void Command(uint32_t id) { tree->OnCommand(int(id), 0); }

    // Stores one record with the values as consecutive lines, step Hz apart, at the given seconds
    // after the plant's base time. The cell must be a CDataCellDynamic, as the cast result is used
    // directly. A failed ASSERT in here leaves this helper only; the calling test runs on, marked
    // as failed.
    static void StoreSpec(CDataCell* cell, double seconds, const std::vector<float>& values,
                          double step = 1.0) {
        std::vector<DynSample> s(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            s[i] = {values[i], 0};
        int32_t id = 0;
        ASSERT_TRUE(dynamic_cast<CDataCellDynamic*>(cell)->StoreDynRecordValues(
            id, MsToFileTime(treetest::At(seconds)), int32_t(values.size()), step, 25, 0, 0, s.data(), 1.f, 0,
            0));
    }
    // Line k holds k + 1.
    static std::vector<float> Rising(int n) {
        std::vector<float> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = float(i + 1);
        return v;
    }
    // The cell's records in the file after reopening, in id order.
    std::vector<Record> Records(int32_t cellId) const {
        // The connection is local to this call and the records are copied out, so the result
        // outlives it. Cell pointers from the fixture belong to another DB_SQLite, hence the
        // lookup by id.
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        auto* cell = db ? dynamic_cast<CDataCellDynamic*>(db->FindCell(cellId)) : nullptr;
        std::vector<Record> out;
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t n = 0;
        // When the file does not open or the cell is missing, the && stops before the index call
        // and n stays 0. The loop is then skipped and an empty list returned, with the failure
        // recorded.
        EXPECT_TRUE(cell && cell->GetRecordIndex(entries, n, nullptr, 0, 100));
        for (uint64_t i = 0; i < n; ++i) {
            Record r;
            std::vector<DynSample> lines;
            EXPECT_TRUE(cell->LoadDynRecord(entries[i].Id, r.hdr, lines));
            for (const DynSample& s : lines)
                r.values.push_back(s.value);
            out.push_back(std::move(r));
        }
        return out;
    }
    // The child of the branch added by the command: the one the fixture does not know.
    CDataCell* NewCellUnder(CBranch* branch, const std::vector<CDataCell*>& known) const {
        // Searches the live tree, not the file, and returns the first data cell that is not in
        // known. Cells made by earlier commands must therefore be listed too, or one of them could
        // be returned as the new one. Null means the command added no cell.
        for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(branch->GetDbChild(i));
            if (cell && std::find(known.begin(), known.end(), cell) == known.end())
                return cell;
        }
        return nullptr;
    }
    // The median command with its four answers on the 2V spectrum; its new cell.
    CDataCell* RunMedian(std::deque<QString> texts, TreeSpectraSeen* seen = nullptr) {
        // Selects the source, queues the answers and runs the command. Fewer than four texts make
        // the prompts end in a cancel, which the cancel test uses. Null is returned when no
        // unknown cell appears under 2V.
        tree->SelectItems({plant.spec2V});
        Answerer answers;
        answers.promptTexts = std::move(texts);
        Command(34478);
        if (seen) {
            seen->titles = answers.promptTitles;
            seen->shown = answers.promptsShown;
        }
        // The two cells the plant puts under 2V, plus those that earlier runs in the same test
        // have added to madeBefore.
        std::vector<CDataCell*> known = madeBefore;
        known.insert(known.end(), {plant.orbit, plant.spec2V});
        return NewCellUnder(plant.p2V, known);
    }
    // Cells from earlier RunMedian calls in the same test. A test that runs the command again has
    // to append each result here, or NewCellUnder could find the old cell again.
    std::vector<CDataCell*> madeBefore;
    // The local clock as the new cell's name stamps it.
    static QString LocalStamp() {
        // The fields run from year to second and are zero-padded to a fixed width, so comparing
        // two stamps as strings orders them by time.
        SYSTEMTIME st;
        GetLocalSystemTime(st);
        return QString::asprintf("%04d_%02d_%02d_%02d_%02d_%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                                 st.wMinute, st.wSecond);
    }
    // Plants a trigger through the sqlite3 tool that aborts inserts into Tbl_Cell for this one
    // parent. Records and cells of other branches can still be stored. False means that the tool
    // did not run, did not finish within ten seconds or reported an error.
    bool RefuseCellsUnder(CBranch* branch) const {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {plant.path,
                      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell WHEN NEW.Parent = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                          .arg(branch->GetId())});
        return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
    }
};

} // namespace

TEST_F(TreeSpectraTest, MedianSpecAsksFourValuesAndMakesAnUnroutedCellOfTheSourcesUnit) {
    // Two source records, so that the result must hold one derived record for each.
    StoreSpec(plant.spec2V, 0, Rising(1201));
    StoreSpec(plant.spec2V, 60, Rising(1201));
    // The name carries the local time as the clock shows it, in a zone off UTC too.
    const testsupport::ScopedEnv berlin("TZ", "Europe/Berlin");
    TreeSpectraSeen seen;
    // Stamps taken just before and after the command bracket the time in the cell's name; an
    // equality check would fail whenever the second changes in between.
    const QString before = LocalStamp();
    CDataCell* created = RunMedian({"0", "30000", "0", "0"}, &seen);
    const QString after = LocalStamp();
    EXPECT_EQ(seen.titles, (std::vector<QString>{"Fmin (Hz)", "Fmax (Hz)", "Fill Missing", "Median Coef."}));
    // The initial texts are fixed proposals: 25600 Hz is offered although the stored records end
    // at 1200 Hz.
    EXPECT_EQ(seen.shown, (std::vector<QString>{FormatValueText(0, 3), FormatValueText(25600, 3), "1",
                                                FormatValueText(0.75, 2)}));
    ASSERT_NE(created, nullptr);
    EXPECT_GE(tree->RowOfItem(created), 0);
    EXPECT_GE(child->forcedTreeRepaints, 1);

    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    CDataCell* stored = db->FindCell(created->GetId());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetToRoute(), 2);
    EXPECT_TRUE(k220::UnitsEqual(stored->GetUnit(), k220::UnitMmPerS));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Spectrum_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d$"))
                    .match(stored->GetName())
                    .hasMatch())
        << stored->GetName().toStdString();
    // Skips the nine characters of "Spectrum_" and leaves the time stamp.
    const QString stamp = stored->GetName().mid(9);
    EXPECT_TRUE(before <= stamp && stamp <= after)
        << stamp.toStdString() << " not within " << before.toStdString() << " .. " << after.toStdString();
    // Closes this connection before Records opens its own. The stored pointer belongs to it and
    // must not be used after this line.
    db.reset();

    // Fmin 0 zeroes line 0 only: the window minimum is 0 while line 0 is in it, then 2; Fmax
    // beyond the range keeps the top.
    const std::vector<Record> records = Records(created->GetId());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].hdr.Time, MsToFileTime(treetest::At(0)));
    ASSERT_EQ(records[0].values.size(), 1201u);
    EXPECT_EQ(records[0].values[500], 0.f);
    EXPECT_EQ(records[0].values[501], 2.f);
    EXPECT_EQ(records[0].values[1200], 701.f);
}

TEST_F(TreeSpectraTest, MedianSpecFillAndCoefficientChooseTheQuantile) {
    StoreSpec(plant.spec2V, 0, Rising(1201));
    struct Case {
        QString fill, coef;
        float first, last;
    };
    // Maximum: line 0 sees lines 0..500, the last line itself. Median with filling: 501 copies
    // of the zeroed line 0 and lines 1..500; without: lines 0..500 only.
    for (const Case& c : {Case{"0", "1", 501, 1201}, Case{"1", "0.5", 0, 1201}, Case{"0", "0.5", 251, 951}}) {
        CDataCell* created = RunMedian({"0", "30000", c.fill, c.coef});
        ASSERT_NE(created, nullptr);
        const std::vector<Record> records = Records(created->GetId());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].values.front(), c.first) << c.fill.toStdString() << " " << c.coef.toStdString();
        EXPECT_EQ(records[0].values.back(), c.last) << c.fill.toStdString() << " " << c.coef.toStdString();
        // Each run makes a cell of its own.
        madeBefore.push_back(created);
    }
}

TEST_F(TreeSpectraTest, MedianSpecEndsOnACancelOrAWrongSelection) {
    StoreSpec(plant.spec2V, 0, Rising(1201));
    // Taken after the source record is stored, and compared at the end to show that none of the
    // attempts left a cell row in the file.
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    // Cancel at the third prompt; a text that is no number; two cells; a static cell.
    EXPECT_EQ(RunMedian({"0", "100"}), nullptr);
    EXPECT_EQ(RunMedian({"0", "abc", "1", "0.5"}), nullptr);
    for (const std::vector<I_DB_TreeItem*>& selection :
         {std::vector<I_DB_TreeItem*>{plant.spec2V, plant.spec1H},
          std::vector<I_DB_TreeItem*>{plant.overall}}) {
        tree->SelectItems(selection);
        Answerer answers;
        answers.promptTexts = {"0", "100", "1", "0.5"};
        Command(34478);
        // All four prompts appear even for a selection the command cannot use, so the selection
        // has no effect until the questions are answered.
        EXPECT_EQ(answers.promptsShown.size(), 4u);
    }
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}

TEST_F(TreeSpectraTest, ARefusedInsertLeavesNoNewCellForEitherMedianCommand) {
    StoreSpec(plant.spec2V, 0, Rising(1201));
    // Set after the source record is stored, so the commands find a valid source and fail at
    // inserting the new cell.
    ASSERT_TRUE(RefuseCellsUnder(plant.p2V));
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    // Row and child counts cover the live tree. A cell that the file refused must not stay behind
    // there either.
    const int rows = tree->GetRowCount();
    const uint64_t children = plant.p2V->GetChildCount();
    EXPECT_EQ(RunMedian({"0", "30000", "1", "0.5"}), nullptr);
    {
        tree->SelectItems({plant.spec2V});
        Answerer answers;
        answers.promptTexts = {"10", "1000"};
        Command(34558);
        EXPECT_EQ(answers.promptsShown.size(), 2u);
    }

    EXPECT_EQ(plant.p2V->GetChildCount(), children);
    EXPECT_EQ(tree->GetRowCount(), rows);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}

TEST_F(TreeSpectraTest, SumSpecAddsTheRecordsLineByLineIntoANewRecordOfTheCell) {
    // The values use different decimal places, so each sum shows which records went into it, and
    // the lengths differ on purpose.
    StoreSpec(plant.spec2V, 0, {1, 2, 3});
    StoreSpec(plant.spec2V, 60, {10, 20, 30, 40, 50});
    StoreSpec(plant.spec2V, 120, {100, 200, 300});
    tree->SelectItems({plant.spec2V});
    // Drops whatever building the window and the tree has counted, so that the checks below see
    // this command's notifications alone.
    child->reloaded.clear();
    child->listRefreshes = 0;
    Command(34592);
    const std::vector<Record> records = Records(plant.spec2V->GetId());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].values, (std::vector<float>{111, 222, 333, 40, 50}));
    EXPECT_EQ(records[3].hdr.ItemCount, 5);
    EXPECT_EQ(records[3].hdr.DataStep, 1.0);
    // The sum is stamped later than its newest source, not with the time of one of them.
    EXPECT_GT(records[3].hdr.Time, MsToFileTime(treetest::At(120)));
    EXPECT_EQ(child->reloaded, (std::vector<CDataCell*>{plant.spec2V}));
    EXPECT_EQ(child->listRefreshes, 1);

    // Not exactly one spectrum cell: nothing.
    tree->SelectItems({plant.spec2V, plant.spec1H});
    Command(34592);
    EXPECT_EQ(Records(plant.spec2V->GetId()).size(), 4u);
}

TEST(TestSpectrumRecordTest, ThePeakWalksOnceAcrossTheLinesOneSecondApart) {
    struct Case {
        int32_t k;
        int32_t line;
    };
    for (const Case& c : {Case{0, 0}, Case{50000, 500}, Case{99999, 1000}, Case{1, 0}, Case{100, 1}}) {
        const TestSpectrumRecord r = MakeTestSpectrumRecord(c.k);
        EXPECT_EQ(r.peakLine, c.line) << c.k;
        EXPECT_EQ(r.speed, double(c.line)) << c.k;
        EXPECT_EQ(r.timeMs, c.k * 1000.0) << c.k;
    }
}

TEST_F(TreeSpectraTest, TestSpectraWantOneSpectrumCellAndStoreTheWholeSeries) {
    struct Case {
        std::vector<I_DB_TreeItem*> selection;
        QString message;
    };
    // The count of selected cells and the kind of cell are refused with different messages, each
    // in a single error box.
    for (const Case& c : {Case{{plant.spec2V, plant.spec1H}, "Select 1 cell"},
                          Case{{plant.overall}, "Select a cell with spectrum records"}}) {
        tree->SelectItems(c.selection);
        Answerer answers;
        Command(33926);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, c.message);
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("Error"));
    }

    tree->SelectItems({plant.spec2V});
    Command(33926);
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    auto* cell = dynamic_cast<CDataCellDynamic*>(db->FindCell(plant.spec2V->GetId()));
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    // The same arguments as in Records; the final 100 is no cap on the number of entries, since
    // 100000 are expected back.
    ASSERT_TRUE(cell->GetRecordIndex(entries, n, nullptr, 0, 100));
    ASSERT_EQ(n, 100000u);
    struct Expect {
        uint64_t index;
        int32_t line;
        double seconds;
    };
    // Reading the two ends of the series checks its order and range without loading all the
    // records.
    for (const Expect& e : {Expect{0, 0, 0}, Expect{99999, 1000, 99999}}) {
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        ASSERT_TRUE(cell->LoadDynRecord(entries[e.index].Id, hdr, lines));
        ASSERT_EQ(lines.size(), 1001u);
        // These times count from the program's time zero, without the At() base that the other
        // records use.
        EXPECT_EQ(hdr.Time, MsToFileTime(e.seconds * 1000.0));
        EXPECT_EQ(hdr.Speed, double(e.line));
        EXPECT_EQ(hdr.FFTWindow, 2);
        EXPECT_EQ(hdr.DataStep, 1.0);
        // Exactly one line may be 1 and the rest must be 0. ASSERT stops at the first wrong line
        // instead of reporting a thousand.
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i].value, int32_t(i) == e.line ? 1.f : 0.f) << i;
    }
}

namespace {

// A frequency-response record: the two units leading the parameter block, then the lines.
void StoreFResp(CDataCell* cell, double seconds, double step, const std::vector<FRespSample>& items,
                const k220::PhysicalUnit& first, const k220::PhysicalUnit& second) {
    // The units are copied in as raw bytes, one directly after the other, and the rest of the
    // block stays zero. Their order matters to the export, which shows the second unit over the
    // first.
    std::vector<uint8_t> params(328, 0);
    std::memcpy(params.data(), &first, sizeof first);
    std::memcpy(params.data() + sizeof first, &second, sizeof second);
    DynRecordHeader h{};
    h.Time = MsToFileTime(treetest::At(seconds));
    // The items are handed over as a bare pointer, so this count has to match the vector's length.
    h.ItemCount = int32_t(items.size());
    h.DataStep = step;
    int id = -1;
    ASSERT_TRUE(cell->GetDb()->SaveFrequencyResponseRecord(cell, id, h, params.data(), items.data()));
}

} // namespace

TEST_F(TreeSpectraTest, FrfExportMakesASpecCellOfAmplitudeAndFoldedPhase) {
    // Phases outside 0 to 360 are stored on purpose: -90 must come out as 270 and 370 as 10, while
    // 45 stays. The later records carry Hz units, so the expected unit can come from the first
    // record alone.
    StoreFResp(plant.bump, 0, 0.5, {{1.f, -90.f, 0.9f, 0}, {2.f, 45.f, 0.8f, 0}}, k220::UnitMmPerS,
               k220::UnitG);
    StoreFResp(plant.bump, 60, 0.25, {{3.f, 370.f, 0.9f, 0}}, k220::UnitHz, k220::UnitHz);
    StoreFResp(plant.bump, 120, 1.0, {{4.f, 0.f, 0.9f, 0}}, k220::UnitHz, k220::UnitHz);
    RecordingWindow window;
    ScopedRecordingRunner runner(window);
    tree->SelectItem(plant.bump);
    Command(34384);
    // One progress text per source record, in order.
    EXPECT_EQ(window.texts, (std::vector<QString>{"1/3", "2/3", "3/3"}));
    CDataCell* created = NewCellUnder(plant.hit, {plant.bump});
    ASSERT_NE(created, nullptr);
    EXPECT_GE(tree->RowOfItem(created), 0);

    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    auto* stored = dynamic_cast<CDataCellSpec*>(db->FindCell(created->GetId()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Bump_Spec"));
    // The second unit divided by the first, with the text cut to 19 characters.
    EXPECT_EQ(
        k220::GetUnitDisplayText(stored->GetUnit()),
        (k220::GetUnitDisplayText(k220::UnitG) + "/" + k220::GetUnitDisplayText(k220::UnitMmPerS)).left(19));
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    ASSERT_TRUE(stored->GetRecordIndex(entries, n, nullptr, 0, 100));
    ASSERT_EQ(n, 3u);
    // Each derived record keeps the time and the line step of its own source, which is why the
    // three steps differ.
    const double seconds[3] = {0, 60, 120};
    const double steps[3] = {0.5, 0.25, 1.0};
    for (uint64_t i = 0; i < n; ++i) {
        EXPECT_EQ(entries[i].Header.Time, MsToFileTime(treetest::At(seconds[i])));
        EXPECT_EQ(entries[i].Header.DataStep, steps[i]);
    }
    DynRecordHeader hdr{};
    std::vector<PhaseSample> lines;
    ASSERT_TRUE(stored->LoadSpecPhaseRecord(entries[0].Id, hdr, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].amplitude, 1.f);
    EXPECT_EQ(lines[0].phase, 270.f);
    EXPECT_EQ(lines[1].phase, 45.f);
    ASSERT_TRUE(stored->LoadSpecPhaseRecord(entries[1].Id, hdr, lines));
    EXPECT_FLOAT_EQ(lines[0].phase, 10.f);
}

TEST_F(TreeSpectraTest, FrfExportOfNoRecordsGivesAnEmptyCellOfTheSourcesUnit) {
    tree->SelectItem(plant.bump);
    Command(34384);
    CDataCell* created = NewCellUnder(plant.hit, {plant.bump});
    ASSERT_NE(created, nullptr);
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    CDataCell* stored = db->FindCell(created->GetId());
    ASSERT_NE(stored, nullptr);
    // With no record to take a pair of units from, the new cell falls back on the unit of the
    // source cell.
    EXPECT_TRUE(k220::UnitsEqual(stored->GetUnit(), plant.bump->GetUnit()));
    EXPECT_EQ(Records(created->GetId()).size(), 0u);

    // Another kind of cell: nothing.
    tree->SelectItem(plant.spec2V);
    // Counted after the export above has made its cell, so the comparison covers the second
    // attempt alone.
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    Command(34384);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}

TEST_F(TreeSpectraTest, PeakFreeCopyZeroesOutsideTheBandAndBridgesThePeaks) {
    // 3201 lines of 1 Hz: a falling level with peaks at 300 and 501.
    std::vector<float> values(3201);
    // The level falls from 4 to 0.8 and never reaches 0, so a zero in the result comes from the
    // command and not from the input.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 4.f - 0.001f * float(i);
    values[300] += 1.f;
    values[501] += 3.f;
    StoreSpec(plant.spec2V, 0, values);
    tree->SelectItems({plant.spec2V});
    Answerer answers;
    answers.promptTexts = {"10", "1000"};
    Command(34558);
    EXPECT_EQ(answers.promptsShown,
              (std::vector<QString>{FormatValueText(2500, 3), FormatValueText(10000, 3)}));
    EXPECT_EQ(answers.promptTitles, (std::vector<QString>{"FMin (Hz)", "FMax (Hz)"}));
    CDataCell* created = NewCellUnder(plant.p2V, {plant.orbit, plant.spec2V});
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), QStringLiteral("Spectrum__NEW_MEDIAN"));
    EXPECT_GE(tree->RowOfItem(created), 0);
    SaveArtefact(tree, QStringLiteral("tree-peak-free-copy"));
    const std::vector<Record> records = Records(created->GetId());
    ASSERT_EQ(records.size(), 1u);
    const std::vector<float>& out = records[0].values;
    ASSERT_EQ(out.size(), 3201u);
    // Outside the band 0, but for the dither that parts equal neighbours; inside, the peak
    // bridging with the command's band and dither step.
    for (size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(out[i], 0.f) << i;
    // A small tolerance instead of equality, because the dither may shift these zeros slightly.
    for (size_t i = 1000; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.f, 0.001) << i;
    std::vector<DynSample> expected(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        expected[i] = {values[i], 0};
    DynRecordHeader info{};
    info.ItemCount = int32_t(values.size());
    info.DataStep = 1.0;
    // BridgePeaks works in place on a copy of the source lines. The exact comparison that follows
    // shows that the command passes on the answered band and this dither step; it does not test
    // the bridging itself, as both sides use the same function.
    ASSERT_TRUE(BridgePeaks(expected.data(), info, 10, 1000, 0.0001f));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], expected[i].value) << i;
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    EXPECT_EQ(db->FindCell(created->GetId())->GetToRoute(), 2);
    EXPECT_TRUE(k220::UnitsEqual(db->FindCell(created->GetId())->GetUnit(), k220::UnitMmPerS));
}

TEST_F(TreeSpectraTest, PeakFreeCopyOfALineBeyondTheRecordCopiesNothing) {
    // 8192 lines of 1 Hz end at 8191 Hz, so the answered upper limit of 10000 Hz lies on a line
    // the record does not have.
    std::vector<float> values(8192, 1.f);
    StoreSpec(plant.spec2V, 0, values);
    tree->SelectItems({plant.spec2V});
    {
        Answerer answers;
        answers.promptTexts = {"2500", "10000"};
        Command(34558);
    }
    CDataCell* created = NewCellUnder(plant.p2V, {plant.orbit, plant.spec2V});
    ASSERT_NE(created, nullptr);
    // The cell is still made, but the record is left out. The median command differs: there an
    // upper limit beyond the range is accepted.
    EXPECT_EQ(Records(created->GetId()).size(), 0u);

    // An envelope spectrum is no spectrum cell of this kind: nothing after the two prompts.
    CDataCell* envSpec = plant.AddCell(plant.w1, 8, QStringLiteral("EnvSpec"));
    StoreSpec(envSpec, 0, values);
    // The cell was added through the data layer after the window's rows were built, so they are
    // rebuilt and expanded before it is selected.
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({envSpec});
    // Counted after AddCell, so that the envelope cell itself is included.
    const int cells = CountRows(plant.path, QStringLiteral("Tbl_Cell"));
    Answerer env;
    env.promptTexts = {"10", "1000"};
    Command(34558);
    EXPECT_EQ(env.promptsShown.size(), 2u);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_Cell")), cells);
}
