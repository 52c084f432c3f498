#include "app/controls/DragDrop.h"

int IDragTarget::RegisterDropTarget(QWidget* window) {
    if (m_bRegistered || !window)
        return 0;
    m_bRegistered = true;
    m_pDropWindow = window;
    window->setAcceptDrops(true);
    return 1;
}

int IDragTarget::AddDropFormat(const QString& format) {
    if (m_DropFormats.contains(format))
        return 0;
    m_DropFormats.append(format);
    return 1;
}

int IDragTarget::RevokeDropTarget() {
    if (!m_bRegistered)
        return 0;
    if (m_pDropWindow)
        m_pDropWindow->setAcceptDrops(false);
    m_pDropWindow = nullptr;
    m_bRegistered = false;
    m_DropFormats.clear();
    return 1;
}
