// The date generator, the gap filling command and the reference copy between machines: the
// day counts and generated series, and on real files reopened by a fresh object the filled
// gaps and the copied references.
#include "app/dbtools/DateGenerator.h"

#include "DbCommandTestSupport.h"
#include "ModalDriver.h"
#include "core/LocaleTestSupport.h"
#include "core/texts/StrTreeAction.h"
#include "database/CellDataFileSupport.h"
#include "model/cells/RefSpec.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSearch.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using namespace platform::ui;
using namespace modaltest;
using namespace dbtest;

namespace {

// Control ids of the label and the edit field in the gap filling's question dialogs.
constexpr int IDC_PROMPT = 1383;
constexpr int IDC_VALUE = 1384;

// Fields not given, such as the milliseconds, stay zero from the braces.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    return st;
}

// Month, day and time parts are padded to two digits, so for four-digit years comparing two texts
// as strings orders them like the times themselves. The range checks below rely on this.
QString DateGeneratorText(const SYSTEMTIME& st) {
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(st.wYear)
        .arg(st.wMonth, 2, 10, QLatin1Char('0'))
        .arg(st.wDay, 2, 10, QLatin1Char('0'))
        .arg(st.wHour, 2, 10, QLatin1Char('0'))
        .arg(st.wMinute, 2, 10, QLatin1Char('0'))
        .arg(st.wSecond, 2, 10, QLatin1Char('0'));
}

// Runs the generator without showing its dialog, from 2024-01-01 10:00:00. The seed is set before
// the times are generated and has a fixed default, so equal arguments give equal series. An empty
// result means that the generator made no times.
std::vector<QString> Generate(double frequency, double deviation, int count, uint32_t seed = 7) {
    GenDateTimeDlg dialog;
    dialog.m_FirstDate = Time(2024, 1, 1, 10);
    dialog.m_DayFrequency = frequency;
    dialog.m_DayDeviation = deviation;
    dialog.SetSeed(seed);
    dialog.GenerateTimes(count);
    std::vector<QString> texts;
    for (const SYSTEMTIME& st : dialog.GetTimes())
        texts.push_back(DateGeneratorText(st));
    return texts;
}

// Keeps a picture of the widget for people to look at. The result of the save is not checked, so a
// picture that cannot be written does not fail the test.
void DateGeneratorSaveArtefact(QWidget* widget, const char* name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name)));
}

// Text that is neither a number nor one fraction reads as 0, while 1/0 gives infinity. The series
// test below uses that infinity as a bad input. The regional settings are fixed so that the
// reading of numbers does not depend on the machine.
TEST(DateGeneratorTest, DayCountsReadOneNumberOrAFraction) {
    ScopedRegionalSettings english(EnglishSettings());
    EXPECT_EQ(ParseDayCount(QStringLiteral("14")), 14);
    EXPECT_EQ(ParseDayCount(QStringLiteral("3/4")), 0.75);
    EXPECT_EQ(ParseDayCount(QStringLiteral("1/2/3")), 0);
    EXPECT_EQ(ParseDayCount(QStringLiteral("abc")), 0);
    EXPECT_TRUE(std::isinf(ParseDayCount(QStringLiteral("1/0"))));
}

// Steps are counted in days from the first date: 1 January plus 14 is the 15th, plus 14 the 29th,
// plus 14 again 12 February.
TEST(DateGeneratorTest, SeriesFollowTheFrequencyAndTheDeviation) {
    EXPECT_EQ(Generate(14, 0, 3),
              (std::vector<QString>{"2024-01-01 10:00:00", "2024-01-15 10:00:00", "2024-01-29 10:00:00"}));
    // Under one day of deviation: random times of day from 06:00:00 to 11:59:59, no day offset.
    const std::vector<QString> half = Generate(14, 0.5, 4);
    ASSERT_EQ(half.size(), 4u);
    EXPECT_EQ(half[0], "2024-01-01 10:00:00");
    const char* days[] = {"2024-01-01", "2024-01-15", "2024-01-29", "2024-02-12"};
    // Starts at 1 because the first time is the given start itself, 10:00:00, and gets no random
    // time of day.
    for (size_t i = 1; i < half.size(); ++i) {
        EXPECT_TRUE(half[i].startsWith(QLatin1String(days[i]))) << half[i].toStdString();
        // The date and the space after it take 11 characters, so the rest is the time.
        const QString time = half[i].mid(11);
        EXPECT_GE(time, QStringLiteral("06:00:00")) << i;
        EXPECT_LE(time, QStringLiteral("11:59:59")) << i;
    }
    EXPECT_EQ(Generate(14, 0.5, 4), half);    // the seed decides the draws
    EXPECT_NE(Generate(14, 0.5, 4, 8), half); // another seed other times
    // A deviation of days moves each time by at most that many days from the step.
    const std::vector<QString> wide = Generate(14, 3, 2);
    ASSERT_EQ(wide.size(), 2u);
    // The step lands on 15 January, so three days either way span the 12th to the 18th. The
    // comparison is between strings: a bare date sorts before every time on that day, and the
    // upper bound lets through times on the 18th before 23:00.
    EXPECT_GE(wide[1], QStringLiteral("2024-01-12")) << wide[1].toStdString();
    EXPECT_LE(wide[1], QStringLiteral("2024-01-18 23")) << wide[1].toStdString();

    // Negative, infinite, NaN and far too large deviations must each give no times at all, not a
    // shortened series.
    for (double bad : {-1.0, ParseDayCount(QStringLiteral("1/0")), std::nan(""), 1e12}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Generate(14, bad, 3).empty());
    }
    EXPECT_TRUE(Generate(ParseDayCount(QStringLiteral("1/0")), 0, 3).empty());
}

// Reads the proposed values from the open dialog, types others and presses OK, then checks what
// the dialog's members hold.
TEST(DateGeneratorTest, TheDialogOpensWithItsProposalAndOkReadsTheTexts) {
    ScopedRegionalSettings english(EnglishSettings());
    GenDateTimeDlg dialog;
    QString frequency, deviation, caption;
    QDate shown;
    // Armed before DoModal, which blocks until the dialog is closed. The handler only collects
    // texts; they are compared after the dialog is gone.
    WhenModal([&](QWidget* modal) {
        DateGeneratorSaveArtefact(modal, "date-generator");
        caption = modal->windowTitle();
        frequency = Item<QLineEdit>(modal, 1751)->text();
        deviation = Item<QLineEdit>(modal, 1752)->text();
        shown = Item<QDateEdit>(modal, 1747)->date();
        Item<QDateEdit>(modal, 1747)->setDate(QDate(2024, 1, 1));
        Item<QLineEdit>(modal, 1751)->setText(QStringLiteral("3/4"));
        Item<QLineEdit>(modal, 1752)->setText(QStringLiteral("1/2/3"));
        QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, QStringLiteral("Date generator"));
    EXPECT_EQ(frequency, QStringLiteral("14"));
    EXPECT_EQ(deviation, QStringLiteral("4"));
    EXPECT_EQ(shown, QDate::currentDate());
    // The typed 3/4 becomes 0.75 and the malformed 1/2/3 becomes 0, by the same rules as
    // ParseDayCount.
    EXPECT_EQ(dialog.m_DayFrequency, 0.75);
    EXPECT_EQ(dialog.m_DayDeviation, 0);
    EXPECT_EQ(dialog.m_FirstDate.wYear, 2024);
    EXPECT_EQ(dialog.m_FirstDate.wDay, 1);
    dialog.GenerateTimes(2);
    ASSERT_EQ(dialog.GetTimes().size(), 2u);
    // 0.75 of a day is 64,800,000 ms, or 18 hours. With a deviation of 0 the step is exact.
    EXPECT_EQ(SystemTimeToMs(dialog.GetTimes()[1]) - SystemTimeToMs(dialog.GetTimes()[0]), 0.75 * 86'400'000);
}

// Runs the tools on database files, with an owner widget for their dialogs and a record of the
// questions asked.
class CellToolsTest : public CellDataFileTest {
protected:
    // Returns the times of the cell's stored values in minutes after At(0) and appends the values
    // themselves to the second list. That list must not be null and is not cleared here. The cell
    // is looked up by id, so this also works after a reopen.
    static std::vector<double> Minutes(PlantFile& file, int32_t cellId, std::vector<double>* values) {
        std::vector<double> minutes;
        std::vector<MeasValue> stored;
        EXPECT_TRUE(file.db->ReadAllStatValues(file.db->FindCell(cellId), stored));
        for (const MeasValue& v : stored) {
            minutes.push_back((GetRecordTimeMs(v) - At(0)) / 60000.0);
            values->push_back(v.value1);
        }
        return minutes;
    }
    // Answers the three questions of the gap filling with the values, recording captions.
    // Each question's dialog lives where the one before it did, so the next answer waits for
    // any modal window: it is armed just before the OK that closes the current one.
    void AnswerGapQuestions(std::vector<QString> answers) {
        // Ends the chain: after the last answer no further handler is armed.
        if (answers.empty())
            return;
        // The answers are captured by value, since the handler runs after this call has returned;
        // mutable lets it take the first one off its own copy.
        WhenModal([this, answers](QWidget* modal) mutable {
            // Recorded before anything is typed, so the last part is the value the dialog
            // proposes, as in "Static interval|Interval [min]|1".
            m_Asked.push_back(modal->windowTitle() + "|" + Item<QLabel>(modal, IDC_PROMPT)->text() + "|" +
                              Item<QLineEdit>(modal, IDC_VALUE)->text());
            const QString answer = answers.front();
            answers.erase(answers.begin());
            // An empty answer stands for cancelling: Escape closes the dialog and the remaining
            // answers are dropped.
            if (answer.isEmpty()) {
                Key(modal, Qt::Key_Escape);
                return;
            }
            AnswerGapQuestions(answers);
            Item<QLineEdit>(modal, IDC_VALUE)->setText(answer);
            QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
        });
    }
    std::vector<QString> m_Asked;
    QWidget m_Owner;
};

// Two cells get the same values; one is filled through the questions, the other by a direct call
// of FillDataGaps. Both must hold the same series when read from the reopened file.
TEST_F(CellToolsTest, GapFillingAsksThreeValuesAndFillsLikeTheCellsOwnFilling) {
    PlantFile file;
    MakeFile(file, QStringLiteral("plant"));
    auto* chosen = AddCell<CDataCellStatic>(file, 1, QStringLiteral("Overall"));
    auto* twin = AddCell<CDataCellStatic>(file, 1, QStringLiteral("Twin"));
    // The second value lies 1800 s, or 30 minutes, after the first. An interval of 5 minutes
    // therefore gives seven values, from 0 to 30.
    for (CDataCellStatic* cell : {chosen, twin})
        StoreValues(cell, {{0, 2.0}, {1800, 3.0}});
    // Ids outlast the reopen; the cell pointers belong to the database object that it replaces.
    const int32_t chosenId = chosen->GetId();
    const int32_t twinId = twin->GetId();

    // Cancel at the second question fills nothing.
    AnswerGapQuestions({"5", ""});
    GenerateGapData(&m_Owner, {chosen});
    EXPECT_EQ(m_Asked.size(), 2u);
    m_Asked.clear();

    AnswerGapQuestions({"5", "360", "20"});
    // The null entry checks that a gap in the selection does not stop the filling of the cell
    // beside it.
    GenerateGapData(&m_Owner, {chosen, nullptr});
    EXPECT_EQ(m_Asked,
              (std::vector<QString>{"Static interval|Interval [min]|1", "Dynamic interval|Interval [min]|360",
                                    "Tolerance|Tolerated time deviation [%]|20"}));
    // The same answers in the units of the cell's own call: 5 minutes are 300,000 ms and 20
    // percent is 0.2.
    ASSERT_TRUE(twin->FillDataGaps(300000, 0.2, 0));
    Reopen(file);
    std::vector<double> chosenValues, twinValues;
    EXPECT_EQ(Minutes(file, chosenId, &chosenValues), (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(Minutes(file, twinId, &twinValues), (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(chosenValues, twinValues);
}

// Pump (the source), Fan and Mill, each with the point P1 holding "Overall" and "Spec".
class ReferenceCopyTest : public CellToolsTest {
protected:
    // Only the source's cells get references. The cells of the other two machines match them by
    // name and type but start without any, so a reference found there later must come from a copy.
    void SetUp() override {
        CellToolsTest::SetUp();
        MakeFile(m_File, QStringLiteral("plant"));
        m_Root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
        auto* overall = AddCell<CDataCellStatic>(m_File, 1, QStringLiteral("Overall"));
        auto* spec = AddCell(m_File, 7, QStringLiteral("Spec"));
        ASSERT_TRUE(overall->SaveRefValues({Value(At(1), 4.5)}));
        RefSpec reference;
        for (float v : {1.f, 2.f})
            reference.lines.Add(new SDS_FLOAT(v));
        ASSERT_TRUE(spec->SaveRefXml(reference));
        for (const char* name : {"Fan", "Mill"}) {
            CBranch* machine = AddBranch(*m_File.db, m_Root, BRANCH_MACHINE, QString::fromUtf8(name));
            CBranch* point = AddBranch(*m_File.db, machine, BRANCH_POINT_1D, QStringLiteral("P1"));
            // For each machine the static cell comes first and the spectrum second, so machine n
            // has its ids at 2n and 2n + 1; Mill's are at 2 and 3.
            m_Ids.push_back(AddCell(m_File, 1, QStringLiteral("Overall"), point)->GetId());
            m_Ids.push_back(AddCell(m_File, 7, QStringLiteral("Spec"), point)->GetId());
        }
    }
    // True only when both cells carry the source's references: exactly one static value of 4.5 and
    // a spectrum of two lines. A missing or unreadable one gives false. Cells are looked up by id
    // at each call, so it can be used before and after a reopen.
    bool HasReferences(size_t machine) {
        std::vector<MeasValue> values;
        Find(m_File, m_Ids[2 * machine])->LoadRefValues(values);
        std::unique_ptr<RefSpec> spec;
        const bool hasSpec =
            Find(m_File, m_Ids[2 * machine + 1])->LoadRefSpec(spec) && spec && spec->lines.GetCount() == 2;
        return values.size() == 1 && values[0].value1 == 4.5 && hasSpec;
    }
    // The machines other than the source in tree order; first: where the first of them is in
    // m_Ids (0 for Fan, 1 for Mill).
    std::vector<I_DB_TreeItem*> OtherMachines(size_t& first) {
        std::vector<I_DB_TreeItem*> machines;
        CollectMachines(m_Root, machines);
        // Takes out the source, which is collected along with the others. If nothing remains,
        // first is set to 1, so callers check the result for being empty before they use the
        // index.
        std::erase(machines, static_cast<I_DB_TreeItem*>(m_File.machine));
        first = !machines.empty() && machines.front()->GetName() == QStringLiteral("Fan") ? 0 : 1;
        return machines;
    }
    // The machine's two cells, as the file holds them now.
    std::vector<CDataCell*> CellsOf(size_t machine) {
        // Static cell first, then spectrum. The pointers are good only until the next Reopen.
        return {Find(m_File, m_Ids[2 * machine]), Find(m_File, m_Ids[2 * machine + 1])};
    }
    PlantFile m_File;
    // Set once in SetUp from the first database object, so the machines are collected before a
    // test reopens the file.
    CBranch* m_Root = nullptr;
    std::vector<int32_t> m_Ids; // Fan's two cells, then Mill's
};

// The copy reaches one machine only, the first other one in tree order. The test does not assume
// whether that is Fan or Mill.
TEST_F(ReferenceCopyTest, TheMachinesReferencesGoToEveryMatchingCellOfTheFirstOtherMachine) {
    std::vector<I_DB_TreeItem*> machines;
    CollectMachines(m_Root, machines);
    ASSERT_EQ(machines.size(), 3u);
    std::vector<I_DB_TreeItem*> others(machines);
    std::erase(others, static_cast<I_DB_TreeItem*>(m_File.machine));

    // Two items, or a point, do nothing.
    CopyMachineData(&m_Owner, {m_File.machine, others[0]});
    CopyMachineData(&m_Owner, {m_File.point});
    EXPECT_FALSE(HasReferences(0));

    CopyMachineData(&m_Owner, {m_File.machine});
    // Worked out before the reopen, while the collected pointers still belong to the open tree.
    const bool fanFirst = others[0]->GetName() == QStringLiteral("Fan");
    Reopen(m_File);
    EXPECT_EQ(HasReferences(0), fanFirst);
    EXPECT_EQ(HasReferences(1), !fanFirst);

    // Starts at 5 rather than 0, so that a reset of the counter would be noticed as well as an
    // increase.
    int counter = 5;
    EXPECT_FALSE(CopyMatchingCellData(m_File.machine, m_File.point, counter));
    EXPECT_FALSE(CopyMatchingCellData(nullptr, m_File.machine, counter));
    EXPECT_EQ(counter, 5);
}

TEST_F(ReferenceCopyTest, ReferencesTheFileRefusesAreToldAndFailTheCopy) {
    size_t first = 0;
    const std::vector<I_DB_TreeItem*> machines = OtherMachines(first);
    ASSERT_FALSE(machines.empty());
    const std::vector<CDataCell*> targets = CellsOf(first);
    // The trigger makes SQLite abort each update of the Ref column. The source's references can
    // still be read, so it is the storing that fails.
    ASSERT_TRUE(cmdtest::RunOnFile(m_File.path,
                                   QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Ref ON "
                                                  "Tbl_Cell BEGIN SELECT RAISE(ABORT, 'refused'); END;")));

    BoxSeen box;
    // Armed first, because the message box blocks the copy until it is answered.
    AnswerNextBox(box, nullptr);
    CopyMachineData(&m_Owner, {m_File.machine});
    // The expected text is the heading and then one line for each target's path, in the order
    // static cell, spectrum.
    QString told = g_strTreeAction.CellsNotChanged;
    for (const CDataCell* cell : targets)
        told += QLatin1Char('\n') + GetTreeItemPath(cell, true);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text.toStdString(), told.toStdString());
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);

    // The same copy called directly: it returns false, lists the refused targets and counts
    // nothing as copied.
    int counter = 0;
    std::vector<CDataCell*> notStored;
    EXPECT_FALSE(CopyMatchingCellData(m_File.machine, machines.front(), counter, &notStored));
    EXPECT_EQ(notStored, targets);
    EXPECT_EQ(counter, 0);

    ASSERT_TRUE(cmdtest::RunOnFile(m_File.path, QStringLiteral("DROP TRIGGER refuse;")));
    // Reads the references from the file again, not from cells that took part in the failed copy.
    Reopen(m_File);
    EXPECT_FALSE(HasReferences(0));
    EXPECT_FALSE(HasReferences(1));
}

// The source cells' references are bytes that are no reference: nothing failed to save, and the
// box says what did fail.
TEST_F(ReferenceCopyTest, ReferencesOfTheSourceThatCannotBeReadAreToldAsSuch) {
    size_t first = 0;
    const std::vector<I_DB_TreeItem*> machines = OtherMachines(first);
    ASSERT_FALSE(machines.empty());
    const std::vector<CDataCell*> targets = CellsOf(first);
    std::vector<CDataCell*> sources;
    // Both of the source's cells are collected, so neither has a readable reference left and both
    // targets must be listed.
    m_File.machine->CollectCells(sources);
    QStringList ids;
    for (const CDataCell* cell : sources)
        ids << QString::number(cell->GetId());
    // Written straight into the table with SQL, past the cells' own save calls, to get three bytes
    // that do not parse as a reference.
    ASSERT_TRUE(cmdtest::RunOnFile(
        m_File.path,
        QStringLiteral("UPDATE Tbl_Cell SET Ref = X'010203' WHERE ID IN (%1);").arg(ids.join(u','))));

    BoxSeen box;
    AnswerNextBox(box, nullptr);
    CopyMachineData(&m_Owner, {m_File.machine});
    QString told = g_strTreeAction.CellsSourceNotRead;
    for (const CDataCell* cell : targets)
        told += QLatin1Char('\n') + GetTreeItemPath(cell, true);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text.toStdString(), told.toStdString());

    // Unreadable sources and refused targets go into separate lists. The list of unread ones names
    // the target cells that got nothing, not the source cells, and the list of unstored ones stays
    // empty.
    int counter = 0;
    std::vector<CDataCell*> notStored;
    std::vector<CDataCell*> notRead;
    EXPECT_FALSE(
        CopyMatchingCellData(m_File.machine, machines.front(), counter, &notStored, nullptr, &notRead));
    EXPECT_TRUE(notStored.empty());
    EXPECT_EQ(notRead, targets);
    EXPECT_EQ(counter, 0);
    Reopen(m_File);
    EXPECT_FALSE(HasReferences(0));
    EXPECT_FALSE(HasReferences(1));
}

// The source spectrum is in mm/s and the target in g. The spectrum's reference is not copied,
// while the static cell beside it still gets its own.
TEST_F(ReferenceCopyTest, AReferenceSpectrumWhoseUnitDoesNotConvertIsKeptAndTold) {
    // Held in a named local so that the display unit settings stay in force for the whole test.
    const cmdtest::OneDisplayUnit settings;
    size_t first = 0;
    const std::vector<I_DB_TreeItem*> machines = OtherMachines(first);
    ASSERT_FALSE(machines.empty());
    std::vector<CDataCell*> spectra;
    m_File.machine->CollectCells(spectra);
    // Leaves the source's one spectrum at index 0; the matching target is appended after it as
    // index 1.
    std::erase_if(spectra, [](CDataCell* cell) { return !cell->IsSpecType(); });
    ASSERT_EQ(spectra.size(), 1u);
    spectra.push_back(Find(m_File, m_Ids[2 * first + 1]));
    spectra[0]->SetUnit(k220::UnitMmPerS);
    spectra[1]->SetUnit(k220::UnitG);
    // Stores the changed units before the copy runs.
    for (CDataCell* cell : spectra)
        ASSERT_TRUE(cell->InsertIntoDb());

    BoxSeen box;
    AnswerNextBox(box, nullptr);
    CopyMachineData(&m_Owner, {m_File.machine});
    EXPECT_TRUE(box.shown);
    // Only the spectrum is named in the box, as the static cell's copy succeeded.
    EXPECT_EQ(box.text.toStdString(),
              (g_strTreeAction.CellsKeepReference + QLatin1Char('\n') + GetTreeItemPath(spectra[1], true))
                  .toStdString());
    Reopen(m_File);
    // The target had no reference before the copy, so keeping its state means that there is still
    // none to load.
    std::unique_ptr<RefSpec> spec;
    EXPECT_FALSE(Find(m_File, m_Ids[2 * first + 1])->LoadRefSpec(spec));
    std::vector<MeasValue> values;
    EXPECT_TRUE(Find(m_File, m_Ids[2 * first])->LoadRefValues(values)) << "the static cell's is copied";
}

// The file as MakeFile builds it holds a single machine, so there is no target. The user is told
// so in a warning box.
TEST_F(CellToolsTest, ASingleMachineIsWarnedAbout) {
    PlantFile file;
    MakeFile(file, QStringLiteral("single"));
    BoxSeen box;
    AnswerNextBox(box, nullptr);
    CopyMachineData(&m_Owner, {file.machine});
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Not found another machines"));
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
}

} // namespace
