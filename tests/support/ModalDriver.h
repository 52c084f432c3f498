#pragma once

// Drives modal dialogs and message boxes of the tests: the action runs on the GUI thread
// once the wanted modal window is up, while the caller sits in its modal loop.
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace modaltest {

// Runs the action once a modal window other than `after` (the one already up) shows. The
// poll ends itself once it ran; a test whose window may never show deletes it.
inline QPointer<QTimer> WhenModal(std::function<void(QWidget*)> action, QWidget* after = nullptr) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, after] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == after || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
    return poll;
}

// Runs the action once a modal window of type T shows; other modal windows (a box still
// closing, say) are passed over.
template <class T> QPointer<QTimer> WhenModalOf(std::function<void(T*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
    return poll;
}

// A key as the keyboard gives it: to the focused control, passed on to the window.
inline void Key(QWidget* window, Qt::Key key) {
    QWidget* focused = window->focusWidget();
    QTest::keyClick(focused ? focused : window, key);
}

// A check box or radio button takes clicks only on its indicator and label: on the indicator.
inline void ClickIndicator(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

template <class T> T* Item(QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id));
}

// What a message box showed.
struct BoxSeen {
    bool shown = false;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box with the button of the role (its first button when it has
// none), recording what it showed; onBox gets the box first (to keep its picture). A test where
// no box may come deletes the poll it gives before seen goes out of scope.
inline QPointer<QTimer> AnswerNextBox(BoxSeen& seen, QWidget* after,
                                      QMessageBox::StandardButton role = QMessageBox::NoButton,
                                      std::function<void(QWidget*)> onBox = {}) {
    return WhenModal(
        [&seen, role, onBox](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            if (onBox)
                onBox(box);
            seen.shown = true;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            if (QAbstractButton* button = box->button(role))
                button->click();
            else
                box->buttons().front()->click();
        },
        after);
}

// Runs the call, answering the message box it shows with the button of the role (its first
// button when it has none) after onBox ran; what the box showed, nothing when none showed.
inline BoxSeen AnswerBoxDuring(const std::function<void()>& call,
                               QMessageBox::StandardButton role = QMessageBox::NoButton,
                               const std::function<void()>& onBox = {}) {
    BoxSeen seen;
    QPointer<QTimer> poll = WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen = {true, box->text(), box->windowTitle(), box->icon()};
        if (onBox)
            onBox();
        QAbstractButton* button = box->button(role);
        (button ? button : box->buttons().front())->click();
    });
    call();
    delete poll.data();
    return seen;
}

// Whether the box's picture shows its icon: at least a tenth of the icon's area differs from
// the box's background at its left edge. False for a box without an icon.
inline bool IconIsDrawn(QMessageBox* box, const QImage& picture) {
    const QWidget* icon = box->findChild<QWidget*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (!icon || picture.isNull())
        return false;
    const QRect area = icon->geometry();
    const qreal ratio = picture.devicePixelRatio();
    const QRgb background = picture.pixel(int(2 * ratio), picture.height() / 2);
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            drawn += picture.pixel(int(x * ratio), int(y * ratio)) != background;
    return drawn > area.width() * area.height() / 10;
}

// Runs the steps in turn, one on each modal window that shows while it lives (other than
// `after`, the one already up).
class ModalSteps {
public:
    // leaveBoxes: message boxes are answered by the test's own handler, whichever polls first.
    explicit ModalSteps(std::vector<std::function<void(QWidget*)>> steps, QWidget* after = nullptr,
                        bool leaveBoxes = false)
        : m_steps(std::move(steps)), m_after(after) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, leaveBoxes] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == m_last || (m_after && modal == m_after) ||
                done >= m_steps.size() || (leaveBoxes && qobject_cast<QMessageBox*>(modal)))
                return;
            m_last = modal;
            m_steps[done++](modal);
        });
        m_poll.start(5);
    }
    size_t done = 0;

private:
    std::vector<std::function<void(QWidget*)>> m_steps;
    QPointer<QWidget> m_after;
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

// Runs the dialog modally with the steps on it once it shows; a dialog they leave open is
// cancelled.
template <class D> void RunModalSteps(D& dlg, const std::function<void(D&)>& steps) {
    WhenModal([&](QWidget* modal) {
        if (modal != &dlg)
            return;
        steps(dlg);
        if (dlg.isVisible())
            dlg.reject();
    });
    dlg.DoModal();
}

// A dialog's OK button clicked.
inline void PressOk(QWidget* modal) {
    QTest::mouseClick(Item<QPushButton>(modal, platform::ui::IDOK), Qt::LeftButton);
}

// Answers the popup menu, once it is open, with the keys; Escape closes one the keys left open.
inline void AnswerMenuWith(std::vector<Qt::Key> keys) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, keys] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        for (Qt::Key key : keys)
            if (QApplication::activePopupWidget() == popup)
                QTest::keyClick(popup, key);
        if (QApplication::activePopupWidget() == popup)
            QTest::keyClick(popup, Qt::Key_Escape);
        poll->deleteLater();
    });
    poll->start(10);
}

// While it lives, chooses the entry of that text in a popup menu that opens, as a click on it
// does (a menu posts its command); a menu without the entry is closed.
class MenuEntryChooser {
public:
    explicit MenuEntryChooser(const QString& entry) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == entry) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            menu->close();
        });
        m_poll.start(5);
    }
    bool chosen = false;

private:
    QTimer m_poll;
};

} // namespace modaltest
