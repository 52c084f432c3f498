#pragma once

// Driving a small dialog from inside its modal run: typing into its boxes and pressing OK
// while a message box it may raise is answered and recorded.
#include "ControlsTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace controlstest {

using modaltest::BoxSeen;
using modaltest::Item;

// Replaces the box's text as the keyboard would.
inline void TypeInto(QWidget* window, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(window, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void ClickButton(QWidget* window, int id) {
    QTest::mouseClick(Item<QPushButton>(window, id), Qt::LeftButton);
}

// Clicks the button and answers a message box it raises with the role; what the box showed
// (nothing when none came).
inline BoxSeen ClickAnswering(QWidget* window, int id,
                              QMessageBox::StandardButton role = QMessageBox::NoButton) {
    BoxSeen seen;
    QPointer<QTimer> poll = modaltest::WhenModal(
        [&seen, role](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            seen.shown = true;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            if (QAbstractButton* button = box->button(role))
                button->click();
            else
                box->buttons().front()->click();
        },
        window);
    ClickButton(window, id);
    delete poll.data();
    return seen;
}

// Runs the dialog with the drive once it is up; DoModal's result. A drive that leaves the
// dialog open has it cancelled.
template <class D> int RunDriven(D& dialog, const std::function<void(QWidget*)>& drive) {
    modaltest::WhenModal([&drive](QWidget* modal) {
        drive(modal);
        if (modal->isVisible())
            modal->close();
    });
    return dialog.DoModal();
}

} // namespace controlstest
