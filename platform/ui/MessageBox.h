#pragma once

#include <QString>

#include <cstdint>

// The program's one message box, over QMessageBox: text, caption, buttons and icon in the
// codes the windows are described with. Application-modal and without owner. Called from a
// worker thread it runs on the GUI thread through a blocking queued call, so the worker goes
// on only once the box is closed.
namespace platform::ui {

enum MessageBoxButtons : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
};

enum MessageBoxIcon : uint32_t {
    MB_ICONNONE = 0x0,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// The answer: the button pressed; IDCANCEL when the box is closed otherwise, and when no
// application object exists.
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

int ShowMessageBox(const QString& text, const QString& caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon);

} // namespace platform::ui
