#pragma once

#include <QEvent>

#include <cstdint>

class QObject;

// A private window message as a posted event: its number and its two parameters.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);
    static QEvent::Type EventType();

    uint32_t message() const { return m_message; }
    uintptr_t wParam() const { return m_wParam; }
    intptr_t lParam() const { return m_lParam; }

private:
    uint32_t m_message;
    uintptr_t m_wParam;
    intptr_t m_lParam;
};

// Queues the message for the receiver's thread; callable from any thread.
void PostMessageTo(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);
