// The database window's derived spectrum commands on the plant: the new cells and records read
// back from a second opening of the file.
#include "DbCommandTestSupport.h"
#include "DbItemsTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "model/cells/DataCellTypes.h"

#include <cmath>
#include <numbers>

using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

// A message box's text kept, then its first button.
std::function<void(QWidget*)> KeepBox(QString& text) {
    // The string is captured by reference and must outlive the run of the dialog. A dialog that is
    // not a message box fails the test and leaves the text as it was.
    return [&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->buttons().front()->click();
    };
}

// Each test stores its records through the open plant, calls Show so that new cells have rows to
// select, runs the command, and mostly checks the result through a second opening, so that only
// what reached the file counts.
class DbDerivedSpectraTest : public TreeWindowTest<CommandChild> {
protected:
    // The steps answer the dialogs in the order in which they appear. Afterwards shown holds how
    // many steps were used, so a dialog that never came shows up as a smaller count.
    void Run(uint32_t id, Steps steps) {
        ModalSteps driver(std::move(steps), nullptr);
        tree->OnCommand(int(id), 0);
        shown = driver.done;
    }
    void Show() {
        tree->ReloadRows();
        ExpandAll();
    }
    // A time record of 1024 samples of 2 kHz: a sine of 100 cycles.
    void StoreWave(CDataCell* cell, double seconds, double speed) {
        std::vector<DynSample> samples(1024, DynSample{0.f, 0});
        for (int i = 0; i < 1024; ++i)
            samples[size_t(i)].value = float(std::sin(2 * std::numbers::pi * 100 * i / 1024.0));
        int32_t id = 0;
        ASSERT_TRUE(dynamic_cast<CDataCellTimeType*>(cell)->StoreTimeRecordValues(
            id, MsToFileTime(At(seconds)), 1024, 0.5, speed, 1, samples.data(), 0, 0, 0, 0, 0));
    }
    // The time is in milliseconds after At(0), unlike the seconds of StoreWave. Every line gets
    // the same level, so a changed value in a result comes from the command.
    void StoreSpectrum(CDataCell* cell, double ms, int lines, double step, float level) {
        std::vector<DynSample> samples(size_t(lines), DynSample{level, 0});
        int32_t id = 0;
        ASSERT_TRUE(dynamic_cast<CDataCellDynamic*>(cell)->StoreDynRecordValues(
            id, MsToFileTime(At(0) + ms), lines, step, 10.0, 2, 1, samples.data(), 1.f, 0, 0));
    }
    // A null cell or one without dynamic records also gives an empty list, so a test that expects
    // no records must first check that the cell exists.
    static std::vector<DynRecordIndexEntry> Index(CDataCell* cell) {
        std::vector<DynRecordIndexEntry> entries;
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        if (dynamic)
            dynamic->CopyRecordIndex(entries);
        return entries;
    }
    size_t shown = 0;
};

TEST_F(DbDerivedSpectraTest, TimeToSpecStoresOneSpectrumPerTimeRecord) {
    StoreWave(plant.wave, 0, 25.0);
    // The second record has DBL_MAX as its speed, which has to arrive in the spectrum unchanged.
    StoreWave(plant.wave, 60, DBL_MAX);
    Show();
    tree->SelectItems({plant.wave});
    Run(34523, {TypeAndOk(QStringLiteral("Calc"))});
    EXPECT_EQ(shown, 1u);

    Reopened again(plant.path);
    auto* point = again.Item<CBranch>(plant.p1H);
    ASSERT_NE(point, nullptr);
    auto* made = dynamic_cast<CDataCellSpec*>(itemstest::ChildNamed(point, QStringLiteral("Calc")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetToRoute(), 2);
    EXPECT_EQ(UnitToText(made->GetUnit()), UnitToText(plant.wave->GetUnit()));
    const std::vector<DynRecordIndexEntry> index = Index(made);
    ASSERT_EQ(index.size(), 2u);
    const double speeds[] = {25.0, DBL_MAX};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        ASSERT_TRUE(made->LoadDynRecord(index[i].Id, hdr, lines));
        EXPECT_EQ(GetRecordTimeMs(hdr), At(60.0 * double(i)));
        EXPECT_EQ(hdr.Speed, speeds[i]);
        // Worked through: 100 x 1024 / 128 is 800, plus 1 and halved is 400 rounded down, and one
        // more line makes 401.
        ASSERT_EQ(lines.size(), 401u); // floor((floor(100 x 1024 / 128) + 1) / 2) + 1
        EXPECT_DOUBLE_EQ(hdr.DataStep, 2000.0 / 1024);
        EXPECT_EQ(lines[0].value, 0.f);
        EXPECT_EQ(lines[1].value, 0.f);
        // The lines hold RMS values: a sine of amplitude 1 gives about 0.707.
        EXPECT_NEAR(lines[100].value, 1 / std::sqrt(2.0), 0.01);
        EXPECT_EQ(hdr.FFTWindow, 2);
        EXPECT_EQ(hdr.Avg, 1);
    }
}

TEST_F(DbDerivedSpectraTest, TimeToSpecOfAnEmptyCellLeavesAnEmptyCellAndAWrongSelectionWarns) {
    Show();
    tree->SelectItems({plant.wave});
    Run(34523, {TypeAndOk(QStringLiteral("Empty"))});
    {
        Reopened again(plant.path);
        CDataCell* made = dynamic_cast<CDataCell*>(
            itemstest::ChildNamed(again.Item<CBranch>(plant.p1H), QStringLiteral("Empty")));
        // The cell must exist although there was nothing to calculate; without this check the
        // empty index below would prove nothing.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(Index(made).empty());
    }
    QString text;
    tree->SelectItems({plant.spec1H});
    Run(34523, {KeepBox(text)});
    EXPECT_EQ(text, QStringLiteral("This function requires that exactly one time data cell be selected."));
    // Cancel makes no cell.
    const uint64_t before = plant.p1H->GetChildCount();
    tree->SelectItems({plant.wave});
    Run(34523, {Cancel});
    // Counted in the open plant, where a cell made despite Cancel would appear as one more child.
    EXPECT_EQ(plant.p1H->GetChildCount(), before);
}

TEST_F(DbDerivedSpectraTest, RecalculateReducesOnlyTheFirstRecordToFiftyLines) {
    CDataCell* source = plant.AddCell(plant.p2V, 7, QStringLiteral("Source"));
    // The two records differ in level, 3 and 5, so the result tells which one was used.
    StoreSpectrum(source, 0, 401, 2.0, 3.f);
    StoreSpectrum(source, 1000, 401, 2.0, 5.f);
    Show();
    tree->SelectItems({source});
    Run(34492, {TypeAndOk(QStringLiteral("Fifty"))});
    ASSERT_EQ(shown, 1u);
    Reopened again(plant.path);
    auto* made = dynamic_cast<CDataCellSpec*>(
        itemstest::ChildNamed(again.Item<CBranch>(plant.p2V), QStringLiteral("Fifty")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLines(), 50);
    EXPECT_EQ(made->GetToRoute(), 2);
    const std::vector<DynRecordIndexEntry> index = Index(made);
    ASSERT_EQ(index.size(), 1u);
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    ASSERT_TRUE(made->LoadDynRecord(index[0].Id, hdr, lines));
    ASSERT_EQ(lines.size(), 50u);
    // The frequency range is kept: 400 steps of 2.0 are 800, so each of the 50 new steps is 16
    // wide.
    EXPECT_DOUBLE_EQ(50 * hdr.DataStep, 400 * 2.0);
    EXPECT_EQ(GetRecordTimeMs(hdr), At(0));
    EXPECT_EQ(lines[0].value, 0.f);
    // Eight source steps go into one new line, yet the level stays 3, so the values are not added
    // up.
    EXPECT_EQ(lines[1].value, 3.f);
    EXPECT_EQ(hdr.Max1, 3.f);
}

TEST_F(DbDerivedSpectraTest, MarkSpecSameTimeMarksOnlyRecordsOfExactlyTheSameMillisecond) {
    CDataCell* a = plant.AddCell(plant.p2V, 7, QStringLiteral("A"));
    CDataCell* b = plant.AddCell(plant.p2V, 7, QStringLiteral("B"));
    StoreSpectrum(a, 0, 4, 1.0, 1.f);
    StoreSpectrum(a, 5000, 4, 1.0, 1.f);
    StoreSpectrum(a, 9000, 4, 1.0, 1.f);
    StoreSpectrum(b, 0, 8, 2.0, 7.f);    // same time, other content: marks
    StoreSpectrum(b, 5001, 4, 1.0, 1.f); // one millisecond later: does not
    Show();
    tree->SelectItems({a, b});
    QString text;
    Run(34536, {KeepBox(text)});
    EXPECT_EQ(text, QStringLiteral("DONE!\n\nZemo5 Count - 1"));
    {
        Reopened again(plant.path);
        std::vector<int32_t> instruments;
        for (const DynRecordIndexEntry& e : Index(again.Item(a)))
            instruments.push_back(e.Header.Instrument);
        // Of the records at 0, 5000 and 9000 ms only the first has a partner in the other cell.
        // The mark is the instrument number 15, and only the first cell gets it; the other stays
        // at 0.
        EXPECT_EQ(instruments, (std::vector<int32_t>{15, 0, 0}));
        EXPECT_EQ(child->CountInstrumentRecords(again.Item(a)), 1);
        EXPECT_EQ(child->CountInstrumentRecords(again.Item(b)), 0);
        // A static cell has no such records to count and gives -1, which differs from a spectrum
        // cell with no marked record.
        EXPECT_EQ(child->CountInstrumentRecords(plant.overall), -1);
    }
    // B against A: nothing of B has a twin in A but the first.
    CDataCell* c = plant.AddCell(plant.p2V, 7, QStringLiteral("C"));
    // 77 ms matches none of the times in the first cell, so the message has no count line.
    StoreSpectrum(c, 77, 4, 1.0, 1.f);
    Show();
    tree->SelectItems({a, c});
    Run(34536, {KeepBox(text)});
    EXPECT_EQ(text, QStringLiteral("DONE!"));
    // The mark from the first run is gone: a new run does not keep earlier marks that no longer
    // have a partner.
    EXPECT_EQ(child->CountInstrumentRecords(a), 0);
}

} // namespace
