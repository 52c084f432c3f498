#pragma once

#include "platform/ui/WinTypes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

// The drag-and-drop mix-ins of the tree and list windows. The drag itself and the drop
// target's event handling come with the windows that drag and take drops; what is here is
// what the tree control relies on already.

// A window that starts drags: the flag is set while a drag with it runs, so one press of
// the button starts at most one drag.
class IDragSource {
public:
    virtual ~IDragSource() = default;

    bool IsDragRunning() const { return m_nDragRunning != 0; }
    void SetDragRunning() { m_nDragRunning = 1; }

    int32_t m_nDragRunning = 0;
};

// Clears the source's drag-running flag.
inline void ResetDragState(IDragSource& source) {
    source.m_nDragRunning = 0;
}

// Drop effects.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

// A window that takes drops of the formats it lists.
class IDragTarget {
public:
    IDragTarget() = default;
    IDragTarget(const IDragTarget&) = delete;
    IDragTarget& operator=(const IDragTarget&) = delete;
    virtual ~IDragTarget() { RevokeDropTarget(); }

    // The effect a drop of the data would have; none here.
    virtual uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                             platform::ui::POINT point) {
        (void)format, (void)data, (void)keyState, (void)point;
        return DROPEFFECT_NONE;
    }
    // Takes the dropped data; false here.
    virtual bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
                      platform::ui::POINT point) {
        (void)format, (void)data, (void)effect, (void)point;
        return false;
    }

    // 0 when a window is already registered, else 1 once the window takes drops.
    int RegisterDropTarget(QWidget* window);
    // 1 when added, 0 when the format was already listed.
    int AddDropFormat(const QString& format);
    // 0 without a registration; else the window takes no drops any more, the formats are
    // emptied and 1 is given.
    int RevokeDropTarget();

    bool IsDropTargetRegistered() const { return m_bRegistered; }
    const QStringList& GetDropFormats() const { return m_DropFormats; }

private:
    QPointer<QWidget> m_pDropWindow;
    bool m_bRegistered = false;
    QStringList m_DropFormats;
};
