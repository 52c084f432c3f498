#pragma once

// Answers every message box the online page shows while it lives, recording each one, so that
// a test sees how many boxes a change raised and what they said.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace onlinepage_test {

struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class BoxRecorder {
public:
    BoxRecorder() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            boxes.push_back({box->text(), box->windowTitle(), box->icon()});
            box->buttons().front()->click();
        });
        m_poll.start(5);
    }
    // The texts seen since the last call, and forgets them.
    std::vector<SeenBox> Take() {
        std::vector<SeenBox> out;
        out.swap(boxes);
        return out;
    }

    std::vector<SeenBox> boxes;

private:
    QTimer m_poll;
    QPointer<QMessageBox> m_last;
};

} // namespace onlinepage_test
