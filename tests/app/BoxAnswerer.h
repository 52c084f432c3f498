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
    BoxAnswerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_handled || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_handled = modal;
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                box->buttons().front()->click();
            } else if (onOther && !dynamic_cast<CProgressDlg*>(modal)) {
                m_handled = modal;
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
