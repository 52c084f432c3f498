// The empty window on a test page: its message in the picture and on the screen, the picture
// stretched into a print rectangle, a data operation that does nothing and an update worker
// that stops at level 2.
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/windows/GraphWnd_Empty.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "tests/graphs/GraphWndTestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

using graphwnd_test::EventLog;
using graphwnd_test::RecordingHost;
using graphwnd_test::TestTabPage;

namespace {

constexpr COLORREF kGraphWndEmptyBackground = MakeColorRef(250, 240, 200);
constexpr COLORREF kGraphWndEmptyAxis = MakeColorRef(200, 0, 0);

// The empty window with its update steps logged; each answers what the empty window answers.
class LoggedEmptyWnd : public GraphWnd_Empty {
public:
    LoggedEmptyWnd(GraphParams* params, std::shared_ptr<EventLog> log)
        : GraphWnd_Empty(params, nullptr), log(std::move(log)) {}
    int LoadGraphData() override {
        log->Add("L2");
        return GraphWnd_Empty::LoadGraphData();
    }
    int AssignPainterData() override {
        log->Add("L3");
        return GraphWnd_Empty::AssignPainterData();
    }
    int DrawPainters() override {
        log->Add("L4");
        return GraphWnd_Empty::DrawPainters();
    }
    std::shared_ptr<EventLog> log;
};

bool GraphWndEmptyIsColor(const QImage& image, int x, int y, COLORREF color) {
    return image.pixelColor(x, y).rgb() == platform::ui::ColorFromRef(color).rgb();
}

// Within the tolerance per channel, for smoothed glyph edges.
bool IsNear(const QImage& image, int x, int y, COLORREF color, int tolerance) {
    const QColor a = image.pixelColor(x, y);
    const QColor b = platform::ui::ColorFromRef(color);
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The box of the pixels that differ from the background.
QRect GraphWndEmptyInkBox(const QImage& image, COLORREF background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!GraphWndEmptyIsColor(image, x, y, background))
                box |= QRect(x, y, 1, 1);
    return box;
}

class GraphWndEmptyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Style = g_GraphStyleSet;
        g_GraphStyleSet.SetBackground(kGraphWndEmptyBackground);
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetAxis(kGraphWndEmptyAxis, font);
        m_Page.show();
    }
    void TearDown() override {
        if (m_Window)
            m_Window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_GraphStyleSet = m_Style;
    }
    // Made as the factory makes it: constructor, Create, the page's list, StartGraph; then the
    // client area sized.
    void MakeWindow(int cx, int cy) {
        auto* params = new GraphParams;
        params->ViewParams->Grid = 2;
        m_Window = new LoggedEmptyWnd(params, m_Log);
        m_Window->Create(&m_Page, platform::ui::RECT{10, 10, 400, 300},
                         platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        m_Page.windows.push_back(m_Window);
        m_Window->StartGraph();
        SetClientSize(cx, cy);
    }
    void SetClientSize(int cx, int cy) {
        const QPoint origin = m_Window->GetClientOrigin();
        const int b = m_Window->GetBorderWidth();
        m_Window->resize(cx + origin.x() + b, cy + origin.y() + b);
        ASSERT_EQ(m_Window->GetClientRect().Width(), cx);
        ASSERT_EQ(m_Window->GetClientRect().Height(), cy);
    }
    // The window's client area as the screen shows it.
    QImage GrabClient() {
        const QImage whole = m_Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const platform::ui::RECT client = m_Window->GetClientRect();
        return whole.copy(QRect(m_Window->GetClientOrigin(), QSize(client.Width(), client.Height())));
    }

    CGraphStyleSet m_Style;
    std::shared_ptr<EventLog> m_Log = std::make_shared<EventLog>();
    RecordingHost m_Host{m_Log};
    TestTabPage m_Page{&m_Host, m_Log};
    LoggedEmptyWnd* m_Window = nullptr;
};

TEST_F(GraphWndEmptyTest, TheMessageStandsOnTheClientCentreInTheAxisFontAndColour) {
    MakeWindow(400, 240);
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return !m_Window->GetPicture().GetBitmap().isNull(); }));
    const QImage picture = m_Window->GetPicture().GetBitmap().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(400, 240));
    // The filled rectangle leaves out the last column and row; its centre is (199, 119).
    const QRect ink = GraphWndEmptyInkBox(picture.copy(0, 0, 399, 239), kGraphWndEmptyBackground);
    ASSERT_FALSE(ink.isEmpty());
    const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
    const int textWidth = metrics.horizontalAdvance(g_strCommon.NoCompatibleCellsFound);
    // Bottom-aligned: every stroke above the centre row, within the font's height of it.
    EXPECT_LE(ink.bottom(), 119);
    EXPECT_GE(ink.top(), 119 - metrics.height());
    // Centred: the strokes lie within the text's advance about the centre column.
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 199, 3);
    EXPECT_GE(ink.left(), 199 - textWidth / 2 - 1);
    EXPECT_LE(ink.right(), 199 + textWidth / 2 + 1);
    EXPECT_GT(ink.width(), textWidth / 2);
    // The text is in the axis colour on the graph background.
    int axisPixels = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            axisPixels += IsNear(picture, x, y, kGraphWndEmptyAxis, 60);
    EXPECT_GT(axisPixels, 20);
    EXPECT_TRUE(GraphWndEmptyIsColor(picture, 5, 5, kGraphWndEmptyBackground));
    EXPECT_TRUE(GraphWndEmptyIsColor(picture, 398, 238, kGraphWndEmptyBackground));

    // The screen shows the picture unchanged.
    const QImage screen = GrabClient();
    ASSERT_EQ(screen.size(), picture.size());
    for (const QPoint p : {QPoint(5, 5), ink.center(), QPoint(ink.left(), ink.bottom()), QPoint(398, 238)})
        EXPECT_EQ(screen.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
    int same = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            same += screen.pixel(x, y) == picture.pixel(x, y);
    EXPECT_EQ(same, ink.width() * ink.height());
    graphwnd_test::SaveArtefact(m_Window->grab().toImage(), QStringLiteral("graphs-empty.png"));
}

TEST_F(GraphWndEmptyTest, AOnePixelClientPaintsAndPrintsWithoutError) {
    MakeWindow(200, 120);
    // The window keeps a least tracking size; the size handler takes what a resize would give.
    m_Window->OnResize(0, 1, 1);
    EXPECT_EQ(m_Window->GetPicture().GetWidth(), 1);
    EXPECT_EQ(m_Window->GetPicture().GetHeight(), 1);
    const QImage screen = GrabClient();
    EXPECT_EQ(screen.pixel(0, 0), m_Window->GetPicture().GetBitmap().pixel(0, 0));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        platform::ui::Dc dc(painter);
        QString caption = QStringLiteral("unchanged");
        EXPECT_FALSE(m_Window->PaintTo(&dc, {0, 0, 10, 10}, {0, 0, 10, 10}, caption, 0));
        EXPECT_EQ(caption, QStringLiteral("unchanged"));
    }
    // The single pixel (the unfilled last column and row) covers the whole target.
    const QRgb pixel = m_Window->GetPicture().GetBitmap().pixel(0, 0);
    EXPECT_EQ(target.pixel(0, 0), pixel);
    EXPECT_EQ(target.pixel(9, 9), pixel);
}

TEST_F(GraphWndEmptyTest, PaintToStretchesThePictureIntoATwiceAsLargeRectangle) {
    MakeWindow(300, 160);
    const QImage picture = m_Window->GetPicture().GetBitmap().convertToFormat(QImage::Format_RGB32);
    QImage target(700, 400, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        platform::ui::Dc dc(painter);
        QString caption;
        EXPECT_FALSE(m_Window->PaintTo(&dc, {50, 40, 650, 360}, {0, 0, 0, 0}, caption, 0));
        EXPECT_TRUE(caption.isEmpty());
    }
    // Each picture pixel becomes a 2 x 2 block, unsmoothed; nothing outside the rectangle.
    int mismatches = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 300; ++x)
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 1)})
                mismatches += target.pixel(50 + 2 * x + d.x(), 40 + 2 * y + d.y()) != picture.pixel(x, y);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(target.pixel(49, 39), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(650, 360), qRgb(0, 0, 0));
    const QRect ink = GraphWndEmptyInkBox(target.copy(50, 40, 600, 320), kGraphWndEmptyBackground);
    EXPECT_NEAR(ink.bottom(), 2 * 79 + 1, 2);
}

TEST_F(GraphWndEmptyTest, EveryDataOperationDoesNothing) {
    MakeWindow(200, 120);
    GraphParams* params = m_Window->params;
    const QImage before = m_Window->GetPicture().GetBitmap().copy();
    EXPECT_FALSE(m_Window->UsesDataCell(nullptr));
    int severity = 7;
    EXPECT_FALSE(m_Window->GetWorstSeverity(&severity));
    EXPECT_EQ(severity, 7);
    EXPECT_EQ(m_Window->RebuildPainters(1, 1), 0);
    EXPECT_EQ(m_Window->OnCursorEdited(3.0), 0);
    EXPECT_EQ(m_Window->OnCursorPositionChanged(), 0);
    EXPECT_EQ(m_Window->OnCursorMoved(), 0);
    QString title = QStringLiteral("a"), subtitle = QStringLiteral("b");
    m_Window->GetTitleTexts(&title, &subtitle);
    EXPECT_EQ(title, QStringLiteral("a"));
    EXPECT_EQ(subtitle, QStringLiteral("b"));
    std::vector<GraphViewTypeItem> types;
    m_Window->GetGraphTypes(types);
    EXPECT_TRUE(types.empty());
    m_Window->SetGraphType(2);
    m_Window->SetCursorMode(1);
    m_Window->ShowUserLabels(true);
    m_Window->ChangeYUnit();
    m_Window->AddLabelsAtCursor();
    m_Window->AutoScale();
    m_Window->ShowZoomDialog();
    m_Window->OnContextMenu(0, {5, 5}, nullptr, nullptr);
    m_Window->OnKeyDown(0x26, 1, 0, nullptr);
    // The grid command reaches SetGridType, which stores nothing.
    m_Window->SendMessage(platform::ui::WM_COMMAND, IGraphWnd::ID_GRID_NONE, 0);
    EXPECT_EQ(params->ViewParams->Grid, 2);
    EXPECT_EQ(params->ViewParams->ViewType, GraphParams().ViewParams->ViewType);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_EQ(m_Window->GetPicture().GetBitmap(), before);
    EXPECT_EQ(m_Window->GetGraphWndKind(), IGraphWnd::kGraphWndOther);
}

TEST_F(GraphWndEmptyTest, TheUpdateWorkerStopsAtLevelTwoAndNeverDraws) {
    MakeWindow(200, 120);
    // A subclass's own drawing in the picture stays as it is.
    m_Window->GetPicture().GetBitmap().setPixel(3, 3, qRgb(1, 2, 3));
    m_Window->WaitUntilIdle();
    m_Log->Clear();
    for (int level : {2, 4, 2}) {
        m_Window->RequestUpdate(level);
        m_Window->WaitUntilIdle();
    }
    const std::vector<std::string> events = m_Log->Events();
    // Every run, whatever level was asked for, starts over at level 2 and ends there.
    EXPECT_EQ(std::count(events.begin(), events.end(), "L2"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "L3"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "L4"), 0);
    EXPECT_EQ(m_Window->GetPicture().GetBitmap().pixel(3, 3), qRgb(1, 2, 3));
}

} // namespace
