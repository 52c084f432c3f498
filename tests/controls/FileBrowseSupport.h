#pragma once

// Answers the file dialog that a dialog's browse button opens: picks a file by name in a
// folder, or cancels.
#include "app/ModalDriver.h"

#include <QFileDialog>
#include <QLineEdit>

namespace controlstest {

// Clicks the button and answers the file dialog it opens above the modal dialog; an empty
// name cancels. The dialog's title is recorded.
inline void BrowseAndAnswer(QWidget* modal, int buttonId, const QString& folder, const QString& name,
                            QString* title = nullptr) {
    modaltest::WhenModal(
        [=](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            if (!files)
                return;
            if (title)
                *title = files->windowTitle();
            if (name.isEmpty()) {
                files->reject();
                return;
            }
            files->setDirectory(folder);
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            static_cast<QDialog*>(files)->accept();
        },
        modal);
    QTest::mouseClick(modaltest::Item<QPushButton>(modal, buttonId), Qt::LeftButton);
}

} // namespace controlstest
