#pragma once

// Driving a small dialog from inside its modal run: typing into its boxes and pressing OK
// while a message box it may raise is answered and recorded.
#include "ControlsTestSupport.h"

#include <QClipboard>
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

// Records what a message box shows and presses the button of the role (its first button
// when it has none); other windows are left alone.
inline std::function<void(QWidget*)> AnswerBox(BoxSeen& seen,
                                               QMessageBox::StandardButton role = QMessageBox::NoButton) {
    return [&seen, role](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen = {true, box->text(), box->windowTitle(), box->icon()};
        if (QAbstractButton* button = box->button(role))
            button->click();
        else
            box->buttons().front()->click();
    };
}

// Clicks the button and answers a message box it raises with the role; what the box showed
// (nothing when none came).
inline BoxSeen ClickAnswering(QWidget* window, int id,
                              QMessageBox::StandardButton role = QMessageBox::NoButton) {
    BoxSeen seen;
    QPointer<QTimer> poll = modaltest::WhenModal(AnswerBox(seen, role), window);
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

// Handles the modal windows that come up one after the other (dialogs run again, message
// boxes after a dialog closed): each step takes the next new one. Stops with the object.
class ModalSequence {
public:
    explicit ModalSequence(std::vector<std::function<void(QWidget*)>> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("driven").toBool() ||
                m_next >= m_steps.size())
                return;
            modal->setProperty("driven", true);
            m_steps[m_next++](modal);
        });
        m_poll.start(10);
    }
    size_t Done() const { return m_next; }

private:
    std::vector<std::function<void(QWidget*)>> m_steps;
    size_t m_next = 0;
    QTimer m_poll;
};

// Puts the text on the clipboard and pastes it over the box's whole text with Ctrl+V.
inline void PasteInto(QWidget* window, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(window, id);
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

} // namespace controlstest
