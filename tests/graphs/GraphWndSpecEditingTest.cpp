// The spectrum window's editing tools, checked in the records and cells they store in a real
// file, read back after reopening.
#include "controls/OneParamDlg.h"
#include "controls/PeakeditDlg.h"
#include "database/DbRecords.h"
#include "graphs/data/SpecLine.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/DataCellTypes.h"
#include "platform/WinTime.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SpecToolsTestSupport.h"

#include "support/ModalDriver.h"

#include <QLineEdit>

namespace {

using spectools_test::AnswerValue;
using spectools_test::LinesOf;
using spectools_test::ValueAnswer;
using specwnd_test::SpecWndTest;

// Stands in for the local clock with 3 March 2025, 14:05:09, the time behind the
// _2025_03_03_14_05_09 suffix in the expected cell names. The struct is zeroed first, so the
// milliseconds and the weekday are 0 and every call yields the same value.
void GraphWndSpecEditingFixedClock(SYSTEMTIME& st) {
    st = SYSTEMTIME{};
    st.wYear = 2025;
    st.wMonth = 3;
    st.wDay = 3;
    st.wHour = 14;
    st.wMinute = 5;
    st.wSecond = 9;
}

// Fixture for the editing tools. A test stores lines, runs a command on the window, then reads the
// result through helpers that close the window and reopen the file, so what is compared comes from
// storage and not from the window's memory.
class SpecEditingTest : public SpecWndTest {
protected:
    void TearDown() override {
        // The time source is set process-wide, so it is dropped here even when an ASSERT has left
        // the test early; otherwise the fixed clock would leak into later tests.
        platform::SetLocalTimeSource(nullptr);
        SpecWndTest::TearDown();
    }
    // One cell with one record of the lines at 1.25 Hz.
    int32_t CellWith(const QString& name, const std::vector<float>& lines) {
        CDataCellSpec* cell = AddSpec(name);
        EXPECT_NE(cell, nullptr);
        StoreInto(cell->GetId(), 0, 0, LinesOf(lines));
        return cell->GetId();
    }
    // The spectrum cell of the name below the point once the file is reopened, or null.
    CDataCellSpec* ReopenedCellNamed(const QString& name) {
        // The window goes before the file it shows. After the reopening the cells are looked up
        // anew under m_Point, so a cell pointer taken before this call should not be carried past
        // it.
        CloseWindow();
        Reopen();
        for (uint64_t i = 0; i < m_Point->GetChildCount(); ++i)
            if (auto* cell = dynamic_cast<CDataCellSpec*>(m_Point->GetChild(i));
                cell && cell->GetName() == name)
                return cell;
        return nullptr;
    }
    // The stored values of the cell's only (or first) record, read from the reopened file.
    std::vector<float> StoredValues(int32_t cellId, int32_t* records = nullptr) {
        CloseWindow();
        Reopen();
        std::vector<float> values;
        CDataCellDynamic* cell = FindDynCell(cellId);
        // A missing cell gives an empty vector, and records stays unwritten. The ASSERT macros
        // cannot be used in this helper, because they need a function returning void.
        if (!cell)
            return values;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        EXPECT_TRUE(cell->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX));
        if (records)
            *records = int32_t(count);
        // An empty index has no element 0 to load. The count has already been handed out by now,
        // so a caller can tell a cell without records from one it could not find.
        if (count == 0)
            return values;
        DynRecordHeader header{};
        std::vector<DynSample> samples;
        EXPECT_TRUE(cell->LoadDynRecord(index[0].Id, header, samples));
        for (const DynSample& s : samples)
            values.push_back(float(s.value));
        return values;
    }
    std::vector<int> Collect(int mode, double position, double spacing, bool centre) {
        m_Window->cursor.SetMode(mode);
        m_Window->cursor.SetPosition(position, false);
        m_Window->cursor.SetSidebandSpacing(spacing, false);
        std::vector<int> lines;
        // A result of 1 is expected even where the list comes back empty, as for a single cursor
        // without its centre. The modes that answer 0 are therefore checked outside this helper.
        EXPECT_EQ(m_Window->CollectEditLines(m_Window->GetActiveAmplitudeProvider(), lines, centre), 1);
        return lines;
    }
};

TEST_F(SpecEditingTest, LinesUnderTheCursor) {
    // 801 lines at 1.25 Hz: 0 to 1000 Hz.
    const int32_t id = AddSpecCell(QStringLiteral("Lines"), 0, 1, 801);
    MakeWindow({id});
    ASSERT_NE(m_Window->GetActiveAmplitudeProvider(), nullptr);
    g_UserGlobalSettings.HarmonicCount = 3;
    EXPECT_EQ(Collect(2, 50.0, 0.0, true), (std::vector<int>{40, 80, 120, 160}));
    EXPECT_EQ(Collect(2, 50.0, 0.0, false), (std::vector<int>{80, 120, 160}));
    g_UserGlobalSettings.HarmonicCount = 0;
    EXPECT_EQ(Collect(2, 300.0, 0.0, true), (std::vector<int>{240, 480, 720}));
    g_UserGlobalSettings.SidebandCount = 2;
    EXPECT_EQ(Collect(3, 100.0, 10.0, true), (std::vector<int>{64, 72, 80, 88, 96}));
    EXPECT_EQ(Collect(3, 100.0, 10.0, false), (std::vector<int>{64, 72, 88, 96}));
    EXPECT_EQ(Collect(1, 50.0, 0.0, true), (std::vector<int>{40}));
    EXPECT_TRUE(Collect(1, 50.0, 0.0, false).empty());
    EXPECT_EQ(Collect(4, 10.0, 5.0, true), (std::vector<int>{8, 9, 10, 11, 12}));
    // A delta width of 10^9 lines: only the record's lines, from the cursor's to the last.
    const std::vector<int> far = Collect(5, 500.0, 1.25e9, true);
    ASSERT_EQ(far.size(), 401u);
    EXPECT_EQ(far.front(), 400);
    EXPECT_EQ(far.back(), 800);
    // Modes without lines.
    for (int mode : {0, 6}) {
        m_Window->cursor.SetMode(mode);
        std::vector<int> lines;
        EXPECT_EQ(m_Window->CollectEditLines(m_Window->GetActiveAmplitudeProvider(), lines, true), 0);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(SpecEditingTest, ZeroPeaksStoresTheClearedRecord) {
    const int32_t id = CellWith(QStringLiteral("Zero"), {0, 1, 5, 1, 0});
    MakeWindow({id});
    ValueAnswer asked;
    // The answers to both dialogs are armed before the command, since ZeroPeaks does not return
    // until its modal windows are closed.
    AnswerValue(QStringLiteral("0.5"), &asked);
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    EXPECT_TRUE(m_Window->ZeroPeaks());
    EXPECT_EQ(asked.caption, QStringLiteral("Threashold (mm/s)"));
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, QStringLiteral("info"));
    EXPECT_EQ(box.text, QStringLiteral("1"));
    // The flanks of 1 go to 0 together with the top of 5: all three lines are above the 0.5
    // entered, and together they form the one peak in the record.
    EXPECT_EQ(StoredValues(id), (std::vector<float>{0, 0, 0, 0, 0}));
}

TEST_F(SpecEditingTest, MultiplyStoresTheScaledRecordAndKeepsItSelected) {
    const int32_t id = AddSpecCell(QStringLiteral("Mul"), 0, 2, 8);
    MakeWindow({id});
    auto* before = dynamic_cast<CProvideSpecLine*>(m_Window->GetActiveAmplitudeProvider());
    ASSERT_NE(before, nullptr);
    // The id is copied out because the command reloads the curve. It is compared with the new
    // provider's id below and then used to load the record from the reopened file.
    const int32_t record = before->GetRecordId();
    // The dialog proposes 1.5; OK as it stands.
    modaltest::WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<OneTextDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Enter coef."));
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("1.5"));
        modaltest::PressOk(dialog);
    });
    EXPECT_TRUE(m_Window->MultiplyRecord());
    Idle();
    // The provider is fetched again after the idle pass instead of reusing the earlier pointer,
    // which may not outlive the reload.
    auto* after = dynamic_cast<CProvideSpecLine*>(m_Window->GetActiveAmplitudeProvider());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetRecordId(), record);
    // Reloaded and fitted: the highest drawn line (line 6, 7 x 1.5; every third line from line 1
    // carries a hiding flag and is drawn at 0) tops the curve.
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage image = PainterPicture(painter);
    Save(image, QStringLiteral("graphs-spectrum-multiplied.png"));
    EXPECT_GE(m_Window->yScale.GetMax(), 12.0);
    const QRect line =
        painter_test::ColorBox(image, image.rect(), painter_test::ToQColor(specwnd_test::kSignal));
    ASSERT_FALSE(line.isEmpty());
    const ITransform* y = painter->GetYTransform();
    const ITransform* x = painter->GetXTransform();
    ASSERT_TRUE(x && y);
    EXPECT_NEAR(line.top(), y->Transform(10.5), 3);
    // The first line (1.5) at its place on the left.
    EXPECT_TRUE(painter_test::AnyColorIn(image,
                                         QRect(int(x->Transform(0.0)) - 2, int(y->Transform(1.5)) - 3, 6, 7),
                                         painter_test::ToQColor(specwnd_test::kSignal)));

    CloseWindow();
    Reopen();
    CDataCellDynamic* cell = FindDynCell(id);
    ASSERT_NE(cell, nullptr);
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    // Loading by the old id shows that the scaled lines replaced the same record and were not
    // added as another one.
    ASSERT_TRUE(cell->LoadDynRecord(record, header, samples));
    ASSERT_EQ(samples.size(), 8u);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_FLOAT_EQ(samples[i].value, 1.5f * (1.f + float(i)));
}

TEST_F(SpecEditingTest, EditPeaksStoresPeaksOrSaysThereAreNoLines) {
    const int32_t id = CellWith(QStringLiteral("Peaks"), std::vector<float>(64, 0.f));
    MakeWindow({id});
    // A harmonic cursor beyond the spectrum has no lines.
    m_Window->cursor.SetMode(2);
    // The 64 lines end at 63 x 1.25 = 78.75 Hz, so neither 5000 Hz nor a multiple of it falls on a
    // line.
    m_Window->cursor.SetPosition(5000.0, false);
    // The steps answer the modal windows in turn: the peak dialog comes up and is accepted first,
    // and only then does the message about missing lines appear. The option to keep the main peak
    // is shown for the harmonic cursor and not for the single one below.
    modaltest::ModalSteps steps({[](QWidget* modal) {
                                     auto* dialog = dynamic_cast<PeakeditDlg*>(modal);
                                     ASSERT_NE(dialog, nullptr);
                                     EXPECT_EQ(dialog->m_PeakLineCount, 5);
                                     EXPECT_EQ(dialog->m_ShowKeepMainPeak, 1);
                                     modaltest::PressOk(modal);
                                 },
                                 [](QWidget* modal) {
                                     auto* box = qobject_cast<QMessageBox*>(modal);
                                     ASSERT_NE(box, nullptr);
                                     EXPECT_EQ(box->text(), QStringLiteral("not found lines to edity"));
                                     box->buttons().front()->click();
                                 }});
    EXPECT_FALSE(m_Window->EditPeaksAtCursor());
    // Both windows must have come up; without this check a command that failed silently would pass
    // as well.
    EXPECT_EQ(steps.done, 2u);

    // A single cursor at 25 Hz (line 20): a peak is written there and nowhere far from it.
    m_Window->cursor.SetMode(1);
    m_Window->cursor.SetPosition(25.0, false);
    modaltest::WhenModal([](QWidget* modal) {
        auto* dialog = dynamic_cast<PeakeditDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_ShowKeepMainPeak, 0);
        modaltest::PressOk(modal);
    });
    EXPECT_TRUE(m_Window->EditPeaksAtCursor());
    const std::vector<float> stored = StoredValues(id);
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_GT(stored[20], 0.f);
    EXPECT_EQ(stored[10], 0.f);
    EXPECT_EQ(stored[40], 0.f);
}

TEST_F(SpecEditingTest, ComputedSpectraBecomeNewCells) {
    // The new cell's name and its record's time both come from the clock, so it has to be fixed
    // before a command runs for the names below to match.
    platform::SetLocalTimeSource(&GraphWndSpecEditingFixedClock);
    std::vector<float> lines(40, 1.f);
    lines[20] = 9.f;
    const int32_t id = CellWith(QStringLiteral("Bearing H"), lines);
    struct Case {
        const char* what;
        QString typed;
        QString name;
        bool median;
    };
    // Both commands build the name alike: the source's name, _r with the number typed, then the
    // time. The different numbers keep the two results apart, as both cases work on the same file
    // at the same fixed time.
    const Case cases[] = {
        {"median of radius 3", QStringLiteral("3"), QStringLiteral("Bearing H_r3_2025_03_03_14_05_09"), true},
        {"harmonic coefficient 2", QStringLiteral("2"), QStringLiteral("Bearing H_r2_2025_03_03_14_05_09"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass needs a new window, because the read-back helpers at the end of the previous
        // pass have closed the last one.
        MakeWindow({id});
        m_Window->cursor.SetMode(2);
        m_Window->cursor.SetPosition(5.0, false);
        g_UserGlobalSettings.HarmonicCount = 3;
        ValueAnswer asked;
        AnswerValue(c.typed, &asked);
        EXPECT_TRUE(c.median ? m_Window->CreateMedianSpectrum() : m_Window->CreateHarmonicCoefSpectrum());
        EXPECT_EQ(asked.caption, c.median ? QStringLiteral("Recalc Spec - Enter Radius")
                                          : QStringLiteral("Harm. Coef. - Enter coeficient"));
        EXPECT_GE(m_Log->IndexOf("AddCellsToMatchingRoutes"), 0);
        EXPECT_GE(m_Log->IndexOf("InvalidateTree"), 0);
        CDataCellSpec* made = ReopenedCellNamed(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetToRoute(), 2);
        EXPECT_TRUE(k220::UnitsEqual(made->GetUnit(), k220::UnitMmPerS));
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        ASSERT_TRUE(made->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX));
        ASSERT_EQ(count, 1u);
        SYSTEMTIME st{};
        GraphWndSpecEditingFixedClock(st);
        FILETIME ft{};
        ASSERT_TRUE(platform::SystemTimeToFileTime(st, ft));
        // The record carries the time of the computation, equal to the fixed clock to the tick,
        // and not the time of the source record.
        EXPECT_EQ(uint64_t(index[0].Header.Time), platform::FileTimeToTicks(ft));
        DynRecordHeader header{};
        std::vector<DynSample> samples;
        ASSERT_TRUE(made->LoadDynRecord(index[0].Id, header, samples));
        ASSERT_EQ(samples.size(), 40u);
        if (c.median) {
            // The running median drops the single high line; the ends within r are 0.
            EXPECT_EQ(samples[20].value, 1.f);
            EXPECT_EQ(samples[0].value, 0.f);
        }
        // The source is unchanged.
        EXPECT_EQ(StoredValues(id)[20], 9.f);
    }
}

// The computed record is stored but the new cell's row cannot be brought up to date after it:
// the command fails as a refused cell does, the database has said why, and the cell with its
// record is in the tree and in the file.
TEST_F(SpecEditingTest, AComputedCellWhoseRowIsNotRewrittenFailsTheCommand) {
    platform::SetLocalTimeSource(&GraphWndSpecEditingFixedClock);
    std::vector<float> lines(40, 1.f);
    const int32_t id = CellWith(QStringLiteral("Bearing H"), lines);
    // The trigger fires on UPDATE alone, so the new cell's row can still be inserted and only its
    // later rewrite is refused. The pattern requires _r3_ in the name, which leaves updates of the
    // source cell's row unaffected.
    graphtest::SqliteTool(m_Path, QStringLiteral("CREATE TRIGGER refuse_rewrite BEFORE UPDATE ON Tbl_Cell "
                                                 "WHEN NEW.Name LIKE 'Bearing H_r3_%' "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    MakeWindow({id});
    // Emptied just before the command, so that the text found afterwards can only come from this
    // run.
    m_Sink.texts.clear();
    ValueAnswer asked;
    AnswerValue(QStringLiteral("3"), &asked);
    EXPECT_FALSE(m_Window->CreateMedianSpectrum());
    EXPECT_TRUE(m_Sink.texts.join(QLatin1Char('\n')).contains(QStringLiteral("refused")))
        << m_Sink.texts.join(QLatin1Char('\n')).toStdString();
    // The tree is refreshed although the command fails, since the new cell is already in it.
    EXPECT_GE(m_Log->IndexOf("InvalidateTree"), 0);
    CDataCellSpec* made = ReopenedCellNamed(QStringLiteral("Bearing H_r3_2025_03_03_14_05_09"));
    ASSERT_NE(made, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    ASSERT_TRUE(made->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX));
    EXPECT_EQ(count, 1u);
}

} // namespace
