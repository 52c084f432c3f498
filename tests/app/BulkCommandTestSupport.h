#pragma once

// What the tests of the database window's bulk data commands share: an answerer of every modal
// window while it lives, which passes progress dialogs by and keeps what the boxes said.
#include "DbCommandTestSupport.h"
#include "DbItemsTestSupport.h"

#include "controls/ActionProgressDlg.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace bulktest {

class Answerer {
public:
    using Step = std::function<void(QWidget*)>;
    // Each dialog other than a progress dialog or a box takes the next step; a box is
    // answered with the next of `answers` (Yes, else its first button, when none is left).
    explicit Answerer(std::deque<Step> steps = {}, std::deque<QMessageBox::StandardButton> answers = {})
        : m_steps(std::move(steps)), m_answers(std::move(answers)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(5);
    }
    std::vector<QString> boxes;
    std::vector<QString> captions;
    size_t dialogs = 0;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("answered").toBool() ||
            dynamic_cast<ActionProgressDlgBase*>(modal))
            return;
        modal->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text());
            captions.push_back(box->windowTitle());
            QMessageBox::StandardButton answer = QMessageBox::Yes;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->buttons().front()->click();
            return;
        }
        ++dialogs;
        if (m_steps.empty()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        Step step = m_steps.front();
        m_steps.pop_front();
        step(modal);
    }
    std::deque<Step> m_steps;
    std::deque<QMessageBox::StandardButton> m_answers;
    QTimer m_poll;
};

// The task dialog's command link of the id clicked.
inline Answerer::Step ClickLink(int id) {
    return [id](QWidget* modal) {
        auto* link = modal->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(link, nullptr);
        link->click();
    };
}

// A file dialog answered with the name typed into its name box.
inline Answerer::Step TypeFileName(const QString& name) {
    return [name](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

} // namespace bulktest
