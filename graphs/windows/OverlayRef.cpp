/*
 * Remembers an overlay by its place in the painter's list and looks it up again on demand, so Set
 * and Get rely on GetMovables listing the overlays in the same order each time.
 */
#include "graphs/windows/OverlayRef.h"

#include "graphs/base/Graph.h"
#include "graphs/base/Movable.h"
#include "graphs/overlays/MovableBand.h"

#include <vector>

void COverlayRef::Set(IGraph* painter, IMovable* overlay) {
    Reset();
    if (!overlay)
        return;
    std::vector<IMovable*> list;
    if (painter)
        painter->GetMovables(list);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == overlay) {
            m_Painter = painter;
            m_Index = int(i);
            m_Type = overlay->GetType();
            if (m_Type == kMovableBand) {
                const auto* band = static_cast<const CMovableBand*>(overlay);
                m_HitPart = band->m_HitPart;
                m_SelectedLevel = band->m_SelectedLevel;
            }
            return;
        }
    // Also reached without a painter, since the list is then empty.
    m_Unlisted = overlay;
}

void COverlayRef::Reset() {
    m_Painter.clear();
    m_Index = -1;
    m_Type = 0;
    m_HitPart = 0;
    m_SelectedLevel = -1;
    m_Unlisted = nullptr;
}

IMovable* COverlayRef::Get() const {
    if (m_Unlisted)
        return m_Unlisted;
    if (m_Painter.isNull() || m_Index < 0)
        return nullptr;
    std::vector<IMovable*> list;
    m_Painter->GetMovables(list);
    IMovable* overlay = size_t(m_Index) < list.size() ? list[size_t(m_Index)] : nullptr;
    // The type test also makes the cast below valid: only an overlay that reports kMovableBand, as
    // the kept one did, is treated as a band.
    if (!overlay || overlay->GetType() != m_Type)
        return nullptr;
    if (m_Type == kMovableBand) {
        // A rebuilt band starts unhit: it gets the part and level that were clicked.
        auto* band = static_cast<CMovableBand*>(overlay);
        band->m_HitPart = m_HitPart;
        band->m_SelectedLevel = m_SelectedLevel;
    }
    return overlay;
}
