#pragma once

#include "platform/ui/Wnd.h"

#include <QLineEdit>
#include <QTextEdit>

// An edit box that takes Enter and Esc itself: they neither type nor reach the dialog, so
// the default button is not pressed and the dialog is not cancelled.
class CEDitNoEnter : public platform::ui::Wnd<QLineEdit> {
public:
    using Wnd<QLineEdit>::Wnd;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CEditEx : public CEDitNoEnter {
public:
    using CEDitNoEnter::CEDitNoEnter;
};

// A read-only rich text display: it takes no focus, so no caret shows, and draws a thin
// black frame instead of its own border. Its users fill it.
class RtfEdit : public platform::ui::Wnd<QTextEdit> {
public:
    explicit RtfEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
