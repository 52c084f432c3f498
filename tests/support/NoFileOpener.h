#pragma once

// A computer where no program opens files: while the object lives, the PATH is a folder of the
// test's own with nothing in it, so the real launcher finds no xdg-open.
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include <functional>

namespace testsupport {

class NoFileOpener {
public:
    NoFileOpener() : m_saved(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_bin.path())); }
    ~NoFileOpener() { qputenv("PATH", m_saved); }
    NoFileOpener(const NoFileOpener&) = delete;
    NoFileOpener& operator=(const NoFileOpener&) = delete;

    // Whether a box's text tells that the written file at the path was not opened and where it is.
    static bool TellsWhere(const QString& text, const QString& path) {
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        return text.contains(shown) && text.contains(QStringLiteral("no program could open it"));
    }

    // A step of modaltest::ModalSteps: the box's text kept in `text`, the box closed.
    static std::function<void(QWidget*)> ReadBox(QString& text) {
        return [&text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            text = box->text();
            box->buttons().front()->click();
        };
    }

private:
    TempFolder m_bin;
    QByteArray m_saved;
};

} // namespace testsupport
