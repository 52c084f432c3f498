// The one-value dialogs driven through their boxes: OK enabling while typing, the bounds
// taken at construction, which texts OK takes and the message of each refusal (the dialog
// staying open with the typed text), and the numbers read back.
#include "controls/OneParamDlg.h"

#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Each test builds a dialog, runs it modally through RunDriven and works on the live widgets in a
// lambda, which copies what it sees into locals that are compared once the run has ended. An OK
// that may bring up a message goes through OneParamDlgPressOk, which answers the box and then
// records whether the dialog is still there. A refused OK leaves the dialog open, so its run ends
// with IDCANCEL when the lambda is done. The fixture holds English regional settings around each
// test, which the grouped and decimal texts depend on.
constexpr int ONE_PARAM_DLG_IDC_PROMPT = 1383;
constexpr int ONE_PARAM_DLG_IDC_EDIT = 1384;
constexpr int ONE_PARAM_DLG_IDC_UNIT = 1498;
constexpr int IDC_EDIT1 = 2179;
constexpr int IDC_EDIT2 = 1385;

bool OkEnabled(QWidget* modal) {
    return Item<QPushButton>(modal, IDOK)->isEnabled();
}

// The control's object name is its id in decimal. Looking it up as a plain QWidget lets one helper
// read prompts and units whatever their widget class is.
QString TextOf(QWidget* modal, int id) {
    return GetWindowTextOf(modal->findChild<QWidget*>(QString::number(id)));
}

class OneValueDlgTest : public ::testing::Test {
protected:
    ScopedRegionalSettings m_english{EnglishSettings()};
};

// What a refused or taken OK showed.
struct OkSeen {
    BoxSeen box;
    // The defaults stand for "OK was not pressed", which happens when the box is empty and OK is
    // disabled.
    bool stayed = false;
    QString kept;
};

// The state is read after the click and its box are over: a visible dialog means OK was refused,
// and the kept text shows whether the refusal altered what was typed.
OkSeen OneParamDlgPressOk(QWidget* modal, int editId) {
    OkSeen seen;
    seen.box = ClickAnswering(modal, IDOK);
    seen.stayed = modal->isVisible();
    seen.kept = Item<QLineEdit>(modal, editId)->text();
    return seen;
}

void ExpectWarning(const BoxSeen& box, const QString& text) {
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
}

// The text dialogs share their behaviour, with and without the prompt line.
template <class D> void CheckTextDialog(D& dialog, const QString& name, bool hasPrompt) {
    // Two dialogs pass through here within one test, so the trace tells which of them a failure
    // belongs to.
    SCOPED_TRACE(name.toStdString());
    std::vector<bool> enabled;
    QString caption, prompt, focused;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, name);
        caption = modal->windowTitle();
        if (hasPrompt)
            prompt = TextOf(modal, ONE_PARAM_DLG_IDC_PROMPT);
        auto* edit = Item<QLineEdit>(modal, ONE_PARAM_DLG_IDC_EDIT);
        // Turned into a word so that the result can be compared after the run, when the widgets
        // are no longer looked at.
        focused = modal->focusWidget() == edit ? "edit" : "other";
        // OK is sampled three times: on the empty box, with one letter, and emptied again. The
        // letter is no number, so enabling depends on the box being filled and not on its text
        // being numeric.
        enabled.push_back(OkEnabled(modal));
        QTest::keyClick(edit, Qt::Key_A);
        enabled.push_back(OkEnabled(modal));
        QTest::keyClick(edit, Qt::Key_Backspace);
        enabled.push_back(OkEnabled(modal));
        // The backspace left the box empty, so the text is exactly "12.5" when OK is pressed.
        QTest::keyClicks(edit, "12.5");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, "Name");
    EXPECT_EQ(focused, "edit");
    if (hasPrompt) {
        EXPECT_EQ(prompt, "New name:");
    }
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(dialog.m_Text, "12.5");
    int32_t whole = 7;
    double real = 0;
    // 12.5 is not whole, so GetInt refuses it while GetDouble takes it. It is exact in binary, so
    // a plain equality is enough for the double.
    EXPECT_FALSE(dialog.GetInt(whole));
    EXPECT_TRUE(dialog.GetDouble(real));
    EXPECT_EQ(real, 12.5);
}

} // namespace

TEST_F(OneValueDlgTest, TextDialogsEnableOkWhileFilledAndReadNumbers) {
    // Both dialogs must start with an empty text, because the first OK state expected by
    // CheckTextDialog is disabled.
    OneParamDlg withPrompt("Name", "New name:", "");
    CheckTextDialog(withPrompt, "OneParamDlg", true);
    OneParam2Dlg withoutPrompt("Name", "");
    CheckTextDialog(withoutPrompt, "OneParam2Dlg", false);
}

TEST_F(OneValueDlgTest, TextDialogOpensWithItsValueSelectedAndCancelKeepsNothing) {
    OneParamDlg dialog("Name", "New name:", "Pump 1");
    QString selected;
    bool okEnabled = false;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        // The selection equals the full text only if all of it is selected, so the first key typed
        // would replace the proposed name.
        selected = Item<QLineEdit>(modal, ONE_PARAM_DLG_IDC_EDIT)->selectedText();
        okEnabled = OkEnabled(modal);
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(selected, "Pump 1");
    EXPECT_TRUE(okEnabled);
}

TEST_F(OneValueDlgTest, IntegerDialogSwapsReversedBoundsAndClampsTheValue) {
    // The bounds arrive as 10 and 1 and are stored as 1 and 10. The value 0 is then below the
    // lower bound and is raised to 1.
    OneIntValDlg dialog("Count", "Readings:", 0, 10, 1);
    EXPECT_EQ(dialog.m_Lower, 1);
    EXPECT_EQ(dialog.m_Upper, 10);
    EXPECT_EQ(dialog.m_Value, 1);
    // Clamping from above happens in the constructor too: 2500 becomes 100 without the dialog ever
    // being run.
    EXPECT_EQ(OneIntValDlg("Count", "", 2500, 1, 100).m_Value, 100);
    QString shown;
    RunDriven(dialog, [&](QWidget* modal) { shown = Item<QLineEdit>(modal, ONE_PARAM_DLG_IDC_EDIT)->text(); });
    EXPECT_EQ(shown, "1");
}

TEST_F(OneValueDlgTest, IntegerDialogTakesOnlyNumbersWithinTheBounds) {
    struct Case {
        const char* typed;
        bool taken;
        // The expected m_Value after the run. A refused text leaves it at the 50 given to the
        // constructor.
        int32_t value;
    };
    // 1 and 100 are taken and 0 and 101 refused, so both bounds are inclusive. "12abc" counts as
    // 12, the digits before the letters. "1,000" must not be read as 1 up to the comma, since 1
    // lies inside the bounds and would be taken.
    const Case cases[] = {
        {"1,000", false, 50}, {"12abc", true, 12}, {"1", true, 1},  {"100", true, 100},
        {"0", false, 50},     {"101", false, 50},  {"", false, 50}, // an empty box disables OK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OneIntValDlg dialog("Count", "Readings:", 50, 1, 100);
        OkSeen seen;
        QString opened;
        bool okEnabled = true;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            opened = Item<QLineEdit>(modal, ONE_PARAM_DLG_IDC_EDIT)->text();
            TypeInto(modal, ONE_PARAM_DLG_IDC_EDIT, c.typed);
            okEnabled = OkEnabled(modal);
            // A disabled OK brings up no message, so there would be nothing for the helper to
            // answer.
            if (okEnabled)
                seen = OneParamDlgPressOk(modal, ONE_PARAM_DLG_IDC_EDIT);
        });
        EXPECT_EQ(opened, "50");
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_Value, c.value);
        // The empty text is the one refusal without a warning: the disabled button is what stops
        // it.
        if (*c.typed == 0) {
            EXPECT_FALSE(okEnabled);
        } else if (!c.taken) {
            ExpectWarning(seen.box, "Value must be between <1, 100>");
            EXPECT_TRUE(seen.stayed);
            EXPECT_EQ(seen.kept, c.typed);
        }
    }
}

TEST_F(OneValueDlgTest, IntegerDialogShowsTheValueGrouped) {
    OneIntValDlg dialog("Count", "Readings:", 2500000, 0, 10000000);
    QString shown;
    RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "OneIntValDlg");
        shown = Item<QLineEdit>(modal, ONE_PARAM_DLG_IDC_EDIT)->text();
        // OK is pressed on the untouched text, so the grouped "2,500,000" has to be read back as
        // the same number.
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(shown, "2,500,000");
    EXPECT_EQ(dialog.m_Value, 2500000);
}

TEST_F(OneValueDlgTest, TwoIntegersEnableOkOnTheFirstBoxOnly) {
    TwoIntValDlg dialog("Size", "Width:", "Height:", "px", "px", 30, 40, 1, 100, 0, 100);
    bool emptyFirst = true, emptySecond = false;
    QString unit2;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "TwoIntValDlg");
        unit2 = TextOf(modal, 2181);
        TypeInto(modal, IDC_EDIT1, "");
        emptyFirst = OkEnabled(modal);
        // The first box is filled again before the second is emptied, so the next OK state depends
        // on the second box alone.
        TypeInto(modal, IDC_EDIT1, "20");
        TypeInto(modal, IDC_EDIT2, "");
        emptySecond = OkEnabled(modal);
        ClickButton(modal, IDOK);
    });
    EXPECT_FALSE(emptyFirst);
    EXPECT_TRUE(emptySecond);
    EXPECT_EQ(unit2, "px");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_Value1, 20);
    // The empty second box reads as 0, which passes because its bounds are 0 to 100.
    EXPECT_EQ(dialog.m_Value2, 0);
}

TEST_F(OneValueDlgTest, TwoIntegersCheckEachAgainstItsOwnBounds) {
    struct Case {
        const char* name;
        int32_t lower1, upper1;
        const char* first;
        const char* second;
        const char* message; // empty: taken
    };
    const Case cases[] = {
        {"reversed first bounds", 10, 5, nullptr, nullptr, "Value must be between <10, 5>"},
        {"second out of its bounds", 1, 100, "5", "300", "Value must be between <0, 200>"},
        {"both inside", 1, 100, "5", "200", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoIntValDlg dialog("Size", "Width:", "Height:", "", "", 30, 40, c.lower1, c.upper1, 0, 200);
        OkSeen seen;
        QString opened;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            opened = Item<QLineEdit>(modal, IDC_EDIT1)->text();
            // Null texts leave the proposed values in place, so OK is tried on what the dialog
            // opened with.
            if (c.first) {
                TypeInto(modal, IDC_EDIT1, c.first);
                TypeInto(modal, IDC_EDIT2, c.second);
            }
            seen = OneParamDlgPressOk(modal, IDC_EDIT1);
        });
        if (*c.message) {
            ExpectWarning(seen.box, c.message);
            EXPECT_TRUE(seen.stayed);
            EXPECT_EQ(result, IDCANCEL);
            // Neither value is stored while a check fails.
            EXPECT_EQ(dialog.m_Value2, 40);
        } else {
            EXPECT_FALSE(seen.box.shown);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.m_Value1, 5);
            EXPECT_EQ(dialog.m_Value2, 200);
        }
        // Unlike OneIntValDlg, this dialog keeps reversed bounds as given. The proposed 30 opens
        // as 5, and no number is both at least 10 and at most 5, so OK is refused with the bounds
        // in their given order.
        if (c.lower1 > c.upper1) {
            EXPECT_EQ(opened, "5");
        }
    }
}

TEST_F(OneValueDlgTest, RealNumberDialogRefusesEmptyAndNonNumbers) {
    struct Case {
        const char* typed;
        bool german;
        const char* message;
        double value;
    };
    const Case cases[] = {
        {"abc", false, "Invalid value", DBL_MAX},
        {"", false, "Please enter value.", DBL_MAX},
        {"1,5", true, "", 1.5},
        {"2.25", false, "", 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Laid over the fixture's English settings for one case only. It is declared before the
        // dialog and so outlives it, and it ends with the loop pass.
        std::optional<ScopedRegionalSettings> german;
        if (c.german)
            german.emplace(GermanSettings());
        SetValueDlg dialog("Speed", "3", "rpm");
        OkSeen seen;
        QString unit;
        bool okEnabled = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            if (!c.german)
                SaveArtefact(modal, "SetValueDlg");
            unit = TextOf(modal, ONE_PARAM_DLG_IDC_UNIT);
            TypeInto(modal, ONE_PARAM_DLG_IDC_EDIT, c.typed);
            // An empty box does not disable OK here, unlike in the text and integer dialogs. It is
            // refused after the press, with its own message.
            okEnabled = OkEnabled(modal);
            seen = OneParamDlgPressOk(modal, ONE_PARAM_DLG_IDC_EDIT);
        });
        EXPECT_EQ(unit, "rpm");
        EXPECT_TRUE(okEnabled);
        // After a refusal the value is DBL_MAX and not the 3 the dialog opened with. "1,5" gives
        // 1.5 under the German decimal comma.
        EXPECT_EQ(dialog.m_Value, c.value);
        if (*c.message) {
            ExpectWarning(seen.box, c.message);
            EXPECT_TRUE(seen.stayed);
            EXPECT_EQ(seen.kept, c.typed);
            EXPECT_EQ(result, IDCANCEL);
        } else {
            EXPECT_EQ(result, IDOK);
        }
    }
}
