/*
 * Builds a modal QMessageBox from a Windows-style type word and turns the button pressed back into
 * a Windows result code. ShowMessageBox moves the call to the GUI thread, where ShowOnGuiThread
 * splits the word by its masks into modality, icon, buttons and default button, runs the box and
 * looks the answer up in the list from ButtonsOf. The order of that list matters: it sets the
 * button order for the default index, and its last entry serves as the Esc button.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/GuiThread.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <utility>
#include <vector>

namespace platform::ui {
namespace {

const QString kApplicationName = QStringLiteral("Orvex");

// Keep the answer for Esc last in each list: Cancel, No for MB_YESNO with MB_ESCAPENO, or the lone
// OK. A value that matches no case gets a single OK.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(uint32_t buttons) {
    switch (buttons) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_OK:
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(uint32_t icon) {
    switch (icon) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Keeps Esc and the close box from ending a box that has no button for them.
class NoEscapeFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        return false;
    }
};

int ShowOnGuiThread(QWidget* owner, const QString& text, const QString& caption, uint32_t type) {
    const uint32_t modality = type & MB_MODEMASK;
    QWidget* parent = (owner && modality != MB_TASKMODAL) ? owner->window() : nullptr;
    QMessageBox box(IconOf(type & MB_ICONMASK), caption.isEmpty() ? kApplicationName : caption, text,
                    QMessageBox::NoButton, parent);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (modality == MB_SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const uint32_t buttons = type & MB_TYPEMASK;
    const auto pairs = ButtonsOf(buttons);
    std::vector<QPushButton*> added;
    for (const auto& pair : pairs)
        added.push_back(box.addButton(pair.first));
    // The masked bits shift down to an index: MB_DEFBUTTON2, 0x100, gives 1. MB_DEFBUTTON3 gives
    // 2, which a two-button box lacks, so the first button becomes the default.
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(added[defaultIndex < added.size() ? defaultIndex : 0]);

    NoEscapeFilter noEscape;
    if (buttons == MB_YESNO && (type & MB_ESCAPENO)) {
        box.setEscapeButton(added.back());
    } else if (buttons == MB_YESNO || buttons == MB_ABORTRETRYIGNORE) {
        box.setWindowFlags((box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                           ~Qt::WindowCloseButtonHint);
        box.installEventFilter(&noEscape);
    } else {
        // The Cancel button, else the lone OK.
        box.setEscapeButton(added.back());
    }

    // Stays null when the box ends without a button click; the loop then finds no match and the
    // returns after it choose the answer.
    QPointer<QPushButton> pressed;
    QObject::connect(&box, &QMessageBox::buttonClicked, &box,
                     [&](QAbstractButton* button) { pressed = qobject_cast<QPushButton*>(button); });
    box.exec();
    for (size_t i = 0; i < added.size(); ++i)
        if (added[i] == pressed)
            return pairs[i].second;
    if (buttons == MB_YESNO && (type & MB_ESCAPENO))
        return IDNO;
    return buttons == MB_OK ? IDOK : IDCANCEL;
}

} // namespace

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, uint32_t type) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    int result = IDCANCEL;
    // The owner can be destroyed while a worker's call waits for the GUI thread; the guarded
    // pointer then reads as null and the box is shown without an owner.
    QPointer<QWidget> guardedOwner(owner);
    RunOnGui([&] { result = ShowOnGuiThread(guardedOwner, text, caption, type); }, true);
    return result;
}

} // namespace platform::ui
