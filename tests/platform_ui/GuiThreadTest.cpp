// Work handed to the GUI thread, the wait cursor, the paint pump and the input blocker.
#include "platform/ui/GuiThread.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

using namespace platform::ui;

namespace {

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
