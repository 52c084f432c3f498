// Dialog templates (dialog units to pixels, ids, tab order, radio groups, combo lists) and
// dialogs (the run and its codes, Enter and Esc, the notification map, data exchange).
#include "platform/ui/Dialog.h"
#include "support/GroupFramePicture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kDialogTab = kShown | WS_TABSTOP;

// Numbers run on from 1000 to 1020 for IDC_APPLY, clear of IDOK and IDCANCEL. Each id also becomes
// its control's object name, so a duplicate would make Item find the wrong control.
enum : int {
    IDC_LABEL = 1000,
    IDC_EDIT,
    IDC_MULTI,
    IDC_CHECK,
    IDC_RADIO_A,
    IDC_RADIO_B,
    IDC_RADIO_C,
    IDC_RADIO_X,
    IDC_RADIO_Y,
    IDC_GROUP,
    IDC_COMBO,
    IDC_LIST,
    IDC_LISTVIEW,
    IDC_TREE,
    IDC_PROGRESS,
    IDC_SLIDER,
    IDC_DATE,
    IDC_TIME,
    IDC_CUSTOM,
    IDC_HIDDEN,
    IDC_APPLY,
};

// Row order matters: it sets the tab order and forms the radio groups. WS_GROUP opens a run, so A,
// B and C belong together, X starts the next run and the combo box ends it. Positions and sizes
// are in dialog units. Moving a row can break the focus chain, the groups or the group box's first
// control.
constexpr DialogItem kDialogItems[] = {
    {IDC_LABEL, ControlKind::Static, kShown | SS_RIGHT, 7, 7, 50, 8, "Name:"},
    {IDC_EDIT, ControlKind::Edit, kDialogTab | WS_GROUP | ES_AUTOHSCROLL, 60, 5, 100, 14, ""},
    {IDC_MULTI, ControlKind::Edit, kDialogTab | ES_MULTILINE, 60, 22, 100, 30, ""},
    {IDC_CHECK, ControlKind::CheckBox, kDialogTab | BS_AUTO3STATE, 7, 56, 80, 10, "Check"},
    {IDC_GROUP, ControlKind::GroupBox, kShown, 5, 68, 90, 50, "Mode"},
    {IDC_RADIO_A, ControlKind::RadioButton, kDialogTab | WS_GROUP | BS_AUTORADIOBUTTON, 10, 78, 60, 10, "A"},
    {IDC_RADIO_B, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 10, 90, 60, 10, "B"},
    {IDC_RADIO_C, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 10, 102, 60, 10, "C"},
    {IDC_RADIO_X, ControlKind::RadioButton, kDialogTab | WS_GROUP | BS_AUTORADIOBUTTON, 100, 78, 40, 10, "X"},
    {IDC_RADIO_Y, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 100, 90, 40, 10, "Y"},
    {IDC_COMBO, ControlKind::ComboBox, kDialogTab | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 122, 90, 80,
     ""},
    {IDC_LIST, ControlKind::ListBox, kDialogTab | WS_BORDER, 100, 122, 60, 40, ""},
    {IDC_LISTVIEW, ControlKind::ListView, kDialogTab | LVS_SINGLESEL, 165, 5, 100, 60, ""},
    {IDC_TREE, ControlKind::TreeView, kDialogTab, 165, 70, 100, 50, ""},
    {IDC_PROGRESS, ControlKind::Progress, kShown, 165, 125, 100, 8, ""},
    {IDC_SLIDER, ControlKind::Slider, kDialogTab, 165, 137, 100, 15, ""},
    {IDC_DATE, ControlKind::DateTime, kDialogTab, 7, 168, 60, 14, ""},
    {IDC_TIME, ControlKind::DateTime, kDialogTab | DTS_TIMEFORMAT, 70, 168, 60, 14, ""},
    {IDC_CUSTOM, ControlKind::Custom, kShown, 135, 168, 20, 14, ""},
    {IDC_HIDDEN, ControlKind::Static, WS_CHILD, 7, 185, 20, 8, "hidden"},
    {IDC_APPLY, ControlKind::PushButton, kDialogTab, 101, 190, 50, 14, "Apply"},
    {IDOK, ControlKind::PushButton, kDialogTab | BS_DEFPUSHBUTTON, 160, 190, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kDialogTab, 215, 190, 50, 14, "Cancel"},
};

// At base units of 6 by 12 the client area is 272 * 6 / 4 = 408 by 210 * 12 / 8 = 315 pixels.
constexpr DialogTemplate kTemplate{"Every control", WS_VISIBLE, 272, 210, "MS Shell Dlg", 8, kDialogItems};

// Looks a control up by its id in decimal, which is its object name. The result is null when the
// id is missing and also when the control is not a T, so a non-null result doubles as a check of
// the widget class.
template <class T> T* Item(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// Runs the action once the dialog's modal loop is running.
void WhenModal(std::function<void(QWidget*)> action) {
    // DoModal blocks its caller, so this has to be called first; the timer then fires inside the
    // modal loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the action runs, because an action that processes events could otherwise
        // let another tick start it again. The timer is deleted later since this is its own slot.
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}

// A key as the keyboard gives it: to the focused control, passed on to the dialog.
void Key(QWidget* modal, Qt::Key key) {
    // With no focused child the dialog gets the key directly. Otherwise Qt offers it to the child
    // first and passes it to the parent if the child ignores it, which is how Enter in an edit
    // reaches the dialog.
    QWidget* focused = modal->focusWidget();
    QTest::keyClick(focused ? focused : modal, key);
}

// A dialog that records what reaches it: handlers append to events, OnOK counts its calls, and the
// public members are the values exchanged with the controls. Tests set members or onInit before
// DoModal or Create and read them afterwards.
class TestDialog : public Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit TestDialog(const DialogTemplate* t = &kTemplate) : Dialog(t) {}

    std::function<void(TestDialog&)> onInit;
    QStringList events;
    QString name = QStringLiteral("initial");
    int check = BST_INDETERMINATE;
    int radio = 1;
    int comboIndex = 2;
    int okCalls = 0;

    bool OnInitDialog() override {
        auto* combo = Item<QComboBox>(*this, IDC_COMBO);
        // The entries must exist before the base call, which loads the members into the controls:
        // comboIndex 2 can only be selected in a list of three. The pointer is null when the
        // dialog is built from a template without this combo box.
        if (combo)
            combo->addItems({QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")});
        const bool result = Dialog::OnInitDialog();
        // Runs after the base call, so a test's hook sees the controls already loaded.
        if (onInit)
            onInit(*this);
        return result;
    }
    void OnOK() override {
        // Counted before the base call, so an OnOK whose data exchange fails is counted too.
        ++okCalls;
        Dialog::OnOK();
    }
    // One function serves both directions; dx decides whether members are loaded into controls or
    // stored from them. DDX_Radio takes the first button of a group and exchanges an index: A is
    // 0, B is 1, C is 2, and -1 stands for none checked.
    void DoDataExchange(DataExchange* dx) override {
        DDX_Text(dx, IDC_EDIT, name);
        DDX_Check(dx, IDC_CHECK, check);
        DDX_Radio(dx, IDC_RADIO_A, radio);
        DDX_CBIndex(dx, IDC_COMBO, comboIndex);
    }

    void OnApply() { events.append(QStringLiteral("apply clicked")); }
    void OnCheck() { events.append(QStringLiteral("check clicked")); }
    void OnComboChange() { events.append(QStringLiteral("combo selchange")); }
    void OnEditChange() { events.append(QStringLiteral("edit change")); }
    void OnListChange() { events.append(QStringLiteral("listview change")); }
};

// Ties each notification and control id to a handler. IDCANCEL has no entry here, yet its click
// still closes the dialog, so that does not depend on this map.
BEGIN_MESSAGE_MAP(TestDialog, Dialog)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_BN_CLICKED(IDC_CHECK, OnCheck)
ON_CBN_SELCHANGE(IDC_COMBO, OnComboChange)
ON_EN_CHANGE(IDC_EDIT, OnEditChange)
ON_LVN_ITEMCHANGED(IDC_LISTVIEW, OnListChange)
END_MESSAGE_MAP()

} // namespace

TEST(DialogTemplateTest, PinnedFontGivesBaseUnitsSixByTwelve) {
    const QFont font = DialogFont(QStringLiteral("MS Shell Dlg"), 8);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    // The pixel positions in the tests below rest on these units; with another font matched, they
    // would fail as well.
    EXPECT_EQ(GetDialogBaseUnits(font), (BaseUnits{6, 12}));
    // x is 7 * 6 / 4 = 10.5, rounded to 11; y is 5 * 12 / 8 = 7.5, rounded to 8. Width 75 and
    // height 21 come out even.
    EXPECT_EQ(DialogUnitsToPixels(QRect(7, 5, 50, 14), {6, 12}), QRect(11, 8, 75, 21));
    EXPECT_EQ(MulDiv(5, 12, 8), 8) << "7.5 rounds up";
    EXPECT_EQ(MulDiv(-5, 12, 8), -8) << "and away from zero";
    // A zero divisor gives -1 instead of a division error, as with the Windows function.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(DialogTemplateTest, ControlsSitWhereTheUnitRuleSaysInTableOrder) {
    QDialog dialog;
    const BaseUnits base = BuildDialogTemplate(&dialog, kTemplate);
    // Stops here on other units, since each position below would then be reported as wrong too.
    ASSERT_EQ(base, (BaseUnits{6, 12}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Every control"));
    EXPECT_EQ(dialog.size(), QSize(MulDiv(272, 6, 4), MulDiv(210, 12, 8)));
    EXPECT_EQ(dialog.size(), dialog.minimumSize()) << "fixed without WS_THICKFRAME";

    for (const DialogItem& item : kDialogItems) {
        SCOPED_TRACE(item.id);
        QWidget* control = Item<QWidget>(dialog, item.id);
        ASSERT_NE(control, nullptr);
        // Position and size are converted separately, not edge by edge. The label at 7, 7, 50, 8
        // becomes 11, 11, 75, 12.
        const QRect expected(MulDiv(item.x, 6, 4), MulDiv(item.y, 12, 8), MulDiv(item.cx, 6, 4),
                             MulDiv(item.cy, 12, 8));
        // A combo box's template height includes its dropped list. The closed control takes its
        // natural height, and what is left of 80 * 12 / 8 = 120 pixels goes to the list. Integer
        // division keeps only whole rows in maxVisibleItems.
        if (item.kind == ControlKind::ComboBox) {
            EXPECT_EQ(control->geometry().topLeft(), expected.topLeft());
            EXPECT_EQ(control->width(), expected.width());
            EXPECT_EQ(control->height(), control->sizeHint().height());
            EXPECT_EQ(control->property("dropListHeight").toInt(), expected.height() - control->height())
                << "the rest of the template height is the dropped list";
            EXPECT_EQ(static_cast<QComboBox*>(control)->maxVisibleItems(),
                      (expected.height() - control->height()) / control->fontMetrics().height());
        } else {
            EXPECT_EQ(control->geometry(), expected);
        }
    }

    EXPECT_NE(Item<QLabel>(dialog, IDC_LABEL), nullptr);
    EXPECT_TRUE(Item<QLabel>(dialog, IDC_LABEL)->alignment() & Qt::AlignRight);
    EXPECT_NE(Item<QLineEdit>(dialog, IDC_EDIT), nullptr);
    EXPECT_NE(Item<QPlainTextEdit>(dialog, IDC_MULTI), nullptr);
    ASSERT_NE(Item<QCheckBox>(dialog, IDC_CHECK), nullptr);
    EXPECT_TRUE(Item<QCheckBox>(dialog, IDC_CHECK)->isTristate());
    EXPECT_NE(Item<QGroupBox>(dialog, IDC_GROUP), nullptr);
    ASSERT_NE(Item<QComboBox>(dialog, IDC_COMBO), nullptr);
    EXPECT_FALSE(Item<QComboBox>(dialog, IDC_COMBO)->isEditable());
    EXPECT_NE(Item<QListWidget>(dialog, IDC_LIST), nullptr);
    // List view and tree view both become a QTreeWidget, so these two checks cannot tell one kind
    // from the other.
    EXPECT_NE(Item<QTreeWidget>(dialog, IDC_LISTVIEW), nullptr);
    EXPECT_NE(Item<QTreeWidget>(dialog, IDC_TREE), nullptr);
    EXPECT_NE(Item<QProgressBar>(dialog, IDC_PROGRESS), nullptr);
    EXPECT_NE(Item<QSlider>(dialog, IDC_SLIDER), nullptr);
    EXPECT_NE(Item<QDateEdit>(dialog, IDC_DATE), nullptr);
    // Date and time controls share a kind; DTS_TIMEFORMAT alone selects the time editor.
    EXPECT_NE(Item<QTimeEdit>(dialog, IDC_TIME), nullptr);
    ASSERT_NE(Item<QPushButton>(dialog, IDOK), nullptr);
    EXPECT_TRUE(Item<QPushButton>(dialog, IDOK)->isDefault());
    EXPECT_FALSE(Item<QPushButton>(dialog, IDC_APPLY)->isDefault());

    // isVisible is false for any child of a window not yet shown, so the visibility checks have to
    // wait for this.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(Item<QWidget>(dialog, IDC_HIDDEN)->isVisible()) << "no WS_VISIBLE";
    EXPECT_TRUE(Item<QWidget>(dialog, IDC_LABEL)->isVisible());

    // The focus chain visits the tab stops in table order.
    QStringList tabStops;
    for (const DialogItem& item : kDialogItems)
        if (item.style & WS_TABSTOP)
            tabStops.append(QString::number(item.id));
    QStringList chain;
    // The edit is the first row with WS_TABSTOP, so the walk and the expected list begin at the
    // same control.
    QWidget* start = Item<QWidget>(dialog, IDC_EDIT);
    QWidget* w = start;
    do {
        // Composite controls put inner widgets of their own into the chain; the parent test skips
        // those. Qt gives radio buttons Tab focus by default, so B, C and Y stay out only if the
        // missing WS_TABSTOP removed it.
        if (w->parentWidget() == &dialog && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w->objectName());
        // The chain is a ring and normally ends back at the start. The limit of 100 stops the walk
        // if it keeps collecting tab stops without returning there.
        w = w->nextInFocusChain();
    } while (w != start && chain.size() < 100);
    EXPECT_EQ(chain, tabStops);
}

TEST(DialogTemplateTest, EachGroupRunOfRadioButtonsIsExclusive) {
    QDialog dialog;
    BuildDialogTemplate(&dialog, kTemplate);
    dialog.show();
    auto* a = Item<QRadioButton>(dialog, IDC_RADIO_A);
    auto* b = Item<QRadioButton>(dialog, IDC_RADIO_B);
    auto* c = Item<QRadioButton>(dialog, IDC_RADIO_C);
    auto* x = Item<QRadioButton>(dialog, IDC_RADIO_X);
    auto* y = Item<QRadioButton>(dialog, IDC_RADIO_Y);
    ASSERT_TRUE(a && b && c && x && y);
    // The radio buttons are siblings in the dialog, where Qt's automatic exclusivity would treat
    // them as one set. Separate button groups keep A, B, C apart from X, Y. A null group would
    // crash the checks that follow.
    ASSERT_NE(a->group(), nullptr);
    EXPECT_EQ(a->group(), c->group());
    EXPECT_NE(a->group(), x->group());
    EXPECT_EQ(x->group(), y->group());
    EXPECT_TRUE(a->group()->exclusive());

    a->click();
    x->click();
    EXPECT_TRUE(a->isChecked()) << "the other group leaves it alone";
    // C unchecks A within its own group; the click on Y then unchecks X and must leave C checked.
    c->click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    y->click();
    EXPECT_FALSE(x->isChecked());
    EXPECT_TRUE(c->isChecked());
}

// The template places a group's first control for a frame whose top line runs through the
// middle of the title: the line crosses the title's text rows, leaves a gap for the text, meets
// the left line at the corner before the title, and the control lies inside the frame.
TEST(DialogTemplateTest, AGroupsFrameRunsThroughItsTitleAndHoldsItsFirstControl) {
    QDialog dialog;
    BuildDialogTemplate(&dialog, kTemplate);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage picture = dialog.grab().toImage();
    // QImage::save does not create directories. The picture is kept so that a failed check can be
    // looked at.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/template-group-frame.png"));

    auto* box = Item<QGroupBox>(dialog, IDC_GROUP);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(grouptest::FirstControl(box), Item<QWidget>(dialog, IDC_RADIO_A));
    grouptest::ExpectFirstControlInsideFrame(picture, &dialog, box);
    const QRect frame = grouptest::FrameInPicture(picture, &dialog, box);

    // The title's text: its dark pixels above the first control.
    QRect text;
    // The rows run from the box's top at 68 * 12 / 8 = 102 to the first control's at 78 * 12 / 8 =
    // 117, so the radio button's own label is not taken for the title. The columns stop 8 pixels
    // short of the right line for the same reason.
    for (int y = box->y(); y < Item<QWidget>(dialog, IDC_RADIO_A)->y(); ++y)
        for (int x = box->x(); x < frame.right() - 8; ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                text |= QRect(x, y, 1, 1);
    ASSERT_FALSE(text.isEmpty());
    // Together these two put the frame's top line strictly between the first and last rows of the
    // title's ink.
    EXPECT_LT(text.top(), frame.top());
    EXPECT_GT(text.bottom(), frame.top());

    // Sampled in the box's top right corner, above the frame line and past the title. A pixel
    // counts as line when its grey differs from this by more than 12, so slight shading is not
    // taken for one.
    const int background = qGray(picture.pixel(box->geometry().right(), box->y()));
    auto outline = [&](int x, int y) { return std::abs(qGray(picture.pixel(x, y)) - background) > 12; };
    // Three pixels from the text must still be gap and eight pixels must be line again, which
    // bounds the gap's width on the right.
    EXPECT_FALSE(outline(text.left() - 3, frame.top())) << "a gap before the text";
    EXPECT_FALSE(outline(text.right() + 3, frame.top())) << "and after it";
    EXPECT_TRUE(outline(text.right() + 8, frame.top())) << "the line on after the title";
    EXPECT_TRUE(outline(frame.left() + 4, frame.top())) << "the line before the title";
    EXPECT_TRUE(outline(frame.left(), frame.top() + 4)) << "the left line up to the corner";
}

TEST(DialogTest, EndDialogInsideOnInitDialogReturnsAtOnce) {
    TestDialog dialog;
    bool shown = false;
    dialog.onInit = [&](TestDialog& d) {
        d.EndDialog(42);
        shown = d.isVisible();
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If a modal loop did start, nothing else would end it. The timer closes the dialog after two
    // seconds with -7, a code the test does not expect, so it fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] { dialog.done(-7); });
    watchdog.start(2000);
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(watchdog.isActive()) << "no modal loop ran";
    EXPECT_FALSE(dialog.GetSafeHwnd()) << "the run's end destroys the window";
}

TEST(DialogTest, EnterRunsOnOkAndEscCancels) {
    {
        TestDialog dialog;
        WhenModal([](QWidget* modal) {
            Item<QLineEdit>(*modal, IDC_EDIT)->setFocus();
            // The edit already holds the loaded text with the cursor at its end, so the keys
            // append. The result "initial typed" therefore proves the load as well as the store.
            QTest::keyClicks(Item<QLineEdit>(*modal, IDC_EDIT), QStringLiteral(" typed"));
            Key(modal, Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.okCalls, 1);
        EXPECT_EQ(dialog.name, QStringLiteral("initial typed")) << "OnOK stores the controls";
    }
    {
        TestDialog dialog;
        WhenModal([](QWidget* modal) { Key(modal, Qt::Key_Escape); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.okCalls, 0);
        EXPECT_EQ(dialog.name, QStringLiteral("initial"));
    }
    {
        TestDialog dialog;
        WhenModal([](QWidget* modal) { modal->close(); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the close box cancels";
    }
    {
        // Enter on a focused push button presses that button.
        TestDialog dialog;
        WhenModal([](QWidget* modal) {
            Item<QPushButton>(*modal, IDC_APPLY)->setFocus();
            Key(modal, Qt::Key_Return);
            // Apply does not end the dialog, so Esc has to. An Enter that went to the default
            // button instead would have returned IDOK and raised okCalls.
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(dialog.events.contains(QStringLiteral("apply clicked")));
        EXPECT_EQ(dialog.okCalls, 0);
    }
    {
        // Without a default button Enter still runs OnOK.
        static constexpr DialogItem items[] = {
            {IDC_EDIT, ControlKind::Edit, kDialogTab, 5, 5, 50, 14, ""},
            {IDC_APPLY, ControlKind::PushButton, kDialogTab, 5, 25, 50, 14, "Apply"},
        };
        static constexpr DialogTemplate plain{"Plain", 0, 100, 50, "MS Shell Dlg", 8, items};
        // The base class is used here because this template lacks most of the controls that
        // TestDialog exchanges.
        Dialog dialog(&plain);
        WhenModal([](QWidget* modal) {
            Item<QLineEdit>(*modal, IDC_EDIT)->setFocus();
            QTest::keyClick(Item<QLineEdit>(*modal, IDC_EDIT), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);

        // A data exchange that fails (its controls are missing here) keeps the dialog open.
        TestDialog failing(&plain);
        bool stayedOpen = false;
        WhenModal([&](QWidget* modal) {
            // OnOK runs and is counted, but the check box, radio and combo exchanges find no
            // control, so the dialog stays. Visibility is read before Esc, which is then needed to
            // leave the loop.
            Key(modal, Qt::Key_Return);
            stayedOpen = modal->isVisible();
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(failing.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(failing.okCalls, 1);
    }
}

TEST(DialogTest, NotificationsFireForTheChangesWindowsNotifies) {
    TestDialog dialog;
    // Create shows the dialog without a modal loop, so the test can drive the controls directly.
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Loading the edit during Create changes its text and may already have been recorded.
    dialog.events.clear();

    auto* check = Item<QCheckBox>(dialog, IDC_CHECK);
    check->setChecked(true);
    EXPECT_TRUE(dialog.events.isEmpty()) << "a check made by code is no click";
    // The control is 120 pixels wide but only its box and label react to the mouse. A click at x =
    // 6 hits the box, where the widget's centre might miss both.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    EXPECT_EQ(dialog.events, QStringList{QStringLiteral("check clicked")});

    dialog.events.clear();
    auto* combo = Item<QComboBox>(dialog, IDC_COMBO);
    // Loading selected entry 2, so this is a real change. It also leaves room below: Down moves
    // from 0 to 1, whereas on the last entry it would change nothing.
    combo->setCurrentIndex(0);
    EXPECT_TRUE(dialog.events.isEmpty()) << "a selection made by code sends no CBN_SELCHANGE";
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dialog.events, QStringList{QStringLiteral("combo selchange")});

    dialog.events.clear();
    SetWindowTextOf(dialog.GetDlgItem(IDC_EDIT), QStringLiteral("by code"));
    EXPECT_EQ(dialog.events, QStringList{QStringLiteral("edit change")}) << "EN_CHANGE also for code";

    dialog.events.clear();
    auto* list = Item<QTreeWidget>(dialog, IDC_LISTVIEW);
    // The tree takes ownership of the row. Exactly one event is expected after both calls, so
    // adding the row must not notify by itself.
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("row")}));
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(dialog.events, QStringList{QStringLiteral("listview change")})
        << "the selection change also for code";

    dialog.events.clear();
    QTest::mouseClick(Item<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << "IDCANCEL's click runs OnCancel";
}

TEST(DialogTest, ASelectionModelReplacedInOnInitDialogStillNotifies) {
    TestDialog dialog;
    dialog.onInit = [](TestDialog& d) {
        auto* list = Item<QTreeWidget>(d, IDC_LISTVIEW);
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("row")}));
        // Connections to the previous selection model no longer hear this list's changes, so
        // notifications must follow the model in use after OnInitDialog. The new model is a child
        // of the list and is destroyed with it.
        list->setSelectionModel(new QItemSelectionModel(list->model(), list));
    };
    ASSERT_TRUE(dialog.Create());
    dialog.events.clear();
    auto* list = Item<QTreeWidget>(dialog, IDC_LISTVIEW);
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(dialog.events, QStringList{QStringLiteral("listview change")});
}

TEST(DialogTest, DataExchangeLoadsAndStores) {
    TestDialog dialog;
    // Members set before Create are loaded while the dialog initialises, without a separate
    // UpdateData call.
    dialog.name = QStringLiteral("pump 4");
    dialog.check = BST_INDETERMINATE;
    dialog.radio = 2;
    dialog.comboIndex = 1;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(Item<QLineEdit>(dialog, IDC_EDIT)->text(), QStringLiteral("pump 4"));
    EXPECT_EQ(Item<QCheckBox>(dialog, IDC_CHECK)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(Item<QRadioButton>(dialog, IDC_RADIO_C)->isChecked());
    EXPECT_EQ(Item<QComboBox>(dialog, IDC_COMBO)->currentIndex(), 1);

    Item<QLineEdit>(dialog, IDC_EDIT)->setText(QStringLiteral("fan 2"));
    Item<QCheckBox>(dialog, IDC_CHECK)->setCheckState(Qt::Checked);
    Item<QRadioButton>(dialog, IDC_RADIO_A)->setChecked(true);
    Item<QComboBox>(dialog, IDC_COMBO)->setCurrentIndex(2);
    // Changing a control leaves the members alone until this call. True stores the controls into
    // the members, false loads the members into the controls.
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.name, QStringLiteral("fan 2"));
    EXPECT_EQ(dialog.check, BST_CHECKED);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_EQ(dialog.comboIndex, 2);

    // Qt refuses to uncheck the checked button of an exclusive group, so loading -1 takes more
    // than setChecked(false) on it. Storing afterwards must give -1 back, not 0.
    dialog.radio = -1;
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(Item<QRadioButton>(dialog, IDC_RADIO_A)->group()->checkedButton(), nullptr) << "-1 checks none";
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.radio, -1);

    QLineEdit* edit = nullptr;
    DataExchange dx(&dialog, true);
    // The pointer starts null, so it can only have come from the lookup by id.
    DDX_Control(&dx, IDC_EDIT, edit);
    EXPECT_EQ(edit, Item<QLineEdit>(dialog, IDC_EDIT));
    QString missing;
    // No control has the id 4711. The exchange records the failure in dx, which is how one missing
    // control makes a whole exchange fail.
    DDX_Text(&dx, 4711, missing);
    EXPECT_TRUE(dx.Failed());
}
