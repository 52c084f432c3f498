// Controls put in a template control's place, dialogs made as child pages, and the key codes
// the key handlers take.
#include "platform/ui/Dialog.h"
#include "platform/ui/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace platform::ui;

namespace {

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
enum : int { IDC_FIRST = 1100, IDC_PLACE, IDC_LAST };

// The control to be replaced sits between two edits, so a wrong place in the tab or stacking order
// shows on either side. Its disabled flag and the extra bits 0x5 show whether the whole style word
// is carried over.
constexpr DialogItem kItems[] = {
    {IDC_FIRST, ControlKind::Edit, kTab, 7, 7, 60, 12, ""},
    {IDC_PLACE, ControlKind::Custom, kTab | WS_DISABLED | 0x5, 7, 25, 80, 40, ""},
    {IDC_LAST, ControlKind::Edit, kTab, 7, 70, 60, 12, ""},
};
constexpr DialogTemplate kHost{"Host", 0, 120, 90, "MS Shell Dlg", 8, kItems};
// The same items serve both templates; WS_CHILD is what turns this one into a page inside its
// parent instead of a window of its own.
constexpr DialogTemplate kPage{nullptr, WS_CHILD, 100, 60, "MS Shell Dlg", 8, kItems};

class CountingWnd : public Wnd<QWidget> {
public:
    int subclassed = 0;

protected:
    // Counts the calls, so the test can tell that the hook ran exactly once for a control put in
    // place by replacement.
    void PreSubclassWindow() override { ++subclassed; }
};

class CountingDialog : public Dialog {
public:
    using Dialog::Dialog;
    int inits = 0;

protected:
    // Counts first and then lets the base class do its normal work, so the dialog behaves as it
    // would without the counter.
    bool OnInitDialog() override {
        ++inits;
        return Dialog::OnInitDialog();
    }
};

TEST(ReplaceDialogControlTest, TheNewControlTakesEveryPropertyAndThePlaceInTheTabOrder) {
    CountingDialog host(&kHost);
    host.Create();
    QWidget* place = host.GetDlgItem(IDC_PLACE);
    // Noted before the replacement, because the old widget no longer exists afterwards.
    const QRect geometry = place->geometry();
    QPointer<QWidget> gone = place;
    auto* control = ReplaceDialogControl(place, new CountingWnd);

    // A QPointer turns null when its object is destroyed. No events run in between, so the old
    // control is deleted during the call and not later.
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(control->parentWidget(), &host);
    EXPECT_EQ(host.GetDlgItem(IDC_PLACE), control);
    EXPECT_EQ(control->geometry(), geometry);
    EXPECT_EQ(control->property("controlStyle").toUInt(), kTab | WS_DISABLED | 0x5);
    // WS_TABSTOP in the style appears in Qt as a focus policy that accepts both Tab and clicks.
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(control->isEnabled());
    // isHidden tells whether the control itself was hidden, whereas isVisible would also depend on
    // the host being shown.
    EXPECT_FALSE(control->isHidden());
    EXPECT_TRUE(control->GetSafeHwnd());
    EXPECT_EQ(control->subclassed, 1);
    // Between the two edits in the focus chain, above the first in stacking as it was.
    EXPECT_EQ(host.GetDlgItem(IDC_FIRST)->nextInFocusChain(), control);
    EXPECT_EQ(control->nextInFocusChain(), host.GetDlgItem(IDC_LAST));
    // Qt keeps child widgets in stacking order, lowest first, so the index stands for the height.
    const QObjectList children = host.children();
    EXPECT_LT(children.indexOf(host.GetDlgItem(IDC_FIRST)), children.indexOf(control));
    EXPECT_LT(children.indexOf(control), children.indexOf(host.GetDlgItem(IDC_LAST)));

    // With no control to replace the result is null.
    EXPECT_EQ(ReplaceDialogControl(nullptr, control), nullptr);
    host.DestroyWindow();
}

TEST(ChildDialogTest, AChildTemplateIsAPageOfItsParentThatRunsItsInitialisationAgain) {
    QWidget parent;
    parent.resize(300, 200);
    CountingDialog page(&kPage);
    page.Create(&parent);
    EXPECT_FALSE(page.isWindow());
    EXPECT_EQ(page.parentWidget(), &parent);
    // Create has already run the initialisation once, so the explicit call below brings the count
    // to 2 on the same window.
    EXPECT_EQ(page.inits, 1);
    page.RunInitDialog();
    EXPECT_EQ(page.inits, 2);

    // Without WS_VISIBLE it stays hidden when its parent shows.
    parent.show();
    EXPECT_FALSE(page.isVisible());
    // The owner places it freely; Esc is the top dialog's, so the page stays.
    page.setGeometry(5, 6, 150, 110);
    EXPECT_EQ(page.size(), QSize(150, 110));
    page.show();
    // The key goes to the edit inside the page, and a key event the edit does not take travels on
    // to its parent, the page.
    QTest::keyClick(page.GetDlgItem(IDC_FIRST), Qt::Key_Escape);
    EXPECT_TRUE(page.isVisible());
    page.DestroyWindow();
}

TEST(VirtualKeysTest, KeyEventsGiveTheHandlersCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        uint32_t code;
    };
    // The keypad modifier decides for plus and minus: on the keypad they give VK_ADD and
    // VK_SUBTRACT, on the main keys 0, the code for keys with no match here. Key pairs that Qt
    // tells apart share one code, such as Tab and Backtab, or the back quote and the tilde.
    // Letters give their capital whether or not Shift is held.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
        {Qt::Key_PageDown, Qt::ShiftModifier, VK_NEXT},
        {Qt::Key_Home, Qt::NoModifier, VK_HOME},
        {Qt::Key_End, Qt::NoModifier, VK_END},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
        {Qt::Key_Up, Qt::NoModifier, VK_UP},
        {Qt::Key_Right, Qt::NoModifier, VK_RIGHT},
        {Qt::Key_Down, Qt::NoModifier, VK_DOWN},
        {Qt::Key_Insert, Qt::NoModifier, VK_INSERT},
        {Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE},
        {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
        {Qt::Key_A, Qt::ControlModifier, 'A'},
        {Qt::Key_Z, Qt::NoModifier, 'Z'},
        {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Plus, Qt::ShiftModifier, 0},
        {Qt::Key_Minus, Qt::NoModifier, 0},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},
        {Qt::Key_F12, Qt::NoModifier, VK_F12},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_Tab, Qt::NoModifier, VK_TAB},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_QuoteLeft, Qt::NoModifier, VK_OEM_3},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, VK_OEM_3},
        {Qt::Key_Shift, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // The key is printed in hex because Qt's special keys have large values that are hard to
        // recognise in decimal.
        EXPECT_EQ(VirtualKeyFromEvent(event), c.code) << "key " << std::hex << c.key;
    }
}

} // namespace
