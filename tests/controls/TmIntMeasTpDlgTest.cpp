// The time interval and measurement type dialog driven through its controls: open ends, the
// pickers following their check boxes, an unchecked end ignoring its pickers, the order and
// kind refusals keeping the dialog and its input, and the answer handed back.
#include "controls/TmIntMeasTpDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "TimeTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTimeEdit>

#include <cfloat>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::Darkest;
using controlstest::ProgramMs;

namespace {

// Drives the dialog from lambdas that WhenModal runs once the window is up. Each is registered
// before DoModal, because DoModal does not return until the lambda has closed the dialog. The
// lambdas mostly record what they see into locals, and the checks follow after the return,
// together with the four getters. An open end is passed and handed back as -DBL_MAX or DBL_MAX and
// shows as an unchecked box.
constexpr int IDC_STATIC_CHECK = 2051;
constexpr int IDC_DYNAMIC_CHECK = 2052;
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;

// True only if both pickers are enabled; false means that at least one of them is not.
bool TmIntMeasTpDlgPickersEnabled(QWidget* modal, int dateId, int timeId) {
    return Item<QDateEdit>(modal, dateId)->isEnabled() && Item<QTimeEdit>(modal, timeId)->isEnabled();
}

// Joins the two pickers into one program time through ProgramMs, the function that also makes the
// expected values, so that the tests can compare with ==.
double TmIntMeasTpDlgShown(QWidget* modal, int dateId, int timeId) {
    const QDate d = Item<QDateEdit>(modal, dateId)->date();
    const QTime t = Item<QTimeEdit>(modal, timeId)->time();
    return ProgramMs(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

bool Checked(QWidget* modal, int id) {
    return Item<QCheckBox>(modal, id)->isChecked();
}

class TmIntMeasTpDlgTest : public ::testing::Test {
protected:
    ScopedRegionalSettings m_english{EnglishSettings()};
    // The start has seconds other than zero, so a time picker that dropped them would fail the
    // comparison.
    const double m_From = ProgramMs(2025, 6, 3, 7, 30, 15);
    const double m_To = ProgramMs(2025, 6, 4, 18, 0, 0);
};

} // namespace

TEST_F(TmIntMeasTpDlgTest, OpenEndsPassAndTheBoxesSwitchTheirPickers) {
    TmIntMeasTpDlg dialog("Delete data", -DBL_MAX, DBL_MAX, 1, 0);
    QStringList texts;
    // Each of these locals starts with a value that fails its check below, for instance 255 where
    // a dark mark is expected, so a lambda that never ran cannot pass.
    bool fromEnabled = true, toEnabled = true, fromAfterTick = false, toAfterTick = false,
         fromAfterUntick = true;
    bool staticChecked = false, dynamicChecked = true;
    int staticMark = 255, dynamicMark = 0, disabledText = 0, enabledText = 255;
    WhenModal([&](QWidget* modal) {
        // Taken before the first click, while the start's date is still disabled; disabledText
        // comes from this picture.
        const QImage picture = controlstest::SaveArtefact(modal, "TmIntMeasTpDlg");
        staticMark = Darkest(picture, modal, Item<QCheckBox>(modal, IDC_STATIC_CHECK));
        dynamicMark = Darkest(picture, modal, Item<QCheckBox>(modal, IDC_DYNAMIC_CHECK));
        disabledText = Darkest(picture, modal, Item<QDateEdit>(modal, IDC_FROM_DATE));
        texts << modal->windowTitle() << Item<QGroupBox>(modal, 2053)->title()
              << Item<QCheckBox>(modal, IDC_FROM_CHECK)->text()
              << Item<QCheckBox>(modal, IDC_TO_CHECK)->text() << Item<QGroupBox>(modal, 2054)->title()
              << Item<QCheckBox>(modal, IDC_STATIC_CHECK)->text()
              << Item<QCheckBox>(modal, IDC_DYNAMIC_CHECK)->text() << Item<QPushButton>(modal, IDC_OK)->text()
              << Item<QPushButton>(modal, IDC_CANCEL)->text();
        fromEnabled = TmIntMeasTpDlgPickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        toEnabled = TmIntMeasTpDlgPickersEnabled(modal, IDC_TO_DATE, IDC_TO_TIME);
        staticChecked = Checked(modal, IDC_STATIC_CHECK);
        dynamicChecked = Checked(modal, IDC_DYNAMIC_CHECK);
        ClickIndicator(Item<QCheckBox>(modal, IDC_FROM_CHECK));
        fromAfterTick = TmIntMeasTpDlgPickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        // Needs a fresh grab, since the first picture still shows the disabled state.
        enabledText = Darkest(modal->grab().toImage(), modal, Item<QDateEdit>(modal, IDC_FROM_DATE));
        ClickIndicator(Item<QCheckBox>(modal, IDC_TO_CHECK));
        toAfterTick = TmIntMeasTpDlgPickersEnabled(modal, IDC_TO_DATE, IDC_TO_TIME);
        // Both boxes are unticked again before OK, so the ends have to come back as open, although
        // the pickers were enabled in between.
        ClickIndicator(Item<QCheckBox>(modal, IDC_FROM_CHECK));
        fromAfterUntick = TmIntMeasTpDlgPickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        ClickIndicator(Item<QCheckBox>(modal, IDC_TO_CHECK));
        ClickButton(modal, IDC_OK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(texts, (QStringList{"Delete data", "Time interval", "From", "To", "Meas. Type", "Static",
                                  "Dynamic", "OK", "Cancel"}));
    EXPECT_FALSE(fromEnabled);
    EXPECT_FALSE(toEnabled);
    EXPECT_TRUE(fromAfterTick);
    EXPECT_TRUE(toAfterTick);
    EXPECT_FALSE(fromAfterUntick);
    EXPECT_TRUE(staticChecked);
    EXPECT_FALSE(dynamicChecked);
    // The picture: a dark mark in the checked box only, the start's date greyed until ticked.
    EXPECT_LT(staticMark, 100);
    EXPECT_GT(dynamicMark, 180);
    EXPECT_LT(enabledText, 100);
    EXPECT_GT(disabledText, enabledText + 60);
    EXPECT_EQ(dialog.GetFrom(), -DBL_MAX);
    EXPECT_EQ(dialog.GetTo(), DBL_MAX);
    EXPECT_EQ(dialog.GetStatic(), 1);
    EXPECT_EQ(dialog.GetDynamic(), 0);
}

TEST_F(TmIntMeasTpDlgTest, GivenEndsShowAndAnUncheckedStartIgnoresItsPickers) {
    TmIntMeasTpDlg dialog("Delete data", m_From, m_To, 0, 1);
    double fromShown = 0, toShown = 0;
    bool bothChecked = false;
    WhenModal([&](QWidget* modal) {
        fromShown = TmIntMeasTpDlgShown(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        toShown = TmIntMeasTpDlgShown(modal, IDC_TO_DATE, IDC_TO_TIME);
        bothChecked = Checked(modal, IDC_FROM_CHECK) && Checked(modal, IDC_TO_CHECK) &&
                      TmIntMeasTpDlgPickersEnabled(modal, IDC_FROM_DATE, IDC_FROM_TIME);
        // A start after the end in the pickers does not matter once "From" is unchecked.
        Item<QDateEdit>(modal, IDC_FROM_DATE)->setDate(QDate(2030, 1, 1));
        ClickIndicator(Item<QCheckBox>(modal, IDC_FROM_CHECK));
        // Static goes from 0 to 1 while dynamic keeps its 1, so both kinds come back set.
        ClickIndicator(Item<QCheckBox>(modal, IDC_STATIC_CHECK));
        // Return has to work like a click on OK.
        Key(modal, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(fromShown, m_From);
    EXPECT_EQ(toShown, m_To);
    EXPECT_TRUE(bothChecked);
    // The unchecked start comes back as open, neither as the 2030 date in the picker nor as the
    // start that was given.
    EXPECT_EQ(dialog.GetFrom(), -DBL_MAX);
    EXPECT_EQ(dialog.GetTo(), m_To);
    EXPECT_EQ(dialog.GetStatic(), 1);
    EXPECT_EQ(dialog.GetDynamic(), 1);
}

TEST_F(TmIntMeasTpDlgTest, EqualEndsAreRefusedWithTheOrderMessage) {
    // The order is strict, so equal ends are refused too. Both kinds are set, which leaves the
    // order as the only reason for a refusal.
    TmIntMeasTpDlg dialog("Delete data", m_From, m_From, 1, 1);
    BoxSeen box;
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        // Armed before the click, because the message box opens inside the click and blocks it
        // until it is answered.
        AnswerNextBox(box, modal);
        ClickButton(modal, IDC_OK);
        stayed = modal->isVisible();
        // The refusal leaves the dialog open; without this DoModal would not return.
        ClickButton(modal, IDC_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(box.text, "Date from, must be lower than date to.");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(dialog.GetFrom(), m_From);
    EXPECT_EQ(dialog.GetTo(), m_From);
}

TEST_F(TmIntMeasTpDlgTest, NoKindCheckedInformsAndKeepsTheInput) {
    // The kind comes first: the reversed ends are not reported until a kind is checked.
    TmIntMeasTpDlg dialog("Delete data", m_To, m_From, 1, 0);
    BoxSeen kindBox, orderBox;
    bool stayed = false, inputKept = false;
    WhenModal([&](QWidget* modal) {
        // Unticks the only checked kind, so that the first OK meets both errors at once: no kind
        // and reversed ends.
        ClickIndicator(Item<QCheckBox>(modal, IDC_STATIC_CHECK));
        AnswerNextBox(kindBox, modal);
        ClickButton(modal, IDC_OK);
        stayed = modal->isVisible();
        // Read after the first refusal: both kind boxes are still clear, and the reversed ends
        // still stand in their pickers.
        inputKept = !Checked(modal, IDC_STATIC_CHECK) && !Checked(modal, IDC_DYNAMIC_CHECK) &&
                    Checked(modal, IDC_FROM_CHECK) &&
                    TmIntMeasTpDlgShown(modal, IDC_FROM_DATE, IDC_FROM_TIME) == m_To &&
                    TmIntMeasTpDlgShown(modal, IDC_TO_DATE, IDC_TO_TIME) == m_From;
        // With a kind checked, the same ends now reach the order check, and the second OK brings
        // up the order message.
        ClickIndicator(Item<QCheckBox>(modal, IDC_DYNAMIC_CHECK));
        AnswerNextBox(orderBox, modal);
        ClickButton(modal, IDC_OK);
        // Opening the end removes the conflict without touching a picker: the start is then
        // compared with no end at all, and the third OK is accepted.
        ClickIndicator(Item<QCheckBox>(modal, IDC_TO_CHECK));
        ClickButton(modal, IDC_OK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(inputKept);
    EXPECT_EQ(kindBox.text, "Please check data type static, dynamic or both");
    EXPECT_EQ(kindBox.caption, "Info");
    EXPECT_EQ(kindBox.icon, QMessageBox::Information);
    EXPECT_EQ(orderBox.text, "Date from, must be lower than date to.");
    EXPECT_EQ(dialog.GetFrom(), m_To);
    // The unchecked end comes back as open, although its pickers still hold m_From.
    EXPECT_EQ(dialog.GetTo(), DBL_MAX);
    EXPECT_EQ(dialog.GetStatic(), 0);
    EXPECT_EQ(dialog.GetDynamic(), 1);
}
