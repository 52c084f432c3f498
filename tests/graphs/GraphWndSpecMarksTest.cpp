// What the spectrum window's marks say about its state: the zoomed total only while the zoom
// leaves lines out, the spectrograph's depth caption clear of its colours, and the trend of the
// Amplitude + Trend view titled with the unit and detection of the lines it trends.
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWheelEvent>

using namespace specwnd_test;

namespace {

class SpecMarksTest : public SpecWndTest {
protected:
    // One wheel notch (out for a negative count) over the frequency axis band of the painter,
    // run until the window has drawn the new range.
    void WheelOverXAxis(CGraphSpec* painter, int notches) {
        const QRect band = painter->GetArea().GetAxisXRect();
        ASSERT_FALSE(band.isEmpty());
        const CScale before = m_Window->xScale;
        const QPointF at = band.center();
        QWheelEvent wheel(at, painter->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(painter, &wheel);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                m_Window->WaitUntilIdle();
                QCoreApplication::processEvents();
                return m_Window->xScale.GetMax() != before.GetMax() && m_Window->pendingLevel.load() <= 1;
            },
            10000));
        Idle();
    }
    static bool IsInk(QRgb pixel) {
        const QColor c = QColor::fromRgb(pixel);
        return c.red() < 110 && c.green() < 110 && c.blue() < 110;
    }
    static int InkIn(const QImage& picture, const QRect& rect) {
        int ink = 0;
        const QRect r = rect.intersected(picture.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += IsInk(picture.pixel(x, y)) ? 1 : 0;
        return ink;
    }
};

// Zoomed in with the wheel the header gives the zoomed total before the whole one; zoomed out
// again past the full range, every line is shown and only the whole total is left.
TEST_F(SpecMarksTest, TheZoomedTotalGoesWhenTheZoomCoversEveryLineAgain) {
    const int32_t id = AddSpecCell(QStringLiteral("Zoom"), 0, 1, 64);
    MakeWindow({id});
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_NE(amplitude, nullptr);
    CScale full;
    ASSERT_TRUE(amplitude->GetXRange(full));
    const auto header = [&] { return amplitude->GetInfoText(&m_Window->xScale); };
    ASSERT_FALSE(header().startsWith(g_strCommon.ZOOMTOT)) << header().toStdString();

    WheelOverXAxis(painter, 1);
    ASSERT_LT(m_Window->xScale.GetMax(), full.GetMax());
    EXPECT_TRUE(header().startsWith(g_strCommon.ZOOMTOT + QLatin1Char(' '))) << header().toStdString();
    Save(Picture(), QStringLiteral("graphs-spec-zoom-in-header.png"));

    for (int i = 0; i < 3; ++i)
        WheelOverXAxis(painter, -1);
    ASSERT_LE(m_Window->xScale.GetFrom(), full.GetFrom());
    ASSERT_GT(m_Window->xScale.GetMax(), full.GetMax());
    const QString whole = header();
    EXPECT_FALSE(whole.contains(g_strCommon.ZOOMTOT)) << whole.toStdString();
    EXPECT_TRUE(whole.startsWith(g_strCommon.TOT + QLatin1Char(' '))) << whole.toStdString();
    Save(Picture(), QStringLiteral("graphs-spec-zoom-out-header.png"));

    // Within a twentieth of a line of the ends is still every line; a line short is a zoom.
    double step = 0;
    ASSERT_TRUE(amplitude->GetXSpacing(step));
    const CScale nearly(full.GetFrom() + 0.01 * step, full.GetMax() - 0.01 * step);
    EXPECT_FALSE(amplitude->GetInfoText(&nearly).contains(g_strCommon.ZOOMTOT));
    const CScale lineShort(full.GetFrom(), full.GetMax() - step);
    EXPECT_TRUE(amplitude->GetInfoText(&lineShort).startsWith(g_strCommon.ZOOMTOT));
}

// The spectrograph's "[Date/Time]" caption stands on the row above the plot: none of its ink
// lies in the plot's top rows, where the records' colours are.
TEST_F(SpecMarksTest, TheSpectrographsDepthCaptionStandsClearOfThePlot) {
    const int32_t id = AddSpecCell(QStringLiteral("Depth"), 0, 12, 64);
    MakeWindow({id}, [](GraphView* v) {
        v->ViewType = GraphWnd_Spec::kViewSpectrograph;
        v->WaterfallAxeZ = 1;
    });
    CGraphSpectrgrph* painter = m_Window->spectrogramPainter;
    ASSERT_NE(painter, nullptr);
    Idle();
    const QString caption = QLatin1Char('[') + g_strCommon.DateTime + QLatin1Char(']');
    ASSERT_EQ(m_Window->ampProvider ? m_Window->ampProvider->GetYAxisText() : caption, caption);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
    const int width = font.horizontalAdvance(caption);
    const int height = font.height();
    ASSERT_GT(plot.top() - painter->GetArea().GetRect().top(), height) << "no room above the plot";
    const QImage picture = PainterPicture(painter);
    Save(picture, QStringLiteral("graphs-spec-spectrograph-caption.png"));
    // Where the caption starts: 4 pixels right of the plot's left edge.
    const QRect inside(plot.left() + 4, plot.top(), width, height + 2);
    const QRect above(plot.left() + 4, plot.top() - height - 1, width, height);
    EXPECT_EQ(InkIn(picture, inside), 0);
    EXPECT_GT(InkIn(picture, above), 3 * caption.size());
    // The plot's top rows beside the caption are the spectrogram's, not the background.
    const QColor background = QColor::fromRgb(
        QRgb(0xff000000u | ((g_GraphStyleSet.clrBackground & 0xff) << 16) |
             (g_GraphStyleSet.clrBackground & 0xff00) | ((g_GraphStyleSet.clrBackground >> 16) & 0xff)));
    int painted = 0;
    for (int x = inside.left(); x <= inside.right(); ++x)
        painted += picture.pixelColor(x, plot.top() + height / 2) != background ? 1 : 0;
    EXPECT_GT(painted, width / 2);
}

// In Amplitude + Trend the trend trends the lines as the spectrum shows them: its title carries
// the spectrum axis's unit and detection, drawn whole on the row above its plot.
TEST_F(SpecMarksTest, TheTrendIsTitledWithTheUnitAndDetectionOfTheSpectrum) {
    const int32_t id = AddSpecCell(QStringLiteral("Trend"), 0, 4, 64);
    MakeWindow({id}, [](GraphView* v) { v->ViewType = GraphWnd_Spec::kViewAmplitudeTrend; });
    ASSERT_EQ(m_Window->GetViewMode(), GraphWnd_Spec::kViewAmplitudeTrend);
    m_Window->cursor.SetMode(1);
    m_Window->cursor.SetPosition(20.0, false);
    m_Window->RequestUpdate(2);
    Idle();
    ASSERT_NE(m_Window->ampProvider, nullptr);
    const QString spectrum = m_Window->ampProvider->GetYAxisText();
    ASSERT_TRUE(spectrum.endsWith(QStringLiteral(" (") + g_strCommon.RMS + QLatin1Char(')')))
        << spectrum.toStdString();
    CGraphNStatic* painter = m_Window->trendPainter;
    ASSERT_NE(painter, nullptr);
    INTrendProvider* series = painter->GetActiveProvider();
    ASSERT_NE(series, nullptr);
    QString unit;
    series->GetUnitText(unit);
    EXPECT_EQ(unit, spectrum);

    // The title's ink runs from 4 pixels right of the plot's left edge for the text's width.
    const QImage picture = PainterPicture(painter);
    Save(picture, QStringLiteral("graphs-spec-amplitude-trend-title.png"));
    const QRect plot = painter->GetArea().GetGraphRect();
    const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
    const int height = font.height();
    const int top = std::max(painter->GetArea().GetRect().top(), plot.top() - height - 1);
    const int left = plot.left() + 4;
    const int width = font.horizontalAdvance(spectrum);
    int last = -1;
    for (int x = left; x < left + width + 8 && x < picture.width(); ++x)
        if (InkIn(picture, QRect(x, top, 1, height)) > 0)
            last = x;
    EXPECT_GE(last, left + width - 6) << "title ends at " << last << ", its text at " << left + width;
    EXPECT_LE(last, left + width + 2);
}

} // namespace
