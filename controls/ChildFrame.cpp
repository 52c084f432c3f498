/*
 * Remembers one window placement for an MDI child and puts it back on request, and removes the
 * frame edge of the content widget.
 */
#include "controls/ChildFrame.h"

#include <QEvent>
#include <QFrame>

CMyChildFrame::CMyChildFrame(QWidget* parent) : MdiChild(parent) {
    m_SavedPlacement.flags = kNotSaved;
    m_SavedPlacement.showCmd = int(kNotSaved);
}

void CMyChildFrame::SavePlacement() {
    GetWindowPlacement(m_SavedPlacement);
}

// Both fields must differ from the marker. Restoring doesn't reset them, so one saved placement
// can be applied repeatedly.
bool CMyChildFrame::HasSavedPlacement() const {
    return m_SavedPlacement.flags != kNotSaved && m_SavedPlacement.showCmd != int(kNotSaved);
}

void CMyChildFrame::RestorePlacement() {
    if (HasSavedPlacement())
        SetWindowPlacement(m_SavedPlacement);
}

bool CMyChildFrame::event(QEvent* event) {
    // The content is polished before it is first shown, whenever it was set.
    if (event->type() == QEvent::ChildPolished)
        if (auto* frame = qobject_cast<QFrame*>(widget()))
            frame->setFrameShape(QFrame::NoFrame);
    return MdiChild::event(event);
}
