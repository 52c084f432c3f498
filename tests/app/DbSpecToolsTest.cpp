// The spectrum tools of the ribbon and the frame's graph keys through a real database window
// whose preview page holds the program's own spectrum window: the rules by the window's class
// and state, the commands reaching the window's routines, and Set Speed's two paths.
#include "TreeTestSupport.h"

#include "ModalDriver.h"
#include "app/accounts/UserAccounts.h"
#include "app/ribbon/KeyboardCustomizeDlg.h"
#include "core/texts/StrCommon.h"
#include "dialogs/SetSpeedDlg.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"

#include <QMessageBox>

#include <cfloat>
#include <set>
#include <thread>

using namespace treetest;

namespace {

// The database window whose tree focus the test decides.
class SpecToolsChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Set Speed chooses its path by this answer, so a test can switch the path without moving the
    // real keyboard focus.
    bool IsTreeFocused() const override { return treeFocused; }
    bool treeFocused = false;
};

// Every id of the spectrum tools.
const std::vector<uint32_t> kToolIds = {33236, 34317, 34407, 34546, 34512, 34520, 34522, 33626, 33627,
                                        33628, 33318, 34036, 33179, 33181, 33222, 33223, 33224, 33225,
                                        33652, 33643, 33645, 33653, 33779, 33978, 34551, 34022};

// The preview page is driven by tree selection, and two hooks replace the progress window and the
// Set Speed dialog. A test can therefore count analyses in m_runs and read the dialog's arguments
// from m_speed without a user.
class DbSpecToolsTest : public TreeWindowTest<SpecToolsChild> {
protected:
    void SetUp() override {
        RegisterGraphWindowClasses();
        // The settings are global to the program, so they are copied before the units change and
        // put back in TearDown.
        m_settings = g_UserGlobalSettings;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        g_UserGlobalSettings.PreviewType = 3;
        // The no-op is installed before the base set-up, so graph refreshes that ask for a pause
        // do not slow the test.
        SetGraphRefreshSleep([](int) {});
        TreeWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the code below would go on to use a plant and tree that may not exist.
        if (HasFatalFailure())
            return;
        // A 25 Hz series on the press's spectrum, and a cepstrum beside it.
        std::vector<DynSample> lines(401, DynSample{0.001f, 0});
        for (int k = 1; k <= 6; ++k)
            lines[size_t(20 * k)].value = float(1.0 / k);
        StoreLines(plant.specP1, lines);
        // StoreLines overwrites m_lastStored, so the spectrum's record id is taken before the
        // cepstrum is stored.
        m_recordId = m_lastStored;
        m_cepstrum = plant.AddCell(plant.pP1, GraphWnd_Spec::kCepstrumCellType, QStringLiteral("Cep"));
        StoreLines(m_cepstrum, lines);
        // The cepstrum cell was added after the base set-up, so the rows are read again before a
        // test selects it.
        tree->ReloadRows();
        ExpandAll();
        // The job runs on a real second thread but is joined at once, so its result is ready when
        // the command returns. Just the jobs titled "Analyze" are counted, which keeps other
        // progress runs out of m_runs.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            m_runs += job.title == QStringLiteral("Analyze") ? 1 : 0;
            std::thread worker(job.worker, &job);
            worker.join();
            (void)owner;
        });
        // Stores the arguments and opens nothing; a real modal dialog would block the test here.
        GraphWnd_Spec::SetSpeedDialogRunner(
            [this](QWidget*, CDataCell* cell, double hz, int record, double from, double to) {
                m_speed = {true, cell, hz, record, from, to};
                return true;
            });
        frame.SetViewModes(true, false);
        tree->UpdateGraphsForSelection(true);
        CGraphTabCtrl* tabs = child->GetGraphTabCtrl();
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(tabs->GetPreviewTab(), nullptr);
        // Show reads the active graph window, so the preview page must be the active one from the
        // start.
        ASSERT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
    }
    void TearDown() override {
        // Both runners capture this fixture, so they are removed before it is destroyed.
        GraphWnd_Spec::SetSpeedDialogRunner({});
        SetProgressRunner(nullptr);
        TreeWindowTest::TearDown();
        // Reset after the base TearDown, so the no-op pause is still in force while the windows
        // are taken down.
        SetGraphRefreshSleep(nullptr);
        g_UserGlobalSettings = m_settings;
    }
    // Stores one record at time At(0): 401 lines at 1.25 Hz reach 500 Hz. A failed ASSERT leaves
    // only this helper, and m_lastStored then keeps its former value.
    void StoreLines(CDataCell* cell, std::vector<DynSample>& lines) {
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        ASSERT_NE(dynamic, nullptr);
        int32_t id = 0;
        ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(At(0)), int32_t(lines.size()), 1.25, 25.0,
                                                  1, 0, lines.data(), 0.f, 3, 0));
        m_lastStored = id;
    }
    // The cell shown in the preview page; its window, waited for.
    IGraphWnd* Show(CDataCell* cell) {
        // The selection makes the preview page load the cell; the pending events must run before
        // the active window is read.
        tree->SelectItems({cell});
        QCoreApplication::processEvents();
        auto* window = dynamic_cast<IGraphWnd*>(child->GetActiveGraphWindow());
        if (!window) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded by hand and callers test for null.
            ADD_FAILURE() << "no window for " << cell->GetName().toStdString();
            return nullptr;
        }
        // Finished background work can post events that start further work, so event handling and
        // waiting alternate for a fixed four rounds.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            window->WaitUntilIdle();
        }
        return window;
    }
    // Null also when the cell opens a window of another class, so callers assert the result before
    // using it.
    GraphWnd_Spec* ShowSpectrum(CDataCell* cell) { return dynamic_cast<GraphWnd_Spec*>(Show(cell)); }
    // Asks the router about the ids in kToolIds; an enabled command outside that list goes
    // unnoticed.
    std::set<uint32_t> EnabledTools() {
        std::set<uint32_t> on;
        for (uint32_t id : kToolIds)
            if (frame.GetRouter().IsCommandEnabled(id))
                on.insert(id);
        return on;
    }
    // The same rounds as in Show, for use after a command or key has changed a window that is
    // already open.
    void Idle(IGraphWnd* window) {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            window->WaitUntilIdle();
        }
    }

    struct SpeedSeen {
        // Turns true when the runner is called. Assigning {} to the struct rearms it, so a later
        // false proves that the spectrum window's path was not taken.
        bool shown = false;
        CDataCell* cell = nullptr;
        double hz = 0;
        int record = 0;
        double from = 0, to = 0;
    };
    CDataCell* m_cepstrum = nullptr;
    // The id of the record in plant.specP1, which Set Speed must hand over.
    int32_t m_recordId = 0;
    int32_t m_lastStored = 0;
    int m_runs = 0;
    SpeedSeen m_speed;
    cUserGlobalSettings m_settings;
};

TEST_F(DbSpecToolsTest, EachEntryFollowsTheWindowsClassAndState) {
    // Always on for a spectrum with data: the searches, bands, families, groups, quantity
    // (the cell's velocity) and the label kinds the record gives (speed, top peak, machine).
    const std::set<uint32_t> base = {34317, 34407, 33626, 33627, 33628, 33318, 34036, 33179,
                                     33222, 33223, 33224, 33225, 33779, 33978, 34551};
    // The set is taken by value, so base stays unchanged for the other cases.
    auto with = [](std::set<uint32_t> set, std::initializer_list<uint32_t> more) {
        set.insert(more.begin(), more.end());
        return set;
    };
    struct Case {
        const char* name;
        // The cell is fetched when its case runs; prepare may be null and is applied to spectrum
        // windows only.
        std::function<CDataCell*()> cell;
        std::function<void(GraphWnd_Spec*)> prepare;
        std::set<uint32_t> enabled;
    };
    const Case cases[] = {
        {"spectrum, cursor off", [&] { return plant.specP1; }, nullptr, base},
        {"single cursor", [&] { return plant.specP1; },
         [](GraphWnd_Spec* w) { w->SetCursorMode(kCursorSingle); }, with(base, {33236, 34546, 34512})},
        {"with a fixed cursor", [&] { return plant.specP1; },
         [](GraphWnd_Spec* w) {
             // The single cursor comes first. The fixed cursor added next is what enables 34520
             // and 34522, the two ids this case has beyond the previous one.
             w->SetCursorMode(kCursorSingle);
             w->AddFixedCursor();
         },
         with(base, {33236, 34546, 34512, 34520, 34522})},
        {"band cursor: no peak", [&] { return plant.specP1; },
         [](GraphWnd_Spec* w) { w->cursor.SetMode(kCursorBand); }, with(base, {34546, 34512})},
        {"spectrogram: no bands, no quantity, no user labels", [&] { return plant.specP1; },
         [](GraphWnd_Spec* w) { w->SetGraphType(GraphWnd_Spec::kViewSpectrograph); },
         [&] {
             // Nine of the fifteen base ids are removed, which leaves 34317, 34407, 34036, 33779,
             // 33978 and 34551.
             std::set<uint32_t> s = base;
             for (uint32_t id : {33626u, 33627u, 33628u, 33318u, 33222u, 33223u, 33224u, 33225u, 33179u})
                 s.erase(id);
             return s;
         }()},
        {"cepstrum: no families, no quantity",
         [&] { return m_cepstrum; },
         nullptr,
         {34317, 34407, 33626, 33627, 33628, 33318, 33179, 33779, 33978, 34551}},
        {"spectrum without data", [&] { return plant.spec2V; }, nullptr, {34317, 34407, 34036}},
        {"static window", [&] { return plant.overall; }, nullptr, {}},
        {"time window without data", [&] { return plant.wave; }, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGraphWnd* window = Show(c.cell());
        ASSERT_NE(window, nullptr);
        if (auto* spec = dynamic_cast<GraphWnd_Spec*>(window)) {
            // The same cell keeps its window: each case starts from a bare amplitude view.
            spec->fixedCursors.clear();
            // Setting the mode that is already active switches the cursor off, hence the check for
            // a cursor that is off already.
            if (spec->cursor.GetMode() != kCursorNone)
                spec->SetCursorMode(spec->cursor.GetMode());
            if (spec->GetViewMode() != GraphWnd_Spec::kViewAmplitude)
                spec->SetGraphType(GraphWnd_Spec::kViewAmplitude);
            // The reset must settle before prepare changes the window again, and prepare must
            // settle before the tools are read.
            Idle(window);
            if (c.prepare)
                c.prepare(spec);
            Idle(window);
        }
        // Whole sets are compared, so a tool that is wrongly enabled fails the case just like a
        // missing one.
        EXPECT_EQ(EnabledTools(), c.enabled);
    }
}

TEST_F(DbSpecToolsTest, CommandsReachTheSpectrumWindowsRoutinesAndNothingElse) {
    platform::ui::CmdRouter& router = frame.GetRouter();
    // Another class: refused, nothing runs.
    ASSERT_NE(Show(plant.overall), nullptr);
    for (uint32_t id : {34317u, 34512u, 33224u, 34036u})
        EXPECT_FALSE(router.Dispatch(id)) << id;
    // The refusal must come before the routine: an analysis started on the static window would
    // have raised the count.
    EXPECT_EQ(m_runs, 0);

    GraphWnd_Spec* spec = ShowSpectrum(plant.specP1);
    ASSERT_NE(spec, nullptr);
    GraphView* view = spec->GetViewParams();
    EXPECT_TRUE(router.Dispatch(34317));
    EXPECT_EQ(m_runs, 1);
    EXPECT_EQ(spec->cursor.GetMode(), kCursorHarmonic);
    // The tolerance is one line spacing, since the fundamental is found on a 1.25 Hz grid.
    EXPECT_NEAR(spec->cursor.GetPosition(), 25.0, 1.25);

    EXPECT_TRUE(router.Dispatch(34512));
    EXPECT_EQ(spec->fixedCursors.size(), 1u);
    // The cursor's place after 34512 is kept, because the next two commands are checked against
    // it.
    const double moved = spec->cursor.GetPosition();
    // 34520 exchanges the two cursors: the moving one is back near 25 Hz and the fixed one holds
    // the former place. 34522 then takes the cursor to the fixed cursor's place and empties the
    // list.
    EXPECT_TRUE(router.Dispatch(34520));
    EXPECT_NEAR(spec->cursor.GetPosition(), 25.0, 1.25);
    ASSERT_EQ(spec->fixedCursors.size(), 1u);
    EXPECT_EQ(spec->fixedCursors[0].GetPosition(), moved);
    EXPECT_TRUE(router.Dispatch(34522));
    EXPECT_TRUE(spec->fixedCursors.empty());
    EXPECT_EQ(spec->cursor.GetPosition(), moved);

    k220::PhysicalUnit displacement;
    // The expected unit is read from the settings, here the micrometre chosen in SetUp, and
    // compared with the unit of the view.
    GetUnitSettingForQuantity(displacement, 2);
    EXPECT_TRUE(router.Dispatch(33224));
    EXPECT_TRUE(k220::UnitsEqual(view->ViewUnit, displacement));
    EXPECT_TRUE(router.Dispatch(33627));
    Idle(spec);
    EXPECT_EQ(view->BandViewType, 2);

    // The command is a toggle: the first call creates the family list, the second removes it and
    // sets the pointer back to null.
    EXPECT_TRUE(router.Dispatch(34036));
    Idle(spec);
    EXPECT_NE(spec->familyList, nullptr);
    EXPECT_TRUE(router.Dispatch(34036));
    Idle(spec);
    EXPECT_EQ(spec->familyList, nullptr);

    // Change Group: the next kind with labels, and the window takes the focus.
    frame.activateWindow();
    // Keyboard focus is assigned only within an active window, so the test waits for activation.
    // The tree then gets the focus first, otherwise the last check could pass without the command
    // moving it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    tree->setFocus();
    const int kind = view->DisplayLabel;
    EXPECT_TRUE(router.Dispatch(33179));
    EXPECT_NE(view->DisplayLabel, kind);
    EXPECT_TRUE(spec->hasFocus() || spec->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(DbSpecToolsTest, TheFramesKeysReachTheActiveGraphWindow) {
    ApplyKeyBindings(frame.GetRouter(), DefaultKeyBindings());
    GraphWnd_Spec* spec = ShowSpectrum(plant.specP1);
    ASSERT_NE(spec, nullptr);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    spec->setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int mode;
    };
    // N comes before F on purpose: with the cursor off, the harmonic mode seen after F can only
    // come from the analysis and not from the earlier H.
    const Step steps[] = {
        {Qt::Key_S, Qt::NoModifier, kCursorSingle},   {Qt::Key_H, Qt::NoModifier, kCursorHarmonic},
        {Qt::Key_B, Qt::NoModifier, kCursorSideband}, {Qt::Key_D, Qt::NoModifier, kCursorDeltaRms},
        {Qt::Key_N, Qt::NoModifier, kCursorNone},     {Qt::Key_F, Qt::NoModifier, kCursorHarmonic},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        // The key goes to the frame and not to the spectrum window, so it has to travel through
        // the frame's bindings.
        QTest::keyClick(&frame, s.key, s.modifiers);
        Idle(spec);
        EXPECT_EQ(spec->cursor.GetMode(), s.mode);
    }
    EXPECT_EQ(m_runs, 1) << "F ran the harmonic analysis";
    // Ctrl+B asks for the spacing; Cancel leaves the window.
    modaltest::BoxSeen none;
    QString prompted;
    // Registered before the key is sent, because the key click does not return until the modal
    // dialog has closed.
    modaltest::WhenModal([&prompted](QWidget* modal) {
        prompted = modal->windowTitle();
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL), Qt::LeftButton);
    });
    QTest::keyClick(&frame, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(prompted, QStringLiteral("Delta [Hz]"));
    // The mode left by F is still set, so the cancelled prompt did not start a sideband cursor.
    EXPECT_EQ(spec->cursor.GetMode(), kCursorHarmonic);
    // Ctrl+A fits the axes again.
    spec->xScale.SetAutoFit(0);
    QTest::keyClick(&frame, Qt::Key_A, Qt::ControlModifier);
    Idle(spec);
    EXPECT_FALSE(spec->xScale.IsAutoFit()) << "fitted by the update it asked for";
}

TEST_F(DbSpecToolsTest, SetSpeedGoesToTheSpectrumWindowUnlessTheTreeHasTheFocus) {
    GraphWnd_Spec* spec = ShowSpectrum(plant.specP1);
    ASSERT_NE(spec, nullptr);
    spec->SetCursorMode(kCursorSingle);
    spec->cursor.SetPosition(50.0, false);
    child->RunCmdHandler(34222, 0);
    ASSERT_TRUE(m_speed.shown);
    EXPECT_EQ(m_speed.cell, plant.specP1);
    EXPECT_NEAR(m_speed.hz, 50.0, 1e-9);
    EXPECT_EQ(m_speed.record, m_recordId);
    // The time range reaches 1000 ms to either side of the record's own time.
    EXPECT_DOUBLE_EQ(m_speed.from, At(0) - 1000.0);
    EXPECT_DOUBLE_EQ(m_speed.to, At(0) + 1000.0);

    // With the tree focused the database window's own dialog opens for the selected item.
    m_speed = {};
    // The spectrum window is still open with its cursor on, so the focus answer alone changes the
    // path.
    child->treeFocused = true;
    bool own = false;
    modaltest::WhenModal([&own](QWidget* modal) {
        own = dynamic_cast<CSetSpeedDlg*>(modal) != nullptr;
        modal->close();
    });
    child->RunCmdHandler(34222, 0);
    EXPECT_TRUE(own);
    EXPECT_FALSE(m_speed.shown);

    // Without the right the database window's own path refuses with the access message.
    child->treeFocused = false;
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    // Checks the precondition: if the "view" account could edit, the refusal below would prove
    // nothing.
    ASSERT_FALSE(g_UserAccounts.CanEditData());
    modaltest::BoxSeen denied;
    // The answer is armed before the command, since the message box blocks until it is closed.
    modaltest::AnswerNextBox(denied, nullptr);
    child->RunCmdHandler(34222, 0);
    EXPECT_EQ(denied.text, g_strCommon.msgNoPremision);
    EXPECT_FALSE(m_speed.shown);
}

} // namespace
