#pragma once

#include "graphs/base/Graph.h"

#include <QPointer>

class IMovable;

// A clicked overlay held by where it sits instead of by its address: the painter, the place in
// the painter's overlay list and the type. An update between the click and the handler it
// posts may rebuild the overlays and free the one clicked; the handler looks it up again and
// finds the overlay now at that place, or nothing when the place is gone or holds another kind;
// a reload that makes the painters again leaves nothing to find.
// A band's hit part and chosen level, read by the handlers, go with it. An overlay the painter
// does not list (a window's own fixed cursor) is not rebuilt and is kept as it is. GUI thread
// only; the window waits for its worker before it looks an overlay up.
class COverlayRef {
public:
    void Set(IGraph* painter, IMovable* overlay);
    void Reset();
    // The overlay at the kept place; null when there is none.
    IMovable* Get() const;
    bool IsSet() const { return m_Index >= 0 || m_Unlisted; }
    // The painter of the click; null when none was kept or it has been deleted since.
    IGraph* Painter() const { return m_Painter.data(); }

private:
    QPointer<IGraph> m_Painter;
    int m_Index = -1;
    int m_Type = 0;
    int m_HitPart = 0;
    int m_SelectedLevel = -1;
    IMovable* m_Unlisted = nullptr;
};
