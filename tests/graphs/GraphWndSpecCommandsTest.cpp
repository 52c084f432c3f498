// The spectrum window's command handler driven through WM_COMMAND on real spectrum cells: the
// view keys it writes (read back from the reopened file), the update levels it asks for, the
// click context it keeps or clears, its dialogs answered through their controls, and the
// pictures after a unit or axis change probed where the scales put the lines.
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpecLine.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/spectrum/SpecLabelsBands.h"
#include "model/cells/DataCellTypes.h"
#include "support/ModalDriver.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SpecToolsTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>

using namespace specwnd_test;
using namespace platform::ui;

namespace {

constexpr int IDC_COMBO = 1400;
constexpr int IDC_PROMPT_EDIT = 1023;

// The window with the update levels it asks for recorded.
class LevelsSpecWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    // The lock covers the push_back alone and is released before the base runs, so a base call
    // that leads to another request does not lock the same mutex twice. The level is recorded
    // whatever the base answers.
    int TryRequestUpdate(int level) override {
        {
            std::lock_guard<std::mutex> guard(levelsLock);
            levels.push_back(level);
        }
        return GraphWnd_Spec::TryRequestUpdate(level);
    }
    // Hands over the recorded levels and leaves the list empty, so two calls in a row return the
    // levels once and then nothing.
    std::vector<int> Take() {
        std::lock_guard<std::mutex> guard(levelsLock);
        std::vector<int> taken;
        taken.swap(levels);
        return taken;
    }
    // A load as slow as one from a large database: the reload has forgotten the providers and
    // not yet listed them again for that long.
    int LoadGraphData() override {
        // Zero, the default, skips the delay. Otherwise the providers are dropped before the
        // sleep, so code that runs meanwhile meets a window without lines, and the real load
        // follows.
        if (const int ms = slowLoadMs.load()) {
            ForgetProviders();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        return GraphWnd_Spec::LoadGraphData();
    }
    // Guards `levels`, which is written by whichever thread asks for an update and emptied by the
    // test.
    std::mutex levelsLock;
    std::vector<int> levels;
    // Set by the test while a load may be reading it, hence atomic.
    std::atomic<int> slowLoadMs{0};
};

class SpecCommandsTest : public SpecWndTest {
protected:
    // The trend export test installs a runner that captures its local variables by reference.
    // Removing it here, before the base teardown, also covers a test that left early through an
    // ASSERT, so no later test can call into dead locals.
    void TearDown() override {
        SetExportSeriesDialogRunner({});
        SpecWndTest::TearDown();
    }
    // The cast is unchecked and holds only for a window created through Make; call that first.
    LevelsSpecWnd* W() { return static_cast<LevelsSpecWnd*>(m_Window); }
    LevelsSpecWnd* Make(const std::vector<int32_t>& cells,
                        const std::function<void(GraphView*)>& prepare = {}) {
        return MakeWindow<LevelsSpecWnd>(cells, prepare);
    }
    // The command sent as the menu sends it; the levels it asked for.
    std::vector<int> Command(uint32_t id) {
        // Discards levels left from earlier steps. The list is then taken right after SendMessage
        // and before Idle, so the result holds what the handler asked for and not what follows
        // while the window settles.
        W()->Take();
        m_Window->SendMessage(WM_COMMAND, id, 0);
        std::vector<int> levels = W()->Take();
        Idle();
        return levels;
    }
    // The sequence must exist before the command is sent, since the command opens the dialog and
    // waits in it. It stays alive until Command returns. The recorded levels are dropped, so use
    // Command itself when they matter.
    void Driven(std::vector<std::function<void(QWidget*)>> steps, uint32_t id) {
        controlstest::ModalSequence sequence(std::move(steps));
        Command(id);
    }
    // A cell of one record whose lines are 1 but for peaks of 40 at the lines given.
    int32_t PeakCell(const QString& name, std::vector<int> peaks, int lines = 161) {
        spectest::SpecLines l = spectest::RampLines(lines);
        std::fill(l.a.begin(), l.a.end(), 1.f);
        // Clears the flags that the ramp brought along, so the lines differ in amplitude alone.
        std::fill(l.flags.begin(), l.flags.end(), uint8_t(0));
        for (int p : peaks)
            l.a[size_t(p)] = 40.f;
        // Created with zero records, so the one stored next is the cell's single record.
        const int32_t id = AddSpecCell(name, 0, 0);
        StoreInto(id, 0, 0, l);
        return id;
    }
    // The peak's line rises to its top in the signal colour at its computed column.
    static void ExpectPeakAt(const QImage& image, CGraphSpec* painter, double x, double peak = 40.0,
                             double floor = 1.0) {
        // The scales of the painter give the column and the two rows, so the painter must already
        // have been laid out for the unit and axis under test.
        const int column = XOf(painter, x);
        const int top = YOf(painter, peak);
        const int bottom = YOf(painter, floor);
        // A column outside the picture would make the pixel count meaningless. ASSERT leaves this
        // helper but not the calling test, which goes on with its next check.
        ASSERT_GT(column, 0);
        ASSERT_LT(column, image.width());
        const QColor signal = painter_test::ToQColor(kSignal);
        // Signal-coloured pixels are summed over three columns to allow for rounding by one pixel.
        // With the top at row 100 and the floor at row 300, rows 102 to 298 are searched and more
        // than 100 hits are needed, so a flat line near the floor does not pass.
        EXPECT_GT(painter_test::CountInColumn(image, column, top + 2, bottom - 2, signal, 60) +
                      painter_test::CountInColumn(image, column - 1, top + 2, bottom - 2, signal, 60) +
                      painter_test::CountInColumn(image, column + 1, top + 2, bottom - 2, signal, 60),
                  (bottom - top) / 2)
            << "no line at x " << x;
    }
};

// ======== The view keys and their levels ========

TEST_F(SpecCommandsTest, EveryKeyWritingCommandStoresItsKeyAndAsksForItsLevel) {
    // One window runs the whole table, so each row starts from what the rows before it left
    // behind. Reordering them can change the expected levels.
    const int32_t a = AddSpecCell("Keys", 1, 4);
    Make({a});
    ASSERT_NE(m_Window->ampPainter, nullptr);
    struct Case {
        uint32_t id;
        // A pointer to member lets one loop read a different key of the view for each row.
        int GraphView::*key;
        int value;
        // The levels expected in order; an empty list means that the command must not ask for any
        // update.
        std::vector<int> levels;
        bool clicked = false; // the amplitude painter was right-clicked first
    };
    // In this table most display changes ask for level 2, band changes for 4, legend positions for
    // 5 and the automatic y scale for 3. Where a key occurs more than once, its last row decides
    // what the file must hold at the end.
    const std::vector<Case> cases = {
        {GraphWnd_Spec::ID_VIEW_AMPLITUDE_PHASE, &GraphView::ViewType, 2, {2}},
        {GraphWnd_Spec::ID_VIEW_WATERFALL, &GraphView::ViewType, 4, {2}},
        {GraphWnd_Spec::ID_VIEW_AMPLITUDE_STACKED, &GraphView::ViewType, 6, {2}},
        {GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND, &GraphView::ViewType, 3, {2}},
        {GraphWnd_Spec::ID_VIEW_AMPLITUDE, &GraphView::ViewType, 1, {2}},
        {GraphWnd_Spec::ID_X_UNIT_CPM, &GraphView::AxeXUnit, 4, {2}},
        {GraphWnd_Spec::ID_X_UNIT_CPS, &GraphView::AxeXUnit, 3, {2}},
        {GraphWnd_Spec::ID_X_UNIT_HZ, &GraphView::AxeXUnit, 1, {2}},
        {GraphWnd_Spec::ID_DETECT_PP, &GraphView::ViewDetectTp, 3, {2}},
        {GraphWnd_Spec::ID_DETECT_0P, &GraphView::ViewDetectTp, 2, {2}},
        {GraphWnd_Spec::ID_PHASE_180, &GraphView::PhaseType, 2, {2}},
        {GraphWnd_Spec::ID_ORDER_DESCENDING, &GraphView::OrderType, 2, {2}},
        {GraphWnd_Spec::ID_SORT_BY_SPEED, &GraphView::WaterfallAxeZ, 3, {2}},
        {GraphWnd_Spec::ID_SORT_BY_ORDER, &GraphView::WaterfallAxeZ, 2, {2}},
        {GraphWnd_Spec::ID_BANDS_WITH_LIMITS, &GraphView::BandViewType, 3, {4}},
        {GraphWnd_Spec::ID_BANDS_OFF, &GraphView::BandViewType, 1, {4}},
        {GraphWnd_Spec::ID_LEGEND_CENTER_TOP, &GraphView::LegendPos, 3, {5}},
        {GraphWnd_Spec::ID_LEGEND_RIGHT_MIDDLE, &GraphView::LegendPos, 5, {5}},
        {GraphWnd_Spec::ID_LEGEND_OFF, &GraphView::LegendPos, 1, {5}},
        {GraphWnd_Spec::ID_X_AXIS_LOG, &GraphView::SpecAxeTypeX, 2, {2}},
        {GraphWnd_Spec::ID_Y_AXIS_DECIBEL, &GraphView::SpecAxeTypeY, 3, {2}},
        {GraphWnd_Spec::ID_Y_AXIS_LOG, &GraphView::SpecAxeTypeY, 2, {2}},
        // The same axis kind again changes nothing.
        {GraphWnd_Spec::ID_Y_AXIS_LOG, &GraphView::SpecAxeTypeY, 2, {}},
        // "Fixed" only stores the key.
        {GraphWnd_Spec::ID_Y_SCALE_FIXED, &GraphView::ScaleType, 2, {}},
        {GraphWnd_Spec::ID_Y_SCALE_AUTO, &GraphView::ScaleType, 1, {3}, true},
        // Without a clicked painter "Auto Scale" only stores the key.
        {GraphWnd_Spec::ID_Y_SCALE_AUTO, &GraphView::ScaleType, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Stands in for the right click that would have set the painter. Without it the automatic
        // scale stores its key and asks for nothing, as the last row expects.
        if (c.clicked)
            m_Window->activePainter = m_Window->ampPainter;
        EXPECT_EQ(Command(c.id), c.levels);
        EXPECT_EQ(View()->*c.key, c.value);
    }
    // The keys reach the file with the view.
    ASSERT_EQ(m_Window->SaveViewToCell(), 1);
    CloseWindow();
    Reopen();
    CDataCell* stored = m_Db->FindCell(a);
    ASSERT_TRUE(stored && stored->GetGraphView());
    // Compared with the last row of each key: AxeXUnit, for instance, went 4, 3, 1 and must come
    // back as 1, and ViewType ends at 1 after 2, 4, 6 and 3.
    const GraphView* v = stored->GetGraphView();
    EXPECT_EQ(v->ViewType, 1);
    EXPECT_EQ(v->AxeXUnit, 1);
    EXPECT_EQ(v->ViewDetectTp, 2);
    EXPECT_EQ(v->PhaseType, 2);
    EXPECT_EQ(v->OrderType, 2);
    EXPECT_EQ(v->WaterfallAxeZ, 2);
    EXPECT_EQ(v->BandViewType, 1);
    EXPECT_EQ(v->LegendPos, 1);
    EXPECT_EQ(v->SpecAxeTypeX, 2);
    EXPECT_EQ(v->SpecAxeTypeY, 2);
    EXPECT_EQ(v->ScaleType, 1);
}

// The rows share one window and run in order. Several commands come in pairs, where the second
// undoes the first, so a command that did nothing would fail one of the two.
TEST_F(SpecCommandsTest, TheCommandsReachTheirRoutines) {
    const int32_t a = PeakCell("Routines", {20});
    Make({a});
    m_Window->SetCursorMode(1);
    Idle();
    m_Window->cursor.SetPosition(24.0, false);
    struct Case {
        uint32_t id;
        // A callable and not a value, so the state is read after the command has run.
        std::function<int()> state; // what the routine changes
        int after;
    };
    auto& s = g_UserGlobalSettings;
    // Both settings are program-wide and could carry a value from elsewhere; zero gives the
    // toggles a known start.
    s.OnlyActBearingLbl = 0;
    s.EditLimByMouse = 0;
    // The expected label state in the first row is worked out while the table is built, as the
    // opposite of the state at that moment, so it holds whichever way the window starts.
    const std::vector<Case> cases = {
        {GraphWnd_Spec::ID_DISPLAY_USER_LABELS, [&] { return m_Window->AreUserLabelsShown() ? 1 : 0; },
         m_Window->AreUserLabelsShown() ? 0 : 1},
        {spec_label_commands::kOnlySelectedBearing, [&] { return s.OnlyActBearingLbl; }, 1},
        {spec_label_commands::kOnlySelectedBearing, [&] { return s.OnlyActBearingLbl; }, 0},
        {GraphWnd_Spec::ID_LIMITS_BY_MOUSE, [&] { return s.EditLimByMouse; }, 1},
        // Label kinds: bearings, then the same kind again switches labels off.
        {33652, [&] { return View()->DisplayLabel; }, 2},
        {33652, [&] { return View()->DisplayLabel; }, 0},
        // The cursor jumps onto the peak at 25 Hz.
        {GraphWnd_Spec::ID_LOCATE_PEAK, [&] { return int(std::lround(m_Window->cursor.GetPosition())); }, 25},
        {GraphWnd_Spec::ID_ADD_FIXED_CURSOR, [&] { return int(m_Window->fixedCursors.size()); }, 1},
        {GraphWnd_Spec::ID_REMOVE_FIXED_CURSOR, [&] { return int(m_Window->fixedCursors.size()); }, 0},
        {GraphWnd_Spec::ID_FAMILIES, [&] { return m_Window->familyList ? 1 : 0; }, 1},
        {GraphWnd_Spec::ID_FAMILIES, [&] { return m_Window->familyList ? 1 : 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.id);
        EXPECT_EQ(c.state(), c.after);
    }
}

// The context is the painter that was clicked. The limit value commands need it after the handler
// returns, while the other commands from the table must not leave it behind for a later one.
TEST_F(SpecCommandsTest, TheClickContextIsKeptOnlyForTheLimitValueCommands) {
    const int32_t a = AddSpecCell("Context", 0, 2);
    Make({a});
    ASSERT_NE(m_Window->ampPainter, nullptr);
    struct Case {
        uint32_t id;
        bool kept;
    };
    const Case cases[] = {
        {GraphWnd_Spec::ID_BANDS_BASIC, false},
        {GraphWnd_Spec::ID_LEGEND_LEFT_TOP, false},
        {GraphWnd_Spec::ID_Y_SCALE_FIXED, false},
        {IGraphWnd::kCursorModeCommands[1], false},
        {spec_label_commands::kAddLimitValue, true},
        {spec_label_commands::kEditLimitValue, true},
        {spec_label_commands::kDeleteLimitValue, true},
        // Ids the table does not list go to the base alone.
        {IGraphWnd::ID_GRID_HORIZONTAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set again for every row, since the row before cleared it.
        m_Window->activePainter = m_Window->ampPainter;
        // Sent directly and not through Command, so the painter is checked before Idle can change
        // anything.
        m_Window->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(m_Window->activePainter != nullptr, c.kept);
        EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
        // Removes the painter that a "kept" row leaves, so the window does not settle with a click
        // context still set.
        m_Window->activePainter = nullptr;
        Idle();
    }
}

// Shows both directions: ids the spectrum window does not handle itself still reach the base, and
// one it does handle is not passed on as well.
TEST_F(SpecCommandsTest, TheBaseCommandsAreStillReached) {
    const int32_t a = AddSpecCell("Base", 0, 2);
    Make({a});
    Command(IGraphWnd::ID_GRID_VERTICAL);
    EXPECT_EQ(View()->Grid, 3);
    // The log is emptied so that the count of exactly one belongs to this command; a second
    // dispatch would give two.
    m_Log->Clear();
    Command(IGraphWnd::ID_MOVE_TO_BACK);
    EXPECT_EQ(m_Log->Count("MoveInZOrder 1"), 1u);
    // A table command runs once, not again in the base.
    Command(IGraphWnd::kCursorModeCommands[1]);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_TRUE(Bar() && Bar()->Exists());
}

// ======== Graph types ========

TEST_F(SpecCommandsTest, TheCurrentGraphTypeAgainChangesNothingAndTheSpectrographStartsLinear) {
    const int32_t a = AddSpecCell("Types", 0, 4);
    // The decibel axis, 3, is set beforehand so that the reset to linear, 1, by the spectrograph
    // can be seen.
    Make({a}, [](GraphView* v) { v->SpecAxeTypeY = 3; });
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    // No level asked for and the same painter pointer afterwards: the painters were not built
    // again.
    EXPECT_TRUE(Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE).empty());
    EXPECT_EQ(m_Window->ampPainter, painter);

    // The cursor bar must be open before the switch, or its absence in the spectrograph would
    // prove nothing.
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_TRUE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    EXPECT_EQ(Command(GraphWnd_Spec::ID_VIEW_SPECTROGRAPH), (std::vector<int>{2}));
    EXPECT_EQ(View()->ViewType, 7);
    EXPECT_EQ(View()->SpecAxeTypeY, 1);
    EXPECT_NE(m_Window->spectrogramPainter, nullptr);
    // The two kinds of painter exclude each other: the amplitude painter is gone as soon as the
    // spectrograph has its own.
    EXPECT_EQ(m_Window->ampPainter, nullptr);
    // The spectrograph shows no cursor bar; back to the amplitude the bar is there again.
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    Save(Picture(), QStringLiteral("graphs-spectrum-command-spectrograph.png"));
    // The cursor mode is not set again here, so the bar's return shows that the mode outlived the
    // spectrograph.
    Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE);
    EXPECT_TRUE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    EXPECT_NE(m_Window->ampPainter, nullptr);
}

// One selected record is not enough for an overlay of the selection, so all five are shown; with
// two selected, just those two. The total stays at five in both cases.
TEST_F(SpecCommandsTest, OverlayTakesTwoOrMoreRecordsSelectedInTheRecordList) {
    const int32_t a = AddSpecCell("Overlay", 0, 5);
    Make({a});
    std::vector<int> ids;
    m_Window->GetRecordIds(ids);
    // Stops here if records are missing, because ids[3] is used below.
    ASSERT_EQ(ids.size(), 5u);
    struct Case {
        std::vector<int> selected;
        int shown;
    };
    for (const Case& c : {Case{{ids[0]}, 5}, Case{{ids[1], ids[3]}, 2}}) {
        m_Host.selectedRecords = c.selected;
        // Back to the amplitude first: asking for the current graph type again does nothing, so
        // without this the second round would get no update.
        Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE);
        EXPECT_EQ(Command(GraphWnd_Spec::ID_VIEW_OVERLAY), (std::vector<int>{2}));
        EXPECT_EQ(View()->ViewType, 9);
        EXPECT_NE(m_Window->overlayPainter, nullptr);
        int shown = 0, total = 0;
        ASSERT_TRUE(m_Window->GetRecordCounts(&shown, &total));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(total, 5);
    }
    Save(Picture(), QStringLiteral("graphs-spectrum-command-overlay.png"));
}

// The overlay's amplitude axis reaches the highest of the records it shows, also where the
// record shown before was a lower one.
TEST_F(SpecCommandsTest, OverlayFitsTheAmplitudeAxisToEveryRecordItShows) {
    spectest::SpecLines low = spectest::RampLines(161);
    std::fill(low.a.begin(), low.a.end(), 1.f);
    std::fill(low.flags.begin(), low.flags.end(), uint8_t(0));
    spectest::SpecLines high = low;
    high.a[20] = 40.f;
    const int32_t a = AddSpecCell("OverlayScale", 0, 0);
    StoreInto(a, 0, 0, high);
    StoreInto(a, 0, 1, low);
    Make({a});
    std::vector<int> ids;
    m_Window->GetRecordIds(ids);
    // Both records are needed, since the second id is selected on its own next.
    ASSERT_EQ(ids.size(), 2u);
    // The amplitude view shows the low record only.
    m_Host.selectedRecords = {ids[1]};
    Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE);
    // The precondition of the test: the axis must end below 40 now, otherwise reaching 40 later
    // would not show that the overlay fitted it anew.
    ASSERT_LT(m_Window->yScale.to, 40.0);

    // Both records are now selected, so the overlay includes the higher one that the amplitude
    // view left out.
    m_Host.selectedRecords = ids;
    Command(GraphWnd_Spec::ID_VIEW_OVERLAY);
    ASSERT_NE(m_Window->overlayPainter, nullptr);
    EXPECT_GE(m_Window->yScale.to, 40.0);
    const QImage picture = PainterPicture(m_Window->overlayPainter);
    Save(picture, QStringLiteral("graphs-spectrum-overlay-scale.png"));
    // The peak's line climbs to just below its top inside the plot.
    const int column = XOf(m_Window->overlayPainter, 25.0);
    // Probes at 38, just under the peak of 40, where no other line runs because the rest lies at
    // 1.
    const int top = YOf(m_Window->overlayPainter, 38.0);
    // The reference colour is taken in the same column at 45, above the peak, where no line is
    // drawn.
    const QColor background = picture.pixelColor(column, YOf(m_Window->overlayPainter, 45.0));
    // Counts how many of three neighbouring pixels differ from that colour; one is enough, which
    // allows for a column rounded by one.
    int inked = 0;
    for (int dx = -1; dx <= 1; ++dx)
        inked += picture.pixelColor(column + dx, top) != background ? 1 : 0;
    EXPECT_GT(inked, 0);
}

// ======== Units ========

TEST_F(SpecCommandsTest, AUnitChangeKeepsTheCursorOnItsFrequencyAndTheLinesWhereTheAxisPutsThem) {
    // A peak at line 20, 25 Hz; the record turns at 25 Hz.
    const int32_t a = PeakCell("Units", {20});
    Make({a});
    // Mode 3 is used because the sideband spacing has to be converted along with the position.
    m_Window->SetCursorMode(3);
    Idle();
    m_Window->cursor.SetPosition(50.0, false);
    m_Window->cursor.SetSidebandSpacing(5.0, false);
    Command(GraphWnd_Spec::ID_X_UNIT_RPM);
    EXPECT_EQ(View()->AxeXUnit, 2);
    // From hertz to RPM both values are multiplied by 60: 50 becomes 3000 and the spacing of 5
    // becomes 300.
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), 3000.0);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetSpacing(), 300.0);
    const QImage rpm = PainterPicture(m_Window->ampPainter);
    Save(rpm, QStringLiteral("graphs-spectrum-command-rpm.png"));
    // The peak at 25 Hz must now be drawn at 25 * 60 = 1500, so the lines are converted and not
    // just the axis text.
    ExpectPeakAt(rpm, m_Window->ampPainter, 1500.0);
    // The axis now ends at the last line in RPM.
    EXPECT_NEAR(m_Window->xScale.GetMax(), 160 * 1.25 * 60, 160 * 1.25 * 60 * 0.1);

    // To orders: divided by the record's speed.
    Command(GraphWnd_Spec::ID_X_UNIT_ORDER);
    EXPECT_EQ(View()->AxeXUnit, 5);
    // The conversion starts from RPM: 3000 / 60 is 50 Hz, and divided by the record's 25 Hz that
    // is order 2. The spacing goes from 300 to 5 Hz and then to 0.2, and the peak lands on order
    // 1.
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 2.0, 1e-12);
    EXPECT_NEAR(m_Window->cursor.GetSpacing(), 0.2, 1e-12);
    ExpectPeakAt(PainterPicture(m_Window->ampPainter), m_Window->ampPainter, 1.0);
}

TEST_F(SpecCommandsTest, TheLogarithmicAxisSpacesOctavesEvenly) {
    const int32_t a = PeakCell("Log", {20, 40, 80});
    Make({a});
    Command(GraphWnd_Spec::ID_X_AXIS_LOG);
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage image = PainterPicture(painter);
    Save(image, QStringLiteral("graphs-spectrum-command-log-axis.png"));
    for (double hz : {25.0, 50.0, 100.0})
        ExpectPeakAt(image, painter, hz);
    const int x25 = XOf(painter, 25.0), x50 = XOf(painter, 50.0), x100 = XOf(painter, 100.0);
    // A minimum distance, since three columns fallen together would also count as evenly spaced.
    EXPECT_GT(x50 - x25, 10);
    EXPECT_NEAR(x50 - x25, x100 - x50, 2);
    // Back to linear: the octaves double in width.
    Command(GraphWnd_Spec::ID_X_AXIS_LINEAR);
    // From 50 to 100 Hz is twice as far as from 25 to 50 Hz; two pixels are allowed for rounding.
    EXPECT_NEAR(XOf(m_Window->ampPainter, 100.0) - XOf(m_Window->ampPainter, 50.0),
                2 * (XOf(m_Window->ampPainter, 50.0) - XOf(m_Window->ampPainter, 25.0)), 2);
}

// ======== Dialogs ========

TEST_F(SpecCommandsTest, TheDecibelRangeRejectsTenAndStoresSixty) {
    const int32_t a = AddSpecCell("Decibel", 0, 2);
    Make({a});
    // INT_MAX stands for a view without a range of its own, which the last check confirms. In that
    // state the dialog proposes the program's range.
    const int before = View()->SpecYdBRange;
    struct Case {
        QString typed;
        int stored;
        std::vector<int> levels;
    };
    // The rejected value comes first, so the accepted one still starts from an untouched view.
    for (const Case& c : {Case{"10", before, {}}, Case{"60", 60, {3}}}) {
        SCOPED_TRACE(c.typed.toStdString());
        QString title, proposed;
        W()->Take();
        // Must be set up before ChooseDbRange, which does not return until the dialog has been
        // answered.
        controlstest::ModalSequence sequence({[&](QWidget* modal) {
            title = modal->windowTitle();
            auto* combo = modaltest::Item<QComboBox>(modal, IDC_COMBO);
            ASSERT_NE(combo, nullptr);
            proposed = combo->currentText();
            combo->setCurrentText(c.typed);
            controlstest::ClickButton(modal, IDOK);
        }});
        // The return value, the requested level and the stored range have to agree: 10 gives
        // false, no update and no change, while 60 gives true, level 3 and the new range.
        EXPECT_EQ(m_Window->ChooseDbRange(), c.stored == 60);
        EXPECT_EQ(W()->Take(), c.levels);
        EXPECT_EQ(title, QStringLiteral("Range [dB]"));
        EXPECT_EQ(View()->SpecYdBRange, c.stored);
        if (c.stored == before) {
            EXPECT_EQ(proposed, QStringLiteral("100")); // the program's range while the view has none
        }
    }
    EXPECT_EQ(before, INT_MAX);
}

TEST_F(SpecCommandsTest, TheStackedCountTakesOneToTwenty) {
    const int32_t a = AddSpecCell("Stacked", 0, 12);
    Make({a}, [](GraphView* v) { v->ViewType = 6; });
    // With the override at -1 the general count of 8 applies, which is why the first dialog
    // proposes 8. Accepted input goes into the override and leaves the general count alone.
    g_UserGlobalSettings.StackedGraphCnt = 8;
    g_UserGlobalSettings.StackedGraphCntOverride = -1;
    const QString title = FormatString(QStringLiteral("%s ? (1-10)"), g_strGlobalSettings.StackedMaxGrphCnt);
    struct Case {
        QString typed;
        int count;
    };
    // The order matters: 15 is accepted, 25 and "abc" must then leave that 15 in place, and 3
    // replaces it. With twelve records this makes min(15, 12) = 12 painters for the first three
    // cases and 3 for the last.
    for (const Case& c : {Case{"15", 15}, Case{"25", 15}, Case{"abc", 15}, Case{"3", 3}}) {
        SCOPED_TRACE(c.typed.toStdString());
        QString seenTitle, proposed;
        Driven({[&](QWidget* modal) {
                   seenTitle = modal->windowTitle();
                   proposed = modaltest::Item<QLineEdit>(modal, IDC_PROMPT_EDIT)->text();
                   controlstest::TypeInto(modal, IDC_PROMPT_EDIT, c.typed);
                   controlstest::ClickButton(modal, IDOK);
               }},
               GraphWnd_Spec::ID_STACKED_GRAPH_COUNT);
        EXPECT_EQ(seenTitle, title);
        EXPECT_EQ(g_UserGlobalSettings.StackedGraphCntOverride, c.count);
        // The painters are made again for the count: one a record, up to the count.
        EXPECT_EQ(m_Window->stackPainters.size(), size_t(std::min(c.count, 12)));
        // Checked for the first case alone, because afterwards an override is set.
        if (c.typed == "15") {
            EXPECT_EQ(proposed, QStringLiteral("8"));
        }
    }
    Save(Picture(), QStringLiteral("graphs-spectrum-command-stacked.png"));
}

TEST_F(SpecCommandsTest, ZoomOpensTheZoomDialog) {
    const int32_t a = AddSpecCell("Zoom", 0, 2);
    Make({a});
    bool zoom = false;
    Driven({[&](QWidget* modal) {
               // The dialog is recognised by its class, so any other modal window leaves the flag
               // false.
               zoom = dynamic_cast<CZoomDlg*>(modal) != nullptr;
               modal->close();
           }},
           GraphWnd_Spec::ID_ZOOM);
    EXPECT_TRUE(zoom);
}

// The zoom asked for while a reload runs (the grid or an auto-refresh asked for one) opens on the
// reloaded data rather than finding no line and doing nothing.
TEST_F(SpecCommandsTest, ZoomAskedDuringAReloadOpensTheZoomDialog) {
    // The same check as in the plain zoom test, but with the command arriving while the providers
    // are forgotten.
    const int32_t a = AddSpecCell("Zoom", 0, 2);
    Make({a});
    // Long enough for the command to fall into the gap of the reload. It is set after Make, so the
    // first load of the window is not slowed.
    W()->slowLoadMs = 100;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bool zoom = false;
        // There is deliberately no Idle after this request: waiting would let the reload finish
        // before the command is sent.
        m_Window->RequestUpdate(2);
        Driven({[&](QWidget* modal) {
                   zoom = dynamic_cast<CZoomDlg*>(modal) != nullptr;
                   modal->close();
               }},
               GraphWnd_Spec::ID_ZOOM);
        EXPECT_TRUE(zoom);
    }
}

// ======== Trend export, data cells, synthetic spectra ========

TEST_F(SpecCommandsTest, TheTrendExportTakesTheLastActiveTrendSeries) {
    // The dialog is replaced by a runner that notes what it was given, so the series and unit
    // chosen by the command can be compared directly.
    const int32_t a = AddSpecCell("Trend", 0, 4);
    Make({a}, [](GraphView* v) { v->ViewType = 3; });
    int runs = 0;
    INTrendProvider* seen = nullptr;
    k220::PhysicalUnit unit{};
    SetExportSeriesDialogRunner([&](QWidget*, INTrendProvider* series, const k220::PhysicalUnit& u) {
        ++runs;
        seen = series;
        unit = u;
    });
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_FALSE(m_Window->trendProviders.empty());
    // Later active series overwrite earlier ones, so the loop ends with the last active one. With
    // active series at positions 0 and 2, the one at position 2 is expected.
    INTrendProvider* expected = nullptr;
    for (INTrendProvider* series : m_Window->trendProviders)
        if (series && series->IsActiveSeries())
            expected = series;
    ASSERT_NE(expected, nullptr);
    Command(GraphWnd_Spec::ID_EXPORT_TREND);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(k220::UnitsEqual(unit, m_Window->dataBuffer->GetRecordValueUnit()));
    // Another view exports nothing.
    Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE);
    // The amplitude view has no trend to export, so the counter must still be 1 from the first
    // command.
    Command(GraphWnd_Spec::ID_EXPORT_TREND);
    EXPECT_EQ(runs, 1);
}

// With a single cell the command neither asks for an update nor changes the active cell. With two,
// next and previous lead to the other cell and back.
TEST_F(SpecCommandsTest, DataCellSteppingNeedsTwoCells) {
    const int32_t a = AddSpecCell("StepA", 0, 2);
    const int32_t b = AddSpecCell("StepB", 0, 2);
    Make({a});
    EXPECT_TRUE(Command(GraphWnd_Spec::ID_NEXT_DATA_CELL).empty());
    EXPECT_EQ(m_Window->params->ActiveCell, a);

    // A new window with both cells, starting on the first; the next command must therefore reach
    // the second.
    Make({a, b});
    EXPECT_EQ(Command(GraphWnd_Spec::ID_NEXT_DATA_CELL), (std::vector<int>{2}));
    EXPECT_EQ(m_Window->GetActiveDataCell(), m_Db->FindCell(b));
    EXPECT_EQ(Command(GraphWnd_Spec::ID_PREVIOUS_DATA_CELL), (std::vector<int>{2}));
    EXPECT_EQ(m_Window->GetActiveDataCell(), m_Db->FindCell(a));
    // The waterfall redraws its overlays only.
    Command(GraphWnd_Spec::ID_VIEW_WATERFALL);
    EXPECT_EQ(Command(GraphWnd_Spec::ID_NEXT_DATA_CELL), (std::vector<int>{5}));
}

// The dialog's values are followed to three places: the count shown by the window, the drawn
// picture, and the record index of the reopened file.
TEST_F(SpecCommandsTest, CreateSpectrumSelectsTheNewRecordAndRefreshesTheRecordList) {
    const int32_t a = AddSpecCell("Synthetic", 0, 2, 161);
    Make({a});
    int shownBefore = 0, total = 0;
    ASSERT_TRUE(m_Window->GetRecordCounts(&shownBefore, &total));
    // The component is entered as frequency and amplitude, "50; 4". The date lies well ahead so
    // that the new record becomes the latest one.
    Driven({[](QWidget* modal) {
               modaltest::Item<QPlainTextEdit>(modal, 2278)->setPlainText(QStringLiteral("50; 4"));
               modaltest::Item<QLineEdit>(modal, 2279)->setText(QStringLiteral("0.01"));
               modaltest::Item<QLineEdit>(modal, 2282)->setText(QStringLiteral("0.02"));
               modaltest::Item<QLineEdit>(modal, 1203)->setText(QStringLiteral("25"));
               modaltest::Item<QDateEdit>(modal, 1404)->setDate(QDate(2030, 5, 6));
               modaltest::Item<QTimeEdit>(modal, 1405)->setTime(QTime(10, 20, 30));
               modaltest::Item<QPushButton>(modal, IDOK)->click();
           }},
           GraphWnd_Spec::ID_CREATE_SPECTRUM);
    int shown = 0;
    ASSERT_TRUE(m_Window->GetRecordCounts(&shown, &total));
    EXPECT_EQ(shown, shownBefore + 1);
    // The new record, the latest, is the active one, and carries the component at 50 Hz.
    std::vector<int> ids;
    m_Window->GetRecordIds(ids);
    int id = 0;
    double speed = 0, time = 0;
    ASSERT_TRUE(m_Window->GetActiveRecordInfo(&id, &speed, &time));
    // Selection is checked through the id: the record just added carries the highest one of the
    // list.
    EXPECT_EQ(id, *std::max_element(ids.begin(), ids.end()));
    // Peak and floor are given here because this spectrum rises to 4, not to the 40 over 1 that
    // the helper assumes by default.
    ExpectPeakAt(PainterPicture(m_Window->ampPainter), m_Window->ampPainter, 50.0, 4.0, 0.1);
    Save(Picture(), QStringLiteral("graphs-spectrum-command-create.png"));
    CloseWindow();
    Reopen();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    // The range from 0 to DBL_MAX leaves no record out by its bounds, so the two original records
    // and the new one make three.
    ASSERT_TRUE(FindDynCell(a)->GetRecordIndex(index, count, nullptr, 0.0, DBL_MAX));
    EXPECT_EQ(count, 3u);
}

} // namespace
