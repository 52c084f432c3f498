// The route name dialog through ShowRouteNameDialog: both sets of texts, the name selected at
// opening, OK handing back the edited text (an empty one too) and Cancel keeping the name.
#include "controls/RouteNameDlg.h"

#include "DialogDriving.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_ROUTE_NAME = 1023;
constexpr int IDC_ROUTE_LABEL = 1029;

struct Seen {
    QString caption, label, selected;
    bool focused = false;
};

// Runs the dialog; the drive types and presses a button.
bool RunNameDialog(QString& name, bool newRoute, Seen& seen, const std::function<void(QWidget*)>& drive) {
    // The timer is armed before the dialog opens because ShowRouteNameDialog does not return until
    // the dialog has been closed; arming it afterwards would leave nobody to press a button. The
    // callback holds references to the locals of this call, so it must not outlive it.
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        seen.caption = modal->windowTitle();
        seen.label = GetWindowTextOf(modal->findChild<QWidget*>(QString::number(IDC_ROUTE_LABEL)));
        auto* edit = Item<QLineEdit>(modal, IDC_ROUTE_NAME);
        // The selection and the focus are read before the drive runs, since typing replaces the
        // selected text and a button press ends the dialog.
        seen.selected = edit->selectedText();
        seen.focused = modal->focusWidget() == edit;
        SaveArtefact(modal, newRoute ? "route-name-new" : "route-name-rename");
        drive(modal);
    });
    const bool ok = ShowRouteNameDialog(nullptr, name, newRoute);
    // The QPointer turns null if the timer has already deleted itself, and deleting null does
    // nothing. A timer that never fired is removed here, so that it cannot act on a dialog of a
    // later case.
    delete poll.data();
    return ok;
}

TEST(RouteNameDlgTest, TextsSelectionOkAndCancel) {
    struct Case {
        bool newRoute;
        // Null and "" are different cases: null presses Cancel, while "" empties the field and
        // presses OK, which must return true with an empty name.
        const char* typed; // null: Cancel
        bool ok;
        const char* after;
    } const cases[] = {
        {true, "Weekly north", true, "Weekly north"},
        {false, "", true, ""},
        {false, nullptr, false, "Pumps A"},
        {true, nullptr, false, "Pumps A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // The name starts afresh for each case, so the "Pumps A" expected after Cancel is the
        // untouched input and not a leftover of the case before.
        QString name = QStringLiteral("Pumps A");
        Seen seen;
        const bool ok = RunNameDialog(name, c.newRoute, seen, [&](QWidget* modal) {
            if (!c.typed) {
                ClickButton(modal, IDCANCEL);
                return;
            }
            TypeInto(modal, IDC_ROUTE_NAME, QString::fromUtf8(c.typed));
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(name, QString::fromUtf8(c.after));
        EXPECT_EQ(seen.caption, c.newRoute ? "New route creation" : "Rename Route");
        EXPECT_EQ(seen.label, c.newRoute ? "New route name" : "Route Name");
        EXPECT_EQ(seen.selected, "Pumps A");
        EXPECT_TRUE(seen.focused);
    }
}

} // namespace
