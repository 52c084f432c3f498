#pragma once

// What the tests of the window's tree item commands share: a child found by name, and an
// answerer of every modal window while it lives.
#include "model/tree/TreeItem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

namespace itemstest {

inline I_DB_TreeItem* ChildNamed(I_TreeItem* parent, const QString& name) {
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i) {
        I_DB_TreeItem* child = parent->GetChild(i)->AsDbItem();
        if (child && child->GetName() == name)
            return child;
    }
    return nullptr;
}

// Each modal window that shows while it lives is answered once: a message box with its first
// button (its text kept), any other window by the action.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> onDialog) : m_onDialog(std::move(onDialog)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("answered").toBool())
                return;
            modal->setProperty("answered", true);
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back(box->text());
                box->buttons().front()->click();
            } else if (m_onDialog) {
                m_onDialog(modal);
            }
        });
        m_poll.start(5);
    }
    void Stop() { m_poll.stop(); }
    std::vector<QString> boxes;

private:
    std::function<void(QWidget*)> m_onDialog;
    QTimer m_poll;
};

} // namespace itemstest
