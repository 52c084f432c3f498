// The label dialog driven through its controls: the lines of a stored text, the link box, and
// the keys of its text edit (Enter confirms, Ctrl+Enter starts a line).
#include "controls/DialogDriving.h"

#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>

using namespace platform::ui;
using controlstest::ClickButton;
using controlstest::RunDriven;
using modaltest::ClickIndicator;
using modaltest::Item;

namespace {

// Drives the label dialog as a user would: RunDriven shows it and hands its window to a callback,
// which finds the controls by the ids below, types, clicks and ends the dialog. Controls are read
// inside the callback, while the window is up; the result code, GetText and GetLink are checked
// after it returns. The cases cover how stored line ends become lines, what OK and Cancel do to
// the text and the link, which keys confirm, and whether the lines are really painted.
constexpr int IDC_LABEL_TEXT = 1458;
constexpr int IDC_LABEL_LINK = 1270;
constexpr int IDC_LABEL_OK = 1459;
constexpr int IDC_LABEL_CANCEL = 1460;
constexpr int IDC_LABEL_CAPTION = 1457;
constexpr int IDC_LABEL_HINT = 1239;

CEnterSendEdit* Edit(QWidget* modal) {
    return Item<CEnterSendEdit>(modal, IDC_LABEL_TEXT);
}

// Walks the document's blocks, one per line, so the result does not depend on which line end the
// text would be joined with. An empty document still has one block and gives a list with one empty
// string.
QStringList LabelAddOrEditDlgLines(const QPlainTextEdit* edit) {
    QStringList lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// The four positions are fillers; the tests here depend only on the text and the display part.
CMovableLabel StoredLabel(const QString& text, int displayPart) {
    CMovableLabel label;
    label.Setup(QStringLiteral("guid"), text, 1, 2, 3, 4, displayPart, CMovableLabel::kUserLabel, 0);
    return label;
}

TEST(LabelAddOrEditDlgTest, AStoredTextShowsItsLinesWhateverEndsThem) {
    struct Case {
        const char16_t* stored;
        int displayPart;
        // The link box is expected to be checked for a label that shows all its parts and clear
        // for one that shows just its box.
        bool linked;
    } const cases[] = {
        {u"a\rb", CMovableLabel::kShowAll, true},
        {u"a\r\nb", CMovableLabel::kShowBox, false},
        {u"a\nb", CMovableLabel::kShowAll, true}, // a lone LF is dropped
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        // Percent encoding makes the line ends visible in a failure message: "a\rb" is traced as
        // a%0Db.
        SCOPED_TRACE(stored.toUtf8().toPercentEncoding().constData());
        const CMovableLabel label = StoredLabel(stored, c.displayPart);
        CLabelAddOrEditDlg dialog(&label, nullptr);
        // Filled inside the callback and compared after it, because the controls are read while
        // the dialog is open.
        QStringList lines;
        bool checked = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            lines = LabelAddOrEditDlgLines(Edit(modal));
            checked = Item<QCheckBox>(modal, IDC_LABEL_LINK)->isChecked();
            ClickButton(modal, IDC_LABEL_OK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(checked, c.linked);
        EXPECT_EQ(dialog.GetLink(), c.linked ? 1 : 0);
        if (stored == u"a\nb") {
            EXPECT_EQ(lines, QStringList{QStringLiteral("ab")});
            EXPECT_EQ(dialog.GetText(), u"ab");
        } else {
            EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
            // The text always comes back with CR LF between its lines, so a stored "a\rb" is
            // returned as "a\r\nb" even though nothing was edited.
            EXPECT_EQ(dialog.GetText(), u"a\r\nb");
        }
    }
}

TEST(LabelAddOrEditDlgTest, TheEditFormWithoutALabelIsEmptyAndLinked) {
    // The cast selects the constructor that takes a label, and with it the edit form; the one
    // taking a QString opens the add form.
    CLabelAddOrEditDlg dialog(static_cast<const CMovableLabel*>(nullptr), nullptr);
    RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), u"Edit Label");
        EXPECT_TRUE(Edit(modal)->toPlainText().isEmpty());
        EXPECT_TRUE(Item<QCheckBox>(modal, IDC_LABEL_LINK)->isChecked());
        modal->close();
    });
}

TEST(LabelAddOrEditDlgTest, CancelAfterTypingKeepsTheTextAndTheLink) {
    CLabelAddOrEditDlg dialog(QStringLiteral("proposed"), nullptr);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), u"Add Label");
        EXPECT_EQ(Edit(modal)->toPlainText(), u"proposed");
        QTest::keyClicks(Edit(modal), QStringLiteral(" more"));
        // The box starts checked, so this click clears it. GetLink still being 1 afterwards shows
        // that Cancel discards the change.
        ClickIndicator(Item<QCheckBox>(modal, IDC_LABEL_LINK));
        ClickButton(modal, IDC_LABEL_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.GetText(), u"proposed");
    EXPECT_EQ(dialog.GetLink(), 1);
}

TEST(LabelAddOrEditDlgTest, EnterConfirmsEvenAnEmptyText) {
    // The main Return key, the keypad's Enter and Shift+Return all confirm; Ctrl is the modifier
    // that starts a line instead.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {{Qt::Key_Return, Qt::NoModifier},
                                                                {Qt::Key_Enter, Qt::KeypadModifier},
                                                                {Qt::Key_Return, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : enters) {
        SCOPED_TRACE(testing::Message() << key << " " << modifiers.toInt());
        CLabelAddOrEditDlg dialog(QStringLiteral("old"), nullptr);
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            // Clearing the box and deleting the text make both values differ from the initial
            // ones, so the checks below prove that Enter took them over from the controls as OK
            // does.
            ClickIndicator(Item<QCheckBox>(modal, IDC_LABEL_LINK));
            CEnterSendEdit* edit = Edit(modal);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, key, modifiers);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(dialog.GetText().isEmpty());
        EXPECT_EQ(dialog.GetLink(), 0);
    }
}

TEST(LabelAddOrEditDlgTest, CtrlEnterStartsALineWithoutConfirming) {
    CLabelAddOrEditDlg dialog(QString(), nullptr);
    bool openAfterCtrlEnter = false;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        CEnterSendEdit* edit = Edit(modal);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("y"));
        // Has to be read here: by the time RunDriven returns, the dialog is closed whichever key
        // closed it.
        openAfterCtrlEnter = modal->isVisible();
        EXPECT_EQ(LabelAddOrEditDlgLines(edit), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        // Enter on another control gives the dialog's default OK.
        Item<QCheckBox>(modal, IDC_LABEL_LINK)->setFocus();
        // Sent to the check box, so the key handling of the text edit has no part in this
        // confirmation.
        QTest::keyClick(Item<QCheckBox>(modal, IDC_LABEL_LINK), Qt::Key_Return);
    });
    EXPECT_TRUE(openAfterCtrlEnter);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetText(), u"x\r\ny");
}

TEST(LabelAddOrEditDlgTest, WithoutATargetTheEditIsAPlainOne) {
    // Created on its own, outside any dialog, so Return has nothing to confirm and starts a new
    // line as in an ordinary text edit.
    CEnterSendEdit edit;
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("p"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, QStringLiteral("q"));
    EXPECT_EQ(edit.GetCrLfText(), u"p\r\nq");
}

TEST(LabelAddOrEditDlgTest, ShowsItsTextsAndTheTypedLines) {
    CLabelAddOrEditDlg dialog(QStringLiteral("first\r\nsecond"), nullptr);
    RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(Item<QLabel>(modal, IDC_LABEL_CAPTION)->text(), u"Text:");
        EXPECT_EQ(Item<QLabel>(modal, IDC_LABEL_HINT)->text(), u"Next line Ctrl+Enter");
        EXPECT_EQ(Item<QCheckBox>(modal, IDC_LABEL_LINK)->text(), u"Link to value");
        CEnterSendEdit* edit = Edit(modal);
        // Without wrapping each block takes up exactly one drawn line, which the band check below
        // relies on.
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        const QImage picture = controlstest::SaveArtefact(modal, QStringLiteral("LabelAddOrEditDlg"));
        // Both lines are drawn: dark pixels in each line's band of the edit's viewport.
        const QPoint origin = edit->viewport()->mapTo(modal, QPoint(0, 0));
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            // The rectangle at the block's start gives the line's top and bottom in viewport
            // coordinates; adding origin turns them into coordinates of the saved picture.
            const QRect line = edit->cursorRect(QTextCursor(block));
            // Starts at white and keeps the smallest grey value found in the first 60 pixels of
            // the band.
            int darkest = 255;
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = 0; x < 60; ++x)
                    darkest = std::min(darkest, qGray(picture.pixel(origin + QPoint(x, y))));
            // On a light background a line that was not painted would stay near 255 and fail; the
            // strokes of its text have to bring the minimum below 100.
            EXPECT_LT(darkest, 100) << block.text().toStdString();
        }
        modal->close();
    });
}

} // namespace
