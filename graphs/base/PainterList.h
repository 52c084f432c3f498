#pragma once

#include <vector>

class IGraph;

// The painter children that a graph window owns in a vector, handled alike by the windows
// that keep them so. Null entries are skipped.
namespace painter_list {

// Each painter's window destroyed and the painter deleted; the active painter is cleared when
// it is one of them; the vector emptied.
template <class Painter> void DestroyAll(std::vector<Painter*>& painters, IGraph*& active) {
    for (Painter*& painter : painters) {
        if (!painter)
            continue;
        if (active == painter)
            active = nullptr;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }
    painters.clear();
}

// Each painter repainted at once, or invalidated under its lock.
template <class Painter> void RefreshAll(const std::vector<Painter*>& painters, bool now) {
    for (Painter* painter : painters) {
        if (!painter)
            continue;
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

// Each painter draws its content; 1 only when there are painters and every one drew.
template <class Painter> int DrawAll(const std::vector<Painter*>& painters) {
    int result = painters.empty() ? 0 : 1;
    for (Painter* painter : painters)
        if (!painter || !painter->DrawContent())
            result = 0;
    return result;
}

template <class Painter> void RedrawAllOverlays(const std::vector<Painter*>& painters) {
    for (Painter* painter : painters)
        if (painter)
            painter->RedrawOverlays();
}

// The first painter gets the keyboard focus.
template <class Painter> void FocusFirst(const std::vector<Painter*>& painters) {
    for (Painter* painter : painters)
        if (painter) {
            painter->setFocus();
            return;
        }
}

// The painter holds the provider among its own; false for no painter or no provider.
template <class Painter, class Provider> bool Holds(const Painter* painter, const Provider* provider) {
    if (!painter || !provider)
        return false;
    for (int i = 0; i < painter->GetProviderCount(); ++i)
        if (painter->GetProviderAt(i) == provider)
            return true;
    return false;
}

// The first painter holding the provider; null when none does.
template <class Painter, class Provider>
Painter* FindHolder(const std::vector<Painter*>& painters, const Provider* provider) {
    for (Painter* painter : painters)
        if (Holds(painter, provider))
            return painter;
    return nullptr;
}

} // namespace painter_list
