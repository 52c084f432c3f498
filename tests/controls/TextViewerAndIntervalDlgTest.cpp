// The text viewer and the interval length dialog driven through their controls: the range
// message and the reset to 1, grouped input, the caller's text left alone.
#include "controls/TextViewerDlg.h"
#include "controls/TimeIntLenDlg.h"

#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Opens each dialog through RunDriven, which hands the modal window to a lambda that types, clicks
// and checks, and then returns the dialog's result. The interval tests cover which input OK
// accepts and what a refusal leaves behind; GetValue is read after the dialog has closed. The text
// viewer tests check how the text is shown, and that typing into the box does not reach the
// caller's string.
constexpr int TEXT_VIEWER_AND_INTERVAL_DLG_IDC_PROMPT = 1408;
constexpr int IDC_VALUE = 1409;
constexpr int TEXT_VIEWER_AND_INTERVAL_DLG_IDC_UNIT = 2203;
constexpr int TEXT_VIEWER_AND_INTERVAL_DLG_IDC_TEXT = 1458;

class IntervalDlgTest : public ::testing::Test {
protected:
    // Grouping follows the regional settings, so "1,200" and the range message are only
    // predictable while English ones are in force. As a member it covers the whole of each test.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

TEST_F(IntervalDlgTest, OpensWithItsTextsAndTheGroupedValue) {
    TimeIntLenDlg dlg(QStringLiteral("Start data collection (manual)"),
                      QStringLiteral("Set required interval:"), 1200, 1440, QStringLiteral("minutes"));
    RunDriven(dlg, [](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Start data collection (manual)"));
        EXPECT_EQ(Item<QLabel>(modal, TEXT_VIEWER_AND_INTERVAL_DLG_IDC_PROMPT)->text(), QStringLiteral("Set required interval:"));
        EXPECT_EQ(Item<QLineEdit>(modal, IDC_VALUE)->text(), QStringLiteral("1,200"));
        EXPECT_EQ(Item<QLabel>(modal, TEXT_VIEWER_AND_INTERVAL_DLG_IDC_UNIT)->text(), QStringLiteral("minutes"));
        SaveArtefact(modal, QStringLiteral("time-interval-length"));
    });
    EXPECT_EQ(dlg.GetValue(), 1200); // cancelled: the initial value
}

TEST_F(IntervalDlgTest, OutOfRangeInputGivesTheRangeMessageAndStartsAgainAtOne) {
    // Zero, a negative number, letters, one above the maximum of 1440, and nothing at all: input
    // that is no number gets the same range message as a number outside the range.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"),
                                 QStringLiteral("1441"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        TimeIntLenDlg dlg(QStringLiteral("Interval"), QStringLiteral("Set:"), 10, 1440, QStringLiteral("s"));
        RunDriven(dlg, [&](QWidget* modal) {
            TypeInto(modal, IDC_VALUE, typed);
            const BoxSeen box = ClickAnswering(modal, IDOK);
            EXPECT_TRUE(box.shown);
            // Reads as 1 to 1,440: the first comma separates the limits, the second groups the
            // thousands.
            EXPECT_EQ(box.text, QStringLiteral("Value should be in a range <1,1,440>"));
            EXPECT_EQ(box.caption, QStringLiteral("Orvex 2026"));
            EXPECT_TRUE(modal->isVisible());
            auto* edit = Item<QLineEdit>(modal, IDC_VALUE);
            EXPECT_EQ(edit->text(), QStringLiteral("1"));
            // The 1 is selected and has the focus, so the next key typed replaces it.
            EXPECT_EQ(edit->selectedText(), QStringLiteral("1"));
            EXPECT_EQ(modal->focusWidget(), edit);
        });
        // The reset to 1 touches the edit box only; the dialog's value is still the 10 it was
        // opened with.
        EXPECT_EQ(dlg.GetValue(), 10);
    }
}

TEST_F(IntervalDlgTest, GroupedInputAtTheMaximumIsTaken) {
    // Covers both ends of the range: the maximum with and without its grouping comma, and the
    // minimum with blanks around it. The list takes its element type from the first entry, which
    // is why only that one spells out std::pair.
    for (const auto& [typed, expected] : {std::pair{QStringLiteral("1,440"), 1440},
                                          {QStringLiteral(" 1 "), 1},
                                          {QStringLiteral("1440"), 1440}}) {
        TimeIntLenDlg dlg(QStringLiteral("Interval"), QStringLiteral("Set:"), 10, 1440, QStringLiteral("s"));
        const int result = RunDriven(dlg, [&](QWidget* modal) {
            TypeInto(modal, IDC_VALUE, typed);
            const BoxSeen box = ClickAnswering(modal, IDOK);
            EXPECT_FALSE(box.shown);
            EXPECT_FALSE(modal->isVisible());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.GetValue(), expected);
    }
}

TEST(TextViewerDlgTest, ShowsTheTextUnwrappedAndNeverWritesItBack) {
    // The middle line has 307 characters, too long for the box, so the horizontal bar gets a range
    // only if the line is not wrapped.
    const QString text =
        QStringLiteral("Bit 0: power on\nBit 1: ") + QString(300, u'x') + QStringLiteral("\nBit 2");
    // The text is passed by address and declared before the dialog, so it outlives it.
    CTextViewerDlg dlg(&text, QStringLiteral("Unit status"));
    RunDriven(dlg, [&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Unit status"));
        auto* edit = Item<QPlainTextEdit>(modal, TEXT_VIEWER_AND_INTERVAL_DLG_IDC_TEXT);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), text);
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_TRUE(edit->horizontalScrollBar()->isVisible());
        // The vertical bar is expected even though the text has only three lines.
        EXPECT_TRUE(edit->verticalScrollBar()->isVisible());
        EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0); // the long line is not wrapped
        // The focus arrives with the dialog's activation, which a busy machine can delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 3000));
        SaveArtefact(modal, QStringLiteral("text-viewer"));
        // Typed before OK, so that a write-back on closing would show in the checks after the
        // dialog.
        QTest::keyClicks(edit, QStringLiteral("typed"));
        ClickButton(modal, IDOK);
        EXPECT_FALSE(modal->isVisible());
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Bit 0")));
    EXPECT_FALSE(text.contains(QStringLiteral("typed")));
}

TEST(TextViewerDlgTest, NoTextShowsAnEmptyBox) {
    // A null pointer is valid and means no text.
    CTextViewerDlg dlg(nullptr, QStringLiteral("Empty"));
    const int result = RunDriven(dlg, [](QWidget* modal) {
        auto* edit = Item<QPlainTextEdit>(modal, TEXT_VIEWER_AND_INTERVAL_DLG_IDC_TEXT);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->toPlainText().isEmpty());
        QTest::keyClicks(edit, QStringLiteral("abc"));
        // Escape has to close the dialog even after keys went to the text box, and counts as a
        // cancel.
        modaltest::Key(modal, Qt::Key_Escape);
        EXPECT_FALSE(modal->isVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
}

} // namespace
