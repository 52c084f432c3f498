// The CSV import into a static cell, driven through its controls on a real .vxb file: the
// columns proposed from the export's own document, what is stored and read back after
// reopening, the lines skipped, and the refusals that keep the dialog open.
#include "importexport/gui/ImportDataDlg.h"

#include "ImportExportGuiSupport.h"
#include "core/ProgramTime.h"
#include "support/ScopedFileSizeLimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cfloat>

using namespace platform::ui;
using namespace importexporttest;
using controlstest::ClickAnswering;
using controlstest::RunDriven;
using modaltest::BoxSeen;
using modaltest::Item;

namespace {

// Ids of the controls the tests drive, given to Item and ClickAnswering; they have to match the
// dialog's own numbers.
constexpr int IDC_IMPORT = 1612;
constexpr int IDC_DATE_COL = 1615;
constexpr int IDC_VALUE_COL = 1616;
constexpr int IDC_SPEED_COL = 1617;
constexpr int IDC_HEADER = 1618;
constexpr int IDC_FIRST_LINE = 1619;

// The data export's document with phase and speed (windows-1252 "°"), and a value in
// exponent form after it.
const QByteArray kExportDocument =
    "date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; phase[\xB0]; speed[RPM]; \r\n"
    "2024-03-05 14:07:09.250; 1.2346; 45.5; 1480; \r\n"
    "2024-03-05 15:07:09.000; 1.3; -; -; \r\n"
    "2024-03-05 16:07:09.000; 1.5e+07; 44.8; 1480; \r\n";

// A point in time in plain numbers, so an expected one can be written as a short list: {2024, 3,
// 5, 14, 7, 9, 250} is 14:07:09.250 on 5 March 2024.
struct Stamp {
    int year, month, day, hour, minute, second, ms;
};

// The fraction of an SQL timestamp counts nanoseconds, so dividing by 1000000 gives milliseconds:
// 250000000 becomes 250.
Stamp StampOf(const MeasValue& v) {
    const SQL_TIMESTAMP_STRUCT ts = FileTimeToSqlTimestamp(v.time);
    return {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)};
}

// Compares part by part, so a failure names the part that is wrong.
void ExpectStamp(const MeasValue& v, const Stamp& s) {
    const Stamp got = StampOf(v);
    EXPECT_EQ(got.year, s.year);
    EXPECT_EQ(got.month, s.month);
    EXPECT_EQ(got.day, s.day);
    EXPECT_EQ(got.hour, s.hour);
    EXPECT_EQ(got.minute, s.minute);
    EXPECT_EQ(got.second, s.second);
    EXPECT_EQ(got.ms, s.ms);
}

class ImportDataDlgTest : public PlantFileTest {
protected:
    // Runs the dialog on the file; the drive gets the shown dialog.
    int Run(CDataCell* cell, const QString& path, const std::function<void(QWidget*)>& drive) {
        // The dialog lives only for this call. A test that asks it for its columns or units
        // afterwards builds its own, as the first one does.
        ImportDataDlg dialog(cell, path);
        return RunDriven(dialog, drive);
    }
};

} // namespace

TEST_F(ImportDataDlgTest, TheExportsDocumentIsProposedAndReadBackIntoAnAmplitudePhaseCell) {
    // Type 14 holds amplitude with phase, and its import needs a speed column as well. Type 1,
    // used further down, holds a single value.
    CDataCell* cell = AddCell(14, QStringLiteral("APS"), k220::UnitMmPerS);
    // The id is kept because StoredValues reads the tree again, after which the cell pointer must
    // not be used.
    const int32_t id = cell->GetId();
    const QString path = WriteFile(QStringLiteral("export.csv"), kExportDocument);
    ImportDataDlg dialog(cell, path);
    int date = -1, value = -1, speed = -1;
    bool importEnabled = false, enterKeptOpen = false;
    QString header, firstLine, caption;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        controlstest::SaveArtefact(modal, QStringLiteral("ImportDataDlg"));
        caption = modal->windowTitle();
        // Entry 0 of each list means no column, so the positions count the fields from 1: date 1,
        // amplitude 2, phase 3, speed 4.
        date = Item<QComboBox>(modal, IDC_DATE_COL)->currentIndex();
        value = Item<QComboBox>(modal, IDC_VALUE_COL)->currentIndex();
        speed = Item<QComboBox>(modal, IDC_SPEED_COL)->currentIndex();
        header = Item<QLineEdit>(modal, IDC_HEADER)->text();
        firstLine = Item<QLineEdit>(modal, IDC_FIRST_LINE)->text();
        importEnabled = Item<QPushButton>(modal, IDC_IMPORT)->isEnabled();
        // Focus is moved away from the import button, so Enter is pressed in a list and must
        // neither import nor close the dialog.
        Item<QComboBox>(modal, IDC_SPEED_COL)->setFocus();
        modaltest::Key(modal, Qt::Key_Return);
        enterKeptOpen = modal->isVisible();
        QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT), Qt::LeftButton);
    });
    EXPECT_EQ(caption, "Import from CSV");
    EXPECT_EQ(date, 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(speed, 4);
    // This getter counts from 0, unlike the lists: the phase is the third field, so its index is
    // 2.
    EXPECT_EQ(dialog.GetPhaseColumn(), 2);
    EXPECT_TRUE(k220::UnitsEqual(dialog.GetValueUnit(), k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(dialog.GetSpeedUnit(), k220::UnitRpm));
    // The file's single byte for the degree sign has to arrive as the Unicode character, and the
    // trailing separator and blank are kept.
    EXPECT_EQ(header,
              QStringLiteral("date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; phase[°]; speed[RPM]; "));
    EXPECT_EQ(firstLine, "2024-03-05 14:07:09.250; 1.2346; 45.5; 1480; ");
    EXPECT_TRUE(importEnabled);
    EXPECT_TRUE(enterKeptOpen) << "only an import run ends the dialog with OK";
    ASSERT_EQ(result, IDOK);

    const std::vector<MeasValue> stored = StoredValues(id);
    // Three data lines go in and two come out. The skipped line does not stop the import or undo
    // the lines before it.
    ASSERT_EQ(stored.size(), 2u) << "the value in exponent form skips its line";
    ExpectStamp(stored[0], {2024, 3, 5, 14, 7, 9, 250});
    // Type 2 is a value with a phase; a scalar value has type 1.
    EXPECT_EQ(GetMeasValueType(stored[0]), 2);
    EXPECT_DOUBLE_EQ(stored[0].value1, 1.2346);
    EXPECT_DOUBLE_EQ(stored[0].value2, 45.5);
    EXPECT_NEAR(stored[0].speed, 1480.0 / 60.0, 1e-9) << "RPM 1480 as 24.6667 Hz";
    ExpectStamp(stored[1], {2024, 3, 5, 15, 7, 9, 0});
    // The second line has "-" for both phase and speed and is still stored: a missing reading is
    // marked in the value, not treated as a bad line.
    EXPECT_DOUBLE_EQ(stored[1].value1, 1.3);
    EXPECT_FALSE(HasMeasValueSpeed(stored[1])) << "a \"-\" speed is none, not standstill";
    EXPECT_EQ(stored[1].value2, DBL_MAX) << "a \"-\" phase is none, not 0°";
}

TEST_F(ImportDataDlgTest, TheHeadOfTheFileDecidesWhichLinesAreData) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* header;
        const char* firstLine;
        int proposedDate, proposedValue;
        std::vector<Stamp> stored;
    };
    // In the last case the digits after the dot are a decimal fraction, so ".25" is 250 ms and
    // ".5" is 500 ms, not 25 and 5. Its lines for 31 February and for month 0 are dropped, so five
    // data lines leave three values.
    const Case cases[] = {
        {"no header: the first line is data, no column is proposed",
         "2024-03-05 10:00:00.000;1.5\n2024-03-05 11:00:00.000;2.5\n",
         "",
         "2024-03-05 10:00:00.000;1.5",
         0,
         0,
         {{2024, 3, 5, 10, 0, 0, 0}, {2024, 3, 5, 11, 0, 0, 0}}},
        {"a comment line and a header are both skipped",
         "// written by hand\nDate;Value[mm/s]\n2024-03-05 10:00:00.000;1.5\n",
         "Date;Value[mm/s]",
         "2024-03-05 10:00:00.000;1.5",
         1,
         2,
         {{2024, 3, 5, 10, 0, 0, 0}}},
        {"a third line with a letter is parsed as data and fails its date",
         "Date;Value[mm/s]\n2024-03-05 10:00:00.000;1.5\nAbc;2\n2024-03-05 12:00:00.000;3\n",
         "Date;Value[mm/s]",
         "2024-03-05 10:00:00.000;1.5",
         1,
         2,
         {{2024, 3, 5, 10, 0, 0, 0}, {2024, 3, 5, 12, 0, 0, 0}}},
        {"fractions of the second, and dates that name no day",
         "Date;Value[mm/s]\n2024-03-05 14:07:09.25;1\n2024-03-05 14:07:10.5;2\n2024-03-05 14:07:11.250;3\n"
         "2024-02-31 10:00:00.000;4\n2024-00-05 10:00:00.000;5\n",
         "Date;Value[mm/s]",
         "2024-03-05 14:07:09.25;1",
         1,
         2,
         {{2024, 3, 5, 14, 7, 9, 250}, {2024, 3, 5, 14, 7, 10, 500}, {2024, 3, 5, 14, 7, 11, 250}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a cell and a file of its own, so values stored by an earlier case cannot
        // be counted in a later one.
        CDataCell* cell = AddCell(1, QStringLiteral("W%1").arg(++n), k220::UnitMmPerS);
        const int32_t id = cell->GetId();
        const QString path = WriteFile(QStringLiteral("head%1.csv").arg(n), c.bytes);
        QString header, firstLine;
        int date = -1, value = -1;
        bool enabledBefore = true;
        const int result = Run(cell, path, [&](QWidget* modal) {
            header = Item<QLineEdit>(modal, IDC_HEADER)->text();
            firstLine = Item<QLineEdit>(modal, IDC_FIRST_LINE)->text();
            auto* dateCombo = Item<QComboBox>(modal, IDC_DATE_COL);
            auto* valueCombo = Item<QComboBox>(modal, IDC_VALUE_COL);
            date = dateCombo->currentIndex();
            value = valueCombo->currentIndex();
            enabledBefore = Item<QPushButton>(modal, IDC_IMPORT)->isEnabled();
            // Chosen in each case, also where the header has already proposed the same columns.
            // Without a header nothing is proposed, and this choice is what enables the import
            // button.
            ChooseEntry(dateCombo, 1);
            ChooseEntry(valueCombo, 2);
            QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT), Qt::LeftButton);
        });
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(firstLine, c.firstLine);
        EXPECT_EQ(date, c.proposedDate);
        EXPECT_EQ(value, c.proposedValue);
        // Import is enabled from the start only when both a date and a value column were proposed.
        EXPECT_EQ(enabledBefore, c.proposedDate > 0 && c.proposedValue > 0);
        ASSERT_EQ(result, IDOK);
        const std::vector<MeasValue> stored = StoredValues(id);
        // Has to stop the test on a difference, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(stored.size(), c.stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            ExpectStamp(stored[i], c.stored[i]);
            EXPECT_EQ(GetMeasValueType(stored[i]), 1);
            EXPECT_FALSE(HasMeasValueSpeed(stored[i])) << "no speed column";
        }
        // The fixture's tree is read again for the next case.
        m_Point = dynamic_cast<CBranch*>(m_Db->FindCell(id)->GetParent());
        ASSERT_NE(m_Point, nullptr);
    }
}

TEST_F(ImportDataDlgTest, AUnitMismatchAsksAndNoKeepsTheDialogOpen) {
    CDataCell* cell = AddCell(1, QStringLiteral("Acc"), k220::UnitG);
    const int32_t id = cell->GetId();
    const QString path =
        WriteFile(QStringLiteral("mms.csv"), "date;amplitude[mm/s]\n2024-03-05 10:00:00.000;2.5\n");
    BoxSeen no, yes;
    bool openAfterNo = false;
    // 99 cannot be mistaken for the expected 0 if the drive stops early.
    size_t storedAfterNo = 99;
    const int result = Run(cell, path, [&](QWidget* modal) {
        no = ClickAnswering(modal, IDC_IMPORT, QMessageBox::No);
        openAfterNo = modal->isVisible();
        // Read while the dialog is still open, between the two answers, so that nothing stored
        // after No can be told apart from what Yes stores later.
        std::vector<MeasValue> values;
        m_Db->ReadStaticValues(cell, values);
        storedAfterNo = values.size();
        yes = ClickAnswering(modal, IDC_IMPORT, QMessageBox::Yes);
    });
    EXPECT_EQ(no.text, "The data cell unit does not match with unit of imported data. \n\nCan you use unit "
                       "from data cell?");
    EXPECT_EQ(no.caption, "Warning");
    EXPECT_EQ(no.icon, QMessageBox::Warning);
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(storedAfterNo, 0u);
    // The same click asks again after a No, so the earlier answer is not remembered.
    EXPECT_TRUE(yes.shown);
    ASSERT_EQ(result, IDOK);
    const std::vector<MeasValue> stored = StoredValues(id);
    ASSERT_EQ(stored.size(), 1u);
    // Yes converts nothing: 2.5 read under mm/s is stored as 2.5 in the cell that counts in g.
    EXPECT_DOUBLE_EQ(stored[0].value1, 2.5) << "the file's number taken in the cell's unit";
}

TEST_F(ImportDataDlgTest, RefusalsShowTheirMessageAndKeepTheDialogOpen) {
    struct Case {
        const char* name;
        int32_t cellType;
        QByteArray bytes;
        bool clearDate; // the date choice taken away without the dialog hearing of it
        const char* text;
        const char* caption;
        QMessageBox::Icon icon;
    };
    // The first case takes away a column that was proposed. The other two use type 14 and leave
    // out one of the two columns it needs besides the value, first speed, then phase.
    const Case cases[] = {
        {"no date column", 1, "date;amplitude[mm/s]\n2024-03-05 10:00:00.000;1\n", true,
         "Select column index for date/time and value!", "Information", QMessageBox::Information},
        {"amplitude and phase without a speed column", 14,
         "date;amplitude[mm/s];phase[\xB0]\n2024-03-05 10:00:00.000;1;10\n", false,
         "Data not contain speed values", "Warning", QMessageBox::Warning},
        {"amplitude and phase without a phase column", 14,
         "date;amplitude[mm/s];speed[RPM]\n2024-03-05 10:00:00.000;1;1480\n", false,
         "Data not contain phase values", "Warning", QMessageBox::Warning},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCell* cell = AddCell(c.cellType, QStringLiteral("R%1").arg(++n), k220::UnitMmPerS);
        const QString path = WriteFile(QStringLiteral("refused%1.csv").arg(n), c.bytes);
        BoxSeen seen;
        bool open = false;
        const int result = Run(cell, path, [&](QWidget* modal) {
            // setCurrentIndex does not send the activated signal that a user's choice does. The
            // import button therefore stays enabled from the proposal, and the click gets as far
            // as the check for missing columns.
            if (c.clearDate)
                Item<QComboBox>(modal, IDC_DATE_COL)->setCurrentIndex(0);
            seen = ClickAnswering(modal, IDC_IMPORT);
            open = modal->isVisible();
        });
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_TRUE(open);
        // The drive never closes the dialog, so IDCANCEL shows that the refused import did not end
        // it with IDOK.
        EXPECT_EQ(result, IDCANCEL);
        std::vector<MeasValue> values;
        // Read through the open m_Db and not through StoredValues, so the tree stays as it is and
        // the next case can add its cell.
        m_Db->ReadStaticValues(cell, values);
        EXPECT_TRUE(values.empty());
    }
}

TEST_F(ImportDataDlgTest, AFailedStoreKeepsTheDialogOpen) {
    CDataCell* cell = AddCell(1, QStringLiteral("Full"), k220::UnitMmPerS);
    const int32_t id = cell->GetId();
    const QString path =
        WriteFile(QStringLiteral("full.csv"), "date;amplitude[mm/s]\n2024-03-05 10:00:00.000;1\n");
    bool open = false;
    const int result = Run(cell, path, [&](QWidget* modal) {
        {
            // A rollback journal, so the store has to grow a file: a write-ahead log reuses the
            // room it holds.
            m_Db->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            // SQLite answers with the mode in force and may keep the old one, so the switch is
            // checked before the test relies on it.
            EXPECT_EQ(m_Db->GetJournalMode(), QStringLiteral("delete"));
            // The limit holds only inside this block. It is lifted before the dialog closes and
            // before StoredValues reads the file again.
            testsupport::ScopedFileSizeLimit full(1);
            QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT), Qt::LeftButton);
        }
        open = modal->isVisible();
    });
    EXPECT_TRUE(open) << "a store that failed does not end the dialog as done";
    EXPECT_EQ(result, IDCANCEL);
    // Nothing of the failed store may remain, not even after the file has been read again.
    EXPECT_TRUE(StoredValues(id).empty());
}

TEST_F(ImportDataDlgTest, NoCellOrNoFileEndsAtOnce) {
    CDataCell* cell = AddCell(1, QStringLiteral("C"), k220::UnitMmPerS);
    const QString path = WriteFile(QStringLiteral("a.csv"), "date;amplitude[mm/s]\n");
    // First no cell with a file that exists, then a real cell with a file that does not. Both end
    // with the same message.
    for (auto [target, file] :
         {std::pair<CDataCell*, QString>{nullptr, path}, {cell, m_Dir.file("missing.csv")}}) {
        BoxSeen seen;
        // Set up before the dialog is built, so the box is answered whether the constructor or
        // DoModal shows it. RunDriven is not used, because no dialog stays open to be driven.
        QPointer<QTimer> poll = modaltest::WhenModal(controlstest::AnswerBox(seen));
        ImportDataDlg dialog(target, file);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // The QPointer is null if the timer has already deleted itself, and deleting null does
        // nothing. If it still exists, it must go before seen does, since its callback writes
        // there.
        delete poll.data();
        EXPECT_EQ(seen.text, "Data Cell not exist!");
        EXPECT_EQ(seen.caption, "Error");
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
    }
}

TEST_F(ImportDataDlgTest, AScalarCellTakesItsSpeedsAndIgnoresThePhase) {
    CDataCell* cell = AddCell(1, QStringLiteral("W"), k220::UnitMmPerS);
    const int32_t id = cell->GetId();
    // The first line is complete, the second ends before the speed field, and the third has a "-"
    // with blanks around it, which still counts as no speed.
    const QString path =
        WriteFile(QStringLiteral("speeds.csv"), "date;amplitude[mm/s];phase[\xB0];speed[Hz]\n"
                                                "2024-03-05 10:00:00.000;1;10;25\n"
                                                "2024-03-05 11:00:00.000;2;20\n"
                                                "2024-03-05 12:00:00.000;3;30; - \n");
    const int result = Run(cell, path, [&](QWidget* modal) {
        // The speed is the fourth field, so the phase column before it is counted even though this
        // cell does not take a phase.
        EXPECT_EQ(Item<QComboBox>(modal, IDC_SPEED_COL)->currentIndex(), 4);
        QTest::mouseClick(Item<QPushButton>(modal, IDC_IMPORT), Qt::LeftButton);
    });
    ASSERT_EQ(result, IDOK);
    const std::vector<MeasValue> stored = StoredValues(id);
    ASSERT_EQ(stored.size(), 2u) << "the line without a speed field is skipped";
    EXPECT_EQ(GetMeasValueType(stored[0]), 1) << "no phase for a scalar cell";
    // A column headed Hz is stored as it stands, so 25 stays 25.
    EXPECT_DOUBLE_EQ(stored[0].speed, 25.0);
    // The second stored value comes from the third data line, as the one between was skipped.
    EXPECT_DOUBLE_EQ(stored[1].value1, 3.0);
    EXPECT_FALSE(HasMeasValueSpeed(stored[1]));
}

TEST_F(ImportDataDlgTest, TheChosenColumnsAreReadInTheUnitsOfTheirOwnHeaders) {
    // The header proposes the first value and speed columns; the user takes the second ones.
    const QByteArray bytes = "date;velocity[mm/s];acceleration[g];speed[Hz];speed[RPM]\n"
                             "2024-03-05 10:00:00.000;2.5;0.4;25;1500\n";
    const QString path = WriteFile(QStringLiteral("two.csv"), bytes);
    // Checks the proposal first, so that a change to it cannot hide behind the new choice. The
    // lists are then set without an activated signal, so the import has to go by what they hold at
    // the click.
    auto chooseSecondColumns = [](QWidget* modal) {
        EXPECT_EQ(Item<QComboBox>(modal, IDC_VALUE_COL)->currentIndex(), 2);
        EXPECT_EQ(Item<QComboBox>(modal, IDC_SPEED_COL)->currentIndex(), 4);
        Item<QComboBox>(modal, IDC_VALUE_COL)->setCurrentIndex(3);
        Item<QComboBox>(modal, IDC_SPEED_COL)->setCurrentIndex(5);
    };

    // Both cells are added and both ids taken before anything is read back, because StoredValues
    // would leave the two pointers stale.
    CDataCell* acc = AddCell(1, QStringLiteral("Acc"), k220::UnitG);
    CDataCell* vel = AddCell(1, QStringLiteral("Vel"), k220::UnitMmPerS);
    const int32_t accId = acc->GetId();
    const int32_t velId = vel->GetId();

    // Into a cell in g: the g column needs no question, the RPM speeds are stored in Hz.
    BoxSeen asked;
    const int result = Run(acc, path, [&](QWidget* modal) {
        chooseSecondColumns(modal);
        // Yes is only the answer kept ready. The g column matches the cell's unit, so no box may
        // appear and asked.shown stays false.
        asked = ClickAnswering(modal, IDC_IMPORT, QMessageBox::Yes);
    });
    EXPECT_FALSE(asked.shown) << asked.text.toStdString();
    EXPECT_EQ(result, IDOK);

    // Into a cell in mm/s: the g column is questioned, and No stores nothing.
    BoxSeen no;
    bool open = false;
    // The same file and columns, but now 0.4 g would go into a cell in mm/s. The unit of the
    // proposed column, mm/s, would match, so the question shows that the chosen header counts.
    Run(vel, path, [&](QWidget* modal) {
        chooseSecondColumns(modal);
        no = ClickAnswering(modal, IDC_IMPORT, QMessageBox::No);
        open = modal->isVisible();
    });
    EXPECT_TRUE(no.shown);
    EXPECT_EQ(no.text, "The data cell unit does not match with unit of imported data. \n\nCan you use unit "
                       "from data cell?");
    EXPECT_TRUE(open);

    // Read only after both runs have ended, since the second one still needs the vel pointer.
    EXPECT_TRUE(StoredValues(velId).empty());
    const std::vector<MeasValue> stored = StoredValues(accId);
    ASSERT_EQ(stored.size(), 1u);
    // 0.4 is the third field; the proposed second one would have given 2.5.
    EXPECT_DOUBLE_EQ(stored[0].value1, 0.4);
    // 1500 / 60 is 25. Read with the unit of the proposed Hz column, the same field would have
    // been stored as 1500.
    EXPECT_NEAR(stored[0].speed, 25.0, 1e-9) << "1500 RPM as 25 Hz";
}
