#pragma once

#include "platform/ui/WinTypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// Drag and drop between the program's own windows: the drag start with its cursor feedback,
// and the drop-target mix-in that hands dropped data to the window that owns it. The data
// travels as private formats (DragFormats.h), so another process's drags are refused.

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

// Drop effects; 8 and 16 are the program's own, exchanged among its windows.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;
constexpr uint32_t DROPEFFECT_SCROLL = 0x80000000;

// Key state bits of a drag.
constexpr uint32_t MK_LBUTTON = 0x01;
constexpr uint32_t MK_RBUTTON = 0x02;
constexpr uint32_t MK_SHIFT = 0x04;
constexpr uint32_t MK_CONTROL = 0x08;
constexpr uint32_t MK_MBUTTON = 0x10;
constexpr uint32_t MK_ALT = 0x20;

// Drop effect -> cursor id (ProgramCursor).
using DragCursorMap = std::map<uint32_t, int>;

// The cursor side of a running drag. While it runs, the drop targets of this process tell it
// the effect their window answered, and it shows that effect's cursor.
class CDropSource {
public:
    CDropSource();
    ~CDropSource();
    CDropSource(const CDropSource&) = delete;
    CDropSource& operator=(const CDropSource&) = delete;

    static const DragCursorMap& DefaultCursorMap();
    void SetCursorMap(const DragCursorMap& map) { m_CursorMap = map; }
    const DragCursorMap& GetCursorMap() const { return m_CursorMap; }

    // Sets the cursor of the effect when the map has one, else leaves it; always true (the
    // cursor is this source's business).
    bool GiveFeedback(uint32_t effect);

    // The drop source of the drag running now, or null.
    static CDropSource* Running();

private:
    DragCursorMap m_CursorMap;
    bool m_bOverride = false;
    CDropSource* m_pOuter = nullptr;
};

// Runs a drag of the payload under the format with the allowed effects; sets the source's
// flag and returns when the drag has ended, whatever its result. False when the format is
// not registered (no drag then).
bool BeginOleDrag(IDragSource& source, const QString& format, uint32_t effects, const QByteArray& payload);
// The same with the map in place of the default cursors when it is not empty.
bool BeginOleDragWithCursors(IDragSource& source, const QString& format, uint32_t effects,
                             const QByteArray& payload, const DragCursorMap& cursors);
// The Qt actions of the program's effects: copy, move and link; 8 and 16 travel as move.
Qt::DropActions DropActionsOf(uint32_t effects);

class QDrag;
class QMimeData;
// Sees every drag just before it runs (tests look at what the drag was given).
using DragStartObserver = std::function<void(QDrag&, Qt::DropActions)>;
void SetDragStartObserver(DragStartObserver observer);

class IDragTarget;

// The event filter on a drop target's window: it finds the first accepted format offered,
// asks the owner and remembers its answer, which is the effect the drop hands on.
class MyOleDropTarget : public QObject {
public:
    MyOleDropTarget(IDragTarget& owner, QWidget* window);
    uint32_t LastEffect() const { return m_nLastEffect; }
    static uint32_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The first accepted format the data offers and its payload; false when none.
    bool FindPayload(const QMimeData* data, QString& format, QByteArray& payload) const;

    IDragTarget& m_Owner;
    QPointer<QWidget> m_pWindow;
    uint32_t m_nLastEffect = DROPEFFECT_NONE;
};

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

    bool IsDropTargetRegistered() const { return m_pDropTarget != nullptr; }
    MyOleDropTarget* GetDropTarget() const { return m_pDropTarget.get(); }
    const QStringList& GetDropFormats() const { return m_DropFormats; }

private:
    QPointer<QWidget> m_pDropWindow;
    std::unique_ptr<MyOleDropTarget> m_pDropTarget;
    QStringList m_DropFormats;
};
