// The spectrum window's cursor over real spectrum cells: its modes with the cursor bar, the
// keys that move the cursor and step through records and cells, the double-clicks that add and
// edit labels, the kept cursor, and the exchange of the cursor with the other windows of the
// page; the cursor line probed in the amplitude painter's picture.
#include "controls/DragDrop.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/windows/GraphWnd_FResp.h"
#include "model/cells/Labels.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/app/ModalDriver.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QTest>

#include <atomic>
#include <cmath>

using namespace specwnd_test;
using namespace platform::ui;

namespace {

// The window with the first level of each run noted: 2 load, 4 draw, 5 overlays.
class LevelSpecWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    // Each override notes its level before it calls the base, so a run that starts by loading and
    // goes on to draw is reported as 2, not as the last level it reached.
    int LoadGraphData() override {
        Note(2);
        return GraphWnd_Spec::LoadGraphData();
    }
    int DrawPainters() override {
        Note(4);
        return GraphWnd_Spec::DrawPainters();
    }
    void DrawPainterOverlays() override {
        Note(5);
        GraphWnd_Spec::DrawPainterOverlays();
    }
    // The first level run since the last reset; 0 when none ran.
    int FirstLevel() const { return first.load(); }
    void Reset() { first = 0; }

private:
    // Stores the level only while first is still 0: the exchange compares with none, which is 0,
    // and fails once a level is in. A run noting 2, 4 and 5 after a Reset therefore leaves 2.
    void Note(int level) {
        int none = 0;
        first.compare_exchange_strong(none, level);
    }
    // Atomic because the levels may be noted on the worker's thread while the test reads and
    // resets the value on its own.
    std::atomic<int> first{0};
};

// A frequency-response window whose cursor answer the test sets.
class FakeResponseWnd : public IGraphWnd, public IGWndDyn {
public:
    FakeResponseWnd() : IGraphWnd(new GraphParams, nullptr) {}
    // Notes the asked unit before it decides, so a test can check the unit even after a refusal.
    // On a refusal it returns 0 and leaves both outputs untouched.
    int GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) override {
        asked = unit;
        if (!answers)
            return 0;
        *position = x;
        *spacing = s;
        return 1;
    }
    bool answers = true;
    double x = 0, s = 0;
    k220::PhysicalUnit asked;
};

// Base of the cursor tests. Make and MakeWaterfall put a new window in m_Window, and the helpers
// work on whichever window is there now, so painters and providers must be fetched again after
// each of them.
class GraphWndSpecCursorTest : public SpecWndTest {
protected:
    // The settings are global, so the values that the expected levels and steps depend on are set
    // before each test. The kept markers are shared in the same way: they are copied aside and
    // emptied here, since a marker left by another test could be restored into a new window, and
    // TearDown puts them back.
    void SetUp() override {
        SpecWndTest::SetUp();
        g_UserGlobalSettings.KeepCursor = 0;
        g_UserGlobalSettings.SkipToSpd = 0;
        g_UserGlobalSettings.DisplayUserLabel = 1;
        // The step of the page keys in RecordKeysStepAndTheWaterfallRunsTheOtherWay; changing it
        // changes the record expected there.
        g_UserGlobalSettings.StackedGraphCnt = 3;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
        g_GraphStyleSet.SetCursor(painter_test::kCursor);
        m_KeptMarkers = GetKeptSpecViews().Markers;
        GetKeptSpecViews().Markers.clear();
    }
    void TearDown() override {
        GetKeptSpecViews().Markers = m_KeptMarkers;
        SpecWndTest::TearDown();
    }
    LevelSpecWnd* Make(const std::vector<int32_t>& cells,
                       const std::function<void(GraphView*)>& prepare = {}) {
        return MakeWindow<LevelSpecWnd>(cells, prepare);
    }
    // Valid only while m_Window was made as a LevelSpecWnd. The cast is unchecked, so a test that
    // makes another window class must not call this or LevelOf.
    LevelSpecWnd* Levels() { return static_cast<LevelSpecWnd*>(m_Window); }
    static std::function<void(GraphView*)> ViewType(int view) {
        return [view](GraphView* v) { v->ViewType = view; };
    }
    // The first level the action leads to.
    int LevelOf(const std::function<void()>& action) {
        // Runs still pending from the setup have to end before the reset, or their level would be
        // taken for the action's. The second wait lets the run started by the action get far
        // enough to be noted; an action that starts no run gives 0.
        Idle();
        Levels()->Reset();
        action();
        Idle();
        return Levels()->FirstLevel();
    }
    // Sends a real key click to the active painter's widget, or to the window itself when no
    // painter is active, and waits until the window is idle, so callers can check the result at
    // once.
    void Key(uint32_t key, Qt::KeyboardModifiers modifiers = {}) {
        IGraph* painter = m_Window->FindActivePainter();
        QWidget* target = painter ? static_cast<QWidget*>(dynamic_cast<QWidget*>(painter)) : m_Window;
        // Only the six listed keys are told apart: whatever is not matched goes out as Page Down,
        // so another key needs its own branch here.
        const Qt::Key qtKey = key == VK_LEFT    ? Qt::Key_Left
                              : key == VK_RIGHT ? Qt::Key_Right
                              : key == VK_UP    ? Qt::Key_Up
                              : key == VK_DOWN  ? Qt::Key_Down
                              : key == VK_PRIOR ? Qt::Key_PageUp
                                                : Qt::Key_PageDown;
        QTest::keyClick(target, qtKey, modifiers);
        Idle();
    }
    // Gives 0 when the window has no active record, so 0 must not be read as a record id.
    int ActiveRecordId() {
        int id = 0;
        double speed = 0, time = 0;
        return m_Window->GetActiveRecordInfo(&id, &speed, &time) ? id : 0;
    }
    // Turns an axis value into a pixel column of the painter, rounded to the nearest pixel; -1
    // when the painter has no transform yet. Clicks and picture probes both go through it, so they
    // follow the current range and size.
    static int XOf(IGraphDynamic* painter, double x) {
        const ITransform* t = painter->GetXTransform();
        return t ? int(std::lround(t->Transform(x))) : -1;
    }
    double Position() { return m_Window->cursor.GetPosition(); }
    // A cell of twelve spectra a minute apart, its id.
    int32_t AddRunOfTwelve(const QString& name) {
        CDataCellSpec* cell = AddSpec(name);
        // A function that returns a value cannot use ASSERT, so the failure is recorded with
        // EXPECT and 0 is returned; callers check for 0 before they go on.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        for (int minute = 0; minute < 12; ++minute)
            StoreSpectrum(cell, 0, At(60.0 * minute), spectest::RampLines(64));
        return cell->GetId();
    }
    // Its waterfall at 35 degrees with 80 % overlap.
    CGraphSpecWaterfall* MakeWaterfall(int32_t cell, QSize size) {
        // The window's size is passed through because the caption and title tests depend on the
        // width. The returned painter is that of the new m_Window.
        MakeWindow<LevelSpecWnd>(
            {cell},
            [](GraphView* v) {
                v->ViewType = GraphWnd_Spec::kViewWaterfall;
                v->WaterfallAngle = 35;
                v->WaterfallOverlap = 80;
            },
            size);
        return m_Window->waterfallPainter;
    }

    std::map<int, KeptMarkerState> m_KeptMarkers;
};

// ======== Modes and the cursor bar ========

TEST_F(GraphWndSpecCursorTest, ModesOfASpectrumAndOfACepstrum) {
    // Gives the offered mode numbers in their order together with the full entries, so one call
    // can check both the order and the texts.
    auto modesOf = [&](int32_t cell) {
        Make({cell});
        std::vector<GraphCursorMode> modes;
        EXPECT_EQ(m_Window->GetCursorModes(modes), 1);
        std::vector<int> out;
        for (const GraphCursorMode& m : modes)
            out.push_back(m.mode);
        return std::make_pair(out, modes);
    };
    auto [spectrum, texts] = modesOf(AddSpecCell("Spec", 0, 2));
    // The order is the one in which the modes are offered, not a numeric one: index 2 holds mode
    // 4. Index 1 and index 6 happen to hold modes 1 and 6, which is why the texts below can be
    // checked at those places.
    EXPECT_EQ(spectrum, (std::vector<int>{0, 1, 4, 5, 2, 3, 6}));
    EXPECT_EQ(texts[1].text, g_strCursors.Simple);
    EXPECT_EQ(texts[6].text, g_strCursors.Band);
    EXPECT_EQ(modesOf(AddSpecCell<CDataCellCepstrum>("Cep", 0, 2)).first, (std::vector<int>{0, 1}));
    // The cepstrum refuses a mode it does not offer.
    m_Window->SetCursorMode(2);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
}

TEST_F(GraphWndSpecCursorTest, ApplyingAModeShowsTheBarAndThePaintersMoveBelowIt) {
    Make({AddSpecCell("Spec", 0, 3)});
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    // Measured while the cursor is off and no bar is there. It is the reference for both the shift
    // by the bar's height and the return to the old place.
    const int topBefore = painter->geometry().top();
    // Showing the bar takes height from the painters, so they have to be laid out and drawn again;
    // redrawing the overlays would not do.
    EXPECT_EQ(LevelOf([&] { m_Window->SetCursorMode(1); }), 4);
    ASSERT_NE(Bar(), nullptr);
    ASSERT_TRUE(Bar()->Exists());
    EXPECT_TRUE(Bar()->HasItems());
    const int barHeight = Bar()->GetHeight();
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(painter->geometry().top(), topBefore + barHeight);
    // The cursor line in the painter's picture, at the pixel of its position.
    QImage image = PainterPicture(painter);
    const int x = XOf(painter, Position());
    bool line = false;
    // One matching pixel in the column is enough, as the curve, the grid or a text may cover parts
    // of the line. The tolerance of 30 allows for blended edges.
    for (int y = 0; y < image.height() && !line; ++y)
        line = painter_test::IsColorAt(image, x, y, painter_test::ToQColor(painter_test::kCursor), 30);
    EXPECT_TRUE(line) << "no cursor line at x " << x;
    Save(Picture(), QStringLiteral("graphs-spectrum-cursor-single.png"));
    // Between two modes that are on the bar stays: level 5.
    EXPECT_EQ(LevelOf([&] { m_Window->SetCursorMode(2); }), 5);
    EXPECT_EQ(m_Window->cursor.GetMode(), 2);
    // The same mode again switches the cursor off and the bar goes.
    EXPECT_EQ(LevelOf([&] { m_Window->SetCursorMode(2); }), 4);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_FALSE(Bar() && Bar()->Exists());
    EXPECT_EQ(painter->geometry().top(), topBefore);
}

TEST_F(GraphWndSpecCursorTest, TrendViewsRebuildTheTrendsOnAModeChange) {
    for (int view : {3, 8}) {
        SCOPED_TRACE(view);
        Make({AddSpecCell(QStringLiteral("T%1").arg(view), 0, 3)}, ViewType(view));
        // In these views a mode change goes back to loading at level 2, where the plain spectrum
        // view above gets by with level 4.
        EXPECT_EQ(LevelOf([&] { m_Window->SetCursorMode(1); }), 2);
        EXPECT_TRUE(Bar() && Bar()->Exists());
    }
}

TEST_F(GraphWndSpecCursorTest, HarmonicTwiceSwitchesOffAndSkipToSpeedResetsThePosition) {
    Make({AddSpecCell("Spec", 0, 2)});
    // Both passes use the same window. The first ends with the cursor off and its position kept,
    // and the second starts from there, so the 0 expected at its end comes from the setting and
    // not from a fresh window.
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        g_UserGlobalSettings.SkipToSpd = skip;
        m_Window->SetCursorMode(2);
        ASSERT_EQ(m_Window->cursor.GetMode(), 2);
        const double at = Position();
        EXPECT_GT(at, 0.0);
        m_Window->SetCursorMode(2);
        EXPECT_EQ(m_Window->cursor.GetMode(), 0);
        EXPECT_DOUBLE_EQ(Position(), skip ? 0.0 : at);
    }
}

TEST_F(GraphWndSpecCursorTest, SingleLeftOfTheAxisGoesToTheSpeedOrToATenthOfTheSpanOnAWholeLine) {
    spectest::SpecShape noSpeed;
    // DBL_MAX marks a spectrum without a speed, which leaves the tenth of the span as the source
    // of the position.
    noSpeed.speedHz = DBL_MAX;
    struct Case {
        const char* name;
        spectest::SpecShape shape;
        double expected;
    };
    // 64 lines of 1.25 Hz: 0 to 78.75 Hz; a tenth is 7.875, cut to 6 lines.
    for (const Case& c : {Case{"speed", {}, 25.0}, Case{"no speed", noSpeed, 7.5}}) {
        SCOPED_TRACE(c.name);
        Make({AddSpecCell(QString::fromLatin1(c.name), 0, 1, 64, c.shape)});
        // The axis starts at 0, so -5 lies left of it and the mode change has to find a new
        // position.
        m_Window->cursor.SetPosition(-5.0, false);
        m_Window->SetCursorMode(1);
        EXPECT_DOUBLE_EQ(Position(), c.expected);
        EXPECT_TRUE(m_Window->xScale.Contains(Position()));
    }
}

TEST_F(GraphWndSpecCursorTest, SidebandSpacingFromThePositionOrATenthOfTheSpan) {
    spectest::SpecShape oneHz;
    oneHz.stepHz = 1.0;
    // 1001 lines at 1 Hz run from 0 to exactly 1000 Hz, so a tenth of the span is a round 100. The
    // two assertions below hold that basis for the expected spacings.
    Make({AddSpecCell("Spec", 0, 1, 1001, oneHz)});
    ASSERT_DOUBLE_EQ(m_Window->xScale.GetFrom(), 0.0);
    ASSERT_DOUBLE_EQ(m_Window->xScale.GetMax(), 1000.0);
    for (double at : {50.0, 600.0}) {
        SCOPED_TRACE(at);
        // Mode 3 is still on from the pass before, and choosing a mode that is on switches it off,
        // so the cursor is switched off first. The spacing is set to 0 to have a new one worked
        // out.
        m_Window->SetCursorMode(0);
        m_Window->cursor.SetSidebandSpacing(0.0, false);
        m_Window->cursor.SetPosition(at, false);
        m_Window->SetCursorMode(3);
        // At 50 Hz the position itself becomes the spacing; at 600 Hz the spacing falls back to a
        // tenth of the span, 1000 / 10 = 100. The test does not pin the position at which the
        // choice changes.
        EXPECT_DOUBLE_EQ(m_Window->cursor.GetSpacing(), at == 50.0 ? 50.0 : 100.0);
    }
}

TEST_F(GraphWndSpecCursorTest, ZeroLineSpacingCountsAsOneAndTheKeysLeaveTheCursor) {
    spectest::SpecShape flat;
    // With a step of 0 all 64 lines lie at 0 Hz and the span is 0 too. Any division by the line
    // spacing would give infinity or NaN, which is what the isfinite checks below look for.
    flat.stepHz = 0.0;
    Make({AddSpecCell("Flat", 0, 1, 64, flat)});
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        m_Window->SetCursorMode(0);
        m_Window->cursor.SetPosition(-5.0, false);
        m_Window->cursor.SetSidebandSpacing(0.0, false);
        m_Window->SetCursorMode(mode);
        ASSERT_EQ(m_Window->cursor.GetMode(), mode);
        EXPECT_TRUE(std::isfinite(Position()));
        EXPECT_TRUE(m_Window->xScale.Contains(Position()));
        EXPECT_TRUE(std::isfinite(m_Window->cursor.GetSpacing()));
    }
    // The loop leaves mode 3 on, so the keys reach an active cursor. Level 0 shows that they start
    // no run at all, not just that the position ends up the same.
    const double at = Position();
    for (uint32_t key : {VK_LEFT, VK_RIGHT})
        for (Qt::KeyboardModifiers m :
             {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ControlModifier}}) {
            EXPECT_EQ(LevelOf([&] { Key(key, m); }), 0);
            EXPECT_DOUBLE_EQ(Position(), at);
        }
}

// ======== Keys ========

TEST_F(GraphWndSpecCursorTest, ArrowKeysStepByTheLineSpacingOrATenthWithCtrl) {
    spectest::SpecShape fine;
    fine.stepHz = 0.1;
    // 200 lines of 0.1 Hz put the axis end at 19.9 Hz, well away from the 10 Hz region in which
    // the steps are tried.
    Make({AddSpecCell("Fine", 0, 1, 200, fine)});
    m_Window->SetCursorMode(1);
    struct Case {
        uint32_t key;
        Qt::KeyboardModifiers modifiers;
        double expected;
    };
    for (const Case& c :
         {Case{VK_LEFT, {}, 10.0}, Case{VK_RIGHT, {}, 10.1}, Case{VK_LEFT, Qt::ControlModifier, 10.03},
          Case{VK_RIGHT, Qt::ControlModifier, 10.05}}) {
        SCOPED_TRACE(c.expected);
        // Put back before each key so that the cases do not build on each other.
        m_Window->cursor.SetPosition(10.04, false);
        // Moving the cursor needs only the overlays drawn again; a lower level here would mean
        // that each key press redraws or reloads the spectrum.
        EXPECT_EQ(LevelOf([&] { Key(c.key, c.modifiers); }), 5);
        EXPECT_NEAR(Position(), c.expected, 1e-9);
    }
    // A position outside the axis is not taken.
    const double end = m_Window->xScale.GetMax();
    m_Window->cursor.SetPosition(end, false);
    Key(VK_RIGHT);
    EXPECT_DOUBLE_EQ(Position(), end);
}

TEST_F(GraphWndSpecCursorTest, BandCursorKeysWalkToTheNearestBandByName) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band("g1", "Low", 5.0, 10.0));
    bands.push_back(Band("g2", "Mid", 20.0, 30.0));
    bands.push_back(Band("g3", "High", 40.0, 50.0));
    CDataCellSpec* cell = AddSpec("Banded", k220::UnitMmPerS, std::move(bands));
    ASSERT_NE(cell, nullptr);
    StoreSeries(cell, 0, 1, 64);
    Make({cell->GetId()}, [](GraphView* v) { v->BandViewType = 2; });
    // 26 Hz lies inside Mid, which shows that entering the band mode does not take the band under
    // the cursor: the next checks find the cursor on Low.
    m_Window->cursor.SetPosition(26.0, false);
    m_Window->SetCursorMode(6);
    ASSERT_EQ(m_Window->cursor.GetMode(), 6);
    // The first band whose centre lies inside the axis.
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Low"));
    // The centre of Low, (5 + 10) / 2.
    EXPECT_DOUBLE_EQ(Position(), 7.5);
    // There is no band before Low, so the key keeps it and does not wrap round to High.
    Key(VK_LEFT);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Low"));
    Key(VK_RIGHT);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Mid"));
    // After a key step the cursor stands at 20, the low edge of Mid, and not at its centre of 25
    // as it did on entering the mode. Code that reads the position must not count on a band's
    // centre.
    EXPECT_DOUBLE_EQ(Position(), 20.0);
    Key(VK_RIGHT);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("High"));
    Key(VK_LEFT);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Mid"));
    // The snap between two equally near bands takes the later one.
    m_Window->cursor.SetPosition(22.5, false);
    ASSERT_EQ(m_Window->SnapBandCursor(m_Window->cursor, false), 1);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Mid"));
    // 35 Hz is 10 Hz from the centres of Mid and High (25 and 45) and 5 Hz from their facing edges
    // (30 and 40), so neither is nearer and the later one, High, is taken.
    m_Window->cursor.SetPosition(35.0, false);
    ASSERT_EQ(m_Window->SnapBandCursor(m_Window->cursor, false), 1);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("High"));
}

TEST_F(GraphWndSpecCursorTest, RecordKeysStepAndTheWaterfallRunsTheOtherWay) {
    const int32_t cell = AddSpecCell("Many", 0, 10);
    Make({cell});
    // The ids are taken once from the first window and used as the yardstick for both views, so
    // the direction of the keys is compared against one fixed order.
    const auto ids = [&] {
        std::vector<int> out;
        m_Window->GetRecordIds(out);
        return out;
    }();
    ASSERT_EQ(ids.size(), 10u);
    // Gives the place of the active record in that order; a record that is not in the list would
    // give 10, the size of the list.
    auto indexOf = [&] { return int(std::find(ids.begin(), ids.end(), ActiveRecordId()) - ids.begin()); };
    const int start = indexOf();
    Key(VK_DOWN);
    EXPECT_EQ(indexOf(), start + 1);
    Key(VK_UP);
    EXPECT_EQ(indexOf(), start);
    // The page keys move by the stacked count (3).
    const int before = indexOf();
    // The direction is chosen so that three steps fit: with ten records there are three before the
    // active one, or else it stands at 0 to 2 and three after it exist. This keeps the test
    // independent of the record the window starts on.
    Key(before >= 3 ? VK_PRIOR : VK_NEXT);
    EXPECT_EQ(indexOf(), before >= 3 ? before - 3 : before + 3);

    Make({cell}, ViewType(4));
    const int w = indexOf();
    // In the waterfall Down leads to the lower index, the reverse of the view above. The key is
    // again chosen so that there is a record to go to.
    Key(w > 0 ? VK_DOWN : VK_UP);
    EXPECT_EQ(indexOf(), w > 0 ? w - 1 : w + 1);
    const int p = indexOf();
    Key(p > 0 ? VK_NEXT : VK_PRIOR);
    // The page keys go one record at a time here, not by the stacked count, and in the same
    // reversed direction as the arrows.
    EXPECT_EQ(indexOf(), p > 0 ? p - 1 : p + 1);
    // One cell: the record stays and level 5 draws the overlays.
    EXPECT_EQ(LevelOf([&] { Key(VK_UP, Qt::ShiftModifier); }), 0);
}

TEST_F(GraphWndSpecCursorTest, ShiftWalksTheActiveCellWithClamping) {
    const int32_t a = AddSpecCell("A", 0, 2);
    const int32_t b = AddSpecCell("B", 0, 2);
    const int32_t c = AddSpecCell("C", 0, 2);
    Make({a, b, c});
    auto active = [&] { return m_Window->GetActiveDataCell() ? m_Window->GetActiveDataCell()->GetId() : 0; };
    EXPECT_EQ(active(), a);
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(active(), b);
    // With Shift the page key moves one cell, just as the arrow does; the stacked count has no
    // part in it.
    Key(VK_NEXT, Qt::ShiftModifier);
    EXPECT_EQ(active(), c);
    // C is the last cell, so the key stays there and does not wrap round to A.
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(active(), c);
    Key(VK_UP, Qt::ShiftModifier);
    EXPECT_EQ(active(), b);
}

TEST_F(GraphWndSpecCursorTest, SetCursorValueByViewAndCells) {
    const int32_t a = AddSpecCell("A", 0, 4);
    const int32_t b = AddSpecCell("B", 0, 4);
    struct Case {
        std::vector<int32_t> cells;
        int view;
        int level;
        int mark;
    };
    for (const Case& c :
         {Case{{a}, 4, 5, 0}, Case{{a, b}, 4, 2, 1}, Case{{a}, 1, 2, 0}, Case{{a, b}, 9, 2, 1}}) {
        SCOPED_TRACE(c.view * 10 + int(c.cells.size()));
        Make(c.cells, ViewType(c.view));
        // Near the time of the third record (one a minute) selects it.
        const double time = spectest::SpecRecordTest::At(120.0);
        // Cleared first because building the window may have set the mark already, and the check
        // below must see the one made by SetCursorValue.
        m_Window->cursorBarRebuild = 0;
        // The mark is taken by the next bar build, which this window only makes with a cursor.
        EXPECT_EQ(LevelOf([&] { m_Window->SetCursorValue(time + 20000.0); }), c.level);
        double active = 0;
        ASSERT_TRUE(m_Window->GetCursorValue(&active));
        EXPECT_DOUBLE_EQ(active, time);
        EXPECT_EQ(m_Window->cursorBarRebuild, c.mark);
    }
}

// ======== Labels ========

TEST_F(GraphWndSpecCursorTest, DoubleClickAddsAUserLabelAfterTheDialog) {
    spectest::SpecShape tenHz;
    tenHz.stepHz = 10.0;
    spectest::SpecLines lines;
    for (int i = 0; i < 20; ++i) {
        lines.a.push_back(i == 10 ? 2.5f : 1.0f);
        lines.flags.push_back(0);
    }
    CDataCellSpec* cell = AddSpec("Labelled");
    ASSERT_NE(cell, nullptr);
    StoreSpectrum(cell, 0, At(0), lines, tenHz);
    const int32_t id = cell->GetId();
    Make({id});
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    // A narrow axis puts the click within a few mHz of 100 Hz.
    m_Window->xScale.SetRange(90.0, 110.0);
    // Without this the update requested next could fit the axis to the data again and move 100 Hz
    // to another pixel.
    m_Window->xScale.SetAutoFit(0);
    m_Window->RequestUpdate(3);
    Idle();
    const POINT at{XOf(painter, 100.0), painter->height() / 2};

    // Without the right to edit data nothing happens.
    graph_rights::SetQueries([] { return false; }, nullptr);
    bool shown = false;
    // Should a dialog open against expectation, it is noted and rejected at once; otherwise its
    // modal loop would hold the test.
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        shown = true;
        static_cast<QDialog*>(modal)->reject();
    });
    m_Window->OnPainterDblClk(0, at, painter, nullptr);
    // Gives the poll time to find a dialog. The timer is then deleted, or it would still be
    // waiting and would answer the message box of the next step.
    QTest::qWait(50);
    EXPECT_FALSE(shown);
    delete poll;
    graph_rights::SetQueries(nullptr, nullptr);

    // With user labels hidden it asks first; Cancel stops there.
    m_Window->ShowUserLabels(false);
    modaltest::BoxSeen seen;
    // Prepared before the double-click because the box runs its own modal loop inside
    // OnPainterDblClk; code after that call is reached once the box is closed.
    modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Cancel);
    m_Window->OnPainterDblClk(0, at, painter, nullptr);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(seen.caption, g_strLabel.AddLabel);
    EXPECT_FALSE(m_Window->AreUserLabelsShown());

    // OK shows them; the dialog proposes the text and OK stores the label.
    QString proposed;
    // The two windows come one after the other within a single double-click, and each step answers
    // the next one. An ASSERT in a step leaves only that step, so the count of finished steps is
    // checked afterwards.
    modaltest::ModalSteps steps({[](QWidget* modal) {
                                     auto* box = qobject_cast<QMessageBox*>(modal);
                                     ASSERT_NE(box, nullptr);
                                     box->button(QMessageBox::Ok)->click();
                                 },
                                 [&](QWidget* modal) {
                                     auto* edit = modal->findChild<CEnterSendEdit*>();
                                     ASSERT_NE(edit, nullptr);
                                     // Read before Confirm, while the edit still holds the
                                     // untouched proposal; the stored label is later compared with
                                     // it.
                                     proposed = edit->GetCrLfText();
                                     static_cast<CLabelAddOrEditDlg*>(modal)->Confirm();
                                 }});
    m_Window->OnPainterDblClk(0, at, painter, nullptr);
    EXPECT_EQ(steps.done, 2u);
    EXPECT_TRUE(m_Window->AreUserLabelsShown());
    EXPECT_EQ(proposed, QStringLiteral("100 Hz; \r\n2.5 mm/s (RMS)"));
    Idle();

    // Read back after reopening.
    Make({id});
    ASSERT_NE(m_Window->ampProvider, nullptr);
    std::vector<CMovableLabel*>* labels = m_Window->ampProvider->GetLabelList();
    ASSERT_NE(labels, nullptr);
    CMovableLabel* user = nullptr;
    for (CMovableLabel* l : *labels)
        if (l && l->m_LabelType == CMovableLabel::kUserLabel)
            user = l;
    ASSERT_NE(user, nullptr);
    // The stored text comes back with a lone CR for the CR LF (the label store's line ends).
    QString stored = user->m_Text;
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QString expected = proposed;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    EXPECT_EQ(stored, expected);
    // The click was made at a whole pixel, so the linked frequency can differ from 100 Hz by the
    // rounding; hence a tolerance and not equality.
    EXPECT_NEAR(user->m_LinkX, 100.0, 0.05);

    // A user label is edited.
    painter = m_Window->ampPainter;
    modaltest::WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<CEnterSendEdit*>();
        edit->SetCrLfText(QStringLiteral("edited"));
        static_cast<CLabelAddOrEditDlg*>(modal)->Confirm();
    });
    m_Window->OnPainterDblClk(0, at, painter, user);
    // The edit changes this same label object, and the dialog has ended by the time the call
    // returns, so no wait is needed.
    EXPECT_EQ(user->m_Text, QStringLiteral("edited"));

    // A generated label does nothing.
    CMovableLabel generated;
    // Any type other than kUserLabel would serve. With the right to edit in place, it is the
    // label's type alone that keeps the dialog from opening.
    generated.m_LabelType = 2;
    shown = false;
    poll = modaltest::WhenModal([&](QWidget* modal) {
        shown = true;
        static_cast<QDialog*>(modal)->reject();
    });
    m_Window->OnPainterDblClk(0, at, painter, &generated);
    QTest::qWait(50);
    EXPECT_FALSE(shown);
    delete poll;
}

TEST_F(GraphWndSpecCursorTest, AddLabelsAtCursorAddsOneLabelInTheSingleViews) {
    const int32_t cell = AddSpecCell("Many", 0, 3);
    for (int view : {1, 2, 3, 6}) {
        SCOPED_TRACE(view);
        Make({cell}, ViewType(view));
        m_Window->SetCursorMode(1);
        // The labels are counted between the worker's updates.
        Idle();
        // Counts the user labels of the amplitude provider or, in views that have none, of the
        // first record's provider. A missing provider or label list counts as 0.
        auto userCount = [&] {
            int n = 0;
            IProviderSpecLine* p = m_Window->ampProvider ? m_Window->ampProvider : nullptr;
            if (!p && !m_Window->recordAmpProviders.empty())
                p = m_Window->recordAmpProviders.front();
            if (std::vector<CMovableLabel*>* labels = p ? p->GetLabelList() : nullptr)
                for (CMovableLabel* l : *labels)
                    n += l && l->m_LabelType == CMovableLabel::kUserLabel;
            return n;
        };
        // The same cell passes through all the views, so labels added in an earlier pass may be
        // loaded again; the test compares with the count before and does not expect to start from
        // 0.
        const int before = userCount();
        m_Window->AddLabelsAtCursor();
        Idle();
        // View 6 has the single cursor on as well, yet adds no label; the other three add exactly
        // one.
        EXPECT_EQ(userCount(), view == 6 ? before : before + 1);
    }
}

TEST_F(GraphWndSpecCursorTest, UserLabelsAndSingleCursorByView) {
    const int32_t cell = AddSpecCell("Many", 0, 3);
    struct Case {
        int view;
        bool labels;
        bool single;
    };
    for (const Case& c :
         {Case{1, true, true}, Case{2, true, true}, Case{3, true, true}, Case{4, false, false},
          Case{6, true, true}, Case{7, false, false}, Case{8, true, true}, Case{9, true, true}}) {
        SCOPED_TRACE(c.view);
        Make({cell}, ViewType(c.view));
        EXPECT_FALSE(m_Window->HasSingleCursor());
        m_Window->SetCursorMode(1);
        EXPECT_EQ(m_Window->SupportsUserLabels(), c.labels);
        // A view may decline the mode, so a single cursor is expected only where the view allows
        // one and the mode was really taken.
        EXPECT_EQ(m_Window->HasSingleCursor(), c.single && m_Window->cursor.GetMode() == 1);
    }
    // The trend painter takes no labels.
    Make({cell}, ViewType(3));
    // The active painter is set by hand, as if the user had last worked in the trend. It is set
    // back to null below so that the window does not keep the forced choice.
    m_Window->activePainter = reinterpret_cast<IGraph*>(m_Window->trendPainter);
    ASSERT_NE(m_Window->trendPainter, nullptr);
    EXPECT_FALSE(m_Window->SupportsUserLabels());
    m_Window->activePainter = nullptr;
}

TEST_F(GraphWndSpecCursorTest, LegendEntriesActivateTheirRecordInStackedAndOverlayViews) {
    const int32_t cell = AddSpecCell("Many", 0, 3);
    for (int view : {6, 9, 1}) {
        SCOPED_TRACE(view);
        Make({cell}, ViewType(view));
        const int before = ActiveRecordId();
        int other = 0;
        {
            // The provider list is shared with the worker, which may rebuild it, so it is walked
            // under its lock. The block ends before the activation, whose run needs the list
            // itself.
            std::lock_guard<QRecursiveMutex> guard(m_Window->providerLock);
            for (size_t i = 0; i < m_Window->recordAmpProviders.size(); ++i) {
                auto* line = dynamic_cast<CProvideSpecLine*>(m_Window->recordAmpProviders[i]);
                // Looks for the first entry after index 0 whose record is not the active one. 0
                // doubles as "none found", which is why the check below asks for more than 0
                // before the entry is used.
                if (line && line->GetRecordId() != before && !other)
                    other = int(i);
            }
        }
        if (view != 1) {
            ASSERT_GT(other, 0);
        }
        const int level = LevelOf([&] { m_Window->ActivateLegendEntry(uintptr_t(other)); });
        if (view == 1) {
            // View 1 is the counter-example: the call must neither start a run nor change the
            // record.
            EXPECT_EQ(level, 0);
            EXPECT_EQ(ActiveRecordId(), before);
        } else {
            // View 9 already shows the records together and is just drawn again, while view 6 goes
            // back to loading.
            EXPECT_EQ(level, view == 9 ? 4 : 2);
            EXPECT_NE(ActiveRecordId(), before);
        }
    }
}

// ======== Kept cursor ========

TEST_F(GraphWndSpecCursorTest, KeepCursorMessageRemembersOnlyWithTheSetting) {
    Make({AddSpecCell("Spec", 0, 2)});
    m_Window->cursor.SetPosition(12.5, false);
    m_Window->cursor.SetSidebandSpacing(2.5, false);
    // The mode is chosen after the position and the spacing. Both are valid for this axis, so the
    // mode keeps them and they can be expected unchanged in the kept state.
    m_Window->SetCursorMode(3);
    g_UserGlobalSettings.KeepCursor = 0;
    GetKeptSpecViews().Markers.clear();
    m_Window->SendMessage(GraphWnd_Spec::WM_SPEC_KEEP_CURSOR);
    EXPECT_TRUE(GetKeptSpecViews().Markers.empty());
    g_UserGlobalSettings.KeepCursor = 1;
    m_Window->SendMessage(GraphWnd_Spec::WM_SPEC_KEEP_CURSOR);
    ASSERT_EQ(GetKeptSpecViews().Markers.count(kSpecGraphKind), 1u);
    const KeptMarkerState kept = GetKeptSpecViews().Markers[kSpecGraphKind];
    EXPECT_EQ(kept.Mode, 3);
    // The kept position is stored along with its unit: 1 is Hz here, while the next test keeps a
    // cursor with 2 for RPM. Position and width mean nothing without it.
    EXPECT_EQ(kept.Unit, 1);
    EXPECT_DOUBLE_EQ(kept.Position, 12.5);
    EXPECT_DOUBLE_EQ(kept.Width, 2.5);
}

TEST_F(GraphWndSpecCursorTest, FirstUpdateRestoresTheKeptCursorInTheWindowsUnit) {
    const int32_t cell = AddSpecCell("Spec", 0, 2);
    // The values are mode, unit, position and width. Keeping them in RPM for a window in Hz shows
    // that they are converted and not just copied.
    GetKeptSpecViews().Markers[kSpecGraphKind] = KeptMarkerState{3, 2, 1200.0, 300.0};
    // With the setting off the entry stays in the map but is not used, so the same entry serves
    // the second window below.
    g_UserGlobalSettings.KeepCursor = 0;
    Make({cell});
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    g_UserGlobalSettings.KeepCursor = 1;
    Make({cell});
    Idle();
    // 1200 RPM is 20 Hz, 300 RPM 5 Hz; the mode comes with the posted command.
    EXPECT_DOUBLE_EQ(Position(), 20.0);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetSpacing(), 5.0);
    EXPECT_EQ(m_Window->cursor.GetMode(), 3);
    EXPECT_TRUE(Bar() && Bar()->Exists());
}

// ======== Exchange ========

TEST_F(GraphWndSpecCursorTest, AdoptsASpectrumCursorInItsOwnUnitAndRefusesACepstrum) {
    const int32_t spec = AddSpecCell("Spec", 0, 2);
    const int32_t cep = AddSpecCell<CDataCellCepstrum>("Cep", 0, 2);
    Make({spec});
    GraphWnd_Spec* first = m_Window;
    // A second window in RPM beside it.
    auto* params = new GraphParams;
    params->ViewParams->ViewUnit = k220::UnitMmPerS;
    params->ViewParams->AxeXUnit = 2;
    params->ViewParams->ViewType = 1;
    params->AddCell(spec, QStringLiteral("Spec"), CDataCellSpec::kDataType);
    params->ActiveCell = spec;
    auto* rpm = new GraphWnd_Spec(params, m_Db.get());
    rpm->Create(&m_Page, RECT{10, 420, 610, 680}, WS_CHILD | WS_VISIBLE, 1001);
    rpm->StartGraph();
    rpm->WaitUntilIdle();
    // Events posted by the first run may start another one, so they are delivered and the window
    // is waited for again before its cursor is set.
    QCoreApplication::processEvents();
    rpm->WaitUntilIdle();
    rpm->cursor.SetPosition(1500.0, false);
    rpm->cursor.SetSidebandSpacing(300.0, false);
    rpm->cursor.SetMode(3);
    EXPECT_EQ(first->AdoptCursor(&rpm->cursor, rpm), 1);
    // The receiving window converts into its own unit: 1500 / 60 = 25 Hz, and the spacing in the
    // same way, 300 / 60 = 5 Hz.
    EXPECT_DOUBLE_EQ(first->cursor.GetPosition(), 25.0);
    EXPECT_DOUBLE_EQ(first->cursor.GetSpacing(), 5.0);
    EXPECT_EQ(first->cursor.GetMode(), 3);
    // Shared back, from Hz into RPM.
    first->cursor.SetPosition(10.0, false);
    EXPECT_EQ(rpm->ApplySharedCursor(0.0, first), 1);
    // The way back multiplies, 10 Hz x 60 = 600 RPM; the mode is on in both windows at this point.
    EXPECT_DOUBLE_EQ(rpm->cursor.GetPosition(), 600.0);
    // A window whose cursor is off shares nothing; this one off switches to Single.
    rpm->SetCursorMode(0);
    rpm->cursor.SetMode(0);
    first->cursor.SetMode(0);
    EXPECT_EQ(rpm->ApplySharedCursor(0.0, first), 0);
    first->cursor.SetMode(1);
    EXPECT_EQ(rpm->ApplySharedCursor(0.0, first), 1);
    EXPECT_EQ(rpm->cursor.GetMode(), 1);
    rpm->DestroyWindow();
    // Deferred deletions are otherwise left to the event loop, which the test does not return to
    // here. Delivering them now makes the window go before the next one is created in the same
    // place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A cepstrum and a spectrum refuse each other.
    CCursorDynamic other;
    // The cursor is on and has a position, so the refusal can only come from the two kinds of
    // window and not from a cursor that is off.
    other.SetMode(1);
    other.SetPosition(3.0, false);
    GraphWnd_Spec* spectrum = m_Window;
    auto* cepParams = new GraphParams;
    cepParams->ViewParams->ViewType = 1;
    cepParams->AddCell(cep, QStringLiteral("Cep"), CDataCellCepstrum::kDataType);
    cepParams->ActiveCell = cep;
    auto* cepstrum = new GraphWnd_Spec(cepParams, m_Db.get());
    cepstrum->Create(&m_Page, RECT{10, 420, 610, 680}, WS_CHILD | WS_VISIBLE, 1002);
    cepstrum->StartGraph();
    cepstrum->WaitUntilIdle();
    EXPECT_EQ(spectrum->AdoptCursor(&other, cepstrum), 0);
    EXPECT_EQ(cepstrum->AdoptCursor(&spectrum->cursor, spectrum), 0);
    cepstrum->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GraphWndSpecCursorTest, AdoptsAResponseCursorThroughItsInterfaceAndViewSevenRefuses) {
    const int32_t spec = AddSpecCell("Spec", 0, 3);
    Make({spec});
    FakeResponseWnd response;
    CCursorDynamic source;
    // The source cursor supplies just the mode; the position is asked from the response window
    // through GetCursorInUnit, in the unit of this window's axis.
    source.SetMode(1);
    response.x = 30.0;
    EXPECT_EQ(m_Window->AdoptCursor(&source, &response), 1);
    EXPECT_TRUE(k220::UnitsEqual(response.asked, k220::UnitHz));
    EXPECT_DOUBLE_EQ(Position(), 30.0);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    response.answers = false;
    // A new value is set although the window refuses to answer, so a position of 40 would show
    // that the answer was used in spite of the returned 0.
    response.x = 40.0;
    EXPECT_EQ(m_Window->AdoptCursor(&source, &response), 0);
    EXPECT_DOUBLE_EQ(Position(), 30.0);
    Make({spec}, ViewType(7));
    // The response answers again, so the refusal is due to view 7 alone.
    response.answers = true;
    EXPECT_EQ(m_Window->AdoptCursor(&source, &response), 0);
}

TEST_F(GraphWndSpecCursorTest, LockCursorSharesWithThePage) {
    Make({AddSpecCell("Spec", 0, 2)});
    g_UserGlobalSettings.LockCursor = 1;
    m_Log->Clear();
    m_Window->SetCursorMode(1);
    // At least one, as a mode change may share the cursor more than once on its way. A key step
    // below has to share exactly once.
    EXPECT_GE(m_Log->Count("SyncCursorToOthers"), 1u);
    m_Log->Clear();
    Key(VK_RIGHT);
    EXPECT_EQ(m_Log->Count("SyncCursorToOthers"), 1u);
    // Switched off, the cursor is not shared.
    m_Window->SetCursorMode(1);
    // Cleared after the switch-off, which may itself have been shared with the page; just the
    // explicit ShareCursor is to be counted.
    m_Log->Clear();
    m_Window->ShareCursor();
    EXPECT_EQ(m_Log->Count("SyncCursorToOthers"), 0u);
}

} // namespace

namespace {

// The window that notes its own posted messages.
class MessageSpecWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    // The handlers replace those of the base and do not call them, so no dialog opens and the test
    // sees just which message arrived. The numbers serve to tell the four apart.
    intptr_t OnMsgAddBand(uintptr_t, intptr_t) override { return Note(1424); }
    intptr_t OnMsgEditBand(uintptr_t, intptr_t) override { return Note(1425); }
    intptr_t OnMsgAddLimitValue(uintptr_t, intptr_t) override { return Note(1427); }
    intptr_t OnMsgEditLimitValue(uintptr_t, intptr_t) override { return Note(1428); }
    std::vector<int> messages;

private:
    intptr_t Note(int message) {
        messages.push_back(message);
        return 0;
    }
};

TEST_F(GraphWndSpecCursorTest, DoubleClicksOnBandsAndEmptySpacePostTheBandMessages) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band("g1", "Low", 5.0, 10.0));
    CDataCellSpec* cell = AddSpec("Banded", k220::UnitMmPerS, std::move(bands));
    ASSERT_NE(cell, nullptr);
    StoreSeries(cell, 0, 1, 64);
    auto* window = MakeWindow<MessageSpecWnd>({cell->GetId()}, [](GraphView* v) { v->BandViewType = 2; });
    CGraphSpec* painter = window->ampPainter;
    ASSERT_NE(painter, nullptr);
    auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(window->ampProvider);
    ASSERT_TRUE(amplitude && amplitude->GetBandOverlays() && !amplitude->GetBandOverlays()->empty());
    CMovableBand* band = amplitude->GetBandOverlays()->front();
    // 7 Hz lies inside the band from 5 to 10 Hz.
    const POINT at{XOf(painter, 7.0), painter->height() / 2};
    struct Case {
        uint32_t flags;
        int part;
        bool onBand;
        int message;
    };
    for (const Case& c :
         {Case{MK_CONTROL, 0, false, 1424}, Case{MK_CONTROL, CMovableBand::kPartBody, true, 1427},
          Case{0, CMovableBand::kPartLowEdge, true, 1425}, Case{0, CMovableBand::kPartLevel, true, 1428}}) {
        SCOPED_TRACE(c.message);
        window->messages.clear();
        // Set by hand, as the double-click is called directly and no mouse move has worked out
        // which part lies under the pointer.
        band->m_HitPart = c.part;
        window->OnPainterDblClk(c.flags, at, painter, c.onBand ? band : nullptr);
        // The messages are posted and not sent, so they arrive once the window's events have run.
        Idle();
        EXPECT_EQ(window->messages, std::vector<int>{c.message});
        // The clicked overlay and the point stay in the window for the handler that runs later. On
        // empty space the overlay has to be null, or the band of an earlier click would be used.
        EXPECT_EQ(window->clickedOverlay.Get(), c.onBand ? static_cast<IMovable*>(band) : nullptr);
        EXPECT_EQ(window->clickPoint.x, at.x);
    }
    band->m_HitPart = CMovableBand::kPartNone;
    // Without the right to edit data nothing is posted.
    graph_rights::SetQueries([] { return false; }, nullptr);
    window->messages.clear();
    // The same Ctrl click on empty space that posted 1424 above, so the missing right is the sole
    // difference.
    window->OnPainterDblClk(MK_CONTROL, at, painter, nullptr);
    Idle();
    EXPECT_TRUE(window->messages.empty());
    graph_rights::SetQueries(nullptr, nullptr);
}

TEST_F(GraphWndSpecCursorTest, NearestTimeOnTheIndexTiesGiveTheFirstAndTheOtherCellFollows) {
    const int32_t a = AddSpecCell("A", 0, 4);
    CDataCellSpec* b = AddSpec("B");
    ASSERT_NE(b, nullptr);
    for (double seconds : {30.0, 100.0, 150.0})
        StoreSpectrum(b, 0, At(seconds), spectest::RampLines(64));
    // Cell A has records at 0, 60, 120 and 180 s and B at 30, 100 and 150 s, so no time is common
    // to both and aligning them needs a nearest match.
    Make({a, b->GetId()}, [](GraphView* v) { v->WaterfallAxeZ = 1; });
    // Halfway between the records of minutes 1 and 2: the first of them in the index.
    std::vector<int> ids;
    m_Window->GetRecordIds(ids);
    m_Window->SetCursorValue(At(90.0));
    Idle();
    double active = 0;
    ASSERT_TRUE(m_Window->GetCursorValue(&active));
    // 90 s is 30 s from both neighbours. Either may be the right one, depending on the order of
    // the index, which the block below settles.
    EXPECT_TRUE(active == At(60.0) || active == At(120.0));
    CSpecRecVector* first = Buffer()->GetVectors()[0];
    {
        // The entries and the current index are read under one lock, so both belong to the same
        // state of the vector.
        std::lock_guard<std::recursive_mutex> guard(first->GetLock());
        const std::vector<RecordIndexEntry> entries = first->CopyEntries();
        // The first entry holding either of the tied times, whether the index runs forwards or
        // backwards in time; -1 would mean that neither is there.
        int64_t tieFirst = -1;
        for (size_t i = 0; i < entries.size() && tieFirst < 0; ++i) {
            const double t = GetRecordTimeMs(entries[i].Header.Header);
            if (t == At(60.0) || t == At(120.0))
                tieFirst = int64_t(i);
        }
        EXPECT_EQ(first->GetCurrentIndex(), tieFirst);
    }
    // The other cell takes its record nearest in time: 100 s to 120 s.
    m_Window->SetCursorValue(At(120.0));
    Idle();
    CSpecRecVector* second = Buffer()->GetVectors()[1];
    // For 120 s the distances in B are 90, 20 and 30 s, so the record at 100 s is taken although
    // the one at 150 s is the next after it.
    CRecSpec* aligned = second->GetCurrentRecord();
    ASSERT_NE(aligned, nullptr);
    EXPECT_DOUBLE_EQ(aligned->GetTime(), At(100.0));
}

TEST_F(GraphWndSpecCursorTest, NearestTimeOnAThinnedListTakesAListedRecord) {
    // Fewer than the nine records of the cell, so the waterfall has to leave some out.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 3;
    Make({AddSpecCell("Many", 0, 9)}, ViewType(4));
    ASSERT_TRUE(Buffer()->IsMultiRecordDisplay());
    std::vector<double> listed;
    for (CRecSpec* record : Buffer()->GetDisplayList())
        if (record)
            listed.push_back(record->GetTime());
    ASSERT_LT(listed.size(), 9u);
    // 250 s. The nearest of all the records is the one at 240 s, but it may have been left out of
    // the display.
    const double wanted = At(4 * 60.0 + 10.0);
    // The expected time is worked out from the listed records alone, so the test does not depend
    // on which ones the thinning keeps.
    double best = listed.front();
    for (double t : listed)
        if (std::fabs(t - wanted) < std::fabs(best - wanted))
            best = t;
    m_Window->SetCursorValue(wanted);
    Idle();
    double active = 0;
    ASSERT_TRUE(m_Window->GetCursorValue(&active));
    EXPECT_DOUBLE_EQ(active, best);
}

} // namespace

namespace {

TEST_F(GraphWndSpecCursorTest, BandModeTakesTheFirstBandWhenNoneLiesInsideTheAxis) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band("g1", "Far", 200.0, 300.0));
    bands.push_back(Band("g2", "Farther", 400.0, 500.0));
    CDataCellSpec* cell = AddSpec("Outside", k220::UnitMmPerS, std::move(bands));
    ASSERT_NE(cell, nullptr);
    StoreSeries(cell, 0, 1, 64);
    Make({cell->GetId()}, [](GraphView* v) { v->BandViewType = 2; });
    // Makes sure that both bands really lie past the end of the axis; otherwise this would test
    // the ordinary choice of a band.
    ASSERT_LT(m_Window->xScale.GetMax(), 200.0);
    m_Window->SetCursorMode(6);
    EXPECT_EQ(m_Window->cursor.GetMode(), 6);
    EXPECT_EQ(m_Window->cursor.GetLabel(), QStringLiteral("Far"));
    // The centre of Far, (200 + 300) / 2. The position is outside the visible axis and is kept all
    // the same, unlike that of an arrow step.
    EXPECT_DOUBLE_EQ(Position(), 250.0);
}

} // namespace

namespace {

// The box of the pixels of the colour inside the region, leaving out those inside the boxes.
QRect ColourBoxOutside(const QImage& image, QRect region, QColor colour, const std::vector<QRect>& outside) {
    // Clipped to the picture first, as a region worked out from text sizes may reach past its
    // edge, where no pixel may be read.
    region &= image.rect();
    QRect found;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when each channel is within 40 of the colour, which takes in part of
            // the smoothed edges of text. The colours used in the tests must therefore lie further
            // apart than that.
            if (std::abs(c.red() - colour.red()) > 40 || std::abs(c.green() - colour.green()) > 40 ||
                std::abs(c.blue() - colour.blue()) > 40)
                continue;
            if (std::none_of(outside.begin(), outside.end(),
                             [&](const QRect& r) { return r.contains(x, y); }))
                found |= QRect(x, y, 1, 1);
        }
    // Empty when no pixel matched; callers use this to tell that something is hidden or not drawn.
    return found;
}

// The graph style as it was, back at the end of the scope.
struct KeptGraphStyle {
    // Copied when the object is made, so it has to be declared before the first change of the
    // style. The destructor also runs when an ASSERT leaves the test early.
    CGraphStyleSet kept = g_GraphStyleSet;
    ~KeptGraphStyle() { g_GraphStyleSet = kept; }
};

// Has to stay the same colour as the label font set in HarmonicLabelsSetUp, since the probes find
// the labels by it.
const QColor kHarmonicLabelText(0, 150, 0);

// The harmonic cursor's labels on the top row in their own colour, the cursor blue; a spectrum
// of 0 to 1000 Hz with a peak every 30 Hz.
spectest::SpecLines HarmonicLabelsSetUp(int harmonics) {
    // Changes the global style, so the caller needs a KeptGraphStyle in scope before calling.
    LOGFONTW font;
    FillDefaultLogFont(font);
    g_GraphStyleSet.SetLabelFont(MakeColorRef(0, 150, 0), font);
    g_GraphStyleSet.SetCursor(MakeColorRef(0, 0, 255));
    g_UserGlobalSettings.HarmAltStyle = 0;
    g_UserGlobalSettings.HarmonicCount = harmonics;
    spectest::SpecLines lines;
    for (int i = 0; i < 801; ++i) {
        lines.a.push_back(i > 0 && i % 24 == 0 ? 1.0f : 0.05f);
        lines.flags.push_back(0);
    }
    return lines;
}

} // namespace

// A zoomed spectrum with the harmonic cursor: the header at the top right and a label added at
// the cursor leave the labels of every harmonic in view legible, none under another text.
TEST_F(GraphWndSpecCursorTest, HarmonicLabelsStayClearOfTheHeaderAndOfALabelAtTheCursor) {
    const KeptGraphStyle style;
    const QColor labelText = kHarmonicLabelText;
    const QColor labelBox(255, 120, 0);
    g_GraphStyleSet.SetLabel(MakeColorRef(255, 120, 0));
    const spectest::SpecLines lines = HarmonicLabelsSetUp(0);
    CDataCellSpec* cell = AddSpec("Harmonics");
    ASSERT_NE(cell, nullptr);
    StoreSpectrum(cell, 0, At(0), lines);
    // Narrow enough for the header to take two lines.
    MakeWindow<LevelSpecWnd>({cell->GetId()}, {}, QSize(440, 400));
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    // 250 Hz holds the harmonics 1 to 8 of 30 Hz, the last at 240 Hz; the loop in labelsOf counts
    // on this.
    m_Window->xScale.SetRange(0.0, 250.0);
    m_Window->xScale.SetAutoFit(0);
    // Peaks of 1.0 reach a quarter of this height, which keeps the curve away from the labels at
    // the top.
    m_Window->yScale.SetRange(0.0, 4.0);
    m_Window->yScale.SetAutoFit(0);
    m_Window->RequestUpdate(3);
    Idle();
    const QRect plot = painter->GetArea().GetGraphRect();
    // The header's texts, drawn before any cursor, in the upper right of the graph.
    const QImage plain = PainterPicture(painter);
    // Taken before the cursor is on, so the box holds the header's own ink and no harmonic label
    // can widen it.
    const QRect header = painter_test::InkBox(
        plain, QRect(plot.center().x(), 0, plot.right() - plot.center().x(), plot.top() + 40));
    ASSERT_FALSE(header.isEmpty());

    // Set on the cursor itself and not through SetCursorMode, which would show the cursor bar and
    // move the painter, so that the measured plot and header would no longer fit.
    m_Window->cursor.SetMode(kCursorHarmonic);
    m_Window->cursor.SetPosition(30.0, false);
    m_Window->RequestUpdate(5);
    Idle();
    const QFontMetrics metrics(g_GraphStyleSet.fntLabel.GetQFont());
    const auto labelsOf = [&](const QImage& image, const std::vector<QRect>& covered) {
        std::vector<QRect> found;
        for (int k = 1; k <= 8; ++k) {
            const int x = XOf(painter, 30.0 * k);
            const QString text = QString::number(k) + QLatin1Char('x');
            // The search begins just right of the harmonic's line and reaches five text heights
            // down, since a label may be moved lower to get out of the way. Ink inside a covered
            // box does not count, so a label lying wholly under the header is reported as hidden.
            const QRect region(x + 2, plot.top(), metrics.horizontalAdvance(text), 5 * metrics.height());
            found.push_back(ColourBoxOutside(image, region, labelText, covered));
            EXPECT_FALSE(found.back().isEmpty()) << text.toStdString() << " is hidden";
        }
        return found;
    };
    const QImage harmonics = PainterPicture(painter);
    Save(harmonics, "spectrum-zoomed-harmonic-labels.png");
    labelsOf(harmonics, {header});

    // "Add to Cursor": a label of the fundamental's peak, whose box covers none of them.
    m_Window->AddCursorMarks();
    Idle();
    const QImage marked = PainterPicture(painter);
    Save(marked, "spectrum-zoomed-harmonic-labels-and-cursor-label.png");
    // Found by the box's own fill colour, which is set apart from the label text and from the
    // cursor.
    const QRect box = ColourBoxOutside(marked, plot, labelBox, {});
    ASSERT_FALSE(box.isEmpty()) << "the label at the cursor is drawn";
    for (const QRect& label : labelsOf(marked, {header, box}))
        EXPECT_FALSE(label.intersects(box)) << "a harmonic's label under the label's box";
}

// A band whose title stands in the row of the harmonic cursor's labels at the top: the labels
// that would run into the title go below it, the title stays legible, and every label is drawn.
TEST_F(GraphWndSpecCursorTest, HarmonicLabelsStayClearOfABandTitle) {
    const KeptGraphStyle style;
    const QColor labelText = kHarmonicLabelText;
    const spectest::SpecLines lines = HarmonicLabelsSetUp(8);
    std::vector<std::unique_ptr<BandXml>> bands;
    // The band from 80 to 100 Hz has the third harmonic, 90 Hz, at its middle.
    bands.push_back(Band("g1", "BPFO", 80.0, 100.0));
    CDataCellSpec* cell = AddSpec("Bearing", k220::UnitMmPerS, std::move(bands));
    ASSERT_NE(cell, nullptr);
    StoreSpectrum(cell, 0, At(0), lines);
    MakeWindow<LevelSpecWnd>(
        {cell->GetId()}, [](GraphView* v) { v->BandViewType = 2; }, QSize(560, 400));
    CGraphSpec* painter = m_Window->ampPainter;
    CMovableBand* band = AmplitudeBand("g1");
    ASSERT_TRUE(painter && band);
    m_Window->xScale.SetRange(0.0, 250.0);
    m_Window->xScale.SetAutoFit(0);
    m_Window->RequestUpdate(3);
    Idle();
    // The scale that puts the band's top just below the labels' row: its title lies in the row.
    const QRect plot = painter->GetArea().GetGraphRect();
    const QFontMetrics labels(g_GraphStyleSet.fntLabel.GetQFont());
    const QFontMetrics axis(g_GraphStyleSet.fntAxis.GetQFont());
    const int bandTop = plot.top() + int(0.7 * axis.height()) + axis.height() + labels.height() / 2;
    // The band's top is drawn at its value's share of the plot height above the bottom. Solved for
    // the scale's end, this is value x height / (bottom - bandTop): with a height of 300 and the
    // top wanted 40 pixels down, about 1.15 times the value.
    m_Window->yScale.SetRange(0.0, band->GetValue() * plot.height() / (plot.bottom() - bandTop));
    m_Window->yScale.SetAutoFit(0);
    m_Window->RequestUpdate(3);
    Idle();
    m_Window->cursor.SetMode(kCursorHarmonic);
    m_Window->cursor.SetPosition(30.0, false);
    m_Window->RequestUpdate(5);
    Idle();
    const QImage image = PainterPicture(painter);
    Save(image, "spectrum-harmonic-labels-and-band-title.png");

    QRect title;
    const RECT plotRect = RECT::FromQRect(plot);
    // Asked after the last update, so that the transforms are those of the picture that is probed.
    ASSERT_TRUE(band->GetLegendLabelRect(painter->GetDisplayImage().GetDC(), painter->GetXTransform(),
                                         painter->GetYTransform(), &plotRect, title));
    const int labelTop = plot.top() + 1;
    // Proves that there is a conflict to solve. If the title stood elsewhere, the checks below
    // would hold without any label having moved.
    ASSERT_TRUE(title.intersects(
        QRect(XOf(painter, 90.0) + 2, labelTop, labels.horizontalAdvance("3x"), labels.height())))
        << "the title lies where the third harmonic's label would go";
    // The title has a colour of its own, so any ink in the label colour within its box belongs to
    // a harmonic's label.
    EXPECT_TRUE(ColourBoxOutside(image, title, labelText, {}).isEmpty()) << "a label over the title";
    for (int k = 1; k <= 8; ++k) {
        const QString text = QString::number(k) + QLatin1Char('x');
        const QRect region(XOf(painter, 30.0 * k) + 2, plot.top(), labels.horizontalAdvance(text),
                           5 * labels.height());
        const QRect ink = ColourBoxOutside(image, region, labelText, {});
        EXPECT_FALSE(ink.isEmpty()) << text.toStdString() << " is not drawn";
        EXPECT_FALSE(ink.intersects(title)) << text.toStdString();
    }
}

// The waterfall's caption, the cell's path in brackets, is drawn whole above the graph where the
// graph's width holds it (the graph pane at 1024 x 768), and keeps its brackets where it is
// shortened.
TEST_F(GraphWndSpecCursorTest, WaterfallCaptionIsWholeAndKeepsItsBrackets) {
    const KeptGraphStyle style;
    const QColor axis(220, 0, 0);
    // A colour of its own for the axis texts, so the caption can be found in the picture by
    // colour.
    g_GraphStyleSet.clrAxis = MakeColorRef(220, 0, 0);
    const int32_t id = AddRunOfTwelve("Pump station Pump P2 Pump DE H Envelope spectrum");
    ASSERT_NE(id, 0);
    const QString caption = "[" + GetTreeItemPath(m_Db->FindCell(id), true) + "]";
    const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
    const struct {
        // The same caption at two widths: 570 pixels hold it whole, 330 do not and force it to be
        // shortened.
        int width;
        bool whole;
    } cases[] = {{570, true}, {330, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CGraphSpecWaterfall* painter = MakeWaterfall(id, QSize(c.width, 500));
        ASSERT_NE(painter, nullptr);
        const QImage image = PainterPicture(painter);
        Save(image, QStringLiteral("spectrum-waterfall-caption-%1.png").arg(c.width));
        // The caption's line is the first line of text from the top.
        const int top = painter->GetArea().GetRect().top();
        QRect line;
        // Goes down row by row and stops at the first one with ink in the axis colour, looking no
        // further than three text heights so that an axis text further down is not taken for the
        // caption.
        for (int y = top; y < top + 3 * metrics.height() && line.isEmpty(); ++y)
            line = ColourBoxOutside(image, QRect(0, y, image.width(), 1), axis, {});
        ASSERT_FALSE(line.isEmpty());
        const QRect ink =
            ColourBoxOutside(image, QRect(0, line.top(), image.width(), metrics.height()), axis, {});
        // The advance includes the blank margins at both ends of the text, which leave no ink; the
        // 4 pixels allow for them.
        if (c.whole)
            EXPECT_GE(ink.width(), metrics.horizontalAdvance(caption) - 4) << caption.toStdString();
        else
            EXPECT_LT(ink.width(), metrics.horizontalAdvance(caption) - 4);
        // It begins and ends with the brackets, whose strokes run down the line's full height.
        for (const int x : {ink.left(), ink.right() - 2}) {
            // A strip three pixels wide at each end of the ink. A bracket fills it over at least
            // the ascent, whereas the dots of a shortened text would fill just a few rows.
            const QRect stroke =
                ColourBoxOutside(image, QRect(x, line.top() - 2, 3, metrics.height() + 4), axis, {});
            EXPECT_GE(stroke.height(), metrics.ascent()) << "no bracket at x " << x;
        }
    }
}

// The waterfall's depth-axis title along the depth line covers none of the record labels drawn
// beside it.
TEST_F(GraphWndSpecCursorTest, TheDepthAxisTitleCoversNoDepthLabel) {
    const KeptGraphStyle style;
    const QColor title(220, 0, 0);
    g_GraphStyleSet.clrAxis = MakeColorRef(220, 0, 0);
    const int32_t cell = AddRunOfTwelve("Run");
    ASSERT_NE(cell, 0);
    g_UserGlobalSettings.WfAlwDispZDesc = 1;
    CGraphSpecWaterfall* painter = MakeWaterfall(cell, QSize(700, 500));
    ASSERT_NE(painter, nullptr);
    const QImage image = PainterPicture(painter);
    Save(image, "spectrum-waterfall-depth-title.png");
    // With fewer labels the loop below would prove little or nothing.
    ASSERT_GE(painter->GetShownDepthLabels().size(), 2u);
    platform::ui::Dc& dc = *painter->GetDisplayImage().GetDC();
    std::vector<QRect> texts;
    for (int i : painter->GetShownDepthLabels()) {
        // The shown labels are indices into the full list of depth labels, not labels themselves.
        texts.push_back(painter->GetDepthLabels()[size_t(i)]->GetTextRect(&dc));
        ASSERT_FALSE(texts.back().isEmpty());
        // The title is drawn in the axis colour, so a pixel of it inside a label's box means that
        // the two overlap.
        EXPECT_TRUE(ColourBoxOutside(image, texts.back(), title, {}).isEmpty())
            << "the title over label " << i;
    }
    // The title is there, beside the depth line between its ends.
    const auto& layout = painter->GetRecordLayout().Entries();
    // Spans the lower right corners of the first and the last record, which are the ends of the
    // depth line. It is normalized because the last record may lie above or to the left of the
    // first.
    const QRect line = QRect(QPoint(layout.front().rect.right, layout.front().rect.bottom),
                             QPoint(layout.back().rect.right, layout.back().rect.bottom))
                           .normalized();
    // Searches up to 40 pixels to the right of the line's box and leaves out the labels' boxes.
    // Without this check a title that is not drawn at all would pass the loop above.
    EXPECT_FALSE(ColourBoxOutside(image, line.adjusted(2, 0, 40, 0), title, texts).isEmpty());
}
