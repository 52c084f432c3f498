#include "core/gui/PostedMessage.h"

#include <QCoreApplication>

PostedMessageEvent::PostedMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

PostedMessageEvent::~PostedMessageEvent() {
    Received();
}

void PostedMessageEvent::Post(QObject* receiver, PostedMessageEvent* event) {
    ThreadHandOverRelease(event);
    QCoreApplication::postEvent(receiver, event);
}

QEvent::Type PostedMessageEvent::EventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostMessageTo(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (receiver)
        PostedMessageEvent::Post(receiver, new PostedMessageEvent(message, wParam, lParam));
}
