// The spectrum window's harmonic tools over a real SQLite file: the harmonic analysis under the
// progress runner, the family searches with the axis they narrow, the hooks driven through the
// real family list, the family pick of message 1430, the machine labels of the label panel and
// the line flags cleared at close while the list is open.
#include "tests/graphs/FamilyTestSupport.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include "../app/ModalDriver.h"
#include "controls/ListSelection.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramFolders.h"
#include "graphs/families/FamilyList.h"
#include "graphs/families/FamilyListCtrl.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/families/HarmFamilyDlg.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "graphs/painters/FamilyMarksHook.h"
#include "graphs/painters/GraphSpec.h"
#include "platform/ProgramPath.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using modaltest::BoxSeen;
using specwnd_test::SpecWndTest;

constexpr double kGraphWndSpecHarmonicsStep = 1.25;
constexpr int kGraphWndSpecHarmonicsLines = 801; // 0 .. 1000 Hz

// The progress window the tests' runner shows: it counts what the worker reports.
struct CountingProgress : I_InfoWnd {
    int SetInfoValue(double) override {
        ++values;
        return 1;
    }
    int SetInfoText(const QString&) override { return 1; }
    std::atomic<int> values{0};
};

// Answers a message box that shows while it lives, recording what it showed; a box that
// never shows leaves nothing behind.
class BoxWatch {
public:
    BoxWatch() {
        m_Poll = modaltest::WhenModal([this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            seen.shown = true;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            box->buttons().front()->click();
        });
    }
    ~BoxWatch() { delete m_Poll.data(); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    BoxSeen seen;

private:
    QPointer<QTimer> m_Poll;
};

class GraphWndSpecHarmonicsTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        if (HasFatalFailure())
            return;
        g_FixedGdiSet.Init();
        // The marks are drawn through the hook the program installs at start.
        m_SavedHook = GetFamilyMarksHook();
        InstallFamilyMarks();
        platform::SetProgramFolderForTesting(m_ProgramFolder.path());
        QDir().mkpath(GetTempFolder());
        QFile::remove(CHarmNotepadOutput::DefaultPath());
        // The program's runner opens its dialog and runs the worker on a thread of its own.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            ++m_Runs;
            owner.SetProgressWindow(&m_Progress);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        QFile::remove(CHarmNotepadOutput::DefaultPath());
        platform::SetProgramFolderForTesting(QString());
        SpecWndTest::TearDown();
        GetFamilyMarksHook() = m_SavedHook;
    }

    // A spectrum cell of one record (or more, a minute apart): the test spectrum's lines (RMS)
    // with the flags given; the records' ids in m_RecordIds, the first's in m_RecordId.
    int32_t AddCell(const QString& name, const familytest::TestSpectrum& s, uint8_t flags = 0,
                    int records = 1) {
        CDataCellSpec* cell = AddSpec(name);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        spectest::SpecLines l = spectest::RampLines(s.Count());
        l.a = s.lines;
        l.flags.assign(size_t(s.Count()), flags);
        spectest::SpecShape shape;
        shape.stepHz = s.df;
        m_RecordIds.clear();
        for (int i = 0; i < records; ++i)
            m_RecordIds.push_back(StoreSpectrum(cell, 0, At(60.0 * i), l, shape));
        m_RecordId = m_RecordIds.front();
        return cell->GetId();
    }
    // Peaks of 1.0 at the frequencies over a quiet floor.
    static familytest::TestSpectrum PeaksAt(const std::vector<double>& hz) {
        familytest::TestSpectrum s(kGraphWndSpecHarmonicsLines, kGraphWndSpecHarmonicsStep, 0.001);
        for (double f : hz)
            s.AddPeakAtHz(f, 1.0);
        return s;
    }
    IProviderSpecLine* Provider() { return m_Window->GetActiveAmplitudeProvider(); }
    Family::CHarmFamilies* ProviderFamilies() {
        IProviderSpecLine* p = Provider();
        return p ? p->GetHarmonicFamilies() : nullptr;
    }
    // Opens the family list as the window's ribbon does: the list, the room above the
    // spectrum, the list's rows.
    void OpenList() {
        ASSERT_TRUE(m_Window->CreateFamilyList());
        m_Window->PlacePainters();
        m_Window->yScale.SetAutoFit(1);
        m_Window->RequestUpdate(2);
        Idle();
        m_Window->RefreshFamilyList();
        Idle();
    }
    CFamilyList* List() { return m_Window->familyList; }
    void RunAnalysis(IProviderSpecLine* provider) {
        static_cast<CProgress*>(m_Window)->Run(&GraphWnd_Spec::HarmonicAnalysisWorker, m_Window,
                                               QStringLiteral("Harmonics"), provider, false);
    }

    testsupport::TempFolder m_ProgramFolder;
    testsupport::RecordingShellLauncher m_Launcher;
    familytest::ScopedFamilySetup m_FamilySetup;
    CountingProgress m_Progress;
    FamilyMarksHook m_SavedHook;
    int m_Runs = 0;
    int32_t m_RecordId = 0;
    std::vector<int32_t> m_RecordIds;
};

// A 25 Hz series with its harmonics and a separate 110 Hz peak.
familytest::TestSpectrum HarmonicSpectrum() {
    familytest::TestSpectrum s(kGraphWndSpecHarmonicsLines, kGraphWndSpecHarmonicsStep, 0.001);
    for (int k = 1; k <= 6; ++k)
        s.AddPeakAtHz(25.0 * k, 1.0 / k);
    s.AddPeakAtHz(110.0, 0.6);
    return s;
}

// ======== Harmonic analysis ========

TEST_F(GraphWndSpecHarmonicsTest, AnalysisOfAPeakToPeakViewWorksOnRmsUnderTheProgressRunner) {
    const familytest::TestSpectrum s = HarmonicSpectrum();
    const int32_t id = AddCell(QStringLiteral("Harm"), s);
    MakeWindow({id}, [](GraphView* v) { v->ViewDetectTp = 3; });
    IProviderSpecLine* provider = Provider();
    ASSERT_NE(provider, nullptr);
    // The window shows peak to peak: the stored RMS line at 25 Hz (1.0 over the floor) reads 2.8284.
    EXPECT_NEAR(provider->GetValueAt(25.0), s.lines[20] * 2.0 * std::sqrt(2.0), 1e-4);

    // What the analysis finds in the stored RMS lines, without harm2.ini.
    HarmAnalysis2 direct;
    direct.Analyse(nullptr, s.lines.data(), s.Count(), 0.0, kGraphWndSpecHarmonicsStep, provider->GetWindowNoiseBandwidth());
    ASSERT_FALSE(direct.results.empty());

    RunAnalysis(provider);
    EXPECT_EQ(m_Runs, 1);
    EXPECT_GT(m_Progress.values.load(), 0) << "the run reports through the runner's window";
    const std::vector<HarmFamilyResult>& results = m_Window->harmAnalysis.results;
    ASSERT_EQ(results.size(), direct.results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_NEAR(results[i].frequency, direct.results[i].frequency, 1e-6) << i;
        EXPECT_NEAR(results[i].rms, direct.results[i].rms, 1e-5 * direct.results[i].rms) << i;
    }
    EXPECT_NEAR(results.front().frequency, 25.0, kGraphWndSpecHarmonicsStep);
    EXPECT_EQ(m_Window->stepSource, provider);
    EXPECT_EQ(m_Window->stepIndex, -1);
    EXPECT_EQ(m_Window->harmAnalysis.output, nullptr);
    // logLevel 0 without harm2.ini: no trace, no editor.
    EXPECT_EQ(m_Window->harmAnalysis.logLevel, 0);
    EXPECT_FALSE(QFile::exists(CHarmNotepadOutput::DefaultPath()));
    EXPECT_TRUE(m_Launcher.calls.empty());

    // With a log level the trace is written and shown once the run has ended.
    ASSERT_TRUE(testsupport::WriteBytes(m_ProgramFolder.file(QStringLiteral("harm2.ini")),
                                        "[setup]\r\nlog_level=2\r\n"));
    RunAnalysis(provider);
    EXPECT_EQ(m_Runs, 2);
    EXPECT_TRUE(QFile::exists(CHarmNotepadOutput::DefaultPath()));
    ASSERT_EQ(m_Launcher.calls.size(), 1u);
    EXPECT_TRUE(m_Launcher.calls[0].arguments.join(u' ').contains(QStringLiteral("harm.txt")) ||
                m_Launcher.calls[0].program.contains(QStringLiteral("harm.txt")));
    EXPECT_EQ(m_Window->harmAnalysis.results.size(), direct.results.size());
}

TEST_F(GraphWndSpecHarmonicsTest, AnalysisWithoutValuesKeepsTheResultsButTakesTheProvider) {
    const int32_t id = AddCell(QStringLiteral("Harm"), HarmonicSpectrum());
    MakeWindow({id});
    RunAnalysis(Provider());
    const size_t found = m_Window->harmAnalysis.results.size();
    ASSERT_GT(found, 0u);
    // A provider that is no spectrum line yields no amplitudes: the run is skipped.
    m_Window->stepIndex = 3;
    IProviderSpecLine none;
    RunAnalysis(&none);
    EXPECT_EQ(m_Window->harmAnalysis.results.size(), found);
    EXPECT_EQ(m_Window->stepSource, &none);
    EXPECT_EQ(m_Window->stepIndex, -1);
}

// ======== Family searches ========

TEST_F(GraphWndSpecHarmonicsTest, FindFamiliesNarrowsTheAxisOnlyForMoreThanFourFamilies) {
    // Peaks clear of the machine's speed and bearing frequencies, none a multiple of another.
    struct Case {
        const char* name;
        std::vector<double> peaks;
        double axisTo;
        bool message;
    };
    const std::vector<Case> cases = {
        {"five, the highest at 300 Hz", {203.75, 221.25, 243.75, 266.25, 300.0}, 400.0, false},
        {"four", {203.75, 221.25, 243.75, 300.0}, 1000.0, false},
        {"none", {}, 1000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = AddCell(QString::fromLatin1(c.name), PeaksAt(c.peaks));
        MakeWindow({id});
        OpenList();
        ASSERT_NE(ProviderFamilies(), nullptr);
        const uint64_t before = ProviderFamilies()->GetCount();
        m_Window->xScale.SetRange(0.0, 1000.0);
        m_Window->xScale.SetAutoFit(0);
        BoxWatch watch;
        const BoxSeen& seen = watch.seen;
        m_Window->FindFamilies();
        Idle();
        EXPECT_EQ(seen.shown, c.message);
        if (c.message) {
            EXPECT_EQ(seen.text, QStringLiteral("No families found"));
            EXPECT_EQ(seen.caption, QStringLiteral("Info"));
            EXPECT_EQ(seen.icon, QMessageBox::Information);
        }
        const uint64_t count = ProviderFamilies()->GetCount();
        EXPECT_EQ(count - before, c.peaks.size());
        EXPECT_DOUBLE_EQ(m_Window->xScale.from, 0.0);
        EXPECT_DOUBLE_EQ(m_Window->xScale.to, c.axisTo);
        // The list was refreshed: a row a family.
        EXPECT_EQ(uint64_t(List()->GetList()->topLevelItemCount()), count);
    }
}

TEST_F(GraphWndSpecHarmonicsTest, MachineSearchOnlyWithTheListOpen) {
    // Peaks at the running speed (25 Hz) and its harmonics: the machine search names them.
    const int32_t id = AddCell(QStringLiteral("Speed"), PeaksAt({25.0, 50.0, 75.0, 100.0}));
    MakeWindow({id});
    Family::CHarmFamilies* set = ProviderFamilies();
    ASSERT_NE(set, nullptr);
    set->Clear();
    {
        BoxWatch watch;
        m_Window->FindMachineFamilies();
        QTest::qWait(30);
        EXPECT_FALSE(watch.seen.shown);
    }
    EXPECT_EQ(set->GetCount(), 0u) << "no search while the list is closed";

    OpenList();
    set = ProviderFamilies();
    set->Clear();
    m_Window->FindMachineFamilies();
    ASSERT_GT(set->GetCount(), 0u);
    EXPECT_EQ(uint64_t(List()->GetList()->topLevelItemCount()), set->GetCount());
    EXPECT_NE(set->At(0).kind, FamilyKindFound);
}

// ======== The hooks through the real family list ========

TEST_F(GraphWndSpecHarmonicsTest, FamilyListChecksAddsAppliesAndCopiesThroughTheWindow) {
    const int32_t id = AddCell(QStringLiteral("List"), PeaksAt({203.75, 221.25, 300.0}));
    MakeWindow({id}, {}, QSize(760, 600));
    OpenList();
    // The list fills the lower third of the client area; the painters keep the rest.
    const platform::ui::RECT client = m_Window->GetClientRect();
    const platform::ui::RECT graph = m_Window->GetGraphArea();
    EXPECT_EQ(graph.bottom, client.bottom - (client.bottom - graph.top) / 3);
    const QRect place = List()->geometry();
    EXPECT_EQ(place,
              m_Window->ClientToWidget(QRect(0, graph.bottom, client.Width(), client.bottom - graph.bottom)));
    EXPECT_EQ(m_Window->ampPainter->geometry().bottom() + 1,
              m_Window->ClientToWidget(QPoint(0, graph.bottom)).y());

    // Search: the list's button runs the window's search and shows its families (copy).
    QTest::mouseClick(List()->GetButton(CFamilyList::ID_FIND), Qt::LeftButton);
    Idle();
    const uint64_t found = ProviderFamilies()->GetCount();
    ASSERT_GE(found, 3u);
    EXPECT_EQ(List()->GetFamilies().GetCount(), found);

    // The window's answer for its cursor: no peak at 350 Hz, and 300 Hz has its family.
    m_Window->SetCursorMode(1);
    Idle();
    int check = -1;
    m_Window->cursor.SetPosition(350.0, false);
    EXPECT_TRUE(m_Window->CheckFamilyAtCursor(check));
    EXPECT_EQ(check, Family::FamErr_NoPeak);
    m_Window->cursor.SetPosition(300.0, false);
    EXPECT_TRUE(m_Window->CheckFamilyAtCursor(check));
    EXPECT_EQ(check, Family::FamErr_AlrdExs);

    // Apply: hiding a family in the list hands the set to the window, whose provider marks the
    // family's lines in the stored record.
    const int row = 0;
    const double hz = List()->GetFamilies().At(row).frequency;
    List()->GetList()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
    Idle();
    EXPECT_EQ(ProviderFamilies()->At(row).visible, 0);
    const int line = int(std::lround(hz / kGraphWndSpecHarmonicsStep));
    std::vector<DynSample> items = StoredItems(id, m_RecordId);
    ASSERT_GT(items.size(), size_t(line));
    EXPECT_EQ(items[size_t(line)].flag & 1, 1);
}

TEST_F(GraphWndSpecHarmonicsTest, NewFamilyAtTheCursorThroughTheListDialog) {
    // 350 Hz lies between the families the search takes, as a peak of its own.
    const int32_t id = AddCell(QStringLiteral("New"), PeaksAt({203.75, 221.25, 350.0}));
    MakeWindow({id});
    OpenList();
    Family::CHarmFamilies* set = ProviderFamilies();
    set->Clear();
    m_Window->RefreshFamilyList();
    ASSERT_EQ(List()->GetFamilies().GetCount(), 0u);
    m_Window->SetCursorMode(1);
    Idle();
    m_Window->cursor.SetPosition(350.0, false);
    int check = -1;
    ASSERT_TRUE(m_Window->CheckFamilyAtCursor(check));
    ASSERT_EQ(check, Family::FamErr_OK);

    modaltest::WhenModal([](QWidget* modal) {
        auto* edit = modaltest::Item<QLineEdit>(modal, HarmFamilyDlg::IDC_NAME);
        edit->setText(QStringLiteral("Fan"));
        modaltest::PressOk(modal);
    });
    QTest::mouseClick(List()->GetButton(CFamilyList::ID_NEW), Qt::LeftButton);
    Idle();
    ASSERT_EQ(set->GetCount(), 1u);
    EXPECT_EQ(set->At(0).name, QStringLiteral("Fan"));
    EXPECT_NEAR(set->At(0).frequency, 350.0, kGraphWndSpecHarmonicsStep);
    EXPECT_EQ(List()->GetFamilies().GetCount(), 1u);
    EXPECT_EQ(List()->GetFamilies().At(0).name, QStringLiteral("Fan"));
}

TEST_F(GraphWndSpecHarmonicsTest, HooksDoNothingWithoutAnAmplitudeProvider) {
    CDataCellSpec* empty = AddSpec(QStringLiteral("Empty"));
    ASSERT_NE(empty, nullptr);
    MakeWindow({empty->GetId()});
    ASSERT_EQ(Provider(), nullptr);
    Family::CHarmFamilies set;
    int check = -7;
    EXPECT_FALSE(m_Window->CopyFamiliesTo(set));
    EXPECT_FALSE(m_Window->SetFamilies(&set));
    EXPECT_FALSE(m_Window->CheckFamilyAtCursor(check));
    EXPECT_EQ(check, -7);
    EXPECT_FALSE(m_Window->AddFamilyAtCursor(QStringLiteral("X"), 0, set));
    BoxWatch watch;
    m_Window->FindFamilies();
    QTest::qWait(30);
    EXPECT_FALSE(watch.seen.shown);
    EXPECT_FALSE(m_Window->RefreshFamilyList());
}

// ======== Message 1430 ========

TEST_F(GraphWndSpecHarmonicsTest, SelectFamilyMessagePicksTheFamilyByItsNumber) {
    const int32_t id = AddCell(QStringLiteral("Pick"), PeaksAt({203.75, 221.25, 243.75, 300.0}));
    MakeWindow({id});
    // Closed list: nothing.
    EXPECT_EQ(platform::ui::SendMsg(m_Window->GetSafeHwnd(), GraphWnd_Spec::WM_SPEC_SELECT_FAMILY, 2, 0), 0);
    OpenList();
    m_Window->FindFamilies();
    Idle();
    const Family::CHarmFamilies& shown = List()->GetFamilies();
    ASSERT_GE(shown.GetCount(), 4u);
    int row = -1;
    for (uint64_t i = 0; i < shown.GetCount(); ++i)
        if (shown.At(int32_t(i)).number == 3)
            row = int(i);
    ASSERT_GE(row, 0);
    // Sent while an update runs, the pick waits for the worker to be idle.
    m_Window->RequestUpdate(2);
    platform::ui::SendMsg(m_Window->GetSafeHwnd(), GraphWnd_Spec::WM_SPEC_SELECT_FAMILY, 3, 0);
    EXPECT_LE(m_Window->pendingLevel.load(), 1);
    EXPECT_EQ(GetFirstSelectedRow(List()->GetList()), row);
    // The pick is handed to the window as a choice in the list is: the family is highlighted.
    Family::CHarmFamilies* set = ProviderFamilies();
    EXPECT_TRUE(QTest::qWaitFor([&] { return set->At(row).highlighted == 1; }, 2000));
    for (uint64_t i = 0; i < set->GetCount(); ++i)
        EXPECT_EQ(set->At(int32_t(i)).highlighted, int(i) == row ? 1 : 0) << i;
    // Number 0 changes nothing.
    platform::ui::SendMsg(m_Window->GetSafeHwnd(), GraphWnd_Spec::WM_SPEC_SELECT_FAMILY, 0, 0);
    EXPECT_EQ(GetFirstSelectedRow(List()->GetList()), row);
}

// ======== Machine labels ========

// The spectrum window as the label panel sees it.
class PanelOwner : public platform::ui::Wnd<QWidget>, public ISpectrumLabelOwner {
public:
    PanelOwner() {
        resize(600, 400);
        AttachHandle();
    }
    void RefreshLabels() override {}
    QWidget* GetLabelOwnerWindow() override { return this; }
};

TEST_F(GraphWndSpecHarmonicsTest, MachineLabelsComeFromThePanel) {
    const int32_t id = AddCell(QStringLiteral("Labels"), PeaksAt({100.0}));
    MakeWindow({id});
    CDataCell* cell = m_Db->FindCell(id);
    ASSERT_NE(cell, nullptr);
    std::vector<MachineLabel> labels{{QStringLiteral("old"), 1.0}};
    m_Window->GetMachineLabels(labels, cell, 25.0);
    EXPECT_TRUE(labels.empty()) << "no panel";

    PanelOwner owner;
    // The view outlives the panel, which stores its ticks into it when it goes.
    GraphView view;
    CMachLblDlg_Spec panel(&owner);
    ASSERT_EQ(panel.CreateDlg(&owner), 1);
    panel.Fill({cell}, &view);
    const std::vector<MachineLabel> expected = panel.GetLabels(cell->GetMachine(), 25.0);
    ASSERT_FALSE(expected.empty());
    m_Window->labelPanel = &panel;
    m_Window->GetMachineLabels(labels, cell, 25.0);
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, expected[i].text);
        EXPECT_DOUBLE_EQ(labels[i].frequency, expected[i].frequency);
    }
    // The spectrum lines ask through their buffer's owner.
    ISpectrumBufferOwner* asked = Buffer()->GetSpectrumOwner();
    ASSERT_EQ(asked, static_cast<ISpectrumBufferOwner*>(m_Window));
    const auto pairs = asked->GetMachineFrequencies(cell, 25.0);
    ASSERT_EQ(pairs.size(), expected.size());
    EXPECT_EQ(pairs[0].first, expected[0].text);
    EXPECT_DOUBLE_EQ(pairs[0].second, expected[0].frequency);
    m_Window->labelPanel = nullptr;
}

// ======== Closing with the list open ========

TEST_F(GraphWndSpecHarmonicsTest, LineFlagsAreClearedAndStoredAtCloseOnlyWithTheListOpen) {
    struct Case {
        const char* name;
        int view;
        bool listOpen;
        int records;
    };
    for (const Case& c :
         {Case{"Closed", 1, false, 1}, Case{"Open", 1, true, 1}, Case{"Stacked", 6, true, 2}}) {
        SCOPED_TRACE(c.name);
        const int32_t id = AddCell(QString::fromLatin1(c.name), PeaksAt({203.75, 300.0}), 5, c.records);
        MakeWindow({id}, [&c](GraphView* v) { v->ViewType = c.view; });
        if (c.view != 1) {
            // The list stays over the view in force: every listed record is cleared.
            ASSERT_EQ(m_Window->recordFlagProviders.size(), size_t(c.records));
            ASSERT_TRUE(m_Window->CreateFamilyList());
        } else if (c.listOpen) {
            OpenList();
        }
        CloseWindow();
        Reopen();
        for (int32_t record : m_RecordIds) {
            const std::vector<DynSample> items = StoredItems(id, record);
            ASSERT_EQ(items.size(), size_t(kGraphWndSpecHarmonicsLines));
            int flagged = 0;
            for (const DynSample& item : items)
                flagged += item.flag != 0 ? 1 : 0;
            EXPECT_EQ(flagged, c.listOpen ? 0 : kGraphWndSpecHarmonicsLines) << record;
        }
    }
}

// ======== The picture ========

TEST_F(GraphWndSpecHarmonicsTest, FamilyListOpenWithTheFamilyMarks) {
    const int32_t id = AddCell(QStringLiteral("Marks"), HarmonicSpectrum());
    MakeWindow({id}, {}, QSize(760, 600));
    OpenList();
    m_Window->FindFamilies();
    Idle();
    Family::CHarmFamilies* set = ProviderFamilies();
    ASSERT_GT(set->GetCount(), 0u);
    const QImage picture = Picture();
    Save(picture, QStringLiteral("graphs-spectrum-families.png"));

    // The list covers the lower third: its rows stand there.
    const platform::ui::RECT graph = m_Window->GetGraphArea();
    EXPECT_EQ(uint64_t(List()->GetList()->topLevelItemCount()), set->GetCount());
    // The first family's marks stand on its harmonics' peaks in its colour, and nowhere the
    // spectrum is quiet.
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage drawn = PainterPicture(painter);
    const ITransform* tx = painter->GetXTransform();
    const ITransform* ty = painter->GetYTransform();
    ASSERT_TRUE(tx && ty);
    const FamilyRecord& first = set->At(0);
    ASSERT_FALSE(first.lines.empty());
    const QColor colour = platform::ui::ColorFromRef(COLORREF(first.colour));
    const auto colouredAround = [&](double x, double y) {
        const int px = int(std::lround(tx->Transform(x)));
        const int py = int(std::lround(ty->Transform(y)));
        int n = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                n += painter_test::IsColorAt(drawn, px + dx, py + dy, colour, 30) ? 1 : 0;
        return n;
    };
    for (const FamilyLine& line : first.lines)
        EXPECT_GT(colouredAround(line.frequency, Provider()->GetValueAt(line.frequency)), 0)
            << first.name.toStdString() << " at " << line.frequency;
    EXPECT_EQ(colouredAround(600.0, 0.5), 0);
    // Each family's label box (name and frequency) stands above its fundamental: the outline
    // along its bottom edge, the text inside.
    const QColor outline = g_GraphStyleSet.penLabel.Get().color();
    std::vector<std::unique_ptr<IMovable>>* overlays = Provider()->GetFamilyOverlays();
    ASSERT_EQ(overlays->size(), set->GetCount());
    for (const std::unique_ptr<IMovable>& overlay : *overlays) {
        const auto* family = dynamic_cast<const IFamily*>(overlay.get());
        ASSERT_NE(family, nullptr);
        SCOPED_TRACE(family->m_Name.toStdString());
        ASSERT_TRUE(family->HasBox());
        EXPECT_TRUE(family->m_LabelText.startsWith(family->m_Name + QStringLiteral("\r\n")));
        EXPECT_LT(family->m_Box.bottom, family->m_Anchor.y);
        const platform::ui::RECT box = family->m_Box;
        const int edge = family->GrownBox(family->m_InnerMargin).bottom;
        int outlined = 0;
        for (int x = box.left; x < box.right; ++x)
            outlined += painter_test::IsColorAt(drawn, x, edge, outline, 40) ? 1 : 0;
        EXPECT_GT(outlined, box.Width() - 2);
        int ink = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ink += qGray(drawn.pixel(x, y)) < 96 ? 1 : 0;
        EXPECT_GT(ink, 20) << "the label text";
    }
    // The graph keeps the upper two thirds.
    EXPECT_EQ(m_Window->ampPainter->geometry().bottom() + 1,
              m_Window->ClientToWidget(QPoint(0, graph.bottom)).y());
}

} // namespace

namespace {

// A zoom spectrum from 40 to 200 Hz with a 50 Hz series: the harmonic cursor on the fundamental
// has its lines at 100, 150 and 200 Hz in the picture, and dragging the third line to 180 Hz with
// the mouse makes the fundamental 60 Hz.
TEST_F(GraphWndSpecHarmonicsTest, HarmonicCursorOfAZoomSpectrumStandsAndDragsOnMultiples) {
    constexpr COLORREF kGreen = 0x0000C800;
    g_GraphStyleSet.SetCursor(0x000000FF);
    g_GraphStyleSet.psCursorSecond = 0;
    g_GraphStyleSet.SetCursorSecond(kGreen);
    g_UserGlobalSettings.HarmonicCount = 8;
    g_UserGlobalSettings.SpecLocatePeak = 0;
    familytest::TestSpectrum s(129, 1.25, 0.001, 11, 40.0);
    for (double f : {50.0, 100.0, 150.0, 200.0})
        s.AddPeakAtHz(f, 1.0);
    CDataCellSpec* cell = AddSpec(QStringLiteral("Zoom"));
    ASSERT_NE(cell, nullptr);
    spectest::SpecLines l = spectest::RampLines(s.Count());
    l.a = s.lines;
    l.flags.assign(size_t(s.Count()), 0);
    spectest::SpecShape shape;
    shape.stepHz = s.df;
    shape.zoomHz = 40.f;
    StoreSpectrum(cell, 0, At(0), l, shape);
    MakeWindow({cell->GetId()}, {}, QSize(700, 420));
    ASSERT_NE(m_Window->ampPainter, nullptr);

    m_Window->SetCursorMode(kCursorHarmonic);
    ASSERT_EQ(m_Window->cursor.GetMode(), kCursorHarmonic);
    m_Window->cursor.SetPosition(50.0, true);
    m_Window->RequestUpdate(5);
    Idle();
    QWidget* painter = m_Window->ampPainter;
    const QImage image = PainterPicture(painter);
    Save(image, QStringLiteral("graphs-spec-harmonics-zoomed.png"));
    const QRgb green = platform::ui::ColorFromRef(kGreen).rgb();
    // The cursor's second pen down the column, within a pixel either side.
    const auto greenRows = [&](double hz) {
        const int x = XOf(m_Window->ampPainter, hz);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool hit = false;
            for (int dx = -1; dx <= 1; ++dx)
                hit = hit || (image.rect().contains(x + dx, y) && image.pixel(x + dx, y) == green);
            rows += hit ? 1 : 0;
        }
        return rows;
    };
    for (double hz : {100.0, 150.0, 200.0})
        EXPECT_GT(greenRows(hz), image.height() / 3) << hz;
    for (double hz : {60.0, 70.0, 90.0})
        EXPECT_LT(greenRows(hz), image.height() / 10) << hz;

    // The third line pressed and dragged to 180 Hz.
    const int y = YOf(m_Window->ampPainter, 0.5);
    QTest::mousePress(painter, Qt::LeftButton, {}, QPoint(XOf(m_Window->ampPainter, 150.0), y));
    // Moves are taken once the update the press asked for is drawn.
    Idle();
    const QPoint to(XOf(m_Window->ampPainter, 180.0), y);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), painter->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(painter, &move);
    QTest::mouseRelease(painter, Qt::LeftButton, {}, to);
    Idle();
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 60.0, 0.5);
    Save(PainterPicture(painter), QStringLiteral("graphs-spec-harmonics-zoomed-dragged.png"));
}

} // namespace
