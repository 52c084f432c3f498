// Closing a window another window owns: destroyed, deleted and the pointer cleared.
#include "app/MainFrame.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

namespace {

// Closes one Wnd and one plain QWidget; the Wnd reports OnDestroy through a flag held by
// reference, which must outlive it.
class OwnedWnd : public platform::ui::Wnd<QWidget> {
public:
    explicit OwnedWnd(bool& destroyed) : m_destroyed(destroyed) {}

protected:
    void OnDestroy() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST(CloseOwnedWindowTest, ClosesAWindowAndRefusesNone) {
    bool destroyed = false;
    OwnedWnd* window = new OwnedWnd(destroyed);
    ASSERT_TRUE(window->Create(nullptr, {0, 0, 100, 80}, platform::ui::WS_VISIBLE, 0));
    // Turns null when the object is deleted, which stays visible after the window pointer itself
    // has been cleared.
    QPointer<QWidget> watch(window);
    EXPECT_TRUE(CloseOwnedWindow(window));
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(watch.isNull());
    // The pointer is null by now, so this is the refused call.
    EXPECT_FALSE(CloseOwnedWindow(window));

    QWidget* plain = new QWidget;
    QPointer<QWidget> plainWatch(plain);
    EXPECT_TRUE(CloseOwnedWindow(plain));
    EXPECT_TRUE(plainWatch.isNull());
    EXPECT_EQ(plain, nullptr);
}

} // namespace
