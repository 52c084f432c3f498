// The centre-line window's views, painters, scales, cursor, cursor bar, copy and print, on a test
// page over centre-line cells of a real file.
#include "tests/graphs/AxisCaptionInk.h"
#include "tests/graphs/NTrendWindowTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "platform/ui/Dc.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

using namespace ntrendwnd_test;

namespace {

// Two paths of four points each, the second through other values.
const std::vector<std::pair<double, double>> kGraphWndCenterLinePath = {{0.10, 0.20}, {0.15, 0.30}, {0.25, 0.35}, {0.30, 0.50}};
const std::vector<std::pair<double, double>> kOther = {
    {0.40, 0.10}, {0.45, 0.15}, {0.50, 0.20}, {0.55, 0.30}};

} // namespace

TEST_F(CentreLineWndTest, StoredViewTypesGiveTheirPainters) {
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    struct Case {
        int stored;
        int program;
        int shown;
    };
    // 1 and 2 as stored; anything else the program's default view.
    for (const Case c : {Case{1, 2, 1}, Case{2, 1, 2}, Case{0, 2, 2}, Case{3, 1, 1}, Case{-1, 2, 2}}) {
        SCOPED_TRACE(c.stored);
        g_UserGlobalSettings.CentlnViewType = c.program;
        MakeViewWindow({a}, c.stored);
        EXPECT_EQ(m_Window->GetViewType(), c.shown);
        EXPECT_EQ(m_Window->polarPainter != nullptr, c.shown == 1);
        EXPECT_EQ(m_Window->painterA != nullptr, c.shown == 2);
        EXPECT_EQ(m_Window->painterB != nullptr, c.shown == 2);
        if (c.shown == 2) {
            // A above B, each half the area.
            EXPECT_LT(m_Window->painterA->geometry().bottom(), m_Window->painterB->geometry().top());
            EXPECT_NEAR(m_Window->painterA->height(), m_Window->painterB->height(), 2);
        }
        CloseWindow();
    }
    // A view change to 3 stores the default view instead.
    g_UserGlobalSettings.CentlnViewType = 1;
    MakeViewWindow({a}, 2);
    m_Window->SetGraphType(3);
    Idle();
    EXPECT_EQ(View()->ViewType, 1);
    EXPECT_NE(m_Window->polarPainter, nullptr);
    EXPECT_EQ(m_Window->painterA, nullptr);
    // The view list, in menu order.
    std::vector<GraphViewTypeItem> items;
    m_Window->GetGraphTypes(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text,
              g_strChannelSensors.Channel_2D_A + QStringLiteral(" ") + g_strChannelSensors.Channel_2D_B);
    EXPECT_EQ(items[0].view, 2);
    EXPECT_EQ(items[0].command, GraphWnd_CenterLine::ID_VIEW_AB);
    EXPECT_EQ(items[1].view, 1);
    EXPECT_EQ(items[1].command, GraphWnd_CenterLine::ID_VIEW_CENTER_LINE);
    EXPECT_EQ(items[1].image, 29);
}

TEST_F(CentreLineWndTest, BothTrendsShareTheRangeOfTheirUnit) {
    // Channel A over 0..5, channel B over 2..9, one unit.
    const int32_t a = Path(QStringLiteral("Shaft"), {{0, 2}, {5, 9}, {3, 4}});
    MakeViewWindow({a}, 2);
    ASSERT_TRUE(m_Window->providerA && m_Window->providerB);
    k220::PhysicalUnit unit{};
    m_Window->providerA->GetUnit(unit);
    CScale range;
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(unit, range));
    EXPECT_DOUBLE_EQ(range.from, 0);
    EXPECT_DOUBLE_EQ(range.to, 9);
    EXPECT_FALSE(range.IsAutoFit());
    for (CGraphNStatic* painter : {m_Window->painterA, m_Window->painterB}) {
        CScale y;
        painter->GetYScale(&y);
        EXPECT_DOUBLE_EQ(y.from, 0);
        EXPECT_DOUBLE_EQ(y.to, 9);
    }
    // The time axis runs over both channels' measurements.
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, At(0));
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, At(120));

    // With the cursor on the middle measurement: the picture shows A's point at 5 in the upper
    // and B's at 9 in the lower painter, and the cursor line in both.
    m_Window->SetCursorMode(1);
    m_Window->SetCursorValue(At(60));
    Idle();
    const QImage picture = Picture(QStringLiteral("graphs-centre-line-view2.png"));
    const QColor signal = platform::ui::ColorFromRef(painter_test::kSignal);
    const QColor line = platform::ui::ColorFromRef(kCursorColour);
    for (auto [painter, value] : {std::pair{m_Window->painterA, 5.0}, std::pair{m_Window->painterB, 9.0}}) {
        const QPoint at = WindowPixel(painter, At(60), value);
        EXPECT_TRUE(ColourNear(picture, at, signal, 4) || ColourNear(picture, at, line, 4)) << value;
        // The cursor line at that time, a quarter down the painter.
        const QPoint quarter(at.x(), painter->geometry().top() + painter->height() / 4);
        EXPECT_TRUE(ColourNear(picture, quarter, line, 1, 60)) << value;
    }
}

TEST_F(CentreLineWndTest, PolarScalesAreWidenedByTheirSpanOrTheDecade) {
    struct Case {
        double from, to, widenedFrom, widenedTo;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{3, 3, 2, 4}, Case{1, 3, 0.9, 3.1},
                         Case{-0.05, -0.05, -0.06, -0.04}, Case{250, 250, 150, 350}}) {
        CScale scale(c.from, c.to);
        GraphWnd_CenterLine::WidenPolarScale(scale);
        EXPECT_NEAR(scale.from, c.widenedFrom, 1e-12) << c.from;
        EXPECT_NEAR(scale.to, c.widenedTo, 1e-12) << c.to;
    }
    // The window's axes: the path's ranges widened, fitted once; Auto Scale fits them again.
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    MakeViewWindow({a}, 1);
    ASSERT_NE(m_Window->polarProvider, nullptr);
    CScale x, y;
    ASSERT_TRUE(m_Window->polarProvider->GetXRange(x));
    ASSERT_TRUE(m_Window->polarProvider->GetYRange(y));
    GraphWnd_CenterLine::WidenPolarScale(x);
    GraphWnd_CenterLine::WidenPolarScale(y);
    // The painter widens one axis to keep the aspect; the other keeps the fitted bounds.
    const bool xKept =
        std::abs(m_Window->xScale.from - x.from) < 1e-9 && std::abs(m_Window->xScale.to - x.to) < 1e-9;
    const bool yKept =
        std::abs(m_Window->yScale.from - y.from) < 1e-9 && std::abs(m_Window->yScale.to - y.to) < 1e-9;
    EXPECT_TRUE(xKept || yKept);
    EXPECT_LE(m_Window->xScale.from, x.from + 1e-9);
    EXPECT_GE(m_Window->xScale.to, x.to - 1e-9);
    EXPECT_FALSE(m_Window->xScale.IsAutoFit());
    EXPECT_FALSE(m_Window->yScale.IsAutoFit());
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, At(0));
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, At(180));
    m_Window->xScale.SetRange(-100, 100);
    m_Window->TakeLevels();
    m_Window->AutoScale();
    EXPECT_EQ(m_Window->TakeLevels(), std::vector<int>{3});
    Idle();
    EXPECT_LT(m_Window->xScale.GetSpan(), 100);
}

TEST_F(CentreLineWndTest, TheCentrePathAndItsCursorAreDrawnAtTheirPoints) {
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    MakeViewWindow({a}, 1);
    m_Window->SetCursorMode(1);
    m_Window->SetCursorValue(At(120));
    Idle();
    const std::vector<NTrendPoint> points = PathPoints();
    ASSERT_EQ(points.size(), 4u);
    const QImage picture = Picture(QStringLiteral("graphs-centre-line-view1.png"));
    const QColor signal = platform::ui::ColorFromRef(painter_test::kSignal);
    const QColor line = platform::ui::ColorFromRef(kCursorColour);
    // The path's line between its first two points, half way.
    const QPoint first = WindowPixel(m_Window->polarPainter, points[0].z, points[0].y);
    const QPoint second = WindowPixel(m_Window->polarPainter, points[1].z, points[1].y);
    EXPECT_TRUE(ColourNear(picture, (first + second) / 2, signal, 2));
    // The cursor marks the third point.
    EXPECT_TRUE(
        ColourNear(picture, WindowPixel(m_Window->polarPainter, points[2].z, points[2].y), line, 4, 60));
    EXPECT_FALSE(
        ColourNear(picture, WindowPixel(m_Window->polarPainter, points[0].z, points[0].y), line, 2, 60));

    // The bar: the date and time, then X and Y of the point at the cursor, without colour.
    CCursorbar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetItems().size(), 3u);
    EXPECT_EQ(Item(bar, 0)->label, g_strCommon.DateTime);
    EXPECT_EQ(Item(bar, 1)->label, g_strCommon.XShort + QStringLiteral(":"));
    EXPECT_EQ(Item(bar, 1)->valueText, FormatValueText(points[2].z, g_UserGlobalSettings.ValPrec));
    EXPECT_EQ(Item(bar, 2)->label, g_strCommon.YShort + QStringLiteral(":"));
    EXPECT_EQ(Item(bar, 2)->valueText, FormatValueText(points[2].y, g_UserGlobalSettings.ValPrec));
    EXPECT_EQ(Item(bar, 2)->hasMark, 0);
}

// Both axes of the centre path carry the gaps' unit: it is named at the top of the y axis.
TEST_F(CentreLineWndTest, TheCentrePathNamesItsUnitAtTheAxis) {
    MakeViewWindow({Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath)}, 1);
    ASSERT_TRUE(m_Window->polarPainter && m_Window->polarProvider);
    const QString unit = m_Window->polarProvider->GetUnitText();
    ASSERT_FALSE(unit.isEmpty());
    const QImage picture = Picture(QStringLiteral("graphs-centre-line-axis-unit.png"));
    const QRect plot = m_Window->polarPainter->GetArea().GetGraphRect().translated(
        m_Window->polarPainter->geometry().topLeft());
    const QRect ink = painter_test::YCaptionInk(picture, plot);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.width(), painter_test::AxisTextWidth(unit), 4);
}

TEST_F(CentreLineWndTest, CursorModeTogglesTheBarAndMovesThePainters) {
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    const int32_t b = Path(QStringLiteral("CL2"), kOther);
    MakeViewWindow({a, b}, 2);
    const int top = m_Window->GetClientOrigin().y();
    EXPECT_EQ(m_Window->painterA->geometry().top(), top);
    // Off, the cursor value is the time scale's upper bound.
    double value = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, m_Window->timeScale.to);

    // Outside the time scale the cursor starts at its upper end.
    m_Window->cursor.SetPosition(At(-1000), false);
    Command(GraphWnd_CenterLine::ID_CURSOR_SINGLE);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    const int height = Bar()->GetHeight();
    EXPECT_EQ(m_Window->painterA->geometry().top(), top + height);
    // Date/Time, A and B, coloured with two cells.
    ASSERT_EQ(Bar()->GetItems().size(), 3u);
    EXPECT_EQ(Item(Bar(), 1)->label, g_strChannelSensors.Channel_2D_A + QStringLiteral(":"));
    EXPECT_EQ(Item(Bar(), 2)->label, g_strChannelSensors.Channel_2D_B + QStringLiteral(":"));
    EXPECT_EQ(Item(Bar(), 1)->valueText, FormatValueText(kGraphWndCenterLinePath[3].first, g_UserGlobalSettings.ValPrec));
    EXPECT_NE(Item(Bar(), 1)->hasMark, 0);

    // After the data's end the cursor stops at the end of the first generator's range.
    m_Window->SetCursorValue(At(100000));
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, At(180));

    // The mode that is on again: off, the bar gone, the painters up by its height.
    Command(GraphWnd_CenterLine::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(m_Window->painterA->geometry().top(), top);

    // Off, a time from another window switches it on there.
    m_Window->SetCursorValue(At(60));
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(60));
}

TEST_F(CentreLineWndTest, OneCellCopiesWithLegendLinesTwoCellsPlain) {
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    const int32_t b = Path(QStringLiteral("CL2"), kOther);
    for (const int view : {1, 2}) {
        for (const bool two : {false, true}) {
            SCOPED_TRACE(view * 10 + int(two));
            MakeViewWindow(two ? std::vector<int32_t>{a, b} : std::vector<int32_t>{a}, view);
            QApplication::clipboard()->clear();
            EXPECT_EQ(m_Window->CopyImageToClipboard(), 1);
            const QImage copied = QApplication::clipboard()->image();
            ASSERT_FALSE(copied.isNull());
            if (two)
                EXPECT_EQ(copied.height(), m_Window->GetClientRect().Height());
            else
                EXPECT_GT(copied.height(), m_Window->GetClientRect().Height());
            CloseWindow();
        }
    }
}

TEST_F(CentreLineWndTest, PrintDrawsTheBarStripAboveThePainters) {
    const int32_t a = Path(QStringLiteral("Shaft"), kGraphWndCenterLinePath);
    MakeViewWindow({a}, 2);
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_NE(Bar(), nullptr);
    const int width = m_Window->width();
    const int height = m_Window->height();
    // Printed as the screen shows the bar (flag 0) and for an export (1, with its items).
    QImage printed[2];
    QString caption;
    for (int flag : {0, 1}) {
        printed[flag] = QImage(width, height, QImage::Format_RGB32);
        printed[flag].fill(Qt::magenta);
        QPainter p(&printed[flag]);
        platform::ui::Dc dc(p);
        EXPECT_TRUE(m_Window->PaintTo(&dc, platform::ui::RECT{0, 0, width, height}, platform::ui::RECT{},
                                      caption, flag));
    }
    SavePicture(printed[1], QStringLiteral("graphs-centre-line-print.png"));
    QString title, subtitle;
    m_Window->GetTitleTexts(&title, &subtitle);
    EXPECT_EQ(caption, subtitle.isEmpty() ? title : title + QStringLiteral(" ") + subtitle);
    // The strip is the bar's height scaled by window over client height, framed at its bottom on
    // screen; the items differ only there, the painters below are the same in both.
    const int strip = int(double(Bar()->GetHeight()) * height / m_Window->GetClientRect().Height());
    EXPECT_EQ(printed[0].pixel(width / 2, strip - 1), g_FixedGdiSet.clrGray160.rgb());
    EXPECT_NE(printed[0].pixel(width / 2, strip), g_FixedGdiSet.clrGray160.rgb());
    int stripDiffers = 0, restDiffers = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (printed[0].pixel(x, y) != printed[1].pixel(x, y))
                ++(y < strip ? stripDiffers : restDiffers);
    EXPECT_GT(stripDiffers, 0);
    EXPECT_EQ(restDiffers, 0);
    // Both painters were rendered: no magenta left below the strip.
    EXPECT_NE(printed[1].pixel(width / 2, strip + 2), QColor(Qt::magenta).rgb());
    EXPECT_NE(printed[1].pixel(width / 2, height - 3), QColor(Qt::magenta).rgb());
}

TEST_F(CentreLineWndTest, FactoryMakesTheWindowForCentreLineAndEccentricityCells) {
    RegisterGraphWindowClasses();
    for (const int type : {CDataCellCL::kDataType, CDataCellEccentricity_DA::kDataType}) {
        auto params = std::make_unique<GraphParams>();
        IGraphWnd* window = MakeGraphWindow(GraphWndClassOfType(type), params, m_Db.get());
        EXPECT_NE(dynamic_cast<GraphWnd_CenterLine*>(window), nullptr) << type;
        EXPECT_EQ(window ? window->GetGraphWndKind() : 0, IGraphWnd::kGraphWndCenterLine);
        delete window;
    }
    // An eccentricity cell shows its path too.
    const int32_t e = AddEccentricity(QStringLiteral("Eccentricity"), Minutes(kGraphWndCenterLinePath));
    MakeViewWindow({e}, 1);
    EXPECT_TRUE(m_Window->HasData());
    ASSERT_NE(m_Window->polarProvider, nullptr);
    EXPECT_EQ(PathPoints().size(), kGraphWndCenterLinePath.size());
}

namespace {

// The reload on the worker sets the window's series anew while the GUI thread reads them and
// fills the cursor bar: under the window's lock both channels are those of one cell.
TEST_F(CentreLineWndTest, ReloadsOnTheWorkerLeaveTheSeriesTheGuiReadsWhole) {
    const int32_t a = Path(QStringLiteral("Shaft"), {{0, 2}, {5, 9}, {3, 4}});
    const int32_t b = Path(QStringLiteral("Other"), {{1, 3}, {4, 8}, {2, 5}});
    for (const int view : {1, 2}) {
        SCOPED_TRACE(view);
        MakeViewWindow({a, b}, view);
        Command(GraphWnd_CenterLine::ID_CURSOR_SINGLE);
        Idle();
        reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
            if (view == 1) {
                ASSERT_NE(m_Window->polarProvider, nullptr);
                ASSERT_NE(m_Window->GetPolarLine(), nullptr);
            } else {
                ASSERT_TRUE(m_Window->providerA && m_Window->providerB);
                EXPECT_EQ(m_Window->providerA->GetGenerator(), m_Window->providerB->GetGenerator());
            }
            m_Window->GetActivePainter();
        });
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
        CloseWindow();
    }
}

} // namespace
