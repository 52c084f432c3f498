#pragma once

// Answers the message boxes of a test with their first button, recording what each showed,
// and hands the first other modal window (not a progress window) to a step of the test.
#include "ModalDriver.h"
#include "app/dbtools/ProgressDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace modaltest {

class BoxAnswerer {
public:
    // With a preferred button, a box that has it is answered with it; with `everyOther` each
    // other modal window goes to onOther, not only the first.
    explicit BoxAnswerer(QMessageBox::StandardButton prefer = QMessageBox::NoButton,
                         bool everyOther = false) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, prefer, everyOther] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_handled || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_handled = modal;
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                QAbstractButton* button = prefer != QMessageBox::NoButton ? box->button(prefer) : nullptr;
                (button ? button : box->buttons().front())->click();
            } else if (onOther && !dynamic_cast<CProgressDlg*>(modal)) {
                m_handled = modal;
                if (everyOther) {
                    onOther(modal);
                    return;
                }
                auto action = std::move(onOther);
                onOther = nullptr;
                action(modal);
            }
        });
        m_poll.start(10);
    }
    QStringList Texts() const {
        QStringList texts;
        for (const modaltest::BoxSeen& b : boxes)
            texts << b.text;
        return texts;
    }
    std::vector<modaltest::BoxSeen> boxes;
    std::function<void(QWidget*)> onOther;

private:
    QTimer m_poll;
    QPointer<QWidget> m_handled;
};

} // namespace modaltest
