// The information window: its bar and text on grabbed pixels, its throttled repaints, and
// the input it holds while it is up.
#include "controls/InfoWindow.h"

#include "controls/GraphStyleSet.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// Counts each paint event before handing it on. A grab paints the widget as well and raises the
// count, so a test has to read the count afresh after grabbing.
class CountingInfoWindow : public CInfoWindow {
public:
    using CInfoWindow::CInfoWindow;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        CInfoWindow::paintEvent(event);
    }
};

const QRgb kGrey = qRgb(200, 200, 200);
const QRgb kWhite = qRgb(255, 255, 255);

// One fixed format with opaque pixels, so a pixel can be compared directly with the qRgb colours
// above.
QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the text's dark pixels.
QRect DarkBox(const QImage& image) {
    // Starts as a null rectangle and grows with each dark pixel. An image without any returns an
    // invalid box, which callers check for. The bar's grey of 200 is above the limit of 100 and is
    // not taken for text.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The number of columns from the left that are grey in every row, and whether all the rest
// is white.
int GreyColumns(const QImage& image, bool& restWhite) {
    // A column counts only if it is grey from top to bottom, so a bar that misses a row gives 0.
    // If all columns are grey, nothing is left to check and restWhite stays true.
    int columns = 0;
    while (columns < image.width()) {
        bool grey = true;
        for (int y = 0; y < image.height() && grey; ++y)
            grey = image.pixel(columns, y) == kGrey;
        if (!grey)
            break;
        ++columns;
    }
    restWhite = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = columns; x < image.width(); ++x)
            restWhite = restWhite && image.pixel(x, y) == kWhite;
    return columns;
}

void Sleep(int ms) {
    // Without running the event loop: the window repaints only when a report forces it.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST(InfoWindowTest, IsASmallCaptionedWindowCentredOnTheScreen) {
    CInfoWindow window(QStringLiteral("Reading"), QStringLiteral("Cells"));
    // The same fallback is needed for the expected height: the program's font if it has been set
    // up, otherwise the application's.
    const QFont font = g_FixedGdiSet.fntUi.value_or(QApplication::font());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Reading"));
    EXPECT_EQ(window.width(), 600);
    EXPECT_EQ(window.height(), QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("X")).height() + 8);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame includes the title bar, so the whole window is centred and not just its client
    // area. QRectF keeps half pixels that QRect's integer centre would drop.
    const QRectF frame = window.frameGeometry();
    EXPECT_NEAR(frame.center().x(), QRectF(area).center().x(), 1);
    EXPECT_NEAR(frame.center().y(), QRectF(area).center().y(), 1);

    window.SetTitle(QStringLiteral("Writing"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Writing"));
}

TEST(InfoWindowTest, BarFillsTheShareDoneInGrey) {
    // An empty text, because letters over the bar would break up its grey columns.
    CInfoWindow window(QStringLiteral("Title"), QString());
    const struct {
        // The width is 600, so 33.4 percent is 200.4 and becomes 200 columns. Shares outside 0 to
        // 100 are clamped: 250 fills the bar and -5 leaves it empty.
        double percent;
        int greyColumns;
    } cases[] = {{0, 0}, {50, 300}, {100, 600}, {33.4, 200}, {250, 600}, {-5, 0}};
    for (const auto& c : cases) {
        window.SetInfoValue(c.percent);
        bool restWhite = false;
        // The grab paints the latest share even when the report itself came too soon after the
        // last one to repaint the window.
        const QImage image = Grab(window);
        ASSERT_EQ(image.width(), 600);
        EXPECT_EQ(GreyColumns(image, restWhite), c.greyColumns) << c.percent;
        EXPECT_TRUE(restWhite) << c.percent;
    }
}

TEST(InfoWindowTest, TextStandsAtTheTopLeftOrCentred) {
    const QFontMetrics metrics(g_FixedGdiSet.fntUi.value_or(QApplication::font()));
    {
        CInfoWindow window(QStringLiteral("Title"), QStringLiteral("X"));
        const QRect box = DarkBox(Grab(window));
        ASSERT_TRUE(box.isValid());
        // The text starts at x = 5, and the letter's own left margin may add a pixel.
        EXPECT_GE(box.left(), 5);
        EXPECT_LE(box.left(), 6);
        // The capital's bottom is the baseline of a line drawn from y = 5.
        EXPECT_NEAR(box.bottom() + 1, 5 + metrics.ascent(), 1);
    }
    {
        CInfoWindow window(QStringLiteral("Title"), QStringLiteral("X"), true);
        // The half-filled bar lies under the centred letter, so the text has to stay readable on
        // its grey.
        window.SetInfoValue(50);
        const QImage image = Grab(window);
        const QRect box = DarkBox(image);
        ASSERT_TRUE(box.isValid());
        EXPECT_NEAR(box.center().x(), image.width() / 2, 1.5);
        // The text area leaves out 5 pixels at the top and at the bottom, hence the 10, and the
        // line is centred in what remains.
        const int lineTop = 5 + (image.height() - 10 - metrics.height()) / 2;
        EXPECT_NEAR(box.bottom() + 1, lineTop + metrics.ascent(), 1);
    }
}

TEST(InfoWindowTest, ReportsRepaintAtMostEveryFiftyOrHundredMilliseconds) {
    CountingInfoWindow window(QStringLiteral("Title"), QString());
    // Gets the painting that belongs to showing the window out of the way. No event loop runs
    // after this, so later paints come from the reports and the grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Time since the last forced repaint; a machine stalled past the interval proves nothing.
    QElapsedTimer since;
    // Asked after the reports and before the count is compared. If the machine was too slow, a
    // further repaint would be correct and the test is skipped instead of failing.
    const auto stalledPast = [&](int ms) { return since.elapsed() >= ms; };

    // A share alone: once in 100 ms.
    Sleep(110);
    int paints = window.paints;
    window.SetInfoValue(10);
    since.start();
    EXPECT_EQ(window.paints, paints + 1);
    Sleep(30);
    window.SetInfoValue(20);
    if (stalledPast(100))
        GTEST_SKIP() << "stalled";
    EXPECT_EQ(window.paints, paints + 1) << "the second report within 100 ms paints nothing";
    bool restWhite = false;
    // 20 percent of 600 columns, so the report that painted nothing was still remembered.
    EXPECT_EQ(GreyColumns(Grab(window), restWhite), 120) << "the latest share shows at the next paint";

    // A text: once in 50 ms, with or without a share.
    Sleep(110);
    // Read again, since the grab above has painted too.
    paints = window.paints;
    window.SetInfoText(QStringLiteral("One"));
    since.start();
    EXPECT_EQ(window.paints, paints + 1);
    // Two more reports inside the 50 ms, one with a share and one without. Neither may repaint.
    window.SetInfoText(QStringLiteral("Two"));
    window.SetInfoTextAndValue(QStringLiteral("Three"), 30);
    if (stalledPast(50))
        GTEST_SKIP() << "stalled";
    EXPECT_EQ(window.paints, paints + 1);
    // 60 ms lies between the two intervals. Here it is enough for a text to repaint, while further
    // down the same pause is too short for a share alone.
    Sleep(60);
    window.SetInfoTextAndValue(QStringLiteral("Four"), 40);
    since.start();
    EXPECT_EQ(window.paints, paints + 2);
    Sleep(60);
    window.SetInfoValue(50);
    if (stalledPast(100))
        GTEST_SKIP() << "stalled";
    EXPECT_EQ(window.paints, paints + 2) << "a share alone waits 100 ms";
}

TEST(InfoWindowTest, PaintsOnItsFirstReportWithoutTheEventLoop) {
    // The operation starts at once: the window was shown but never got to the event loop.
    CountingInfoWindow window(QStringLiteral("Title"), QString());
    Sleep(110);
    window.SetInfoText(QStringLiteral("Reading"));
    // At least one and not exactly one, because showing the window may add a paint of its own.
    EXPECT_GE(window.paints, 1);
}

TEST(InfoWindowTest, ClicksOnOtherWindowsHaveNoEffectWhileItIsUp) {
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("Other"), &other);
    button->setGeometry(0, 0, 80, 30);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    {
        // The inner block sets the window's lifetime, so leaving it shows that the destructor
        // gives the input back.
        CInfoWindow window(QStringLiteral("Title"), QStringLiteral("Busy"));
        EXPECT_EQ(QWidget::mouseGrabber(), &window);
        QTest::mouseClick(button, Qt::LeftButton);
        // A push button is also triggered by the space bar, so the keyboard has to be held as well
        // as the mouse.
        QTest::keyClick(button, Qt::Key_Space);
        // Lets waiting events reach the button before the count is read, so a click that was
        // merely delayed would still be noticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 0);
    }
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "the input is free again once the window is gone";
}

TEST(InfoWindowTest, MessageBoxItShowsCanBeAnswered) {
    CInfoWindow window(QStringLiteral("Title"), QStringLiteral("Busy"));
    QWidget* seenOwner = nullptr;
    QTimer answer;
    // ShowMessageBox returns only after an answer, so the answer has to come from a timer running
    // in the box's own event loop. It tries every 20 ms until the box is up.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        // The owner is read before the click, because the click ends the box.
        seenOwner = box->parentWidget();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    answer.start(20);
    EXPECT_EQ(window.ShowMessageBox(QStringLiteral("Go on?"), QString(),
                                    platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION),
              platform::ui::IDNO);
    EXPECT_EQ(seenOwner, &window);
    EXPECT_EQ(QWidget::mouseGrabber(), &window) << "held again after the box";
}
