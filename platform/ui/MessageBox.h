#pragma once

#include <QString>

#include <cstdint>
#include <type_traits>

class QWidget;

// The program's one message box, over QMessageBox: text, caption and the type bits the
// windows are described with (buttons, icon, default button, modality). Called from a
// worker thread it runs on the GUI thread through a blocking queued call, so the worker goes
// on only once the box is closed.
//
// Its rules: an empty caption shows the application's name, "Orvex". Without an owner (and
// with MB_TASKMODAL) the box is application-modal, with an owner modal to the owner's
// window; MB_SYSTEMMODAL also keeps it on top. Esc gives IDCANCEL where there is a Cancel
// button and IDOK for a lone OK; Yes/No and Abort/Retry/Ignore ignore Esc and have no
// close box, unless a Yes/No box has MB_ESCAPENO (a bit of ours): then Esc answers IDNO.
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

enum MessageBoxDefaultButton : uint32_t {
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

enum MessageBoxModality : uint32_t {
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};

// Ours, not a Windows bit: Esc and the close box answer No in a Yes/No box, for questions
// whose Yes destroys something.
enum MessageBoxEscape : uint32_t {
    MB_ESCAPENO = 0x80000000,
};

constexpr uint32_t MB_TYPEMASK = 0x000F;
constexpr uint32_t MB_ICONMASK = 0x00F0;
constexpr uint32_t MB_DEFMASK = 0x0F00;
constexpr uint32_t MB_MODEMASK = 0x3000;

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

template <class T>
concept MessageBoxTypeBits = std::is_same_v<T, MessageBoxButtons> || std::is_same_v<T, MessageBoxIcon> ||
    std::is_same_v<T, MessageBoxDefaultButton> || std::is_same_v<T, MessageBoxModality> ||
    std::is_same_v<T, MessageBoxEscape>;

// The type bits combine into one word: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2.
template <MessageBoxTypeBits A, MessageBoxTypeBits B> constexpr uint32_t operator|(A a, B b) {
    return uint32_t(a) | uint32_t(b);
}

// The box with the type word; owner may be null.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, uint32_t type);

inline int ShowMessageBox(const QString& text, const QString& caption, MessageBoxButtons buttons,
                          MessageBoxIcon icon) {
    return ShowMessageBox(nullptr, text, caption, buttons | icon);
}

} // namespace platform::ui
