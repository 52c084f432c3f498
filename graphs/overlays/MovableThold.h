#pragma once

#include "graphs/base/Movable.h"

#include <QString>

#include <vector>

class IThresholdOwner;

namespace platform::ui {
class Dc;
}

// The threshold line of a spectrum's harmonic-family analysis with its value text, dragged up
// and down; on release the amplitude provider takes the value for its harmonic families.
class CMovableThold : public IMovable {
public:
    struct Item {
        double value = 0;
        QString text;
    };

    explicit CMovableThold(IThresholdOwner* provider) : m_pProvider(provider) {}

    // The one item: the value and its text with the program's value digits.
    void SetValue(double value);
    // 0 without context or transforms or for an empty plot.
    int Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);

    int GetType() const override { return kMovableThold; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    void OnPress(const ITransform*, const ITransform*, const RECT*, POINT) override {}
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return kCursorArrow;
    }
    void Release(Owner* owner) override;

    IThresholdOwner* m_pProvider = nullptr; // null: the provider takes no threshold
    std::vector<Item> m_Items;
};
