// The two data reduction dialogs driven through their fields: what they show for the rules,
// how a field is checked when it loses the focus, the order of short and long rules, the
// confirmation and what OK hands back.
#include "app/dbtools/ReduceDlgs.h"
#include "ModalDriver.h"
#include "controls/DialogDriving.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Dialog control ids, passed to Item to find the widget. They follow no pattern (kDynShortOlder is
// 2096, kDynLongOlder 2114), so no id can be worked out from another and each is written down.
constexpr int kStatShortOn = 2093, kStatShortOlder = 2094, kStatShortMin = 2098, kStatShortChange = 2100;
constexpr int kStatLongOn = 2095, kStatLongOlder = 2113, kStatLongMin = 2099, kStatLongChange = 2101;
constexpr int kDynShortOn = 2097, kDynShortOlder = 2096, kDynShortMin = 2103;
constexpr int kDynLongOn = 2106, kDynLongOlder = 2114, kDynLongMin = 2105;
constexpr int kInterval = 2164, kMaxTime = 2165, kShrink = 2161, kGroup = 2162;
// One day in milliseconds, 24 * 60 * 60 * 1000, the unit of a rule's olderThan. The interval and
// the maximum time of ReduceDMDlg are in seconds instead.
constexpr double kDay = 86400000.0;

QString ReduceDlgsText(QWidget* modal, int id) {
    return Item<QLineEdit>(modal, id)->text();
}

// Types into the field and moves the focus on, which checks it; the box it raised, if any.
BoxSeen TypeAndLeave(QWidget* modal, int id, const QString& text) {
    // Focus moves inside a window that is not active yet send no focus-out, so no check runs.
    modal->activateWindow();
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal, 5000));
    TypeInto(modal, id, text);
    BoxSeen seen;
    // Started before the focus moves: a modal box raised by the check keeps control until it is
    // answered, so the timer that answers it must already be running.
    QPointer<QTimer> poll = modaltest::WhenModal(AnswerBox(seen), modal);
    // Cancel only gets the focus and is not clicked, so the dialog stays open for the next step.
    Item<QWidget>(modal, IDCANCEL)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Without a box the timer may still be polling; left alive it could answer the later
    // confirmation and write into seen after this function has returned. If it is already gone the
    // pointer is null and the delete does nothing.
    delete poll.data();
    return seen;
}

// OK, answering the confirmation with the role; the order message when one came instead.
BoxSeen ReduceDlgsPressOk(QWidget* modal, QMessageBox::StandardButton answer) {
    return ClickAnswering(modal, IDOK, answer);
}

TEST(ReduceDlgsTest, TheDefaultRulesShowAsDurationsAndPercentages) {
    ReductionRuleSet rules;
    // This rule is the one behind kDynLongOlder, the ninth field read below: an age of zero shows
    // as "0D", not as an empty field.
    rules.rules[3].olderThan = 0;
    // 3600 and 600 seconds come out as "1h" and "10m" in the last two fields. The fourth argument
    // is the shrink flag, the fifth tells whether the database can shrink.
    ReduceDMDlg dialog(rules, 3600, 600, 0, 1);
    QStringList shown;
    QString caption;
    RunDriven(dialog, [&](QWidget* modal) {
        caption = modal->windowTitle();
        for (int id :
             {kStatShortChange, kStatShortOlder, kStatShortMin, kStatLongChange, kStatLongOlder, kStatLongMin,
              kDynShortOlder, kDynShortMin, kDynLongOlder, kDynLongMin, kInterval, kMaxTime})
            shown << ReduceDlgsText(modal, id);
        SaveArtefact(modal, "reduce-online-settings");
    });
    EXPECT_EQ(caption, "Data Reduction");
    // In the order of the ids above: change, age and minimum for each static rule, age and minimum
    // for each dynamic rule, then interval and maximum time.
    EXPECT_EQ(shown,
              (QStringList{"20%", "10D", "10m", "50%", "20D", "1h", "10D", "3h", "0D", "5h", "1h", "10m"}));
}

TEST(ReduceDlgsTest, ShortRulesMustEndBeforeTheirLongRules) {
    struct Case {
        int shortOn, shortOlder, longOn, longOlder;
        bool longEnabled;
        bool refused;
        const char* what;
    };
    // Both pairs get the same short age, and only the long rule's box decides: with it off there
    // is nothing to be ordered against and OK goes through to the confirmation.
    const Case cases[] = {
        {kStatShortOn, kStatShortOlder, kStatLongOn, kStatLongOlder, true, true, "static, both on"},
        {kStatShortOn, kStatShortOlder, kStatLongOn, kStatLongOlder, false, false, "static, long off"},
        {kDynShortOn, kDynShortOlder, kDynLongOn, kDynLongOlder, true, true, "dynamic, both on"},
        {kDynShortOn, kDynShortOlder, kDynLongOn, kDynLongOlder, false, false, "dynamic, long off"},
    };
    const strDataReduceDlg& t = g_strDataReduceDlg;
    for (const Case& c : cases) {
        ReduceExDlg dialog(ReductionRuleSet(), false, 0);
        BoxSeen first;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            modaltest::ClickIndicator(Item<QCheckBox>(modal, c.shortOn));
            if (c.longEnabled)
                modaltest::ClickIndicator(Item<QCheckBox>(modal, c.longOn));
            // For the static pair 20D is also the long rule's default, so an equal age is already
            // refused; the short one must be smaller.
            TypeAndLeave(modal, c.shortOlder, "20D");
            first = ReduceDlgsPressOk(modal, QMessageBox::Yes);
        });
        const bool isStatic = c.shortOn == kStatShortOn;
        // Comparing the whole text, with the rule names filled in, tells the static message from
        // the dynamic one.
        const QString order =
            isStatic ? FormatString(t.Msg_RedThnErr, t.StatShort, t.OlderThan, t.StatLong, t.OlderThan)
                     : FormatString(t.Msg_RedThnErr, t.DynShort, t.OlderThan, t.DynLong, t.OlderThan);
        EXPECT_EQ(first.text, c.refused ? order : t.MsgRedcDltDt) << c.what;
        // A refusal leaves the dialog open. Nothing in the steps presses Cancel, so IDCANCEL is
        // simply what a run without an accepted OK returns.
        EXPECT_EQ(result, c.refused ? IDCANCEL : IDOK) << c.what;
        if (!c.refused) {
            ReductionRuleSet back;
            // Starts as the opposite of what is expected, so a GetSettings that left it alone
            // would fail the check below.
            bool useRef = true;
            double ref = 0;
            dialog.GetSettings(back, useRef, ref);
            // Rule 0 is the short static one and rule 2 the short dynamic one; 20D reads back as
            // 1728000000 ms.
            EXPECT_EQ(back.rules[isStatic ? 0 : 2].olderThan, 20 * kDay) << c.what;
            EXPECT_TRUE(back.rules[isStatic ? 0 : 2].enabled) << c.what;
            EXPECT_FALSE(useRef) << "the hidden reference time stays off";
        }
    }
}

TEST(ReduceDlgsTest, FieldsAreCheckedWhenTheyLoseTheFocus) {
    struct Case {
        int field;
        const char* typed;
        bool refused;
        QString after; // the field's text after the check
    };
    // A refused text gives way to the one shown before, while an accepted text stays as typed:
    // "2D12h" is not rewritten.
    const Case cases[] = {
        {kStatShortOlder, "soon", true, "10D"},
        {kStatShortOlder, "2D12h", false, "2D12h"},
        {kStatShortChange, "25%", false, "25%"},
        {kStatShortChange, "10000", false, "10000"},
        {kStatShortChange, "10000%", true, "20%"},
        {kStatShortChange, "25", true, "20%"},
        {kInterval, "6h", false, "6h"},
        {kInterval, "6x", true, "1h"},
    };
    for (const Case& c : cases) {
        ReduceDMDlg dialog(ReductionRuleSet(), 3600, 600, 0, 1);
        BoxSeen box;
        QString after;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            modaltest::ClickIndicator(Item<QCheckBox>(modal, kStatShortOn));
            box = TypeAndLeave(modal, c.field, c.typed);
            after = ReduceDlgsText(modal, c.field);
            // Only an accepted value goes on to OK, since the settings are read back after OK
            // alone.
            if (!c.refused)
                ReduceDlgsPressOk(modal, QMessageBox::Yes);
        });
        EXPECT_EQ(box.shown, c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(box.text, "Invalid value") << c.typed;
            EXPECT_EQ(box.caption, "Warning") << c.typed;
        }
        EXPECT_EQ(after, c.after) << c.typed;
        if (c.refused)
            continue;
        ASSERT_EQ(result, IDOK) << c.typed;
        ReductionRuleSet rules;
        double interval = 0, maxTime = 0;
        int shrink = -1;
        dialog.GetSettings(rules, interval, maxTime, shrink);
        // "25%" is stored as the fraction 0.25, and the bare "10000" is divided by 100 as well,
        // giving 100.0.
        if (c.field == kStatShortChange) {
            EXPECT_DOUBLE_EQ(rules.rules[0].change, QString(c.typed) == "25%" ? 0.25 : 100.0);
        } else if (c.field == kInterval) {
            // 6h is 6 * 3600 seconds.
            EXPECT_EQ(interval, 21600.0);
        } else {
            // 2D12h is two and a half days, 216000000 ms.
            EXPECT_EQ(rules.rules[0].olderThan, 2.5 * kDay);
        }
        // No case touches these two, so they must come back as they were passed in; shrink started
        // at -1 to show that it was written.
        EXPECT_EQ(maxTime, 600.0);
        EXPECT_EQ(shrink, 0);
    }
}

TEST(ReduceDlgsTest, EnterAndNoAtTheConfirmationKeepTheDialogAndItsValues) {
    ReduceDMDlg dialog(ReductionRuleSet(), 3600, 600, 1, 1);
    bool openAfterEnter = false, openAfterNo = false;
    BoxSeen confirmation;
    QStringList before, after;
    RunDriven(dialog, [&](QWidget* modal) {
        modaltest::ClickIndicator(Item<QCheckBox>(modal, kDynLongOn));
        TypeInto(modal, kMaxTime, "2h");
        // Qt has separate codes for the main Return key and the keypad's Enter, and neither may
        // press OK while the focus is in a field.
        QTest::keyClick(Item<QLineEdit>(modal, kMaxTime), Qt::Key_Return);
        QTest::keyClick(Item<QLineEdit>(modal, kMaxTime), Qt::Key_Enter);
        openAfterEnter = modal->isVisible();
        for (int id : {kStatShortOlder, kStatLongChange, kDynLongMin, kInterval, kMaxTime})
            before << ReduceDlgsText(modal, id);
        confirmation = ReduceDlgsPressOk(modal, QMessageBox::No);
        openAfterNo = modal->isVisible();
        for (int id : {kStatShortOlder, kStatLongChange, kDynLongMin, kInterval, kMaxTime})
            after << ReduceDlgsText(modal, id);
        // The box's state goes last as "1" or "0", so one list comparison covers the texts and the
        // box.
        after << QString::number(Item<QCheckBox>(modal, kDynLongOn)->isChecked());
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(confirmation.text, g_strDataReduceDlg.MsgRedcDltDt);
    EXPECT_EQ(confirmation.icon, QMessageBox::Warning);
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(after, before + QStringList{"1"});
    // Proves that the typed text was in the field; otherwise two equal snapshots of the old value
    // would pass too.
    EXPECT_EQ(before.last(), "2h");
}

TEST(ReduceDlgsTest, ADatabaseThatCannotShrinkHidesTheBoxAndKeepsTheFlag) {
    for (int flag : {0, 1}) {
        ReduceDMDlg dialog(ReductionRuleSet(), 3600, 600, flag, 0);
        bool visible = true;
        int groupBottom = 0, boxTop = 0;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            QWidget* box = Item<QCheckBox>(modal, kShrink);
            visible = box->isVisible();
            boxTop = box->geometry().top();
            // QRect's bottom is top + height - 1, so adding 1 gives the first pixel row under the
            // group.
            groupBottom = Item<QGroupBox>(modal, kGroup)->geometry().bottom() + 1;
            if (flag)
                SaveArtefact(modal, "reduce-online-settings-no-shrink");
            ReduceDlgsPressOk(modal, QMessageBox::Yes);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_FALSE(visible);
        // The group is cut short to end 4 pixels below the top of the hidden box, leaving no gap
        // where it stood.
        EXPECT_EQ(groupBottom, boxTop + 4);
        ReductionRuleSet rules;
        double interval = 0, maxTime = 0;
        int shrink = -1;
        dialog.GetSettings(rules, interval, maxTime, shrink);
        // The flag passed in comes back unchanged for both values, although the user had no box to
        // set it with.
        EXPECT_EQ(shrink, flag);
    }
}

} // namespace
