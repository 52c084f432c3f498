#include "core/gui/KeyState.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include <thread>

namespace {

// Key and mouse events as the platform delivers them, sent to an ordinary object: the
// tracker sees them through the application's event filter.
class KeyStateTest : public testing::Test {
protected:
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        QKeyEvent event(type, key, mods, QString(), repeat);
        QCoreApplication::sendEvent(&m_target, &event);
    }
    void Mouse(Qt::KeyboardModifiers mods) {
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, mods);
        QCoreApplication::sendEvent(&m_target, &event);
    }
    void TearDown() override {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivate);
    }

    QObject m_target;
};

} // namespace

TEST_F(KeyStateTest, FollowsPressAndReleaseOfEachKey) {
    struct Case {
        int key;
        bool (*query)();
    };
    const Case cases[] = {
        {Qt::Key_Control, IsCtrlKeyDown},
        {Qt::Key_Shift, IsShiftKeyDown},
        {Qt::Key_QuoteLeft, IsOem3KeyDown},
        {Qt::Key_AsciiTilde, IsOem3KeyDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(c.query());
        Key(QEvent::KeyPress, c.key);
        EXPECT_TRUE(c.query());
        Key(QEvent::KeyRelease, c.key);
        EXPECT_FALSE(c.query());
    }
}

TEST_F(KeyStateTest, KeysAreIndependentAndOtherKeysChangeNothing) {
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Key(QEvent::KeyPress, Qt::Key_QuoteLeft, Qt::ControlModifier);
    Key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    EXPECT_TRUE(IsOem3KeyDown());
    Key(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    Key(QEvent::KeyRelease, Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlKeyDown());
    EXPECT_FALSE(IsOem3KeyDown());
    // The release of a modifier carries it in its own modifiers on some platforms.
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(IsCtrlKeyDown());
}

TEST_F(KeyStateTest, ModifiersOfOtherInputEventsCorrectTheState) {
    // Shift released while another program had the keyboard: the next mouse event tells.
    Key(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_TRUE(IsShiftKeyDown());
    Mouse(Qt::NoModifier);
    EXPECT_FALSE(IsShiftKeyDown());
    Mouse(Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlKeyDown());
}

TEST_F(KeyStateTest, DeactivationReleasesEverythingAndOtherThreadsCanAsk) {
    Key(QEvent::KeyPress, Qt::Key_Control);
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    Key(QEvent::KeyPress, Qt::Key_AsciiTilde, Qt::ControlModifier | Qt::ShiftModifier);
    bool fromWorker = false;
    std::thread([&] { fromWorker = IsCtrlKeyDown() && IsShiftKeyDown() && IsOem3KeyDown(); }).join();
    EXPECT_TRUE(fromWorker);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(IsCtrlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    EXPECT_FALSE(IsOem3KeyDown());
}

TEST_F(KeyStateTest, LeftShiftIsToldApartByItsKeysymAndAnyShiftCountsWithoutOne) {
    auto shift = [this](QEvent::Type type, quint32 keysym) {
        const Qt::KeyboardModifiers mods = type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent event(type, Qt::Key_Shift, mods, 0x32, keysym, 0);
        QCoreApplication::sendEvent(&m_target, &event);
    };
    // Right Shift (0xffe2) is a Shift, but not the left one.
    shift(QEvent::KeyPress, 0xffe2);
    EXPECT_TRUE(IsShiftKeyDown());
    EXPECT_FALSE(IsLeftShiftKeyDown());
    // Left pressed too, then right released: the left one stays.
    shift(QEvent::KeyPress, 0xffe1);
    EXPECT_TRUE(IsLeftShiftKeyDown());
    shift(QEvent::KeyRelease, 0xffe2);
    EXPECT_TRUE(IsLeftShiftKeyDown());
    shift(QEvent::KeyRelease, 0xffe1);
    EXPECT_FALSE(IsLeftShiftKeyDown());
    // No keysym, as offscreen: any Shift is the left one.
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(IsLeftShiftKeyDown());
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(IsLeftShiftKeyDown());
    // Shift seen only in a mouse event's modifiers counts as left; its absence clears both.
    Mouse(Qt::ShiftModifier);
    EXPECT_TRUE(IsLeftShiftKeyDown());
    Mouse(Qt::NoModifier);
    EXPECT_FALSE(IsLeftShiftKeyDown());
}
