// The message dialogs with a check box, driven modally: what they show, and the answer and
// check state they hand back for each way of ending them.
#include "controls/MessageBoxCheck.h"

#include "ModalDriver.h"
#include "core/texts/StrCommon.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace platform::ui;
using namespace modaltest;

namespace {

// Item finds the controls by these ids, which have to match those of the dialogs under test. The
// one-button dialog is ended through IDOK instead of an id from this list.
constexpr int IDC_CHECK = 1256;
constexpr int IDC_TEXT = 1257;
constexpr int IDC_YES = 1624;
constexpr int IDC_NO = 1625;

// The ways a user can end a dialog. Ok is used with the one-button dialog, Yes and No with the
// other, and the remaining three with both.
enum class End { Ok, Yes, No, Esc, Enter, CloseBox };

void EndBy(QWidget* modal, End end) {
    switch (end) {
    case End::Ok:
        QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
        break;
    case End::Yes:
        QTest::mouseClick(Item<QPushButton>(modal, IDC_YES), Qt::LeftButton);
        break;
    case End::No:
        QTest::mouseClick(Item<QPushButton>(modal, IDC_NO), Qt::LeftButton);
        break;
    case End::Esc:
        Key(modal, Qt::Key_Escape);
        break;
    case End::Enter:
        // The key goes to the dialog and not to a particular button, so the result shows which
        // button acts as the default: OK in one dialog, Yes in the other.
        Key(modal, Qt::Key_Return);
        break;
    case End::CloseBox:
        // Closing the widget stands for the title bar's close box and must give the same result as
        // Escape.
        modal->close();
        break;
    }
}

// The dialog's texts and first check state, copied while it is open because the expectations run
// after DoModal.
struct MessageBoxCheckShown {
    QString caption;
    QString text;
    QString checkText;
    bool checked = false;
    QString yesText;
    QString noText;
};

// What the dialog shows; then the check box is clicked when asked and the dialog ended.
MessageBoxCheckShown LookToggleAndEnd(QWidget* modal, bool toggle, End end) {
    MessageBoxCheckShown shown;
    shown.caption = modal->windowTitle();
    shown.text = Item<QLabel>(modal, IDC_TEXT)->text();
    auto* check = Item<QCheckBox>(modal, IDC_CHECK);
    shown.checkText = check->text();
    // Read before the box is clicked, so it holds the state the dialog was opened with and can be
    // compared with the case's `initial`.
    shown.checked = check->isChecked();
    // The buttons are looked up with a null test because this function also serves the dialog that
    // has only OK; its yesText and noText stay empty.
    if (auto* yes = Item<QPushButton>(modal, IDC_YES))
        shown.yesText = yes->text();
    if (auto* no = Item<QPushButton>(modal, IDC_NO))
        shown.noText = no->text();
    if (toggle)
        ClickIndicator(check);
    EndBy(modal, end);
    return shown;
}

} // namespace

TEST(MessageWithCheckTest, ShowsTheTextsAndHandsBackTheCheckStateOnOk) {
    struct Case {
        const char* name;
        bool initial;
        bool toggle;
        End end;
        int result;
        bool checked;
    };
    // OK and Enter hand back what the box shows at the end: false, toggled once, gives true.
    // Escape and the close box drop the click: opened with true and unticked on screen, m_bChecked
    // is still true.
    const Case cases[] = {
        {"ok after ticking", false, true, End::Ok, IDOK, true},
        {"ok after unticking", true, true, End::Ok, IDOK, false},
        {"enter is ok", false, true, End::Enter, IDOK, true},
        {"esc keeps the handed-in state", true, true, End::Esc, IDCANCEL, true},
        {"close box keeps it too", false, true, End::CloseBox, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWithCheck dialog(nullptr, QStringLiteral("Info"),
                                QStringLiteral("No Data Cells containing data found!"),
                                QStringLiteral("Do not show this message again"), c.initial);
        MessageBoxCheckShown shown;
        // Set up before DoModal, which blocks until EndBy has ended the dialog; `shown` is filled
        // by the time it returns.
        WhenModal([&](QWidget* modal) { shown = LookToggleAndEnd(modal, c.toggle, c.end); });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_bChecked, c.checked);
        EXPECT_EQ(shown.caption, QStringLiteral("Info"));
        EXPECT_EQ(shown.text, QStringLiteral("No Data Cells containing data found!"));
        EXPECT_EQ(shown.checkText, QStringLiteral("Do not show this message again"));
        EXPECT_EQ(shown.checked, c.initial);
    }
}

TEST(MessageWithCheckTest, YesNoGivesTheAnswerAndTheCheckState) {
    struct Case {
        const char* name;
        bool initial;
        bool toggle;
        End end;
        int result;
        int answer;
        bool checked;
    };
    // For Yes and No the return value and m_nAnswer agree, and the box's final state is kept.
    // Cancelling returns IDCANCEL but leaves the answer at -1 and the check state as handed in:
    // the last case starts ticked, is unticked on screen and still ends with true.
    const Case cases[] = {
        {"no with the box ticked", false, true, End::No, IDNO, IDNO, true},
        {"yes unticked", false, false, End::Yes, IDYES, IDYES, false},
        {"yes after unticking", true, true, End::Yes, IDYES, IDYES, false},
        {"enter is yes", false, false, End::Enter, IDYES, IDYES, false},
        {"esc: cancelled, no answer, state as handed in", false, true, End::Esc, IDCANCEL, -1, false},
        {"close box the same", true, true, End::CloseBox, IDCANCEL, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWithCheckYesNo dialog(nullptr, QStringLiteral("Info"),
                                     QStringLiteral("Defragment database file x?"),
                                     QStringLiteral("Don't ask me again"), c.initial);
        // The answer is -1 before the dialog runs, so a -1 after cancelling means that no answer
        // was ever stored.
        EXPECT_EQ(dialog.m_nAnswer, -1);
        MessageBoxCheckShown shown;
        WhenModal([&](QWidget* modal) { shown = LookToggleAndEnd(modal, c.toggle, c.end); });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_nAnswer, c.answer);
        EXPECT_EQ(dialog.m_bChecked, c.checked);
        EXPECT_EQ(shown.caption, QStringLiteral("Info"));
        EXPECT_EQ(shown.text, QStringLiteral("Defragment database file x?"));
        EXPECT_EQ(shown.checkText, QStringLiteral("Don't ask me again"));
        EXPECT_EQ(shown.checked, c.initial);
        EXPECT_EQ(shown.yesText, g_strCommon.Yes);
        EXPECT_EQ(shown.noText, g_strCommon.No);
    }
}

TEST(MessageWithCheckTest, TemplatesPlaceTheControlsInDialogUnits) {
    MessageWithCheckYesNo dialog(nullptr, QString(), QString(), QString(), false);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. The height of 60 units is 60 * 12 / 8 = 90 pixels and the check box's 176 units
    // are 176 * 6 / 4 = 264. The text's width comes to 460.5, so rounding matters and the expected
    // sizes go through MulDiv.
    WhenModal([](QWidget* modal) {
        // 321 x 60 units at 6 x 12 base units.
        EXPECT_EQ(modal->size(), QSize(MulDiv(321, 6, 4), MulDiv(60, 12, 8)));
        const QRect text = Item<QLabel>(modal, IDC_TEXT)->geometry();
        EXPECT_EQ(text.width(), MulDiv(307, 6, 4));
        EXPECT_EQ(text.height(), MulDiv(30, 12, 8));
        EXPECT_EQ(Item<QCheckBox>(modal, IDC_CHECK)->width(), MulDiv(176, 6, 4));
        const QRect yes = Item<QPushButton>(modal, IDC_YES)->geometry();
        const QRect no = Item<QPushButton>(modal, IDC_NO)->geometry();
        // Only the relative places of the buttons are checked: Yes ends before No begins, and No
        // starts below the text.
        EXPECT_LT(yes.right(), no.left()) << "No is rightmost";
        EXPECT_GT(no.top(), text.bottom());
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
