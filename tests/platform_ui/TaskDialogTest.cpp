// The task dialog driven through its buttons and keys: each answer's id, and the check box's
// state handed back with every answer; its texts in the widgets found by name.
#include "platform/ui/TaskDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace platform::ui;

namespace {

// Runs the action on the dialog once it is up, on the GUI thread.
void WhenDialogShows(std::function<void(TaskDialog*)> action) {
    // DoModal blocks its caller, so the action has to be arranged beforehand and run from the
    // dialog's own event loop. The timer has no parent and deletes itself once it has fired the
    // action.
    auto* poll = new QTimer;
    // The action is captured by value because this function returns long before the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        // With no modal widget, or one of another type, the cast gives null and the next tick
        // tries again.
        auto* dialog = dynamic_cast<TaskDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // The timer stops before the action runs, since a tick arriving during the action would
        // run it a second time. Deletion is deferred because this code is called from the timer's
        // own signal.
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(10);
}

// The dialog of every case: two command links, Yes, No and Cancel, and the check box.
void Fill(TaskDialog& dialog) {
    // The tests find the buttons by object names that are their answer ids in decimal: 101 and 102
    // for the links, 6, 7 and 2 for Yes, No and Cancel.
    dialog.SetWindowTitle(QStringLiteral("Info"));
    dialog.SetMainInstruction(QStringLiteral("Defragment database file plant.vxb?"));
    dialog.SetContent(QStringLiteral("It may take a while."));
    dialog.SetMainIcon(MB_ICONINFORMATION);
    dialog.SetCommonButtons(TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON);
    dialog.AddCommandLink(101, QStringLiteral("Selected cells"), QStringLiteral("Only the selection"));
    dialog.AddCommandLink(102, QStringLiteral("Whole tree"));
    dialog.SetVerificationText(QStringLiteral("Don't ask me again"));
}

// One way to end the dialog, with the id DoModal must then return.
struct AnswerCase {
    const char* name;
    std::function<void(TaskDialog*)> answer;
    int expected;
};

} // namespace

TEST(TaskDialogTest, EveryButtonAndKeyGivesItsIdWithTheCheckBoxState) {
    // Makes an action that clicks the button of the given name. Only the pointer is captured,
    // which suffices because the names are string literals.
    auto click = [](const char* name) {
        return [name](TaskDialog* d) {
            auto* button = d->findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    // Escape and the close box have no button of their own and must answer as Cancel does.
    const AnswerCase cases[] = {
        {"first link", click("101"), 101},
        {"second link", click("102"), 102},
        {"Yes", click("6"), IDYES},
        {"No", click("7"), IDNO},
        {"Cancel", click("2"), IDCANCEL},
        {"Escape", [](TaskDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](TaskDialog* d) { d->close(); }, IDCANCEL},
    };
    EXPECT_TRUE(TaskDialog::IsSupported());
    for (const AnswerCase& c : cases) {
        // Seven answers with two box states give fourteen runs, each with a fresh dialog so no
        // state carries over.
        for (bool tick : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tick ? " ticked" : " not ticked"));
            TaskDialog dialog;
            Fill(dialog);
            // Capturing by reference works here because DoModal runs the action while these locals
            // are still alive.
            WhenDialogShows([&](TaskDialog* d) {
                auto* box = d->findChild<QCheckBox*>(QStringLiteral("Verification"));
                ASSERT_NE(box, nullptr);
                // A click goes to the widget's centre by default, which can lie past the box and
                // its label when the widget is wide. Six pixels from the left edge, at half
                // height, aims at the box itself.
                if (tick)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                c.answer(d);
            });
            EXPECT_EQ(dialog.DoModal(), c.expected);
            // The state is read after the dialog has closed, and Cancel must hand it back just as
            // Yes does.
            EXPECT_EQ(dialog.GetVerificationChecked(), tick);
        }
    }
}

TEST(TaskDialogTest, TextsAreThoseOfItsNamedWidgets) {
    TaskDialog dialog;
    Fill(dialog);
    dialog.SetVerificationChecked(true);
    // The default answer decides which button has the focus when the dialog opens, so No, named 7,
    // is expected to have it below.
    dialog.SetDefaultCommand(IDNO);
    QString title, instruction, content, link;
    bool checked = false;
    bool noHasFocus = false;
    // Everything is copied into locals while the dialog is up, and the final key press ends it.
    // The checks after DoModal then need no widget.
    WhenDialogShows([&](TaskDialog* d) {
        title = d->windowTitle();
        instruction = d->findChild<QLabel*>(QStringLiteral("MainInstruction"))->text();
        content = d->findChild<QLabel*>(QStringLiteral("Content"))->text();
        link = d->findChild<QCommandLinkButton*>(QStringLiteral("101"))->description();
        checked = d->findChild<QCheckBox*>(QStringLiteral("Verification"))->isChecked();
        noHasFocus = d->focusWidget() == d->findChild<QPushButton*>(QStringLiteral("7"));
        // Enter takes the default answer.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDNO);
    EXPECT_EQ(title, QStringLiteral("Info"));
    EXPECT_EQ(instruction, QStringLiteral("Defragment database file plant.vxb?"));
    EXPECT_EQ(content, QStringLiteral("It may take a while."));
    EXPECT_EQ(link, QStringLiteral("Only the selection"));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(noHasFocus);
    // The box was ticked by the setter and never clicked, so the state set beforehand comes back
    // unchanged.
    EXPECT_TRUE(dialog.GetVerificationChecked());
}
