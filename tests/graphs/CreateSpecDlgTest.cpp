// The synthetic spectrum dialog driven through its controls; the records read back from the
// reopened file.
#include "graphs/tools/CreateSpecDlg.h"
#include "../app/ModalDriver.h"
#include "GraphDataFixture.h"
#include "GraphWndTestSupport.h"
#include "core/RegionalSettings.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <stdexcept>

namespace {

using modaltest::Item;

// Creates synthetic spectrum records through the dialog and checks what reached the database file.
// MakeCell stores a cell and reopens the file. Run then types an Inputs set, presses OK, answers
// the warnings and keeps the created record's id and time in m_Id and m_Time. ReadBack and
// RecordCount reopen the file again before reading, so the checks see stored data. As reopening
// happens inside these helpers, the tests hold on to the cell's id and look the cell up anew
// before using it again.
struct Inputs {
    // Left empty, this clears the edit unless keepComponents is set, and the record then holds
    // noise alone.
    QString components;
    QString noiseValue = QStringLiteral("0.01");
    // The full width of the noise band, centred on noiseValue: 0.01 and 0.02 give values from 0 up
    // to, but not including, 0.02.
    QString noiseRange = QStringLiteral("0.02");
    QString speed = QStringLiteral("50");
    bool keepComponents = false; // leave the remembered text in the edit
};

class CreateSpecDlgTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The remembered texts outlive a dialog, so they are reset before and after each test to
        // keep one test's typing out of the next.
        CreateSpecDlg::ResetRemembered();
        // The remembered texts are written with a point: the user's separators read them.
        SetRegionalSettingsProvider([] {
            RegionalSettings r;
            r.decimalSeparator = QStringLiteral(".");
            r.thousandSeparator = QStringLiteral(",");
            r.shortDateFormat = QStringLiteral("dd.MM.yyyy");
            r.timeFormat = QStringLiteral("HH:mm:ss");
            r.localeName = QStringLiteral("en_US");
            return r;
        });
    }
    void TearDown() override {
        // Takes back the provider set in SetUp, so its separators and formats don't reach later
        // tests.
        SetRegionalSettingsProvider({});
        CreateSpecDlg::ResetRemembered();
        GraphDbTest::TearDown();
    }
    // A spectrum cell of the lines over the band, window type 2, in the reopened file.
    CDataCellDynamic* MakeCell(int lines, float band) {
        CDataCell* cell = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), m_Point);
        cell->SetName(QStringLiteral("Synthetic"));
        // Lines and band fix the spectrum's step, band / lines: 1000 Hz over 400 lines gives 2.5
        // Hz. They are set before AddCell, since the tests work with the cell as read back from
        // the file.
        cell->SetLines(lines);
        cell->SetBandRange(band);
        cell->SetWindowType(2, 0);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        // Taken before reopening, because afterwards the cell is found by its id and not through
        // this pointer.
        const int32_t id = cell->GetId();
        Reopen();
        // Null when the cell is missing or of another kind; the tests assert on it before use.
        return dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(id));
    }
    void Reopen() {
        // The worker is stopped before the database it belongs to is closed, and only then is the
        // file opened again.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
    }
    // Runs the dialog: the inputs typed, OK pressed and each warning answered in turn.
    int Run(CDataCell* cell, const Inputs& in, QMessageBox::StandardButton answer, int* warnings = nullptr,
            QString* warningText = nullptr, const QString& artefact = {}) {
        CreateSpecDlg dialog(nullptr, cell);
        int asked = 0;
        // Set up ahead of DoModal, which doesn't return until the dialog has closed.
        modaltest::WhenModal([&](QWidget* modal) {
            if (!in.keepComponents)
                Item<QPlainTextEdit>(modal, 2278)->setPlainText(in.components);
            Item<QLineEdit>(modal, 2279)->setText(in.noiseValue);
            Item<QLineEdit>(modal, 2282)->setText(in.noiseRange);
            Item<QLineEdit>(modal, 1203)->setText(in.speed);
            Item<QDateEdit>(modal, 1404)->setDate(QDate(2024, 5, 6));
            Item<QTimeEdit>(modal, 1405)->setTime(QTime(10, 20, 30, 456));
            if (!artefact.isEmpty())
                graphwnd_test::SaveArtefact(modal->grab().toImage(), artefact);
            // Every box that comes up is counted and answered.
            auto* poll = new QTimer(modal);
            // The timer still fires after this callback's own scope has ended, so modal is
            // captured by value. The other captures are Run's arguments and locals, which last
            // until DoModal is back.
            QObject::connect(poll, &QTimer::timeout, poll, [&, modal] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // A box may still be up at the next tick, so the answered property keeps it from
                // being counted twice.
                if (!box || box == modal || !box->isVisible() || box->property("answered").toBool())
                    return;
                box->setProperty("answered", true);
                ++asked;
                // With several boxes the text of the last one remains.
                if (warningText)
                    *warningText = box->text();
                box->button(answer)->click();
            });
            // Started before the click, because a warning opened by OK runs its own event loop
            // inside click(). The timer ticks in that loop and answers the box; without it the
            // click would never return.
            poll->start(5);
            Item<QPushButton>(modal, 1)->click();
        });
        const int result = dialog.DoModal();
        if (warnings)
            *warnings = asked;
        // Asked for whether or not a record was made: when nothing was written the id reads -1 and
        // the time -1.0.
        dialog.GetCreatedRecord(m_Id, m_Time);
        return result;
    }
    // The only record of the cell, read after reopening.
    bool ReadBack(int32_t cellId, DynRecordHeader& hdr, std::vector<DynSample>& lines) {
        Reopen();
        auto* cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
        if (!cell)
            return false;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // Both no record and a second one count as failure, so a successful read also shows that
        // OK stored exactly one.
        if (!cell->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX) || count != 1)
            return false;
        EXPECT_EQ(index[0].Id, m_Id);
        return cell->LoadDynRecord(index[0].Id, hdr, lines);
    }
    // Reopens the file as well, so a cell pointer obtained earlier must be looked up again after
    // this call. A cell that isn't found counts 0.
    uint64_t RecordCount(int32_t cellId) {
        Reopen();
        auto* cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (cell)
            cell->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX);
        return count;
    }
    int m_Id = -1;
    double m_Time = -1.0;
};

TEST_F(CreateSpecDlgTest, DefaultInputLandsOnItsLinesWithoutWarning) {
    CDataCellDynamic* cell = MakeCell(400, 1000.0f);
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    Inputs in;
    // After the reset in SetUp the edit holds the dialog's default components, which this test
    // relies on.
    in.keepComponents = true;
    int warnings = -1;
    EXPECT_EQ(Run(cell, in, QMessageBox::Yes, &warnings, nullptr, QStringLiteral("CreateSpecDlg.png")),
              platform::ui::IDOK);
    EXPECT_EQ(warnings, 0);
    ASSERT_GE(m_Id, 0);
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    ASSERT_TRUE(ReadBack(cellId, hdr, lines));
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(int32_t(hdr.ItemCount), 400);
    EXPECT_EQ(double(hdr.DataStep), double(1000.0f / 400.0f));
    EXPECT_EQ(int32_t(hdr.Avg), 1);
    // The window type MakeCell gave the cell.
    EXPECT_EQ(int32_t(hdr.FFTWindow), 2);
    EXPECT_EQ(double(hdr.Speed), 50.0);
    // The -1.0 the header starts with is replaced by the store's overall value.
    EXPECT_GT(double(hdr.RedVal), 0.0);
    EXPECT_EQ(int32_t(hdr.DataKind), 0);
    // The picker's date with the time of day, milliseconds included.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = 6;
    st.wHour = 10;
    st.wMinute = 20;
    st.wSecond = 30;
    st.wMilliseconds = 456;
    // The same moment is checked in two forms: as a file-time value in the header and in
    // milliseconds from the dialog.
    EXPECT_EQ(uint64_t(hdr.Time), SystemTimeToFileTimeValue(st));
    EXPECT_DOUBLE_EQ(m_Time, SystemTimeToMs(st));
    const std::map<int, float> expected{{10, 0.7f}, {20, 1.9f}, {40, 0.6f}, {60, 0.4f}, {80, 0.5f}};
    for (int k = 0; k < 400; ++k) {
        const auto it = expected.find(k);
        if (it != expected.end()) {
            EXPECT_EQ(float(lines[size_t(k)].value), it->second) << k;
        } else {
            EXPECT_GE(float(lines[size_t(k)].value), 0.0f) << k;
            // The noise is 0.01 plus or minus half of 0.02, with the upper end left out.
            EXPECT_LT(float(lines[size_t(k)].value), 0.02f) << k;
        }
        EXPECT_EQ(lines[size_t(k)].flag, 0) << k;
    }
}

TEST_F(CreateSpecDlgTest, OffGridComponentAsksOnceAndNoWritesNothing) {
    // 1200 Hz over 400 lines: 3 Hz a line.
    CDataCellDynamic* cell = MakeCell(400, 1200.0f);
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    Inputs in;
    in.keepComponents = true;
    int warnings = 0;
    QString text;
    // The dialog still ends with IDOK after No; only the record is withheld.
    EXPECT_EQ(Run(cell, in, QMessageBox::No, &warnings, &text), platform::ui::IDOK);
    // 25, 50, 100 and 200 Hz all miss the 3 Hz step, yet one question, naming the first of them,
    // covers the lot.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(text, QStringLiteral(
                        "The step between the spectrum lines is 3 Hz. Frequency 25 Hz is not a multiple of "
                        "the step. Use the nearest frequency on the step?"));
    EXPECT_EQ(m_Id, -1);
    EXPECT_EQ(m_Time, -1.0);
    EXPECT_EQ(RecordCount(cellId), 0u);
    // The typed texts are still remembered.
    EXPECT_EQ(CreateSpecDlg::Remembered().components,
              QStringLiteral("25.0; 0.7\n50.0; 1.9\n100.0; 0.6\n150.0; 0.4\n200.0; 0.5\n"));
    EXPECT_EQ(CreateSpecDlg::Remembered().speed, QStringLiteral("50"));

    // RecordCount has reopened the file, so the cell is fetched again.
    cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
    EXPECT_EQ(Run(cell, in, QMessageBox::Yes, &warnings), platform::ui::IDOK);
    EXPECT_EQ(warnings, 1);
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    ASSERT_TRUE(ReadBack(cellId, hdr, lines));
    // 25/3, 50/3, 100/3, 150/3 and 200/3 to their nearest lines.
    const std::map<int, float> expected{{8, 0.7f}, {17, 1.9f}, {33, 0.6f}, {50, 0.4f}, {67, 0.5f}};
    for (const auto& [k, v] : expected)
        EXPECT_EQ(float(lines[size_t(k)].value), v) << k;
}

TEST_F(CreateSpecDlgTest, NoiseBoundsAndExactValue) {
    CDataCellDynamic* cell = MakeCell(200, 500.0f);
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    struct Case {
        QString value, range;
        // The bounds are value plus or minus half the range: 1 and 0.5 give 0.75 to 1.25. A range
        // of 0 leaves one exact value on every line.
        float low, high;
        bool exact;
    };
    const Case cases[] = {{QStringLiteral("1"), QStringLiteral("0.5"), 0.75f, 1.25f, false},
                          {QStringLiteral("0.3"), QStringLiteral("0"), 0.3f, 0.3f, true},
                          {QStringLiteral("0"), QStringLiteral("0"), 0.0f, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString() + " " + c.range.toStdString());
        Inputs in;
        in.noiseValue = c.value;
        in.noiseRange = c.range;
        // The previous round ended with the file reopened, so each round starts from a fresh
        // lookup.
        cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
        ASSERT_EQ(Run(cell, in, QMessageBox::Yes), platform::ui::IDOK);
        Reopen();
        cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        // Loaded by id and not through ReadBack, which accepts a single record only: the rounds
        // add their records to the same cell.
        ASSERT_TRUE(cell->LoadDynRecord(m_Id, hdr, lines));
        ASSERT_EQ(lines.size(), 200u);
        // Starting from the opposite extremes lets the first line set both.
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (const DynSample& s : lines) {
            lo = std::min(lo, float(s.value));
            hi = std::max(hi, float(s.value));
            if (c.exact) {
                ASSERT_EQ(float(s.value), c.low);
            }
        }
        if (!c.exact) {
            EXPECT_GE(lo, c.low);
            EXPECT_LT(hi, c.high);
            EXPECT_LT(lo, hi); // random, not one value
        }
    }
}

TEST_F(CreateSpecDlgTest, ComponentTextParsing) {
    using C = CreateSpecDlg::Component;
    // Exact comparison works here because the parsed text and the literal give the same nearest
    // double.
    const auto same = [](const std::vector<C>& a, const std::vector<C>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].frequency != b[i].frequency || a[i].amplitude != b[i].amplitude)
                return false;
        return true;
    };
    EXPECT_TRUE(same(CreateSpecDlg::ParseComponents(QStringLiteral("50;2.1")), {{50.0, 2.1}}));
    EXPECT_TRUE(same(CreateSpecDlg::ParseComponents(QStringLiteral("50.0 ; 2.1")), {{50.0, 2.1}}));
    // CRLF and LF both end a line, blank lines are passed over, a third field is ignored and the
    // space before 3 does no harm.
    EXPECT_TRUE(same(CreateSpecDlg::ParseComponents(QStringLiteral("\r\n50;2.1;9\r\n\r\n\n75; 3\r\n")),
                     {{50.0, 2.1}, {75.0, 3.0}}));
    // Lines without two fields are skipped.
    EXPECT_TRUE(same(CreateSpecDlg::ParseComponents(QStringLiteral("50\n;\n;;\n10;1")), {{10.0, 1.0}}));
    EXPECT_TRUE(CreateSpecDlg::ParseComponents(QString()).empty());
}

TEST_F(CreateSpecDlgTest, LaterComponentWinsAndOutsideLinesAreSkipped) {
    CDataCellDynamic* cell = MakeCell(400, 1000.0f);
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    Inputs in;
    in.components = QStringLiteral("50; 1\r\n50.0; 4\r\n-5; 7\r\n2000; 8\r\n997.5; 6\r\n");
    // Without noise, untouched lines are exactly 0 and a misplaced component would show.
    in.noiseRange = QStringLiteral("0");
    in.noiseValue = QStringLiteral("0");
    int warnings = 0;
    ASSERT_EQ(Run(cell, in, QMessageBox::Yes, &warnings), platform::ui::IDOK);
    EXPECT_EQ(warnings, 0);
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    ASSERT_TRUE(ReadBack(cellId, hdr, lines));
    ASSERT_EQ(lines.size(), 400u);
    for (int k = 0; k < 400; ++k) {
        const float want = k == 20 ? 4.0f : k == 399 ? 6.0f : 0.0f;
        ASSERT_EQ(float(lines[size_t(k)].value), want) << k;
    }
}

TEST_F(CreateSpecDlgTest, CellWithoutLinesMakesNoRecord) {
    // Zero lines leave no step to place components on: OK still closes the dialog with IDOK, but
    // without a question or a record.
    CDataCellDynamic* cell = MakeCell(0, 1000.0f);
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    Inputs in;
    in.keepComponents = true;
    int warnings = 0;
    EXPECT_EQ(Run(cell, in, QMessageBox::Yes, &warnings), platform::ui::IDOK);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(m_Id, -1);
    EXPECT_EQ(RecordCount(cellId), 0u);
    EXPECT_THROW(CreateSpecDlg(nullptr, nullptr), std::invalid_argument);
    // EXPECT_THROW above checks that the exception comes and its type; this second construction
    // reads its text.
    try {
        CreateSpecDlg dialog(nullptr, nullptr);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "NULL value");
    }
}

} // namespace
