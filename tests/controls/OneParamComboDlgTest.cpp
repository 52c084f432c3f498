// The choice dialogs driven through their combo boxes: the entry preselected at opening, the
// result of OK, and what the editable ones refuse (the dialog staying open with the text).
#include "controls/OneParamComboDlg.h"

#include "DialogDriving.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_PROMPT = 1399;
// Four of the dialogs share this id for their combo box; OneParamComboDlg2, the one without a
// prompt, uses IDC_COMBO2.
constexpr int ONE_PARAM_COMBO_DLG_IDC_COMBO = 1400;
constexpr int IDC_COMBO2 = 1827;

class ChoiceDlgTest : public ::testing::Test {
protected:
    // Fixes the number format for the tests. The editable combo must accept "12.5" and "1,000",
    // which depends on the point as decimal sign and the comma as group separator.
    ScopedRegionalSettings m_english{EnglishSettings()};
};

struct Opened {
    // QComboBox reports -1 when nothing is selected, so -2 marks a record that was never filled
    // in.
    int index = -2;
    QString text;
    QStringList entries;
};

Opened Look(QWidget* modal, int id) {
    Opened seen;
    auto* combo = Item<QComboBox>(modal, id);
    seen.index = combo->currentIndex();
    // For an editable combo box this is the text in its edit field, which need not match the entry
    // at the current index.
    seen.text = combo->currentText();
    for (int i = 0; i < combo->count(); ++i)
        seen.entries << combo->itemText(i);
    return seen;
}

// Opens the dialog, records the combo box and confirms at once.
template <class D> Opened OpenAndConfirm(D& dialog, int id, const QString& artefact = QString()) {
    Opened seen;
    // The record is taken before the click, so it shows the state at opening and not the one after
    // OK. An outcome other than IDOK is noted as a failure, but the caller still gets the record.
    EXPECT_EQ(RunDriven(dialog,
                        [&](QWidget* modal) {
                            if (!artefact.isEmpty())
                                SaveArtefact(modal, artefact);
                            seen = Look(modal, id);
                            ClickButton(modal, IDOK);
                        }),
              IDOK);
    return seen;
}

} // namespace

TEST_F(ChoiceDlgTest, TextListsPreselectTheLastEqualEntryElseTheFirst) {
    // "Fan" stands at 1 and 3, and "fan" at 4. Preselecting "Fan" must give 3, so the last match
    // wins and case counts; "fan" gives 4. "Gear" and the empty text match nothing and fall back
    // to 0.
    const std::vector<QString> list{"Pump", "Fan", "Motor", "Fan", "fan"};
    struct Case {
        const char* preselected;
        int index;
    };
    const Case cases[] = {{"Fan", 3}, {"Gear", 0}, {"fan", 4}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preselected);
        OneParamComboDlg withPrompt("Machine", "Kind:", &list, nullptr, c.preselected);
        // Index 3 occurs in one row alone, so each dialog is pictured once.
        const Opened seen =
            OpenAndConfirm(withPrompt, ONE_PARAM_COMBO_DLG_IDC_COMBO, c.index == 3 ? "OneParamComboDlg" : QString());
        EXPECT_EQ(seen.index, c.index);
        EXPECT_EQ(seen.entries, QStringList({"Pump", "Fan", "Motor", "Fan", "fan"}));
        EXPECT_EQ(withPrompt.m_Selected, list[c.index]);

        OneParamComboDlg2 withoutPrompt("Machine", &list, nullptr, c.preselected);
        EXPECT_EQ(
            OpenAndConfirm(withoutPrompt, IDC_COMBO2, c.index == 3 ? "OneParamComboDlg2" : QString()).index,
            c.index);
        EXPECT_EQ(withoutPrompt.m_Selected, list[c.index]);
    }
}

// A null list leaves the combo box empty, and OK is still accepted. The preset value must not come
// back as if it had been chosen: neither "Fan" nor 20 is returned, but an empty text and -1.
TEST_F(ChoiceDlgTest, AbsentListsGiveEmptyResults) {
    OneParamComboDlg texts("Machine", "Kind:", nullptr, nullptr, "Fan");
    EXPECT_EQ(OpenAndConfirm(texts, ONE_PARAM_COMBO_DLG_IDC_COMBO).index, -1);
    EXPECT_EQ(texts.m_Selected, "");

    OneParamComboStrIntDlg pairs("Unit", "Unit:", nullptr, 20);
    EXPECT_EQ(OpenAndConfirm(pairs, ONE_PARAM_COMBO_DLG_IDC_COMBO).index, -1);
    EXPECT_EQ(pairs.m_Chosen, -1);
    EXPECT_EQ(pairs.m_ChosenText, "");
}

TEST_F(ChoiceDlgTest, PairListGivesTheChosenIntegerAndText) {
    const std::vector<StrIntPair> list{{"Ten", 10}, {"Twenty", 20}, {"Thirty", 30}};
    OneParamComboStrIntDlg dialog("Unit", "Unit:", &list, 20);
    QString prompt, caption;
    Opened seen;
    RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "OneParamComboStrIntDlg");
        caption = modal->windowTitle();
        // The prompt is looked up as a plain QWidget and read through GetWindowTextOf(), so the
        // test does not depend on the widget class behind it.
        prompt = GetWindowTextOf(modal->findChild<QWidget*>(QString::number(IDC_PROMPT)));
        seen = Look(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(caption, "Unit");
    EXPECT_EQ(prompt, "Unit:");
    EXPECT_EQ(seen.index, 1);
    EXPECT_EQ(dialog.m_Chosen, 20);
    EXPECT_EQ(dialog.m_ChosenText, "Twenty");

    // An integer in none of the pairs preselects the first; a choice by the user is taken.
    OneParamComboStrIntDlg other("Unit", "Unit:", &list, 99);
    RunDriven(other, [&](QWidget* modal) {
        seen = Look(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
        auto* combo = Item<QComboBox>(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
        combo->setFocus();
        // Starting from index 0, two presses of Down lead over "Twenty" to "Thirty", and so to the
        // integer 30.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(seen.index, 0);
    EXPECT_EQ(other.m_Chosen, 30);
    EXPECT_EQ(other.m_ChosenText, "Thirty");
}

TEST_F(ChoiceDlgTest, EditableComboTakesListEntriesExactlyOrNonNegativeNumbers) {
    struct Case {
        const char* typed;
        bool taken;
    };
    // A text passes if it equals an entry exactly, is a number not below zero, or is empty. "auto"
    // fails because it differs from "Auto" in case and is no number; "-1" is a number but
    // negative.
    const Case cases[] = {
        {"-1", false},  {"0", true},     {"", true},     {"12.5", true},
        {"Auto", true}, {"auto", false}, {"abc", false}, {"1,000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OneParamEditComboDlg dialog("Lines", "Count:", {"Auto", "100", "200"}, "100");
        BoxSeen box;
        bool stayed = false;
        QString kept;
        Opened opened;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            if (QString(c.typed) == "Auto")
                SaveArtefact(modal, "OneParamEditComboDlg");
            opened = Look(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
            auto* combo = Item<QComboBox>(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
            combo->setFocus();
            // The preset "100" must be removed first, or the typed keys would be added to it. In
            // the row with the empty text no key follows, so this deletion alone produces the
            // empty field.
            combo->lineEdit()->selectAll();
            QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(combo->lineEdit(), c.typed);
            box = ClickAnswering(modal, IDOK);
            stayed = modal->isVisible();
            kept = combo->currentText();
        });
        EXPECT_EQ(opened.text, "100");
        EXPECT_EQ(opened.entries, QStringList({"Auto", "100", "200"}));
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
        // An accepted text is returned as typed, so "1,000" keeps its comma. After a refusal
        // m_Text still holds the preset "100".
        EXPECT_EQ(dialog.m_Text, c.taken ? QString(c.typed) : QString("100"));
        EXPECT_EQ(box.shown, !c.taken);
        if (!c.taken) {
            EXPECT_EQ(box.text, "Invalid value");
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(kept, c.typed);
        }
    }
}

TEST_F(ChoiceDlgTest, EditableComboChosenEntryIsTaken) {
    // The preset "7" is not among the entries, so the "Auto" expected at the end can come only
    // from the choice made in the list.
    OneParamEditComboDlg dialog("Lines", "Count:", {"Auto", "100"}, "7");
    RunDriven(dialog, [&](QWidget* modal) {
        auto* combo = Item<QComboBox>(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
        combo->setCurrentIndex(0);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.m_Text, "Auto");
}

TEST_F(ChoiceDlgTest, SecondEditableComboRefusesEmptyOnlyWithItsFlag) {
    struct Case {
        bool mustNotBeEmpty;
        bool focus;
    };
    // Both flags are switched together, so the test covers both on and both off, not the mixed
    // cases.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.mustNotBeEmpty);
        OneParamEditCombo2Dlg dialog("Name", {"A", "B"}, "B", nullptr, c.mustNotBeEmpty, c.focus);
        BoxSeen box;
        bool stayed = false, focused = false;
        QString opened;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            if (c.focus)
                SaveArtefact(modal, "OneParamEditCombo2Dlg");
            auto* combo = Item<QComboBox>(modal, ONE_PARAM_COMBO_DLG_IDC_COMBO);
            opened = combo->currentText();
            // An editable combo box may hand the focus to its inner edit field, so either widget
            // counts as focused.
            focused = modal->focusWidget() == combo || modal->focusWidget() == combo->lineEdit();
            combo->setEditText("");
            box = ClickAnswering(modal, IDOK);
            stayed = modal->isVisible();
        });
        EXPECT_EQ(opened, "B");
        // Without the flag the test makes no demand on where the focus goes.
        if (c.focus) {
            EXPECT_TRUE(focused);
        }
        if (c.mustNotBeEmpty) {
            // The refusal is a warning here, unlike the critical "Error" box of
            // OneParamEditComboDlg, and m_Text keeps the preset "B" although the field was
            // emptied.
            EXPECT_TRUE(box.shown);
            EXPECT_EQ(box.text, "Invalid value");
            EXPECT_EQ(box.caption, "Warning");
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dialog.m_Text, "B");
        } else {
            EXPECT_FALSE(box.shown);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.m_Text, "");
        }
    }
}
