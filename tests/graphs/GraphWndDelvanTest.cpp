// The fault-source window on a test page over fault-source cells of a real file, their records
// stored through the cell and read back after reopening: the three views with their painters,
// the cursor at the current record, the indicator cycle, the trend lines, the legend, the
// cursor bar, the record navigation, the menus and the image output.
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "graphs/data/BufferDelvan.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphDelvan.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_Delvan.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QComboBox>
#include <QPainter>
#include <QTest>

#include <cfloat>

namespace {

using namespace statwnd_test;
using painter_test::AnyColorIn;
using painter_test::ToQColor;
using platform::ui::VK_DOWN;
using platform::ui::VK_LEFT;
using platform::ui::VK_RIGHT;
using platform::ui::VK_UP;

// COLORREF keeps red in the lowest byte and blue in the highest, so 0x0000C800 is red 0, green
// 200, blue 0. SetUp puts it into the style set and CursorPixels looks for the same constant, so
// the two must stay in step.
constexpr COLORREF kGraphWndDelvanCursorColour = 0x0000C800; // green

// A trend line that has no point anywhere.
class EmptyTrend : public INTrendProvider {
public:
    // The unit goes out both through the argument and as the return value. No other method is
    // overridden, so asking this provider for a value at the cursor falls to the base class, which
    // is what the "---" case of the view three test relies on.
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitPercent;
        return unit;
    }
};

// A test first stores cells with AddDelvan, then opens the window on them with MakeView. The
// helpers below look painters, buffer and trends up on each call instead of keeping pointers,
// because changing the view or reloading can replace them. They dereference m_Window, so they may
// be called only after MakeView.
class DelvanWndTest : public TrendWndFixture<RecordingWnd<GraphWnd_Delvan>> {
protected:
    // The base set-up runs first so that these values win over its own. The tests depend on them:
    // the units appear in legend texts such as "Machine [mm/s]", and LegendAlign 4 is the position
    // reported for a view whose own LegendPos is 0.
    void SetUp() override {
        TrendWndFixture::SetUp();
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.DelvanViewType = 1;
        g_UserGlobalSettings.LegendAlign = 4;
        g_GraphStyleSet.SetCursor(kGraphWndDelvanCursorColour);
    }
    // A cell with one record a minute for each machine value (in mm/s).
    int32_t AddDelvan(const QString& name, const std::vector<double>& machines) {
        auto* cell = AddCell<CDataCellDelvan>(CDataCellDelvan::kDataType, name);
        EXPECT_NE(cell, nullptr);
        // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns
        // a value, so a missing cell is caught by hand before it is dereferenced.
        if (!cell)
            return 0;
        cell->SetLimitLevel(1.0);
        cell->SetLimitLevelAcc(1.0);
        // The cell enters the database before its records are stored through it. With an empty
        // machine list the loop below does nothing and the cell stays without records.
        EXPECT_TRUE(cell->InsertIntoDb());
        for (size_t i = 0; i < machines.size(); ++i) {
            DelvanResults res{};
            // The reset comes before the assignments, so entries of results not set here, such as
            // index 5 and 6, keep their reset values.
            ResetDelvanValues(res);
            res.results[0] = machines[i];
            // The bearing value depends on the record's position and not on the machine value:
            // three records get 0.3, 0.4 and 0.5. The click test expects exactly these.
            res.results[1] = 0.3 + 0.1 * double(i);
            res.results[2] = 1.0;
            res.results[3] = 0.5;
            res.results[4] = 20.0;
            res.machine = machines[i];
            res.bearing = 0.3 + 0.1 * double(i);
            res.secondRef = 0.15;
            res.bearingRef = 0.15;
            res.unbalance = 1.0;
            DynRecordHeader hdr{};
            // The offset is in seconds: records 0, 1 and 2 lie at 0, 60 and 120. Tests that add a
            // record or look for the nearest one build on this spacing.
            hdr.Time = MsToFileTime(At(60.0 * double(i)));
            hdr.Speed = 25.0;
            int32_t id = 0;
            EXPECT_TRUE(cell->StoreDelvanRecord(id, hdr, res));
        }
        return cell->GetId();
    }
    // The view type is only a request; the window can open in another one, as it does for a cell
    // without records. LegendPos 0 leaves the legend's place to the program's setting.
    void MakeView(const std::vector<int32_t>& cells, int view) {
        MakeWindow(cells, [view](GraphView* v) {
            v->ViewType = view;
            v->LegendPos = 0;
        });
    }
    CBuffer_Delvan* Buffer() { return m_Window->buffer; }
    // Gives -1 when there is no active record, a value no stored record time matches.
    double RecordTime() {
        CRecDelvan* record = Buffer()->GetActiveRecord();
        return record ? record->GetTime() : -1;
    }
    // Unlike RecordTime this has no fallback: the buffer must have an active vector.
    int64_t RecordIndex() { return Buffer()->GetActiveVector()->GetCurrentIndex(); }
    // Calls the window's handler directly, past Qt's event delivery and without a modifier; the
    // Shift cases therefore use QTest::keyPress instead. Idle lets the update that the key started
    // finish before the caller looks at the result.
    void Key(uint32_t key) {
        m_Window->OnPainterKeyDown(key, 1, 0, Painter());
        Idle();
    }
    // Finds the trend by type, as its place differs: it is the second painter in view two and the
    // only one in view three. View one has none and gives nullptr.
    CGraphNStatic* TrendPainter() {
        for (IGraph* painter : m_Window->painters)
            if (auto* trend = dynamic_cast<CGraphNStatic*>(painter))
                return trend;
        return nullptr;
    }
    // The dashboard is expected as the first painter. In view three the first one is the trend, so
    // the cast gives nullptr there.
    CGraphDelvan* Board() {
        return m_Window->painters.empty() ? nullptr : dynamic_cast<CGraphDelvan*>(m_Window->painters.front());
    }
    std::vector<INTrendProvider*> Trends() { return m_Window->GetTrendProviders(); }
    int ActiveLine() {
        const std::vector<INTrendProvider*> trends = Trends();
        for (size_t i = 0; i < trends.size(); ++i)
            if (trends[i]->IsActive())
                return int(i);
        return -1;
    }
    // The window pixel column of a time on the trend painter.
    int TimeColumn(double time) {
        // The transform gives a column relative to the painter, so the painter's left edge is
        // added to get a window column. A painter at 40 and a transformed time of 99.6 give 40 +
        // 100 = 140. Without a painter or a time transform the result is -1.
        CGraphNStatic* trend = TrendPainter();
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!trend || !trend->GetTransforms(&tx, &ty) || !tx)
            return -1;
        return trend->geometry().left() + int(std::lround(tx->Transform(time)));
    }
    // How many pixels of the column inside the trend painter have the cursor colour.
    int CursorPixels(const QImage& image, int column) {
        // The trend painter must exist here; callers assert that or have checked the view first.
        const QRect area = TrendPainter()->geometry();
        int count = 0;
        // QRect::bottom() is top plus height minus 1, so the comparison with <= reaches the last
        // row. One column to either side is accepted as well, because the drawing may round the
        // cursor's position differently.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(column + dx, y) &&
                    QColor(image.pixel(column + dx, y)) == ToQColor(kGraphWndDelvanCursorColour)) {
                    ++count;
                    // A row counts once however many of its three pixels match, so the result
                    // never exceeds the painter's height and can be compared with a share of it.
                    break;
                }
        return count;
    }
    // The picture is saved before the caller checks it, so it is there to look at when a colour
    // check fails.
    QImage Picture(const QString& name) {
        const QImage image = Grab();
        graphwnd_test::SaveArtefact(image, name);
        return image;
    }
    // A box of the dashboard in window pixels.
    QRect BoxOf(int box) {
        // The box is relative to the dashboard and is moved by the dashboard's place in the
        // window. A box at left 10 and 40 wide, on a dashboard at 100, ends up at left 106 and 48
        // wide: 10 + 100 - 4, and 40 + 8.
        const platform::ui::RECT r = Board()->GetBoxRect(box);
        // The highlight frames the box from outside.
        return QRect(r.left, r.top, r.Width(), r.Height())
            .translated(Board()->geometry().topLeft())
            .adjusted(-4, -4, 4, 4);
    }
};

TEST_F(DelvanWndTest, ACellWithoutRecordsOpensInViewOneWithCloseAndPosition) {
    const int32_t cell = AddDelvan(QStringLiteral("Empty"), {});
    // View three is requested, but with nothing to draw the window falls back to view one, with
    // the dashboard as its single painter.
    MakeView({cell}, 3);
    EXPECT_EQ(View()->ViewType, 1);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_NE(Board(), nullptr);
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
}

TEST_F(DelvanWndTest, ViewOneShowsTheCurrentRecordAndTheArrowsStepThroughTheRecords) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 1);
    ASSERT_NE(Board(), nullptr);
    ASSERT_EQ(m_Window->providers.size(), 1u);
    // Compares pointers, not values: the dashboard must draw from the provider of the record that
    // is current now. The same check after each key below shows that stepping hands it the new
    // record's provider.
    EXPECT_EQ(Board()->GetProvider(), Buffer()->GetActiveRecord()->GetProvider());
    const QImage image = Picture(QStringLiteral("graphs-fault-source-view1.png"));
    // The machine box fills its level bars from the lowest limit colour up.
    std::vector<COLORREF> limits;
    ASSERT_TRUE(Buffer()->GetLimitColours(limits));
    // The expected bar colour is derived from the buffer's limits by the painter's own function,
    // so the check does not depend on fixed colours.
    const std::vector<COLORREF> bars = CGraphDelvan::StretchLevelColours(limits);
    ASSERT_FALSE(bars.empty());
    EXPECT_TRUE(AnyColorIn(image, BoxOf(CGraphDelvan::kBoxMachine), ToQColor(bars.front()), 4));
    // Nothing is chosen in this view.
    EXPECT_FALSE(AnyColorIn(image, Board()->geometry(), ToQColor(CGraphDelvan::kHighlight), 4));

    // Left +1, Right -1; Up -1 and Down +1 in this view; the ends keep the record.
    struct Step {
        uint32_t key;
        int64_t delta;
    };
    // Each expected index is computed from the index just before the key, so the test does not
    // depend on where the window starts. From index 2, Left is held at 2, then Right gives 1, Down
    // 2 and Up 1.
    for (const Step s : {Step{VK_LEFT, 1}, Step{VK_RIGHT, -1}, Step{VK_DOWN, 1}, Step{VK_UP, -1}}) {
        const int64_t before = RecordIndex();
        // The template argument is spelled out because the sum is an int64_t and the bounds are
        // int, which std::clamp could not deduce to one type.
        const int64_t expected = std::clamp<int64_t>(before + s.delta, 0, 2);
        Key(s.key);
        EXPECT_EQ(RecordIndex(), expected) << s.key << " from " << before;
        EXPECT_EQ(Board()->GetProvider(), Buffer()->GetActiveRecord()->GetProvider());
    }
}

TEST_F(DelvanWndTest, ViewTwoPutsTheCursorOnTheCurrentRecordAndCyclesTheIndicators) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 2);
    ASSERT_EQ(m_Window->painters.size(), 2u);
    ASSERT_NE(Board(), nullptr);
    ASSERT_NE(TrendPainter(), nullptr);
    // The bar may be missing altogether or be there without existing as a window; both count as no
    // bar.
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), RecordTime());
    QImage image = Picture(QStringLiteral("graphs-fault-source-view2.png"));
    // A third of the height is enough to tell the cursor line from stray pixels of the same
    // colour, while leaving room for parts drawn over.
    EXPECT_GT(CursorPixels(image, TimeColumn(RecordTime())), TrendPainter()->height() / 3);
    // The machine indicator is the chosen one and its box is highlighted.
    EXPECT_EQ(Buffer()->GetShownKind(), 1);
    EXPECT_TRUE(AnyColorIn(image, BoxOf(CGraphDelvan::kBoxMachine), ToQColor(CGraphDelvan::kHighlight), 4));

    // Every set-up puts the cursor back on the record, even after it was switched off.
    m_Window->cursor.SetMode(0);
    // A record step is used to trigger the set-up. The cursor is then compared with whichever
    // record is current, so it does not matter whether the step moved or was stopped at an end.
    Key(VK_LEFT);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), RecordTime());
    image = Picture(QStringLiteral("graphs-fault-source-view2-stepped.png"));
    EXPECT_GT(CursorPixels(image, TimeColumn(RecordTime())), TrendPainter()->height() / 3);

    // Down walks 2, 7, 3, 4, 5, 6 and back to 1; each recomputes the trend (level 2).
    std::vector<int> visited;
    // Throws away the levels recorded by the opening and the step above, so that only the seven
    // keys below are counted.
    m_Window->TakeLevels();
    // Six keys reach the other indicators and the seventh returns to 1. The order is not numeric:
    // 7 comes straight after 2.
    for (int i = 0; i < 7; ++i) {
        Key(VK_DOWN);
        visited.push_back(Buffer()->GetShownKind());
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 7, 3, 4, 5, 6, 1}));
    const std::vector<int> levels = m_Window->TakeLevels();
    // Exactly one level 2 per key is required; other levels may occur between them.
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 2), 7);
    // Up goes backwards through the same cycle, so from 1 it wraps to 6, the last stop before 1.
    Key(VK_UP);
    EXPECT_EQ(Buffer()->GetShownKind(), 6);
}

TEST_F(DelvanWndTest, AClickOnABoxChoosesItsIndicatorAndTheTrendFollows) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 2);
    ASSERT_NE(Board(), nullptr);
    // The rectangle is used as it is, without the translation BoxOf does, because mouseClick takes
    // a point relative to the widget clicked.
    const platform::ui::RECT bearing = Board()->GetBoxRect(CGraphDelvan::kBoxBearing);
    // An empty box would put the click on its edge and make the test fail for the wrong reason.
    ASSERT_GT(bearing.Width(), 0);
    m_Window->TakeLevels();
    QTest::mouseClick(Board(), Qt::LeftButton, {},
                      QPoint((bearing.left + bearing.right) / 2, (bearing.top + bearing.bottom) / 2));
    Idle();
    EXPECT_EQ(Buffer()->GetShownKind(), 2);
    const std::vector<int> levels = m_Window->TakeLevels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 2), levels.end());
    // The trend now holds the bearing values 0.3, 0.4, 0.5.
    ASSERT_EQ(Trends().size(), 1u);
    // The values are rounded to one decimal, since sums such as 0.3 + 0.1 * 2 need not equal the
    // literal 0.5 exactly, and sorted, so the order in which the provider lists its points does
    // not matter.
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(Trends().front()->GetPointData(points, false, nullptr));
    std::vector<double> values;
    for (const NTrendPoint& p : points)
        values.push_back(std::round(p.y * 10) / 10);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{0.3, 0.4, 0.5}));
    const QImage image = Picture(QStringLiteral("graphs-fault-source-view2-bearing.png"));
    EXPECT_TRUE(AnyColorIn(image, BoxOf(CGraphDelvan::kBoxBearing), ToQColor(CGraphDelvan::kHighlight), 4));
    // The old box must lose its highlight too; otherwise two indicators would look chosen.
    EXPECT_FALSE(AnyColorIn(image, BoxOf(CGraphDelvan::kBoxMachine), ToQColor(CGraphDelvan::kHighlight), 4));
}

TEST_F(DelvanWndTest, ViewThreeHasTheLegendTheLinesAndTheCursorBar) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 3);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    ASSERT_NE(TrendPainter(), nullptr);
    ASSERT_EQ(Trends().size(), 7u);
    EXPECT_EQ(TrendPainter()->GetProviderCount(), 7);

    // The legend: its title and one entry per line in the window's colours.
    std::vector<IMovable*> overlays;
    // The legend is handed out as an overlay, so the overlays are fetched before its entries can
    // be examined.
    m_Window->GetOverlays(nullptr, overlays);
    ASSERT_EQ(overlays.size(), 1u);
    auto* legend = dynamic_cast<CMovableLegend*>(overlays.front());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->m_Title, QStringLiteral("Legend"));
    ASSERT_EQ(legend->m_Entries.size(), 7u);
    EXPECT_EQ(legend->m_Entries[0].text, QStringLiteral("Machine [mm/s]"));
    EXPECT_EQ(legend->m_Entries[6].text, QStringLiteral("Speed [RPM]"));
    // Line i takes colour i of the window's palette, in the legend and again in the cursor bar's
    // marks.
    EXPECT_EQ(legend->m_Entries[3].colour, m_Window->colors.GetColor(3));
    m_Window->TakeLevels();
    // Activating a line returns 1 and recomputes once at level 2. The index is zero-based, so 6 is
    // the last line and 7 below is refused with 0.
    EXPECT_EQ(m_Window->ActivateLegendEntry(4), 1);
    EXPECT_EQ(ActiveLine(), 4);
    EXPECT_EQ(m_Window->TakeLevels(), (std::vector<int>{2}));
    EXPECT_EQ(m_Window->ActivateLegendEntry(7), 0);

    // The cursor: switched on at the end of the lines' times, with its bar.
    Command(GraphWnd_Delvan::ID_CURSOR_SINGLE);
    ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    ASSERT_NE(Bar(), nullptr);
    // Gives nullptr for an index past the end or an item of another type. The size is asserted
    // before the results are dereferenced.
    const auto item = [&](size_t i) {
        return i < Bar()->GetItems().size() ? dynamic_cast<const CCurbarEditItemOD*>(Bar()->GetItems()[i])
                                            : nullptr;
    };
    ASSERT_EQ(Bar()->GetItems().size(), 8u);
    EXPECT_EQ(item(0)->label, g_strCommon.DateTime);
    EXPECT_EQ(item(1)->label, g_strCommon.Value + QStringLiteral(":"));
    EXPECT_EQ(item(2)->label, QString());
    EXPECT_EQ(item(2)->hasMark, 1);
    EXPECT_EQ(item(2)->markColour, m_Window->colors.GetColor(1));
    double z = 0, y = 0;
    // The expected text comes from the line's own value at the cursor, formatted with the same
    // precision setting, so it stays right wherever the cursor was placed.
    ASSERT_TRUE(Trends()[0]->GetValuesAtCursor(&m_Window->cursor, z, y));
    EXPECT_EQ(item(1)->valueText, FormatValueText(y, g_UserGlobalSettings.ValPrec));
    const QImage image = Picture(QStringLiteral("graphs-fault-source-view3.png"));
    EXPECT_GT(CursorPixels(image, TimeColumn(m_Window->cursor.GetPosition())), TrendPainter()->height() / 3);

    // A line without a value at the cursor reads "---".
    EmptyTrend empty;
    // The provider list is changed by hand from here on, so no update may be pending that would
    // build it anew in between.
    m_Window->FinishPendingUpdate();
    // The list holds plain pointers and this one points to a local object, so it is taken out
    // again as soon as the item has been checked.
    m_Window->providers.push_back(&empty);
    // The flag asks for the items to be built anew, now with a ninth for the added line.
    m_Window->cursorBarRebuild = 1;
    m_Window->BuildCursorBarItems();
    ASSERT_EQ(Bar()->GetItems().size(), 9u);
    EXPECT_EQ(item(8)->valueText, QStringLiteral("---"));
    m_Window->providers.pop_back();
    // With a single line the set-up stops and the trend painter is left empty.
    std::vector<IDataProvider*> kept = m_Window->providers;
    m_Window->providers.resize(1);
    // Emptied first, so that a count of 0 afterwards shows that the set-up added nothing.
    TrendPainter()->ClearProviders();
    EXPECT_EQ(m_Window->SetUpPainters(), 0);
    EXPECT_EQ(TrendPainter()->GetProviderCount(), 0);
    m_Window->providers = kept;
}

TEST_F(DelvanWndTest, NextAndPreviousWalkTheLinesAndStopAtTheLast) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 3);
    ASSERT_EQ(ActiveLine(), 0);
    Command(GraphWnd_Delvan::ID_NEXT_LINE);
    EXPECT_EQ(ActiveLine(), 1);
    m_Window->ActivateLegendEntry(6);
    Idle();
    const std::vector<MenuEntry> menu = ContextMenu();
    // Only the first six entries are compared; the rest of the menu is of no interest here.
    EXPECT_EQ(Texts(menu).mid(0, 6),
              (QStringList{g_strCommon.Next, g_strCommon.Previous, QStringLiteral("-"), g_strCommon.Cursor,
                           g_strCommon.GraphType, g_strCommon.YAxisUnit}));
    // "Next" is greyed with the last line active; chosen anyway it keeps the last line.
    bool greyed = false;
    // The watcher is installed before the menu is opened, because an open menu runs its own event
    // loop and holds the call below until something closes it. The watcher reads the state and
    // then closes the menu.
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* shown) {
        for (QAction* a : shown->actions())
            if (a->text() == g_strCommon.Next)
                greyed = !a->isEnabled();
        shown->close();
    });
    m_Window->OnPainterContextMenu(0, {100, 100}, Painter(), nullptr);
    // The QPointer becomes null if the timer has already been deleted, and deleting null does
    // nothing.
    delete poll.data();
    EXPECT_TRUE(greyed);
    Command(GraphWnd_Delvan::ID_NEXT_LINE);
    EXPECT_EQ(ActiveLine(), 6);
    Command(GraphWnd_Delvan::ID_PREVIOUS_LINE);
    EXPECT_EQ(ActiveLine(), 5);
    // Shift+Up is "Next", Shift+Down "Previous", from the painter's keys.
    QTest::keyPress(Painter(), Qt::Key_Up, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(ActiveLine(), 6);
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(ActiveLine(), 5);
    // Without Shift, Up and Down do nothing in this view.
    const int64_t record = RecordIndex();
    QTest::keyPress(Painter(), Qt::Key_Down);
    Idle();
    EXPECT_EQ(ActiveLine(), 5);
    EXPECT_EQ(RecordIndex(), record);
}

TEST_F(DelvanWndTest, FromTrendToDelvanPlusTrendTheActiveLineBecomesTheIndicator) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 3);
    m_Window->ActivateLegendEntry(3); // misalignment, indicator 4
    Idle();
    // The active line has index 3, so indicator 4 must be shown: the switch adds 1 to the line's
    // index.
    Command(GraphWnd_Delvan::ID_VIEW_DELVAN_TREND);
    EXPECT_EQ(View()->ViewType, 2);
    EXPECT_EQ(Buffer()->GetShownKind(), 4);
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    ASSERT_EQ(m_Window->painters.size(), 2u);
    // Back to the trend view with the cursor on: the bar comes with it.
    Command(GraphWnd_Delvan::ID_VIEW_TREND);
    EXPECT_EQ(View()->ViewType, 3);
    EXPECT_TRUE(m_Window->cursorBar && m_Window->cursorBar->Exists());
    Command(GraphWnd_Delvan::ID_VIEW_DELVAN);
    EXPECT_EQ(View()->ViewType, 1);
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
}

TEST_F(DelvanWndTest, ATimeSelectsTheNearestRecordTheFirstOfEqualsAndTheHistoryFollows) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 1);
    const std::vector<RecordIndexEntry> entries = Buffer()->GetActiveVector()->CopyEntries();
    ASSERT_EQ(entries.size(), 3u);
    const auto timeOf = [&](size_t i) { return GetRecordTimeMs(entries[i].Header.Header); };
    // Halfway between the first two entries: the first of them.
    const double middle = (timeOf(0) + timeOf(1)) / 2;
    m_Window->SetCursorValue(middle);
    Idle();
    EXPECT_EQ(RecordIndex(), 0);
    // One second off entry 2 is still far nearer to it than to its neighbour a minute away,
    // whichever way the entries are sorted.
    m_Window->SetCursorValue(timeOf(2) + 1000);
    Idle();
    EXPECT_EQ(RecordIndex(), 2);
    // While the history display is off, choosing a record must not reach the database window.
    EXPECT_EQ(m_Log->Count("SelectRecordAtTime"), 0u);
    // With "Show History" the database window selects the record at that time.
    g_UserGlobalSettings.DisplayDataList = 1;
    m_Window->SetCursorValue(timeOf(1));
    Idle();
    EXPECT_EQ(RecordIndex(), 1);
    EXPECT_GE(m_Log->Count("SelectRecordAtTime"), 1u);
    EXPECT_DOUBLE_EQ(m_Host.selectedTime, timeOf(1));
    double value = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, timeOf(1));
}

TEST_F(DelvanWndTest, LegendPositionsAreStoredAndPlaceAnExistingLegendAnew) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 3);
    EXPECT_EQ(m_Window->GetLegendPosition(), 4); // the program's
    std::vector<IMovable*> overlays;
    // Fetching the overlays gives the window its legend, which the lines below write to.
    m_Window->GetOverlays(nullptr, overlays);
    ASSERT_NE(m_Window->legend, nullptr);
    // As the user dragged it.
    m_Window->legend->m_OffsetH = 77;
    m_Window->legend->m_OffsetV = 55;
    struct Case {
        uint32_t command;
        int stored;
    };
    for (const Case c : {Case{IGraphWnd::ID_LEGEND_OFF, 1}, Case{IGraphWnd::ID_LEGEND_LEFT_TOP, 2},
                         Case{IGraphWnd::ID_LEGEND_CENTER_TOP, 3}, Case{IGraphWnd::ID_LEGEND_RIGHT_TOP, 4},
                         Case{IGraphWnd::ID_LEGEND_RIGHT_MIDDLE, 5}}) {
        Command(c.command);
        EXPECT_EQ(View()->LegendPos, c.stored);
        EXPECT_EQ(m_Window->GetLegendPosition(), c.stored);
        // Placed anew at the drawing: the dragged offsets are gone.
        EXPECT_NE(m_Window->legend->m_OffsetH, 77);
        EXPECT_NE(m_Window->legend->m_OffsetV, 55);
        // The marks are set again after each command; otherwise the next round would pass even if
        // its command left the legend where it was.
        m_Window->legend->m_OffsetH = 77;
        m_Window->legend->m_OffsetV = 55;
    }
}

TEST_F(DelvanWndTest, ARightClickOnTheLegendOffersOnlyItsPositions) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 3);
    std::vector<IMovable*> overlays;
    m_Window->GetOverlays(nullptr, overlays);
    ASSERT_NE(m_Window->legend, nullptr);
    const std::vector<MenuEntry> menu = ContextMenu(m_Window->legend);
    std::vector<uint32_t> ids;
    for (const MenuEntry& e : menu)
        ids.push_back(e.id);
    // The menu's order is not that of the stored numbers: it lists positions 4, 5, 3, 2 and 1.
    EXPECT_EQ(ids, (std::vector<uint32_t>{IGraphWnd::ID_LEGEND_RIGHT_TOP, IGraphWnd::ID_LEGEND_RIGHT_MIDDLE,
                                          IGraphWnd::ID_LEGEND_CENTER_TOP, IGraphWnd::ID_LEGEND_LEFT_TOP,
                                          IGraphWnd::ID_LEGEND_OFF}));
    // The program's position 4 (Right Top) is the checked one.
    EXPECT_TRUE(menu.front().checked);
}

TEST_F(DelvanWndTest, TheUnitDialogConvertsTheMachineValuesAndRefitsTheScales) {
    g_UserGlobalSettings.UnitsSystem = 2; // both systems: mm/s and ips
    // An inch is 25.4 mm, so these two values become exactly 1 and 2 in/s after the change of
    // unit.
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {25.4, 50.8});
    MakeView({cell}, 3);
    Command(GraphWnd_Delvan::ID_CURSOR_SINGLE);
    ASSERT_TRUE(Bar() && !Bar()->GetItems().empty());
    bool offered = false;
    // The dialog is modal, so the command in the second argument returns only once this handler
    // has closed it. A failed ASSERT inside leaves just the lambda, which is why the outcome is
    // also kept in "offered" and asserted afterwards.
    Driven({[&](QWidget* modal) {
               auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
               auto* list = modal->findChild<QComboBox*>();
               ASSERT_TRUE(dialog && list);
               const auto& units = dialog->GetCandidates();
               for (size_t i = 0; i < units.size(); ++i)
                   if (k220::UnitsEqual(units[i], k220::UnitIps)) {
                       offered = true;
                       // The list has one entry ahead of the candidates, so candidate i is at
                       // index i + 1.
                       list->setCurrentIndex(int(i) + 1);
                   }
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { Command(GraphWnd_Delvan::ID_Y_AXIS_UNIT); });
    ASSERT_TRUE(offered);
    EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, k220::UnitIps));
    // The unit has to arrive in both places: in the view, which is what gets saved, and in the
    // buffer, which supplies the values.
    EXPECT_TRUE(k220::UnitsEqual(Buffer()->GetValueUnit(), k220::UnitIps));
    // The machine line now reads 1 and 2 in/s; its scale is the new unit's.
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(Trends().front()->GetPointData(points, false, nullptr));
    std::vector<double> values;
    for (const NTrendPoint& p : points)
        values.push_back(std::round(p.y * 1000) / 1000);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
    EXPECT_NE(m_Window->unitScales.FindScale(k220::UnitIps), nullptr);
    // The old unit's scale has to be gone, not merely joined by the new one.
    EXPECT_EQ(m_Window->unitScales.FindScale(k220::UnitMmPerS), nullptr);
}

TEST_F(DelvanWndTest, ANewRecordOfTheCellRebuildsTheWindowOnce) {
    const int32_t id = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({id}, 3);
    // Shows that nothing is outstanding after opening, so the 1 further down can only come from
    // the record stored in between.
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 0);
    auto* cell = dynamic_cast<CDataCellDelvan*>(m_Db->FindCell(id));
    ASSERT_NE(cell, nullptr);
    DelvanResults res{};
    ResetDelvanValues(res);
    // Only the first result is filled and the rest keep their reset values; that is enough for the
    // machine line to gain a third point.
    res.results[0] = 4.0;
    DynRecordHeader hdr{};
    hdr.Time = MsToFileTime(At(600));
    int32_t record = 0;
    ASSERT_TRUE(cell->StoreDelvanRecord(record, hdr, res));
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 1);
    Idle();
    EXPECT_EQ(Buffer()->GetActiveVector()->CopyEntries().size(), 3u);
    ASSERT_EQ(Trends().size(), 7u);
    EXPECT_EQ(Trends().front()->GetPointCount(), 3);
    // The rebuild has taken note of the new record, so asking again must not start another.
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 0);
}

TEST_F(DelvanWndTest, TheViewIsSavedToTheCellAndReadBackAfterReopening) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 1);
    Command(GraphWnd_Delvan::ID_VIEW_TREND);
    Command(IGraphWnd::ID_GRID_NONE);
    EXPECT_EQ(View()->Grid, 1);
    // The view is written to the cell before the window closes and the file is reopened.
    EXPECT_EQ(m_Window->SaveViewToCell(), 1);
    CloseWindow();
    Reopen();
    // The cell is looked up again by its id, since reopening loads new cell objects.
    CDataCell* reopened = m_Db->FindCell(cell);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetGraphView(), nullptr);
    EXPECT_EQ(reopened->GetGraphView()->ViewType, 3);
    EXPECT_EQ(reopened->GetGraphView()->Grid, 1);
    // Tab goes to the next window of the page, Space to the tree.
    MakeView({cell}, 3);
    // Clears the calls logged while opening, so the count of exactly 1 belongs to the key alone.
    m_Log->Clear();
    Key(platform::ui::VK_SPACE);
    EXPECT_EQ(m_Log->Count("FocusDatabaseTree"), 1u);
}

TEST_F(DelvanWndTest, APainterRequestRecomputesTheTrendsAtLevelTwo) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 3);
    // The pointer is used again after the recomputation, which must refill this same provider and
    // not replace it.
    INTrendProvider* machine = Trends().front();
    ASSERT_EQ(machine->GetPointCount(), 2);
    m_Window->TakeLevels();
    // No earlier update may be pending, or its work could be mistaken for that of the request
    // below.
    m_Window->FinishPendingUpdate();
    const auto points = [machine] {
        int count = 0;
        machine->LendPoints(count);
        return count;
    };
    ASSERT_EQ(points(), 2);
    m_Window->RecomputeTrends(1);
    EXPECT_EQ(m_Window->TakeLevels(), (std::vector<int>{2}));
    m_Window->WaitUntilIdle();
    // Recomputed by the drawing: the points came back.
    Idle();
    EXPECT_EQ(points(), 2);
    // With 0 nothing is recomputed, so no level is recorded.
    m_Window->RecomputeTrends(0);
    EXPECT_TRUE(m_Window->TakeLevels().empty());
}

TEST_F(DelvanWndTest, PaintToDrawsThePaintersAndTheMenusFollowTheView) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0});
    MakeView({cell}, 2);
    const platform::ui::RECT client = m_Window->GetClientRect();
    QImage out(client.Width(), client.Height(), QImage::Format_RGB32);
    // A colour the drawing is unlikely to use; with a tolerance of 0 below, a single pixel left
    // untouched is found.
    const QColor unpainted(1, 2, 3);
    out.fill(unpainted);
    QString caption;
    {
        // The inner block ends the painter before the image is saved and read. The device context
        // is declared after the painter it uses, so it is destroyed first.
        QPainter painter(&out);
        platform::ui::Dc dc(painter);
        const platform::ui::RECT target{0, 0, out.width(), out.height()};
        EXPECT_TRUE(m_Window->PaintTo(&dc, target, target, caption, 0));
    }
    graphwnd_test::SaveArtefact(out, QStringLiteral("graphs-fault-source-print.png"));
    EXPECT_FALSE(AnyColorIn(out, out.rect(), unpainted, 0));
    // The dashboard with its highlighted box is looked for in the upper half only, which also
    // checks the layout of the output.
    EXPECT_TRUE(
        AnyColorIn(out, QRect(0, 0, out.width(), out.height() / 2), ToQColor(CGraphDelvan::kHighlight), 4));
    QString title, subtitle;
    m_Window->GetTitleTexts(&title, &subtitle);
    EXPECT_EQ(caption, title + QLatin1Char(' ') + subtitle);

    // View 2 offers no cursor modes and no legend position.
    const QStringList texts = Texts(ContextMenu());
    EXPECT_EQ(texts, (QStringList{g_strCommon.GraphType, g_strCommon.YAxisUnit, QStringLiteral("-"),
                                  g_strCommon.ExportPrint, QStringLiteral("-"), g_strPageItems.Position,
                                  g_strCommon.Close}));
    std::vector<GraphCursorMode> modes;
    // View two ties the cursor to the current record, so there is no mode to choose.
    EXPECT_EQ(m_Window->GetCursorModes(modes), 0);
    std::vector<GraphViewTypeItem> views;
    m_Window->GetGraphTypes(views);
    ASSERT_EQ(views.size(), 3u);
    // The types are listed in the order of the view numbers, so index 2 is view three.
    EXPECT_EQ(views[2].command, GraphWnd_Delvan::ID_VIEW_TREND);
    EXPECT_EQ(views[2].image, 29);
}

} // namespace

namespace {

// The reload on the worker builds the provider list anew while the GUI thread reads it and
// builds the legend: every read under the window's lock sees the seven lines whole.
TEST_F(DelvanWndTest, ReloadsOnTheWorkerLeaveTheListTheGuiReadsWhole) {
    const int32_t cell = AddDelvan(QStringLiteral("FS"), {1.0, 2.0, 3.0});
    MakeView({cell}, 3);
    Command(GraphWnd_Delvan::ID_CURSOR_SINGLE);
    Idle();
    reloadrace_test::ReloadWhileReading(m_Window, m_Window->providerLock, [&] {
        // Both counts are taken in the same read: the raw list, and the trend lines the window
        // picks from it. A list caught half built would show fewer than seven in one of them.
        ASSERT_EQ(m_Window->providers.size(), 7u);
        ASSERT_EQ(m_Window->GetTrendProviders().size(), 7u);
        std::vector<IMovable*> overlays;
        m_Window->GetOverlays(nullptr, overlays);
    });
    // Once the reloads are over the list must again be complete, not just during the reads.
    ASSERT_EQ(m_Window->providers.size(), 7u);
}

} // namespace
