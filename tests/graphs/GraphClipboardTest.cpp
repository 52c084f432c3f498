// Graph pictures to the clipboard: the window's client area or the whole framed window, and the
// client picture under a title band cut to what its parent shows; every picture read back from
// the clipboard and probed.
#include "GraphTestPainter.h"
#include "GraphWndTestSupport.h"

#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphClipboard.h"
#include "platform/LogFont.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using platform::ui::RECT;

namespace {

constexpr COLORREF kBand = MakeColorRef(255, 255, 200);
constexpr COLORREF kTitleText = MakeColorRef(0, 0, 0);

// QImage equality also depends on the pixel format, so every picture compared in these tests is
// brought to RGB32 first, which also takes alpha out of the comparison.
QImage ClipboardImage() {
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

// Compares each channel on its own, with the tolerance itself still counting as near; a tolerance
// of 0 asks for the exact colour.
bool Near(QColor a, QColor b, int tol = 30) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// Whether any pixel of the rectangle is far from the colour.
bool AnyInkOn(const QImage& image, const QRect& area, QColor background) {
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    // An empty rectangle has no pixels to visit and gives false. The tolerance of 60 keeps faint
    // antialiasing from counting as ink.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Near(image.pixelColor(x, y), background, 60))
                return true;
    return false;
}

// A shown page with one framed window whose painter draws the test pattern.
class GraphClipboardTest : public ::testing::Test {
protected:
    // The axis style is global and shared with other tests, so it is saved before SetAxis replaces
    // it and put back in TearDown. A fixed font keeps the text measurements of the helpers and of
    // the copied picture on the same basis.
    void SetUp() override {
        LOGFONTW font{};
        // A negative height asks for the character height instead of the cell height.
        font.lfHeight = -12;
        font.lfWeight = 400;
        platform::SetLogFontFaceName(font, QStringLiteral("Liberation Sans"));
        m_savedFont = g_GraphStyleSet.fntAxis;
        m_savedPen = g_GraphStyleSet.penAxis;
        m_savedColour = g_GraphStyleSet.clrAxis;
        g_GraphStyleSet.SetAxis(0, font);
        fixture.page->show();
        fixture.page->activateWindow();
        (void)QTest::qWaitForWindowActive(fixture.page.get());
        window = fixture.AddWindow(QRect(60, 50, 320, 220), nullptr, nullptr, false, [](auto* w) {
            // The factory has to be in place before StartGraph, since the painter fetched below is
            // cast to the test painter without a check.
            w->painterFactory = [](graphwnd_test::TestGraphWnd* owner, int i) {
                return new graph_test::CGraphTestPainter(owner, i);
            };
        });
        window->captionTitle = QStringLiteral("Pump 4");
        window->captionSubtitle = QStringLiteral("Motor drive end");
        window->StartGraph();
        window->WaitUntilIdle();
        auto* painter = static_cast<graph_test::CGraphTestPainter*>(window->painters.at(0));
        // The tests compare pixels, so they must not begin before the painter has painted at least
        // once. A failure here is fatal and keeps the test body from running.
        ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return painter->paints > 0; }));
        // Emptied last, so that a picture found later can only come from the copy under test.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        g_GraphStyleSet.fntAxis = m_savedFont;
        g_GraphStyleSet.penAxis = m_savedPen;
        g_GraphStyleSet.clrAxis = m_savedColour;
    }
    // The client area as the window shows it.
    QImage ClientGrab() const {
        // The grab takes widget coordinates, so the client rectangle is moved past the frame and
        // caption first.
        return window->grab(window->ClientToWidget(window->GetClientRect().ToQRect()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Gives the expected band height: one and a half times the measured text height, cut to whole
    // pixels. A text 15 high gives 22, not 22.5.
    int TitleBand(const QString& title) const {
        RECT r{0, 0, 0, 0};
        MeasureTextRect(nullptr, &g_GraphStyleSet.fntAxis, title, &r);
        return int(1.5 * (r.bottom - r.top));
    }
    bool CopyWithLegend() {
        return CopyGraphWithLegendToClipboard(window, &g_GraphStyleSet.fntAxis, kTitleText, kBand);
    }

    // The fixture holds the page; the window pointer below is the one handed out by AddWindow and
    // is not deleted here.
    graphwnd_test::PageFixture fixture;
    graphwnd_test::TestGraphWnd* window = nullptr;
    CFont m_savedFont;
    CPen m_savedPen;
    COLORREF m_savedColour = 0;
};

TEST_F(GraphClipboardTest, TheWindowCopiesItsClientAreaOrItsWholeFramedPicture) {
    const RECT client = window->GetClientRect();
    // The argument selects the picture: 0 copies the client area, 1 the whole window with its
    // frame. Both are checked by size, by one pixel of the painted pattern and against a direct
    // grab.
    window->CopyToClipboard(0);
    const QImage clientImage = ClipboardImage();
    ASSERT_EQ(clientImage.size(), QSize(client.right, client.bottom));
    const QRect pattern = graph_test::CGraphTestPainter::PatternRect(client);
    EXPECT_EQ(clientImage.pixel(pattern.center()), graph_test::kPatternBlue);
    EXPECT_EQ(clientImage, ClientGrab());

    window->CopyToClipboard(1);
    const QImage whole = ClipboardImage();
    ASSERT_EQ(whole.size(), window->size());
    // The same pattern point sits further in here, because the whole picture also holds the frame
    // and caption, so it is mapped to widget coordinates.
    EXPECT_EQ(whole.pixel(window->ClientToWidget(pattern.center())), graph_test::kPatternBlue);
    // The frame and caption the window draws itself are in the picture.
    EXPECT_EQ(whole, window->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Probes the middle of the left border at half the window's height, which must differ clearly
    // from white.
    EXPECT_FALSE(Near(whole.pixelColor(window->GetBorderWidth() / 2, window->height() / 2), Qt::white));

    // Both pictures are laid side by side with a gap of 10 pixels for viewing. The painter is
    // ended before the image is saved.
    QImage both(whole.width() + clientImage.width() + 10, whole.height(), QImage::Format_RGB32);
    both.fill(Qt::gray);
    QPainter painter(&both);
    painter.drawImage(0, 0, clientImage);
    painter.drawImage(clientImage.width() + 10, 0, whole);
    painter.end();
    graphwnd_test::SaveArtefact(both, QStringLiteral("graphs-clipboard-client-and-whole.png"));
}

TEST_F(GraphClipboardTest, WithoutATitleTheLegendCopyIsTheClientPictureAlone) {
    // The title is built from both captions, so both must be empty for the band to disappear.
    window->captionTitle.clear();
    window->captionSubtitle.clear();
    ASSERT_TRUE(CopyWithLegend());
    EXPECT_EQ(ClipboardImage(), ClientGrab());
}

TEST_F(GraphClipboardTest, ATitleAddsABandOfOneAndAHalfTextHeightsWithTheTitleCentred) {
    // The two captions joined by one space, as the copied picture shows them.
    const QString title = QStringLiteral("Pump 4 Motor drive end");
    const int band = TitleBand(title);
    ASSERT_GT(band, 10);
    ASSERT_TRUE(CopyWithLegend());
    const QImage image = ClipboardImage();
    const QImage client = ClientGrab();
    ASSERT_EQ(image.size(), QSize(client.width(), client.height() + band));
    // The band is added above the client picture, which must stay unchanged pixel for pixel.
    EXPECT_EQ(image.copy(0, band, client.width(), client.height()), client);

    // The band: its colour at both ends, the title's ink around the middle only.
    const QColor bandColour = QColorFromColorRef(kBand);
    EXPECT_TRUE(Near(image.pixelColor(1, 1), bandColour, 0));
    EXPECT_TRUE(Near(image.pixelColor(image.width() - 2, band - 1), bandColour, 0));
    RECT titleBox{0, 0, 0, 0};
    MeasureTextRect(nullptr, &g_GraphStyleSet.fntAxis, title, &titleBox);
    // The measured box starts at 0, so its right edge is the text width. For a picture 320 wide
    // and a title of 140 the text starts at 90.
    const int titleLeft = (image.width() - titleBox.right) / 2;
    EXPECT_TRUE(AnyInkOn(image, QRect(titleLeft, 0, titleBox.right, band), bandColour));
    EXPECT_FALSE(AnyInkOn(image, QRect(0, 0, titleLeft - 3, band), bandColour));
    // The 3 pixels leave room for glyph edges that reach past the measured box. The width of
    // titleLeft - 4 keeps the probe inside the picture: with the numbers above it covers 233 to
    // 318 of 0 to 319.
    EXPECT_FALSE(AnyInkOn(image, QRect(titleLeft + titleBox.right + 3, 0, titleLeft - 4, band), bandColour));
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-clipboard-with-title.png"));
}

TEST_F(GraphClipboardTest, ATitleWiderThanTheWindowLosesItsFrontAndKeepsItsEnd) {
    window->captionTitle =
        QStringLiteral("Orvex sample plant\\Air handling\\Compressor C1\\Journal DE\\Orbit");
    window->captionSubtitle = QStringLiteral("2026-11-30 11:03:00.0");
    const QString title = window->captionTitle + QLatin1Char(' ') + window->captionSubtitle;
    ASSERT_TRUE(CopyWithLegend());
    const QImage image = ClipboardImage();
    const int band = TitleBand(title);
    ASSERT_GT(band, 10);
    RECT whole{0, 0, 0, 0};
    MeasureTextRect(nullptr, &g_GraphStyleSet.fntAxis, title, &whole);
    ASSERT_GT(whole.right, image.width() + 40) << "the case needs a title wider than the picture";
    graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-clipboard-long-title.png"));

    // Nothing of the title is cut at the picture's edges: the band's colour at both ends.
    const QColor bandColour = QColorFromColorRef(kBand);
    EXPECT_FALSE(AnyInkOn(image, QRect(0, 0, 2, band), bandColour));
    EXPECT_FALSE(AnyInkOn(image, QRect(image.width() - 2, 0, 2, band), bandColour));
    // What is drawn is the title's end after the dots, centred as a title that fits is.
    QString shown = title;
    // Shortens the string in place from the front until it fits the picture width. The checks
    // below make sure the dots and the whole subtitle are really there before the string serves as
    // the reference.
    ShortenTextFromFront(shown, nullptr, &g_GraphStyleSet.fntAxis, image.width(), 0, 1);
    ASSERT_TRUE(shown.startsWith(QStringLiteral("..")));
    ASSERT_TRUE(shown.endsWith(window->captionSubtitle));
    QImage expected = MakeOffscreenImage(image.width(), band);
    expected.fill(bandColour);
    {
        // The block ends the painter before the image is read; the Dc draws through that painter
        // and so is destroyed first.
        QPainter painter(&expected);
        platform::ui::Dc dc(painter);
        DrawGraphPictureTitle(&dc, shown, image.width(), band, &g_GraphStyleSet.fntAxis, kTitleText, kBand);
    }
    EXPECT_EQ(image.copy(0, 0, image.width(), band), expected.convertToFormat(QImage::Format_RGB32));
}

TEST_F(GraphClipboardTest, AWindowHalfOutsideItsParentGivesTheVisiblePartOnly) {
    const int band = TitleBand(QStringLiteral("Pump 4 Motor drive end"));
    // The uncut picture is taken before the window moves. The lambda returns a value, so it uses
    // EXPECT_TRUE, as a fatal assertion needs a void function.
    const QImage full = [&] {
        EXPECT_TRUE(CopyWithLegend());
        return ClipboardImage();
    }();
    // Scrolled left and up: the client's left 150 pixels and the band's top lie outside.
    const QPoint origin = window->GetClientOrigin();
    // Taking off the client origin puts the client area itself, not the frame, at x = -150 and y =
    // band / 2 in the parent. The title band lies directly above the client area, so its upper
    // part falls outside.
    window->move(-150 - origin.x(), band / 2 - origin.y());
    ASSERT_TRUE(CopyWithLegend());
    const QImage cut = ClipboardImage();
    // Subtracting the half instead of halving again keeps odd bands right: a band of 23 leaves 11
    // rows visible and cuts 12.
    const int cutTop = band - band / 2;
    ASSERT_EQ(cut.size(), QSize(full.width() - 150, full.height() - cutTop));
    // The visible part must be a plain cut-out of the full picture, so the title is not centred
    // again or shortened for the smaller width.
    EXPECT_EQ(cut, full.copy(150, cutTop, cut.width(), cut.height()));

    // Wholly outside, and without a parent: nothing.
    window->move(-2000, 50);
    EXPECT_FALSE(CopyWithLegend());
    graphwnd_test::TestGraphWnd orphan(nullptr, nullptr);
    EXPECT_FALSE(CopyGraphWithLegendToClipboard(&orphan, &g_GraphStyleSet.fntAxis, kTitleText, kBand));
    EXPECT_FALSE(CopyGraphWithLegendToClipboard(window, nullptr, kTitleText, kBand));
    const CFont empty;
    EXPECT_FALSE(CopyGraphWithLegendToClipboard(window, &empty, kTitleText, kBand));
    EXPECT_FALSE(CopyGraphWithLegendToClipboard(nullptr, &g_GraphStyleSet.fntAxis, kTitleText, kBand));
}

} // namespace
