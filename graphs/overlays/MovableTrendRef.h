#pragma once

#include "graphs/base/Movable.h"

#include <vector>

class GraphView;
class ITrendReferenceSource;

namespace platform::ui {
class Dc;
}

// Reference value lines of a trend, labelled with their value while hovered; never dragged.
class CMovableTrendRef : public IMovable {
public:
    // The provider, when given, supplies the values.
    CMovableTrendRef(ITrendReferenceSource* provider, GraphView* view);

    // Clipped to the plot; 0 without context, transforms or values or for an empty plot.
    int Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);

    int GetType() const override { return kMovableTrendRef; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    void OnPress(const ITransform*, const ITransform*, const RECT*, POINT) override {}
    int DragTo(const ITransform*, const ITransform*, const RECT*, POINT) override { return 0; }
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return kCursorArrow;
    }
    void Release(Owner*) override {}

    ITrendReferenceSource* m_pProvider = nullptr;
    GraphView* m_pView = nullptr;
    std::vector<double> m_Values;
};
