#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <utility>
#include <vector>

namespace platform::ui {
namespace {

std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(MessageBoxButtons buttons) {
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

QMessageBox::Icon IconOf(MessageBoxIcon icon) {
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

int ShowOnGuiThread(const QString& text, const QString& caption, MessageBoxButtons buttons,
                    MessageBoxIcon icon) {
    QMessageBox box(IconOf(icon), caption, text);
    box.setWindowModality(Qt::ApplicationModal);
    const auto pairs = ButtonsOf(buttons);
    for (const auto& pair : pairs)
        box.addButton(pair.first);
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const auto& pair : pairs)
        if (pair.first == pressed)
            return pair.second;
    return IDCANCEL;
}

} // namespace

int ShowMessageBox(const QString& text, const QString& caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return IDCANCEL;
    if (QThread::currentThread() == app->thread())
        return ShowOnGuiThread(text, caption, buttons, icon);
    int result = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { result = ShowOnGuiThread(text, caption, buttons, icon); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace platform::ui
