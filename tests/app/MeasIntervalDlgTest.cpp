// The measuring-interval dialog driven modally: what it shows for each proposal, which
// counts OK takes, the messages of the refusals (the dialog staying open), and the copy
// back of EditMeasureInterval.
#include "controls/MeasIntervalDlg.h"

#include "ModalDriver.h"
#include "core/LocaleTestSupport.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace platform::ui;
using namespace modaltest;

// gtest prints a MeasureInterval through this operator when a comparison fails, so {2, 7, 0} shows
// as (2, 7, 0) instead of raw bytes.
static std::ostream& operator<<(std::ostream& os, const MeasureInterval& i) {
    return os << "(" << i.mode << ", " << i.count << ", " << i.unit << ")";
}

namespace {

// Item looks the controls up by these numbers, so they have to equal the ids the dialog gives its
// controls.
constexpr int IDC_NEVER = 2019;
constexpr int IDC_EVERYTIME = 2017;
constexpr int IDC_INTERVAL = 1802;
constexpr int IDC_COUNT = 2078;
constexpr int IDC_UNIT = 2077;

// A copy of the dialog's state taken while it is open, so the expectations can run after DoModal
// has returned.
struct MeasIntervalDlgSeen {
    int checkedRadio = 0; // the id, 0 for none
    QString count;
    QString unit;
    bool countEnabled = false;
    bool unitEnabled = false;
};

MeasIntervalDlgSeen MeasIntervalDlgLook(QWidget* modal) {
    MeasIntervalDlgSeen seen;
    // checkedRadio keeps its 0 when no button is checked, which is how the mode 5 case recognises
    // a dialog without a chosen option.
    for (int id : {IDC_NEVER, IDC_EVERYTIME, IDC_INTERVAL})
        if (Item<QRadioButton>(modal, id)->isChecked())
            seen.checkedRadio = id;
    seen.count = Item<QLineEdit>(modal, IDC_COUNT)->text();
    seen.unit = Item<QComboBox>(modal, IDC_UNIT)->currentText();
    seen.countEnabled = Item<QLineEdit>(modal, IDC_COUNT)->isEnabled();
    seen.unitEnabled = Item<QComboBox>(modal, IDC_UNIT)->isEnabled();
    return seen;
}

void ClickOption(QWidget* modal, int id) {
    ClickIndicator(Item<QRadioButton>(modal, id));
}

void MeasIntervalDlgClickOk(QWidget* modal) {
    QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
}

// The text is typed as key events instead of being set, so whatever the edit does with typed input
// takes part in the test. Clearing first makes the typed text replace the proposal's count.
void SetCount(QWidget* modal, const QString& text) {
    auto* edit = Item<QLineEdit>(modal, IDC_COUNT);
    edit->clear();
    QTest::keyClicks(edit, text);
}

class IntervalDlgTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so English settings are in force
    // throughout each test. The grouped forms "1,500" and "1,000" depend on the comma as thousands
    // separator.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

} // namespace

TEST_F(IntervalDlgTest, ShowsTheProposalByMode) {
    struct Case {
        const char* name;
        MeasureInterval proposal;
        int radio;
        const char* count;
        const char* unit;
        bool enabled;
    };
    // Modes 0 and 1 leave count and unit blank and disabled even though the proposal carries a 7.
    // Mode 2 fills them: {2, 1500, 2} shows "1,500" and "Month". Unit 5 matches no entry, so the
    // unit stays blank while the count still shows. Mode 5 checks no option and shows no values,
    // yet leaves both fields enabled.
    const Case cases[] = {
        {"never", {0, 7, 0}, IDC_NEVER, "", "", false},
        {"every time", {1, 7, 1}, IDC_EVERYTIME, "", "", false},
        {"every 7 days", {2, 7, 0}, IDC_INTERVAL, "7", "Day", true},
        {"grouped count, months", {2, 1500, 2}, IDC_INTERVAL, "1,500", "Month", true},
        {"unit outside 0 to 2", {2, 3, 5}, IDC_INTERVAL, "3", "", true},
        {"mode 5: no option", {5, 3, 1}, 0, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntervalDlg dialog(c.proposal);
        MeasIntervalDlgSeen seen;
        QString caption;
        QStringList units;
        // Set up before DoModal because DoModal returns only once the dialog has ended. The lambda
        // runs while the dialog is open and fills the captured locals, which are compared
        // afterwards.
        WhenModal([&](QWidget* modal) {
            seen = MeasIntervalDlgLook(modal);
            caption = modal->windowTitle();
            auto* combo = Item<QComboBox>(modal, IDC_UNIT);
            // Text and item data are collected together, because the data is the number that ends
            // up in the interval's unit. The comparison below also fixes the order of the entries.
            for (int i = 0; i < combo->count(); ++i)
                units << combo->itemText(i) + "=" + combo->itemData(i).toString();
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(seen.checkedRadio, c.radio);
        EXPECT_EQ(seen.count, QString::fromUtf8(c.count));
        EXPECT_EQ(seen.unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(seen.countEnabled, c.enabled);
        EXPECT_EQ(seen.unitEnabled, c.enabled);
        EXPECT_EQ(caption, g_strCellDlg.Interval);
        EXPECT_EQ(units, (QStringList{"Day=0", "Week=1", "Month=2"}));
    }
}

TEST_F(IntervalDlgTest, OkTakesCountsOfZeroAndMoreWithTheUsersSeparator) {
    struct Case {
        const char* typed;
        int unitIndex;
        MeasureInterval result;
    };
    // The unit index equals the stored unit, as the entries are Day=0, Week=1 and Month=2. "1,000"
    // with index 2 therefore gives {2, 1000, 2}, and a count of 0 is accepted as it stands.
    const Case cases[] = {
        {"0", 0, {2, 0, 0}},
        {"14", 1, {2, 14, 1}},
        {"1,000", 2, {2, 1000, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The starting count of 7 is not among the expected results, so a dialog that merely kept
        // its proposal would fail each case.
        CIntervalDlg dialog(MeasureInterval{2, 7, 0});
        WhenModal([&](QWidget* modal) {
            SetCount(modal, QString::fromUtf8(c.typed));
            Item<QComboBox>(modal, IDC_UNIT)->setCurrentIndex(c.unitIndex);
            MeasIntervalDlgClickOk(modal);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_MeasInterval, c.result);
    }
}

TEST_F(IntervalDlgTest, AnInvalidCountIsRefusedAndTheDialogStays) {
    // A negative number, a number with trailing letters and a decimal fraction: none of them is a
    // whole count of zero or more.
    for (const char* typed : {"-1", "12a", "1.5"}) {
        SCOPED_TRACE(typed);
        CIntervalDlg dialog(MeasureInterval{2, 7, 0});
        BoxSeen box;
        bool stayed = false;
        QString selected;
        bool focused = false;
        WhenModal([&](QWidget* modal) {
            SetCount(modal, QString::fromUtf8(typed));
            // The message box opens during the click on OK, so its answer has to be arranged
            // before the click.
            AnswerNextBox(box, modal);
            MeasIntervalDlgClickOk(modal);
            // Taken after the box has been answered: the dialog must be visible and also be the
            // active modal widget again, which rules out a box still lying over it.
            stayed = modal->isVisible() && QApplication::activeModalWidget() == modal;
            auto* edit = Item<QLineEdit>(modal, IDC_COUNT);
            selected = edit->selectedText();
            focused = modal->focusWidget() == edit;
            Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, QStringLiteral("Invalid value '%1'").arg(QString::fromUtf8(typed)));
        EXPECT_EQ(box.caption, g_strCommon.Error);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused) << "the count gets the focus";
        EXPECT_EQ(selected, QString::fromUtf8(typed)) << "with its whole text selected";
        // A refused OK must not leave a partial result, so after the cancel the member still
        // equals the proposal.
        EXPECT_EQ(dialog.m_MeasInterval, (MeasureInterval{2, 7, 0}));
    }
}

TEST_F(IntervalDlgTest, AMissingUnitIsRefusedAndTheDialogStays) {
    // Unit 9 lies outside 0 to 2, so no entry is selected at the start, while the count of 4 is
    // valid. Only the unit can cause the refusal.
    CIntervalDlg dialog(MeasureInterval{2, 4, 9});
    BoxSeen box;
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        AnswerNextBox(box, modal);
        MeasIntervalDlgClickOk(modal);
        stayed = modal->isVisible();
        // Choosing the unit then lets OK through.
        Item<QComboBox>(modal, IDC_UNIT)->setCurrentIndex(1);
        MeasIntervalDlgClickOk(modal);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The box belongs to the first OK. The second one passes with index 1 chosen, which turns {2,
    // 4, 9} into {2, 4, 1}.
    EXPECT_EQ(box.text, QStringLiteral("Err combo"));
    EXPECT_EQ(box.caption, g_strCommon.Error);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dialog.m_MeasInterval, (MeasureInterval{2, 4, 1}));
}

TEST_F(IntervalDlgTest, NoOptionCheckedEndsCancelledAfterTheMessage) {
    // Mode 5 matches none of the three options, so OK finds no button checked.
    CIntervalDlg dialog(MeasureInterval{5, 3, 1});
    BoxSeen box;
    WhenModal([&](QWidget* modal) {
        AnswerNextBox(box, modal);
        MeasIntervalDlgClickOk(modal);
    });
    // The driver sends no Escape here: unlike the refusals above, this message is followed by the
    // dialog ending itself, with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(box.text, QStringLiteral("? btn"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
}

TEST_F(IntervalDlgTest, TheOptionsSwitchTheCountAndUnitAndOkTakesTheMode) {
    CIntervalDlg dialog(MeasureInterval{2, 7, 0});
    std::vector<bool> enabled;
    WhenModal([&](QWidget* modal) {
        ClickOption(modal, IDC_NEVER);
        // With "or", false proves that both fields are disabled. The interval option below uses
        // "and", so that true proves both are enabled; swapping the operators would let one wrong
        // field pass.
        enabled.push_back(MeasIntervalDlgLook(modal).countEnabled || MeasIntervalDlgLook(modal).unitEnabled);
        ClickOption(modal, IDC_INTERVAL);
        enabled.push_back(MeasIntervalDlgLook(modal).countEnabled && MeasIntervalDlgLook(modal).unitEnabled);
        ClickOption(modal, IDC_EVERYTIME);
        enabled.push_back(MeasIntervalDlgLook(modal).countEnabled || MeasIntervalDlgLook(modal).unitEnabled);
        // An invalid count does not matter for "every time".
        SetCount(modal, QStringLiteral("x"));
        MeasIntervalDlgClickOk(modal);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    // Only the mode moves, from 2 to 1; the 7 and the 0 come from the proposal and not from the
    // edited field.
    EXPECT_EQ(dialog.m_MeasInterval, (MeasureInterval{1, 7, 0})) << "count and unit stay as they were";
}

// Both rounds type the same 3. Escape must return false and leave {2, 7, 0} untouched, while OK
// with index 1 returns true and writes {2, 3, 1} to the caller's variable.
TEST_F(IntervalDlgTest, EditMeasureIntervalCopiesBackOnlyOnOk) {
    MeasureInterval interval{2, 7, 0};
    WhenModal([](QWidget* modal) {
        SetCount(modal, QStringLiteral("3"));
        Key(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditMeasureInterval(interval));
    EXPECT_EQ(interval, (MeasureInterval{2, 7, 0}));

    // WhenModal is called again because EditMeasureInterval opens a second dialog.
    WhenModal([](QWidget* modal) {
        SetCount(modal, QStringLiteral("3"));
        Item<QComboBox>(modal, IDC_UNIT)->setCurrentIndex(1);
        MeasIntervalDlgClickOk(modal);
    });
    EXPECT_TRUE(EditMeasureInterval(interval));
    EXPECT_EQ(interval, (MeasureInterval{2, 3, 1}));
}
