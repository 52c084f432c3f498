// The peak, item id, log text and window size dialogs driven modally: what each shows, the
// optional parts of the peak search, and what each hands back.
#include "controls/ItemIdTAndTypeDlg.h"
#include "controls/PeakeditDlg.h"
#include "controls/TxtLogDlg.h"
#include "controls/WndSizeDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

// Each test arms a step with WhenModal and then calls DoModal, which blocks until that step has
// pressed OK. The step first reads the opening state of the controls, then ticks or types, and
// leaves its findings in locals that are compared afterwards with the dialog's members and
// getters. Widgets are addressed by numeric control ids. The fixture fixes English regional
// settings, so numbers appear with a comma for grouping and a point for decimals.
class SmallDialogTest : public ::testing::Test {
protected:
    ScopedRegionalSettings m_english{EnglishSettings()};
};

} // namespace

TEST_F(SmallDialogTest, PeakeditCoefficientAndKeepMainPeakAreOptional) {
    struct Case {
        const char* name;
        int32_t show;
        bool tickCoef;
        bool hasCoef;
        // What GetCoef writes: -1 goes with a false return, when the coefficient is not ticked.
        double coef;
    };
    const Case cases[] = {
        {"no coefficient", 1, false, false, -1},
        {"the default coefficient", 1, true, true, 0.7},
        {"keep main peak hidden", 0, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeakeditDlg dialog(12.5, 0, 2.5, 1500, c.show, 1);
        QString value, count, coefText;
        // Flags expected to be false start as true, so a step that never ran cannot pass for a
        // correct dialog.
        bool keepVisible = false, keepChecked = true, coefEnabled = true, dispersionEnabled = true;
        bool valueFocused = false;
        WhenModal([&](QWidget* modal) {
            if (c.show)
                controlstest::SaveArtefact(modal, "PeakeditDlg");
            // All opening states are read before anything is clicked, because the ticks further
            // down change what is enabled.
            value = Item<QLineEdit>(modal, 1409)->text();
            valueFocused = modal->focusWidget() == Item<QLineEdit>(modal, 1409);
            count = Item<QLineEdit>(modal, 1766)->text();
            coefText = Item<QLineEdit>(modal, 2153)->text();
            coefEnabled = Item<QLineEdit>(modal, 2153)->isEnabled();
            dispersionEnabled = Item<QLineEdit>(modal, 1764)->isEnabled();
            // A child counts as visible only while its window is shown, so this has to be read
            // inside the modal step.
            keepVisible = Item<QCheckBox>(modal, 1767)->isVisible();
            keepChecked = Item<QCheckBox>(modal, 1767)->isChecked();
            // Only the box is ticked and the text stays as it opened, so the coefficient handed
            // back is the proposed 0.7.
            if (c.tickCoef)
                ClickIndicator(Item<QCheckBox>(modal, 2154));
            // The dispersion edit starts disabled. Ticking its check box comes first so that the
            // edit can take the typed 3.25.
            ClickIndicator(Item<QCheckBox>(modal, 1763));
            TypeInto(modal, 1764, "3.25");
            ClickButton(modal, IDOK);
        });
        // A run that did not end with OK has nothing worth comparing, so the test stops here.
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(value, "12.5");
        EXPECT_TRUE(valueFocused);
        EXPECT_EQ(count, "1,500");
        EXPECT_EQ(coefText, "0.7");
        EXPECT_FALSE(coefEnabled);
        EXPECT_FALSE(dispersionEnabled);
        EXPECT_EQ(keepVisible, c.show != 0);
        EXPECT_FALSE(keepChecked) << "starts unchecked whatever is proposed";
        // Starts at 0, a value no case expects, so the -1 proves that GetCoef writes its argument
        // even when it returns false.
        double coef = 0;
        EXPECT_EQ(dialog.GetCoef(coef), c.hasCoef);
        EXPECT_EQ(coef, c.coef);
        EXPECT_EQ(dialog.m_KeepMainPeak, 0);
        EXPECT_EQ(dialog.m_DispersionUsed, 1);
        EXPECT_EQ(dialog.m_Dispersion, 3.25);
        EXPECT_EQ(dialog.m_Value, 12.5);
        // The count was shown grouped as "1,500" and was not edited, so this also covers reading
        // the grouped text back.
        EXPECT_EQ(dialog.m_PeakLineCount, 1500);
    }
}

TEST_F(SmallDialogTest, ItemIdTypeComesFromTheCheckedRadioOnly) {
    struct Case {
        int32_t type;
        int clickRadio; // 0: none
        int32_t resultType;
    };
    // Type 0 checks neither radio and comes back as 0 if nothing is clicked. The last case starts
    // the same way and clicks 1266, which turns the result into 2.
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 0, 2}, Case{0, 1266, 2}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.clickRadio);
        ItemIdTAndTypeDlg dialog(12345, c.type);
        bool tree = true, cell = true;
        QString caption, idText, label;
        WhenModal([&](QWidget* modal) {
            if (c.type == 1)
                controlstest::SaveArtefact(modal, "ItemIdTAndTypeDlg");
            caption = modal->windowTitle();
            label = modal->findChild<QLabel*>("1896")->text();
            // Reading the selection instead of the text also shows that the whole id is
            // preselected.
            idText = Item<QLineEdit>(modal, 1895)->selectedText();
            tree = Item<QRadioButton>(modal, 1265)->isChecked();
            cell = Item<QRadioButton>(modal, 1266)->isChecked();
            // Clicked only after both radio states are read, otherwise the opening state would be
            // lost.
            if (c.clickRadio)
                ClickIndicator(Item<QRadioButton>(modal, c.clickRadio));
            TypeInto(modal, 1895, "77");
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, "Find Item by ID");
        EXPECT_EQ(label, "Item ID");
        EXPECT_EQ(idText, "12,345");
        EXPECT_EQ(tree, c.type == 1);
        EXPECT_EQ(cell, c.type == 2);
        // -1 is no expected result, so an output left unwritten would show up.
        int32_t type = -1, id = -1;
        dialog.GetTypeAndId(type, id);
        EXPECT_EQ(type, c.resultType);
        EXPECT_EQ(id, 77);
    }
}

TEST_F(SmallDialogTest, TxtLogShowsTheTextUnderTheCaption) {
    const QString log = "line one\nline two\n\ttabbed";
    TxtLogDlg dialog("Import log", log);
    QString caption, shown;
    bool editable = false;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "TxtLogDlg");
        caption = modal->windowTitle();
        auto* box = Item<QPlainTextEdit>(modal, 1238);
        shown = box->toPlainText();
        editable = !box->isReadOnly();
        // The box accepts typing, but the text is only for viewing: m_Text must still equal the
        // original log after OK.
        QTest::keyClicks(box, "changed");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Import log");
    EXPECT_EQ(shown, log);
    EXPECT_TRUE(editable);
    EXPECT_EQ(dialog.m_Text, log) << "nothing is read back";
}

TEST_F(SmallDialogTest, WndSizeRaisesTheProposalButReturnsWhatIsTyped) {
    struct Case {
        uint8_t askAgain;
        bool tick;
        uint8_t result;
    };
    // The check box means the opposite of the flag: asking again opens it unchecked, and ticking
    // it returns 0. A flag of 0 opens it checked and stays 0.
    for (const Case c : {Case{1, false, 1}, Case{1, true, 0}, Case{0, false, 0}}) {
        // The cast makes the flag print as a number, since a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.askAgain) << " " << c.tick);
        WndSizeDlg dialog(100, 80, c.askAgain);
        QString width, height, caption, boxText;
        bool checked = false;
        WhenModal([&](QWidget* modal) {
            if (c.askAgain && !c.tick)
                controlstest::SaveArtefact(modal, "WndSizeDlg");
            caption = modal->windowTitle();
            width = Item<QLineEdit>(modal, 2208)->text();
            height = Item<QLineEdit>(modal, 2209)->text();
            auto* box = Item<QCheckBox>(modal, 2210);
            checked = box->isChecked();
            boxText = box->text();
            if (c.tick)
                ClickIndicator(box);
            // Both proposals, 100 and 80, open as 150. The typed 50 is below that and still comes
            // back as 50, so the minimum applies to the opening values only. The untouched height
            // returns as 150, not as the 80 passed in.
            TypeInto(modal, 2208, "50");
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, "Window Size");
        EXPECT_EQ(boxText, "Don't show again");
        EXPECT_EQ(width, "150");
        EXPECT_EQ(height, "150");
        EXPECT_EQ(checked, c.askAgain == 0);
        EXPECT_EQ(dialog.GetWidth(), 50);
        EXPECT_EQ(dialog.GetHeight(), 150);
        EXPECT_EQ(dialog.GetAskAgain(), c.result);
    }
}
