// The octave-spectrum window on a test page over a real octave cell: its scales, keys, cursor
// and cursor bar, commands, context menu, views and background, probed in the painter's
// picture at positions computed from the scales.
#include "controls/ControlsTestSupport.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/painters/GraphOctSpec.h"
#include "graphs/windows/GraphWnd_OctSpec.h"
#include "model/cells/CellXml.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphWndTestSupport.h"
#include "tests/graphs/OctSpecTestSupport.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <cmath>
#include <thread>

using graphwnd_test::EventLog;
using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;
using namespace platform::ui;

namespace {

// SetUp gives this colour to the first signal style, and the pixel tests look for it to find the
// bars.
constexpr COLORREF kGraphWndOctSpecSignal = painter_test::kSignal;

// The window with its update runs counted (every run starts at level 2 here).
class CountedOctWnd : public GraphWnd_OctSpec {
public:
    using GraphWnd_OctSpec::GraphWnd_OctSpec;
    // Tests note the count before an action and compare it afterwards, to tell a new load from a
    // choice that changed nothing.
    int LoadGraphData() override {
        ++loads;
        return GraphWnd_OctSpec::LoadGraphData();
    }
    // Overlays as slow as on a loaded machine, so that a quick click's release meets the run.
    void DrawPainterOverlays() override {
        // Zero, the default, means no delay. Only the quick-click test sets one.
        if (const int ms = overlayDelayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        GraphWnd_OctSpec::DrawPainterOverlays();
    }
    void RefreshPainters(bool now) override {
        ++refreshes;
        GraphWnd_OctSpec::RefreshPainters(now);
    }
    // Atomic because the update runs on a worker thread while the test reads and sets these from
    // its own.
    std::atomic<int> loads{0};
    std::atomic<int> overlayDelayMs{0};
    std::atomic<int> refreshes{0};
};

// One entry of a built menu.
struct GraphWndOctSpecMenuEntry {
    QString text;
    uint32_t id = 0;
    bool checked = false;
    std::vector<GraphWndOctSpecMenuEntry> sub;
};

// Copies the whole menu, submenus by recursion, so the test can check it after the menu has
// closed. Separators become "-" and keep their place, so positions in the result match those on
// screen.
std::vector<GraphWndOctSpecMenuEntry> GraphWndOctSpecReadMenu(QMenu* menu) {
    std::vector<GraphWndOctSpecMenuEntry> entries;
    for (QAction* a : menu->actions()) {
        GraphWndOctSpecMenuEntry e;
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.id = CmdRouter::GetActionCommand(a);
        e.checked = a->isChecked();
        if (a->menu())
            e.sub = GraphWndOctSpecReadMenu(a->menu());
        entries.push_back(e);
    }
    return entries;
}

class GraphWndOctSpecTest : public octspec_test::OctSpecBufferTest {
protected:
    void SetUp() override {
        OctSpecBufferTest::SetUp();
        // A copy of the global settings, which TearDown puts back. It must be taken before the
        // lines below change them, or the changes would leak into other tests.
        m_Settings = g_UserGlobalSettings;
        g_GraphStyleSet.SetSignal(1, kGraphWndOctSpecSignal);
        g_GraphStyleSet.SetGrid(painter_test::kGrid);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(0, font);
        g_UserGlobalSettings.LockCursor = 0;
        g_UserGlobalSettings.Grid = 4;
        m_Page.resize(900, 700);
        m_Page.show();
    }
    // The window goes first and its deferred delete is sent by hand, while the page, a member, is
    // still alive. The pointer is a plain one and has to be cleared here.
    void TearDown() override {
        if (m_Window)
            m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Window = nullptr;
        g_UserGlobalSettings = m_Settings;
        OctSpecBufferTest::TearDown();
    }
    // Levels 1 to 6 of the stored record at the second.
    int32_t Store(double seconds, const std::vector<double>& levels, double speed = 25.0) {
        std::vector<octspec_test::StoredBand> bands;
        double f = 31.5;
        for (double level : levels) {
            bands.push_back({level, f});
            f *= 2;
        }
        return StoreOctave(seconds, bands, 4.0, 3.0, 1, speed);
    }
    // The window made as the factory makes it over the reopened file, started and idle.
    void MakeWindow(const std::function<void(GraphView*)>& prepare = {}) {
        Reopen();
        auto* params = new GraphParams;
        // A fixed starting view: linear y axis, detection type 1 and scale type 0. The prepare
        // function runs after these lines, so what a test sets there wins.
        params->ViewParams->ViewUnit = k220::UnitMPerS2;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->SpecAxeTypeY = 1;
        params->ViewParams->ScaleType = 0;
        params->AddCell(m_Cell->GetId(), m_Cell->GetName(), m_Cell->GetDataType());
        // The other cells are looked up again by id, because the file has been reopened since they
        // were added.
        for (int32_t id : m_OtherCells)
            if (CDataCell* other = m_Db->FindCell(id))
                params->AddCell(id, other->GetName(), other->GetDataType());
        // The fixture's own cell is the active one at the start, even when others were added. The
        // test with two cells relies on it.
        params->ActiveCell = m_Cell->GetId();
        if (prepare)
            prepare(params->ViewParams);
        m_Window = new CountedOctWnd(params, m_Db.get());
        m_Window->Create(&m_Page, RECT{10, 10, 610, 410}, WS_CHILD | WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        m_Window->StartGraph();
        Idle();
    }
    // Events handled here may ask for another update, so the worker is waited for after
    // each round: nothing is drawing when this returns.
    void Idle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            m_Window->WaitUntilIdle();
        }
    }
    // Sent to the window's handler without a painter, so focus plays no part. The call returns
    // only when the resulting update is done.
    void Key(uint32_t key) {
        m_Window->OnKeyDown(key, 1, 0, nullptr);
        Idle();
    }
    GraphView* View() { return m_Window->params->ViewParams; }
    COctSpecRecVector* Vector() { return m_Window->buffer->GetActiveVector(); }
    // Null when there is no bar or it is of another type. Ask again after a mode change, because
    // the window drops the bar when the cursor is turned off.
    CCursorbar* Bar() { return dynamic_cast<CCursorbar*>(m_Window->cursorBar.get()); }
    // The cursor in single mode through its command.
    void CursorOn() {
        // The command toggles: sent a second time it sets the mode back to 0. This helper
        // therefore only works while the cursor is off, which the check below makes sure of.
        m_Window->SendMessage(WM_COMMAND, GraphWnd_OctSpec::ID_CURSOR_SINGLE, 0);
        Idle();
        ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    }

    // A second octave cell of the window, with its records at the seconds.
    int32_t AddOtherCell(const QString& name, const std::vector<double>& seconds) {
        auto* other = AddCell<CDataCellOctaveSpec>(CDataCellOctaveSpec::kDataType, name);
        EXPECT_NE(other, nullptr);
        other->SetUnit(k220::UnitMPerS2);
        EXPECT_TRUE(other->InsertIntoDb());
        CDataCellOctaveSpec* first = m_Cell;
        // Store writes to the cell in m_Cell, so the new cell takes that place while its records
        // are stored, and the first one is put back afterwards.
        m_Cell = other;
        for (double t : seconds)
            Store(t, kLevels);
        m_Cell = first;
        m_OtherCells.push_back(other->GetId());
        return other->GetId();
    }

    std::vector<int32_t> m_OtherCells;
    cUserGlobalSettings m_Settings;
    std::shared_ptr<EventLog> m_Log = std::make_shared<EventLog>();
    // The host needs the log, and the page needs both. Members are built in the order they are
    // declared, so this order has to stay.
    RecordingHost m_Host{m_Log};
    TestTabPage m_Page{&m_Host, m_Log};
    CountedOctWnd* m_Window = nullptr;
    // The highest level, 9, is in band 4 and the lowest, 1, right beside it in band 5, so a step
    // of the cursor from 4 to 5 gives a clearly different value.
    const std::vector<double> kLevels = {2, 7, 4, 9, 1, 6};
};

TEST_F(GraphWndOctSpecTest, DrawsTheActiveRecordAsBarsWithTheCursorBar) {
    Store(10, kLevels);
    MakeWindow();
    EXPECT_EQ(m_Window->GetGraphWndKind(), IGraphWnd::kGraphWndOctaveSpectrum);
    ASSERT_NE(m_Window->painter, nullptr);
    ASSERT_NE(m_Window->provider, nullptr);
    EXPECT_TRUE(m_Window->HasData());
    // Linear axis: from 0 with a margin above the highest band.
    EXPECT_EQ(m_Window->yScale.from, 0);
    EXPECT_GT(m_Window->yScale.to, 9);
    CursorOn();
    m_Window->cursor.SetPosition(4, true);
    // Setting the position alone leaves the bar's texts as they were. The update fills them in for
    // band 4.
    m_Window->RequestUpdate(2);
    Idle();

    // The bar's items: the band at the cursor and its level.
    CCursorbar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // The items are taken by index below, so a wrong count has to end the test here.
    ASSERT_EQ(bar->GetItems().size(), 2u);
    auto* band = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[0]);
    auto* value = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[1]);
    ASSERT_TRUE(band && value);
    EXPECT_EQ(band->label, g_strCommon.FreqShort + QStringLiteral(":"));
    EXPECT_EQ(band->unitText, m_Window->provider->GetXUnitText());
    // The band item names band 4's centre frequency, 31.5 Hz doubled three times.
    EXPECT_EQ(band->valueText, QStringLiteral("252"));
    EXPECT_EQ(value->label, g_strCommon.Value + QStringLiteral(":"));
    EXPECT_EQ(value->valueText, FormatValueText(9.0, g_UserGlobalSettings.ValPrec));
    EXPECT_EQ(value->unitText, m_Window->provider->GetUnitText());
    // The painter lies below the bar.
    EXPECT_EQ(m_Window->painter->geometry().top(), m_Window->GetClientOrigin().y() + bar->GetHeight());

    // Each band's bar reaches its level on the y scale.
    const QImage image = painter_test::DisplayImage(*m_Window->painter);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    m_Window->painter->GetTransforms(&tx, &ty);
    ASSERT_TRUE(tx && ty);
    // The pixel row of level 0, the foot of the bars. Rows count downwards, so the top of a bar
    // has the smaller number.
    const int zero = painter_test::PixelOf(ty, 0.0);
    for (size_t i = 0; i < kLevels.size(); ++i) {
        SCOPED_TRACE(i);
        // The cursor line stands on band 4.
        if (i == 3)
            continue;
        const int px = painter_test::PixelOf(tx, double(i + 1));
        const int top = painter_test::PixelOf(ty, kLevels[i]);
        // Two probes for each band: halfway between foot and level the bar's colour must be there,
        // and four pixels above the level it must be gone. Together they pin the height of the
        // bar, not just its presence.
        EXPECT_TRUE(
            painter_test::IsColorAt(image, px, (top + zero) / 2, painter_test::ToQColor(kGraphWndOctSpecSignal), 30));
        EXPECT_FALSE(painter_test::IsColorAt(image, px, top - 4, painter_test::ToQColor(kGraphWndOctSpecSignal), 30));
    }
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-octave.png"));

    // A step to the right names the next band and its level.
    Key(VK_RIGHT);
    // The items found before the step are read again, so the window has to update them in place.
    // If it made new ones, these pointers would be left hanging. Band 5 is 252 x 2 = 504 with
    // level 1.
    EXPECT_EQ(band->valueText, QStringLiteral("504"));
    EXPECT_EQ(value->valueText, FormatValueText(1.0, g_UserGlobalSettings.ValPrec));

    // Without the painter the client area shows white, not the graph background.
    g_GraphStyleSet.SetBackground(MakeColorRef(200, 220, 240));
    m_Window->painter->hide();
    bar->hide();
    const QImage bare = m_Window->grab().toImage();
    // The point is in client coordinates and has to be converted, because the grabbed picture
    // covers the whole widget.
    const QPoint inside = m_Window->ClientToWidget(QPoint(300, 200));
    EXPECT_EQ(bare.pixelColor(inside).rgb(), QColor(Qt::white).rgb());
}

TEST_F(GraphWndOctSpecTest, LeftAndRightMoveTheCursorByOneBandInsideTheScale) {
    Store(10, kLevels);
    MakeWindow();
    CursorOn();
    const double from = m_Window->xScale.from;
    // A step that would reach the end of the scale is refused, not shortened. From from + 1, Left
    // would land on from itself, so the cursor stays. From from + 1.5 it lands on from + 0.5,
    // which is still inside. The right end behaves the same way.
    struct Case {
        double start;
        uint32_t key;
        double expected;
    } cases[] = {
        {from + 1, VK_LEFT, from + 1},
        {from + 1.5, VK_LEFT, from + 0.5},
        {m_Window->xScale.to - 1, VK_RIGHT, m_Window->xScale.to - 1},
        {3, VK_RIGHT, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        m_Window->cursor.SetPosition(c.start, false);
        Key(c.key);
        EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), c.expected);
    }
    // An adopted cursor keeps its position as it is: the band axis has no unit.
    CCursorDynamic other;
    other.SetMode(1);
    other.SetPosition(2.75, false);
    EXPECT_EQ(m_Window->AdoptCursor(&other, nullptr), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), 2.75);
    // Adopting a cursor that is off still takes over its position, but also turns this one off,
    // and with it the cursor bar goes.
    other.SetMode(0);
    other.SetPosition(5.5, false);
    EXPECT_EQ(m_Window->AdoptCursor(&other, nullptr), 1);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), 5.5);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
}

// A quick click, released while the run its press asked for is still drawing, moves the cursor
// and shows the painter again with the cursor at the band clicked.
TEST_F(GraphWndOctSpecTest, AQuickClickShowsTheCursorAtTheBandClicked) {
    Store(10, kLevels);
    MakeWindow();
    CursorOn();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    // Read while the worker is idle, since an update remakes the transforms.
    m_Window->painter->GetTransforms(&tx, &ty);
    ASSERT_TRUE(tx && ty);
    // Level 9.5 lies above the highest bar, and band 5 reaches only 1, so the click falls on
    // background where the cursor line can be seen alone.
    const QPoint band5(painter_test::PixelOf(tx, 5.0), painter_test::PixelOf(ty, 9.5));
    // 100 ms for the overlays is long enough for the release, which mouseClick sends right after
    // the press, to arrive while the run is still drawing.
    m_Window->overlayDelayMs = 100;
    // Set to zero just before the click, so that refreshes from making the window and turning the
    // cursor on do not count.
    m_Window->refreshes = 0;
    QTest::mouseClick(m_Window->painter, Qt::LeftButton, Qt::NoModifier, band5);
    Idle();
    m_Window->overlayDelayMs = 0;
    // Half a band of tolerance, since the position comes back from a whole pixel.
    EXPECT_NEAR(m_Window->cursor.GetPosition(), 5.0, 0.5);
    EXPECT_GT(m_Window->refreshes.load(), 0);
    // What the painter shows then has the cursor's line in band 5's column above the bars.
    const QImage image = m_Window->painter->grab().toImage();
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-octave-quick-click.png"));
    const int top = painter_test::PixelOf(ty, 9.9);
    const int bottom = painter_test::PixelOf(ty, 9.1);
    const QColor line = image.pixelColor(band5);
    // Six pixels to the side the colour must differ. Otherwise the colour taken as the line could
    // be plain background, and the count below would prove nothing.
    EXPECT_NE(line, image.pixelColor(band5.x() + 6, band5.y()));
    // Both end rows belong to the stretch, hence the + 1: each pixel from level 9.9 down to 9.1
    // must show the line.
    EXPECT_EQ(painter_test::CountInColumn(image, band5.x(), top, bottom, line, 30), bottom - top + 1);
}

TEST_F(GraphWndOctSpecTest, ShiftDownWithOneCellDoesNothing) {
    Store(10, kLevels);
    // A second record, so that Down would have somewhere to go if Shift were ignored.
    Store(20, kLevels);
    MakeWindow();
    const int64_t index = Vector()->GetCurrentIndex();
    const int loads = m_Window->loads;
    // Shift is pressed as a key of its own and also passed as a modifier, so it is seen both by
    // code that follows key events and by code that reads the modifiers.
    QTest::keyPress(m_Window, Qt::Key_Shift);
    QTest::keyClick(m_Window, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyRelease(m_Window, Qt::Key_Shift);
    Idle();
    EXPECT_EQ(m_Window->loads, loads);
    EXPECT_EQ(Vector()->GetCurrentIndex(), index);
}

TEST_F(GraphWndOctSpecTest, ShiftDownAndUpStepTheLineWithTwoCells) {
    Store(10, kLevels);
    const int32_t second = AddOtherCell(QStringLiteral("Octave B"), {30, 40});
    MakeWindow();
    const int32_t first = m_Cell->GetId();
    ASSERT_EQ(m_Window->buffer->GetVectorCount(), 2u);
    ASSERT_EQ(m_Window->GetActiveDataCell()->GetId(), first);
    // The second Down and the second Up find no further cell and must stay, without wrapping
    // round.
    struct Step {
        Qt::Key key;
        int32_t cell;
    } steps[] = {{Qt::Key_Down, second}, {Qt::Key_Down, second}, {Qt::Key_Up, first}, {Qt::Key_Up, first}};
    for (const Step& step : steps) {
        const int loads = m_Window->loads;
        QTest::keyPress(m_Window, Qt::Key_Shift);
        QTest::keyClick(m_Window, step.key, Qt::ShiftModifier);
        QTest::keyRelease(m_Window, Qt::Key_Shift);
        Idle();
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), step.cell);
        // The choice is also kept in the parameters, not only in the buffer.
        EXPECT_EQ(m_Window->params->ActiveCell, step.cell);
        // Holds for the steps that stay on the same cell too: with two cells each step loads
        // again, unlike the window with one cell above.
        EXPECT_GT(m_Window->loads, loads);
    }
}

TEST_F(GraphWndOctSpecTest, AnotherWindowsTimeSelectsTheNearestRecord) {
    const int32_t early = Store(10, kLevels);
    // A top level of 30 against 9 in the early record, so a scale that was fitted again cannot be
    // mistaken for one that was kept.
    const int32_t late = Store(20, {1, 1, 1, 1, 1, 30});
    for (int scaleType : {0, 2}) {
        SCOPED_TRACE(scaleType);
        MakeWindow([scaleType](GraphView* view) { view->ScaleType = scaleType; });
        // 11 s is 1 s from the early record and 9 s from the late one. 19 s below is the reverse.
        m_Window->SetCursorValue(At(11));
        Idle();
        ASSERT_NE(m_Window->buffer->GetActiveRecord(), nullptr);
        EXPECT_EQ(m_Window->buffer->GetActiveRecord()->GetId(), early);
        // Noted while the early record is shown, to compare with after the change.
        const double top = m_Window->yScale.to;
        m_Window->SetCursorValue(At(19));
        Idle();
        EXPECT_EQ(m_Window->buffer->GetActiveRecord()->GetId(), late);
        // The scales fit the new record unless they are kept.
        if (scaleType == 2) {
            EXPECT_EQ(m_Window->yScale.to, top);
        } else {
            EXPECT_GT(m_Window->yScale.to, 30);
        }
        double time = 0;
        EXPECT_TRUE(m_Window->GetCursorValue(&time));
        // The window reports the time of the record it chose, 20 s, and not the 19 s it was given.
        EXPECT_EQ(time, At(20));
        // The next round makes a new window over the same file, so this one has to be gone
        // completely, including its entry in the page's list, which would otherwise point to a
        // deleted window.
        m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.windows.clear();
        m_Window = nullptr;
    }
}

TEST_F(GraphWndOctSpecTest, PrintingStretchesTheWindowPictureWithItsTitle) {
    Store(10, kLevels);
    MakeWindow();
    QImage target(1200, 800, QImage::Format_RGB32);
    target.fill(Qt::black);
    QString caption;
    {
        // The block ends the painter before the image is saved and read.
        QPainter p(&target);
        Dc dc(p);
        // False is the answer when the picture was printed.
        EXPECT_FALSE(m_Window->PrintToDC(&dc, {0, 0, 1200, 800}, {0, 0, 0, 0}, caption, 0));
    }
    graphwnd_test::SaveArtefact(target, QStringLiteral("graphs-octave-print.png"));
    // Printing drew the painter for the picture and asked for a screen redraw, which remakes
    // the transforms on the worker: they are read once that redraw is done.
    Idle();
    QString title, subtitle;
    m_Window->GetTitleTexts(&title, &subtitle);
    ASSERT_FALSE(subtitle.isEmpty());
    EXPECT_EQ(caption, title + QStringLiteral("    ") + subtitle);
    // The highest band (4, level 9) stands in the target at twice its place in the window.
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    m_Window->painter->GetTransforms(&tx, &ty);
    ASSERT_TRUE(tx && ty);
    const QPoint inPainter(painter_test::PixelOf(tx, 4.0),
                           (painter_test::PixelOf(ty, 9.0) + painter_test::PixelOf(ty, 0.0)) / 2);
    // From painter to window coordinates first, then scaled to the target. With a window of 600 by
    // 400 both factors are 2, so (150, 120) would become (300, 240). The factors are taken from
    // the actual size, so the test does not depend on that.
    const QPoint inWindow = m_Window->painter->mapTo(m_Window, inPainter);
    const double sx = 1200.0 / m_Window->width();
    const double sy = 800.0 / m_Window->height();
    const QPoint inTarget(int(inWindow.x() * sx), int(inWindow.y() * sy));
    EXPECT_TRUE(
        painter_test::IsColorAt(target, inTarget.x(), inTarget.y(), painter_test::ToQColor(kGraphWndOctSpecSignal), 30));
    // The target was filled with black, so another colour in its last pixel shows that the picture
    // was stretched to the far corner.
    EXPECT_NE(target.pixel(1199, 799), qRgb(0, 0, 0));
}

TEST_F(GraphWndOctSpecTest, UpGivesThePreviousRecordAndPageDownStepsByTheStackedCount) {
    // Eight records, one second apart, with the indexes 0 to 7.
    for (int i = 0; i < 8; ++i)
        Store(10 + i, kLevels);
    // Set before the window is made. TearDown restores the settings.
    g_UserGlobalSettings.StackedGraphCntOverride = 3;
    MakeWindow();
    ASSERT_TRUE(Vector()->SetActiveIndex(4));
    Key(VK_UP);
    EXPECT_EQ(Vector()->GetCurrentIndex(), 3);
    Key(VK_DOWN);
    EXPECT_EQ(Vector()->GetCurrentIndex(), 4);
    // 4 + 3 = 7 is also the last index, so a longer step stopped at the end would look the same.
    // Page Up going back to exactly 4 confirms the step of 3.
    Key(VK_NEXT);
    EXPECT_EQ(Vector()->GetCurrentIndex(), 7);
    Key(VK_PRIOR);
    EXPECT_EQ(Vector()->GetCurrentIndex(), 4);
}

TEST_F(GraphWndOctSpecTest, TheDecibelAxisEndsOnTheNiceStepAboveTheHighestBand) {
    const double reference = k220::GetUnitReferenceValue(k220::UnitMPerS2);
    // The inverse of dB = 20 log10(value / reference): 20 dB gives ten times the reference. The
    // stored levels are thus round numbers on the decibel axis.
    auto level = [reference](double dB) { return reference * std::pow(10.0, dB / 20.0); };
    Store(10, {level(12), level(30), level(57), level(20)});
    MakeWindow([](GraphView* view) {
        view->SpecAxeTypeY = 3;
        view->SpecYdBRange = 60;
    });
    // v = 57 + 0.01 x 57 = 57.57, whose nice step is 75; the range is 60 below it.
    EXPECT_NEAR(m_Window->yScale.from, 15, 1e-9);
    EXPECT_NEAR(m_Window->yScale.to, 75, 1e-9);
    EXPECT_EQ(m_Window->yScale.autoFit, 0);
}

TEST_F(GraphWndOctSpecTest, ASortChangeKeepsTheYScaleOnlyWithScaleTypeTwo) {
    Store(10, kLevels, 30);
    // Slower but later than the first record, so sorting by speed gives the opposite order to
    // sorting by time.
    Store(20, {1, 1, 1, 1, 1, 20}, 10);
    for (int scaleType : {2, 0}) {
        SCOPED_TRACE(scaleType);
        MakeWindow([scaleType](GraphView* view) { view->ScaleType = scaleType; });
        // A range that no fit would give for these levels, so it is plain afterwards whether it
        // was kept or replaced.
        m_Window->yScale.SetRange(-3, 99);
        for (uint32_t id : {GraphWnd_OctSpec::ID_SORT_SPEED, GraphWnd_OctSpec::ID_SORT_ORDER,
                            GraphWnd_OctSpec::ID_ORDER_ASCENDING}) {
            m_Window->SendMessage(WM_COMMAND, id, 0);
            Idle();
        }
        if (scaleType == 2) {
            EXPECT_EQ(m_Window->yScale.from, -3);
            EXPECT_EQ(m_Window->yScale.to, 99);
        } else {
            EXPECT_EQ(m_Window->yScale.from, 0);
            EXPECT_LT(m_Window->yScale.to, 99);
        }
        // The speed sort sets 3 and the order sort after it sets 2, so 2 shows that the later
        // command won. The 1 below comes from the ascending command.
        EXPECT_EQ(View()->WaterfallAxeZ, 2);
        EXPECT_EQ(View()->OrderType, 1);
        m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Page.windows.clear();
        m_Window = nullptr;
    }
}

TEST_F(GraphWndOctSpecTest, TheCommandsStoreTheirChoices) {
    Store(10, kLevels);
    MakeWindow();
    struct Case {
        uint32_t id;
        // Read through a function, so that the value is fetched after the command has run and not
        // when the table is built.
        std::function<int()> read;
        int expected;
    } cases[] = {
        {GraphWnd_OctSpec::ID_DETECT_PEAK_PEAK, [&] { return View()->ViewDetectTp; }, 3},
        {GraphWnd_OctSpec::ID_DETECT_ZERO_PEAK, [&] { return View()->ViewDetectTp; }, 2},
        {GraphWnd_OctSpec::ID_DETECT_RMS, [&] { return View()->ViewDetectTp; }, 1},
        {GraphWnd_OctSpec::ID_ORDER_DESCENDING, [&] { return View()->OrderType; }, 2},
        {GraphWnd_OctSpec::ID_ORDER_ASCENDING, [&] { return View()->OrderType; }, 1},
        {GraphWnd_OctSpec::ID_SORT_SPEED, [&] { return View()->WaterfallAxeZ; }, 3},
        {GraphWnd_OctSpec::ID_SORT_ORDER, [&] { return View()->WaterfallAxeZ; }, 2},
        {GraphWnd_OctSpec::ID_SORT_TIME, [&] { return View()->WaterfallAxeZ; }, 1},
        {GraphWnd_OctSpec::ID_AXIS_LOGARITHMIC, [&] { return View()->SpecAxeTypeY; }, 2},
        {GraphWnd_OctSpec::ID_AXIS_DECIBEL, [&] { return View()->SpecAxeTypeY; }, 3},
        {GraphWnd_OctSpec::ID_AXIS_LINEAR, [&] { return View()->SpecAxeTypeY; }, 1},
        {GraphWnd_OctSpec::ID_CURSOR_SINGLE, [&] { return m_Window->cursor.GetMode(); }, 1},
        {GraphWnd_OctSpec::ID_CURSOR_SINGLE, [&] { return m_Window->cursor.GetMode(); }, 0},
        {IGraphWnd::ID_GRID_HORIZONTAL, [&] { return View()->Grid; }, 2},
        {IGraphWnd::ID_GRID_COMPLETE, [&] { return View()->Grid; }, 4},
    };
    // The order of the table matters. Detection and axis start at 1 and come back to 1 last, and
    // the cursor command appears twice, on then off, so a command without effect would be noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int loads = m_Window->loads;
        m_Window->SendMessage(WM_COMMAND, c.id, 0);
        Idle();
        EXPECT_EQ(c.read(), c.expected);
        // Every choice but the cursor's loads the record again.
        if (c.id != GraphWnd_OctSpec::ID_CURSOR_SINGLE) {
            EXPECT_GT(m_Window->loads, loads);
        }
    }
    // Auto scale fits both scales again.
    m_Window->yScale.SetRange(-5, 500);
    m_Window->SendMessage(WM_COMMAND, GraphWnd_OctSpec::ID_AUTO_SCALE, 0);
    Idle();
    EXPECT_EQ(m_Window->yScale.from, 0);
    EXPECT_LT(m_Window->yScale.to, 500);
}

TEST_F(GraphWndOctSpecTest, TheGraphTypeOfTheOneViewChangesNothing) {
    Store(10, kLevels);
    MakeWindow();
    std::vector<GraphViewTypeItem> types;
    m_Window->GetGraphTypes(types);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].text, g_strGraphViewType.Amplitude);
    EXPECT_EQ(types[0].view, 1);
    // The bare numbers here pin the command and image ids, so that changing a constant elsewhere
    // does not go unnoticed.
    EXPECT_EQ(types[0].command, 33734u);
    EXPECT_EQ(types[0].image, 29);
    // Set by hand so that the next call asks for the type already in use. It must then keep the
    // same painter and load nothing.
    View()->ViewType = 1;
    CGraphOctSpec* before = m_Window->painter;
    const int loads = m_Window->loads;
    m_Window->SetGraphType(1);
    Idle();
    EXPECT_EQ(m_Window->painter, before);
    EXPECT_EQ(m_Window->loads, loads);
    EXPECT_EQ(View()->ViewType, 1);
    // Type 2 is not in the list. The window falls back to view type 0 and builds the view again.
    // The painter may be a new one then, so the old pointer is not compared or used any more.
    m_Window->SetGraphType(2);
    Idle();
    EXPECT_EQ(View()->ViewType, 0);
    ASSERT_NE(m_Window->painter, nullptr);
    EXPECT_GT(m_Window->loads, loads);
    EXPECT_NE(m_Window->provider, nullptr);
    EXPECT_TRUE(m_Window->painter->isVisible());
}

TEST_F(GraphWndOctSpecTest, TheContextMenuListsTheChoicesInOrderWithTheCurrentOnesChecked) {
    Store(10, kLevels);
    // Mostly choices other than those MakeWindow starts with, so the check marks must follow the
    // view and not a fixed default.
    MakeWindow([](GraphView* view) {
        view->SpecAxeTypeY = 2;
        view->ViewDetectTp = 3;
        view->OrderType = 1;
        view->WaterfallAxeZ = 3;
    });
    std::vector<GraphWndOctSpecMenuEntry> menu;
    // Must be in place before the menu opens. The entries are copied out while it is shown, and
    // closing it lets the test go on.
    controlstest::WhenPopupMenu([&menu](QMenu* shown) {
        menu = GraphWndOctSpecReadMenu(shown);
        shown->close();
    });
    m_Window->OnContextMenu(0, {20, 20}, m_Window->painter, nullptr);
    QCoreApplication::processEvents();
    const QStringList top = [&] {
        QStringList t;
        for (const GraphWndOctSpecMenuEntry& e : menu)
            t << e.text;
        return t;
    }();
    EXPECT_EQ(top, (QStringList{g_strCommon.Cursor, g_strCommon.AxisYType, g_strCommon.YAxisDetect,
                                g_strCommon.OrderType, g_strCommon.SortBy, g_strCommon.AutoScale,
                                QStringLiteral("-"), g_strCommon.ExportPrint, g_strCommon.DataSelect}));
    // The entries are addressed by index up to 8 below, so the count is settled first.
    ASSERT_EQ(menu.size(), 9u);
    // An ASSERT inside this lambda ends only this one check. The others still run and report.
    auto check = [](const std::vector<GraphWndOctSpecMenuEntry>& sub, std::vector<std::pair<uint32_t, bool>> expected) {
        ASSERT_EQ(sub.size(), expected.size());
        for (size_t i = 0; i < sub.size(); ++i) {
            EXPECT_EQ(sub[i].id, expected[i].first) << i;
            EXPECT_EQ(sub[i].checked, expected[i].second) << i;
        }
    };
    // No cursor was turned on in this test, so the first entry is the one checked.
    check(menu[0].sub, {{33555, true}, {33556, false}});
    EXPECT_EQ(menu[0].sub[1].text, g_strCursors.Simple);
    check(menu[1].sub, {{33854, false}, {33857, true}, {33855, false}});
    check(menu[2].sub, {{33600, false}, {33601, false}, {33602, true}});
    check(menu[3].sub, {{33610, true}, {33611, false}});
    // Sort value 3, by speed, is the middle entry: the menu's order does not follow the stored
    // values.
    check(menu[4].sub, {{33617, false}, {33618, true}, {33619, false}});
    EXPECT_EQ(menu[4].sub[1].text, g_strUnits.Speed);
    EXPECT_EQ(menu[5].id, 33621u);
    // These entries are plain actions, so none of them carries a check mark.
    check(menu[7].sub, {{33569, false}, {33630, false}, {33632, false}});
    EXPECT_EQ(menu[8].id, 33680u);

    // A chosen item reaches the command handler.
    controlstest::WhenPopupMenu([](QMenu* shown) {
        // The item is found by its text and chosen with Return, so the command takes the way
        // through the menu itself and is not sent directly as in the other tests.
        for (QAction* a : shown->actions())
            if (a->text() == g_strCommon.AutoScale)
                shown->setActiveAction(a);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    // Set before the menu opens, since the chosen command acts on it. Afterwards both ends must
    // have moved away from these values.
    m_Window->yScale.SetRange(-5, 500);
    m_Window->OnContextMenu(0, {20, 20}, m_Window->painter, nullptr);
    Idle();
    EXPECT_NE(m_Window->yScale.from, -5);
    EXPECT_LT(m_Window->yScale.to, 500);
}

} // namespace
