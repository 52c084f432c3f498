// Work handed to the GUI thread, the wait cursor, the paint pump and the input blocker.
#include "platform/ui/GuiThread.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace platform::ui;

namespace {

// Notes a mouse button's release as the X server sends it, before any filter of the program's
// can drop it.
class ReleaseSeen final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* bytes = static_cast<const uint8_t*>(message);
        // The X protocol's ButtonRelease (the top bit marks a sent event), or the input
        // extension's, which comes as a generic event with its own type after the length.
        constexpr uint8_t kButtonRelease = 5;
        constexpr uint8_t kGenericEvent = 35;
        constexpr uint16_t kInputButtonRelease = 5;
        uint16_t inputType = 0;
        std::memcpy(&inputType, bytes + 8, sizeof inputType);
        const uint8_t response = bytes[0] & 0x7f;
        seen = seen || response == kButtonRelease ||
               (response == kGenericEvent && inputType == kInputButtonRelease);
        return false;
    }
    bool seen = false;
};

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

void PostClick(QWidget* target) {
    const QPointF at(5, 5);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

TEST(GuiThreadTest, RunOnGuiRunsOnTheGuiThreadAndBlocksWhenAsked) {
    std::atomic<bool> ranOnGui{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        RunOnGui([&] { ranOnGui = QThread::currentThread() == qApp->thread(); }, true);
        // Blocking: the work is done when the call returns.
        EXPECT_TRUE(ranOnGui.load());
        returned = true;
    });
    EXPECT_WITHIN_MS(5000, returned.load());
    worker.join();

    bool direct = false;
    RunOnGui([&] { direct = true; }, false);
    EXPECT_TRUE(direct) << "on the GUI thread it runs at once";

    std::atomic<bool> queued{false};
    std::thread poster([&] { RunOnGui([&] { queued = true; }, false); });
    poster.join();
    EXPECT_WITHIN_MS(5000, queued.load());
}

TEST(GuiThreadTest, WaitCursorsNest) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the outer one still holds it";
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(GuiThreadTest, PaintPumpPaintsAndDropsAQueuedClick) {
    PaintCounter window;
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->setGeometry(10, 10, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_WITHIN_MS(5000, window.paints > 0);

    const int before = window.paints;
    window.update();
    PostClick(button);
    PaintPump::Run(&window);
    EXPECT_GT(window.paints, before) << "the pending paint ran";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 0) << "the queued click was dropped";

    // Without the pump the same click arrives.
    PostClick(button);
    EXPECT_EQ_WITHIN_MS(5000, clicks, 1);

    // For every window at once.
    PostClick(button);
    window.update();
    const int again = window.paints;
    PumpPaintMessages();
    EXPECT_GT(window.paints, again);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST(GuiThreadTest, InputBlockerLetsOnlyTheAllowedWindowHaveInput) {
    QWidget allowedWindow;
    auto* allowedButton = new QPushButton(QStringLiteral("Allowed"), &allowedWindow);
    allowedButton->setGeometry(0, 0, 80, 30);
    QWidget otherWindow;
    auto* otherButton = new QPushButton(QStringLiteral("Other"), &otherWindow);
    otherButton->setGeometry(0, 0, 80, 30);
    allowedWindow.show();
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    int allowedClicks = 0;
    int otherClicks = 0;
    QObject::connect(allowedButton, &QPushButton::clicked, [&] { ++allowedClicks; });
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    {
        InputBlocker blocker(&allowedWindow);
        QTest::mouseClick(otherButton, Qt::LeftButton);
        QTest::keyClick(otherButton, Qt::Key_Space);
        QTest::mouseClick(allowedButton, Qt::LeftButton);
        EXPECT_EQ(otherClicks, 0);
        EXPECT_EQ(allowedClicks, 1);
    }
    QTest::mouseClick(otherButton, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1) << "input goes through once the blocker is gone";
}

// A close or delete of the waiting window that arrives during a wait is held: the window stays
// through the wait and a message box's loop after it, and goes once its caller's loop runs again.
TEST(GuiThreadTest, AWindowClosedOrDeletedDuringAWaitGoesOnlyAfterIt) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> post;
    };
    const Case cases[] = {
        {"close by the window system",
         [](QWidget* w) { QCoreApplication::postEvent(w->windowHandle(), new QCloseEvent); }},
        {"posted close",
         [](QWidget* w) { QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection); }},
        {"delete posted by posted work",
         [](QWidget* w) {
             QMetaObject::invokeMethod(
                 w, [w] { w->deleteLater(); }, Qt::QueuedConnection);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new PaintCounter;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(200, 100);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QPointer<QWidget> guard(window);
        bool keptInWait = true;
        bool keptInBox = false;
        QEventLoop caller;
        // As a command handler runs it, from the loop.
        QTimer::singleShot(0, &caller, [&] {
            c.post(window);
            for (int i = 0; i < 5; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                PaintPump::RunInWait(guard.data());
                keptInWait = keptInWait && guard && guard->isVisible();
            }
            QEventLoop box;
            QTimer::singleShot(100, &box, &QEventLoop::quit);
            box.exec();
            keptInBox = guard && guard->isVisible();
            caller.quit();
        });
        caller.exec();
        EXPECT_TRUE(keptInWait);
        EXPECT_TRUE(keptInBox);
        EXPECT_WITHIN_MS(5000, guard.isNull());
        delete guard.data();
    }
}

// The wait of a long operation on the GUI thread as the product makes it: no input while it
// lasts, the window repainted every 100 ms.
TEST(GuiThreadTest, PaintPumpWaitChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by PaintPumpWaitDropsClicksOnARealXServer";
    const bool oneWindow = qEnvironmentVariable("ORVEX_TEST_PUMP_CASE") == QStringLiteral("window");
    PaintCounter window;
    window.setGeometry(100, 100, 200, 100);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->setGeometry(10, 10, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    const QPoint at = button->mapToGlobal(button->rect().center());
    printf("button %d %d\n", at.x(), at.y());
    fflush(stdout);
    int paintsDuringWait = 0;
    {
        InputBlocker blocker;
        ReleaseSeen release;
        QCoreApplication::instance()->installNativeEventFilter(&release);
        printf("waiting 0\n");
        fflush(stdout);
        const int before = window.paints;
        QElapsedTimer waited;
        waited.start();
        // At least 2.5 s, and until the test's click has come.
        while (waited.elapsed() < 2500 || (!release.seen && waited.elapsed() < 30000)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            window.update();
            PaintPump::RunInWait(oneWindow ? &window : nullptr);
        }
        paintsDuringWait = window.paints - before;
        QCoreApplication::instance()->removeNativeEventFilter(&release);
    }
    // Long enough for input held past the wait to arrive.
    QTest::qWait(1000);
    const QImage shown = window.screen()->grabWindow(0).toImage();
    shown.save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
    // Past the button, the window's own white as the X server shows it.
    const QPoint blank = window.mapToGlobal(QPoint(150, 70));
    printf("white %d painted %d clicks %d\n", int(shown.pixelColor(blank) == QColor(Qt::white)),
           int(paintsDuringWait > 0), clicks);
    fflush(stdout);
}

// A click made during such a wait is dropped, on a real X server with its real input: it does
// not reach the button once the wait is over.
TEST(GuiThreadTest, PaintPumpWaitDropsClicksOnARealXServer) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::XvfbServer::Installed() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Start(QStringLiteral("640x480x24")).isEmpty()) << "Xvfb gave no display";
    QProcessEnvironment env = xvfb.ChildEnvironment();
    env.insert(QStringLiteral("ORVEX_TEST_ON_X"), QStringLiteral("1"));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    // The pump of one window (the firmware steps) and of every window (the collector's start).
    for (const char* pumped : {"window", "all"}) {
        SCOPED_TRACE(pumped);
        env.insert(QStringLiteral("ORVEX_TEST_PUMP_CASE"), QString::fromLatin1(pumped));
        env.insert(QStringLiteral("ORVEX_TEST_PICTURE"),
                   QStringLiteral(ORVEX_ARTEFACT_DIR "/paint_pump_click_during_wait_%1.png").arg(pumped));
        QProcess child;
        QPoint button;
        QByteArray out;
        ASSERT_TRUE(testsupport::StartChildForClick(
            child, env, QStringLiteral("GuiThreadTest.PaintPumpWaitChild"), button, out))
            << out.constData();
        // The wait has begun; it lasts until the click has come.
        while (!out.contains("waiting ") && child.state() == QProcess::Running &&
               child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("waiting ")) << out.constData();
        ASSERT_TRUE(xvfb.Click(xdotool, button));
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("white 1 painted 1 clicks 0")) << out.constData();
    }
}
