// The spectrum window's ribbon tools over a real SQLite file: harmonic and sideband stepping
// under the progress runner, the fixed cursors probed in the picture, the family list, the
// label groups, the quantity read back after reopening and the speed proposal.
#include "tests/graphs/FamilyTestSupport.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SpecToolsTestSupport.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramFolders.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/families/FamilyList.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/painters/FamilyMarksHook.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"
#include "platform/ProgramPath.h"
#include "platform/ui/VirtualKeys.h"
#include "support/ModalDriver.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <cfloat>
#include <cmath>
#include <optional>
#include <thread>

namespace {

using modaltest::BoxSeen;
using specwnd_test::SpecWndTest;

// Distance in Hz between two neighbouring lines, so line k lies at 1.25 * k. Many checks also use
// it as their tolerance, meaning "within one line of the peak".
constexpr double kGraphWndSpecRibbonToolsStep = 1.25;
constexpr int kGraphWndSpecRibbonToolsLines = 401; // 0 .. 500 Hz

// Answers every modal window in turn: a message box with its first button, a text prompt
// with the next text (none left, or an empty optional: Cancel). Records what each showed.
class Answers {
public:
    // A modal window runs its own event loop, so this timer keeps firing while the tested call
    // blocks inside it. The object must therefore exist before the call that opens the window, and
    // it has to outlive that call.
    explicit Answers(std::vector<std::optional<QString>> texts = {}) : m_Texts(std::move(texts)) {
        QObject::connect(&m_Poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_Last || !modal->isVisible())
                return;
            // Remembering the window keeps later ticks from answering it twice while it closes.
            // The QPointer turns null when the window is deleted, so a new one at the same address
            // is not mistaken for it.
            m_Last = modal;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The box is recorded before the click, because the click closes it.
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                box->buttons().front()->click();
                return;
            }
            // A window with neither a message nor a line edit is left open for others to answer,
            // and as m_Last is already set it is not looked at again.
            auto* edit = modal->findChild<QLineEdit*>();
            if (!edit)
                return;
            // Title and proposed text are kept before the edit is overwritten, for example "Delta
            // [Hz]|1".
            prompts.push_back(modal->windowTitle() + QLatin1Char('|') + edit->text());
            // The text is copied before its entry is erased. An exhausted list and an empty
            // optional both end up as no text, which means Cancel.
            std::optional<QString> text = m_Texts.empty() ? std::nullopt : m_Texts.front();
            if (!m_Texts.empty())
                m_Texts.erase(m_Texts.begin());
            if (!text) {
                QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL),
                                  Qt::LeftButton);
                return;
            }
            edit->setText(*text);
            modaltest::PressOk(modal);
        });
        m_Poll.start(5);
    }
    // Joins text and caption with a bar, so one comparison checks the wording, the caption, the
    // number and the order of the boxes.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const BoxSeen& b : boxes)
            texts << b.text + QLatin1Char('|') + b.caption;
        return texts;
    }
    std::vector<BoxSeen> boxes;
    QStringList prompts;

private:
    std::vector<std::optional<QString>> m_Texts;
    QTimer m_Poll;
    QPointer<QWidget> m_Last;
};

// A progress window that shows nothing: it accepts each value and text and answers 1.
struct QuietProgress : I_InfoWnd {
    int SetInfoValue(double) override { return 1; }
    int SetInfoText(const QString&) override { return 1; }
};

// Peaks of the amplitude at the lines over a quiet floor of 0.001.
std::vector<float> LinesWithPeaks(int n, const std::vector<std::pair<int, float>>& peaks) {
    std::vector<float> v(size_t(n), 0.001f);
    for (const auto& [line, a] : peaks) {
        v[size_t(line)] = a;
        v[size_t(line - 1)] = std::max(v[size_t(line - 1)], a / 2);
        v[size_t(line + 1)] = std::max(v[size_t(line + 1)], a / 2);
    }
    return v;
}

// A 25 Hz series with its harmonics (line 20 is 25 Hz).
std::vector<float> HarmonicLines() {
    std::vector<std::pair<int, float>> peaks;
    for (int k = 1; k <= 6; ++k)
        peaks.push_back({20 * k, float(1.0 / k)});
    return LinesWithPeaks(kGraphWndSpecRibbonToolsLines, peaks);
}

// Window tests with the outside world replaced: progress jobs run under a counting runner, the
// speed dialog only records its arguments, and program folder and shell launcher are test objects.
// The tests read m_Runs to tell a fresh analysis from reused results.
class GraphWndSpecRibbonToolsTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        g_FixedGdiSet.Init();
        // The program's display units per quantity (restored with the settings).
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        // The hook is copied before InstallFamilyMarks() replaces it; TearDown puts the copy back.
        m_SavedHook = GetFamilyMarksHook();
        InstallFamilyMarks();
        // No harm2.ini: the analysis writes no report and opens no editor.
        platform::SetProgramFolderForTesting(m_ProgramFolder.path());
        QDir().mkpath(GetTempFolder());
        // The job runs on a real second thread, but the join makes the call return only when it is
        // done, so tests can read the results at once. The job must not wait for this thread's
        // event loop, which stands still meanwhile. The progress window is attached just for the
        // duration of the job.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            ++m_Runs;
            m_Titles << job.title;
            owner.SetProgressWindow(&m_Progress);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
        GraphWnd_Spec::SetSpeedDialogRunner(
            [this](QWidget* parent, CDataCell* cell, double hz, int record, double from, double to) {
                // Stores what the window would have passed to the dialog and reports success
                // without opening anything.
                m_Speed = {true, parent, cell, hz, record, from, to};
                return true;
            });
    }
    // Both runners capture this fixture, so they are taken out before it is destroyed. The family
    // hook goes back last and stays installed while the base class tears down.
    void TearDown() override {
        GraphWnd_Spec::SetSpeedDialogRunner({});
        SetProgressRunner(nullptr);
        platform::SetProgramFolderForTesting(QString());
        SpecWndTest::TearDown();
        GetFamilyMarksHook() = m_SavedHook;
    }
    // A spectrum cell with one record of the lines per entry, a minute apart; its id.
    int32_t AddCell(const QString& name, const std::vector<std::vector<float>>& records,
                    const spectest::SpecShape& shape = {}) {
        CDataCellSpec* cell = AddSpec(name);
        // The function returns a value, so ASSERT cannot be used: the failure is recorded and 0 is
        // returned as the id.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        // Record i is stored 60 * i after the first. The record ids of all cells of a test are
        // collected in the order of storing, so front() is the first record of the first cell.
        for (size_t i = 0; i < records.size(); ++i)
            m_RecordIds.push_back(
                StoreSpectrum(cell, 0, At(60.0 * double(i)), spectools_test::LinesOf(records[i]), shape));
        return cell->GetId();
    }
    // Asked anew on each use, because an update replaces the providers and a kept pointer could
    // outlive its object.
    IProviderSpecLine* Provider() { return m_Window->GetActiveAmplitudeProvider(); }
    QImage AmplitudePicture() {
        // Pending updates are finished first, so the picture shows the state the test has just
        // set.
        Idle();
        return PainterPicture(m_Window->ampPainter);
    }
    // The column of the axis value in the amplitude painter.
    int ColumnOf(double x) { return painter_test::PixelOf(*m_Window->ampPainter, x, 0.0).x(); }

    // Arguments of the last speed dialog call. Tests reset it before they act, so shown stays
    // false when the dialog was not asked for.
    struct SpeedSeen {
        bool shown = false;
        QWidget* parent = nullptr;
        CDataCell* cell = nullptr;
        double hz = 0;
        int record = 0;
        double from = 0, to = 0;
    };

    testsupport::TempFolder m_ProgramFolder;
    testsupport::RecordingShellLauncher m_Launcher;
    familytest::ScopedFamilySetup m_FamilySetup;
    QuietProgress m_Progress;
    FamilyMarksHook m_SavedHook;
    int m_Runs = 0;
    QStringList m_Titles;
    std::vector<int32_t> m_RecordIds;
    SpeedSeen m_Speed;
};

// ======== Find Harm ========

TEST_F(GraphWndSpecRibbonToolsTest, FindHarmStepsThroughTheFamiliesAndAnalysesEachSpectrumOnce) {
    // Both records hold the same lines, so a second analysis later can only come from the change
    // of record, not from different data.
    const int32_t id = AddCell(QStringLiteral("Harm"), {HarmonicLines(), HarmonicLines()});
    MakeWindow({id});
    ASSERT_NE(Provider(), nullptr);
    m_Window->FindHarmonics();
    EXPECT_EQ(m_Runs, 1);
    EXPECT_EQ(m_Titles, QStringList{QStringLiteral("Analyze")});
    // A copy, because these families are compared over several presses and a later run refills the
    // window's results.
    const std::vector<HarmFamilyResult> families = m_Window->harmAnalysis.results;
    ASSERT_FALSE(families.empty());
    EXPECT_NEAR(families.front().frequency, 25.0, kGraphWndSpecRibbonToolsStep);
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorHarmonic);
    EXPECT_EQ(m_Window->stepIndex, 0);
    // The cursor sits on the fundamental's peak.
    EXPECT_NEAR(m_Window->cursor.GetPosition(), families.front().frequency, kGraphWndSpecRibbonToolsStep);

    // The next families without a new run, then the first again.
    std::vector<int64_t> steps;
    // As many presses as there are families visit the remaining ones and return to the first:
    // three families would give the steps 1, 2, 0.
    for (size_t i = 0; i < families.size(); ++i) {
        m_Window->FindHarmonics();
        steps.push_back(m_Window->stepIndex);
        EXPECT_NEAR(m_Window->cursor.GetPosition(), families[size_t(m_Window->stepIndex)].frequency, kGraphWndSpecRibbonToolsStep);
    }
    std::vector<int64_t> expected;
    for (size_t i = 1; i < families.size(); ++i)
        expected.push_back(int64_t(i));
    expected.push_back(0);
    EXPECT_EQ(steps, expected);
    // Stepping reuses the stored results, so the runner has still been called once.
    EXPECT_EQ(m_Runs, 1);

    // Another spectrum became active: analysed again.
    auto recordId = [this] { return dynamic_cast<CProvideSpecLine*>(Provider())->GetRecordId(); };
    const int before = recordId();
    // The active record may be either of the two, so the second key is pressed only if the first
    // did not change it.
    for (uint32_t key : {platform::ui::VK_UP, platform::ui::VK_DOWN})
        if (recordId() == before) {
            m_Window->OnPainterKeyDown(key, 1, 0, m_Window->ampPainter);
            Idle();
        }
    ASSERT_NE(recordId(), before);
    m_Window->FindHarmonics();
    // The new record is analysed although its lines are identical, and stepping starts again at
    // index 0.
    EXPECT_EQ(m_Runs, 2);
    EXPECT_EQ(m_Window->stepIndex, 0);
}

// A small family at 8.75 Hz below the strong one at 25 Hz: the first press takes the family at
// the record's speed, and without a speed, or with none at it, the family of the largest RMS.
TEST_F(GraphWndSpecRibbonToolsTest, FindHarmFirstShowsTheSpeedsFamilyElseTheStrongest) {
    std::vector<std::pair<int, float>> peaks{{7, 0.3f}, {14, 0.2f}};
    for (int k = 1; k <= 6; ++k)
        peaks.push_back({20 * k, float(1.0 / k)});
    const std::vector<float> lines = LinesWithPeaks(kGraphWndSpecRibbonToolsLines, peaks);
    // A speed of 25 or 8.75 Hz selects the family at that frequency. A speed of -1 stands for
    // none, and 60 Hz matches neither family, so both fall back to the strongest at 25 Hz.
    const struct {
        double speedHz;
        double first;
    } cases[] = {{25.0, 25.0}, {8.75, 8.75}, {-1.0, 25.0}, {60.0, 25.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speedHz);
        spectest::SpecShape shape;
        shape.speedHz = c.speedHz;
        MakeWindow({AddCell(QStringLiteral("Two"), {lines}, shape)});
        m_Window->FindHarmonics();
        const std::vector<HarmFamilyResult>& families = m_Window->harmAnalysis.results;
        ASSERT_GE(families.size(), 2u);
        // The results start with the lowest frequency whatever the speed is. The cursor check
        // below thus proves a choice and not just the first entry.
        EXPECT_NEAR(families.front().frequency, 8.75, kGraphWndSpecRibbonToolsStep);
        EXPECT_NEAR(m_Window->cursor.GetPosition(), c.first, kGraphWndSpecRibbonToolsStep);
        Save(AmplitudePicture(), QStringLiteral("graphs-spec-find-harm-first-speed-%1.png").arg(c.speedHz));
    }
}

TEST_F(GraphWndSpecRibbonToolsTest, FindHarmWithoutFamiliesOrWithoutSpeedOnAnOrderAxis) {
    // Orders of a record without speed: the cursor stays where it is.
    spectest::SpecShape noSpeed;
    // A negative speed marks a record without one.
    noSpeed.speedHz = -1.0;
    const int32_t orders = AddCell(QStringLiteral("Orders"), {HarmonicLines()}, noSpeed);
    MakeWindow({orders}, [](GraphView* v) { v->AxeXUnit = 5; });
    ASSERT_NE(Provider(), nullptr);
    // The harmonic cursor is switched on beforehand, so that it has a position which a wrong move
    // would change.
    m_Window->SetCursorMode(kCursorHarmonic);
    const double before = m_Window->cursor.GetPosition();
    m_Window->FindHarmonics();
    // The analysis itself works in this case and finds families. Only placing the cursor needs the
    // speed, as an order is the frequency divided by it.
    EXPECT_FALSE(m_Window->harmAnalysis.results.empty());
    EXPECT_EQ(m_Window->cursor.GetPosition(), before);

    const int32_t flat = AddCell(QStringLiteral("Flat"), {std::vector<float>(kGraphWndSpecRibbonToolsLines, 0.001f)});
    MakeWindow({flat});
    // Has to exist before FindHarmonics(), which blocks in its message box until the box is
    // answered.
    Answers answers;
    m_Window->FindHarmonics();
    EXPECT_EQ(answers.BoxTexts(), QStringList{QStringLiteral("Harmonic frequencies were not detected|Info")});
    // A search without result must not leave the harmonic cursor switched on.
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorNone);
}

// ======== Find Sideb ========

TEST_F(GraphWndSpecRibbonToolsTest, FindSidebAsksUntilAValidSpacingThenSteps) {
    // A centre at 50 Hz with sidebands 5 Hz (4 lines) and 10 Hz away.
    const std::vector<float> lines =
        LinesWithPeaks(81, {{40, 4.f}, {36, 2.f}, {44, 2.f}, {32, 1.5f}, {48, 1.5f}});
    MakeWindow({AddCell(QStringLiteral("Side"), {lines})});
    ASSERT_NE(Provider(), nullptr);
    {
        // The first two texts are refused and the third is taken, so the window has to ask three
        // times within one call.
        Answers answers({QStringLiteral("0"), QStringLiteral("a"), QStringLiteral("5")});
        m_Window->FindSidebands();
        // The first prompt proposes 1. After a refused input the next one proposes -1, not the
        // text that was typed.
        EXPECT_EQ(answers.prompts,
                  (QStringList{QStringLiteral("Delta [Hz]|1"), QStringLiteral("Delta [Hz]|-1"),
                               QStringLiteral("Delta [Hz]|-1")}));
        EXPECT_EQ(answers.BoxTexts(), (QStringList{QStringLiteral("'0' is not a valid input|Error"),
                                                   QStringLiteral("'a' is not a valid input|Error")}));
    }
    // The refused inputs started no search; the single run belongs to the spacing of 5.
    EXPECT_EQ(m_Runs, 1);
    EXPECT_EQ(m_Window->sidebandSpacing, 5.0);
    // The line at 45 Hz also has neighbours 5 Hz to each side, at 40 and 50, yet only the centre
    // at 50 Hz is reported.
    ASSERT_EQ(m_Window->sidebandPositions, std::vector<double>{50.0});
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorSideband);
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 50.0, 1e-6);
    EXPECT_NEAR(m_Window->cursor.GetSpacing(), 5.0, 1e-6);

    // The same spectrum again: no prompt, no run, the next (here the only) centre.
    m_Window->cursor.SetPosition(20.0, false);
    {
        // No text is given, but the object is still needed: an unexpected prompt would be
        // cancelled and recorded instead of blocking the test.
        Answers answers;
        m_Window->FindSidebands();
        EXPECT_TRUE(answers.prompts.isEmpty());
    }
    EXPECT_EQ(m_Runs, 1);
    // The cursor was moved to 20 before the press, so being at 50 again shows that the step really
    // took place.
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 50.0, 1e-6);

    // Cancel leaves the window as it was.
    m_Window->sidebandSpacing = -1.0;
    {
        // The spacing of -1 set above makes the window ask again, and the empty optional answers
        // that prompt with Cancel.
        Answers answers({std::nullopt});
        m_Window->FindSidebands();
        EXPECT_EQ(answers.prompts.size(), 1);
    }
    EXPECT_EQ(m_Runs, 1);
}

TEST_F(GraphWndSpecRibbonToolsTest, FindSidebWithNothingFoundResetsTheSpacing) {
    // All lines are equally high, so no line stands out as a centre.
    MakeWindow({AddCell(QStringLiteral("Flat"), {std::vector<float>(81, 1.f)})});
    Answers answers({QStringLiteral("5")});
    m_Window->FindSidebands();
    EXPECT_EQ(answers.BoxTexts(), QStringList{QStringLiteral("Sibebands were not found|Info")});
    // The spacing of 5 that was typed is dropped again. With -1 the next press asks for a new one
    // instead of stepping through nothing.
    EXPECT_EQ(m_Window->sidebandSpacing, -1.0);
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorNone);
}

// ======== Fixed cursors ========

TEST_F(GraphWndSpecRibbonToolsTest, FixedCursorsTakeTheListsColoursAndStayInThePicture) {
    const COLORREF red = MakeColorRef(230, 0, 0), green = MakeColorRef(0, 170, 0),
                   blue = MakeColorRef(0, 0, 230);
    struct Case {
        const char* name;
        ColorList colours;
        int adds;
        std::vector<COLORREF> expected;
    };
    // With two colours in the list the fixed cursor is black. With three, fixed cursor i takes
    // entry (i + 1) % 3, so three of them come out green, blue and red.
    const Case cases[] = {
        {"two colours: black", {red, green}, 1, {0}},
        {"three colours cycle", {red, green, blue}, 3, {green, blue, red}},
    };
    const int32_t id = AddCell(QStringLiteral("Fixed"), {HarmonicLines()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserGlobalSettings.SpecCursorColors = c.colours;
        MakeWindow({id});
        m_Window->SetCursorMode(kCursorSingle);
        Idle();
        const double span = m_Window->xScale.GetSpan();
        // Starts at a tenth of the axis. Each added cursor stays where the moving one stood, and
        // that one goes on by 5 % of the span: on a span of 500 from 0 the fixed ones stand at 50,
        // 75 and 100, and the moving one ends at 125.
        const double start = m_Window->xScale.GetFrom() + 0.1 * span;
        m_Window->cursor.SetPosition(start, false);
        for (int i = 0; i < c.adds; ++i)
            m_Window->AddFixedCursor();
        ASSERT_EQ(m_Window->fixedCursors.size(), size_t(c.adds));
        const QImage image = AmplitudePicture();
        Save(image, QStringLiteral("graphs-spectrum-fixed-cursors-%1.png").arg(c.adds));
        // Ten rows at the top and thirty at the bottom are left out of the count.
        const int top = 10, bottom = image.height() - 30;
        for (int i = 0; i < c.adds; ++i) {
            const CCursorDynamic& fixed = m_Window->fixedCursors[size_t(i)];
            // The tolerance grows with the span, so it covers rounding alone on an axis of any
            // length.
            EXPECT_NEAR(fixed.GetPosition(), start + 0.05 * span * i, 1e-9 * span) << i;
            // The line in its colour down the plot at the computed column.
            const int x = ColumnOf(fixed.GetPosition());
            // The best of three columns counts, which allows the line to be drawn one pixel beside
            // the computed column.
            int best = 0;
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best,
                                painter_test::CountInColumn(image, x + dx, top, bottom,
                                                            painter_test::ToQColor(c.expected[size_t(i)])));
            // More than half of the rows must have the exact colour: a few stray pixels are not
            // enough, while parts of the line may be covered.
            EXPECT_GT(best, (bottom - top) / 2) << i << " at column " << x;
        }
        EXPECT_NEAR(m_Window->cursor.GetPosition(), start + 0.05 * span * c.adds, 1e-9 * span);
    }
    // Near the end the cursor stops at the axis maximum.
    m_Window->cursor.SetPosition(m_Window->xScale.GetMax() - 0.01 * m_Window->xScale.GetSpan(), false);
    m_Window->AddFixedCursor();
    // The cursor stood 1 % before the end, so the usual 5 % would leave the axis. It gets the
    // maximum itself, hence the exact comparison.
    EXPECT_EQ(m_Window->cursor.GetPosition(), m_Window->xScale.GetMax());
}

TEST_F(GraphWndSpecRibbonToolsTest, SwitchExchangesAndRemoveTakesTheFirst) {
    MakeWindow({AddCell(QStringLiteral("Fixed"), {HarmonicLines()})});
    m_Window->SetCursorMode(kCursorSingle);
    m_Window->cursor.SetPosition(100.0, false);
    m_Window->AddFixedCursor(); // fixed at 100
    m_Window->cursor.SetPosition(200.0, false);
    EXPECT_TRUE(m_Window->HasFixedCursors());

    // The moving cursor and the fixed one trade places, 200 against 100, and the number of fixed
    // cursors stays 1.
    m_Window->SwitchFixedCursor();
    EXPECT_EQ(m_Window->cursor.GetPosition(), 100.0);
    ASSERT_EQ(m_Window->fixedCursors.size(), 1u);
    EXPECT_EQ(m_Window->fixedCursors[0].GetPosition(), 200.0);

    m_Window->cursor.SetPosition(300.0, false);
    m_Window->AddFixedCursor(); // fixed 200, 300
    // Moves the cursor to the oldest fixed position, 200, and removes that entry; the later one at
    // 300 becomes the first.
    m_Window->TakeFirstFixedCursor();
    EXPECT_EQ(m_Window->cursor.GetPosition(), 200.0);
    ASSERT_EQ(m_Window->fixedCursors.size(), 1u);
    EXPECT_EQ(m_Window->fixedCursors[0].GetPosition(), 300.0);
    // Taking the last one empties the list, while the moving cursor keeps the position it took
    // over.
    m_Window->TakeFirstFixedCursor();
    EXPECT_FALSE(m_Window->HasFixedCursors());
    EXPECT_EQ(m_Window->cursor.GetPosition(), 300.0);
}

// ======== The family list ========

TEST_F(GraphWndSpecRibbonToolsTest, FamilyListOpensOverTheLowerThirdAndClosesBack) {
    // With this setting, opening the list also starts the search, so the test never calls it
    // itself.
    g_UserGlobalSettings.AutoFindFamilies = 1;
    // Peaks clear of the machine's frequencies, none a multiple of another: four families.
    familytest::TestSpectrum peaks(801, kGraphWndSpecRibbonToolsStep, 0.001);
    // All four frequencies fall exactly on lines: 163, 177, 195 and 240 at 1.25 Hz each.
    for (double hz : {203.75, 221.25, 243.75, 300.0})
        peaks.AddPeakAtHz(hz, 1.0);
    // The window starts in view 2, so that the change to the amplitude view on opening the list
    // can be seen.
    MakeWindow({AddCell(QStringLiteral("Fam"), {peaks.lines})}, [](GraphView* v) { v->ViewType = 2; });
    CScale range;
    ASSERT_NE(Provider(), nullptr);
    // The value range is taken before the list opens, as the measure for the enlarged scale below.
    ASSERT_TRUE(Provider()->GetYRange(range));
    Answers answers;
    m_Window->ToggleFamilyList();
    Idle();
    EXPECT_TRUE(answers.boxes.empty()) << answers.BoxTexts().join(QLatin1Char(';')).toStdString();
    ASSERT_NE(m_Window->familyList, nullptr);
    EXPECT_EQ(m_Window->GetViewMode(), GraphWnd_Spec::kViewAmplitude);
    // Room above the spectrum: twice the value range.
    EXPECT_NEAR(m_Window->yScale.GetFrom(), range.GetFrom(), 1e-9);
    // The lower end stays and the length doubles: values from 0 to 1 would get a scale from 0 to
    // 2.
    EXPECT_NEAR(m_Window->yScale.GetMax(), range.GetFrom() + 2 * range.GetSpan(), 1e-6);
    // The list below the spectrum.
    EXPECT_LE(m_Window->ampPainter->geometry().bottom(), m_Window->familyList->geometry().top());
    // The check asks only that the list begins in the lower half of the window, not at an exact
    // height.
    EXPECT_GE(m_Window->familyList->geometry().top(), m_Window->GetClientRect().Height() / 2);
    // The search ran: the list shows the families found.
    Family::CHarmFamilies* found = Provider()->GetHarmonicFamilies();
    // The families are kept with the provider; the list must show as many as are stored there.
    ASSERT_NE(found, nullptr);
    EXPECT_GT(found->GetCount(), 0u);
    EXPECT_EQ(m_Window->familyList->GetFamilies().GetCount(), found->GetCount());
    Save(Picture(), QStringLiteral("graphs-spectrum-ribbon-families.png"));

    m_Window->ToggleFamilyList();
    Idle();
    // Closing clears the window's pointer as well as the list, and the painter grows back over
    // more than half of the height.
    EXPECT_EQ(m_Window->familyList, nullptr);
    EXPECT_GT(m_Window->ampPainter->height(), m_Window->GetClientRect().Height() / 2);
}

// ======== Label groups ========

TEST_F(GraphWndSpecRibbonToolsTest, ChangeGroupCyclesThroughTheKindsWithLabelsAndNeverReachesEight) {
    MakeWindow({AddCell(QStringLiteral("Labels"), {HarmonicLines()})});
    std::vector<int> kinds;
    // Five presses run through the whole cycle 2, 6, 7, 9, 0 and the sixth shows that it starts
    // over with 2.
    for (int i = 0; i < 6; ++i) {
        m_Window->CycleLabelKind();
        Idle();
        kinds.push_back(View()->DisplayLabel);
    }
    // 3, 4 and 5 need marks in the tree, which this file has none of.
    EXPECT_EQ(kinds, (std::vector<int>{2, 6, 7, 9, 0, 2}));

    // From the induction motor the axis goes back to linear and the next kind follows 0.
    View()->DisplayLabel = 8;
    // Kind 8 is set by hand together with its axis type, since pressing never leads there. Leaving
    // it has to change both: the kind to 0 and the axis type from 3 to 1.
    View()->SpecAxeTypeY = 3;
    m_Window->CycleLabelKind();
    EXPECT_EQ(View()->DisplayLabel, 0);
    EXPECT_EQ(View()->SpecAxeTypeY, 1);
}

TEST_F(GraphWndSpecRibbonToolsTest, ScrollLinesStepsTheBearingsOfTheMachine) {
    // Prepared here but given to the machine only after the first check, so the same cell is
    // opened with one bearing and then with two.
    BearingRec second;
    second.Name = QStringLiteral("6310");
    second.FTF = 0.38;
    second.BSF = 2.0;
    second.BPFO = 3.05;
    second.BPFI = 4.95;
    second.Ver = 1;
    std::vector<BearingRec> bearings;
    ASSERT_TRUE(m_Machine->GetBearings(bearings));
    const int32_t id = AddCell(QStringLiteral("Bear"), {HarmonicLines()});
    MakeWindow({id}, [](GraphView* v) { v->DisplayLabel = 2; });
    EXPECT_FALSE(m_Window->CanScrollLabelGroup()) << "one bearing";

    // The new bearing is appended to those read from the machine, so the list set back holds the
    // old one as well.
    bearings.push_back(second);
    ASSERT_TRUE(m_Machine->SetBearings(bearings));
    // Stored before the second window is made, so that window opens on the changed machine.
    ASSERT_TRUE(m_Db->StoreBranch(m_Machine));
    MakeWindow({id}, [](GraphView* v) { v->DisplayLabel = 2; });
    ASSERT_TRUE(m_Window->CanScrollLabelGroup());
    const QString first = View()->ActivBearingLbl;
    QStringList seen;
    // With two bearings the first step has to reach the other one and the second has to return.
    for (int i = 0; i < 2; ++i) {
        m_Window->ScrollLabelGroup();
        Idle();
        seen << View()->ActivBearingLbl;
    }
    EXPECT_NE(seen[0], first);
    EXPECT_EQ(seen[1], first);
}

// ======== Quantity ========

TEST_F(GraphWndSpecRibbonToolsTest, QuantityCyclesToThePreferredUnitAndIsReadBackAfterReopening) {
    // The expected units are read from the same settings the window uses, which SetUp fixed, so
    // the test does not repeat the unit names.
    k220::PhysicalUnit displacement, velocity, acceleration;
    GetUnitSettingForQuantity(displacement, 2);
    GetUnitSettingForQuantity(velocity, 3);
    GetUnitSettingForQuantity(acceleration, 4);
    const int32_t id = AddCell(QStringLiteral("Quantity"), {HarmonicLines()});
    // Starting from velocity fixes the expected order: displacement, acceleration, then velocity
    // again.
    MakeWindow({id}, [&](GraphView* v) { v->ViewUnit = velocity; });
    EXPECT_TRUE(m_Window->CanChangeQuantity());
    for (const k220::PhysicalUnit& expected : {displacement, acceleration, velocity}) {
        m_Window->CycleQuantity();
        Idle();
        EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, expected));
    }
    // The cycle ended on velocity, so choosing displacement here makes the stored unit differ from
    // the one the window began with.
    m_Window->SetQuantity(2);
    Idle();
    // The view is written to the cell first and the window closed before the file is reopened; the
    // cell is then looked up by its id, so the unit checked comes from the file.
    ASSERT_EQ(m_Window->WriteGraphParams(), 1);
    CloseWindow();
    Reopen();
    CDataCell* cell = m_Db->FindCell(id);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetGraphView(), nullptr);
    EXPECT_TRUE(k220::UnitsEqual(cell->GetGraphView()->ViewUnit, displacement));

    // Not in the spectrogram, nor on a cepstrum.
    MakeWindow({id}, [](GraphView* v) { v->ViewType = 7; });
    EXPECT_FALSE(m_Window->CanChangeQuantity());
    MakeWindow({AddSpecCell<CDataCellCepstrum>(QStringLiteral("Cep"), 0, 1)});
    EXPECT_FALSE(m_Window->CanChangeQuantity());
}

// ======== Set Speed ========

TEST_F(GraphWndSpecRibbonToolsTest, EnterSpeedProposesTheCursorOrTheRecordSpeedInHz) {
    const int32_t id = AddCell(QStringLiteral("Speed"), {HarmonicLines()});
    struct Case {
        const char* name;
        int xUnit;
        int mode;
        double position;
        double expectedHz;
    };
    // Each position amounts to 50 Hz in its own unit: 3000 RPM / 60, or order 2 times the record's
    // 25 Hz. With the cursor off the position is ignored and the 25 Hz of the record are proposed.
    const Case cases[] = {
        {"cursor off: the record's speed", 1, kCursorNone, 0.0, 25.0},
        {"Hz cursor", 1, kCursorSingle, 50.0, 50.0},
        {"RPM cursor", 2, kCursorSingle, 3000.0, 50.0},
        {"orders: times the record's speed", 5, kCursorSingle, 2.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWindow({id}, [&](GraphView* v) { v->AxeXUnit = c.xUnit; });
        if (c.mode != kCursorNone)
            m_Window->SetCursorMode(c.mode);
        m_Window->cursor.SetPosition(c.position, false);
        // Cleared so that a call left over from the previous case cannot pass for this one.
        m_Speed = {};
        m_Window->EnterSpeed();
        ASSERT_TRUE(m_Speed.shown);
        EXPECT_EQ(m_Speed.parent, m_Window);
        // A null cell counts as id 0, which fails the comparison instead of crashing the test.
        EXPECT_EQ(m_Speed.cell ? m_Speed.cell->GetId() : 0, id);
        EXPECT_NEAR(m_Speed.hz, c.expectedHz, 1e-6);
        EXPECT_EQ(m_Speed.record, m_RecordIds.front());
        // The range passed along reaches 1000 to either side of the record's own time.
        EXPECT_DOUBLE_EQ(m_Speed.from, At(0) - 1000.0);
        EXPECT_DOUBLE_EQ(m_Speed.to, At(0) + 1000.0);
    }

    // A cepstrum proposes no speed.
    MakeWindow({AddSpecCell<CDataCellCepstrum>(QStringLiteral("Cep"), 0, 1)});
    m_Speed = {};
    m_Window->EnterSpeed();
    ASSERT_TRUE(m_Speed.shown);
    // DBL_MAX tells the dialog that there is no speed to propose; the dialog is opened all the
    // same.
    EXPECT_EQ(m_Speed.hz, DBL_MAX);

    // Without the right to edit data: the access message and no dialog.
    graph_rights::SetQueries([] { return false; }, nullptr);
    m_Speed = {};
    // The refusal is a modal box, so its answer has to be prepared before the call.
    Answers answers;
    m_Window->EnterSpeed();
    EXPECT_FALSE(m_Speed.shown);
    // Fatal on purpose, as the icon check below reads the first box by index.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.BoxTexts(),
              QStringList{QStringLiteral("Access denied! Insufficient access rights.|Warning")});
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
}

// ======== Locate Peak ========

TEST_F(GraphWndSpecRibbonToolsTest, LocatePeakMovesOntoThePeakOnlyWithACursorOutsideBandMode) {
    MakeWindow({AddCell(QStringLiteral("Peak"), {HarmonicLines()})});
    // Without a cursor the call does nothing; in particular it does not switch one on.
    m_Window->LocatePeak();
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorNone);
    m_Window->SetCursorMode(kCursorSingle);
    m_Window->cursor.SetPosition(48.0, false);
    ASSERT_TRUE(m_Window->CanLocatePeak());
    m_Window->LocatePeak();
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 50.0, kGraphWndSpecRibbonToolsStep / 2);
    // The mode is set directly on the cursor, because only the answer of CanLocatePeak() matters
    // here.
    m_Window->cursor.SetMode(kCursorBand);
    EXPECT_FALSE(m_Window->CanLocatePeak());
}

} // namespace

namespace {

// An update asked for just before replaces the providers on the worker; the tools read the
// ones it leaves, never those it is freeing.
TEST_F(GraphWndSpecRibbonToolsTest, PeakAndHarmonicsReadTheProvidersAfterAPendingUpdate) {
    MakeWindow({AddCell(QStringLiteral("Harm"), {HarmonicLines()})});
    m_Window->SetCursorMode(kCursorSingle);
    // How far the worker has come when the tool starts differs from round to round, so the
    // sequence is repeated to meet different moments.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // The worker draws the cursor: it is moved while the worker is idle.
        m_Window->WaitUntilIdle();
        m_Window->cursor.SetPosition(48.0, false);
        // The test deliberately does not wait between the request and the tool: LocatePeak()
        // itself has to see the update through before it reads a provider.
        m_Window->RequestUpdate(2);
        m_Window->LocatePeak();
        EXPECT_NEAR(m_Window->cursor.GetPosition(), 50.0, kGraphWndSpecRibbonToolsStep / 2);
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        m_Window->RequestUpdate(2);
        // Whether a press analyses anew or steps on, the cursor must sit on the family at
        // stepIndex, so the expected frequency is looked up there and not fixed.
        m_Window->FindHarmonics();
        const std::vector<HarmFamilyResult>& families = m_Window->harmAnalysis.results;
        ASSERT_FALSE(families.empty());
        EXPECT_NEAR(m_Window->cursor.GetPosition(), families[size_t(m_Window->stepIndex)].frequency, kGraphWndSpecRibbonToolsStep);
    }
    // Lets the remaining posted work run while the window still exists.
    Idle();
}

} // namespace
