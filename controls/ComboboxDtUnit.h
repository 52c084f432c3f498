#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Wnd.h"

#include <QComboBox>

#include <vector>

// A drop-down list whose entries own data of the derived class; the data goes with them.
class IComboOwnerData : public platform::ui::Wnd<QComboBox> {
public:
    using Wnd<QComboBox>::Wnd;
};

// A drop-down list of physical units, each entry holding its own copy of the unit.
class CComboboxDtUnit : public IComboOwnerData {
public:
    explicit CComboboxDtUnit(QWidget* parent = nullptr);

    // Appends the unit under its display text; a text at least as wide as the dropped list
    // widens the list to the text + 4 pixels.
    void AddUnit(const k220::PhysicalUnit& unit);
    void ClearUnits();
    // The entry's unit; the default unit for an index without one.
    k220::PhysicalUnit GetUnitAt(int index) const;
    k220::PhysicalUnit GetSelectedUnit() const { return GetUnitAt(currentIndex()); }
    // Selects the first entry of an equal unit; nothing when there is none.
    void SelectUnit(const k220::PhysicalUnit& unit);
    // The width of the dropped list: the popup's minimum width, at least the combo's.
    int GetDroppedWidth() const;

private:
    std::vector<k220::PhysicalUnit> m_units;
};
