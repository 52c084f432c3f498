// The order-analysis window's cursor on a test page over order cells of a real file: the mode
// switch and the bar with the painters moved by its height, the cursor handed to the page's
// other windows, the cursor and order keys, the filtered orbit's check boxes, the bar's items
// by view type, the cursors taken from other windows, and what a moved cursor sets off.
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/OrdAPolar.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/GraphWndOrdATestSupport.h"

#include <QTest>

using namespace ordawnd_test;
using namespace painter_test;
using platform::ui::VK_LEFT;
using platform::ui::VK_NUMPAD0;
using platform::ui::VK_RIGHT;

namespace {

QString Colon(const QString& text) {
    return text + QStringLiteral(":");
}

} // namespace

TEST_F(OrdAWndTest, SingleTwiceSwitchesOffAndThePaintersGrowBack) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a});
    const int top = w->amplitudePainter->geometry().top();
    const int height = w->amplitudePainter->height();
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    ASSERT_TRUE(Bar()->Exists());
    EXPECT_EQ(w->xCursor.GetMode(), 1);
    // Placed a tenth into the x scale, on an order point.
    const double tenth = w->xScale.GetFrom() + 0.1 * w->xScale.GetSpan();
    EXPECT_NEAR(w->xCursor.GetPosition(), tenth < 0.75 ? 0.5 : 1.0, 0.51);
    EXPECT_TRUE(w->xCursor.GetPosition() == 0.5 || w->xCursor.GetPosition() == 1.0);
    EXPECT_EQ(w->amplitudePainter->geometry().top(), top + Bar()->GetHeight());
    const QImage image = Grab();
    SaveArtefact(image, QStringLiteral("graphs-order-cursor.png"));
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    EXPECT_EQ(w->xCursor.GetMode(), 0);
    EXPECT_FALSE(Bar()->Exists());
    EXPECT_EQ(w->amplitudePainter->geometry().top(), top);
    EXPECT_EQ(w->amplitudePainter->height(), height);
}

TEST_F(OrdAWndTest, LockCursorHandsTheCursorToTheOtherWindows) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* other = MakeWindow({a}, 1, {}, QRect(10, 470, 600, 200));
    RecordingOrdAWnd* w = MakeWindow({a});
    g_UserGlobalSettings.LockCursor = 1;
    m_Log->Clear();
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Log->Count("SyncCursorToOthers"), 1u);
    Idle(other);
    EXPECT_EQ(other->xCursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(other->xCursor.GetPosition(), w->xCursor.GetPosition());
    // A second move with the same mode only moves it.
    w->xCursor.SetPosition(3.0, false);
    w->AlignCursor();
    Idle(other);
    EXPECT_DOUBLE_EQ(other->xCursor.GetPosition(), 3.0);
}

TEST_F(OrdAWndTest, ArrowKeysWalkTheOrdersAndStopAtTheLast) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a});
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(1.0, false);
    Key(VK_RIGHT, w->amplitudePainter);
    EXPECT_DOUBLE_EQ(w->xCursor.GetPosition(), 2.0);
    Key(VK_RIGHT, w->amplitudePainter);
    Key(VK_RIGHT, w->amplitudePainter);
    EXPECT_DOUBLE_EQ(w->xCursor.GetPosition(), 3.0);
    Key(VK_LEFT, w->amplitudePainter);
    EXPECT_DOUBLE_EQ(w->xCursor.GetPosition(), 2.0);
    EXPECT_TRUE(w->Asked(5));
    EXPECT_EQ(w->activePainter, nullptr);
    // The cursor line in the picture, at the pixel of order 2.
    const QImage image = Grab();
    const QPoint p = w->amplitudePainter->mapTo(w, PixelOf(*w->amplitudePainter, 2.0, 0.0));
    const QRect plot = InWindow(w->amplitudePainter);
    EXPECT_GT(CountInColumn(image, p.x(), plot.top(), plot.bottom(), Qt::black, 60) +
                  CountInColumn(image, p.x(), plot.top(), plot.bottom(), ToQColor(painter_test::kSignal), 60),
              20);
}

TEST_F(OrdAWndTest, NumPadSelectsAnOrderOfThePolarPlot) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 8);
    auto* polar = dynamic_cast<CProviderPolarByOrd*>(w->polarProvider);
    ASSERT_NE(polar, nullptr);
    // The keypad's 0 from the keyboard reaches the window as NumPad 0: order 0.5.
    w->polarPainter->setFocus();
    QTest::keyClick(w->polarPainter, Qt::Key_0, Qt::KeypadModifier);
    Idle();
    EXPECT_DOUBLE_EQ(polar->GetOrder(), 0.5);
    Key(VK_NUMPAD0 + 3, w->polarPainter);
    EXPECT_DOUBLE_EQ(polar->GetOrder(), 3.0);
    w->TakeLevels();
    // The data have no order 7: nothing changes.
    Key(VK_NUMPAD0 + 7, w->polarPainter);
    EXPECT_DOUBLE_EQ(polar->GetOrder(), 3.0);
    EXPECT_TRUE(w->TakeLevels().empty());
}

TEST_F(OrdAWndTest, OrbitCheckBoxesShowTheOrdersOfBothCells) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    // The second cell lacks order 3 and has order 4.
    CDataCellOrderType* bCell = AddOrderCell(QStringLiteral("b"));
    for (int r = 0; r < 2; ++r)
        StoreOrder(bCell, At(60.0 * r), {{0.5f, 1, 5}, {1, 2, 15}, {2, 3, 25}, {4, 4, 45}}, 20.0 + r);
    MakeWindow({a, bCell->GetId()}, 7);
    ASSERT_TRUE(Bar()->Exists());
    const auto items = BarItems();
    std::vector<QString> labels;
    for (const auto& [label, unit] : items) {
        EXPECT_EQ(unit, QStringLiteral("[box]"));
        labels.push_back(label);
    }
    EXPECT_EQ(labels, (std::vector<QString>{FormatValueText(0.5, 10), FormatValueText(1, 10),
                                            FormatValueText(2, 10)}));
    SaveArtefact(Grab(), QStringLiteral("graphs-order-orbit-boxes.png"));
}

TEST_F(OrdAWndTest, BarItemsByViewType) {
    const int32_t plain = AddRunCell(QStringLiteral("plain"), 3);
    CDataCellOrderType* mm = AddOrderCell(QStringLiteral("minmax"), CDataCellMinMax_Order::kDataType);
    for (int r = 0; r < 3; ++r)
        // Flag 2: the point carries its minimum and maximum.
        StoreOrder(mm, At(60.0 * r), {{1, 2, 10, 1, 3, 2}, {2, 4, 20, 3, 5, 2}}, 20.0);
    const auto& s = g_strCommon;
    struct Case {
        int view;
        int32_t cell;
        std::vector<QString> labels;
    } cases[] = {
        {1, plain, {Colon(s.FreqShort), Colon(s.Ampl)}},
        {1, mm->GetId(), {Colon(s.FreqShort), Colon(s.AVG), Colon(s.Min), Colon(s.Max)}},
        {2, plain, {Colon(s.FreqShort), Colon(s.Ampl), QString()}},
        {4, plain, {Colon(s.FreqShort), Colon(s.Ampl)}},
        {6, plain, {Colon(s.FreqShort), Colon(s.Ampl), QString(), QString()}},
        {8, plain, {Colon(s.FreqShort), Colon(s.Ampl), Colon(s.Phase)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view * 1000 + c.cell);
        MakeWindow({c.cell}, c.view);
        Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
        Idle();
        const auto items = BarItems();
        std::vector<QString> labels;
        for (const auto& item : items)
            labels.push_back(item.first);
        EXPECT_EQ(labels, c.labels);
        if (c.view == 6 && items.size() == 4) {
            // Only the last y item carries the unit.
            EXPECT_TRUE(items[1].second.isEmpty());
            EXPECT_FALSE(items[3].second.isEmpty());
        }
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, AdoptingCursorsAndTheirSources) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* source = MakeWindow({a}, 1, {}, QRect(10, 470, 600, 200));
    RecordingOrdAWnd* w = MakeWindow({a});
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(2.0, false);
    cursor.SetSidebandSpacing(0.25, false);
    // Another mode: applied, the bar made.
    EXPECT_EQ(w->AdoptCursor(&cursor, source), 1);
    Idle();
    EXPECT_EQ(w->xCursor.GetMode(), 1);
    EXPECT_TRUE(Bar()->Exists());
    EXPECT_DOUBLE_EQ(w->xCursor.GetSpacing(), 0.25);
    // The same mode: moved, level 5.
    cursor.SetPosition(3.0, false);
    w->TakeLevels();
    EXPECT_EQ(w->AdoptCursor(&cursor, source), 1);
    EXPECT_DOUBLE_EQ(w->xCursor.GetPosition(), 3.0);
    EXPECT_TRUE(w->Asked(5));
    // A mode the window lacks, or a static cursor, is not taken.
    cursor.SetMode(4);
    EXPECT_EQ(w->AdoptCursor(&cursor, source), 0);
    CCursorStatic time;
    time.SetMode(1);
    EXPECT_EQ(w->AdoptCursor(&time, source), 0);
    // A position from a window of another kind is refused.
    graphwnd_test::PageFixture page;
    graphwnd_test::TestGraphWnd* stranger = page.AddWindow(QRect(0, 0, 200, 100));
    EXPECT_EQ(w->SetDynamicCursorPosition(1.0, stranger), 0);
    EXPECT_EQ(w->SetDynamicCursorPosition(1.0, source), 1);
    EXPECT_DOUBLE_EQ(w->xCursor.GetPosition(), 1.0);
}

TEST_F(OrdAWndTest, MovedCursorsByViewType) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 4);
    // The trend: the x cursor's order gives the trend of that order.
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(3.0, false);
    w->TakeLevels();
    w->OnCursorBarEdited(3.0);
    Idle();
    EXPECT_TRUE(w->Asked(4));
    ASSERT_FALSE(w->nTrendProviders.empty());
    std::vector<NTrendPoint> points;
    w->nTrendProviders.front()->GetPolarPoints(points, nullptr);
    ASSERT_EQ(points.size(), 4u);
    for (size_t r = 0; r < points.size(); ++r)
        EXPECT_NEAR(points[r].y, Amplitude(3.0, int(r)), 1e-4) << r;
    // The trend cursor moved to the first record's time selects that record.
    w->nTrendCursor.SetPosition(At(0), false);
    w->OnPainterCursorReleased(&w->nTrendCursor);
    Idle();
    double time = 0;
    ASSERT_TRUE(w->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(0));
    // Another record chosen: the trend cursor follows it, drawn at its time's pixel.
    w->SetCursorValue(At(120));
    Idle();
    EXPECT_EQ(w->nTrendCursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(w->nTrendCursor.GetPosition(), At(120));
    const QImage image = Grab();
    SaveArtefact(image, QStringLiteral("graphs-order-trend-cursor.png"));
    const ITransform* tx = w->nTrendPainter->GetXTransform();
    ASSERT_NE(tx, nullptr);
    const QRect trend = InWindow(w->nTrendPainter);
    const int x = trend.left() + PixelOf(tx, At(120));
    const int dark = CountInColumn(image, x, trend.top() + 10, trend.bottom() - 40, Qt::black, 80);
    const int beside = CountInColumn(image, x + 25, trend.top() + 10, trend.bottom() - 40, Qt::black, 80);
    EXPECT_GT(dark, beside + 20);
    CloseWindows();
    // The polar plot: the x cursor's order becomes the plotted order, level 3.
    w = MakeWindow({a}, 9);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(2.0, false);
    w->TakeLevels();
    w->OnCursorBarEdited(2.0);
    Idle();
    auto* polar = dynamic_cast<CProviderPolarByOrd*>(w->polarProvider);
    ASSERT_NE(polar, nullptr);
    EXPECT_DOUBLE_EQ(polar->GetOrder(), 2.0);
    EXPECT_TRUE(w->Asked(3));
}

TEST_F(OrdAWndTest, PageKeysStepByTheStackedCountAndShiftWalksTheCells) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 12);
    const int32_t b = AddRunCell(QStringLiteral("b"), 12);
    g_UserGlobalSettings.StackedGraphCnt = 4;
    RecordingOrdAWnd* w = MakeWindow({a}, 1);
    Key(platform::ui::VK_NEXT);
    double time = 0;
    ASSERT_TRUE(w->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(4 * 60));
    Key(platform::ui::VK_PRIOR);
    ASSERT_TRUE(w->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(0));
    CloseWindows();
    // With Shift the current cell changes; the record of the other follows by time.
    w = MakeWindow({a, b}, 1);
    ASSERT_EQ(w->GetActiveDataCell()->GetId(), a);
    QTest::keyPress(w->amplitudePainter, Qt::Key_Shift);
    w->OnPainterKeyDown(platform::ui::VK_DOWN, 1, 0, w->amplitudePainter);
    QTest::keyRelease(w->amplitudePainter, Qt::Key_Shift);
    Idle();
    EXPECT_EQ(w->GetActiveDataCell()->GetId(), b);
    EXPECT_TRUE(w->Asked(2));
}

TEST_F(OrdAWndTest, PolarCursorMarksTheCurrentRecordAndSelectsRecords) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 4);
    RecordingOrdAWnd* w = MakeWindow({a}, 8);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    EXPECT_EQ(w->polarCursor.GetMode(), 1);
    double time = 0;
    ASSERT_TRUE(w->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(w->polarCursor.GetPosition(), time);
    // The polar cursor let go at another record's time makes that record current.
    w->polarCursor.SetPosition(At(180), false);
    w->OnPainterCursorReleased(&w->polarCursor);
    Idle();
    ASSERT_TRUE(w->GetCursorValue(&time));
    EXPECT_DOUBLE_EQ(time, At(180));
    EXPECT_DOUBLE_EQ(w->polarCursor.GetPosition(), At(180));
    SaveArtefact(Grab(), QStringLiteral("graphs-order-polar-cursor.png"));
}
