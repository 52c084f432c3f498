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

} // namespace
